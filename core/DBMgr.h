#pragma once
#include <QSqlDatabase>
#include <QString>

// Holder of the one database connection of the run. Every data-access object queries
// through this connection; the start-up hands it over once and the shutdown frees it.
class DBMgr {
public:
    DBMgr() = default;
    ~DBMgr();
    DBMgr(const DBMgr&) = delete;
    DBMgr& operator=(const DBMgr&) = delete;

    // Holds the given connection; a different one held before is closed first.
    void SetConnection(const QSqlDatabase& connection);
    QSqlDatabase GetConnection() const { return m_connection; }
    bool HasConnection() const { return m_connection.isValid() && m_connection.isOpen(); }

    // Nesting depth of the transaction guards currently open on the connection.
    int TransactionDepth() const { return m_txDepth; }
    int& TransactionDepthRef() { return m_txDepth; }

    // Opens a Vendrel data file: refuses a missing file and a file that is not a Vendrel
    // database, sets the connection's pragmas. On failure returns an invalid connection
    // and says why in *why (in Chinese, for the find-database window).
    static QSqlDatabase OpenDataFile(const QString& path, QString* why = nullptr);

private:
    QSqlDatabase m_connection;
    int m_txDepth = 0;
};

// The single DBMgr when it holds an open connection, else null.
DBMgr* GetDBMgr();
// Hands a connection over; an invalid connection returns null and changes nothing.
DBMgr* SetDBConnection(const QSqlDatabase& connection);
// Shutdown: frees the DBMgr and closes its connection.
void FreeDBMgr();

// Connection texts kept for the database-location windows.
QString CreateDBConnectStr(const QString& dataFile, const QString& password);
QString CreateSqlServer2000ConnectStr(const QString& user, const QString& password,
                                      const QString& catalog, const QString& server);
