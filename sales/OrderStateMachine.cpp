// The two order state machines: moving a sales or purchase order to another state moves
// its goods out of or into its warehouse (through the stock engine) and splits its money
// into received/paid, receivable/payable and advance.
//
// Every move runs in one Transaction: the stock rows, the month's stock value (PdtCost)
// and the order row change together or not at all. A move decides by the order as
// stored, never by what the caller's record says, so repeating a move is harmless.
#include "sales/OrderDao.h"

#include "core/DbError.h"
#include "core/Transaction.h"
#include "products/PdtStockDao.h"

#include <QHash>
#include <QSqlQuery>

#include <cmath>
#include <utility>

namespace {

// Quantities closer than this count as equal.
constexpr double kQtyEpsilon = 1e-9;

bool IsBuyStateMoveTarget(int state)
{
    return IsBuyGoodsIn(state) || state == BuyStateCode::Closed;
}

} // namespace

// ---- Loading the stored order -------------------------------------------------------

SellOrderInfo OrderDao::LoadSellOrderForMove(const SellOrderInfo& order)
{
    std::optional<SellOrderInfo> stored = order.Id > 0 ? GetSellOrder(order.Id) : GetSellOrderByOrderId(order.OrderId);
    if (!stored)
        throw DbError(QStringLiteral("销售订单\"%1\"不存在，请先保存订单。").arg(order.OrderId));
    return std::move(*stored);
}

BuyOrderInfo OrderDao::LoadBuyOrderForMove(const BuyOrderInfo& order)
{
    std::optional<BuyOrderInfo> stored = order.Id > 0 ? GetBuyOrder(order.Id) : GetBuyOrderByOrderId(order.OrderId);
    if (!stored)
        throw DbError(QStringLiteral("采购订单\"%1\"不存在，请先保存订单。").arg(order.OrderId));
    return std::move(*stored);
}

void OrderDao::WriteSellMoveResult(const SellOrderInfo& o)
{
    UpdateRecordById(QStringLiteral("SellOrders"),
                     {QStringLiteral("OrderPrice"), QStringLiteral("Discount"), QStringLiteral("OtherPay"),
                      QStringLiteral("AllIncome"), QStringLiteral("PreIncome"), QStringLiteral("ActuallyIncome"),
                      QStringLiteral("ShouldIncome"), QStringLiteral("OrderCost"), QStringLiteral("OrderProfit"),
                      QStringLiteral("SellState")},
                     {o.OrderPrice, o.Discount, o.OtherPay, o.AllIncome, o.PreIncome, o.ActuallyIncome,
                      o.ShouldIncome, o.OrderCost, o.OrderProfit, o.SellState},
                     QStringLiteral("Id"), o.Id);
}

void OrderDao::WriteBuyMoveResult(const BuyOrderInfo& o)
{
    UpdateRecordById(QStringLiteral("BuyOrders"),
                     {QStringLiteral("OrderPrice"), QStringLiteral("Discount"), QStringLiteral("OtherPay"),
                      QStringLiteral("AllPay"), QStringLiteral("PrePay"), QStringLiteral("ActuallyPay"),
                      QStringLiteral("ShouldPay"), QStringLiteral("BuyState")},
                     {o.OrderPrice, o.Discount, o.OtherPay, o.AllPay, o.PrePay, o.ActuallyPay, o.ShouldPay,
                      o.BuyState},
                     QStringLiteral("Id"), o.Id);
}

// ---- Sales: money rule, stock check, line moves --------------------------------------

void OrderDao::ApplySellStateIncome(SellOrderInfo& o, int state)
{
    switch (state) {
    case SellStateCode::Shipped:
    case SellStateCode::ReceivedOwing:
        o.ActuallyIncome = o.PreIncome;
        o.ShouldIncome = o.AllIncome - o.PreIncome;
        o.PreIncome = 0;
        break;
    case SellStateCode::Done:
        o.ActuallyIncome = o.AllIncome;
        o.ShouldIncome = 0;
        break;
    case SellStateCode::Closed:
        o.ActuallyIncome = 0;
        o.ShouldIncome = 0;
        o.PreIncome = 0;
        o.OrderCost = 0;
        o.OrderProfit = 0;
        break;
    default:
        o.ActuallyIncome = 0;
        o.ShouldIncome = 0;
        break;
    }
}

