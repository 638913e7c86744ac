#include "core/ui/kit/WindowKeyHook.h"

#include "core/ui/kit/HandlerGuard.h"
#include "core/ui/kit/MessageService.h"

#include <QApplication>
#include <QKeyEvent>

WindowKeyHook::WindowKeyHook(QWidget* window, Handler handler)
    : QObject(window), m_window(window), m_handler(std::move(handler))
{
    qApp->installEventFilter(this);
}

WindowKeyHook::~WindowKeyHook()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool WindowKeyHook::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !m_window || !m_window->isVisible() || ModalMessageFlag() != 0)
        return false;
    auto* target = qobject_cast<QWidget*>(watched);
    if (!target || target->window() != m_window)
        return false;
    // A key not taken by its control travels on to the parents: act on its first
    // delivery only, the one to the control with the focus (or the window itself).
    QWidget* focus = QApplication::focusWidget();
    if (focus ? target != focus : target != m_window)
        return false;
    // In front: no modal window above this one.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != m_window)
        return false;
    const QKeyEvent& key = *static_cast<QKeyEvent*>(event);
    RunGuarded(m_window, [&] { m_handler(target, key); });
    return false;
}
