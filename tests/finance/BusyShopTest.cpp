#include "partners/PartnerFixture.h"

#include "bench/BusyShop.h"
#include "products/PdtStockDao.h"

#include <cmath>

namespace {

using BusyShopTest = PartnerTest;

// A short run of the busy-shop generator keeps its stock rows, order costs and month
// values consistent with its orders, and its stock moves are those the stock operations
// make: replayed through PdtStockDao they give the same rows and the same costs.
TEST_F(BusyShopTest, StockFollowsTheOrdersAsTheStockOperationsMoveIt)
{
    BusyShopOptions opt;
    opt.first = QDate(2024, 1, 20);
    opt.days = 75;
    opt.sellOrdersPerDay = 12;
    opt.keepMoves = true;
    const BusyShopResult made = FillBusyShop(opt);
    EXPECT_EQ(made.sellOrders, 75 * 12);
    EXPECT_GT(made.buyOrders, 0);
    EXPECT_GT(made.losses, 0);

    // Every kind the statements must meet is there.
    for (int s : {88, 89, 90, 91, 92, 110})
        EXPECT_GT(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrders WHERE State = 98 AND SellState = ?"), {s}), 0) << s;
    EXPECT_GT(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrders WHERE State = 99")), 0);
    for (int s : {93, 94, 95, 96, 97, 100})
        EXPECT_GT(Count(QStringLiteral("SELECT COUNT(*) FROM BuyOrders WHERE BuyState = ?"), {s}), 0) << s;
    EXPECT_GT(Count(QStringLiteral("SELECT COUNT(*) FROM BuyOrders WHERE SupplierId NOT IN (SELECT Id FROM SupplierInfo)")), 0);
    EXPECT_GT(Count(QStringLiteral("SELECT COUNT(*) FROM OtherIncome WHERE IncomeType = 10")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(DISTINCT ShopId) FROM OtherIncome")), 3);

    // Stock = counted purchases - counted sales - losses, per product and style.
    EXPECT_EQ(Count(QStringLiteral(
                  "SELECT COUNT(*) FROM (SELECT PdtCode, PdtStyleString, SUM(PdtCount) AS n FROM PdtCount GROUP BY 1, 2) c "
                  "WHERE abs(c.n - (SELECT COALESCE(SUM(i.ItemCount),0) FROM BuyOrderItem i JOIN BuyOrders o ON "
                  "o.OrderId = i.OrderId WHERE o.BuyState IN (96,100) AND i.PdtCode = c.PdtCode AND i.PdtStyleString = "
                  "c.PdtStyleString) + (SELECT COALESCE(SUM(i.ItemCount),0) FROM SellOrderItem i JOIN SellOrders o ON "
                  "o.OrderId = i.OrderId WHERE o.State = 98 AND o.SellState IN (90,91,110) AND i.PdtCode = c.PdtCode "
                  "AND i.PdtStyleString = c.PdtStyleString) + (SELECT COALESCE(SUM(PdtCount),0) FROM PdtLoss l WHERE "
                  "l.PdtCode = c.PdtCode AND l.PdtStyleString = c.PdtStyleString)) > 1e-9")),
              0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PdtCount WHERE PdtCount < 0")), 0);
    // Order cost = the lines' costs; profit = price - cost.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrders o WHERE abs(o.OrderCost - (SELECT COALESCE(SUM("
                                   "ItemCost * ItemCount),0) FROM SellOrderItem i WHERE i.OrderId = o.OrderId)) > 1e-6 "
                                   "OR abs(o.OrderProfit - (o.OrderPrice - o.OrderCost)) > 1e-6")),
              0);
    // The last month's value is the value of the stock rows; one value per month.
    PdtStockDao stock;
    const QDate last = opt.first.addDays(opt.days - 1);
    ASSERT_TRUE(stock.GetMonthCost(last.year(), last.month()).has_value());
    EXPECT_NEAR(*stock.GetMonthCost(last.year(), last.month()), stock.GetTotalStockValue(), 1e-6);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PdtCost")), 4);

    // Replay through the stock operations.
    const QStringList generated = Rows(QStringLiteral("PdtCount"));
    QList<QVariantList> before;
    {
        QSqlQuery q = BaseDao().SelectNew(QStringLiteral(
            "SELECT PdtCode, PdtStyleString, WarehouseId, PdtCount, PdtPrice FROM PdtCount ORDER BY 1, 2, 3"));
        while (q.next())
            before << QVariantList{q.value(0), q.value(1), q.value(2), q.value(3), q.value(4)};
    }
    Exec(QStringLiteral("DELETE FROM PdtCount"));
    int mismatches = 0;
    for (const BusyShopMove& m : made.moves) {
        if (m.kind == BusyShopMove::BuyIn) {
            stock.BuyItemIn(m.code, m.style, QString(), m.count, m.price, 0, m.warehouse);
        } else {
            const StockMoveResult out = stock.SellItemOut(m.code, m.style, QString(), m.count, m.warehouse);
            if (std::abs(out.UnitCost - m.price) > 1e-9)
                ++mismatches;
        }
    }
    EXPECT_EQ(mismatches, 0);
    QSqlQuery q = BaseDao().SelectNew(QStringLiteral(
        "SELECT PdtCode, PdtStyleString, WarehouseId, PdtCount, PdtPrice FROM PdtCount ORDER BY 1, 2, 3"));
    int i = 0;
    while (q.next()) {
        ASSERT_LT(i, before.size());
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(q.value(c).toString(), before[i][c].toString());
        EXPECT_EQ(q.value(3).toDouble(), before[i][3].toDouble()) << i;
        EXPECT_NEAR(q.value(4).toDouble(), before[i][4].toDouble(), 1e-9) << i;
        ++i;
    }
    EXPECT_EQ(i, before.size());
    EXPECT_FALSE(generated.isEmpty());
}

} // namespace
