#pragma once
#include "core/ui/kit/FrmBase.h"
#include "sales/OrderDao.h"

#include <QString>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

// "收应收款" / "付应付款": books one amount received on a delivered, not fully paid sales
// order (state 110) or paid on a received, not fully paid purchase order (state 100).
// The amount moves from the order's outstanding amount to its received (paid) amount;
// the state stays. The order is read by its id; the write adds to the stored amounts and
// is refused when the order has left that state meanwhile.
class TDealShouldAmountFrm : public FrmBase {
    Q_OBJECT
public:
    explicit TDealShouldAmountFrm(QWidget* parent = nullptr);

    // Shows the window modally for order `orderId` (kind 1 sales, 0 purchases). Returns
    // the done flag: true once an amount was written (the list then queries again).
    Q_INVOKABLE bool ShowDeal(qint64 orderId, int kind);
    // The preparation alone (tests show the window through the modal runner): reads the
    // order and fills the texts. False, after a message, when the window is not to be
    // shown (no right, no such order, the order left the state).
    bool PrepareDeal(qint64 orderId, int kind);

    void FormShow() override;
    // "确定": checks the amount and writes it. True when it was written.
    bool Button1Click();

    bool Done = false;

    // The right a purchase settlement needs (the purchase list shows its money with it).
    static constexpr int kPayRight = 32;

    QLabel* Panel2 = nullptr;  // header
    QLabel* Label9 = nullptr;
    QLabel* Panel1 = nullptr;  // order number
    QLabel* Label1 = nullptr;
    QLabel* Panel3 = nullptr;  // state name
    QLabel* Label7 = nullptr;
    QLabel* Panel10 = nullptr; // client / supplier
    QLabel* Label2 = nullptr;
    QLabel* Panel4 = nullptr;  // total
    QLabel* Label3 = nullptr;
    QLabel* Panel6 = nullptr;  // pre
    QLabel* Label4 = nullptr;
    QLabel* Panel7 = nullptr;  // actual
    QLabel* Label5 = nullptr;
    QLabel* Panel8 = nullptr;  // due
    QLabel* Label6 = nullptr;
    QLineEdit* Edit1 = nullptr; // the amount
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

private:
    bool Sales() const { return m_kind == 1; }
    // The text of a refusal because the order is no longer open for settlement.
    QString RefreshText() const;

    qint64 m_orderId = -1;
    int m_kind = 1;
    std::optional<OrderSettlementInfo> m_order; // as read by the last preparation
};
