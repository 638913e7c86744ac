/*
 * Keeps the PdtCount stock rows (count and average unit cost per product, style key and warehouse)
 * and the monthly stock value in PdtCost in step with order lines, whole orders, losses, transfers
 * in and out, allocations and single buy and sell entries. The writers check their numbers before
 * opening a Transaction, then check product and warehouse. FindGoodsRows and GroupGoodsRows fold
 * every row whose key names the same style pairs into one, WriteGoodsRows stores the result, and
 * AddMonthCost books the change of value. Entries then add their record and, where money stays
 * open, a partner balance. The movement lists are built as statements with a '合计' totals row.
 */
#include "products/PdtStockDao.h"

#include "core/Utils.h"

#include "core/DBMgr.h"
#include "core/DbError.h"
#include "core/HolderLock.h"
#include "core/PreparedStatements.h"
#include "core/SqlFragments.h"
#include "core/Transaction.h"

#include <QHash>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Texts are stored as '' rather than NULL: a null QString would bind as NULL, which
// never equals anything in a key lookup.
QString Text(const QString& s) { return s.isNull() ? QString(QLatin1String("")) : s; }

// Counts within kZeroCount of 0, on either side, read as zero. Snap, the entry checks and the
// MergeRows guard against dividing by a vanishing count all use this one tolerance.
bool IsZero(double v) { return std::abs(v) < PdtStockDao::kZeroCount; }

// A style's display name as the stock list shows it: "红色/L". Lines imported from a
// marketplace before carried a closing "/" ("红色/L/"); the name map never takes it.
QString StyleName(QString name)
{
    // Trimming first lets a closing slash followed by spaces be found. " 红色/L/ " becomes "红色/L/",
    // then "红色/L". The second trim handles "红色/L /", whose chop leaves a trailing space.
    name = name.trimmed();
    while (name.endsWith(QLatin1Char('/')))
        name.chop(1);
    return name.trimmed();
}

// A count that is 0 up to rounding is stored as 0.
double Snap(double count) { return IsZero(count) ? 0.0 : count; }

void CheckNumber(double v, const char* what)
{
    // NaN and the infinities are refused before any transaction opens. `what` names the field in
    // the message and is read as UTF-8.
    if (!std::isfinite(v))
        throw StockError(QStringLiteral("%1不是有效的数字!").arg(QString::fromUtf8(what)));
}

// Counts of the order lines: a number, not negative.
void CheckLineCount(double count)
{
    // A count of 0 passes here, since an order line may carry it; entries go through
    // CheckEntryCount, which refuses 0.
    CheckNumber(count, "数量");
    if (count < 0)
        throw StockError(QStringLiteral("数量不能为负数!"));
}

// Counts of the entries: a number above 0.
void CheckEntryCount(double count)
{
    CheckNumber(count, "数量");
    // The sign test runs first, so a negative count is reported as negative and not as 0.
    if (count < 0)
        throw StockError(QStringLiteral("数量不能为负数!"));
    // A small positive count inside kZeroCount fails here as 0, because Snap would store it as 0
    // anyway.
    if (IsZero(count))
        throw StockError(QStringLiteral("数量不能为0!"));
}

void CheckPrice(double price, const char* what)
{
    // Zero passes; only NaN, the infinities and negatives are refused.
    CheckNumber(price, what);
    if (price < 0)
        throw StockError(QStringLiteral("%1不能为负数!").arg(QString::fromUtf8(what)));
}

void CheckDate(const QDate& date)
{
    if (!date.isValid())
        throw StockError(QStringLiteral("日期无效!"));
}

// A stock row whose columns (Id, PdtCode, PdtStyleString, WarehouseId, PdtCount, PdtPrice)
// stand in the query from column `first` on.
PdtCountInfo ReadRow(const QSqlQuery& q, int first = 0)
{
    // The column order must match kRowColumns. `first` lets queries that select leading columns
    // reuse it: GetGoodsCounts reads its index at 0, and MoveOrderGoods reads three columns before
    // the row.
    PdtCountInfo r;
    r.Id = q.value(first).toLongLong();
    r.PdtCode = q.value(first + 1).toString();
    r.PdtStyleString = q.value(first + 2).toString();
    r.WarehouseId = q.value(first + 3).toInt();
    r.PdtCount = q.value(first + 4).toDouble();
    r.PdtPrice = q.value(first + 5).toDouble();
    return r;
}

// Every query read through ReadRow selects these columns in this order.
const QString kRowColumns = QStringLiteral("Id, PdtCode, PdtStyleString, WarehouseId, PdtCount, PdtPrice");

// A key as the stock rows are matched on it: a stored key names the same goods when it
// names the same pairs (StockKeyForm::GoodsKey), or, for a key that names no definite
// pairs, when it is the same text.
class GoodsMatch {
public:
    // The goods form of the key is parsed once here, because Names is then called for each stored
    // row of the product.
    explicit GoodsMatch(const QString& key)
        : m_text(key)
        , m_goods(StockKeyForm::GoodsKey(key))
    {
    }
    // The cheapest test runs first: identical text. A given key that names no definite pairs
    // matches only its own text. A stored key already in the one form is compared without parsing;
    // any other stored spelling is parsed and compared by its pairs.
    bool Names(const QString& stored) const
    {
        if (stored == m_text)
            return true;
        if (!m_goods)
            return false;
        if (StockKeyForm::InGoodsSpelling(stored))
            return stored == *m_goods;
        const std::optional<QString> g = StockKeyForm::GoodsKey(stored);
        return g && *g == *m_goods;
    }
    // The pairs in the one form's spelling (no value: the key names no definite pairs).
    const std::optional<QString>& Goods() const { return m_goods; }
    // Identity of the goods among one product's keys.
    QString Identity() const { return m_goods ? QLatin1Char('G') + *m_goods : QLatin1Char('T') + m_text; }

private:
    // The key as given, matched verbatim against stored keys.
    QString m_text;
    // Empty when the given key names no definite pairs.
    std::optional<QString> m_goods;
};

// A value left open ('%' or '_' of a picker without a choice) never keys a row.
bool IsOpenKey(const QString& key) { return key.contains(QLatin1Char('%')) || key.contains(QLatin1Char('_')); }

// Several rows of the same goods read as one: their counts added, the cost of their value
// (one row keeps its own cost exactly).
struct Merged {
    // value is the sum of count × cost over the rows, and price is the cost that the merged row
    // carries.
    double count = 0, price = 0, value = 0;
};
// Example: rows of 3 at 10 and 1 at 14 give count 4, value 44 and price 11. Counts that cancel,
// such as 2 and -2, give price 0 instead of dividing by about 0.
Merged MergeRows(const QList<PdtCountInfo>& rows)
{
    Merged m;
    for (const PdtCountInfo& r : rows) {
        m.count += r.PdtCount;
        m.value += r.PdtCount * r.PdtPrice;
    }
    // A single row keeps its stored cost untouched, so reading one row never alters its price
    // through value / count rounding.
    if (rows.size() == 1)
        m.price = rows.first().PdtPrice;
    else
        m.price = std::abs(m.count) < PdtStockDao::kZeroCount ? 0.0 : m.value / m.count;
    return m;
}

// The workstation clock's month, for the recomputations of the stock-list edits.
QDate Today() { return QDate::currentDate(); }

} // namespace

// The explicit :: reaches the free function of the same name, which the unqualified name inside
// this member would hide.
double PdtStockDao::WeightedAverage(double q1, double c1, double q2, double c2, double extra)
{
    return ::WeightedAverage(q1, c1, q2, c2, extra);
}

// ---- checks ----------------------------------------------------------------------------

// Called inside the transaction that writes, so a whole-tree save (which refuses to remove
// a product that stock rows name) cannot remove the product in between.
void PdtStockDao::CheckProduct(const QString& pdtCode)
{
    // A blank code is refused without a query.
    if (pdtCode.trimmed().isEmpty())
        throw StockError(QStringLiteral("商品编码不能为空!"));
    CachedQuery q(Connection, QStringLiteral("SELECT SortFlg FROM ProductDefine WHERE PdtCode=? LIMIT 1"), {pdtCode});
    if (!q.next())
        throw StockError(QStringLiteral("商品编码\"%1\"不存在!").arg(pdtCode));
    // A non-zero SortFlg marks a category (see PdtDefineInfo). Categories hold no stock rows.
    if (q.value(0).toInt() != 0)
        throw StockError(QStringLiteral("不能对类别进行操作!"));
}

void PdtStockDao::CheckWarehouse(int warehouseId)
{
    // A negative id fails without a query. Callers that mean the row without a warehouse (-1) must
    // skip this check, as SetWarehousePdtCount does.
    if (warehouseId < 0)
        throw StockError(QStringLiteral("仓库不存在!"));
    CachedQuery q(Connection, QStringLiteral("SELECT 1 FROM Warehouse WHERE Id=?"), {warehouseId});
    if (!q.next())
        throw StockError(QStringLiteral("仓库不存在!"));
}

// ---- stock rows ------------------------------------------------------------------------

