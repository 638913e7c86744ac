// The purchase and purchase-return entry windows driven through their handlers.
#include "core/CommonInfo.h"
#include "core/DBMgr.h"
#include "core/Utils.h"
#include "core/ui/kit/ComboFill.h"
#include "core/ui/kit/ModalRunner.h"
#include "core/ui/kit/QryFrm.h"
#include "products/PdtStockDao.h"
#include "products/ui/PdtTreeFrm.h"
#include "products/ui/TreeWindowTest.h"
#include "sales/ui/EntryFuncsFrm.h"
#include "sales/ui/SingleEntryFrm.h"
#include "support/LockHolder.h"
#include "support/ShownFields.h"

#include <QComboBox>
#include <QDialog>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <functional>
#include <memory>

namespace {

// Fixed prefix of the message shown when a database write fails; the database-failure test expects
// the engine's own reason to follow this prefix in the same message.
const QString kWriteDenied =
    QStringLiteral("您没有对数据库进行写的权限,所以不能保存修改信息!如果希望获得该权限,请联系管理员!");

// Fixture for the four single-entry windows, built on TreeWindowTest's product tree. It adds
// suppliers 5 and 6 and client 7, and logs in with every right. Its helpers open a window on a
// product, type the three amount fields, and count booked rows or stock.
class BuyEntryTest : public TreeWindowTest {
protected:
    void SetUp() override
    {
        TreeWindowTest::SetUp();
        GetCommonInfo()->LoadCommonLists();
        Exec(QStringLiteral("INSERT INTO SupplierInfo (Id, SupplierName) VALUES (5, '供货甲'), (6, '供货乙')"));
        Exec(QStringLiteral("INSERT INTO ClientInfo (Id, ClientName) VALUES (7, '客户甲')"));
        // Each test starts with every right; tests that need fewer rights call LogIn again before
        // opening a window.
        LogIn(true);
    }
    // Builds user 1 with all rights when `all` is true. Otherwise it sets every right false and
    // then turns on each listed index, so LogIn(false, {1}) leaves right 1 as the only one. The
    // windows read the new rights when they are shown again, so tests hide and show an open window
    // after a change.
    void LogIn(bool all, std::initializer_list<int> rights = {})
    {
        LoginInfo user;
        user.UserId = 1;
        user.UserName = QStringLiteral("管理员");
        user.AuthGroupId = 1;
        user.UserIdInGroup = 1;
        user.Rights.fill(all);
        for (int r : rights)
            user.Rights[size_t(r)] = true;
        GetCommonInfo()->SetLoginInfo(user);
    }
    // Makes the window, shows it, then selects `code` (10001 unless given). The caller owns the
    // window, and it is destroyed at the end of its scope.
    template <class W> std::unique_ptr<W> Open(const char* code = "10001")
    {
        auto w = std::make_unique<W>();
        w->show();
        Choose(*w, code);
        return w;
    }
    // Selecting in the tree normally moves the query frame to the same code. If the frame still
    // reports another code afterwards, ProductChanged is called directly, so on return the window
    // has always loaded `code`.
    static void Choose(TSingleEntryFrmBase& w, const char* code)
    {
        w.PdtTreeFrm->SelectByPdtCode(QString::fromLatin1(code));
        if (w.QryFrm->SelectedPdtCode() != QString::fromLatin1(code))
            w.ProductChanged();
    }
    // Sets count, price and extra cost in that order, and each setText recomputes the totals. Only
    // the purchase pair has Edit11: the sale windows keep the extra in Edit12 and use their own
    // fill lambda.
    static void Fill(TSingleEntryFrmBase& w, const char* q, const char* p, const char* e)
    {
        w.Edit4->setText(QString::fromLatin1(q));
        w.Edit3->setText(QString::fromLatin1(p));
        w.Edit11->setText(QString::fromLatin1(e));
    }
    // Counts rows in the purchase-return table when `returns` is set, and in the purchase table
    // otherwise.
    int Records(bool returns)
    {
        return Count(returns ? QStringLiteral("SELECT COUNT(*) FROM SupplierPdtReturn")
                             : QStringLiteral("SELECT COUNT(*) FROM PdtIncRecord"));
    }
    // Sums the warehouse -1 rows of one product. COALESCE turns "no row yet" into 0 rather than
    // NULL, so the tests can compare the result with 0.0.
    double StockCount(const char* code)
    {
        return Value(QStringLiteral("SELECT COALESCE(SUM(PdtCount),0) FROM PdtCount WHERE PdtCode = ? AND WarehouseId = -1"),
                     {QString::fromLatin1(code)})
            .toDouble();
    }
};

struct Window {
    const char* name;
    bool returns;
    std::function<std::unique_ptr<TSingleEntryFrmBase>(BuyEntryTest&)> open;
    const char* total;
    const char* owingAfterFive;
};

// 3 x 2.5 with extra 1: the purchase totals 8.5, the return 6.5; paid 5 leaves the rest.
TEST_F(BuyEntryTest, AmountsFollowTheFieldsAndResetThePaidAmount)
{
    // Each pass uses a fresh window: the purchase window first, then the purchase-return window.
    for (bool returns : {false, true}) {
        SCOPED_TRACE(returns ? "return" : "purchase");
        std::unique_ptr<TSingleEntryFrmBase> w;
        if (returns)
            w = Open<TPdtBuyReturnFrm>();
        else
            w = Open<TPdtBuyFrm>();
        // A fresh window starts with extra cost "0" and no total.
        EXPECT_EQ(w->Edit11->text(), QStringLiteral("0"));
        EXPECT_TRUE(w->Edit5->text().isEmpty());
        Fill(*w, "3", "2.5", "1");
        EXPECT_EQ(w->Edit5->text(), returns ? QStringLiteral("6.5") : QStringLiteral("8.5"));
        // The paid field copies the total until the user types into it.
        EXPECT_EQ(w->Edit7->text(), w->Edit5->text());
        // The owing is 8.5 − 8.5 = 0 here, and a zero owing shows as an empty field, not "0".
        EXPECT_TRUE(w->Edit6->text().isEmpty());
        w->Edit7->setText(QStringLiteral("5"));
        // The owing is total minus paid: 8.5 − 5 = 3.5 for the purchase and 6.5 − 5 = 1.5 for the
        // return.
        EXPECT_EQ(w->Edit6->text(), returns ? QStringLiteral("1.5") : QStringLiteral("3.5"));
        w->Edit11->clear(); // counts as 0 for the totals
        // With no extra, both windows give 3 × 2.5 = 7.5, because there is nothing to add or
        // subtract.
        EXPECT_EQ(w->Edit5->text(), QStringLiteral("7.5"));
        // Large amounts keep their cents (4-byte floats made this total 1234567.75).
        Fill(*w, "10", "123456.78", "0");
        // 10 × 123456.78 = 1234567.8, shown without a trailing zero.
        EXPECT_EQ(w->Edit5->text(), QStringLiteral("1234567.8"));
        // Changing count or price sets paid back to the new total, even though 5 had been typed
        // into it earlier.
        EXPECT_EQ(w->Edit7->text(), w->Edit5->text());
        w->Edit7->setText(QStringLiteral("1000000.01"));
        // 1234567.8 − 1000000.01 = 234567.79, so the cents survive the subtraction as well.
        EXPECT_EQ(w->Edit6->text(), QStringLiteral("234567.79"));
        // Another product clears the price, another style value would keep it.
        w->Edit3->setText(QStringLiteral("2.5"));
        Choose(*w, "10003");
        EXPECT_TRUE(w->Edit3->text().isEmpty());
    }
}

// The checks in their order; each stops the save with its message and writes nothing.
TEST_F(BuyEntryTest, ChecksRunInOrderAndWriteNothing)
{
    // Each case puts the window into one failing state. `buy` and `ret` are the substrings
    // expected in the purchase and return messages.
    struct Case {
        const char* what;
        std::function<void(TSingleEntryFrmBase&)> setUp;
        QString buy, ret;
    };
    // The list follows the window's check order, and each case proves it. In "no price" the
    // supplier is also cleared, yet the price message wins. "Category" carries count "-", price
    // "x" and an empty extra cost, yet only the category refusal appears, so the number checks
    // come after it.
    const QList<Case> cases{
        {"no price", [](TSingleEntryFrmBase& w) { Fill(w, "3", "", "0"); w.ComboBox1->setCurrentIndex(-1); },
         QStringLiteral("采购价格不能为空!"), QStringLiteral("退货价格不能为空!")},
        {"no count", [](TSingleEntryFrmBase& w) { Fill(w, " ", "2", "0"); }, QStringLiteral("采购数量不能为空!"),
         QStringLiteral("退货数量不能为空!")},
        {"zero total leaves paid empty", [](TSingleEntryFrmBase& w) { Fill(w, "0", "0", "0"); },
         QStringLiteral("实付不能为空!"), QStringLiteral("实收不能为空!")},
        {"no supplier", [](TSingleEntryFrmBase& w) { Fill(w, "3", "2", "0"); w.ComboBox1->setCurrentIndex(-1); },
         QStringLiteral("供应商不能为空!"), QStringLiteral("供应商不能为空!")},
        {"category after the other checks",
         [](TSingleEntryFrmBase& w) {
             // 20002 is the node that draws the category refusal. The fields stay non-empty so the
             // blank-field checks pass first.
             Choose(w, "20002");
             Fill(w, "-", "x", "");
             w.Edit7->setText(QStringLiteral("1"));
         },
         QStringLiteral("不能对商品类别进行操作!"), QStringLiteral("不能对商品类别进行操作!")},
        {"lone minus as count", [](TSingleEntryFrmBase& w) { Fill(w, "-", "2", "0"); w.Edit7->setText(QStringLiteral("1")); },
         QStringLiteral("采购数量不是有效的数字!"), QStringLiteral("退货数量不是有效的数字!")},
        {"emptied extra cost", [](TSingleEntryFrmBase& w) { Fill(w, "3", "2", ""); },
         QStringLiteral("额外费用不是有效的数字!"), QStringLiteral("额外费用不是有效的数字!")},
        {"negative count refused by the engine", [](TSingleEntryFrmBase& w) { Fill(w, "-3", "2", "0"); },
         QStringLiteral("负数"), QStringLiteral("负数")},
    };
    // One window per kind serves every case, so each case first resets the product and the
    // supplier.
    for (bool returns : {false, true}) {
        std::unique_ptr<TSingleEntryFrmBase> w;
        if (returns)
            w = Open<TPdtBuyReturnFrm>();
        else
            w = Open<TPdtBuyFrm>();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(returns ? "return / " : "purchase / ") + c.what);
            w->show();
            Choose(*w, "10001");
            w->ComboBox1->setCurrentIndex(0);
            c.setUp(*w);
            // Clearing the messages first means the size check below counts only this save's
            // messages.
            msgs.Clear();
            w->Save();
            // Exactly one message is expected, because the first failing check ends the save.
            ASSERT_EQ(msgs.Texts().size(), 1) << msgs.Texts().join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(msgs.Last().contains(returns ? c.ret : c.buy)) << msgs.Last().toStdString();
            EXPECT_FALSE(w->Saved());
            // A refused save must leave no record and no stock movement.
            EXPECT_EQ(Records(returns), 0);
            EXPECT_EQ(StockCount("10001"), 0.0);
        }
    }
}