bool OrderDao::CheckSellOrderStock(const SellOrderInfo& order)
{
    // The whole quantity of each product and style, against the order's own warehouse.
    QList<std::pair<QString, QString>> keys;
    QHash<QString, double> need;
    for (const SellOrderItemInfo& line : order.Items) {
        const QString k = line.PdtCode + QChar(0) + line.PdtStyleString;
        if (!need.contains(k))
            keys << std::make_pair(line.PdtCode, line.PdtStyleString);
        need[k] += line.ItemCount;
    }
    if (keys.isEmpty())
        return true;

    // One query for the whole order (in chunks only for very large orders).
    constexpr int kChunk = 4000;
    for (int start = 0; start < keys.size(); start += kChunk) {
        const int end = std::min<int>(keys.size(), start + kChunk);
        QStringList rows;
        QVariantList params;
        for (int i = start; i < end; ++i) {
            rows << QStringLiteral("(?,?)");
            params << (keys[i].first.isNull() ? QStringLiteral("") : keys[i].first)
                   << (keys[i].second.isNull() ? QStringLiteral("") : keys[i].second);
        }
        params << order.WarehouseId;
        const QString sql =
            QStringLiteral("WITH Need(PdtCode, PdtStyleString) AS (VALUES %1) "
                           "SELECT n.PdtCode, n.PdtStyleString, "
                           "COALESCE((SELECT p.PdtCount FROM PdtCount p WHERE p.PdtCode = n.PdtCode "
                           "AND p.PdtStyleString = n.PdtStyleString AND p.WarehouseId = ? "
                           "ORDER BY p.Id LIMIT 1), 0) FROM Need n")
                .arg(rows.join(QLatin1Char(',')));
        QSqlQuery& q = Select(sql, params);
        int seen = 0;
        bool enough = true;
        while (q.next()) {
            ++seen;
            const QString k = q.value(0).toString() + QChar(0) + q.value(1).toString();
            const double have = q.value(2).toDouble();
            if (need.value(k) > have + kQtyEpsilon)
                enough = false;
        }
        q.finish();
        if (!enough || seen != end - start)
            return false;
    }
    return true;
}

void OrderDao::TakeSellOrderFromStock(SellOrderInfo& order)
{
    if (order.Items.isEmpty()) {
        order.OrderCost = 0;
        order.OrderProfit = 0;
        return;
    }
    Transaction tx;
    PdtStockDao stock;
    double cost = 0, profit = 0, valueChange = 0;
    for (SellOrderItemInfo& line : order.Items) {
        valueChange += stock.SellItemOut(line, order.WarehouseId);
        cost += line.ItemCount * line.ItemCost;
        profit += line.ItemCount * line.ItemProfit;
        UpdateSellOrderItem(line);
    }
    order.OrderCost = cost;
    order.OrderProfit = profit;
    stock.AddMonthCostByDate(valueChange, QDateTime::currentDateTime());
    tx.Commit();
}

void OrderDao::ReturnSellOrderToStock(SellOrderInfo& order)
{
    if (order.Items.isEmpty())
        return;
    Transaction tx;
    PdtStockDao stock;
    double valueChange = 0;
    for (SellOrderItemInfo& line : order.Items)
        valueChange += stock.SellReturnItemIn(line, order.WarehouseId);
    stock.AddMonthCostByDate(valueChange, QDateTime::currentDateTime());
    tx.Commit();
}

// ---- Sales moves ---------------------------------------------------------------------

bool OrderDao::MoveSellOrder(SellOrderInfo& order, int target)
{
    Transaction tx;
    SellOrderInfo stored = LoadSellOrderForMove(order);
    const int current = stored.SellState;
    const bool out = IsSellGoodsOut(current);

    if (IsSellGoodsOut(target)) {
        if (current == target) {
            tx.Commit();
            order = std::move(stored);
            return true;
        }
        if (!out) {
            if (!CheckSellOrderStock(stored))
                return false; // rolled back: nothing written, the record as it was
            TakeSellOrderFromStock(stored);
        }
        // 90 and 110 share one money rule, and the advance was applied when the goods
        // left: between them only the code changes, so nothing received is forgotten.
        const bool sameRule = (current == SellStateCode::Shipped || current == SellStateCode::ReceivedOwing) &&
                              (target == SellStateCode::Shipped || target == SellStateCode::ReceivedOwing);
        if (!sameRule)
            ApplySellStateIncome(stored, target);
        stored.SellState = target;
    } else if (target == SellStateCode::Closed) {
        if (current == target) {
            tx.Commit();
            order = std::move(stored);
            return true;
        }
        if (out)
            ReturnSellOrderToStock(stored);
        ApplySellStateIncome(stored, target);
        stored.SellState = target;
    } else {
        if (out)
            ReturnSellOrderToStock(stored);
        stored.SellState = target;
        ApplySellStateIncome(stored, target);
    }
    WriteSellMoveResult(stored);
    tx.Commit();
    order = std::move(stored);
    return true;
}

