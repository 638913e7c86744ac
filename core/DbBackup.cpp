#include "core/DbBackup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>

#include <sqlite3.h>

#include <cstdio>

namespace {
sqlite3* HandleOf(const QSqlDatabase& db)
{
    if (!db.isValid() || !db.isOpen())
        return nullptr;
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.data());
}

bool Fail(QString* why, const QString& text)
{
    if (why)
        *why = text;
    return false;
}
} // namespace

bool BackupDatabase(const QSqlDatabase& db, const QString& destFile, QString* why)
{
    sqlite3* src = HandleOf(db);
    if (!src)
        return Fail(why, QStringLiteral("数据库未打开"));
    const QString tmp = destFile + QStringLiteral(".tmp");
    QFile::remove(tmp);
    sqlite3* dst = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(tmp).constData(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        const QString err = dst ? QString::fromUtf8(sqlite3_errmsg(dst)) : QStringLiteral("out of memory");
        sqlite3_close(dst);
        QFile::remove(tmp);
        return Fail(why, QStringLiteral("无法创建备份文件 %1: %2").arg(destFile, err));
    }
    sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
    int rc = SQLITE_ERROR;
    if (b) {
        do {
            rc = sqlite3_backup_step(b, -1);
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
                sqlite3_sleep(50);
        } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
        sqlite3_backup_finish(b);
    }
    const QString err = QString::fromUtf8(sqlite3_errmsg(dst));
    sqlite3_close(dst);
    if (rc != SQLITE_DONE) {
        QFile::remove(tmp);
        return Fail(why, QStringLiteral("备份数据库失败: %1").arg(err));
    }
    if (std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(destFile).constData()) != 0) {
        QFile::remove(tmp);
        return Fail(why, QStringLiteral("无法写入备份文件 %1").arg(destFile));
    }
    return true;
}

bool BackupToFolder(const QSqlDatabase& db, const QString& backupDir, const QString& fileName, QString* why)
{
    QDir dir(backupDir);
    if (!dir.exists() && !QDir().mkdir(backupDir))
        return Fail(why, QStringLiteral("无法创建备份文件夹 %1").arg(backupDir));
    return BackupDatabase(db, dir.filePath(fileName), why);
}
