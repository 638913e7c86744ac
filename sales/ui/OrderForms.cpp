#include "sales/ui/OrderForms.h"

#include "core/ui/SlotOpeners.h"
#include "core/ui/kit/FormRegistry.h"
#include "sales/ui/BuyOrderSaveOptionFrm.h"
#include "sales/ui/OrderItemFrm.h"
#include "sales/ui/PendingOrdersFrm.h"
#include "sales/ui/PosSaleFrm.h"
#include "sales/ui/PosSaleModifyFrm.h"
#include "sales/ui/PosSalePayFrm.h"
#include "sales/ui/SellOrderDetailFrm.h"
#include "sales/ui/SellOrderSaveOptionFrm.h"

void RegisterOrderForms()
{
    FormRegistry::Register(QStringLiteral("TSellOrderSaveOptionFrm"), [] { return new TSellOrderSaveOptionFrm; });
    FormRegistry::Register(QStringLiteral("TBuyOrderSaveOptionFrm"), [] { return new TBuyOrderSaveOptionFrm; });
    FormRegistry::Register(QStringLiteral("TOrderItemFrm"), [] { return new TOrderItemFrm; });
    FormRegistry::Register(QStringLiteral("TSellOrderDetailFrm"), [] { return new TSellOrderDetailFrm; });
    // "商品日常销售" opens the sales order editor on a new order.
    SlotOpeners::Register(11, [](QWidget* w) {
        if (auto* editor = qobject_cast<TSellOrderDetailFrm*>(w))
            editor->ShowOrder(0);
    });
    // The till and its dialogs; "商品POS机销售" opens the till on a new sale.
    FormRegistry::Register(QStringLiteral("TPosSaleFrm"), [] { return new TPosSaleFrm; });
    FormRegistry::Register(QStringLiteral("TPendingOrdersFrm"), [] { return new TPendingOrdersFrm; });
    FormRegistry::Register(QStringLiteral("TPosSaleModifyFrm"), [] { return new TPosSaleModifyFrm; });
    FormRegistry::Register(QStringLiteral("TPosSalePayFrm"), [] { return new TPosSalePayFrm; });
    SlotOpeners::Register(12, [](QWidget* w) {
        if (auto* till = qobject_cast<TPosSaleFrm*>(w))
            till->ShowTill();
    });
}
