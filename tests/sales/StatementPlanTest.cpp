// The plans of the statements the program runs often. SQLite plans from the statistics
// in sqlite_stat1, which the program writes only at its close: the shipped file, a
// seller's first day and every session after the program was not closed have none, and
// the planner then guesses - an equality on a flag (ImportFlg, State, WarehouseId) looks
// as narrow to it as one on an order number. Each statement that a piece of the program's
// everyday work runs is planned twice, on the file without statistics and with those of
// a five-year shop, and must be planned alike (what the statistics add is speed, never
// another way to the rows); no plan may read a table that grows with the years in full,
// and a statement that names a marketplace order reads its rows by number, never by the
// import flag.
#include "core/BaseDao.h"
#include "core/CommonInfo.h"
#include "core/DBMgr.h"
#include "core/PagedSql.h"
#include "core/SysRecords.h"
#include "finance/StatisticsDao.h"
#include "products/PdtCountQryDao.h"
#include "sales/MarketFileSupport.h"
#include "sales/OrderDao.h"
#include "sales/OrderTestSupport.h"
#include "sales/PdtOrderDao.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstring>
#include <functional>

namespace {

// sqlite_stat1 of a five-year shop's data file as the program's close leaves it (each
// index analysed from a bounded sample): 250,000 sales orders with 540,000 lines,
// 164,000 downloaded marketplace orders in 330,000 rows, 4,500 purchases, 20,000 products
// with two style groups, 200,000 stock rows and 5,000 clients.
struct StatRow {
    const char* table;
    const char* index; // null: the table's own row count
    const char* stat;
};
const StatRow kFiveYearStatistics[] = {
    {"AdminUser", "UX_AdminUser_UserName", "1 1"},
    {"AllStyle", "IX_AllStyle_ItemName", "6 1"},
    {"AllStyle", "UX_AllStyle_GroupItem", "6 3 1"},
    {"AuthGroup", "UX_AuthGroup_Name", "1 1"},
    {"BuyOrderItem", "IX_BuyOrderItem_OrderId", "9126 6 1"},
    {"BuyOrderItem", "IX_BuyOrderItem_PdtCode", "5504 1 1"},
    {"BuyOrders", "IX_BuyOrders_BuyState", "5005 101 2"},
    {"BuyOrders", "IX_BuyOrders_OrderDate", "4416 3"},
    {"BuyOrders", "IX_BuyOrders_ShopId", "4983 401"},
    {"BuyOrders", "IX_BuyOrders_SupplierId", "4610 201"},
    {"BuyOrders", "IX_BuyOrders_WarehouseId", "4983 401"},
    {"BuyOrders", "UX_BuyOrders_OrderId", "4440 1"},
    {"ClientInfo", "IX_ClientInfo_ClientName", "5400 1"},
    {"Codes", "IX_Codes_Code", "92 7 1"},
    {"EmployeeInfo", "IX_EmployeeInfo_Shop", "6 2"},
    {"LoginUser", "IX_LoginUser_UserId", "1 1"},
    {"LoginUser", "UX_LoginUser_LoginName", "1 1"},
    {"MonthInc", nullptr, "12"},
    {"OtherIncome", "IX_OtherIncome_EmployeeId", "1636 109"},
    {"OtherIncome", "IX_OtherIncome_IncomeDate", "1794 2"},
    {"OtherIncome", "IX_OtherIncome_IncomeType", "1768 201"},
    {"OtherIncome", "IX_OtherIncome_ShopId", "1812 401"},
    {"PdtCost", "UX_PdtCost_YearMonth", "61 11 1"},
    {"PdtCount", "IX_PdtCount_PdtStyleString", "150975 201"},
    {"PdtCount", "IX_PdtCount_WarehouseId", "107399 401"},
    {"PdtCount", "UX_PdtCount_Key", "196980 7 2 1"},
    {"PdtLoss", "IX_PdtLoss_LossDate", "552 1"},
    {"PdtLoss", "IX_PdtLoss_PdtCode", "323 17"},
    {"PdtOrder", "IX_PdtOrder_Head", "61600 401 1 1 1 1 1 1 1"},
    {"PdtOrder", "IX_PdtOrder_OrderId", "333270 2"},
    {"PdtOrder", "IX_PdtOrder_Pending", "299520 401 2 1"},
    {"PdtStyle", "IX_PdtStyle_StyleId", "44064 401"},
    {"PdtStyle", "UX_PdtStyle_PdtStyle", "39200 2 1"},
    {"PdtStyleStringMap", "sqlite_autoindex_PdtStyleStringMap_1", "2 1"},
    {"ProductDefine", "IX_ProductDefine_BarCode", "32964 2"},
    {"ProductDefine", "IX_ProductDefine_FullName", "19200 1"},
    {"ProductDefine", "IX_ProductDefine_Parent", "29406 58 2"},
    {"ProductDefine", "UX_ProductDefine_PdtCode", "21170 1"},
    {"ProductDefine", "UX_ProductDefine_QryCode", "23800 1"},
    {"SellOrderItem", "IX_SellOrderItem_OrderId", "538650 3 1 1"},
    {"SellOrderItem", "IX_SellOrderItem_PdtCode", "127428 24 13"},
    {"SellOrderText_config", "SellOrderText_config", "1 1"},
    {"SellOrderText_data", nullptr, "7012"},
    {"SellOrderText_docsize", nullptr, "250075"},
    {"SellOrderText_idx", "SellOrderText_idx", "3848 401 1"},
    {"SellOrders", "IX_SellOrders_ChargeId", "235840 401 1"},
    {"SellOrders", "IX_SellOrders_ChargeSold", "291042 401 401 401 1 1 1 1"},
    {"SellOrders", "IX_SellOrders_ClientId", "239112 81"},
    {"SellOrders", "IX_SellOrders_IncomeDay", "237888 401 15 1 1 1 1 1"},
    {"SellOrders", "IX_SellOrders_InitOrderId", "253272 1"},
    {"SellOrders", "IX_SellOrders_List", "228690 401 15 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1"},
    {"SellOrders", "IX_SellOrders_OrderDate", "253920 1"},
    {"SellOrders", "IX_SellOrders_ReceivableDay", "114912 401 15 1 1 1 1 1"},
    {"SellOrders", "IX_SellOrders_ShopId", "231030 401"},
    {"SellOrders", "IX_SellOrders_State", "253344 401 401 1"},
    {"SellOrders", "IX_SellOrders_WarehouseId", "231030 401"},
    {"SellOrders", "UX_SellOrders_OrderId", "248085 1"},
    {"Shop", "IX_Shop_DefaultWarehouse", "3 1"},
    {"StyleDefine", nullptr, "2"},
    {"StyleDefine", "UX_StyleDefine_ActiveName", "2 1"},
    {"SupplierInfo", "IX_SupplierInfo_SupplierName", "19 1"},
    {"SysSetting", "sqlite_autoindex_SysSetting_1", "20 1"},
    {"SysUser", "IX_SysUser_Group", "4 4 1"},
    {"Warehouse", nullptr, "3"},
};

// The tables that grow with the years (or with the catalogue): none may be read in full.
const QStringList kGrowingTables{
    QStringLiteral("PdtOrder"),     QStringLiteral("SellOrders"),  QStringLiteral("SellOrderItem"),
    QStringLiteral("BuyOrders"),    QStringLiteral("BuyOrderItem"), QStringLiteral("PdtCount"),
    QStringLiteral("ProductDefine"), QStringLiteral("PdtStyle"),    QStringLiteral("ClientInfo"),
    QStringLiteral("OtherIncome"),  QStringLiteral("PdtIncRecord"), QStringLiteral("PdtDecRecord"),
    QStringLiteral("SupplierPdtReturn"), QStringLiteral("ClientPdtReturn"), QStringLiteral("PdtLoss")};

sqlite3* Db() { return DBMgr::HandleOf(GetDBMgr()->GetConnection()); }

void Exec(const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(Db(), sql, nullptr, nullptr, &error) != SQLITE_OK) {
        ADD_FAILURE() << sql << ": " << (error ? error : "");
        sqlite3_free(error);
    }
}

