/*
 * Shows a modal wait window only once a wait has lasted ShowAfterMs, and lets the user cancel it.
 * Poll is one step: it shows the window when due, refreshes both labels and handles pending
 * events. RunUntil repeats that step in a loop of its own until done() holds, calling cancel()
 * once. Cancelling only sets m_cancelled and greys the button, so the window stays until the wait
 * ends; g_current names the shown window for Current().
 */
#include "core/ui/kit/WaitDlg.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// QPointer: reads as null once the window it names is destroyed.
QPointer<WaitDlg> g_current;
}

WaitDlg::WaitDlg(QWidget* parent) : FrmBase(QStringLiteral("WaitDlg"), QStringLiteral("请稍候"), parent)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);
    QVBoxLayout* outer = PaddedOuter();
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setMinimumWidth(380);
    outer->addWidget(Label1);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    outer->addWidget(Label2);
    QHBoxLayout* row = AddButtonRow();
    Button1 = AddButton(row, QStringLiteral("Button1"), QStringLiteral("取消"), [this] { Button1Click(); });
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

WaitDlg::~WaitDlg()
{
    if (g_current == this)
        g_current = nullptr;
}

void WaitDlg::SetText(const QString& text)
{
    // Poll calls this on every step, so the label is only touched when the text changes.
    if (Label1->text() != text)
        Label1->setText(text);
}

QString WaitDlg::Text() const { return Label1->text(); }

void WaitDlg::Button1Click()
{
    m_cancelled = true;
    Label2->setText(QStringLiteral("正在取消…"));
    Button1->setEnabled(false);
}

void WaitDlg::reject()
{
    // Escape and the close box cancel the wait; the window closes when the wait ends.
    Button1Click();
}

WaitDlg* WaitDlg::Current() { return g_current; }

bool WaitDlg::Poll(int waitedMs, const QString& text)
{
    if (!isVisible() && waitedMs >= ShowAfterMs) {
        SetText(text);
        g_current = this;
        show();
        raise();
    }
    if (isVisible()) {
        SetText(text);
        if (!m_cancelled)
            Label2->setText(QStringLiteral("已等待 %1 秒").arg(waitedMs / 1000));
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    } else {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    return !m_cancelled;
}

bool WaitDlg::RunUntil(QWidget* owner, const std::function<bool()>& done, const std::function<QString()>& text,
                       const std::function<void()>& cancel)
{
    // Already done: no window is made and the result is not cancelled.
    if (done())
        return false;
    WaitDlg dlg(owner);
    QElapsedTimer clock;
    clock.start();
    QTimer tick;
    // Wakes the WaitForMoreEvents wait at least every 50 ms, so Poll and done() run even when no
    // other event arrives.
    tick.start(50);
    QEventLoop loop;
    bool cancelRun = false;
    while (!done()) {
        // Before the window shows, user input waits in the queue: nothing else may start
        // while the program waits.
        loop.processEvents(QEventLoop::WaitForMoreEvents
                           | (dlg.isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents));
        dlg.Poll(int(clock.elapsed()), text());
        // cancelRun keeps cancel() to one call, although Cancelled() stays true on every later
        // pass.
        if (dlg.Cancelled() && !cancelRun) {
            cancelRun = true;
            if (cancel)
                cancel();
        }
    }
    dlg.hide();
    return dlg.Cancelled();
}
