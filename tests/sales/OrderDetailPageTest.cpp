// Reading a marketplace order's detail page from a snapshot of its document: the buyer's
// city, phone and name, and the logistics table's rows; the page-read flag.
#include "sales/OrderDetailPage.h"
#include "support/PageNodes.h"

#include <gtest/gtest.h>

namespace {

using Node = PageNode;
PageSnapshot Snapshot(const Node& root) { return SnapshotOf(root); }

Node Row(const QString& label, const QString& value) { return {"TR", {}, {}, {{"TD", {}, label}, {"TD", {}, value}}}; }

// The detail page in miniature: the buyer block (the name sits in the second cell of the
// block's second row) and the logistics table with the given rows.
Node Page(const QList<Node>& logisticsRows, bool withTable = true)
{
    Node buyer{"DIV", "buyer", {},
               {{"DIV", {}, {}, {{"A", "mail", "联系买家"}}},
                {"DIV", {}, {}, {{"SPAN", {}, "姓名："}, {"SPAN", {}, "  张三丰   先生 "}}},
                {"SPAN", "city", " 杭州市\n  西湖区 "},
                {"SPAN", "tel", "13800138000"}}};
    Node body{"BODY", {}, {}, {buyer}};
    if (withTable)
        body.children.append({"TABLE", "simple-list logistics-info", {}, {{"TBODY", {}, {}, logisticsRows}}});
    return {"HTML", {}, {}, {body}};
}

const QList<Node> kFullRows{Row("收货地址：", "张三，13800138000，浙江省，杭州市 西湖区  文三路100号"),
                            Row("物流公司名称：", "顺丰速运"), Row("运单号：", " SF1234567890  查看物流 "),
                            Row("买家留言：", "请尽快发货，谢谢！")};

TEST(OrderDetailPageTest, AFullPageGivesEveryFieldAndSetsTheFlag)
{
    WebOrderInfo order;
    EXPECT_TRUE(ParseDetailPage(Snapshot(Page(kFullRows)), order));
    EXPECT_EQ(order.City, QStringLiteral("杭州市 西湖区"));
    EXPECT_EQ(order.Tel, QStringLiteral("13800138000"));
    EXPECT_EQ(order.MailText, QStringLiteral("张三丰"));
    EXPECT_EQ(order.Addr, QStringLiteral("张三，13800138000，浙江省，杭州市 西湖区 文三路100号"));
    EXPECT_EQ(order.LogisticsCompany, QStringLiteral("顺丰速运"));
    EXPECT_EQ(order.WaybillNo, QStringLiteral("SF1234567890"));
    EXPECT_EQ(order.BuyerMessage, QStringLiteral("请尽快发货，谢谢！"));
}

TEST(OrderDetailPageTest, PagesWithoutTheAddressRowLeaveTheFlagDown)
{
    struct Case {
        const char* what;
        Node page;
        bool read;
    };
    const QList<Case> cases{
        {"no logistics table", Page({}, false), false},
        {"no address row", Page({Row("物流公司名称：", "顺丰速运"), Row("运单号：", "SF1")}), false},
        {"ASCII colon", Page({Row("收货地址:", "张三，1，省，市")}), false},
        {"label without colon", Page({Row("收货地址", "张三，1，省，市")}), false},
        {"address without value cell", Page({{"TR", {}, {}, {{"TD", {}, "收货地址："}}}}), false},
        {"blanks around the label", Page({Row("  收货地址： ", "张三，1，省，市")}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WebOrderInfo order;
        EXPECT_EQ(ParseDetailPage(Snapshot(c.page), order), c.read);
        // The buyer block is read either way.
        EXPECT_EQ(order.Tel, QStringLiteral("13800138000"));
    }
}

TEST(OrderDetailPageTest, TagsCompareWithoutCaseButClassesExactly)
{
    // An XHTML page reports its tags in lower case.
    Node lower{"html", {}, {}, {{"body", {}, {}, {{"span", "city", "宁波市"}, {"span", "tel", "0574-1"},
                                                  {"table", "simple-list logistics-info", {},
                                                   {{"tbody", {}, {}, {Row("收货地址：", "李四，1，浙江省，宁波市")}}}}}}}};
    WebOrderInfo order;
    EXPECT_TRUE(ParseDetailPage(Snapshot(lower), order));
    EXPECT_EQ(order.City, QStringLiteral("宁波市"));
    EXPECT_EQ(order.Addr, QStringLiteral("李四，1，浙江省，宁波市"));

    Node classes{"HTML", {}, {}, {{"BODY", {}, {}, {{"SPAN", "city big", "错"}, {"SPAN", "City", "错"},
                                                  {"TABLE", "logistics-info", {}, {{"TBODY", {}, {}, kFullRows}}}}}}};
    WebOrderInfo other;
    other.City = QStringLiteral("原值");
    EXPECT_FALSE(ParseDetailPage(Snapshot(classes), other));
    EXPECT_EQ(other.City, QStringLiteral("原值")); // what the page does not give keeps its value
    EXPECT_EQ(other.Addr, QString());
}

TEST(OrderDetailPageTest, TheBuyerNameFallsBackToTheLinkTextAndOnlyTheFirstTableIsRead)
{
    // The link's grandparent has no second child: the link's own text stays.
    Node page{"HTML", {}, {}, {{"BODY", {}, {}, {{"DIV", {}, {}, {{"A", "mail", " 王五  "}}},
        {"TABLE", "simple-list logistics-info", {}, {{"TBODY", {}, {}, {Row("物流公司名称：", "中通")}}}},
        {"TABLE", "simple-list logistics-info", {}, {{"TBODY", {}, {}, {Row("收货地址：", "后面的表")}}}},
        {"SPAN", "tel", "后面的电话"}}}}};
    WebOrderInfo order;
    EXPECT_FALSE(ParseDetailPage(Snapshot(page), order));
    EXPECT_EQ(order.MailText, QStringLiteral("王五"));
    EXPECT_EQ(order.LogisticsCompany, QStringLiteral("中通"));
    EXPECT_EQ(order.Addr, QString());
    EXPECT_EQ(order.Tel, QString()); // the reading ended at the table
    // An empty snapshot (no document) reads nothing.
    EXPECT_FALSE(ParseDetailPage(PageSnapshot(), order));
}

// Which loaded page is an order's own: its address is the order's, or it names the
// order through bizOrderId (the whole value, this order alone). Nothing else counts: not
// another order's page, not a page whose text or whose other query items carry the number.
TEST(OrderDetailPageTest, OnlyTheOrdersOwnAddressOrOneNamingItsIdIsItsPage)
{
    const QString own = QStringLiteral("https://trade.example.com/detail?id=9876543210002");
    const QString id = QStringLiteral("9876543210002");
    struct Case {
        const char* page;
        QString address;
        QString orderId;
        bool own;
    };
    const QList<Case> cases{
        {"https://trade.example.com/detail?id=9876543210002", own, id, true},
        {"https://TRADE.example.com:443/detail?id=9876543210002#logistics", own, id, true},
        {"http://trade.example.com/detail?id=9876543210002", own, id, false},
        {"https://trade.example.com/detail?id=9876543220001", own, id, false},
        {"https://trade.example.com/detail?id=98765432100021", own, id, false},
        {"https://trade.example.com/detail", own, id, false},
        {"https://trade.example.com/detail?id=9876543210002&x=1", own, id, false},
        {"https://other.example.com/detail?id=9876543210002", own, id, false},
        // An address typed without its scheme is the web address it opens.
        {"http://trade.example.com/d?id=1", QStringLiteral(" trade.example.com/d?id=1 "), QStringLiteral("1"), true},
        // Named by its id: the marketplace's detail address on any host, redirected too.
        {"https://trade.example.com/trade/detail/trade_item_detail.htm?bizOrderId=9876543210002", QString(), id, true},
        {"https://www.example.net/x?a=1&bizorderid=9876543210002", own, id, true},
        {"https://trade.example.com/trade/detail/trade_item_detail.htm?bizOrderId=A%26B%201", QString(),
         QStringLiteral("A&B 1"), true},
        {"https://trade.example.com/trade/detail/trade_item_detail.htm?bizOrderId=9876543220001", QString(), id, false},
        {"https://trade.example.com/trade/detail/trade_item_detail.htm?bizOrderId=98765432100021", QString(), id, false},
        {"https://trade.example.com/trade/detail/trade_item_detail.htm?bizOrderId=987654321000", QString(), id, false},
        {"https://trade.example.com/x?bizOrderId=9876543210002&bizOrderId=9876543220001", QString(), id, false},
        {"https://trade.example.com/x?orderId=9876543210002", QString(), id, false},
        {"https://trade.example.com/x?redirect=%3FbizOrderId%3D9876543210002", QString(), id, false},
        {"https://trade.example.com/x#bizOrderId=9876543210002", QString(), id, false},
        {"https://trade.example.com/x?bizOrderId=", QString(), QString(), false},
        {"https://trade.example.com/", QString(), QString(), false},
        // Only web pages: nothing else is a page the view loads.
        {"file:///tmp/detail?id=9876543210002", QStringLiteral("file:///tmp/detail?id=9876543210002"), id, false},
        {"file:///tmp/x?bizOrderId=9876543210002", QString(), id, false},
        {"", QString(), id, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.page) + " / " + c.address.toStdString() + " / " + c.orderId.toStdString());
        EXPECT_EQ(IsOrderDetailPage(QUrl(QString::fromUtf8(c.page)), c.address, c.orderId), c.own);
    }
}

} // namespace
