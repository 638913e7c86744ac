// Marketplace orders: the import of PdtOrder rows into sales orders (matching of item
// names and style texts, numbering, money, state moves with their stock, outcomes per
// order, one transaction per order), the item-name and salesperson writes and the
// queries of the detail and list windows.
#include "core/BaseDao.h"
#include "core/CommonInfo.h"
#include "core/DbError.h"
#include "core/SysDao.h"
#include "core/Utils.h"
#include "products/PdtStyleDao.h"
#include "sales/OrderDao.h"
#include "sales/OrderTestSupport.h"
#include "sales/PdtOrderDao.h"
#include "core/AppError.h"
#include "core/DBMgr.h"
#include "sales/MarketOrderFiles.h"
#include "support/DyingChild.h"
#include "support/ReachCheck.h"
#include "support/Workstations.h"

#include <QDate>
#include <QRegularExpression>
#include <QSqlQuery>

#include <sqlite3.h>

namespace {

// One PdtOrder row as the download writes it.
struct MarketRow {
    QString orderId;
    bool header = false;
    QString pdtName;
    QString style;
    double price = 0;
    double amount = 1;
    QString state = QStringLiteral("买家已付款");
    double total = 0;
    QString date = QStringLiteral("2026-03-05 10:00:00");
    int shopId = 1;
    int saleId = -1;
    QString lineState; // the line's own state ("交易关闭": refunded)
};

struct RowStatus {
    int flag = -1;
    QString text;
};

class PdtOrderTest : public OrderTest {
protected:
    void SetUp() override
    {
        OrderTest::SetUp();
        FreeCommonInfo();
        LoginInfo login;
        login.UserId = 1;
        login.UserName = QStringLiteral("管理员");
        GetCommonInfo()->SetLoginInfo(login);
    }
    void TearDown() override
    {
        FreeCommonInfo();
        OrderTest::TearDown();
    }

