#include "StockFixture.h"

#include "core/DBMgr.h"
#include "core/Transaction.h"
#include "products/PdtStyleDao.h"
#include "products/StockKey.h"

#include <functional>

namespace {

// Product T1 is bound to 颜色 (group 1: 红色 3, 蓝色 4, 绿色 5) and 尺码 (group 2: XL 7,
// L 8); 材质 (group 4: 棉 41) exists but T1 is not bound to it. A1 and B2 of the fixture
// are bound to 颜色 and 尺码 too; D3 has no groups.
class StockKeyTest : public StockTest {
protected:
    void SetUp() override
    {
        StockTest::SetUp();
        BaseDao db;
        db.ExecSql(QStringLiteral("INSERT INTO StyleDefine (Id, StyleName) VALUES (4, '材质')"));
        db.ExecSql(QStringLiteral("INSERT INTO AllStyle (Id, StyleId, ItemName) VALUES (41, 4, '棉')"));
        AddProduct(QStringLiteral("T1"), QStringLiteral("T恤"));
        AddProduct(QStringLiteral("D3"), QStringLiteral("帽子"));
        // Bound in the other order on purpose: the group list's order is the groups' Id order.
        BindStyles(QStringLiteral("T1"), {2, 1});
    }
};

using Fault = StyleKeyError::Fault;

struct KeyCase {
    const char* name;
    const char* code;
    const char* given;
    const char* oneForm;  // the key as it is stored, or nullptr when refused
    Fault fault;          // when refused
    const char* says;     // part of the message, when refused
    const char* group;    // the group the refusal names, or nullptr
};

TEST_F(StockKeyTest, KeysAreBroughtToTheirOneFormOrRefusedNamingWhatIsWrong)
{
    const QList<KeyCase> cases = {
        {"the one form", "T1", "1:3,2:7", "1:3,2:7", {}, nullptr, nullptr},
        {"another order of the same pairs", "T1", "2:8,1:4", "1:4,2:8", {}, nullptr, nullptr},
        {"product code in another case", "t1", "2:7,1:3", "1:3,2:7", {}, nullptr, nullptr},
        {"no groups, empty key", "D3", "", "", {}, nullptr, nullptr},
        {"a key on a product without groups", "D3", "1:3", nullptr, Fault::NoStyles, "没有规格", nullptr},
        {"no key for a product with groups", "T1", "", nullptr, Fault::MissingGroup, "没有选定规格", "颜色"},
        {"a group left out", "T1", "1:3", nullptr, Fault::MissingGroup, "没有选定规格", "尺码"},
        {"a value that does not exist", "T1", "1:3,2:999", nullptr, Fault::UnknownValue, "规格值999不存在", "尺码"},
        {"a value of another group", "T1", "1:3,2:4", nullptr, Fault::ForeignValue, "不属于规格组", "尺码"},
        {"two values of one group", "T1", "1:3,1:4,2:7", nullptr, Fault::RepeatedGroup, "重复", "颜色"},
        {"the same pair twice", "T1", "1:3,2:7,1:3", nullptr, Fault::RepeatedGroup, "重复", "颜色"},
        {"a group the product is not bound to", "T1", "1:3,2:7,4:41", nullptr, Fault::GroupNotBound, "未绑定规格组", "材质"},
        {"a group that does not exist", "T1", "1:3,2:7,9:1", nullptr, Fault::UnknownGroup, "规格组编号9不存在", nullptr},
        {"a space after the comma", "T1", "1:3, 2:7", nullptr, Fault::Blank, "空格", nullptr},
        {"a leading space", "T1", " 1:3,2:7", nullptr, Fault::Blank, "空格", nullptr},
        {"a trailing comma", "T1", "1:3,2:7,", nullptr, Fault::StrayComma, "逗号", nullptr},
        {"a leading comma", "T1", ",1:3,2:7", nullptr, Fault::StrayComma, "逗号", nullptr},
        {"a doubled comma", "T1", "1:3,,2:7", nullptr, Fault::StrayComma, "逗号", nullptr},
        {"a value with a leading zero", "T1", "1:03,2:7", nullptr, Fault::LeadingZero, "前导0", nullptr},
        {"a group with a leading zero", "T1", "1:3,02:7", nullptr, Fault::LeadingZero, "前导0", nullptr},
        {"a value left open", "T1", "1:%,2:7", nullptr, Fault::OpenValue, "没有选全", nullptr},
        {"a value left open as -1", "T1", "1:-1,2:7", nullptr, Fault::OpenValue, "没有选全", nullptr},
        {"'_' of a pattern", "T1", "1:3,2:_", nullptr, Fault::OpenValue, "没有选全", nullptr},
        {"names instead of numbers", "T1", "颜色:红色,尺码:XL", nullptr, Fault::NotPair, "不是\"规格组编号:规格编号\"", nullptr},
        {"a piece without its colon", "T1", "1:3,2", nullptr, Fault::NotPair, "不是", nullptr},
        {"a piece with two colons", "T1", "1:3:1,2:7", nullptr, Fault::NotPair, "不是", nullptr},
    };
    StockKeyForm form;
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString code = QString::fromUtf8(c.code);
        const QString given = QString::fromUtf8(c.given);
        try {
            const QString key = form.Normalize(code, given);
            if (!c.oneForm)
                ADD_FAILURE() << "accepted as " << key.toStdString();
            else
                EXPECT_EQ(key, QString::fromUtf8(c.oneForm));
        } catch (const StyleKeyError& e) {
            if (c.oneForm) {
                ADD_FAILURE() << "refused: " << e.Message().toStdString();
                continue;
            }
            EXPECT_EQ(e.What(), c.fault) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.says))) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(code)) << "names the product: " << e.Message().toStdString();
            if (c.group) {
                EXPECT_EQ(e.GroupName(), QString::fromUtf8(c.group));
                EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.group))) << e.Message().toStdString();
            }
        }
    }
    // The data layer's single call gives the same, and codes that name no product are
    // refused as the stock bookings refuse them.
    PdtStyleDao styles;
    EXPECT_EQ(styles.NormalizeStockKey(QStringLiteral("T1"), QStringLiteral("2:7,1:4")), QStringLiteral("1:4,2:7"));
    for (const auto& [code, says] : {std::pair{"ZZ9", "不存在"}, {"C0", "类别"}, {"", "不能为空"}}) {
        try {
            styles.NormalizeStockKey(QString::fromUtf8(code), QString());
            ADD_FAILURE() << code << " accepted";
        } catch (const StyleKeyError&) {
            ADD_FAILURE() << code << " refused as a key";
        } catch (const StockError& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(says))) << e.Message().toStdString();
        }
    }
}

