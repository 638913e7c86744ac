#pragma once
#include <QString>
#include <stdexcept>

// A database statement failed. Carries the driver's message and the statement text
// (never the bound values, which may hold passwords).
class DbError : public std::runtime_error {
public:
    DbError(const QString& message, const QString& statement = QString());
    const QString& Message() const { return m_message; }
    const QString& Statement() const { return m_statement; }
    QString Text() const; // message and statement, for a message box

private:
    QString m_message;
    QString m_statement;
};