// A save books one record and moves the -1 row and the supplier's balance; the saved
// flag answers a second save until a field the flag watches changes.
TEST_F(BuyEntryTest, SaveBooksOnceUntilAWatchedFieldChanges)
{
    for (bool returns : {false, true}) {
        SCOPED_TRACE(returns ? "return" : "purchase");
        std::unique_ptr<TSingleEntryFrmBase> w;
        if (returns)
            w = Open<TPdtBuyReturnFrm>();
        else
            w = Open<TPdtBuyFrm>();
        // The -1 row's count before the save. The save must move it by exactly 3.
        const double before = StockCount("10001");
        // The supplier the window picked by default, at index 0. The stored record must carry its
        // id, not the row's position in the box.
        const qint64 supplier = GetComboId(w->ComboBox1);
        Fill(*w, "3", "2.5", "1");
        w->Edit7->setText(QStringLiteral("5"));
        msgs.Clear();
        w->Save();
        EXPECT_EQ(msgs.Last(), returns ? QStringLiteral("采购退货成功！") : QStringLiteral("保存成功！"));
        EXPECT_TRUE(w->Saved());
        EXPECT_EQ(Records(returns), 1);
        // A purchase adds the 3 units and a return removes them.
        EXPECT_NEAR(StockCount("10001"), before + (returns ? -3 : 3), 1e-6);
        const double owing = Value(returns ? QStringLiteral("SELECT ShouldIncome FROM SupplierPdtReturn")
                                           : QStringLiteral("SELECT ShouldPay FROM PdtIncRecord"))
                                 .toDouble();
        // The stored owing matches the window's: 8.5 − 5 = 3.5 for the purchase and 6.5 − 5 = 1.5
        // for the return. It is compared within a tolerance because it is stored as a floating
        // value.
        EXPECT_NEAR(owing, returns ? 1.5 : 3.5, 1e-4);
        EXPECT_EQ(Value(returns ? QStringLiteral("SELECT SupplierId FROM SupplierPdtReturn")
                                : QStringLiteral("SELECT SupplierId FROM PdtIncRecord"))
                      .toInt(),
                  supplier);
        EXPECT_EQ(w->Edit4->text(), QStringLiteral("3")) << "the fields keep their values";

        // Supplier, buyer and date do not clear the flag.
        w->ComboBox1->setCurrentIndex(1);
        // Moving the date back a day is the second unwatched change. The save after it only
        // answers that the entry is already saved.
        w->DateTimePicker1->setDate(w->DateTimePicker1->date().addDays(-1));
        w->Save();
        EXPECT_EQ(msgs.Last(), QStringLiteral("信息已保存!"));
        EXPECT_EQ(Records(returns), 1);
        // The remark does.
        w->Memo1->setPlainText(QStringLiteral("再来一次"));
        // Editing the remark clears the flag at once, before any save.
        EXPECT_FALSE(w->Saved());
        w->Save();
        // The remark change lets this save book a second record.
        EXPECT_EQ(Records(returns), 2);
        w->hide();
    }
}

