#pragma once
#include "core/SysRecords.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// One message as the user wrote it. The text travels as one text/plain or text/html
// part in GB2312, base64-encoded, and the subject as RFC 2047 encoded words; a text with
// characters GB2312 lacks goes as GBK, or as UTF-8 when even GBK lacks one.
struct MailMessage {
    QString subject;  // sent without leading and trailing blanks
    QString body;
    bool html = false;
};

// What became of one recipient. `error` is for the user (Chinese, no secrets); `detail`
// is the mail library's technical text, for logs.
struct MailResult {
    QString recipient;
    bool sent = false;
    QString error;
    QString detail;
};

// Sends mail over SMTP with the account of the mail settings: one connection and one
// message per recipient, so one refused address is reported while the others still go.
// Logs in with the user name and password; switches to TLS (STARTTLS) whenever the server
// offers it, and then never falls back to sending in clear; a server that does not offer
// it is spoken to in plain text. Every wait is bounded by the time-outs. Neither the
// credentials nor the message text are ever logged.
class MailSender {
public:
    explicit MailSender(const SendMailInfo& account);

    // Connection time-out and the time-out of one whole message (defaults 20 s and 120 s).
    void SetTimeouts(int connectMs, int totalMs);
    // Extra certificate authorities to trust for STARTTLS (a PEM file), besides the system's.
    void SetCaFile(const QString& pemPath);

    // True when the account names a sender address, user name, password, host and a port.
    bool AccountComplete() const;

    // Sends `message` to each recipient in order and returns one result each, in the same
    // order; `progress` (optional) is called after each recipient. An address that is not
    // a plain mail address (control characters, blanks, brackets, no domain) is refused
    // without contacting the server; an incomplete account fails every recipient.
    QList<MailResult> Send(const QStringList& recipients, const MailMessage& message,
                           const std::function<void(const MailResult&)>& progress = {}) const;

    // A mail address that is safe to put on the wire: local@domain, printable ASCII, no
    // blanks or characters that would break a header or an SMTP command.
    static bool IsSafeAddress(const QString& address);
    // The whole message for one recipient, as it goes over the wire (CRLF line ends).
    static QByteArray BuildMessage(const QString& from, const QString& to, const MailMessage& message,
                                   const QDateTime& date);
    // The subject as encoded words ("=?gb2312?B?...?="), folded when long; empty text
    // for an empty subject.
    static QByteArray EncodeSubject(const QString& subject);

private:
    MailResult SendOne(const QString& recipient, const MailMessage& message) const;

    SendMailInfo m_account;
    int m_connectMs = 20000;
    int m_totalMs = 120000;
    QString m_caFile;
};