    static int AddGroup(const QString& name)
    {
        PdtStyleDao dao;
        StyleInfo s;
        s.StyleName = name;
        const int id = int(dao.AddStyle(s));
        GetCommonInfo()->StyleListDirty = true;
        return id;
    }
    static int AddValue(int groupId, const QString& name)
    {
        PdtStyleDao dao;
        return int(dao.AddStyleItem(groupId, name));
    }
    static void BindGroups(const QString& code, const QList<int>& groupIds)
    {
        BaseDao dao;
        for (int id : groupIds)
            dao.ExecSql(QStringLiteral("INSERT INTO PdtStyle (PdtCode, StyleId) VALUES (?, ?)"), {code, id});
    }
    // Inserts the rows in the given order (each order's header row last, so that it has
    // the highest RecordId of its order, as the download writes them).
    static void AddRows(const QList<MarketRow>& rows)
    {
        BaseDao dao;
        for (const MarketRow& r : rows)
            dao.InsertRecord(QStringLiteral("PdtOrder"),
                             {QStringLiteral("OrderShowId"), QStringLiteral("OrderId"), QStringLiteral("OrderDate"),
                              QStringLiteral("NickName"), QStringLiteral("UserName"), QStringLiteral("State"),
                              QStringLiteral("TotalPrice"), QStringLiteral("PostType"), QStringLiteral("PostFee"),
                              QStringLiteral("RemarkState"), QStringLiteral("ShopId"), QStringLiteral("PdtName"),
                              QStringLiteral("StyleStr"), QStringLiteral("Price"), QStringLiteral("Amount"),
                              QStringLiteral("SaleId"), QStringLiteral("DetailUrl"), QStringLiteral("LineState")},
                             {r.header ? r.orderId : QStringLiteral(""), r.orderId, r.date, QStringLiteral("买家 昵称"),
                              QStringLiteral("张三"), r.header ? r.state : QStringLiteral(""), r.total,
                              QStringLiteral("快递"), 8.0, QStringLiteral("无"), r.shopId, r.pdtName, r.style, r.price,
                              r.amount, r.saleId, QStringLiteral("https://trade.example.com/detail?id=") + r.orderId,
                              r.lineState});
    }
    // A one-line order.
    static void AddOrder(const QString& orderId, const QString& pdtName, const QString& style, double price,
                         double amount, const QString& state, double total = -1)
    {
        MarketRow r{orderId, true, pdtName, style, price, amount, state, total < 0 ? price * amount : total};
        AddRows({r});
    }
    // The outcome of the order's latest storing (what the list shows); its rows agree.
    static RowStatus Status(const QString& orderId)
    {
        BaseDao dao;
        QSqlQuery q = dao.SelectNew(
            QStringLiteral("SELECT DISTINCT ImportFlg, ImportStr FROM PdtOrder WHERE OrderId = ? AND RecordId > "
                           "COALESCE((SELECT MAX(RecordId) FROM PdtOrder WHERE OrderId = ? AND OrderShowId <> '' AND "
                           "RecordId < (SELECT MAX(RecordId) FROM PdtOrder WHERE OrderId = ? AND OrderShowId <> '')), -9223372036854775807)"),
            {orderId, orderId, orderId});
        RowStatus s;
        int n = 0;
        while (q.next()) {
            s.flag = q.value(0).toInt();
            s.text = q.value(1).toString();
            ++n;
        }
        EXPECT_LE(n, 1) << "rows of one order disagree: " << orderId.toStdString();
        return s;
    }
    // The default warehouse of a shop, where its marketplace orders take their goods.
    static void SetShopWarehouse(int shopId, int warehouseId)
    {
        BaseDao().ExecSql(QStringLiteral("UPDATE Shop SET DefaultWarehouse = ? WHERE Id = ?"), {warehouseId, shopId});
    }
    static std::optional<SellOrderInfo> SalesOrderOf(const QString& initOrderId)
    {
        OrderDao dao;
        const auto found = dao.GetSellOrderByInitOrderId(initOrderId);
        return found ? dao.GetSellOrder(found->Id) : std::nullopt;
    }
    static int Count(const QString& sql, const QVariantList& params = {})
    {
        BaseDao dao;
        return dao.Scalar(sql, params, 0).toInt();
    }
    static int SellOrderCount() { return Count(QStringLiteral("SELECT COUNT(*) FROM SellOrders")); }
    static int Counter()
    {
        SysDao sys;
        return sys.GetOrderInt(SysDao::SellOrderKind);
    }
    static PdtOrderImportResult Import(const QStringList& ids = {})
    {
        PdtOrderDao dao;
        return dao.ImportPdtOrders(ids);
    }
};

TEST_F(PdtOrderTest, MarketStateTextsMapToSalesStates)
{
    const QList<std::pair<QString, int>> cases{
        {QStringLiteral("等待买家付款"), 88}, {QStringLiteral("买家已付款"), 89}, {QStringLiteral("卖家已发货"), 90},
        {QStringLiteral("交易成功"), 91},     {QStringLiteral("交易关闭"), 92},   {QStringLiteral("退款中"), 0},
        {QStringLiteral(" 交易成功"), 0},     {QString(), 0},                      {QStringLiteral("交易成功!"), 0}};
    for (const auto& [text, code] : cases)
        EXPECT_EQ(PdtOrderDao::GetSellStateByText(text), code) << text.toStdString();
    // The same text as the stock list and every other order line: no "/" at the end.
    EXPECT_EQ(PdtOrderDao::JoinStyleNames({QStringLiteral(" 红色 "), QStringLiteral("XL")}), QStringLiteral("红色/XL"));
    EXPECT_EQ(PdtOrderDao::JoinStyleNames({QStringLiteral("红色"), QStringLiteral("XL")}),
              BuildStyleNamePath(QList<int>{1, 2}, {QStringLiteral("红色"), QStringLiteral("XL")}));
    EXPECT_EQ(PdtOrderDao::JoinStyleNames({}), QString());
}

TEST_F(PdtOrderTest, NewOrdersAreNumberedPricedAndStoredWithTheirLines)
{
    AddProduct(QStringLiteral("A"), QStringLiteral("衬衫"));
    AddProduct(QStringLiteral("B"), QStringLiteral("长裤"));
    const int w2 = AddWarehouse(QStringLiteral("店铺仓"));
    // Order 1: two lines, marketplace total below the lines' sum; order 2: three lines.
    AddRows({{QStringLiteral("T1"), false, QStringLiteral("长裤"), QString(), 30, 1},
             {QStringLiteral("T1"), true, QStringLiteral("衬衫"), QString(), 20, 2, QStringLiteral("买家已付款"), 65}});
    AddRows({{QStringLiteral("T2"), false, QStringLiteral("长裤"), QString(), 30, 1, {}, 0, QStringLiteral("2026-03-06 09:00:00")},
             {QStringLiteral("T2"), false, QStringLiteral("衬衫"), QString(), 20, 1, {}, 0, QStringLiteral("2026-03-06 09:00:00")},
             {QStringLiteral("T2"), true, QStringLiteral("衬衫"), QString(), 20, 3, QStringLiteral("等待买家付款"), 110,
              QStringLiteral("2026-03-06 09:00:00")}});
    const int counter = Counter();
    SetShopWarehouse(1, w2); // the shop's warehouse gives the goods

    const PdtOrderImportResult r = Import();
    EXPECT_TRUE(r.Succeeded());
    EXPECT_EQ(r.Message(), QStringLiteral("导入完成!"));
    ASSERT_EQ(r.Orders.size(), 2);
    EXPECT_EQ(r.Count(PdtOrderImportOutcome::Imported), 2);
    EXPECT_EQ(Counter(), counter + 2);

    const auto o1 = SalesOrderOf(QStringLiteral("T1"));
    ASSERT_TRUE(o1);
    EXPECT_EQ(r.Orders[0].SellOrderId, o1->OrderId);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^XS\\d{6}\\d{8}$")).match(o1->OrderId).hasMatch()) << o1->OrderId.toStdString();
    EXPECT_TRUE(o1->OrderId.endsWith(QStringLiteral("%1").arg(counter + 1, 8, 10, QLatin1Char('0'))));
    EXPECT_EQ(o1->SellState, 89);
    EXPECT_EQ(o1->State, 98);
    EXPECT_EQ(o1->ClientId, -1);
    EXPECT_EQ(o1->ClientFromType, 1);
    EXPECT_EQ(o1->WarehouseId, w2);
    EXPECT_EQ(o1->ChargeId, 1);
    EXPECT_EQ(o1->OperatorId, 1);
    EXPECT_EQ(o1->NickName, QStringLiteral("买家 昵称"));
    EXPECT_EQ(o1->PostType, QStringLiteral("快递"));
    EXPECT_DOUBLE_EQ(o1->PostFee, 8);
    EXPECT_EQ(o1->RemarkState, QStringLiteral("无"));
    EXPECT_EQ(o1->OrderDate, QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
    // Lines from the header row down: 衬衫 x2 then 长裤.
    ASSERT_EQ(o1->Items.size(), 2);
    EXPECT_EQ(o1->Items[0].Idd, 1);
    EXPECT_EQ(o1->Items[0].PdtCode, QStringLiteral("A"));
    EXPECT_DOUBLE_EQ(o1->Items[0].ItemCount, 2);
    EXPECT_EQ(o1->Items[1].Idd, 2);
    EXPECT_EQ(o1->Items[1].PdtCode, QStringLiteral("B"));
    EXPECT_EQ(o1->Items[1].SpareId, -1);
    // Money: lines 70, marketplace 65.
    EXPECT_DOUBLE_EQ(o1->OrderPrice, 70);
    EXPECT_DOUBLE_EQ(o1->Discount, 5);
    EXPECT_DOUBLE_EQ(o1->AllIncome, 65);
    EXPECT_DOUBLE_EQ(o1->OtherPay, 0);
    EXPECT_DOUBLE_EQ(o1->ActuallyIncome, 0);
    EXPECT_DOUBLE_EQ(o1->ShouldIncome, 0);

    const auto o2 = SalesOrderOf(QStringLiteral("T2"));
    ASSERT_TRUE(o2);
    EXPECT_EQ(o2->SellState, 88);
    ASSERT_EQ(o2->Items.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(o2->Items[i].Idd, i + 1); // numbering restarts per order
    EXPECT_DOUBLE_EQ(o2->OrderPrice, 110);
    EXPECT_DOUBLE_EQ(o2->Discount, 0);

    for (const char* id : {"T1", "T2"}) {
        EXPECT_EQ(Status(QString::fromLatin1(id)).flag, 1);
        EXPECT_EQ(Status(QString::fromLatin1(id)).text, QStringLiteral("已导入"));
    }
    // Nothing pending: a second run writes nothing.
    const int orders = SellOrderCount();
    EXPECT_TRUE(Import().Orders.isEmpty());
    EXPECT_EQ(SellOrderCount(), orders);
    EXPECT_EQ(Counter(), counter + 2);
}

// A style text names one value of each group the product is bound to, in any order and
// in either form (stored or as the items file writes it), values holding "/" included;
// the stock key is built in the group list's order. Anything else waits, naming what the
// program does not have.
TEST_F(PdtOrderTest, StyleTextsAreMatchedToGroupsAndValuesInGroupOrder)
{
    AddGroup(QStringLiteral("材质"));                   // Id 1
    const int size = AddGroup(QStringLiteral("尺码"));   // Id 2
    const int colour = AddGroup(QStringLiteral("颜色")); // Id 3
    AddGroup(QStringLiteral("空组"));                   // a group without values
    const int xl = AddValue(size, QStringLiteral("XL"));
    const int tall = AddValue(size, QStringLiteral("175/92A"));
    const int red = AddValue(colour, QStringLiteral("红色"));
    const int patched = AddValue(colour, QStringLiteral("红色/白色拼接"));
    AddValue(colour, QStringLiteral("蓝色"));
    AddProduct(QStringLiteral("S"), QStringLiteral("有规格的衬衫"));
    BindGroups(QStringLiteral("S"), {size, colour});
    AddProduct(QStringLiteral("N"), QStringLiteral("无规格的袜子"));
    AddProduct(QStringLiteral("C"), QStringLiteral("只有颜色的帽子"));
    BindGroups(QStringLiteral("C"), {colour});

    struct Case {
        QString product;
        QString style;
        QString outcome; // ImportStr
        QString key;     // the line's stock key, when imported
        QString name;    // and its style name
    };
    const QString ok = QStringLiteral("已导入"), bad = QStringLiteral("商品规格和库中不匹配：");
    const QString shirtGroups = QStringLiteral("商品“有规格的衬衫”的规格组是：尺码、颜色");
    const QString redXl = QStringLiteral("%1:%2,%3:%4").arg(size).arg(xl).arg(colour).arg(red);
    const QList<Case> cases{
        {QStringLiteral("有规格的衬衫"), QStringLiteral("颜色:红色/尺码:XL"), ok, redXl, QStringLiteral("XL/红色")},
        {QStringLiteral("有规格的衬衫"), QStringLiteral("尺码：XL；颜色：红色"), ok, redXl, QStringLiteral("XL/红色")},
        {QStringLiteral("有规格的衬衫"), QStringLiteral("颜色:红色/白色拼接/尺码:175/92A"), ok,
         QStringLiteral("%1:%2,%3:%4").arg(size).arg(tall).arg(colour).arg(patched), QStringLiteral("175/92A/红色/白色拼接")},
        {QStringLiteral("有规格的衬衫"), QStringLiteral("颜色:紫色/尺码:XL"),
         bad + QStringLiteral("规格“颜色:紫色”在库中不存在（规格组“颜色”中没有“紫色”）")},
        {QStringLiteral("有规格的衬衫"), QStringLiteral("颜色分类:红色/尺码:XL"),
         bad + QStringLiteral("规格“颜色分类:红色”在库中不存在（") + shirtGroups + QStringLiteral("）")},
        {QStringLiteral("有规格的衬衫"), QStringLiteral("空组:X/颜色:红色/尺码:XL"),
         bad + QStringLiteral("规格“空组:X”在库中不存在（") + shirtGroups + QStringLiteral("）")},
        {QStringLiteral("有规格的衬衫"), QStringLiteral("颜色:/尺码:XL"), bad + QStringLiteral("规格“颜色:”没有写出规格值")},
        {QStringLiteral("有规格的衬衫"), QStringLiteral("颜色"), bad + QStringLiteral("规格“颜色:”没有写出规格值")},
        {QStringLiteral("有规格的衬衫"), QString(), bad + QStringLiteral("宝贝没有规格（") + shirtGroups + QStringLiteral("）")},
        {QStringLiteral("有规格的衬衫"), QStringLiteral("/颜色:蓝色//"),
         bad + QStringLiteral("规格“/颜色:蓝色//”缺少规格组“尺码”（") + shirtGroups + QStringLiteral("）")},
        {QStringLiteral("有规格的衬衫"), QStringLiteral("颜色:红色/颜色:蓝色/尺码:XL"),
         bad + QStringLiteral("规格“颜色:红色/颜色:蓝色/尺码:XL”中规格组“颜色”出现了不止一次")},
        {QStringLiteral("无规格的袜子"), QString(), ok, QString(), QString()},
        {QStringLiteral("无规格的袜子"), QStringLiteral("颜色:红色"),
         bad + QStringLiteral("规格“颜色:红色”在库中不存在（商品“无规格的袜子”没有规格）")},
        // A group the product is not bound to makes no key that no stock row has.
        {QStringLiteral("只有颜色的帽子"), QStringLiteral("尺码:XL"),
         bad + QStringLiteral("规格“尺码:XL”在库中不存在（商品“只有颜色的帽子”的规格组是：颜色）")},
        {QStringLiteral("只有颜色的帽子"), QStringLiteral("颜色:红色"), ok, QStringLiteral("%1:%2").arg(colour).arg(red),
         QStringLiteral("红色")},
    };
    for (int i = 0; i < cases.size(); ++i)
        AddOrder(QStringLiteral("S%1").arg(i), cases[i].product, cases[i].style, 10, 1, QStringLiteral("买家已付款"));
    const PdtOrderImportResult r = Import();
    EXPECT_TRUE(r.Succeeded());
    for (int i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].style.toStdString());
        const QString id = QStringLiteral("S%1").arg(i);
        EXPECT_EQ(Status(id).text.toStdString(), cases[i].outcome.toStdString());
        EXPECT_EQ(Status(id).flag, cases[i].outcome == ok ? 1 : 0);
        const auto order = SalesOrderOf(id);
        ASSERT_EQ(order.has_value(), cases[i].outcome == ok);
        if (order) {
            ASSERT_EQ(order->Items.size(), 1);
            EXPECT_EQ(order->Items[0].PdtStyleString, cases[i].key);
            EXPECT_EQ(order->Items[0].PdtStyleStringName.toStdString(), cases[i].name.toStdString());
        }
    }
}

TEST_F(PdtOrderTest, AnOrderWithAnUnmatchedLineIsNotWrittenAndKeepsTheLastReason)
{
    AddProduct(QStringLiteral("A"), QStringLiteral("衬衫"));
    const int colour = AddGroup(QStringLiteral("颜色"));
    AddValue(colour, QStringLiteral("红色"));
    BindGroups(QStringLiteral("A"), {colour});
    // U1: first line unknown, second fine. U2: unknown name, then a style mismatch.
    // U3: a style mismatch, then an unknown name.
    AddRows({{QStringLiteral("U1"), false, QStringLiteral("衬衫"), QStringLiteral("颜色:红色"), 10},
             {QStringLiteral("U1"), true, QStringLiteral("不存在的商品"), QString(), 10}});
    AddRows({{QStringLiteral("U2"), false, QStringLiteral("衬衫"), QStringLiteral("颜色:黑色"), 10},
             {QStringLiteral("U2"), true, QStringLiteral("不存在的商品"), QString(), 10}});
    AddRows({{QStringLiteral("U3"), false, QStringLiteral("不存在的商品"), QString(), 10},
             {QStringLiteral("U3"), true, QStringLiteral("衬衫"), QStringLiteral("颜色:黑色"), 10}});
    const int counter = Counter();
    const PdtOrderImportResult r = Import();
    EXPECT_TRUE(r.Succeeded());
    // The run went through; the message says that none of the three was taken in.
    EXPECT_TRUE(r.Message().startsWith(QStringLiteral("导入完成!\n本次同步3个订单：0个已导入销售订单，3个没有导入")))
        << r.Message().toStdString();
    EXPECT_EQ(SellOrderCount(), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrderItem")), 0);
    EXPECT_EQ(Counter(), counter);
    EXPECT_EQ(Status(QStringLiteral("U1")).text, QStringLiteral("商品名称不存在库中：宝贝“不存在的商品”"));
    EXPECT_EQ(Status(QStringLiteral("U2")).text,
              QStringLiteral("商品规格和库中不匹配：规格“颜色:黑色”在库中不存在（规格组“颜色”中没有“黑色”）"));
    EXPECT_EQ(Status(QStringLiteral("U3")).text, QStringLiteral("商品名称不存在库中：宝贝“不存在的商品”"));
    for (const char* id : {"U1", "U2", "U3"})
        EXPECT_EQ(Status(QString::fromLatin1(id)).flag, 0);

    // The item is renamed in the list; the next import takes the order.
    PdtOrderDao dao;
    const int header = Count(QStringLiteral("SELECT RecordId FROM PdtOrder WHERE OrderId = 'U1' AND OrderShowId <> ''"));
    EXPECT_EQ(dao.UpdatePdtOrderPdtName(QStringLiteral("衬衫"), header), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PdtOrder WHERE PdtName = '不存在的商品'")), 2);
    // The header row still has no style text, and 衬衫 has a style group.
    Import({QStringLiteral("U1")});
    EXPECT_EQ(Status(QStringLiteral("U1")).text,
              QStringLiteral("商品规格和库中不匹配：宝贝没有规格（商品“衬衫”的规格组是：颜色）"));
}

TEST_F(PdtOrderTest, EveryRowOfAnOrderIsImportedWhateverItsRecordIdAndDate)
{
    AddProduct(QStringLiteral("A"), QStringLiteral("衬衫"));
    AddProduct(QStringLiteral("B"), QStringLiteral("长裤"));
    AddProduct(QStringLiteral("C"), QStringLiteral("帽子"));
    for (const char* code : {"A", "B", "C"})
        SetStock(QString::fromLatin1(code), QString(), 1, 10, 5);
    SyncMonthCost();
    const double value = TotalStockValue();
    // R: the header row stored first (not the highest RecordId), a line after it and a
    // line dated a day earlier, so both lines sort before or after the header.
    AddRows({{QStringLiteral("R"), true, QStringLiteral("衬衫"), QString(), 20, 1, QStringLiteral("卖家已发货"), 60},
             {QStringLiteral("R"), false, QStringLiteral("长裤"), QString(), 30, 1},
             {QStringLiteral("R"), false, QStringLiteral("帽子"), QString(), 5, 2, {}, 0, QStringLiteral("2026-03-04 08:00:00")}});
    // Q: stored twice (a second download of the same order): the rows of the latest storing.
    AddRows({{QStringLiteral("Q"), false, QStringLiteral("长裤"), QString(), 30, 1},
             {QStringLiteral("Q"), true, QStringLiteral("衬衫"), QString(), 20, 1, QStringLiteral("买家已付款"), 50},
             {QStringLiteral("Q"), false, QStringLiteral("长裤"), QString(), 30, 1},
             {QStringLiteral("Q"), true, QStringLiteral("衬衫"), QString(), 20, 1, QStringLiteral("交易成功"), 50}});
    const PdtOrderImportResult r = Import();
    EXPECT_TRUE(r.Succeeded());
    ASSERT_EQ(r.Orders.size(), 2);

    const auto o = SalesOrderOf(QStringLiteral("R"));
    ASSERT_TRUE(o);
    ASSERT_EQ(o->Items.size(), 3);
    EXPECT_EQ(o->Items[0].PdtCode, QStringLiteral("A")); // the header row's line first
    EXPECT_EQ(o->Items[1].PdtCode, QStringLiteral("C")); // then by RecordId downwards
    EXPECT_EQ(o->Items[2].PdtCode, QStringLiteral("B"));
    EXPECT_DOUBLE_EQ(o->OrderPrice, 60);
    EXPECT_EQ(o->SellState, 90);
    // The goods of every line left, and the month's value moved by exactly their cost.
    EXPECT_DOUBLE_EQ(GetStock(QStringLiteral("A"), QString(), 1).count, 8); // one each to R and Q
    EXPECT_DOUBLE_EQ(GetStock(QStringLiteral("B"), QString(), 1).count, 8);
    EXPECT_DOUBLE_EQ(GetStock(QStringLiteral("C"), QString(), 1).count, 8);
    EXPECT_DOUBLE_EQ(MonthCost(), TotalStockValue());
    EXPECT_DOUBLE_EQ(value - TotalStockValue(), 5 * (1 + 1 + 2) + 5 * 2); // R's four pieces, Q's two
    EXPECT_EQ(Status(QStringLiteral("R")).text, QStringLiteral("已导入"));

    const auto q = SalesOrderOf(QStringLiteral("Q"));
    ASSERT_TRUE(q);
    EXPECT_EQ(q->SellState, 91);
    EXPECT_EQ(q->Items.size(), 2);
    EXPECT_EQ(Status(QStringLiteral("Q")).flag, 1);
}

TEST_F(PdtOrderTest, UnusableRowsRefuseTheirOrderWithTheirReasonAndBookNothing)
{
    AddProduct(QStringLiteral("A"), QStringLiteral("衬衫"));
    SetStock(QStringLiteral("A"), QString(), 1, 100, 5);
    SyncMonthCost();
    struct Case {
        const char* id;
        const char* column; // of the header row; empty: none
        QVariant value;
        QString reason;
    };
    const QList<Case> cases{
        {"PRICE", "Price", QStringLiteral("abc"), QStringLiteral("宝贝“衬衫”：价格“abc”不是有效的数字")},
        {"HUGE", "Price", 1e308, QStringLiteral("宝贝“衬衫”：价格“1e+308”超出范围")},
        {"COUNT", "Amount", QStringLiteral("两件"), QStringLiteral("宝贝“衬衫”：购买数量“两件”不是有效的数字")},
        {"NEG", "Amount", -2, QStringLiteral("宝贝“衬衫”：购买数量必须大于0（“-2”）")},
        {"NONE", "Amount", 0, QStringLiteral("宝贝“衬衫”：购买数量必须大于0（“0”）")},
        {"TOTAL", "TotalPrice", QStringLiteral("1,2"), QStringLiteral("订单金额“1,2”不是有效的数字")},
        {"FEE", "PostFee", -1, QStringLiteral("邮费不能为负数（“-1”）")},
        {"STATE", "State", QStringLiteral("退款中"), QStringLiteral("订单状态“退款中”无法识别")},
        {"DATE", "OrderDate", QStringLiteral("2026-13-01 10:00:00"), QStringLiteral("订单时间“2026-13-01 10:00:00”无法识别")},
        {"FUTURE", "OrderDate", QStringLiteral("9999-12-31 00:00:00"),
         QStringLiteral("订单时间“9999-12-31 00:00:00”是将来的时间，网店导出的订单不会有这样的时间（请检查文件，或电脑的日期是否正确）")},
        {"ZERO", "OrderDate", QStringLiteral("1899-12-30 00:00:00"),
         QStringLiteral("订单时间“1899-12-30 00:00:00”早于2000年，网店导出的订单不会有这样的时间")},
        {"GOOD", "", QVariant(), QStringLiteral("已导入")},
    };
    for (const Case& c : cases) {
        AddOrder(QString::fromLatin1(c.id), QStringLiteral("衬衫"), QString(), 10, 2, QStringLiteral("交易成功"), 20);
        if (*c.column)
            BaseDao().ExecSql(QStringLiteral("UPDATE PdtOrder SET %1 = ? WHERE OrderId = ?").arg(QString::fromLatin1(c.column)),
                              {c.value, QString::fromLatin1(c.id)});
    }
    const int counter = Counter();
    const PdtOrderImportResult r = Import();
    EXPECT_TRUE(r.Succeeded());
    ASSERT_EQ(r.Orders.size(), cases.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const QString id = QString::fromLatin1(c.id);
        EXPECT_EQ(Status(id).text, c.reason);
        const bool good = c.reason == QStringLiteral("已导入");
        EXPECT_EQ(Status(id).flag, good ? 1 : 0);
        EXPECT_EQ(SalesOrderOf(id).has_value(), good);
        for (const PdtOrderImportOutcome& o : r.Orders)
            if (o.InitOrderId == id)
                EXPECT_EQ(o.status, good ? PdtOrderImportOutcome::Imported : PdtOrderImportOutcome::Refused);
    }
    // Only the good order was booked: one number, its two pieces out.
    EXPECT_EQ(SellOrderCount(), 1);
    EXPECT_EQ(Counter(), counter + 1);
    EXPECT_DOUBLE_EQ(GetStock(QStringLiteral("A"), QString(), 1).count, 98);
    EXPECT_DOUBLE_EQ(MonthCost(), TotalStockValue());
}

TEST_F(PdtOrderTest, AStockErrorMidRunRefusesThatOrderAndTheOthersGoOn)
{
    AddProduct(QStringLiteral("A"), QStringLiteral("衬衫"));
    SetStock(QStringLiteral("A"), QString(), 1, 100, 5);
    SyncMonthCost();
    AddOrder(QStringLiteral("M1"), QStringLiteral("衬衫"), QString(), 10, 1, QStringLiteral("买家已付款"));
    ASSERT_TRUE(Import().Succeeded());
    // The sales order made from M1 lost its warehouse; then M1 is reported shipped, among
    // two new orders before and after it.
    BaseDao().ExecSql(QStringLiteral("UPDATE SellOrders SET WarehouseId = -1 WHERE InitOrderId = 'M1'"));
    AddOrder(QStringLiteral("B1"), QStringLiteral("衬衫"), QString(), 10, 1, QStringLiteral("交易成功"));
    AddOrder(QStringLiteral("M1"), QStringLiteral("衬衫"), QString(), 10, 1, QStringLiteral("卖家已发货"));
    AddOrder(QStringLiteral("B2"), QStringLiteral("衬衫"), QString(), 10, 1, QStringLiteral("交易成功"));
    BaseDao().ExecSql(QStringLiteral("UPDATE PdtOrder SET OrderDate = '2026-03-05 11:00:00' WHERE OrderId = 'B2'"));
    BaseDao().ExecSql(QStringLiteral("UPDATE PdtOrder SET OrderDate = '2026-03-05 09:00:00' WHERE OrderId = 'B1'"));

    const PdtOrderImportResult r = Import();
    EXPECT_TRUE(r.Succeeded()) << r.Message().toStdString();
    ASSERT_EQ(r.Orders.size(), 3);
    EXPECT_EQ(r.Orders[0].InitOrderId, QStringLiteral("B1"));
    EXPECT_EQ(r.Orders[1].status, PdtOrderImportOutcome::Refused);
    EXPECT_EQ(r.Orders[1].Text, QStringLiteral("出库失败：仓库不存在!"));
    EXPECT_EQ(r.Orders[2].status, PdtOrderImportOutcome::Imported);
    EXPECT_EQ(Status(QStringLiteral("M1")).flag, 0);
    EXPECT_EQ(Status(QStringLiteral("M1")).text, QStringLiteral("出库失败：仓库不存在!"));
    EXPECT_EQ(SalesOrderOf(QStringLiteral("M1"))->SellState, 89);
    EXPECT_EQ(SalesOrderOf(QStringLiteral("B2"))->SellState, 91);
    EXPECT_DOUBLE_EQ(GetStock(QStringLiteral("A"), QString(), 1).count, 98);
    EXPECT_DOUBLE_EQ(MonthCost(), TotalStockValue());
}

TEST_F(PdtOrderTest, LinesWithoutTheirHeaderRowWait)
{
    AddProduct(QStringLiteral("A"), QStringLiteral("衬衫"));
    // A line row of order X without its header (the header was imported or lost), read
    // before every other row.
    AddRows({{QStringLiteral("X"), false, QStringLiteral("衬衫"), QString(), 10, 1, {}, 0, QStringLiteral("2026-01-01 00:00:00")}});
    AddOrder(QStringLiteral("Z"), QStringLiteral("衬衫"), QString(), 12, 1, QStringLiteral("买家已付款"));
    // A line of order Y at Z's time with a lower RecordId stays out of Z.
    AddRows({{QStringLiteral("Y"), false, QStringLiteral("衬衫"), QString(), 99, 9}});
    BaseDao().ExecSql(QStringLiteral("UPDATE PdtOrder SET OrderDate = (SELECT OrderDate FROM PdtOrder WHERE OrderId = 'Z'), "
                                     "RecordId = -RecordId WHERE OrderId = 'Y'"));
    const PdtOrderImportResult r = Import();
    ASSERT_EQ(r.Orders.size(), 1);
    const auto z = SalesOrderOf(QStringLiteral("Z"));
    ASSERT_TRUE(z);
    EXPECT_EQ(z->SellState, 89);
    EXPECT_EQ(z->Items.size(), 1);
    EXPECT_DOUBLE_EQ(z->OrderPrice, 12);
    EXPECT_EQ(Status(QStringLiteral("Y")).flag, 0);
    EXPECT_FALSE(SalesOrderOf(QStringLiteral("X")));
    EXPECT_EQ(Status(QStringLiteral("X")).flag, 0);
    EXPECT_EQ(Status(QStringLiteral("X")).text, QString());
}

TEST_F(PdtOrderTest, ShippedOrdersTakeStockAndLaterStatesMoveThemInTheirOwnWarehouse)
{
    AddProduct(QStringLiteral("A"), QStringLiteral("衬衫"));
    const int w1 = AddWarehouse(QStringLiteral("一号仓"));
    const int w2 = AddWarehouse(QStringLiteral("二号仓"));
    SetStock(QStringLiteral("A"), QString(), w1, 10, 6);
    SetStock(QStringLiteral("A"), QString(), w2, 10, 6);
    SyncMonthCost();
    AddOrder(QStringLiteral("M1"), QStringLiteral("衬衫"), QString(), 20, 3, QStringLiteral("卖家已发货"), 55);
    AddOrder(QStringLiteral("M2"), QStringLiteral("衬衫"), QString(), 20, 2, QStringLiteral("交易成功"), 40);
    SetShopWarehouse(1, w1);
    EXPECT_TRUE(Import().Succeeded());
    EXPECT_DOUBLE_EQ(GetStock(QStringLiteral("A"), QString(), w1).count, 5);
    auto m1 = SalesOrderOf(QStringLiteral("M1"));
    ASSERT_TRUE(m1);
    EXPECT_EQ(m1->SellState, 90);
    EXPECT_DOUBLE_EQ(m1->ShouldIncome, 55);
    EXPECT_DOUBLE_EQ(m1->ActuallyIncome, 0);
    EXPECT_DOUBLE_EQ(m1->OrderCost, 18);
    auto m2 = SalesOrderOf(QStringLiteral("M2"));
    ASSERT_TRUE(m2);
    EXPECT_EQ(m2->SellState, 91);
    EXPECT_DOUBLE_EQ(m2->ActuallyIncome, 40);
    EXPECT_DOUBLE_EQ(MonthCost(), TotalStockValue());

    // The marketplace later reports M1 closed and M2 waiting for payment again; the shop's
    // default warehouse is now w2.
    AddOrder(QStringLiteral("M1"), QStringLiteral("衬衫"), QString(), 20, 3, QStringLiteral("交易关闭"), 55);
    AddOrder(QStringLiteral("M2"), QStringLiteral("衬衫"), QString(), 20, 2, QStringLiteral("等待买家付款"), 40);
    SetShopWarehouse(1, w2);
    const int orders = SellOrderCount();
    const PdtOrderImportResult r = Import();
    EXPECT_TRUE(r.Succeeded());
    EXPECT_EQ(SellOrderCount(), orders); // no second sales order
    m1 = SalesOrderOf(QStringLiteral("M1"));
    m2 = SalesOrderOf(QStringLiteral("M2"));
    EXPECT_EQ(m1->SellState, 92);
    EXPECT_EQ(m2->SellState, 88);
    EXPECT_EQ(m1->WarehouseId, w1);
    EXPECT_DOUBLE_EQ(GetStock(QStringLiteral("A"), QString(), w1).count, 10); // goods back where they left
    EXPECT_DOUBLE_EQ(GetStock(QStringLiteral("A"), QString(), w2).count, 10);
    EXPECT_DOUBLE_EQ(MonthCost(), TotalStockValue());
    for (const char* id : {"M1", "M2"}) {
        EXPECT_EQ(Status(QString::fromLatin1(id)).flag, 1);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PdtOrder WHERE OrderId = ?"), {QString::fromLatin1(id)}), 2);
    }
}

TEST_F(PdtOrderTest, AnOrderShortOfStockWaitsIn88AndIsImportedOnceStockArrives)
{
    AddProduct(QStringLiteral("A"), QStringLiteral("衬衫"));
    SetStock(QStringLiteral("A"), QString(), 1, 1, 5);
    SyncMonthCost();
    AddOrder(QStringLiteral("K"), QStringLiteral("衬衫"), QString(), 20, 3, QStringLiteral("卖家已发货"), 60);
    PdtOrderImportResult r = Import();
    EXPECT_TRUE(r.Succeeded()); // a short order is an outcome, not a failure
    ASSERT_EQ(r.Orders.size(), 1);
    EXPECT_EQ(r.Orders[0].status, PdtOrderImportOutcome::StockShort);
    auto k = SalesOrderOf(QStringLiteral("K"));
    ASSERT_TRUE(k);
    EXPECT_EQ(k->SellState, 88); // not delivered without its goods
    EXPECT_DOUBLE_EQ(k->ShouldIncome, 0);
    EXPECT_DOUBLE_EQ(GetStock(QStringLiteral("A"), QString(), 1).count, 1);
    EXPECT_EQ(Status(QStringLiteral("K")).flag, 0);
    EXPECT_EQ(Status(QStringLiteral("K")).text, QStringLiteral("库存不足"));

    // Still short: nothing changes. Then the stock arrives and the marketplace total
    // changed meanwhile (a price cut): the waiting order takes the new money and moves.
    Import();
    EXPECT_EQ(SalesOrderOf(QStringLiteral("K"))->SellState, 88);
    SetStock(QStringLiteral("A"), QString(), 1, 5, 5);
    SyncMonthCost();
    BaseDao().ExecSql(QStringLiteral("UPDATE PdtOrder SET TotalPrice = 50 WHERE OrderId = 'K'"));
    const int orders = SellOrderCount();
    r = Import({QStringLiteral("K")});
    ASSERT_EQ(r.Orders.size(), 1);
    EXPECT_EQ(r.Orders[0].status, PdtOrderImportOutcome::Imported);
    EXPECT_EQ(SellOrderCount(), orders);
    k = SalesOrderOf(QStringLiteral("K"));
    EXPECT_EQ(k->SellState, 90);
    EXPECT_DOUBLE_EQ(k->OrderPrice, 60);
    EXPECT_DOUBLE_EQ(k->Discount, 10);
    EXPECT_DOUBLE_EQ(k->AllIncome, 50);
    EXPECT_DOUBLE_EQ(k->ShouldIncome, 50);
    EXPECT_DOUBLE_EQ(k->OrderCost, 15);
    ASSERT_EQ(k->Items.size(), 1);
    EXPECT_DOUBLE_EQ(GetStock(QStringLiteral("A"), QString(), 1).count, 2);
    EXPECT_DOUBLE_EQ(MonthCost(), TotalStockValue());
    EXPECT_EQ(Status(QStringLiteral("K")).text, QStringLiteral("已导入"));
}

TEST_F(PdtOrderTest, TheListOfOrderNumbersChoosesTheOrdersAndQuotesChangeNothing)
{
    const QString odd = QStringLiteral("5%的'特价'\"衬衫\" -- ;");
    AddProduct(QStringLiteral("A"), odd);
    const QStringList ids{QStringLiteral("O'1%"), QStringLiteral("O_1"), QStringLiteral("O%"), QStringLiteral("O1")};
    for (const QString& id : ids)
        AddOrder(id, odd, QString(), 10, 1, QStringLiteral("买家已付款"));

    PdtOrderImportResult r = Import({QStringLiteral("O'1%"), QStringLiteral("不存在")});
    ASSERT_EQ(r.Orders.size(), 1);
    EXPECT_EQ(r.Orders[0].InitOrderId, QStringLiteral("O'1%"));
    EXPECT_TRUE(SalesOrderOf(QStringLiteral("O'1%")));
    EXPECT_EQ(Status(QStringLiteral("O'1%")).flag, 1);
    for (const QString& id : ids.mid(1))
        EXPECT_EQ(Status(id).flag, 0) << id.toStdString();

    // An empty list is no filter.
    r = Import({});
    EXPECT_EQ(r.Orders.size(), 3);
    for (const QString& id : ids)
        EXPECT_EQ(Status(id).flag, 1) << id.toStdString();

    // Salesperson and item name by order number and row.
    PdtOrderDao dao;
    EXPECT_EQ(dao.UpdatePdtOrderSaleId(7, QStringLiteral("O'1%")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PdtOrder WHERE SaleId = 7")), 1);
    EXPECT_EQ(dao.UpdatePdtOrderSaleId(8, QStringLiteral("O%")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PdtOrder WHERE SaleId = 8")), 1);
    const QString name = QStringLiteral("x' WHERE 1=1; --");
    const int row = Count(QStringLiteral("SELECT RecordId FROM PdtOrder WHERE OrderId = 'O1'"));
    EXPECT_EQ(dao.UpdatePdtOrderPdtName(name, row), 1);
    EXPECT_EQ(dao.GetPdtOrderRows(QStringLiteral("O1")).value(0).PdtName, name);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PdtOrder WHERE PdtName = ?"), {odd}), 3);
}

TEST_F(PdtOrderTest, TheDetailWindowsOrderComesFromTheHeaderRowWhole)
{
    // A nickname with a blank and a delivery kind with one stay whole; a line row is no
    // order; an order downloaded again gives its latest header.
    AddRows({{QStringLiteral("D'1"), false, QStringLiteral("长裤"), QString(), 30, 1},
             {QStringLiteral("D'1"), true, QStringLiteral("衬衫"), QString(), 20, 1, QStringLiteral("买家已付款"), 50}});
    BaseDao().ExecSql(QStringLiteral("UPDATE PdtOrder SET NickName = '小 鱼 儿', PostType = '顺丰 次日达', PostFee = 12.5"));
    PdtOrderDao dao;
    std::optional<WebOrderInfo> order = dao.GetWebOrder(QStringLiteral("D'1"));
    ASSERT_TRUE(order);
    EXPECT_EQ(order->OrderId, QStringLiteral("D'1"));
    EXPECT_EQ(order->OrderDate, QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
    EXPECT_EQ(order->BuyerText1, QStringLiteral("小 鱼 儿"));
    EXPECT_EQ(order->BuyerText2, QStringLiteral("张三"));
    EXPECT_EQ(order->PostType, QStringLiteral("顺丰 次日达"));
    EXPECT_DOUBLE_EQ(order->PostFee, 12.5);
    EXPECT_DOUBLE_EQ(order->TotalPrice, 50);
    EXPECT_EQ(order->ShopId, 1);
    EXPECT_EQ(order->DetailUrl, QStringLiteral("https://trade.example.com/detail?id=D'1"));
    AddRows({{QStringLiteral("D'1"), true, QStringLiteral("衬衫"), QString(), 20, 1, QStringLiteral("交易成功"), 45}});
    EXPECT_DOUBLE_EQ(dao.GetWebOrder(QStringLiteral("D'1"))->TotalPrice, 45);
    EXPECT_FALSE(dao.GetWebOrder(QStringLiteral("D")));
    BaseDao().ExecSql(QStringLiteral("UPDATE PdtOrder SET OrderShowId = ''"));
    EXPECT_FALSE(dao.GetWebOrder(QStringLiteral("D'1")));
}

// Each order takes its goods in its own shop's default warehouse; an order of a shop the
// program does not have, or of a shop without a warehouse, waits with its reason.
TEST_F(PdtOrderTest, EachOrderTakesItsGoodsInItsShopsWarehouse)
{
    AddProduct(QStringLiteral("A"), QStringLiteral("衬衫"));
    const int w2 = AddWarehouse(QStringLiteral("二号店仓"));
    SetStock(QStringLiteral("A"), QString(), 1, 10, 5);
    SetStock(QStringLiteral("A"), QString(), w2, 10, 5);
    SyncMonthCost();
    BaseDao dao;
    dao.ExecSql(QStringLiteral("INSERT INTO Shop (Id, Name, ShortName, DefaultWarehouse) VALUES (2, '二号店', '二号', ?)"), {w2});
    dao.ExecSql(QStringLiteral("INSERT INTO Shop (Id, Name, ShortName, DefaultWarehouse) VALUES (3, '三号店', '三号', 99)"));
    struct Case {
        const char* id;
        int shop;
        QString outcome;
        int warehouse; // where the goods left (-1: nothing booked)
    };
    const QList<Case> cases{
        {"S1", 1, QStringLiteral("已导入"), 1},
        {"S2", 2, QStringLiteral("已导入"), w2},
        {"S3", 3, QStringLiteral("店铺“三号店”没有默认仓库，请在店铺设置中为它选择默认仓库"), -1},
        {"S7", 7, QStringLiteral("订单所属的店铺（编号7）在本系统中不存在"), -1},
    };
    for (const Case& c : cases) {
        MarketRow r{QString::fromLatin1(c.id), true, QStringLiteral("衬衫"), QString(), 10, 2, QStringLiteral("交易成功"), 20};
        r.shopId = c.shop;
        AddRows({r});
    }
    const int counter = Counter();
    const PdtOrderImportResult result = Import();
    EXPECT_TRUE(result.Succeeded()) << result.Message().toStdString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const QString id = QString::fromLatin1(c.id);
        EXPECT_EQ(Status(id).text, c.outcome);
        const auto o = SalesOrderOf(id);
        ASSERT_EQ(o.has_value(), c.warehouse > 0);
        if (o) {
            EXPECT_EQ(o->WarehouseId, c.warehouse);
            EXPECT_EQ(o->ShopId, c.shop);
        }
    }
    EXPECT_EQ(Counter(), counter + 2);
    EXPECT_DOUBLE_EQ(GetStock(QStringLiteral("A"), QString(), 1).count, 8);
    EXPECT_DOUBLE_EQ(GetStock(QStringLiteral("A"), QString(), w2).count, 8);
    EXPECT_DOUBLE_EQ(MonthCost(), TotalStockValue());
}

TEST_F(PdtOrderTest, AFailureInsideAnOrderLeavesThatOrderUntouchedAndTheOthersImported)
{
    AddProduct(QStringLiteral("A"), QStringLiteral("衬衫"));
    SetStock(QStringLiteral("A"), QString(), 1, 10, 5);
    SyncMonthCost();
    AddOrder(QStringLiteral("G1"), QStringLiteral("衬衫"), QString(), 10, 1, QStringLiteral("卖家已发货"));
    AddRows({{QStringLiteral("BAD"), false, QStringLiteral("衬衫"), QString(), 10, 2, {}, 0, QStringLiteral("2026-03-05 11:00:00")},
             {QStringLiteral("BAD"), true, QStringLiteral("衬衫"), QString(), 10, 1, QStringLiteral("交易成功"), 30,
              QStringLiteral("2026-03-05 11:00:00")}});
    AddOrder(QStringLiteral("G2"), QStringLiteral("衬衫"), QString(), 10, 1, QStringLiteral("交易成功"));
    BaseDao().ExecSql(QStringLiteral("UPDATE PdtOrder SET OrderDate = '2026-03-05 12:00:00' WHERE OrderId = 'G2'"));
    // The last write of the order - its outcome - fails, after its sales order, lines,
    // number and stock move were written.
    BaseDao().ExecSql(QStringLiteral("CREATE TRIGGER FailImport BEFORE UPDATE ON PdtOrder WHEN NEW.OrderId = 'BAD' "
                                     "BEGIN SELECT RAISE(ABORT, '磁盘已满'); END"));
    const int counter = Counter();
    const PdtOrderImportResult r = Import();
    EXPECT_FALSE(r.Succeeded());
    ASSERT_EQ(r.Orders.size(), 3);
    EXPECT_EQ(r.Orders[1].status, PdtOrderImportOutcome::Failed);
    EXPECT_TRUE(r.Message().contains(QStringLiteral("BAD")));
    EXPECT_TRUE(r.Message().contains(QStringLiteral("磁盘已满")));
    EXPECT_FALSE(r.Message().contains(QStringLiteral("导入完成!")));

    EXPECT_FALSE(SalesOrderOf(QStringLiteral("BAD")));
    EXPECT_EQ(Status(QStringLiteral("BAD")).flag, 0);
    EXPECT_EQ(Status(QStringLiteral("BAD")).text, QString());
    EXPECT_TRUE(SalesOrderOf(QStringLiteral("G1")));
    EXPECT_TRUE(SalesOrderOf(QStringLiteral("G2")));
    EXPECT_EQ(SellOrderCount(), 2);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrderItem")), 2);
    EXPECT_EQ(Counter(), counter + 2);
    EXPECT_DOUBLE_EQ(GetStock(QStringLiteral("A"), QString(), 1).count, 8);
    EXPECT_DOUBLE_EQ(MonthCost(), TotalStockValue());

    // Mended, the next run imports it.
    BaseDao().ExecSql(QStringLiteral("DROP TRIGGER FailImport"));
    EXPECT_TRUE(Import().Succeeded());
    EXPECT_EQ(SalesOrderOf(QStringLiteral("BAD"))->SellState, 91);
    EXPECT_DOUBLE_EQ(GetStock(QStringLiteral("A"), QString(), 1).count, 5);
}

TEST_F(PdtOrderTest, AProcessKilledInsideAnOrderLeavesItUntouched)
{
    AddProduct(QStringLiteral("A"), QStringLiteral("衬衫"));
    SetStock(QStringLiteral("A"), QString(), 1, 10, 5);
    SyncMonthCost();
    AddOrder(QStringLiteral("G1"), QStringLiteral("衬衫"), QString(), 10, 1, QStringLiteral("卖家已发货"));
    AddOrder(QStringLiteral("KILL"), QStringLiteral("衬衫"), QString(), 10, 2, QStringLiteral("交易成功"));
    AddOrder(QStringLiteral("G2"), QStringLiteral("衬衫"), QString(), 10, 1, QStringLiteral("交易成功"));
    BaseDao().ExecSql(QStringLiteral("UPDATE PdtOrder SET OrderDate = '2026-03-05 11:00:00' WHERE OrderId = 'KILL'"));
    BaseDao().ExecSql(QStringLiteral("UPDATE PdtOrder SET OrderDate = '2026-03-05 12:00:00' WHERE OrderId = 'G2'"));
    const int counter = Counter();
    // The order's outcome is its last write: its sales order, lines, number and stock
    // are written by then.
    const int exit = RunInDyingChild(DataFile(), [] {
        BaseDao().ExecSql(QStringLiteral("CREATE TEMP TRIGGER die_on_outcome BEFORE UPDATE ON main.PdtOrder "
                                         "WHEN NEW.OrderId = 'KILL' BEGIN SELECT die_now(); END"));
        Import();
    });
    EXPECT_EQ(exit, kDiedExitCode) << "the child did not die inside the import";
    Reconnect();
    EXPECT_EQ(BaseDao().Scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    EXPECT_TRUE(SalesOrderOf(QStringLiteral("G1")));
    EXPECT_EQ(Status(QStringLiteral("G1")).flag, 1);
    EXPECT_FALSE(SalesOrderOf(QStringLiteral("KILL")));
    EXPECT_EQ(Status(QStringLiteral("KILL")).flag, 0);
    EXPECT_EQ(Status(QStringLiteral("KILL")).text, QString());
    EXPECT_EQ(Status(QStringLiteral("G2")).flag, 0);
    EXPECT_EQ(SellOrderCount(), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrderItem")), 1);
    EXPECT_EQ(Counter(), counter + 1);
    EXPECT_DOUBLE_EQ(GetStock(QStringLiteral("A"), QString(), 1).count, 9);
    EXPECT_DOUBLE_EQ(MonthCost(), TotalStockValue());
    // The next run takes the two orders left.
    EXPECT_TRUE(Import().Succeeded());
    EXPECT_EQ(SellOrderCount(), 3);
    EXPECT_DOUBLE_EQ(GetStock(QStringLiteral("A"), QString(), 1).count, 6);
}

TEST_F(PdtOrderTest, PrintQueryNumbersTheLinesOfTheChosenOrdersTogether)
{
    // P1: rows 1 (line) and 2 (header); P2: rows 3, 4 (lines) and 5 (header); Q: row 6.
    AddRows({{QStringLiteral("P1"), false, QStringLiteral("长裤"), QStringLiteral("尺码:L"), 30, 2},
             {QStringLiteral("P1"), true, QStringLiteral("衬衫"), QStringLiteral("颜色:红色"), 20, 1, {}, 75}});
    AddRows({{QStringLiteral("P'2"), false, QStringLiteral("袜子"), QString(), 5, 4},
             {QStringLiteral("P'2"), false, QStringLiteral("帽子"), QString(), 15, 1},
             {QStringLiteral("P'2"), true, QStringLiteral("围巾"), QString(), 25, 1, {}, 60}});
    AddRows({{QStringLiteral("Q"), true, QStringLiteral("手套"), QString(), 9, 1, {}, 9}});
    PdtOrderDao dao;
    struct Line {
        int id;
        QString name;
        double pa;
    };
    const auto lines = [&](const QString& one, const QStringList& many) {
        QList<Line> out;
        for (const QVariantList& row : Rows(dao.GetPdtOrderPrintQry(one, many)))
            out << Line{row[0].toInt(), row[1].toString(), row[4].toDouble()};
        return out;
    };
    QList<Line> single = lines(QStringLiteral("P1"), {});
    ASSERT_EQ(single.size(), 2);
    EXPECT_EQ(single[0].id, 1);
    EXPECT_EQ(single[0].name, QStringLiteral("衬衫  颜色:红色"));
    EXPECT_DOUBLE_EQ(single[0].pa, 20);
    EXPECT_EQ(single[1].id, 2);
    EXPECT_EQ(single[1].name, QStringLiteral("长裤  尺码:L"));
    EXPECT_DOUBLE_EQ(single[1].pa, 60);
    EXPECT_EQ(ColumnCount(dao.GetPdtOrderPrintQry(QStringLiteral("P1"), {})), 7);
    EXPECT_DOUBLE_EQ(dao.GetPdtOrderPrintTotal(QStringLiteral("P1"), {}), 80);

    // Two orders: numbered from the highest RecordId down across both; the order passed
    // alone is ignored when a list is given.
    const QList<Line> both = lines(QStringLiteral("Q"), {QStringLiteral("P1"), QStringLiteral("P'2")});
    ASSERT_EQ(both.size(), 5);
    const QStringList names{QStringLiteral("围巾  "), QStringLiteral("帽子  "), QStringLiteral("袜子  "),
                            QStringLiteral("衬衫  颜色:红色"), QStringLiteral("长裤  尺码:L")};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(both[i].id, i + 1);
        EXPECT_EQ(both[i].name, names[i]);
    }
    EXPECT_DOUBLE_EQ(dao.GetPdtOrderPrintTotal(QStringLiteral("Q"), {QStringLiteral("P1"), QStringLiteral("P'2")}), 140);
    EXPECT_TRUE(lines(QStringLiteral("none"), {}).isEmpty());
}

// The rows of a list statement by column name.
QList<QVariantMap> NamedRows(const SqlFragment& f)
{
    BaseDao dao;
    QSqlQuery q = dao.SelectNew(f.sql, f.params);
    QList<QVariantMap> rows;
    while (q.next()) {
        QVariantMap r;
        for (int i = 0; i < q.record().count(); ++i)
            r.insert(q.record().fieldName(i), q.value(i));
        rows << r;
    }
    return rows;
}

QVariantList KeyOf(const QVariantMap& row)
{
    return {row.value(QStringLiteral("Done")), row.value(QStringLiteral("HeadDate")), row.value(QStringLiteral("HeadId")),
            row.value(QStringLiteral("Sub"))};
}

QList<qint64> RecordIds(const QList<QVariantMap>& rows)
{
    QList<qint64> ids;
    for (const QVariantMap& r : rows)
        ids << r.value(QStringLiteral("RecordId")).toLongLong();
    return ids;
}

// The list read a page of `limit` rows at a time, as the window pages it, each page after
// the last row of the page before; every page is also read again through its own key range.
QList<QVariantMap> ReadByPages(const PagedSql& list, int limit)
{
    QList<QVariantMap> read;
    QVariantList after;
    for (int pages = 0; pages < 20; ++pages) {
        const QList<QVariantMap> page = NamedRows(list.Page(after, limit));
        EXPECT_LE(page.size(), limit);
        if (!page.isEmpty()) {
            EXPECT_EQ(RecordIds(NamedRows(list.page(after, KeyOf(page.last()), limit))), RecordIds(page));
            after = KeyOf(page.last());
        }
        read += page;
        if (page.size() < limit)
            break;
    }
    return read;
}

TEST_F(PdtOrderTest, ListFiltersChooseWholeOrders)
{
    const int shop2 = int(BaseDao().InsertRecord(QStringLiteral("Shop"), {QStringLiteral("Name"), QStringLiteral("ShortName")},
                                                 {QStringLiteral("二店"), QStringLiteral("二店")}));
    struct Order {
        QString id;
        QString state;
        QString date;
        int shop;
        int sale;
        bool imported;
    };
    const QList<Order> orders{
        {QStringLiteral("L1"), QStringLiteral("等待买家付款"), QStringLiteral("2026-03-01 08:00:00"), 1, 1, false},
        {QStringLiteral("L2"), QStringLiteral("交易关闭"), QStringLiteral("2026-03-02 23:59:59"), 1, -1, true},
        {QStringLiteral("L3"), QStringLiteral("交易成功"), QStringLiteral("2026-03-03 00:00:00"), shop2, 1, false},
        {QStringLiteral("L4"), QStringLiteral("卖家已发货"), QStringLiteral("2026-03-04 12:00:00"), shop2, -1, true},
    };
    for (const Order& o : orders) {
        AddRows({{o.id, false, QStringLiteral("长裤"), QString(), 30, 1, {}, 0, o.date, o.shop, o.sale},
                 {o.id, true, QStringLiteral("衬衫"), QString(), 20, 1, o.state, 50, o.date, o.shop, o.sale}});
        if (o.imported)
            PdtOrderDao().SetImportResult(o.id, true, QStringLiteral("已导入"));
    }
    struct Case {
        const char* what;
        PdtOrderListFilter filter;
        QStringList expected;
        int pending;
    };
    const auto f = [](auto change) {
        PdtOrderListFilter filter;
        change(filter);
        return filter;
    };
    const QList<Case> cases{
        // The orders not imported yet first, then by time.
        {"all", {}, {QStringLiteral("L1"), QStringLiteral("L3"), QStringLiteral("L2"), QStringLiteral("L4")}, 2},
        {"salesperson", f([](auto& x) { x.SaleId = 1; }), {QStringLiteral("L1"), QStringLiteral("L3")}, 2},
        {"shop", f([&](auto& x) { x.ShopId = shop2; }), {QStringLiteral("L3"), QStringLiteral("L4")}, 1},
        {"days", f([](auto& x) { x.From = QDate(2026, 3, 2); x.To = QDate(2026, 3, 3); }),
         {QStringLiteral("L3"), QStringLiteral("L2")}, 1},
        {"from a day on", f([](auto& x) { x.From = QDate(2026, 3, 3); }), {QStringLiteral("L3"), QStringLiteral("L4")}, 1},
        {"up to a day", f([](auto& x) { x.To = QDate(2026, 3, 2); }), {QStringLiteral("L1"), QStringLiteral("L2")}, 1},
        {"one state", f([](auto& x) { x.StateChoice = 5; }), {QStringLiteral("L2")}, 0},
        {"not closed", f([](auto& x) { x.StateChoice = 6; }), {QStringLiteral("L1"), QStringLiteral("L3"), QStringLiteral("L4")}, 2},
        {"not unpaid", f([](auto& x) { x.StateChoice = 7; }), {QStringLiteral("L3"), QStringLiteral("L2"), QStringLiteral("L4")}, 1},
        {"neither", f([](auto& x) { x.StateChoice = 8; }), {QStringLiteral("L3"), QStringLiteral("L4")}, 1},
        {"pending", f([](auto& x) { x.PendingOnly = true; }), {QStringLiteral("L1"), QStringLiteral("L3")}, 2},
    };
    PdtOrderDao dao;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QList<QVariantMap> rows = NamedRows(dao.GetPdtOrderListPaged(c.filter).rows);
        QStringList got;
        for (const QVariantMap& row : rows) {
            if (got.isEmpty() || got.last() != row.value(QStringLiteral("OrderId")).toString()) {
                got << row.value(QStringLiteral("OrderId")).toString();
                EXPECT_FALSE(row.value(QStringLiteral("Marker")).toString().isEmpty()) << "an order starts with its header row";
            }
        }
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(rows.size(), 2 * c.expected.size()); // every order whole
        const PdtOrderDao::ListCount count = dao.CountPdtOrderList(c.filter);
        EXPECT_EQ(count.Orders, c.expected.size());
        EXPECT_EQ(count.Pending, c.pending);
    }
    const QList<QVariantMap> all = NamedRows(dao.GetPdtOrderListPaged({}).rows);
    // What the grid shows: the order's values on its header row only.
    const QVariantMap head = all[0], line = all[1];
    EXPECT_EQ(head.value(QStringLiteral("ShopName")).toString(), QStringLiteral("默认店铺"));
    EXPECT_EQ(head.value(QStringLiteral("SaleName")).toString(), QStringLiteral("管理员"));
    EXPECT_EQ(line.value(QStringLiteral("SaleName")).toString(), QStringLiteral("管理员"));
    EXPECT_EQ(all[4].value(QStringLiteral("SaleName")).toString(), QString()); // L2 has no salesperson
    EXPECT_EQ(head.value(QStringLiteral("Buyer")).toString(), QStringLiteral("买家 昵称 张三"));
    EXPECT_EQ(head.value(QStringLiteral("Post")).toString(), QStringLiteral("快递 8"));
    EXPECT_DOUBLE_EQ(head.value(QStringLiteral("Total")).toDouble(), 50);
    EXPECT_EQ(head.value(QStringLiteral("ShownDate")).toString(), QStringLiteral("2026-03-01 08:00:00"));
    EXPECT_EQ(head.value(QStringLiteral("ShownState")).toString(), QStringLiteral("等待买家付款"));
    EXPECT_EQ(head.value(QStringLiteral("Outcome")).toString(), QStringLiteral("未同步"));
    EXPECT_EQ(all[4].value(QStringLiteral("Outcome")).toString(), QStringLiteral("已导入"));
    for (const char* shownOnHeadOnly : {"Buyer", "Total", "Post", "ShownDate", "ShopName", "ShownState", "Outcome"})
        EXPECT_EQ(line.value(QLatin1String(shownOnHeadOnly)).toString(), QString()) << shownOnHeadOnly;
    EXPECT_EQ(line.value(QStringLiteral("PdtName")).toString(), QStringLiteral("长裤"));
    EXPECT_EQ(line.value(QStringLiteral("OrderId")).toString(), QStringLiteral("L1"));
    // The stored values travel with every row, under their own names.
    EXPECT_EQ(line.value(QStringLiteral("State")).toString(), QString());
    EXPECT_DOUBLE_EQ(head.value(QStringLiteral("PostFee")).toDouble(), 8);
    EXPECT_EQ(head.value(QStringLiteral("NickName")).toString(), QStringLiteral("买家 昵称"));
}

// The list read a page at a time, from the key of the last row read, gives exactly the
// rows of the whole statement, at any page size, and a page read again through its key
// range gives the same rows: waiting, refused and imported orders, several orders at the same
// time, an order stored twice (its latest header row leads, the older one is one of its
// rows) and one whose header row is not its last row.
TEST_F(PdtOrderTest, ListPagesFollowEachOtherAndReadAgainAlike)
{
    const QString day = QStringLiteral("2026-03-05 10:00:00");
    AddRows({{QStringLiteral("P1"), false, QStringLiteral("长裤"), QString(), 30, 1, {}, 0, day},
             {QStringLiteral("P1"), true, QStringLiteral("衬衫"), QString(), 20, 1, QStringLiteral("交易成功"), 50, day},
             {QStringLiteral("P2"), true, QStringLiteral("衬衫"), QString(), 20, 1, QStringLiteral("交易成功"), 20, day},
             {QStringLiteral("P3"), false, QStringLiteral("长裤"), QString(), 30, 1, {}, 0, QStringLiteral("2026-03-04 10:00:00")},
             {QStringLiteral("P3"), true, QStringLiteral("衬衫"), QString(), 20, 1, QStringLiteral("买家已付款"), 50,
              QStringLiteral("2026-03-04 10:00:00")},
             // P3 downloaded again: a second header row, the latest.
             {QStringLiteral("P3"), true, QStringLiteral("衬衫"), QString(), 20, 1, QStringLiteral("交易成功"), 50,
              QStringLiteral("2026-03-04 10:00:00")},
             {QStringLiteral("P4"), true, QStringLiteral("帽子"), QString(), 5, 1, QStringLiteral("交易关闭"), 15,
              QStringLiteral("2026-03-01 10:00:00")},
             // A line of P4 stored after its header row.
             {QStringLiteral("P4"), false, QStringLiteral("围巾"), QString(), 10, 1, {}, 0, QStringLiteral("2026-03-01 10:00:00")},
             {QStringLiteral("P5"), true, QStringLiteral("衬衫"), QString(), 20, 1, QStringLiteral("卖家已发货"), 20, day}});
    PdtOrderDao().SetImportResult(QStringLiteral("P2"), true, QStringLiteral("已导入"));
    PdtOrderDao().SetImportResult(QStringLiteral("P4"), true, QStringLiteral("已导入"));
    // P6 was refused when its file was read: listed with the orders not imported.
    AddRows({{QStringLiteral("P6"), true, QStringLiteral("衬衫"), QString(), 20, 1, QStringLiteral("交易成功"), 20,
              QStringLiteral("2026-03-02 10:00:00")}});
    BaseDao().ExecSql(QStringLiteral("UPDATE PdtOrder SET ImportFlg = 2, ImportStr = '不能导入：订单编号被表格软件改过' "
                                     "WHERE OrderId = 'P6'"));
    const auto id = [](const QString& order, const QString& name, const QString& state = QStringLiteral("")) {
        return Count(QStringLiteral("SELECT MAX(RecordId) FROM PdtOrder WHERE OrderId = ? AND PdtName = ? AND State = ?"),
                     {order, name, state});
    };

    struct Case {
        const char* what;
        PdtOrderListFilter filter;
        QList<qint64> expected;
    };
    PdtOrderListFilter pendingOnly;
    pendingOnly.PendingOnly = true;
    PdtOrderListFilter march5;
    march5.From = QDate(2026, 3, 5);
    march5.To = QDate(2026, 3, 5);
    const QList<Case> cases{
        {"everything",
         {},
         {id("P6", "衬衫", "交易成功"), id("P3", "衬衫", "交易成功"), id("P3", "衬衫", "买家已付款"), id("P3", "长裤"), id("P1", "衬衫", "交易成功"),
          id("P1", "长裤"), id("P5", "衬衫", "卖家已发货"), id("P4", "帽子", "交易关闭"), id("P4", "围巾"),
          id("P2", "衬衫", "交易成功")}},
        {"rows not imported only",
         pendingOnly,
         {id("P6", "衬衫", "交易成功"), id("P3", "衬衫", "交易成功"), id("P3", "衬衫", "买家已付款"), id("P3", "长裤"), id("P1", "衬衫", "交易成功"),
          id("P1", "长裤"), id("P5", "衬衫", "卖家已发货")}},
        {"one day", march5,
         {id("P1", "衬衫", "交易成功"), id("P1", "长裤"), id("P5", "衬衫", "卖家已发货"), id("P2", "衬衫", "交易成功")}},
    };
    PdtOrderDao dao;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PagedSql list = dao.GetPdtOrderListPaged(c.filter);
        const QList<QVariantMap> whole = NamedRows(list.rows);
        ASSERT_EQ(RecordIds(whole), c.expected);
        EXPECT_TRUE(ReachesAsListed(list)) << "read from anywhere";
        EXPECT_EQ(dao.CountPdtOrderList(c.filter).Rows, c.expected.size()) << "the count of the list's rows";
        for (int limit : {1, 2, 3, 4, 100}) {
            SCOPED_TRACE(limit);
            EXPECT_EQ(RecordIds(ReadByPages(list, limit)), c.expected);
        }
    }
    // The count: P1, P3, P5 waiting and P6 refused are not imported; ten rows.
    const PdtOrderDao::ListCount count = dao.CountPdtOrderList({});
    EXPECT_EQ(count.Orders, 6);
    EXPECT_EQ(count.Pending, 4);
    EXPECT_EQ(count.Rows, 10);

    // The ticked rows of a list: those still listed, in list order.
    const QList<qint64> ticked{id("P2", "衬衫", "交易成功"), id("P1", "长裤"), id("P4", "围巾"), 99999};
    EXPECT_EQ(RecordIds(NamedRows(dao.GetPdtOrderListRowsOf(march5, ticked))),
              (QList<qint64>{id("P1", "长裤"), id("P2", "衬衫", "交易成功")}));
    EXPECT_TRUE(NamedRows(dao.GetPdtOrderListRowsOf(march5, {})).isEmpty());
    // Every row but those named ("勾选全部", then some unticked).
    EXPECT_EQ(RecordIds(NamedRows(dao.GetPdtOrderListRowsOf(march5, ticked, true))),
              (QList<qint64>{id("P1", "衬衫", "交易成功"), id("P5", "衬衫", "卖家已发货")}));
    EXPECT_EQ(RecordIds(NamedRows(dao.GetPdtOrderListRowsOf(march5, {}, true))), cases[2].expected);
}

// An order refused when its files were read because its time could not be used (none, or
// one no export holds) is kept without a date, not as an order of the day it was read: the
// orders not imported list it first whatever days the list shows (a page at a time and
// from anywhere), the counts count it, and it gives the reading no day.
TEST_F(PdtOrderTest, AnOrderRefusedForItsTimeIsKeptWithoutADateAndListedWhateverTheDays)
{
    AddRows({{QStringLiteral("P1"), false, QStringLiteral("长裤"), QString(), 30, 1, {}, 0},
             {QStringLiteral("P1"), true, QStringLiteral("衬衫"), QString(), 20, 1, QStringLiteral("交易成功"), 50},
             {QStringLiteral("P2"), true, QStringLiteral("衬衫"), QString(), 20, 1, QStringLiteral("交易成功"), 20}});
    PdtOrderDao().SetImportResult(QStringLiteral("P2"), true, QStringLiteral("已导入"));
    // As the reading of the files hands them on: the time refused, the order as read.
    QList<MarketFileProblem> problems;
    for (const auto& [id, time] : {std::pair{"T1", "9999-12-31 23:59:59"}, std::pair{"T2", "昨天"}}) {
        MarketFileProblem p;
        p.OrderId = QString::fromLatin1(id);
        p.Reason = QStringLiteral("订单文件第2行：订单创建时间“%1”无法识别").arg(QString::fromUtf8(time));
        p.HasOrder = true;
        p.Order.OrderId = p.OrderId;
        p.Order.State = QStringLiteral("交易成功");
        p.Order.TotalPrice = 20;
        p.Order.Lines = {MarketFileLine{QStringLiteral("衬衫"), QString(), 20, 1, {}}};
        problems << p;
    }
    PdtOrderDao dao;
    PdtOrderDao::AddResult added;
    dao.AddRefusedOrders(problems, 1, &added);
    EXPECT_EQ(added.RefusedOrders, 2);
    EXPECT_TRUE(added.FirstDay.isNull() && added.LastDay.isNull()) << "the refused times give the reading no day";
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PdtOrder WHERE OrderId IN ('T1', 'T2') AND ImportFlg = 2 "
                                   "AND OrderDate = ''")),
              2);

    const auto f = [](QDate from, QDate to, bool pendingOnly = false) {
        PdtOrderListFilter filter;
        filter.From = from;
        filter.To = to;
        filter.PendingOnly = pendingOnly;
        return filter;
    };
    const QDate march5(2026, 3, 5), today = QDate::currentDate();
    struct Case {
        const char* what;
        PdtOrderListFilter filter;
        QStringList expected; // the orders, in list order
        int pending;
    };
    const QList<Case> cases{
        {"the day of P1 and P2", f(march5, march5), {"T1", "T2", "P1", "P2"}, 3},
        {"a day of no order", f(march5.addDays(3), march5.addDays(3)), {"T1", "T2"}, 2},
        {"today", f(today, today), {"T1", "T2"}, 2},
        {"from a day on", f(march5, {}), {"T1", "T2", "P1", "P2"}, 3},
        {"up to a day", f({}, march5), {"T1", "T2", "P1", "P2"}, 3},
        {"no days", f({}, {}), {"T1", "T2", "P1", "P2"}, 3},
        {"rows not imported, one day", f(march5, march5, true), {"T1", "T2", "P1"}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PagedSql list = dao.GetPdtOrderListPaged(c.filter);
        const QList<QVariantMap> whole = NamedRows(list.rows);
        QStringList orders;
        for (const QVariantMap& row : whole) {
            const QString id = row.value(QStringLiteral("OrderId")).toString();
            if (orders.isEmpty() || orders.last() != id)
                orders << id;
            if (id.startsWith(u'T') && !row.value(QStringLiteral("Marker")).toString().isEmpty())
                EXPECT_EQ(row.value(QStringLiteral("ShownDate")).toString(), QString()) << "no time shown";
        }
        EXPECT_EQ(orders.join(u' ').toStdString(), c.expected.join(u' ').toStdString());
        const PdtOrderDao::ListCount count = dao.CountPdtOrderList(c.filter);
        EXPECT_EQ(count.Orders, c.expected.size());
        EXPECT_EQ(count.Pending, c.pending);
        EXPECT_EQ(count.Rows, whole.size());
        EXPECT_TRUE(ReachesAsListed(list)) << "read from anywhere";
        for (int limit : {1, 2, 3}) {
            SCOPED_TRACE(limit);
            EXPECT_EQ(RecordIds(ReadByPages(list, limit)), RecordIds(whole));
        }
        // The actions over ticked rows read the same rows.
        EXPECT_EQ(RecordIds(NamedRows(dao.GetPdtOrderListRowsOf(c.filter, {}, true))), RecordIds(whole));
    }
}

// A line the marketplace closed (refunded) in an order that is not closed books neither
// goods nor money: it is left out and the outcome names it; an order whose every line
// was closed waits; a closed order keeps its lines. A line closed after its sales order
// was made is named for the seller to take back.
TEST_F(PdtOrderTest, ALineTheMarketplaceClosedIsNoSale)
{
    AddProduct(QStringLiteral("A"), QStringLiteral("衬衫"));
    AddProduct(QStringLiteral("B"), QStringLiteral("长裤"));
    SetStock(QStringLiteral("A"), QString(), 1, 10, 5);
    SetStock(QStringLiteral("B"), QString(), 1, 10, 8);
    SyncMonthCost();
    const double value = TotalStockValue();
    const QString closed = QStringLiteral("交易关闭"), done = QStringLiteral("交易成功");
    auto row = [&](const char* id, bool header, const char* name, double price, const QString& state, double total,
                   const QString& lineState) {
        MarketRow r{QString::fromLatin1(id), header, QString::fromUtf8(name), QString(), price, 1, state, total};
        r.lineState = lineState;
        return r;
    };
    AddRows({row("C1", false, "长裤", 30, {}, 0, closed), row("C1", true, "衬衫", 20, done, 20, done)});
    AddRows({row("C2", true, "衬衫", 20, done, 0, closed)});
    AddRows({row("C3", false, "衬衫", 20, {}, 0, closed), row("C3", true, "长裤", 30, closed, 50, closed)});
    AddRows({row("C4", false, "长裤", 30, {}, 0, QStringLiteral("卖家已发货")),
             row("C4", true, "衬衫", 20, QStringLiteral("卖家已发货"), 50, QStringLiteral("卖家已发货"))});
    const PdtOrderImportResult r = Import();
    EXPECT_TRUE(r.Succeeded()) << r.Message().toStdString();

    const auto c1 = SalesOrderOf(QStringLiteral("C1"));
    ASSERT_TRUE(c1);
    EXPECT_EQ(c1->SellState, 91);
    ASSERT_EQ(c1->Items.size(), 1);
    EXPECT_EQ(c1->Items[0].PdtCode, QStringLiteral("A"));
    EXPECT_DOUBLE_EQ(c1->OrderPrice, 20);
    EXPECT_DOUBLE_EQ(c1->AllIncome, 20);
    EXPECT_DOUBLE_EQ(c1->ActuallyIncome, 20);
    EXPECT_EQ(Status(QStringLiteral("C1")).flag, 1);
    EXPECT_EQ(Status(QStringLiteral("C1")).text.toStdString(), QStringLiteral("已导入（网店已交易关闭的宝贝“长裤”未记入）").toStdString());

    EXPECT_FALSE(SalesOrderOf(QStringLiteral("C2")));
    EXPECT_EQ(Status(QStringLiteral("C2")).flag, 0);
    EXPECT_EQ(Status(QStringLiteral("C2")).text.toStdString(),
              QStringLiteral("订单的宝贝都已在网店交易关闭（退款），没有可记入销售订单的宝贝").toStdString());

    const auto c3 = SalesOrderOf(QStringLiteral("C3"));
    ASSERT_TRUE(c3);
    EXPECT_EQ(c3->SellState, 92);
    EXPECT_EQ(c3->Items.size(), 2);
    EXPECT_EQ(Status(QStringLiteral("C3")).text, QStringLiteral("已导入"));

    // C4 left with both lines; then the buyer got 长裤 refunded and the order succeeded.
    ASSERT_TRUE(SalesOrderOf(QStringLiteral("C4")));
    EXPECT_EQ(SalesOrderOf(QStringLiteral("C4"))->SellState, 90);
    EXPECT_DOUBLE_EQ(GetStock(QStringLiteral("A"), QString(), 1).count, 8);
    EXPECT_DOUBLE_EQ(GetStock(QStringLiteral("B"), QString(), 1).count, 9);
    EXPECT_DOUBLE_EQ(value - TotalStockValue(), 2 * 5 + 8);
    EXPECT_DOUBLE_EQ(MonthCost(), TotalStockValue());
    BaseDao().ExecSql(QStringLiteral("UPDATE PdtOrder SET LineState = '交易关闭' WHERE OrderId = 'C4' AND PdtName = '长裤'"));
    BaseDao().ExecSql(QStringLiteral("UPDATE PdtOrder SET State = '交易成功' WHERE OrderId = 'C4' AND OrderShowId <> ''"));
    BaseDao().ExecSql(QStringLiteral("UPDATE PdtOrder SET ImportFlg = 0, ImportStr = '' WHERE OrderId = 'C4'"));
    Import();
    const auto c4 = SalesOrderOf(QStringLiteral("C4"));
    EXPECT_EQ(c4->SellState, 91);
    EXPECT_EQ(Status(QStringLiteral("C4")).flag, 1);
    EXPECT_EQ(Status(QStringLiteral("C4")).text.toStdString(),
              QStringLiteral("已导入；注意：宝贝“长裤”已在网店交易关闭（退款），销售订单%1中仍有此宝贝，"
                             "请在销售订单管理中为它办理退货")
                  .arg(c4->OrderId)
                  .toStdString());
}

// A workstation of its own on the same data file.
void ConnectWorkstation(const QString& file)
{
    FreeCommonInfo();
    QString why;
    if (!SetDBConnection(DBMgr::OpenDataFile(file, &why)))
        throw AppError(why);
}

// While the import runs, another workstation reads newer files: an order not imported
// yet is imported as it now stands, one imported already waits for the next run with
// its new state, and an order added meanwhile waits too. Nothing the other workstation
// wrote is marked imported without being applied.
TEST_F(PdtOrderTest, AStateChangedOnAnotherWorkstationDuringTheImportIsNotLost)
{
    AddProduct(QStringLiteral("A"), QStringLiteral("衬衫"));
    SetStock(QStringLiteral("A"), QString(), 1, 10, 5);
    SyncMonthCost();
    AddOrder(QStringLiteral("W1"), QStringLiteral("衬衫"), QString(), 10, 1, QStringLiteral("买家已付款"));
    AddOrder(QStringLiteral("W2"), QStringLiteral("衬衫"), QString(), 10, 2, QStringLiteral("买家已付款"));
    BaseDao().ExecSql(QStringLiteral("UPDATE PdtOrder SET OrderDate = '2026-03-05 11:00:00' WHERE OrderId = 'W2'"));
    auto later = [](const char* id, const char* state, double amount, const char* time) {
        MarketFileOrder o;
        o.OrderId = QString::fromLatin1(id);
        o.OrderDate = QDateTime::fromString(QString::fromLatin1(time), Qt::ISODate);
        o.NickName = QStringLiteral("买家 昵称");
        o.UserName = QStringLiteral("张三");
        o.State = QString::fromUtf8(state);
        o.TotalPrice = 10 * amount;
        o.PostType = QStringLiteral("快递");
        o.PostFee = 8;
        o.Lines << MarketFileLine{QStringLiteral("衬衫"), QString(), 10, amount, QString()};
        return o;
    };
    const QString file = DataFile();
    std::vector<std::vector<int>> seen;
    PdtOrderDao dao;
    const PdtOrderImportResult r = dao.ImportPdtOrders({}, [&](int done, int) {
        if (done == 1) // W1 imported, W2 not yet
            seen = RunWorkstations(1, [&](int, int out) {
                ConnectWorkstation(file);
                const PdtOrderDao::AddResult added = PdtOrderDao().AddDownloadedOrders(
                    {later("W1", "交易关闭", 1, "2026-03-05T10:00:00"), later("W2", "卖家已发货，等待买家确认", 2, "2026-03-05T11:00:00"),
                     later("W3", "交易成功", 1, "2026-03-05T12:00:00")},
                    1);
                Put(out, added.UpdatedOrders);
                Put(out, added.NewOrders);
                return 0;
            });
        return true;
    });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], (std::vector<int>{2, 1}));
    EXPECT_TRUE(r.Succeeded()) << r.Message().toStdString();
    ASSERT_EQ(r.Orders.size(), 2);

    // W2 as the other workstation left it: shipped, its goods out.
    EXPECT_EQ(SalesOrderOf(QStringLiteral("W2"))->SellState, 90);
    EXPECT_EQ(Status(QStringLiteral("W2")).flag, 1);
    EXPECT_DOUBLE_EQ(GetStock(QStringLiteral("A"), QString(), 1).count, 8);
    // W1's new state and the new W3 wait for the next run, which applies them.
    EXPECT_EQ(SalesOrderOf(QStringLiteral("W1"))->SellState, 89);
    EXPECT_EQ(Status(QStringLiteral("W1")).flag, 0);
    EXPECT_FALSE(SalesOrderOf(QStringLiteral("W3")));
    EXPECT_EQ(Status(QStringLiteral("W3")).flag, 0);
    EXPECT_EQ(Import().Orders.size(), 2);
    EXPECT_EQ(SalesOrderOf(QStringLiteral("W1"))->SellState, 92);
    EXPECT_EQ(SalesOrderOf(QStringLiteral("W3"))->SellState, 91);
    EXPECT_DOUBLE_EQ(GetStock(QStringLiteral("A"), QString(), 1).count, 7);
    EXPECT_DOUBLE_EQ(MonthCost(), TotalStockValue());
}

// The import stopped by its progress (the user cancelled) leaves every order either taken
// in whole (sales order, stock, outcome) or untouched, holds no transaction while it asks,
// says what it did before the stop, and a later run takes the rest.
TEST_F(PdtOrderTest, ACancelledImportKeepsTheOrdersDoneAndLeavesTheRestAsTheyWere)
{
    AddProduct(QStringLiteral("A"), QStringLiteral("衬衫"));
    SetStock(QStringLiteral("A"), QString(), 1, 10, 5);
    for (int i = 1; i <= 5; ++i)
        AddOrder(QStringLiteral("C%1").arg(i), QStringLiteral("衬衫"), QString(), 10, 1, QStringLiteral("卖家已发货"));
    sqlite3* db = DBMgr::HandleOf(GetDBMgr()->GetConnection());
    int asked = 0;
    PdtOrderDao dao;
    const PdtOrderImportResult r = dao.ImportPdtOrders({}, [&](int done, int total) {
        ++asked;
        EXPECT_EQ(total, 5);
        EXPECT_NE(sqlite3_get_autocommit(db), 0) << "no transaction open between two orders";
        return done < 2;
    });
    EXPECT_EQ(asked, 3);
    EXPECT_TRUE(r.Cancelled());
    EXPECT_FALSE(r.Succeeded());
    EXPECT_EQ(r.Left, 3);
    ASSERT_EQ(r.Orders.size(), 2);
    EXPECT_EQ(r.Message(), QStringLiteral("同步已取消：取消前已处理2个订单（其中2个已导入销售订单），其余3个订单没有处理，"
                                          "保持原样，可以再次同步。"));
    EXPECT_EQ(SellOrderCount(), 2);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PdtOrder WHERE ImportFlg = 1")), 2);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PdtOrder WHERE ImportFlg = 0 AND ImportStr = ''")), 3);
    EXPECT_DOUBLE_EQ(GetStock(QStringLiteral("A"), QString(), 1).count, 8);
    EXPECT_DOUBLE_EQ(MonthCost(), TotalStockValue());

    const PdtOrderImportResult rest = Import({});
    EXPECT_TRUE(rest.Succeeded()) << rest.Message().toStdString();
    EXPECT_EQ(rest.Orders.size(), 3);
    EXPECT_EQ(SellOrderCount(), 5);
    EXPECT_DOUBLE_EQ(GetStock(QStringLiteral("A"), QString(), 1).count, 5);
    EXPECT_DOUBLE_EQ(MonthCost(), TotalStockValue());
}

