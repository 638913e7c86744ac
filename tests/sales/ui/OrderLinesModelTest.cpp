// The lines of an order held in memory by the editors: numbering, the grid's cells and
// the total, for both kinds of order.
#include "sales/ui/OrderLinesModel.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {
OrderLineProduct Products(const QString& code)
{
    if (code == QStringLiteral("001001"))
        return {QStringLiteral("衬衫"), QStringLiteral("件")};
    return {}; // a product that left the tree
}

SellOrderItemInfo Sell(const QString& code, double count, double price, double cost = 0)
{
    SellOrderItemInfo i;
    i.PdtCode = code;
    i.ItemCount = count;
    i.ItemPrice = price;
    i.ItemCost = cost;
    i.ItemProfit = price - cost;
    i.Rem = code;
    return i;
}

QStringList Column(const QAbstractItemModel& m, int col)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.index(r, col).data().toString();
    return out;
}
} // namespace

TEST(OrderLinesModelTest, LinesAreNumberedInOrderThroughAddChangeAndDelete)
{
    SellOrderLinesModel m(nullptr, Products);
    // Lines read from the order keep their stored ids but are numbered afresh.
    SellOrderItemInfo a = Sell(QStringLiteral("001001"), 2, 10.5);
    a.Id = 7;
    a.Idd = 4;
    m.SetLines({a});
    EXPECT_EQ(m.Line(0).Idd, 1);
    EXPECT_EQ(m.Line(0).Id, 7);

    for (const char* code : {"002", "003", "004"})
        m.Add(Sell(QString::fromLatin1(code), 1, 1));
    EXPECT_EQ(Column(m, OrderLineCol::LineNo), (QStringList{"1", "2", "3", "4"}));

    // Deleting the second of four renumbers the third and fourth.
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    m.Remove(1);
    EXPECT_EQ(Column(m, OrderLineCol::Rem), (QStringList{"001001", "003", "004"}));
    EXPECT_EQ(Column(m, OrderLineCol::LineNo), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(changed.size(), 1);

    // A change keeps the line's number and stored id.
    m.Update(0, Sell(QStringLiteral("001001"), 3, 2, 1.5));
    EXPECT_EQ(m.Line(0).Idd, 1);
    EXPECT_EQ(m.Line(0).Id, 7);
    EXPECT_DOUBLE_EQ(m.Line(0).ItemCount, 3);

    // Deleting the last line and all the others.
    m.Remove(2);
    m.Remove(0);
    m.Remove(0);
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_EQ(m.Add(Sell(QStringLiteral("005"), 1, 1)), 0);
    EXPECT_EQ(m.Line(0).Idd, 1);
}

TEST(OrderLinesModelTest, CellsAndTotalOfBothKinds)
{
    SellOrderLinesModel sell(nullptr, Products);
    sell.Add(Sell(QStringLiteral("001001"), 3, 2.675, 1.2));
    sell.Add(Sell(QStringLiteral("gone"), 0, 9)); // quantity 0 is a line like any other
    ASSERT_EQ(sell.columnCount(), 15);
    EXPECT_EQ(sell.index(0, OrderLineCol::PdtName).data().toString(), QStringLiteral("衬衫"));
    EXPECT_EQ(sell.index(0, OrderLineCol::Unit).data().toString(), QStringLiteral("件"));
    EXPECT_EQ(sell.index(0, OrderLineCol::Price).data().toString(), QStringLiteral("2.68"));
    EXPECT_EQ(sell.index(0, OrderLineCol::Total).data().toString(), QStringLiteral("8.03"));
    EXPECT_DOUBLE_EQ(sell.index(0, OrderLineCol::Total).data(Qt::EditRole).toDouble(), 3 * 2.675);
    EXPECT_EQ(sell.index(0, OrderLineCol::Cost).data().toString(), QStringLiteral("1.2"));
    EXPECT_EQ(sell.index(0, OrderLineCol::Profit).data().toString(), QStringLiteral("1.48"));
    EXPECT_EQ(sell.index(0, OrderLineCol::IsSum).data().toInt(), 0);
    EXPECT_EQ(sell.index(1, OrderLineCol::PdtName).data().toString(), QString());
    EXPECT_EQ(sell.index(1, OrderLineCol::Total).data().toString(), QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(sell.Total(), 3 * 2.675);
    EXPECT_EQ(sell.headerData(0, Qt::Horizontal).toString(), QStringLiteral("序号"));
    EXPECT_FALSE(sell.index(0, 15).isValid());

    BuyOrderLinesModel buy(nullptr, Products);
    BuyOrderItemInfo b;
    b.PdtCode = QStringLiteral("001001");
    b.ItemCount = 4;
    b.ItemPrice = 2.5;
    buy.Add(b);
    EXPECT_EQ(buy.columnCount(), 13);
    EXPECT_EQ(buy.index(0, OrderLineCol::Total).data().toString(), QStringLiteral("10"));
    EXPECT_DOUBLE_EQ(buy.Total(), 10);
}
