// Peak memory of the program with the sales order list over every year of the five-year
// busy shop (about 270,000 sales orders, 550,000 lines) and a catalogue of 20,000
// products: logged in (product tree, lists, every window created), the list shown over
// every day, scrolled to its last order (every page read as the grid asks), then
// exported to a workbook. The measure runs in a process of its own (this program started
// again), so that the peak is the program's alone, not the building of the shop.
// Goal: the peak under 300 MB.
//   bench_list_memory [shop file]
// With a shop file the shop is kept there, or read from there when the file exists.
#include "BenchSupport.h"
#include "BenchTree.h"
#include "BenchWindows.h"
#include "BusyShop.h"
#include "core/BaseDao.h"
#include "core/CommonInfo.h"
#include "core/LoginLoader.h"
#include "core/SysRecords.h"
#include "core/ui/GlobalObjFrm.h"
#include "core/ui/kit/FormRegistry.h"
#include "core/ui/kit/GridExport.h"
#include "core/ui/kit/MessageService.h"
#include "products/ProductTree.h"
#include "sales/ui/OrderListFrm.h"

#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScrollBar>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

namespace {

constexpr double kGoalMb = 300;

// Messages are written out, never shown.
class PrintedMessages : public MessageService {
public:
    void Information(QWidget*, const QString& text, const QString&) override { Print(text); }
    void Warning(QWidget*, const QString& text, const QString&) override { Print(text); }
    void Error(QWidget*, const QString& text, const QString&) override { Print(text); }
    Answer YesNo(QWidget*, const QString&, const QString&) override { return Yes; }
    Answer YesNoCancel(QWidget*, const QString&, const QString&) override { return Yes; }

private:
    static void Print(const QString& text) { std::printf("  (message: %s)\n", qPrintable(text)); }
};

bool Prepare(const QString& keep)
{
    QTemporaryDir dir;
    QString file;
    if (!OpenShippedCopy(dir.path(), &file))
        return false;
    QElapsedTimer t;
    t.start();
    BusyShopOptions opt;
    opt.sellOrdersPerDay = 148;
    opt.clients = 2000;
    const BusyShopResult shop = FillBusyShop(opt);
    {
        ProductTree tree;
        tree.SetConnection();
        tree.CreateTreeView();
        tree.LoadTree();
        // The shop's own categories were written without their number: the new ones go after.
        tree.MaxTopCodeInt = std::max(tree.MaxTopCodeInt, 100);
        BuildBenchTree(tree, 20000, MakeBenchGroups());
        tree.SaveTree();
    }
    std::printf("prepared: %d sales orders, %d purchase orders, 20,000 products, %.1f MB (%.1f s)\n", shop.sellOrders,
                shop.buyOrders, QFileInfo(file).size() / 1048576.0, t.nsecsElapsed() / 1e9);
    FreeCommonInfo();
    FreeDBMgr();
    QFile::remove(keep);
    return QFile::copy(file, keep);
}

int Measure(const QString& shopFile)
{
    QTemporaryDir dir;
    if (!OpenShopFileCopy(dir.path(), shopFile))
        return 1;
    PrintedMessages messages;
    SetMessageService(&messages);
    std::printf("resident memory, MB          now    peak\n");
    std::printf("  data file open          %7.1f %7.1f\n", RssMb(), PeakRssMb());

    LoginInfo admin;
    admin.UserId = 1;
    admin.UserName = QStringLiteral("admin");
    admin.AuthGroupId = 1;
    admin.UserIdInGroup = 1;
    admin.Rights.fill(true);
    LoginLoader::LoadForUser(admin);
    GlobalObjFrm::RegisterAllForms();
    GlobalObjFrm::StoreButtonImages();
    FormRegistry::CreateAllForms();
    std::printf("  logged in, windows made %7.1f %7.1f\n", RssMb(), PeakRssMb());

    auto* list = FormRegistry::Get<TSellOrdersFrm>(QStringLiteral("TSellOrdersFrm"));
    if (!list) {
        std::fprintf(stderr, "no sales order list in this build\n");
        return 1;
    }
    list->resize(1000, 640);
    list->show();
    WaitForPaint(list);
    list->DateTimePicker1->setDate(QDate(1990, 1, 1));
    list->DateTimePicker2->setDate(QDate::currentDate().addYears(1));
    list->QueryOrders(false);
    WaitForPaint(list);
    std::printf("  list over every day     %7.1f %7.1f\n", RssMb(), PeakRssMb());

    // Ctrl+End, then the slider dragged to a hundred places down the list, then the end.
    QSqlQueryModel* m = list->Model();
    list->DBGrid1->setFocus();
    PressKey(list->DBGrid1, Qt::Key_End, Qt::ControlModifier);
    WaitForPaint(list->DBGrid1->viewport());
    QScrollBar* bar = list->DBGrid1->verticalScrollBar();
    for (int i = 0; i <= 100; ++i) {
        bar->setSliderPosition(int(qint64(bar->maximum()) * i / 100));
        WaitForPaint(list->DBGrid1->viewport());
    }
    WaitForPaint(list);
    std::printf("  scrolled to the end     %7.1f %7.1f  (%d orders; Ctrl+End, then the slider at 101 places)\n",
                RssMb(), PeakRssMb(), m->rowCount());

    const QString out = dir.filePath(QStringLiteral("sales.xlsx"));
    SetExportFileDialog([&](QWidget*) { return out; });
    QElapsedTimer t;
    t.start();
    const bool exported = list->ExportClick();
    const double exportMs = t.nsecsElapsed() / 1e6;
    const double peak = PeakRssMb();
    std::printf("  exported                %7.1f %7.1f  (%s, %.1f MB workbook, %.0f ms)\n", RssMb(), peak,
                exported ? "written" : "FAILED", QFileInfo(out).size() / 1048576.0, exportMs);
    std::printf("\ngoal (peak under %.0f MB): %.1f MB, %s\n", kGoalMb, peak, Met(exported && peak < kGoalMb));
    std::fflush(stdout);
    SetExportFileDialog({});
    list->hide();
    FormRegistry::DestroyAllForms();
    FreeCommonInfo();
    FreeDBMgr();
    SetMessageService(nullptr);
    return exported ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 2 && std::strcmp(argv[1], "--measure") == 0)
        return Measure(QString::fromLocal8Bit(argv[2]));

    QTemporaryDir scratch;
    const QString keep = argc > 1 ? QString::fromLocal8Bit(argv[1]) : scratch.filePath(QStringLiteral("shop.mdb"));
    if (!QFile::exists(keep) && !Prepare(keep))
        return 1;
    QProcess measure;
    measure.setProcessChannelMode(QProcess::ForwardedChannels);
    measure.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--measure"), keep});
    if (!measure.waitForFinished(-1))
        return 1;
    return measure.exitCode();
}
