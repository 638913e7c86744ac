#include "products/PdtStockDao.h"

#include "core/Utils.h"

#include "core/DBMgr.h"
#include "core/DbError.h"
#include "core/PreparedStatements.h"
#include "core/Transaction.h"

#include <QHash>
#include <QSqlQuery>

#include <cmath>
#include <memory>

namespace {

// Texts are stored as '' rather than NULL: a null QString would bind as NULL, which
// never equals anything in a key lookup.
QString Text(const QString& s) { return s.isNull() ? QString(QLatin1String("")) : s; }

bool IsZero(double v) { return std::abs(v) < PdtStockDao::kZeroCount; }

// A style's display name as the stock list shows it: "红色/L". Lines imported from a
// marketplace before carried a closing "/" ("红色/L/"); the name map never takes it.
QString StyleName(QString name)
{
    name = name.trimmed();
    while (name.endsWith(QLatin1Char('/')))
        name.chop(1);
    return name.trimmed();
}

// A count that is 0 up to rounding is stored as 0.
double Snap(double count) { return IsZero(count) ? 0.0 : count; }

void CheckNumber(double v, const char* what)
{
    if (!std::isfinite(v))
        throw StockError(QStringLiteral("%1不是有效的数字!").arg(QString::fromUtf8(what)));
}

// Counts of the order lines: a number, not negative.
void CheckLineCount(double count)
{
    CheckNumber(count, "数量");
    if (count < 0)
        throw StockError(QStringLiteral("数量不能为负数!"));
}

// Counts of the entries: a number above 0.
void CheckEntryCount(double count)
{
    CheckNumber(count, "数量");
    if (count < 0)
        throw StockError(QStringLiteral("数量不能为负数!"));
    if (IsZero(count))
        throw StockError(QStringLiteral("数量不能为0!"));
}

void CheckPrice(double price, const char* what)
{
    CheckNumber(price, what);
    if (price < 0)
        throw StockError(QStringLiteral("%1不能为负数!").arg(QString::fromUtf8(what)));
}

void CheckDate(const QDate& date)
{
    if (!date.isValid())
        throw StockError(QStringLiteral("日期无效!"));
}

double RowValue(const std::optional<PdtCountInfo>& row) { return row ? row->PdtCount * row->PdtPrice : 0.0; }

PdtCountInfo ReadRow(QSqlQuery& q)
{
    PdtCountInfo r;
    r.Id = q.value(0).toLongLong();
    r.PdtCode = q.value(1).toString();
    r.PdtStyleString = q.value(2).toString();
    r.WarehouseId = q.value(3).toInt();
    r.PdtCount = q.value(4).toDouble();
    r.PdtPrice = q.value(5).toDouble();
    return r;
}

const QString kRowColumns = QStringLiteral("Id, PdtCode, PdtStyleString, WarehouseId, PdtCount, PdtPrice");

// The workstation clock's month, for the recomputations of the stock-list edits.
QDate Today() { return QDate::currentDate(); }

} // namespace

double PdtStockDao::WeightedAverage(double q1, double c1, double q2, double c2, double extra)
{
    return ::WeightedAverage(q1, c1, q2, c2, extra);
}

// ---- checks ----------------------------------------------------------------------------

// Called inside the transaction that writes, so a whole-tree save (which refuses to remove
// a product that stock rows name) cannot remove the product in between.
void PdtStockDao::CheckProduct(const QString& pdtCode)
{
    if (pdtCode.trimmed().isEmpty())
        throw StockError(QStringLiteral("商品编码不能为空!"));
    CachedQuery q(Connection, QStringLiteral("SELECT SortFlg FROM ProductDefine WHERE PdtCode=? LIMIT 1"), {pdtCode});
    if (!q.next())
        throw StockError(QStringLiteral("商品编码\"%1\"不存在!").arg(pdtCode));
    if (q.value(0).toInt() != 0)
        throw StockError(QStringLiteral("不能对类别进行操作!"));
}

namespace {
// Product codes compare without regard to ASCII case, as the code columns do.
QString CodeKey(const QString& code)
{
    QString k = code;
    for (QChar& c : k)
        if (c.unicode() < 128)
            c = c.toLower();
    return k;
}
} // namespace

void PdtStockDao::CheckWarehouse(int warehouseId)
{
    if (warehouseId < 0)
        throw StockError(QStringLiteral("仓库不存在!"));
    CachedQuery q(Connection, QStringLiteral("SELECT 1 FROM Warehouse WHERE Id=?"), {warehouseId});
    if (!q.next())
        throw StockError(QStringLiteral("仓库不存在!"));
}

// ---- stock rows ------------------------------------------------------------------------

