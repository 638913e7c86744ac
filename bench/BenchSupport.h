#pragma once
// Shared set-up of the benchmarks: a program folder in `dir` with a fresh copy of the
// shipped database at Data/Kestal.mdb, connected as the run's connection.
#include "core/AppPaths.h"
#include "core/BaseDao.h"
#include "core/CommonInfo.h"
#include "core/DBMgr.h"
#include "core/DbTypes.h"
#include "core/Transaction.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QString>

#include <sqlite3.h>

#include <vector>

#include <cstdio>
#include <cstdlib>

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

// A program folder in `dir` whose data file is a copy of the kept shop file `shopFile`,
// connected as the run's connection (its path in `dataFile`); says why not on stderr.
inline bool OpenShopFileCopy(const QString& dir, const QString& shopFile, QString* dataFile = nullptr)
{
    QString file;
    if (!OpenShippedCopy(dir, &file))
        return false;
    FreeDBMgr();
    QFile::remove(file);
    QString why;
    if (!QFile::copy(shopFile, file) || !SetDBConnection(DBMgr::OpenDataFile(file, &why))) {
        std::fprintf(stderr, "cannot open the shop: %s\n", qPrintable(why));
        return false;
    }
    if (dataFile)
        *dataFile = file;
    return true;
}

// Takes SQLite's planner statistics out of the closed data file `file`, as a file is on a
// seller's first day and after every session the program did not close (it writes them
// only at its close): the planner then works from its own guesses. (An empty
// sqlite_stat1 and none at all plan alike.)
inline bool DropPlannerStatistics(const QString& file)
{
    sqlite3* db = nullptr;
    const bool ok = sqlite3_open(file.toUtf8().constData(), &db) == SQLITE_OK
        && sqlite3_exec(db, "DROP TABLE IF EXISTS sqlite_stat1; DROP TABLE IF EXISTS sqlite_stat4", nullptr, nullptr,
                        nullptr)
            == SQLITE_OK;
    if (!ok)
        std::fprintf(stderr, "cannot take the statistics out of %s: %s\n", qPrintable(file), sqlite3_errmsg(db));
    sqlite3_close(db);
    return ok;
}

// BENCH_FIRST_SESSION=1 in the environment: the benchmarks meet their file as a first
// session does, without planner statistics (ReopenAsTheProgramDoes takes them out).
inline bool BenchFirstSession() { return qEnvironmentVariableIntValue("BENCH_FIRST_SESSION") != 0; }

// Closes the run's data file as the program does at its end (which keeps SQLite's
// planner statistics of what the run's queries read current) and opens it again as the
// program does at its start. The benchmarks never run ANALYZE themselves: they run a
// session of the program's own work first and then this, so the planner sees the file
// as the program leaves it (or, with BENCH_FIRST_SESSION=1, as a first session meets it).
inline bool ReopenAsTheProgramDoes(const QString& file)
{
    FreeCommonInfo();
    FreeDBMgr();
    if (BenchFirstSession() && !DropPlannerStatistics(file))
        return false;
    QString why;
    if (!SetDBConnection(DBMgr::OpenDataFile(file, &why))) {
        std::fprintf(stderr, "cannot open the database: %s\n", qPrintable(why));
        return false;
    }
    return true;
}

// The program's session before a benchmark's measured runs: each statement run once
// through the program's connection, every row read; then the file closed and opened again.
inline bool RunSessionAndReopen(const std::vector<SqlFragment>& statements, const QString& file)
{
    for (const SqlFragment& f : statements) {
        QSqlQuery q = BaseDao().SelectNew(f.sql, f.params);
        while (q.next()) {
        }
    }
    return ReopenAsTheProgramDoes(file);
}

// The order books of the benchmarks: `orders` sales orders with two lines each (products
// B000..B019, style 1:1), in one transaction. Order i is dated 2020-01-01 + (i % 1500)
// days, cycles through the sales states 88, 89, 90, 91, 92, 110, is a held till sale
// (State 99) when i % 50 == 0, and is in the charge of user 1 + (i % chargeUsers).
inline void FillBenchSellOrders(int orders, int chargeUsers = 1)
{
    auto exec = [](QSqlQuery& q) {
        if (!q.exec()) {
            std::fprintf(stderr, "statement failed\n");
            std::exit(1);
        }
    };
    QSqlDatabase db = GetDBMgr()->GetConnection();
    Transaction tx;
    QSqlQuery o(db), l(db);
    o.prepare(QStringLiteral(
        "INSERT INTO SellOrders (OrderId, InitOrderId, OrderDate, ClientId, ClientFromType, WarehouseId, ShopId, "
        "OrderPrice, AllIncome, ActuallyIncome, ShouldIncome, ChargeId, OperatorId, State, NickName, UserName, "
        "PostType, PostFee, SellState, OrderCost, OrderProfit) "
        "VALUES (?, ?, ?, -1, 1, 1, 1, ?, ?, ?, 0, ?, 1, ?, ?, ?, '快递', 10, ?, ?, ?)"));
    l.prepare(QStringLiteral("INSERT INTO SellOrderItem (Idd, OrderId, PdtCode, PdtStyleString, ItemPrice, ItemCount, "
                             "ItemCost, ItemProfit) VALUES (?, ?, ?, '1:1', ?, ?, 3.5, ?)"));
    const QDate first(2020, 1, 1);
    const int states[] = {88, 89, 90, 91, 92, 110};
    const int users = chargeUsers < 1 ? 1 : chargeUsers;
    for (int i = 0; i < orders; ++i) {
        const QString no = QStringLiteral("XS%1").arg(i, 12, 10, QLatin1Char('0'));
        const double price = 20 + (i % 97);
        const QDateTime date(first.addDays(i % 1500), QTime((i * 7) % 24, (i * 13) % 60, 0));
        o.bindValue(0, no);
        o.bindValue(1, QStringLiteral("TB%1").arg(i * 31 % 1000003));
        o.bindValue(2, date.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        o.bindValue(3, price * 2);
        o.bindValue(4, price * 2);
        o.bindValue(5, price * 2);
        o.bindValue(6, 1 + i % users);
        o.bindValue(7, i % 50 == 0 ? 99 : 98);
        o.bindValue(8, QStringLiteral("nick%1").arg(i % 5000));
        o.bindValue(9, QStringLiteral("买家%1").arg(i % 20000));
        o.bindValue(10, states[i % 6]);
        o.bindValue(11, 7.0);
        o.bindValue(12, price * 2 - 7);
        exec(o);
        for (int k = 0; k < 2; ++k) {
            l.bindValue(0, k + 1);
            l.bindValue(1, no);
            l.bindValue(2, QStringLiteral("B%1").arg((i + k) % 20, 3, 10, QLatin1Char('0')));
            l.bindValue(3, price);
            l.bindValue(4, 1.0);
            l.bindValue(5, price - 3.5);
            exec(l);
        }
    }
    tx.Commit();
}
