#pragma once
#include "core/DbTypes.h"

#include <QStringList>
#include <QVariantList>

#include <functional>

// A long list read a page at a time, each page by a short statement of its own that runs
// to its end. No statement stays open between two pages: on a shared data file an open
// statement holds SQLite's read lock, and no other workstation can commit while it is
// held.
//
// The rows come in the order of a key that is unique over the list (a day and an Id, an
// Id, a period and a name); a page is "the rows after this key", so any page costs what
// the first one costs, and a page read again later starts where it started before.
struct PagedSql {
    // The statement of at most `limit` rows (-1: no limit) that follow the key `after`
    // (the key values of the last row read, in key order; empty: from the first row) up to
    // and including the key `through` (empty: to the end).
    std::function<SqlFragment(const QVariantList& after, const QVariantList& through, int limit)> page;
    // A read of the list from anywhere: the rows whose keys follow `after` up to and
    // including `through` (as page()), the first `offset` of them skipped, at most `limit`
    // (-1: no limit). `backwards`: from `through` (empty: the list's last row) towards
    // `after`, in the reverse of the list's order. `keysOnly`: the key columns alone, named
    // as keyFields (finding the key of the row at a place, over an index that holds the
    // keys). A list that sets it (and page() from it) can be shown whole: the grid reads
    // the rows at the place shown, the list's end included, without reading those before.
    struct Reach {
        QVariantList after;
        QVariantList through;
        int limit = -1;
        int offset = 0;
        bool backwards = false;
        bool keysOnly = false;
    };
    std::function<SqlFragment(const Reach&)> reach;
    // The result columns that carry a row's key, in key order.
    QStringList keyFields;
    // Every row in list order (what export and batch actions run over).
    SqlFragment rows;
    // The totals row alone, with the same columns as the rows (empty: no totals row), and
    // when `countField` is set one more: the number of rows of the list, counted in the
    // same pass (CountColumn()).
    SqlFragment totals;
    QString countField;

    bool IsEmpty() const { return !page; }
    bool Reachable() const { return bool(reach); }
    SqlFragment Page(const QVariantList& after, int limit) const { return page(after, {}, limit); }
    // Sets reach and page() from it.
    void SetReach(std::function<SqlFragment(const Reach&)> read);
    // The totals column "COUNT(*) AS ListRows" and its name.
    static QString CountColumn();
    static QString CountName();

    // The common shape: `select` is "SELECT ... FROM ... WHERE <condition>"; the rows come
    // in the order of `keyExprs` (SQL expressions over the tables, none of them NULL on any
    // row, together unique), all ascending or all descending; `keyFields` are the result
    // columns that hold the same values. A page adds "AND (keys) > (after)" (or "<") to
    // the condition (and "AND (keys) <= (through)" for a page read again), the ORDER BY and
    // the LIMIT. Every such list can be reached anywhere (reach); its key-only reads select
    // the key fields over the statement, so that the planner drops the lookups no key
    // needs. With `counted` the totals end with CountColumn().
    static PagedSql Ordered(const SqlFragment& select, const QStringList& keyExprs, const QStringList& keyFields,
                            bool descending, const SqlFragment& totals = {}, bool counted = false);
};

// "(a, b) > (?, ?)" with `after` bound (a single key without the parentheses): the rows
// that follow `after` in the order of `keys` (descending: that precede it).
SqlFragment KeyAfter(const QStringList& keys, const QVariantList& after, bool descending);
// "(a, b) <= (?, ?)" (descending: ">="): the rows up to and including `through`.
SqlFragment KeyThrough(const QStringList& keys, const QVariantList& through, bool descending);
// " ORDER BY a DESC, b DESC" (or ascending).
QString KeyOrder(const QStringList& keys, bool descending);
// " LIMIT n" for a limit of 0 or more; nothing for -1. With an offset above 0,
// " LIMIT n OFFSET m" (LIMIT -1 for no limit).
SqlFragment KeyLimit(int limit, int offset = 0);
// The key fields alone over a statement of the list (its ORDER BY kept, the subquery
// flattened into it): "SELECT k1, k2 FROM (statement)" and the limit and offset.
SqlFragment KeysOver(const QStringList& keyFields, const SqlFragment& statement, int limit, int offset);
