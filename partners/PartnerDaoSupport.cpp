/*
 * Shared name checks and a guarded delete for the partner and staff data-access classes; each
 * failure throws DbError with the caller's message.
 */
#include "partners/PartnerDaoSupport.h"

#include "core/BaseDao.h"
#include "core/DbError.h"
#include "core/SqlFragments.h"
#include "core/Transaction.h"

namespace partners_detail {

void AppendNameFilter(SqlFragment& sql, const QString& column, const QString& text, bool trim)
{
    if (IsNoText(text))
        return;
    // The leading " and " joins the condition onto a WHERE that the fragment must already hold;
    // LikeContains builds the pattern.
    sql.sql += QStringLiteral(" and ");
    sql += LikeContains(column, trim ? text.trimmed() : text);
}

void RequireName(const QString& name, const QString& message)
{
    if (IsNoText(name))
        throw DbError(message);
}

void RequireRowChanged(int rows, const QString& message)
{
    if (rows == 0)
        throw DbError(message);
}

DeleteResult GuardedDelete(BaseDao& dao, const QString& table, int id, const std::function<bool()>& canDelete,
                           const QString& refusal, const std::function<void()>& alsoDelete)
{
    Transaction tx;
    // A refusal returns before Commit, and nothing has been deleted.
    if (!canDelete())
        return DeleteResult::Refused(refusal);
    if (alsoDelete)
        alsoDelete();
    dao.DeleteRecordById(table, QStringLiteral("Id"), id);
    tx.Commit();
    return DeleteResult::Done();
}

} // namespace partners_detail
