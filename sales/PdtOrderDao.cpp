// Marketplace orders: the import of PdtOrder rows into sales orders, the writes of item
// name and salesperson, and the queries of the detail and list windows.
#include "sales/PdtOrderDao.h"

#include "core/CommonInfo.h"
#include "core/PreparedStatements.h"
#include "core/DbError.h"
#include "core/SqlFragments.h"
#include "core/SysDao.h"
#include "core/Transaction.h"
#include "core/Utils.h"
#include "partners/ShopDao.h"
#include "partners/WarehouseDao.h"
#include "products/PdtStyleDao.h"
#include "sales/MarketOrderFiles.h"
#include "sales/OrderDao.h"
#include "sales/OrderStates.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

const QString kImported = QStringLiteral("已导入");
const QString kNameNotFound = QStringLiteral("商品名称不存在库中");
const QString kStyleMismatch = QStringLiteral("商品规格和库中不匹配");
const QString kStockShort = QStringLiteral("库存不足");

// How far a marketplace order got in the first pass.
enum class BuildStatus { NameNotFound = 0, StyleMismatch = 1, Matched = 2 };

// "OrderId IN (...)" over a list of order numbers, bound as one JSON array so a list of
// any length is one value; an empty fragment for an empty list.
SqlFragment OrderIdIn(const QString& column, const QStringList& orderIds)
{
    QJsonArray ids;
    for (const QString& id : orderIds)
        ids.append(id);
    return SqlFragment{column + QStringLiteral(" IN (SELECT value FROM json_each(?))"),
                       {QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact))}};
}

QString K(const QString& s) { return s.isNull() ? QStringLiteral("") : s; }

using ProblemGroup = PdtOrderDao::AddResult::ProblemGroup;

// Counts one order (or row) left out under its reason `cause`: `groups` hold at most
// kShownGroups reasons in the order first met, each with its count and its first
// kShownNames names; a reason beyond those is not counted. A new group starts as `first`
// (its cause, first reason and kind).
void CountUnderReason(QList<ProblemGroup>& groups, const ProblemGroup& first, const QString& name)
{
    auto it = std::find_if(groups.begin(), groups.end(), [&](const ProblemGroup& g) { return g.Cause == first.Cause; });
    if (it == groups.end()) {
        if (groups.size() >= PdtOrderDao::AddResult::kShownGroups)
            return;
        groups.append(first);
        it = groups.end() - 1;
        it->Names.clear();
        it->Count = 0;
    }
    ++it->Count;
    if (it->Names.size() < PdtOrderDao::AddResult::kShownNames && !name.isEmpty())
        it->Names << name;
}

// The statements of one order name its rows by number (OrderId, RecordId) and test the
// import flag as well; the flag is written "+ImportFlg" there. Without planner statistics
// (a data file that has never been closed normally) an equality on the flag looks as
// narrow as one on the order number, and SQLite would read the order's rows through the
// flag's index (IX_PdtOrder_Pending): every pending or refused row, for each order. The
// "+" keeps that index out, so the order's own rows are read, with statistics or without.

} // namespace

// ---- Results -----------------------------------------------------------------------------

int PdtOrderImportResult::Count(PdtOrderImportOutcome::Status status) const
{
    int n = 0;
    for (const PdtOrderImportOutcome& o : Orders)
        n += o.status == status ? 1 : 0;
    return n;
}

bool PdtOrderImportResult::Succeeded() const
{
    return StopMessage.isEmpty() && !Cancelled() && Count(PdtOrderImportOutcome::Failed) == 0;
}

QString PdtOrderDao::AddResult::ProblemGroup::Line() const
{
    if (Count == 1)
        return QStringLiteral("· ") + First;
    // In one pass: a "%1" in the reason (an item's title from the files) stays as written.
    return QStringLiteral("· %1（%2%3：%4%5）")
        .arg(Cause, QString::number(Count), Orders ? QStringLiteral("个订单") : QStringLiteral("行"),
             Names.join(QStringLiteral("、")), Count > Names.size() ? QStringLiteral("等") : QString());
}

QString PdtOrderImportResult::Message() const
{
    if (!StopMessage.isEmpty())
        return StopMessage;
    const int left = int(Orders.size()) - Count(PdtOrderImportOutcome::Imported);
    if (Succeeded() && left == 0)
        return QStringLiteral("导入完成!");
    QStringList lines;
    if (Succeeded()) {
        lines << QStringLiteral("导入完成!")
              << QStringLiteral("本次同步%1个订单：%2个已导入销售订单，%3个没有导入，仍在订单列表中等待同步。")
                     .arg(Orders.size())
                     .arg(Count(PdtOrderImportOutcome::Imported))
                     .arg(left)
              << QStringLiteral("订单列表的“同步状态”列写明每个订单没有导入的原因（过滤条件选“只显示库存未同步订单”只列出这些订单），"
                                "改正后再同步即可。没有导入的原因：");
        // One line per outcome: the orders that stayed for the same reason together.
        QList<ProblemGroup> groups;
        for (const PdtOrderImportOutcome& o : Orders)
            if (o.status != PdtOrderImportOutcome::Imported)
                CountUnderReason(groups,
                                 ProblemGroup{o.Text, QStringLiteral("订单%1：%2").arg(o.InitOrderId, o.Text), {}, true, 0},
                                 o.InitOrderId);
        int shown = 0;
        for (const ProblemGroup& g : groups) {
            shown += g.Count;
            lines << g.Line();
        }
        if (left > shown)
            lines << QStringLiteral("……另有%1个订单因其他原因没有导入").arg(left - shown);
        return lines.join(QLatin1Char('\n'));
    }
    if (Cancelled()) {
        lines << QStringLiteral("同步已取消：取消前已处理%1个订单（其中%2个已导入销售订单），其余%3个订单没有处理，"
                                "保持原样，可以再次同步。")
                     .arg(Orders.size())
                     .arg(Count(PdtOrderImportOutcome::Imported))
                     .arg(Left);
        if (Count(PdtOrderImportOutcome::Failed) == 0)
            return lines.first();
    }
    lines << QStringLiteral("导入未全部完成：以下订单因数据库错误未导入，订单保持原样，可稍后重新导入。");
    for (const PdtOrderImportOutcome& o : Orders)
        if (o.status == PdtOrderImportOutcome::Failed)
            lines << QStringLiteral("订单%1：%2").arg(o.InitOrderId, o.Text);
    return lines.join(QLatin1Char('\n'));
}

// ---- States ------------------------------------------------------------------------------

const QStringList& PdtOrderDao::MarketStateTexts()
{
    static const QStringList texts{QStringLiteral("等待买家付款"), QStringLiteral("买家已付款"),
                                   QStringLiteral("卖家已发货"), QStringLiteral("交易成功"), QStringLiteral("交易关闭")};
    return texts;
}

int PdtOrderDao::GetSellStateByText(const QString& text)
{
    static const int codes[] = {SellStateCode::Ordered, SellStateCode::Paid, SellStateCode::Shipped,
                                SellStateCode::Done, SellStateCode::Closed};
    const int i = int(MarketStateTexts().indexOf(text));
    return i >= 0 ? codes[i] : 0;
}

// ---- Steps -------------------------------------------------------------------------------

QString PdtOrderDao::GetPdtCodeByFullName(const QString& name)
{
    // Products only: a category of the tree is no goods to sell.
    const QVariant code = Scalar(QStringLiteral("SELECT PdtCode FROM ProductDefine WHERE Pdt_FullName = ? AND SortFlg = 0 "
                                                "ORDER BY Id LIMIT 1"),
                                 {K(name)});
    return code.isValid() && !code.isNull() ? code.toString() : QStringLiteral("0");
}

bool PdtOrderDao::PdtHasStyles(const QString& pdtCode)
{
    return Scalar(QStringLiteral("SELECT Id FROM PdtStyle WHERE PdtCode = ? LIMIT 1"), {K(pdtCode)}).isValid();
}

QString PdtOrderDao::JoinStyleNames(const QStringList& names)
{
    QStringList parts;
    for (const QString& name : names)
        parts << name.trimmed();
    return parts.join(QLatin1Char('/'));
}

int PdtOrderDao::SetImportResult(const QString& orderId, bool imported, const QString& text)
{
    CachedQuery q(Connection, QStringLiteral("UPDATE PdtOrder SET ImportFlg = ?, ImportStr = ? WHERE OrderId = ?"),
                  {imported ? 1 : 0, K(text), K(orderId)});
    return q.rowsAffected();
}

int PdtOrderDao::SetImportResult(const QList<int>& recordIds, bool imported, const QString& text)
{
    if (recordIds.isEmpty())
        return 0;
    QJsonArray ids;
    for (int id : recordIds)
        ids.append(id);
    CachedQuery q(Connection,
                  QStringLiteral("UPDATE PdtOrder SET ImportFlg = ?, ImportStr = ? "
                                 "WHERE RecordId IN (SELECT value FROM json_each(?)) AND +ImportFlg = 0"),
                  {imported ? 1 : 0, K(text), QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact))});
    return q.rowsAffected();
}

