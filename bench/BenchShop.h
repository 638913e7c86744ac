#pragma once
// The five-year busy shop (BusyShop.h) as the program meets it: a fresh program folder
// whose data file is the shop, closed and opened again the way the program closes and
// opens its file (so SQLite's planner statistics are what the program's close leaves,
// never an ANALYZE of the benchmark's own), with the administrator logged in and the
// common lists loaded.
#include "BenchScreen.h"
#include "BenchSupport.h"
#include "BusyShop.h"
#include "core/BaseDao.h"
#include "core/CommonInfo.h"
#include "core/DBMgr.h"
#include "core/SysRecords.h"
#include "core/ui/kit/MessageService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QWidget>
#include <QWindow>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

// Shows a window and returns once it is on the screen and painted.
inline void ShowAndPaint(QWidget* w)
{
    w->show();
    while (!w->windowHandle() || !w->windowHandle()->isExposed())
        QCoreApplication::processEvents();
    PaintPending();
}

// The administrator with every right, as the login leaves it, and the common lists.
inline void LogInAdministrator()
{
    LoginInfo admin;
    admin.UserId = 1;
    admin.UserName = QStringLiteral("管理员");
    admin.AuthGroupId = 1;
    admin.UserIdInGroup = 1;
    admin.Rights.fill(true);
    GetCommonInfo()->SetLoginInfo(admin);
    GetCommonInfo()->LoadCommonLists();
}

// The shop in `dir`: copied from `keep` when that file exists, else filled (and copied to
// `keep` when one is named). `warmUp` runs program work on the open file before it is
// closed and opened again (the program's close analyses what its queries used).
template <class WarmUp>
bool OpenBusyShop(const QString& dir, const QString& keep, const BusyShopOptions& opt, QString* file, WarmUp warmUp)
{
    if (!OpenShippedCopy(dir, file))
        return false;
    QElapsedTimer t;
    t.start();
    if (!keep.isEmpty() && QFile::exists(keep)) {
        FreeDBMgr();
        QFile::remove(*file);
        if (!QFile::copy(keep, *file)) {
            std::fprintf(stderr, "cannot copy %s\n", qPrintable(keep));
            return false;
        }
        QFile(*file).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (!ReopenAsTheProgramDoes(*file))
            return false;
    } else {
        FillBusyShop(opt);
    }
    std::printf("busy shop: %d sales orders, %d purchase orders, %d order lines (%.1f s)\n",
                BaseDao().Scalar(QStringLiteral("SELECT COUNT(*) FROM SellOrders")).toInt(),
                BaseDao().Scalar(QStringLiteral("SELECT COUNT(*) FROM BuyOrders")).toInt(),
                BaseDao()
                    .Scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM SellOrderItem) + "
                                           "(SELECT COUNT(*) FROM BuyOrderItem)"))
                    .toInt(),
                t.nsecsElapsed() / 1e9);
    LogInAdministrator();
    warmUp();
    if (!ReopenAsTheProgramDoes(*file))
        return false;
    if (!keep.isEmpty() && !QFile::exists(keep))
        QFile::copy(*file, keep);
    LogInAdministrator();
    return true;
}

// Messages recorded instead of shown; every question answered Yes.
class RecordedMessages : public MessageService {
public:
    QStringList texts;
    void Information(QWidget*, const QString& t, const QString&) override { texts << t; }
    void Warning(QWidget*, const QString& t, const QString&) override { texts << t; }
    void Error(QWidget*, const QString& t, const QString&) override { texts << t; }
    Answer YesNo(QWidget*, const QString& t, const QString&) override
    {
        texts << t;
        return Yes;
    }
    Answer YesNoCancel(QWidget*, const QString& t, const QString&) override
    {
        texts << t;
        return Yes;
    }
};

// Ends the benchmark with what failed (and SQLite's message for `db`).
[[noreturn]] inline void Fail(const char* what, sqlite3* db = nullptr)
{
    std::fprintf(stderr, "%s%s%s\n", what, db ? ": " : "", db ? sqlite3_errmsg(db) : "");
    std::exit(1);
}

// The program's own SQLite connection.
inline sqlite3* ProgramDb() { return DBMgr::HandleOf(GetDBMgr()->GetConnection()); }