// The data file as a first session meets it: no statistics at all.
void WithoutStatistics() { Exec("DROP TABLE IF EXISTS sqlite_stat1"); }

// The statistics of the five-year shop in the data file.
void WithFiveYearStatistics()
{
    Exec("ANALYZE sqlite_schema"); // makes sqlite_stat1 when there is none
    Exec("DELETE FROM sqlite_stat1");
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(Db(), "INSERT INTO sqlite_stat1 (tbl, idx, stat) VALUES (?, ?, ?)", -1, &st, nullptr),
              SQLITE_OK);
    for (const StatRow& r : kFiveYearStatistics) {
        sqlite3_bind_text(st, 1, r.table, -1, SQLITE_STATIC);
        if (r.index)
            sqlite3_bind_text(st, 2, r.index, -1, SQLITE_STATIC);
        else
            sqlite3_bind_null(st, 2);
        sqlite3_bind_text(st, 3, r.stat, -1, SQLITE_STATIC);
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE) << sqlite3_errmsg(Db());
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
}

// The plans SQLite makes for the statements in a session that opens `file` now (with the
// statistics the file holds), one line per step ("SEARCH PdtOrder USING ...").
QList<QStringList> PlansOf(const QString& file, const QStringList& statements)
{
    QList<QStringList> plans;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << file.toStdString();
        sqlite3_close(db);
        return plans;
    }
    for (const QString& sql : statements) {
        QStringList lines;
        sqlite3_stmt* st = nullptr;
        const QByteArray text = (QStringLiteral("EXPLAIN QUERY PLAN ") + sql).toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), -1, &st, nullptr) != SQLITE_OK)
            ADD_FAILURE() << "cannot plan " << sql.toStdString() << ": " << sqlite3_errmsg(db);
        while (st && sqlite3_step(st) == SQLITE_ROW)
            lines << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
        sqlite3_finalize(st);
        plans << lines;
    }
    sqlite3_close(db);
    return plans;
}

