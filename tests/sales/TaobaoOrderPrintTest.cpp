// The printout of a marketplace order: the buyer's message in 50-character pieces, the
// receiver and address taken from the page's address, the report texts, and the whole
// printout written to PDF and read back.
#include "core/BaseDao.h"
#include "core/Utils.h"
#include "platform/report/ReportDocument.h"
#include "platform/report/ReportError.h"
#include "platform/report/ReportProject.h"
#include "sales/OrderTestSupport.h"
#include "sales/PdtOrderDao.h"
#include "sales/TaobaoOrderPrint.h"
#include "support/PdfReadBack.h"

#include <QSqlQueryModel>
#include <QTemporaryDir>

namespace {

// Path of the report project kept in the source tree; both PDF tests open it, so the filled texts
// are checked against the real layout and not a made-up one.
QString ShippedProject() { return QStringLiteral(VENDREL_SOURCE_DIR "/resources/rave/TaobaoOrder.rav"); }

// SplitMessage always returns exactly three pieces: the first two hold up to 50 characters each
// and the third holds whatever is left, with no cap.
TEST(TaobaoOrderPrintTest, BuyerMessagesAreCutIntoPiecesOfFiftyCharacters)
{
    // Builds n characters cycling through 20 consecutive code points from U+4E00. Each one is a
    // single UTF-16 unit, so QString::size equals the character count here.
    const auto text = [](int n) {
        QString s;
        for (int i = 0; i < n; ++i)
            s += QChar(u'一' + i % 20);
        return s;
    };
    // Expected sizes of the first, second and third pieces for a message of `length` characters.
    struct Case {
        int length;
        int rem, rem2, rem3;
    };
    // Worked cases: 51 gives 50+1+0 and 101 gives 50+50+1. 260 gives 50+50+160, so the third piece
    // is not cut at 50. Length 0 still gives three empty pieces rather than an empty list.
    const Case cases[] = {{0, 0, 0, 0}, {1, 1, 0, 0}, {50, 50, 0, 0}, {51, 50, 1, 0}, {100, 50, 50, 0},
                          {101, 50, 50, 1}, {260, 50, 50, 160}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const QString message = text(c.length);
        const QStringList parts = TaobaoOrderPrint::SplitMessage(message);
        // ASSERT rather than EXPECT, because the three indexings below would be out of range on a
        // shorter list.
        ASSERT_EQ(parts.size(), 3);
        EXPECT_EQ(parts[0].size(), c.rem);
        EXPECT_EQ(parts[1].size(), c.rem2);
        EXPECT_EQ(parts[2].size(), c.rem3);
        // Joining the pieces back proves that no character is lost or doubled at a cut.
        EXPECT_EQ(parts.join(QString()), message);
    }
    // A character outside the basic plane counts once and is never cut in two.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // 49 plain characters plus two of these make 51 characters but 53 UTF-16 units. Counting
    // characters puts the cut after the first emoji; counting units would put the 50th unit inside
    // its pair.
    const QStringList parts = TaobaoOrderPrint::SplitMessage(text(49) + emoji + emoji);
    EXPECT_EQ(parts[0], text(49) + emoji);
    EXPECT_EQ(parts[1], emoji);
}

// SplitAddress cuts only at full-width commas and drops empty pieces. It takes the trimmed first
// piece as the receiver. The fourth piece, trimmed and with its space-separated words joined by
// "-", becomes the address, and any later pieces (the postcode in case 2) are ignored.
TEST(TaobaoOrderPrintTest, ReceiverAndAddressComeFromTheCommaPieces)
{
    struct Case {
        QString address;
        QString receiver;
        QString addr;
    };
    // Case 3 shows that leading and doubled commas do not shift the pieces. With fewer than four
    // pieces the receiver is still found and the address is empty.
    const QList<Case> cases{
        {QStringLiteral("张三，13800138000，浙江省，杭州市 西湖区 文三路100号"), QStringLiteral("张三"),
         QStringLiteral("杭州市-西湖区-文三路100号")},
        {QStringLiteral(" 张三 ，1，省， 市 区 ，邮编"), QStringLiteral("张三"), QStringLiteral("市-区")},
        {QStringLiteral("，，张三，，1，省，市 区"), QStringLiteral("张三"), QStringLiteral("市-区")}, // empty pieces dropped
        {QStringLiteral("张三，1，省"), QStringLiteral("张三"), QString()}, // fewer than four pieces
        {QStringLiteral("张三"), QStringLiteral("张三"), QString()},
        {QString(), QString(), QString()},
        {QStringLiteral("张三,1,省,市"), QStringLiteral("张三,1,省,市"), QString()}, // ASCII commas do not cut
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        const TaobaoOrderPrint::AddressParts parts = TaobaoOrderPrint::SplitAddress(c.address);
        EXPECT_EQ(parts.Receiver, c.receiver);
        EXPECT_EQ(parts.Addr, c.addr);
    }
    // The not-yet-read message is compared as an exact fixed text.
    EXPECT_EQ(TaobaoOrderPrint::NotReadMessage(), QStringLiteral("请在详情页显示完后再开始打印!"));
}

// Order fixture from the sales test support; the PDF tests need its database because the second
// test stores and queries order lines.
class TaobaoOrderPdfTest : public OrderTest {};

// The order as the marketplace page shows it. Addr uses the full-width comma form, so Fill takes
// the receiver 王小二 from it. BuyerText2 does not appear among the expected printout texts below.
WebOrderInfo ShownOrder()
{
    WebOrderInfo order;
    order.OrderId = QStringLiteral("1234567890123");
    order.OrderDate = QDateTime(QDate(2026, 3, 5), QTime(10, 30));
    order.BuyerText1 = QStringLiteral("小鱼儿 的店");
    order.BuyerText2 = QStringLiteral("张三");
    order.TotalPrice = 1234.5;
    order.Tel = QStringLiteral("13800138000");
    order.Addr = QStringLiteral("王小二，13800138000，浙江省，杭州市 西湖区 文三路100号");
    return order;
}

// Fill sets every named text on the main page from the order, the shop name and the given total,
// and returns true when all of them are present.
TEST_F(TaobaoOrderPdfTest, FilledTextsFollowTheOrderAndTheLines)
{
    ReportProject project = ReportProject::Open(ShippedProject());
    WebOrderInfo order = ShownOrder();
    // 120 characters, so Rem, Rem2 and Rem3 get 50, 50 and 20 through SplitMessage.
    order.BuyerMessage = QString(120, QChar(u'留'));
    EXPECT_TRUE(TaobaoOrderPrint::Fill(project, order, QStringLiteral("旗舰店"), 1300));
    const QString page = QStringLiteral("TaobaoOrder.MainPage");
    // Worked numbers: Discount is the given total minus the order's TotalPrice, 1300 - 1234.5 =
    // 65.5. TotalPrice shows the given 1300, while TotalU and TotalL show the order's own 1234.5.
    // OrderDate keeps only the date, so 10:30 is dropped. UserName is BuyerText1, "/", then the
    // receiver from Addr.
    const QList<std::pair<QString, QString>> expected{
        {"ShopName", "旗舰店"}, {"OrderId", "1234567890123"}, {"OrderDate", "2026年03月05日"},
        {"UserName", "小鱼儿 的店/王小二"}, {"Tel", "13800138000"}, {"Addr", "杭州市-西湖区-文三路100号"},
        {"Discount", "65.5"}, {"TotalPrice", "1300"}, {"TotalU", MoneyToChinese(1234.5)}, {"TotalL", "1234.5"},
        {"Rem", QString(50, QChar(u'留'))}, {"Rem2", QString(50, QChar(u'留'))}, {"Rem3", QString(20, QChar(u'留'))}};
    for (const auto& [name, text] : expected)
        EXPECT_EQ(project.ComponentText(page, name), text) << name.toStdString();
    // A project filled by Fill passes the project's own text check, unlike the bare one below.
    EXPECT_NO_THROW(project.CheckTexts());

    // A project without one of the texts is refused before anything prints.
    ReportProject bare = ReportProject::Parse("vendrel-report 1\nreport TaobaoOrder\npage TaobaoOrder.MainPage\n"
                                              "text ShopName x=0 y=0 w=10 h=5\n",
                                              QStringLiteral("bare.rav"));
    // Fill reports the missing texts by returning false.
    EXPECT_FALSE(TaobaoOrderPrint::Fill(bare, order, QStringLiteral("店"), 0));
    EXPECT_THROW(bare.CheckTexts(), ReportError);
}

// Stores three PdtOrder rows for two ticked orders, queries the printable lines, fills the shipped
// project, writes a PDF and searches its text.
TEST_F(TaobaoOrderPdfTest, PrintedOrderShowsBuyerAddressLinesAndMoneyWords)
{
    // Two ticked orders: the printout lists the lines of both.
    BaseDao dao;
    // Header rows carry the order number in OrderShowId and the order total in TotalPrice. The
    // other rows leave OrderShowId empty and store a total of 0.
    const auto row = [&](const QString& id, bool header, const QString& name, const QString& style, double price,
                         double amount, double total) {
        dao.InsertRecord(QStringLiteral("PdtOrder"),
                         {QStringLiteral("OrderShowId"), QStringLiteral("OrderId"), QStringLiteral("OrderDate"),
                          QStringLiteral("PdtName"), QStringLiteral("StyleStr"), QStringLiteral("Price"),
                          QStringLiteral("Amount"), QStringLiteral("TotalPrice")},
                         {header ? id : QString(""), id, QStringLiteral("2026-03-05 10:30:00"), name, style, price, amount,
                          total});
    };
    // Order 1234567890123: trousers 2 x 300 = 600 plus the shirt header 1 x 634.5, which together
    // give its total 1234.5.
    row(QStringLiteral("1234567890123"), false, QStringLiteral("纯棉长裤"), QStringLiteral("尺码:XL"), 300, 2, 0);
    row(QStringLiteral("1234567890123"), true, QStringLiteral("格子衬衫"), QStringLiteral("颜色:红色"), 634.5, 1, 1234.5);
    // The second ticked order has the single scarf header line, total 66.
    row(QStringLiteral("9876543210"), true, QStringLiteral("羊毛围巾"), QString(), 66, 1, 66);
    const QStringList ticked{QStringLiteral("1234567890123"), QStringLiteral("9876543210")};

    PdtOrderDao orders;
    // The query takes the shown order and the ticked list. Three rows means it returns the lines
    // of both ticked orders, not only those of the shown one.
    const SqlFragment lines = orders.GetPdtOrderPrintQry(QStringLiteral("1234567890123"), ticked);
    QSqlQuery q(orders.GetConnection());
    BaseDao::Run(q, lines.sql, lines.params);
    QSqlQueryModel model;
    // The model takes the executed query by move; ReportDocument reads its rows for the line band.
    model.setQuery(std::move(q));
    ASSERT_EQ(model.rowCount(), 3);

    ReportProject project = ReportProject::Open(ShippedProject());
    WebOrderInfo order = ShownOrder();
    order.BuyerMessage = QStringLiteral("请用顺丰快递，周末不在家请放门卫处，谢谢");
    // 1234.5 + 66 = 1300.5 across both ticked orders.
    const double total = orders.GetPdtOrderPrintTotal(order.OrderId, ticked);
    EXPECT_DOUBLE_EQ(total, 1300.5);
    // With 1300.5 as the total, Discount becomes 1300.5 - 1234.5 = 66.
    ASSERT_TRUE(TaobaoOrderPrint::Fill(project, order, QStringLiteral("鱼儿旗舰店"), total));

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("order.pdf"));
    ReportDocument(project, TaobaoOrderPrint::kReport, &model).WritePdf(pdf);
    // The text is read back with blanks removed, so "小鱼儿 的店" is matched as one run, and a product
    // name and its style read as one token.
    const QString got = PdfTextWithoutBlanks(pdf);
    ASSERT_FALSE(got.isEmpty());
    // "600" is the trousers amount, 2 x 300, and "1300.5" is the filled total. The buyer message
    // is short enough to stay whole in the first piece.
    for (const QString& want :
         {QStringLiteral("鱼儿旗舰店"), QStringLiteral("1234567890123"), QStringLiteral("2026年03月05日"),
          QStringLiteral("小鱼儿的店/王小二"), QStringLiteral("13800138000"), QStringLiteral("杭州市-西湖区-文三路100号"),
          QStringLiteral("格子衬衫颜色:红色"), QStringLiteral("纯棉长裤尺码:XL"), QStringLiteral("羊毛围巾"),
          QStringLiteral("634.5"), QStringLiteral("600"), QStringLiteral("1300.5"), QStringLiteral("1234.5"),
          QStringLiteral("66"), MoneyToChinese(1234.5), QStringLiteral("请用顺丰快递，周末不在家请放门卫处，谢谢")})
        EXPECT_TRUE(got.contains(want)) << want.toStdString() << "\n" << got.toStdString();
    // The lines in their printed order, numbered across both orders.
    const int scarf = int(got.indexOf(QStringLiteral("1羊毛围巾")));
    const int shirt = int(got.indexOf(QStringLiteral("2格子衬衫")));
    const int trousers = int(got.indexOf(QStringLiteral("3纯棉长裤")));
    EXPECT_GE(scarf, 0);
    EXPECT_GT(shirt, scarf);
    EXPECT_GT(trousers, shirt);
}

} // namespace
