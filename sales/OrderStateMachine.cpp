// The two order state machines: moving a sales or purchase order to another state moves
// its goods out of or into its warehouse (through the stock engine) and splits its money
// into received/paid, receivable/payable and advance.
//
// Every move runs in one Transaction: the stock rows, the month's stock value (PdtCost)
// and the order row change together or not at all. A move decides by the order as
// stored, never by what the caller's record says, so repeating a move is harmless. The
// whole-order saves and the exchange run through the same steps with the caller's copy
// in place of the stored row and lines.
#include "sales/OrderDao.h"

#include "core/DbError.h"
#include "core/PreparedStatements.h"
#include "core/Transaction.h"
#include "products/PdtStockDao.h"

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Quantities closer than this count as equal.
constexpr double kQtyEpsilon = 1e-9;

bool IsBuyStateMoveTarget(int state)
{
    return IsBuyGoodsIn(state) || state == BuyStateCode::Closed;
}

QString K(const QString& s) { return s.isNull() ? QStringLiteral("") : s; }

bool SameNumber(double a, double b) { return std::abs(a - b) <= kQtyEpsilon * std::max(1.0, std::max(std::abs(a), std::abs(b))); }

// Product codes compare without regard to ASCII case, as the code columns do.
bool SameCode(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The same goods, line by line: product, style (keys naming the same pairs) and quantity
// (purchases: and price).
template <class Line> bool SameGoods(const QList<Line>& a, const QList<Line>& b, bool withPrice)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (!SameCode(a[i].PdtCode, b[i].PdtCode) || !StockKeyForm::SameGoods(K(a[i].PdtStyleString), K(b[i].PdtStyleString))
            || !SameNumber(a[i].ItemCount, b[i].ItemCount) || (withPrice && !SameNumber(a[i].ItemPrice, b[i].ItemPrice)))
            return false;
    }
    return true;
}

// The lines as the stock engine moves them; `UnitCost` is the sales line's cost or the
// purchase line's price.
template <class Line> QList<OrderGoodsLine> GoodsOf(const QList<Line>& lines)
{
    QList<OrderGoodsLine> r;
    r.reserve(lines.size());
    for (const Line& l : lines) {
        double unit = l.ItemPrice;
        if constexpr (std::is_same_v<Line, SellOrderItemInfo>)
            unit = l.ItemCost;
        r.push_back(OrderGoodsLine{l.PdtCode, l.PdtStyleString, l.PdtStyleStringName, l.ItemCount, unit});
    }
    return r;
}

// The lines a till shows against the lines stored under its sale's number: the same rows
// with the same goods, quantities and prices, in line order.
bool SameTillLines(const QList<SellOrderItemInfo>& shown, const QList<SellOrderItemInfo>& stored)
{
    if (shown.size() != stored.size())
        return false;
    for (int i = 0; i < shown.size(); ++i)
        if (shown[i].Id != stored[i].Id || !SameNumber(shown[i].ItemPrice, stored[i].ItemPrice))
            return false;
    return SameGoods(shown, stored, false);
}

double ExtraShare(const BuyOrderInfo& o)
{
    return o.Items.isEmpty() ? 0.0 : (o.OtherPay - o.Discount) / o.Items.size();
}

// A whole order's lines as a save stores them: numbered 1..n under the order's number,
// with numbers that are numbers.
template <class Line> void PrepareLines(QList<Line>& lines, const QString& orderId)
{
    int idd = 0;
    for (Line& l : lines) {
        ++idd;
        if (!std::isfinite(l.ItemCount) || !std::isfinite(l.ItemPrice))
            throw DbError(QStringLiteral("第%1行的数量或单价不是有效的数字。").arg(idd));
        if (l.ItemCount < 0)
            throw DbError(QStringLiteral("第%1行的数量不能为负数。").arg(idd));
        if (l.PdtCode.trimmed().isEmpty())
            throw DbError(QStringLiteral("第%1行的商品编码不能为空。").arg(idd));
        l.Idd = idd;
        l.OrderId = orderId;
    }
}