// The statements `work` runs on the program's connection with the values they ran with
// (SQLite plans a LIKE with the pattern bound), each text once, in the order first run
// (the statements of triggers left out: they run inside the statement that fires them).
QStringList StatementsRunBy(const std::function<void()>& work)
{
    QStringList run;
    sqlite3_trace_v2(
        Db(), SQLITE_TRACE_STMT,
        [](unsigned, void* ctx, void* statement, void* text) {
            if (text && std::strncmp(static_cast<const char*>(text), "--", 2) == 0)
                return 0;
            char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
            if (!sql)
                return 0;
            auto* list = static_cast<QStringList*>(ctx);
            const QString s = QString::fromUtf8(sql).simplified();
            sqlite3_free(sql);
            static const QRegularExpression reads(QStringLiteral("^(SELECT|INSERT|UPDATE|DELETE|WITH|REPLACE)\\b"),
                                                  QRegularExpression::CaseInsensitiveOption);
            if (reads.match(s).hasMatch() && !list->contains(s))
                list->append(s);
            return 0;
        },
        &run);
    work();
    sqlite3_trace_v2(Db(), 0, nullptr, nullptr);
    return run;
}

// The table each name of the statement's FROM parts stands for ("PdtOrder h" -> h).
QMap<QString, QString> TablesByName(const QString& sql)
{
    QMap<QString, QString> names;
    for (const QString& t : kGrowingTables) {
        names.insert(t, t);
        const QRegularExpression alias(QStringLiteral("\\b%1\\s+(?:AS\\s+)?([A-Za-z_]\\w*)").arg(t),
                                       QRegularExpression::CaseInsensitiveOption);
        for (auto it = alias.globalMatch(sql); it.hasNext();) {
            const QString a = it.next().captured(1);
            static const QStringList words{QStringLiteral("WHERE"), QStringLiteral("JOIN"), QStringLiteral("LEFT"),
                                           QStringLiteral("ON"), QStringLiteral("SET"), QStringLiteral("GROUP"),
                                           QStringLiteral("ORDER"), QStringLiteral("UNION"), QStringLiteral("LIMIT"),
                                           QStringLiteral("INDEXED"), QStringLiteral("VALUES"), QStringLiteral("INNER")};
            if (!words.contains(a.toUpper()))
                names.insert(a, t);
        }
    }
    return names;
}

