// The state change of a 20-line sales order from the sales order editor, on the five-year
// busy shop (BusyShop.h, about 250,000 sales orders), as the user does it: in the sales
// order list over today ("销售订单管理"), the order on the current row opened in
// "设置订单状态" (mode 2), the new state picked with the arrow keys in the state box,
// "保存状态" clicked, the list showing the order in its new state. Timed:
//   open    from "设置订单状态" to the editor shown and painted;
//   closed  from the click on "保存状态" to the editor closed, its success text issued (a
//           recorder stands in for the message box: the box's own showing is not timed);
//   shown   from the same click to the list painted with the order in its new state (its
//           page read again): what the user waits for;
//   floor   one bare transaction through the SQLite C interface on a second, warm
//           connection to the same file (journal_mode=DELETE, synchronous=EXTRA, as the
//           program opens it) that writes the rows a state change must write: the 20
//           stock rows, the month's stock value and the order row (state, money, cost),
//           with the values of that state, then commits (fsync'd).
// The order goes 88 -> 90 (its goods leave) and back, the program and the floor taking
// turns in every round so both meet the same disk and page cache. Rows written are
// counted on each connection (sqlite3_total_changes). Medians of `runs` rounds; the commit
// time measured (the floor) is printed with its range, since the ratio depends on the disk;
// so is the time both spent waiting for the disk (BenchDisk.h) and the time besides it,
// each side's own work, which a disk shared with other work leaves comparable. The
// program's own work is set beside the floor too: the median of (shown - its disk wait)
// over the median floor, each way and both (disk wait included in the floor: a slower
// disk makes it read better), and beside it both sides without their disk wait: the
// median of (shown - its disk wait) over the median of (floor - its disk wait).
// Beside them, what the windows alone cost: the editor opened the same way and left with
// "放弃保存返回" (nothing written), the list's page read again as after a change, timed from
// that click to the list painted.
// The editor runs modally (its own event loop), as in the program. Under an X server
// (`xvfb-run -a bench_orders ...`) the windows are the program's own X windows and
// "painted" means on the server's screen (BenchScreen.h); without a display the offscreen
// platform.
// Usage: bench_orders [runs=15] [shop file]
// With a shop file the shop is kept there, or read from there when the file exists.
#include "BenchDisk.h"
#include "BenchShop.h"
#include "BenchTiming.h"
#include "core/SysDao.h"
#include "core/Utils.h"
#include "core/ui/kit/ComboFill.h"
#include "core/ui/kit/HandlerGuard.h"
#include "core/ui/kit/MessageService.h"
#include "core/ui/kit/MyButton1.h"
#include "sales/OrderDao.h"
#include "sales/SellOrderListColumns.h"
#include "core/ui/kit/FormRegistry.h"
#include "core/ui/kit/ModalRunner.h"
#include "sales/ui/OrderForms.h"
#include "sales/ui/OrderListFrm.h"
#include "sales/ui/SellOrderDetailFrm.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <tuple>
#include <vector>

