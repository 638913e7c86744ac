#include "core/DBMgr.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <memory>

namespace {
std::unique_ptr<DBMgr> g_mgr;

void CloseConnection(QSqlDatabase& db)
{
    if (!db.isValid())
        return;
    const QString name = db.connectionName();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}
} // namespace

DBMgr::~DBMgr() { CloseConnection(m_connection); }

void DBMgr::SetConnection(const QSqlDatabase& connection)
{
    if (m_connection.isValid() && m_connection.connectionName() == connection.connectionName())
        return;
    CloseConnection(m_connection);
    m_connection = connection;
    m_txDepth = 0;
}

QSqlDatabase DBMgr::OpenDataFile(const QString& path, QString* why)
{
    auto fail = [&](const QString& reason) {
        if (why)
            *why = reason;
        return QSqlDatabase();
    };
    QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return fail(QStringLiteral("数据文件不存在: %1").arg(path));
    if (!info.isFile())
        return fail(QStringLiteral("不是一个数据文件: %1").arg(path));

    const QString name = QStringLiteral("vendrel-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    if (!db.isValid()) {
        QSqlDatabase::removeDatabase(name);
        return fail(QStringLiteral("数据库驱动未能加载 (QSQLITE)"));
    }
    db.setDatabaseName(info.absoluteFilePath());
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    auto failAndClose = [&](const QString& reason) {
        CloseConnection(db);
        return fail(reason);
    };
    if (!db.open())
        return failAndClose(QStringLiteral("无法打开数据文件: %1").arg(db.lastError().text()));

    {
        QSqlQuery q(db);
        const char* pragmas[] = {"PRAGMA busy_timeout=5000", "PRAGMA journal_mode=DELETE",
                                 "PRAGMA synchronous=FULL"};
        for (const char* p : pragmas) {
            if (!q.exec(QString::fromLatin1(p))) {
                const QString err = q.lastError().text();
                q.finish();
                q = QSqlQuery();
                return failAndClose(QStringLiteral("无法打开数据文件(不是有效的数据库文件): %1").arg(err));
            }
        }
        // SQLite opens any path; a Vendrel database is one that has its settings table.
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM SysSetting")) || !q.next()) {
            const QString err = q.lastError().text();
            q = QSqlQuery();
            return failAndClose(QStringLiteral("该文件不是本系统的数据库文件: %1").arg(err));
        }
    }
    if (why)
        why->clear();
    return db;
}

DBMgr* GetDBMgr()
{
    if (!g_mgr)
        g_mgr = std::make_unique<DBMgr>();
    return g_mgr->HasConnection() ? g_mgr.get() : nullptr;
}

DBMgr* SetDBConnection(const QSqlDatabase& connection)
{
    if (!connection.isValid() || !connection.isOpen())
        return nullptr;
    if (!g_mgr)
        g_mgr = std::make_unique<DBMgr>();
    g_mgr->SetConnection(connection);
    return g_mgr.get();
}

void FreeDBMgr() { g_mgr.reset(); }

QString CreateDBConnectStr(const QString& dataFile, const QString& password)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + dataFile
        + QStringLiteral(";Persist Security Info=False;Jet OLEDB:Database Password=") + password;
}

QString CreateSqlServer2000ConnectStr(const QString& user, const QString& password,
                                      const QString& catalog, const QString& server)
{
    return QStringLiteral("Provider=SQLOLEDB.1;Password=") + password + QStringLiteral(";User ID=") + user
        + QStringLiteral(";Initial Catalog=") + catalog + QStringLiteral(";Data Source=") + server
        + QStringLiteral(";");
}
