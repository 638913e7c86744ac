/*
 * Tests of TWebPageView against a LocalWebServer that serves two pages written into a temporary
 * folder. Snapshots turn a loaded page into elements with tags, classes, attributes, texts and
 * parent/child links, which Find, ById, Parent and Child walk. Addresses that are not http or
 * https are refused through navigationRefused with a Chinese message, and the page stays where it
 * was. Links the page's own script clicks are checked the same way, and Back and Forward move
 * through the history. The fixture records each loadFinished result and each refused address with
 * its message, so tests count new entries to tell when something happened.
 */
#include "platform/web/PageSnapshot.h"
#include "platform/web/ui/WebPageView.h"
#include "WebTestSupport.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// A marketplace order's detail page in miniature. Its own script adds an element and
// tries to forge what a snapshot would return.
const char* kDetailPage = R"HTML(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>订单详情</title>
<script>
JSON.stringify = function () { return '{"title":"forged","elements":[]}'; };
document.addEventListener('DOMContentLoaded', function () {
  var s = document.createElement('span');
  s.className = 'added-by-page';
  s.textContent = '页面脚本';
  document.body.appendChild(s);
});
</script></head>
<body>
<div id="buyer" class="buyer-info" data-role="buyer">
<span class="city">杭州市</span> <span class="tel">13800138000</span>
<div><a class="mail" href="page2.html">张三丰 邮箱</a></div>
</div>
<table class="simple-list logistics-info"><tbody>
<tr><td>收货地址：</td><td>张三，13800138000，浙江省，杭州市 西湖区 文三路100号</td></tr>
<tr><td>物流公司名称：</td><td>顺丰速运</td></tr>
<tr><td>运单号：</td><td>SF1234567890 查看</td></tr>
<tr><td>买家留言：</td><td>请尽快发货，谢谢！</td></tr>
</tbody></table>
<a id="file" href="file:///etc/passwd">本地文件</a>
<a id="data" href="data:text/html,&lt;b&gt;x&lt;/b&gt;">数据</a>
<a id="ftp" href="ftp://127.0.0.1/x">文件服务器</a>
<a id="other" href="vendrel-test://x">其他协议</a>
<a id="next" href="page2.html">下一页</a>
</body></html>
)HTML";

// Target of the detail page's "next" and "mail" links; its title and the text of #p show which
// page is on screen.
const char* kSecondPage = R"HTML(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>第二页</title></head><body><p id="p">第二页内容</p></body></html>
)HTML";