namespace {

constexpr int kLines = 20;
constexpr double kGoal = 2.0;

// The 20-line order, stored in 88 through the editors' save, its goods in stock.
SellOrderInfo MakeOrder()
{
    BaseDao base;
    SellOrderInfo o;
    o.OrderId = CreateOrderNo(SysDao().DrawOrderInt(SysDao::SellOrderKind), 1);
    o.OrderDate = QDateTime::currentDateTime();
    o.ClientId = -1;
    o.ClientFromType = 1;
    o.WarehouseId = 1;
    o.ShopId = 1;
    o.ChargeId = 1;
    o.OperatorId = 1;
    o.State = 98;
    o.SellState = 88;
    o.UserName = QStringLiteral("买家20行");
    o.NickName = QStringLiteral("nick20");
    o.PostType = QStringLiteral("快递");
    for (int i = 0; i < kLines; ++i) {
        SellOrderItemInfo l;
        l.PdtCode = busyshop::Code(i);
        l.PdtStyleString = busyshop::Style(0);
        l.PdtStyleStringName = QStringLiteral("红色");
        l.ItemCount = 1;
        l.ItemPrice = busyshop::UnitPrice(i);
        l.SpareId = -1;
        o.Items << l;
        o.OrderPrice += l.ItemCount * l.ItemPrice;
        base.ExecSql(QStringLiteral("UPDATE PdtCount SET PdtCount = PdtCount + 100 WHERE PdtCode = ? AND "
                                    "PdtStyleString = ? AND WarehouseId = 1"),
                     {l.PdtCode, l.PdtStyleString});
    }
    o.AllIncome = o.OrderPrice;
    if (!OrderDao().SaveSellOrder(o, 88))
        Fail("the order could not be stored");
    return o;
}

// What the floor writes for one state of the order: the values the program left.
struct StateRows {
    std::vector<std::tuple<qint64, double, double>> stock; // Id, PdtCount, PdtPrice
    QVariantList order; // SellState, PreIncome, ActuallyIncome, ShouldIncome, OrderCost, OrderProfit
    double month = 0;   // the month's stock value
};

StateRows ReadState(const SellOrderInfo& o)
{
    BaseDao dao;
    StateRows s;
    QSqlQuery q = dao.SelectNew(QStringLiteral("SELECT p.Id, p.PdtCount, p.PdtPrice FROM PdtCount p JOIN SellOrderItem i "
                                               "ON i.PdtCode = p.PdtCode AND i.PdtStyleString = p.PdtStyleString "
                                               "WHERE i.OrderId = ? AND p.WarehouseId = ? ORDER BY i.Idd"),
                                {o.OrderId, o.WarehouseId});
    while (q.next())
        s.stock.emplace_back(q.value(0).toLongLong(), q.value(1).toDouble(), q.value(2).toDouble());
    QSqlQuery r = dao.SelectNew(QStringLiteral("SELECT SellState, PreIncome, ActuallyIncome, ShouldIncome, OrderCost, "
                                               "OrderProfit FROM SellOrders WHERE Id = ?"),
                                {o.Id});
    if (!r.next())
        Fail("the order is gone");
    for (int c = 0; c < 6; ++c)
        s.order << r.value(c);
    const QDate today = QDate::currentDate();
    s.month = dao.Scalar(QStringLiteral("SELECT Cost FROM PdtCost WHERE CostYear = ? AND CostMonth = ?"),
                         {today.year(), today.month()}, 0.0)
                  .toDouble();
    return s;
}

// The bare connection and its statements, prepared once.
class Floor {
public:
    explicit Floor(const QString& file)
    {
        if (sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            Fail("cannot open the file bare", m_db);
        Exec("PRAGMA journal_mode=DELETE; PRAGMA synchronous=EXTRA; PRAGMA busy_timeout=5000");
        m_stock = Prepare("UPDATE PdtCount SET PdtCount=?, PdtPrice=? WHERE Id=?");
        m_month = Prepare("UPDATE PdtCost SET Cost=Cost+? WHERE CostYear=? AND CostMonth=?");
        m_order = Prepare("UPDATE SellOrders SET SellState=?, PreIncome=?, ActuallyIncome=?, ShouldIncome=?, "
                          "OrderCost=?, OrderProfit=?, RowVersion=RowVersion+1 WHERE Id=?");
    }
    ~Floor()
    {
        for (sqlite3_stmt* s : {m_stock, m_month, m_order})
            sqlite3_finalize(s);
        sqlite3_close(m_db);
    }
    sqlite3* Db() const { return m_db; }

    // One transaction that brings the rows from `from` to `to`.
    void Write(const StateRows& from, const StateRows& to, qint64 orderId)
    {
        Exec("BEGIN IMMEDIATE");
        for (const auto& [id, count, price] : to.stock) {
            sqlite3_bind_double(m_stock, 1, count);
            sqlite3_bind_double(m_stock, 2, price);
            sqlite3_bind_int64(m_stock, 3, id);
            Step(m_stock);
        }
        const QDate today = QDate::currentDate();
        sqlite3_bind_double(m_month, 1, to.month - from.month);
        sqlite3_bind_int(m_month, 2, today.year());
        sqlite3_bind_int(m_month, 3, today.month());
        Step(m_month);
        sqlite3_bind_int(m_order, 1, to.order[0].toInt());
        for (int c = 1; c < 6; ++c)
            sqlite3_bind_double(m_order, c + 1, to.order[c].toDouble());
        sqlite3_bind_int64(m_order, 7, orderId);
        Step(m_order);
        Exec("COMMIT");
    }

private:
    void Exec(const char* sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            Fail(sql, m_db);
    }
    sqlite3_stmt* Prepare(const char* sql)
    {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &s, nullptr) != SQLITE_OK)
            Fail(sql, m_db);
        return s;
    }
    void Step(sqlite3_stmt* s)
    {
        if (sqlite3_step(s) != SQLITE_DONE)
            Fail("bare write failed", m_db);
        sqlite3_reset(s);
    }
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stock = nullptr;
    sqlite3_stmt* m_month = nullptr;
    sqlite3_stmt* m_order = nullptr;
};