PdtOrder PdtOrderDao::ReadPdtOrder(const QSqlQuery& q)
{
    const QSqlRecord r = q.record();
    return ReadPdtOrder([&](const QString& name) { return r.value(name); });
}

PdtOrder PdtOrderDao::ReadPdtOrder(const std::function<QVariant(const QString& name)>& value)
{
    const auto v = [&](const char* name) { return value(QLatin1String(name)); };
    PdtOrder o;
    o.RecordId = v("RecordId").toInt();
    o.OrderShowId = v("OrderShowId").toString();
    o.OrderId = v("OrderId").toString();
    o.OrderDate = FromDbDateTime(v("OrderDate").toString());
    o.NickName = v("NickName").toString();
    o.UserName = v("UserName").toString();
    o.State = v("State").toString();
    o.TotalPrice = v("TotalPrice").toDouble();
    o.PostType = v("PostType").toString();
    o.PostFee = v("PostFee").toDouble();
    o.RemarkState = v("RemarkState").toString();
    o.ShopId = v("ShopId").toInt();
    o.PdtName = v("PdtName").toString();
    o.StyleStr = v("StyleStr").toString();
    o.Price = v("Price").toDouble();
    o.Amount = v("Amount").toDouble();
    o.SaleId = v("SaleId").toInt();
    o.DetailUrl = v("DetailUrl").toString();
    o.ImportFlg = v("ImportFlg").toInt();
    o.ImportStr = v("ImportStr").toString();
    o.LineState = v("LineState").toString();
    return o;
}

// ---- Import ------------------------------------------------------------------------------

namespace {

// One pending PdtOrder row, with the values the checks read as they are stored.
struct PendingRow {
    PdtOrder row;
    QString dateText;
    QVariant total, postFee, price, amount;
};

struct BuiltOrder {
    SellOrderInfo order;
    double marketTotal = 0;
    BuildStatus status = BuildStatus::Matched;
    QString reason;      // what did not match (the last failing line's)
    QString refusal;     // set: the rows cannot be used, and why
    QStringList closedLines; // item names of the lines the marketplace closed, left out
    QStringList closedCodes; // their product codes ("0": none)
    int warehouseId = -1;
};

// The product's style groups (in the group list's order) with their values.
struct ProductStyles {
    QList<StyleInfo> groups;
    QList<QList<StyleAttrInfo>> values; // per group
};

// The first pass of one order: its pending rows turned into a sales order in memory.
class OrderBuilder {
public:
    explicit OrderBuilder(PdtOrderDao& dao) : m_dao(dao) {}

    // `rows`: every pending row of one order number, RecordId downwards. False when the
    // order has no header row (its lines wait for it).
    bool Build(const QList<PendingRow>& rows, BuiltOrder& b)
    {
        int head = -1, previousHead = -1;
        for (int i = 0; i < rows.size() && previousHead < 0; ++i)
            if (!rows[i].row.OrderShowId.isEmpty())
                (head < 0 ? head : previousHead) = i;
        if (head < 0)
            return false;
        // The header row first, then the other rows downwards; when the order was stored
        // more than once, the rows of the earlier storing are left out.
        QList<const PendingRow*> lines{&rows[head]};
        const int end = previousHead < 0 ? int(rows.size()) : previousHead;
        for (int i = 0; i < end; ++i)
            if (i != head)
                lines << &rows[i];

        const PendingRow& h = rows[head];
        SellOrderInfo& o = b.order;
        o.InitOrderId = h.row.OrderId;
        o.NickName = h.row.NickName;
        o.UserName = h.row.UserName;
        o.PostType = h.row.PostType;
        o.RemarkState = h.row.RemarkState;
        o.DetailUrl = h.row.DetailUrl;
        o.ShopId = h.row.ShopId;
        b.refusal = Check(h, lines, b);
        if (b.refusal.isEmpty())
            b.refusal = ShopWarehouse(h.row.ShopId, &b.warehouseId);
        if (!b.refusal.isEmpty())
            return true;
        const bool closedOrder = o.SellState == SellStateCode::Closed;
        for (const PendingRow* r : lines) {
            if (!closedOrder && r->row.LineState == MarketOrderRules::ClosedState()) {
                // Refunded on the marketplace: no goods and no money of this order.
                b.closedLines << r->row.PdtName;
                b.closedCodes << CodeOf(r->row.PdtName);
                continue;
            }
            AddLine(*r, b);
        }
        if (o.Items.isEmpty())
            b.refusal = QStringLiteral("订单的宝贝都已在网店交易关闭（退款），没有可记入销售订单的宝贝");
        return true;
    }

private:
    // The reason the order's rows cannot be used; empty when they can. Fills the order's
    // state, time and money from the header row.
    static QString Check(const PendingRow& h, const QList<const PendingRow*>& lines, BuiltOrder& b)
    {
        using namespace MarketOrderRules;
        SellOrderInfo& o = b.order;
        o.SellState = PdtOrderDao::GetSellStateByText(KnownState(h.row.State));
        if (o.SellState == 0)
            return QStringLiteral("订单状态“%1”无法识别").arg(h.row.State);
        if (QString r = CheckOrderTime(h.dateText, QStringLiteral("订单时间"), &o.OrderDate); !r.isEmpty())
            return r;
        if (QString r = CheckNumber(h.total, Number::Total, &b.marketTotal); !r.isEmpty())
            return r;
        o.OrderPrice = b.marketTotal;
        if (QString r = CheckNumber(h.postFee, Number::PostFee, &o.PostFee); !r.isEmpty())
            return r;
        for (const PendingRow* line : lines) {
            double v = 0;
            for (const auto& [value, kind] : {std::pair{line->price, Number::Price}, std::pair{line->amount, Number::Amount}})
                if (QString r = CheckNumber(value, kind, &v); !r.isEmpty())
                    return QStringLiteral("宝贝“%1”：%2").arg(line->row.PdtName, r);
        }
        return QString();
    }

    // The default warehouse of the order's shop; the reason when there is none.
    QString ShopWarehouse(int shopId, int* warehouseId)
    {
        auto it = m_warehouses.constFind(shopId);
        if (it == m_warehouses.constEnd()) {
            std::pair<int, QString> w{-1, QString()};
            const std::optional<ShopInfo> shop = ShopDao().GetShopById(shopId);
            if (!shop)
                w.second = QStringLiteral("订单所属的店铺（编号%1）在本系统中不存在").arg(shopId);
            else if (!WarehouseDao().GetWarehouseById(shop->DefaultWarehouse))
                w.second = QStringLiteral("店铺“%1”没有默认仓库，请在店铺设置中为它选择默认仓库").arg(shop->Name);
            else
                w.first = shop->DefaultWarehouse;
            it = m_warehouses.insert(shopId, w);
        }
        *warehouseId = it->first;
        return it->second;
    }

    void AddLine(const PendingRow& r, BuiltOrder& b)
    {
        const PdtOrder& row = r.row;
        SellOrderItemInfo line;
        // Both were checked with the order.
        MarketOrderRules::CheckNumber(r.price, MarketOrderRules::Number::Price, &line.ItemPrice);
        MarketOrderRules::CheckNumber(r.amount, MarketOrderRules::Number::Amount, &line.ItemCount);
        line.Idd = int(b.order.Items.size()) + 1;
        line.SpareId = -1;
        line.Rem = QStringLiteral("");
        line.ItemCost = 0;
        line.ItemProfit = 0;
        line.PdtStyleString = QStringLiteral("");
        line.PdtStyleStringName = QStringLiteral("");
        const QString code = CodeOf(row.PdtName);
        if (code == QStringLiteral("0")) {
            b.status = BuildStatus::NameNotFound;
            b.reason = kNameNotFound + QStringLiteral("：宝贝“%1”").arg(row.PdtName);
            b.order.Items.append(line);
            return;
        }
        line.PdtCode = code;
        if (const QString why = MatchStyle(row.PdtName, row.StyleStr, line); !why.isEmpty()) {
            b.status = BuildStatus::StyleMismatch;
            b.reason = kStyleMismatch + QStringLiteral("：") + why;
        }
        b.order.Items.append(line);
    }

    // The lookups of one run, each asked once.
    QString CodeOf(const QString& name)
    {
        auto it = m_codes.constFind(name);
        if (it == m_codes.constEnd())
            it = m_codes.insert(name, m_dao.GetPdtCodeByFullName(name));
        return *it;
    }
    const ProductStyles& StylesOf(const QString& code)
    {
        auto it = m_styles.constFind(code);
        if (it == m_styles.constEnd()) {
            ProductStyles p;
            PdtStyleDao styles;
            p.groups = styles.GetStyles(code).value_or(QList<StyleInfo>());
            for (const StyleInfo& g : p.groups)
                p.values << ValuesOf(g.Id);
            it = m_styles.insert(code, p);
        }
        return *it;
    }
    QList<StyleAttrInfo> ValuesOf(int groupId)
    {
        auto it = m_values.constFind(groupId);
        if (it == m_values.constEnd())
            it = m_values.insert(groupId, PdtStyleDao().GetStyleItems(groupId).value_or(QList<StyleAttrInfo>()));
        return *it;
    }

