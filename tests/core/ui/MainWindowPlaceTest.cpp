// Where the main window and the till open: their frames, title bar included, inside the
// screen's available area (the till's filling it). Under a window manager the frame is
// known only after the window is on the screen, and the system placed the window guessing
// it: on a 1024x768 screen the main window (nearly as tall) opened with its title bar above
// the screen, and on a 1280x1024 screen the till now and then opened at the screen's size,
// its frame and the bottom of its lines below the screen. And where message boxes open:
// centred over their windows (one now and then stayed in the screen's corner, moved there
// for a position passing while the window manager framed it). The checks run here
// offscreen and again in a program of their own on a virtual display with a window manager
// (Xvfb and openbox; skipped without them).
#include "core/ui/MainFrm.h"
#include "core/ui/kit/FormRegistry.h"
#include "core/ui/kit/MessageService.h"
#include "partners/ui/ClientMailFrm.h"
#include "products/ui/StyleEditFrm.h"
#include "sales/ui/PosSaleFrm.h"
#include "core/DbError.h"
#include "core/ui/FrmContainer.h"
#include "support/LockHolder.h"
#include "support/ProgramTest.h"
#include "support/ShownWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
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

// A message box as it stood once placed: its text, its inside and the inside of the window
// it belongs to.
struct PlacedBox {
    QString text;
    QRect box;
    QRect window;
};

// While it lives, each message box that comes up is left until it is placed (on the screen,
// framed under a window manager, and a moment more for the window manager to carry out a
// move it was asked for), read, and closed with Enter on the button that has the keyboard.
class BoxWatch {
public:
    BoxWatch()
    {
        m_poll.setInterval(20);
        QObject::connect(&m_poll, &QTimer::timeout, [this] { Look(); });
        m_poll.start();
    }
    const QList<PlacedBox>& Placed() const { return m_placed; }

private:
    void Look()
    {
        // The waits below run event loops, in which the timer comes again.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (m_looking || !box || !box->isVisible())
            return;
        m_looking = true;
        QPointer<QMessageBox> shown(box);
        const bool onScreen = QTest::qWaitFor(
            [&] { return !shown || (shown->windowHandle() && shown->windowHandle()->isExposed()); }, 5000);
        if (QGuiApplication::platformName() != QLatin1String("offscreen")) { // a window manager may frame it
            (void)QTest::qWaitFor([&] { return !shown || !shown->windowHandle()->frameMargins().isNull(); }, 2000);
            QTest::qWait(300);
        }
        if (shown && onScreen) {
            m_placed.append({shown->text(), shown->geometry(), shown->parentWidget()->window()->geometry()});
            (void)QTest::qWaitFor([&] { return !shown || QApplication::activeWindow() == shown; }, 2000); // for Enter
        } else {
            ADD_FAILURE() << "a message box that did not come on the screen";
        }
        if (shown) {
            QWidget* key = QApplication::activeWindow() == shown ? QApplication::focusWidget() : shown->focusWidget();
            QTest::keyClick(key ? key : shown.data(), Qt::Key_Return);
        }
        if (!QTest::qWaitFor([&] { return !shown || !shown->isVisible(); }, 2000)) {
            ADD_FAILURE() << "Enter did not close the box " << shown->text().toStdString();
            shown->reject();
        }
        m_looking = false;
    }

    QTimer m_poll;
    QList<PlacedBox> m_placed;
    bool m_looking = false;
};

// Whether the box stands centred over its window, within what a frame shifts it by: Qt
// centres a box not yet framed for a frame it guesses (up to a title bar of 40 pixels and
// borders of 10), and a window being fitted to the screen as the box opens moves its
// centre by half its frame.
bool Centred(const PlacedBox& b)
{
    const QPoint off = b.box.center() - b.window.center();
    return qAbs(off.x()) <= 60 && qAbs(off.y()) <= 60;
}

class MessageBoxPlaceTest : public StartedProgramTest {
protected:
    void SetUp() override
    {
        StartedProgramTest::SetUp();
        SetMessageService(nullptr); // the program's own boxes
    }
    void TearDown() override
    {
        SetMessageService(&msgs);
        StartedProgramTest::TearDown();
    }
    // Every box `watch` saw centred over its window; each one's text is `text`.
    static void ExpectCentred(const BoxWatch& watch, int boxes, const QString& text)
    {
        EXPECT_EQ(watch.Placed().size(), boxes);
        int stray = 0;
        for (int i = 0; i < watch.Placed().size(); ++i) {
            const PlacedBox& b = watch.Placed()[i];
            EXPECT_EQ(b.text, text);
            if (!Centred(b)) {
                ++stray;
                ADD_FAILURE() << "box " << i + 1 << " at " << Text(b.box).toStdString() << " over the window "
                              << Text(b.window).toStdString();
            }
        }
        EXPECT_EQ(stray, 0) << "of " << watch.Placed().size() << " boxes";
    }
};

// Until the window shown is on the screen (exposed since its showing: the window system
// tells a window hidden before that it is off the screen only a moment later, see
// Close).
bool OnScreen(QWidget* window)
{
    return QTest::qWaitForWindowExposed(window);
}
// Hides the window and waits until the window system has taken it off the screen, so that
// the next showing's exposure is its own.
bool Close(QDialog* window)
{
    window->reject();
    return QTest::qWaitFor([window] { return !window->windowHandle()->isExposed(); }, 5000);
}

