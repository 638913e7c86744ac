// Loading the shared lists: the code lists and every cached reference list, over a
// database with 5,000 clients, 2,000 suppliers, 50 warehouses and 200 staff.
// Prints milliseconds per load.

#include "bench/BenchSupport.h"
#include "core/AppPaths.h"
#include "core/BaseDao.h"
#include "core/CommonInfo.h"
#include "core/DBMgr.h"
#include "core/Transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

// Fills the reference tables with 7,249 rows: 5,000 clients, 2,000 suppliers, 49 warehouses and
// 200 staff. Names count down and are zero-padded, so rows go in opposite to their name order. For
// example, i = 0 writes 客户04999.
void Fill()
{
    BaseDao dao;
    // A single transaction wraps every insert, so the fill is committed once rather than row by
    // row.
    Transaction tx;
    for (int i = 0; i < 5000; ++i)
        dao.InsertRecord(QStringLiteral("ClientInfo"),
                         {QStringLiteral("ClientName"), QStringLiteral("Phone"), QStringLiteral("Addr")},
                         {QStringLiteral("客户%1").arg(4999 - i, 5, 10, QLatin1Char('0')), QStringLiteral("13800000000"),
                          QStringLiteral("某市某区某路%1号").arg(i)});
    for (int i = 0; i < 2000; ++i)
        dao.InsertRecord(QStringLiteral("SupplierInfo"), {QStringLiteral("SupplierName"), QStringLiteral("Addr")},
                         {QStringLiteral("供应商%1").arg(1999 - i, 4, 10, QLatin1Char('0')), QStringLiteral("某地")});
    for (int i = 1; i < 50; ++i)  // the default warehouse is the 50th
        dao.InsertRecord(QStringLiteral("Warehouse"), {QStringLiteral("Name"), QStringLiteral("Addr")},
                         {QStringLiteral("仓库%1").arg(i), QStringLiteral("某地")});
    for (int i = 0; i < 200; ++i)
        dao.InsertRecord(QStringLiteral("EmployeeInfo"), {QStringLiteral("EmployeeName"), QStringLiteral("Salary")},
                         {QStringLiteral("客服%1").arg(199 - i, 3, 10, QLatin1Char('0')), 3000.0 + i});
    tx.Commit();
}

// Runs `load` `rounds` times and prints the mean in milliseconds.
void Time(const char* what, int rounds, const std::function<int()>& load)
{
    int rows = load();  // warm the page cache once
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rounds; ++i)
        rows = load();
    // Only the timed loop counts toward the mean, not the warm-up call. The mean is total
    // nanoseconds / 1e6 / rounds. For example, 150,000,000 ns over 50 rounds prints 3.000 ms.
    const double ms = double(timer.nsecsElapsed()) / 1e6 / rounds;
    std::printf("%-28s %6d rows  %8.3f ms per load\n", what, rows, ms);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    // Exits with 1 when neither the temporary folder nor the database copy is available.
    if (!OpenShippedCopy(dir.path()))
        return 1;

    QElapsedTimer fillTimer;
    fillTimer.start();
    Fill();
    std::printf("filled 5000 clients, 2000 suppliers, 50 warehouses, 200 staff in %lld ms\n\n",
                static_cast<long long>(fillTimer.elapsed()));

    CommonInfo* info = GetCommonInfo();
    constexpr int rounds = 50;
    // Each round calls LoadCommonLists again. The row count is the summed size of every code list.
    Time("code lists (13)", rounds, [&] {
        info->LoadCommonLists();
        int n = 0;
        for (const auto& list : info->GetCodeLists())
            n += int(list.size());
        return n;
    });
    const char* names[InfoListIndex::Count] = {"0 suppliers", "1 clients", "2 warehouses", "3 shops",
                                               "4 rights groups", "5 system users", "6 staff"};
    // Each round marks the list dirty before reading it, so the time covers a fresh GetInfoList
    // rather than a kept one. The last row below is the contrast.
    for (int index = 0; index < InfoListIndex::Count; ++index)
        Time(names[index], rounds, [&] {
            info->MarkInfoListDirty(index);
            return info->GetInfoList(index).Count();
        });
    Time("all reference lists", rounds, [&] {
        int n = 0;
        for (int index = 0; index < InfoListIndex::Count; ++index) {
            info->MarkInfoListDirty(index);
            n += info->GetInfoList(index).Count();
        }
        return n;
    });
    // This row has no dirty mark. The 100,000 rounds spread the timer's resolution over many short
    // reads of the client list.
    Time("clean list (no reload)", 100000, [&] { return info->GetInfoList(InfoListIndex::Client).Count(); });

    // Frees the shared lists before the database manager, in reverse order of when they were
    // taken.
    FreeCommonInfo();
    FreeDBMgr();
    return 0;
}