std::optional<PdtCountInfo> PdtStockDao::GetPdtCountRow(const QString& pdtCode, const QString& styleString,
                                                         int warehouseId)
{
    QSqlQuery q = SelectNew(QStringLiteral("SELECT ") + kRowColumns
                                + QStringLiteral(" FROM PdtCount WHERE PdtCode=? AND PdtStyleString=? AND WarehouseId=?"
                                                 " ORDER BY Id LIMIT 1"),
                            {Text(pdtCode), Text(styleString), warehouseId});
    if (!q.next())
        return std::nullopt;
    return ReadRow(q);
}

std::optional<PdtCountInfo> PdtStockDao::GetPdtCountById(qint64 id)
{
    QSqlQuery q = SelectNew(QStringLiteral("SELECT ") + kRowColumns + QStringLiteral(" FROM PdtCount WHERE Id=?"), {id});
    if (!q.next())
        return std::nullopt;
    return ReadRow(q);
}

bool PdtStockDao::GetPdtCountAndCost(const QString& pdtCode, const QString& styleString, int warehouseId,
                                     double& count, double& cost)
{
    count = 0;
    cost = 0;
    const std::optional<PdtCountInfo> row = GetPdtCountRow(pdtCode, styleString, warehouseId);
    if (!row)
        return false;
    count = row->PdtCount;
    cost = row->PdtPrice;
    return true;
}

void PdtStockDao::CheckStyleKey(const QString& pdtCode, const QString& styleString, bool newRow)
{
    if (styleString.contains(QLatin1Char('%')) || styleString.contains(QLatin1Char('_')))
        throw StockError(QStringLiteral("商品\"%1\"的规格没有选全(含有未选定的规格),不能记入库存!请为每个规格组选定一个规格。")
                             .arg(pdtCode));
    if (!newRow)
        return;
    // The value chosen per group: "group:value,group:value".
    QHash<QString, QString> chosen;
    for (const QString& pair : styleString.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qsizetype colon = pair.indexOf(QLatin1Char(':'));
        if (colon > 0)
            chosen.insert(pair.left(colon).trimmed(), pair.mid(colon + 1).trimmed());
    }
    CachedQuery q(Connection,
                  QStringLiteral("SELECT b.StyleId, IFNULL(d.StyleName, '') FROM PdtStyle b "
                                 "LEFT JOIN StyleDefine d ON d.Id = b.StyleId WHERE b.PdtCode = ? ORDER BY b.StyleId"),
                  {pdtCode});
    while (q.next()) {
        const QString value = chosen.value(q.value(0).toString());
        bool number = false;
        if (value.toLongLong(&number) > 0 && number)
            continue;
        throw StockError(QStringLiteral("商品\"%1\"的规格组\"%2\"没有选定规格,不能记入库存!请为每个规格组选定一个规格。")
                             .arg(pdtCode, q.value(1).toString()));
    }
}

void PdtStockDao::WriteRow(const std::optional<PdtCountInfo>& row, const QString& pdtCode,
                           const QString& styleString, int warehouseId, double count, double cost)
{
    CheckStyleKey(pdtCode, styleString, !row);
    if (row) {
        UpdateRecordById(QStringLiteral("PdtCount"), {QStringLiteral("PdtCount"), QStringLiteral("PdtPrice")},
                         {count, cost}, QStringLiteral("Id"), row->Id);
    } else {
        InsertRecord(QStringLiteral("PdtCount"),
                     {QStringLiteral("PdtCode"), QStringLiteral("PdtStyleString"), QStringLiteral("PdtCount"),
                      QStringLiteral("PdtPrice"), QStringLiteral("WarehouseId")},
                     {Text(pdtCode), Text(styleString), count, cost, warehouseId});
    }
}

void PdtStockDao::SetWarehousePdtCount(const QString& pdtCode, const QString& styleString, double count,
                                       double cost, int warehouseId)
{
    CheckNumber(count, "数量");
    CheckNumber(cost, "成本");
    Transaction tx;
    CheckProduct(pdtCode);
    if (warehouseId != -1)
        CheckWarehouse(warehouseId);
    WriteRow(GetPdtCountRow(pdtCode, styleString, warehouseId), pdtCode, styleString, warehouseId, Snap(count), cost);
    tx.Commit();
}

void PdtStockDao::SetPdtCountAndCost(const QString& pdtCode, const QString& styleString, double count, double cost)
{
    SetWarehousePdtCount(pdtCode, styleString, count, cost, -1);
}