// Stored keys are read leniently, so that rows written before keys had one form are
// found by the goods they name.
TEST(StockKeyGoods, StoredKeysNameTheirPairsWhateverTheSpelling)
{
    const struct {
        const char* stored;
        const char* goods; // nullptr: names no definite goods
    } cases[] = {
        {"2:201,3:301", "2:201,3:301"},
        {"3:301,2:201", "2:201,3:301"},
        {" 3:301 , 2:0201,", "2:201,3:301"},
        {",,2:201", "2:201"},
        {"", ""},
        {" ", ""},
        {"2:%", nullptr},
        {"2:201,2:202", nullptr},
        {"2:201,x", nullptr},
        {"2:201:3", nullptr},
        {"2:99999999999999999999", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        const std::optional<QString> goods = StockKeyForm::GoodsKey(QString::fromUtf8(c.stored));
        if (!c.goods)
            EXPECT_FALSE(goods.has_value()) << goods.value_or(QString()).toStdString();
        else
            EXPECT_EQ(goods.value_or(QStringLiteral("<none>")), QString::fromUtf8(c.goods));
    }
    // The one-pass check of the spelling agrees with the reading.
    for (const char* k : {"", "1:3", "1:3,2:7", "10:0,11:12", "2:7,1:3", "1:3,1:4", "1:03", "01:3", "1:3,", ",1:3", "1:3 ",
                          "1:", ":3", "1", "1:3:4", "a:b", "1:3,,2:7", "123456789012345678:1"}) {
        SCOPED_TRACE(k);
        const QString key = QString::fromUtf8(k);
        EXPECT_EQ(StockKeyForm::InGoodsSpelling(key), StockKeyForm::GoodsKey(key) == std::optional<QString>(key));
    }
    EXPECT_TRUE(StockKeyForm::SameGoods(QStringLiteral("3:301,2:201"), QStringLiteral("2:201,3:301")));
    EXPECT_TRUE(StockKeyForm::SameGoods(QStringLiteral("2:%"), QStringLiteral("2:%")));
    EXPECT_FALSE(StockKeyForm::SameGoods(QStringLiteral("2:201"), QStringLiteral("2:202")));
    EXPECT_FALSE(StockKeyForm::SameGoods(QStringLiteral("2:201,2:202"), QStringLiteral("2:202,2:201")));
}

// ---- every stock write takes its key in one form -------------------------------------

// One stock write booking goods of product `code` under `key` in `warehouse` (-1: the
// single entries), and what it does to goods that held 10.
struct StockWrite {
    const char* name;
    int warehouse;
    std::function<void(PdtStockDao&, const QString& code, const QString& key)> book;
    double countAfter;  // the goods' count afterwards, from 10
    const char* record; // the record table whose new row names the key, or nullptr
};

QList<StockWrite> StockWrites()
{
    const QDate today = QDate::currentDate();
    const QString name = QStringLiteral("红色/XL");
    // A move of an order's goods adds its value change to the month, as the orders do.
    const auto month = [](PdtStockDao& d, double v) { d.AddMonthCostByDate(v, QDateTime::currentDateTime()); };
    const auto order = [=](OrderGoodsMove kind) {
        return [=](PdtStockDao& d, const QString& c, const QString& k) {
            QList<OrderGoodsLine> lines{{c, k, name, 1, 2.0}, {c, k, name, 1, 2.0}};
            Transaction tx;
            month(d, d.MoveOrderGoods(kind, lines, 1, 0.5));
            tx.Commit();
        };
    };
    return {
        // The month follows by itself, rows of other spellings folded in included.
        {"stock row set", 1, [=](PdtStockDao& d, const QString& c, const QString& k) { d.SetWarehousePdtCount(c, k, 5, 2.0, 1); }, 5, nullptr},
        {"sales line out", 1, [=](PdtStockDao& d, const QString& c, const QString& k) { TestSellLine l{c, k, name, 6.0, 2}; month(d, d.SellItemOut(l, 1)); }, 8, nullptr},
        {"sales line back", 1, [=](PdtStockDao& d, const QString& c, const QString& k) { TestSellLine l{c, k, name, 6.0, 2, 0, 2.0}; month(d, d.SellReturnItemIn(l, 1)); }, 12, nullptr},
        {"purchase line in", 1, [=](PdtStockDao& d, const QString& c, const QString& k) { TestBuyLine l{c, k, name, 2.0, 2}; month(d, d.BuyItemIn(l, 1, 0.5)); }, 12, nullptr},
        {"purchase line back out", 1, [=](PdtStockDao& d, const QString& c, const QString& k) { TestBuyLine l{c, k, name, 2.0, 2}; month(d, d.BuyReturnItemOut(l, 1, 0.5)); }, 8, nullptr},
        {"order goods out", 1, order(OrderGoodsMove::SellOut), 8, nullptr},
        {"order goods back", 1, order(OrderGoodsMove::SellReturn), 12, nullptr},
        {"order goods in", 1, order(OrderGoodsMove::BuyIn), 12, nullptr},
        {"order goods back out", 1, order(OrderGoodsMove::BuyReturn), 8, nullptr},
        {"loss", 1, [=](PdtStockDao& d, const QString& c, const QString& k) { d.PdtLoss(c, k, 1, 2, today, 1, QString()); }, 8, "PdtLoss"},
        {"transfer-in", 1, [=](PdtStockDao& d, const QString& c, const QString& k) { d.PdtChange(c, k, name, 1, 2, 2.0, today, 1, QString()); }, 12, "PdtChange"},
        {"transfer-out", 1, [=](PdtStockDao& d, const QString& c, const QString& k) { d.PdtChange(c, k, QString(), 1, -2, 0, today, 1, QString()); }, 8, "PdtChange"},
        {"single purchase", -1, [=](PdtStockDao& d, const QString& c, const QString& k) { d.PdtBuyIn(c, k, 2, 2.0, 0, 4.0, name, 7, 1, today, QString()); }, 12, "PdtIncRecord"},
        {"single return to supplier", -1, [=](PdtStockDao& d, const QString& c, const QString& k) { d.PdtBuyReturn(c, k, 2, 2.0, 0, 4.0, 7, 1, today, QString()); }, 8, "SupplierPdtReturn"},
        {"single sale", -1, [=](PdtStockDao& d, const QString& c, const QString& k) { d.PdtSellOut(c, k, 2, 6.0, 0, 12.0, name, 1, today, 1, 5, QString()); }, 8, "PdtDecRecord"},
        {"single return from client", -1, [=](PdtStockDao& d, const QString& c, const QString& k) { d.PdtSellReturn(c, k, 2, 6.0, 0, 12.0, 1, today, 1, 5, QString()); }, 12, "ClientPdtReturn"},
    };
}

struct BadKey {
    const char* code;
    const char* key;
    const char* says;
};

const BadKey kBadKeys[] = {
    {"T1", "1:3,2:999", "规格值999不存在"},
    {"T1", "1:3,2:4", "不属于规格组"},
    {"T1", "1:3", "没有选定规格"},
    {"T1", "", "没有选定规格"},
    {"T1", "1:3,2:7,4:41", "未绑定规格组\"材质\""},
    {"T1", "1:3,1:4,2:7", "重复"},
    {"T1", "1:3, 2:7", "空格"},
    {"T1", "1:3,2:7,", "逗号"},
    {"T1", "1:03,2:7", "前导0"},
    {"T1", "1:%,2:7", "没有选全"},
    {"D3", "1:3", "没有规格"},
};

// Keys that name no goods, or goods in another form, are refused by every write with the
// reason, and nothing is written; another order of the pairs is stored in the one form.
TEST_F(StockKeyTest, EveryStockWriteTakesTheKeyInItsOneForm)
{
    PdtStockDao dao;
    const QStringList before = Snapshot();
    for (const StockWrite& w : StockWrites()) {
        for (const BadKey& b : kBadKeys) {
            SCOPED_TRACE(testing::Message() << w.name << " with " << b.code << " \"" << b.key << "\"");
            try {
                w.book(dao, QString::fromUtf8(b.code), QString::fromUtf8(b.key));
                ADD_FAILURE() << "accepted";
            } catch (const StockError& e) {
                EXPECT_TRUE(e.Message().contains(QString::fromUtf8(b.says))) << e.Message().toStdString();
            }
            EXPECT_EQ(Snapshot(), before);
            EXPECT_EQ(GetDBMgr()->TransactionDepth(), 0);
        }
    }
    // The stock list's edit of a row onto such a key, too.
    dao.SetWarehousePdtCount(QStringLiteral("T1"), QStringLiteral("1:4,2:8"), 3, 1.0, 3);
    const qint64 id = dao.GetPdtCountRow(QStringLiteral("T1"), QStringLiteral("1:4,2:8"), 3)->Id;
    const QStringList withRow = Snapshot();
    for (const BadKey& b : kBadKeys) {
        SCOPED_TRACE(testing::Message() << "stock-list edit to " << b.code << " \"" << b.key << "\"");
        EXPECT_THROW(dao.UpdatePdtCount(id, QString::fromUtf8(b.code), QString::fromUtf8(b.key), QString(), 3, 1.0),
                     StockError);
        EXPECT_EQ(Snapshot(), withRow);
    }

    // Booked twice, once in each order of the pairs: one row of the goods, in the one form.
    for (const StockWrite& w : StockWrites()) {
        SCOPED_TRACE(w.name);
        BaseDao().ExecSql(QStringLiteral("DELETE FROM PdtCount WHERE PdtCode = 'T1'"));
        w.book(dao, QStringLiteral("T1"), QStringLiteral("2:7,1:3"));
        w.book(dao, QStringLiteral("T1"), QStringLiteral("1:3,2:7"));
        EXPECT_EQ(Value(QStringLiteral("SELECT group_concat(PdtStyleString, '|') FROM PdtCount WHERE PdtCode = 'T1' "
                                       "AND WarehouseId = ?"),
                        {w.warehouse})
                      .toString(),
                  QStringLiteral("1:3,2:7"));
        if (w.record)
            EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE PdtCode = 'T1' AND PdtStyleString <> '1:3,2:7'")
                                .arg(QString::fromUtf8(w.record)))
                          .toInt(),
                      0);
    }
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM PdtStyleStringMap WHERE PdtStyleString = '2:7,1:3'")).toInt(), 0);
}

