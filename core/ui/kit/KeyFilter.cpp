/*
 * Keeps refused characters out of a line edit with an event filter that the edit owns. A key
 * press, or text committed by an input method, is checked against the field's text as it will be
 * once the chosen text is replaced. The check uses the Utils filter that matches the kind, and a
 * refused character is dropped. A second filter swallows the keypad's + - / * and, when asked, the
 * main keys' + and -, so they never reach the edit.
 */
#include "core/ui/kit/KeyFilter.h"

#include "core/Utils.h"

#include <QCoreApplication>
#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>

namespace {

class KeyFilter : public QObject {
public:
    // The edit is the parent, so the filter is deleted with its field.
    KeyFilter(QLineEdit* edit, KeyFilterKind kind) : QObject(edit), m_edit(edit), m_kind(kind) {}

    // Whether `c` may be typed at `caret` into `text`.
    bool Accepts(const QString& text, int caret, QChar c) const
    {
        switch (m_kind) {
        case KeyFilterKind::Decimal:
            return FilterDecimalKey(text, caret, c);
        case KeyFilterKind::Email:
            return FilterEmailKey(c);
        case KeyFilterKind::Digit:
            return FilterDigitKey(c);
        case KeyFilterKind::Phone:
            return FilterPhoneKey(c);
        case KeyFilterKind::Host:
            return FilterHostKey(c);
        }
        // Reached only when m_kind holds a value outside the enum; every character then passes.
        return true;
    }

protected:
    // The field's text and caret as a typed character meets them: what is chosen is
    // replaced, so it is judged without the chosen text (an amount shown chosen, such as
    // "37.25" in the till's payment, is typed over).
    void TextBeforeTyping(QString& text, int& caret) const
    {
        text = m_edit->text();
        caret = m_edit->cursorPosition();
        if (m_edit->hasSelectedText()) {
            caret = m_edit->selectionStart();
            // For example, with all of "37.25" chosen the caret becomes 0 and the text becomes
            // empty, so a typed '5' is judged as the first character of an empty field.
            text.remove(caret, m_edit->selectedText().size());
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_edit)
            return false;
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const QString typed = key->text();
            // Only a single printable character without Ctrl or Meta is judged; Shift and Alt
            // characters are still checked.
            if (typed.size() != 1 || !typed.at(0).isPrint() ||
                (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
                return false; // editing and navigation keys, shortcuts
            QString text;
            int caret = 0;
            TextBeforeTyping(text, caret);
            // Returning true from the filter drops the key before the edit sees it.
            return !Accepts(text, caret, typed.at(0));
        }
        if (event->type() == QEvent::InputMethod) {
            auto* im = static_cast<QInputMethodEvent*>(event);
            QString text;
            int caret = 0;
            TextBeforeTyping(text, caret);
            // Each committed character is judged where the ones before it will land: "12" at caret
            // 3 checks '1' at 3, then '2' at 4 in text that already holds the '1'.
            for (QChar c : im->commitString()) {
                if (!Accepts(text, caret, c)) {
                    // One refused character drops the whole commit; the replacement event keeps
                    // only the preedit and its attributes, so the composition shown stays in step.
                    QInputMethodEvent cleared(im->preeditString(), im->attributes());
                    QCoreApplication::sendEvent(m_edit, &cleared);
                    return true;
                }
                text.insert(caret++, c);
            }
        }
        return false;
    }

private:
    QLineEdit* m_edit;
    KeyFilterKind m_kind;
};

} // namespace

void InstallKeyFilter(QLineEdit* edit, KeyFilterKind kind)
{
    if (edit)
        edit->installEventFilter(new KeyFilter(edit, kind));
}

namespace {
class KeypadCommandFilter : public QObject {
public:
    KeypadCommandFilter(QLineEdit* edit, bool dropSigns) : QObject(edit), m_dropSigns(dropSigns) {}

protected:
    // The watched object is not checked, because the filter is only installed on its own edit.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const int k = key->key();
        // The keypad modifier tells the keypad's signs apart from the main keys, so only the
        // keypad ones are always swallowed.
        if ((key->modifiers() & Qt::KeypadModifier) &&
            (k == Qt::Key_Plus || k == Qt::Key_Minus || k == Qt::Key_Slash || k == Qt::Key_Asterisk))
            return true;
        // The text is compared rather than the key code, so a '+' typed with Shift on the main
        // keys is caught too.
        return m_dropSigns && (key->text() == QLatin1String("-") || key->text() == QLatin1String("+"));
    }

private:
    bool m_dropSigns;
};
} // namespace

void InstallKeypadCommandFilter(QLineEdit* edit, bool dropSigns)
{
    if (edit)
        edit->installEventFilter(new KeypadCommandFilter(edit, dropSigns));
}
