/*
 * Exercises the four stock-entry windows that share StockEntryFrm: transfer-in, transfer-out, loss
 * and transfer between warehouses. Each test prepares a window with product 10001 selected and a
 * count, plus a cost when given, then calls SaveEntry. It then checks the message shown, the Saved
 * flag and the rows in PdtChange, PdtLoss, PdtCount and PdtTransfer. The fixture adds warehouse 2
 * to TreeWindowTest's data and logs in with every right; Login(false) withdraws right 32, which
 * hides the cost box. Prepare calls FormShow before typing, because showing a window again clears
 * what was typed.
 */
#include "core/CommonInfo.h"
#include "core/DBMgr.h"
#include "core/ui/kit/ComboFill.h"
#include "core/ui/kit/QryFrm.h"
#include "products/PdtStockDao.h"
#include "products/ui/PdtExportFrm.h"
#include "products/ui/PdtImportFrm.h"
#include "products/ui/PdtLossFrm.h"
#include "products/ui/PdtTransferFrm.h"
#include "products/ui/PdtTreeFrm.h"
#include "products/ui/TreeWindowTest.h"
#include "support/LockHolder.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <functional>
#include <memory>

namespace {

// The small tree of TreeWindowTest; warehouses 1 and 2.
class StockEntryFrmTest : public TreeWindowTest {
protected:
    void SetUp() override
    {
        TreeWindowTest::SetUp();
        // The second warehouse gives transfers a target and lets bookings move between warehouses.
        Exec(QStringLiteral("INSERT INTO Warehouse (Id, Name) VALUES (2, '二号仓')"));
        Login(true);
    }
    // Sets every right, then right 32 from costRight. Without it, the tests show the cost box
    // hidden and a loss booked at the average cost.
    static void Login(bool costRight)
    {
        LoginInfo login;
        login.UserId = 1;
        login.UserName = QStringLiteral("admin");
        login.Rights.fill(true);
        login.Rights[32] = costRight;
        GetCommonInfo()->SetLoginInfo(login);
    }
    // Shown, product 10001 chosen, count (and cost) typed.
    static void Prepare(StockEntryFrm& frm, const QString& count, const QString& cost = QString())
    {
        // FormShow comes first because it resets the window, which would wipe a count typed before
        // it.
        frm.FormShow();
        frm.PdtTreeFrm->SelectByPdtCode(QStringLiteral("10001"));
        frm.Edit3->setText(count);
        // The default null cost leaves Edit4 as FormShow filled it, for example with the average
        // cost for a loss. An empty but non-null string would be written over it.
        if (!cost.isNull())
            frm.Edit4->setText(cost);
    }
    // Stock of 10001 with no style in the given warehouse; the cost output is discarded.
    static double CountOf(int warehouse)
    {
        double count = 0, cost = 0;
        PdtStockDao().GetPdtCountAndCost(QStringLiteral("10001"), QString(), warehouse, count, cost);
        return count;
    }
};

} // namespace

TEST_F(StockEntryFrmTest, SavedFlagBooksOnceUntilCountMemoProductOrStyleChange)
{
    TPdtImportFrm frm;
    Prepare(frm, QStringLiteral("10"), QStringLiteral("3"));
    EXPECT_EQ(frm.ComboBox2->currentIndex(), 0);
    // A count of 10 at a unit cost of 3 gives 30 in Edit11.
    EXPECT_EQ(frm.Edit11->text(), QStringLiteral("30"));
    EXPECT_TRUE(frm.SaveEntry());
    EXPECT_EQ(msgs.Last(), QStringLiteral("转入成功!"));
    // Date, operator, warehouse or (transfer-in) the unit cost alone: still saved.
    frm.DateTimePicker1->setDate(QDate::currentDate().addDays(-1));
    frm.ComboBox2->setCurrentIndex(1);
    frm.ComboBox2Select();
    frm.Edit4->setText(QStringLiteral("4"));
    // The date, ComboBox2 and the cost all changed, yet SaveEntry returns false with the
    // already-saved message, and PdtChange still has its single row.
    EXPECT_FALSE(frm.SaveEntry());
    EXPECT_EQ(msgs.Last(), QStringLiteral("信息已保存!"));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PdtChange"), 1);
    // The count changed: a second booking (in warehouse 2 now).
    frm.Edit3->setText(QStringLiteral("5"));
    // Because ComboBox2 moved to index 1, this booking of 5 goes to warehouse 2 while warehouse 1
    // keeps 10.
    EXPECT_TRUE(frm.SaveEntry());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PdtChange"), 2);
    EXPECT_DOUBLE_EQ(CountOf(1), 10);
    EXPECT_DOUBLE_EQ(CountOf(2), 5);
    // The memo clears the flag too; shown again, the window starts afresh.
    frm.Memo1->setPlainText(QStringLiteral("再来"));
    // Editing the memo alone clears Saved.
    EXPECT_FALSE(frm.Saved());
    frm.Edit3->setText(QStringLiteral("1"));
    frm.SaveEntry();
    EXPECT_TRUE(frm.Saved());
    frm.FormShow();
    EXPECT_FALSE(frm.Saved());
    EXPECT_TRUE(frm.Edit3->text().isEmpty());
}

