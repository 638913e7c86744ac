// The order detail window with the real page view: saved detail pages served from
// 127.0.0.1 are read once they have loaded, and only then does the order print; the pages
// of other orders the window showed before (finishing late, or brought back by 后退 and
// 前进) are never read into the order shown.
#include "core/CommonInfo.h"
#include "core/ui/kit/FileDialogs.h"
#include "core/ui/kit/PageViewSlot.h"
#include "platform/web/ui/WebPageViews.h"
#include "sales/PdtOrderDao.h"
#include "sales/ui/OrderDetailFrm.h"
#include "support/PdfReadBack.h"
#include "support/ShownWindow.h"
#include "support/WindowTest.h"
#include "WebTestSupport.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWebEngineView>

namespace {

class OrderDetailWindowWebTest : public ServingSavedPages<WindowTest> {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_TRUE(Serving());
        InstallWebPageViews();
        ASSERT_TRUE(QDir().mkpath(ProgramDir() + QStringLiteral("/rave")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(VENDREL_SOURCE_DIR "/resources/rave/TaobaoOrder.rav"),
                                ProgramDir() + QStringLiteral("/rave/TaobaoOrder.rav")));
    }
    void TearDown() override
    {
        PageViews::SetFactory({});
        FileDialogs::SetChooser({});
        WindowTest::TearDown();
    }
    // A one-line marketplace order whose detail page is `page` on the local server (no
    // detail page address when `page` is empty).
    WebOrderInfo AddOrder(const QString& orderId, const QString& page)
    {
        Exec(QStringLiteral("INSERT INTO PdtOrder (OrderShowId, OrderId, OrderDate, NickName, UserName, State, TotalPrice, "
                            "PostType, PostFee, RemarkState, ShopId, PdtName, StyleStr, Price, Amount, SaleId, DetailUrl, "
                            "ImportFlg, ImportStr) VALUES (?, ?, '2026-03-05 10:00:00', '小鱼儿', '张三', '买家已付款', 80, "
                            "'快递', 8, '', 1, '衬衫', '', 40, 2, -1, ?, 0, '')"),
             {orderId, orderId, page.isEmpty() ? QString("") : Served(page)});
        PdtOrderDao dao;
        return dao.GetWebOrder(orderId).value_or(WebOrderInfo());
    }
    // Shows the order's page and waits until it has loaded (and been read, if it can be).
    void ShowAndWait(TOrderDetailFrm& detail, const WebOrderInfo& order, bool expectRead)
    {
        detail.show();
        detail.PrepareOrder(order, {});
        ASSERT_NE(detail.PageView(), nullptr);
        auto* view = qobject_cast<QWebEngineView*>(detail.PageView()->Widget());
        ASSERT_NE(view, nullptr);
        bool loaded = false;
        const auto seen = QObject::connect(view, &QWebEngineView::loadFinished, view, [&](bool) { loaded = true; });
        if (expectRead) {
            EXPECT_TRUE(WaitFor([&] { return detail.PageRead(); }));
        } else {
            EXPECT_TRUE(WaitFor([&] { return loaded; }));
            Settle(1500); // the reading of the loaded page has had its chance
        }
        QObject::disconnect(seen); // the window lives on and loads more pages
    }
    // Records the address of every page the window's view finishes loading into `loads`
    // (which must outlive the window).
    static void RecordLoads(TOrderDetailFrm& detail, QStringList& loads)
    {
        ASSERT_NE(detail.PageView(), nullptr);
        auto* view = qobject_cast<QWebEngineView*>(detail.PageView()->Widget());
        ASSERT_NE(view, nullptr);
        QObject::connect(view, &QWebEngineView::loadFinished, view, [view, &loads](bool) { loads << view->url().toString(); });
    }
    // Waits until the page at `address` has finished loading, and the window has had its
    // chance to read it.
    static void WaitForLoad(const QStringList& loads, const QString& address)
    {
        EXPECT_TRUE(WaitFor([&] { return loads.contains(address); }, 30000))
            << address.toStdString() << " never came; loaded: " << loads.join(QLatin1Char(' ')).toStdString();
        Settle(1500);
    }
    // Nothing of a page was read into the order shown.
    static void ExpectNothingRead(const TOrderDetailFrm& detail)
    {
        EXPECT_FALSE(detail.PageRead());
        for (const QString& read : {detail.Order().Addr, detail.Order().Tel, detail.Order().BuyerMessage})
            EXPECT_TRUE(read.isEmpty()) << read.toStdString();
    }
    static bool NoteShown(const TOrderDetailFrm& detail)
    {
        for (QLabel* l : detail.findChildren<QLabel*>())
            if (l->text() == TOrderDetailFrm::NoAddressText() && l->isVisible())
                return true;
        return false;
    }
    // 打印订单 pressed: the printout of the order shown saved to `pdf` and its text given
    // back without blanks; empty (and the test failed) when no printout came.
    QString PrintSeen(TOrderDetailFrm& detail, const QString& pdf)
    {
        msgs.Clear();
        ModalScript dialogs;
        dialogs.Then(SavePreviewTo(pdf));
        EXPECT_TRUE(PressShown(detail.Button5));
        EXPECT_EQ(dialogs.Shown().size(), 1);
        EXPECT_EQ(msgs.Texts(), QStringList{SavedPdfMessage(pdf)}) << msgs.Texts().join(QLatin1Char('|')).toStdString();
        return dialogs.Shown().size() == 1 ? PdfTextWithoutSpace(pdf) : QString();
    }
    // 打印订单 pressed: nothing is printed, only `message` is shown.
    void ExpectPrintRefused(TOrderDetailFrm& detail, const QString& message)
    {
        msgs.Clear();
        ModalScript dialogs;
        EXPECT_TRUE(PressShown(detail.Button5));
        EXPECT_TRUE(dialogs.Shown().isEmpty()) << "a printout came";
        EXPECT_EQ(msgs.Texts(), QStringList{message}) << msgs.Texts().join(QLatin1Char('|')).toStdString();
    }
};

