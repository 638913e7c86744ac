/*
 * Sets up the shared save-option dialog for purchase orders. Each option gives a caption, a state
 * code and its explanation; the list holds six, and the flag is set only for 96, 97 and 100. It
 * also gives the prepaid and payable captions and the rights list.
 */
#include "sales/ui/BuyOrderSaveOptionFrm.h"

namespace {
OrderSaveOptionKind BuyKind()
{
    OrderSaveOptionKind k;
    k.objectName = QStringLiteral("BuyOrderSaveOptionFrm");
    k.options = {{
        {QStringLiteral("我方已下单"), 93, QStringLiteral("订单可修改，库存未改变。"), false},
        {QStringLiteral("我方已付款"), 94, QStringLiteral("订单可修改，库存未改变。"), false},
        {QStringLiteral("供应商已发货"), 95, QStringLiteral("订单可修改，库存未改变，货物在途。"), false},
        {QStringLiteral("交易成功"), 96, QStringLiteral("订单不可修改，库存已增加，货款自动变更为实付款。"), true},
        {QStringLiteral("交易关闭"), 97, QStringLiteral("订单中止执行，库存将自动恢复下单前。"), true},
        {QStringLiteral("我方已收货款未清"), 100,
         QStringLiteral("订单不可以修改，库存已自动增加，货款的预付部分转为实付，不足部分转为应付。"), true},
    }};
    k.prepaidLabel = QStringLiteral("预付款");
    k.openLabel = QStringLiteral("应付款");
    // These are the same numbers as kGoodsRight and kAnyStateRight in the purchase detail window.
    k.goodsRights = {9, 35};
    return k;
}
} // namespace

TBuyOrderSaveOptionFrm::TBuyOrderSaveOptionFrm(QWidget* parent) : TOrderSaveOptionFrm(BuyKind(), parent)
{
    resize(507, 345);
}