TEST_F(BuyEntryTest, ADatabaseFailureShowsTheReasonAndLeavesTheFlagClear)
{
    auto w = Open<TPdtBuyFrm>();
    // From here on, writes to PdtIncRecord fail, and the failure carries the "disk full" text
    // checked below.
    FailWrites(QStringLiteral("PdtIncRecord"));
    Fill(*w, "3", "2.5", "1");
    msgs.Clear();
    w->Save();
    EXPECT_TRUE(msgs.Last().startsWith(kWriteDenied)) << msgs.Last().toStdString();
    EXPECT_TRUE(msgs.Last().contains(QStringLiteral("disk full"))) << msgs.Last().toStdString();
    EXPECT_FALSE(w->Saved());
    // Neither the stock row nor the ShouldIncomeAmount table moved, so the failed save left no
    // partial booking.
    EXPECT_EQ(StockCount("10001"), 0.0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM ShouldIncomeAmount")), 0);
}

// Another workstation holds the data file locked past the wait: the window says so, not
// that the user lacks the right to write.
TEST_F(BuyEntryTest, ALockedDataFileIsToldAsSuch)
{
    auto w = Open<TPdtBuyFrm>();
    Fill(*w, "3", "2.5", "1");
    // A short wait makes the save give up after 200 ms while the lock is held. The wait is set
    // back to 15000 afterwards for the later tests.
    DBMgr::SetLockWaitMs(200);
    {
        // The file stays locked only inside this block, so the lock is released before the
        // assertions run.
        LockHolder holder(DataFile());
        ASSERT_TRUE(holder.Held());
        msgs.Clear();
        w->Save();
    }
    DBMgr::SetLockWaitMs(15000);
    // Exactly one message: the busy message. The write-denied text from kWriteDenied must not
    // appear.
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("保存失败: 数据库正被其他用户使用,请稍后再试")});
    EXPECT_FALSE(w->Saved());
    EXPECT_EQ(Records(false), 0);
    EXPECT_EQ(StockCount("10001"), 0.0);
}