PdtStockDao::GoodsRows PdtStockDao::GroupGoodsRows(StockKeyForm* form, const QString& pdtCode, const QString& given,
                                                   const QList<PdtCountInfo>& productRows)
{
    // The open-key test runs before any matching, so an open key throws even when a stored row
    // carries the same text and would otherwise match it.
    if (form && IsOpenKey(given))
        form->Normalize(pdtCode, given); // refused, with the reason
    // productRows already holds one product in one warehouse; only the style key is tested here.
    const GoodsMatch match(given);
    QList<PdtCountInfo> rows;
    for (const PdtCountInfo& r : productRows)
        if (match.Names(r.PdtStyleString))
            rows << r;
    GoodsRows g;
    // With no stored rows, Row stays empty. Without a form, as in GetPdtCountRow, Key stays empty
    // too. With a form, Key is the normalized key that a new row will take.
    if (rows.isEmpty()) {
        if (form)
            g.Key = form->Normalize(pdtCode, given);
        return g;
    }
    // The row already in the one form's spelling stays; else the first one.
    qsizetype primary = 0;
    // Among several spellings, the row already spelled in the one form keeps its Id. Otherwise the
    // first row wins, which is the lowest Id because every caller reads the rows ordered by Id.
    if (match.Goods())
        for (qsizetype i = 0; i < rows.size(); ++i)
            if (rows[i].PdtStyleString == *match.Goods()) {
                primary = i;
                break;
            }
    // The primary row carries the merged count and cost. OldValue holds the value of all the
    // matched rows, so callers measure a change against everything the folded rows held.
    const Merged m = MergeRows(rows);
    g.Row = rows[primary];
    g.Row->PdtCount = m.count;
    g.Row->PdtPrice = m.price;
    g.OldValue = m.value;
    // The other rows are deleted by WriteGoodsRows. Their keys are kept so that KeepStyleName can
    // carry their display names over to the surviving key.
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (i != primary) {
            g.Folded << rows[i].Id;
            g.FoldedKeys << rows[i].PdtStyleString;
        }
    g.Key = g.Row->PdtStyleString;
    // The key is rewritten only for definite pairs that the primary row does not already spell in
    // the one form. When StyleKeyError is swallowed, g.Key stays the primary row's stored
    // spelling.
    if (form && match.Goods() && g.Key != *match.Goods()) {
        // Rows stored under another spelling take the one form, while the product's groups
        // still give these pairs one; else they keep their key (goods of earlier orders).
        try {
            g.Key = form->Normalize(pdtCode, *match.Goods());
        } catch (const StyleKeyError&) {
        }
    }
    return g;
}

PdtStockDao::GoodsRows PdtStockDao::FindGoodsRows(StockKeyForm* form, const QString& pdtCode,
                                                  const QString& styleString, int warehouseId)
{
    QList<PdtCountInfo> rows;
    // The code passes through Text, so a null QString binds as '' and finds rows stored with an
    // empty code.
    CachedQuery q(Connection,
                  QStringLiteral("SELECT ") + kRowColumns
                      // The rows of the product by the key's index, the warehouse read from it
                      // ("+": not by the warehouse's index, which holds thousands).
                      + QStringLiteral(" FROM PdtCount WHERE PdtCode=? AND +WarehouseId=? ORDER BY Id"),
                  {Text(pdtCode), warehouseId});
    while (q.next())
        rows << ReadRow(q.query());
    return GroupGoodsRows(form, pdtCode, Text(styleString), rows);
}

// Copies the display name of a disappearing key to the key the rows now carry, so the stock list
// still shows a name after rows are re-keyed or folded.
void PdtStockDao::KeepStyleName(const QString& key, const QStringList& from)
{
    // Empty and "0" keys take no map row, matching SetStyleStringMap.
    if (key.isEmpty() || key == QLatin1String("0"))
        return;
    // The first old key with a non-empty name wins. Later ones, and a target key that already has
    // a map row, hit ON CONFLICT and change nothing.
    for (const QString& k : from) {
        if (k == key)
            continue;
        CachedQuery(Connection,
                    QStringLiteral("INSERT INTO PdtStyleStringMap (PdtStyleString, PdtStyleStringName) "
                                   "SELECT ?, PdtStyleStringName FROM PdtStyleStringMap "
                                   "WHERE PdtStyleString = ? AND PdtStyleStringName <> '' "
                                   "ON CONFLICT (PdtStyleString) DO NOTHING"),
                    {key, k});
    }
}

// Writes the outcome of GroupGoodsRows. Folded rows go before the primary row is updated, so a
// folded row spelled like the new key is already gone when the primary takes that key.
void PdtStockDao::WriteGoodsRows(const GoodsRows& goods, const QString& pdtCode, int warehouseId, double count,
                                 double cost)
{
    // A folded row's count and value already sit in the primary row's merged figures, so deleting
    // it loses nothing.
    for (qint64 id : goods.Folded)
        CachedQuery(Connection, QStringLiteral("DELETE FROM PdtCount WHERE Id=?"), {id});
    // With no existing row, one row is inserted under goods.Key, which GroupGoodsRows already
    // normalized when it was given a form.
    if (!goods.Row) {
        CachedQuery(Connection,
                    QStringLiteral("INSERT INTO PdtCount (PdtCode, PdtStyleString, PdtCount, PdtPrice, WarehouseId) "
                                   "VALUES (?, ?, ?, ?, ?)"),
                    {Text(pdtCode), Text(goods.Key), count, cost, warehouseId});
        return;
    }
    // The key column is written only when it changes.
    if (goods.Key == goods.Row->PdtStyleString) {
        CachedQuery(Connection, QStringLiteral("UPDATE PdtCount SET PdtCount=?, PdtPrice=? WHERE Id=?"),
                    {count, cost, goods.Row->Id});
    } else {
        CachedQuery(Connection, QStringLiteral("UPDATE PdtCount SET PdtStyleString=?, PdtCount=?, PdtPrice=? WHERE Id=?"),
                    {goods.Key, count, cost, goods.Row->Id});
    }
    // Names are carried over only when some key disappears, either through a renamed primary or
    // through folded rows.
    if (goods.Key != goods.Row->PdtStyleString || !goods.FoldedKeys.isEmpty())
        KeepStyleName(goods.Key, QStringList{goods.Row->PdtStyleString} + goods.FoldedKeys);
}

// Reads without a form, so nothing is normalized. With no stored row it returns no value. With
// several spellings it returns the merged count and cost under the primary row's Id.
std::optional<PdtCountInfo> PdtStockDao::GetPdtCountRow(const QString& pdtCode, const QString& styleString,
                                                         int warehouseId)
{
    return FindGoodsRows(nullptr, pdtCode, styleString, warehouseId).Row;
}

// Returns one count per (product, key) pair, in the order given, summing every row that names the
// goods. A pair with no rows stays 0, and a repeated pair gets the full sum each time.
QList<double> PdtStockDao::GetGoodsCounts(const QList<std::pair<QString, QString>>& goods, int warehouseId)
{
    QList<double> counts(goods.size(), 0.0);
    // The products, each with every row of the warehouse, then the keys matched on them.
    QHash<QString, int> productOf;
    // Products are deduplicated by FoldCodeCase. The first spelling seen is the one bound in the
    // query, and its index in codes is the n that comes back.
    QStringList codes;
    for (const auto& g : goods) {
        const QString k = FoldCodeCase(Text(g.first));
        if (!productOf.contains(k)) {
            productOf.insert(k, int(codes.size()));
            codes << Text(g.first);
        }
    }
    QList<QList<PdtCountInfo>> rowsOf(codes.size());
    // Codes are queried 400 per statement: two bound values per code (index and code) plus the
    // warehouse, so at most 801 parameters.
    constexpr int kChunk = 400;
    for (int start = 0; start < codes.size(); start += kChunk) {
        const int end = std::min<int>(codes.size(), start + kChunk);
        QVariantList params;
        for (int i = start; i < end; ++i)
            params << i << codes[i];
        params << warehouseId;
        CachedQuery q(Connection,
                      QStringLiteral("WITH Need(n, PdtCode) AS (VALUES ") + MarkRows(end - start, 2)
                          + QStringLiteral(") SELECT n.n, p.Id, p.PdtCode, p.PdtStyleString, p.WarehouseId, p.PdtCount, "
                                           "p.PdtPrice FROM Need n JOIN PdtCount p ON p.PdtCode = n.PdtCode "
                                           "AND +p.WarehouseId = ? ORDER BY p.Id"),
                      params);
        // Column 0 is the Need index, which routes each stock row to its product's list; the row
        // itself starts at column 1.
        while (q.next())
            rowsOf[q.value(0).toInt()] << ReadRow(q.query(), 1);
    }
    // Matching runs in memory with the same GoodsMatch rule the writers use, so a count here
    // agrees with what a move would merge.
    for (qsizetype i = 0; i < goods.size(); ++i) {
        const GoodsMatch match(Text(goods[i].second));
        for (const PdtCountInfo& r : rowsOf[productOf.value(FoldCodeCase(Text(goods[i].first)))])
            if (match.Names(r.PdtStyleString))
                counts[i] += r.PdtCount;
    }
    return counts;
}

std::optional<PdtCountInfo> PdtStockDao::GetPdtCountById(qint64 id)
{
    QSqlQuery q = SelectNew(QStringLiteral("SELECT ") + kRowColumns + QStringLiteral(" FROM PdtCount WHERE Id=?"), {id});
    // The stored row is returned as is, without merging other rows of the same goods.
    if (!q.next())
        return std::nullopt;
    return ReadRow(q);
}

bool PdtStockDao::GetPdtCountAndCost(const QString& pdtCode, const QString& styleString, int warehouseId,
                                     double& count, double& cost)
{
    // Both outputs are zeroed first, so a false return leaves count and cost at 0.
    count = 0;
    cost = 0;
    const std::optional<PdtCountInfo> row = GetPdtCountRow(pdtCode, styleString, warehouseId);
    if (!row)
        return false;
    count = row->PdtCount;
    cost = row->PdtPrice;
    return true;
}

// Sets an absolute count and cost instead of moving stock. The month's value is adjusted by the
// difference, not recomputed.
void PdtStockDao::SetWarehousePdtCount(const QString& pdtCode, const QString& styleString, double count,
                                       double cost, int warehouseId)
{
    CheckNumber(count, "数量");
    CheckNumber(cost, "成本");
    Transaction tx;
    CheckProduct(pdtCode);
    // -1 is the row without a warehouse, which has no Warehouse record to check.
    if (warehouseId != -1)
        CheckWarehouse(warehouseId);
    StockKeyForm form(Connection);
    const GoodsRows goods = FindGoodsRows(&form, pdtCode, styleString, warehouseId);
    // A count within kZeroCount is stored as 0.
    const double newCount = Snap(count);
    WriteGoodsRows(goods, pdtCode, warehouseId, newCount, cost);
    // The month's value follows what the rows hold now, rows of other spellings folded
    // in (and so gone) included.
    const double change = newCount * cost - goods.OldValue;
    // Example: rows holding value 8, set to 5 at cost 2, book 10 − 8 = +2 on today's month. An
    // unchanged value books nothing.
    if (change != 0)
        AddMonthCostByDate(change, Today());
    tx.Commit();
}

