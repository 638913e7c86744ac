#pragma once
#include "core/AppError.h"

#include <QString>

// A database statement failed. Carries the driver's message and the statement text
// (never the bound values, which may hold passwords). The user text is the message; the
// statement is detail only.
class DbError : public AppError {
public:
    DbError(const QString& message, const QString& statement = QString());
    const QString& Message() const { return UserText(); }
    const QString& Statement() const { return Detail(); }
    QString Text() const; // message and statement, for logs

};

// A write refused by a unique key: the row it would make already exists. Windows show
// their own "…已经存在" text for it.
class UniqueKeyError : public DbError {
public:
    using DbError::DbError;
};

class QSqlError;
// Throws the error kind that fits a failed statement: UniqueKeyError for a unique-key
// violation, DbError otherwise. Every place that turns a driver error into an exception
// goes through here.
[[noreturn]] void ThrowDbError(const QSqlError& error, const QString& statement);
