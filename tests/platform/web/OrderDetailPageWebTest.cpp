// Saved marketplace detail pages, served from 127.0.0.1 and loaded in the page view, read
// through the view's document snapshot as the detail window reads them.
#include "platform/web/ui/WebPageView.h"
#include "sales/OrderDetailPage.h"
#include "WebTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

class OrderDetailPageWebTest : public ServingSavedPages<::testing::Test> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Serving());
        m_view = std::make_unique<TWebPageView>();
        m_view->resize(800, 600);
        m_view->show();
        QObject::connect(m_view.get(), &QWebEngineView::loadFinished, [this](bool ok) { m_loads.append(ok); });
    }

    // Loads a saved page and reads it as the detail window does once it has loaded.
    bool Read(const QString& page, WebOrderInfo& order)
    {
        const qsizetype before = m_loads.size();
        EXPECT_TRUE(m_view->Navigate(Served(page)));
        EXPECT_TRUE(WaitFor([&] { return m_loads.size() > before; }));
        EXPECT_TRUE(!m_loads.isEmpty() && m_loads.last()) << page.toStdString();
        std::optional<PageSnapshot> snapshot;
        m_view->TakeSnapshot([&](const PageSnapshot& s) { snapshot = s; });
        EXPECT_TRUE(WaitFor([&] { return snapshot.has_value(); }));
        EXPECT_FALSE(snapshot.value_or(PageSnapshot()).IsEmpty());
        return ParseDetailPage(snapshot.value_or(PageSnapshot()), order);
    }

    std::unique_ptr<TWebPageView> m_view;
    QList<bool> m_loads;
};

TEST_F(OrderDetailPageWebTest, SavedDetailPagesGiveTheirFieldsAndTheReadFlag)
{
    WebOrderInfo full;
    EXPECT_TRUE(Read(QStringLiteral("detail_full.html"), full));
    EXPECT_EQ(full.City, QStringLiteral("浙江省 杭州市"));
    EXPECT_EQ(full.Tel, QStringLiteral("13800138000"));
    EXPECT_EQ(full.MailText, QStringLiteral("小鱼儿"));
    EXPECT_EQ(full.Addr, QStringLiteral("王小二，13800138000，浙江省，杭州市 西湖区 文三路100号，310000"));
    EXPECT_EQ(full.LogisticsCompany, QStringLiteral("顺丰速运"));
    EXPECT_EQ(full.WaybillNo, QStringLiteral("SF1234567890"));
    EXPECT_EQ(full.BuyerMessage, QStringLiteral("请尽快发货，谢谢！"));

    // Without the logistics table the buyer is read but the page does not count as read.
    WebOrderInfo partial;
    EXPECT_FALSE(Read(QStringLiteral("detail_no_table.html"), partial));
    EXPECT_EQ(partial.MailText, QStringLiteral("李四"));
    EXPECT_EQ(partial.City, QStringLiteral("宁波市"));
    EXPECT_EQ(partial.Addr, QString());

    // An ASCII colon after the address label does not match; the other rows still do.
    WebOrderInfo ascii;
    EXPECT_FALSE(Read(QStringLiteral("detail_ascii_colon.html"), ascii));
    EXPECT_EQ(ascii.Addr, QString());
    EXPECT_EQ(ascii.LogisticsCompany, QStringLiteral("中通快递"));

    // An XHTML page reports lower-case tags.
    WebOrderInfo lower;
    EXPECT_TRUE(Read(QStringLiteral("detail_lower.xhtml"), lower));
    EXPECT_EQ(lower.City, QStringLiteral("嘉兴市"));
    EXPECT_EQ(lower.MailText, QStringLiteral("钱七"));
    EXPECT_EQ(lower.Addr, QStringLiteral("钱七，0573-1，浙江省，嘉兴市 南湖区"));
    EXPECT_EQ(lower.WaybillNo, QStringLiteral("YT998877"));
}

} // namespace
