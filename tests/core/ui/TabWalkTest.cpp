// Every window of the program walked with Tab and Shift+Tab as a keyboard user walks it:
// the window opens with the keyboard in one of its controls; Tab reaches every control the
// keyboard can use, each once, row by row over the screen (top to bottom, each row left to
// right; a group box, the product tree or a query frame as one block), and comes round to
// where it started; no grid, memo or box keeps it; Shift+Tab goes the same way back; every
// button is reached by the keyboard, and every grid with rows lets Tab go from any cell.
#include "core/ui/kit/FormRegistry.h"
#include "support/LayoutCheck.h"
#include "support/ProgramTest.h"
#include "support/TabWalk.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <ostream>

// The test parameter as text (defined with the layout test).
void PrintTo(const QString& s, std::ostream* os);

namespace {

// Registered but never shown on their own: the main window shows its own module container.
const QStringList kEmbedded = {QStringLiteral("TFrmContainer")};

class TabWalkTest : public StartedProgramTest, public testing::WithParamInterface<QString> {
protected:
    void SetUp() override
    {
        StartedProgramTest::SetUp();
        FillLayoutWeek();
        ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin")));
    }
};

TEST_P(TabWalkTest, TabReachesEveryControlRowByRowAndComesRound)
{
    QWidget* w = FormRegistry::Find(GetParam());
    if (!w)
        GTEST_SKIP() << "not built";
    if (kEmbedded.contains(GetParam()))
        GTEST_SKIP() << "shown inside another window";
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([w] { return QApplication::activeWindow() == w; }));
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    if (UsableControls(w).isEmpty())
        GTEST_SKIP() << "nothing for the keyboard";
    ExpectTabWalk(w);
    // Every grid with rows lets Tab go from any cell (the walk above passes a grid that
    // has fewer cells than it presses Tab).
    ExpectGridsLetTabGo(w);
    w->hide();
    QApplication::processEvents();
}

std::vector<QString> Windows()
{
    std::vector<QString> names;
    for (const QString& n : FormRegistry::CreationOrder())
        names.push_back(n);
    return names;
}

INSTANTIATE_TEST_SUITE_P(EveryWindow, TabWalkTest, testing::ValuesIn(Windows()),
                         [](const testing::TestParamInfo<QString>& info) { return info.param.toStdString(); });

} // namespace