void PdtStockDao::SetStyleStringMap(const QString& styleString, const QString& givenName)
{
    if (styleString.isEmpty() || styleString == QLatin1String("0"))
        return;
    // A caller without the name (a line stored without it) keeps the name already known.
    const QString styleStringName = StyleName(givenName);
    if (styleStringName.isEmpty())
        return;
    Transaction tx;
    if (ExecSql(QStringLiteral("UPDATE PdtStyleStringMap SET PdtStyleStringName=? WHERE PdtStyleString=?"),
                {Text(styleStringName), styleString})
        == 0) {
        InsertRecord(QStringLiteral("PdtStyleStringMap"),
                     {QStringLiteral("PdtStyleString"), QStringLiteral("PdtStyleStringName")},
                     {styleString, Text(styleStringName)});
    }
    tx.Commit();
}

qint64 PdtStockDao::FindKeyConflict(const QString& pdtCode, const QString& styleString, int warehouseId,
                                    qint64 exceptId)
{
    return Scalar(QStringLiteral("SELECT Id FROM PdtCount WHERE PdtCode=? AND PdtStyleString=? AND WarehouseId=?"
                                 " AND Id<>? LIMIT 1"),
                  {Text(pdtCode), Text(styleString), warehouseId, exceptId}, 0)
        .toLongLong();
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
    if (FindKeyConflict(pdtCode, styleString, row->WarehouseId, id) != 0)
        throw StockError(QStringLiteral("该仓库中已有相同商品和规格的库存记录,不能修改成重复的记录!"));
    CheckStyleKey(pdtCode, styleString,
                  row->PdtCode.compare(pdtCode, Qt::CaseInsensitive) != 0 || row->PdtStyleString != Text(styleString));
    UpdateRecordById(QStringLiteral("PdtCount"),
                     {QStringLiteral("PdtCode"), QStringLiteral("PdtStyleString"), QStringLiteral("PdtCount"),
                      QStringLiteral("PdtPrice")},
                     {Text(pdtCode), Text(styleString), Snap(count), cost}, QStringLiteral("Id"), id);
    const QDate today = Today();
    RecomputeMonthCost(today.year(), today.month());
    SetStyleStringMap(styleString, styleStringName);
    tx.Commit();
}

void PdtStockDao::DeletePdtCount(qint64 id)
{
    Transaction tx;
    if (DeleteRecordById(QStringLiteral("PdtCount"), QStringLiteral("Id"), id) == 0)
        throw StockError(QStringLiteral("该库存记录不存在,可能已被删除!"));
    const QDate today = Today();
    RecomputeMonthCost(today.year(), today.month());
    tx.Commit();
}

// ---- monthly stock value ---------------------------------------------------------------

double PdtStockDao::GetTotalStockValue()
{
    return Scalar(QStringLiteral("SELECT ") + GetNullSafeSum(QStringLiteral("PdtCount*PdtPrice"))
                      + QStringLiteral(" AS PdtCost FROM PdtCount"),
                  {}, 0.0)
        .toDouble();
}

std::optional<double> PdtStockDao::GetMonthCost(int year, int month)
{
    const QVariant v = Scalar(QStringLiteral("SELECT Cost FROM PdtCost WHERE CostYear=? AND CostMonth=?"), {year, month});
    if (!v.isValid())
        return std::nullopt;
    return v.toDouble();
}

void PdtStockDao::AddMonthCost(double amount, int year, int month)
{
    CheckNumber(amount, "金额");
    if (month < 1 || month > 12 || year < 1 || year > 9999)
        throw StockError(QStringLiteral("日期无效!"));
    if (amount != kRecomputeMonthCost) {
        // The month usually has its row: one statement adds the amount.
        CachedQuery add(Connection, QStringLiteral("UPDATE PdtCost SET Cost=Cost+? WHERE CostYear=? AND CostMonth=?"),
                        {amount, year, month});
        if (add.rowsAffected() > 0)
            return;
    }
    Transaction tx;
    const QVariant id = Scalar(QStringLiteral("SELECT Id FROM PdtCost WHERE CostYear=? AND CostMonth=?"), {year, month});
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
        ExecSql(QStringLiteral("UPDATE PdtCost SET Cost=Cost+? WHERE Id=?"), {amount, id});
    }
    tx.Commit();
}

void PdtStockDao::AddMonthCostByDate(double amount, const QDate& date)
{
    CheckDate(date);
    AddMonthCost(amount, date.year(), date.month());
}

void PdtStockDao::AddMonthCostByDate(double amount, const QDateTime& date) { AddMonthCostByDate(amount, date.date()); }

void PdtStockDao::RecomputeMonthCost(int year, int month) { AddMonthCost(kRecomputeMonthCost, year, month); }

