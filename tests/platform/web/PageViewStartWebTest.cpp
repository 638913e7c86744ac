// Every window's page view when its engine cannot show the page: the program goes on, and
// the page's area says why in Chinese. Started in a program whose environment does not
// turn the engine's sandbox off (a machine set up as root, a container; CI runs as root),
// the order window's download tab opens a page instead of ending the program; when the
// page process is gone (it could not start, crashed or was ended), the area says so until
// a page loads again.
#include "core/CommonInfo.h"
#include "core/ui/kit/PageViewSlot.h"
#include "platform/web/ui/WebPageView.h"
#include "platform/web/ui/WebPageViews.h"
#include "products/ui/PdtDownLoadFrm.h"
#include "sales/PdtOrderDao.h"
#include "sales/ui/OrderDetailFrm.h"
#include "sales/ui/OrderListDownloadFrm.h"
#include "support/WindowTest.h"
#include "WebTestSupport.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTabWidget>

#include <csignal>
#include <functional>

#include <sys/types.h>

namespace {

class PageViewStartWebTest : public ServingSavedPages<WindowTest> {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_TRUE(Serving());
        LoginInfo login;
        login.UserId = 1;
        login.UserName = QStringLiteral("管理员");
        GetCommonInfo()->SetLoginInfo(login);
        InstallWebPageViews();
    }
    void TearDown() override
    {
        PageViews::SetFactory({});
        WindowTest::TearDown();
    }
    static QString Page() { return Served(QStringLiteral("detail_full.html")); }

    // The browser view of a window's page view.
    static TWebPageView* ViewOf(IPageView* page)
    {
        return page ? qobject_cast<TWebPageView*>(page->Widget()) : nullptr;
    }
    // Runs `open`, which makes `view()` load a page, and waits until the page has loaded.
    static bool LoadsAPage(const std::function<TWebPageView*()>& view, const std::function<void()>& open)
    {
        bool loaded = false;
        QMetaObject::Connection c;
        if (TWebPageView* v = view())
            c = QObject::connect(v, &QWebEngineView::loadFinished, v, [&](bool ok) { loaded = loaded || ok; });
        open();
        if (!c) {
            TWebPageView* v = view();
            if (!v)
                return false;
            c = QObject::connect(v, &QWebEngineView::loadFinished, v, [&](bool ok) { loaded = loaded || ok; });
        }
        const bool done = WaitFor([&] { return loaded; }, 60000);
        QObject::disconnect(c);
        return done;
    }
};

// The order window's download tab, as the user opens it, shows a page.
TEST_F(PageViewStartWebTest, TheDownloadTabOpensAPage)
{
    TOrderListDownloadFrm frm;
    frm.show();
    frm.PageControl1->setCurrentIndex(1);
    ASSERT_NE(ViewOf(frm.PageView()), nullptr);
    frm.Edit1->setText(Page());
    EXPECT_TRUE(LoadsAPage([&] { return ViewOf(frm.PageView()); }, [&] { frm.Button1Click(); }));
    EXPECT_EQ(ViewOf(frm.PageView())->title(), QStringLiteral("订单详情"));
    EXPECT_TRUE(ViewOf(frm.PageView())->EndedText().isEmpty());
    frm.hide();
}

// The test above in a program of its own whose environment does not turn the engine's
// sandbox off: the program lives through it (as root, the engine ended it at once).
TEST_F(PageViewStartWebTest, WithoutTheSandboxSettingTheProgramLivesThroughTheDownloadTab)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
    env.remove(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS")); // no --no-sandbox either
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=PageViewStartWebTest.TheDownloadTabOpensAPage")});
    ASSERT_TRUE(child.waitForStarted(30000));
    if (!child.waitForFinished(240000)) {
        child.kill();
        child.waitForFinished(30000);
        FAIL() << "the program with the download tab did not end its test";
    }
    const QString out = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << out.right(3000).toStdString();
    EXPECT_EQ(child.exitCode(), 0) << out.right(3000).toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.right(3000).toStdString();
}

// Each window's page view whose page process ended says so in its area, over the page, in
// Chinese; the program goes on, and the next page loaded is shown again.
TEST_F(PageViewStartWebTest, APageProcessThatEndedIsToldInThePageArea)
{
    Exec(QStringLiteral("INSERT INTO PdtOrder (OrderShowId, OrderId, OrderDate, State, TotalPrice, PdtName, Price, Amount, "
                        "DetailUrl) VALUES ('W1', 'W1', '2026-03-05 10:00:00', '买家已付款', 80, '衬衫', 40, 2, ?)"),
         {Page()});
    const std::optional<WebOrderInfo> order = PdtOrderDao().GetWebOrder(QStringLiteral("W1"));
    ASSERT_TRUE(order);

    TOrderListDownloadFrm orders;
    TOrderDetailFrm detail;
    TPdtDownLoadFrm categories;
    struct Case {
        const char* name;
        QWidget* window;
        std::function<IPageView*()> page;
        std::function<void()> open; // the window's own way to its page (the category window has none)
    };
    const QList<Case> cases{
        {"order download tab", &orders, [&] { return orders.PageView(); },
         [&] {
             orders.PageControl1->setCurrentIndex(1);
             orders.Edit1->setText(Page());
             orders.Button1Click();
         }},
        {"order detail page", &detail, [&] { return detail.PageView(); }, [&] { detail.PrepareOrder(*order, {}); }},
        {"category download", &categories, [&] { return categories.PageView(); },
         [&] { categories.PageView()->Navigate(Page()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.window->show();
        const auto view = [&] { return ViewOf(c.page()); };
        ASSERT_TRUE(LoadsAPage(view, c.open));
        TWebPageView* v = view();
        ASSERT_NE(v, nullptr);
        const qint64 pid = v->page()->renderProcessPid();
        ASSERT_GT(pid, 0);
        ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);
        ASSERT_TRUE(WaitFor([&] { return !v->EndedText().isEmpty(); }, 60000)) << "the area says nothing";
        EXPECT_TRUE(v->EndedText().startsWith(QStringLiteral("无法显示网页："))) << v->EndedText().toStdString();
        auto* ended = v->findChild<QLabel*>(QStringLiteral("PageEnded"));
        ASSERT_NE(ended, nullptr);
        EXPECT_TRUE(ended->isVisibleTo(c.window));
        EXPECT_EQ(ended->geometry(), v->rect()) << "over the whole page area";
        EXPECT_FALSE(ended->visibleRegion().isEmpty()) << "the page area is seen in its window";
        EXPECT_TRUE(msgs.Texts().isEmpty()) << msgs.Last().toStdString();

        // The page again: a new page process shows it.
        EXPECT_TRUE(LoadsAPage(view, [&] { v->Navigate(Page()); }));
        EXPECT_TRUE(v->EndedText().isEmpty()) << v->EndedText().toStdString();
        EXPECT_FALSE(ended->isVisible());
        c.window->hide();
    }
}

} // namespace
