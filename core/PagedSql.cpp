#include "core/PagedSql.h"

#include "core/DbError.h"

namespace {
SqlFragment KeyCompare(const QStringList& keys, const QVariantList& values, const QString& op)
{
    if (keys.isEmpty() || keys.size() != values.size())
        throw DbError(QStringLiteral("分页查询的键值不完整"));
    SqlFragment f;
    if (keys.size() == 1) {
        f.sql = QStringLiteral("%1 %2 ?").arg(keys.first(), op);
    } else {
        QStringList marks;
        for (qsizetype i = 0; i < keys.size(); ++i)
            marks << QStringLiteral("?");
        f.sql = QStringLiteral("(%1) %2 (%3)").arg(keys.join(QStringLiteral(", ")), op, marks.join(QStringLiteral(", ")));
    }
    f.params = values;
    return f;
}
} // namespace

SqlFragment KeyAfter(const QStringList& keys, const QVariantList& after, bool descending)
{
    return KeyCompare(keys, after, descending ? QStringLiteral("<") : QStringLiteral(">"));
}

SqlFragment KeyThrough(const QStringList& keys, const QVariantList& through, bool descending)
{
    return KeyCompare(keys, through, descending ? QStringLiteral(">=") : QStringLiteral("<="));
}

QString KeyOrder(const QStringList& keys, bool descending)
{
    QStringList terms;
    for (const QString& k : keys)
        terms << (descending ? k + QStringLiteral(" DESC") : k);
    return QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
}

SqlFragment KeyLimit(int limit)
{
    if (limit < 0)
        return {};
    return SqlFragment{QStringLiteral(" LIMIT ?"), {limit}};
}

PagedSql PagedSql::Ordered(const SqlFragment& select, const QStringList& keyExprs, const QStringList& keyFields,
                           bool descending, const SqlFragment& totals)
{
    if (keyExprs.isEmpty() || keyExprs.size() != keyFields.size())
        throw DbError(QStringLiteral("分页查询的键不完整"));
    PagedSql p;
    p.keyFields = keyFields;
    p.totals = totals;
    p.page = [select, keyExprs, descending](const QVariantList& after, const QVariantList& through, int limit) {
        SqlFragment f = select;
        if (!after.isEmpty()) {
            f.sql += QStringLiteral(" AND ");
            f += KeyAfter(keyExprs, after, descending);
        }
        if (!through.isEmpty()) {
            f.sql += QStringLiteral(" AND ");
            f += KeyThrough(keyExprs, through, descending);
        }
        f.sql += KeyOrder(keyExprs, descending);
        f += KeyLimit(limit);
        return f;
    };
    p.rows = p.page({}, {}, -1);
    return p;
}
