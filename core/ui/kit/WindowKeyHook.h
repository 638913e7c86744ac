#pragma once
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class QKeyEvent;

// An application-wide key hook for one window (the order editors, the till): every key
// press meant for a control of `window` reaches `handler` once, with the control it is
// for, and then goes on to that control as usual (the hook never consumes a key).
// It is idle while the window is hidden, while another window is in front of it (a
// dialog or message box opened from it) and while a ShowMessageGuarded box is up.
class WindowKeyHook : public QObject {
public:
    using Handler = std::function<void(QWidget* target, const QKeyEvent& key)>;
    WindowKeyHook(QWidget* window, Handler handler);
    ~WindowKeyHook() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
    Handler m_handler;
    // The key press acted on last and the control it was for: a key its control leaves
    // alone travels on to the parents, and when the handler moved the keyboard focus
    // (a dialog opened and closed) a parent may look like the first receiver.
    const QEvent* m_lastKey = nullptr;
    int m_lastCode = 0;
    quint64 m_lastTime = 0;
    QPointer<QWidget> m_lastTarget;
    int m_busy = 0; // handlers running (a dialog opened by one runs its own event loop)
};

// After a message box or a dialog opened from a window worked from the keyboard: the
// window in front again with the keyboard in `control` (a line edit's text chosen, so
// that the next text typed replaces what was refused). Nothing when the window is hidden.
void TakeKeyboardBack(QWidget* window, QWidget* control);

// Whether `w` is a control the user types text into (line edit, memo, spin or date box,
// editable combo box): editing keys such as Delete belong to its text there.
bool IsTextField(const QWidget* w);
