#pragma once
#include "core/ui/kit/FrmBase.h"

#include <QElapsedTimer>
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;

// Work on the window thread that can pass a second (an export of a long list) shows how
// far it is and can be stopped: a small application-modal window with what is being done,
// a bar, a count and "取消", which appears once the work has lasted ShowAfterMs, so short
// work shows nothing. Closing it (Escape, the close box) cancels too.
//
// The work calls Step() as it goes, as often as it likes: every few hundredths of a second
// Step() lets the program paint and take the window's own input (the "取消" button), then
// answers whether to go on. A caller must hold no statement open while it calls Step():
// events it lets through may run other database work, and an open statement would keep
// other workstations from writing while the user waits.
//
// Making the window lets the program paint once first, so a dialog closed just before the
// work (the save dialog) is gone from the screen when the work begins.
class ProgressDlg : public FrmBase {
    Q_OBJECT
public:
    // `what`: the sentence on the window ("正在导出 …"); `unit`: what is counted ("行").
    ProgressDlg(QWidget* owner, const QString& title, const QString& what, const QString& unit);
    ~ProgressDlg() override;

    static constexpr int DefaultShowAfterMs = 300;
    // How long work runs before the window appears (tests set 0).
    static void SetShowAfterMs(int ms);
    static int ShowAfterMs();

    // The number of steps the work has; 0 when unknown (the bar then only shows that the
    // work goes on).
    void SetTotal(qint64 total);
    // `done` steps are done. False once the user cancelled.
    bool Step(qint64 done);
    // A line under the count saying why it does not move (the work waits for another
    // workstation); empty takes it away. Shown at the next Step(). Room for it is kept from
    // the first call on, so that the window and its "取消" stay in place as it comes and goes.
    void SetNote(const QString& note);
    bool Cancelled() const { return m_cancelled; }

    // The window of the work going on now (for tests), or null.
    static ProgressDlg* Current();

    QLabel* Label1 = nullptr; // what is being done
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* Label2 = nullptr; // how far
    QPushButton* Button1 = nullptr;

    void reject() override;

private:
    void Button1Click();
    void ShowCount(qint64 done);

    QString m_unit;
    QString m_note;
    bool m_roomForNote = false;
    qint64 m_total = 0;
    bool m_cancelled = false;
    QElapsedTimer m_clock;
    qint64 m_lastEventsMs = 0;
};