// Refuses, with the user's text, a save whose lines name a product the product tree does
// not have (a tree save removed it after the editor read it) or a category: such an order
// could never be received or shipped. Every such line is named by its number, its product
// code and its style as stored on the line. Lines of a product the stored order already
// has are not looked at: a tree save refuses to remove a product that lines name. Runs
// inside the save's transaction, so no tree save lands between the check and the write.
template <class Line>
void RefuseGoneProducts(const QSqlDatabase& db, const QList<Line>& lines, const QList<Line>* stored)
{
    // Codes compare as the code columns do: ASCII letters without regard to case.
    const auto key = [](const QString& code) {
        QString k = code;
        for (QChar& c : k)
            if (c.unicode() < 128)
                c = c.toLower();
        return k;
    };
    QSet<QString> known;
    if (stored)
        for (const Line& l : *stored)
            known.insert(key(l.PdtCode));
    QList<int> asked; // indexes of the lines whose product is looked up
    for (int i = 0; i < lines.size(); ++i)
        if (!known.contains(key(lines[i].PdtCode)))
            asked << i;
    QStringList gone;
    constexpr int kChunk = 400;
    for (int start = 0; start < asked.size(); start += kChunk) {
        const int end = std::min<int>(asked.size(), start + kChunk);
        QVariantList params;
        for (int i = start; i < end; ++i)
            params << asked[i] << K(lines[asked[i]].PdtCode);
        CachedQuery q(db,
                      QStringLiteral("WITH Line(n, PdtCode) AS (VALUES ") + MarkRows(end - start, 2)
                          + QStringLiteral(") SELECT l.n, EXISTS (SELECT 1 FROM ProductDefine d "
                                           "WHERE d.PdtCode = l.PdtCode AND d.SortFlg = 0) FROM Line l ORDER BY l.n"),
                      params);
        while (q.next()) {
            if (q.value(1).toInt() != 0)
                continue;
            const Line& l = lines[q.value(0).toInt()];
            const QString style = l.PdtStyleStringName.trimmed();
            gone << QStringLiteral("第%1行的商品\"%2\"%3")
                        .arg(q.value(0).toInt() + 1)
                        .arg(l.PdtCode, style.isEmpty() ? QString() : QStringLiteral("(%1)").arg(style));
        }
    }
    if (!gone.isEmpty())
        throw DbError(QStringLiteral("%1已不在商品库中(已被删除或改为商品类别),订单未保存。"
                                     "请删除这些行或换成库中的商品后再保存。")
                          .arg(gone.join(QStringLiteral("、"))));
}

// The style keys of lines to be stored, in their one form (StockKeyForm::Normalize); a
// key that cannot be brought to it is refused. A line that names the product and key of
// one of `kept` (the order's stored lines) keeps its key as stored, so an order saved
// before keys had one form, or before its product's groups changed, can still be saved.
// A line whose code names no product is left to the order's own product check.
template <class Line> void NormalizeLineKeys(const QSqlDatabase& db, QList<Line>& lines, const QList<Line>* kept)
{
    const auto storedAs = [](const Line& l) { return K(l.PdtCode).toLower() + QChar(0) + K(l.PdtStyleString); };
    QSet<QString> stored;
    if (kept)
        for (const Line& l : *kept)
            stored.insert(storedAs(l));
    StockKeyForm form(db);
    for (Line& l : lines) {
        if (stored.contains(storedAs(l)) || !form.IsProduct(l.PdtCode))
            continue;
        l.PdtStyleString = form.Normalize(l.PdtCode, K(l.PdtStyleString));
    }
}

