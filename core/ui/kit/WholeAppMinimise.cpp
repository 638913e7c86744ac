#include "core/ui/kit/WholeAppMinimise.h"

#include <QApplication>
#include <QEvent>
#include <QWindowStateChangeEvent>

#include <utility>

namespace {
// The program's own windows: main and function windows, dialogs and message boxes; not
// menus, tool tips or a splash.
bool IsProgramWindow(const QWidget* w)
{
    if (!w || !w->isWindow())
        return false;
    const Qt::WindowType type = w->windowType();
    return type == Qt::Window || type == Qt::Dialog;
}
} // namespace

WholeAppMinimise::WholeAppMinimise(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

WholeAppMinimise::~WholeAppMinimise()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool WholeAppMinimise::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::WindowStateChange || m_busy || !watched->isWidgetType())
        return false;
    auto* w = static_cast<QWidget*>(watched);
    if (!IsProgramWindow(w))
        return false;
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    const bool was = change->oldState() & Qt::WindowMinimized;
    const bool is = w->windowState() & Qt::WindowMinimized;
    // The window system reports back every state this set: a report that matches the
    // program's state (minimised or not) changes nothing.
    if (is && !was && w->isVisible() && m_minimised.isEmpty())
        MinimiseAll(w);
    else if (was && !is)
        RestoreAll();
    return false;
}

void WholeAppMinimise::MinimiseAll(QWidget* first)
{
    // The window in front: the modal one the user works in (it blocks the others), else
    // the one the user minimised.
    QWidget* modal = QApplication::activeModalWidget();
    m_front = modal && modal->isVisible() ? modal : first;
    m_minimised.clear();
    m_busy = true;
    m_minimised << first;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == first || !IsProgramWindow(w) || !w->isVisible() || w->isMinimized())
            continue;
        m_minimised << w;
        w->setWindowState(w->windowState() | Qt::WindowMinimized);
    }
    m_busy = false;
}

void WholeAppMinimise::RestoreAll()
{
    if (m_minimised.isEmpty())
        return;
    m_busy = true;
    const QList<QPointer<QWidget>> windows = std::exchange(m_minimised, {});
    for (const QPointer<QWidget>& w : windows) {
        if (w && w->isVisible() && w->isMinimized())
            w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    }
    // The window the user worked in comes back on top with the keyboard.
    if (QWidget* front = m_front.data(); front && front->isVisible())
        front->activateWindow();
    m_front = nullptr;
    m_busy = false;
}
