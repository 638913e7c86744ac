/*
 * Replaces the message service and the modal runner with test doubles for the lifetime of each
 * object. MessageRecorder stores each message as a kind and text and answers questions from a
 * queue of scripted answers. ModalScript records each dialog the program runs modally and hands it
 * to the next queued step. EnterClosedMessageBoxes also records, but then shows a real box and
 * closes it by pressing Return once the box has the keyboard.
 */
#include "support/MessageRecorder.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

MessageRecorder::MessageRecorder() { SetMessageService(this); }
// Sets no service at all rather than restoring an earlier one, so recorders should not be nested.
MessageRecorder::~MessageRecorder() { SetMessageService(nullptr); }

void MessageRecorder::Information(QWidget*, const QString& text, const QString&) { m_entries << Entry{QStringLiteral("info"), text}; }
void MessageRecorder::Warning(QWidget*, const QString& text, const QString&) { m_entries << Entry{QStringLiteral("warning"), text}; }
void MessageRecorder::Error(QWidget*, const QString& text, const QString&) { m_entries << Entry{QStringLiteral("error"), text}; }

MessageService::Answer MessageRecorder::Next()
{
    // Each scripted answer is used once, in order; after Script({No}), two questions get No and
    // then Yes.
    return m_script.isEmpty() ? Yes : m_script.takeFirst();
}

MessageService::Answer MessageRecorder::YesNo(QWidget*, const QString& text, const QString&)
{
    m_entries << Entry{QStringLiteral("yesno"), text};
    return Next();
}

MessageService::Answer MessageRecorder::YesNoCancel(QWidget*, const QString& text, const QString&)
{
    m_entries << Entry{QStringLiteral("yesnocancel"), text};
    return Next();
}

QStringList MessageRecorder::Texts() const
{
    QStringList out;
    for (const Entry& e : m_entries)
        out << e.text;
    return out;
}

ModalScript::ModalScript()
{
    // The lambda keeps `this`, so the runner is reset in the destructor; every dialog is added to
    // m_shown, even one rejected because no step is left.
    SetModalRunner([this](QDialog* d) {
        m_shown << d;
        if (m_steps.isEmpty())
            return int(QDialog::Rejected);
        Step s = m_steps.takeFirst();
        return s(d);
    });
}

ModalScript::~ModalScript() { SetModalRunner({}); }

void EnterClosedMessageBoxes::ShowBox(QWidget* parent, const QString& text)
{
    // The box the program shows.
    const std::unique_ptr<QDialog> shown = MakeMessageBox(parent, MessageKind::Information, QStringLiteral("提示"), text);
    QDialog& box = *shown;
    // The zero-delay timer fires only once exec has started the box's event loop, and it is tied
    // to the box. The key goes to the focused widget, so the focused button takes Return; if the
    // box never becomes active with focus within qWaitFor's timeout, it is rejected and counted.
    QTimer::singleShot(0, &box, [this, &box] {
        if (QTest::qWaitFor([&] { return QApplication::activeWindow() == &box && QApplication::focusWidget(); })) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        } else {
            ++Unreached;
            box.reject();
        }
    });
    box.exec();
}

void EnterClosedMessageBoxes::Information(QWidget* parent, const QString& text, const QString& title)
{
    MessageRecorder::Information(parent, text, title);
    ShowBox(parent, text);
}

void EnterClosedMessageBoxes::Warning(QWidget* parent, const QString& text, const QString& title)
{
    MessageRecorder::Warning(parent, text, title);
    ShowBox(parent, text);
}

void EnterClosedMessageBoxes::Error(QWidget* parent, const QString& text, const QString& title)
{
    MessageRecorder::Error(parent, text, title);
    ShowBox(parent, text);
}
