#pragma once
#include "core/ui/kit/FrmBase.h"

#include <QList>
#include <QStringList>

class PdtOrderDao;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The batch change of the marketplace order window: a new item name for the ticked rows,
// or a new salesperson for their orders.
class TPdtNameEditFrm : public FrmBase {
    Q_OBJECT
public:
    explicit TPdtNameEditFrm(QWidget* parent = nullptr);

    QRadioButton* RadioButton1 = nullptr; // 修改宝贝名称
    QLineEdit* Edit1 = nullptr;           // 新的宝贝名称
    QRadioButton* RadioButton2 = nullptr; // 修改销售员
    QComboBox* ComboBox1 = nullptr;       // 新的销售员
    QPushButton* Button1 = nullptr;       // 确定

    // Prepares the dialog for the rows `recordIds` (of the orders `orderIds`) and shows
    // it modally. With exactly one row the item name and the salesperson are preset.
    // Returns the modal result; Changed() tells whether something was written.
    int ShowForOrders(PdtOrderDao& dao, const QString& currentName, int currentSaleId, const QList<int>& recordIds,
                      const QStringList& orderIds);
    // The preparation alone (tests).
    void PrepareForOrders(PdtOrderDao& dao, const QString& currentName, int currentSaleId,
                          const QList<int>& recordIds, const QStringList& orderIds);
    bool Changed() const { return m_changed; }

    void RadioButton1Click();
    void RadioButton2Click();
    // "确定": writes the name of every row, or the salesperson of every order, a part at a
    // time with its progress shown; cancelled, the parts written stay and the dialog says
    // how many, and stays open.
    void Button1Click();

protected:
    void done(int result) override;

private:
    PdtOrderDao* m_dao = nullptr;
    QList<int> m_recordIds;
    QStringList m_orderIds;
    bool m_changed = false;
};
