// The exit and the login's backup as the user meets them on the five-year busy shop
// (BusyShop.h, about 255 MB). Each run is a fresh process of the program's own path: the
// start-up, the login (its backup starts behind the main window), the main window painted.
//   saves    while the login's backup copies and checks its copy, a save of the program
//            (one row in a transaction, committed to the disk) every 25 ms: how long each
//            took and how long it waited for a lock, beside as many saves made the same way
//            once the backup has ended (what the disk alone costs);
//   exit     the exit question answered "是" until the process is gone: the exit's backup
//            (copied here, its check handed over to the program started again when it
//            would keep the user waiting), the windows closed and freed, the data file
//            closed, the process ended; and, beside it, when the copy checked after the
//            program had ended was in place.
// Beside them in the same run, the floor: the bare online backup of the file in one step
// and a check of the copy's pages (quick_check), through SQLite's C interface; and the
// bare whole check of a copy (integrity_check) that the exit hands over.
//   bench_exit [runs, default 5] [shop file]
// With a shop file the shop is kept there (or read from there when it exists) and the
// runs' program folder is made beside it. QT_QPA_PLATFORM is passed on (offscreen unless
// set; "xcb" under an X server such as Xvfb).
#include "bench/BareBackup.h"
#include "bench/BenchShop.h"
#include "bench/BenchTiming.h"
#include "bench/BenchWindows.h"
#include "core/AppPaths.h"
#include "core/BaseDao.h"
#include "core/DBMgr.h"
#include "core/DbBackup.h"
#include "core/Transaction.h"
#include "core/ui/FindDatabaseFrm.h"
#include "core/ui/GlobalObjFrm.h"
#include "core/ui/LoginFrm.h"
#include "core/ui/kit/FormRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

using bench::BareBackup;
using bench::BareCheck;

double MonotonicMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// One save of the program: a row of the settings rewritten in a transaction of its own.
// Returns how long it took; *lockWait: how long of it the save waited for a lock (another
// connection's, such as the backup copy's read lock), as the connection's lock wait saw it.
double TimedSave(int i, double* lockWait)
{
    int waited = 0;
    DBMgr::ScopedLockWaitObserver watch([&waited](int ms) {
        waited = std::max(waited, ms);
        return true;
    });
    const double at = MonotonicMs();
    Transaction tx;
    BaseDao().ExecSql(QStringLiteral("UPDATE SysSetting SET SettingValue = ? WHERE SettingType = 'MailAddr'"),
                      {QStringLiteral("shop%1@example.com").arg(i)});
    tx.Commit();
    *lockWait = waited;
    return MonotonicMs() - at;
}

double Max(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

// The value that 95 of 100 stay under.
double P95(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() * 95 / 100];
}

// The main window's part of a run, driven from its event loop once it has painted: saves
// during the login's backup and after it, then the exit.
class Session : public QObject {
public:
    std::vector<double> during, without, lockWaits;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && !m_started) {
            auto* main = qobject_cast<QDialog*>(FormRegistry::Find(QStringLiteral("TMainFrm")));
            if (main && o == main) {
                m_started = true;
                QTimer::singleShot(0, main, [this, main] { Run(main); });
            }
        }
        return false;
    }