PdtStockDao::RowMove PdtStockDao::MoveRow(const QString& pdtCode, const QString& styleString, int warehouseId,
                                          double delta, std::optional<double> unitCost, double extra)
{
    const std::optional<PdtCountInfo> row = GetPdtCountRow(pdtCode, styleString, warehouseId);
    const double c = row ? row->PdtCount : 0.0;
    const double p = row ? row->PdtPrice : 0.0;
    const double newCost = unitCost ? WeightedAverage(c, p, delta, *unitCost, extra) : p;
    const double newCount = Snap(c + delta);
    WriteRow(row, pdtCode, styleString, warehouseId, newCount, newCost);
    return {p, newCount * newCost - RowValue(row)};
}

// ---- order-line moves ------------------------------------------------------------------

StockMoveResult PdtStockDao::SellItemOut(const QString& pdtCode, const QString& styleString,
                                         const QString& styleStringName, double itemCount, int warehouseId)
{
    CheckLineCount(itemCount);
    Transaction tx;
    CheckProduct(pdtCode);
    CheckWarehouse(warehouseId);
    const RowMove m = MoveRow(pdtCode, styleString, warehouseId, -itemCount); // a take-out keeps the average
    SetStyleStringMap(styleString, styleStringName);
    tx.Commit();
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
    const RowMove m = MoveRow(pdtCode, styleString, warehouseId, itemCount, itemPrice, extraCost);
    SetStyleStringMap(styleString, styleStringName);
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
    const RowMove m = MoveRow(pdtCode, styleString, warehouseId, -itemCount, itemPrice, -extraCost);
    tx.Commit();
    return {itemPrice, m.ValueChange};
}

// ---- whole-order moves -----------------------------------------------------------------

