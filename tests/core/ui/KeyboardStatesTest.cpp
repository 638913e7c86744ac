// Windows walked with Tab and Shift+Tab in the states a user brings them into, beyond the
// state they open in (which the walk of every window checks): the marketplace orders on
// both tabs with orders listed, the charts once a year is shown, the till with a held sale
// restored and the held-sales list it is picked from, the find-database window for a
// locked file, the product node editor in each of its modes. Tab reaches every control
// and every button and comes round, and no grid keeps it.
#include "core/DBMgr.h"
#include "core/ui/FindDatabaseFrm.h"
#include "core/ui/kit/FormRegistry.h"
#include "finance/ui/StatChartFrm.h"
#include "products/ui/PdtCtrlFrm.h"
#include "products/ui/PdtTreeFrm.h"
#include "sales/ui/PendingOrdersFrm.h"
#include "sales/ui/PosSaleFrm.h"
#include "support/HeldTillSale.h"
#include "support/LayoutCheck.h"
#include "support/MessageRecorder.h"
#include "support/ProgramTest.h"
#include "support/SeenInput.h"
#include "support/TabWalk.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class KeyboardStatesTest : public StartedProgramTest {
protected:
    void SetUp() override
    {
        StartedProgramTest::SetUp();
        FillLayoutWeek();
        ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin")));
    }
};

// Shows `w` in front with the keyboard in it.
void Front(QWidget* w)
{
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([w] { return QApplication::activeWindow() == w; }));
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// Walks `w` as it is now: round with Tab and back, every grid left by Tab.
void Walk(QWidget* w, const char* where)
{
    SCOPED_TRACE(where);
    ExpectTabWalk(w, where);
    ExpectGridsLetTabGo(w);
}

} // namespace

TEST_F(KeyboardStatesTest, MarketOrdersOnBothTabsWithOrdersListed)
{
    QSqlQuery q(GetDBMgr()->GetConnection());
    ASSERT_TRUE(q.exec(QStringLiteral(
        "INSERT INTO PdtOrder (OrderShowId, OrderId, OrderDate, NickName, UserName, State, TotalPrice, PostType, "
        "PostFee, ShopId, PdtName, StyleStr, Price, Amount, SaleId, ImportFlg, ImportStr) VALUES "
        "('3141592653589793238', '3141592653589793238', date('now', '-1 day') || ' 09:00:00', '买家甲', '张三', "
        "'买家已付款，等待卖家发货', 40, '快递', 0, 1, '商品1', '颜色分类:蓝色', 40, 1, -1, 0, ''), "
        "('2718281828459045235', '2718281828459045235', date('now', '-1 day') || ' 10:00:00', '买家乙', '李四', "
        "'交易成功', 30, 'EMS', 0, 1, '商品2', '', 30, 1, -1, 1, '已导入')")))
        << q.lastError().text().toStdString();
    QWidget* w = FormRegistry::Find(QStringLiteral("TOrderListDownloadFrm"));
    if (!w)
        GTEST_SKIP() << "not built";
    Front(w);
    auto* tabs = w->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->currentIndex(), 0);
    auto* grid = tabs->currentWidget()->findChild<QTableView*>();
    ASSERT_TRUE(grid && grid->model() && grid->model()->rowCount() > 0) << "the orders are listed";
    Walk(w, "the order list");
    // The download tab, clicked where it is seen.
    QTabBar* bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    ASSERT_EQ(tabs->currentIndex(), 1);
    QApplication::processEvents();
    bar->setFocus(Qt::TabFocusReason); // where the click left the user
    Walk(w, "the download tab");
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    w->hide();
}

TEST_F(KeyboardStatesTest, EveryChartWindowOnceAYearIsShown)
{
    int walked = 0;
    for (const QString& name : FormRegistry::CreationOrder()) {
        auto* w = qobject_cast<StatChartFrm*>(FormRegistry::Find(name));
        if (!w)
            continue;
        SCOPED_TRACE(name.toStdString());
        Front(w);
        ASSERT_TRUE(ClickSeen(w->Button1));
        QApplication::processEvents();
        Front(w);
        Walk(w, "a year shown");
        w->hide();
        ++walked;
    }
    EXPECT_GT(walked, 0);
}