private:
    void Run(QDialog* main)
    {
        int i = 0;
        // Saves while the login's backup runs (copy and check), one every 25 ms.
        double waited = 0;
        while (BackgroundBackupsRunning()) {
            during.push_back(TimedSave(i++, &waited));
            lockWaits.push_back(waited);
            const double next = MonotonicMs() + 25;
            while (MonotonicMs() < next)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        WaitForBackgroundBackups();
        // As many saves again, the same way, with no backup running.
        while (without.size() < during.size()) {
            without.push_back(TimedSave(i++, &waited));
            const double next = MonotonicMs() + 25;
            while (MonotonicMs() < next)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        QCoreApplication::processEvents();
        std::printf("key %.3f\n", MonotonicMs());
        main->close(); // the exit question, answered "是" by the recorded messages
    }

    bool m_started = false;
};

int RunOnce(int argc, char** argv, const QString& dir)
{
    QApplication app(argc, argv);
    AppPaths::SetProgramDirForTests(dir);
    RecordedMessages msgs;
    SetMessageService(&msgs);
    GlobalObjFrm::RegisterAllForms();
    GlobalObjFrm::StoreButtonImages();
    Session session;
    {
        TFindDatabaseFrm findDatabase;
        TLoginFrm loginFrm;
        if (!GlobalObjFrm::StartUp(findDatabase)) {
            std::fprintf(stderr, "the data file did not open\n");
            return 1;
        }
        loginFrm.show();
        WaitForPaint(&loginFrm);
        loginFrm.Edit1->setText(QStringLiteral("admin"));
        loginFrm.Edit2->setText(QStringLiteral("admin"));
        app.installEventFilter(&session);
        loginFrm.Button1->click(); // the main window's loop runs inside, until the exit
        app.removeEventFilter(&session);
        std::printf("windows %.3f\n", MonotonicMs());
    }
    // GlobalObjFrm::FreeGlobals, its steps timed one by one.
    WaitForBackgroundBackups();
    FormRegistry::DestroyAllForms();
    std::printf("destroyed %.3f\n", MonotonicMs());
    FreeCommonInfo();
    FreeDBMgr();
    std::printf("freed %.3f\n", MonotonicMs());
    std::printf("lock-waits %.3f\n", Max(session.lockWaits));
    std::printf("saves-during %zu %.3f %.3f %.3f\n", session.during.size(), MedianMs(session.during),
                Max(session.during), P95(session.during));
    std::printf("saves-without %zu %.3f %.3f %.3f\n", session.without.size(), MedianMs(session.without),
                Max(session.without), P95(session.without));
    for (const QString& m : msgs.texts)
        if (m != QStringLiteral("您确认要退出系统吗？"))
            std::printf("message: %s\n", qPrintable(m));
    return 0;
}

double Word(const QList<QByteArray>& lines, const char* key, int index = 1)
{
    for (const QByteArray& l : lines) {
        const QList<QByteArray> w = l.trimmed().split(' ');
        if (!w.isEmpty() && w[0] == key && w.size() > index)
            return w[index].toDouble();
    }
    return -1;
}

void Report(const char* what, const std::vector<double>& v)
{
    std::printf("  %-62s median %8.1f ms  (%.1f-%.1f)\n", what, MedianMs(v), *std::min_element(v.begin(), v.end()),
                *std::max_element(v.begin(), v.end()));
}

} // namespace