double PdtStockDao::MoveOrderGoods(OrderGoodsMove kind, QList<OrderGoodsLine>& lines, int warehouseId,
                                   double extraPerLine, bool* enough)
{
    if (enough)
        *enough = true;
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
    if (!sale)
        CheckNumber(extraPerLine, "费用");
    if (warehouseId < 0)
        throw StockError(QStringLiteral("仓库不存在!"));

    // Outside a transaction the move makes its own; inside one it is part of the caller's,
    // which undoes it with everything else when a step fails.
    std::unique_ptr<Transaction> own;
    if (!GetDBMgr() || GetDBMgr()->TransactionDepth() == 0)
        own = std::make_unique<Transaction>();

    // One stock row per product code (without regard to ASCII case) and style.
    struct Row {
        QString code, style;
        qint64 id = 0; // 0: no row yet
        double count = 0, price = 0;
        int sortFlag = -1; // the product's SortFlg; -1: no such product
        double need = 0;   // the order's whole quantity of it
        bool touched = false;
    };
    QHash<QString, int> rowOf; // CodeKey + NUL + style -> index in rows
    QList<Row> rows;
    QList<int> lineRow;
    for (const OrderGoodsLine& l : lines) {
        const QString style = Text(l.PdtStyleString);
        const QString k = CodeKey(l.PdtCode) + QChar(0) + style;
        auto it = rowOf.find(k);
        if (it == rowOf.end()) {
            it = rowOf.insert(k, static_cast<int>(rows.size()));
            rows.push_back(Row{l.PdtCode, style});
        }
        rows[*it].need += l.Count;
        lineRow << *it;
    }
    // The products, the warehouse and the stock rows, read in one query.
    bool warehouseFound = false;
    constexpr int kChunk = 400;
    for (int start = 0; start < rows.size(); start += kChunk) {
        const int end = std::min<int>(rows.size(), start + kChunk);
        QVariantList params;
        for (int i = start; i < end; ++i)
            params << i << rows[i].code << rows[i].style;
        params << warehouseId << warehouseId;
        CachedQuery q(Connection,
                      QStringLiteral("WITH Need(n, PdtCode, PdtStyleString) AS (VALUES ") + MarkRows(end - start, 3)
                          + QStringLiteral(") SELECT n.n, p.Id, p.PdtCount, p.PdtPrice, d.SortFlg, "
                                           "EXISTS (SELECT 1 FROM Warehouse WHERE Id=?) FROM Need n "
                                           "LEFT JOIN ProductDefine d ON d.PdtCode = n.PdtCode "
                                           "LEFT JOIN PdtCount p ON p.PdtCode = n.PdtCode "
                                           "AND p.PdtStyleString = n.PdtStyleString AND p.WarehouseId = ?"),
                      params);
        while (q.next()) {
            Row& r = rows[q.value(0).toInt()];
            if (!q.value(1).isNull()) {
                r.id = q.value(1).toLongLong();
                r.count = q.value(2).toDouble();
                r.price = q.value(3).toDouble();
            }
            if (!q.value(4).isNull())
                r.sortFlag = q.value(4).toInt();
            warehouseFound = q.value(5).toInt() != 0;
        }
    }
    for (int i = 0; i < lines.size(); ++i) {
        const Row& r = rows[lineRow[i]];
        if (r.sortFlag < 0)
            throw StockError(QStringLiteral("商品编码\"%1\"不存在!").arg(lines[i].PdtCode));
        if (r.sortFlag != 0)
            throw StockError(QStringLiteral("不能对类别进行操作!"));
    }
    for (const Row& r : rows)
        CheckStyleKey(r.code, r.style, r.id == 0);
    if (!warehouseFound)
        throw StockError(QStringLiteral("仓库不存在!"));
    if (enough && kind == OrderGoodsMove::SellOut) {
        for (const Row& r : rows) {
            if (r.need > r.count + kZeroCount) {
                *enough = false;
                return 0; // nothing written
            }
        }
    }

    // Each line in turn, as the single moves would take them.
    double valueChange = 0;
    QHash<QString, QString> styleNames;
    for (int i = 0; i < lines.size(); ++i) {
        OrderGoodsLine& l = lines[i];
        Row& r = rows[lineRow[i]];
        const double oldValue = r.id != 0 || r.touched ? r.count * r.price : 0.0;
        double newCost = r.price;
        double delta = 0;
        switch (kind) {
        case OrderGoodsMove::SellOut:
            delta = -l.Count;
            l.UnitCost = r.price; // a take-out keeps the average
            break;
        case OrderGoodsMove::SellReturn:
            delta = l.Count;
            newCost = WeightedAverage(r.count, r.price, delta, l.UnitCost, 0);
            break;
        case OrderGoodsMove::BuyIn:
            delta = l.Count;
            newCost = WeightedAverage(r.count, r.price, delta, l.UnitCost, extraPerLine);
            break;
        case OrderGoodsMove::BuyReturn:
            delta = -l.Count;
            newCost = WeightedAverage(r.count, r.price, delta, l.UnitCost, -extraPerLine);
            break;
        }
        r.count = Snap(r.count + delta);
        r.price = newCost;
        r.touched = true;
        valueChange += r.count * r.price - oldValue;
        const QString styleName = StyleName(l.PdtStyleStringName);
        if ((kind == OrderGoodsMove::SellOut || kind == OrderGoodsMove::BuyIn) && !styleName.isEmpty()
            && !l.PdtStyleString.isEmpty() && l.PdtStyleString != QLatin1String("0"))
            styleNames[l.PdtStyleString] = styleName;
    }

    // The rows that exist in one statement (per few hundred), the new ones one by one.
    QVariantList changed;
    int changedRows = 0;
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
    for (const Row& r : rows) {
        if (r.id != 0) {
            changed << r.id << r.count << r.price;
            if (++changedRows == kChunk)
                flush();
        }
    }
    flush();
    for (const Row& r : rows) {
        if (r.id == 0)
            CachedQuery(Connection,
                        QStringLiteral("INSERT INTO PdtCount (PdtCode, PdtStyleString, PdtCount, PdtPrice, WarehouseId) "
                                       "VALUES (?, ?, ?, ?, ?)"),
                        {Text(r.code), r.style, r.count, r.price, warehouseId});
    }
    // The last name given to a style wins; an unchanged name is not written again.
    for (auto it = styleNames.cbegin(); it != styleNames.cend(); ++it)
        CachedQuery(Connection,
                    QStringLiteral("INSERT INTO PdtStyleStringMap (PdtStyleString, PdtStyleStringName) VALUES (?, ?) "
                                   "ON CONFLICT (PdtStyleString) DO UPDATE SET "
                                   "PdtStyleStringName=excluded.PdtStyleStringName "
                                   "WHERE PdtStyleStringName IS NOT excluded.PdtStyleStringName"),
                    {it.key(), it.value()});
    if (own)
        own->Commit();
    return valueChange;
}

// ---- stock entries ---------------------------------------------------------------------

qint64 PdtStockDao::PdtLoss(const QString& pdtCode, const QString& styleString, int warehouseId, double count,
                            const QDate& date, int operatorId, const QString& rem)
{
    CheckEntryCount(count);
    CheckDate(date);
    Transaction tx;
    CheckProduct(pdtCode);
    CheckWarehouse(warehouseId);
    // Booked at the row's exact average cost, not the rounded one a window shows.
    const RowMove m = MoveRow(pdtCode, styleString, warehouseId, -count);
    AddMonthCostByDate(m.ValueChange, date);
    const qint64 id = AddPdtLoss({pdtCode, styleString, count, m.OldCost, date, operatorId, rem});
    tx.Commit();
    return id;
}

