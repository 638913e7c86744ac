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
#include "products/PdtStyleDao.h"
#include "sales/MarketOrderFiles.h"
#include "sales/OrderDao.h"
#include "sales/OrderStates.h"

#include <QJsonArray>
#include <QJsonDocument>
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

// A style group met during one run, with its values.
struct CachedGroup {
    StyleInfo group;
    QList<StyleAttrInfo> values;
};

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
    return StopMessage.isEmpty() && Count(PdtOrderImportOutcome::Failed) == 0;
}

QString PdtOrderImportResult::Message() const
{
    if (!StopMessage.isEmpty())
        return StopMessage;
    if (Succeeded())
        return QStringLiteral("导入完成!");
    QStringList lines;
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
    QString refusal;     // set: the rows cannot be used, and why
    QString headerDate;  // the header row's time as stored, and its RecordId: the import
    int headerRecordId = 0; // takes the orders by time, the later stored first
};

// The first pass: the pending rows of each order turned into a sales order in memory.
class OrderBuilder {
public:
    explicit OrderBuilder(PdtOrderDao& dao) : m_dao(dao), m_groups(GetCommonInfo()->GetStyleList()) {}

    // `rows`: every pending row of one order number, RecordId downwards.
    void AddOrder(const QList<PendingRow>& rows)
    {
        int head = -1, previousHead = -1;
        for (int i = 0; i < rows.size() && previousHead < 0; ++i)
            if (!rows[i].row.OrderShowId.isEmpty())
                (head < 0 ? head : previousHead) = i;
        if (head < 0)
            return; // lines without their header row wait for it
        // The header row first, then the other rows downwards; when the order was stored
        // more than once, the rows of the earlier storing are left out.
        QList<const PendingRow*> lines{&rows[head]};
        const int end = previousHead < 0 ? int(rows.size()) : previousHead;
        for (int i = 0; i < end; ++i)
            if (i != head)
                lines << &rows[i];

        const PendingRow& h = rows[head];
        BuiltOrder b;
        SellOrderInfo& o = b.order;
        o.InitOrderId = h.row.OrderId;
        o.NickName = h.row.NickName;
        o.UserName = h.row.UserName;
        o.PostType = h.row.PostType;
        o.RemarkState = h.row.RemarkState;
        o.DetailUrl = h.row.DetailUrl;
        o.ShopId = h.row.ShopId;
        b.headerDate = h.dateText;
        b.headerRecordId = h.row.RecordId;
        b.refusal = Check(h, lines, b);
        if (!b.refusal.isEmpty()) {
            m_orders.append(b);
            return;
        }
        for (const PendingRow* r : lines)
            AddLine(*r, b);
        m_orders.append(b);
    }