TEST_F(BuyEntryTest, RightsHideTheCostAndGuardTheSupplierList)
{
    // With only right 1, the cost field and its label are hidden, and opening the supplier list is
    // refused without touching the box.
    LogIn(false, {1});
    auto w = Open<TPdtBuyFrm>();
    EXPECT_FALSE(w->Edit2->isVisible());
    EXPECT_FALSE(w->Label8->isVisible());
    const int suppliers = w->ComboBox1->count();
    msgs.Clear();
    w->EditSuppliers();
    EXPECT_EQ(msgs.Last(), QStringLiteral("您所在的用户组没有权限访问该模块!"));
    EXPECT_EQ(w->ComboBox1->count(), suppliers);

    // Right 32 alone makes the cost field visible. Hiding and showing again makes the window read
    // the new rights.
    LogIn(false, {32});
    w->hide();
    w->show();
    EXPECT_TRUE(w->Edit2->isVisible());
    auto r = Open<TPdtBuyReturnFrm>();
    EXPECT_EQ(r->Button2, nullptr) << "the return window has no supplier-list button";
}

TEST_F(BuyEntryTest, LauncherShowsBothWindowsModeless)
{
    TPdtBuyFuncsFrm launcher;
    EXPECT_EQ(launcher.windowTitle(), QStringLiteral("PdtBuyFuncsFrm"));
    EXPECT_EQ(launcher.size(), QSize(447, 202));
    EXPECT_EQ(launcher.Button1->text(), QStringLiteral("商品采购"));
    EXPECT_EQ(launcher.Button2->text(), QStringLiteral("采购退货"));
    // Each click creates its window as a child of the launcher, which is why findChild can find it
    // below.
    launcher.Button1Click();
    launcher.Button2Click();
    auto* buy = launcher.findChild<TPdtBuyFrm*>();
    auto* ret = launcher.findChild<TPdtBuyReturnFrm*>();
    ASSERT_NE(buy, nullptr);
    ASSERT_NE(ret, nullptr);
    for (QWidget* w : {static_cast<QWidget*>(buy), static_cast<QWidget*>(ret)}) {
        EXPECT_TRUE(w->isVisible());
        EXPECT_FALSE(w->isModal());
    }
    EXPECT_EQ(buy->windowTitle(), QStringLiteral("采购数据录入"));
    EXPECT_EQ(ret->windowTitle(), QStringLiteral("采购退货数据录入"));
}

