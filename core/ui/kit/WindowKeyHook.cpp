#include "core/ui/kit/WindowKeyHook.h"

#include "core/ui/kit/HandlerGuard.h"
#include "core/ui/kit/MessageService.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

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
    if (event->type() == QEvent::KeyRelease && m_busy == 0)
        m_lastKey = nullptr; // the press acted on is over (a release inside the handler is
                             // one of the keys a dialog opened by it took)
    if (event->type() != QEvent::KeyPress || !m_window || !m_window->isVisible() || ModalMessageFlag() != 0)
        return false;
    auto* target = qobject_cast<QWidget*>(watched);
    if (!target || target->window() != m_window)
        return false;
    // The press already acted on: on its way up to a parent, or handed to this filter a
    // second time because a window made by the handler installed its own hook meanwhile.
    // A new press may be made at the address of the last one (its release having gone to
    // a dialog the handler opened), so the key and its time must match as well.
    const auto* press = static_cast<const QKeyEvent*>(event);
    if (event == m_lastKey && press->key() == m_lastCode && press->timestamp() == m_lastTime && m_lastTarget &&
        (target == m_lastTarget || target->isAncestorOf(m_lastTarget)))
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
    ++m_busy;
    RunGuarded(m_window, [&] { m_handler(target, key); });
    --m_busy;
    m_lastKey = event;
    m_lastCode = key.key();
    m_lastTime = key.timestamp();
    m_lastTarget = target;
    return false;
}

void TakeKeyboardBack(QWidget* window, QWidget* control)
{
    if (!window || !control || !window->isVisible())
        return;
    if (QApplication::activeWindow() != window)
        window->activateWindow();
    control->setFocus(Qt::OtherFocusReason);
    // Chosen when not all chosen yet (choosing again repaints the box).
    if (auto* edit = qobject_cast<QLineEdit*>(control); edit && edit->selectedText() != edit->text())
        edit->selectAll();
}

bool IsTextField(const QWidget* w)
{
    if (!w)
        return false;
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
        qobject_cast<const QTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w))
        return true;
    const auto* combo = qobject_cast<const QComboBox*>(w);
    return combo && combo->isEditable();
}