    // Fills the line's stock key and style name from the style text, on the product's
    // own style groups: one value of each, in the group list's order (the key every
    // stock row of the product has). The reason when the text does not match.
    QString MatchStyle(const QString& pdtName, const QString& styleText, SellOrderItemInfo& line)
    {
        using namespace MarketOrderRules;
        const ProductStyles& product = StylesOf(line.PdtCode);
        const QList<StylePair> pairs = StylePairs(styleText);
        QStringList groupNames;
        for (const StyleInfo& g : product.groups)
            groupNames << g.StyleName;
        const QString groupsText = groupNames.isEmpty() ? QStringLiteral("商品“%1”没有规格").arg(pdtName)
                                                        : QStringLiteral("商品“%1”的规格组是：%2")
                                                              .arg(pdtName, groupNames.join(QStringLiteral("、")));
        if (pairs.isEmpty() && !product.groups.isEmpty())
            return QStringLiteral("宝贝没有规格（%1）").arg(groupsText);
        QStringList valueIds(product.groups.size()), valueNames(product.groups.size());
        QList<bool> chosen(product.groups.size(), false);
        for (const StylePair& pair : pairs) {
            const QString shown = PairText(pair);
            if (pair.Value.isEmpty())
                return QStringLiteral("规格“%1”没有写出规格值").arg(shown);
            int g = -1;
            for (int i = 0; i < product.groups.size() && g < 0; ++i)
                if (product.groups[i].StyleName.compare(pair.Group, Qt::CaseInsensitive) == 0)
                    g = i;
            if (g < 0)
                return QStringLiteral("规格“%1”在库中不存在（%2）").arg(shown, groupsText);
            if (chosen[g])
                return QStringLiteral("规格“%1”中规格组“%2”出现了不止一次").arg(styleText, product.groups[g].StyleName);
            const StyleAttrInfo* value = nullptr;
            for (const StyleAttrInfo& v : product.values[g])
                if (v.ItemName.trimmed().compare(pair.Value, Qt::CaseInsensitive) == 0) {
                    value = &v;
                    break;
                }
            if (!value)
                return QStringLiteral("规格“%1”在库中不存在（规格组“%2”中没有“%3”）")
                    .arg(shown, product.groups[g].StyleName, pair.Value);
            chosen[g] = true;
            valueIds[g] = QString::number(value->Id);
            valueNames[g] = value->ItemName;
        }
        for (int i = 0; i < product.groups.size(); ++i)
            if (!chosen[i])
                return QStringLiteral("规格“%1”缺少规格组“%2”（%3）").arg(styleText, product.groups[i].StyleName, groupsText);
        line.PdtStyleString = BuildStyleIdValueString(product.groups, valueIds);
        line.PdtStyleStringName = PdtOrderDao::JoinStyleNames(valueNames);
        return QString();
    }

    PdtOrderDao& m_dao;
    QHash<QString, QString> m_codes;
    QHash<QString, ProductStyles> m_styles;
    QHash<int, QList<StyleAttrInfo>> m_values;
    QHash<int, std::pair<int, QString>> m_warehouses; // shop -> warehouse, or why none
};

// The money of an order from its lines and the marketplace total, for state `state`.
void SetImportMoney(SellOrderInfo& o, double marketTotal, int state)
{
    double sum = 0;
    for (const SellOrderItemInfo& line : o.Items)
        sum += line.ItemPrice * line.ItemCount;
    o.Discount = sum - marketTotal;
    o.OrderPrice = sum;
    o.OtherPay = 0;
    o.AllIncome = o.OrderPrice - o.Discount;
    o.PreIncome = 0;
    o.OrderCost = 0;
    o.OrderProfit = 0;
    OrderDao::ApplySellStateIncome(o, state);
}

// Moves a stored order to the marketplace's state through the state operations, so the
// goods follow the state. False when the stock is short.
bool MoveToMarketState(OrderDao& orders, SellOrderInfo& o, int state)
{
    switch (state) {
    case SellStateCode::Shipped:
        return orders.SetSellState90(o);
    case SellStateCode::Done:
        return orders.SetSellState91(o);
    case SellStateCode::Closed:
        return orders.SetSellState92(o);
    default:
        return orders.SetSellStateOther(o, state);
    }
}

// The pending rows of one marketplace order, RecordId downwards.
QList<PendingRow> ReadPendingRows(PdtOrderDao& dao, const QString& orderId)
{
    QList<PendingRow> rows;
    QSqlQuery q = dao.SelectNew(QStringLiteral("SELECT RecordId, OrderShowId, OrderId, OrderDate, NickName, UserName, "
                                               "State, TotalPrice, PostType, PostFee, RemarkState, ShopId, PdtName, "
                                               "StyleStr, Price, Amount, DetailUrl, LineState FROM PdtOrder "
                                               "WHERE OrderId = ? AND +ImportFlg = 0 ORDER BY RecordId DESC"),
                                {orderId});
    while (q.next()) {
        PendingRow r;
        r.row.RecordId = q.value(0).toInt();
        r.row.OrderShowId = q.value(1).toString();
        r.row.OrderId = q.value(2).toString();
        r.dateText = q.value(3).toString();
        r.row.NickName = q.value(4).toString();
        r.row.UserName = q.value(5).toString();
        r.row.State = q.value(6).toString();
        r.total = q.value(7);
        r.row.PostType = q.value(8).toString();
        r.postFee = q.value(9);
        r.row.RemarkState = q.value(10).toString();
        r.row.ShopId = q.value(11).toInt();
        r.row.PdtName = q.value(12).toString();
        r.row.StyleStr = q.value(13).toString();
        r.price = q.value(14);
        r.amount = q.value(15);
        r.row.DetailUrl = q.value(16).toString();
        r.row.LineState = q.value(17).toString();
        rows << r;
    }
    q.finish();
    return rows;
}

// The item names joined for an outcome: “衬衫”、“长裤”.
QString Names(const QStringList& names)
{
    QStringList quoted;
    for (const QString& n : names)
        quoted << QStringLiteral("“%1”").arg(n);
    return quoted.join(QStringLiteral("、"));
}

} // namespace

PdtOrderImportResult PdtOrderDao::ImportPdtOrders(const QStringList& orderIds, std::optional<int>)
{
    return ImportPdtOrders(orderIds, ImportProgress());
}