qint64 PdtStockDao::PdtChange(const QString& pdtCode, const QString& styleString, const QString& styleStringName,
                              int warehouseId, double count, double unitPrice, const QDate& date, int operatorId,
                              const QString& rem)
{
    CheckNumber(count, "数量");
    if (IsZero(count))
        throw StockError(QStringLiteral("数量不能为0!"));
    if (count > 0)
        CheckPrice(unitPrice, "成本");
    CheckDate(date);
    Transaction tx;
    CheckProduct(pdtCode);
    CheckWarehouse(warehouseId);
    const std::optional<PdtCountInfo> row = GetPdtCountRow(pdtCode, styleString, warehouseId);
    const double c = row ? row->PdtCount : 0.0;
    const double p = row ? row->PdtPrice : 0.0;
    const double newCount = Snap(c + count);
    double price = unitPrice;
    double newCost = 0;
    if (count > 0) {
        newCost = WeightedAverage(c, p, count, unitPrice, 0);
    } else {
        // A transfer-out leaves at the exact average, which it therefore does not change.
        price = p;
        newCost = IsZero(newCount) ? 0.0 : p;
    }
    WriteRow(row, pdtCode, styleString, warehouseId, newCount, newCost);
    AddMonthCostByDate(newCount * newCost - RowValue(row), date);
    const qint64 id = AddPdtChange({pdtCode, styleString, count, price, date, operatorId, rem});
    SetStyleStringMap(styleString, styleStringName);
    tx.Commit();
    return id;
}

qint64 PdtStockDao::PdtTransfer(const QString& pdtCode, const QString& styleString, int fromWarehouseId,
                                int toWarehouseId, double count, const QDate& date, int operatorId,
                                const QString& rem)
{
    CheckEntryCount(count);
    CheckDate(date);
    if (fromWarehouseId == toWarehouseId)
        throw StockError(QStringLiteral("调拨仓库不能相同!"));
    Transaction tx;
    CheckProduct(pdtCode);
    CheckWarehouse(fromWarehouseId);
    CheckWarehouse(toWarehouseId);
    const std::optional<PdtCountInfo> source = GetPdtCountRow(pdtCode, styleString, fromWarehouseId);
    if (!source)
        throw StockError(QStringLiteral("调出仓库中没有该商品的库存记录,不能调拨!"));
    const std::optional<PdtCountInfo> target = GetPdtCountRow(pdtCode, styleString, toWarehouseId);
    const double sc = source->PdtCount;
    const double sp = source->PdtPrice;
    const double tc = target ? target->PdtCount : 0.0;
    const double tp = target ? target->PdtPrice : 0.0;
    const double targetCount = Snap(tc + count);
    const double targetCost = target ? WeightedAverage(tc, tp, count, sp, 0) : sp;
    const double sourceCount = Snap(sc - count);
    WriteRow(target, pdtCode, styleString, toWarehouseId, targetCount, targetCost);
    WriteRow(source, pdtCode, styleString, fromWarehouseId, sourceCount, sp);

    // An allocation moves value between rows and leaves the total as it was, except when
    // the target lands exactly on 0 from a different cost: the average rule then empties
    // the row's value, and the month's value follows the stock.
    const double before = RowValue(source) + RowValue(target);
    const double after = sourceCount * sp + targetCount * targetCost;
    const double scale = std::abs(RowValue(source)) + std::abs(RowValue(target)) + std::abs(count * sp) + 1.0;
    if (std::abs(after - before) > 1e-9 * scale)
        AddMonthCostByDate(after - before, date);

    const qint64 id = AddPdtTransfer(
        {pdtCode, styleString, count, sp, QDateTime(date, QTime(0, 0)), fromWarehouseId, toWarehouseId, operatorId, rem});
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
    return dao.InsertRecord(table,
                            {QStringLiteral("PdtCode"), QStringLiteral("PdtStyleString"), QStringLiteral("PdtCount"),
                             QStringLiteral("PdtPrice"), dateColumn, QStringLiteral("OperatorId"), QStringLiteral("Rem")},
                            {Text(code), Text(style), count, price, ToDbDayStart(date), operatorId, Text(rem)});
}
} // namespace

