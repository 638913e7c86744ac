#pragma once
#include <QString>
#include <stdexcept>

// Base of every error the program reports to its user. UserText() is what a person reads
// (the window's failure text is put before it); Detail() keeps the technical part (the
// statement, the driver's text, a file offset) for logs and a details button, never for
// the message itself. what() carries the user text, for tests and last-resort logs.
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString& userText, const QString& detail = QString());
    const QString& UserText() const { return m_userText; }
    const QString& Detail() const { return m_detail; }

private:
    QString m_userText;
    QString m_detail;
};
