// Order lines store their style keys in one form, and orders stored before keys had one
// form keep moving their goods on the rows that hold them.
#include "core/BaseDao.h"
#include "core/DbError.h"
#include "products/PdtStockDao.h"
#include "products/StockKey.h"
#include "sales/OrderDao.h"
#include "sales/OrderTestSupport.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <functional>

namespace {

constexpr double kEps = 1e-9;

// Product T is bound to 颜色 (1: 红色 3, 蓝色 4) and 尺码 (2: XL 7, L 8); its key in the
// one form is "1:3,2:7". Warehouse 1 holds 10 of it at 2.0.
class OrderStockKeyTest : public OrderTest {
protected:
    // Both groups and their values go in before T is bound, and the bindings are inserted group 2
    // first. So the stored form "1:3,2:7" does not come from the order of the PdtStyle rows.
    // SyncMonthCost runs after SetStock because SetStock writes PdtCount directly. The month's
    // cost must start at 10 × 2.0 = 20 for the closing MonthCost == TotalStockValue checks to
    // hold.
    void SetUp() override
    {
        OrderTest::SetUp();
        BaseDao db;
        db.ExecSql(QStringLiteral("INSERT INTO StyleDefine (Id, StyleName) VALUES (1, '颜色'), (2, '尺码')"));
        db.ExecSql(QStringLiteral("INSERT INTO AllStyle (Id, StyleId, ItemName) VALUES "
                                  "(3, 1, '红色'), (4, 1, '蓝色'), (7, 2, 'XL'), (8, 2, 'L')"));
        AddProduct(QStringLiteral("T"));
        db.ExecSql(QStringLiteral("INSERT INTO PdtStyle (PdtCode, StyleId) VALUES ('T', 2), ('T', 1)"));
        SetStock(QStringLiteral("T"), QStringLiteral("1:3,2:7"), 1, 10, 2.0);
        SyncMonthCost();
    }

    // Makes a stand-alone sales line of T: number 1, SpareId -1, priced 10. The count defaults to
    // 2. It is passed an empty orderId when it goes inside an order that SaveSellOrder will
    // number.
    static SellOrderItemInfo SellLine(const QString& orderId, const QString& key, double count = 2)
    {
        SellOrderItemInfo l;
        l.OrderId = orderId;
        l.Idd = 1;
        l.SpareId = -1;
        l.PdtCode = QStringLiteral("T");
        l.PdtStyleString = key;
        l.ItemCount = count;
        l.ItemPrice = 10;
        return l;
    }
    static BuyOrderItemInfo BuyLine(const QString& orderId, const QString& key)
    {
        BuyOrderItemInfo l;
        l.OrderId = orderId;
        l.Idd = 1;
        l.SpareId = -1;
        l.PdtCode = QStringLiteral("T");
        l.PdtStyleString = key;
        l.ItemCount = 2;
        l.ItemPrice = 3;
        return l;
    }
    // Nothing is stored here. OrderPrice and AllIncome are the sum of count × price over the
    // lines. One SellLine of 2 at 10 gives 20, and an empty list gives 0.
    static SellOrderInfo NewSellOrder(const QString& orderId, const QList<SellOrderItemInfo>& lines)
    {
        SellOrderInfo o;
        o.OrderId = orderId;
        o.OrderDate = QDateTime::currentDateTime();
        o.ClientFromType = 1;
        o.WarehouseId = 1;
        o.State = 98;
        o.SellState = 88;
        o.Items = lines;
        for (const SellOrderItemInfo& l : lines)
            o.OrderPrice += l.ItemCount * l.ItemPrice;
        o.AllIncome = o.OrderPrice;
        return o;
    }
    // Unlike NewSellOrder, this leaves OrderPrice at its default instead of summing the lines.
    static BuyOrderInfo NewBuyOrder(const QString& orderId, const QList<BuyOrderItemInfo>& lines)
    {
        BuyOrderInfo o;
        o.OrderId = orderId;
        o.OrderDate = QDateTime::currentDateTime();
        o.SupplierFromType = 1;
        o.WarehouseId = 1;
        o.State = 98;
        o.BuyState = 93;
        o.Items = lines;
        return o;
    }
    // Every row of the order and stock tables, for before/after checks.
    static QStringList Snapshot()
    {
        BaseDao dao;
        QStringList out;
        // ORDER BY 1 sorts each table by its first column. Two snapshots of unchanged tables
        // therefore compare equal row for row.
        for (const char* t : {"SellOrders", "SellOrderItem", "BuyOrders", "BuyOrderItem", "PdtCount", "PdtCost"}) {
            QSqlQuery q = dao.SelectNew(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QString::fromUtf8(t)));
            while (q.next()) {
                QStringList cells;
                for (int i = 0; i < q.record().count(); ++i)
                    cells << q.value(i).toString();
                // Each row is flattened to "Table: v1|v2|…". A key spelling can then be searched
                // for across every table with filter().
                out << QString::fromUtf8(t) + QStringLiteral(": ") + cells.join(QLatin1Char('|'));
            }
        }
        return out;
    }
    // Rows come in Id order, so last() is the row with the highest Id.
    static QStringList StoredKeys(const char* table)
    {
        BaseDao dao;
        QStringList keys;
        QSqlQuery q = dao.SelectNew(QStringLiteral("SELECT PdtStyleString FROM %1 ORDER BY Id").arg(QString::fromUtf8(table)));
        while (q.next())
            keys << q.value(0).toString();
        return keys;
    }
};

