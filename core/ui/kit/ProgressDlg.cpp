#include "core/ui/kit/ProgressDlg.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
QPointer<ProgressDlg> g_current;
int g_showAfterMs = ProgressDlg::DefaultShowAfterMs;
// Events are let through at most this often: often enough for a smooth bar and a quick
// "取消", seldom enough to cost the work nothing.
constexpr qint64 kEventsEveryMs = 40;
constexpr int kBarSteps = 1000;
} // namespace

ProgressDlg::ProgressDlg(QWidget* owner, const QString& title, const QString& what, const QString& unit)
    : FrmBase(QStringLiteral("ProgressDlg"), title, owner), m_unit(unit)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);
    QVBoxLayout* outer = PaddedOuter();
    Label1 = new QLabel(what, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setMinimumWidth(380);
    outer->addWidget(Label1);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 0);
    outer->addWidget(ProgressBar1);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    outer->addWidget(Label2);
    QHBoxLayout* row = AddButtonRow();
    Button1 = AddButton(row, QStringLiteral("Button1"), QStringLiteral("取消"), [this] { Button1Click(); });
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // What waits to be painted (the window under a dialog that just closed) is painted
    // before the work begins; the user's input waits for the work.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_clock.start();
}

ProgressDlg::~ProgressDlg()
{
    if (g_current == this)
        g_current = nullptr;
}

void ProgressDlg::SetShowAfterMs(int ms) { g_showAfterMs = ms < 0 ? DefaultShowAfterMs : ms; }

int ProgressDlg::ShowAfterMs() { return g_showAfterMs; }

ProgressDlg* ProgressDlg::Current() { return g_current; }

void ProgressDlg::SetTotal(qint64 total)
{
    m_total = total > 0 ? total : 0;
    ProgressBar1->setRange(0, m_total > 0 ? kBarSteps : 0);
}

void ProgressDlg::SetNote(const QString& note)
{
    m_note = note;
    if (!m_roomForNote) {
        m_roomForNote = true;
        const QString shown = Label2->text();
        Label2->setText(QStringLiteral("已完成\n等待")); // the height of the count with its note
        Label2->setMinimumHeight(Label2->sizeHint().height());
        Label2->setText(shown);
    }
}

void ProgressDlg::ShowCount(qint64 done)
{
    QString text;
    if (m_total > 0) {
        ProgressBar1->setValue(int(qBound<qint64>(0, done * kBarSteps / m_total, qint64(kBarSteps))));
        text = QStringLiteral("已完成 %1 / %2 %3").arg(done).arg(m_total).arg(m_unit);
    } else {
        text = QStringLiteral("已完成 %1 %2").arg(done).arg(m_unit);
    }
    if (!m_note.isEmpty())
        text += QLatin1Char('\n') + m_note;
    Label2->setText(text);
}

bool ProgressDlg::Step(qint64 done)
{
    const qint64 now = m_clock.elapsed();
    if (now - m_lastEventsMs < kEventsEveryMs && m_lastEventsMs > 0)
        return !m_cancelled;
    m_lastEventsMs = std::max<qint64>(now, 1);
    if (!isVisible() && now >= g_showAfterMs) {
        g_current = this;
        ShowCount(done);
        show();
        raise();
        activateWindow();
    }
    if (isVisible()) {
        if (!m_cancelled)
            ShowCount(done);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    } else {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    return !m_cancelled;
}

void ProgressDlg::Button1Click()
{
    m_cancelled = true;
    Label2->setText(QStringLiteral("正在取消…"));
    Button1->setEnabled(false);
}

void ProgressDlg::reject()
{
    // Escape and the close box cancel; the window closes when the work has stopped.
    if (!m_cancelled)
        Button1Click();
}
