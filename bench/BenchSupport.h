#pragma once
// Shared set-up of the benchmarks: a program folder in `dir` with a fresh copy of the
// shipped database at Data/Kestal.mdb, connected as the run's connection.
#include "core/AppPaths.h"
#include "core/DBMgr.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>

inline bool OpenShippedCopy(const QString& dir, QString* dataFile = nullptr)
{
    AppPaths::SetProgramDirForTests(dir);
    const QString file = dir + QStringLiteral("/Data/Kestal.mdb");
    QDir().mkpath(dir + QStringLiteral("/Data"));
    QFile::remove(file);
    if (!QFile::copy(QStringLiteral(VENDREL_SHIPPED_DB), file)) {
        std::fprintf(stderr, "cannot copy the shipped database %s\n", VENDREL_SHIPPED_DB);
        return false;
    }
    QFile(file).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QString why;
    if (!SetDBConnection(DBMgr::OpenDataFile(file, &why))) {
        std::fprintf(stderr, "cannot open the database: %s\n", qPrintable(why));
        return false;
    }
    if (dataFile)
        *dataFile = file;
    return true;
}