    QList<BuiltOrder>& Orders() { return m_orders; }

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
        o.OrderDate = ParseOrderTime(h.dateText);
        if (!o.OrderDate.isValid())
            return QStringLiteral("订单时间“%1”无法识别").arg(h.dateText);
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
            b.order.Items.append(line);
            return;
        }
        line.PdtCode = code;
        if (!MatchStyle(row.StyleStr, line))
            b.status = BuildStatus::StyleMismatch;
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
    bool HasStyles(const QString& code)
    {
        auto it = m_hasStyles.constFind(code);
        if (it == m_hasStyles.constEnd())
            it = m_hasStyles.insert(code, m_dao.PdtHasStyles(code));
        return *it;
    }

    // Fills the line's style strings from the style text; false when it does not match.
    bool MatchStyle(const QString& styleText, SellOrderItemInfo& line)
    {
        QStringList pieces;
        SplitByChar(styleText, QLatin1Char('/'), pieces);
        if (pieces.isEmpty())
            return !HasStyles(line.PdtCode);
        QList<StyleInfo> chosen;
        QStringList valueIds, valueNames;
        bool matched = true;
        for (const QString& piece : pieces) {
            const int colon = int(piece.indexOf(QLatin1Char(':')));
            const QString groupName = colon < 0 ? piece : piece.left(colon);
            QString valueName = colon < 0 ? QString() : piece.mid(colon + 1);
            const int next = int(valueName.indexOf(QLatin1Char(':')));
            if (next >= 0)
                valueName = valueName.left(next);
            const CachedGroup* group = valueName.isEmpty() ? nullptr : FindGroup(groupName);
            const StyleAttrInfo* value = nullptr;
            if (group) {
                for (const StyleAttrInfo& v : group->values)
                    if (v.ItemName == valueName) {
                        value = &v;
                        break;
                    }
            }
            if (!value) {
                matched = false;
                break;
            }
            const int at = FindStyleInsertIndex(chosen, group->group);
            chosen.insert(at, group->group);
            valueIds.insert(at, QString::number(value->Id));
            valueNames.insert(at, value->ItemName);
        }
        line.PdtStyleString = BuildStyleIdValueString(chosen, valueIds);
        line.PdtStyleStringName = PdtOrderDao::JoinStyleNames(valueNames);
        return matched;
    }

    const CachedGroup* FindGroup(const QString& name)
    {
        for (const CachedGroup& g : m_cache)
            if (g.group.StyleName == name)
                return &g;
        for (const StyleInfo& s : m_groups) {
            if (s.StyleName != name)
                continue;
            CachedGroup g;
            g.group.Assign(s);
            PdtStyleDao styles;
            g.values = styles.GetStyleItems(s.Id).value_or(QList<StyleAttrInfo>());
            m_cache.append(g);
            return &m_cache.last();
        }
        return nullptr;
    }

    PdtOrderDao& m_dao;
    const QList<StyleInfo> m_groups;
    QList<CachedGroup> m_cache;
    QHash<QString, QString> m_codes;
    QHash<QString, bool> m_hasStyles;
    QList<BuiltOrder> m_orders;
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

bool SameOrderNumber(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

} // namespace