// The state box set to `to` with the arrow keys, as the user picks it.
void PickState(TSellOrderDetailFrm& frm, int to)
{
    frm.activateWindow();
    if (!QTest::qWaitForWindowActive(&frm))
        Fail("the editor did not come to the front");
    frm.ComboBox1->setFocus();
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up})
        for (int i = 0; i < frm.ComboBox1->count() && GetComboId(frm.ComboBox1) != to; ++i)
            QTest::keyClick(QApplication::focusWidget(), key);
    if (GetComboId(frm.ComboBox1) != to)
        Fail("the state is not in the box");
}

// The editor opened as the list's "设置状态" opens it (ShowOrder without entering its own
// event loop), shown and painted.
void OpenEditor(TSellOrderDetailFrm& frm, const QTableView& list)
{
    frm.PrepareOrder(2, &list);
    ShowAndPaint(&frm);
}

// The editor's path alone (the program's session before the measure); returns {open ms,
// save ms, rows written by the save}.
struct EditorRun {
    double open = 0, save = 0;
    qint64 rows = 0;
};

EditorRun ChangeState(TSellOrderDetailFrm& frm, QTableView& list, int to, RecordedMessages& msgs)
{
    EditorRun r;
    r.open = ElapsedMs([&] { OpenEditor(frm, list); });
    PickState(frm, to);
    msgs.texts.clear();
    QWidget* save = frm.PictureOf(frm.Button4)->ClickArea();
    const qint64 before = sqlite3_total_changes64(ProgramDb());
    r.save = ElapsedMs([&] { QTest::mouseClick(save, Qt::LeftButton); });
    r.rows = sqlite3_total_changes64(ProgramDb()) - before;
    if (frm.isVisible() || msgs.texts != QStringList{QStringLiteral("设置状态成功!")})
        Fail(qPrintable(QStringLiteral("the state change failed: ") + msgs.texts.join(QLatin1Char('|'))));
    return r;
}

// The user's path from the list: "设置订单状态" on the order's row, the state picked, "保存状态"
// clicked, the list painted again with the order in its new state.
struct ListRun {
    double open = 0, closed = 0, shown = 0;
    double disk = 0; // of `shown`, waiting for the disk (syncs, the journal removed)
    qint64 rows = 0;
};

