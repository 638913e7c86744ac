#include "partners/PartnerDaoSupport.h"

#include "core/DbError.h"
#include "core/SqlFragments.h"

namespace partners_detail {

void AppendNameFilter(SqlFragment& sql, const QString& column, const QString& text, bool trim)
{
    if (IsNoText(text))
        return;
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

} // namespace partners_detail
