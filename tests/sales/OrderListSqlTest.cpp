// The order list queries: filters, the totals row, column positions and ordering.
#include "core/BaseDao.h"
#include "sales/OrderDao.h"
#include "sales/OrderTestSupport.h"
#include "support/ReachCheck.h"

#include <QSet>

namespace {

// The list range runs from 2000 to 2100 so that every order dated below, from 2023-12-31 to
// 2024-06-02, falls inside it and no case is narrowed by date unless it passes its own range.
const QDateTime kFrom(QDate(2000, 1, 1), QTime(0, 0));
const QDateTime kTo(QDate(2100, 12, 31), QTime(0, 0));

// The fixture adds sales through OrderDao and reads the SQL fragments back as rows. Column 0 is
// the order number, and column 23 of a sales row is "1" only on the totals row, which is labelled
// 合计.
class OrderListTest : public OrderTest {
protected:
    // Tests fill this positionally in the field order below, so reordering fields changes every
    // AddSell call. State 88 and kind 98 are the plain defaults; kind 99 marks a held till sale,
    // which the sales lists leave out.
    struct SellSpec {
        QString no, init, user, nick;
        int state = 88, warehouse = 1, shop = 1, charge = 1, op = 1;
        QDateTime date;
        double price = 0, postFee = 0;
        int kind = 98;
    };
    // Copies the spec into a SellOrderInfo, saves it with AddSellOrder and returns the Id that the
    // save leaves in o.Id. Income equals the price and profit is a tenth of it, so a price of 100
    // gives a profit of 10.
    int AddSell(const SellSpec& s)
    {
        OrderDao dao;
        SellOrderInfo o;
        o.OrderId = s.no;
        o.InitOrderId = s.init;
        o.UserName = s.user;
        o.NickName = s.nick;
        o.SellState = s.state;
        o.WarehouseId = s.warehouse;
        o.ShopId = s.shop;
        o.ChargeId = s.charge;
        o.OperatorId = s.op;
        // An unset date becomes 2024-05-10 10:00, which is why rows built from default specs show
        // 2024-05-10 in column 1.
        o.OrderDate = s.date.isValid() ? s.date : QDateTime(QDate(2024, 5, 10), QTime(10, 0));
        o.OrderPrice = s.price;
        o.AllIncome = s.price;
        o.OrderProfit = s.price / 10;
        o.PostFee = s.postFee;
        o.State = s.kind;
        o.ClientFromType = 1;
        // Goods-out states are written directly: these tests look at the lists only.
        const int state = o.SellState;
        if (IsSellGoodsOut(state))
            o.SellState = 88;
        dao.AddSellOrder(o);
        if (IsSellGoodsOut(state))
            BaseDao().ExecSql(QStringLiteral("UPDATE SellOrders SET SellState=? WHERE Id=?"), {state, o.Id});
        return o.Id;
    }
    // Collects the order numbers while skipping the 合计 row, so cases compare sets and ignore row
    // order. An order actually numbered 合计 would be skipped here too; the ordering test checks
    // that case without this helper.
    static QSet<QString> Numbers(const QList<QVariantList>& rows)
    {
        QSet<QString> r;
        for (const QVariantList& row : rows)
            if (row[0].toString() != QStringLiteral("合计"))
                r << row[0].toString();
        return r;
    }
    // "0" for a text filter and -1 for an id filter are the values the cases use for no filter.
    // The defaults therefore list every order in the wide range.
    SqlFragment SellList(const QString& no = "0", const QString& init = "0", const QString& user = "0",
                         const QString& nick = "0", int state = -1, int wh = -1, int shop = -1, int charge = -1,
                         int op = -1, const QDateTime& from = kFrom, const QDateTime& to = kTo)
    {
        return OrderDao().GetSellOrderListSql(no, init, user, nick, state, wh, shop, charge, op, from, to);
    }
};

// XS-HELD has kind 99, so the list holds two orders plus totals, and its 999 is not in any sum.
// The sums are price 100 + 50.5 = 150.5, profit 10 + 5.05 = 15.05 and post fee 10 + 5 = 15.
TEST_F(OrderListTest, SalesListShowsSavedOrdersAndEndsWithTotals)
{
    const int w2 = AddWarehouse(QStringLiteral("二号仓"));
    AddSell({"XS-001", "", "张三", "zs", 88, 1, 1, 1, 1, {}, 100, 10});
    AddSell({"XS-002", "", "李四", "ls", 91, w2, 1, 1, 1, {}, 50.5, 5});
    AddSell({"XS-HELD", "", "", "", 88, 1, 1, 1, 1, {}, 999, 0, 99});

    const SqlFragment f = SellList();
    EXPECT_EQ(ColumnCount(f), 29);
    const QList<QVariantList> rows = Rows(f);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(Numbers(rows), (QSet<QString>{"XS-001", "XS-002"}));
    const QVariantList& total = rows.last();
    EXPECT_EQ(total[0].toString(), QStringLiteral("合计"));
    EXPECT_EQ(total[23].toString(), QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(total[6].toDouble(), 150.5);  // OrderPrice
    EXPECT_DOUBLE_EQ(total[7].toDouble(), 15.05);  // OrderProfit
    EXPECT_DOUBLE_EQ(total[10].toDouble(), 150.5); // AllIncome
    EXPECT_DOUBLE_EQ(total[16].toDouble(), 15);    // PostFee
    EXPECT_EQ(total[24].toInt(), 0);

    // Column positions the windows rely on.
    const QVariantList& r2 = rows[0][0].toString() == QStringLiteral("XS-002") ? rows[0] : rows[1];
    EXPECT_EQ(r2[1].toString(), QStringLiteral("2024-05-10"));
    EXPECT_EQ(r2[2].toString(), QStringLiteral("李四"));
    EXPECT_EQ(r2[3].toString(), QStringLiteral("ls"));
    EXPECT_EQ(r2[4].toString(), QStringLiteral("淘宝网店"));
    EXPECT_EQ(r2[5].toString(), QStringLiteral("二号仓"));
    EXPECT_EQ(r2[14].toString(), QStringLiteral("交易成功"));
    EXPECT_EQ(r2[18].toString(), QStringLiteral("管理员"));
    EXPECT_EQ(r2[21].toString(), QStringLiteral("默认店铺"));
    EXPECT_EQ(r2[23].toString(), QStringLiteral("0"));
    // Besides display texts, rows carry raw values the windows read: column 25 is the stored sell
    // state (91) and column 28 the warehouse id.
    EXPECT_EQ(r2[25].toInt(), 91);
    EXPECT_EQ(r2[27].toInt(), -1);
    EXPECT_EQ(r2[28].toInt(), w2);
}

// Each case names one filter. The text filters are trimmed and matched as substrings, so " 12 "
// finds XS-0012 and XS-0120 but not XS-0034. "TB-1" finds TB-12 only. "o'n" finds O'Neil
// regardless of case, and the quote does not break the query.
TEST_F(OrderListTest, SalesListFilters)
{
    const int w2 = AddWarehouse(QStringLiteral("二号仓"));
    AddSell({"XS-0012", "TB-9", "张三", "a_b", 88, 1, 1, 1, 1, {}});
    AddSell({"XS-0034", "TB-12", "李四", "a%b", 90, w2, 2, 1, 1, {}});
    AddSell({"XS-0120", "", "王五", "axb", 91, 1, 1, 5, 6, {}});
    AddSell({"XS-0999", "x", "O'Neil", "", 92, 1, 1, 1, 1, QDateTime(QDate(2024, 5, 11), QTime(23, 59, 59))});

    struct Case {
        const char* name;
        SqlFragment sql;
        QSet<QString> expected;
    };
    // In the date case the range runs from 23:00 back to 00:00 on the same day, yet XS-0999 at
    // 23:59:59 is still found: only the days are compared. "combined" keeps XS-0012 alone, because
    // XS-0034 has state 90 and XS-0999 has no nickname containing "a".
    const QList<Case> cases = {
        {"no filter", SellList(), {"XS-0012", "XS-0034", "XS-0120", "XS-0999"}},
        {"number contains ' 12 '", SellList(" 12 "), {"XS-0012", "XS-0120"}},
        {"blank number", SellList("   "), {"XS-0012", "XS-0034", "XS-0120", "XS-0999"}},
        {"empty number", SellList(""), {"XS-0012", "XS-0034", "XS-0120", "XS-0999"}},
        {"source number", SellList("0", "TB-1"), {"XS-0034"}},
        {"buyer name with quote", SellList("0", "0", "o'n"), {"XS-0999"}},
        {"nickname '_' is literal", SellList("0", "0", "0", "a_b"), {"XS-0012"}},
        {"nickname '%' is literal", SellList("0", "0", "0", "a%"), {"XS-0034"}},
        {"state", SellList("0", "0", "0", "0", 90), {"XS-0034"}},
        {"warehouse", SellList("0", "0", "0", "0", -1, w2), {"XS-0034"}},
        {"shop", SellList("0", "0", "0", "0", -1, -1, 2), {"XS-0034"}},
        {"person in charge", SellList("0", "0", "0", "0", -1, -1, -1, 5), {"XS-0120"}},
        {"operator", SellList("0", "0", "0", "0", -1, -1, -1, -1, 6), {"XS-0120"}},
        {"one day, times ignored",
         SellList("0", "0", "0", "0", -1, -1, -1, -1, -1, QDateTime(QDate(2024, 5, 11), QTime(23, 0)),
                  QDateTime(QDate(2024, 5, 11), QTime(0, 0))),
         {"XS-0999"}},
        {"combined", SellList("XS", "0", "0", "a", 88), {"XS-0012"}},
        {"nothing matches", SellList("nope"), {}},
    };
    // Every case, including one with no matches, must still end with the totals row flagged "1" in
    // column 23.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<QVariantList> rows = Rows(c.sql);
        ASSERT_FALSE(rows.isEmpty());
        EXPECT_EQ(Numbers(rows), c.expected);
        EXPECT_EQ(rows.last()[0].toString(), QStringLiteral("合计"));
        EXPECT_EQ(rows.last()[23].toString(), QStringLiteral("1"));
    }
    // A range without orders still has its totals row, with zero sums.
    const QList<QVariantList> empty = Rows(SellList("nope"));
    ASSERT_EQ(empty.size(), 1);
    EXPECT_DOUBLE_EQ(empty[0][6].toDouble(), 0);
    EXPECT_DOUBLE_EQ(empty[0][16].toDouble(), 0);
}

// D2-a comes first as the newest day. On 2024-01-01, D1-b precedes D1-a because it was entered
// later, even though its 08:00 is earlier than 18:00.
TEST_F(OrderListTest, SalesListOrderNewestDayFirstThenNewestEntered)
{
    // Entered in this order; within one day the later entry comes first, whatever the time.
    AddSell({"D1-a", "", "", "", 88, 1, 1, 1, 1, QDateTime(QDate(2024, 1, 1), QTime(18, 0))});
    AddSell({"D2-a", "", "", "", 88, 1, 1, 1, 1, QDateTime(QDate(2024, 1, 2), QTime(9, 0))});
    AddSell({"D1-b", "", "", "", 88, 1, 1, 1, 1, QDateTime(QDate(2024, 1, 1), QTime(8, 0))});
    // A totals-like text in an order number does not move it below the totals row.
    AddSell({"合计", "", "", "", 88, 1, 1, 1, 1, QDateTime(QDate(2023, 12, 31), QTime(8, 0))});
    const QList<QVariantList> rows = Rows(SellList());
    QStringList order;
    for (const QVariantList& r : rows)
        order << r[0].toString() + QLatin1Char('/') + r[23].toString();
    EXPECT_EQ(order, (QStringList{"D2-a/0", "D1-b/0", "D1-a/0", "合计/0", "合计/1"}));
}

// Warehouse 777, shop 888 and person 999 do not exist. The order must still be listed, with empty
// texts in the warehouse (5), person (18) and shop (21) columns.
TEST_F(OrderListTest, OrdersWithMissingLookupsAreStillListed)
{
    AddSell({"XS-GONE", "", "", "", 88, 777, 888, 999, 999, {}});
    const QList<QVariantList> rows = Rows(SellList());
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][0].toString(), QStringLiteral("XS-GONE"));
    EXPECT_TRUE(rows[0][5].toString().isEmpty());
    EXPECT_TRUE(rows[0][18].toString().isEmpty());
    EXPECT_TRUE(rows[0][21].toString().isEmpty());
}