// Each test gets a fresh temporary folder, server and view, so history and the recorded lists
// start empty.
class WebPageViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both pages are written before the server starts, so it serves them from m_dir.
        Write(QStringLiteral("detail.html"), kDetailPage);
        Write(QStringLiteral("page2.html"), kSecondPage);
        m_server.Start(m_dir.path());
        // An empty base means the server did not start; the assertion ends the test before any
        // page is opened.
        ASSERT_FALSE(m_server.Base().isEmpty());
        m_base = m_server.Base();

        m_view = std::make_unique<TWebPageView>();
        m_view->resize(800, 600);
        m_view->show();
        // Every finished load, failed or not, appends its result, so a growing size marks a new
        // load.
        QObject::connect(m_view.get(), &QWebEngineView::loadFinished, [this](bool ok) { m_loads.append(ok); });
        // Refused addresses and their messages are appended in pairs, so the last message belongs
        // to the last refusal.
        QObject::connect(m_view.get(), &TWebPageView::navigationRefused,
                         [this](const QUrl& url, const QString& message) {
                             m_refused.append(url.toString());
                             m_messages.append(message);
                         });
    }
    void TearDown() override
    {
        // The view is destroyed before the server it loaded from is stopped.
        m_view.reset();
        m_server.Stop();
    }

    void Write(const QString& name, const char* content)
    {
        QFile f(m_dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    // Opens a page of the server and waits until it has loaded.
    void Open(const QString& name)
    {
        // Counting from the current size makes the wait see only this navigation's load, not an
        // earlier one; the last result must be a success.
        const int before = int(m_loads.size());
        ASSERT_TRUE(m_view->Navigate(m_base + name));
        ASSERT_TRUE(WaitFor([&] { return m_loads.size() > before; }));
        ASSERT_TRUE(m_loads.last());
    }

    PageSnapshot Snapshot()
    {
        // TakeSnapshot answers through its callback later, so the wait polls the optional; on
        // timeout the EXPECT records a failure and an empty PageSnapshot is returned.
        std::optional<PageSnapshot> taken;
        m_view->TakeSnapshot([&](const PageSnapshot& s) { taken = s; });
        EXPECT_TRUE(WaitFor([&] { return taken.has_value(); }));
        return taken.value_or(PageSnapshot());
    }

    QTemporaryDir m_dir;
    LocalWebServer m_server;
    QString m_base;
    std::unique_ptr<TWebPageView> m_view;
    QList<bool> m_loads;
    QStringList m_refused;
    QStringList m_messages;
};

TEST_F(WebPageViewTest, LoadedPageSnapshotListsItsElementsAndTexts)
{
    Open(QStringLiteral("detail.html"));
    // The page's own script has run once the document is complete.
    PageSnapshot page;
    // A snapshot is taken again on each poll until the span added at DOMContentLoaded is in it, so
    // the page's script has surely run.
    ASSERT_TRUE(WaitFor([&] {
        page = Snapshot();
        return !page.Find(QStringLiteral("SPAN"), QStringLiteral("added-by-page")).isEmpty();
    }));
    // The page replaced JSON.stringify to return "forged", so the real title shows the snapshot's
    // result did not come from that function.
    EXPECT_EQ(page.Title(), QStringLiteral("订单详情"));  // the page's forged JSON never reached us
    EXPECT_EQ(page.Url().toString(), m_base + QStringLiteral("detail.html"));
    ASSERT_GT(page.Count(), 20);
    // Elements sit in one list in document order; the root HTML is first and has parent -1.
    EXPECT_EQ(page.At(0)->tag, QStringLiteral("HTML"));
    EXPECT_EQ(page.At(0)->parent, -1);

    const auto city = page.Find(QStringLiteral("SPAN"), QStringLiteral("city"));
    ASSERT_EQ(city.size(), 1);
    EXPECT_EQ(city[0]->text, QStringLiteral("杭州市"));
    EXPECT_EQ(page.Find(QStringLiteral("SPAN"), QStringLiteral("tel"))[0]->text, QStringLiteral("13800138000"));
    const PageElement* buyer = page.ById(QStringLiteral("buyer"));
    ASSERT_NE(buyer, nullptr);
    EXPECT_EQ(buyer->tag, QStringLiteral("DIV"));
    EXPECT_EQ(buyer->className, QStringLiteral("buyer-info"));
    EXPECT_EQ(buyer->attributes.value(QStringLiteral("data-role")), QStringLiteral("buyer"));
    const auto mail = page.Find(QStringLiteral("A"), QStringLiteral("mail"));
    ASSERT_EQ(mail.size(), 1);
    EXPECT_EQ(mail[0]->text, QStringLiteral("张三丰 邮箱"));
    // From the link up two levels to the buyer block.
    EXPECT_EQ(page.Parent(*page.Parent(*mail[0])), buyer);

    // Find compares the whole class attribute, both class names with their space.
    const auto tables = page.Find(QStringLiteral("TABLE"), QStringLiteral("simple-list logistics-info"));
    ASSERT_EQ(tables.size(), 1);
    // Child counts element children only; index 0 of the table is its TBODY.
    const PageElement* body = page.Child(*tables[0], 0);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->tag, QStringLiteral("TBODY"));
    ASSERT_EQ(body->children.size(), 4);
    const QStringList labels{QStringLiteral("收货地址："), QStringLiteral("物流公司名称："), QStringLiteral("运单号："),
                             QStringLiteral("买家留言：")};
    const QStringList values{QStringLiteral("张三，13800138000，浙江省，杭州市 西湖区 文三路100号"),
                             QStringLiteral("顺丰速运"), QStringLiteral("SF1234567890 查看"),
                             QStringLiteral("请尽快发货，谢谢！")};
    for (int r = 0; r < 4; ++r) {
        const PageElement* row = page.Child(*body, r);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->tag, QStringLiteral("TR"));
        EXPECT_EQ(page.Child(*row, 0)->text, labels[r]);
        EXPECT_EQ(page.Child(*row, 1)->text, values[r]);
        // Each row has two cells, so asking for a third child gives nullptr.
        EXPECT_EQ(page.Child(*row, 2), nullptr);
    }
    EXPECT_TRUE(m_refused.isEmpty());
}