// How a plan of `sql` reaches the growing tables: the index each of their steps reads
// (the order of a join and how the small tables are read may follow the statistics).
QStringList OnGrowingTables(const QString& sql, const QStringList& plan)
{
    const QMap<QString, QString> tables = TablesByName(sql);
    static const QRegularExpression step(QStringLiteral("^(?:SCAN|SEARCH) (\\w+)( USING .*?)?(?: \\(.*\\))?( LEFT-JOIN)?$"));
    QStringList steps;
    for (const QString& line : plan)
        if (const QRegularExpressionMatch m = step.match(line); m.hasMatch() && tables.contains(m.captured(1)))
            steps << m.captured(1) + m.captured(2);
    steps.sort();
    return steps;
}

// What is wrong with a plan line of `sql`; empty when nothing.
QString Fault(const QString& sql, const QString& line)
{
    const QMap<QString, QString> tables = TablesByName(sql);
    static const QRegularExpression step(QStringLiteral("^(SCAN|SEARCH) (\\w+)"));
    const QRegularExpressionMatch m = step.match(line);
    if (!m.hasMatch() || !tables.contains(m.captured(2)))
        return QString();
    const QString table = tables.value(m.captured(2));
    if (m.captured(1) == QLatin1String("SCAN"))
        return QStringLiteral("reads all of %1").arg(table);
    // A statement that names a marketplace order (by number or by its rows' RecordIds)
    // never reads the rows through the import flag's index: that would be every pending
    // or refused row, for each order.
    static const QRegularExpression namesOrder(
        QStringLiteral("\\b(OrderId\\s*=\\s*['\\d]|OrderId IN \\(SELECT value FROM json_each|RecordId\\s*=\\s*\\d|"
                       "RecordId IN \\(SELECT value FROM json_each)"));
    if (line.contains(QLatin1String("IX_PdtOrder_Pending")) && namesOrder.match(sql).hasMatch())
        return QStringLiteral("reads the pending marketplace rows for one order");
    return QString();
}

std::string Text(const QStringList& lines) { return lines.join(QStringLiteral("\n    ")).toStdString(); }

// The reads of a list shown whole (PagedSqlModel) where the grid jumps: Ctrl+End (the end
// read backwards), the scroll bar dragged far from any page read (the key at a place
// counted from either side, over the key columns alone), the rows from that key, and the
// rows before a page read already (backwards up to its key).
void ReadWhereTheGridJumps(const PagedSql& list)
{
    ASSERT_TRUE(list.Reachable());
    BaseDao dao;
    QVariantList first;
    {
        const SqlFragment f = list.Page({}, 1);
        QSqlQuery q = dao.SelectNew(f.sql, f.params);
        ASSERT_TRUE(q.next()) << "the list has rows";
        for (const QString& field : list.keyFields)
            first << q.value(field);
    }
    PagedSql::Reach end;
    end.backwards = true;
    end.limit = 257;
    PagedSql::Reach keyAhead;
    keyAhead.after = first;
    keyAhead.keysOnly = true;
    keyAhead.limit = 1;
    keyAhead.offset = 1000;
    PagedSql::Reach keyBehind = keyAhead;
    keyBehind.after.clear();
    keyBehind.backwards = true;
    PagedSql::Reach from;
    from.after = first;
    from.limit = 256;
    PagedSql::Reach before;
    before.through = first;
    before.backwards = true;
    before.limit = 257;
    for (const PagedSql::Reach& r : {end, keyAhead, keyBehind, from, before}) {
        const SqlFragment f = list.reach(r);
        dao.SelectNew(f.sql, f.params);
    }
}
// A statement as the failure messages show it (the start of a long one).
std::string Shown(const QString& sql) { return (sql.size() > 600 ? sql.left(600) + QStringLiteral(" ...") : sql).toStdString(); }