PdtOrderImportResult PdtOrderDao::ImportPdtOrders(const QStringList& orderIds, std::optional<int> defaultWarehouseId)
{
    PdtOrderImportResult result;
    if (!defaultWarehouseId || *defaultWarehouseId <= 0) {
        result.StopMessage = QStringLiteral("当前用户所属店铺没有设置默认仓库，无法导入订单。请先为店铺设置默认仓库，再导入订单。");
        return result;
    }

    // First pass: the pending rows, order by order (order numbers compare as the column
    // does, without regard to case), on a query of their own.
    SqlFragment select{QStringLiteral("SELECT RecordId, OrderShowId, OrderId, OrderDate, NickName, UserName, State, "
                                      "TotalPrice, PostType, PostFee, RemarkState, ShopId, PdtName, StyleStr, Price, "
                                      "Amount, DetailUrl FROM PdtOrder WHERE ImportFlg = 0"),
                       {}};
    if (!orderIds.isEmpty())
        select += SqlFragment{QStringLiteral(" AND "), {}} + OrderIdIn(QStringLiteral("OrderId"), orderIds);
    select.sql += QStringLiteral(" ORDER BY OrderId, RecordId DESC");
    OrderBuilder builder(*this);
    {
        QList<PendingRow> order;
        QSqlQuery rows = SelectNew(select.sql, select.params);
        while (rows.next()) {
            PendingRow r;
            r.row.RecordId = rows.value(0).toInt();
            r.row.OrderShowId = rows.value(1).toString();
            r.row.OrderId = rows.value(2).toString();
            r.dateText = rows.value(3).toString();
            r.row.NickName = rows.value(4).toString();
            r.row.UserName = rows.value(5).toString();
            r.row.State = rows.value(6).toString();
            r.total = rows.value(7);
            r.row.PostType = rows.value(8).toString();
            r.postFee = rows.value(9);
            r.row.RemarkState = rows.value(10).toString();
            r.row.ShopId = rows.value(11).toInt();
            r.row.PdtName = rows.value(12).toString();
            r.row.StyleStr = rows.value(13).toString();
            r.price = rows.value(14);
            r.amount = rows.value(15);
            r.row.DetailUrl = rows.value(16).toString();
            if (!order.isEmpty() && !SameOrderNumber(order.first().row.OrderId, r.row.OrderId)) {
                builder.AddOrder(order);
                order.clear();
            }
            order << r;
        }
        rows.finish();
        if (!order.isEmpty())
            builder.AddOrder(order);
    }
    QList<BuiltOrder>& built = builder.Orders();
    std::stable_sort(built.begin(), built.end(), [](const BuiltOrder& a, const BuiltOrder& b) {
        return a.headerDate != b.headerDate ? a.headerDate < b.headerDate : a.headerRecordId > b.headerRecordId;
    });

    const ::LoginInfo* login = GetCommonInfo()->GetLoginInfo();
    const int userId = login ? login->UserId : -1;

    // Second pass: one transaction per marketplace order.
    for (BuiltOrder& b : built) {
        PdtOrderImportOutcome outcome;
        outcome.InitOrderId = b.order.InitOrderId;
        try {
            Transaction tx;
            if (!b.refusal.isEmpty()) {
                outcome.status = PdtOrderImportOutcome::Refused;
                outcome.Text = b.refusal;
            } else if (b.status == BuildStatus::NameNotFound) {
                outcome.status = PdtOrderImportOutcome::NameNotFound;
                outcome.Text = kNameNotFound;
            } else if (b.status == BuildStatus::StyleMismatch) {
                outcome.status = PdtOrderImportOutcome::StyleMismatch;
                outcome.Text = kStyleMismatch;
            } else {
                OrderDao orders;
                SellOrderInfo& o = b.order;
                const int target = o.SellState;
                bool moved = true;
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
                } else {
                    SysDao sys;
                    o.OrderId = CreateOrderNo(sys.AddOrderInt(SysDao::SellOrderKind, 1), 1);
                    for (SellOrderItemInfo& line : o.Items)
                        line.OrderId = o.OrderId;
                    SetImportMoney(o, b.marketTotal, SellStateCode::Ordered);
                    o.State = OrderKind::Normal;
                    o.ClientId = -1;
                    o.ClientFromType = 1;
                    o.WarehouseId = *defaultWarehouseId;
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
                }
                outcome.status = moved ? PdtOrderImportOutcome::Imported : PdtOrderImportOutcome::StockShort;
                outcome.Text = moved ? kImported : kStockShort;
            }
            SetImportResult(b.order.InitOrderId, outcome.status == PdtOrderImportOutcome::Imported, outcome.Text);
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
                SetImportResult(b.order.InitOrderId, false, outcome.Text);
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

PdtOrderDao::AddResult PdtOrderDao::AddDownloadedOrders(const QList<MarketFileOrder>& orders, int shopId)
{
    AddResult result;
    const QString listAddress = SysDao().GetOrderDownloadUrl();
    Transaction tx;
    for (const MarketFileOrder& o : orders) {
        // The order as stored: its latest header row, or any row at all.
        struct Stored {
            int recordId = 0;
            QString state, postType;
            double total = 0, postFee = 0;
            int importFlg = 0;
        };
        std::optional<Stored> stored;
        bool anyRow = false;
        {
            CachedQuery q(Connection,
                          QStringLiteral("SELECT RecordId, State, TotalPrice, PostType, PostFee, ImportFlg FROM PdtOrder "
                                         "WHERE OrderId = ? AND OrderShowId <> '' ORDER BY RecordId DESC LIMIT 1"),
                          {K(o.OrderId)});
            if (q.next())
                stored = Stored{q.value(0).toInt(), q.value(1).toString(), q.value(3).toString(),
                                q.value(2).toDouble(), q.value(4).toDouble(), q.value(5).toInt()};
        }
        if (!stored) {
            CachedQuery q(Connection, QStringLiteral("SELECT 1 FROM PdtOrder WHERE OrderId = ? LIMIT 1"), {K(o.OrderId)});
            anyRow = q.next();
        }
        if (stored) {
            const bool same = stored->state == o.State && std::abs(stored->total - o.TotalPrice) < 0.005
                && stored->postType == K(o.PostType) && std::abs(stored->postFee - o.PostFee) < 0.005;
            if (same) {
                ++result.UnchangedOrders;
                continue;
            }
            CachedQuery(Connection,
                        QStringLiteral("UPDATE PdtOrder SET State = ?, TotalPrice = ?, PostType = ?, PostFee = ? "
                                       "WHERE RecordId = ?"),
                        {K(o.State), o.TotalPrice, K(o.PostType), o.PostFee, stored->recordId});
            if (stored->importFlg != 0)
                CachedQuery(Connection,
                            QStringLiteral("UPDATE PdtOrder SET ImportFlg = 0, ImportStr = '' WHERE OrderId = ?"),
                            {K(o.OrderId)});
            ++result.UpdatedOrders;
            continue;
        }
        if (anyRow) { // lines without their header row: nothing to compare, nothing added
            ++result.UnchangedOrders;
            continue;
        }
        const QString date = ToDbDateTime(o.OrderDate);
        const QString detail = DetailPageAddress(listAddress, o.OrderId);
        static const QString insert = QStringLiteral(
            "INSERT INTO PdtOrder (OrderShowId, OrderId, OrderDate, NickName, UserName, State, TotalPrice, PostType, "
            "PostFee, RemarkState, ShopId, PdtName, StyleStr, Price, Amount, SaleId, DetailUrl, ImportFlg, ImportStr) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, -1, ?, 0, '')");
        // The lines from the last to the second, then the header row with the first.
        for (qsizetype i = o.Lines.size() - 1; i >= 0; --i) {
            const MarketFileLine& line = o.Lines[i];
            const bool header = i == 0;
            CachedQuery(Connection, insert,
                        {header ? K(o.OrderId) : QStringLiteral(""), K(o.OrderId), date, K(o.NickName), K(o.UserName),
                         header ? K(o.State) : QStringLiteral(""), header ? o.TotalPrice : 0.0,
                         header ? K(o.PostType) : QStringLiteral(""), header ? o.PostFee : 0.0,
                         header ? K(o.RemarkState) : QStringLiteral(""), shopId, K(line.PdtName), K(line.StyleStr),
                         line.Price, line.Amount, K(detail)});
            ++result.NewRows;
        }
        ++result.NewOrders;
    }
    tx.Commit();
    return result;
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
// The latest header row of its order: no header row of the same order came after it.
const QString kLatestHeader = QStringLiteral(
    " AND NOT EXISTS (SELECT 1 FROM PdtOrder l WHERE l.OrderId = h.OrderId AND l.OrderShowId <> '' "
    "AND l.RecordId > h.RecordId)");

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
    const QStringList key{QStringLiteral("h.ImportFlg = 1 AS Done"), QStringLiteral("h.OrderDate AS HeadDate"),
                          QStringLiteral("h.RecordId AS HeadId"), kListSub + QStringLiteral(" AS Sub")};
    return SqlFragment{QStringLiteral("SELECT ") + (shown + stored + key).join(QStringLiteral(", ")),
                       {QStringLiteral("未同步")}};
}

// The filter's conditions on the latest header rows `h`, after the day range.
SqlFragment HeaderConditions(const PdtOrderListFilter& filter)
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
    f.sql += kLatestHeader;
    return f;
}

// The first stored time of the filter's days and the first one after them (null: open).
QString ListFrom(const PdtOrderListFilter& filter) { return filter.From.isNull() ? QString() : ToDbDayStart(filter.From); }
QString ListTo(const PdtOrderListFilter& filter)
{
    return filter.To.isNull() ? QString() : ToDbDayStart(filter.To.addDays(1));
}

// One part of the list: the orders not imported (done 0) or the imported ones (done 1), by
// time and header row, from the key `after` on (exclusive) up to the key `through`
// (inclusive); either key empty: from the start, to the end. The part's header rows are
// read from their index (IX_PdtOrder_Head) from the key's time on.
SqlFragment ListPart(const PdtOrderListFilter& filter, int done, const QVariantList& after,
                     const QVariantList& through, int limit, const SqlFragment& rowCondition)
{
    SqlFragment f = ListColumns();
    f.sql += QStringLiteral(" FROM PdtOrder h JOIN PdtOrder a ON a.OrderId = h.OrderId "
                            "LEFT JOIN Shop s ON s.Id = a.ShopId LEFT JOIN SysUser u ON u.Id = a.SaleId "
                            "WHERE h.OrderShowId <> '' AND (h.ImportFlg = 1) = %1")
                 .arg(done);
    QString from = ListFrom(filter);
    if (!after.isEmpty() && (from.isNull() || after.at(1).toString() > from))
        from = after.at(1).toString();
    if (!from.isNull())
        f += SqlFragment{QStringLiteral(" AND h.OrderDate >= ?"), {from}};
    const QString to = ListTo(filter);
    if (!to.isNull())
        f += SqlFragment{QStringLiteral(" AND h.OrderDate < ?"), {to}};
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
    f.sql += QStringLiteral(" ORDER BY h.OrderDate, h.RecordId, Sub");
    f += KeyLimit(limit);
    return f;
}

// The list from `after` through `through` (PagedSql::page), with `rowCondition` on its rows.
SqlFragment ListPage(const PdtOrderListFilter& filter, const QVariantList& after, const QVariantList& through,
                     int limit, const SqlFragment& rowCondition)
{
    // The key's first value says in which part it lies.
    const bool notImported = after.isEmpty() || after.at(0).toInt() == 0;
    const bool imported = through.isEmpty() || through.at(0).toInt() != 0;
    const QVariantList none;
    if (!notImported)
        return ListPart(filter, 1, after, through, limit, rowCondition);
    if (!imported)
        return ListPart(filter, 0, after, through, limit, rowCondition);
    // Both parts, each read no further than the page needs, the one not imported first.
    SqlFragment f{QStringLiteral("SELECT * FROM ("), {}};
    f += ListPart(filter, 0, after, none, limit, rowCondition);
    f.sql += QStringLiteral(") UNION ALL SELECT * FROM (");
    f += ListPart(filter, 1, none, through, limit, rowCondition);
    f.sql += QStringLiteral(") ORDER BY Done, HeadDate, HeadId, Sub");
    f += KeyLimit(limit);
    return f;
}

} // namespace

