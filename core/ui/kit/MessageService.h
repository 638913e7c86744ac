#pragma once
#include <QString>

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

// The service in use (a real message box one by default).
MessageService& Msg();
// Replaces the service; null restores the default. The caller keeps ownership.
void SetMessageService(MessageService* service);