class StatementPlanTest : public OrderTest {
protected:
    void SetUp() override
    {
        OrderTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        FreeCommonInfo();
        LoginInfo login;
        login.UserId = 1;
        login.UserName = QStringLiteral("管理员");
        GetCommonInfo()->SetLoginInfo(login);
        // Goods the work below sells and buys: 衬衫 and 长裤, in stock in warehouse 1.
        AddProduct(QStringLiteral("A"), QStringLiteral("衬衫"));
        AddProduct(QStringLiteral("B"), QStringLiteral("长裤"));
        SetStock(QStringLiteral("A"), QString(), 1, 100, 10);
        SetStock(QStringLiteral("B"), QString(), 1, 100, 20);
        SyncMonthCost();
        BaseDao().ExecSql(QStringLiteral("INSERT INTO Shop (Id, Name, ShortName, DefaultWarehouse) "
                                         "VALUES (2, '二号店', '二号', 1), (3, '三号店', '三号', 1)"));
    }
    void TearDown() override
    {
        FreeCommonInfo();
        OrderTest::TearDown();
    }

    QString Path(const QString& name) const { return m_dir.filePath(name); }

    // Marketplace orders waiting to be imported, as the download stores them: a line of
    // 长裤, then the header row with a line of 衬衫.
    static void AddPending(const QString& orderId, const QString& state)
    {
        for (bool header : {false, true})
            BaseDao().InsertRecord(
                QStringLiteral("PdtOrder"),
                {QStringLiteral("OrderShowId"), QStringLiteral("OrderId"), QStringLiteral("OrderDate"),
                 QStringLiteral("State"), QStringLiteral("TotalPrice"), QStringLiteral("ShopId"), QStringLiteral("PdtName"),
                 QStringLiteral("Price"), QStringLiteral("Amount")},
                {header ? orderId : QStringLiteral(""), orderId, QStringLiteral("2026-03-05 10:00:00"),
                 header ? state : QStringLiteral(""), header ? 70.0 : 0.0, 1,
                 header ? QStringLiteral("衬衫") : QStringLiteral("长裤"), header ? 20.0 : 30.0, header ? 2.0 : 1.0});
    }

    // Each statement of the work planned without statistics and with the five-year ones.
    void ExpectSteadyPlans(const char* work, const QStringList& statements)
    {
        SCOPED_TRACE(work);
        EXPECT_FALSE(statements.isEmpty());
        WithoutStatistics();
        const QList<QStringList> bare = PlansOf(DataFile(), statements);
        WithFiveYearStatistics();
        const QList<QStringList> informed = PlansOf(DataFile(), statements);
        WithoutStatistics();
        ASSERT_EQ(bare.size(), statements.size());
        ASSERT_EQ(informed.size(), statements.size());
        for (int i = 0; i < statements.size(); ++i) {
            const QString& sql = statements[i];
            EXPECT_TRUE(OnGrowingTables(sql, bare[i]) == OnGrowingTables(sql, informed[i]))
                << "the plan depends on the statistics: " << Shown(sql) << "\n  without:\n    " << Text(bare[i])
                << "\n  with:\n    " << Text(informed[i]);
            for (const QStringList& plan : {bare[i], informed[i]})
                for (const QString& line : plan)
                    if (const QString fault = Fault(sql, line); !fault.isEmpty())
                        ADD_FAILURE() << fault.toStdString() << " (" << line.toStdString() << "): " << Shown(sql);
        }
    }

