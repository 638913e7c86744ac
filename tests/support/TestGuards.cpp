#include "support/TestGuards.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

#include <unistd.h>

namespace {

pid_t g_runner = 0; // the test program's own process
int g_modalWaitBoundMs = kModalWaitBoundMs;

// The test running, kept at its start: while a failure is reported, gtest holds the lock
// that asking it would take.
std::string g_test = "(no test)";

// A child made by fork() that reached the runner: it ends here. stderr, since what the
// child has in its stdout buffer is its parent's and is dropped with _exit.
[[noreturn]] void EndChild(const std::string& what)
{
    std::fprintf(stderr, "a child made by fork() in %s came back to the test runner (%s): it ends with exit code %d\n",
                 g_test.c_str(), what.c_str(), kEscapedChildExitCode);
    std::fflush(stderr);
    _exit(kEscapedChildExitCode);
}

std::string Named(const QWidget* w)
{
    return QStringLiteral("%1 %2 '%3'")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), w->windowTitle())
        .toStdString();
}

// A window of its own, as the user sees one; pop-ups and tool tips go with their owner.
bool OwnWindow(const QWidget* w)
{
    switch (w->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Drawer:
    case Qt::Tool:
    case Qt::SplashScreen:
        return true;
    default:
        return false;
    }
}

class RunnerGuards : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo& test) override
    {
        if (getpid() != g_runner)
            EndChild("the next test started");
        g_test = std::string(test.test_suite_name()) + "." + test.name();
    }
    void OnTestPartResult(const testing::TestPartResult& result) override
    {
        if (getpid() != g_runner && result.failed())
            EndChild(std::string("a failure: ") + (result.summary() ? result.summary() : ""));
    }
    void OnTestEnd(const testing::TestInfo&) override
    {
        if (getpid() != g_runner)
            EndChild("its test ended");
        // The test's fixture is gone: what is still shown was left by the test.
        std::string left;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible())
                continue;
            if (OwnWindow(w))
                left += "\n  " + Named(w);
            w->hide();
        }
        QToolTip::hideText();
        if (!left.empty())
            ADD_FAILURE() << "the test left windows shown (hidden now; a window shown is closed by the test that "
                             "showed it):"
                          << left;
    }
};

// Counts the time the window thread's event loop waits with nothing to do while a modal
// window is up: a dialog run by exec() that nobody answers waits there for ever, while
// work under a progress window lets events through without waiting. Past the bound the
// test fails and the window is closed, so its exec() returns.
class ModalWaitGuard : public QObject {
public:
    ModalWaitGuard()
    {
        m_tick.setInterval(250);
        connect(&m_tick, &QTimer::timeout, this, &ModalWaitGuard::Tick);
        QAbstractEventDispatcher* events = QAbstractEventDispatcher::instance(qApp->thread());
        connect(events, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            if (m_tick.isActive())
                m_waiting.start();
        });
        connect(events, &QAbstractEventDispatcher::awake, this, [this] {
            if (m_waiting.isValid()) {
                m_waitedMs += m_waiting.elapsed();
                m_waiting.invalidate();
            }
        });
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !m_tick.isActive() && watched->isWidgetType()) {
            const auto* w = static_cast<QWidget*>(watched);
            if (w->isWindow() && w->isModal()) {
                m_modal = nullptr;
                m_waitedMs = 0;
                m_tick.start();
            }
        }
        return false;
    }

private:
    void Tick()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            m_tick.stop();
            m_waiting.invalidate();
            return;
        }
        if (modal != m_modal) { // another window waits: counted from now
            m_modal = modal;
            m_waitedMs = 0;
        }
        if (m_waitedMs < g_modalWaitBoundMs)
            return;
        ADD_FAILURE() << "a modal window waited " << m_waitedMs / 1000 << " s for an answer no test gave: "
                      << Named(modal) << " (closed now)";
        m_waitedMs = 0;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        if (modal->isVisible())
            modal->hide();
    }

    QTimer m_tick;
    QElapsedTimer m_waiting; // valid while the loop waits
    qint64 m_waitedMs = 0;
    QPointer<QWidget> m_modal;
};

} // namespace

int SetModalWaitBoundMs(int ms) { return std::exchange(g_modalWaitBoundMs, ms); }

void InstallTestGuards()
{
    g_runner = getpid();
    testing::UnitTest::GetInstance()->listeners().Append(new RunnerGuards);
    new ModalWaitGuard; // lives as long as the program
}