// Marketplace orders "<prefix>1".."<prefix>n", two rows each (a line, then the header
// row), on March days.
void AddTwoRowOrders(const QString& prefix, int n, const QString& importFlg = QStringLiteral("0"))
{
    BaseDao().ExecSql(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?), "
                       "r(i, head) AS (SELECT i, 0 FROM n UNION ALL SELECT i, 1 FROM n) "
                       "INSERT INTO PdtOrder (OrderShowId, OrderId, OrderDate, State, PdtName, Price, Amount, ImportFlg) "
                       "SELECT CASE WHEN head THEN ? || i ELSE '' END, ? || i, "
                       "printf('2026-03-%02d 10:%02d:00', 1 + i % 20, i % 60), "
                       "CASE WHEN head THEN '买家已付款' ELSE '' END, '旧名', 10, 1, %1 FROM r ORDER BY i, head")
            .arg(importFlg),
        {n, prefix, prefix});
}

// The batch change writes a part at a time, each part committed before the progress is
// asked; stopped, the parts written stay and the rest is untouched. Order numbers match
// without regard to case, as the column compares them, and quotes are data.
TEST_F(PdtOrderTest, TheBatchChangeWritesAPartAtATimeAndStopsBetweenParts)
{
    constexpr int kPart = PdtOrderDao::kBatchPart;
    const int orders = kPart + 300;
    AddTwoRowOrders(QStringLiteral("B'"), orders);
    QList<int> rows;
    QStringList orderIds;
    {
        BaseDao dao;
        QSqlQuery q = dao.SelectNew(QStringLiteral("SELECT RecordId, OrderId FROM PdtOrder ORDER BY RecordId"));
        while (q.next()) {
            rows << q.value(0).toInt();
            const QString id = q.value(1).toString().toLower();
            if (orderIds.isEmpty() || orderIds.last() != id)
                orderIds << id;
        }
    }
    ASSERT_EQ(rows.size(), 2 * orders);
    ASSERT_EQ(orderIds.size(), orders);
    sqlite3* db = DBMgr::HandleOf(GetDBMgr()->GetConnection());
    PdtOrderDao dao;
    QList<int> told;
    const QString name = QStringLiteral("新'名%称");
    EXPECT_EQ(dao.SetPdtOrderNames(name, rows,
                                   [&](int done, int total) {
                                       told << done;
                                       EXPECT_EQ(total, 2 * orders);
                                       EXPECT_NE(sqlite3_get_autocommit(db), 0) << "the part is committed";
                                       EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PdtOrder WHERE PdtName = ?"), {name}),
                                                 done);
                                       return done < 2 * kPart; // stop after the second part
                                   }),
              2 * kPart);
    EXPECT_EQ(told, (QList<int>{kPart, 2 * kPart}));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PdtOrder WHERE PdtName = ? AND RecordId <= ?"),
                    {name, rows.at(2 * kPart - 1)}),
              2 * kPart);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PdtOrder WHERE PdtName = '旧名'")), 2 * orders - 2 * kPart);

    told.clear();
    EXPECT_EQ(dao.SetPdtOrderSaleIds(7, orderIds, [&](int done, int) { told << done; return true; }), orders);
    EXPECT_EQ(told, (QList<int>{kPart, orders}));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PdtOrder WHERE SaleId = 7")), 2 * orders);
}