// Suppliers are inserted as plain records, and their returned ids are narrowed to int for
// BuyOrderInfo.
TEST_F(OrderListTest, PurchaseListFiltersAndTotals)
{
    BaseDao base;
    const int s1 = static_cast<int>(base.InsertRecord(QStringLiteral("SupplierInfo"), {QStringLiteral("SupplierName")},
                                                      {QStringLiteral("华南纺织")}));
    const int s2 = static_cast<int>(base.InsertRecord(QStringLiteral("SupplierInfo"), {QStringLiteral("SupplierName")},
                                                      {QStringLiteral("北方鞋业")}));
    OrderDao dao;
    // Goods-in states are saved as 93 and then rewritten by id after AddBuyOrder, the same
    // two-step pattern AddSell uses for goods-out states.
    auto add = [&](const QString& no, int supplier, int state, double allPay, int warehouse = 1) {
        BuyOrderInfo o;
        o.OrderId = no;
        o.OrderDate = QDateTime(QDate(2024, 3, 3), QTime(12, 0));
        o.SupplierId = supplier;
        o.SupplierFromType = 2;
        o.WarehouseId = warehouse;
        o.ShopId = 1;
        o.ChargeId = 1;
        o.OperatorId = 1;
        o.State = 98;
        o.BuyState = IsBuyGoodsIn(state) ? 93 : state;
        o.OrderPrice = allPay;
        o.AllPay = allPay;
        dao.AddBuyOrder(o);
        if (IsBuyGoodsIn(state))
            base.ExecSql(QStringLiteral("UPDATE BuyOrders SET BuyState=? WHERE Id=?"), {state, o.Id});
        return o.Id;
    };
    add("CG-1", s1, 93, 10);
    const int id2 = add("CG-2", s2, 96, 20);
    add("CG-3", s1, 97, 40, 555);

    // The arguments are number, source, supplier and warehouse, then three unused filters as -1,
    // then the buy state and the wide range.
    auto list = [&](const QString& supplier, int state = -1, int wh = -1) {
        return dao.GetBuyOrderListSql("0", "0", supplier, wh, -1, -1, -1, state, kFrom, kTo);
    };
    // A purchase row has 22 columns. Column 18 is the totals flag, column 8 the pay amount, and
    // columns 19 to 21 the id, buy state and warehouse id.
    EXPECT_EQ(ColumnCount(list("0")), 22);
    // All three share one date, so the order follows entry, newest first. The totals row sums 10 +
    // 20 + 40 = 70.
    QList<QVariantList> rows = Rows(list("0"));
    ASSERT_EQ(rows.size(), 4);
    // Newest entered first, totals last.
    EXPECT_EQ(rows[0][0].toString(), QStringLiteral("CG-3"));
    EXPECT_EQ(rows[1][0].toString(), QStringLiteral("CG-2"));
    EXPECT_EQ(rows[2][0].toString(), QStringLiteral("CG-1"));
    EXPECT_EQ(rows[3][0].toString(), QStringLiteral("合计"));
    EXPECT_EQ(rows[3][18].toString(), QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(rows[3][8].toDouble(), 70);
    EXPECT_TRUE(rows[0][4].toString().isEmpty()); // warehouse 555 does not exist
    EXPECT_EQ(rows[1][2].toString(), QStringLiteral("北方鞋业"));
    EXPECT_EQ(rows[1][3].toString(), QStringLiteral("线下批发市场"));
    EXPECT_EQ(rows[1][12].toString(), QStringLiteral("交易成功"));
    EXPECT_EQ(rows[1][19].toInt(), id2);
    EXPECT_EQ(rows[1][20].toInt(), 96);
    EXPECT_EQ(rows[1][21].toInt(), 1);

    // The totals row honours the supplier filter.
    rows = Rows(list(QStringLiteral(" 华南 ")));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_DOUBLE_EQ(rows.last()[8].toDouble(), 50);
    rows = Rows(list("0", 96));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_DOUBLE_EQ(rows.last()[8].toDouble(), 20);
    // Filtering on warehouse 555 finds CG-3 even though that warehouse has no record to name.
    rows = Rows(list("0", -1, 555));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][0].toString(), QStringLiteral("CG-3"));
}

