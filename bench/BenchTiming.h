#pragma once
// Timing helpers of the benchmarks that set the program's figure beside its floor: the
// same SQL text with the same values run bare through the SQLite C interface.
#include "core/DbTypes.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

inline double MedianMs(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

inline double ElapsedMs(const std::function<void()>& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

// Prepares, binds and steps through every row reading every column; returns a sum so
// that nothing is optimised away, and the number of rows in *rows.
inline double RunBareStatement(sqlite3* db, const SqlFragment& f, int* rows = nullptr)
{
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = f.sql.toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "prepare failed: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    for (int i = 0; i < f.params.size(); ++i) {
        const QVariant& v = f.params.at(i);
        if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
            sqlite3_bind_int64(st, i + 1, v.toLongLong());
        } else if (v.typeId() == QMetaType::Double) {
            sqlite3_bind_double(st, i + 1, v.toDouble());
        } else {
            const QByteArray text = v.toString().toUtf8();
            sqlite3_bind_text(st, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
    }
    double sink = 0;
    int n = 0;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        ++n;
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            sink += sqlite3_column_type(st, c) == SQLITE_TEXT ? sqlite3_column_bytes(st, c) : sqlite3_column_double(st, c);
    }
    if (rc != SQLITE_DONE) {
        std::fprintf(stderr, "step failed: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    sqlite3_finalize(st);
    if (rows)
        *rows = n;
    return sink;
}