qint64 PdtStockDao::AddPdtLoss(const PdtLossInfo& r)
{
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
// then the totals row. `sign` is "-" for the transfer-out list, which shows its negative
// counts as positive; `filter` keeps the transfers of one direction.
SqlFragment MovementQry(const QString& table, const QString& dateColumn, const QString& sign,
                        const QString& filter, bool warehouses, const QDate& from, const QDate& to)
{
    // Stored dates are 'YYYY-MM-DD HH:MM:SS'; a bare 'YYYY-MM-DD' sorts before every time
    // of its day, so [from, to + 1 day) takes both days whole.
    const QString lo = ToDbDate(from);
    const QString hi = ToDbDate(to.addDays(1));
    const QString range = dateColumn + QStringLiteral(">=? AND ") + dateColumn + QStringLiteral("<?");

    QString sql = QStringLiteral("SELECT a.PdtCode AS PdtCode, b.Pdt_Name AS Pdt_Name, "
                                 "c.PdtStyleStringName AS PdtStyleStringName, ");
    if (warehouses)
        sql += QStringLiteral("e.Name AS FromWarehouseName, f.Name AS ToWarehouseName, ");
    sql += sign + QStringLiteral("a.PdtCount AS PdtCount, a.PdtPrice AS PdtPrice, ") + sign
        + QStringLiteral("a.PdtCount*a.PdtPrice AS PdtAmount, d.UserName AS UserName, a.Rem AS Rem, "
                         "'0' AS IsSum, a.Id AS Id FROM ")
        + table
        + QStringLiteral(" a LEFT JOIN ProductDefine b ON a.PdtCode=b.PdtCode"
                         " LEFT JOIN PdtStyleStringMap c ON a.PdtStyleString=c.PdtStyleString"
                         " LEFT JOIN SysUser d ON a.OperatorId=d.Id");
    if (warehouses)
        sql += QStringLiteral(" LEFT JOIN Warehouse e ON a.FromWarehouseId=e.Id"
                              " LEFT JOIN Warehouse f ON a.ToWarehouseId=f.Id");
    sql += QStringLiteral(" WHERE a.") + range;
    if (!filter.isEmpty())
        sql += QStringLiteral(" AND a.") + filter;

    sql += QStringLiteral(" UNION ALL SELECT '合计', '', '', ");
    if (warehouses)
        sql += QStringLiteral("'', '', ");
    sql += BaseDao::GetNullSafeSum(sign + QStringLiteral("PdtCount")) + QStringLiteral(", 0, ")
        + BaseDao::GetNullSafeSum(sign + QStringLiteral("PdtCount*PdtPrice"))
        + QStringLiteral(", '', '', '1', 0 FROM ") + table + QStringLiteral(" WHERE ") + range;
    if (!filter.isEmpty())
        sql += QStringLiteral(" AND ") + filter;
    // The totals row ends the list by its IsSum mark.
    sql += QStringLiteral(" ORDER BY IsSum, Id DESC");
    return {sql, {lo, hi, lo, hi}};
}

} // namespace

SqlFragment PdtStockDao::GetPdtLossQry(const QDate& from, const QDate& to) const
{
    return MovementQry(QStringLiteral("PdtLoss"), QStringLiteral("LossDate"), QString(), QString(), false, from, to);
}

SqlFragment PdtStockDao::GetPdtImportQry(const QDate& from, const QDate& to) const
{
    return MovementQry(QStringLiteral("PdtChange"), QStringLiteral("ChangeDate"), QString(),
                       QStringLiteral("PdtCount>0"), false, from, to);
}

SqlFragment PdtStockDao::GetPdtExportQry(const QDate& from, const QDate& to) const
{
    return MovementQry(QStringLiteral("PdtChange"), QStringLiteral("ChangeDate"), QStringLiteral("-"),
                       QStringLiteral("PdtCount<0"), false, from, to);
}

SqlFragment PdtStockDao::GetPdtTransferQry(const QDate& from, const QDate& to) const
{
    return MovementQry(QStringLiteral("PdtTransfer"), QStringLiteral("TransferDate"), QString(), QString(), true,
                       from, to);
}

// ---- single entries --------------------------------------------------------------------

