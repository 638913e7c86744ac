#pragma once
// The five-year busy shop: a deterministic history of three shops (each with its own
// warehouse) for the finance and statistics statements, written straight into the open
// database in one transaction. Five years of the default options hold about 250,000
// sales orders in every state (held till sales included), purchase orders in every
// state, other income, expenses of every shop, monthly salaries, stock losses, amounts
// of 0, a purchase of a deleted supplier and orders of a deleted user.
//
// Stock follows the orders as the order operations would move it: the lines of counted
// purchases (96, 100) come in at the weighted average cost (WeightedAverage, the
// formula of the stock rows), the lines of counted sales (90, 91, 110) and the losses go
// out at the row's average cost, which the sales lines record as ItemCost. A sale that
// the stock cannot serve stays unshipped (88). PdtCost holds the stock value at the end
// of every month. Every move is returned in order (keepMoves) so that a test can replay
// them through PdtStockDao and compare the stock rows.
#include "core/DBMgr.h"
#include "core/DbTypes.h"
#include "core/Transaction.h"
#include "core/Utils.h"
#include "sales/OrderStates.h"

#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

#include <cstdint>
#include <map>
#include <random>
#include <stdexcept>
#include <tuple>
#include <vector>

struct BusyShopOptions {
    QDate first = QDate(2021, 1, 1);
    int days = 5 * 365 + 1;
    int sellOrdersPerDay = 137; // about 250,000 sales orders over five years
    std::uint32_t seed = 20210101;
    bool keepMoves = false;
    // ClientInfo rows 1..clients for the ClientId of the sales orders (1..2000); none by
    // default.
    int clients = 0;
};

struct BusyShopMove {
    enum Kind { BuyIn, SellOut, Loss } kind;
    QString code;
    QString style;
    int warehouse;
    double count;
    double price; // purchase price (BuyIn), or the average cost it left at
};

struct BusyShopResult {
    int sellOrders = 0;
    int buyOrders = 0;
    int otherIncome = 0;
    int losses = 0;
    std::vector<BusyShopMove> moves;
};

namespace busyshop {
constexpr int kShops = 3;
constexpr int kProducts = 40;
constexpr int kSuppliers = 20;
constexpr int kEmployees = 6;
inline QString Code(int p) { return QStringLiteral("B%1").arg(p, 3, 10, QLatin1Char('0')); }
inline QString Style(int s) { return QStringLiteral("1:%1").arg(s + 1); }
inline double UnitCost(int p) { return 10 + (p % 13) * 3; }
inline double UnitPrice(int p) { return UnitCost(p) * 1.6; }
} // namespace busyshop

