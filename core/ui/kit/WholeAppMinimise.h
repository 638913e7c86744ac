#pragma once
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

// The program minimises as a whole: minimising the main window or any window opened
// from it (a function window, a dialog, a message box) minimises every shown window of
// the program; restoring any of them brings them all back, with the window that was in
// front (the modal one the user worked in) in front again and holding the keyboard.
// One instance watches the whole application; the program's application object makes it.
class WholeAppMinimise : public QObject {
public:
    explicit WholeAppMinimise(QObject* parent = nullptr);
    ~WholeAppMinimise() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MinimiseAll(QWidget* first);
    void RestoreAll();

    QList<QPointer<QWidget>> m_minimised; // the windows this minimised, in stacking order
    QPointer<QWidget> m_front;
    bool m_busy = false; // state changes made here are not taken as the user's
};