void PdtStockDao::SetPdtCountAndCost(const QString& pdtCode, const QString& styleString, double count, double cost)
{
    // Targets the row without a warehouse.
    SetWarehousePdtCount(pdtCode, styleString, count, cost, -1);
}

void PdtStockDao::SetStyleStringMap(const QString& styleString, const QString& givenName)
{
    if (styleString.isEmpty() || styleString == QLatin1String("0"))
        return;
    // A caller without the name (a line stored without it) keeps the name already known.
    const QString styleStringName = StyleName(givenName);
    // A name that is empty after StyleName, such as "/" or spaces, leaves any known name in place.
    if (styleStringName.isEmpty())
        return;
    Transaction tx;
    // The update runs first. The insert happens only when no row has the key, so a known name is
    // replaced, not duplicated.
    if (ExecSql(QStringLiteral("UPDATE PdtStyleStringMap SET PdtStyleStringName=? WHERE PdtStyleString=?"),
                {Text(styleStringName), styleString})
        == 0) {
        InsertRecord(QStringLiteral("PdtStyleStringMap"),
                     {QStringLiteral("PdtStyleString"), QStringLiteral("PdtStyleStringName")},
                     {styleString, Text(styleStringName)});
    }
    tx.Commit();
}

// Returns the Id of the first other row of the product in the warehouse that names the same goods,
// or 0 when there is none. exceptId keeps the edited row out.
qint64 PdtStockDao::FindKeyConflict(const QString& pdtCode, const QString& styleString, int warehouseId,
                                    qint64 exceptId)
{
    const GoodsMatch match(Text(styleString));
    // Every row of the product except the edited one is read and matched in memory, because a
    // stored key may name the goods under another spelling.
    CachedQuery q(Connection, QStringLiteral("SELECT Id, PdtStyleString FROM PdtCount WHERE PdtCode=? AND +WarehouseId=? AND Id<>?"),
                  {Text(pdtCode), warehouseId, exceptId});
    while (q.next())
        if (match.Names(q.value(1).toString()))
            return q.value(0).toLongLong();
    return 0;
}

void PdtStockDao::UpdatePdtCount(qint64 id, const QString& pdtCode, const QString& styleString,
                                 const QString& styleStringName, double count, double cost)
{
    CheckNumber(count, "数量");
    if (count < 0)
        throw StockError(QStringLiteral("数量不能为负数!"));
    CheckPrice(cost, "成本");
    Transaction tx;
    CheckProduct(pdtCode);
    const std::optional<PdtCountInfo> row = GetPdtCountById(id);
    if (!row)
        throw StockError(QStringLiteral("该库存记录不存在,可能已被删除!"));
    // The row's own key may stay as it is; a new one is taken in its one form and may not
    // name the goods of another row of the warehouse.
    QString key = Text(styleString);
    // The key is normalized and tested for duplicates only when something changes: an open key,
    // another product (codes compared without case) or another key text. A row keeping its own key
    // keeps its spelling even if that is not the one form.
    if (IsOpenKey(key) || row->PdtCode.compare(pdtCode, Qt::CaseInsensitive) != 0 || row->PdtStyleString != key) {
        key = StockKeyForm(Connection).Normalize(pdtCode, key);
        if (FindKeyConflict(pdtCode, key, row->WarehouseId, id) != 0)
            throw StockError(QStringLiteral("该仓库中已有相同商品和规格的库存记录,不能修改成重复的记录!"));
    }
    // Only this row is written; other rows naming the same goods are not folded into it here.
    UpdateRecordById(QStringLiteral("PdtCount"),
                     {QStringLiteral("PdtCode"), QStringLiteral("PdtStyleString"), QStringLiteral("PdtCount"),
                      QStringLiteral("PdtPrice")},
                     {Text(pdtCode), key, Snap(count), cost}, QStringLiteral("Id"), id);
    const QDate today = Today();
    // The month is reset from every stock row, because this method reads no old value to subtract.
    RecomputeMonthCost(today.year(), today.month());
    // The name is mapped under the key actually stored.
    SetStyleStringMap(key, styleStringName);
    tx.Commit();
}

void PdtStockDao::DeletePdtCount(qint64 id)
{
    Transaction tx;
    // Zero deleted rows means the Id is already gone; the throw skips the commit.
    if (DeleteRecordById(QStringLiteral("PdtCount"), QStringLiteral("Id"), id) == 0)
        throw StockError(QStringLiteral("该库存记录不存在,可能已被删除!"));
    const QDate today = Today();
    // A deletion, like an edit, resets today's month from the remaining rows.
    RecomputeMonthCost(today.year(), today.month());
    tx.Commit();
}

// ---- monthly stock value ---------------------------------------------------------------

double PdtStockDao::GetTotalStockValue()
{
    // Sums count × cost over every stock row of every warehouse, including the rows without one.
    // An empty table yields 0 through the null-safe sum and the default.
    return Scalar(QStringLiteral("SELECT ") + GetNullSafeSum(QStringLiteral("PdtCount*PdtPrice"))
                      + QStringLiteral(" AS PdtCost FROM PdtCount"),
                  {}, 0.0)
        .toDouble();
}

std::optional<double> PdtStockDao::GetMonthCost(int year, int month)
{
    const QVariant v = Scalar(QStringLiteral("SELECT Cost FROM PdtCost WHERE CostYear=? AND CostMonth=?"), {year, month});
    // A month without a row gives no value, which is kept apart from a stored 0.
    if (!v.isValid())
        return std::nullopt;
    return v.toDouble();
}

void PdtStockDao::AddMonthCost(double amount, int year, int month)
{
    CheckNumber(amount, "金额");
    // Year and month are range-checked before anything is written.
    if (month < 1 || month > 12 || year < 1 || year > 9999)
        throw StockError(QStringLiteral("日期无效!"));
    // kRecomputeMonthCost is the sentinel that asks for the month to be reset from the stock rows.
    // Any other amount first tries the single-statement add.
    if (amount != kRecomputeMonthCost) {
        // The month usually has its row: one statement adds the amount.
        CachedQuery add(Connection, QStringLiteral("UPDATE PdtCost SET Cost=Cost+? WHERE CostYear=? AND CostMonth=?"),
                        {amount, year, month});
        // When no row is affected, the month has no row yet, and the transaction below creates it.
        if (add.rowsAffected() > 0)
            return;
    }
    Transaction tx;
    const QVariant id = Scalar(QStringLiteral("SELECT Id FROM PdtCost WHERE CostYear=? AND CostMonth=?"), {year, month});
    // A missing month starts from the whole stock value. Example: a first movement adding 50, with
    // the rows now worth 1050, stores 1050, not 1100.
    if (!id.isValid() || amount == kRecomputeMonthCost) {
        // A month starts from the stock rows as they stand, which already hold the move
        // the caller has just written; the amount is therefore not added on top.
        const double value = GetTotalStockValue();
        if (id.isValid())
            ExecSql(QStringLiteral("UPDATE PdtCost SET Cost=? WHERE Id=?"), {value, id});
        else
            InsertRecord(QStringLiteral("PdtCost"),
                         {QStringLiteral("Cost"), QStringLiteral("CostYear"), QStringLiteral("CostMonth")},
                         {value, year, month});
    } else {
        // Here the month's row exists and the amount is not the sentinel, so it is added.
        ExecSql(QStringLiteral("UPDATE PdtCost SET Cost=Cost+? WHERE Id=?"), {amount, id});
    }
    tx.Commit();
}

void PdtStockDao::AddMonthCostByDate(double amount, const QDate& date)
{
    // The date is validated before it is split into year and month.
    CheckDate(date);
    AddMonthCost(amount, date.year(), date.month());
}

// Only the date part selects the month.
void PdtStockDao::AddMonthCostByDate(double amount, const QDateTime& date) { AddMonthCostByDate(amount, date.date()); }

// The sentinel reaches AddMonthCost's reset branch even when the month already has a row.
void PdtStockDao::RecomputeMonthCost(int year, int month) { AddMonthCost(kRecomputeMonthCost, year, month); }

// Finds and merges the goods' rows, applies delta to the count and writes the result. With
// unitCost, the cost becomes WeightedAverage(count, cost, delta, unitCost, extra); without it, the
// cost stays. The month's value is not touched here.
PdtStockDao::RowMove PdtStockDao::MoveRow(const QString& pdtCode, const QString& styleString, int warehouseId,
                                          double delta, std::optional<double> unitCost, double extra)
{
    StockKeyForm form(Connection);
    const GoodsRows goods = FindGoodsRows(&form, pdtCode, styleString, warehouseId);
    const double c = goods.Row ? goods.Row->PdtCount : 0.0;
    const double p = goods.Row ? goods.Row->PdtPrice : 0.0;
    // The goods' merged count and cost are the first pair of the average, so the folded rows weigh
    // in too.
    const double newCost = unitCost ? WeightedAverage(c, p, delta, *unitCost, extra) : p;
    const double newCount = Snap(c + delta);
    WriteGoodsRows(goods, pdtCode, warehouseId, newCount, newCost);
    // Example: 10 at cost 4 (value 40) taking out 3 with no unitCost writes 7 at 4 and reports a
    // change of 28 − 40 = −12.
    return {p, newCount * newCost - goods.OldValue, goods.Key};
}