inline BusyShopResult FillBusyShop(const BusyShopOptions& opt = {})
{
    using namespace busyshop;
    QSqlDatabase db = GetDBMgr()->GetConnection();
    auto run = [](QSqlQuery& q) {
        if (!q.exec())
            throw std::runtime_error(q.lastError().text().toStdString() + " in " + q.lastQuery().toStdString());
    };
    auto exec = [&](const QString& sql) {
        QSqlQuery q(db);
        if (!q.exec(sql))
            throw std::runtime_error(q.lastError().text().toStdString() + " in " + sql.toStdString());
    };
    std::mt19937 rng(opt.seed);
    auto r = [&](int n) { return int(rng() % std::uint32_t(n)); };

    Transaction tx;
    // Fixed records: shops and their warehouses, products under four categories, two
    // style values, suppliers, staff and users.
    for (int s = 2; s <= kShops; ++s) {
        exec(QStringLiteral("INSERT INTO Warehouse (Id, Name) VALUES (%1, '仓库%1')").arg(s));
        exec(QStringLiteral("INSERT INTO Shop (Id, Name, ShortName, DefaultWarehouse) VALUES (%1, '店铺%1', '店%1', %1)")
                 .arg(s));
    }
    for (int c = 1; c <= 4; ++c)
        exec(QStringLiteral("INSERT INTO ProductDefine (Pdt_Name, ParentCode, PdtCode, SortFlg, QryCode) "
                            "VALUES ('类别%1', 'P', 'C%1', 1, 'P-%1')")
                 .arg(c));
    for (int p = 0; p < kProducts; ++p)
        exec(QStringLiteral("INSERT INTO ProductDefine (Pdt_Name, ParentCode, PdtCode, SortFlg, QryCode, DefaultPrice) "
                            "VALUES ('商品%1', 'P-%2', '%3', 0, 'P-%2-%4', %5)")
                 .arg(p)
                 .arg(p % 4 + 1)
                 .arg(Code(p))
                 .arg(p / 4 + 1)
                 .arg(UnitPrice(p)));
    // Every product comes in the two values of the colour group: its stock keys 1:1 and 1:2.
    exec(QStringLiteral("INSERT INTO StyleDefine (Id, StyleName) VALUES (1, '颜色')"));
    exec(QStringLiteral("INSERT INTO AllStyle (Id, StyleId, ItemName) VALUES (1, 1, '红色'), (2, 1, '蓝色')"));
    for (int p = 0; p < kProducts; ++p)
        exec(QStringLiteral("INSERT INTO PdtStyle (PdtCode, StyleId) VALUES ('%1', 1)").arg(Code(p)));
    exec(QStringLiteral("INSERT OR IGNORE INTO PdtStyleStringMap (PdtStyleString, PdtStyleStringName) VALUES "
                        "('1:1', '红色'), ('1:2', '蓝色')"));
    for (int s = 1; s <= kSuppliers; ++s)
        exec(QStringLiteral("INSERT INTO SupplierInfo (Id, SupplierName) VALUES (%1, '供应商%1')").arg(s));
    for (int e = 1; e <= kEmployees; ++e)
        exec(QStringLiteral("INSERT INTO EmployeeInfo (Id, EmployeeName, Salary, Shop) VALUES (%1, '员工%1', %2, %3)")
                 .arg(e)
                 .arg(3000 + e * 200)
                 .arg((e - 1) % kShops + 1));
    for (int c = 1; c <= opt.clients; ++c)
        exec(QStringLiteral("INSERT INTO ClientInfo (Id, ClientName, WangWang) VALUES (%1, '客户%1', 'nick%1')").arg(c));
    for (int u = 2; u <= 4; ++u)
        exec(QStringLiteral("INSERT INTO SysUser (Id, UserName, AuthGroupId, UserIdInGroup) VALUES (%1, '用户%1', 1, %1)")
                 .arg(u));

    QSqlQuery so(db), sl(db), bo(db), bl(db), oi(db), lo(db), pc(db);
    so.prepare(QStringLiteral(
        "INSERT INTO SellOrders (OrderId, InitOrderId, OrderDate, ClientId, ClientFromType, WarehouseId, ShopId, "
        "OrderPrice, OtherPay, AllIncome, ActuallyIncome, ShouldIncome, ChargeId, OperatorId, State, NickName, UserName, "
        "PostType, PostFee, SellState, OrderCost, OrderProfit) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, 1, ?, ?, ?, '快递', ?, ?, ?, ?)"));
    sl.prepare(QStringLiteral("INSERT INTO SellOrderItem (Idd, OrderId, PdtCode, PdtStyleString, PdtStyleStringName, "
                              "ItemPrice, ItemCount, ItemCost, ItemProfit) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    bo.prepare(QStringLiteral(
        "INSERT INTO BuyOrders (OrderId, OrderDate, SupplierId, WarehouseId, ShopId, OrderPrice, OtherPay, AllPay, "
        "ActuallyPay, ShouldPay, ChargeId, OperatorId, BuyState) VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, 1, ?)"));
    bl.prepare(QStringLiteral("INSERT INTO BuyOrderItem (Idd, OrderId, PdtCode, PdtStyleString, PdtStyleStringName, "
                              "ItemPrice, ItemCount) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    oi.prepare(QStringLiteral("INSERT INTO OtherIncome (IncomeType, IncomeAmount, IncomeDate, ShopId, EmployeeId, "
                              "OperatorId, Rem) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    lo.prepare(QStringLiteral("INSERT INTO PdtLoss (PdtCode, PdtStyleString, PdtCount, PdtPrice, LossDate, OperatorId) "
                              "VALUES (?, ?, ?, ?, ?, 1)"));
    pc.prepare(QStringLiteral("INSERT INTO PdtCost (Cost, CostYear, CostMonth) VALUES (?, ?, ?)"));

    // Stock rows by (product, style, warehouse): count and average cost.
    struct Row {
        double count = 0;
        double cost = 0;
    };
    std::map<std::tuple<int, int, int>, Row> stock;
    BusyShopResult result;
    auto keep = [&](BusyShopMove::Kind kind, int p, int s, int w, double count, double price) {
        if (opt.keepMoves)
            result.moves.push_back({kind, Code(p), Style(s), w, count, price});
    };
    auto stockValue = [&] {
        double v = 0;
        for (const auto& [key, row] : stock)
            v += row.count * row.cost;
        return v;
    };
    const QString styleNames[] = {QStringLiteral("红色"), QStringLiteral("蓝色")};
    int buyNo = 0, sellNo = 0;

    for (int d = 0; d < opt.days; ++d) {
        const QDate day = opt.first.addDays(d);
        auto at = [&](int h, int m, int s) { return ToDbDateTime(QDateTime(day, QTime(h, m, s))); };

        // Purchases at 09:00: one counted order per shop restocking its low rows, and
        // now and then an order still on its way or closed (no goods).
        for (int w = 1; w <= kShops; ++w) {
            std::vector<std::pair<int, int>> low;
            for (int p = 0; p < kProducts; ++p)
                for (int s = 0; s < 2; ++s)
                    if (stock[{p, s, w}].count < 15)
                        low.emplace_back(p, s);
            const bool counted = !low.empty();
            if (!counted && r(10) != 0)
                continue;
            if (!counted)
                low.emplace_back(r(kProducts), r(2));
            const int notCounted[] = {BuyStateCode::Ordered, BuyStateCode::Paid, BuyStateCode::Shipped,
                                      BuyStateCode::Closed};
            const int buyState = counted ? (r(5) == 0 ? BuyStateCode::ReceivedOwing : BuyStateCode::Done)
                                         : notCounted[r(4)];
            const QString no = QStringLiteral("CG%1").arg(++buyNo, 10, 10, QLatin1Char('0'));
            double total = 0;
            int idd = 0;
            for (const auto& [p, s] : low) {
                const double count = 40 + r(41);
                const double price = UnitCost(p) + r(3) - 1;
                total += count * price;
                bl.bindValue(0, ++idd);
                bl.bindValue(1, no);
                bl.bindValue(2, Code(p));
                bl.bindValue(3, Style(s));
                bl.bindValue(4, styleNames[s]);
                bl.bindValue(5, price);
                bl.bindValue(6, count);
                run(bl);
                if (IsCountedBuyOrder(buyState)) {
                    Row& row = stock[{p, s, w}];
                    row.cost = WeightedAverage(row.count, row.cost, count, price, 0);
                    row.count += count;
                    keep(BusyShopMove::BuyIn, p, s, w, count, price);
                }
            }
            const double actually = buyState == BuyStateCode::Done ? total
                : buyState == BuyStateCode::ReceivedOwing         ? (r(3) == 0 ? 0 : std::floor(total / 2))
                : buyState == BuyStateCode::Paid                  ? total
                                                                  : 0;
            // Supplier 20 is deleted below; user 9 never existed.
            bo.bindValue(0, no);
            bo.bindValue(1, at(9, 0, 0));
            bo.bindValue(2, 1 + r(kSuppliers));
            bo.bindValue(3, w);
            bo.bindValue(4, w);
            bo.bindValue(5, total);
            bo.bindValue(6, total);
            bo.bindValue(7, actually);
            bo.bindValue(8, IsCountedBuyOrder(buyState) ? total - actually : 0);
            bo.bindValue(9, r(50) == 0 ? 9 : 1 + r(4));
            bo.bindValue(10, buyState);
            run(bo);
            ++result.buyOrders;
        }

        // Sales through the day.
        for (int k = 0; k < opt.sellOrdersPerDay; ++k) {
            const int pick = r(100);
            int state = OrderKind::Normal;
            int sellState = pick < 50 ? SellStateCode::Done
                : pick < 62           ? SellStateCode::Shipped
                : pick < 72           ? SellStateCode::ReceivedOwing
                : pick < 80           ? SellStateCode::Ordered
                : pick < 88           ? SellStateCode::Paid
                : pick < 94           ? SellStateCode::Closed
                                      : SellStateCode::Done;
            if (pick >= 94)
                state = OrderKind::Held;
            const int w = 1 + r(kShops);
            const int lines = 1 + r(3);
            struct Line {
                int p, s;
                double count, price;
            };
            std::vector<Line> items;
            for (int i = 0; i < lines; ++i)
                items.push_back({r(kProducts), r(2), double(1 + r(2)), UnitPrice(0)});
            for (Line& l : items)
                l.price = UnitPrice(l.p);
            bool counted = IsCountedSellOrder(state, sellState);
            if (counted) {
                // Goods the warehouse cannot serve keep the order unshipped.
                std::map<std::pair<int, int>, double> need;
                for (const Line& l : items)
                    need[{l.p, l.s}] += l.count;
                for (const auto& [key, count] : need)
                    if (stock[{key.first, key.second, w}].count < count)
                        counted = false;
                if (!counted)
                    sellState = SellStateCode::Ordered;
            }
            const QString no = QStringLiteral("XS%1").arg(++sellNo, 10, 10, QLatin1Char('0'));
            double price = 0, cost = 0;
            int idd = 0;
            for (const Line& l : items) {
                double unitCost = 0;
                if (counted) {
                    Row& row = stock[{l.p, l.s, w}];
                    unitCost = row.cost;
                    row.count -= l.count;
                    keep(BusyShopMove::SellOut, l.p, l.s, w, l.count, unitCost);
                }
                price += l.price * l.count;
                cost += unitCost * l.count;
                sl.bindValue(0, ++idd);
                sl.bindValue(1, no);
                sl.bindValue(2, Code(l.p));
                sl.bindValue(3, Style(l.s));
                sl.bindValue(4, styleNames[l.s]);
                sl.bindValue(5, l.price);
                sl.bindValue(6, l.count);
                sl.bindValue(7, unitCost);
                sl.bindValue(8, counted ? l.price - unitCost : 0.0);
                run(sl);
            }
            const double postFee = r(4) == 0 ? 10 : 0;
            const double all = price + postFee;
            double actually = 0;
            switch (sellState) {
            case SellStateCode::Done:
            case SellStateCode::Paid:
                actually = all;
                break;
            case SellStateCode::Shipped:
                actually = r(2) == 0 ? 0 : std::floor(all / 2);
                break;
            case SellStateCode::ReceivedOwing:
                actually = std::floor(all * 0.3);
                break;
            default:
                break;
            }
            const int secs = 8 * 3600 + int(std::int64_t(k) * 16 * 3600 / std::max(opt.sellOrdersPerDay, 1));
            so.bindValue(0, no);
            so.bindValue(1, QStringLiteral("TB%1").arg(sellNo * 31 % 1000003));
            so.bindValue(2, at(secs / 3600, secs / 60 % 60, secs % 60));
            so.bindValue(3, 1 + r(2000));
            so.bindValue(4, 1 + r(5));
            so.bindValue(5, w);
            so.bindValue(6, w);
            so.bindValue(7, price);
            so.bindValue(8, all);
            so.bindValue(9, actually);
            so.bindValue(10, sellState == SellStateCode::Closed ? 0 : all - actually);
            so.bindValue(11, r(100) == 0 ? 9 : 1 + r(4));
            so.bindValue(12, state);
            so.bindValue(13, QStringLiteral("nick%1").arg(r(5000)));
            so.bindValue(14, QStringLiteral("买家%1").arg(r(20000)));
            so.bindValue(15, postFee);
            so.bindValue(16, sellState);
            so.bindValue(17, cost);
            so.bindValue(18, price - cost);
            run(so);
            ++result.sellOrders;
        }

        // Other income and expenses of the shops, salaries on the 5th, amounts of 0.
        auto other = [&](int type, double amount, int shop, int employee, const QString& time, const QString& rem) {
            oi.bindValue(0, type);
            oi.bindValue(1, amount);
            oi.bindValue(2, time);
            oi.bindValue(3, shop);
            oi.bindValue(4, employee);
            oi.bindValue(5, 1 + r(4));
            oi.bindValue(6, rem);
            run(oi);
            ++result.otherIncome;
        };
        if (r(3) == 0)
            other(8 + r(2), 20 + r(200), 1 + r(kShops), -1, at(14, 0, 0), QStringLiteral("收入"));
        if (r(2) == 0)
            other(11, -double(50 + r(500)), 1 + r(kShops), -1, at(15, 0, 0), QStringLiteral("费用"));
        if (r(97) == 0)
            other(9, 0, 1, -1, at(16, 0, 0), QStringLiteral("零"));
        if (day.day() == 5)
            for (int e = 1; e <= kEmployees; ++e)
                other(10, -double(3000 + e * 200), (e - 1) % kShops + 1, e, at(17, 0, 0), QStringLiteral("工资"));

        // Now and then a unit lost from a row that has one.
        if (r(3) == 0) {
            const int p = r(kProducts), s = r(2), w = 1 + r(kShops);
            Row& row = stock[{p, s, w}];
            if (row.count >= 1) {
                row.count -= 1;
                keep(BusyShopMove::Loss, p, s, w, 1, row.cost);
                lo.bindValue(0, Code(p));
                lo.bindValue(1, Style(s));
                lo.bindValue(2, 1.0);
                lo.bindValue(3, row.cost);
                lo.bindValue(4, ToDbDayStart(day));
                run(lo);
                ++result.losses;
            }
        }

        // The stock value at the end of every month (and of the last day).
        if (day.addDays(1).day() == 1 || d + 1 == opt.days) {
            pc.bindValue(0, stockValue());
            pc.bindValue(1, day.year());
            pc.bindValue(2, day.month());
            run(pc);
        }
    }

    // The stock rows as they stand.
    QSqlQuery rows(db);
    rows.prepare(QStringLiteral("INSERT INTO PdtCount (PdtCode, PdtStyleString, WarehouseId, PdtCount, PdtPrice) "
                                "VALUES (?, ?, ?, ?, ?)"));
    for (const auto& [key, row] : stock) {
        rows.bindValue(0, Code(std::get<0>(key)));
        rows.bindValue(1, Style(std::get<1>(key)));
        rows.bindValue(2, std::get<2>(key));
        rows.bindValue(3, row.count);
        rows.bindValue(4, row.cost);
        run(rows);
    }
    // A supplier deleted after its purchases.
    exec(QStringLiteral("DELETE FROM SupplierInfo WHERE Id = %1").arg(kSuppliers));
    tx.Commit();
    return result;
}
