/*
 * Checks a PagedSql against its own whole statement. The whole list is read once, and every kind
 * of partial read is listed with the rows it should give, cut and reversed from that copy; each
 * read is then run and compared. Keys are the keyFields columns, found by name in the whole
 * statement's record. The first mismatch ends the check with both row sets shown, and the totals
 * count is checked last.
 */
#include "support/ReachCheck.h"

#include "core/BaseDao.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <vector>

namespace {
// Runs a fragment with a fresh BaseDao and collects each row as values by column index; record,
// when given, receives the column layout so that columns can be found by name.
QList<QVariantList> Run(const SqlFragment& f, QSqlRecord* record = nullptr)
{
    BaseDao dao;
    QSqlQuery q = dao.SelectNew(f.sql, f.params);
    if (record)
        *record = q.record();
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList row;
        for (int c = 0; c < q.record().count(); ++c)
            row << q.value(c);
        rows << row;
    }
    return rows;
}

QString Shown(const QList<QVariantList>& rows)
{
    QStringList out;
    for (const QVariantList& r : rows) {
        QStringList cells;
        for (const QVariant& v : r)
            cells << v.toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out.join(QLatin1Char('\n'));
}
} // namespace

::testing::AssertionResult ReachesAsListed(const PagedSql& list)
{
    if (!list.Reachable())
        return ::testing::AssertionFailure() << "the list cannot be read from anywhere";
    QSqlRecord record;
    const QList<QVariantList> all = Run(list.rows, &record);
    const int n = int(all.size());
    std::vector<int> keyColumns;
    for (const QString& k : list.keyFields)
        keyColumns.push_back(record.indexOf(k));
    const auto keyAt = [&](int row) {
        QVariantList key;
        for (int c : keyColumns)
            key << all[row].value(c);
        return key;
    };
    const auto slice = [&](int first, int last) { // rows first..last (empty when last < first)
        return first > last ? QList<QVariantList>() : all.mid(first, last - first + 1);
    };
    const auto reversed = [](QList<QVariantList> rows) {
        std::reverse(rows.begin(), rows.end());
        return rows;
    };
    const auto keys = [&](const QList<QVariantList>& rows) {
        QList<QVariantList> out;
        for (int r = 0; r < rows.size(); ++r) {
            QVariantList key;
            for (int c : keyColumns)
                key << rows[r].value(c);
            out << key;
        }
        return out;
    };
    struct Read {
        std::string name;
        PagedSql::Reach reach;
        QList<QVariantList> want;
    };
    std::vector<Read> reads;
    const auto add = [&](const std::string& name, PagedSql::Reach r, QList<QVariantList> want) {
        reads.push_back({name, std::move(r), std::move(want)});
    };
    PagedSql::Reach r;
    r.backwards = true;
    add("backwards from the end", r, reversed(all));
    r.limit = 3;
    add("the last three, backwards", r, reversed(slice(n - 3 < 0 ? 0 : n - 3, n - 1)));
    r.offset = 2;
    // Skipping two and taking three backwards gives rows n-5 to n-3; with n = 10 that reads rows
    // 7, 6 and 5.
    add("three backwards after two skipped", r, reversed(slice(std::max(0, n - 5), n - 3)));
    // The pairs are the whole list, all but the last row, row 1 to the middle, and two
    // neighbouring rows; a pair that a short list cannot hold is skipped. Each k carries its
    // settings from one read to the next, so the order of the changes below matters.
    for (const auto& [a, b] : std::vector<std::pair<int, int>>{{0, n - 1}, {0, n - 2}, {1, n / 2}, {n / 3, n / 3 + 1}}) {
        if (a < 0 || b >= n || a > b)
            continue;
        const std::string between = " between rows " + std::to_string(a) + " and " + std::to_string(b);
        PagedSql::Reach k;
        k.after = keyAt(a);
        k.through = keyAt(b);
        add("forwards" + between, k, slice(a + 1, b));
        k.offset = 1;
        k.limit = 2;
        // after is exclusive and through inclusive: with a = 0 and b = 9, skipping one and taking
        // two gives rows 2 and 3.
        add("two forwards after one skipped" + between, k, slice(a + 2, std::min(b, a + 3)));
        k.backwards = true;
        add("two backwards after one skipped" + between, k, reversed(slice(std::max(a + 1, b - 2), b - 1)));
        k.offset = 0;
        // -1 lifts the limit set for the two reads above.
        k.limit = -1;
        add("backwards" + between, k, reversed(slice(a + 1, b)));
        k.through.clear();
        add("backwards from the end to row " + std::to_string(a), k, reversed(slice(a + 1, n - 1)));
        k.backwards = false;
        add("forwards from row " + std::to_string(a), k, slice(a + 1, n - 1));
    }
    // The places are first, second, middle, last and one past the end, where no key must come
    // back; with n = 0 the -1 place is skipped.
    for (int k : {0, 1, n / 2, n - 1, n}) {
        if (k < 0)
            continue;
        PagedSql::Reach at;
        at.keysOnly = true;
        at.limit = 1;
        at.offset = k;
        add("the key of row " + std::to_string(k), at, k < n ? keys({all[k]}) : QList<QVariantList>());
        at.backwards = true;
        add("the key " + std::to_string(k) + " rows before the last", at,
            k < n ? keys({all[n - 1 - k]}) : QList<QVariantList>());
        if (n > 3) {
            at.after = keyAt(0);
            at.through = keyAt(n - 2);
            // With n = 10 the through key is row 8 and row is 8 - k; a place that reaches row 0,
            // the exclusive after key, or earlier gives nothing.
            const int row = n - 2 - k;
            add("the key " + std::to_string(k) + " rows before row " + std::to_string(n - 2) + ", after row 0", at,
                row >= 1 ? keys({all[row]}) : QList<QVariantList>());
        }
    }
    for (const Read& read : reads) {
        QList<QVariantList> got = Run(list.reach(read.reach));
        if (got != read.want)
            return ::testing::AssertionFailure() << read.name << " read:\n"
                                                 << Shown(got).toStdString() << "\nwhere the list has:\n"
                                                 << Shown(read.want).toStdString();
    }
    // The page() form reads as reach does.
    if (n > 1 && Run(list.page(keyAt(0), {}, 1)) != slice(1, 1))
        return ::testing::AssertionFailure() << "page() reads otherwise than reach";
    // The totals must be a single row whose count field equals the number of rows read.
    if (!list.countField.isEmpty()) {
        QSqlRecord totals;
        const QList<QVariantList> row = Run(list.totals, &totals);
        const int c = totals.indexOf(list.countField);
        if (row.size() != 1 || c < 0 || row[0].value(c).toLongLong() != n)
            return ::testing::AssertionFailure() << "the totals count " << (row.isEmpty() ? QString() : row[0].value(c).toString()).toStdString()
                                                 << " rows, the list has " << n;
    }
    return ::testing::AssertionSuccess() << n << " rows";
}