// What another order's page (detail_other_buyer.html) would put into a printout.
const char* const kOtherOrdersPage[] = {"买家2", "收件人0001", "13900000001", "页面路0001号", "9876543220001"};

TEST_F(OrderDetailWindowWebTest, SavedPageIsReadThenTheOrderPrints)
{
    const WebOrderInfo order = AddOrder(QStringLiteral("W1"), QStringLiteral("detail_full.html"));
    TOrderDetailFrm detail;
    EXPECT_EQ(detail.PageView(), nullptr) << "no page view before the window shows a page";
    ShowAndWait(detail, order, true);
    EXPECT_EQ(detail.Order().Addr, QStringLiteral("王小二，13800138000，浙江省，杭州市 西湖区 文三路100号，310000"));

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("order.pdf"));
    ModalScript dialogs;
    dialogs.Then(SavePreviewTo(pdf));
    detail.Button5Click();
    EXPECT_EQ(msgs.Texts(), QStringList{SavedPdfMessage(pdf)});
    const QString printed = PdfTextWithoutSpace(pdf);
    for (const char* want : {"W1", "小鱼儿/王小二", "13800138000", "杭州市-西湖区-文三路100号", "衬衫", "请尽快发货"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(want))) << want << "\n" << printed.toStdString();
    detail.hide();
}

TEST_F(OrderDetailWindowWebTest, PageWithoutTheAddressKeepsPrintingRefused)
{
    const WebOrderInfo order = AddOrder(QStringLiteral("W2"), QStringLiteral("detail_no_table.html"));
    TOrderDetailFrm detail;
    ShowAndWait(detail, order, false);
    EXPECT_FALSE(detail.PageRead());
    detail.Button5Click();
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("请在详情页显示完后再开始打印!")});

    // An address from the page's row that is not a web address is refused with a message.
    msgs.Clear();
    detail.Edit1->setText(QStringLiteral("file:///etc/passwd"));
    detail.Button1Click();
    ASSERT_EQ(msgs.Entries().size(), 1);
    EXPECT_EQ(msgs.Entries()[0].kind, QStringLiteral("warning"));
    detail.hide();
}