TEST_F(BuyEntryTest, SaleAmountsAndUnitProfit)
{
    // Gives 10001 a -1 row with count 10 and price 2, so the sale windows show 2 as the cost in
    // Edit2.
    Exec(QStringLiteral("INSERT INTO PdtCount (PdtCode, PdtStyleString, WarehouseId, PdtCount, PdtPrice) "
                        "VALUES ('10001', '', -1, 10, 2)"));
    for (bool returns : {false, true}) {
        SCOPED_TRACE(returns ? "return" : "sale");
        std::unique_ptr<TSingleEntryFrmBase> w;
        if (returns)
            w = Open<TPdtSellReturnFrm>();
        else
            w = Open<TPdtSellFrm>();
        // The sale pair has no Edit11, and its extra amount lives in Edit12.
        EXPECT_EQ(w->Edit11, nullptr);
        ASSERT_NE(w->Edit12, nullptr);
        EXPECT_EQ(w->Edit2->text(), QStringLiteral("2"));
        w->Edit4->setText(QStringLiteral("3"));
        w->Edit3->setText(QStringLiteral("2.5"));
        w->Edit12->setText(QStringLiteral("1"));
        // The signs are reversed from the purchase pair: a sale gives 7.5 − 1 = 6.5 and a customer
        // return gives 7.5 + 1 = 8.5.
        EXPECT_EQ(w->Edit5->text(), returns ? QStringLiteral("8.5") : QStringLiteral("6.5"));
        EXPECT_EQ(w->Edit7->text(), w->Edit5->text());
        w->Edit7->setText(QStringLiteral("5"));
        // The owing is total minus paid: 6.5 − 5 = 1.5 and 8.5 − 5 = 3.5.
        EXPECT_EQ(w->Edit6->text(), returns ? QStringLiteral("3.5") : QStringLiteral("1.5"));
        if (!returns)
            EXPECT_EQ(w->Edit10->text(), QStringLiteral(".5"));
        else
            EXPECT_EQ(w->Edit10, nullptr);
    }
}