PdtOrderImportResult PdtOrderDao::ImportPdtOrders(const QStringList& orderIds, const ImportProgress& progress)
{
    PdtOrderImportResult result;

    // The orders to import: each pending order number with the time and RecordId of its
    // latest header row, taken by time, the later stored first. Only the numbers are kept:
    // each order's rows are read again inside its own transaction.
    struct Key {
        QString orderId;
        QString date;
        int recordId = 0;
    };
    QList<Key> keys;
    {
        // All of them: the pending header rows from the list's index of the header rows,
        // which holds them by time (a few tenths of a second for 160,000 of them, so that
        // "取消" is answered soon). The listed ones: their rows by number. The flag's own
        // index is kept out of both (+ImportFlg).
        SqlFragment select{QStringLiteral("SELECT OrderId, OrderDate, RecordId FROM PdtOrder WHERE OrderShowId <> '' "
                                          "AND +ImportFlg = 0"),
                           {}};
        if (orderIds.isEmpty())
            select.sql += QStringLiteral(" AND (ImportFlg = 1) = 0");
        else
            select += SqlFragment{QStringLiteral(" AND "), {}} + OrderIdIn(QStringLiteral("OrderId"), orderIds);
        // The latest header row of each order number (numbers compare as the column does,
        // without regard to case).
        QHash<QString, qsizetype> latest;
        QSqlQuery rows = SelectNew(select.sql, select.params);
        while (rows.next()) {
            const Key key{rows.value(0).toString(), rows.value(1).toString(), rows.value(2).toInt()};
            const QString folded = FoldCodeCase(key.orderId);
            if (const auto it = latest.constFind(folded); it == latest.constEnd()) {
                latest.insert(folded, keys.size());
                keys << key;
            } else if (key.recordId > keys[*it].recordId) {
                keys[*it] = key;
            }
        }
        rows.finish();
    }
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        return a.date != b.date ? a.date < b.date : a.recordId > b.recordId;
    });

    const ::LoginInfo* login = GetCommonInfo()->GetLoginInfo();
    const int userId = login ? login->UserId : -1;
    OrderBuilder builder(*this);

    // One transaction per marketplace order: its rows read, its sales order written and
    // the rows read marked, together.
    for (int k = 0; k < keys.size(); ++k) {
        if (progress && !progress(k, int(keys.size()))) {
            result.Left = int(keys.size()) - k;
            break;
        }
        PdtOrderImportOutcome outcome;
        outcome.InitOrderId = keys[k].orderId;
        QList<int> read;
        try {
            Transaction tx;
            const QList<PendingRow> rows = ReadPendingRows(*this, keys[k].orderId);
            BuiltOrder b;
            if (!builder.Build(rows, b))
                continue; // imported meanwhile, or its header row is gone: nothing to do
            for (const PendingRow& r : rows)
                read << r.row.RecordId;
            outcome.InitOrderId = b.order.InitOrderId;
            if (!b.refusal.isEmpty()) {
                outcome.status = PdtOrderImportOutcome::Refused;
                outcome.Text = b.refusal;
            } else if (b.status == BuildStatus::NameNotFound) {
                outcome.status = PdtOrderImportOutcome::NameNotFound;
                outcome.Text = b.reason;
            } else if (b.status == BuildStatus::StyleMismatch) {
                outcome.status = PdtOrderImportOutcome::StyleMismatch;
                outcome.Text = b.reason;
            } else {
                OrderDao orders;
                SellOrderInfo& o = b.order;
                const int target = o.SellState;
                bool moved = true;
                QString note;
                if (const std::optional<TblIdAndState> found = orders.GetSellOrderByInitOrderId(o.InitOrderId)) {
                    // Imported before: the stored order, its lines and its warehouse.
                    std::optional<SellOrderInfo> stored = orders.GetSellOrder(found->Id);
                    if (!stored)
                        throw DbError(QStringLiteral("销售订单\"%1\"已不存在。").arg(found->OrderId));
                    if (stored->SellState == SellStateCode::Ordered) {
                        SetImportMoney(*stored, b.marketTotal, SellStateCode::Ordered);
                        orders.UpdateSellOrderIncome(*stored);
                    }
                    if (stored->SellState != target)
                        moved = MoveToMarketState(orders, *stored, target);
                    outcome.SellOrderId = stored->OrderId;
                    // A line the marketplace closed since the sales order was made is
                    // still in it: the seller takes it back there.
                    QStringList still;
                    for (int i = 0; i < b.closedLines.size(); ++i)
                        for (const SellOrderItemInfo& line : stored->Items)
                            if (line.PdtCode == b.closedCodes[i]) {
                                still << b.closedLines[i];
                                break;
                            }
                    if (!still.isEmpty())
                        note = QStringLiteral("；注意：宝贝%1已在网店交易关闭（退款），销售订单%2中仍有此宝贝，"
                                              "请在销售订单管理中为它办理退货")
                                   .arg(Names(still), stored->OrderId);
                } else {
                    SysDao sys;
                    o.OrderId = CreateOrderNo(sys.AddOrderInt(SysDao::SellOrderKind, 1), 1);
                    for (SellOrderItemInfo& line : o.Items)
                        line.OrderId = o.OrderId;
                    SetImportMoney(o, b.marketTotal, SellStateCode::Ordered);
                    o.State = OrderKind::Normal;
                    o.ClientId = -1;
                    o.ClientFromType = 1;
                    o.WarehouseId = b.warehouseId;
                    o.ChargeId = userId;
                    o.OperatorId = userId;
                    o.SellState = SellStateCode::Ordered;
                    // Stored and moved to the marketplace's state in one step; when the
                    // goods are short it waits in 88.
                    if (!orders.SaveSellOrder(o, target)) {
                        moved = false;
                        orders.SaveSellOrder(o, SellStateCode::Ordered);
                    }
                    outcome.SellOrderId = o.OrderId;
                    if (!b.closedLines.isEmpty())
                        note = QStringLiteral("（网店已交易关闭的宝贝%1未记入）").arg(Names(b.closedLines));
                }
                outcome.status = moved ? PdtOrderImportOutcome::Imported : PdtOrderImportOutcome::StockShort;
                outcome.Text = (moved ? kImported : kStockShort) + note;
            }
            SetImportResult(read, outcome.status == PdtOrderImportOutcome::Imported, outcome.Text);
            tx.Commit();
        } catch (const DbError& e) {
            outcome.status = PdtOrderImportOutcome::Failed;
            outcome.Text = e.Message();
            outcome.SellOrderId.clear();
        } catch (const AppError& e) {
            // The stock rules refused a move: the order is rolled back and keeps the reason.
            outcome.status = PdtOrderImportOutcome::Refused;
            outcome.Text = QStringLiteral("出库失败：") + e.UserText();
            outcome.SellOrderId.clear();
            try {
                Transaction tx;
                SetImportResult(read, false, outcome.Text);
                tx.Commit();
            } catch (const DbError& e2) {
                outcome.status = PdtOrderImportOutcome::Failed;
                outcome.Text = e2.Message();
            }
        }
        result.Orders.append(outcome);
    }
    return result;
}

// ---- Downloaded files --------------------------------------------------------------------