// Rows stored before keys had one form stay usable: a write finds the goods under any
// spelling of their pairs, folds rows of the same goods into one (counts added, value
// kept), gives it the one form and keeps its display name; the month's value follows.
TEST_F(StockKeyTest, RowsStoredInAnotherFormStayUsable)
{
    for (const StockWrite& w : StockWrites()) {
        SCOPED_TRACE(w.name);
        BaseDao db;
        db.ExecSql(QStringLiteral("DELETE FROM PdtCount"));
        // The split the old writes left: 4 at 2.0 under the pairs reversed, 6 at 3.0 with
        // blanks and a leading zero; and the name known under the reversed key.
        const qint64 first = db.InsertRecord(QStringLiteral("PdtCount"),
                                             {QStringLiteral("PdtCode"), QStringLiteral("PdtStyleString"),
                                              QStringLiteral("WarehouseId"), QStringLiteral("PdtCount"), QStringLiteral("PdtPrice")},
                                             {QStringLiteral("T1"), QStringLiteral("2:7,1:3"), w.warehouse, 4, 2.0});
        db.InsertRecord(QStringLiteral("PdtCount"),
                        {QStringLiteral("PdtCode"), QStringLiteral("PdtStyleString"), QStringLiteral("WarehouseId"),
                         QStringLiteral("PdtCount"), QStringLiteral("PdtPrice")},
                        {QStringLiteral("T1"), QStringLiteral(" 1:3 ,2:07"), w.warehouse, 6, 3.0});
        db.ExecSql(QStringLiteral("DELETE FROM PdtStyleStringMap"));
        db.ExecSql(QStringLiteral("INSERT INTO PdtStyleStringMap VALUES ('2:7,1:3', '旧名')"));
        PdtStockDao dao;
        const QDate today = Today();
        dao.RecomputeMonthCost(today.year(), today.month());

        // Read as one before anything is written, under either spelling.
        double count = 0, cost = 0;
        ASSERT_TRUE(dao.GetPdtCountAndCost(QStringLiteral("T1"), QStringLiteral("1:3,2:7"), w.warehouse, count, cost));
        EXPECT_DOUBLE_EQ(count, 10);
        EXPECT_DOUBLE_EQ(cost, 2.6);
        EXPECT_EQ(dao.GetPdtCountRow(QStringLiteral("T1"), QStringLiteral(" 1:3,2:7"), w.warehouse)->Id, first);

        // An old line's spelling books on them.
        w.book(dao, QStringLiteral("T1"), QStringLiteral("2:7,1:3"));
        EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM PdtCount WHERE WarehouseId = ?"), {w.warehouse}).toInt(), 1)
            << "the goods are in one row";
        const std::optional<PdtCountInfo> row = dao.GetPdtCountById(first);
        ASSERT_TRUE(row.has_value()) << "the first row holds them";
        EXPECT_EQ(row->PdtStyleString, QStringLiteral("1:3,2:7"));
        EXPECT_NEAR(row->PdtCount, w.countAfter, 1e-9);
        EXPECT_NEAR(MonthCost(), dao.GetTotalStockValue(), 1e-9);
        EXPECT_EQ(Value(QStringLiteral("SELECT PdtStyleStringName FROM PdtStyleStringMap WHERE PdtStyleString = '1:3,2:7'"))
                      .toString()
                      .isEmpty(),
                  false);
        if (w.record)
            EXPECT_EQ(Value(QStringLiteral("SELECT PdtStyleString FROM %1 ORDER BY Id DESC LIMIT 1").arg(QString::fromUtf8(w.record)))
                          .toString(),
                      QStringLiteral("1:3,2:7"));
    }

    // The stock list edits each row of such a split under its own key, but does not give
    // one of them the key of the goods the other holds.
    BaseDao db;
    db.ExecSql(QStringLiteral("DELETE FROM PdtCount"));
    db.ExecSql(QStringLiteral("INSERT INTO PdtCount (Id, PdtCode, PdtStyleString, WarehouseId, PdtCount, PdtPrice) "
                              "VALUES (901, 'T1', '2:7,1:3', 1, 4, 2.0), (902, 'T1', '1:3,2:7', 1, 6, 3.0)"));
    PdtStockDao dao;
    dao.UpdatePdtCount(901, QStringLiteral("T1"), QStringLiteral("2:7,1:3"), QString(), 5, 2.0);
    dao.UpdatePdtCount(902, QStringLiteral("T1"), QStringLiteral("1:3,2:7"), QString(), 7, 3.0);
    EXPECT_DOUBLE_EQ(dao.GetPdtCountById(901)->PdtCount, 5);
    EXPECT_DOUBLE_EQ(dao.GetPdtCountById(902)->PdtCount, 7);
    EXPECT_THROW(dao.UpdatePdtCount(901, QStringLiteral("T1"), QStringLiteral("1:3,2:7"), QString(), 5, 2.0), StockError);
    EXPECT_THROW(dao.UpdatePdtCount(902, QStringLiteral("T1"), QStringLiteral("2:7,1:3"), QString(), 5, 2.0), StockError);
    EXPECT_EQ(dao.GetPdtCountById(901)->PdtStyleString, QStringLiteral("2:7,1:3"));
}

