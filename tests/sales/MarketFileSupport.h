#pragma once
// Order files as the marketplace's seller pages export them, written by the tests.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringEncoder>

namespace MarketFileSupport {

// Writes `text` to `path` in `encoding` ("GBK" or "UTF-8"), with a UTF-8 byte-order mark
// when `bom`; returns the path.
inline QString Write(const QString& path, const QString& text, const char* encoding = "GBK", bool bom = false)
{
    QStringEncoder encoder(encoding);
    QByteArray bytes = encoder.encode(text);
    if (bom)
        bytes.prepend("\xEF\xBB\xBF");
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
    return path;
}

// The captions of the two files, as the seller pages write them (with a few columns the
// program does not read, and blanks after some captions).
inline QString OrdersHeader()
{
    return QStringLiteral("订单编号,买家会员名,买家支付宝账号,买家应付货款,买家应付邮费,买家实际支付金额,订单状态,买家留言,"
                          "收货人姓名,收货地址 ,运送方式,联系手机,订单创建时间,订单付款时间 ,宝贝标题 ,订单备注\r\n");
}
inline QString ItemsHeader()
{
    return QStringLiteral("订单编号,标题,价格,购买数量,外部系统编号,商品属性,套餐信息,备注,订单状态,商家编码\r\n");
}

// Two orders in GBK: 1001 paid, two lines (衬衫, 纯棉 x2 at 40 in red XL; 长裤 x1 at 50),
// 138 paid with 8 delivery; 1002 shipped, one line (长裤 x3 at 50), 150 paid. Quotes,
// commas and line breaks inside cells.
inline QString TwoOrders()
{
    return OrdersHeader()
        + QStringLiteral("=\"1001\",小鱼儿,fish@example.com,130.00,8.00,138.00,\"买家已付款，等待卖家发货\",\"请尽快发货，\r\n"
                         "谢谢\",张三,\"浙江省 杭州市 西湖区 文三路100号，310000\",快递,13800138000,2026-03-05 10:00:00,"
                         "2026-03-05 10:05:00,\"衬衫, 纯棉 等\",\r\n"
                         "=\"1002\",\"老\"\"王\"\"\",wang@example.com,150.00,0.00,150.00,\"卖家已发货，等待买家确认\",,李四,"
                         "\"上海市，浦东新区\",EMS,13900139000,2026/3/6 9:30,2026/3/6 9:31,长裤,\"备注,有逗号\"\r\n");
}
inline QString TwoOrdersItems()
{
    return ItemsHeader()
        + QStringLiteral("=\"1001\",\"衬衫, 纯棉\",40.00,2,,颜色分类：红色；尺码：XL,,,买家已付款，等待卖家发货,A001\r\n"
                         "=\"1001\",长裤,50.00,1,,,,\"第一行\n第二行\",买家已付款，等待卖家发货,B001\r\n"
                         "=\"1002\",长裤,50.00,3,,,,,卖家已发货，等待买家确认,B001\r\n");
}

// A pair as a seller of two shops has it: GBK, CRLF, ="…" order numbers, the long state
// texts, the shop of each order and its refunds, style values holding "/", a line the
// marketplace closed inside a successful order, and one number a spreadsheet changed.
// Shops: 默认店铺 (the program's first shop) and 二号店; 不存在的店 is none of the program's.
// Goods: T恤 in 颜色分类 红色/白色拼接 and 尺码 175/92A, 长裤 without styles.
// - 2001 默认店铺, shipped: 2 T恤 at 59, 118 paid.
// - 2002 默认店铺, done: 1 T恤 at 59 and 1 长裤 at 50 refunded (交易关闭), 109 paid,
//   50 refunded: 59 received.
// - 2003 二号店, done: 1 长裤 at 50, 50 paid.
// - 2004 不存在的店, paid: 1 长裤 at 50.
// - 8.8E+18 默认店铺, done: its number changed by a spreadsheet.
// - 2005 默认店铺, paid: 1 T恤 whose style names 颜色 (the seller's group is 颜色分类).
inline QString SellerOrders()
{
    const QString header = QStringLiteral("订单编号,买家会员名,买家支付宝账号,买家应付货款,买家应付邮费,买家实际支付金额,订单状态,"
                                          "买家留言,收货人姓名,收货地址 ,运送方式,联系手机,订单创建时间,订单付款时间 ,宝贝标题 ,"
                                          "订单备注,店铺名称,退款金额\r\n");
    auto row = [](const char* id, const char* paid, const char* state, const char* time, const char* shop,
                  const char* refund) {
        return QStringLiteral("=\"%1\",买家%1,buyer@example.com,%2,0.00,%2,%3,,收货人,\"浙江省 杭州市，310000\",快递,"
                              "13800138000,%4,%4,宝贝,,%5,%6\r\n")
            .arg(QString::fromUtf8(id), QString::fromUtf8(paid), QString::fromUtf8(state), QString::fromUtf8(time),
                 QString::fromUtf8(shop), QString::fromUtf8(refund));
    };
    return header + row("2001", "118.00", "卖家已发货，等待买家确认", "2026-03-05 10:00:00", "默认店铺", "0.00")
        + row("2002", "109.00", "交易成功", "2026-03-05 11:00:00", "默认店铺", "50.00")
        + row("2003", "50.00", "交易成功", "2026-03-05 12:00:00", "二号店", "0.00")
        + row("2004", "50.00", "买家已付款，等待卖家发货", "2026-03-05 13:00:00", "不存在的店", "0.00")
        + QStringLiteral("8.8E+18,买家,,59.00,0.00,59.00,交易成功,,收货人,地址,快递,,2026-03-05 14:00:00,,宝贝,,默认店铺,0\r\n")
        + row("2005", "59.00", "买家已付款，等待卖家发货", "2026-03-05 15:00:00", "默认店铺", "0.00");
}
inline QString SellerItems()
{
    const QString tee = QStringLiteral("T恤");
    const QString style = QStringLiteral("颜色分类：红色/白色拼接；尺码：175/92A");
    return ItemsHeader()
        + QStringLiteral("=\"2001\",%1,59.00,2,,%2,,,卖家已发货，等待买家确认,T001\r\n").arg(tee, style)
        + QStringLiteral("=\"2002\",%1,59.00,1,,%2,,,交易成功,T001\r\n").arg(tee, style)
        + QStringLiteral("=\"2002\",长裤,50.00,1,,,,,交易关闭,P001\r\n")
        + QStringLiteral("=\"2003\",长裤,50.00,1,,,,,交易成功,P001\r\n")
        + QStringLiteral("=\"2004\",长裤,50.00,1,,,,,买家已付款，等待卖家发货,P001\r\n")
        + QStringLiteral("8.8E+18,%1,59.00,1,,%2,,,交易成功,T001\r\n").arg(tee, style)
        + QStringLiteral("=\"2005\",%1,59.00,1,,颜色：红色/白色拼接；尺码：175/92A,,,买家已付款，等待卖家发货,T001\r\n").arg(tee);
}

// A pair of `orders` one-line orders (a busy shop's export), in GBK.
inline void WriteManyOrders(const QString& ordersPath, const QString& itemsPath, int orders)
{
    QString o = OrdersHeader(), i = ItemsHeader();
    for (int n = 0; n < orders; ++n) {
        const QString id = QStringLiteral("=\"%1\"").arg(4100000000000000000LL + n);
        o += QStringLiteral("%1,买家%2,,59.00,0.00,59.00,交易成功,,收货人,\"浙江省 杭州市 西湖区 文三路%2号，310000\",快递,"
                            "13800138000,2026-03-05 10:00:00,2026-03-05 10:01:00,T恤,\r\n")
                 .arg(id)
                 .arg(n);
        i += QStringLiteral("%1,T恤,59.00,1,,颜色分类：红色/白色拼接；尺码：175/92A,,,交易成功,T001\r\n").arg(id);
    }
    Write(ordersPath, o);
    Write(itemsPath, i);
}

} // namespace MarketFileSupport
