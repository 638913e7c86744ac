#pragma once
#include <QSqlDatabase>
#include <QString>

// Copies the open database to `destFile` with SQLite's online backup, so the copy is a
// consistent database even while the program (or another workstation) uses the file.
// The copy is written beside the destination first and then moved over it, so a failed
// backup never spoils the previous copy. Returns false and says why on failure.
bool BackupDatabase(const QSqlDatabase& db, const QString& destFile, QString* why = nullptr);

// The backup made at login / at exit: creates the backup folder (one level) when it is
// missing and copies the data file into it under `fileName`.
bool BackupToFolder(const QSqlDatabase& db, const QString& backupDir, const QString& fileName,
                    QString* why = nullptr);
