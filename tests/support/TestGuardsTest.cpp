// The test program's own guards (TestGuards.h): a modal window nobody answers fails its
// test and closes instead of waiting for ever, work under a progress window is not taken
// for such a wait, a forked child never goes on to run the tests, and a test that leaves
// a window shown fails.
#include "core/IniFile.h"
#include "core/ui/FindDatabaseFrm.h"
#include "core/ui/GlobalObjFrm.h"
#include "core/ui/kit/MessageService.h"
#include "core/ui/kit/ModalRunner.h"
#include "core/ui/kit/ProgressDlg.h"
#include "support/ProgramTest.h"
#include "support/TestGuards.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QProcess>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// The guard's bound made short for these tests.
class ShortModalWait {
public:
    ShortModalWait() : m_before(SetModalWaitBoundMs(300)) {}
    ~ShortModalWait() { SetModalWaitBoundMs(m_before); }

private:
    int m_before;
};

// The messages of the failures `work` reports, kept from the running test.
std::vector<std::string> FailuresOf(const std::function<void()>& work)
{
    testing::TestPartResultArray failures;
    {
        testing::ScopedFakeTestPartResultReporter intercept(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        work();
    }
    std::vector<std::string> said;
    for (int i = 0; i < failures.size(); ++i)
        said.push_back(failures.GetTestPartResult(i).message());
    return said;
}

} // namespace

using TestGuardsTest = StartUpTest;

// Every way a window waits for the user, with nobody scripted to answer: the wait ends
// with one failure that names the window, and the window is gone.
TEST_F(TestGuardsTest, AModalWindowNobodyAnswersFailsTheTestAndCloses)
{
    ShortModalWait bound;
    struct Case {
        const char* what;
        const char* named; // the window's class, as the failure names it
        std::function<void()> wait;
    };
    const Case cases[] = {
        {"a dialog run by exec()", "QDialog", [] {
             QDialog dialog;
             EXPECT_EQ(dialog.exec(), QDialog::Rejected);
         }},
        {"the kit's runner without a script", "QDialog", [] {
             QDialog dialog;
             EXPECT_EQ(RunModal(&dialog), QDialog::Rejected);
         }},
        {"a message box of the program's own message service", "", [&] {
             SetMessageService(nullptr); // the boxes the program shows
             Msg().Warning(nullptr, QStringLiteral("没有人回答的提示"));
             SetMessageService(&msgs);
         }},
        {"the find-database window of a start whose data file is missing", "TFindDatabaseFrm", [&] {
             IniInfo ini;
             ini.DataPath = ProgramDir() + QStringLiteral("/nowhere/Kestal.mdb");
             SaveIniInfo(ini);
             TFindDatabaseFrm find;
             EXPECT_FALSE(GlobalObjFrm::StartUp(find));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> failures = FailuresOf(c.wait);
        ASSERT_EQ(failures.size(), 1u);
        const std::string& said = failures.front();
        EXPECT_NE(said.find("a modal window waited"), std::string::npos) << said;
        EXPECT_NE(said.find(c.named), std::string::npos) << said;
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

// Work on the window thread under its progress window lets events through without
// waiting for them: however long it lasts, it is not a window waiting for an answer.
TEST(TestGuards, WorkUnderAProgressWindowIsNotAWait)
{
    ShortModalWait bound;
    ProgressDlg::SetShowAfterMs(0);
    bool shown = false;
    const std::vector<std::string> failures = FailuresOf([&] {
        ProgressDlg progress(nullptr, QStringLiteral("导出"), QStringLiteral("正在导出"), QStringLiteral("行"));
        QElapsedTimer clock;
        clock.start();
        for (qint64 done = 0; clock.elapsed() < 1500; ++done) {
            ASSERT_TRUE(progress.Step(done));
            shown = shown || (progress.isVisible() && progress.isModal());
            usleep(1000);
        }
    });
    ProgressDlg::SetShowAfterMs(-1);
    EXPECT_TRUE(shown) << "the work ran under its modal progress window";
    EXPECT_TRUE(failures.empty()) << failures.front();
}

// A child made by fork() that leaves its work without _exit() - an exception, a failed
// check, a plain return - ends at the runner with its own exit code instead of running
// the program's remaining tests as a second copy.
TEST(TestGuards, AForkedChildThatComesBackToTheRunnerEndsThere)
{
    struct Case {
        const char* what;
        int escape;
    };
    const Case cases[] = {{"an exception out of the test", 0}, {"a failed check", 1}, {"a return from the test", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (c.escape == 0)
                throw std::runtime_error("the child's work failed");
            if (c.escape == 1)
                ADD_FAILURE() << "the child's check failed";
            if (c.escape == 2)
                return;
            _exit(0); // only without the guard
        }
        int status = -1;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kEscapedChildExitCode) << "status " << status;
    }
}

// Run by ATestThatLeavesAWindowShownFails in a test program of its own.
TEST(TestGuardsSelf, DISABLED_ShowsAWindowAndLeavesIt)
{
    auto* left = new QWidget;
    left->setObjectName(QStringLiteral("LeftShown"));
    left->show();
}

// A window a test leaves shown fails that test (not the later ones whose mouse it takes),
// naming the window.
TEST(TestGuards, ATestThatLeavesAWindowShownFails)
{
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_also_run_disabled_tests"),
               QStringLiteral("--gtest_filter=TestGuardsSelf.DISABLED_ShowsAWindowAndLeavesIt")});
    ASSERT_TRUE(run.waitForFinished(120000)) << "the test program did not end";
    const QString out = QString::fromUtf8(run.readAll());
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 1) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("[  FAILED  ] TestGuardsSelf.DISABLED_ShowsAWindowAndLeavesIt")))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("QWidget LeftShown"))) << out.toStdString();
}