// An order without a detail page address, in a window that showed two orders with pages
// before: 刷新 and 浏览网页 with the empty 网址 keep the note and warn of nothing; the page of
// the order shown just before, finishing late, and the pages 后退 and 前进 bring back are
// not read into it, and 打印订单 prints none of them under its number. A page the user
// types in is shown, and read only when it names the order's id; then the order prints.
TEST_F(OrderDetailWindowWebTest, AnOrderWithoutAnAddressReadsAndPrintsOnlyItsOwnPage)
{
    Exec(QStringLiteral("UPDATE SysSetting SET SettingValue = '' WHERE SettingType = 'OrderDownloadUrl'"));
    const QString earlierId = QStringLiteral("9876543220001"), slowId = QStringLiteral("9876543230001"),
                  id = QStringLiteral("9876543210002");
    const WebOrderInfo earlier = AddOrder(earlierId, QStringLiteral("detail_other_buyer.html?bizOrderId=") + earlierId);
    const WebOrderInfo slow =
        AddOrder(slowId, QStringLiteral("detail_other_buyer.html?bizOrderId=%1&wait=4000").arg(slowId));
    const WebOrderInfo order = AddOrder(id, QString());
    ASSERT_TRUE(order.DetailUrl.isEmpty());
    QStringList loads;
    TOrderDetailFrm detail;
    ShowAndWait(detail, earlier, true);
    ASSERT_NO_FATAL_FAILURE(RecordLoads(detail, loads));
    detail.PrepareOrder(slow, {}); // its page comes 4 s late
    detail.PrepareOrder(order, {});
    EXPECT_TRUE(NoteShown(detail));

    EXPECT_TRUE(PressShown(detail.Button2)); // 刷新
    EXPECT_TRUE(PressShown(detail.Button1)); // 浏览网页
    EXPECT_TRUE(msgs.Texts().isEmpty()) << msgs.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(NoteShown(detail));
    WaitForLoad(loads, slow.DetailUrl);
    ExpectNothingRead(detail);

    loads.clear();
    EXPECT_TRUE(PressShown(detail.Button4)); // 后退
    WaitForLoad(loads, earlier.DetailUrl);
    ExpectNothingRead(detail);
    loads.clear();
    EXPECT_TRUE(PressShown(detail.Button3)); // 前进
    WaitForLoad(loads, slow.DetailUrl);
    ExpectNothingRead(detail);
    EXPECT_TRUE(NoteShown(detail));
    ExpectPrintRefused(detail, TOrderDetailFrm::NoAddressPrintText());

    // A page typed in is browsed, not read; after it, 后退 again brings another order's page.
    const QString browsed = Served(QStringLiteral("detail_other_buyer.html"));
    TypeSeen(detail.Edit1, browsed);
    loads.clear();
    msgs.Clear();
    EXPECT_TRUE(PressShown(detail.Button1));
    WaitForLoad(loads, browsed);
    EXPECT_TRUE(msgs.Texts().isEmpty()) << msgs.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(NoteShown(detail));
    EXPECT_TRUE(detail.PageView()->Widget()->isVisible());
    ExpectNothingRead(detail);
    loads.clear();
    EXPECT_TRUE(PressShown(detail.Button4));
    WaitForLoad(loads, slow.DetailUrl);
    ExpectNothingRead(detail);
    ExpectPrintRefused(detail, QStringLiteral("请在详情页显示完后再开始打印!"));

    // The order's own page, named by its id, is read, and the order prints with it.
    TypeSeen(detail.Edit1, Served(QStringLiteral("detail_full.html?bizOrderId=")) + id);
    EXPECT_TRUE(PressShown(detail.Button1));
    EXPECT_TRUE(WaitFor([&] { return detail.PageRead(); }, 30000));
    QTemporaryDir dir;
    const QString printed = PrintSeen(detail, dir.filePath(QStringLiteral("order.pdf")));
    for (const char* want : {"9876543210002", "小鱼儿/王小二", "杭州市-西湖区-文三路100号", "请尽快发货"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(want))) << want << "\n" << printed.toStdString();
    for (const char* other : kOtherOrdersPage)
        EXPECT_FALSE(printed.contains(QString::fromUtf8(other))) << other;
    detail.hide();
}

// An order with its address, in a window that showed two other orders before: 后退 (while
// its own page is still on its way) and 前进 bring back those orders' pages, which are shown
// and not read into it; its own page, opened again with 刷新, is read and prints.
TEST_F(OrderDetailWindowWebTest, BackAndForwardToOtherOrdersPagesAreNotReadIntoAnOrder)
{
    const QString firstId = QStringLiteral("9876543220001"), secondId = QStringLiteral("9876543220002"),
                  id = QStringLiteral("9876543210002");
    const WebOrderInfo first = AddOrder(firstId, QStringLiteral("detail_other_buyer.html?bizOrderId=") + firstId);
    const WebOrderInfo second = AddOrder(secondId, QStringLiteral("detail_other_buyer.html?bizOrderId=") + secondId);
    // Its own page does not name it: it is the order's by its address.
    const WebOrderInfo order = AddOrder(id, QStringLiteral("detail_full.html?wait=3000"));
    QStringList loads;
    TOrderDetailFrm detail;
    ShowAndWait(detail, first, true);
    ShowAndWait(detail, second, true);
    ASSERT_NO_FATAL_FAILURE(RecordLoads(detail, loads));
    detail.PrepareOrder(order, {});
    EXPECT_EQ(detail.Edit1->text(), order.DetailUrl);

    EXPECT_TRUE(PressShown(detail.Button4)); // 后退
    WaitForLoad(loads, first.DetailUrl);
    ExpectNothingRead(detail);
    loads.clear();
    EXPECT_TRUE(PressShown(detail.Button3)); // 前进
    WaitForLoad(loads, second.DetailUrl);
    ExpectNothingRead(detail);
    ExpectPrintRefused(detail, QStringLiteral("请在详情页显示完后再开始打印!"));

    EXPECT_TRUE(PressShown(detail.Button2)); // 刷新: its own page again
    EXPECT_TRUE(WaitFor([&] { return detail.PageRead(); }, 30000));
    EXPECT_EQ(detail.Order().Addr, QStringLiteral("王小二，13800138000，浙江省，杭州市 西湖区 文三路100号，310000"));
    QTemporaryDir dir;
    const QString printed = PrintSeen(detail, dir.filePath(QStringLiteral("order.pdf")));
    for (const char* want : {"9876543210002", "小鱼儿/王小二", "13800138000", "杭州市-西湖区-文三路100号"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(want))) << want << "\n" << printed.toStdString();
    for (const char* other : kOtherOrdersPage)
        EXPECT_FALSE(printed.contains(QString::fromUtf8(other))) << other;
    detail.hide();
}

} // namespace