// The lists a paged grid reads (order rows, then the totals row alone) hold exactly the
// rows and totals of the plain lists, in the same order, for every kind of filter,
// including the text-index lookups of names of three characters or more; the totals
// count the rows, and read from anywhere (backwards, between keys, by place) the lists
// give the same rows.
TEST_F(OrderListTest, PagedListsHoldThePlainListsRowsAndTotals)
{
    // XS-HELD shares the name 张三丰 but has kind 99, so no name search may return it.
    const int w2 = AddWarehouse(QStringLiteral("二号仓"));
    AddSell({"XS-0012", "TB-9", "张三丰", "a_b", 88, 1, 1, 1, 1, QDateTime(QDate(2024, 5, 10), QTime(18, 0)), 10, 5});
    AddSell({"XS-0034", "TB-12", "李四", "a%b", 90, w2, 2, 1, 1, QDateTime(QDate(2024, 5, 10), QTime(8, 0)), 20});
    AddSell({"XS-0120", "", "王五张三", "Nick", 91, 1, 1, 5, 6, QDateTime(QDate(2024, 5, 9), QTime(12, 0)), 30});
    AddSell({"XS-0999", "x", "O'Neil", "", 92, 1, 1, 1, 1, QDateTime(QDate(2024, 5, 11), QTime(23, 59, 59)), 40, 10});
    AddSell({"XS-HELD", "", "张三丰", "", 88, 1, 1, 1, 1, {}, 999, 0, 99});
    // A name changed after it was stored is found by its new text only.
    const int renamed = AddSell({"XS-0777", "", "旧名字", "", 89, 1, 1, 1, 1, {}, 7});
    // After the UPDATE the stored name is 张三丰收. The "old name" case must then match nothing, and
    // the three-character case must find both XS-0012 and this order.
    BaseDao().ExecSql(QStringLiteral("UPDATE SellOrders SET UserName = '张三丰收' WHERE Id = ?"), {renamed});

    struct Case {
        const char* name;
        QString no, init, user, nick;
        int state, wh, shop, charge, op;
        QDateTime from, to;
    };
    // Using the same 23:00 instant for both ends gives a one-day range.
    const QDateTime d10(QDate(2024, 5, 10), QTime(23, 0));
    const QList<Case> cases = {
        {"no filter", "0", "0", "0", "0", -1, -1, -1, -1, -1, kFrom, kTo},
        {"number ' 012 '", " 012 ", "0", "0", "0", -1, -1, -1, -1, -1, kFrom, kTo},
        {"number of two characters", "12", "0", "0", "0", -1, -1, -1, -1, -1, kFrom, kTo},
        {"source number", "0", "TB-1", "0", "0", -1, -1, -1, -1, -1, kFrom, kTo},
        {"name of three characters", "0", "0", "张三丰", "0", -1, -1, -1, -1, -1, kFrom, kTo},
        {"old name", "0", "0", "旧名字", "0", -1, -1, -1, -1, -1, kFrom, kTo},
        {"name with quote", "0", "0", "o'n", "0", -1, -1, -1, -1, -1, kFrom, kTo},
        {"nickname case", "0", "0", "0", "NICK", -1, -1, -1, -1, -1, kFrom, kTo},
        {"nickname '_' literal", "0", "0", "0", "a_b", -1, -1, -1, -1, -1, kFrom, kTo},
        {"nickname '%' literal", "0", "0", "0", "a%b", -1, -1, -1, -1, -1, kFrom, kTo},
        {"state", "0", "0", "0", "0", 90, -1, -1, -1, -1, kFrom, kTo},
        {"warehouse", "0", "0", "0", "0", -1, w2, -1, -1, -1, kFrom, kTo},
        {"shop", "0", "0", "0", "0", -1, -1, 2, -1, -1, kFrom, kTo},
        {"shop none", "0", "0", "0", "0", -1, -1, 0, -1, -1, kFrom, kTo},
        {"charge and operator", "0", "0", "0", "0", -1, -1, -1, 5, 6, kFrom, kTo},
        {"one day", "0", "0", "0", "0", -1, -1, -1, -1, -1, d10, d10},
        {"range backwards", "0", "0", "0", "0", -1, -1, -1, -1, -1, kTo, kFrom},
        {"no dates", "0", "0", "0", "0", -1, -1, -1, -1, -1, QDateTime(), QDateTime()},
        {"combined", "XS", "0", "张三", "0", 88, -1, -1, -1, -1, kFrom, kTo},
    };
    OrderDao dao;
    // The plain list's last row is its totals row. It is taken off so the remaining order rows can
    // be compared with paged.rows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<QVariantList> plain =
            Rows(dao.GetSellOrderListSql(c.no, c.init, c.user, c.nick, c.state, c.wh, c.shop, c.charge, c.op, c.from, c.to));
        const OrderDao::PagedList paged =
            dao.GetSellOrderListPaged(c.no, c.init, c.user, c.nick, c.state, c.wh, c.shop, c.charge, c.op, c.from, c.to);
        ASSERT_FALSE(plain.isEmpty());
        const QVariantList totals = plain.takeLast();
        EXPECT_EQ(Rows(paged.rows), plain);
        const QList<QVariantList> pagedTotals = Rows(paged.totals);
        ASSERT_EQ(pagedTotals.size(), 1);
        // The paged totals row may carry more columns than the plain one, so only the leading
        // columns are compared.
        EXPECT_EQ(pagedTotals[0].mid(0, totals.size()), totals);
        EXPECT_TRUE(ReachesAsListed(paged)) << "read from anywhere, counted";
    }

    // Purchases.
    BaseDao base;
    const int s1 = static_cast<int>(base.InsertRecord(QStringLiteral("SupplierInfo"), {QStringLiteral("SupplierName")},
                                                      {QStringLiteral("华南纺织")}));
    // Odd i gives supplier s1, warehouse w2 and shop 2; even i gives supplier -1, warehouse 1 and
    // shop 1. Buy states run 93, 94, 95, 97 and amounts run 10 to 40.
    for (int i = 0; i < 4; ++i) {
        BuyOrderInfo o;
        o.OrderId = QStringLiteral("CG-%1").arg(i);
        o.InitOrderId = QStringLiteral("SUP-%1").arg(i);
        o.OrderDate = QDateTime(QDate(2024, 3, 1 + i), QTime(12, 0));
        o.SupplierId = i % 2 ? s1 : -1;
        o.WarehouseId = i % 2 ? w2 : 1;
        o.ShopId = 1 + i % 2;
        o.State = 98;
        o.BuyState = i == 3 ? 97 : 93 + i; // no goods-in state: these are written directly
        o.OrderPrice = o.AllPay = 10 * (i + 1);
        dao.AddBuyOrder(o);
    }
    struct BuyCase {
        const char* name;
        QString no, init, supplier;
        int wh, shop, state;
    };
    // The supplier case should keep CG-1 and CG-3, and state 95 only CG-2. Each case is checked
    // only for agreement between the plain and paged lists.
    const QList<BuyCase> buyCases = {
        {"no filter", "0", "0", "0", -1, -1, -1},       {"number", "CG-1", "0", "0", -1, -1, -1},
        {"source", "0", "SUP-2", "0", -1, -1, -1},      {"supplier", "0", "0", " 华南 ", -1, -1, -1},
        {"warehouse", "0", "0", "0", w2, -1, -1},       {"shop", "0", "0", "0", -1, 2, -1},
        {"state", "0", "0", "0", -1, -1, 95},
    };
    for (const BuyCase& c : buyCases) {
        SCOPED_TRACE(c.name);
        QList<QVariantList> plain =
            Rows(dao.GetBuyOrderListSql(c.no, c.init, c.supplier, c.wh, c.shop, -1, -1, c.state, kFrom, kTo));
        const OrderDao::PagedList paged =
            dao.GetBuyOrderListPaged(c.no, c.init, c.supplier, c.wh, c.shop, -1, -1, c.state, kFrom, kTo);
        ASSERT_FALSE(plain.isEmpty());
        const QVariantList totals = plain.takeLast();
        EXPECT_EQ(Rows(paged.rows), plain);
        const QList<QVariantList> pagedTotals = Rows(paged.totals);
        ASSERT_EQ(pagedTotals.size(), 1);
        EXPECT_EQ(pagedTotals[0].mid(0, totals.size()), totals);
        EXPECT_TRUE(ReachesAsListed(paged)) << "read from anywhere, counted";
    }
}

