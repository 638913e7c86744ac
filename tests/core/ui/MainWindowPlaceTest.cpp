// Where the main window opens: its frame, title bar included, inside the screen's
// available area. Under a window manager the frame is known only after the window is on
// the screen, and the system placed the window guessing it: on a 1024x768 screen the main
// window (nearly as tall) opened with its title bar above the screen. The check runs here
// offscreen and again in a program of its own on a 1024x768 virtual display with a window
// manager (Xvfb and openbox; skipped without them).
#include "core/ui/MainFrm.h"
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

// The main window as the login opens it (the login window hidden) has its frame inside the
// available area, or, larger than the area, its top left corner inside.
TEST_F(MainWindowPlaceTest, TheMainWindowOpensWithItsFrameInsideTheScreen)
{
    ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin")));
    TMainFrm* main = Main();
    ASSERT_NE(main, nullptr);
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    // Under a window manager: until it has framed the window (no frame without one).
    QTest::qWaitFor([&] { return !main->windowHandle()->frameMargins().isNull(); }, 5000);
    const QRect area = main->screen()->availableGeometry();
    const auto frame = [&] { return main->geometry().marginsAdded(main->windowHandle()->frameMargins()); };
    const auto inside = [&] {
        const QRect f = frame();
        const bool fitsWide = f.width() <= area.width(), fitsHigh = f.height() <= area.height();
        return area.contains(f.topLeft()) && (!fitsWide || f.right() <= area.right())
               && (!fitsHigh || f.bottom() <= area.bottom());
    };
    // The window is moved inside once it is framed, as the window system gets to it.
    EXPECT_TRUE(QTest::qWaitFor(inside, 5000))
        << "frame " << Text(frame()).toStdString() << " outside the available area " << Text(area).toStdString();
    main->hide();
}

// The same in a program of its own on a 1024x768 virtual display under a window manager.
TEST(MainWindowPlaceOnScreenTest, OnA1024x768ScreenUnderAWindowManager)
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
                {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1024x768x24"), QStringLiteral("/bin/sh"),
                 QStringLiteral("-c"), script, QCoreApplication::applicationFilePath(), QStringLiteral("-platform"),
                 QStringLiteral("xcb"),
                 QStringLiteral("--gtest_filter=MainWindowPlaceTest.TheMainWindowOpensWithItsFrameInsideTheScreen")});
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

} // namespace
