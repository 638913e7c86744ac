#pragma once
#include "core/ui/kit/FrmBase.h"
#include "core/AsideRead.h"
#include "sales/OrderDao.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <optional>

class QButtonGroup;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// "订单批量操作": one operation over every order of a sales or purchase list — move them
// all to one state, replace their remark, or put a text before or after it.
//
// The window gets the orders' ids and hands them to one data-access operation
// (OrderDao::ChangeOrders), which reads each order again by its id and writes the orders
// a part at a time, each order whole: an order that fails (goods short, an error) is
// named in the closing message and the others go on. A state move decides from the order
// as stored, so an order moved elsewhere since the list was read never has its goods
// moved twice, and a remark is put before or after the remark as stored. The question
// says how many orders the batch covers; the work shows its progress and "取消" stops it
// between two parts, keeping what was done and saying how much. While a part waits for
// another workstation's lock the window stays live, says so, and "取消" ends the wait
// (that part is not written).
class TOrderBatFrm : public FrmBase {
    Q_OBJECT
public:
    explicit TOrderBatFrm(QWidget* parent = nullptr);

    // Prepares the window for `orderIds` (kind 1 sales, 0 purchases) and shows it
    // modally. Returns the done flag: true once an operation ran, to its end or until
    // "取消" (the list then queries again).
    Q_INVOKABLE bool ShowOrderBatch(const QVector<qint64>& orderIds, int kind);
    // The preparation alone (tests show the window through the modal runner).
    void PrepareOrderBatch(const QVector<qint64>& orderIds, int kind);

    void FormShow() override;
    // "确定": runs the chosen operation.
    void Button1Click();

    // The rights of a batch state change: sales, purchases.
    static constexpr int kSellStateRight = 34;
    static constexpr int kBuyStateRight = 35;

    bool Done = false;
    int Operation = 0; // 0 state, 1 replace remark, 2 text before, 3 text after
    // The orders the last run could not treat, by number ("Id n" only for an order that was
    // gone before the window was opened).
    QStringList FailedOrders;

    QRadioButton* RadioButton1 = nullptr; // 批量设置订单状态
    QRadioButton* RadioButton2 = nullptr; // 批量更换备注信息
    QRadioButton* RadioButton3 = nullptr; // 批量增加字符串于备注前
    QRadioButton* RadioButton4 = nullptr; // 批量增加字符串于备注后
    QComboBox* ComboBox1 = nullptr;       // target state (code ids)
    QPlainTextEdit* Memo1 = nullptr;
    QPlainTextEdit* Memo2 = nullptr;
    QPlainTextEdit* Memo3 = nullptr;
    QLabel* Panel3 = nullptr; // status line
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

private:
    void BatchSetState();
    void BatchRemark(int operation);
    // The question before a batch: the text of the operation and how many orders it covers.
    bool Confirmed(const QString& question);
    // Runs `change` over the orders, showing its progress with "取消", then tells the
    // outcome and closes the window.
    void Run(const OrderDao::BatchChange& change);
    void Finish(const OrderDao::BatchResult& result);
    void SetStatus(const QString& text);
    bool Sales() const { return m_kind == 1; }

    QVector<qint64> m_orderIds;
    // The orders' numbers as the window was opened, read beside the window thread (a list of
    // every year would otherwise hold the window's opening up), taken before the batch
    // starts (so that the read never waits on the batch's commits, nor they on it) and
    // made into a table only when an order is named by its number.
    std::unique_ptr<AsideRead> m_numbersRead;
    QList<QVariantList> m_numbersRows;
    std::optional<QHash<qint64, QString>> m_numbers;
    void TakeNumbers();
    QString NameOf(const OrderDao::BatchFailure& failure);
    int m_kind = 1;
    QButtonGroup* m_choice = nullptr;
};