// Product A exists in the catalogue; GONE does not, so its line keeps its code with an empty name.
TEST_F(OrderListTest, LineListsAndHeldSales)
{
    AddProduct(QStringLiteral("A"), QStringLiteral("衬衫"), QStringLiteral("件"));
    OrderDao dao;
    // Lines stored out of number order, one of a product that has left the catalogue.
    for (const auto& [idd, code] : QList<std::pair<int, QString>>{{2, "GONE"}, {1, "A"}}) {
        SellOrderItemInfo i;
        i.OrderId = QStringLiteral("XS-L");
        i.Idd = idd;
        i.PdtCode = code;
        i.ItemCount = 2;
        i.ItemPrice = 2.5;
        i.ItemCost = 1;
        i.ItemProfit = 1.5;
        dao.AddSellOrderItem(i);
        BuyOrderItemInfo b;
        b.OrderId = QStringLiteral("CG-L");
        b.Idd = idd;
        b.PdtCode = code;
        b.ItemCount = 1;
        dao.AddBuyOrderItem(b);
    }
    // The same call serves both line kinds: true reads sales lines (15 columns) and false reads
    // purchase lines (13 columns).
    const SqlFragment sell = dao.GetOrderItemListSql(true, QStringLiteral("XS-L"));
    const SqlFragment buy = dao.GetOrderItemListSql(false, QStringLiteral("CG-L"));
    EXPECT_EQ(ColumnCount(sell), 15);
    EXPECT_EQ(ColumnCount(buy), 13);
    const QList<QVariantList> rows = Rows(sell);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][0].toString(), QStringLiteral("1"));
    EXPECT_EQ(rows[0][2].toString(), QStringLiteral("衬衫"));
    EXPECT_EQ(rows[0][4].toString(), QStringLiteral("件"));
    // Column 7 is the line amount, 2 × 2.5 = 5. Columns 13 and 14 carry the stored cost and
    // profit.
    EXPECT_DOUBLE_EQ(rows[0][7].toDouble(), 5);
    EXPECT_EQ(rows[0][9].toInt(), 0);
    EXPECT_EQ(rows[0][12].toInt(), 1);
    EXPECT_DOUBLE_EQ(rows[0][13].toDouble(), 1);
    EXPECT_DOUBLE_EQ(rows[0][14].toDouble(), 1.5);
    EXPECT_EQ(rows[1][1].toString(), QStringLiteral("GONE"));
    EXPECT_TRUE(rows[1][2].toString().isEmpty());
    EXPECT_EQ(Rows(buy).size(), 2);
    // A number holding quotes and OR text matches no lines, because it is taken as a literal order
    // number.
    EXPECT_TRUE(Rows(dao.GetOrderItemListSql(true, QStringLiteral("XS-L' OR '1'='1"))).isEmpty());

    // Held till sales: only State 99, and only with lines (one emptied on a till that then
    // ended is nothing to restore).
    for (const QString& number : {QStringLiteral("XS-H"), QStringLiteral("XS-N")}) {
        SellOrderItemInfo i;
        i.OrderId = number;
        i.Idd = 1;
        i.PdtCode = QStringLiteral("A");
        i.ItemCount = 1;
        dao.AddSellOrderItem(i);
    }
    // XS-H is held and has a line, XS-E is held with no lines, and XS-N has lines but is not held.
    // Only XS-H may be listed.
    AddSell({"XS-H", "", "", "", 88, 1, 1, 1, 1, QDateTime(QDate(2024, 6, 1), QTime(9, 8, 7)), 0, 0, 99});
    AddSell({"XS-E", "", "", "", 88, 1, 1, 1, 1, QDateTime(QDate(2024, 6, 2), QTime(9, 8, 7)), 0, 0, 99});
    AddSell({"XS-N", "", "", "", 88});
    const QList<QVariantList> held = Rows(dao.GetSuspendedSellOrderListSql());
    ASSERT_EQ(held.size(), 1);
    EXPECT_EQ(held[0][0].toString(), QStringLiteral("XS-H"));
    // Column 1 labels the held sale with its date and time, to the second, as stored.
    EXPECT_EQ(held[0][1].toString(), QStringLiteral("挂单时刻:2024-06-01 09:08:07"));
    EXPECT_GT(held[0][2].toInt(), 0);
}

} // namespace