// Fifty message boxes in a row, each centred over its window: the till's F8 on an empty
// sale and the style editor's warning on an empty group name (reached by Tab and Enter),
// each pressed as soon as its window is on the screen, the window opened afresh for every
// box (a box over a window just opened was the one most often left in the corner).
TEST_F(MessageBoxPlaceTest, FiftyBoxesOpenCentredOverTheirWindows)
{
    const int openings = 25; // of each window
    ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin")));
    {
        BoxWatch watch;
        TPosSaleFrm till;
        for (int opening = 1; opening <= openings; ++opening) {
            SCOPED_TRACE(testing::Message() << "till opening " << opening);
            ASSERT_TRUE(till.PrepareTill());
            till.show();
            ASSERT_TRUE(OnScreen(&till));
            QTest::keyClick(till.focusWidget(), Qt::Key_F8);
            ASSERT_TRUE(Close(&till));
        }
        ExpectCentred(watch, openings, QStringLiteral("不允许挂空单!"));
    }
    {
        BoxWatch watch;
        auto* editor = FormRegistry::Get<TStyleEditFrm>(QStringLiteral("TStyleEditFrm"));
        ASSERT_NE(editor, nullptr);
        editor->Edit1->clear();
        for (int opening = 1; opening <= openings; ++opening) {
            SCOPED_TRACE(testing::Message() << "style editor opening " << opening);
            editor->show();
            ASSERT_TRUE(OnScreen(editor));
            for (int tab = 0; tab < 10 && editor->focusWidget() != editor->Edit1; ++tab)
                QTest::keyClick(editor->focusWidget(), Qt::Key_Tab);
            ASSERT_EQ(editor->focusWidget(), editor->Edit1);
            QTest::keyClick(editor->Edit1, Qt::Key_Return);
            ASSERT_TRUE(Close(editor));
        }
        ExpectCentred(watch, openings, QStringLiteral("规格组名称不能为空!"));
    }
}

// The mail window opened without complete mail settings: the warning opens centred over
// the window, at each opening.
TEST_F(MessageBoxPlaceTest, TheMailSettingsWarningOpensCentredOverTheMailWindow)
{
    ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin")));
    auto* mail = FormRegistry::Get<TClientMailFrm>(QStringLiteral("TClientMailFrm"));
    ASSERT_NE(mail, nullptr);
    BoxWatch watch;
    for (int opening = 1; opening <= 5; ++opening) {
        SCOPED_TRACE(testing::Message() << "opening " << opening);
        // Once the warning is closed the user closes the window.
        QTimer::singleShot(0, mail, [&] {
            EXPECT_TRUE(QTest::qWaitFor([&] { return watch.Placed().size() == opening; }, 10000));
            mail->Image4Click();
        });
        mail->OpenMailForm({QStringLiteral("a@example.com")});
    }
    ExpectCentred(watch, 5, TClientMailFrm::IncompleteText());
}

// A new sales order asked for while another workstation holds the data file past the wait:
// its editor never shows, and the box that says why opens centred over the window the user
// asked from (the main window), not over the place of the editor that did not open; at
// each try.
TEST_F(MessageBoxPlaceTest, TheBoxOfAnEditorThatDidNotOpenIsCentredOverTheWindowShown)
{
    ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin")));
    Main()->show();
    ASSERT_TRUE(OnScreen(Main()));
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        WaitUntilFramed(Main());
    const ScopedLockWaitMs shortWait(200);
    LockHolder other(ProgramDir() + QStringLiteral("/Data/Kestal.mdb"));
    ASSERT_TRUE(other.Held());
    BoxWatch watch;
    const int tries = 5;
    for (int i = 0; i < tries; ++i) {
        // The main window active, as the window manager leaves it once a box has closed.
        Main()->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == Main(); }, 5000));
        OpenSlotSeen(Main()->Container(), 1, 0); // 商品日常销售
    }
    ExpectCentred(watch, tries, QStringLiteral("打开订单失败: ") + DbBusyText());
    for (const PlacedBox& b : watch.Placed())
        EXPECT_EQ(b.window, Main()->geometry()) << "a box over " << Text(b.window).toStdString();
    Main()->hide();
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

// The boxes in a program of their own on a 1280x1024 and a 1024x768 virtual display under a
// window manager.
TEST(MainWindowPlaceOnScreenTest, MessageBoxesOnA1280x1024ScreenUnderAWindowManager)
{
    RunOnVirtualScreen(QStringLiteral("1280x1024"), QStringLiteral("MessageBoxPlaceTest.FiftyBoxesOpenCentredOverTheirWindows"));
}
TEST(MainWindowPlaceOnScreenTest, MessageBoxesOnA1024x768ScreenUnderAWindowManager)
{
    RunOnVirtualScreen(QStringLiteral("1024x768"), QStringLiteral("MessageBoxPlaceTest.FiftyBoxesOpenCentredOverTheirWindows"));
}
TEST(MainWindowPlaceOnScreenTest, TheBoxOfAnEditorThatDidNotOpenOnA1280x1024ScreenUnderAWindowManager)
{
    RunOnVirtualScreen(QStringLiteral("1280x1024"),
                       QStringLiteral("MessageBoxPlaceTest.TheBoxOfAnEditorThatDidNotOpenIsCentredOverTheWindowShown"));
}
TEST(MainWindowPlaceOnScreenTest, TheMailWarningOnA1024x768ScreenUnderAWindowManager)
{
    RunOnVirtualScreen(QStringLiteral("1024x768"),
                       QStringLiteral("MessageBoxPlaceTest.TheMailSettingsWarningOpensCentredOverTheMailWindow"));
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
