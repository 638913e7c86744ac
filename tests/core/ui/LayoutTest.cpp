// Every window of the program as a user sees it: opened at its own size on a shop with a
// few days of history, each visible control inside its window, none over another, no text
// cut, every picture over its control showing its caption.
#include "core/ui/kit/FormRegistry.h"
#include "support/LayoutCheck.h"
#include "support/ProgramTest.h"

#include <QApplication>
#include <QDate>
#include <QWidget>

#include <gtest/gtest.h>

#include <ostream>

void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

namespace {

// Registered but never shown on their own: the main window shows its own module container.
const QStringList kEmbedded = {QStringLiteral("TFrmContainer")};

class LayoutTest : public StartedProgramTest, public testing::WithParamInterface<QString> {
protected:
    void SetUp() override
    {
        StartedProgramTest::SetUp();
        FillLayoutWeek();
        ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin")));
    }
};

// Opens a window as the program shows it and returns what the user could not see or use.
QStringList ProblemsOf(QWidget* w)
{
    w->show();
    w->activateWindow();
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    QStringList problems = LayoutProblems(w);
    SaveShot(w, w->objectName());
    w->hide();
    QApplication::processEvents();
    return problems;
}

TEST_P(LayoutTest, WindowIsLaidOutAsSeen)
{
    QWidget* w = FormRegistry::Find(GetParam());
    if (!w)
        GTEST_SKIP() << "not built";
    if (kEmbedded.contains(GetParam()))
        GTEST_SKIP() << "shown inside another window";
    const QStringList problems = ProblemsOf(w);
    EXPECT_TRUE(problems.isEmpty()) << GetParam().toStdString() << " " << w->size().width() << "x"
                                    << w->size().height() << ":\n  "
                                    << problems.join(QStringLiteral("\n  ")).toStdString();
}

std::vector<QString> Windows()
{
    std::vector<QString> names;
    for (const QString& n : FormRegistry::CreationOrder())
        names.push_back(n);
    return names;
}

INSTANTIATE_TEST_SUITE_P(EveryWindow, LayoutTest, testing::ValuesIn(Windows()),
                         [](const testing::TestParamInfo<QString>& info) { return info.param.toStdString(); });

} // namespace