// ---- order-line moves ------------------------------------------------------------------

StockMoveResult PdtStockDao::SellItemOut(const QString& pdtCode, const QString& styleString,
                                         const QString& styleStringName, double itemCount, int warehouseId)
{
    // Validation precedes the transaction, so bad input opens nothing. A line may move 0.
    CheckLineCount(itemCount);
    Transaction tx;
    CheckProduct(pdtCode);
    // Order lines need a real warehouse; -1 fails here.
    CheckWarehouse(warehouseId);
    const RowMove m = MoveRow(pdtCode, styleString, warehouseId, -itemCount); // a take-out keeps the average
    SetStyleStringMap(m.Key, styleStringName);
    tx.Commit();
    // Returns the average before the move, which is the cost the line leaves at, and the change of
    // value for the caller to book.
    return {m.OldCost, m.ValueChange};
}

StockMoveResult PdtStockDao::SellReturnItemIn(const QString& pdtCode, const QString& styleString, double itemCount,
                                              double itemCost, int warehouseId)
{
    CheckLineCount(itemCount);
    CheckNumber(itemCost, "成本");
    Transaction tx;
    CheckProduct(pdtCode);
    CheckWarehouse(warehouseId);
    // The returned goods are averaged in at itemCost, and the result reports itemCost, not the old
    // average. No style name is written.
    const RowMove m = MoveRow(pdtCode, styleString, warehouseId, itemCount, itemCost);
    tx.Commit();
    return {itemCost, m.ValueChange};
}

StockMoveResult PdtStockDao::BuyItemIn(const QString& pdtCode, const QString& styleString,
                                       const QString& styleStringName, double itemCount, double itemPrice,
                                       double extraCost, int warehouseId)
{
    CheckLineCount(itemCount);
    CheckNumber(itemPrice, "单价");
    CheckNumber(extraCost, "费用");
    Transaction tx;
    CheckProduct(pdtCode);
    CheckWarehouse(warehouseId);
    // The purchase's extraCost raises the new average through WeightedAverage's extra term.
    const RowMove m = MoveRow(pdtCode, styleString, warehouseId, itemCount, itemPrice, extraCost);
    SetStyleStringMap(m.Key, styleStringName);
    tx.Commit();
    return {itemPrice, m.ValueChange};
}

StockMoveResult PdtStockDao::BuyReturnItemOut(const QString& pdtCode, const QString& styleString, double itemCount,
                                              double itemPrice, double extraCost, int warehouseId)
{
    CheckLineCount(itemCount);
    CheckNumber(itemPrice, "单价");
    CheckNumber(extraCost, "费用");
    Transaction tx;
    CheckProduct(pdtCode);
    CheckWarehouse(warehouseId);
    // A purchase return goes out through the average with the line's price and the negated extra
    // cost. It does not keep the old average the way a sale does.
    const RowMove m = MoveRow(pdtCode, styleString, warehouseId, -itemCount, itemPrice, -extraCost);
    tx.Commit();
    return {itemPrice, m.ValueChange};
}

// ---- whole-order moves -----------------------------------------------------------------

double PdtStockDao::MoveOrderGoods(OrderGoodsMove kind, QList<OrderGoodsLine>& lines, int warehouseId,
                                   double extraPerLine, bool* enough)
{
    // enough is set up front, so every return below leaves it defined.
    if (enough)
        *enough = true;
    // An empty order moves nothing and opens no transaction.
    if (lines.isEmpty())
        return 0;
    const bool sale = kind == OrderGoodsMove::SellOut || kind == OrderGoodsMove::SellReturn;
    for (const OrderGoodsLine& l : lines) {
        CheckLineCount(l.Count);
        if (kind == OrderGoodsMove::SellReturn)
            CheckNumber(l.UnitCost, "成本");
        else if (!sale)
            CheckNumber(l.UnitCost, "单价");
        if (l.PdtCode.trimmed().isEmpty())
            throw StockError(QStringLiteral("商品编码不能为空!"));
    }
    // extraPerLine is read only for purchases and purchase returns.
    if (!sale)
        CheckNumber(extraPerLine, "费用");
    if (warehouseId < 0)
        throw StockError(QStringLiteral("仓库不存在!"));

    // Outside a transaction the move makes its own; inside one it is part of the caller's,
    // which undoes it with everything else when a step fails.
    std::unique_ptr<Transaction> own;
    // A missing DB manager also takes the own-transaction path.
    if (!GetDBMgr() || GetDBMgr()->TransactionDepth() == 0)
        own = std::make_unique<Transaction>();

    // The products (codes compare without regard to ASCII case), each with every stock row
    // it has in the warehouse.
    struct Product {
        // The first line's spelling of the code, used for the queries and the writes.
        QString code;
        // Values of 1 or more mark a category and fail the check below.
        int sortFlag = -1; // the product's SortFlg; -1: no such product
        QList<PdtCountInfo> rows;
    };
    // The goods of the lines: keys that name the same pairs of a product share one entry,
    // which holds the rows of those goods read as one.
    struct Goods {
        int product = 0;
        // Normalized per goods, not per line, so every line of the goods writes under one key.
        QString given; // the key of its first line
        GoodsRows rows;
        double count = 0, price = 0, value = 0;
        // Example: lines of 3 and 2 for the same pairs give need 5.
        double need = 0; // the order's whole quantity of it
    };
    QHash<QString, int> productOf; // FoldCodeCase -> index in products
    QList<Product> products;
    QHash<QString, int> goodsOf; // FoldCodeCase + NUL + goods identity -> index in goods
    QList<Goods> goods;
    QList<int> lineGoods;
    // Goods are keyed by the case-folded code plus GoodsMatch::Identity, so two spellings of the
    // same pairs share one entry. The NUL keeps the code from running into the identity.
    for (const OrderGoodsLine& l : lines) {
        const QString codeKey = FoldCodeCase(l.PdtCode);
        auto p = productOf.find(codeKey);
        if (p == productOf.end()) {
            p = productOf.insert(codeKey, int(products.size()));
            // The code is kept as the first line wrote it.
            products.push_back(Product{l.PdtCode});
        }
        const QString style = Text(l.PdtStyleString);
        // Text turns a null key into '', so it groups with stored empty keys.
        const QString k = codeKey + QChar(0) + GoodsMatch(style).Identity();
        auto it = goodsOf.find(k);
        if (it == goodsOf.end()) {
            it = goodsOf.insert(k, int(goods.size()));
            goods.push_back(Goods{*p, style});
        }
        goods[*it].need += l.Count;
        lineGoods << *it;
    }
    // The products, the warehouse and the products' stock rows, read in one query.
    bool warehouseFound = false;
    constexpr int kChunk = 400;
    for (int start = 0; start < products.size(); start += kChunk) {
        const int end = std::min<int>(products.size(), start + kChunk);
        QVariantList params;
        for (int i = start; i < end; ++i)
            params << i << Text(products[i].code);
        // The warehouse is bound twice, once for the EXISTS and once for the stock join.
        params << warehouseId << warehouseId;
        // The LEFT JOINs keep at least one row per product: a NULL SortFlg marks a product with no
        // definition, and a NULL p.Id marks a product with no stock in the warehouse.
        CachedQuery q(Connection,
                      QStringLiteral("WITH Need(n, PdtCode) AS (VALUES ") + MarkRows(end - start, 2)
                          + QStringLiteral(") SELECT n.n, d.SortFlg, "
                                           "EXISTS (SELECT 1 FROM Warehouse WHERE Id=?), "
                                           "p.Id, p.PdtCode, p.PdtStyleString, p.WarehouseId, p.PdtCount, p.PdtPrice "
                                           "FROM Need n LEFT JOIN ProductDefine d ON d.PdtCode = n.PdtCode "
                                           "LEFT JOIN PdtCount p ON p.PdtCode = n.PdtCode AND +p.WarehouseId = ? "
                                           "ORDER BY n.n, p.Id"),
                      params);
        while (q.next()) {
            Product& p = products[q.value(0).toInt()];
            if (!q.value(1).isNull())
                p.sortFlag = q.value(1).toInt();
            // The EXISTS is the same on every row, so whichever row is read last leaves the right
            // answer.
            warehouseFound = q.value(2).toInt() != 0;
            if (!q.value(3).isNull())
                p.rows << ReadRow(q.query(), 3);
        }
    }
    // Lines are tested in order, so the message names the first bad line's code as it was typed.
    for (int i = 0; i < lines.size(); ++i) {
        const Product& p = products[goods[lineGoods[i]].product];
        if (p.sortFlag < 0)
            throw StockError(QStringLiteral("商品编码\"%1\"不存在!").arg(lines[i].PdtCode));
        if (p.sortFlag != 0)
            throw StockError(QStringLiteral("不能对类别进行操作!"));
    }
    // The key of each goods: the rows that hold them, or a new row in the one form.
    StockKeyForm form(Connection);
    // Goods without stored rows keep count, cost and value at 0 and get a new key in the one form.
    for (Goods& g : goods) {
        const Product& p = products[g.product];
        g.rows = GroupGoodsRows(&form, p.code, g.given, p.rows);
        if (g.rows.Row) {
            g.count = g.rows.Row->PdtCount;
            g.price = g.rows.Row->PdtPrice;
            g.value = g.rows.OldValue;
        }
    }
    // The warehouse is tested after the keys are formed, so a refused key is reported before a
    // missing warehouse.
    if (!warehouseFound)
        throw StockError(QStringLiteral("仓库不存在!"));
    // Only a sale with enough requested is checked. The whole order's need per goods is compared
    // before anything is written, and a shortfall within kZeroCount passes.
    if (enough && kind == OrderGoodsMove::SellOut) {
        for (const Goods& g : goods) {
            // Example: need 5 against a count of 4 moves nothing and returns 0.
            if (g.need > g.count + kZeroCount) {
                *enough = false;
                return 0; // nothing written
            }
        }
    }

    // Each line in turn, as the single moves would take them.
    double valueChange = 0;
    QHash<QString, QString> styleNames;
    // Lines of the same goods chain: each starts from the count and cost the line before it left,
    // so the result equals moving the lines one at a time.
    for (int i = 0; i < lines.size(); ++i) {
        OrderGoodsLine& l = lines[i];
        Goods& g = goods[lineGoods[i]];
        double newCost = g.price;
        double delta = 0;
        switch (kind) {
        case OrderGoodsMove::SellOut:
            delta = -l.Count;
            // The average is written back into the caller's line as its cost.
            l.UnitCost = g.price; // a take-out keeps the average
            break;
        case OrderGoodsMove::SellReturn:
            delta = l.Count;
            // A sale return averages at the line's cost with no extra.
            newCost = WeightedAverage(g.count, g.price, delta, l.UnitCost, 0);
            break;
        case OrderGoodsMove::BuyIn:
            delta = l.Count;
            newCost = WeightedAverage(g.count, g.price, delta, l.UnitCost, extraPerLine);
            break;
        case OrderGoodsMove::BuyReturn:
            delta = -l.Count;
            newCost = WeightedAverage(g.count, g.price, delta, l.UnitCost, -extraPerLine);
            break;
        }
        // valueChange gathers each line against the goods' running value. Example: 10 at 4 (value
        // 40) selling 3 leaves 7 at 4, value 28, change −12.
        g.count = Snap(g.count + delta);
        g.price = newCost;
        const double value = g.count * g.price;
        valueChange += value - g.value;
        g.value = value;
        // Only sales and purchases record names, under the key the goods are written with. A later
        // line for the same key overrides an earlier one.
        const QString styleName = StyleName(l.PdtStyleStringName);
        if ((kind == OrderGoodsMove::SellOut || kind == OrderGoodsMove::BuyIn) && !styleName.isEmpty()
            && !g.rows.Key.isEmpty() && g.rows.Key != QLatin1String("0"))
            styleNames[g.rows.Key] = styleName;
    }

    // The rows that exist and keep their key in one statement (per few hundred); rows
    // folded into another, rows taking the one form and new rows one by one.
    QVariantList changed;
    int changedRows = 0;
    // Existing rows are updated through a VALUES list of (Id, count, cost) triples joined on Id.
    const auto flush = [&] {
        if (changedRows == 0)
            return;
        CachedQuery(Connection,
                    QStringLiteral("UPDATE PdtCount SET PdtCount=v.column2, PdtPrice=v.column3 FROM (VALUES ")
                        + MarkRows(changedRows, 3) + QStringLiteral(") AS v WHERE PdtCount.Id=v.column1"),
                    changed);
        changed.clear();
        changedRows = 0;
    };
    for (const Goods& g : goods) {
        // Only rows that exist, fold nothing and keep their key take the batch.
        if (g.rows.Row && g.rows.Folded.isEmpty() && g.rows.Key == g.rows.Row->PdtStyleString) {
            changed << g.rows.Row->Id << g.count << g.price;
            // A batch is flushed at 400 rows, so one statement binds at most 1200 values.
            if (++changedRows == kChunk)
                flush();
        }
    }
    flush();
    // The rest go through WriteGoodsRows: inserts, deletes of folded rows and re-keyed rows, which
    // also carry their names over.
    for (const Goods& g : goods) {
        if (!g.rows.Row || !g.rows.Folded.isEmpty() || g.rows.Key != g.rows.Row->PdtStyleString)
            WriteGoodsRows(g.rows, products[g.product].code, warehouseId, g.count, g.price);
    }
    // The last name given to a style wins; an unchanged name is not written again.
    for (auto it = styleNames.cbegin(); it != styleNames.cend(); ++it)
        CachedQuery(Connection,
                    QStringLiteral("INSERT INTO PdtStyleStringMap (PdtStyleString, PdtStyleStringName) VALUES (?, ?) "
                                   "ON CONFLICT (PdtStyleString) DO UPDATE SET "
                                   "PdtStyleStringName=excluded.PdtStyleStringName "
                                   "WHERE PdtStyleStringName IS NOT excluded.PdtStyleStringName"),
                    {it.key(), it.value()});
    // Only a transaction made here is committed; inside the caller's, the caller's commit decides.
    if (own)
        own->Commit();
    // The net change of stock value is returned; the month's value is left to the caller.
    return valueChange;
}