QString PdtOrderDao::DetailPageAddress(const QString& orderListAddress, const QString& orderId)
{
    const QUrl list(orderListAddress.trimmed());
    const QString scheme = list.scheme().toLower();
    if (!list.isValid() || list.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QString();
    QUrl detail;
    detail.setScheme(scheme);
    detail.setHost(list.host());
    detail.setPort(list.port());
    detail.setPath(QStringLiteral("/trade/detail/trade_item_detail.htm"));
    detail.setQuery(QStringLiteral("bizOrderId=") + QString::fromLatin1(QUrl::toPercentEncoding(orderId)));
    return detail.toString(QUrl::FullyEncoded);
}

namespace {

const QString kRefusedPrefix = QStringLiteral("不能导入：");

// Stores what the reading of a pair of files hands on, inside the caller's transaction.
class MarketStore {
public:
    MarketStore(QSqlDatabase& db, int chosenShopId, PdtOrderDao::AddResult& result)
        : m_db(db), m_result(result), m_chosen(chosenShopId), m_listAddress(SysDao().GetOrderDownloadUrl())
    {
        // Every detail page address is this one with the order's number after it.
        m_detailBase = PdtOrderDao::DetailPageAddress(m_listAddress, QString());
        CachedQuery q(m_db, QStringLiteral("SELECT Id, Name, ShortName, WebUrl FROM Shop ORDER BY Id"), {});
        while (q.next())
            m_shops << Shop{q.value(0).toInt(), q.value(1).toString().trimmed(), q.value(2).toString().trimmed(),
                            q.value(3).toString()};
    }

    void Order(const MarketFileOrder& o)
    {
        ++m_result.FileOrders;
        int shopId = m_chosen;
        if (const QString why = ShopOf(o, &shopId); !why.isEmpty()) {
            Refuse(&o, o.OrderId, why, QString(), QString(), shopId);
            return;
        }
        Store(o, shopId);
    }

    void Problem(const MarketFileProblem& p)
    {
        if (p.HasOrder)
            ++m_result.FileOrders;
        int shopId = m_chosen;
        if (p.HasOrder)
            ShopOf(p.Order, &shopId); // the shop the file names (0 when the program has none)
        Refuse(p.HasOrder ? &p.Order : nullptr, p.OrderId, p.Reason, p.Cause, p.Place, shopId);
    }

private:
    struct Shop {
        int id;
        QString name, shortName, webUrl;
    };

    // The shop the order goes to: the one the file names, which must be the chosen one.
    // The reason when it cannot go; `shopId` is then the named shop (0 when unknown).
    QString ShopOf(const MarketFileOrder& o, int* shopId) const
    {
        const QString named = o.Shop.trimmed();
        *shopId = m_chosen;
        if (named.isEmpty())
            return QString();
        const Shop* found = nullptr;
        for (const auto& match : {&Shop::name, &Shop::shortName})
            for (const Shop& s : m_shops)
                if (!found && (s.*match).compare(named, Qt::CaseInsensitive) == 0)
                    found = &s;
        const bool number = named.size() >= 4 && std::all_of(named.begin(), named.end(), [](QChar c) { return c.isDigit(); });
        if (!found && number) {
            // A shop id: the number in the shop's address on the marketplace.
            const QRegularExpression inAddress(QStringLiteral("(?<!\\d)%1(?!\\d)").arg(named));
            for (const Shop& s : m_shops)
                if (!found && inAddress.match(s.webUrl).hasMatch())
                    found = &s;
        }
        if (!found) {
            *shopId = 0;
            if (number)
                return QStringLiteral("订单文件只写了店铺Id“%1”，本系统中没有“店铺网址”含有这个数字的店铺。请在“系统设置”的"
                                      "“店铺设置”中把这个店铺的“店铺网址”填为它在网店的地址（地址中含有店铺Id %1），"
                                      "再导入这两个文件")
                    .arg(named);
            return QStringLiteral("订单文件中的店铺“%1”在本系统中不存在。请先在“系统设置”的“店铺设置”中添加这个店铺"
                                  "（店铺名称或简称与网店的店铺名称相同），再导入这两个文件")
                .arg(named);
        }
        *shopId = found->id;
        if (found->id != m_chosen) {
            // The box shows the shops by their short names.
            QString chosen;
            for (const Shop& s : m_shops)
                if (s.id == m_chosen)
                    chosen = s.shortName;
            return QStringLiteral("订单属于店铺“%1”，导入时选择的店铺是“%2”。请在“此订单页隶属店铺”中选择“%3”，"
                                  "再导入这两个文件")
                .arg(found->name, chosen, found->shortName);
        }
        return QString();
    }

    void Day(const QDateTime& t)
    {
        if (!t.isValid())
            return; // an order refused for its time has no day (it is kept without one)
        const QDate d = t.date();
        if (m_result.FirstDay.isNull() || d < m_result.FirstDay)
            m_result.FirstDay = d;
        if (m_result.LastDay.isNull() || d > m_result.LastDay)
            m_result.LastDay = d;
    }

    // The rows of one order, as they are stored: header row first, then its lines in
    // file order (the rows of its latest storing).
    struct StoredRow {
        int recordId = 0;
        bool header = false;
        QString state, postType, lineState, importStr;
        double total = 0, postFee = 0;
        int importFlg = 0;
    };
    // The order's rows as stored: `usable` those of its latest storing (header row first,
    // then its lines in file order; rows without any header row: one of them, as a line),
    // `refused` the rows of a refusal kept (header row first).
    void StoredRows(const QString& orderId, QList<StoredRow>* usable, QList<StoredRow>* refused)
    {
        CachedQuery q(m_db,
                      QStringLiteral("SELECT RecordId, OrderShowId, State, TotalPrice, PostType, PostFee, LineState, "
                                     "ImportFlg, ImportStr FROM PdtOrder WHERE OrderId = ? ORDER BY RecordId DESC"),
                      {K(orderId)});
        bool inOrder = false, loose = false, done = false;
        while (q.next()) {
            StoredRow r;
            r.recordId = q.value(0).toInt();
            r.header = !q.value(1).toString().isEmpty();
            r.state = q.value(2).toString();
            r.total = q.value(3).toDouble();
            r.postType = q.value(4).toString();
            r.postFee = q.value(5).toDouble();
            r.lineState = q.value(6).toString();
            r.importFlg = q.value(7).toInt();
            r.importStr = q.value(8).toString();
            if (r.importFlg == 2) {
                if (r.header)
                    refused->prepend(r);
                else
                    refused->append(r);
                continue;
            }
            if (done)
                continue;
            if (r.header && inOrder) {
                done = true; // an earlier storing of the same order
            } else if (r.header) {
                inOrder = true;
                usable->clear();
                usable->append(r);
            } else if (inOrder) {
                usable->append(r);
            } else if (!loose) {
                loose = true;
                usable->append(r);
            }
        }
    }

    void Insert(const MarketFileOrder& o, int shopId, int importFlg, const QString& importStr)
    {
        // An order refused for its time is kept without one (an empty text), not as an order
        // of the day it was read.
        const QString date = o.OrderDate.isValid() ? ToDbDateTime(o.OrderDate)
                             : importFlg == 2      ? QString(QLatin1String(""))
                                                   : ToDbDateTime(QDateTime::currentDateTime());
        const QString detail = m_detailBase.isEmpty()
                                   ? QString()
                                   : m_detailBase + QString::fromLatin1(QUrl::toPercentEncoding(o.OrderId));
        static const QString insert = QStringLiteral(
            "INSERT INTO PdtOrder (OrderShowId, OrderId, OrderDate, NickName, UserName, State, TotalPrice, PostType, "
            "PostFee, RemarkState, ShopId, PdtName, StyleStr, Price, Amount, SaleId, DetailUrl, ImportFlg, ImportStr, "
            "LineState) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, -1, ?, ?, ?, ?)");
        QList<MarketFileLine> lines = o.Lines;
        if (lines.isEmpty())
            lines << MarketFileLine{}; // a refused order without items: its header row alone
        // The lines from the last to the second, then the header row with the first.
        for (qsizetype i = lines.size() - 1; i >= 0; --i) {
            const MarketFileLine& line = lines[i];
            const bool header = i == 0;
            CachedQuery(m_db, insert,
                        {header ? K(o.OrderId) : QStringLiteral(""), K(o.OrderId), date, K(o.NickName), K(o.UserName),
                         header ? K(o.State) : QStringLiteral(""), header ? o.TotalPrice : 0.0,
                         header ? K(o.PostType) : QStringLiteral(""), header ? o.PostFee : 0.0,
                         header ? K(o.RemarkState) : QStringLiteral(""), shopId, K(line.PdtName), K(line.StyleStr),
                         line.Price, line.Amount, K(detail), importFlg, K(importStr), K(line.State)});
            if (importFlg != 2)
                ++m_result.NewRows;
        }
    }

    // A usable order: stored once; a later download changes its state, money, delivery
    // and the refunds of its lines.
    void Store(const MarketFileOrder& o, int shopId)
    {
        Day(o.OrderDate);
        QList<StoredRow> stored, refusedBefore;
        StoredRows(o.OrderId, &stored, &refusedBefore);
        // A refusal kept from an earlier reading gives way to the order itself.
        if (!refusedBefore.isEmpty())
            CachedQuery(m_db, QStringLiteral("DELETE FROM PdtOrder WHERE OrderId = ? AND +ImportFlg = 2"), {K(o.OrderId)});
        if (!stored.isEmpty() && !stored.first().header) {
            ++m_result.UnchangedOrders; // lines without their header row: nothing to compare, nothing added
            return;
        }
        if (stored.isEmpty()) {
            Insert(o, shopId, 0, QString());
            ++m_result.NewOrders;
            return;
        }
        const StoredRow& head = stored.first();
        bool changed = !(head.state == o.State && std::abs(head.total - o.TotalPrice) < 0.005
                         && head.postType == K(o.PostType) && std::abs(head.postFee - o.PostFee) < 0.005);
        // The lines the marketplace closed since: by position, as stored.
        QList<std::pair<int, QString>> lineStates;
        if (stored.size() == o.Lines.size()) {
            for (int i = 0; i < o.Lines.size(); ++i) {
                const MarketFileLine& line = o.Lines[i];
                const bool wasClosed = stored[i].lineState == MarketOrderRules::ClosedState();
                if (!line.State.isEmpty() && line.Closed() != wasClosed)
                    lineStates << std::pair{stored[i].recordId, line.State};
            }
        }
        if (!changed && lineStates.isEmpty()) {
            ++m_result.UnchangedOrders;
            return;
        }
        CachedQuery(m_db,
                    QStringLiteral("UPDATE PdtOrder SET State = ?, TotalPrice = ?, PostType = ?, PostFee = ? "
                                   "WHERE RecordId = ?"),
                    {K(o.State), o.TotalPrice, K(o.PostType), o.PostFee, head.recordId});
        for (const auto& [recordId, state] : lineStates)
            CachedQuery(m_db, QStringLiteral("UPDATE PdtOrder SET LineState = ? WHERE RecordId = ?"), {state, recordId});
        if (head.importFlg != 0)
            CachedQuery(m_db, QStringLiteral("UPDATE PdtOrder SET ImportFlg = 0, ImportStr = '' WHERE OrderId = ? AND +ImportFlg = 1"),
                        {K(o.OrderId)});
        ++m_result.UpdatedOrders;
    }

    // A refused order (or a row of none): kept in the list with its reason, unless the
    // order is stored usable already.
    // `cause`: the reason without its place or order number (empty: the reason); `place`:
    // where in the files it was found (empty: nowhere in particular).
    void Refuse(const MarketFileOrder* o, const QString& orderId, const QString& reason, const QString& cause,
                const QString& place, int shopId)
    {
        ++m_result.Problems;
        // A reason that does not say where it was found (the shop's) names its order.
        const bool located = reason.startsWith(QStringLiteral("订单文件第")) || reason.startsWith(QStringLiteral("宝贝明细文件第"));
        const QString named = located || orderId.isEmpty() ? reason : QStringLiteral("订单%1：").arg(orderId) + reason;
        if (m_result.FirstProblems.size() < PdtOrderDao::AddResult::kShownProblems)
            m_result.FirstProblems << named;
        CountUnderReason(m_result.Groups, ProblemGroup{cause.isEmpty() ? reason : cause, named, {}, !orderId.isEmpty(), 0},
                         orderId.isEmpty() ? place : orderId);
        if (!o || orderId.isEmpty())
            return;
        if (m_refused.contains(orderId))
            return; // refused once in this reading (a number a spreadsheet changed may stand for many)
        m_refused.insert(orderId);
        ++m_result.RefusedOrders;
        Day(o->OrderDate);
        QList<StoredRow> stored, before;
        StoredRows(orderId, &stored, &before);
        if (!stored.isEmpty()) {
            ++m_result.RefusedKept;
            return; // the order is in the list as read before
        }
        const QString text = kRefusedPrefix + reason;
        if (!before.isEmpty() && before.first().importStr == text)
            return; // refused for the same reason before
        if (!before.isEmpty())
            CachedQuery(m_db, QStringLiteral("DELETE FROM PdtOrder WHERE OrderId = ? AND +ImportFlg = 2"), {K(orderId)});
        Insert(*o, shopId, 2, text);
    }

    QSqlDatabase& m_db;
    PdtOrderDao::AddResult& m_result;
    int m_chosen;
    QString m_listAddress, m_detailBase;
    QList<Shop> m_shops;
    QSet<QString> m_refused;
};

} // namespace

PdtOrderDao::AddResult PdtOrderDao::AddDownloadedOrders(const QList<MarketFileOrder>& orders, int shopId)
{
    AddResult result;
    Transaction tx;
    MarketStore store(Connection, shopId, result);
    for (const MarketFileOrder& o : orders)
        store.Order(o);
    tx.Commit();
    return result;
}

void PdtOrderDao::AddRefusedOrders(const QList<MarketFileProblem>& problems, int shopId, AddResult* result)
{
    Transaction tx;
    MarketStore store(Connection, shopId, *result);
    for (const MarketFileProblem& p : problems)
        store.Problem(p);
    tx.Commit();
}

PdtOrderDao::FilesResult PdtOrderDao::StoreMarketFiles(const QString& pathA, const QString& pathB, int shopId,
                                                       const std::function<bool(qint64, qint64)>& progress)
{
    FilesResult result;
    Transaction tx;
    MarketStore store(Connection, shopId, result);
    MarketOrderFiles::Handlers handlers;
    handlers.Order = [&](const MarketFileOrder& o) { store.Order(o); };
    handlers.Problem = [&](const MarketFileProblem& p) { store.Problem(p); };
    handlers.Progress = progress;
    QString refusal;
    switch (MarketOrderFiles::ReadPair(pathA, pathB, handlers, &refusal)) {
    case MarketOrderFiles::ReadEnd::Done:
        tx.Commit();
        return result;
    case MarketOrderFiles::ReadEnd::Refused: {
        FilesResult refused;
        refused.Refusal = refusal;
        return refused; // nothing stored
    }
    case MarketOrderFiles::ReadEnd::Stopped:
        break;
    }
    FilesResult cancelled;
    cancelled.Cancelled = true;
    return cancelled; // nothing stored
}

// ---- Item name and salesperson -----------------------------------------------------------

int PdtOrderDao::UpdatePdtOrderPdtName(const QString& name, int recordId)
{
    return ExecSql(QStringLiteral("UPDATE PdtOrder SET PdtName = ? WHERE RecordId = ?"), {K(name), recordId});
}

int PdtOrderDao::UpdatePdtOrderSaleId(int saleId, const QString& orderId)
{
    return ExecSql(QStringLiteral("UPDATE PdtOrder SET SaleId = ? WHERE OrderId = ?"), {saleId, K(orderId)});
}

namespace {
// Writes `items` kBatchPart at a time through `write` (one part each), each part in a
// transaction of its own; `progress` after each part, with none open.
template <class Item>
int WriteInParts(const QList<Item>& items, const std::function<void(const QList<Item>&)>& write,
                 const PdtOrderDao::BatchProgress& progress)
{
    const int total = int(items.size());
    int done = 0;
    while (done < total) {
        const QList<Item> part = items.mid(done, PdtOrderDao::kBatchPart);
        {
            Transaction tx;
            write(part);
            tx.Commit();
        }
        done += int(part.size());
        if (progress && !progress(done, total))
            break;
    }
    return done;
}
} // namespace

int PdtOrderDao::SetPdtOrderNames(const QString& name, const QList<int>& recordIds, const BatchProgress& progress)
{
    return WriteInParts<int>(
        recordIds,
        [&](const QList<int>& part) {
            QJsonArray ids;
            for (int id : part)
                ids.append(id);
            ExecSql(QStringLiteral("UPDATE PdtOrder SET PdtName = ? WHERE RecordId IN (SELECT value FROM json_each(?))"),
                    {K(name), QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact))});
        },
        progress);
}

