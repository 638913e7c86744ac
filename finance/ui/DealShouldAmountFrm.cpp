/*
 * A dialog that books one received or paid amount against an order that is open for settlement.
 * PrepareDeal clears the previous state, sets the sales or purchase wording, checks the right for
 * purchases, and reads the order's settlement figures. It refuses any order that is not Normal and
 * in the open state. ShowDeal runs the dialog modally only after a successful preparation.
 * Button1Click checks the typed amount and calls the DAO write, which returns false when the order
 * has left the state; Done tells the caller whether something was written. Button1Click does
 * nothing unless the last preparation left m_order set.
 */
#include "finance/ui/DealShouldAmountFrm.h"

#include "core/CommonInfo.h"
#include "core/Utils.h"
#include "core/ui/kit/MessageService.h"
#include "core/ui/kit/ModalRunner.h"
#include "core/ui/kit/Theme.h"
#include "sales/OrderStates.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// A value panel: sky blue, read-only, its text behind two blanks.
QLabel* ValuePanel(const QString& name, QWidget* parent)
{
    // A QLabel with only mouse selection enabled, so the figure can be selected and copied but not
    // edited.
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setAutoFillBackground(true);
    l->setMinimumWidth(160);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Theme::SetReadOnlyLook(l);
    return l;
}

QString Shown(const QString& text) { return QStringLiteral("  ") + text; }

} // namespace

TDealShouldAmountFrm::TDealShouldAmountFrm(QWidget* parent)
    : FrmBase(QStringLiteral("DealShouldAmountFrm"), QStringLiteral("收应收款"), parent)
{
    Panel2 = AddHeaderTitle(QStringLiteral("收客户应收款"), QStringLiteral("Panel2"));

    auto* body = new QWidget(this);
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(16, 12, 16, 8);
    grid->setHorizontalSpacing(8);
    int row = 0;
    // Each call puts a right-aligned label in column 0 and a value panel in column 1, then moves
    // to the next row; the amount field takes the row after the last panel.
    auto addRow = [&](QLabel*& label, const QString& labelName, QLabel*& panel, const QString& panelName) {
        label = new QLabel(body);
        label->setObjectName(labelName);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        panel = ValuePanel(panelName, body);
        grid->addWidget(label, row, 0);
        grid->addWidget(panel, row, 1);
        ++row;
    };
    addRow(Label9, QStringLiteral("Label9"), Panel1, QStringLiteral("Panel1"));
    addRow(Label1, QStringLiteral("Label1"), Panel3, QStringLiteral("Panel3"));
    addRow(Label7, QStringLiteral("Label7"), Panel10, QStringLiteral("Panel10"));
    addRow(Label2, QStringLiteral("Label2"), Panel4, QStringLiteral("Panel4"));
    addRow(Label3, QStringLiteral("Label3"), Panel6, QStringLiteral("Panel6"));
    addRow(Label4, QStringLiteral("Label4"), Panel7, QStringLiteral("Panel7"));
    addRow(Label5, QStringLiteral("Label5"), Panel8, QStringLiteral("Panel8"));
    // Only these three labels are the same for sales and purchases; the other labels are set in
    // PrepareDeal.
    Label9->setText(QStringLiteral("订单编号："));
    Label1->setText(QStringLiteral("订单状态："));
    Label2->setText(QStringLiteral("订单总额："));

    Label6 = new QLabel(body);
    Label6->setObjectName(QStringLiteral("Label6"));
    Label6->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Edit1 = new QLineEdit(body);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // The amount field gets the decimal key filter; Button1Click still parses the text and checks
    // it.
    InstallKeyFilter(Edit1, KeyFilterKind::Decimal);
    grid->addWidget(Label6, row, 0);
    grid->addWidget(Edit1, row, 1);
    grid->setColumnStretch(1, 1);
    Outer()->addWidget(body);

    QHBoxLayout* buttons = AddButtonRow();
    Button1 = AddButton(buttons, QStringLiteral("Button1"), QStringLiteral("确定"), [this] { Button1Click(); });
    Button2 = AddButton(buttons, QStringLiteral("Button2"), QStringLiteral("取消"), [this] { reject(); });
}

QString TDealShouldAmountFrm::RefreshText() const
{
    return Sales() ? QStringLiteral("此订单已不是'买家已收货款未清'状态,不能收应收款,请刷新订单列表后再操作!")
                   : QStringLiteral("此订单已不是'我方已收货款未清'状态,不能付应付款,请刷新订单列表后再操作!");
}

bool TDealShouldAmountFrm::ShowDeal(qint64 orderId, int kind)
{
    // A failed preparation has already shown its message, so no window opens and false is
    // returned.
    if (!PrepareDeal(orderId, kind))
        return false;
    RunModal(this);
    // Done is true only if Button1Click wrote an amount; cancelling leaves it false.
    return Done;
}

