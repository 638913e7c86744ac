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
};