// ---- stock entries ---------------------------------------------------------------------

qint64 PdtStockDao::PdtLoss(const QString& pdtCode, const QString& styleString, int warehouseId, double count,
                            const QDate& date, int operatorId, const QString& rem)
{
    // A loss needs a count above 0 and a valid date.
    CheckEntryCount(count);
    CheckDate(date);
    Transaction tx;
    CheckProduct(pdtCode);
    CheckWarehouse(warehouseId);
    // Booked at the row's exact average cost, not the rounded one a window shows.
    const RowMove m = MoveRow(pdtCode, styleString, warehouseId, -count);
    // The change is booked on the entry's month, not today's.
    AddMonthCostByDate(m.ValueChange, date);
    // The record keeps the key actually written and the old average as its price, so count × price
    // is the value taken out, up to the snap of a near-zero count.
    const qint64 id = AddPdtLoss({pdtCode, m.Key, count, m.OldCost, date, operatorId, rem});
    tx.Commit();
    return id;
}

qint64 PdtStockDao::PdtChange(const QString& pdtCode, const QString& styleString, const QString& styleStringName,
                              int warehouseId, double count, double unitPrice, const QDate& date, int operatorId,
                              const QString& rem)
{
    // The sign gives the direction: a positive count adds stock at unitPrice, which must not be
    // negative, and a negative count takes stock out. Zero is refused.
    CheckNumber(count, "数量");
    if (IsZero(count))
        throw StockError(QStringLiteral("数量不能为0!"));
    // The price is only checked for stock coming in, since a transfer-out ignores unitPrice.
    if (count > 0)
        CheckPrice(unitPrice, "成本");
    CheckDate(date);
    Transaction tx;
    CheckProduct(pdtCode);
    CheckWarehouse(warehouseId);
    StockKeyForm form(Connection);
    const GoodsRows goods = FindGoodsRows(&form, pdtCode, styleString, warehouseId);
    const double c = goods.Row ? goods.Row->PdtCount : 0.0;
    const double p = goods.Row ? goods.Row->PdtPrice : 0.0;
    const double newCount = Snap(c + count);
    double price = unitPrice;
    double newCost = 0;
    if (count > 0) {
        // Incoming stock is averaged in at unitPrice with no extra.
        newCost = WeightedAverage(c, p, count, unitPrice, 0);
    } else {
        // A transfer-out leaves at the exact average, which it therefore does not change.
        price = p;
        // Example: 10 at 4 taking out 3 leaves 7 at 4 and records price 4. A row emptied to 0 also
        // has its cost reset to 0.
        newCost = IsZero(newCount) ? 0.0 : p;
    }
    WriteGoodsRows(goods, pdtCode, warehouseId, newCount, newCost);
    // The whole change, including a cost reset, is booked on the entry's month.
    AddMonthCostByDate(newCount * newCost - goods.OldValue, date);
    // The record keeps the signed count, which the import and export lists split by sign.
    const qint64 id = AddPdtChange({pdtCode, goods.Key, count, price, date, operatorId, rem});
    SetStyleStringMap(goods.Key, styleStringName);
    tx.Commit();
    return id;
}

qint64 PdtStockDao::PdtTransfer(const QString& pdtCode, const QString& styleString, int fromWarehouseId,
                                int toWarehouseId, double count, const QDate& date, int operatorId,
                                const QString& rem)
{
    CheckEntryCount(count);
    CheckDate(date);
    // The same warehouse is refused before anything is read.
    if (fromWarehouseId == toWarehouseId)
        throw StockError(QStringLiteral("调拨仓库不能相同!"));
    Transaction tx;
    CheckProduct(pdtCode);
    CheckWarehouse(fromWarehouseId);
    CheckWarehouse(toWarehouseId);
    StockKeyForm form(Connection);
    if (IsOpenKey(Text(styleString)))
        form.Normalize(pdtCode, Text(styleString)); // refused, with the reason
    // The first lookup runs without a form, so a missing source row throws before any key is
    // normalized.
    const GoodsRows sourceRows = FindGoodsRows(nullptr, pdtCode, styleString, fromWarehouseId);
    if (!sourceRows.Row)
        throw StockError(QStringLiteral("调出仓库中没有该商品的库存记录,不能调拨!"));
    // The second lookup uses the form, to get the key the goods leave under.
    GoodsRows source = FindGoodsRows(&form, pdtCode, styleString, fromWarehouseId);
    // The goods go into the target under the key they leave with, when it is the one form.
    const GoodsRows target = FindGoodsRows(&form, pdtCode, source.Key, toWarehouseId);
    const double sc = source.Row->PdtCount;
    const double sp = source.Row->PdtPrice;
    const double tc = target.Row ? target.Row->PdtCount : 0.0;
    const double tp = target.Row ? target.Row->PdtPrice : 0.0;
    const double targetCount = Snap(tc + count);
    // A new target row takes the source's cost, and an existing one averages it in.
    const double targetCost = target.Row ? WeightedAverage(tc, tp, count, sp, 0) : sp;
    const double sourceCount = Snap(sc - count);
    WriteGoodsRows(target, pdtCode, toWarehouseId, targetCount, targetCost);
    // The source keeps its cost even when emptied, unlike PdtChange.
    WriteGoodsRows(source, pdtCode, fromWarehouseId, sourceCount, sp);

    // An allocation moves value between rows and leaves the total as it was, except when
    // the target lands exactly on 0 from a different cost: the average rule then empties
    // the row's value, and the month's value follows the stock.
    const double before = source.OldValue + target.OldValue;
    const double after = sourceCount * sp + targetCount * targetCost;
    // scale sizes the tolerance to the amounts involved. Example: values 400 and 100 moving 5 at 4
    // give 400 + 100 + 20 + 1 = 521, so a difference under about 5.2e-7 is taken as rounding. The
    // +1 keeps the tolerance above 0 when everything is 0.
    const double scale = std::abs(source.OldValue) + std::abs(target.OldValue) + std::abs(count * sp) + 1.0;
    if (std::abs(after - before) > 1e-9 * scale)
        AddMonthCostByDate(after - before, date);

    // The transfer record takes a date-time, and the day is stored at midnight.
    const qint64 id = AddPdtTransfer(
        {pdtCode, source.Key, count, sp, QDateTime(date, QTime(0, 0)), fromWarehouseId, toWarehouseId, operatorId, rem});
    tx.Commit();
    return id;
}