    QTemporaryDir m_dir;
};

// The fixture's two settings are what they claim: the planner reads a marketplace
// order's refusal through the flag's index without statistics and by its number with them.
TEST_F(StatementPlanTest, TheTwoSettingsPlanAFlagTestDifferently)
{
    const QStringList sql{QStringLiteral("DELETE FROM PdtOrder WHERE OrderId = ? AND ImportFlg = 2")};
    WithoutStatistics();
    EXPECT_EQ(PlansOf(DataFile(), sql),
              QList<QStringList>{{QStringLiteral("SEARCH PdtOrder USING INDEX IX_PdtOrder_Pending (ImportFlg=?)")}});
    WithFiveYearStatistics();
    EXPECT_EQ(PlansOf(DataFile(), sql),
              QList<QStringList>{{QStringLiteral("SEARCH PdtOrder USING INDEX IX_PdtOrder_OrderId (OrderId=?)")}});
    WithoutStatistics();
    EXPECT_EQ(PlansOf(DataFile(), sql),
              QList<QStringList>{{QStringLiteral("SEARCH PdtOrder USING INDEX IX_PdtOrder_Pending (ImportFlg=?)")}});
}

// The marketplace work: the order files read with the wrong shop chosen (the orders
// refused and kept), with another wrong one (refused again for another reason: the
// refusal kept before replaced), then with the right one (the refusals cleared, the
// orders stored), and again after an imported order changed on the marketplace;
// "同步所有订单" and "同步勾选订单"; the order window's list, its count and the ticked rows.
TEST_F(StatementPlanTest, MarketplaceImportAndItsWindow)
{
    using namespace MarketFileSupport;
    const QString orders = Write(Path(QStringLiteral("o.csv")), SellerOrders());
    const QString items = Write(Path(QStringLiteral("i.csv")), SellerItems());
    // 2001 shipped meanwhile: the same files with its new state.
    QString later = SellerOrders();
    later.replace(later.indexOf(QStringLiteral("卖家已发货，等待买家确认")), 12, QStringLiteral("交易成功"));
    const QString changed = Write(Path(QStringLiteral("o2.csv")), later);
    ASSERT_NE(later, SellerOrders());

    PdtOrderDao dao;
    struct Work {
        const char* name;
        std::function<void()> run;
    };
    const Work works[] = {
        {"导入订单文件, the wrong shop chosen, another wrong one, then the right one",
         [&] {
             EXPECT_GT(dao.StoreMarketFiles(orders, items, 2).RefusedOrders, 0);
             EXPECT_GT(dao.StoreMarketFiles(orders, items, 3).RefusedOrders, 0);
             const QList<PdtOrder> refused = dao.GetPdtOrderRows(QStringLiteral("2001"));
             ASSERT_FALSE(refused.isEmpty());
             EXPECT_TRUE(refused.first().ImportFlg == 2 && refused.first().ImportStr.contains(QStringLiteral("“三号”")))
                 << "the refusal kept is the latest one: " << refused.first().ImportStr.toStdString();
             EXPECT_GT(dao.StoreMarketFiles(orders, items, 1).NewOrders, 0);
         }},
        {"导入订单文件 again, an imported order changed",
         [&] {
             BaseDao().ExecSql(QStringLiteral("UPDATE PdtOrder SET ImportFlg = 1, ImportStr = '已导入' WHERE OrderId = '2001'"));
             EXPECT_EQ(dao.StoreMarketFiles(changed, items, 1).UpdatedOrders, 1);
         }},
        {"同步勾选订单",
         [&] {
             AddPending(QStringLiteral("T1"), QStringLiteral("卖家已发货"));
             EXPECT_EQ(dao.ImportPdtOrders({QStringLiteral("T1")}).Count(PdtOrderImportOutcome::Imported), 1);
         }},
        {"同步所有订单",
         [&] {
             AddPending(QStringLiteral("T2"), QStringLiteral("交易成功"));
             AddPending(QStringLiteral("T3"), QStringLiteral("买家已付款"));
             EXPECT_GE(dao.ImportPdtOrders({}).Count(PdtOrderImportOutcome::Imported), 2);
         }},
        {"批量订单修改: the item name and the salesperson of ticked orders",
         [&] {
             const QList<PdtOrder> rows = dao.GetPdtOrderRows(QStringLiteral("2002"));
             ASSERT_FALSE(rows.isEmpty());
             EXPECT_EQ(dao.SetPdtOrderNames(QStringLiteral("T恤"), {rows.first().RecordId}, {}), 1);
             EXPECT_EQ(dao.SetPdtOrderSaleIds(1, {QStringLiteral("2002")}, {}), 1);
         }},
        {"an order's page in the order window and its print, alone and with other ticked orders",
         [&] {
             EXPECT_TRUE(dao.GetWebOrder(QStringLiteral("2001")).has_value());
             for (const QStringList& ticked : {QStringList{}, QStringList{QStringLiteral("2001"), QStringLiteral("2002")}}) {
                 const SqlFragment print = dao.GetPdtOrderPrintQry(QStringLiteral("2001"), ticked);
                 QSqlQuery q = dao.SelectNew(print.sql, print.params);
                 EXPECT_TRUE(q.next());
                 EXPECT_GT(dao.GetPdtOrderPrintTotal(QStringLiteral("2001"), ticked), 0);
             }
         }},
        {"the order window's list: a page, the next one, the count, the ticked rows",
         [&] {
             for (bool pendingOnly : {false, true}) {
                 PdtOrderListFilter filter;
                 filter.From = QDate(2026, 1, 1);
                 filter.To = QDate(2026, 12, 31);
                 filter.PendingOnly = pendingOnly;
                 const PagedSql list = dao.GetPdtOrderListPaged(filter);
                 QVariantList key;
                 {
                     const SqlFragment first = list.Page({}, 2);
                     QSqlQuery q = dao.SelectNew(first.sql, first.params);
                     while (q.next())
                         for (int i = 0; i < list.keyFields.size(); ++i)
                             key.append(q.value(list.keyFields[i]));
                 }
                 ASSERT_GE(key.size(), list.keyFields.size());
                 const SqlFragment next = list.Page(key.mid(key.size() - list.keyFields.size()), 2);
                 dao.SelectNew(next.sql, next.params);
                 dao.CountPdtOrderList(filter);
                 ReadWhereTheGridJumps(list);
                 const QList<PdtOrder> rows = dao.GetPdtOrderRows(QStringLiteral("2001"));
                 ASSERT_FALSE(rows.isEmpty());
                 int ticked = 0;
                 dao.ReadPdtOrderListRowsOf(filter, {rows.first().RecordId}, false,
                                            [&](const PdtOrderDao::ListedRow&) { ++ticked; });
                 EXPECT_EQ(ticked, 1);
                 // Every row ticked but one.
                 ticked = 0;
                 dao.ReadPdtOrderListRowsOf(filter, {rows.first().RecordId}, true,
                                            [&](const PdtOrderDao::ListedRow&) { ++ticked; });
                 EXPECT_GT(ticked, 0);
             }
         }},
    };
    for (const Work& w : works)
        ExpectSteadyPlans(w.name, StatementsRunBy(w.run));
}