// The ticked rows of a long list read a page at a time come in list order, the same rows
// the whole statement gives; between pages no statement is open, and a stop there ends
// the reading.
TEST_F(PdtOrderTest, TickedRowsAreReadAPageAtATime)
{
    constexpr int kPart = PdtOrderDao::kRowsPart;
    AddTwoRowOrders(QStringLiteral("R"), kPart / 2 + 150, QStringLiteral("i % 3 = 0"));
    PdtOrderListFilter march;
    march.From = QDate(2026, 3, 1);
    march.To = QDate(2026, 3, 31);
    const QList<qint64> some{5, 6, 700, 2500, 99999};
    sqlite3* db = DBMgr::HandleOf(GetDBMgr()->GetConnection());
    PdtOrderDao dao;
    for (bool allBut : {true, false}) {
        SCOPED_TRACE(allBut);
        const QList<qint64> want = RecordIds(NamedRows(dao.GetPdtOrderListRowsOf(march, some, allBut)));
        ASSERT_EQ(want.size(), allBut ? 2 * (kPart / 2 + 150) - 3 : 3); // 2500 and 99999 are no rows
        QList<qint64> got;
        QList<int> between;
        QList<PdtOrderDao::ListedRow> rows;
        EXPECT_TRUE(dao.ReadPdtOrderListRowsOf(
            march, some, allBut,
            [&](const PdtOrderDao::ListedRow& o) {
                got << o.RecordId;
                rows << o;
            },
            [&](int done) {
                between << done;
                for (sqlite3_stmt* st = sqlite3_next_stmt(db, nullptr); st; st = sqlite3_next_stmt(db, st))
                    EXPECT_FALSE(sqlite3_stmt_busy(st)) << sqlite3_sql(st);
                return true;
            }));
        EXPECT_EQ(got, want);
        EXPECT_EQ(between, allBut ? QList<int>{kPart} : QList<int>{});
        const PdtOrder last = dao.GetPdtOrderRows(rows.last().OrderId).value(0);
        EXPECT_EQ(rows.last().OrderId, last.OrderId);
        EXPECT_EQ(rows.last().PdtName, QStringLiteral("旧名"));
        EXPECT_EQ(rows.last().SaleId, -1);
    }
    EXPECT_TRUE(dao.ReadPdtOrderListRowsOf(march, {}, false,
                                           [](const PdtOrderDao::ListedRow&) { ADD_FAILURE() << "nothing ticked"; }));
    int handed = 0;
    EXPECT_FALSE(dao.ReadPdtOrderListRowsOf(
        march, {}, true, [&](const PdtOrderDao::ListedRow&) { ++handed; }, [](int) { return false; }));
    EXPECT_EQ(handed, kPart) << "the first page only";
}

