#include "StockFixture.h"

#include "products/PdtStyleDao.h"
#include "products/StockKey.h"

namespace {

// Product T1 is bound to 颜色 (group 2: 红色 201, 蓝色 202) and 尺码 (group 3: S 301,
// M 302); 材质 (group 4: 棉 401) exists but T1 is not bound to it. A1 has no groups.
class StockKeyTest : public StockTest {
protected:
    void SetUp() override
    {
        StockTest::SetUp();
        BaseDao db;
        db.ExecSql(QStringLiteral("INSERT INTO StyleDefine (Id, StyleName) VALUES (2, '颜色'), (3, '尺码'), (4, '材质')"));
        db.ExecSql(QStringLiteral("INSERT INTO AllStyle (Id, StyleId, ItemName) VALUES "
                                  "(201, 2, '红色'), (202, 2, '蓝色'), (301, 3, 'S'), (302, 3, 'M'), (401, 4, '棉')"));
        AddProduct(QStringLiteral("T1"), QStringLiteral("T恤"));
        // Bound in the other order on purpose: the group list's order is the groups' Id order.
        db.ExecSql(QStringLiteral("INSERT INTO PdtStyle (PdtCode, StyleId) VALUES ('T1', 3), ('T1', 2)"));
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
        {"the one form", "T1", "2:201,3:301", "2:201,3:301", {}, nullptr, nullptr},
        {"another order of the same pairs", "T1", "3:302,2:202", "2:202,3:302", {}, nullptr, nullptr},
        {"product code in another case", "t1", "3:301,2:201", "2:201,3:301", {}, nullptr, nullptr},
        {"no groups, empty key", "A1", "", "", {}, nullptr, nullptr},
        {"a key on a product without groups", "A1", "2:201", nullptr, Fault::NoStyles, "没有规格", nullptr},
        {"no key for a product with groups", "T1", "", nullptr, Fault::MissingGroup, "没有选定规格", "颜色"},
        {"a group left out", "T1", "2:201", nullptr, Fault::MissingGroup, "没有选定规格", "尺码"},
        {"a value that does not exist", "T1", "2:201,3:999", nullptr, Fault::UnknownValue, "规格值999不存在", "尺码"},
        {"a value of another group", "T1", "2:201,3:202", nullptr, Fault::ForeignValue, "不属于规格组", "尺码"},
        {"two values of one group", "T1", "2:201,2:202,3:301", nullptr, Fault::RepeatedGroup, "重复", "颜色"},
        {"the same pair twice", "T1", "2:201,3:301,2:201", nullptr, Fault::RepeatedGroup, "重复", "颜色"},
        {"a group the product is not bound to", "T1", "2:201,3:301,4:401", nullptr, Fault::GroupNotBound, "未绑定规格组", "材质"},
        {"a group that does not exist", "T1", "2:201,3:301,9:1", nullptr, Fault::UnknownGroup, "规格组编号9不存在", nullptr},
        {"a space after the comma", "T1", "2:201, 3:301", nullptr, Fault::Blank, "空格", nullptr},
        {"a leading space", "T1", " 2:201,3:301", nullptr, Fault::Blank, "空格", nullptr},
        {"a trailing comma", "T1", "2:201,3:301,", nullptr, Fault::StrayComma, "逗号", nullptr},
        {"a leading comma", "T1", ",2:201,3:301", nullptr, Fault::StrayComma, "逗号", nullptr},
        {"a doubled comma", "T1", "2:201,,3:301", nullptr, Fault::StrayComma, "逗号", nullptr},
        {"a value with a leading zero", "T1", "2:0201,3:301", nullptr, Fault::LeadingZero, "前导0", nullptr},
        {"a group with a leading zero", "T1", "2:201,03:301", nullptr, Fault::LeadingZero, "前导0", nullptr},
        {"a value left open", "T1", "2:%,3:301", nullptr, Fault::OpenValue, "没有选全", nullptr},
        {"a value left open as -1", "T1", "2:-1,3:301", nullptr, Fault::OpenValue, "没有选全", nullptr},
        {"'_' of a pattern", "T1", "2:201,3:30_", nullptr, Fault::OpenValue, "没有选全", nullptr},
        {"names instead of numbers", "T1", "颜色:红色,尺码:S", nullptr, Fault::NotPair, "不是\"规格组编号:规格编号\"", nullptr},
        {"a piece without its colon", "T1", "2:201,3", nullptr, Fault::NotPair, "不是", nullptr},
        {"a piece with two colons", "T1", "2:201:1,3:301", nullptr, Fault::NotPair, "不是", nullptr},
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
    EXPECT_EQ(styles.NormalizeStockKey(QStringLiteral("T1"), QStringLiteral("3:301,2:202")), QStringLiteral("2:202,3:301"));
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
    EXPECT_TRUE(StockKeyForm::SameGoods(QStringLiteral("3:301,2:201"), QStringLiteral("2:201,3:301")));
    EXPECT_TRUE(StockKeyForm::SameGoods(QStringLiteral("2:%"), QStringLiteral("2:%")));
    EXPECT_FALSE(StockKeyForm::SameGoods(QStringLiteral("2:201"), QStringLiteral("2:202")));
    EXPECT_FALSE(StockKeyForm::SameGoods(QStringLiteral("2:201,2:202"), QStringLiteral("2:202,2:201")));
}

} // namespace
