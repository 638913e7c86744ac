/*
 * Builds the SQL for key-ordered paging. KeyCompare makes the key comparison, and KeyAfter and
 * KeyThrough pick its operator. KeyOrder and KeyLimit append clauses, and KeysOver wraps a
 * statement so that it selects only the key fields. Ordered combines them into one reach lambda;
 * SetReach derives page from it, and Ordered derives rows.
 */
#include "core/PagedSql.h"

#include "core/DbError.h"

namespace {
SqlFragment KeyCompare(const QStringList& keys, const QVariantList& values, const QString& op)
{
    if (keys.isEmpty() || keys.size() != values.size())
        throw DbError(QStringLiteral("分页查询的键值不完整"));
    SqlFragment f;
    // One key gives "Id > ?". The keys Day and Id give "(Day, Id) > (?, ?)", a row-value
    // comparison, with the values bound in key order.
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

SqlFragment KeyLimit(int limit, int offset)
{
    // SQL needs a LIMIT before an OFFSET, so a missing limit is bound as -1, which SQLite reads as
    // no limit. Limit 50 with offset 100 binds {50, 100}; limit -1 with offset 100 binds {-1,
    // 100}.
    if (offset > 0)
        return SqlFragment{QStringLiteral(" LIMIT ? OFFSET ?"), {limit < 0 ? -1 : limit, offset}};
    if (limit < 0)
        return {};
    return SqlFragment{QStringLiteral(" LIMIT ?"), {limit}};
}

SqlFragment KeysOver(const QStringList& keyFields, const SqlFragment& statement, int limit, int offset)
{
    SqlFragment f{QStringLiteral("SELECT %1 FROM (").arg(keyFields.join(QStringLiteral(", "))), {}};
    f += statement;
    f.sql += QStringLiteral(")");
    f += KeyLimit(limit, offset);
    return f;
}

void PagedSql::SetReach(std::function<SqlFragment(const Reach&)> read)
{
    reach = std::move(read);
    // page captures its own copy of reach and fills a Reach with the defaults: offset 0, forward
    // order and full rows.
    page = [read = reach](const QVariantList& after, const QVariantList& through, int limit) {
        Reach r;
        r.after = after;
        r.through = through;
        r.limit = limit;
        return read(r);
    };
}

QString PagedSql::CountName() { return QStringLiteral("ListRows"); }

QString PagedSql::CountColumn() { return QStringLiteral("COUNT(*) AS ") + CountName(); }

PagedSql PagedSql::Ordered(const SqlFragment& select, const QStringList& keyExprs, const QStringList& keyFields,
                           bool descending, const SqlFragment& totals, bool counted)
{
    if (keyExprs.isEmpty() || keyExprs.size() != keyFields.size())
        throw DbError(QStringLiteral("分页查询的键不完整"));
    PagedSql p;
    p.keyFields = keyFields;
    p.totals = totals;
    if (counted)
        p.countField = CountName();
    p.SetReach([select, keyExprs, keyFields, descending](const Reach& r) {
        SqlFragment f = select;
        // The " AND " needs `select` to end in a WHERE condition. After {d, 7} over the keys Day,
        // Id ascending, the statement gets "... AND (Day, Id) > (?, ?) ORDER BY Day, Id" and then
        // the limit.
        if (!r.after.isEmpty()) {
            f.sql += QStringLiteral(" AND ");
            f += KeyAfter(keyExprs, r.after, descending);
        }
        if (!r.through.isEmpty()) {
            f.sql += QStringLiteral(" AND ");
            f += KeyThrough(keyExprs, r.through, descending);
        }
        // Backwards the order is turned round: the rows nearest `through` first.
        f.sql += KeyOrder(keyExprs, descending != r.backwards);
        // Key-only reads put the limit outside the wrapped statement, and its ORDER BY stays
        // inside.
        if (r.keysOnly)
            return KeysOver(keyFields, f, r.limit, r.offset);
        f += KeyLimit(r.limit, r.offset);
        return f;
    });
    // This must follow SetReach, which sets page. With no bounds and no limit it gives the whole
    // list in key order.
    p.rows = p.page({}, {}, -1);
    return p;
}
