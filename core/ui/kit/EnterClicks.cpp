/*
 * Installs an event filter, owned by the field, that turns an unmodified Return or keypad Enter in
 * the field into a click on the given button. The filter consumes both the shortcut override and
 * the key press, so neither a shortcut nor the dialog's default button sees the key.
 */
#include "core/ui/kit/EnterClicks.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>

namespace {
class EnterClicks : public QObject {
public:
    // Parented to the field, so the filter is deleted along with it.
    EnterClicks(QWidget* field, QAbstractButton* button) : QObject(field), m_button(button) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept(); // the field's own key, not a shortcut
            return true;
        }
        if (m_button && m_button->isEnabled() && m_button->isVisible())
            m_button->click();
        return true;
    }

private:
    // Reads null once the button is deleted, so the filter then only swallows the key.
    QPointer<QAbstractButton> m_button;
};
} // namespace

void ClickOnEnter(QWidget* field, QAbstractButton* button)
{
    if (field && button)
        field->installEventFilter(new EnterClicks(field, button));
}