// Goods whose key no longer has a one form (the product's groups changed since) or never
// had one (a value deleted, a group unbound) still move on the rows that hold them, under
// their stored key; they are not put into a warehouse that holds none of them.
TEST_F(StockKeyTest, RowsWithoutAOneFormStillMove)
{
    BaseDao db;
    const QList<std::pair<const char*, const char*>> rows = {
        {"1:3", "stored before 尺码 was bound"},
        {"1:3,2:999", "a value deleted since"},
        {"1:3,2:7,4:41", "a group unbound since"},
    };
    PdtStockDao dao;
    const QDate today = Today();
    for (const auto& [key, why] : rows) {
        SCOPED_TRACE(why);
        const QString k = QString::fromUtf8(key);
        db.InsertRecord(QStringLiteral("PdtCount"),
                        {QStringLiteral("PdtCode"), QStringLiteral("PdtStyleString"), QStringLiteral("WarehouseId"),
                         QStringLiteral("PdtCount"), QStringLiteral("PdtPrice")},
                        {QStringLiteral("T1"), k, 1, 10, 2.0});
        TestSellLine line{QStringLiteral("T1"), k, QString(), 6.0, 3};
        dao.SellItemOut(line, 1);
        dao.PdtLoss(QStringLiteral("T1"), k, 1, 1, today, 1, QString());
        TestSellLine back{QStringLiteral("T1"), k, QString(), 6.0, 3, 0, 2.0};
        dao.SellReturnItemIn(back, 1);
        const std::optional<PdtCountInfo> r = dao.GetPdtCountRow(QStringLiteral("T1"), k, 1);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->PdtStyleString, k);
        EXPECT_DOUBLE_EQ(r->PdtCount, 9);
        EXPECT_THROW(dao.PdtTransfer(QStringLiteral("T1"), k, 1, 2, 1, today, 1, QString()), StyleKeyError);
        EXPECT_FALSE(dao.GetPdtCountRow(QStringLiteral("T1"), k, 2).has_value());
    }
    // An allocation of goods stored under another spelling puts them into the other
    // warehouse in the one form.
    db.InsertRecord(QStringLiteral("PdtCount"),
                    {QStringLiteral("PdtCode"), QStringLiteral("PdtStyleString"), QStringLiteral("WarehouseId"),
                     QStringLiteral("PdtCount"), QStringLiteral("PdtPrice")},
                    {QStringLiteral("T1"), QStringLiteral("2:8,1:4"), 1, 10, 2.0});
    dao.PdtTransfer(QStringLiteral("T1"), QStringLiteral("2:8,1:4"), 1, 2, 4, today, 1, QString());
    EXPECT_DOUBLE_EQ(dao.GetPdtCountRow(QStringLiteral("T1"), QStringLiteral("1:4,2:8"), 2)->PdtCount, 4);
    EXPECT_DOUBLE_EQ(dao.GetPdtCountRow(QStringLiteral("T1"), QStringLiteral("1:4,2:8"), 1)->PdtCount, 6);
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM PdtCount WHERE PdtStyleString = '2:8,1:4'")).toInt(), 0);
    EXPECT_EQ(Value(QStringLiteral("SELECT PdtStyleString FROM PdtTransfer")).toString(), QStringLiteral("1:4,2:8"));
}

} // namespace
