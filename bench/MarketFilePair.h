#pragma once
// A pair of the marketplace's order files as the seller pages export them, of about
// `bytes` bytes of orders in GBK (about 300 bytes an order: 169,000 orders in 50 MB): one or
// two items an order, a third of them with style values holding "/", some refunded lines,
// the orders one and a half minutes apart from 2025-01-01 8:00, all of the shop "默认店铺".
// Their numbers are `firstNumber` + 7919 n. Returns the number of orders.
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringEncoder>

inline int WriteMarketFilePair(const QString& orders, const QString& items, qint64 bytes,
                               qint64 firstNumber = 3100000000000000000LL)
{
    QFile o(orders), i(items);
    if (!o.open(QIODevice::WriteOnly | QIODevice::Truncate) || !i.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    QStringEncoder gbk("GBK");
    o.write(gbk.encode(QStringLiteral(
        "订单编号,买家会员名,买家支付宝账号,买家应付货款,买家应付邮费,买家支付积分,总金额,返点积分,买家实际支付金额,"
        "买家实际支付积分,订单状态,买家留言,收货人姓名,收货地址 ,运送方式,联系电话 ,联系手机,订单创建时间,订单付款时间 ,"
        "宝贝标题 ,宝贝种类 ,物流单号 ,物流公司,订单备注,宝贝总数量,店铺Id,店铺名称,退款金额\r\n")));
    i.write(gbk.encode(QStringLiteral("订单编号,标题,价格,购买数量,外部系统编号,商品属性,套餐信息,备注,订单状态,商家编码\r\n")));
    const char* const states[] = {"交易成功", "卖家已发货，等待买家确认", "买家已付款，等待卖家发货", "等待买家付款",
                                  "交易关闭"};
    int n = 0;
    const QDateTime start(QDate(2025, 1, 1), QTime(8, 0));
    while (o.size() < bytes) {
        const QString id = QStringLiteral("%1").arg(firstNumber + n * 7919LL);
        const QString state = QString::fromUtf8(states[n % 5]);
        const int lines = 1 + (n % 2);
        QString itemRows;
        double paid = 0, refund = 0;
        for (int l = 0; l < lines; ++l) {
            const int product = (n * 7 + l * 3) % 400;
            const double price = 20 + product % 80;
            const bool refunded = l == 1 && n % 10 == 0 && state == QStringLiteral("交易成功");
            const QString style = product % 3 == 0 ? QStringLiteral("颜色分类：红色/白色拼接；尺码：175/92A")
                                                    : QStringLiteral("颜色分类：黑色；尺码：XL");
            itemRows += QStringLiteral("=\"%1\",春季新款纯棉休闲衬衫 男士长袖 款式%2,%3,1,,%4,,,%5,SKU%2\r\n")
                            .arg(id)
                            .arg(product)
                            .arg(price, 0, 'f', 2)
                            .arg(style, refunded ? QStringLiteral("交易关闭") : state);
            paid += price;
            refund += refunded ? price : 0;
        }
        const QString time = start.addSecs(qint64(n) * 90).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        o.write(gbk.encode(QStringLiteral("=\"%1\",买家昵称%2,buyer%2@example.com,%3,0.00,0,%3,0,%3,0,%4,"
                                          "\"请尽快发货，谢谢\",收货人%2,\"浙江省 杭州市 西湖区 文三路%2号 某某小区3幢2单元501室，310000\","
                                          "快递,,13800138000,%5,%5,春季新款纯棉休闲衬衫,%6,,,,%6,123456789,默认店铺,%7\r\n")
                               .arg(id)
                               .arg(n % 5000)
                               .arg(paid, 0, 'f', 2)
                               .arg(state, time)
                               .arg(lines)
                               .arg(refund, 0, 'f', 2)));
        i.write(gbk.encode(itemRows));
        ++n;
    }
    return n;
}