int PdtOrderDao::SetPdtOrderSaleIds(int saleId, const QStringList& orderIds, const BatchProgress& progress)
{
    return WriteInParts<QString>(
        orderIds,
        [&](const QList<QString>& part) {
            const SqlFragment in = OrderIdIn(QStringLiteral("OrderId"), part);
            ExecSql(QStringLiteral("UPDATE PdtOrder SET SaleId = ? WHERE ") + in.sql, QVariantList{saleId} + in.params);
        },
        progress);
}

// ---- Queries -----------------------------------------------------------------------------

SqlFragment PdtOrderDao::GetPdtOrderPrintQry(const QString& orderId, const QStringList& orderIds) const
{
    const auto condition = [&](const QString& column) {
        return orderIds.isEmpty() ? SqlFragment{column + QStringLiteral(" = ?"), {K(orderId)}}
                                  : OrderIdIn(column, orderIds);
    };
    SqlFragment f{QStringLiteral("SELECT (SELECT COUNT(*) + 1 FROM PdtOrder c WHERE c.RecordId > b.RecordId AND "), {}};
    f += condition(QStringLiteral("c.OrderId"));
    f += SqlFragment{QStringLiteral(") AS Id, ")
                         + SqlConcat({SqlIfNull(QStringLiteral("b.PdtName"), QStringLiteral("''")), QStringLiteral("'  '"),
                                      SqlIfNull(QStringLiteral("b.StyleStr"), QStringLiteral("''"))})
                         + QStringLiteral(" AS PdtName, b.Price, b.Amount, b.Price * b.Amount AS PA, b.PostFee, "
                                          "b.TotalPrice FROM PdtOrder AS b WHERE "),
                     {}};
    f += condition(QStringLiteral("b.OrderId"));
    f.sql += QStringLiteral(" ORDER BY Id");
    return f;
}

double PdtOrderDao::GetPdtOrderPrintTotal(const QString& orderId, const QStringList& orderIds)
{
    SqlFragment f{QStringLiteral("SELECT ") + SqlNullSafeSum(QStringLiteral("Price * Amount")) + QStringLiteral(" FROM PdtOrder WHERE "), {}};
    f += orderIds.isEmpty() ? SqlFragment{QStringLiteral("OrderId = ?"), {K(orderId)}} : OrderIdIn(QStringLiteral("OrderId"), orderIds);
    return Scalar(f.sql, f.params, 0.0).toDouble();
}

namespace {

// Where a row stands in its order on the list: the latest header row first, then the
// others by RecordId downwards.
const QString kListSub = QStringLiteral("CASE WHEN a.RecordId = h.RecordId THEN -9223372036854775807 ELSE -a.RecordId END");
// A header row of the same order came after the header row `head` (an alias).
QString LaterHeader(const QString& head)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM PdtOrder l WHERE l.OrderId = %1.OrderId AND l.OrderShowId <> '' "
                          "AND l.RecordId > %1.RecordId)")
        .arg(head);
}
// The latest header row of its order: no header row of the same order came after it.
const QString kLatestHeader = QStringLiteral(" AND NOT ") + LaterHeader(QStringLiteral("h"));

// The row's key in the list (GetPdtOrderListPaged).
QStringList ListKey()
{
    return {QStringLiteral("h.ImportFlg = 1 AS Done"), QStringLiteral("h.OrderDate AS HeadDate"),
            QStringLiteral("h.RecordId AS HeadId"), kListSub + QStringLiteral(" AS Sub")};
}

// The columns of the list's rows that the actions over ticked rows read
// (ReadPdtOrderListRowsOf): RecordId, OrderId, PdtName, SaleId, then the key.
SqlFragment TickColumns()
{
    return {QStringLiteral("SELECT a.RecordId, a.OrderId, a.PdtName, a.SaleId, ") + ListKey().join(QStringLiteral(", ")),
            {}};
}