namespace {
// Loss and transfer-in/out records share one shape: product, style, count, price, the
// entry's date, operator and remark.
qint64 InsertEntryRecord(BaseDao& dao, const QString& table, const QString& dateColumn, const QString& code,
                         const QString& style, double count, double price, const QDate& date, int operatorId,
                         const QString& rem)
{
    // Columns and values pair by position. The date goes through ToDbDayStart, and texts through
    // Text.
    return dao.InsertRecord(table,
                            {QStringLiteral("PdtCode"), QStringLiteral("PdtStyleString"), QStringLiteral("PdtCount"),
                             QStringLiteral("PdtPrice"), dateColumn, QStringLiteral("OperatorId"), QStringLiteral("Rem")},
                            {Text(code), Text(style), count, price, ToDbDayStart(date), operatorId, Text(rem)});
}
} // namespace

qint64 PdtStockDao::AddPdtLoss(const PdtLossInfo& r)
{
    // The date is checked here too, because the record can also be added without a move.
    CheckDate(r.LossDate);
    return InsertEntryRecord(*this, QStringLiteral("PdtLoss"), QStringLiteral("LossDate"), r.PdtCode, r.PdtStyleString,
                             r.PdtCount, r.PdtPrice, r.LossDate, r.OperatorId, r.Rem);
}

qint64 PdtStockDao::AddPdtChange(const PdtChangeInfo& r)
{
    CheckDate(r.ChangeDate);
    return InsertEntryRecord(*this, QStringLiteral("PdtChange"), QStringLiteral("ChangeDate"), r.PdtCode,
                             r.PdtStyleString, r.PdtCount, r.PdtPrice, r.ChangeDate, r.OperatorId, r.Rem);
}

qint64 PdtStockDao::AddPdtTransfer(const PdtTransferInfo& r)
{
    // Transfers carry a date-time, so validity is checked directly and the value is stored through
    // ToDbDateTime.
    if (!r.TransferDate.isValid())
        throw StockError(QStringLiteral("日期无效!"));
    return InsertRecord(QStringLiteral("PdtTransfer"),
                        {QStringLiteral("PdtCode"), QStringLiteral("PdtStyleString"), QStringLiteral("TransferDate"),
                         QStringLiteral("FromWarehouseId"), QStringLiteral("ToWarehouseId"), QStringLiteral("PdtCount"),
                         QStringLiteral("PdtPrice"), QStringLiteral("OperatorId"), QStringLiteral("Rem")},
                        {Text(r.PdtCode), Text(r.PdtStyleString), ToDbDateTime(r.TransferDate), r.FromWarehouseId,
                         r.ToWarehouseId, r.PdtCount, r.PdtPrice, r.OperatorId, Text(r.Rem)});
}

// ---- movement lists --------------------------------------------------------------------

namespace {

// One movement list: the records of the date range (both days included), newest first,
// and its totals row, as two statements with the same column names. `sign` is "-" for
// the transfer-out list, which shows its negative counts as positive; `filter` keeps the
// transfers of one direction. `keyOrder`: the records read in Id order only (a page at a
// time, SqlKeyOrderOnly).
struct MoveStatements {
    SqlFragment rows; // "SELECT ... WHERE <condition>"
    SqlFragment totals;
};

// Both statements share the bound range and the filter. The totals read the bare table without
// joins, so they use bare column names.
MoveStatements MovementStatements(const QString& table, const QString& dateColumn, const QString& sign,
                                  const QString& filter, bool warehouses, const QDate& from, const QDate& to,
                                  bool keyOrder)
{
    // Stored dates are 'YYYY-MM-DD HH:MM:SS'; a bare 'YYYY-MM-DD' sorts before every time
    // of its day, so [from, to + 1 day) takes both days whole.
    const QString lo = ToDbDate(from);
    // For a range from day D to day E, hi is the day after E.
    const QString hi = ToDbDate(to.addDays(1));
    const QString range = dateColumn + QStringLiteral(">=? AND ") + dateColumn + QStringLiteral("<?");

    QString sql = QStringLiteral("SELECT a.PdtCode AS PdtCode, b.Pdt_Name AS Pdt_Name, "
                                 "c.PdtStyleStringName AS PdtStyleStringName, ");
    if (warehouses)
        sql += QStringLiteral("e.Name AS FromWarehouseName, f.Name AS ToWarehouseName, ");
    // sign prefixes both the count and the amount, so the list of negative counts reads positive
    // and its totals sum positive too.
    sql += sign + QStringLiteral("a.PdtCount AS PdtCount, a.PdtPrice AS PdtPrice, ") + sign
        + QStringLiteral("a.PdtCount*a.PdtPrice AS PdtAmount, d.UserName AS UserName, a.Rem AS Rem, "
                         "'0' AS IsSum, a.Id AS Id FROM ")
        + table + QStringLiteral(" a") + (keyOrder ? SqlKeyOrderOnly() : QString())
        + QStringLiteral(" LEFT JOIN ProductDefine b ON a.PdtCode=b.PdtCode"
                         " LEFT JOIN PdtStyleStringMap c ON a.PdtStyleString=c.PdtStyleString"
                         " LEFT JOIN SysUser d ON a.OperatorId=d.Id");
    if (warehouses)
        sql += QStringLiteral(" LEFT JOIN Warehouse e ON a.FromWarehouseId=e.Id"
                              " LEFT JOIN Warehouse f ON a.ToWarehouseId=f.Id");
    sql += QStringLiteral(" WHERE a.") + range;
    // The filter gets an "a." prefix in the list and none in the totals, so it must start with one
    // column of the table.
    if (!filter.isEmpty())
        sql += QStringLiteral(" AND a.") + filter;

    // The totals row carries Id 0 and IsSum '1'; its columns must match the list's names for the
    // UNION.
    QString totals = QStringLiteral("SELECT '合计' AS PdtCode, '' AS Pdt_Name, '' AS PdtStyleStringName, ");
    if (warehouses)
        totals += QStringLiteral("'' AS FromWarehouseName, '' AS ToWarehouseName, ");
    totals += BaseDao::GetNullSafeSum(sign + QStringLiteral("PdtCount")) + QStringLiteral(" AS PdtCount, 0 AS PdtPrice, ")
        + BaseDao::GetNullSafeSum(sign + QStringLiteral("PdtCount*PdtPrice"))
        + QStringLiteral(" AS PdtAmount, '' AS UserName, '' AS Rem, '1' AS IsSum, 0 AS Id");
    // Read on its own (the paged list), it counts the records too.
    if (keyOrder)
        totals += QStringLiteral(", ") + PagedSql::CountColumn();
    totals += QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE ") + range;
    if (!filter.isEmpty())
        totals += QStringLiteral(" AND ") + filter;
    return {{sql, {lo, hi}}, {totals, {lo, hi}}};
}

// The list in one statement, the totals row last by its IsSum mark.
SqlFragment MovementQry(const QString& table, const QString& dateColumn, const QString& sign,
                        const QString& filter, bool warehouses, const QDate& from, const QDate& to)
{
    const MoveStatements m = MovementStatements(table, dateColumn, sign, filter, warehouses, from, to, false);
    // Sorting by IsSum, then Id descending, puts the records ('0') newest first and then the
    // totals ('1').
    return m.rows + SqlFragment{QStringLiteral(" UNION ALL "), {}} + m.totals
        + SqlFragment{QStringLiteral(" ORDER BY IsSum, Id DESC"), {}};
}

// The list a page at a time, newest first by Id, the totals from their own statement.
PagedSql MovementPages(const QString& table, const QString& dateColumn, const QString& sign, const QString& filter,
                       bool warehouses, const QDate& from, const QDate& to)
{
    const MoveStatements m = MovementStatements(table, dateColumn, sign, filter, warehouses, from, to, true);
    return PagedSql::Ordered(m.rows, {QStringLiteral("a.Id")}, {QStringLiteral("Id")}, true, m.totals, true);
}

} // namespace

SqlFragment PdtStockDao::GetPdtLossQry(const QDate& from, const QDate& to) const
{
    return MovementQry(QStringLiteral("PdtLoss"), QStringLiteral("LossDate"), QString(), QString(), false, from, to);
}

SqlFragment PdtStockDao::GetPdtImportQry(const QDate& from, const QDate& to) const
{
    // Imports are PdtChange records with a positive count.
    return MovementQry(QStringLiteral("PdtChange"), QStringLiteral("ChangeDate"), QString(),
                       QStringLiteral("PdtCount>0"), false, from, to);
}

SqlFragment PdtStockDao::GetPdtExportQry(const QDate& from, const QDate& to) const
{
    // Exports are the negative ones, shown positive through the "-" sign.
    return MovementQry(QStringLiteral("PdtChange"), QStringLiteral("ChangeDate"), QStringLiteral("-"),
                       QStringLiteral("PdtCount<0"), false, from, to);
}