// One write of order lines, storing a line of T under a key; `table` is where it lands.
// `prepare` sets up what the write needs (an order to add to, a line to rewrite) and
// returns the write.
using KeyWrite = std::function<void(const QString& key)>;
// `name` labels the SCOPED_TRACE. `table` is emptied before the one valid write. `prepare` is
// called again for every bad key, so each attempt starts from its own fresh setup.
struct LineWrite {
    const char* name;
    const char* table;
    std::function<KeyWrite()> prepare;
};

TEST_F(OrderStockKeyTest, EveryLineWriteTakesTheKeyInItsOneForm)
{
    // Each prepared order gets a new number, XS-K1, XS-K2 and so on. Repeated prepare calls in the
    // loops below therefore never reuse an order number.
    int n = 0;
    const auto number = [&] { return QStringLiteral("XS-K%1").arg(++n); };
    const QList<LineWrite> writes = {
        {"a line added to an order", "SellOrderItem", [&]() -> KeyWrite {
             // Captures by reference are sound here because `number` and `n` outlive every call:
             // each write runs inside the same loop iteration that prepared it.
             return [&](const QString& k) {
                 SellOrderItemInfo l = SellLine(number(), k);
                 OrderDao().AddSellOrderItem(l);
                 // Checks that the record passed in carries the stored spelling afterwards. The
                 // table was emptied before the valid write, so row 0 is this line. For the key
                 // "2:7,1:3" this means l reads back "1:3,2:7".
                 EXPECT_EQ(l.PdtStyleString, StoredKeys("SellOrderItem").value(0)) << "the record has the stored key";
             };
         }},
        {"a purchase line added", "BuyOrderItem", [&]() -> KeyWrite {
             return [&](const QString& k) {
                 BuyOrderItemInfo l = BuyLine(number(), k);
                 OrderDao().AddBuyOrderItem(l);
             };
         }},
        {"a line rewritten with another key", "SellOrderItem", [&]() -> KeyWrite {
             // Stores a line under the other valid key first, so the write rewrites an existing
             // row. The lambda holds its own copy of l, and `mutable` lets it change that copy's
             // key.
             SellOrderItemInfo l = SellLine(number(), QStringLiteral("1:4,2:8"));
             OrderDao().AddSellOrderItem(l);
             return [l](const QString& k) mutable {
                 l.PdtStyleString = k;
                 // The update returns the number of rows changed; one existing line must be hit.
                 EXPECT_EQ(OrderDao().UpdateSellOrderItem(l), 1);
             };
         }},
        {"a purchase line rewritten with another key", "BuyOrderItem", [&]() -> KeyWrite {
             BuyOrderItemInfo l = BuyLine(number(), QStringLiteral("1:4,2:8"));
             OrderDao().AddBuyOrderItem(l);
             return [l](const QString& k) mutable {
                 l.PdtStyleString = k;
                 EXPECT_EQ(OrderDao().UpdateBuyOrderItem(l), 1);
             };
         }},
        {"a new sales order saved and shipped", "SellOrderItem", [&]() -> KeyWrite {
             return [&](const QString& k) {
                 // The second argument of SaveSellOrder is the state the save is asked to reach.
                 // Because the snapshot check covers PdtCount and PdtCost, a refused key must also
                 // leave stock unmoved.
                 SellOrderInfo o = NewSellOrder(number(), {SellLine(QString(), k)});
                 OrderDao().SaveSellOrder(o, 90);
             };
         }},
        {"a new purchase order saved and received", "BuyOrderItem", [&]() -> KeyWrite {
             return [&](const QString& k) {
                 // Numbered from the same counter `n` as the sales orders, but with its own
                 // prefix.
                 BuyOrderInfo o = NewBuyOrder(QStringLiteral("CG-K%1").arg(++n), {BuyLine(QString(), k)});
                 OrderDao().SaveBuyOrder(o, 96);
             };
         }},
        {"a line added to a stored order", "SellOrderItem", [&]() -> KeyWrite {
             // The order is stored with one valid line. The write appends a second line and saves
             // again, so only the added line carries the key under test.
             SellOrderInfo o = NewSellOrder(number(), {SellLine(QString(), QStringLiteral("1:4,2:8"))});
             OrderDao().SaveSellOrder(o, 88);
             return [o](const QString& k) mutable {
                 o.Items << SellLine(o.OrderId, k);
                 OrderDao().SaveSellOrder(o, 88);
             };
         }},
        {"an exchange of delivered goods", "SellOrderItem", [&]() -> KeyWrite {
             // One piece under the valid key is saved and read back, so `opened` holds the stored
             // Ids. Each write copies it, replaces the lines with 3 pieces under the given key,
             // and passes the old and new versions.
             SellOrderInfo o = NewSellOrder(number(), {SellLine(QString(), QStringLiteral("1:3,2:7"), 1)});
             OrderDao().SaveSellOrder(o, 91);
             const SellOrderInfo opened = *OrderDao().GetSellOrder(o.Id);
             return [opened](const QString& k) {
                 SellOrderInfo old = opened;
                 SellOrderInfo edited = opened;
                 edited.Items = {SellLine(opened.OrderId, k, 3)};
                 OrderDao().ChangeDeliveredSellOrder(old, edited);
             };
         }},
        {"a till sale", "SellOrderItem", [&]() -> KeyWrite {
             // The line is stored under the key before the till sale is saved with no lines of its
             // own. A refused key therefore has to be caught when the line is written.
             return [&](const QString& k) {
                 SellOrderItemInfo l = SellLine(number(), k);
                 OrderDao().AddSellOrderItem(l);
                 SellOrderInfo sale = NewSellOrder(l.OrderId, {});
                 sale.SellState = 91;
                 sale.ClientFromType = 4;
                 OrderDao().SavePosSale(sale);
             };
         }},
    };
    // Each pair is a key T cannot hold and a text the StockError message must contain. The keys
    // cover an unknown value, a missing group, an unbound group, a repeated group, a blank, a
    // leading comma, a leading zero and a "%".
    const QList<std::pair<const char*, const char*>> bad = {
        {"1:3,2:999", "规格值999不存在"}, {"1:3", "没有选定规格"},       {"1:3,2:7,9:1", "规格组编号9不存在"},
        {"1:3,1:4,2:7", "重复"},        {"1:3 ,2:7", "空格"},            {",1:3,2:7", "逗号"},
        {"1:3,2:07", "前导0"},          {"1:3,2:%", "没有选全"},
    };
    // For each write and each bad key, the prepare step runs first. The snapshot is therefore
    // taken after its own rows, and only the refused write itself must change nothing.
    for (const LineWrite& w : writes) {
        SCOPED_TRACE(w.name);
        for (const auto& [key, says] : bad) {
            SCOPED_TRACE(key);
            const KeyWrite write = w.prepare();
            const QStringList before = Snapshot();
            try {
                write(QString::fromUtf8(key));
                // Reached only when the write returned without throwing.
                ADD_FAILURE() << "accepted";
            } catch (const StockError& e) {
                EXPECT_TRUE(e.Message().contains(QString::fromUtf8(says))) << e.Message().toStdString();
                // The message must also name the product in quotes.
                EXPECT_TRUE(e.Message().contains(QStringLiteral("\"T\""))) << e.Message().toStdString();
            }
            EXPECT_EQ(Snapshot(), before);
        }
        // Emptying the table leaves only the rows written from here on, that is, the prepare
        // step's rows and the valid write.
        BaseDao().ExecSql(QStringLiteral("DELETE FROM %1").arg(QString::fromUtf8(w.table)));
        // The valid key with its pairs reversed. It must be stored as "1:3,2:7".
        w.prepare()(QStringLiteral("2:7,1:3"));
        const QStringList keys = StoredKeys(w.table);
        ASSERT_FALSE(keys.isEmpty());
        EXPECT_EQ(keys.last(), QStringLiteral("1:3,2:7")) << "another order of the pairs is stored in the one form";
        EXPECT_EQ(Snapshot().filter(QStringLiteral("2:7,1:3")), QStringList());
    }
    // Goods moved by all of this never left their one row.
    EXPECT_EQ(BaseDao().Scalar(QStringLiteral("SELECT COUNT(*) FROM PdtCount WHERE PdtStyleString NOT IN ('1:3,2:7', '1:4,2:8')")).toInt(), 0);
    // Every movement in this test must have changed the month's cost by exactly the stock value it
    // moved.
    EXPECT_NEAR(MonthCost(), TotalStockValue(), 1e-9);
}

