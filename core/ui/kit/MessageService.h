#pragma once
#include <QString>

#include <memory>

class QDialog;
class QWidget;

// Every message box of the program goes through this service, so that tests can
// replace it with a recorder that answers from a script.
class MessageService {
public:
    enum Answer { Ok, Yes, No, Cancel };
    virtual ~MessageService() = default;
    virtual void Information(QWidget* parent, const QString& text, const QString& title = QString());
    virtual void Warning(QWidget* parent, const QString& text, const QString& title = QString());
    virtual void Error(QWidget* parent, const QString& text, const QString& title = QString());
    virtual Answer YesNo(QWidget* parent, const QString& text, const QString& title = QString());
    virtual Answer YesNoCancel(QWidget* parent, const QString& text, const QString& title = QString());

    // The information box with the modal-message flag held at 1 while it is up (also
    // when the box ends in an exception). The till and the order editors show all their
    // messages this way, so their key hooks can leave alone the key that closes the box.
    void ShowMessageGuarded(QWidget* parent, const QString& text, const QString& title = QString());
};

// The process-wide modal-message flag: 1 while a ShowMessageGuarded box is up, else 0.
int ModalMessageFlag();

// The box the service shows for an information, a warning or an error: a plain message
// box when it fits the available area of the screen (without the desktop's panels) frame
// included; for a longer text, a dialog with the same title, icon and button whose text
// scrolls, sized and placed inside that area. Enter and Escape close either (the text
// takes the keyboard with Tab, to scroll it by keys). The caller runs it with exec().
enum class MessageKind { Information, Warning, Error };
std::unique_ptr<QDialog> MakeMessageBox(QWidget* parent, MessageKind kind, const QString& title, const QString& text);

// The service in use (a real message box one by default).
MessageService& Msg();
// Replaces the service; null restores the default. The caller keeps ownership.
void SetMessageService(MessageService* service);
