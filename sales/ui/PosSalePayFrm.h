#pragma once
#include "sales/OrderDao.h"
#include "sales/SellOrderInfo.h"
#include "sales/ui/PosKeyFrm.h"

#include <functional>

class QAbstractItemModel;
class QCheckBox;
class QKeyEvent;
class QLineEdit;
class QPlainTextEdit;
class ReportProject;

// The till's payment ("POS收银"): amount due, amount handed over and change, a remark;
// "确定付款(F5)" (F5, or Enter outside the remark) stores the sale as a completed sales
// order with its goods out of the warehouse (one transaction) and, when ticked, prints the
// receipt "PosOrder". Esc cancels. The amount handed over is not stored; it is printed on
// the receipt.
class TPosSalePayFrm : public TPosKeyFrmBase {
    Q_OBJECT
public:
    explicit TPosSalePayFrm(QWidget* parent = nullptr);

    // Presets the window for `sale` (kind 98: a new sale, 99: a restored held sale) and
    // shows it modally; afterwards Paid tells whether the sale was stored. The receipt
    // reads its lines from `lines` (the till's line grid).
    void ShowPay(SellOrderInfo& sale, int kind, QAbstractItemModel* lines);
    // ShowPay without the modal showing.
    void PreparePay(SellOrderInfo& sale, int kind, QAbstractItemModel* lines);
    void FormShow() override;

    // Fills and runs the receipt of the sale (SlipOutput sends it out).
    void PrintSlip();
    // Where the receipt goes: the default printer unless replaced.
    std::function<void(const ReportProject& project, QAbstractItemModel* lines)> SlipOutput;

    // The receipt's goods count: the running sum of the quantities, cut to a whole
    // number after each line (2.5 and 1.7 give 3).
    static int SlipCount(const QList<SellOrderItemInfo>& items);

    bool Paid = false;
    // The number drawn with the payment of a new sale for the till's next sale; none
    // (Counter 0) when the payment has not been stored or paid a restored held sale.
    DrawnOrderNumber Next;
    // The payment was refused because the sale's stored lines are no longer the ones the
    // till shows (another till changed the held sale): the till reads them again.
    bool LinesChanged = false;
    int Kind = 98;
    QCheckBox* CheckBox1 = nullptr;  // 付款后自动打印小票
    QLineEdit* Edit1 = nullptr;      // amount due
    QLineEdit* Edit2 = nullptr;      // amount paid
    QLineEdit* Edit3 = nullptr;      // change
    QPlainTextEdit* Memo1 = nullptr; // remark
    QPushButton* Button1 = nullptr;  // 确定付款(F5)
    QPushButton* Button2 = nullptr;  // 取消返回(Esc)

    void Button1Click();
    void Button2Click();

public slots:
    void done(int r) override;

private:
    void HookKey(QWidget* target, const QKeyEvent& key);
    void UpdateChange();
    SellOrderInfo* m_sale = nullptr;
    QAbstractItemModel* m_lines = nullptr;
    int m_printSetting = -1; // PrintPosOrder as read when the window was prepared
};