namespace {

void CheckEntryMoney(double price, double extraCost, double settled)
{
    CheckPrice(price, "单价");
    CheckNumber(extraCost, "其他费用");
    CheckNumber(settled, "金额");
}

void CheckSupplier(int supplierId)
{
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
    AddMonthCostByDate(MoveRow(pdtCode, styleString, -1, count, price, extraCost).ValueChange, date);
    const double payable = count * price + extraCost - paid;
    if (!IsZero(payable))
        AddShouldIncomeAmount(date.year(), date.month(), -1, supplierId, -payable, SIT_Purchase);
    const qint64 id = AddPdtIncRecord({date, pdtCode, styleString, count, price, extraCost, paid, supplierId,
                                       operatorId, rem});
    SetStyleStringMap(styleString, styleStringName);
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
    const RowMove m = MoveRow(pdtCode, styleString, -1, -count);
    const double p = m.OldCost;
    AddMonthCostByDate(m.ValueChange, date);
    const double receivable = count * price - extraCost - received;
    if (!IsZero(receivable))
        AddShouldIncomeAmount(date.year(), date.month(), -1, supplierId, receivable, SIT_SupplierReturn);
    const double profit = (price - p) * count - extraCost;
    const qint64 id = AddSupplierPdtReturn({date, pdtCode, styleString, count, price, extraCost, profit, received,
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
    const RowMove m = MoveRow(pdtCode, styleString, -1, -count);
    const double p = m.OldCost;
    AddMonthCostByDate(m.ValueChange, date);
    const double receivable = count * price - extraCost - received;
    if (!IsZero(receivable))
        AddShouldIncomeAmount(date.year(), date.month(), clientId, -1, receivable, SIT_Sale);
    const double profit = (price - p) * count - extraCost;
    const qint64 id = AddPdtDecRecord({pdtCode, styleString, count, price, profit, extraCost, received, date,
                                       salespersonId, clientId, clientFromType, rem});
    SetStyleStringMap(styleString, styleStringName);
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
    const RowMove m = MoveRow(pdtCode, styleString, -1, count);
    const double p = m.OldCost;
    AddMonthCostByDate(m.ValueChange, date);
    const double payable = count * price + extraCost - paidBack;
    if (!IsZero(payable))
        AddShouldIncomeAmount(date.year(), date.month(), clientId, -1, -payable, SIT_ClientReturn);
    const double profit = (p - price) * count - extraCost;
    const qint64 id = AddClientPdtReturn({pdtCode, styleString, count, price, profit, extraCost, paidBack, date,
                                          salespersonId, clientId, clientFromType, rem});
    tx.Commit();
    return id;
}

qint64 PdtStockDao::AddPdtIncRecord(const PdtIncRecordInfo& r)
{
    CheckDate(r.IncDate);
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
    CheckNumber(amount, "金额");
    Transaction tx;
    // One row per partner; the type stays that of the movement that created it.
    if (ExecSql(QStringLiteral("UPDATE ShouldIncomeAmount SET ShouldIncomeAmount=ShouldIncomeAmount+?"
                               " WHERE ClientId=? AND SupplierId=?"),
                {amount, clientId, supplierId})
        == 0) {
        InsertRecord(QStringLiteral("ShouldIncomeAmount"),
                     {QStringLiteral("ClientId"), QStringLiteral("SupplierId"), QStringLiteral("ShouldIncomeAmount"),
                      QStringLiteral("ShouldIncomeType")},
                     {clientId, supplierId, amount, type});
    }
    AddShouldIncomeHistory(year, month, clientId, supplierId, amount, type);
    tx.Commit();
}

void PdtStockDao::AddShouldIncomeHistory(int year, int month, int clientId, int supplierId, double amount, int type)
{
    CheckNumber(amount, "金额");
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
    return InsertRecord(QStringLiteral("OtherIncome"),
                        {QStringLiteral("IncomeType"), QStringLiteral("IncomeAmount"), QStringLiteral("IncomeDate"),
                         QStringLiteral("ShopId"), QStringLiteral("ClientId"), QStringLiteral("SupplierId"),
                         QStringLiteral("EmployeeId"), QStringLiteral("OperatorId"), QStringLiteral("Rem")},
                        {incomeType, amount, ToDbDayStart(date.date()), shopId, clientId, supplierId, employeeId,
                         operatorId, Text(rem)});
}

bool PdtStockDao::PdtCodeHasRecords(const QString& pdtCode)
{
    CachedQuery q(Connection,
                  QStringLiteral("SELECT EXISTS (SELECT 1 FROM PdtCount WHERE PdtCode = ?) "
                                 "OR EXISTS (SELECT 1 FROM SellOrderItem WHERE PdtCode = ?) "
                                 "OR EXISTS (SELECT 1 FROM BuyOrderItem WHERE PdtCode = ?) "
                                 "OR EXISTS (SELECT 1 FROM PdtIncRecord WHERE PdtCode = ?) "
                                 "OR EXISTS (SELECT 1 FROM SupplierPdtReturn WHERE PdtCode = ?) "
                                 "OR EXISTS (SELECT 1 FROM PdtDecRecord WHERE PdtCode = ?) "
                                 "OR EXISTS (SELECT 1 FROM ClientPdtReturn WHERE PdtCode = ?)"),
                  {pdtCode, pdtCode, pdtCode, pdtCode, pdtCode, pdtCode, pdtCode});
    return q.next() && q.value(0).toInt() != 0;
}
