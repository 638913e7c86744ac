/*
 * Builds the option set for the shared save-option dialog for sales orders: six states with their
 * state number, an explanatory note and a flag, the prepaid and open amount labels, and two right
 * numbers. The constructor passes it to TOrderSaveOptionFrm.
 */
#include "sales/ui/SellOrderSaveOptionFrm.h"

namespace {
OrderSaveOptionKind SellKind()
{
    OrderSaveOptionKind k;
    k.objectName = QStringLiteral("SellOrderSaveOptionFrm");
    // The last field is false only for the two states whose note says the order stays editable and
    // stock is unchanged.
    k.options = {{
        {QStringLiteral("买家已下单未付款"), 88, QStringLiteral("订单可修改，库存未改变。"), false},
        {QStringLiteral("买家已付款"), 89, QStringLiteral("订单可修改，库存未改变。"), false},
        {QStringLiteral("卖家已发货"), 90, QStringLiteral("订单不可修改，库存已自动扣减，货款自动变更为应收款。"), true},
        {QStringLiteral("交易成功"), 91, QStringLiteral("订单不可修改，库存已自动扣减，货款自动变更为实收款。"), true},
        {QStringLiteral("交易关闭"), 92, QStringLiteral("订单中止执行，若已发货，库存将自动恢复发货前。"), true},
        {QStringLiteral("买家已收货款未清"), 110,
         QStringLiteral("订单不可以修改，库存已自动扣减，货款的预收部分转为实收，不足部分转为应收。"), true},
    }};
    k.prepaidLabel = QStringLiteral("预收款");
    k.openLabel = QStringLiteral("应收款");
    k.goodsRights = {4, 34};
    return k;
}
} // namespace

TSellOrderSaveOptionFrm::TSellOrderSaveOptionFrm(QWidget* parent) : TOrderSaveOptionFrm(SellKind(), parent)
{
    resize(506, 340);
}