// The sync's message lists the orders that stayed under their reason as the reason is
// written, also when it holds what a format takes for a place ("%1" in an item's title).
TEST(PdtOrderImportResultTest, TheReasonsOfOrdersLeftAreShownAsWritten)
{
    struct Case {
        const char* title;
        int orders;
        QString line;
    };
    const auto reason = [](const char* title) {
        return QStringLiteral("商品名称不存在库中：宝贝“%1”").arg(QString::fromUtf8(title));
    };
    const Case cases[] = {
        {"纯棉T恤", 2, QStringLiteral("· 商品名称不存在库中：宝贝“纯棉T恤”（2个订单：1001、1002）")},
        {"纯棉100%1件装", 2, QStringLiteral("· 商品名称不存在库中：宝贝“纯棉100%1件装”（2个订单：1001、1002）")},
        {"满%2减%3", 7,
         QStringLiteral("· 商品名称不存在库中：宝贝“满%2减%3”（7个订单：1001、1002、1003、1004、1005等）")},
        {"纯棉100%1件装", 1, QStringLiteral("· 订单1001：商品名称不存在库中：宝贝“纯棉100%1件装”")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        PdtOrderImportResult r;
        r.Orders << PdtOrderImportOutcome{QStringLiteral("9001"), PdtOrderImportOutcome::Imported, QStringLiteral("已导入"),
                                          QStringLiteral("XS1")};
        for (int i = 0; i < c.orders; ++i)
            r.Orders << PdtOrderImportOutcome{QString::number(1001 + i), PdtOrderImportOutcome::NameNotFound,
                                              reason(c.title), QString()};
        const QStringList lines = r.Message().split(QLatin1Char('\n'));
        EXPECT_TRUE(lines.contains(c.line)) << r.Message().toStdString();
    }
}

} // namespace