// The list's columns (GetPdtOrderListPaged) over the rows `a` of the order whose latest
// header row is `h`.
SqlFragment ListColumns()
{
    const QString head = QStringLiteral("COALESCE(a.OrderShowId, '') <> ''");
    const auto onHead = [&](const QString& expr, const QString& name) {
        return QStringLiteral("CASE WHEN %1 THEN %2 ELSE '' END AS %3").arg(head, expr, name);
    };
    const QStringList shown{
        QStringLiteral("'' AS Tick"),
        QStringLiteral("a.PdtName"),
        onHead(SqlConcat({SqlIfNull(QStringLiteral("a.NickName"), QStringLiteral("''")), QStringLiteral("' '"),
                          SqlIfNull(QStringLiteral("a.UserName"), QStringLiteral("''"))}),
               QStringLiteral("Buyer")),
        QStringLiteral("a.StyleStr"),
        onHead(QStringLiteral("a.TotalPrice"), QStringLiteral("Total")),
        onHead(SqlConcat({SqlIfNull(QStringLiteral("a.PostType"), QStringLiteral("''")), QStringLiteral("' '"),
                          SqlNumberText(QStringLiteral("a.PostFee"))}),
               QStringLiteral("Post")),
        QStringLiteral("a.Price"),
        QStringLiteral("a.Amount"),
        SqlIfNull(QStringLiteral("u.UserName"), QStringLiteral("''")) + QStringLiteral(" AS SaleName"),
        SqlIfNull(QStringLiteral("a.OrderShowId"), QStringLiteral("''")) + QStringLiteral(" AS Marker"),
        QStringLiteral("a.RecordId"),
        QStringLiteral("a.OrderId"),
        QStringLiteral("a.DetailUrl"),
        onHead(QStringLiteral("a.OrderDate"), QStringLiteral("ShownDate")),
        QStringLiteral("a.ShopId"),
        onHead(SqlIfNull(QStringLiteral("s.Name"), QStringLiteral("''")), QStringLiteral("ShopName")),
        onHead(SqlIfNull(QStringLiteral("a.State"), QStringLiteral("''")), QStringLiteral("ShownState")),
        // A row never tried says so; a reason stays as the import wrote it.
        onHead(QStringLiteral("CASE WHEN a.ImportFlg <> 1 AND COALESCE(a.ImportStr, '') = '' THEN ? "
                              "ELSE COALESCE(a.ImportStr, '') END"),
               QStringLiteral("Outcome")),
    };
    const QStringList stored{QStringLiteral("a.OrderShowId"), QStringLiteral("a.OrderDate"), QStringLiteral("a.NickName"),
                             QStringLiteral("a.UserName"),    QStringLiteral("a.State"),     QStringLiteral("a.TotalPrice"),
                             QStringLiteral("a.PostType"),    QStringLiteral("a.PostFee"),   QStringLiteral("a.RemarkState"),
                             QStringLiteral("a.SaleId"),      QStringLiteral("a.ImportFlg"), QStringLiteral("a.ImportStr")};
    return SqlFragment{QStringLiteral("SELECT ") + (shown + stored + ListKey()).join(QStringLiteral(", ")),
                       {QStringLiteral("未同步")}};
}

// The filter's conditions on the header rows `h`, after the day range (whether a row is
// its order's latest header row left aside).
SqlFragment HeaderFilters(const PdtOrderListFilter& filter)
{
    SqlFragment f;
    if (filter.SaleId != -1)
        f += SqlFragment{QStringLiteral(" AND h.SaleId = ?"), {filter.SaleId}};
    if (filter.ShopId != -1)
        f += SqlFragment{QStringLiteral(" AND h.ShopId = ?"), {filter.ShopId}};
    const QStringList& states = PdtOrderDao::MarketStateTexts();
    const QString closed = states.at(4), unpaid = states.at(0);
    switch (filter.StateChoice) {
    case 1: case 2: case 3: case 4: case 5:
        f += SqlFragment{QStringLiteral(" AND h.State = ?"), {states.at(filter.StateChoice - 1)}};
        break;
    case 6:
        f += SqlFragment{QStringLiteral(" AND COALESCE(h.State, '') <> ?"), {closed}};
        break;
    case 7:
        f += SqlFragment{QStringLiteral(" AND COALESCE(h.State, '') <> ?"), {unpaid}};
        break;
    case 8:
        f += SqlFragment{QStringLiteral(" AND COALESCE(h.State, '') NOT IN (?, ?)"), {closed, unpaid}};
        break;
    default:
        break;
    }
    return f;
}

// The filter's conditions on the latest header rows `h`, after the day range.
SqlFragment HeaderConditions(const PdtOrderListFilter& filter)
{
    SqlFragment f = HeaderFilters(filter);
    f.sql += kLatestHeader;
    return f;
}

// The first stored time of the filter's days and the first one after them (null: open).
QString ListFrom(const PdtOrderListFilter& filter) { return filter.From.isNull() ? QString() : ToDbDayStart(filter.From); }
QString ListTo(const PdtOrderListFilter& filter)
{
    return filter.To.isNull() ? QString() : ToDbDayStart(filter.To.addDays(1));
}

// Which rows of a part of the list a statement reads: all of them by the filter's days, or
// (a not imported part under a first day) the orders without a time or those of the days.
enum class Days { Filter, Undated, Dated };

// One section of a part of the list (ListPart), by time and header row, from the key
// `after` on (exclusive) up to the key `through` (inclusive). The section's header rows are
// read from their index (IX_PdtOrder_Head) from the key's time on.
SqlFragment ListSection(const PdtOrderListFilter& filter, int done, Days days, const PagedSql::Reach& read,
                        const SqlFragment& rowCondition, bool ticks)
{
    const QVariantList& after = read.after;
    const QVariantList& through = read.through;
    SqlFragment f = read.keysOnly ? SqlFragment{QStringLiteral("SELECT ") + ListKey().join(QStringLiteral(", ")), {}}
                    : ticks      ? TickColumns()
                                 : ListColumns();
    f.sql += QStringLiteral(" FROM PdtOrder h JOIN PdtOrder a ON a.OrderId = h.OrderId "
                            "LEFT JOIN Shop s ON s.Id = a.ShopId LEFT JOIN SysUser u ON u.Id = a.SaleId "
                            "WHERE h.OrderShowId <> '' AND (h.ImportFlg = 1) = %1")
                 .arg(done);
    if (days == Days::Undated) {
        f.sql += QStringLiteral(" AND h.OrderDate = ''");
    } else {
        QString from = ListFrom(filter);
        if (!after.isEmpty() && (from.isNull() || after.at(1).toString() > from))
            from = after.at(1).toString();
        if (!from.isNull())
            f += SqlFragment{QStringLiteral(" AND h.OrderDate >= ?"), {from}};
        const QString to = ListTo(filter);
        if (!to.isNull())
            f += SqlFragment{QStringLiteral(" AND h.OrderDate < ?"), {to}};
    }
    if (!after.isEmpty())
        f += SqlFragment{QStringLiteral(" AND (h.OrderDate > ? OR h.RecordId >= ?) AND NOT (h.RecordId = ? AND %1 <= ?)")
                             .arg(kListSub),
                         {after.at(1), after.at(2), after.at(2), after.at(3)}};
    if (!through.isEmpty())
        f += SqlFragment{QStringLiteral(" AND h.OrderDate <= ? AND (h.OrderDate < ? OR h.RecordId <= ?) "
                                        "AND NOT (h.RecordId = ? AND %1 > ?)")
                             .arg(kListSub),
                         {through.at(1), through.at(1), through.at(2), through.at(2), through.at(3)}};
    f += HeaderConditions(filter);
    if (filter.PendingOnly)
        f.sql += QStringLiteral(" AND a.ImportFlg <> 1");
    f += rowCondition;
    f.sql += read.backwards ? QStringLiteral(" ORDER BY h.OrderDate DESC, h.RecordId DESC, Sub DESC")
                            : QStringLiteral(" ORDER BY h.OrderDate, h.RecordId, Sub");
    f += KeyLimit(read.limit, read.offset);
    return f;
}

// One part of the list: the orders not imported (done 0) or the imported ones (done 1), by
// time and header row, from the key `after` on (exclusive) up to the key `through`
// (inclusive); either key empty: from the start, to the end; backwards from `through`
// (PagedSql::Reach). An order refused for a time that could not be used is kept without
// one: it has no day to be left out by, so the orders not imported list it first whatever
// the filter's days are.
SqlFragment ListPart(const PdtOrderListFilter& filter, int done, const PagedSql::Reach& read,
                     const SqlFragment& rowCondition, bool ticks)
{
    if (done != 0 || filter.From.isNull())
        return ListSection(filter, done, Days::Filter, read, rowCondition, ticks); // an empty time comes first anyway
    // The orders without a time come before every other (an empty text before any time).
    const bool undated = read.after.isEmpty() || read.after.at(1).toString().isEmpty();
    const bool dated = read.through.isEmpty() || !read.through.at(1).toString().isEmpty();
    if (!dated)
        return ListSection(filter, done, Days::Undated, read, rowCondition, ticks);
    if (!undated)
        return ListSection(filter, done, Days::Dated, read, rowCondition, ticks);
    // Both, each read no further than the page needs (the rows skipped included), the
    // orders without a time first (backwards: last).
    PagedSql::Reach section = read;
    section.offset = 0;
    section.limit = read.limit < 0 ? -1 : read.limit + read.offset;
    SqlFragment f{QStringLiteral("SELECT * FROM ("), {}};
    f += ListSection(filter, done, read.backwards ? Days::Dated : Days::Undated, section, rowCondition, ticks);
    f.sql += QStringLiteral(") UNION ALL SELECT * FROM (");
    f += ListSection(filter, done, read.backwards ? Days::Undated : Days::Dated, section, rowCondition, ticks);
    f.sql += read.backwards ? QStringLiteral(") ORDER BY HeadDate DESC, HeadId DESC, Sub DESC")
                            : QStringLiteral(") ORDER BY HeadDate, HeadId, Sub");
    f += KeyLimit(read.limit, read.offset);
    return f;
}

