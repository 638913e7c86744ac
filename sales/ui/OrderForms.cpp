#include "sales/ui/OrderForms.h"

#include "core/ui/kit/FormRegistry.h"
#include "sales/ui/BuyOrderSaveOptionFrm.h"
#include "sales/ui/OrderItemFrm.h"
#include "sales/ui/SellOrderSaveOptionFrm.h"

void RegisterOrderForms()
{
    FormRegistry::Register(QStringLiteral("TSellOrderSaveOptionFrm"), [] { return new TSellOrderSaveOptionFrm; });
    FormRegistry::Register(QStringLiteral("TBuyOrderSaveOptionFrm"), [] { return new TBuyOrderSaveOptionFrm; });
    FormRegistry::Register(QStringLiteral("TOrderItemFrm"), [] { return new TOrderItemFrm; });
}