bool OrderDao::SetSellState90(SellOrderInfo& order) { return MoveSellOrder(order, SellStateCode::Shipped); }
bool OrderDao::SetSellState110(SellOrderInfo& order) { return MoveSellOrder(order, SellStateCode::ReceivedOwing); }
bool OrderDao::SetSellState91(SellOrderInfo& order) { return MoveSellOrder(order, SellStateCode::Done); }
bool OrderDao::SetSellState92(SellOrderInfo& order) { return MoveSellOrder(order, SellStateCode::Closed); }

bool OrderDao::SetSellStateOther(SellOrderInfo& order, int state)
{
    // A code whose move is one of the named ones takes that move, so the goods always
    // follow the state.
    return MoveSellOrder(order, state);
}

bool OrderDao::ChangeDeliveredSellOrder(SellOrderInfo& oldOrder, SellOrderInfo& newOrder)
{
    Transaction tx;
    SellOrderInfo lookup = newOrder;
    if (lookup.Id <= 0)
        lookup.Id = oldOrder.Id;
    const SellOrderInfo stored = LoadSellOrderForMove(lookup);
    if (!newOrder.OrderId.isEmpty() && newOrder.OrderId != stored.OrderId)
        throw DbError(QStringLiteral("退换货不能更改订单编号。"));

    // The new order as it will be stored: its lines are the ones now stored under the
    // number; an exchange keeps the order's state and kind.
    SellOrderInfo fresh = newOrder;
    fresh.Id = stored.Id;
    fresh.OrderId = stored.OrderId;
    fresh.SellState = stored.SellState;
    fresh.State = stored.State;
    fresh.RemarkState = stored.RemarkState;
    fresh.DetailUrl = stored.DetailUrl;
    fresh.Items = GetSellOrderItems(stored.OrderId);

    if (IsSellGoodsOut(stored.SellState)) {
        // The old goods are the lines as the order was opened (the stored lines already
        // hold the new ones). They must account for the stored cost of the goods out, or
        // the order changed since it was opened (an exchange already done, for one).
        double oldCost = 0;
        for (const SellOrderItemInfo& line : oldOrder.Items)
            oldCost += line.ItemCount * line.ItemCost;
        if (std::abs(oldCost - stored.OrderCost) > 0.005 + 1e-9 * std::abs(stored.OrderCost))
            throw DbError(QStringLiteral("订单已被修改，请重新打开订单后再退换货。"));

        SellOrderInfo back = stored;
        back.Items = oldOrder.Items;
        ReturnSellOrderToStock(back);
        if (!CheckSellOrderStock(fresh))
            return false; // rolled back: stock, month value and order as before
        TakeSellOrderFromStock(fresh);
    }
    WriteSellOrderRow(fresh);
    tx.Commit();
    newOrder = fresh;
    oldOrder = fresh;
    return true;
}

void OrderDao::SavePosSale(SellOrderInfo& order)
{
    if (order.State != OrderKind::Normal || !IsSellGoodsOut(order.SellState))
        throw DbError(QStringLiteral("收银销售须以已出库的状态保存。"));
    Transaction tx;
    if (Scalar(QStringLiteral("SELECT 1 FROM SellOrders WHERE OrderId=?"), {order.OrderId}).isValid())
        throw DbError(QStringLiteral("订单\"%1\"已保存过，不能重复结算。").arg(order.OrderId));
    order.Items = GetSellOrderItems(order.OrderId);
    TakeSellOrderFromStock(order);
    InsertSellOrderRow(order);
    tx.Commit();
}