// The list from `after` through `through` (PagedSql::Reach), with `rowCondition` on its rows.
SqlFragment ListPage(const PdtOrderListFilter& filter, const PagedSql::Reach& read, const SqlFragment& rowCondition,
                     bool ticks = false)
{
    // The key's first value says in which part it lies.
    const bool notImported = read.after.isEmpty() || read.after.at(0).toInt() == 0;
    const bool imported = read.through.isEmpty() || read.through.at(0).toInt() != 0;
    if (!notImported)
        return ListPart(filter, 1, read, rowCondition, ticks);
    if (!imported)
        return ListPart(filter, 0, read, rowCondition, ticks);
    // Both parts, each read no further than the page needs (the rows skipped included), the
    // one not imported first (backwards: last).
    PagedSql::Reach part = read;
    part.offset = 0;
    part.limit = read.limit < 0 ? -1 : read.limit + read.offset;
    PagedSql::Reach notDone = part, done = part;
    notDone.through.clear();
    done.after.clear();
    SqlFragment f{QStringLiteral("SELECT * FROM ("), {}};
    f += ListPart(filter, read.backwards ? 1 : 0, read.backwards ? done : notDone, rowCondition, ticks);
    f.sql += QStringLiteral(") UNION ALL SELECT * FROM (");
    f += ListPart(filter, read.backwards ? 0 : 1, read.backwards ? notDone : done, rowCondition, ticks);
    f.sql += read.backwards ? QStringLiteral(") ORDER BY Done DESC, HeadDate DESC, HeadId DESC, Sub DESC")
                            : QStringLiteral(") ORDER BY Done, HeadDate, HeadId, Sub");
    f += KeyLimit(read.limit, read.offset);
    return f;
}

// A forward read of the list (PagedSql::page).
PagedSql::Reach Forward(const QVariantList& after, int limit)
{
    PagedSql::Reach r;
    r.after = after;
    r.limit = limit;
    return r;
}

// The condition on the list's rows `a` that keeps those whose RecordId is one of
// `recordIds` (with `allBut`: is none of them).
SqlFragment TickedRows(const QList<qint64>& recordIds, bool allBut)
{
    QJsonArray ids;
    for (qint64 id : recordIds)
        ids.append(id);
    return SqlFragment{QStringLiteral(" AND a.RecordId %1 (SELECT value FROM json_each(?))")
                           .arg(allBut ? QStringLiteral("NOT IN") : QStringLiteral("IN")),
                       {QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact))}};
}

} // namespace

PagedSql PdtOrderDao::GetPdtOrderListPaged(const PdtOrderListFilter& filter) const
{
    PagedSql p;
    p.keyFields = {QStringLiteral("Done"), QStringLiteral("HeadDate"), QStringLiteral("HeadId"), QStringLiteral("Sub")};
    p.SetReach([filter](const PagedSql::Reach& read) { return ListPage(filter, read, {}); });
    p.rows = p.page({}, {}, -1);
    return p;
}

SqlFragment PdtOrderDao::GetPdtOrderListRowsOf(const PdtOrderListFilter& filter, const QList<qint64>& recordIds,
                                               bool allBut) const
{
    return ListPage(filter, Forward({}, -1), TickedRows(recordIds, allBut));
}

bool PdtOrderDao::ReadPdtOrderListRowsOf(const PdtOrderListFilter& filter, const QList<qint64>& recordIds, bool allBut,
                                         const std::function<void(const ListedRow&)>& fn,
                                         const std::function<bool(int done)>& between)
{
    if (recordIds.isEmpty() && !allBut)
        return true;
    const SqlFragment rows = TickedRows(recordIds, allBut);
    QVariantList after;
    int done = 0;
    for (;;) {
        if (done > 0 && between && !between(done))
            return false;
        // The page is read whole and its statement ended before its rows are handed on.
        const SqlFragment page = ListPage(filter, Forward(after, kRowsPart), rows, true);
        QList<ListedRow> read;
        {
            QSqlQuery q = SelectNew(page.sql, page.params);
            while (q.next()) {
                read << ListedRow{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(),
                                  q.value(3).isNull() ? -1 : q.value(3).toInt()};
                if (read.size() == kRowsPart)
                    after = {q.value(4), q.value(5), q.value(6), q.value(7)};
            }
            if (q.lastError().isValid())
                ThrowDbError(q, q.lastQuery());
        }
        for (const ListedRow& r : read)
            fn(r);
        done += int(read.size());
        if (read.size() < kRowsPart)
            return true;
    }
}

SqlFragment PdtOrderDao::CountPdtOrderListSql(const PdtOrderListFilter& filter) const
{
    // The header rows' index serves the counts of orders (both parts of the list, by time).
    // Each order's rows are counted in one visit to the order number's index, which also
    // tells whether a row came after the header row (usually none: the header row is
    // stored last); only then is the order looked up again for a later header row.
    const QString heads = QStringLiteral("SELECT h.ImportFlg, h.OrderId, h.RecordId, "
                                         "(SELECT %1 * 2 + (MAX(a.RecordId) > h.RecordId) FROM PdtOrder a "
                                         "WHERE a.OrderId = h.OrderId) AS Visit "
                                         "FROM PdtOrder h WHERE h.OrderShowId <> '' AND (h.ImportFlg = 1) ")
                              .arg(filter.PendingOnly ? QStringLiteral("SUM(a.ImportFlg <> 1)") : QStringLiteral("COUNT(*)"));
    SqlFragment f{QStringLiteral("SELECT COUNT(*), COALESCE(SUM(ImportFlg <> 1), 0), COALESCE(SUM(Visit >> 1), 0) FROM (") +
                      heads + QStringLiteral("IN (0, 1)"),
                  {}};
    const QString from = ListFrom(filter);
    if (!from.isNull())
        f += SqlFragment{QStringLiteral(" AND h.OrderDate >= ?"), {from}};
    if (const QString to = ListTo(filter); !to.isNull())
        f += SqlFragment{QStringLiteral(" AND h.OrderDate < ?"), {to}};
    f += HeaderFilters(filter);
    if (filter.PendingOnly)
        f.sql += QStringLiteral(" AND h.ImportFlg <> 1");
    if (!from.isNull()) {
        // The orders not imported without a time are listed whatever the days (ListPart).
        f.sql += QStringLiteral(" UNION ALL ") + heads + QStringLiteral("= 0 AND h.OrderDate = ''");
        f += HeaderFilters(filter);
    }
    // LIMIT -1 keeps the inner select whole (not merged into the sums): each order's visit
    // is made once.
    f.sql += QStringLiteral(" LIMIT -1) AS Heads WHERE (Visit & 1 = 0 OR NOT ") + LaterHeader(QStringLiteral("Heads")) +
             QStringLiteral(")");
    return f;
}

PdtOrderDao::ListCount PdtOrderDao::CountPdtOrderList(const PdtOrderListFilter& filter)
{
    const SqlFragment f = CountPdtOrderListSql(filter);
    QSqlQuery q = SelectNew(f.sql, f.params);
    ListCount c;
    if (q.next()) {
        c.Orders = q.value(0).toInt();
        c.Pending = q.value(1).toInt();
        c.Rows = q.value(2).toLongLong();
    }
    return c;
}

PdtOrderDao::ListCount PdtOrderDao::CountAside::Take()
{
    const QList<QVariantList> rows = m_read.Rows();
    ListCount c;
    if (!rows.isEmpty() && rows.first().size() >= 3) {
        c.Orders = rows.first().at(0).toInt();
        c.Pending = rows.first().at(1).toInt();
        c.Rows = rows.first().at(2).toLongLong();
    }
    return c;
}

std::unique_ptr<PdtOrderDao::CountAside> PdtOrderDao::StartCountPdtOrderList(const PdtOrderListFilter& filter) const
{
    return std::make_unique<CountAside>(CountPdtOrderListSql(filter));
}

QList<PdtOrder> PdtOrderDao::GetPdtOrderRows(const QString& orderId)
{
    QList<PdtOrder> rows;
    QSqlQuery& q = Select(QStringLiteral("SELECT * FROM PdtOrder WHERE OrderId = ? ORDER BY RecordId DESC"), {K(orderId)});
    while (q.next())
        rows << ReadPdtOrder(q);
    q.finish();
    return rows;
}

std::optional<WebOrderInfo> PdtOrderDao::GetWebOrder(const QString& orderId)
{
    QSqlQuery& q = Select(QStringLiteral("SELECT * FROM PdtOrder WHERE OrderId = ? AND OrderShowId <> '' "
                                         "ORDER BY RecordId DESC LIMIT 1"),
                          {K(orderId)});
    std::optional<WebOrderInfo> order;
    if (q.next()) {
        const PdtOrder row = ReadPdtOrder(q);
        order.emplace();
        order->OrderId = row.OrderId;
        order->OrderDate = row.OrderDate;
        order->BuyerText1 = row.NickName;
        order->BuyerText2 = row.UserName;
        order->TotalPrice = row.TotalPrice;
        order->PostType = row.PostType;
        order->PostFee = row.PostFee;
        order->DetailUrl = row.DetailUrl;
        order->ShopId = row.ShopId;
    }
    q.finish();
    return order;
}