// The editor opened from the list as the user opens it ("设置订单状态" on the order's row),
// modally as in the program; once it is shown and painted, inside its own event loop, the
// state `to` is picked and `leave` ("保存状态" or "放弃保存返回") clicked. Timed from that
// click to the list painted again; a change the program makes to the list after the
// editor closes comes with it, and `relist` reads the list's page again when it does not.
ListRun LeaveEditorFromList(TSellOrdersFrm& list, int to, QPushButton* TSellOrderDetailFrm::*leave,
                            RecordedMessages& msgs, bool relist)
{
    ListRun r;
    QElapsedTimer clock;
    qint64 before = 0;
    clock.start();
    SetModalRunner([&](QDialog* d) {
        auto* frm = qobject_cast<TSellOrderDetailFrm*>(d);
        if (!frm)
            Fail("another dialog than the editor opened");
        QTimer::singleShot(0, frm, [&, frm] {
            ShowAndPaint(frm);
            r.open = clock.nsecsElapsed() / 1e6;
            PickState(*frm, to);
            PaintPending();
            msgs.texts.clear();
            QWidget* button = frm->PictureOf(frm->*leave)->ClickArea();
            before = sqlite3_total_changes64(ProgramDb());
            r.disk = -DiskWaitMs();
            clock.restart();
            QTest::mouseClick(button, Qt::LeftButton);
            r.closed = clock.nsecsElapsed() / 1e6;
        });
        return frm->exec();
    });
    list.StateClick();
    if (relist)
        list.QueryOrders(true);
    PaintPending();
    r.shown = clock.nsecsElapsed() / 1e6;
    r.disk += DiskWaitMs();
    r.rows = sqlite3_total_changes64(ProgramDb()) - before;
    SetModalRunner({});
    return r;
}

// The user's path: the state picked, "保存状态" clicked, the list painted again with the
// order in its new state.
ListRun ChangeStateFromList(TSellOrdersFrm& list, qint64 orderId, int to, RecordedMessages& msgs)
{
    const ListRun r = LeaveEditorFromList(list, to, &TSellOrderDetailFrm::Button4, msgs, false);
    if (msgs.texts != QStringList{QStringLiteral("设置状态成功!")})
        Fail(qPrintable(QStringLiteral("the state change failed: ") + msgs.texts.join(QLatin1Char('|'))));
    if (list.CurrentValue(QStringLiteral("Id")).toLongLong() != orderId ||
        list.CurrentValue(QStringLiteral("SellState")).toInt() != to)
        Fail("the list does not show the order in its new state");
    return r;
}

// The windows' part alone: the state picked, the editor left with "放弃保存返回" (nothing
// saved), the list's page read again as a change makes it, to the list painted; ms.
double CloseWithoutSaving(TSellOrdersFrm& list, int pick, RecordedMessages& msgs)
{
    const ListRun r = LeaveEditorFromList(list, pick, &TSellOrderDetailFrm::Button5, msgs, true);
    if (!msgs.texts.isEmpty() || r.rows != 0)
        Fail(qPrintable(QStringLiteral("leaving the editor wrote or said: ") + msgs.texts.join(QLatin1Char('|'))));
    return r.shown;
}

} // namespace