int main(int argc, char** argv)
{
    if (IsFinishBackupCall(argc, argv)) { // the exit's check, handed over to a process of its own
        AppPaths::TakeProgramDirForTestsFromEnvironment(); // the program folder of the run that handed it over
        return FinishBackup(argc, argv);
    }
    setvbuf(stdout, nullptr, _IOLBF, 0);
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    if (argc > 2 && std::strcmp(argv[1], "--run") == 0)
        return RunOnce(argc, argv, QString::fromLocal8Bit(argv[2]));
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const QString keep = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    RecordedMessages msgs;
    SetMessageService(&msgs);
    QTemporaryDir dir(keep.isEmpty() ? QDir::tempPath() + QStringLiteral("/bench_exit-XXXXXX")
                                     : QFileInfo(keep).absolutePath() + QStringLiteral("/bench_exit-XXXXXX"));
    if (!dir.isValid())
        return 1;
    QString file;
    BusyShopOptions opt;
    opt.sellOrdersPerDay = 148; // the shop of the order benchmarks: about 270,000 sales orders
    opt.clients = 2000;
    if (!OpenBusyShop(dir.path(), keep, opt, &file, [] {}))
        return 1;
    FreeCommonInfo();
    FreeDBMgr();
    std::printf("data file: %.1f MB (five-year busy shop)\n", double(QFileInfo(file).size()) / 1048576.0);
    const QString folder = dir.path() + QStringLiteral("/数据库备份");
    const QString after = folder + QStringLiteral("/数据库备份_运行后.data");

    std::vector<double> exitMs, closedMs, destroyedMs, freedMs, checkedMs, saveMax, saveMedian, saveP95, bareMax,
        bareMedian, bareP95, lockWaitMax, floorMs, checkMs;
    for (int r = 0; r < runs; ++r) {
        QProcess run;
        run.setProcessChannelMode(QProcess::SeparateChannels);
        const QDateTime before = QFileInfo(after).lastModified();
        run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--run"), dir.path()});
        if (!run.waitForFinished(1800000) || run.exitCode() != 0) {
            std::fprintf(stderr, "run %d failed: %s\n", r + 1, run.readAllStandardError().constData());
            return 1;
        }
        const double gone = MonotonicMs();
        const QList<QByteArray> lines = run.readAllStandardOutput().split('\n');
        const double key = Word(lines, "key");
        if (key < 0) {
            std::fprintf(stderr, "run %d printed nothing\n", r + 1);
            return 1;
        }
        // The check handed over at exit: its copy in place (or its word written).
        while ((QFileInfo(after).lastModified() == before
                || !QDir(folder).entryList({QStringLiteral("*.tmp")}, QDir::Files).isEmpty())
               && MonotonicMs() - gone < 600000)
            QThread::msleep(10);
        const double checked = MonotonicMs();
        exitMs.push_back(gone - key);
        closedMs.push_back(Word(lines, "windows") - key);
        destroyedMs.push_back(Word(lines, "destroyed") - key);
        freedMs.push_back(Word(lines, "freed") - key);
        lockWaitMax.push_back(Word(lines, "lock-waits"));
        checkedMs.push_back(checked - key);
        saveMedian.push_back(Word(lines, "saves-during", 2));
        saveMax.push_back(Word(lines, "saves-during", 3));
        saveP95.push_back(Word(lines, "saves-during", 4));
        bareMedian.push_back(Word(lines, "saves-without", 2));
        bareMax.push_back(Word(lines, "saves-without", 3));
        bareP95.push_back(Word(lines, "saves-without", 4));
        const QString bare = folder + QStringLiteral("/bare.data");
        floorMs.push_back(ElapsedMs([&] {
            BareBackup(file, bare);
            BareCheck(bare, "PRAGMA quick_check(1)");
        }));
        checkMs.push_back(ElapsedMs([&] { BareCheck(bare, "PRAGMA integrity_check(1)"); }));
        QFile::remove(bare);
        std::printf("run %d: exit %.1f ms (windows closed %.1f, windows freed %.1f, data file closed %.1f), checked "
                    "copy in place %.1f ms; %d saves during the login's backup: median %.1f, 95%% under %.1f, max "
                    "%.1f ms, longest lock wait %.0f ms; as many without: median %.1f, 95%% under %.1f, max %.1f ms\n",
                    r + 1, exitMs.back(), closedMs.back(), destroyedMs.back(), freedMs.back(), checkedMs.back(),
                    int(Word(lines, "saves-during")), saveMedian.back(), saveP95.back(), saveMax.back(),
                    lockWaitMax.back(), bareMedian.back(), bareP95.back(), bareMax.back());
        for (const QByteArray& l : lines)
            if (l.startsWith("message:"))
                std::printf("  %s\n", l.constData());
    }
    std::printf("\nmedians of %d runs, each a fresh process (ranges over the runs)\n", runs);
    Report("exit: \"是\" to the process gone", exitMs);
    Report("  of it: \"是\" to the windows closed (the backup copied)", closedMs);
    Report("  of it: \"是\" to every window freed", destroyedMs);
    Report("  of it: \"是\" to the data file closed", freedMs);
    Report("exit's copy checked after the program ended, in place", checkedMs);
    Report("floor: bare online backup in one step + quick_check", floorMs);
    Report("bare whole check of a copy alone", checkMs);
    Report("longest lock wait of a save during the login's backup", lockWaitMax);
    Report("save during the login's backup: median", saveMedian);
    Report("save during the login's backup: 95 of 100 under", saveP95);
    Report("save during the login's backup: longest", saveMax);
    Report("as many saves without a backup: median", bareMedian);
    Report("as many saves without a backup: 95 of 100 under", bareP95);
    Report("as many saves without a backup: longest", bareMax);
    std::printf("  goal (exit within 2000 ms): %s\n", Met(MedianMs(exitMs) <= 2000));
    std::printf("  goal (no save waits more than 200 ms for the backup's lock): %s\n",
                Met(*std::max_element(lockWaitMax.begin(), lockWaitMax.end()) <= 200));
    return 0;
}
