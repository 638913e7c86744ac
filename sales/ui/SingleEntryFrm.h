#pragma once
#include "core/ui/kit/FrmBase.h"

#include <QString>

#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class PdtStockDao;
class TPdtTreeFrm;
class TQryFrm;

// The texts in which the purchase and the purchase-return entry differ.
struct BuyEntryTexts {
    QString caption, objectName, section, countLabel, priceLabel, totalLabel, paidLabel, owingLabel;
    QString hint1, hint2, hint3;
    QString priceEmpty, countEmpty, paidEmpty, successText;
    bool returns = false; // total = q*p - e, and no supplier-list button
};

// A window that books one product movement with a supplier straight against stock (the
// warehouse -1 row), without an order: product tree and style row at the left and top,
// the stock of the chosen product and style, quantity, price, extra cost, paid or
// received amount with the computed total and amount owing, supplier, buyer, date and
// remark. One save is one call of the stock engine (one transaction).
//
// Saved flag: set by a successful save; a further save only answers "信息已保存!". It is
// cleared on showing, on another product or style value, and on any change of the
// quantity, price, extra cost, paid amount or remark (not of supplier, buyer or date).
// A refusal of the engine (StockError) shows its own text; a database failure the
// write-permission text with the reason. Either way nothing is written and the flag
// stays clear.
class TBuyEntryFrmBase : public FrmBase {
    Q_OBJECT
public:
    TBuyEntryFrmBase(const BuyEntryTexts& texts, QWidget* parent);
    ~TBuyEntryFrmBase() override;

    void FormShow() override;
    bool Saved() const { return m_saved; }
    // Step handlers, public for tests.
    void ProductChanged();
    void StyleChanged();
    void Save();
    void EditSuppliers();

    TPdtTreeFrm* PdtTreeFrm = nullptr;
    TQryFrm* QryFrm = nullptr;
    QLineEdit* Edit1 = nullptr;  // stock count
    QLineEdit* Edit2 = nullptr;  // stock cost (right 32)
    QLabel* Label8 = nullptr;
    QLineEdit* Edit3 = nullptr;  // price
    QLineEdit* Edit4 = nullptr;  // quantity
    QLineEdit* Edit11 = nullptr; // extra cost
    QLineEdit* Edit5 = nullptr;  // total
    QLineEdit* Edit7 = nullptr;  // paid / received
    QLineEdit* Edit6 = nullptr;  // owing
    QPlainTextEdit* Memo1 = nullptr;
    QComboBox* ComboBox1 = nullptr; // supplier
    QPushButton* Button2 = nullptr; // supplier list (purchase only)
    QComboBox* ComboBox2 = nullptr; // buyer
    QDateEdit* DateTimePicker1 = nullptr;
    QPushButton* Button1 = nullptr;

protected:
    // The engine call of the kind; returns the record id.
    virtual void Book(const QString& code, const QString& style, const QString& styleName, double q, double p,
                      double e, double a, int supplierId, int operatorId) = 0;
    PdtStockDao& Dao() { return *m_dao; }

private:
    void ShowStock();
    void ClearAmounts(bool price);
    void RecomputeTotal();
    void RecomputeOwing();
    void FillSuppliers();
    // Strict conversion of a field; false (with a message naming the field) when the
    // text is not a number.
    bool Number(QLineEdit* edit, const QString& field, double& out);

    BuyEntryTexts m_texts;
    std::unique_ptr<PdtStockDao> m_dao;
    bool m_saved = false;
    bool m_filling = false;
};

// "采购数据录入": goods bought, booked with PdtStockDao::PdtBuyIn.
class TPdtBuyFrm : public TBuyEntryFrmBase {
    Q_OBJECT
public:
    explicit TPdtBuyFrm(QWidget* parent = nullptr);

protected:
    void Book(const QString& code, const QString& style, const QString& styleName, double q, double p, double e,
              double a, int supplierId, int operatorId) override;
};

// "采购退货数据录入": goods sent back to the supplier, booked with PdtStockDao::PdtBuyReturn.
class TPdtBuyReturnFrm : public TBuyEntryFrmBase {
    Q_OBJECT
public:
    explicit TPdtBuyReturnFrm(QWidget* parent = nullptr);

protected:
    void Book(const QString& code, const QString& style, const QString& styleName, double q, double p, double e,
              double a, int supplierId, int operatorId) override;
};
