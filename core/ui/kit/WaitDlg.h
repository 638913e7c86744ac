#pragma once
#include "core/ui/kit/FrmBase.h"

#include <QElapsedTimer>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;

// Shows that the program waits, for what and how long already, with a "取消" button: a
// small application-modal window that appears only once a wait lasts (ShowAfterMs), so a
// short wait shows nothing. Closing it (Escape, the close box) cancels too.
//
// Two ways to drive it:
// - Poll(): from inside the waiting code (e.g. a lock-wait observer of DBMgr), which calls
//   it every few milliseconds; it handles pending events and says whether to go on.
// - RunUntil(): waits for work done elsewhere (another thread) in an event loop of its own.
class WaitDlg : public FrmBase {
    Q_OBJECT
public:
    explicit WaitDlg(QWidget* parent = nullptr);
    ~WaitDlg() override;

    static constexpr int ShowAfterMs = 400;

    // Sets the text telling what the program waits for.
    void SetText(const QString& text);
    QString Text() const;
    // True once the user cancelled.
    bool Cancelled() const { return m_cancelled; }

    // Shows the window when the wait has lasted ShowAfterMs, puts `text` and the seconds
    // waited on it, handles pending events (user input only once the window is shown, and
    // then only the window's own, as it is modal) and returns false once the user cancelled.
    bool Poll(int waitedMs, const QString& text);

    // Runs until `done()` is true. `text()` tells what is waited for (asked every few
    // tenths of a second). When the user cancels, `cancel()` runs once and the loop goes on
    // until `done()` (the work is expected to stop soon). Returns whether it was cancelled.
    static bool RunUntil(QWidget* owner, const std::function<bool()>& done, const std::function<QString()>& text,
                         const std::function<void()>& cancel);

    // The window of a wait that is showing now (for tests), or null.
    static WaitDlg* Current();

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr; // seconds waited
    QPushButton* Button1 = nullptr;

    void reject() override;

private:
    void Button1Click();

    bool m_cancelled = false;
};
