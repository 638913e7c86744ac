#pragma once
#include "core/ui/kit/MessageService.h"
#include "core/ui/kit/ModalRunner.h"

#include <QList>
#include <QString>
#include <QStringList>

// Records every message the windows show and answers questions from a script
// (Yes when the script is empty). Installed for the lifetime of the object.
class MessageRecorder : public MessageService {
public:
    struct Entry {
        QString kind; // "info", "warning", "error", "yesno", "yesnocancel"
        QString text;
    };
    MessageRecorder();
    ~MessageRecorder() override;

    void Information(QWidget*, const QString& text, const QString& title = QString()) override;
    void Warning(QWidget*, const QString& text, const QString& title = QString()) override;
    void Error(QWidget*, const QString& text, const QString& title = QString()) override;
    Answer YesNo(QWidget*, const QString& text, const QString& title = QString()) override;
    Answer YesNoCancel(QWidget*, const QString& text, const QString& title = QString()) override;

    void Script(std::initializer_list<Answer> answers) { m_script << QList<Answer>(answers); }
    const QList<Entry>& Entries() const { return m_entries; }
    QStringList Texts() const;
    QString Last() const { return m_entries.isEmpty() ? QString() : m_entries.last().text; }
    void Clear() { m_entries.clear(); }

private:
    Answer Next();
    QList<Entry> m_entries;
    QList<Answer> m_script;
};

// Records the messages like MessageRecorder and shows each information, warning and
// error as a real modal box, which the user closes with Enter once it has the keyboard
// (the key is sent to the box's focused button). Windows that must take the keyboard
// back after a box are tested with it.
class EnterClosedMessageBoxes : public MessageRecorder {
public:
    void Information(QWidget* parent, const QString& text, const QString& title = QString()) override;
    void Warning(QWidget* parent, const QString& text, const QString& title = QString()) override;
    void Error(QWidget* parent, const QString& text, const QString& title = QString()) override;
    // Boxes that did not get the keyboard (then closed without a key).
    int Unreached = 0;

private:
    void ShowBox(QWidget* parent, const QString& text);
};

// Replaces the modal runner for its lifetime: each dialog gets the next scripted
// function (or is rejected when there is none).
class ModalScript {
public:
    using Step = std::function<int(QDialog*)>;
    ModalScript();
    ~ModalScript();
    void Then(Step step) { m_steps << std::move(step); }
    QList<QDialog*> Shown() const { return m_shown; }

private:
    QList<Step> m_steps;
    QList<QDialog*> m_shown;
};
