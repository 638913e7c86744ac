#pragma once
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

// What a guarded delete did: deleted the row, left it because something still uses it,
// or found no such row.
enum class DeleteOutcome { Deleted, InUse, Missing };

// Base of every data-access class: the shared connection, one query for the subclass's
// selects, and the generic row builders. Every value is bound as a parameter; table and
// column names come from code and are checked to be plain names. Every failure throws
// DbError.
class BaseDao {
public:
    BaseDao();
    ~BaseDao() = default;
    BaseDao(const BaseDao&) = delete;
    BaseDao& operator=(const BaseDao&) = delete;

    // Runs one statement with its bound values; returns the number of rows it changed.
    int ExecSql(const QString& statement, const QVariantList& params = {});

    // Runs a select on this object's Query and leaves it positioned before the first row.
    QSqlQuery& Select(const QString& statement, const QVariantList& params = {});
    // Runs a select on a query of its own (for reads nested inside a loop over Query).
    QSqlQuery SelectNew(const QString& statement, const QVariantList& params = {}) const;
    // First column of the first row, or `fallback` when there is no row.
    QVariant Scalar(const QString& statement, const QVariantList& params = {},
                    const QVariant& fallback = QVariant()) const;

    // Generic row builders. InsertRecord returns the new row's rowid.
    qint64 InsertRecord(const QString& table, const QStringList& columns, const QVariantList& values);
    int UpdateRecordByKey(const QString& table, const QStringList& columns, const QVariantList& values,
                          const QString& keyColumn, const QString& keyValue);
    int DeleteRecordByKey(const QString& table, const QString& keyColumn, const QString& keyValue);
    int UpdateRecordById(const QString& table, const QStringList& columns, const QVariantList& values,
                         const QString& idColumn, qint64 id);
    int DeleteRecordById(const QString& table, const QString& idColumn, qint64 id);
    // Deletes the row `idColumn` = id of `table` in one statement, only while `usedSelect`
    // (a select run with `usedParams`) finds no row: "DELETE ... WHERE NOT EXISTS(...)",
    // so nothing can start using the row between a check and the delete. Then tells
    // which case happened.
    DeleteOutcome DeleteRecordUnlessUsed(const QString& table, const QString& idColumn, qint64 id,
                                         const QString& usedSelect, const QVariantList& usedParams);

    // "COALESCE(SUM(expr),0)": a sum that reads 0 over no rows.
    static QString GetNullSafeSum(const QString& expression);

    QSqlDatabase& GetConnection() { return Connection; }

    // Prepares and runs `q` with the values; throws DbError on failure.
    static void Run(QSqlQuery& q, const QString& statement, const QVariantList& params);
    // Throws DbError unless `name` is a plain SQL name (letters, digits, underscore).
    static void CheckName(const QString& name);

protected:
    QSqlDatabase Connection;
    QSqlQuery Query;

private:
    int UpdateWhere(const QString& table, const QStringList& columns, const QVariantList& values,
                    const QString& keyColumn, const QVariant& key);
};

// The SQL words several data-access classes share, looked up by a one-character code
// from '@' to 'g'; any other code gives the empty text.
QString SqlName(QChar code);