int main(int argc, char** argv)
{
    ChooseBenchScreen();
    InstallDiskClock();
    VendrelApplication app(argc, argv);
    PrintBenchScreen();
    const int runs = argc > 1 ? std::max(3, atoi(argv[1])) : 15;
    const QString keep = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    RecordedMessages msgs;
    SetMessageService(&msgs);

    QTemporaryDir dir;
    QString file;
    BusyShopOptions opt;
    opt.sellOrdersPerDay = 148; // about 270,000 sales orders over five years
    opt.clients = 2000;
    SellOrderInfo order;
    // The program's own work before the file is closed once: the order is entered and
    // moved out and back through the editor.
    auto holder = std::make_unique<TSellOrderDetailFrm>();
    TSellOrderDetailFrm& frm = *holder;
    QStandardItemModel rowModel(1, SellOrderListCol::Id + 1);
    QTableView list;
    list.setModel(&rowModel);
    const auto pointListAt = [&] {
        rowModel.setData(rowModel.index(0, SellOrderListCol::OrderId), order.OrderId);
        rowModel.setData(rowModel.index(0, SellOrderListCol::Id), order.Id);
        list.setCurrentIndex(rowModel.index(0, 0));
    };
    if (!OpenBusyShop(dir.path(), keep, opt, &file, [&] {
            order = MakeOrder();
            pointListAt();
            ChangeState(frm, list, 90, msgs);
            ChangeState(frm, list, 88, msgs);
        }))
        return 1;
    order = *OrderDao().GetSellOrderByOrderId(order.OrderId);
    if (order.Id == 0 || order.Items.size() != kLines)
        return 1;
    pointListAt();
    std::printf("order %s, %d lines, warehouse %d; file %s\n", qPrintable(order.OrderId), kLines, order.WarehouseId,
                qPrintable(file));

    // The program's windows, as the login creates them: the sales order list over today with
    // the order on its current row, the editor it opens.
    holder.reset();
    RegisterOrderForms();
    FormRegistry::CreateAllForms();
    auto* orders = FormRegistry::Get<TSellOrdersFrm>(QStringLiteral("TSellOrdersFrm"));
    if (!orders)
        Fail("no sales order list in this build");
    orders->resize(1000, 640);
    ShowAndPaint(orders);
    orders->DateTimePicker1->setDate(QDate::currentDate());
    orders->DateTimePicker2->setDate(QDate::currentDate());
    orders->QueryOrders(false);
    if (!orders->SelectKey(order.Id))
        Fail("the order is not in today's list");
    PaintPending();

    Floor floor(file);
    // A first round of each, untimed: the values of both states, warm statements.
    ChangeStateFromList(*orders, order.Id, 90, msgs);
    const StateRows out = ReadState(order);
    ChangeStateFromList(*orders, order.Id, 88, msgs);
    const StateRows in = ReadState(order);
    floor.Write(in, out, order.Id);
    floor.Write(out, in, order.Id);

    std::vector<double> open[2], closed[2], save[2], bare[2];
    std::vector<double> rows[2], bareRows[2], disk[2], bareDisk[2], own[2], bareOwn[2];
    for (int r = 0; r < runs; ++r) {
        for (int d = 0; d < 2; ++d) {
            const int to = d == 0 ? 90 : 88;
            const ListRun e = ChangeStateFromList(*orders, order.Id, to, msgs);
            open[d].push_back(e.open);
            closed[d].push_back(e.closed);
            save[d].push_back(e.shown);
            rows[d].push_back(double(e.rows));
            disk[d].push_back(e.disk);
            own[d].push_back(e.shown - e.disk);
        }
        for (int d = 0; d < 2; ++d) {
            const qint64 before = sqlite3_total_changes64(floor.Db());
            const double diskBefore = DiskWaitMs();
            bare[d].push_back(ElapsedMs([&] { d == 0 ? floor.Write(in, out, order.Id) : floor.Write(out, in, order.Id); }));
            bareDisk[d].push_back(DiskWaitMs() - diskBefore);
            bareOwn[d].push_back(bare[d].back() - bareDisk[d].back());
            bareRows[d].push_back(double(sqlite3_total_changes64(floor.Db()) - before));
        }
    }

    // The windows alone, as many rounds, the order in 88.
    std::vector<double> windowsOnly;
    for (int r = 0; r < runs; ++r)
        windowsOnly.push_back(CloseWithoutSaving(*orders, 90, msgs));

    std::printf("\nState change of a %d-line sales order from the list's editor, medians of %d rounds, ms\n"
                "  (closed: \"保存状态\" to the editor closed; shown: to the list painted with the new state)\n",
                kLines, runs);
    std::printf("  %-26s %9s %9s %9s %9s %7s %12s\n", "change", "open", "closed", "shown", "floor", "ratio",
                "rows (floor)");
    bool met = true;
    std::vector<double> allSave, allBare;
    for (int d = 0; d < 2; ++d) {
        const double ratio = MedianMs(save[d]) / std::max(1e-9, MedianMs(bare[d]));
        met = met && ratio <= kGoal;
        allSave.insert(allSave.end(), save[d].begin(), save[d].end());
        allBare.insert(allBare.end(), bare[d].begin(), bare[d].end());
        std::printf("  %-26s %9.2f %9.2f %9.2f %9.2f %6.2fx %5.0f (%3.0f)\n",
                    d == 0 ? "88 -> 90 (goods out)" : "90 -> 88 (goods back)", MedianMs(open[d]), MedianMs(closed[d]),
                    MedianMs(save[d]), MedianMs(bare[d]), ratio, MedianMs(rows[d]), MedianMs(bareRows[d]));
    }
    const double ratio = MedianMs(allSave) / std::max(1e-9, MedianMs(allBare));
    std::printf("  %-26s %9s %9s %9.2f %9.2f %6.2fx\n", "both", "", "", MedianMs(allSave), MedianMs(allBare), ratio);
    std::printf("  of which waiting for the disk (syncs, journal removed), and besides:\n");
    std::printf("  %-26s %13s %9s %13s %9s %10s %13s\n", "", "program disk", "besides", "floor disk", "besides",
                "own ratio", "without disk");
    bool ownMet = true;
    std::vector<double> allOwn, allBareOwn;
    for (int d = 0; d < 2; ++d) {
        const double ownRatio = MedianMs(own[d]) / std::max(1e-9, MedianMs(bare[d]));
        const double besidesRatio = MedianMs(own[d]) / std::max(1e-9, MedianMs(bareOwn[d]));
        ownMet = ownMet && ownRatio <= kGoal;
        allOwn.insert(allOwn.end(), own[d].begin(), own[d].end());
        allBareOwn.insert(allBareOwn.end(), bareOwn[d].begin(), bareOwn[d].end());
        std::printf("  %-26s %13.2f %9.2f %13.2f %9.2f %9.2fx %12.2fx\n",
                    d == 0 ? "88 -> 90 (goods out)" : "90 -> 88 (goods back)", MedianMs(disk[d]), MedianMs(own[d]),
                    MedianMs(bareDisk[d]), MedianMs(bareOwn[d]), ownRatio, besidesRatio);
    }
    std::printf("  %-26s %13s %9.2f %13s %9.2f %9.2fx %12.2fx\n", "both", "", MedianMs(allOwn), "", MedianMs(allBareOwn),
                MedianMs(allOwn) / std::max(1e-9, MedianMs(allBare)),
                MedianMs(allOwn) / std::max(1e-9, MedianMs(allBareOwn)));
    std::printf("  (own ratio: the median of shown - the program's disk wait, over the median floor with its disk "
                "wait;\n   without disk: the same over the median of the floor - its disk wait, both sides without "
                "disk time)\n");
    std::printf("  the windows alone, nothing saved (the editor left with \"放弃保存返回\", the list's page read "
                "again, painted): %.2f ms (%.2f-%.2f), %.2fx the floor\n",
                MedianMs(windowsOnly), *std::min_element(windowsOnly.begin(), windowsOnly.end()),
                *std::max_element(windowsOnly.begin(), windowsOnly.end()),
                MedianMs(windowsOnly) / std::max(1e-9, MedianMs(allBare)));
    std::printf("\ncommit measured on this disk (the floor, one fsync'd commit of the same rows): median %.2f ms, "
                "%.2f-%.2f ms\n",
                MedianMs(allBare), *std::min_element(allBare.begin(), allBare.end()),
                *std::max_element(allBare.begin(), allBare.end()));
    std::printf("goal: the list showing the new state <= %.1fx that commit, each way: %s; the program's own work "
                "<= %.1fx, each way: %s\n",
                kGoal, met ? "met" : "NOT met", kGoal, ownMet ? "met" : "NOT met");

    orders->hide();
    FormRegistry::DestroyAllForms();
    SetMessageService(nullptr);
    FreeCommonInfo();
    FreeDBMgr();
    return 0;
}
