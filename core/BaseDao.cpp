/*
 * Gives each data-access object the manager's connection and one reusable Query, and sends every
 * statement through Run. Run prepares the statement, binds the values by position and throws
 * DbError on any failure. Table and column names are spliced into the SQL text only after
 * CheckName has passed them, while values are always bound. ExecSql and InsertRecord call
 * NotifyCommitted on the manager after each write. SqlName is a separate lookup of shared SQL
 * words by a one-character code.
 */
#include "core/BaseDao.h"

#include "core/DBMgr.h"
#include "core/DbError.h"
#include "core/SqlFragments.h"
#include "core/Transaction.h"

#include <QRegularExpression>
#include <QSqlError>

BaseDao::BaseDao()
{
    DBMgr* mgr = GetDBMgr();
    // No manager means no connection, so construction fails rather than leaving an unusable
    // object.
    if (!mgr)
        throw DbError(QStringLiteral("数据库尚未连接"));
    Connection = mgr->GetConnection();
    // Query is made on the shared connection, and Select reuses it, so a subclass has one open
    // Select result at a time.
    Query = QSqlQuery(Connection);
}

void BaseDao::Run(QSqlQuery& q, const QString& statement, const QVariantList& params)
{
    // Values are bound by index, params[0] to the first ?, so their order must follow the
    // placeholders in the statement.
    if (!q.prepare(statement))
        ThrowDbError(q, statement);
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, params.at(i));
    if (!q.exec())
        ThrowDbError(q, statement);
}

void BaseDao::CheckName(const QString& name)
{
    // A letter or underscore, then letters, digits or underscores: Sell_Orders1 passes, while
    // 1abc, an empty name and "a b" fail.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!re.match(name).hasMatch())
        throw DbError(QStringLiteral("无效的表名或列名: %1").arg(name));
}

namespace {
// A write outside any transaction is committed when it ends: its tables are reported now.
void WriteEnded()
{
    // Called after every write of ExecSql and InsertRecord, including those made inside a
    // Transaction.
    if (DBMgr* mgr = GetDBMgr())
        mgr->NotifyCommitted();
}
} // namespace

int BaseDao::ExecSql(const QString& statement, const QVariantList& params)
{
    QSqlQuery q(Connection);
    Run(q, statement, params);
    // Read before finish(), which releases the statement.
    const int rows = q.numRowsAffected();
    q.finish();
    WriteEnded();
    return rows;
}

QSqlQuery& BaseDao::Select(const QString& statement, const QVariantList& params)
{
    // Finishing the previous select frees its statement; a QSqlQuery& got from an earlier Select
    // now refers to the new results.
    Query.finish();
    // Forward-only, so rows already read need not be kept for moving back.
    Query.setForwardOnly(true);
    Run(Query, statement, params);
    return Query;
}

QSqlQuery BaseDao::SelectNew(const QString& statement, const QVariantList& params) const
{
    // A query of its own, so a loop over Query is not reset by this read.
    QSqlQuery q(Connection);
    q.setForwardOnly(true);
    Run(q, statement, params);
    return q;
}

QVariant BaseDao::Scalar(const QString& statement, const QVariantList& params, const QVariant& fallback) const
{
    QSqlQuery q = SelectNew(statement, params);
    // A first row whose value is NULL returns that null value, not fallback.
    if (q.next())
        return q.value(0);
    return fallback;
}

qint64 BaseDao::InsertRecord(const QString& table, const QStringList& columns, const QVariantList& values)
{
    CheckName(table);
    if (columns.isEmpty() || columns.size() != values.size())
        throw DbError(QStringLiteral("列与值的个数不一致"), table);
    QStringList marks;
    for (const QString& c : columns) {
        CheckName(c);
        marks << QStringLiteral("?");
    }
    // Columns Name and Qty on table T give "INSERT INTO T(Name,Qty) VALUES(?,?)".
    const QString sql = QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
                            .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    QSqlQuery q(Connection);
    Run(q, sql, values);
    // The rowid SQLite assigned, read before the statement is released.
    const qint64 id = q.lastInsertId().toLongLong();
    q.finish();
    WriteEnded();
    return id;
}