// An order stored before keys had one form: its lines name T's goods with the pairs
// reversed and, on a second line, as they were keyed before 尺码 was bound; the second
// key's stock sits in a row of its own. The order is checked, shipped, saved again and
// closed on the rows that hold its goods, and keeps its lines as they are stored.
TEST_F(OrderStockKeyTest, OrdersStoredBeforeKeepMovingTheirGoods)
{
    // A second stock row for T under "1:4", 5 at 1.0. After the sync the month's cost is 20 + 5 =
    // 25.
    SetStock(QStringLiteral("T"), QStringLiteral("1:4"), 1, 5, 1.0);
    SyncMonthCost();
    // The lines are first stored under valid keys through MakeSellOrder. The UPDATE then respells
    // them in place, bypassing every key check, and the order is read back with those spellings.
    SellOrderInfo o = MakeSellOrder(QStringLiteral("XS-OLD"), 1, 88, {{"T", 2, 10, "1:3,2:7"}, {"T", 1, 10, "1:4,2:8"}});
    BaseDao db;
    db.ExecSql(QStringLiteral("UPDATE SellOrderItem SET PdtStyleString = CASE Idd WHEN 1 THEN '2:7,1:3' ELSE '1:4' END "
                              "WHERE OrderId = 'XS-OLD'"));
    o = *OrderDao().GetSellOrder(o.Id);
    OrderDao dao;
    // Shipping takes 2 from "1:3,2:7" (10 → 8) and 1 from "1:4" (5 → 4). That gives a cost of 2 ×
    // 2.0 + 1 × 1.0 = 5.
    EXPECT_TRUE(dao.CheckSellOrderStock(o));
    ASSERT_TRUE(dao.SetSellState90(o));
    EXPECT_NEAR(GetStock("T", "1:3,2:7", 1).count, 8, kEps);
    EXPECT_NEAR(GetStock("T", "1:4", 1).count, 4, kEps);
    EXPECT_NEAR(o.OrderCost, 2 * 2.0 + 1 * 1.0, kEps);

    // Saved again with its remark changed: the stored lines keep their keys.
    SellOrderInfo edited = *dao.GetSellOrder(o.Id);
    edited.Rem = QStringLiteral("改备注");
    ASSERT_TRUE(dao.SaveSellOrder(edited, 90));
    EXPECT_EQ(StoredKeys("SellOrderItem"), (QStringList{QStringLiteral("2:7,1:3"), QStringLiteral("1:4")}));
    EXPECT_NEAR(GetStock("T", "1:3,2:7", 1).count, 8, kEps);
    // A new line under a key that names no goods is still refused.
    edited = *dao.GetSellOrder(o.Id);
    SellOrderItemInfo extra = SellLine(o.OrderId, QStringLiteral("1:3,2:999"));
    edited.Items << extra;
    // The unknown value 999 is refused even though the order's older lines are accepted as stored.
    EXPECT_THROW(dao.SaveSellOrder(edited, 90), StyleKeyError);

    // Closing returns the goods to the rows they left: 8 → 10 and 4 → 5.
    ASSERT_TRUE(dao.SetSellState92(o));
    EXPECT_NEAR(GetStock("T", "1:3,2:7", 1).count, 10, kEps);
    EXPECT_NEAR(GetStock("T", "1:4", 1).count, 5, kEps);
    EXPECT_EQ(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM PdtCount")).toInt(), 2) << "no row for another spelling";
    EXPECT_NEAR(MonthCost(), TotalStockValue(), 1e-9);
}

} // namespace