PagedSql PdtOrderDao::GetPdtOrderListPaged(const PdtOrderListFilter& filter) const
{
    PagedSql p;
    p.keyFields = {QStringLiteral("Done"), QStringLiteral("HeadDate"), QStringLiteral("HeadId"), QStringLiteral("Sub")};
    p.page = [filter](const QVariantList& after, const QVariantList& through, int limit) {
        return ListPage(filter, after, through, limit, {});
    };
    p.rows = p.page({}, {}, -1);
    return p;
}

SqlFragment PdtOrderDao::GetPdtOrderListRowsOf(const PdtOrderListFilter& filter, const QList<qint64>& recordIds,
                                               bool allBut) const
{
    QJsonArray ids;
    for (qint64 id : recordIds)
        ids.append(id);
    const SqlFragment rows{QStringLiteral(" AND a.RecordId %1 (SELECT value FROM json_each(?))")
                               .arg(allBut ? QStringLiteral("NOT IN") : QStringLiteral("IN")),
                           {QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact))}};
    return ListPage(filter, {}, {}, -1, rows);
}

SqlFragment PdtOrderDao::CountPdtOrderListSql(const PdtOrderListFilter& filter) const
{
    // The header rows' index serves the count alone (both parts of the list, by time).
    SqlFragment f{QStringLiteral("SELECT COUNT(*), COALESCE(SUM(h.ImportFlg <> 1), 0) FROM PdtOrder h "
                                 "WHERE h.OrderShowId <> '' AND (h.ImportFlg = 1) IN (0, 1)"),
                  {}};
    if (const QString from = ListFrom(filter); !from.isNull())
        f += SqlFragment{QStringLiteral(" AND h.OrderDate >= ?"), {from}};
    if (const QString to = ListTo(filter); !to.isNull())
        f += SqlFragment{QStringLiteral(" AND h.OrderDate < ?"), {to}};
    f += HeaderConditions(filter);
    if (filter.PendingOnly)
        f.sql += QStringLiteral(" AND h.ImportFlg <> 1");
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
    }
    return c;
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