int BaseDao::UpdateWhere(const QString& table, const QStringList& columns, const QVariantList& values,
                         const QString& keyColumn, const QVariant& key)
{
    CheckName(table);
    CheckName(keyColumn);
    if (columns.isEmpty() || columns.size() != values.size())
        throw DbError(QStringLiteral("列与值的个数不一致"), table);
    QStringList sets;
    for (const QString& c : columns) {
        CheckName(c);
        sets << c + QStringLiteral("=?");
    }
    QVariantList params = values;
    // The key binds to the last ?, in WHERE: columns A and B with key 7 give "UPDATE T SET A=?,
    // B=? WHERE Id=?" with params A, B, 7.
    params << key;
    return ExecSql(QStringLiteral("UPDATE %1 SET %2 WHERE %3=?").arg(table, sets.join(QStringLiteral(", ")), keyColumn),
                   params);
}

int BaseDao::UpdateRecordByKey(const QString& table, const QStringList& columns, const QVariantList& values,
                               const QString& keyColumn, const QString& keyValue)
{
    return UpdateWhere(table, columns, values, keyColumn, keyValue);
}

int BaseDao::UpdateRecordById(const QString& table, const QStringList& columns, const QVariantList& values,
                              const QString& idColumn, qint64 id)
{
    return UpdateWhere(table, columns, values, idColumn, id);
}

int BaseDao::DeleteRecordByKey(const QString& table, const QString& keyColumn, const QString& keyValue)
{
    CheckName(table);
    CheckName(keyColumn);
    return ExecSql(QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(table, keyColumn), {keyValue});
}

int BaseDao::DeleteRecordById(const QString& table, const QString& idColumn, qint64 id)
{
    CheckName(table);
    CheckName(idColumn);
    return ExecSql(QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(table, idColumn), {id});
}

DeleteOutcome BaseDao::DeleteRecordUnlessUsed(const QString& table, const QString& idColumn, qint64 id,
                                              const QString& usedSelect, const QVariantList& usedParams)
{
    CheckName(table);
    CheckName(idColumn);
    // One transaction, so that the case reported is the one the delete met.
    Transaction tx;
    // id comes first, as "WHERE %2=?" stands before the select's own placeholders inside NOT
    // EXISTS.
    QVariantList params{id};
    params += usedParams;
    const int rows = ExecSql(QStringLiteral("DELETE FROM %1 WHERE %2=? AND NOT EXISTS(%3)").arg(table, idColumn, usedSelect),
                             params);
    DeleteOutcome outcome = DeleteOutcome::Deleted;
    // No row deleted: a row still there with that id means usedSelect found a use, and no row
    // means it was missing. The check runs in the same transaction as the delete.
    if (rows == 0)
        outcome = Scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2=? LIMIT 1").arg(table, idColumn), {id}).isValid()
            ? DeleteOutcome::InUse
            : DeleteOutcome::Missing;
    // Reached only when both statements succeeded; a throw above leaves tx uncommitted.
    tx.Commit();
    return outcome;
}

QString BaseDao::GetNullSafeSum(const QString& expression)
{
    return SqlNullSafeSum(expression);
}

QString SqlName(QChar code)
{
    // The shared words, in plain text: they are SQL keywords, not secrets.
    static const char* const names[] = {
        /* @ */ "select", /* A */ "insert", /* B */ "update", /* C */ "delete",
        /* D */ "where",  /* E */ "from",   /* F */ "count",  /* G */ "sum",
        /* H */ "group by", /* I */ "order by", /* J */ "='", /* K */ "'",
        /* L */ "and", /* M */ "or", /* N */ "as", /* O */ "SellOrders",
        /* P */ "SellOrderItem", /* Q */ "BuyOrders", /* R */ "BuyOrderItem", /* S */ "PdtCount",
        /* T */ "ShouldIncomeHistory", /* U */ "OtherIncome", /* V */ "PdtCost", /* W */ "ClientInfo",
        /* X */ "SupplierInfo", /* Y */ "Warehouse", /* Z */ "ProductDefine", /* [ */ "left join",
        /* \ */ "inner join", /* ] */ "on", /* ^ */ "distinct", /* _ */ "desc",
        /* ` */ "asc", /* a */ "like", /* b */ "in", /* c */ "not", /* d */ "null",
        /* e */ "is", /* f */ "between", /* g */ "having"};
    // Codes map to names[u - '@']: 'O' lies 15 places after '@' and gives SellOrders, while
    // anything below '@' or past 'g' gives empty text.
    const ushort u = code.unicode();
    if (u < '@' || u > 'g')
        return QString();
    return QString::fromLatin1(names[u - '@']);
}
