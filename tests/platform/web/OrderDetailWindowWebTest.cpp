// The order detail window with the real page view: saved detail pages served from
// 127.0.0.1 are read once they have loaded, and only then does the order print.
#include "core/CommonInfo.h"
#include "core/ui/kit/FileDialogs.h"
#include "core/ui/kit/PageViewSlot.h"
#include "platform/web/ui/WebPageViews.h"
#include "sales/PdtOrderDao.h"
#include "sales/ui/OrderDetailFrm.h"
#include "support/PdfReadBack.h"
#include "support/WindowTest.h"
#include "WebTestSupport.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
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
    // A one-line marketplace order whose detail page is `page` on the local server.
    WebOrderInfo AddOrder(const QString& orderId, const QString& page)
    {
        Exec(QStringLiteral("INSERT INTO PdtOrder (OrderShowId, OrderId, OrderDate, NickName, UserName, State, TotalPrice, "
                            "PostType, PostFee, RemarkState, ShopId, PdtName, StyleStr, Price, Amount, SaleId, DetailUrl, "
                            "ImportFlg, ImportStr) VALUES (?, ?, '2026-03-05 10:00:00', '小鱼儿', '张三', '买家已付款', 80, "
                            "'快递', 8, '', 1, '衬衫', '', 40, 2, -1, ?, 0, '')"),
             {orderId, orderId, Served(page)});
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
        QObject::connect(view, &QWebEngineView::loadFinished, view, [&](bool) { loaded = true; });
        if (expectRead) {
            EXPECT_TRUE(WaitFor([&] { return detail.PageRead(); }));
        } else {
            EXPECT_TRUE(WaitFor([&] { return loaded; }));
            Settle(1500); // the reading of the loaded page has had its chance
        }
    }
};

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

} // namespace
