/*
 * Fixtures that give each test its own temporary program folder through AppPaths; DbTest also
 * copies the shipped database into it and opens it as the run's connection through DBMgr, freeing
 * that connection before the folder is deleted.
 */
#include "support/TestEnv.h"

#include "core/AppPaths.h"
#include "core/DBMgr.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

void CopyShippedDatabase(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Any earlier file at path is removed first, since QFile::copy does not overwrite.
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(QStringLiteral(VENDREL_SHIPPED_DB), path)) << "shipped database missing";
    // Owner read and write, so the test can change the copy.
    QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void DbTest::SetUp()
{
    m_dir = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(m_dir->isValid());
    AppPaths::SetProgramDirForTests(m_dir->path());
    CopyShippedDatabase(DataFile());
    Reconnect();
}

void DbTest::Reconnect()
{
    // The previous connection is freed first, so only one is open.
    FreeDBMgr();
    QString why;
    QSqlDatabase db = DBMgr::OpenDataFile(DataFile(), &why);
    ASSERT_TRUE(db.isValid()) << why.toStdString();
    ASSERT_NE(SetDBConnection(db), nullptr);
}

void DbTest::TearDown()
{
    // The connection is freed before the folder holding its file is removed.
    FreeDBMgr();
    m_dir.reset();
}

QString DbTest::ProgramDir() const { return m_dir->path(); }
QString DbTest::DataFile() const { return m_dir->path() + QStringLiteral("/Data/Kestal.mdb"); }

void ProgramDirTest::SetUp()
{
    m_dir = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(m_dir->isValid());
    AppPaths::SetProgramDirForTests(m_dir->path());
}

QString ProgramDirTest::ProgramDir() const { return m_dir->path(); }

void ExecAsOtherWorkstation(const QString& file, const QString& statement)
{
    // A unique connection name, so this extra connection never replaces one already registered.
    const QString name = QStringLiteral("other-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(statement)) << q.lastError().text().toStdString();
        q.finish();
        db.close();
    }
    // Runs after the block, so no QSqlDatabase or QSqlQuery still uses the connection when it is
    // removed.
    QSqlDatabase::removeDatabase(name);
}
