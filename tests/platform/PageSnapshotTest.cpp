/*
 * Checks that WebAddress turns typed text into an http or https URL and refuses every other
 * scheme, path or malformed input. It also checks that PageSnapshot rebuilds an element tree from
 * JSON, with flat elements linked by index and inconsistent links dropped.
 */
#include "platform/web/PageSnapshot.h"
#include "platform/web/WebAddress.h"

#include <gtest/gtest.h>

namespace {

TEST(WebAddressTest, OnlyHttpAndHttpsAddressesAreAllowed)
{
    struct Case {
        const char* text;
        const char* url; // empty: refused
    };
    // An empty expected URL means FromText returns an empty QUrl; otherwise the scheme and host
    // come back lowercased, spaces trimmed and http added where no scheme was typed.
    const Case cases[] = {
        {"https://trade.example.com/detail?id=1", "https://trade.example.com/detail?id=1"},
        {"  HTTP://Example.com/x  ", "http://example.com/x"},
        {"www.example.com/order", "http://www.example.com/order"},
        {"shop.example.com:8080/x", "http://shop.example.com:8080/x"},
        {"file:///etc/passwd", ""},
        {"FILE:///C:/Windows/win.ini", ""},
        {"javascript:alert(1)", ""},
        {"JaVaScRiPt:alert(1)", ""},
        {"data:text/html,<script>alert(1)</script>", ""},
        {"ftp://example.com/x", ""},
        {"about:blank", ""},
        {"/etc/passwd", ""},
        {"C:\\Windows\\win.ini", ""},
        {"http://", ""},
        {"https://exa mple.com/", ""},
        {"http://example.com/\nSet-Cookie: x", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QUrl url = WebAddress::FromText(QString::fromUtf8(c.text));
        EXPECT_EQ(url.toString(), QString::fromUtf8(c.url));
        // IsAllowed must agree with FromText: allowed exactly when a URL came back.
        EXPECT_EQ(WebAddress::IsAllowed(url), !url.isEmpty());
    }
    EXPECT_FALSE(WebAddress::IsAllowed(QUrl(QStringLiteral("file:///etc/passwd"))));
    // The refusal text repeats the address the user typed.
    EXPECT_TRUE(WebAddress::RefusedText(QStringLiteral("file:///x")).contains(QStringLiteral("file:///x")));
}

TEST(PageSnapshotTest, ReadsTheTreeAndDropsLinksThatDoNotFit)
{
    // Element 3 lists 0 (backwards), 99 (out of range) and -4 as children, and element 4 names
    // parent 7, which does not exist, so the sanitising can be checked.
    const QByteArray json = R"({"url":"http://127.0.0.1/x","title":"订单详情","elements":[
        {"tag":"HTML","id":"","cls":"","attrs":{},"text":"全部","parent":-1,"children":[1]},
        {"tag":"BODY","id":"","cls":"","attrs":{},"text":"全部","parent":0,"children":[2,3]},
        {"tag":"SPAN","id":"c","cls":"city","attrs":{"class":"city","id":"c"},"text":"杭州市","parent":1,"children":[]},
        {"tag":"SPAN","id":"","cls":"city extra","attrs":{},"text":"别处","parent":1,"children":[0,99,-4]},
        {"tag":"P","id":"","cls":"","attrs":{},"text":"孤立","parent":7,"children":[]}
    ]})";
    const PageSnapshot page = PageSnapshot::FromJson(json);
    EXPECT_EQ(page.Title(), QStringLiteral("订单详情"));
    EXPECT_EQ(page.Url(), QUrl(QStringLiteral("http://127.0.0.1/x")));
    ASSERT_EQ(page.Count(), 5);
    // "city extra" does not match "city", so only one SPAN comes back.
    const auto city = page.Find(QStringLiteral("SPAN"), QStringLiteral("city"));
    ASSERT_EQ(city.size(), 1);  // the class is compared whole
    EXPECT_EQ(city[0]->text, QStringLiteral("杭州市"));
    EXPECT_EQ(city[0]->attributes.value(QStringLiteral("id")), QStringLiteral("c"));
    EXPECT_EQ(page.Find(QStringLiteral("SPAN")).size(), 2);
    EXPECT_EQ(page.ById(QStringLiteral("c")), city[0]);
    // The span's parent is BODY and BODY's parent is HTML at index 0.
    EXPECT_EQ(page.Parent(*page.Parent(*city[0])), page.At(0));
    // Child takes a position in the children list: position 1 of BODY is element 3.
    EXPECT_EQ(page.Child(*page.At(1), 1)->text, QStringLiteral("别处"));
    EXPECT_EQ(page.Child(*page.At(1), 2), nullptr);
    EXPECT_TRUE(page.At(3)->children.isEmpty());  // links backwards or out of range dropped
    EXPECT_EQ(page.At(4)->parent, -1);           // a parent that does not list it
    EXPECT_EQ(page.At(5), nullptr);
    EXPECT_EQ(page.At(-1), nullptr);

    // Empty input, invalid JSON, a top-level array, a non-array element list and non-object
    // entries must not yield any links.
    for (const QByteArray& bad : {QByteArray(), QByteArray("not json"), QByteArray("[1,2]"),
                                  QByteArray(R"({"elements":"x"})"), QByteArray(R"({"elements":[1,null,"x"]})")}) {
        const PageSnapshot broken = PageSnapshot::FromJson(bad);
        for (int i = 0; i < broken.Count(); ++i) {
            EXPECT_EQ(broken.At(i)->parent, -1);
            EXPECT_TRUE(broken.At(i)->children.isEmpty());
        }
    }
    EXPECT_TRUE(PageSnapshot::FromJson("garbage").IsEmpty());
}

} // namespace
