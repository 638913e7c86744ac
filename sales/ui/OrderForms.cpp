/*
 * Registers, under each window's class name, a factory that makes that window, so other code can
 * create the sales and purchase order windows, their dialogs and the till by name. Two kinds of
 * callback are also registered. The order lists use an editor opener, kept for both detail
 * editors, to show an order. Slot openers, each under a number, take a widget that has already
 * been made and open it on a new order or a new sale. Each callback checks the widget's type first
 * and does nothing when the type does not match.
 */
#include "sales/ui/OrderForms.h"

#include "core/ui/SlotOpeners.h"
#include "core/ui/kit/FormRegistry.h"
#include "sales/ui/BuyOrderDetailFrm.h"
#include "sales/ui/BuyOrderSaveOptionFrm.h"
#include "sales/ui/OrderBatFrm.h"
#include "sales/ui/OrderItemFrm.h"
#include "sales/ui/OrderListFrm.h"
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
    FormRegistry::Register(QStringLiteral("TOrderBatFrm"), [] { return new TOrderBatFrm; });
    FormRegistry::Register(QStringLiteral("TSellOrdersFrm"), [] { return new TSellOrdersFrm; });
    FormRegistry::Register(QStringLiteral("TBuyOrdersFrm"), [] { return new TBuyOrdersFrm; });
    // The lists open both editors through their shared base.
    const auto openEditor = [](QWidget* w, int mode, const QAbstractItemView* grid) {
        // The cast goes to the shared editor base, so one lambda serves both the sales and the
        // purchase editor; any other widget yields false and nothing is shown.
        auto* editor = qobject_cast<TOrderEditFrmBase*>(w);
        if (!editor)
            return false;
        // The mode and the list's grid are handed on unchanged; the call returns once the editor
        // has closed, so Saved then tells the list whether to read the order again.
        editor->ShowOrder(mode, grid);
        return editor->Saved;
    };
    OrderListCalls::RegisterEditor(QStringLiteral("TSellOrderDetailFrm"), openEditor);
    OrderListCalls::RegisterEditor(QStringLiteral("TBuyOrderDetailFrm"), openEditor);
    // "商品日常销售" opens the sales order editor on a new order.
    SlotOpeners::Register(11, [](QWidget* w) {
        // A widget of another type is ignored, so a mismatched registration opens nothing instead
        // of failing.
        if (auto* editor = qobject_cast<TSellOrderDetailFrm*>(w))
            editor->ShowOrder(0);
    });
    FormRegistry::Register(QStringLiteral("TBuyOrderDetailFrm"), [] { return new TBuyOrderDetailFrm; });
    // "商品采购" opens the purchase order editor on a new order.
    SlotOpeners::Register(22, [](QWidget* w) {
        if (auto* editor = qobject_cast<TBuyOrderDetailFrm*>(w))
            editor->ShowOrder(0);
    });
    // The till and its dialogs; "商品POS机销售" opens the till on a new sale.
    FormRegistry::Register(QStringLiteral("TPosSaleFrm"), [] { return new TPosSaleFrm; });
    FormRegistry::Register(QStringLiteral("TPendingOrdersFrm"), [] { return new TPendingOrdersFrm; });
    FormRegistry::Register(QStringLiteral("TPosSaleModifyFrm"), [] { return new TPosSaleModifyFrm; });
    FormRegistry::Register(QStringLiteral("TPosSalePayFrm"), [] { return new TPosSalePayFrm; });
    SlotOpeners::Register(12, [](QWidget* w) {
        // Unlike the order editors, the till is opened through ShowTill, which takes no mode.
        if (auto* till = qobject_cast<TPosSaleFrm*>(w))
            till->ShowTill();
    });
}
