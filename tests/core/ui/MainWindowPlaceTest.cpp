// Where the main window and the till open: their frames, title bar included, inside the
// screen's available area (the till's filling it). Under a window manager the frame is
// known only after the window is on the screen, and the system placed the window guessing
// it: on a 1024x768 screen the main window (nearly as tall) opened with its title bar above
// the screen, and on a 1280x1024 screen the till now and then opened at the screen's size,
// its frame and the bottom of its lines below the screen. The checks run here offscreen and
// again in a program of their own on a virtual display with a window manager (Xvfb and
// openbox; skipped without them).
#include "core/ui/MainFrm.h"
#include "sales/ui/PosSaleFrm.h"
#include "support/ProgramTest.h"

#include <QCoreApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>

#include <csignal>

#include <unistd.h>

namespace {

class MainWindowPlaceTest : public StartedProgramTest {};

QString Text(const QRect& r) { return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); }

// Whether `frame` lies inside `area`, or, larger than the area, has its top left corner
// inside.
bool Inside(const QRect& frame, const QRect& area)
{
    const bool fitsWide = frame.width() <= area.width(), fitsHigh = frame.height() <= area.height();
    return area.contains(frame.topLeft()) && (!fitsWide || frame.right() <= area.right())
           && (!fitsHigh || frame.bottom() <= area.bottom());
}

QRect FrameOf(const QWidget* w) { return w->geometry().marginsAdded(w->windowHandle()->frameMargins()); }

// Under a window manager: until it has framed the window (no frame without one).
void WaitUntilFramed(const QWidget* w)
{
    QTest::qWaitFor([&] { return !w->windowHandle()->frameMargins().isNull(); }, 5000);
}

// The main window as the login opens it (the login window hidden) has its frame inside the
// available area, or, larger than the area, its top left corner inside.
TEST_F(MainWindowPlaceTest, TheMainWindowOpensWithItsFrameInsideTheScreen)
{
    ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin")));
    TMainFrm* main = Main();
    ASSERT_NE(main, nullptr);
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    WaitUntilFramed(main);
    const QRect area = main->screen()->availableGeometry();
    // The window is moved inside once it is framed, as the window system gets to it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Inside(FrameOf(main), area); }, 5000))
        << "frame " << Text(FrameOf(main)).toStdString() << " outside the available area " << Text(area).toStdString();
    main->hide();
}

// The till, opened ten times, fills the available area frame included each time: none of
// its frame, lines or key panel off the screen.
TEST_F(MainWindowPlaceTest, TheTillOpensFillingTheScreenWithItsFrame)
{
    ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin")));
    // One till, as the program makes it at the login and opens it again and again.
    TPosSaleFrm till;
    for (int opening = 1; opening <= 10; ++opening) {
        SCOPED_TRACE(testing::Message() << "opening " << opening);
        ASSERT_TRUE(till.PrepareTill());
        till.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&till));
        WaitUntilFramed(&till);
        const QRect area = till.screen()->availableGeometry();
        EXPECT_TRUE(QTest::qWaitFor([&] { return FrameOf(&till) == area; }, 5000))
            << "frame " << Text(FrameOf(&till)).toStdString() << ", the available area " << Text(area).toStdString();
        till.reject();
    }
}

// The program's test `filter` in a program of its own on a virtual display of `screen`
// ("1024x768") under a window manager.
void RunOnVirtualScreen(const QString& screen, const QString& filter)
{
    for (const char* tool : {"xvfb-run", "Xvfb", "openbox", "xprop"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << "needs " << tool << " (xvfb, openbox, x11-utils)";
    // openbox on the display, the test once openbox manages it, openbox ended with it.
    const QString script = QStringLiteral(
        "openbox >/dev/null 2>&1 & wm=$!\n"
        "for i in $(seq 200); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; "
        "sleep 0.05; done\n"
        "\"$0\" \"$@\"; rc=$?\n"
        "kill $wm; wait $wm 2>/dev/null\n"
        "exit $rc\n");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // A process group of its own, so that xvfb-run, Xvfb, openbox and the program end
    // together should the test have to be stopped.
    child.setChildProcessModifier([] { ::setsid(); });
    child.start(QStringLiteral("xvfb-run"),
                {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 %1x24").arg(screen),
                 QStringLiteral("/bin/sh"), QStringLiteral("-c"), script, QCoreApplication::applicationFilePath(),
                 QStringLiteral("-platform"), QStringLiteral("xcb"), QStringLiteral("--gtest_filter=") + filter});
    ASSERT_TRUE(child.waitForStarted(30000));
    if (!child.waitForFinished(180000)) {
        ::kill(-pid_t(child.processId()), SIGKILL);
        child.waitForFinished(30000);
        FAIL() << "the program on the virtual display did not end its test";
    }
    const QString out = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << out.right(3000).toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.right(3000).toStdString();
}

// The same in a program of its own on a 1024x768 virtual display under a window manager.
TEST(MainWindowPlaceOnScreenTest, OnA1024x768ScreenUnderAWindowManager)
{
    RunOnVirtualScreen(QStringLiteral("1024x768"),
                       QStringLiteral("MainWindowPlaceTest.TheMainWindowOpensWithItsFrameInsideTheScreen"));
}

// The till the same way on a 1280x1024 virtual display.
TEST(MainWindowPlaceOnScreenTest, TheTillOnA1280x1024ScreenUnderAWindowManager)
{
    RunOnVirtualScreen(QStringLiteral("1280x1024"),
                       QStringLiteral("MainWindowPlaceTest.TheTillOpensFillingTheScreenWithItsFrame"));
}

} // namespace