TEST_F(StockEntryFrmTest, ChecksInOrder)
{
    // Books stock of 10001 ahead of the window, so transfers have something to move.
    PdtStockDao().PdtChange(QStringLiteral("10001"), QString(), QString(), 1, 10, 2, QDate::currentDate(), 1, QString());
    TPdtTransferFrm t;
    t.FormShow();
    EXPECT_EQ(t.ComboBox2->currentIndex(), t.ComboBox3->currentIndex()) << "both start on one warehouse";
    EXPECT_TRUE(t.Edit1->text().isEmpty()) << "no stock shown before a product is picked";
    // No product picked and no cost: the empty count-and-cost check comes first.
    t.Edit3->setText(QStringLiteral("1"));
    t.SaveEntry();
    EXPECT_EQ(msgs.Last(), QStringLiteral("调拨数量和成本不能为空!"));
    t.PdtTreeFrm->SelectByPdtCode(QStringLiteral("20001")); // a category
    t.Edit3->setText(QStringLiteral("1"));
    t.Edit4->setText(QStringLiteral("2"));
    t.SaveEntry();
    // A category is selected and both combos sit on one warehouse. The same-warehouse refusal must
    // win, which shows it is checked before the category.
    EXPECT_EQ(msgs.Last(), QStringLiteral("调拨仓库不能相同!")) << "before the category check";
    t.ComboBox3->setCurrentIndex(1);
    t.SaveEntry();
    EXPECT_EQ(msgs.Last(), QStringLiteral("不能对类别进行操作!"));

    struct Case {
        const char* name;
        std::function<StockEntryFrm*()> make;
        QString count;
        QString text;
    };
    // Each case gets a fresh window prepared with cost 2. "-" and "." are not numbers, negatives
    // are refused in the window's own words, and a zero count is refused with any text, since the
    // empty text skips the message check.
    const QList<Case> cases = {
        {"loss no number", [] { return new TPdtLossFrm; }, "-", "损耗数量不是有效的数字!"},
        {"loss point", [] { return new TPdtLossFrm; }, ".", "损耗数量不是有效的数字!"},
        {"loss negative", [] { return new TPdtLossFrm; }, "-2", "损耗数量不能为负数!"},
        {"in negative", [] { return new TPdtImportFrm; }, "-5", "转入数量不能为负数!"},
        {"out negative", [] { return new TPdtExportFrm; }, "-5", "转出数量不能为负数!"},
        {"zero count", [] { return new TPdtLossFrm; }, "0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<StockEntryFrm> frm(c.make());
        Prepare(*frm, c.count, QStringLiteral("2"));
        // Stock rows are counted before the save so that none of the refusals may add any.
        const int before = Count("SELECT COUNT(*) FROM PdtLoss") + Count("SELECT COUNT(*) FROM PdtChange");
        msgs.Clear();
        EXPECT_FALSE(frm->SaveEntry());
        // Exactly one message must be shown per refusal, not a chain of them.
        ASSERT_EQ(msgs.Texts().size(), 1);
        if (!c.text.isEmpty())
            EXPECT_EQ(msgs.Last(), c.text);
        EXPECT_FALSE(frm->Saved());
        EXPECT_EQ(Count("SELECT COUNT(*) FROM PdtLoss") + Count("SELECT COUNT(*) FROM PdtChange"), before);
    }
}

TEST_F(StockEntryFrmTest, RefusalsAndFailuresKeepTheFlagClear)
{
    // An allocation from warehouse 2, which has no row of 10001: the engine's message.
    PdtStockDao().PdtChange(QStringLiteral("10001"), QString(), QString(), 1, 10, 2, QDate::currentDate(), 1, QString());
    TPdtTransferFrm t;
    Prepare(t, QStringLiteral("1"), QStringLiteral("2"));
    // Source is index 1 and target is index 0, so stock goes out of warehouse 2, which holds none
    // of 10001. The refusal must be neither the success text nor the write-permission text.
    t.ComboBox2->setCurrentIndex(1);
    t.ComboBox3->setCurrentIndex(0);
    EXPECT_FALSE(t.SaveEntry());
    EXPECT_NE(msgs.Last(), QStringLiteral("调拨成功!"));
    EXPECT_FALSE(msgs.Last().contains(QStringLiteral("您没有对数据库进行写的权限")));
    EXPECT_FALSE(t.Saved());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PdtTransfer"), 0);

    // A database failure: the write-permission text with the reason; nothing written.
    FailWrites(QStringLiteral("PdtLoss"));
    TPdtLossFrm loss;
    Prepare(loss, QStringLiteral("1"));
    const double before = CountOf(1);
    EXPECT_FALSE(loss.SaveEntry());
    EXPECT_TRUE(msgs.Last().startsWith(QStringLiteral("您没有对数据库进行写的权限"))) << msgs.Last().toStdString();
    EXPECT_FALSE(loss.Saved());
    EXPECT_DOUBLE_EQ(CountOf(1), before);
}

TEST_F(StockEntryFrmTest, WithoutTheCostRight)
{
    // Books at an average cost of 3.14159, so the loss window can show 3.14 while booking the
    // exact value.
    PdtStockDao().PdtChange(QStringLiteral("10001"), QString(), QString(), 1, 10, 3.14159, QDate::currentDate(), 1,
                            QString());
    Login(false);
    TPdtImportFrm in;
    Prepare(in, QStringLiteral("2"));
    EXPECT_FALSE(in.Edit4->isVisibleTo(&in));
    // Without right 32 the cost box is hidden and stays empty, so transfer-in refuses for lack of
    // a cost.
    EXPECT_FALSE(in.SaveEntry());
    EXPECT_EQ(msgs.Last(), QStringLiteral("转入数量和成本不能为空!"));
    TPdtLossFrm loss;
    Prepare(loss, QStringLiteral("2"));
    EXPECT_FALSE(loss.Edit4->isVisibleTo(&loss));
    EXPECT_EQ(loss.Edit4->text(), QStringLiteral("3.14"));
    EXPECT_TRUE(loss.SaveEntry());
    EXPECT_EQ(msgs.Last(), QStringLiteral("保存成功!"));
    // Booked at the exact average cost, not the rounded one shown.
    EXPECT_DOUBLE_EQ(Value("SELECT PdtPrice FROM PdtLoss").toDouble(), 3.14159);
}

TEST_F(StockEntryFrmTest, MonthValueFollowsASequenceOfEntries)
{
    TPdtImportFrm in;
    // Trace: in 10 at 3.5 gives 10, the loss of 2 leaves 8, out 3 leaves 5 with a PdtChange row of
    // -3, and transferring 4 leaves 1 in warehouse 1 and 4 in warehouse 2.
    Prepare(in, QStringLiteral("10"), QStringLiteral("3.5"));
    ASSERT_TRUE(in.SaveEntry());
    TPdtLossFrm loss;
    Prepare(loss, QStringLiteral("2"));
    ASSERT_TRUE(loss.SaveEntry());
    TPdtExportFrm out;
    Prepare(out, QStringLiteral("3"));
    ASSERT_TRUE(out.SaveEntry());
    EXPECT_EQ(msgs.Last(), QStringLiteral("转出成功!"));
    EXPECT_DOUBLE_EQ(Value("SELECT PdtCount FROM PdtChange WHERE PdtCount<0").toDouble(), -3);
    TPdtTransferFrm t;
    Prepare(t, QStringLiteral("4"));
    t.ComboBox3->setCurrentIndex(1);
    ASSERT_TRUE(t.SaveEntry());
    EXPECT_EQ(msgs.Last(), QStringLiteral("调拨成功!"));
    EXPECT_DOUBLE_EQ(CountOf(1), 1);
    EXPECT_DOUBLE_EQ(CountOf(2), 4);
    const QDate today = QDate::currentDate();
    // value_or(-1) makes a missing month value fail both checks. Because every unit costs 3.5 and
    // the transfer only moves stock, the month value is 5 * 3.5 = 17.5.
    const double month = PdtStockDao().GetMonthCost(today.year(), today.month()).value_or(-1);
    EXPECT_NEAR(month, Value("SELECT SUM(PdtCount*PdtPrice) FROM PdtCount").toDouble(), 1e-9);
    EXPECT_NEAR(month, 5 * 3.5, 1e-9);
}

TEST_F(StockEntryFrmTest, TwoStyleGroupsOfferOnlyRealValuesAndBookTheFirstUntilOthersArePicked)
{
    Exec(QStringLiteral("INSERT INTO StyleDefine (Id, StyleCode, StyleName) VALUES (901, '901', '测试颜色'), "
                        "(902, '902', '测试尺码')"));
    Exec(QStringLiteral("INSERT INTO AllStyle (Id, StyleId, ItemName) VALUES (9011, 901, '红'), (9012, 901, '蓝'), "
                        "(9021, 902, 'S'), (9022, 902, 'M')"));
    Exec(QStringLiteral("INSERT INTO PdtStyle (PdtCode, StyleCode, StyleId) VALUES ('10001', '901', 901), "
                        "('10001', '902', 902)"));
    TPdtImportFrm frm;
    Prepare(frm, QStringLiteral("3"), QStringLiteral("2"));
    ASSERT_EQ(frm.QryFrm->StyleCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(frm.QryFrm->StyleCombo(i)->count(), 2);
        EXPECT_EQ(frm.QryFrm->StyleCombo(i)->findText(QStringLiteral("不限")), -1);
        // Each combo offers only the two real values, with no "不限" entry, and starts on its first
        // one.
        EXPECT_EQ(frm.QryFrm->StyleCombo(i)->currentIndex(), 0);
    }
    // The first value of each combo (the values are listed in the combos' own order).
    auto first = [&](int i) { return frm.QryFrm->StyleCombo(i)->itemData(0).toString(); };
    // The key is built from the combos' own item data, so it does not depend on the value ids or
    // their listing order.
    const QString firstStyle = QStringLiteral("901:%1,902:%2").arg(first(0), first(1));
    ASSERT_TRUE(frm.SaveEntry());
    EXPECT_EQ(Value("SELECT PdtStyleString FROM PdtChange").toString(), firstStyle);
    // Another value picked: the flag clears, the count with it; the next save books that row.
    frm.QryFrm->StyleCombo(1)->setCurrentIndex(1);
    // StyleChange is called after setting the index; it must clear Saved and the typed count.
    frm.StyleChange();
    EXPECT_FALSE(frm.Saved());
    EXPECT_TRUE(frm.Edit3->text().isEmpty());
    frm.Edit3->setText(QStringLiteral("1"));
    ASSERT_TRUE(frm.SaveEntry());
    const QString other = QStringLiteral("901:%1,902:%2").arg(first(0), frm.QryFrm->StyleCombo(1)->itemData(1).toString());
    EXPECT_NE(other, firstStyle);
    // The second booking must land on its own PdtCount row, keyed by the other style string.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PdtCount WHERE PdtCode='10001' AND PdtStyleString=?", {other}), 1);
}

// A product bound to a group that has no values: the window says which group needs values
// and books nothing (the stock engine would refuse the open key too).
TEST_F(StockEntryFrmTest, AGroupWithoutValuesIsNamedAndNothingIsBooked)
{
    Exec(QStringLiteral("INSERT INTO StyleDefine (Id, StyleCode, StyleName) VALUES (901, '901', '测试颜色'), "
                        "(902, '902', '空的组')"));
    Exec(QStringLiteral("INSERT INTO AllStyle (Id, StyleId, ItemName) VALUES (9011, 901, '红')"));
    Exec(QStringLiteral("INSERT INTO PdtStyle (PdtCode, StyleCode, StyleId) VALUES ('10001', '901', 901), "
                        "('10001', '902', 902)"));
    // Both window kinds must name the empty group and leave all three stock tables empty, as they
    // were at the start.
    for (bool import : {true, false}) {
        SCOPED_TRACE(import ? "transfer-in" : "loss");
        std::unique_ptr<StockEntryFrm> frm(import ? static_cast<StockEntryFrm*>(new TPdtImportFrm)
                                                  : static_cast<StockEntryFrm*>(new TPdtLossFrm));
        Prepare(*frm, QStringLiteral("3"), QStringLiteral("2"));
        msgs.Clear();
        EXPECT_FALSE(frm->SaveEntry());
        EXPECT_EQ(msgs.Last(), QStringLiteral("规格组\"空的组\"中还没有规格,请先在\"商品规格管理\"中为它添加规格!"));
        EXPECT_EQ(Count("SELECT COUNT(*) FROM PdtCount") + Count("SELECT COUNT(*) FROM PdtChange")
                      + Count("SELECT COUNT(*) FROM PdtLoss"),
                  0);
    }
}

// Another workstation's lock, or a data file that cannot be written: the window says
// which, not that the user lacks the right to write; nothing is booked.
TEST_F(StockEntryFrmTest, BusyOrReadOnlyDataFileIsToldAsSuch)
{
    struct Case {
        const char* name;
        // Each arrange returns the undo that puts the database back as it was.
        std::function<std::function<void()>()> arrange; // returns the undo
        const char* says;
    };
    const QList<Case> cases = {
        {"locked by another workstation",
         [this] {
             // A short lock wait makes the save give up quickly. The holder lives in a shared_ptr,
             // so the undo lambda keeps the lock held after arrange returns.
             DBMgr::SetLockWaitMs(200);
             auto holder = std::make_shared<LockHolder>(DataFile());
             EXPECT_TRUE(holder->Held());
             return std::function<void()>([holder] {
                 holder->Release();
                 DBMgr::SetLockWaitMs(15000);
             });
         },
         "保存失败: 数据库正被其他用户使用,请稍后再试"},
        {"read-only",
         [this] {
             // query_only makes SQLite refuse writes on this connection while reads still work.
             Exec(QStringLiteral("PRAGMA query_only = 1"));
             return std::function<void()>([this] { Exec(QStringLiteral("PRAGMA query_only = 0")); });
         },
         "保存失败: 数据文件或其所在的文件夹是只读的,数据未能保存"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPdtImportFrm frm;
        Prepare(frm, QStringLiteral("3"), QStringLiteral("2"));
        const std::function<void()> undo = c.arrange();
        msgs.Clear();
        EXPECT_FALSE(frm.SaveEntry());
        // Undo runs straight after the save, before the checks, so the next case starts unlocked
        // and writable.
        undo();
        // Exactly one message, with the text for that cause.
        EXPECT_EQ(msgs.Texts(), QStringList{QString::fromUtf8(c.says)});
        EXPECT_FALSE(frm.Saved());
        EXPECT_EQ(Count("SELECT COUNT(*) FROM PdtChange"), 0);
    }
}

TEST_F(StockEntryFrmTest, EachWindowHeadsItsMovementWithItsOwnName)
{
    TPdtLossFrm loss;
    TPdtImportFrm in;
    TPdtExportFrm out;
    TPdtTransferFrm transfer;
    const std::pair<StockEntryFrm*, const char*> cases[] = {
        {&loss, "库存损耗信息"}, {&in, "库存转入信息"}, {&out, "库存转出信息"}, {&transfer, "库存调拨信息"}};
    for (const auto& [frm, heading] : cases) {
        // Each window must carry a label named EntryHeading that shows its own heading text.
        auto* label = frm->findChild<QLabel*>(QStringLiteral("EntryHeading"));
        ASSERT_NE(label, nullptr) << frm->objectName().toStdString();
        EXPECT_EQ(label->text(), QString::fromUtf8(heading)) << frm->objectName().toStdString();
    }
}
