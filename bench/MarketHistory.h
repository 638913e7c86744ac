#pragma once
// Years of downloaded marketplace orders as a busy shop's order window holds them: 90
// orders a day by default, each of one to three lines (two on average; the header row
// written last, as the file import writes it), with 19-digit order numbers, a detail
// page address, the busy shop's products and styles, the three shops, salespeople now and
// then, and the marketplace's states (most orders done, some closed, shipped or paid).
// Every one was imported long ago ("已导入"), as a shop that imports every day leaves
// them. Written straight into the open database in one transaction.
#include "BusyShop.h"
#include "core/DBMgr.h"
#include "core/DbTypes.h"
#include "core/Transaction.h"

#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

#include <stdexcept>

struct MarketHistoryOptions {
    QDate first = QDate::currentDate().addDays(-5 * 365);
    int days = 5 * 365; // up to yesterday by default
    int ordersPerDay = 90;
};

struct MarketHistoryResult {
    int orders = 0;
    int rows = 0;
};

inline MarketHistoryResult FillMarketHistory(const MarketHistoryOptions& opt = {})
{
    static const char* const states[] = {"交易成功", "交易成功", "交易成功", "交易成功", "交易成功",
                                         "交易成功", "交易成功", "交易关闭", "卖家已发货", "买家已付款"};
    QSqlQuery q(GetDBMgr()->GetConnection());
    q.prepare(QStringLiteral(
        "INSERT INTO PdtOrder (OrderShowId, OrderId, OrderDate, NickName, UserName, State, TotalPrice, PostType, "
        "PostFee, RemarkState, ShopId, PdtName, StyleStr, Price, Amount, SaleId, DetailUrl, ImportFlg, ImportStr) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, '快递', ?, '', ?, ?, ?, ?, ?, ?, ?, 1, '已导入')"));
    MarketHistoryResult result;
    Transaction tx;
    const QString detail = QStringLiteral("https://trade.example.com/trade/detail/trade_order_detail.htm?biz_order_id=");
    for (int d = 0; d < opt.days; ++d) {
        const QDateTime start(opt.first.addDays(d), QTime(8, 0));
        for (int k = 0; k < opt.ordersPerDay; ++k) {
            const int i = result.orders++;
            const QString id = QString::number(3100000000000000000LL + qint64(i) * 7919);
            const QString date = ToDbDateTime(start.addSecs(k * (14 * 3600 / opt.ordersPerDay)));
            const int lines = 1 + i % 3;
            double total = 8;
            for (int line = 0; line < lines; ++line)
                total += busyshop::UnitPrice((i * 7 + line * 3) % busyshop::kProducts) * (line == 0 ? 2 : 1);
            for (int line = lines - 1; line >= 0; --line) {
                const bool header = line == 0;
                const int p = (i * 7 + line * 3) % busyshop::kProducts;
                q.bindValue(0, header ? id : QStringLiteral(""));
                q.bindValue(1, id);
                q.bindValue(2, date);
                q.bindValue(3, QStringLiteral("买家%1").arg(i % 20000));
                q.bindValue(4, QStringLiteral("收货人%1").arg(i % 20000));
                q.bindValue(5, header ? QString::fromUtf8(states[i % 10]) : QStringLiteral(""));
                q.bindValue(6, header ? total : 0.0);
                q.bindValue(7, header ? 8.0 : 0.0);
                q.bindValue(8, 1 + i % busyshop::kShops);
                q.bindValue(9, QStringLiteral("商品%1").arg(p));
                q.bindValue(10, (i + line) % 2 ? QStringLiteral("颜色分类:蓝色") : QStringLiteral("颜色分类:红色"));
                q.bindValue(11, busyshop::UnitPrice(p));
                q.bindValue(12, line == 0 ? 2.0 : 1.0);
                q.bindValue(13, i % 5 == 0 ? 1 + i % 4 : -1);
                q.bindValue(14, detail + id);
                if (!q.exec())
                    throw std::runtime_error(q.lastError().text().toStdString());
                ++result.rows;
            }
        }
    }
    tx.Commit();
    return result;
}