// The sale pair's checks in order: fields, VIP client before the amount owing, the
// category after the client checks.
TEST_F(BuyEntryTest, SaleChecksRunInOrderAndWriteNothing)
{
    struct Case {
        const char* what;
        std::function<void(TSingleEntryFrmBase&)> setUp;
        QString sell, ret;
    };
    // Same order as Fill, but the extra amount goes into Edit12 because the sale windows have no
    // Edit11.
    auto fill = [](TSingleEntryFrmBase& w, const char* q, const char* p, const char* e) {
        w.Edit4->setText(QString::fromLatin1(q));
        w.Edit3->setText(QString::fromLatin1(p));
        w.Edit12->setText(QString::fromLatin1(e));
    };
    const QList<Case> cases{
        {"no price", [&](TSingleEntryFrmBase& w) { fill(w, "3", "", "0"); }, QStringLiteral("销售价格不能为空!"),
         QStringLiteral("退货价格不能为空!")},
        {"no count", [&](TSingleEntryFrmBase& w) { fill(w, "", "2", "0"); }, QStringLiteral("销售数量不能为空!"),
         QStringLiteral("退货数量不能为空!")},
        {"zero total", [&](TSingleEntryFrmBase& w) { fill(w, "0", "2", "0"); }, QStringLiteral("实收不能为空!"),
         QStringLiteral("实付不能为空!")},
        {"vip without a client before the owing check",
         [&](TSingleEntryFrmBase& w) {
             // Total 3 × 2 = 6 with 1 paid leaves 5 owing. The VIP message is still expected, so
             // the missing-VIP-client check runs before the owing check.
             fill(w, "3", "2", "0");
             w.Edit7->setText(QStringLiteral("1"));
             w.RadioButton2->setChecked(true);
             w.ComboBox3->setCurrentIndex(-1);
         },
         QStringLiteral("VIP客户不能为空"), QStringLiteral("VIP客户不能为空")},
        {"walk-in client with an amount owing",
         [&](TSingleEntryFrmBase& w) {
             // A walk-in client may not leave an amount owing. With 5 outstanding, the save is
             // refused.
             fill(w, "3", "2", "0");
             w.Edit7->setText(QStringLiteral("1"));
         },
         QStringLiteral("应收金额不为0"), QStringLiteral("应付金额不为0")},
        {"category after the client checks",
         [&](TSingleEntryFrmBase& w) {
             // The count "x" and price "-" would fail the number checks. The category message is
             // expected instead, so the category check comes before them.
             Choose(w, "20002");
             fill(w, "x", "-", "0");
             w.Edit7->setText(QStringLiteral("0"));
         },
         QStringLiteral("不能对商品类别进行操作!"), QStringLiteral("不能对商品类别进行操作!")},
        {"lone minus as count", [&](TSingleEntryFrmBase& w) { fill(w, "-", "2", "0"); w.Edit7->setText(QStringLiteral("0")); },
         QStringLiteral("销售数量不是有效的数字!"), QStringLiteral("退货数量不是有效的数字!")},
    };
    for (bool returns : {false, true}) {
        std::unique_ptr<TSingleEntryFrmBase> w;
        if (returns)
            w = Open<TPdtSellReturnFrm>();
        else
            w = Open<TPdtSellFrm>();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(returns ? "return / " : "sale / ") + c.what);
            w->show();
            Choose(*w, "10001");
            // Each case starts from a walk-in client and the first VIP client, so an earlier
            // case's choices do not carry over.
            w->RadioButton1->setChecked(true);
            w->ComboBox3->setCurrentIndex(0);
            c.setUp(*w);
            msgs.Clear();
            w->Save();
            ASSERT_EQ(msgs.Texts().size(), 1) << msgs.Texts().join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(msgs.Last().contains(returns ? c.ret : c.sell)) << msgs.Last().toStdString();
            EXPECT_FALSE(w->Saved());
            // A refused save writes nothing to the sale table or the return table.
            EXPECT_EQ(Count(returns ? QStringLiteral("SELECT COUNT(*) FROM ClientPdtReturn")
                                    : QStringLiteral("SELECT COUNT(*) FROM PdtDecRecord")),
                      0);
        }
    }
}

TEST_F(BuyEntryTest, SaleSavesWalkInAndVipClients)
{
    for (bool returns : {false, true}) {
        SCOPED_TRACE(returns ? "return" : "sale");
        const QString table = returns ? QStringLiteral("ClientPdtReturn") : QStringLiteral("PdtDecRecord");
        std::unique_ptr<TSingleEntryFrmBase> w;
        if (returns)
            w = Open<TPdtSellReturnFrm>();
        else
            w = Open<TPdtSellFrm>();
        const double before = StockCount("10001");
        w->Edit4->setText(QStringLiteral("3"));
        w->Edit3->setText(QStringLiteral("2.5"));
        w->Edit12->setText(QStringLiteral("1"));
        msgs.Clear();
        w->Save(); // walk-in, settled in full
        EXPECT_EQ(msgs.Last(), returns ? QStringLiteral("顾客退货成功！") : QStringLiteral("保存成功！"));
        // A walk-in sale is stored with client id -1.
        EXPECT_EQ(Value(QStringLiteral("SELECT ClientId FROM ") + table).toInt(), -1);
        // A sale takes 3 from the -1 row and a customer return puts 3 back.
        EXPECT_NEAR(StockCount("10001"), before + (returns ? 3 : -3), 1e-6) << "the count may go below 0";
        // Client kind and source do not clear the flag.
        w->RadioButton2->setChecked(true);
        w->Save();
        EXPECT_EQ(msgs.Last(), QStringLiteral("信息已保存!"));
        // Paid is watched, so changing it lets the next save book a second record, now for VIP
        // client 7.
        w->Edit7->setText(QStringLiteral("5"));
        w->Save();
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM ") + table), 2);
        EXPECT_EQ(Value(QStringLiteral("SELECT ClientId FROM ") + table + QStringLiteral(" ORDER BY Id DESC")).toInt(), 7);
        // The newest row holds the owing: 6.5 − 5 = 1.5 for a sale and 8.5 − 5 = 3.5 for a return.
        EXPECT_NEAR(Value(QStringLiteral("SELECT ") + (returns ? QStringLiteral("ShouldPay") : QStringLiteral("ShouldIncome")) +
                          QStringLiteral(" FROM ") + table + QStringLiteral(" ORDER BY Id DESC"))
                        .toDouble(),
                    returns ? 3.5 : 1.5, 1e-4);
        w->hide();
    }
}

