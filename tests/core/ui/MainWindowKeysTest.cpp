// The main window without the mouse, as a new user works it after login: the left bar's
// modules and the container's functions chosen with the arrow keys and opened with Enter;
// Alt into the menu bar or F10 into its first menu, the menus walked with the arrow keys,
// Enter opening the function.
#include "core/ui/FrmContainer.h"
#include "core/ui/MainFrm.h"
#include "core/ui/kit/KeyboardReach.h"
#include "support/ProgramTest.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace {

class MainWindowKeysTest : public StartedProgramTest {
protected:
    void SetUp() override
    {
        StartedProgramTest::SetUp();
        ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin")));
        main = Main();
        ASSERT_NE(main, nullptr);
        main->show();
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == main; }));
    }
    void TearDown() override
    {
        if (main)
            main->hide();
        StartedProgramTest::TearDown();
    }
    static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    // The key of Alt alone, as the system sends it: down with the Alt modifier, up without.
    static void PressAlt()
    {
        QTest::keyPress(QApplication::focusWidget(), Qt::Key_Alt, Qt::AltModifier);
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Alt, Qt::NoModifier);
    }
    // The menu open now (a popup of the menu bar), after it had time to show.
    static QMenu* OpenMenu()
    {
        QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; });
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }

    TMainFrm* main = nullptr;
};

} // namespace

TEST_F(MainWindowKeysTest, ModulesAndFunctionsAreChosenWithTheArrowKeysAndOpenedWithEnter)
{
    QWidget* leftBar = main->LeftBar();
    TFrmContainer* container = main->Container();
    ASSERT_EQ(QApplication::focusWidget(), leftBar) << "the window opens with the keyboard in the left bar";
    const auto* leftFrame = KeyboardReach::FocusFrameOf(leftBar);
    ASSERT_NE(leftFrame, nullptr);
    EXPECT_TRUE(leftFrame->isVisible()) << "the chosen module shows it has the keyboard";

    Press(Qt::Key_Up); // already the first module: stays
    EXPECT_EQ(main->HoveredIndex(), 0);
    Press(Qt::Key_Down);
    Press(Qt::Key_Down);
    EXPECT_EQ(main->HoveredIndex(), 2);
    EXPECT_EQ(main->CurrentMainModule(), 0) << "the arrow keys choose; the module shows on Enter";
    EXPECT_TRUE(leftFrame->parentWidget()->isVisible()) << "the chosen module's highlight";
    Press(Qt::Key_Return);
    EXPECT_EQ(main->CurrentMainModule(), 2);
    EXPECT_EQ(container->CurrentModule(), 2);
    EXPECT_EQ(main->PanelText(5), QStringLiteral("当前主模块: 采购管理"));
    ASSERT_EQ(QApplication::focusWidget(), container) << "the keyboard goes on to the module's functions";
    EXPECT_TRUE(container->MarkerLabel()->isVisible());
    EXPECT_EQ(container->HoveredSlot(), 0);

    Press(Qt::Key_Down);
    Press(Qt::Key_Down);
    Press(Qt::Key_Down);
    Press(Qt::Key_Down); // past the last of four functions: stays there
    EXPECT_EQ(container->HoveredSlot(), 3);
    Press(Qt::Key_Up);
    Press(Qt::Key_Up);
    EXPECT_EQ(container->HoveredSlot(), 1);

    ModalScript dialogs;
    dialogs.Then([](QDialog* d) { return d->result(); });
    Press(Qt::Key_Return); // "采购订单管理"
    ASSERT_EQ(dialogs.Shown().size(), 1);
    EXPECT_EQ(dialogs.Shown().first()->objectName(), QStringLiteral("BuyOrdersFrm"));
    EXPECT_TRUE(main->PanelText(6).isEmpty());

    // Left goes back to the modules, where the keyboard chose last.
    Press(Qt::Key_Left);
    EXPECT_EQ(QApplication::focusWidget(), leftBar);
    EXPECT_EQ(main->HoveredIndex(), 2);
    EXPECT_FALSE(container->MarkerLabel()->isVisible());
    // Tab goes on to the functions as well.
    Press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), container);
}

TEST_F(MainWindowKeysTest, AltAndF10TakeTheKeyboardIntoTheMenusWhichTheArrowKeysAndEnterWork)
{
    QMenuBar* bar = main->MainMenu();
    const QList<QAction*> tops = bar->actions();
    ASSERT_EQ(tops.size(), 11);

    // Alt marks the first menu; Right the next; Esc leaves the bar.
    PressAlt();
    EXPECT_EQ(bar->activeAction(), tops[0]) << "the first menu is marked";
    EXPECT_EQ(QApplication::focusWidget(), bar);
    Press(Qt::Key_Right);
    EXPECT_EQ(bar->activeAction(), tops[1]);
    Press(Qt::Key_Escape);
    EXPECT_EQ(bar->activeAction(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), main->LeftBar()) << "back where the keyboard was";

    // F10 opens the first menu; Right the next; Esc closes it, a second Esc leaves the bar.
    Press(Qt::Key_F10);
    QMenu* first = OpenMenu();
    EXPECT_EQ(first, tops[0]->menu());
    ASSERT_NE(first, nullptr);
    QTest::keyClick(first, Qt::Key_Right);
    QMenu* second = OpenMenu();
    EXPECT_EQ(second, tops[1]->menu());
    ASSERT_NE(second, nullptr);
    QTest::keyClick(second, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
    Press(Qt::Key_Escape);
    EXPECT_EQ(bar->activeAction(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), main->LeftBar());
    EXPECT_TRUE(main->isVisible()) << "Esc in the menus does not end the program";

    // Alt, Right to "销售管理", Down opens it, Down to "商品POS机销售", Enter.
    ModalScript dialogs;
    dialogs.Then([](QDialog* d) { return d->result(); });
    PressAlt();
    Press(Qt::Key_Right);
    Press(Qt::Key_Down);
    QMenu* menu = OpenMenu();
    ASSERT_NE(menu, nullptr) << "Down opens the marked menu";
    EXPECT_EQ(menu, tops[1]->menu());
    QTest::keyClick(menu, Qt::Key_Down);
    EXPECT_EQ(menu->activeAction()->text(), QStringLiteral("商品POS机销售"));
    QTest::keyClick(menu, Qt::Key_Return);
    ASSERT_EQ(dialogs.Shown().size(), 1);
    EXPECT_EQ(dialogs.Shown().first()->objectName(), QStringLiteral("PosSaleFrm"));
}