bool TDealShouldAmountFrm::PrepareDeal(qint64 orderId, int kind)
{
    m_orderId = orderId;
    // Any kind other than 1 is treated as a purchase.
    m_kind = kind == 1 ? 1 : 0;
    // The order, the flag and the amount are cleared before anything can fail, so a refused
    // preparation keeps nothing from an earlier order.
    Done = false;
    m_order.reset();
    Edit1->clear();

    const bool sales = Sales();
    setWindowTitle(sales ? QStringLiteral("收应收款") : QStringLiteral("付应付款"));
    Panel2->setText(sales ? QStringLiteral("收客户应收款") : QStringLiteral("付供应商应付款"));
    Label7->setText(sales ? QStringLiteral("客户：") : QStringLiteral("供应商："));
    Label3->setText(sales ? QStringLiteral("当前预收：") : QStringLiteral("当前预付："));
    Label4->setText(sales ? QStringLiteral("当前实收：") : QStringLiteral("当前实付："));
    Label5->setText(sales ? QStringLiteral("当前应收：") : QStringLiteral("当前应付："));
    Label6->setText(sales ? QStringLiteral("收应收款：") : QStringLiteral("付应付款："));
    for (QLabel* panel : {Panel1, Panel3, Panel10, Panel4, Panel6, Panel7, Panel8})
        panel->clear();

    // The purchase list shows the money of its orders only with this right.
    if (!sales && !GetCommonInfo()->HasRight(kPayRight)) {
        Msg().Warning(this, QStringLiteral("您所在的用户组没有权限访问该模块!"));
        return false;
    }
    // Guard returns false when the read fails; in that case the dialog is not shown.
    const bool read = Guard([&] { m_order = OrderDao().GetOrderSettlement(orderId, sales); },
                            QStringLiteral("读取订单失败: "));
    if (!read)
        return false;
    // The open state differs between sales and purchase orders.
    const int open = sales ? SellStateCode::ReceivedOwing : BuyStateCode::ReceivedOwing;
    // A missing order, one of another kind, or one in another state is refused, and m_order is
    // dropped so Button1Click cannot write.
    if (!m_order || m_order->State != OrderKind::Normal || m_order->OrderState != open) {
        Msg().Warning(this, RefreshText());
        m_order.reset();
        return false;
    }
    Panel1->setText(Shown(m_order->OrderId));
    Panel3->setText(Shown(m_order->StateName));
    Panel10->setText(Shown(m_order->PartnerName));
    Panel4->setText(Shown(FormatNumber(m_order->Total)));
    Panel6->setText(Shown(FormatNumber(m_order->Pre)));
    Panel7->setText(Shown(FormatNumber(m_order->Actual)));
    Panel8->setText(Shown(FormatNumber(m_order->Due)));
    return true;
}

void TDealShouldAmountFrm::FormShow() { Edit1->setFocus(); }

bool TDealShouldAmountFrm::Button1Click()
{
    // Without a prepared order, nothing is written.
    if (!m_order)
        return false;
    const bool sales = Sales();
    const QString text = Edit1->text().trimmed();
    if (text.isEmpty()) {
        Msg().Warning(this, sales ? QStringLiteral("请输入收应收款金额!") : QStringLiteral("请输入付应付款金额!"));
        Edit1->setFocus();
        return false;
    }
    bool ok = false;
    const double amount = text.toDouble(&ok);
    if (!ok || !std::isfinite(amount)) {
        Msg().Warning(this, QStringLiteral("金额格式有误,请输入数字!"));
        Edit1->setFocus();
        return false;
    }
    // Only an exact zero is refused here; any other value, whatever its sign, is passed to the DAO
    // as typed.
    if (amount == 0) {
        Msg().Warning(this, QStringLiteral("金额不能为0,请重新输入!"));
        Edit1->setFocus();
        return false;
    }

    bool written = false;
    const bool ran = Guard(
        [&] {
            OrderDao dao;
            // The DAO returns false when it refuses the write because the order has left its open
            // state.
            written = sales ? dao.CollectSellOrderIncome(m_orderId, amount) : dao.PayBuyOrderPayable(m_orderId, amount);
        },
        sales ? QStringLiteral("收应收款失败: ") : QStringLiteral("付应付款失败: "));
    if (!ran)
        return false;
    if (!written) {
        // The window is then closed with reject and Done stays false, so the user refreshes the
        // list as the message asks.
        Msg().Warning(this, RefreshText());
        reject();
        return false;
    }
    // Done is set before accept, so the modal run in ShowDeal returns true.
    Done = true;
    Msg().Information(this, QStringLiteral("信息已保存!"));
    accept();
    return true;
}