TEST_F(BuyEntryTest, SaleWithoutAClientSourceIsRefused)
{
    auto w = Open<TPdtSellFrm>();
    // Emptying the client-source box reproduces an empty list of source codes. The save must then
    // ask the user to add a source first.
    w->ComboBox2->clear(); // no client-source codes
    w->Edit4->setText(QStringLiteral("1"));
    w->Edit3->setText(QStringLiteral("2"));
    msgs.Clear();
    w->Save();
    EXPECT_EQ(msgs.Last(), QStringLiteral("顾客来源不能为空,请先添加顾客来源!"));
    EXPECT_FALSE(w->Saved());
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PdtDecRecord")), 0);
}

TEST_F(BuyEntryTest, SaleRightsHideTheProfitAndGuardTheClientList)
{
    // With only right 1, both the unit profit and the cost are hidden, and the client list is
    // refused.
    LogIn(false, {1});
    auto w = Open<TPdtSellFrm>();
    EXPECT_FALSE(w->Edit10->isVisible());
    EXPECT_FALSE(w->Edit2->isVisible());
    msgs.Clear();
    w->EditClients();
    EXPECT_EQ(msgs.Last(), QStringLiteral("您所在的用户组没有权限访问该模块!"));
    // Right 31 alone brings the profit field back after the window is shown again.
    LogIn(false, {31});
    w->hide();
    w->show();
    EXPECT_TRUE(w->Edit10->isVisible());
}

TEST_F(BuyEntryTest, SaleLauncherShowsBothWindowsModeless)
{
    TPdtSellFuncsFrm launcher;
    EXPECT_EQ(launcher.windowTitle(), QStringLiteral("PdtSellFuncsFrm"));
    EXPECT_EQ(launcher.Button1->text(), QStringLiteral("商品销售"));
    EXPECT_EQ(launcher.Button2->text(), QStringLiteral("顾客退货"));
    launcher.Button1Click();
    launcher.Button2Click();
    auto* sell = launcher.findChild<TPdtSellFrm*>();
    auto* ret = launcher.findChild<TPdtSellReturnFrm*>();
    ASSERT_NE(sell, nullptr);
    ASSERT_NE(ret, nullptr);
    EXPECT_TRUE(sell->isVisible() && !sell->isModal());
    EXPECT_TRUE(ret->isVisible() && !ret->isModal());
    EXPECT_EQ(sell->windowTitle(), QStringLiteral("销售数据录入"));
    EXPECT_EQ(ret->windowTitle(), QStringLiteral("顾客退货数据录入"));
}

} // namespace