// The orders and the stock: a sales order saved and taken through its states, a purchase
// received, a sales order and a purchase deleted, a till sale held and one paid, the stock
// list of one product in one warehouse and the sales order list of one shop.
TEST_F(StatementPlanTest, OrdersTillAndStock)
{
    struct Work {
        const char* name;
        std::function<void()> run;
    };
    const Work works[] = {
        {"a sales order saved, shipped, done and closed",
         [&] {
             SellOrderInfo o = MakeSellOrder(QStringLiteral("XS-1"), 1, 88, {{QStringLiteral("A"), 2, 30}, {QStringLiteral("B"), 1, 50}});
             OrderDao dao;
             EXPECT_TRUE(dao.SetSellState90(o));
             EXPECT_TRUE(dao.SetSellState91(o));
             EXPECT_TRUE(dao.SetSellState92(o));
         }},
        {"a purchase received", [&] { MakePayable(QStringLiteral("CG-1"), 1, QStringLiteral("A")); }},
        {"a sales order and a purchase entered and deleted",
         [&] {
             const SellOrderInfo sale = MakeSellOrder(QStringLiteral("XS-DEL"), 1, 88, {{QStringLiteral("A"), 1, 30}});
             const BuyOrderInfo purchase = MakeBuyOrder(QStringLiteral("CG-DEL"), 1, 93, {{QStringLiteral("B"), 1, 10}});
             OrderDao dao;
             dao.DeleteSellOrder(sale.Id, sale.OrderId);
             dao.DeleteBuyOrder(purchase.Id, purchase.OrderId);
         }},
        {"a till sale paid", [&] { MakeTillSale(QStringLiteral("XS-POS1"), QStringLiteral("A"), 3, 8); }},
        {"a till sale numbered, its lines added, held and left, and the numbers of gone tills given back",
         [&] {
             OrderDao dao;
             // A number held by a program that no longer runs (no program holds its byte).
             BaseDao().ExecSql(QStringLiteral("INSERT INTO OrderNumberHolder (OrderId, Sales, Counter, Holder) "
                                              "VALUES ('XS-GONE', 1, 1, 12345)"));
             dao.ReleaseLeftNumbers();
             const DrawnOrderNumber drawn = dao.DrawOrderNumber(true);
             SellOrderItemInfo line;
             line.OrderId = drawn.OrderId;
             line.PdtCode = QStringLiteral("B");
             line.ItemCount = 1;
             line.ItemPrice = 30;
             dao.AppendSellOrderItem(line);
             SellOrderInfo held = HeldTillSale(drawn.OrderId, 30, {line});
             held.ActuallyIncome = 30;
             OrderDao::ApplySellStateIncome(held, SellStateCode::Closed);
             DrawnOrderNumber next;
             EXPECT_GT(dao.HoldPosSale(held, &next), 0);
             EXPECT_FALSE(dao.LeaveHeldSale(held.Id, held.OrderId)) << "a held sale with lines stays";
             dao.GiveBackOrderNumber(true, next);
         }},
        {"the stock of one product in one warehouse",
         [&] {
             PdtFilterNode product;
             product.PdtCode = QStringLiteral("A");
             const SqlFragment f = PdtCountQryDao().GetPdtCountQry(product, {}, 1, 0, false);
             QSqlQuery q = BaseDao().SelectNew(f.sql, f.params);
             EXPECT_TRUE(q.next());
         }},
        {"the stock of one category in one warehouse, and its chart",
         [&] {
             PdtFilterNode category;
             category.SortFlg = true;
             category.QryCode = QStringLiteral("P");
             for (const SqlFragment& f : {PdtCountQryDao().GetPdtCountQry(category, {}, 1, 0, false),
                                          StatisticsDao().GetPdtCountChartQry(true, category, {}, 1)}) {
                 QSqlQuery q = BaseDao().SelectNew(f.sql, f.params);
                 EXPECT_TRUE(q.next());
             }
         }},
        {"the sales order list of one shop and warehouse",
         [&] {
             const QDateTime now = QDateTime::currentDateTime();
             const PagedSql list = OrderDao().GetSellOrderListPaged(QString(), QString(), QString(), QString(), -1, 1, 1, -1,
                                                                    -1, now.addMonths(-3), now);
             const SqlFragment page = list.Page({}, 50);
             BaseDao().SelectNew(page.sql, page.params);
             BaseDao().SelectNew(list.totals.sql, list.totals.params);
             ReadWhereTheGridJumps(list);
         }},
    };
    for (const Work& w : works)
        ExpectSteadyPlans(w.name, StatementsRunBy(w.run));
}

} // namespace
