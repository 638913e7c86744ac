/*
 * Runs a statement fragment through BaseDao and copies each result row, column by column, into a
 * list of variant lists that tests index directly.
 */
#pragma once
#include "core/BaseDao.h"
#include "core/DbTypes.h"

#include <QList>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariantList>

// Every row of a statement, every column as read.
using Table = QList<QVariantList>;

inline Table FetchAll(const SqlFragment& f)
{
    Table rows;
    QSqlQuery q = BaseDao().SelectNew(f.sql, f.params);
    while (q.next()) {
        QVariantList r;
        for (int i = 0; i < q.record().count(); ++i)
            r << q.value(i);
        rows << r;
    }
    return rows;
}
