// The marketplace's downloaded order files: CSV and text encodings, the pair read into
// orders with their lines (columns by caption, rows refused with their reasons, whole
// files refused), and the orders stored as PdtOrder rows once (a later download only
// updates the state).
#include "core/BaseDao.h"
#include "core/CommonInfo.h"
#include "core/SysDao.h"
#include "core/ui/HelpFrm.h"
#include "sales/MarketFileSupport.h"
#include "sales/MarketOrderFiles.h"
#include "sales/OrderTestSupport.h"
#include "sales/PdtOrderDao.h"

#include <QDir>
#include <QList>
#include <QTemporaryDir>

#include <algorithm>

namespace {

using namespace MarketFileSupport;

TEST(MarketOrderCsv, CellsRowsAndLineNumbers)
{
    struct Case {
        const char* what;
        QString text;
        QList<QStringList> rows; // the header row first
        QList<int> lines;        // of the data rows
    };
    const QList<Case> cases{
        {"plain, CRLF", QStringLiteral("a,b\r\n1,2\r\n"), {{"a", "b"}, {"1", "2"}}, {2}},
        {"quotes, commas, doubled quotes", QStringLiteral("a,b\n\"x, y\",\"say \"\"hi\"\"\"\n"),
         {{"a", "b"}, {"x, y", "say \"hi\""}}, {2}},
        {"line breaks inside a cell count as lines", QStringLiteral("a,b\n\"1\r\n2\",3\n4,5"),
         {{"a", "b"}, {"1\n2", "3"}, {"4", "5"}}, {2, 4}},
        {"empty rows dropped, short rows kept", QStringLiteral("a,b,c\n\n,,\n1\n"), {{"a", "b", "c"}, {"1"}}, {4}},
        {"tab separated", QStringLiteral("a\tb\n1,5\t2\n"), {{"a", "b"}, {"1,5", "2"}}, {2}},
        {"the spreadsheet form stays raw in the table", QStringLiteral("a\n=\"007\"\n"), {{"a"}, {"=\"007\""}}, {2}},
        {"blanks around captions", QStringLiteral(" a ,b \n1,2"), {{"a", "b"}, {"1", "2"}}, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MarketOrderFiles::Table t;
        ASSERT_TRUE(MarketOrderFiles::ParseCsv(c.text, &t)) << t.error.toStdString();
        EXPECT_EQ(t.header, c.rows.first());
        EXPECT_EQ(t.rows, c.rows.mid(1));
        EXPECT_EQ(t.lines, c.lines);
    }
    MarketOrderFiles::Table t;
    EXPECT_FALSE(MarketOrderFiles::ParseCsv(QStringLiteral("a,b\n1,\"open\n2,3\n"), &t));
    EXPECT_EQ(t.error, QStringLiteral("第2行的引号没有结束"));
}

TEST(MarketOrderCsv, TextEncodings)
{
    const QString text = QStringLiteral("订单编号,标题\n1,红色衬衫");
    QStringEncoder gbk("GBK"), utf16(QStringEncoder::Utf16LE);
    const QByteArray gbkBytes = gbk.encode(text);
    struct Case {
        const char* what;
        QByteArray bytes;
        bool readable;
    };
    const QList<Case> cases{
        {"GBK", gbkBytes, true},
        {"UTF-8 with a mark", QByteArray("\xEF\xBB\xBF") + text.toUtf8(), true},
        {"UTF-8 without a mark", text.toUtf8(), true},
        {"UTF-16 with a mark", QByteArray("\xFF\xFE") + QByteArray(utf16.encode(text)), true},
        {"a zip archive", QByteArray("PK\x03\x04\x14\x00\x00\x00\xff\xfe\x00\x01", 12), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString decoded;
        ASSERT_EQ(MarketOrderFiles::DecodeText(c.bytes, &decoded), c.readable);
        if (c.readable)
            EXPECT_EQ(decoded, text);
    }
}

TEST(MarketOrderStyles, PairsOfAStyleTextKeepValuesHoldingSlashes)
{
    using MarketOrderRules::StylePair;
    struct Case {
        QString text;
        QList<StylePair> pairs;
    };
    const QString colour = QStringLiteral("颜色分类"), size = QStringLiteral("尺码");
    const QList<Case> cases{
        {QStringLiteral("颜色分类:红色/白色拼接/尺码:175/92A"),
         {{colour, QStringLiteral("红色/白色拼接")}, {size, QStringLiteral("175/92A")}}},
        {QStringLiteral("颜色分类：红色/白色拼接；尺码：175/92A"),
         {{colour, QStringLiteral("红色/白色拼接")}, {size, QStringLiteral("175/92A")}}},
        {QStringLiteral(" 颜色分类 : 红色 ; 尺码 : XL "), {{colour, QStringLiteral("红色")}, {size, QStringLiteral("XL")}}},
        {QStringLiteral("/颜色分类:蓝色//"), {{colour, QStringLiteral("蓝色")}}},
        {QStringLiteral("颜色分类"), {{colour, QString()}}},
        {QStringLiteral("颜色分类:/尺码:XL"), {{colour, QString()}, {size, QStringLiteral("XL")}}},
        {QStringLiteral("尺码:1:1比例"), {{size, QStringLiteral("1:1比例")}}},
        {QString(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QList<StylePair> pairs = MarketOrderRules::StylePairs(c.text);
        EXPECT_EQ(pairs, c.pairs);
        // The stored form reads back as the same pairs.
        EXPECT_EQ(MarketOrderRules::StylePairs(MarketOrderRules::JoinStylePairs(pairs)), c.pairs);
    }
}

TEST(MarketOrderRulesTest, NumbersASpreadsheetChanged)
{
    for (const char* changed : {"8.8E+18", "8,8E+18", "1.23457E+18", "2E+18", "8.8e18"})
        EXPECT_TRUE(MarketOrderRules::IsSpreadsheetNumber(QString::fromLatin1(changed))) << changed;
    for (const char* kept : {"2026030512345678901", "2001", "E2001", "8.8", "8.8E", ""})
        EXPECT_FALSE(MarketOrderRules::IsSpreadsheetNumber(QString::fromLatin1(kept))) << kept;
}

// An order time is one an export of the marketplace can hold: not later than tomorrow
// (clocks and time zones), not before 2000.
TEST(MarketOrderRulesTest, OrderTimesAnExportCannotHoldAreRefused)
{
    const QDate today(2026, 12, 15);
    const QString future = QStringLiteral("是将来的时间，网店导出的订单不会有这样的时间（请检查文件，或电脑的日期是否正确）");
    const QString past = QStringLiteral("早于2000年，网店导出的订单不会有这样的时间");
    struct Case {
        const char* text;
        QString after; // the reason after the quoted text; empty: the time is taken
    };
    const QList<Case> cases{
        {"2026-12-15 23:59:59", QString()},
        {"2026/12/16 23:59", QString()}, // tomorrow: another time zone, a clock a little ahead
        {"2026-12-17 00:00:00", future},
        {"9999-12-31 23:59:59", future},
        {"2000-01-01 00:00:00", QString()},
        {"1999-12-31 23:59:59", past},
        {"1899-12-30 00:00:00", past}, // a spreadsheet's day 0
        {"2026-02-30 10:00:00", QStringLiteral("无法识别")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromLatin1(c.text);
        QDateTime read;
        const QString why = MarketOrderRules::CheckOrderTime(text, QStringLiteral("订单创建时间"), &read, today);
        if (c.after.isEmpty()) {
            EXPECT_TRUE(why.isEmpty()) << why.toStdString();
            EXPECT_EQ(read, MarketOrderRules::ParseOrderTime(text));
        } else {
            EXPECT_EQ(why, QStringLiteral("订单创建时间“%1”").arg(text) + c.after);
            EXPECT_FALSE(read.isValid());
        }
    }
}

class MarketOrderFilesTest : public OrderTest {
protected:
    void SetUp() override
    {
        OrderTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
    }
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

TEST_F(MarketOrderFilesTest, APairIsReadByCaptionInEitherOrder)
{
    const QString orders = Write(Path(QStringLiteral("orders.csv")), TwoOrders());
    const QString items = Write(Path(QStringLiteral("items.csv")), TwoOrdersItems(), "UTF-8", true);
    for (const auto& [a, b] : {std::pair{orders, items}, std::pair{items, orders}}) {
        const MarketFiles f = MarketOrderFiles::Read(a, b);
        ASSERT_TRUE(f.Refusal.isEmpty()) << f.Refusal.toStdString();
        EXPECT_TRUE(f.Problems.isEmpty()) << f.Problems.value(0).Reason.toStdString();
        ASSERT_EQ(f.Orders.size(), 2);
        const MarketFileOrder& o = f.Orders[0];
        EXPECT_EQ(o.OrderId, QStringLiteral("1001"));
        EXPECT_EQ(o.NickName, QStringLiteral("小鱼儿"));
        EXPECT_EQ(o.UserName, QStringLiteral("张三"));
        EXPECT_EQ(o.State, QStringLiteral("买家已付款"));
        EXPECT_EQ(o.OrderDate, QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
        EXPECT_DOUBLE_EQ(o.TotalPrice, 138);
        EXPECT_DOUBLE_EQ(o.PostFee, 8);
        EXPECT_EQ(o.PostType, QStringLiteral("快递"));
        ASSERT_EQ(o.Lines.size(), 2);
        EXPECT_EQ(o.Lines[0].PdtName, QStringLiteral("衬衫, 纯棉"));
        EXPECT_EQ(o.Lines[0].StyleStr, QStringLiteral("颜色分类:红色/尺码:XL"));
        EXPECT_DOUBLE_EQ(o.Lines[0].Price, 40);
        EXPECT_DOUBLE_EQ(o.Lines[0].Amount, 2);
        EXPECT_EQ(o.Lines[1].PdtName, QStringLiteral("长裤"));
        EXPECT_EQ(o.Lines[1].StyleStr, QString());
        const MarketFileOrder& p = f.Orders[1];
        EXPECT_EQ(p.NickName, QStringLiteral("老\"王\""));
        EXPECT_EQ(p.State, QStringLiteral("卖家已发货"));
        EXPECT_EQ(p.OrderDate, QDateTime(QDate(2026, 3, 6), QTime(9, 30)));
        EXPECT_EQ(p.PostType, QStringLiteral("EMS"));
        ASSERT_EQ(p.Lines.size(), 1);
        EXPECT_DOUBLE_EQ(p.Lines[0].Amount, 3);
    }
}

TEST_F(MarketOrderFilesTest, UnusableRowsLeaveTheirOrderOutWithOneReasonEach)
{
    // One good order (G) among orders each broken in one way.
    const QString o = OrdersHeader();
    auto order = [](const char* id, const char* paid, const char* state, const char* time, const char* fee = "0") {
        return QStringLiteral("%1,买家,,,%5,%2,%3,,收货人,地址,快递,,%4,,,\r\n")
            .arg(QString::fromUtf8(id), QString::fromUtf8(paid), QString::fromUtf8(state), QString::fromUtf8(time),
                 QString::fromUtf8(fee));
    };
    auto item = [](const char* id, const char* title, const char* price, const char* amount) {
        return QStringLiteral("%1,%2,%3,%4,,,,,,\r\n")
            .arg(QString::fromUtf8(id), QString::fromUtf8(title), QString::fromUtf8(price), QString::fromUtf8(amount));
    };
    struct Case {
        const char* id;
        QString orderRow;
        QString itemRows;
        QString reason; // the problem's text
    };
    const QList<Case> cases{
        {"G", order("G", "10", "交易成功", "2026-03-05 10:00:00"), item("G", "衬衫", "10", "1"), QString()},
        {"S", order("S", "10", "退款中", "2026-03-05 10:00:00"), item("S", "衬衫", "10", "1"),
         QStringLiteral("订单文件第3行：订单状态“退款中”无法识别")},
        {"D", order("D", "10", "交易成功", "2026-02-30 10:00:00"), item("D", "衬衫", "10", "1"),
         QStringLiteral("订单文件第4行：订单创建时间“2026-02-30 10:00:00”无法识别")},
        {"T", order("T", "十元", "交易成功", "2026-03-05 10:00:00"), item("T", "衬衫", "10", "1"),
         QStringLiteral("订单文件第5行：订单金额“十元”不是有效的数字")},
        {"H", order("H", "1e308", "交易成功", "2026-03-05 10:00:00"), item("H", "衬衫", "10", "1"),
         QStringLiteral("订单文件第6行：订单金额“1e308”超出范围")},
        {"F", order("F", "10", "交易成功", "2026-03-05 10:00:00", "-8"), item("F", "衬衫", "10", "1"),
         QStringLiteral("订单文件第7行：邮费不能为负数（“-8”）")},
        {"P", order("P", "10", "交易成功", "2026-03-05 10:00:00"), item("P", "衬衫", "abc", "1"),
         QStringLiteral("宝贝明细文件第8行：价格“abc”不是有效的数字")},
        {"N", order("N", "10", "交易成功", "2026-03-05 10:00:00"), item("N", "衬衫", "10", "-2") + item("N", "长裤", "1", "1"),
         QStringLiteral("宝贝明细文件第9行：购买数量必须大于0（“-2”）")},
        {"Z", order("Z", "10", "交易成功", "2026-03-05 10:00:00"), item("Z", "衬衫", "10", "0"),
         QStringLiteral("宝贝明细文件第11行：购买数量必须大于0（“0”）")},
        {"E", order("E", "10", "交易成功", "2026-03-05 10:00:00"), QString(),
         QStringLiteral("宝贝明细文件中没有订单E的宝贝")},
        {"W", order("W", "10", "交易成功", "2026-03-05 10:00:00"), item("W", "", "10", "1"),
         QStringLiteral("宝贝明细文件第12行：没有宝贝标题")},
    };
    QString ordersText = o, itemsText = ItemsHeader();
    for (const Case& c : cases) {
        ordersText += c.orderRow;
        itemsText += c.itemRows;
    }
    ordersText += order("G", "10", "交易成功", "2026-03-05 10:00:00"); // line 13: G twice
    ordersText += QStringLiteral(",买家,,,0,10,交易成功,,,,,,2026-03-05 10:00:00,,,\r\n"); // line 14: no number
    itemsText += item("X", "衬衫", "10", "1"); // line 13: not in the orders file
    const MarketFiles f = MarketOrderFiles::Read(Write(Path(QStringLiteral("o.csv")), ordersText),
                                                 Write(Path(QStringLiteral("i.csv")), itemsText));
    ASSERT_TRUE(f.Refusal.isEmpty()) << f.Refusal.toStdString();
    EXPECT_TRUE(f.Orders.isEmpty()) << "G appears twice, so it is left out too";
    QStringList reasons;
    for (const MarketFileProblem& p : f.Problems)
        reasons << p.Reason;
    for (const Case& c : cases)
        if (!c.reason.isEmpty())
            EXPECT_TRUE(reasons.contains(c.reason)) << c.id << ": " << reasons.join(u'\n').toStdString();
    for (const QString& more : {QStringLiteral("订单文件第13行：订单G在订单文件中出现了不止一次"),
                                QStringLiteral("订单文件第14行：没有订单编号"),
                                QStringLiteral("宝贝明细文件第13行：订单X不在订单文件中")})
        EXPECT_TRUE(reasons.contains(more)) << more.toStdString() << "\n" << reasons.join(u'\n').toStdString();
    EXPECT_EQ(f.Problems.size(), cases.size() + 2) << reasons.join(u'\n').toStdString();
}

// An order dated where no export reaches (9999-12-31, a spreadsheet's 1899-12-30) is
// refused with its reason and its time, and kept in the list on the day it was read,
// never on the day the file claims; the other orders go on.
TEST_F(MarketOrderFilesTest, AnOrderDatedWhereNoExportReachesIsRefused)
{
    const QString tomorrow = QDateTime(QDate::currentDate().addDays(1), QTime(8, 0)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    struct Case {
        QString id, time;
        QString reason; // empty: taken
    };
    const QList<Case> cases{
        {QStringLiteral("3315842160561234561"), QStringLiteral("2026-03-05 10:00:00"), QString()},
        {QStringLiteral("3315842160561234562"), QStringLiteral("9999-12-31 23:59:59"),
         QStringLiteral("订单文件第3行：订单创建时间“9999-12-31 23:59:59”是将来的时间，网店导出的订单不会有这样的时间"
                        "（请检查文件，或电脑的日期是否正确）")},
        {QStringLiteral("3315842160561234563"), QStringLiteral("1899/12/30 0:00"),
         QStringLiteral("订单文件第4行：订单创建时间“1899/12/30 0:00”早于2000年，网店导出的订单不会有这样的时间")},
        {QStringLiteral("3315842160561234564"), tomorrow, QString()},
    };
    QString orders = OrdersHeader(), items = ItemsHeader();
    for (const Case& c : cases) {
        orders += QStringLiteral("=\"%1\",买家,,59.00,0.00,59.00,交易成功,,收货人,地址,快递,,%2,%2,T恤,\r\n").arg(c.id, c.time);
        items += QStringLiteral("=\"%1\",T恤,59.00,1,,,,,交易成功,T001\r\n").arg(c.id);
    }
    const QString o = Write(Path(QStringLiteral("ExportOrderList.csv")), orders);
    const QString i = Write(Path(QStringLiteral("ExportOrderDetailList.csv")), items);
    const MarketFiles f = MarketOrderFiles::Read(o, i);
    ASSERT_TRUE(f.Refusal.isEmpty()) << f.Refusal.toStdString();
    QStringList taken;
    for (const MarketFileOrder& order : f.Orders)
        taken << order.OrderId;
    QHash<QString, QString> refused;
    for (const MarketFileProblem& p : f.Problems)
        refused.insert(p.OrderId, p.Reason);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        EXPECT_EQ(taken.contains(c.id), c.reason.isEmpty());
        EXPECT_EQ(refused.value(c.id).toStdString(), c.reason.toStdString());
    }

    // Stored: the refused ones listed with their reason, without a date (not as orders of
    // the day they were read).
    PdtOrderDao dao;
    const PdtOrderDao::FilesResult r = dao.StoreMarketFiles(o, i, 1);
    EXPECT_EQ(r.NewOrders, 2);
    EXPECT_EQ(r.RefusedOrders, 2);
    EXPECT_EQ(r.LastDay, QDate::currentDate().addDays(1));
    const QList<PdtOrder> far = dao.GetPdtOrderRows(cases[1].id);
    ASSERT_EQ(far.size(), 1);
    EXPECT_EQ(far[0].ImportFlg, 2);
    EXPECT_FALSE(far[0].OrderDate.isValid()) << far[0].OrderDate.toString(Qt::ISODate).toStdString();
}

TEST_F(MarketOrderFilesTest, FilesThatAreNoSuchListAreRefusedWhole)
{
    const QString orders = Write(Path(QStringLiteral("orders.csv")), TwoOrders());
    const QString items = Write(Path(QStringLiteral("items.csv")), TwoOrdersItems());
    QString noState = TwoOrders();
    noState.replace(QStringLiteral(",订单状态,"), QStringLiteral(",交易状态,"));
    QString noAmount = TwoOrdersItems();
    noAmount.replace(QStringLiteral("购买数量"), QStringLiteral("数量"));
    QFile zip(Path(QStringLiteral("orders.zip")));
    ASSERT_TRUE(zip.open(QIODevice::WriteOnly));
    zip.write(QByteArray("PK\x03\x04\x14\x00\x00\x00\xff\xfe\x00\x01\x80\x81", 14));
    zip.close();
    struct Case {
        const char* what;
        QString a, b;
        QString refusal;
    };
    const QList<Case> cases{
        {"a missing required column", Write(Path(QStringLiteral("nostate.csv")), noState), items,
         QStringLiteral("订单文件“nostate.csv”缺少“订单状态”列，不能导入")},
        {"a missing item column", orders, Write(Path(QStringLiteral("noamount.csv")), noAmount),
         QStringLiteral("宝贝明细文件“noamount.csv”缺少“购买数量”列，不能导入")},
        {"two orders files", orders, orders, QStringLiteral("两个文件都是订单文件，请选择一个订单文件和一个宝贝明细文件")},
        {"not a list", orders, Write(Path(QStringLiteral("notes.csv")), QStringLiteral("日期,内容\n2026-03-05,备忘\n")),
         QStringLiteral("文件“notes.csv”不是订单列表文件：第一行应是“订单编号”“买家会员名”等列名（订单文件）"
                        "或“订单编号”“标题”“价格”“购买数量”等列名（宝贝明细文件）")},
        {"an empty file", Write(Path(QStringLiteral("empty.csv")), QString()), items,
         QStringLiteral("文件“empty.csv”是空的，不是订单列表文件")},
        {"a binary file", orders, Path(QStringLiteral("orders.zip")),
         QStringLiteral("文件“orders.zip”不是订单列表文件（文字编码无法识别，应为GBK或UTF-8的CSV文件）")},
        {"a quote never closed", orders, Write(Path(QStringLiteral("open.csv")), ItemsHeader() + QStringLiteral("1,\"衬衫,1,1\n")),
         QStringLiteral("文件“open.csv”格式有误：第2行的引号没有结束")},
        {"a missing file", orders, Path(QStringLiteral("gone.csv")), QStringLiteral("文件“gone.csv”不存在")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MarketFiles f = MarketOrderFiles::Read(c.a, c.b);
        EXPECT_EQ(f.Refusal, c.refusal);
        EXPECT_TRUE(f.Orders.isEmpty());
    }
}

TEST_F(MarketOrderFilesTest, OrdersAreStoredOnceAndALaterDownloadUpdatesTheState)
{
    SysDao().SetOrderDownloadUrl(QStringLiteral("https://trade.example.com/trade/itemlist/list_sold_items.htm"));
    const MarketFiles f = MarketOrderFiles::Read(Write(Path(QStringLiteral("o.csv")), TwoOrders()),
                                                 Write(Path(QStringLiteral("i.csv")), TwoOrdersItems()));
    ASSERT_EQ(f.Orders.size(), 2);
    PdtOrderDao dao;
    PdtOrderDao::AddResult r = dao.AddDownloadedOrders(f.Orders, 1);
    EXPECT_EQ(r.NewOrders, 2);
    EXPECT_EQ(r.NewRows, 3);

    // 1001: the second line first, then the header row with the first line and the order.
    const QList<PdtOrder> rows = dao.GetPdtOrderRows(QStringLiteral("1001"));
    ASSERT_EQ(rows.size(), 2);
    const PdtOrder& head = rows[0];
    EXPECT_GT(head.RecordId, rows[1].RecordId);
    EXPECT_EQ(head.OrderShowId, QStringLiteral("1001"));
    EXPECT_EQ(head.PdtName, QStringLiteral("衬衫, 纯棉"));
    EXPECT_EQ(head.StyleStr, QStringLiteral("颜色分类:红色/尺码:XL"));
    EXPECT_EQ(head.State, QStringLiteral("买家已付款"));
    EXPECT_DOUBLE_EQ(head.TotalPrice, 138);
    EXPECT_EQ(head.ShopId, 1);
    EXPECT_EQ(head.ImportFlg, 0);
    EXPECT_EQ(head.DetailUrl, QStringLiteral("https://trade.example.com/trade/detail/trade_item_detail.htm?bizOrderId=1001"));
    EXPECT_EQ(rows[1].OrderShowId, QString());
    EXPECT_EQ(rows[1].OrderId, QStringLiteral("1001"));
    EXPECT_EQ(rows[1].OrderDate, head.OrderDate);
    EXPECT_EQ(rows[1].PdtName, QStringLiteral("长裤"));

    // The same files again add nothing.
    r = dao.AddDownloadedOrders(f.Orders, 1);
    EXPECT_EQ(r.NewOrders, 0);
    EXPECT_EQ(r.UnchangedOrders, 2);
    EXPECT_EQ(Rows({QStringLiteral("SELECT COUNT(*) FROM PdtOrder"), {}}).value(0).value(0).toInt(), 3);

    // 1001 was imported meanwhile and is now reported closed: its header row takes the
    // state and the order is pending again; its lines are not added twice.
    PdtOrderDao().SetImportResult(QStringLiteral("1001"), true, QStringLiteral("已导入"));
    QList<MarketFileOrder> later = f.Orders;
    later[0].State = QStringLiteral("交易关闭");
    r = dao.AddDownloadedOrders(later, 1);
    EXPECT_EQ(r.UpdatedOrders, 1);
    EXPECT_EQ(r.UnchangedOrders, 1);
    const QList<PdtOrder> after = dao.GetPdtOrderRows(QStringLiteral("1001"));
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after[0].State, QStringLiteral("交易关闭"));
    for (const PdtOrder& row : after) {
        EXPECT_EQ(row.ImportFlg, 0);
        EXPECT_EQ(row.ImportStr, QString());
    }

    // Imported again; then the buyer gets 长裤 refunded: the line is marked closed and the
    // order pending, so the next import names it.
    PdtOrderDao().SetImportResult(QStringLiteral("1001"), true, QStringLiteral("已导入"));
    QList<MarketFileOrder> refunded = later;
    refunded[0].Lines[1].State = QStringLiteral("交易关闭");
    r = dao.AddDownloadedOrders(refunded, 1);
    EXPECT_EQ(r.UpdatedOrders, 1);
    const QList<PdtOrder> closed = dao.GetPdtOrderRows(QStringLiteral("1001"));
    ASSERT_EQ(closed.size(), 2);
    EXPECT_EQ(closed[0].LineState, QStringLiteral("买家已付款")); // as the items file wrote it
    EXPECT_EQ(closed[1].LineState, QStringLiteral("交易关闭"));
    for (const PdtOrder& row : closed)
        EXPECT_EQ(row.ImportFlg, 0);
    r = dao.AddDownloadedOrders(refunded, 1);
    EXPECT_EQ(r.UnchangedOrders, 2);

    // Addresses of the detail page: on the sold-items page's host, the number encoded.
    EXPECT_EQ(PdtOrderDao::DetailPageAddress(QStringLiteral("http://trade.example.com:8080/x"), QStringLiteral("A&B 1")),
              QStringLiteral("http://trade.example.com:8080/trade/detail/trade_item_detail.htm?bizOrderId=A%26B%201"));
    for (const char* none : {"", "javascript:alert(1)", "file:///etc/passwd", "trade.example.com"})
        EXPECT_EQ(PdtOrderDao::DetailPageAddress(QString::fromLatin1(none), QStringLiteral("1")), QString()) << none;
}

// What reading a pair hands on, as one text per order, for comparing readings.
QStringList Summary(const QString& orders, const QString& items, qint64 chunk)
{
    QStringList out;
    MarketOrderFiles::Handlers h;
    h.Order = [&](const MarketFileOrder& o) {
        QStringList lines;
        for (const MarketFileLine& l : o.Lines)
            lines << QStringLiteral("%1|%2|%3|%4|%5").arg(l.PdtName, l.StyleStr).arg(l.Price).arg(l.Amount).arg(l.State);
        out << QStringLiteral("%1 %2 %3 %4 %5 %6 [%7]")
                   .arg(o.OrderId, o.State, o.OrderDate.toString(Qt::ISODate))
                   .arg(o.TotalPrice)
                   .arg(o.Shop, o.NickName, lines.join(u';'));
    };
    h.Problem = [&](const MarketFileProblem& p) { out << QStringLiteral("! %1 %2").arg(p.OrderId, p.Reason); };
    QString refusal;
    EXPECT_EQ(MarketOrderFiles::ReadPair(orders, items, h, &refusal, chunk), MarketOrderFiles::ReadEnd::Done)
        << refusal.toStdString();
    return out;
}

// The pair as a seller has it, read in pieces of any size (a GBK character or a CR LF
// cut between two pieces included): the same orders every time.
TEST_F(MarketOrderFilesTest, ASellersPairReadsTheSameInPiecesOfAnySize)
{
    const QString orders = Write(Path(QStringLiteral("ExportOrderList.csv")), SellerOrders());
    const QString items = Write(Path(QStringLiteral("ExportOrderDetailList.csv")), SellerItems());
    const QStringList whole = Summary(orders, items, 256 * 1024);
    for (qint64 chunk : {1, 7, 64})
        EXPECT_EQ(Summary(orders, items, chunk), whole) << chunk;

    const MarketFiles f = MarketOrderFiles::Read(orders, items);
    ASSERT_TRUE(f.Refusal.isEmpty()) << f.Refusal.toStdString();
    QStringList ids;
    for (const MarketFileOrder& o : f.Orders)
        ids << o.OrderId;
    EXPECT_EQ(ids, (QStringList{QStringLiteral("2001"), QStringLiteral("2002"), QStringLiteral("2003"),
                                QStringLiteral("2004"), QStringLiteral("2005")}));
    const MarketFileOrder& shipped = f.Orders[0];
    EXPECT_EQ(shipped.State, QStringLiteral("卖家已发货"));
    EXPECT_EQ(shipped.Shop, QStringLiteral("默认店铺"));
    EXPECT_DOUBLE_EQ(shipped.TotalPrice, 118);
    ASSERT_EQ(shipped.Lines.size(), 1);
    EXPECT_EQ(shipped.Lines[0].StyleStr, QStringLiteral("颜色分类:红色/白色拼接/尺码:175/92A"));
    EXPECT_FALSE(shipped.Lines[0].Closed());
    // The refunded line stays with its order, marked; the money is what was kept.
    const MarketFileOrder& done = f.Orders[1];
    ASSERT_EQ(done.Lines.size(), 2);
    EXPECT_FALSE(done.Lines[0].Closed());
    EXPECT_TRUE(done.Lines[1].Closed());
    EXPECT_DOUBLE_EQ(done.TotalPrice, 59);
    EXPECT_EQ(f.Orders[3].Shop, QStringLiteral("不存在的店"));
    // The number a spreadsheet changed is refused, with the order as read.
    ASSERT_EQ(f.Problems.size(), 1);
    EXPECT_EQ(f.Problems[0].OrderId, QStringLiteral("8.8E+18"));
    EXPECT_TRUE(f.Problems[0].HasOrder);
    EXPECT_EQ(f.Problems[0].Reason.toStdString(),
              QStringLiteral("订单文件第6行：订单编号“8.8E+18”已被电子表格软件改成了科学计数法，原来的订单编号已经丢失。"
                             "请重新从网店导出订单文件，不要用电子表格软件打开后再保存")
                  .toStdString());
    EXPECT_EQ(f.Problems[0].Order.Lines.size(), 1);
}

// Each order number takes its own items and only its own, whatever its form: numbers that
// read as the same number ("7", "007"), numbers past 64 bits ("18446744073709551623" is
// 2^64 + 7), the longest marketplace numbers and texts stay apart; a number twice in the
// orders file refuses only that number.
TEST_F(MarketOrderFilesTest, EveryOrderNumberTakesItsOwnItems)
{
    struct Case {
        const char* id;
        int items;       // how many items it has (each named after the order)
        bool twice;      // in the orders file twice: refused
    };
    const QList<Case> cases{
        {"7", 1, false},
        {"007", 2, false},
        {"0", 1, false},
        {"00", 3, false},
        {"18446744073709551623", 2, false}, // 2^64 + 7
        {"18446744073709551616", 1, false}, // 2^64
        {"9999999999999999999", 2, false},  // 19 digits, the most 64 bits hold here
        {"4012345678901234567", 1, true},
        {"T7", 1, false},
        {"７", 1, false},                   // a full-width digit
    };
    QString ordersText = OrdersHeader(), itemsText = ItemsHeader();
    for (const Case& c : cases) {
        const QString id = QString::fromUtf8(c.id);
        const QString row = QStringLiteral("=\"%1\",买家,,,0,10,交易成功,,收货人,地址,快递,,2026-03-05 10:00:00,,,\r\n").arg(id);
        ordersText += c.twice ? row + row : row;
        for (int i = 1; i <= c.items; ++i)
            itemsText += QStringLiteral("=\"%1\",宝贝%1-%2,10,1,,,,,,\r\n").arg(id).arg(i);
    }
    for (qint64 chunk : {qint64(64), qint64(256 * 1024)}) {
        SCOPED_TRACE(chunk);
        QList<MarketFileOrder> orders;
        QList<MarketFileProblem> problems;
        MarketOrderFiles::Handlers h;
        h.Order = [&](const MarketFileOrder& o) { orders << o; };
        h.Problem = [&](const MarketFileProblem& p) { problems << p; };
        QString refusal;
        ASSERT_EQ(MarketOrderFiles::ReadPair(Write(Path(QStringLiteral("o.csv")), ordersText),
                                             Write(Path(QStringLiteral("i.csv")), itemsText), h, &refusal, chunk),
                  MarketOrderFiles::ReadEnd::Done)
            << refusal.toStdString();
        for (const Case& c : cases) {
            const QString id = QString::fromUtf8(c.id);
            SCOPED_TRACE(c.id);
            const auto order = std::find_if(orders.cbegin(), orders.cend(), [&](const MarketFileOrder& o) { return o.OrderId == id; });
            const auto problem = std::find_if(problems.cbegin(), problems.cend(),
                                              [&](const MarketFileProblem& p) { return p.OrderId == id; });
            if (c.twice) {
                EXPECT_EQ(order, orders.cend());
                ASSERT_NE(problem, problems.cend());
                EXPECT_TRUE(problem->Reason.contains(QStringLiteral("出现了不止一次"))) << problem->Reason.toStdString();
                continue;
            }
            EXPECT_EQ(problem, problems.cend()) << problem->Reason.toStdString();
            ASSERT_NE(order, orders.cend());
            QStringList names;
            for (const MarketFileLine& l : order->Lines)
                names << l.PdtName;
            QStringList expected;
            for (int i = 1; i <= c.items; ++i)
                expected << QStringLiteral("宝贝%1-%2").arg(id).arg(i);
            EXPECT_EQ(names, expected);
        }
        EXPECT_EQ(orders.size() + problems.size(), cases.size());
    }
}

// The orders are handed on while the orders file is read, one by one, not gathered and
// handed on at its end: a file of any size is never held whole as orders.
TEST_F(MarketOrderFilesTest, OrdersAreHandedOnWhileTheOrdersFileIsRead)
{
    QString ordersText = OrdersHeader(), itemsText = ItemsHeader();
    constexpr int kOrders = 200;
    for (int n = 1; n <= kOrders; ++n) {
        ordersText += QStringLiteral("=\"%1\",买家%1,,,0,10,交易成功,,收货人,地址,快递,,2026-03-05 10:00:00,,,\r\n").arg(n);
        itemsText += QStringLiteral("=\"%1\",衬衫,10,1,,,,,,\r\n").arg(n);
    }
    const QString orders = Write(Path(QStringLiteral("o.csv")), ordersText);
    const QString items = Write(Path(QStringLiteral("i.csv")), itemsText);
    int handed = 0;
    QList<int> handedWhenTold; // the orders handed on at each progress report
    MarketOrderFiles::Handlers h;
    h.Order = [&](const MarketFileOrder&) { ++handed; };
    h.Progress = [&](qint64, qint64) {
        handedWhenTold << handed;
        return true;
    };
    QString refusal;
    ASSERT_EQ(MarketOrderFiles::ReadPair(orders, items, h, &refusal, 1024), MarketOrderFiles::ReadEnd::Done)
        << refusal.toStdString();
    ASSERT_EQ(handed, kOrders);
    // Between the reports of the last pass the orders came a few at a time.
    QList<int> between;
    for (int i = 1; i < handedWhenTold.size(); ++i)
        if (handedWhenTold[i] > handedWhenTold[i - 1])
            between << handedWhenTold[i] - handedWhenTold[i - 1];
    ASSERT_GT(between.size(), 5);
    EXPECT_LT(*std::max_element(between.cbegin(), between.cend()), kOrders / 4);
}

// What an order received: the refunds (退款金额, else the lines the marketplace closed)
// are no sale; an order whose every line was closed is refused unless it is closed. A
// file without the refund column gives the amount paid without the closed lines already.
TEST_F(MarketOrderFilesTest, RefundsAreNoSale)
{
    struct Case {
        const char* what;
        bool refundColumn;
        const char* paid;
        const char* refund;
        const char* state;
        QList<std::pair<const char*, const char*>> lines; // price and line state
        double total;                                      // received; -1: refused
    };
    const QList<Case> cases{
        {"a closed line, no refund column", false, "59", "", "交易成功", {{"59", "交易成功"}, {"50", "交易关闭"}}, 59},
        {"closed lines, no refund column: the paid amount leaves them out", false, "177.00", "", "交易成功",
         {{"88.50", "交易成功"}, {"88.50", "卖家已发货，等待买家确认"}, {"39.90", "交易关闭"}}, 177},
        {"a closed line, the refund given", true, "109", "45", "交易成功", {{"59", "交易成功"}, {"50", "交易关闭"}}, 64},
        {"a closed line, an empty refund", true, "109", "", "交易成功", {{"59", "交易成功"}, {"50", "交易关闭"}}, 59},
        {"a partial refund of an open line", true, "109", "9", "交易成功", {{"59", "交易成功"}, {"50", "交易成功"}}, 100},
        {"no line state at all", false, "109", "", "交易成功", {{"59", ""}, {"50", ""}}, 109},
        {"a closed order keeps its total", false, "109", "", "交易关闭", {{"59", "交易关闭"}, {"50", "交易关闭"}}, 109},
        {"every line closed in a successful order", false, "109", "", "交易成功", {{"59", "交易关闭"}, {"50", "交易关闭"}}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString orders = QStringLiteral("订单编号,买家会员名,买家实际支付金额,订单状态,订单创建时间");
        orders += c.refundColumn ? QStringLiteral(",退款金额\r\n") : QStringLiteral("\r\n");
        orders += QStringLiteral("=\"1\",买家,%1,%2,2026-03-05 10:00:00").arg(QString::fromUtf8(c.paid), QString::fromUtf8(c.state));
        orders += c.refundColumn ? QStringLiteral(",%1\r\n").arg(QString::fromUtf8(c.refund)) : QStringLiteral("\r\n");
        QString items = ItemsHeader();
        for (const auto& [price, state] : c.lines)
            items += QStringLiteral("=\"1\",衬衫,%1,1,,,,,%2,\r\n").arg(QString::fromUtf8(price), QString::fromUtf8(state));
        const MarketFiles f = MarketOrderFiles::Read(Write(Path(QStringLiteral("o.csv")), orders),
                                                     Write(Path(QStringLiteral("i.csv")), items));
        ASSERT_TRUE(f.Refusal.isEmpty()) << f.Refusal.toStdString();
        if (c.total < 0) {
            ASSERT_EQ(f.Problems.size(), 1);
            EXPECT_TRUE(f.Problems[0].Reason.contains(QStringLiteral("都已在网店交易关闭"))) << f.Problems[0].Reason.toStdString();
            continue;
        }
        ASSERT_EQ(f.Orders.size(), 1);
        EXPECT_DOUBLE_EQ(f.Orders[0].TotalPrice, c.total);
    }
}

// Reading tells how far it got, never backwards, and stops when asked: nothing more is
// handed on.
TEST_F(MarketOrderFilesTest, ReadingTellsItsProgressAndStopsWhenAsked)
{
    const QString orders = Write(Path(QStringLiteral("o.csv")), SellerOrders());
    const QString items = Write(Path(QStringLiteral("i.csv")), SellerItems());
    // One reading to the end, then readings stopped at its first, middle and last report.
    int reports = 0;
    for (int stopAt : {-1, 1, -2, -3}) {
        if (stopAt == -2)
            stopAt = reports / 2;
        else if (stopAt == -3)
            stopAt = reports - 1;
        SCOPED_TRACE(stopAt);
        QList<qint64> told;
        qint64 total = 0;
        int handed = 0, handedAtStop = -1;
        MarketOrderFiles::Handlers h;
        h.Order = [&](const MarketFileOrder&) { ++handed; };
        h.Problem = [&](const MarketFileProblem&) { ++handed; };
        h.Progress = [&](qint64 done, qint64 all) {
            told << done;
            total = all;
            const bool go = stopAt < 0 || int(told.size()) < stopAt;
            if (!go)
                handedAtStop = handed;
            return go;
        };
        QString refusal;
        const MarketOrderFiles::ReadEnd end = MarketOrderFiles::ReadPair(orders, items, h, &refusal, 64);
        EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
        ASSERT_FALSE(told.isEmpty());
        EXPECT_LE(told.last(), total);
        if (stopAt < 0) {
            reports = int(told.size());
            ASSERT_GT(reports, 10);
            EXPECT_EQ(end, MarketOrderFiles::ReadEnd::Done);
            EXPECT_EQ(handed, 6);
            EXPECT_GT(told.last(), total * 9 / 10);
        } else {
            EXPECT_EQ(end, MarketOrderFiles::ReadEnd::Stopped);
            EXPECT_EQ(int(told.size()), stopAt);
            EXPECT_EQ(handed, handedAtStop);
        }
    }
}

// The progress follows the time the work takes rather than the bytes read: the passes
// before the last are quick, and the last hands the orders on to be stored (in the window,
// each one a few statements), so the orders take most of it, evenly. A seller's pair in
// GBK, which the encoding check leaves at its first Chinese character.
TEST_F(MarketOrderFilesTest, TheProgressFollowsTheWorkNotTheBytes)
{
    const QString orders = Path(QStringLiteral("ExportOrderList.csv")), items = Path(QStringLiteral("ExportOrderDetailList.csv"));
    const int count = 3000;
    WriteManyOrders(orders, items, count);
    double told = 0;
    QList<double> atOrder; // how far the progress was when each order was handed on
    MarketOrderFiles::Handlers h;
    h.Order = [&](const MarketFileOrder&) { atOrder << told; };
    h.Progress = [&](qint64 done, qint64 total) {
        told = double(done) / double(total);
        return true;
    };
    QString refusal;
    ASSERT_EQ(MarketOrderFiles::ReadPair(orders, items, h, &refusal, 16 * 1024), MarketOrderFiles::ReadEnd::Done)
        << refusal.toStdString();
    ASSERT_EQ(atOrder.size(), count);
    EXPECT_LE(atOrder.first(), 0.35) << "the reading before the first order is stored is told as most of the work";
    const double middle = atOrder[count / 2], even = (atOrder.first() + 1) / 2;
    EXPECT_NEAR(middle, even, 0.1) << "the orders are not told evenly";
    EXPECT_GE(told, 0.99);
}

// The shop of each order: the one the files name (by name or short name) when it is the
// one chosen; another shop, or one the program does not have, refuses the order, kept
// in the list under the shop it names. Refused orders are kept marked with their reason,
// once; the same files again add nothing; a refusal gives way to the order once the
// files hold it usable.
TEST_F(MarketOrderFilesTest, TheFilesShopDecidesAndRefusedOrdersAreKeptOnce)
{
    BaseDao().ExecSql(QStringLiteral("INSERT INTO Shop (Id, Name, ShortName, WebUrl, DefaultWarehouse) "
                                     "VALUES (2, '二号店', '二号', 'https://shop123456789.taobao.com/', 1)"));
    const QString orders = Write(Path(QStringLiteral("o.csv")), SellerOrders());
    const QString items = Write(Path(QStringLiteral("i.csv")), SellerItems());
    PdtOrderDao dao;
    auto rows = [](const QString& sql) { return BaseDao().Scalar(sql, {}, 0).toInt(); };

    PdtOrderDao::FilesResult r = dao.StoreMarketFiles(orders, items, 1);
    ASSERT_TRUE(r.Refusal.isEmpty()) << r.Refusal.toStdString();
    EXPECT_EQ(r.NewOrders, 3);
    EXPECT_EQ(r.RefusedOrders, 3);
    EXPECT_EQ(r.Problems, 3);
    EXPECT_EQ(r.FileOrders, 6);
    EXPECT_EQ(r.FirstDay, QDate(2026, 3, 5));
    struct Refused {
        const char* id;
        int shop;
        QString reason;
        QString named; // what the message's line puts before a reason that names no order
    };
    const QList<Refused> refused{
        {"2003", 2, QStringLiteral("订单属于店铺“二号店”，导入时选择的店铺是“默认店铺”。请在“此订单页隶属店铺”中选择“二号”，"
                                   "再导入这两个文件"), QStringLiteral("订单2003：")},
        {"2004", 0, QStringLiteral("订单文件中的店铺“不存在的店”在本系统中不存在。请先在“系统设置”的“店铺设置”中添加这个店铺"
                                   "（店铺名称或简称与网店的店铺名称相同），再导入这两个文件"), QStringLiteral("订单2004：")},
        {"8.8E+18", 1, QStringLiteral("订单文件第6行：订单编号“8.8E+18”已被电子表格软件改成了科学计数法"), QString()},
    };
    for (const Refused& x : refused) {
        SCOPED_TRACE(x.id);
        const QList<PdtOrder> stored = dao.GetPdtOrderRows(QString::fromLatin1(x.id));
        ASSERT_FALSE(stored.isEmpty());
        for (const PdtOrder& row : stored) {
            EXPECT_EQ(row.ImportFlg, 2);
            EXPECT_EQ(row.ShopId, x.shop);
            EXPECT_TRUE(row.ImportStr.startsWith(QStringLiteral("不能导入：") + x.reason)) << row.ImportStr.toStdString();
        }
        // The message names the order of each reason.
        EXPECT_TRUE(r.FirstProblems.join(u'\n').contains(x.named + x.reason)) << r.FirstProblems.join(u'\n').toStdString();
    }
    // 2002 as read: the header row with the kept money, the refunded line marked.
    const QList<PdtOrder> done = dao.GetPdtOrderRows(QStringLiteral("2002"));
    ASSERT_EQ(done.size(), 2);
    EXPECT_DOUBLE_EQ(done[0].TotalPrice, 59);
    EXPECT_EQ(done[0].LineState, QStringLiteral("交易成功"));
    EXPECT_EQ(done[1].PdtName, QStringLiteral("长裤"));
    EXPECT_EQ(done[1].LineState, QStringLiteral("交易关闭"));
    const int all = rows(QStringLiteral("SELECT COUNT(*) FROM PdtOrder"));
    EXPECT_EQ(all, 7);

    // The same files again add nothing.
    r = dao.StoreMarketFiles(orders, items, 1);
    EXPECT_EQ(r.NewOrders, 0);
    EXPECT_EQ(r.UnchangedOrders, 3);
    EXPECT_EQ(r.RefusedOrders, 3);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM PdtOrder")), all);

    // Chosen for 二号店, the files give 2003 usable: it takes the place of its refusal;
    // the orders of 默认店铺 stay as they are.
    r = dao.StoreMarketFiles(orders, items, 2);
    EXPECT_EQ(r.NewOrders, 1);
    EXPECT_EQ(r.RefusedOrders, 5);
    const QList<PdtOrder> second = dao.GetPdtOrderRows(QStringLiteral("2003"));
    ASSERT_EQ(second.size(), 1);
    EXPECT_EQ(second[0].ImportFlg, 0);
    EXPECT_EQ(second[0].ShopId, 2);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM PdtOrder WHERE ImportFlg = 0 AND ShopId = 1")), 4);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM PdtOrder")), all);

    // The shop by name, short name or its number on the marketplace; no shop named: the
    // one chosen.
    struct ShopCase {
        const char* shop;
        int chosen;
        int flag;
        int shopId;
    };
    const QList<ShopCase> shops{{"", 2, 0, 2},           {"二号店", 2, 0, 2},   {"二号", 2, 0, 2},
                                {"123456789", 2, 0, 2}, {"12345678", 2, 2, 0}, {"默认店铺", 2, 2, 1}};
    for (int i = 0; i < shops.size(); ++i) {
        SCOPED_TRACE(shops[i].shop);
        MarketFileOrder o;
        o.OrderId = QStringLiteral("S%1").arg(i);
        o.OrderDate = QDateTime(QDate(2026, 3, 6), QTime(9, 0));
        o.State = QStringLiteral("交易成功");
        o.Shop = QString::fromUtf8(shops[i].shop);
        o.Lines << MarketFileLine{QStringLiteral("衬衫"), QString(), 10, 1, QString()};
        dao.AddDownloadedOrders({o}, shops[i].chosen);
        const QList<PdtOrder> stored = dao.GetPdtOrderRows(o.OrderId);
        ASSERT_EQ(stored.size(), 1);
        EXPECT_EQ(stored[0].ImportFlg, shops[i].flag);
        EXPECT_EQ(stored[0].ShopId, shops[i].shopId);
    }
}

// An orders file that names the shop only by its 店铺Id (no 店铺名称 column): the order
// goes to the shop whose 店铺网址 holds that number; when none does, it is refused saying
// that the address must hold it, and the help of the order window says so as well.
TEST_F(MarketOrderFilesTest, AShopNamedOnlyByItsIdIsTheOneWhoseAddressHoldsIt)
{
    BaseDao().ExecSql(QStringLiteral("INSERT INTO Shop (Id, Name, ShortName, WebUrl, DefaultWarehouse) "
                                     "VALUES (2, '春风服饰旗舰店', '春风服饰', 'https://shop58231467.taobao.com/', 1)"));
    QString orders = QStringLiteral("订单编号,买家会员名,买家实际支付金额,订单状态,订单创建时间,宝贝标题 ,店铺Id\r\n");
    QString items = ItemsHeader();
    for (const char* shop : {"58231467", "60012345"}) {
        const QString id = QStringLiteral("33158421605612%1").arg(QString::fromLatin1(shop).left(4));
        orders += QStringLiteral("=\"%1\",买家,59.00,交易成功,2026-03-05 10:00:00,T恤,%2\r\n").arg(id, QString::fromLatin1(shop));
        items += QStringLiteral("=\"%1\",T恤,59.00,1,,,,,交易成功,T001\r\n").arg(id);
    }
    PdtOrderDao dao;
    const PdtOrderDao::FilesResult r = dao.StoreMarketFiles(Write(Path(QStringLiteral("o.csv")), orders),
                                                            Write(Path(QStringLiteral("i.csv")), items), 2);
    ASSERT_TRUE(r.Refusal.isEmpty()) << r.Refusal.toStdString();
    EXPECT_EQ(r.NewOrders, 1);
    const QList<PdtOrder> found = dao.GetPdtOrderRows(QStringLiteral("331584216056125823"));
    const QList<PdtOrder> kept = dao.GetPdtOrderRows(QStringLiteral("331584216056126001"));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].ShopId, 2);
    EXPECT_EQ(found[0].ImportFlg, 0);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].ImportFlg, 2);
    EXPECT_EQ(kept[0].ImportStr.toStdString(),
              QStringLiteral("不能导入：订单文件只写了店铺Id“60012345”，本系统中没有“店铺网址”含有这个数字的店铺。请在“系统设置”的"
                             "“店铺设置”中把这个店铺的“店铺网址”填为它在网店的地址（地址中含有店铺Id 60012345），"
                             "再导入这两个文件")
                  .toStdString());

    const QString help = THelpFrm::TopicText(THelpFrm::TopicCaptions().indexOf(QStringLiteral("下载订单管理以及同步")));
    EXPECT_TRUE(help.contains(QStringLiteral("文件只有“店铺Id”列时，订单归入“店铺网址”中含有这个数字的店铺"))) << help.toStdString();
}

// A reading that is cancelled, or a pair refused whole, stores nothing; a pair with
// captions only holds no orders.
TEST_F(MarketOrderFilesTest, ACancelledReadingStoresNothing)
{
    const QString orders = Write(Path(QStringLiteral("o.csv")), SellerOrders());
    const QString items = Write(Path(QStringLiteral("i.csv")), SellerItems());
    PdtOrderDao dao;
    // Stopped at the very end, when every order was handed on.
    PdtOrderDao::FilesResult r = dao.StoreMarketFiles(orders, items, 1, [](qint64 done, qint64 total) { return done < total; });
    EXPECT_TRUE(r.Cancelled);
    EXPECT_EQ(Rows({QStringLiteral("SELECT COUNT(*) FROM PdtOrder"), {}}).value(0).value(0).toInt(), 0);

    r = dao.StoreMarketFiles(orders, Path(QStringLiteral("gone.csv")), 1);
    EXPECT_EQ(r.Refusal, QStringLiteral("文件“gone.csv”不存在"));
    EXPECT_EQ(Rows({QStringLiteral("SELECT COUNT(*) FROM PdtOrder"), {}}).value(0).value(0).toInt(), 0);

    r = dao.StoreMarketFiles(Write(Path(QStringLiteral("ho.csv")), OrdersHeader()),
                             Write(Path(QStringLiteral("hi.csv")), ItemsHeader()), 1);
    EXPECT_TRUE(r.Refusal.isEmpty()) << r.Refusal.toStdString();
    EXPECT_FALSE(r.Cancelled);
    EXPECT_EQ(r.FileOrders, 0);
    EXPECT_EQ(r.Problems, 0);
}

} // namespace