SqlFragment PdtStockDao::GetPdtTransferQry(const QDate& from, const QDate& to) const
{
    // Only transfers join the two Warehouse names.
    return MovementQry(QStringLiteral("PdtTransfer"), QStringLiteral("TransferDate"), QString(), QString(), true,
                       from, to);
}

// The paged forms use the same tables, filters and signs as the lists above.
PagedSql PdtStockDao::GetPdtLossPaged(const QDate& from, const QDate& to) const
{
    return MovementPages(QStringLiteral("PdtLoss"), QStringLiteral("LossDate"), QString(), QString(), false, from, to);
}

PagedSql PdtStockDao::GetPdtImportPaged(const QDate& from, const QDate& to) const
{
    return MovementPages(QStringLiteral("PdtChange"), QStringLiteral("ChangeDate"), QString(),
                         QStringLiteral("PdtCount>0"), false, from, to);
}

PagedSql PdtStockDao::GetPdtExportPaged(const QDate& from, const QDate& to) const
{
    return MovementPages(QStringLiteral("PdtChange"), QStringLiteral("ChangeDate"), QStringLiteral("-"),
                         QStringLiteral("PdtCount<0"), false, from, to);
}

PagedSql PdtStockDao::GetPdtTransferPaged(const QDate& from, const QDate& to) const
{
    return MovementPages(QStringLiteral("PdtTransfer"), QStringLiteral("TransferDate"), QString(), QString(), true,
                         from, to);
}

// ---- single entries --------------------------------------------------------------------

namespace {

void CheckEntryMoney(double price, double extraCost, double settled)
{
    // A price may be 0 but not negative; the extra cost and the settled amount may be negative.
    CheckPrice(price, "单价");
    CheckNumber(extraCost, "其他费用");
    CheckNumber(settled, "金额");
}

void CheckSupplier(int supplierId)
{
    // Only a negative id is refused.
    if (supplierId < 0)
        throw StockError(QStringLiteral("供应商不能为空!"));
}

} // namespace

qint64 PdtStockDao::PdtBuyIn(const QString& pdtCode, const QString& styleString, double count, double price,
                             double extraCost, double paid, const QString& styleStringName, int supplierId,
                             int operatorId, const QDate& date, const QString& rem)
{
    CheckEntryCount(count);
    CheckEntryMoney(price, extraCost, paid);
    CheckDate(date);
    CheckSupplier(supplierId);
    Transaction tx;
    CheckProduct(pdtCode);
    // Single entries move the row without a warehouse (-1), with extraCost raising the average.
    const RowMove m = MoveRow(pdtCode, styleString, -1, count, price, extraCost);
    AddMonthCostByDate(m.ValueChange, date);
    // Example: 10 at 5 with extra 3 and 40 paid leaves 13 payable, booked as −13 on the supplier's
    // balance. An amount within kZeroCount is not booked.
    const double payable = count * price + extraCost - paid;
    if (!IsZero(payable))
        AddShouldIncomeAmount(date.year(), date.month(), -1, supplierId, -payable, SIT_Purchase);
    const qint64 id = AddPdtIncRecord({date, pdtCode, m.Key, count, price, extraCost, paid, supplierId,
                                       operatorId, rem});
    SetStyleStringMap(m.Key, styleStringName);
    tx.Commit();
    return id;
}

qint64 PdtStockDao::PdtBuyReturn(const QString& pdtCode, const QString& styleString, double count, double price,
                                 double extraCost, double received, int supplierId, int operatorId,
                                 const QDate& date, const QString& rem)
{
    CheckEntryCount(count);
    CheckEntryMoney(price, extraCost, received);
    CheckDate(date);
    CheckSupplier(supplierId);
    Transaction tx;
    CheckProduct(pdtCode);
    // The goods go out at the row's average with no unit cost, so the stock value drops by about
    // count × average.
    const RowMove m = MoveRow(pdtCode, styleString, -1, -count);
    const double p = m.OldCost;
    AddMonthCostByDate(m.ValueChange, date);
    // Example: 4 returned at 6, with extra 1 and 20 received, leave 24 − 1 − 20 = 3 receivable
    // from the supplier.
    const double receivable = count * price - extraCost - received;
    if (!IsZero(receivable))
        AddShouldIncomeAmount(date.year(), date.month(), -1, supplierId, receivable, SIT_SupplierReturn);
    // Profit is measured against the average. Example: 4 at 6 over an average of 5 with extra 1
    // gives (6 − 5) × 4 − 1 = 3.
    const double profit = (price - p) * count - extraCost;
    const qint64 id = AddSupplierPdtReturn({date, pdtCode, m.Key, count, price, extraCost, profit, received,
                                            supplierId, operatorId, rem});
    tx.Commit();
    return id;
}

qint64 PdtStockDao::PdtSellOut(const QString& pdtCode, const QString& styleString, double count, double price,
                               double extraCost, double received, const QString& styleStringName,
                               int salespersonId, const QDate& date, int clientFromType, int clientId,
                               const QString& rem)
{
    CheckEntryCount(count);
    CheckEntryMoney(price, extraCost, received);
    CheckDate(date);
    Transaction tx;
    CheckProduct(pdtCode);
    // The sale goes out at the row's average, which is also the cost profit is measured against.
    const RowMove m = MoveRow(pdtCode, styleString, -1, -count);
    const double p = m.OldCost;
    AddMonthCostByDate(m.ValueChange, date);
    // Example: 2 sold at 10, with extra 1 and 15 received, leave 20 − 1 − 15 = 4 receivable from
    // the client.
    const double receivable = count * price - extraCost - received;
    if (!IsZero(receivable))
        AddShouldIncomeAmount(date.year(), date.month(), clientId, -1, receivable, SIT_Sale);
    // Example: 2 at 10 over an average of 7 with extra 1 gives (10 − 7) × 2 − 1 = 5.
    const double profit = (price - p) * count - extraCost;
    const qint64 id = AddPdtDecRecord({pdtCode, m.Key, count, price, profit, extraCost, received, date,
                                       salespersonId, clientId, clientFromType, rem});
    SetStyleStringMap(m.Key, styleStringName);
    tx.Commit();
    return id;
}

qint64 PdtStockDao::PdtSellReturn(const QString& pdtCode, const QString& styleString, double count, double price,
                                  double extraCost, double paidBack, int salespersonId, const QDate& date,
                                  int clientFromType, int clientId, const QString& rem)
{
    CheckEntryCount(count);
    CheckEntryMoney(price, extraCost, paidBack);
    CheckDate(date);
    Transaction tx;
    CheckProduct(pdtCode);
    // Returned goods come back with no unit cost, so the row's average stays and only the count
    // grows.
    const RowMove m = MoveRow(pdtCode, styleString, -1, count);
    const double p = m.OldCost;
    AddMonthCostByDate(m.ValueChange, date);
    // The refund still owed is booked as negative on the client's balance.
    const double payable = count * price + extraCost - paidBack;
    if (!IsZero(payable))
        AddShouldIncomeAmount(date.year(), date.month(), clientId, -1, -payable, SIT_ClientReturn);
    // The profit is reversed. Example: taking back 2 sold at 10, over an average of 7 with extra
    // 1, gives (7 − 10) × 2 − 1 = −7.
    const double profit = (p - price) * count - extraCost;
    const qint64 id = AddClientPdtReturn({pdtCode, m.Key, count, price, profit, extraCost, paidBack, date,
                                          salespersonId, clientId, clientFromType, rem});
    tx.Commit();
    return id;
}

qint64 PdtStockDao::AddPdtIncRecord(const PdtIncRecordInfo& r)
{
    CheckDate(r.IncDate);
    // ShouldPay is derived as IncCount × IncPrice + ExtraPay − ActuallyPay, the same figure
    // PdtBuyIn books.
    return InsertRecord(
        QStringLiteral("PdtIncRecord"),
        {QStringLiteral("IncDate"), QStringLiteral("PdtCode"), QStringLiteral("PdtStyleString"),
         QStringLiteral("IncCount"), QStringLiteral("IncPrice"), QStringLiteral("ExtraPay"),
         QStringLiteral("ActuallyPay"), QStringLiteral("ShouldPay"), QStringLiteral("SupplierId"),
         QStringLiteral("OperatorId"), QStringLiteral("Rem")},
        {ToDbDayStart(r.IncDate), Text(r.PdtCode), Text(r.PdtStyleString), r.IncCount, r.IncPrice, r.ExtraPay,
         r.ActuallyPay, r.IncCount * r.IncPrice + r.ExtraPay - r.ActuallyPay, r.SupplierId, r.OperatorId,
         Text(r.Rem)});
}

qint64 PdtStockDao::AddSupplierPdtReturn(const SupplierPdtReturnInfo& r)
{
    CheckDate(r.ReturnDate);
    // ShouldIncome is derived as ReturnCount × ReturnPrice − ExtraPay − ActuallyIncome.
    return InsertRecord(
        QStringLiteral("SupplierPdtReturn"),
        {QStringLiteral("ReturnDate"), QStringLiteral("PdtCode"), QStringLiteral("PdtStyleString"),
         QStringLiteral("ReturnCount"), QStringLiteral("ReturnPrice"), QStringLiteral("ExtraPay"),
         QStringLiteral("Profit"), QStringLiteral("ActuallyIncome"), QStringLiteral("ShouldIncome"),
         QStringLiteral("SupplierId"), QStringLiteral("OperatorId"), QStringLiteral("Rem")},
        {ToDbDayStart(r.ReturnDate), Text(r.PdtCode), Text(r.PdtStyleString), r.ReturnCount, r.ReturnPrice,
         r.ExtraPay, r.Profit, r.ActuallyIncome, r.ReturnCount * r.ReturnPrice - r.ExtraPay - r.ActuallyIncome,
         r.SupplierId, r.OperatorId, Text(r.Rem)});
}

