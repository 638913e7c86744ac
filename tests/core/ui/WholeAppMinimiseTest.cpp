// The program minimises as a whole: the main window or a function window minimised (as
// the window manager's minimise button does) takes every window of the program with it,
// and restoring any of them brings them all back with the function window in front.
#include "core/ui/MainFrm.h"
#include "support/ProgramTest.h"
#include "sales/ui/PosKeys.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QTest>

namespace {

class WholeAppMinimiseTest : public StartedProgramTest {};

// As the window manager does it; the window system's reports of the new states are
// taken in before the user's next action.
void Minimise(QWidget* w)
{
    w->setWindowState(w->windowState() | Qt::WindowMinimized);
    QCoreApplication::processEvents();
}
void Restore(QWidget* w)
{
    w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    QCoreApplication::processEvents();
}

} // namespace

TEST_F(WholeAppMinimiseTest, AnyWindowMinimisesTheProgramAndRestoringBringsTheFrontWindowBack)
{
    ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin")));
    TMainFrm* main = Main();
    ASSERT_NE(main, nullptr);
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    EXPECT_TRUE(main->windowFlags() & Qt::WindowMinimizeButtonHint);

    // Which window the user minimises, and which one the task bar restores.
    struct Case {
        const char* what;
        bool minimiseMain;
        bool restoreMain;
    } cases[] = {
        {"the function window minimised, the main window restored", false, true},
        {"the main window minimised, the function window restored", true, false},
        {"the function window minimised and restored", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModalScript dialogs;
        dialogs.Then([&](QDialog* d) {
            d->setWindowModality(Qt::ApplicationModal); // as the container's modal showing
            d->show();
            Activate(d, d);
            EXPECT_TRUE(d->windowFlags() & Qt::WindowMinimizeButtonHint) << "the button is offered";
            Minimise(c.minimiseMain ? static_cast<QWidget*>(main) : d);
            EXPECT_TRUE(main->isMinimized());
            EXPECT_TRUE(d->isMinimized());
            Restore(c.restoreMain ? static_cast<QWidget*>(main) : d);
            EXPECT_FALSE(main->isMinimized());
            EXPECT_FALSE(d->isMinimized());
            EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == d; }))
                << "the function window is in front with the keyboard";
            d->reject();
            d->setWindowModality(Qt::NonModal);
            return int(QDialog::Rejected);
        });
        main->MenuItemClick(3, 0); // 库存查询
        ASSERT_EQ(dialogs.Shown().size(), 1);
    }

    // Alone, the main window minimises and comes back as well.
    Minimise(main);
    EXPECT_TRUE(main->isMinimized());
    Restore(main);
    EXPECT_FALSE(main->isMinimized());
    main->hide();
}