namespace {

// With its right the partner list opens modally, without a refusal.
TEST_F(BuyEntryTest, PartnerListsOpenWithTheirRights)
{
    // Each right is paired with the window and handler that open the matching partner list, and
    // the dialog's object name is what gets recorded.
    struct Case {
        int right;
        const char* dialog;
    } cases[] = {{23, "SupplierEditFrm"}, {21, "ClientEditFrm"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        LogIn(false, {c.right});
        std::unique_ptr<TSingleEntryFrmBase> w;
        if (c.right == 23)
            w = Open<TPdtBuyFrm>();
        else
            w = Open<TPdtSellFrm>();
        QStringList opened;
        // The modal runner is replaced so no real dialog blocks. Each dialog's object name is
        // recorded, and the dialog is answered as rejected.
        SetModalRunner([&](QDialog* d) {
            opened << d->objectName();
            return int(QDialog::Rejected);
        });
        msgs.Clear();
        if (c.right == 23)
            w->EditSuppliers();
        else
            w->EditClients();
        // The default runner is put back before the assertions, so later tests open dialogs
        // normally.
        SetModalRunner({});
        EXPECT_EQ(opened, QStringList{QString::fromLatin1(c.dialog)});
        // An empty message list shows the right was accepted and no refusal was shown.
        EXPECT_TRUE(msgs.Texts().isEmpty()) << msgs.Last().toStdString();
    }
}

} // namespace

// Each entry window is made once and shown again for the next entry: it shows the stock as
// it is now and empty amounts (the unit profit too) as a window made afresh on the same
// product does, keeps only the choices its users make once (product, buyer or salesperson,
// client kind and source), and the next save books what was typed then, no remark of the
// entry before.
TEST_F(BuyEntryTest, EachShowingStartsAnEmptyEntryOnTheStockAsItIsNow)
{
    // A -1 row with count 10 and price 2 gives each window a stock figure and a cost to start
    // from.
    Exec(QStringLiteral("INSERT INTO PdtCount (PdtCode, PdtStyleString, WarehouseId, PdtCount, PdtPrice) "
                        "VALUES ('10001', '', -1, 10, 2)"));
    struct Case {
        const char* name;
        std::function<std::unique_ptr<TSingleEntryFrmBase>()> make;
        const char* table;
        double stockAfter; // after one entry of 3
    };
    // The expected stock after one entry of 3: purchase 10 + 3 = 13, purchase return 10 − 3 = 7,
    // sale 7, customer return 13.
    const Case cases[] = {
        {"purchase", [] { return std::make_unique<TPdtBuyFrm>(); }, "PdtIncRecord", 13},
        {"purchase return", [] { return std::make_unique<TPdtBuyReturnFrm>(); }, "SupplierPdtReturn", 7},
        {"sale", [] { return std::make_unique<TPdtSellFrm>(); }, "PdtDecRecord", 7},
        {"customer return", [] { return std::make_unique<TPdtSellReturnFrm>(); }, "ClientPdtReturn", 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case's save moved the row, so each case resets it to 10 at price 2.
        Exec(QStringLiteral("UPDATE PdtCount SET PdtCount = 10, PdtPrice = 2 WHERE WarehouseId = -1"));
        const QString table = QString::fromLatin1(c.table);
        const auto fill = [](TSingleEntryFrmBase& w) {
            w.Edit4->setText(QStringLiteral("3"));
            w.Edit3->setText(QStringLiteral("2.5"));
        };
        // The window that is reused books a first entry with a remark, then is hidden.
        std::unique_ptr<TSingleEntryFrmBase> reused = c.make();
        reused->show();
        Choose(*reused, "10001");
        fill(*reused);
        reused->Memo1->setPlainText(QStringLiteral("上一笔"));
        reused->Save();
        ASSERT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM ") + table), 1) << msgs.Last().toStdString();
        reused->hide();

        // Showing it again must start a new entry. A window made afresh on the same product is the
        // reference it is compared with.
        reused->show();
        std::unique_ptr<TSingleEntryFrmBase> fresh = c.make();
        fresh->show();
        Choose(*fresh, "10001");
        // ShowSameFields compares what both windows show, so the reused window must match a new
        // one on the current stock.
        EXPECT_TRUE(ShowSameFields(reused.get(), fresh.get()));
        // The stock field shows the count after the first entry, formatted by
        // FormatNumberBlankZero.
        EXPECT_EQ(reused->Edit1->text(), FormatNumberBlankZero(c.stockAfter));
        if (reused->Edit10)
            EXPECT_EQ(reused->Edit10->text(), QString()) << "no profit before a price";
        // The saved flag from the first entry must not survive the new showing, or the next save
        // would only answer that the entry is already saved.
        EXPECT_FALSE(reused->Saved());
        fresh->hide();

        fill(*reused);
        reused->Save();
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM ") + table), 2);
        // The second record's remark is empty, so the remark typed for the first entry was not
        // carried over.
        EXPECT_EQ(Value(QStringLiteral("SELECT Rem FROM ") + table + QStringLiteral(" ORDER BY Id DESC")).toString(),
                  QString())
            << "no remark of the entry before";
        reused->hide();
    }
}