qint64 PdtStockDao::AddPdtDecRecord(const PdtDecRecordInfo& r)
{
    CheckDate(r.DecDate);
    // ShouldIncome is derived as PdtCount × PdtPrice − ExtraPay − ActuallyIncome.
    return InsertRecord(
        QStringLiteral("PdtDecRecord"),
        {QStringLiteral("PdtCode"), QStringLiteral("PdtStyleString"), QStringLiteral("PdtCount"),
         QStringLiteral("PdtPrice"), QStringLiteral("PdtProfit"), QStringLiteral("ExtraPay"),
         QStringLiteral("ActuallyIncome"), QStringLiteral("ShouldIncome"), QStringLiteral("DecDate"),
         QStringLiteral("SaleId"), QStringLiteral("ClientId"), QStringLiteral("ClientFromType"),
         QStringLiteral("Rem")},
        {Text(r.PdtCode), Text(r.PdtStyleString), r.PdtCount, r.PdtPrice, r.PdtProfit, r.ExtraPay,
         r.ActuallyIncome, r.PdtCount * r.PdtPrice - r.ExtraPay - r.ActuallyIncome, ToDbDayStart(r.DecDate),
         r.SaleId, r.ClientId, r.ClientFromType, Text(r.Rem)});
}

qint64 PdtStockDao::AddClientPdtReturn(const ClientPdtReturnInfo& r)
{
    CheckDate(r.ReturnDate);
    // ShouldPay is derived as PdtCount × PdtPrice + ExtraPay − ActuallyPay.
    return InsertRecord(
        QStringLiteral("ClientPdtReturn"),
        {QStringLiteral("PdtCode"), QStringLiteral("PdtStyleString"), QStringLiteral("PdtCount"),
         QStringLiteral("PdtPrice"), QStringLiteral("PdtProfit"), QStringLiteral("ExtraPay"),
         QStringLiteral("ActuallyPay"), QStringLiteral("ShouldPay"), QStringLiteral("ReturnDate"),
         QStringLiteral("SaleId"), QStringLiteral("ClientId"), QStringLiteral("ClientFromType"),
         QStringLiteral("Rem")},
        {Text(r.PdtCode), Text(r.PdtStyleString), r.PdtCount, r.PdtPrice, r.PdtProfit, r.ExtraPay, r.ActuallyPay,
         r.PdtCount * r.PdtPrice + r.ExtraPay - r.ActuallyPay, ToDbDayStart(r.ReturnDate), r.SaleId, r.ClientId,
         r.ClientFromType, Text(r.Rem)});
}

// ---- partner balances ------------------------------------------------------------------

void PdtStockDao::AddShouldIncomeAmount(int year, int month, int clientId, int supplierId, double amount, int type)
{
    // The callers pass a positive amount for money owed to the shop and a negative one for money
    // it owes. A -1 id marks the side that is not used.
    CheckNumber(amount, "金额");
    Transaction tx;
    // One row per partner; the type stays that of the movement that created it.
    if (ExecSql(QStringLiteral("UPDATE ShouldIncomeAmount SET ShouldIncomeAmount=ShouldIncomeAmount+?"
                               " WHERE ClientId=? AND SupplierId=?"),
                {amount, clientId, supplierId})
        == 0) {
        // The first movement for a partner creates its row, with this movement's type.
        InsertRecord(QStringLiteral("ShouldIncomeAmount"),
                     {QStringLiteral("ClientId"), QStringLiteral("SupplierId"), QStringLiteral("ShouldIncomeAmount"),
                      QStringLiteral("ShouldIncomeType")},
                     {clientId, supplierId, amount, type});
    }
    // The month's history row is updated in the same transaction.
    AddShouldIncomeHistory(year, month, clientId, supplierId, amount, type);
    tx.Commit();
}

void PdtStockDao::AddShouldIncomeHistory(int year, int month, int clientId, int supplierId, double amount, int type)
{
    CheckNumber(amount, "金额");
    // Only the month is range-checked here.
    if (month < 1 || month > 12)
        throw StockError(QStringLiteral("日期无效!"));
    Transaction tx;
    // The month's row sums the amounts of the month's movements.
    if (ExecSql(QStringLiteral("UPDATE ShouldIncomeHistory SET ShouldIncomeAmount=ShouldIncomeAmount+?"
                               " WHERE ClientId=? AND SupplierId=? AND ShouldIncomeYear=? AND ShouldIncomeMonth=?"),
                {amount, clientId, supplierId, year, month})
        == 0) {
        InsertRecord(QStringLiteral("ShouldIncomeHistory"),
                     {QStringLiteral("ShouldIncomeYear"), QStringLiteral("ShouldIncomeMonth"), QStringLiteral("ClientId"),
                      QStringLiteral("SupplierId"), QStringLiteral("ShouldIncomeAmount"),
                      QStringLiteral("ShouldIncomeType")},
                     {year, month, clientId, supplierId, amount, type});
    }
    tx.Commit();
}

std::optional<ShouldIncomeAmountInfo> PdtStockDao::GetShouldIncomeAmount(int clientId, int supplierId)
{
    QSqlQuery q = SelectNew(QStringLiteral("SELECT Id, ClientId, SupplierId, ShouldIncomeAmount, ShouldIncomeType"
                                           " FROM ShouldIncomeAmount WHERE ClientId=? AND SupplierId=?"),
                            {clientId, supplierId});
    // A partner without a row gives no value.
    if (!q.next())
        return std::nullopt;
    ShouldIncomeAmountInfo r;
    r.Id = q.value(0).toLongLong();
    r.ClientId = q.value(1).toInt();
    r.SupplierId = q.value(2).toInt();
    r.ShouldIncomeAmount = q.value(3).toDouble();
    r.ShouldIncomeType = q.value(4).toInt();
    return r;
}

// ---- other income ----------------------------------------------------------------------

qint64 PdtStockDao::AddOtherIncome(const QDateTime& date, int incomeType, double amount, int shopId, int clientId,
                                   int supplierId, int employeeId, int operatorId, const QString& rem)
{
    CheckNumber(amount, "金额");
    if (!date.isValid())
        throw StockError(QStringLiteral("日期无效!"));
    // Only the date part is stored, at the start of the day.
    return InsertRecord(QStringLiteral("OtherIncome"),
                        {QStringLiteral("IncomeType"), QStringLiteral("IncomeAmount"), QStringLiteral("IncomeDate"),
                         QStringLiteral("ShopId"), QStringLiteral("ClientId"), QStringLiteral("SupplierId"),
                         QStringLiteral("EmployeeId"), QStringLiteral("OperatorId"), QStringLiteral("Rem")},
                        {incomeType, amount, ToDbDayStart(date.date()), shopId, clientId, supplierId, employeeId,
                         operatorId, Text(rem)});
}

bool PdtStockDao::PdtCodeHasRecords(const QString& pdtCode)
{
    {
        // Seven tests joined by OR, each bound to the same code. Lines count only when a saved
        // order carries them.
        CachedQuery q(Connection,
                      QStringLiteral("SELECT EXISTS (SELECT 1 FROM PdtCount WHERE PdtCode = ?) "
                                     "OR EXISTS (SELECT 1 FROM SellOrderItem i WHERE i.PdtCode = ? "
                                     "AND EXISTS (SELECT 1 FROM SellOrders o WHERE o.OrderId = i.OrderId)) "
                                     "OR EXISTS (SELECT 1 FROM BuyOrderItem i WHERE i.PdtCode = ? "
                                     "AND EXISTS (SELECT 1 FROM BuyOrders o WHERE o.OrderId = i.OrderId)) "
                                     "OR EXISTS (SELECT 1 FROM PdtIncRecord WHERE PdtCode = ?) "
                                     "OR EXISTS (SELECT 1 FROM SupplierPdtReturn WHERE PdtCode = ?) "
                                     "OR EXISTS (SELECT 1 FROM PdtDecRecord WHERE PdtCode = ?) "
                                     "OR EXISTS (SELECT 1 FROM ClientPdtReturn WHERE PdtCode = ?)"),
                      {pdtCode, pdtCode, pdtCode, pdtCode, pdtCode, pdtCode, pdtCode});
        if (q.next() && q.value(0).toInt() != 0)
            return true;
    }
    // Lines no order carries: those of a sale still open on a till, whose program holds
    // their number, count; those left by a program that no longer runs do not.
    QList<qint64> holders;
    {
        // UNION drops duplicate holders, so each is tested once.
        CachedQuery q(Connection,
                      QStringLiteral("SELECT h.Holder FROM SellOrderItem i JOIN OrderNumberHolder h "
                                     "ON h.OrderId = i.OrderId AND h.Sales = 1 WHERE i.PdtCode = ? "
                                     "UNION SELECT h.Holder FROM BuyOrderItem i JOIN OrderNumberHolder h "
                                     "ON h.OrderId = i.OrderId AND h.Sales = 0 WHERE i.PdtCode = ?"),
                      {pdtCode, pdtCode});
        while (q.next())
            holders << q.value(0).toLongLong();
    }
    // The result is true as soon as one holder is found running.
    return std::any_of(holders.cbegin(), holders.cend(), [](qint64 h) { return HolderLock::Running(h); });
}

int PdtStockDao::DeleteLeftOrderLines(const QString& pdtCode)
{
    Transaction tx;
    int n = 0;
    // Sale and purchase lines that no saved order carries are deleted in one transaction, and the
    // result is the count of both.
    for (const char* sql :
         {"DELETE FROM SellOrderItem WHERE PdtCode = ? AND NOT EXISTS (SELECT 1 FROM SellOrders o WHERE o.OrderId = "
          "SellOrderItem.OrderId)",
          "DELETE FROM BuyOrderItem WHERE PdtCode = ? AND NOT EXISTS (SELECT 1 FROM BuyOrders o WHERE o.OrderId = "
          "BuyOrderItem.OrderId)"})
        n += ExecSql(QString::fromLatin1(sql), {pdtCode});
    tx.Commit();
    return n;
}
