// The purchase and purchase-return entry windows driven through their handlers.
#include "core/CommonInfo.h"
#include "core/ui/kit/ComboFill.h"
#include "core/ui/kit/QryFrm.h"
#include "products/PdtStockDao.h"
#include "products/ui/PdtTreeFrm.h"
#include "products/ui/TreeWindowTest.h"
#include "sales/ui/EntryFuncsFrm.h"
#include "sales/ui/SingleEntryFrm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <functional>
#include <memory>

namespace {

const QString kWriteDenied =
    QStringLiteral("您没有对数据库进行写的权限,所以不能保存修改信息!如果希望获得该权限,请联系管理员!");

class BuyEntryTest : public TreeWindowTest {
protected:
    void SetUp() override
    {
        TreeWindowTest::SetUp();
        GetCommonInfo()->LoadCommonLists();
        Exec(QStringLiteral("INSERT INTO SupplierInfo (Id, SupplierName) VALUES (5, '供货甲'), (6, '供货乙')"));
        LogIn(true);
    }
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
    template <class W> std::unique_ptr<W> Open(const char* code = "10001")
    {
        auto w = std::make_unique<W>();
        w->show();
        Choose(*w, code);
        return w;
    }
    static void Choose(TBuyEntryFrmBase& w, const char* code)
    {
        w.PdtTreeFrm->SelectByPdtCode(QString::fromLatin1(code));
        if (w.QryFrm->SelectedPdtCode() != QString::fromLatin1(code))
            w.ProductChanged();
    }
    static void Fill(TBuyEntryFrmBase& w, const char* q, const char* p, const char* e)
    {
        w.Edit4->setText(QString::fromLatin1(q));
        w.Edit3->setText(QString::fromLatin1(p));
        w.Edit11->setText(QString::fromLatin1(e));
    }
    int Records(bool returns)
    {
        return Count(returns ? QStringLiteral("SELECT COUNT(*) FROM SupplierPdtReturn")
                             : QStringLiteral("SELECT COUNT(*) FROM PdtIncRecord"));
    }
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
    std::function<std::unique_ptr<TBuyEntryFrmBase>(BuyEntryTest&)> open;
    const char* total;
    const char* owingAfterFive;
};

// 3 x 2.5 with extra 1: the purchase totals 8.5, the return 6.5; paid 5 leaves the rest.
TEST_F(BuyEntryTest, AmountsFollowTheFieldsAndResetThePaidAmount)
{
    for (bool returns : {false, true}) {
        SCOPED_TRACE(returns ? "return" : "purchase");
        std::unique_ptr<TBuyEntryFrmBase> w;
        if (returns)
            w = Open<TPdtBuyReturnFrm>();
        else
            w = Open<TPdtBuyFrm>();
        EXPECT_EQ(w->Edit11->text(), QStringLiteral("0"));
        EXPECT_TRUE(w->Edit5->text().isEmpty());
        Fill(*w, "3", "2.5", "1");
        EXPECT_EQ(w->Edit5->text(), returns ? QStringLiteral("6.5") : QStringLiteral("8.5"));
        EXPECT_EQ(w->Edit7->text(), w->Edit5->text());
        EXPECT_TRUE(w->Edit6->text().isEmpty());
        w->Edit7->setText(QStringLiteral("5"));
        EXPECT_EQ(w->Edit6->text(), returns ? QStringLiteral("1.5") : QStringLiteral("3.5"));
        w->Edit11->clear(); // counts as 0 for the totals
        EXPECT_EQ(w->Edit5->text(), QStringLiteral("7.5"));
        // Another product clears the price, another style value would keep it.
        w->Edit3->setText(QStringLiteral("2.5"));
        Choose(*w, "10003");
        EXPECT_TRUE(w->Edit3->text().isEmpty());
    }
}

// The checks in their order; each stops the save with its message and writes nothing.
TEST_F(BuyEntryTest, ChecksRunInOrderAndWriteNothing)
{
    struct Case {
        const char* what;
        std::function<void(TBuyEntryFrmBase&)> setUp;
        QString buy, ret;
    };
    const QList<Case> cases{
        {"no price", [](TBuyEntryFrmBase& w) { Fill(w, "3", "", "0"); w.ComboBox1->setCurrentIndex(-1); },
         QStringLiteral("采购价格不能为空!"), QStringLiteral("退货价格不能为空!")},
        {"no count", [](TBuyEntryFrmBase& w) { Fill(w, " ", "2", "0"); }, QStringLiteral("采购数量不能为空!"),
         QStringLiteral("退货数量不能为空!")},
        {"zero total leaves paid empty", [](TBuyEntryFrmBase& w) { Fill(w, "0", "0", "0"); },
         QStringLiteral("实付不能为空!"), QStringLiteral("实收不能为空!")},
        {"no supplier", [](TBuyEntryFrmBase& w) { Fill(w, "3", "2", "0"); w.ComboBox1->setCurrentIndex(-1); },
         QStringLiteral("供应商不能为空!"), QStringLiteral("供应商不能为空!")},
        {"category after the other checks",
         [](TBuyEntryFrmBase& w) {
             Choose(w, "20002");
             Fill(w, "-", "x", "");
             w.Edit7->setText(QStringLiteral("1"));
         },
         QStringLiteral("不能对商品类别进行操作!"), QStringLiteral("不能对商品类别进行操作!")},
        {"lone minus as count", [](TBuyEntryFrmBase& w) { Fill(w, "-", "2", "0"); w.Edit7->setText(QStringLiteral("1")); },
         QStringLiteral("采购数量不是有效的数字!"), QStringLiteral("退货数量不是有效的数字!")},
        {"emptied extra cost", [](TBuyEntryFrmBase& w) { Fill(w, "3", "2", ""); },
         QStringLiteral("额外费用不是有效的数字!"), QStringLiteral("额外费用不是有效的数字!")},
        {"negative count refused by the engine", [](TBuyEntryFrmBase& w) { Fill(w, "-3", "2", "0"); },
         QStringLiteral("负数"), QStringLiteral("负数")},
    };
    for (bool returns : {false, true}) {
        std::unique_ptr<TBuyEntryFrmBase> w;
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
            msgs.Clear();
            w->Save();
            ASSERT_EQ(msgs.Texts().size(), 1) << msgs.Texts().join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(msgs.Last().contains(returns ? c.ret : c.buy)) << msgs.Last().toStdString();
            EXPECT_FALSE(w->Saved());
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
        std::unique_ptr<TBuyEntryFrmBase> w;
        if (returns)
            w = Open<TPdtBuyReturnFrm>();
        else
            w = Open<TPdtBuyFrm>();
        const double before = StockCount("10001");
        const qint64 supplier = GetComboId(w->ComboBox1);
        Fill(*w, "3", "2.5", "1");
        w->Edit7->setText(QStringLiteral("5"));
        msgs.Clear();
        w->Save();
        EXPECT_EQ(msgs.Last(), returns ? QStringLiteral("采购退货成功！") : QStringLiteral("保存成功！"));
        EXPECT_TRUE(w->Saved());
        EXPECT_EQ(Records(returns), 1);
        EXPECT_NEAR(StockCount("10001"), before + (returns ? -3 : 3), 1e-6);
        const double owing = Value(returns ? QStringLiteral("SELECT ShouldIncome FROM SupplierPdtReturn")
                                           : QStringLiteral("SELECT ShouldPay FROM PdtIncRecord"))
                                 .toDouble();
        EXPECT_NEAR(owing, returns ? 1.5 : 3.5, 1e-4);
        EXPECT_EQ(Value(returns ? QStringLiteral("SELECT SupplierId FROM SupplierPdtReturn")
                                : QStringLiteral("SELECT SupplierId FROM PdtIncRecord"))
                      .toInt(),
                  supplier);
        EXPECT_EQ(w->Edit4->text(), QStringLiteral("3")) << "the fields keep their values";

        // Supplier, buyer and date do not clear the flag.
        w->ComboBox1->setCurrentIndex(1);
        w->DateTimePicker1->setDate(w->DateTimePicker1->date().addDays(-1));
        w->Save();
        EXPECT_EQ(msgs.Last(), QStringLiteral("信息已保存!"));
        EXPECT_EQ(Records(returns), 1);
        // The remark does.
        w->Memo1->setPlainText(QStringLiteral("再来一次"));
        EXPECT_FALSE(w->Saved());
        w->Save();
        EXPECT_EQ(Records(returns), 2);
        w->hide();
    }
}

TEST_F(BuyEntryTest, ADatabaseFailureShowsTheReasonAndLeavesTheFlagClear)
{
    auto w = Open<TPdtBuyFrm>();
    FailWrites(QStringLiteral("PdtIncRecord"));
    Fill(*w, "3", "2.5", "1");
    msgs.Clear();
    w->Save();
    EXPECT_TRUE(msgs.Last().startsWith(kWriteDenied)) << msgs.Last().toStdString();
    EXPECT_TRUE(msgs.Last().contains(QStringLiteral("disk full"))) << msgs.Last().toStdString();
    EXPECT_FALSE(w->Saved());
    EXPECT_EQ(StockCount("10001"), 0.0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM ShouldIncomeAmount")), 0);
}

TEST_F(BuyEntryTest, RightsHideTheCostAndGuardTheSupplierList)
{
    LogIn(false, {1});
    auto w = Open<TPdtBuyFrm>();
    EXPECT_FALSE(w->Edit2->isVisible());
    EXPECT_FALSE(w->Label8->isVisible());
    const int suppliers = w->ComboBox1->count();
    msgs.Clear();
    w->EditSuppliers();
    EXPECT_EQ(msgs.Last(), QStringLiteral("您所在的用户组没有权限访问该模块!"));
    EXPECT_EQ(w->ComboBox1->count(), suppliers);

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

} // namespace
