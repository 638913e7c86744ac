/*
 * Supplies the cell values of the in-memory order lines model. Sales and purchase lines share one
 * template for the common columns; the sales overload adds cost and profit. A product's name and
 * unit are looked up by its code through SysDao. When display is true, numbers come back as
 * formatted text for showing; otherwise they come back as doubles.
 */
#include "sales/ui/OrderLinesModel.h"

#include "core/SysDao.h"
#include "core/Utils.h"

OrderLineProduct LookUpOrderLineProduct(const QString& pdtCode)
{
    SysDao dao;
    // An unknown product code returns an empty name and unit, which the grid shows as blank cells.
    if (auto p = dao.GetPdtDefineByCode(pdtCode))
        return {p->Pdt_Name, p->Unit};
    return {};
}

namespace {
template <class Item>
QVariant CommonCell(const Item& l, const OrderLineProduct& p, int col, bool display)
{
    auto number = [display](double v) -> QVariant { return display ? QVariant(FormatNumber(v)) : QVariant(v); };
    switch (col) {
    case OrderLineCol::LineNo: return QString::number(l.Idd);
    case OrderLineCol::PdtCode: return l.PdtCode;
    case OrderLineCol::PdtName: return p.name;
    case OrderLineCol::StyleName: return l.PdtStyleStringName;
    case OrderLineCol::Unit: return p.unit;
    case OrderLineCol::Count: return number(l.ItemCount);
    case OrderLineCol::Price: return number(l.ItemPrice);
    // The subtotal is computed from quantity and price, not stored. For example, 2 at a price of
    // 3.5 shows 7.
    case OrderLineCol::Total: return number(l.ItemCount * l.ItemPrice);
    case OrderLineCol::Rem: return l.Rem;
    case OrderLineCol::IsSum: return 0;
    case OrderLineCol::StyleString: return l.PdtStyleString;
    case OrderLineCol::Id: return l.Id;
    case OrderLineCol::Idd: return l.Idd;
    // A column outside the list gives an invalid QVariant, which shows as an empty cell.
    default: return {};
    }
}
} // namespace

QVariant OrderLineCell(const SellOrderItemInfo& l, const OrderLineProduct& p, int col, bool display)
{
    // The sales overload answers Cost and Profit before falling back to the shared columns.
    if (col == OrderLineCol::Cost)
        return display ? QVariant(FormatNumber(l.ItemCost)) : QVariant(l.ItemCost);
    if (col == OrderLineCol::Profit)
        return display ? QVariant(FormatNumber(l.ItemProfit)) : QVariant(l.ItemProfit);
    return CommonCell(l, p, col, display);
}

QVariant OrderLineCell(const BuyOrderItemInfo& l, const OrderLineProduct& p, int col, bool display)
{
    return CommonCell(l, p, col, display);
}