TEST_F(KeyboardStatesTest, TheTillWithAHeldSaleRestoredAndTheListItIsPickedFrom)
{
    auto* till = qobject_cast<TPosSaleFrm*>(FormRegistry::Find(QStringLiteral("TPosSaleFrm")));
    if (!till)
        GTEST_SKIP() << "not built";
    StoreHeldTillSale(QStringLiteral("HELD-1"), 3);
    StoreHeldTillSale(QStringLiteral("HELD-2"), 1);
    ASSERT_TRUE(till->PrepareTill());
    Front(till);
    ModalScript dialogs;
    int listed = 0;
    dialogs.Then([&](QDialog* d) {
        auto* list = static_cast<TPendingOrdersFrm*>(d);
        Front(list);
        listed = list->RowCount();
        Walk(list, "the held sales list");
        list->DBGrid1->setFocus();
        QTest::keyClick(list->DBGrid1, Qt::Key_Return); // the first held sale
        return list->result();
    });
    till->Edit1->setFocus();
    QTest::keyClick(till->Edit1, Qt::Key_F9);
    ASSERT_EQ(dialogs.Shown().size(), 1);
    EXPECT_GE(listed, 2);
    Front(till);
    ASSERT_GT(till->LineCount, 0) << "a held sale restored";
    Walk(till, "a held sale restored");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    till->hide();
}

TEST_F(KeyboardStatesTest, TheFindDatabaseWindowForALockedFile)
{
    TFindDatabaseFrm find;
    ModalScript dialogs;
    bool labelShown = true;
    dialogs.Then([&](QDialog* d) {
        Front(d);
        labelShown = static_cast<TFindDatabaseFrm*>(d)->Label1->isVisible();
        Walk(d, "a locked file");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        return d->result();
    });
    find.ShowFindDatabase(QStringLiteral("数据文件正被其他程序锁定"), true);
    EXPECT_EQ(dialogs.Shown().size(), 1);
    EXPECT_FALSE(labelShown);
    EXPECT_FALSE(find.isVisible()) << "Escape leaves the window";
}

// The node editor in each of its modes and the naming window, opened by the tree editor's
// own buttons: a product changed, a product and a category added, a category changed, the
// batch style binding.
TEST_F(KeyboardStatesTest, TheNodeEditorInEachModeAndTheNamingWindow)
{
    auto* w = qobject_cast<TPdtCtrlFrm*>(FormRegistry::Find(QStringLiteral("TPdtCtrlFrm")));
    if (!w)
        GTEST_SKIP() << "not built";
    Front(w);
    ModalScript s;
    const auto walkNext = [&s](const char* state) {
        s.Then([state](QDialog* d) {
            Front(d);
            Walk(d, state);
            return int(QDialog::Rejected);
        });
    };
    ASSERT_NE(w->PdtTreeFrm->SelectByPdtCode(QStringLiteral("B000")), nullptr);
    walkNext("a product changed");
    ASSERT_TRUE(ClickSeen(w->Buttons[8 - 1]));
    ASSERT_NE(w->PdtTreeFrm->SelectByPdtCode(QStringLiteral("C1")), nullptr);
    walkNext("a product added");
    ASSERT_TRUE(ClickSeen(w->Buttons[5 - 1]));
    walkNext("a category added");
    ASSERT_TRUE(ClickSeen(w->Buttons[6 - 1]));
    walkNext("a category changed");
    ASSERT_TRUE(ClickSeen(w->Buttons[8 - 1]));
    walkNext("the batch style binding");
    ASSERT_TRUE(ClickSeen(w->Buttons[9 - 1]));
    walkNext("the naming window");
    ASSERT_TRUE(ClickSeen(w->Buttons[10 - 1]));
    EXPECT_EQ(s.Shown().size(), 6);
    w->TreeChanged = false;
    w->hide();
}
