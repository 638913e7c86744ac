#pragma once
#include <QJsonArray>
#include <QProcess>
#include <QString>

// A local SMTP server with a login (python3-aiosmtpd on 127.0.0.1) for mail tests:
// refuses recipients whose address starts with "refused", requires the login before MAIL,
// and with a certificate offers STARTTLS and refuses to go on without it. Every accepted
// message is kept; Received() decodes them with Python's own mail parser: per message
// envelope_to, tls, authenticated, subject, from, reply_to, to, type, parts (type,
// charset, cte, body) and raw.
class SmtpServer {
public:
    SmtpServer(const QString& folder, const QString& user, const QString& password,
               const QString& certificate = QString(), const QString& key = QString());
    ~SmtpServer();
    int Port() const { return m_port; }
    QString Errors();
    QJsonArray Received() const;

private:
    QString m_folder;
    QProcess m_process;
    int m_port = 0;
};

// True when python3 with aiosmtpd is there.
bool HaveAiosmtpd();