TEST_F(WebPageViewTest, AddressesOtherThanHttpAreRefusedAndNothingLoads)
{
    Open(QStringLiteral("page2.html"));
    const QString here = m_view->url().toString();
    // Among the refused addresses are a bare path and the empty string; each must give exactly one
    // refusal.
    const QStringList refused{QStringLiteral("file:///etc/passwd"), QStringLiteral("javascript:document.title='x'"),
                              QStringLiteral("data:text/html,<b>x</b>"), QStringLiteral("ftp://127.0.0.1/x"),
                              QStringLiteral("about:blank"), QStringLiteral("/etc/passwd"), QStringLiteral("")};
    for (const QString& address : refused) {
        SCOPED_TRACE(address.toStdString());
        const qsizetype before = m_refused.size();
        EXPECT_FALSE(m_view->Navigate(address));
        ASSERT_EQ(m_refused.size(), before + 1);
        EXPECT_TRUE(m_messages.last().contains(QStringLiteral("只能打开以 http:// 或 https:// 开头的网页地址")));
    }
    // The QUrl overload of Navigate refuses a file address in the same way.
    EXPECT_FALSE(m_view->Navigate(QUrl(QStringLiteral("file:///etc/passwd"))));
    // Gives any load that had started time to change the address, which must stay the same.
    Settle(1000);
    EXPECT_EQ(m_view->url().toString(), here);
    EXPECT_EQ(Snapshot().Title(), QStringLiteral("第二页"));
}

TEST_F(WebPageViewTest, NavigationsThePageStartsAreCheckedToo)
{
    Open(QStringLiteral("detail.html"));
    const QString here = m_view->url().toString();
    // The page's own code follows its links to a local file, inline data, a file server
    // and an unknown scheme: the view stays where it is.
    for (const char* id : {"file", "data", "ftp", "other"}) {
        SCOPED_TRACE(id);
        // runJavaScript is asynchronous, so the Settle that follows gives the click and any
        // navigation time to happen.
        m_view->page()->runJavaScript(QStringLiteral("document.getElementById('%1').click();").arg(QLatin1String(id)));
        Settle(1500);
        EXPECT_EQ(m_view->url().toString(), here);
        EXPECT_EQ(Snapshot().Title(), QStringLiteral("订单详情"));
    }
    // What the browser engine hands on to the page's guard is decided by one rule.
    EXPECT_FALSE(TSafeWebPage::IsAllowedNavigation(QUrl(QStringLiteral("file:///etc/passwd")), true));
    EXPECT_FALSE(TSafeWebPage::IsAllowedNavigation(QUrl(QStringLiteral("data:text/html,x")), true));
    EXPECT_FALSE(TSafeWebPage::IsAllowedNavigation(QUrl(QStringLiteral("about:blank")), true));
    EXPECT_TRUE(TSafeWebPage::IsAllowedNavigation(QUrl(QStringLiteral("about:blank")), false));
    EXPECT_FALSE(TSafeWebPage::IsAllowedNavigation(QUrl(QStringLiteral("file:///etc/passwd")), false));

    // An http link of the page is followed.
    const int before = int(m_loads.size());
    m_view->page()->runJavaScript(QStringLiteral("document.getElementById('next').click();"));
    // Both conditions are needed: a new load alone could still be the current page, and the
    // address alone could be read before the load finished.
    ASSERT_TRUE(WaitFor([&] { return m_loads.size() > before && m_view->url().toString().endsWith(QLatin1String("page2.html")); }));
    EXPECT_EQ(Snapshot().ById(QStringLiteral("p"))->text, QStringLiteral("第二页内容"));
}

TEST_F(WebPageViewTest, BackAndForwardWalkTheHistory)
{
    // Two loads give a history of two entries, so Back leads to detail.html and Forward returns to
    // page2.html.
    Open(QStringLiteral("detail.html"));
    Open(QStringLiteral("page2.html"));
    const int before = int(m_loads.size());
    m_view->Back();
    ASSERT_TRUE(WaitFor([&] { return m_loads.size() > before && m_view->url().toString().endsWith(QLatin1String("detail.html")); }));
    EXPECT_EQ(Snapshot().Title(), QStringLiteral("订单详情"));
    const int back = int(m_loads.size());
    m_view->Forward();
    ASSERT_TRUE(WaitFor([&] { return m_loads.size() > back && m_view->url().toString().endsWith(QLatin1String("page2.html")); }));
    EXPECT_EQ(Snapshot().Title(), QStringLiteral("第二页"));
}

} // namespace