void OrderDao::UpdatePosSale(SellOrderInfo& order)
{
    if (order.State != OrderKind::Normal || !IsSellGoodsOut(order.SellState))
        throw DbError(QStringLiteral("收银销售须以已出库的状态保存。"));
    Transaction tx;
    const SellOrderInfo stored = LoadSellOrderForMove(order);
    if (stored.State != OrderKind::Held || IsSellGoodsOut(stored.SellState))
        throw DbError(QStringLiteral("订单\"%1\"不是挂单，不能重复结算。").arg(stored.OrderId));
    if (order.OrderId != stored.OrderId)
        throw DbError(QStringLiteral("挂单结算不能更改订单编号。"));
    order.Id = stored.Id;
    order.Items = GetSellOrderItems(stored.OrderId);
    TakeSellOrderFromStock(order);
    ApplySellStateIncome(order, SellStateCode::Done);
    WriteSellOrderRow(order);
    tx.Commit();
}

// ---- Purchases: money rule and line moves --------------------------------------------

void OrderDao::ApplyBuyStatePay(BuyOrderInfo& o, int state)
{
    switch (state) {
    case BuyStateCode::Done:
        o.ActuallyPay = o.AllPay;
        o.ShouldPay = 0;
        o.PrePay = 0;
        break;
    case BuyStateCode::ReceivedOwing:
        o.ActuallyPay = o.PrePay;
        o.ShouldPay = o.AllPay - o.PrePay;
        o.PrePay = 0;
        break;
    case BuyStateCode::Closed:
        o.ActuallyPay = 0;
        o.ShouldPay = 0;
        o.PrePay = 0;
        break;
    case BuyStateCode::Ordered:
    case BuyStateCode::Paid:
    case BuyStateCode::Shipped:
        o.ActuallyPay = 0;
        o.ShouldPay = 0;
        break;
    default:
        break; // an unknown code leaves the money as it is
    }
}

void OrderDao::PutBuyOrderIntoStock(BuyOrderInfo& order)
{
    if (order.Items.isEmpty())
        return; // nothing to spread the extra cost over: no stock and no month value moves
    const double share = (order.OtherPay - order.Discount) / order.Items.size();
    Transaction tx;
    PdtStockDao stock;
    double valueChange = 0;
    for (const BuyOrderItemInfo& line : order.Items)
        valueChange += stock.BuyItemIn(line, order.WarehouseId, share);
    stock.AddMonthCostByDate(valueChange, QDateTime::currentDateTime());
    tx.Commit();
}

void OrderDao::TakeBuyOrderFromStock(BuyOrderInfo& order)
{
    if (order.Items.isEmpty())
        return;
    const double share = (order.OtherPay - order.Discount) / order.Items.size();
    Transaction tx;
    PdtStockDao stock;
    double valueChange = 0;
    for (const BuyOrderItemInfo& line : order.Items)
        valueChange += stock.BuyReturnItemOut(line, order.WarehouseId, share);
    stock.AddMonthCostByDate(valueChange, QDateTime::currentDateTime());
    tx.Commit();
}

// ---- Purchase moves ------------------------------------------------------------------

void OrderDao::MoveBuyOrder(BuyOrderInfo& order, int target)
{
    Transaction tx;
    BuyOrderInfo stored = LoadBuyOrderForMove(order);
    const int current = stored.BuyState;
    const bool in = IsBuyGoodsIn(current);

    if (IsBuyStateMoveTarget(target) && current == target) {
        tx.Commit();
        order = std::move(stored);
        return;
    }
    if (IsBuyGoodsIn(target)) {
        if (!in)
            PutBuyOrderIntoStock(stored);
    } else if (in) {
        TakeBuyOrderFromStock(stored);
    }
    ApplyBuyStatePay(stored, target);
    stored.BuyState = target;
    WriteBuyMoveResult(stored);
    tx.Commit();
    order = std::move(stored);
}

void OrderDao::SetBuyState96(BuyOrderInfo& order) { MoveBuyOrder(order, BuyStateCode::Done); }
void OrderDao::SetBuyState100(BuyOrderInfo& order) { MoveBuyOrder(order, BuyStateCode::ReceivedOwing); }
void OrderDao::SetBuyState97(BuyOrderInfo& order) { MoveBuyOrder(order, BuyStateCode::Closed); }
void OrderDao::SetBuyStateOther(BuyOrderInfo& order, int state) { MoveBuyOrder(order, state); }
