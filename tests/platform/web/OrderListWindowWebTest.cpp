// The marketplace order windows with the real page view: the order window's download tab
// and the detail window's page leave their window as it is on the screen - the same
// system window, in its place, still the modal window, answering clicks and its close.
#include "core/CommonInfo.h"
#include "core/ui/kit/PageViewSlot.h"
#include "platform/web/ui/WebPageViews.h"
#include "sales/PdtOrderDao.h"
#include "sales/ui/OrderDetailFrm.h"
#include "sales/ui/OrderListDownloadFrm.h"
#include "support/WindowTest.h"
#include "WebTestSupport.h"

#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWindow>

namespace {

class OrderListWindowWebTest : public ServingSavedPages<WindowTest> {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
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

    // Shows `w` modally as the container does (without blocking the test) and waits
    // until it is on the screen.
    static void OpenModal(QDialog& w)
    {
        w.open();
        ASSERT_TRUE(WaitFor([&] { return w.windowHandle() && w.windowHandle()->isExposed(); }));
        Settle(300);
    }
    // A click that comes through the window system, as a user's does (a window that
    // lost its modality or its system window does not get it).
    static void ClickThroughWindow(QWidget* window, QWidget* target, QPoint at)
    {
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, target->mapTo(window, at));
    }
};

TEST_F(OrderListWindowWebTest, AFileThePageOffersIsSavedAndReported)
{
    ASSERT_TRUE(Serving());
    TOrderListDownloadFrm frm;
    frm.show();
    frm.FormShow();
    frm.PageControl1->setCurrentIndex(1);
    ASSERT_NE(frm.PageView(), nullptr);
    frm.Edit1->setText(Served(QStringLiteral("ExportOrderList.csv")));
    frm.Button1Click();
    const QString saved = TOrderListDownloadFrm::DownloadFolder() + QStringLiteral("/ExportOrderList.csv");
    ASSERT_TRUE(WaitFor([&] { return frm.StatusPanel0->text().startsWith(QStringLiteral("已下载")); }, 60000))
        << frm.StatusPanel0->text().toStdString();
    EXPECT_TRUE(frm.StatusPanel0->text().contains(QStringLiteral("ExportOrderList.csv")));
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << saved.toStdString();
    QFile source(QStringLiteral(VENDREL_SOURCE_DIR "/tests/sales/pages/ExportOrderList.csv"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), source.readAll());
    EXPECT_TRUE(msgs.Texts().isEmpty()) << msgs.Last().toStdString();
    frm.hide();
}

TEST_F(OrderListWindowWebTest, DownloadTabLeavesTheWindowAsItIs)
{
    TOrderListDownloadFrm frm;
    OpenModal(frm);
    const WId id = frm.winId();
    const QPoint at = frm.pos();
    ASSERT_EQ(QGuiApplication::modalWindow(), frm.windowHandle());

    QTabBar* tabs = frm.PageControl1->tabBar();
    ClickThroughWindow(&frm, tabs, tabs->tabRect(1).center());
    ASSERT_EQ(frm.PageControl1->currentIndex(), 1);
    ASSERT_NE(frm.PageView(), nullptr);
    Settle(1500); // the browser's drawing has started

    EXPECT_EQ(frm.winId(), id) << "the system window was made anew";
    EXPECT_EQ(frm.pos(), at);
    EXPECT_TRUE(frm.windowHandle()->isExposed());
    EXPECT_EQ(QGuiApplication::modalWindow(), frm.windowHandle());
    // It answers clicks and its close.
    ClickThroughWindow(&frm, tabs, tabs->tabRect(0).center());
    EXPECT_EQ(frm.PageControl1->currentIndex(), 0);
    frm.windowHandle()->close();
    EXPECT_TRUE(WaitFor([&] { return !frm.isVisible(); }, 5000));
}

TEST_F(OrderListWindowWebTest, DetailPageLeavesTheWindowAsItIs)
{
    Exec(QStringLiteral("INSERT INTO PdtOrder (OrderShowId, OrderId, OrderDate, State, TotalPrice, PdtName, Price, Amount, "
                        "DetailUrl) VALUES ('W1', 'W1', '2026-03-05 10:00:00', '买家已付款', 80, '衬衫', 40, 2, "
                        "'http://127.0.0.1:9/')"));
    const std::optional<WebOrderInfo> order = PdtOrderDao().GetWebOrder(QStringLiteral("W1"));
    ASSERT_TRUE(order);
    TOrderDetailFrm detail;
    OpenModal(detail);
    const WId id = detail.winId();
    detail.PrepareOrder(*order, {});
    ASSERT_NE(detail.PageView(), nullptr);
    Settle(1500);
    EXPECT_EQ(detail.winId(), id) << "the system window was made anew";
    EXPECT_EQ(QGuiApplication::modalWindow(), detail.windowHandle());
    detail.windowHandle()->close();
    EXPECT_TRUE(WaitFor([&] { return !detail.isVisible(); }, 5000));
}

} // namespace
