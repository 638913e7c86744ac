#pragma once
#include "core/AppError.h"

#include <QString>

// A database statement failed. Carries the driver's message and the statement text
// (never the bound values, which may hold passwords). The user text is the message; the
// statement is detail only. The kinds below replace the driver's message by a text of
// their own and keep the driver's message in the detail.
class DbError : public AppError {
public:
    DbError(const QString& message, const QString& statement = QString());
    const QString& Message() const { return UserText(); }
    const QString& Statement() const { return Detail(); }
    QString Text() const; // message and statement, for logs

};

// A write refused by a unique key: the row it would make already exists. The user text
// names what exists ("此权限组名称已经存在"); windows may show their own text instead.
class UniqueKeyError : public DbError {
public:
    using DbError::DbError;
};

// Another workstation (or another connection) held the database locked for longer than
// the lock wait: "数据库正被其他用户使用,请稍后再试". Nothing was written.
class DbBusyError : public DbError {
public:
    using DbError::DbError;
};

// The data file could not be written: the disk is full, the file reached a size limit,
// the file or its folder is read-only, the journal beside it belongs to another account
// that left it where this one may not write or remove it (the text names it), or the
// device failed. Nothing was written.
class DbStorageError : public DbError {
public:
    using DbError::DbError;
};

class QSqlError;
class QSqlQuery;
struct sqlite3;
// Throws the error kind that fits a failed statement: UniqueKeyError for a unique-key
// violation, DbBusyError for a lock held past the wait, DbStorageError for a full disk,
// a file-size limit, a read-only file or an I/O failure, DbError otherwise. Every place
// that turns a driver error into an exception goes through here. `failedOn` is the
// connection the statement failed on (the program's, or a reader's of its own): a failed
// read or write is told by the cause the system gave that connection, never by another
// connection's; null when it is not known (the general text then).
[[noreturn]] void ThrowDbError(const QSqlError& error, const QString& statement, sqlite3* failedOn);
// The same for an SQLite result code (primary or extended) and its message.
[[noreturn]] void ThrowDbError(int sqliteCode, const QString& driverText, const QString& statement,
                               sqlite3* failedOn);
// A failed query: its error, on its own connection.
[[noreturn]] void ThrowDbError(const QSqlQuery& query, const QString& statement);
// The SQLite connection a query runs on (null when it has none).
sqlite3* ConnectionOf(const QSqlQuery& query);

// The words the texts of failed writes use for what was kept from happening and how the
// user does it again: a save's ("数据未能保存", "再保存一次"), unless an object of this class
// on the thread names another action for its lifetime. A window that writes only to open
// (a new order's number drawn) says so, and promises no save.
class DbFailureWords {
public:
    DbFailureWords(QString notDone, QString again);
    ~DbFailureWords();
    DbFailureWords(const DbFailureWords&) = delete;
    DbFailureWords& operator=(const DbFailureWords&) = delete;
    static QString NotDone(); // "数据未能保存"
    static QString Again();   // "再保存一次"

private:
    QString m_notDone, m_again;
    const DbFailureWords* m_previous;
};

// The user texts of the kinds above.
QString DbBusyText();      // "数据库正被其他用户使用,请稍后再试"
QString DbFullText();      // the disk is full or the file reached its size limit
QString DbReadOnlyText();  // the data file or its folder is read-only
QString DbDamagedText();   // the data file is damaged or no database at all
// The text of ours for a constraint the driver reports in its words ("NOT NULL
// constraint failed: …"); empty for a unique key (UniqueKeyText) and for any other text.
QString ConstraintText(const QString& driverText);
// Whether a text holds a Chinese character (a text of ours rather than the driver's).
bool HasChinese(const QString& text);
// The "…已经存在" text for a unique-key violation reported as "UNIQUE constraint failed:
// Table.Column[, ...]" (a general one for keys without a text of their own).
QString UniqueKeyText(const QString& driverText);