// The goods a line names, for adding up the quantities of an order: the product (codes
// compare without regard to case) and the pairs its key names.
QString GoodsOfLine(const QString& code, const QString& key)
{
    const std::optional<QString> goods = StockKeyForm::GoodsKey(key);
    return K(code).toLower() + QChar(0) + (goods ? QLatin1Char('G') + *goods : QLatin1Char('T') + key);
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
    // The whole quantity of each product and style, against the order's own warehouse;
    // keys naming the same pairs are the same goods.
    QList<std::pair<QString, QString>> keys;
    QList<double> need;
    QHash<QString, qsizetype> at;
    for (const SellOrderItemInfo& line : order.Items) {
        auto it = at.find(GoodsOfLine(line.PdtCode, K(line.PdtStyleString)));
        if (it == at.end()) {
            it = at.insert(GoodsOfLine(line.PdtCode, K(line.PdtStyleString)), keys.size());
            keys << std::make_pair(K(line.PdtCode), K(line.PdtStyleString));
            need << 0.0;
        }
        need[*it] += line.ItemCount;
    }
    if (keys.isEmpty())
        return true;
    const QList<double> have = PdtStockDao().GetGoodsCounts(keys, order.WarehouseId);
    for (qsizetype i = 0; i < keys.size(); ++i)
        if (need[i] > have[i] + kQtyEpsilon)
            return false;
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
    QList<OrderGoodsLine> goods = GoodsOf(order.Items);
    const double valueChange = stock.MoveOrderGoods(OrderGoodsMove::SellOut, goods, order.WarehouseId);
    double cost = 0, profit = 0;
    for (int i = 0; i < order.Items.size(); ++i) {
        SellOrderItemInfo& line = order.Items[i];
        line.ItemCost = goods[i].UnitCost;
        line.ItemProfit = line.ItemPrice - line.ItemCost;
        cost += line.ItemCount * line.ItemCost;
        profit += line.ItemCount * line.ItemProfit;
        CachedQuery(Connection, QStringLiteral("UPDATE SellOrderItem SET ItemCost=?, ItemProfit=? WHERE Id=?"),
                    {line.ItemCost, line.ItemProfit, line.Id});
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
    QList<OrderGoodsLine> goods = GoodsOf(order.Items);
    const double valueChange = stock.MoveOrderGoods(OrderGoodsMove::SellReturn, goods, order.WarehouseId);
    for (SellOrderItemInfo& line : order.Items) {
        line.ItemCost = 0;
        line.ItemProfit = 0;
    }
    stock.AddMonthCostByDate(valueChange, QDateTime::currentDateTime());
    tx.Commit();
}

// ---- Whole sales orders ----------------------------------------------------------------

bool OrderDao::StoreSellOrder(const SellOrderInfo* stored, SellOrderInfo& fresh, int target, WriteKind kind)
{
    const int current = stored ? stored->SellState : fresh.SellState;
    const bool wasOut = stored && IsSellGoodsOut(current);
    const bool goesOut = IsSellGoodsOut(target);
    // Goods that stay out as they are keep the cost they left at.
    const bool sameGoods = wasOut && goesOut && fresh.WarehouseId == stored->WarehouseId
        && SameGoods(stored->Items, fresh.Items, false);

    PdtStockDao stock;
    double valueChange = 0;
    bool moved = false;
    bool linesTakenOut = false;
    if (sameGoods) {
        for (int i = 0; i < fresh.Items.size(); ++i) {
            SellOrderItemInfo& line = fresh.Items[i];
            line.ItemCost = stored->Items[i].ItemCost;
            line.ItemProfit = line.ItemPrice - line.ItemCost;
        }
    } else {
        if (wasOut && !stored->Items.isEmpty()) {
            QList<OrderGoodsLine> back = GoodsOf(stored->Items);
            valueChange += stock.MoveOrderGoods(OrderGoodsMove::SellReturn, back, stored->WarehouseId);
            moved = true;
        }
        if (goesOut && !fresh.Items.isEmpty()) {
            // The stock check of CheckSellOrderStock, made from the rows the move reads.
            QList<OrderGoodsLine> out = GoodsOf(fresh.Items);
            bool enough = true;
            valueChange += stock.MoveOrderGoods(OrderGoodsMove::SellOut, out, fresh.WarehouseId, 0, &enough);
            if (!enough)
                return false; // the caller's transaction rolls back whatever moved
            for (int i = 0; i < fresh.Items.size(); ++i) {
                fresh.Items[i].ItemCost = out[i].UnitCost;
                fresh.Items[i].ItemProfit = fresh.Items[i].ItemPrice - out[i].UnitCost;
            }
            moved = true;
            linesTakenOut = true;
        }
    }
    if (goesOut) {
        double cost = 0, profit = 0;
        for (const SellOrderItemInfo& line : fresh.Items) {
            cost += line.ItemCount * line.ItemCost;
            profit += line.ItemCount * line.ItemProfit;
        }
        fresh.OrderCost = cost;
        fresh.OrderProfit = profit;
    }

    // The money rule of the target, as the state operations apply it: a state operation
    // always (to 88 or 89 even from the same code); a save only when the state changes.
    if (kind == WriteKind::Move || current != target) {
        if (goesOut) {
            // 90 and 110 share one money rule, and the advance was applied when the goods
            // left: between them only the code changes, so nothing received is forgotten.
            const bool sameRule = (current == SellStateCode::Shipped || current == SellStateCode::ReceivedOwing)
                && (target == SellStateCode::Shipped || target == SellStateCode::ReceivedOwing);
            if (current != target && !sameRule)
                ApplySellStateIncome(fresh, target);
        } else if (current != target || target != SellStateCode::Closed) {
            ApplySellStateIncome(fresh, target);
        }
    }
    fresh.SellState = target;
    if (moved)
        stock.AddMonthCostByDate(valueChange, QDateTime::currentDateTime());

    if (kind == WriteKind::Move) {
        // The lines keep the stored rows; a line whose cost did not change is not written.
        if (linesTakenOut)
            for (int i = 0; i < fresh.Items.size(); ++i) {
                const SellOrderItemInfo& line = fresh.Items[i];
                const SellOrderItemInfo& was = stored->Items[i];
                if (line.ItemCost == was.ItemCost && line.ItemProfit == was.ItemProfit)
                    continue;
                CachedQuery(Connection, QStringLiteral("UPDATE SellOrderItem SET ItemCost=?, ItemProfit=? WHERE Id=?"),
                            {line.ItemCost, line.ItemProfit, line.Id});
            }
        static const QString sql = QStringLiteral(
            "UPDATE SellOrders SET OrderPrice=?, Discount=?, OtherPay=?, AllIncome=?, PreIncome=?, ActuallyIncome=?, "
            "ShouldIncome=?, OrderCost=?, OrderProfit=?, SellState=?, RowVersion=RowVersion+1 WHERE Id=?");
        CachedQuery(Connection, sql,
                    {fresh.OrderPrice, fresh.Discount, fresh.OtherPay, fresh.AllIncome, fresh.PreIncome,
                     fresh.ActuallyIncome, fresh.ShouldIncome, fresh.OrderCost, fresh.OrderProfit, fresh.SellState,
                     fresh.Id});
        ++fresh.RowVersion;
        return true;
    }

    if (stored) {
        // Rows that stay as they are stored are not written: a state change of an order
        // whose lines did not change writes its row (and the costs of goods going out).
        const bool linesWritten = StoreSellLines(fresh.OrderId, stored->Items, fresh.Items);
        if (WriteSellOrderChanges(*stored, fresh, linesWritten))
            fresh.RowVersion = stored->RowVersion + 1;
        return true;
    }
    InsertSellOrderRow(fresh);
    CachedQuery(Connection, QStringLiteral("DELETE FROM SellOrderItem WHERE OrderId=?"), {K(fresh.OrderId)});
    InsertSellLines(fresh.Items);
    return true;
}

bool OrderDao::SaveSellOrder(SellOrderInfo& order, int targetState)
{
    if (K(order.OrderId).trimmed().isEmpty())
        throw DbError(QStringLiteral("订单编号不能为空。"));
    SellOrderInfo fresh = order;
    PrepareLines(fresh.Items, fresh.OrderId);
    Transaction tx;
    if (order.Id <= 0) {
        if (IsSellGoodsOut(order.SellState))
            throw DbError(QStringLiteral("新订单须先以未发货的状态保存，再设置为发货状态。"));
        if (Scalar(QStringLiteral("SELECT 1 FROM SellOrders WHERE OrderId=?"), {K(order.OrderId)}).isValid())
            throw DbError(QStringLiteral("订单\"%1\"已经存在，不能重复保存。").arg(order.OrderId));
        RefuseGoneProducts(Connection, fresh.Items, static_cast<const QList<SellOrderItemInfo>*>(nullptr));
        NormalizeLineKeys(Connection, fresh.Items, static_cast<const QList<SellOrderItemInfo>*>(nullptr));
        fresh.OrderCost = 0;
        fresh.OrderProfit = 0;
        if (!StoreSellOrder(nullptr, fresh, targetState, WriteKind::Save))
            return false;
        EndHold(true, fresh.OrderId);
    } else {
        const SellOrderInfo stored = LoadSellOrderForMove(order);
        if (stored.RowVersion != order.RowVersion)
            throw DbError(OrderDao::StaleCopyMessage());
        if (K(order.OrderId) != stored.OrderId)
            throw DbError(QStringLiteral("保存订单不能更改订单编号。"));
        RefuseGoneProducts(Connection, fresh.Items, &stored.Items);
        NormalizeLineKeys(Connection, fresh.Items, &stored.Items);
        fresh.RemarkState = stored.RemarkState;
        fresh.DetailUrl = stored.DetailUrl;
        fresh.OrderCost = stored.OrderCost;
        fresh.OrderProfit = stored.OrderProfit;
        if (!StoreSellOrder(&stored, fresh, targetState, WriteKind::Save))
            return false;
    }
    tx.Commit();
    order = std::move(fresh);
    return true;
}

// ---- Sales moves ---------------------------------------------------------------------

bool OrderDao::MoveSellOrder(SellOrderInfo& order, int target)
{
    Transaction tx;
    SellOrderInfo stored = LoadSellOrderForMove(order);
    const int current = stored.SellState;
    // A move to a goods-out state or to 92 that the order is already in changes nothing.
    if (current == target && (IsSellGoodsOut(target) || target == SellStateCode::Closed)) {
        tx.Commit();
        order = std::move(stored);
        return true;
    }
    SellOrderInfo fresh = stored;
    if (!StoreSellOrder(&stored, fresh, target, WriteKind::Move))
        return false; // rolled back: nothing written, the record as it was
    tx.Commit();
    order = std::move(fresh);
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
    SellOrderInfo fresh = newOrder;
    Transaction tx;
    SellOrderInfo lookup = newOrder;
    if (lookup.Id <= 0)
        lookup.Id = oldOrder.Id;
    if (lookup.Id <= 0 && lookup.OrderId.isEmpty())
        lookup.OrderId = oldOrder.OrderId;
    const SellOrderInfo stored = LoadSellOrderForMove(lookup);
    if (!newOrder.OrderId.isEmpty() && newOrder.OrderId != stored.OrderId)
        throw DbError(QStringLiteral("退换货不能更改订单编号。"));
    // The old goods come back as they are stored; the copy the editor opened must still be
    // the stored order, or they would come back a second time (after an exchange made
    // meanwhile, say, of another size at the same cost).
    if (oldOrder.RowVersion != stored.RowVersion || !SameGoods(oldOrder.Items, stored.Items, false))
        throw DbError(OrderDao::StaleCopyMessage());

    fresh.Id = stored.Id;
    fresh.OrderId = stored.OrderId;
    fresh.State = stored.State;
    fresh.SellState = stored.SellState;
    fresh.RemarkState = stored.RemarkState;
    fresh.DetailUrl = stored.DetailUrl;
    fresh.OrderCost = stored.OrderCost;
    fresh.OrderProfit = stored.OrderProfit;
    fresh.RowVersion = stored.RowVersion;
    PrepareLines(fresh.Items, fresh.OrderId);
    RefuseGoneProducts(Connection, fresh.Items, &stored.Items);
    NormalizeLineKeys(Connection, fresh.Items, &stored.Items);
    if (!StoreSellOrder(&stored, fresh, stored.SellState, WriteKind::Save))
        return false; // rolled back: stock, month value, row and lines as before
    tx.Commit();
    newOrder = fresh;
    oldOrder = fresh;
    return true;
}

bool OrderDao::SavePosSale(SellOrderInfo& order, DrawnOrderNumber* next)
{
    if (order.State != OrderKind::Normal || !IsSellGoodsOut(order.SellState))
        throw DbError(QStringLiteral("收银销售须以已出库的状态保存。"));
    SellOrderInfo sale = order;
    Transaction tx;
    if (CachedQuery(Connection, QStringLiteral("SELECT 1 FROM SellOrders WHERE OrderId=?"), {sale.OrderId}).next())
        throw DbError(QStringLiteral("订单\"%1\"已保存过，不能重复结算。").arg(sale.OrderId));
    sale.Items = GetSellOrderItems(sale.OrderId);
    if (!SameTillLines(order.Items, sale.Items))
        return false; // nothing written yet
    TakeSellOrderFromStock(sale);
    InsertSellOrderRow(sale);
    EndHold(true, sale.OrderId);
    const DrawnOrderNumber drawn = next ? DrawOrderNumber(true) : DrawnOrderNumber{};
    tx.Commit();
    order = std::move(sale);
    if (next)
        *next = drawn;
    return true;
}

int OrderDao::HoldPosSale(SellOrderInfo& order, DrawnOrderNumber* next)
{
    if (order.State != OrderKind::Held)
        throw DbError(QStringLiteral("挂单须以挂单状态保存。"));
    SellOrderInfo sale = order;
    Transaction tx;
    // The number passed to another program (which took this one for gone) and the lines
    // under it are that program's sale, not the one on screen here.
    if (HeldByAnother(true, sale.OrderId) || !SameTillLines(order.Items, GetSellOrderItems(sale.OrderId)))
        return 0; // nothing written yet
    AddSellOrder(sale);
    EndHold(true, sale.OrderId);
    const DrawnOrderNumber drawn = next ? DrawOrderNumber(true) : DrawnOrderNumber{};
    tx.Commit();
    order = std::move(sale);
    if (next)
        *next = drawn;
    return order.Id;
}

bool OrderDao::UpdatePosSale(SellOrderInfo& order, DrawnOrderNumber* next)
{
    if (order.State != OrderKind::Normal || !IsSellGoodsOut(order.SellState))
        throw DbError(QStringLiteral("收银销售须以已出库的状态保存。"));
    SellOrderInfo sale = order;
    Transaction tx;
    const SellOrderInfo stored = LoadSellOrderForMove(sale);
    if (stored.State != OrderKind::Held || IsSellGoodsOut(stored.SellState))
        throw DbError(QStringLiteral("订单\"%1\"不是挂单，不能重复结算。").arg(stored.OrderId));
    if (sale.OrderId != stored.OrderId)
        throw DbError(QStringLiteral("挂单结算不能更改订单编号。"));
    if (!SameTillLines(order.Items, stored.Items))
        return false; // nothing written yet
    sale.Id = stored.Id;
    sale.RemarkState = stored.RemarkState;
    sale.DetailUrl = stored.DetailUrl;
    sale.Items = stored.Items;
    TakeSellOrderFromStock(sale);
    ApplySellStateIncome(sale, SellStateCode::Done);
    WriteSellOrderChanges(stored, sale, true);
    sale.RowVersion = stored.RowVersion + 1;
    const DrawnOrderNumber drawn = next ? DrawOrderNumber(true) : DrawnOrderNumber{};
    tx.Commit();
    order = std::move(sale);
    if (next)
        *next = drawn;
    return true;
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
    Transaction tx;
    PdtStockDao stock;
    QList<OrderGoodsLine> goods = GoodsOf(order.Items);
    const double valueChange = stock.MoveOrderGoods(OrderGoodsMove::BuyIn, goods, order.WarehouseId, ExtraShare(order));
    stock.AddMonthCostByDate(valueChange, QDateTime::currentDateTime());
    tx.Commit();
}

void OrderDao::TakeBuyOrderFromStock(BuyOrderInfo& order)
{
    if (order.Items.isEmpty())
        return;
    Transaction tx;
    PdtStockDao stock;
    QList<OrderGoodsLine> goods = GoodsOf(order.Items);
    const double valueChange =
        stock.MoveOrderGoods(OrderGoodsMove::BuyReturn, goods, order.WarehouseId, ExtraShare(order));
    stock.AddMonthCostByDate(valueChange, QDateTime::currentDateTime());
    tx.Commit();
}

// ---- Whole purchase orders -------------------------------------------------------------

void OrderDao::StoreBuyOrder(const BuyOrderInfo* stored, BuyOrderInfo& fresh, int target, WriteKind kind)
{
    const int current = stored ? stored->BuyState : fresh.BuyState;
    const bool wasIn = stored && IsBuyGoodsIn(current);
    const bool goesIn = IsBuyGoodsIn(target);
    const bool sameGoods = wasIn && goesIn && fresh.WarehouseId == stored->WarehouseId
        && SameGoods(stored->Items, fresh.Items, true) && SameNumber(ExtraShare(*stored), ExtraShare(fresh));

    PdtStockDao stock;
    double valueChange = 0;
    bool moved = false;
    if (!sameGoods) {
        if (wasIn && !stored->Items.isEmpty()) {
            QList<OrderGoodsLine> out = GoodsOf(stored->Items);
            valueChange += stock.MoveOrderGoods(OrderGoodsMove::BuyReturn, out, stored->WarehouseId, ExtraShare(*stored));
            moved = true;
        }
        if (goesIn && !fresh.Items.isEmpty()) {
            QList<OrderGoodsLine> in = GoodsOf(fresh.Items);
            valueChange += stock.MoveOrderGoods(OrderGoodsMove::BuyIn, in, fresh.WarehouseId, ExtraShare(fresh));
            moved = true;
        }
    }
    if (kind == WriteKind::Move || current != target)
        ApplyBuyStatePay(fresh, target);
    fresh.BuyState = target;
    if (moved)
        stock.AddMonthCostByDate(valueChange, QDateTime::currentDateTime());

    if (kind == WriteKind::Move) {
        static const QString sql = QStringLiteral(
            "UPDATE BuyOrders SET OrderPrice=?, Discount=?, OtherPay=?, AllPay=?, PrePay=?, ActuallyPay=?, "
            "ShouldPay=?, BuyState=?, RowVersion=RowVersion+1 WHERE Id=?");
        CachedQuery(Connection, sql,
                    {fresh.OrderPrice, fresh.Discount, fresh.OtherPay, fresh.AllPay, fresh.PrePay, fresh.ActuallyPay,
                     fresh.ShouldPay, fresh.BuyState, fresh.Id});
        ++fresh.RowVersion;
        return;
    }
    if (stored) {
        const bool linesWritten = StoreBuyLines(fresh.OrderId, stored->Items, fresh.Items);
        if (WriteBuyOrderChanges(*stored, fresh, linesWritten))
            fresh.RowVersion = stored->RowVersion + 1;
        return;
    }
    InsertBuyOrderRow(fresh);
    CachedQuery(Connection, QStringLiteral("DELETE FROM BuyOrderItem WHERE OrderId=?"), {K(fresh.OrderId)});
    InsertBuyLines(fresh.Items);
}

void OrderDao::SaveBuyOrder(BuyOrderInfo& order, int targetState)
{
    if (K(order.OrderId).trimmed().isEmpty())
        throw DbError(QStringLiteral("订单编号不能为空。"));
    BuyOrderInfo fresh = order;
    PrepareLines(fresh.Items, fresh.OrderId);
    Transaction tx;
    if (order.Id <= 0) {
        if (IsBuyGoodsIn(order.BuyState))
            throw DbError(QStringLiteral("新订单须先以未入库的状态保存，再设置为入库状态。"));
        if (Scalar(QStringLiteral("SELECT 1 FROM BuyOrders WHERE OrderId=?"), {K(order.OrderId)}).isValid())
            throw DbError(QStringLiteral("订单\"%1\"已经存在，不能重复保存。").arg(order.OrderId));
        RefuseGoneProducts(Connection, fresh.Items, static_cast<const QList<BuyOrderItemInfo>*>(nullptr));
        NormalizeLineKeys(Connection, fresh.Items, static_cast<const QList<BuyOrderItemInfo>*>(nullptr));
        StoreBuyOrder(nullptr, fresh, targetState, WriteKind::Save);
        EndHold(false, fresh.OrderId);
    } else {
        const BuyOrderInfo stored = LoadBuyOrderForMove(order);
        if (stored.RowVersion != order.RowVersion)
            throw DbError(OrderDao::StaleCopyMessage());
        if (K(order.OrderId) != stored.OrderId)
            throw DbError(QStringLiteral("保存订单不能更改订单编号。"));
        RefuseGoneProducts(Connection, fresh.Items, &stored.Items);
        NormalizeLineKeys(Connection, fresh.Items, &stored.Items);
        StoreBuyOrder(&stored, fresh, targetState, WriteKind::Save);
    }
    tx.Commit();
    order = std::move(fresh);
}

// ---- Purchase moves ------------------------------------------------------------------

void OrderDao::MoveBuyOrder(BuyOrderInfo& order, int target)
{
    Transaction tx;
    BuyOrderInfo stored = LoadBuyOrderForMove(order);
    if (IsBuyStateMoveTarget(target) && stored.BuyState == target) {
        tx.Commit();
        order = std::move(stored);
        return;
    }
    BuyOrderInfo fresh = stored;
    StoreBuyOrder(&stored, fresh, target, WriteKind::Move);
    tx.Commit();
    order = std::move(fresh);
}

void OrderDao::SetBuyState96(BuyOrderInfo& order) { MoveBuyOrder(order, BuyStateCode::Done); }
void OrderDao::SetBuyState100(BuyOrderInfo& order) { MoveBuyOrder(order, BuyStateCode::ReceivedOwing); }
void OrderDao::SetBuyState97(BuyOrderInfo& order) { MoveBuyOrder(order, BuyStateCode::Closed); }
void OrderDao::SetBuyStateOther(BuyOrderInfo& order, int state) { MoveBuyOrder(order, state); }
