#include "core/CommonInfo.h"
#include "core/ui/kit/GridExport.h"
#include "core/ui/kit/GridUtils.h"
#include "products/PdtStockDao.h"
#include "products/ui/PdtExportQryFrm.h"
#include "products/ui/PdtImportQryFrm.h"
#include "products/ui/PdtLossQryFrm.h"
#include "products/ui/PdtTransferQryFrm.h"
#include "products/ui/SeenWindow.h"
#include "core/ui/kit/PagedSqlModel.h"
#include "support/GridSeen.h"
#include "support/ShownWindow.h"
#include "support/WindowTest.h"
#include "support/WorkbookReadBack.h"

#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QScrollBar>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTemporaryDir>

#include <memory>

namespace {

// Product A1 with stock booked through the engine: in warehouse 1, a transfer-in of 10
// at 3.14159, a loss, a transfer-out and an allocation to warehouse 2 today, and a loss
// two months back (outside the default range).
class StockMoveQryTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        Exec(QStringLiteral("INSERT INTO ProductDefine (PdtCode, Pdt_Name, ParentCode, QryCode, SortFlg) "
                            "VALUES ('A1', '衬衫', 'P', 'P-1', 0)"));
        Exec(QStringLiteral("INSERT INTO Warehouse (Id, Name) VALUES (2, '二号仓')"));
        const QDate today = QDate::currentDate();
        PdtStockDao dao;
        dao.PdtChange(QStringLiteral("A1"), QString(), QString(), 1, 10, 3.14159, today.addMonths(-2), 1,
                      QStringLiteral("期初"));
        oldLoss = dao.PdtLoss(QStringLiteral("A1"), QString(), 1, 1, today.addMonths(-2), 1, QStringLiteral("旧"));
        dao.PdtChange(QStringLiteral("A1"), QString(), QString(), 1, 10, 3.14159, today, 1, QStringLiteral("转入"));
        loss1 = dao.PdtLoss(QStringLiteral("A1"), QString(), 1, 2, today, 1, QStringLiteral("破损"));
        loss2 = dao.PdtLoss(QStringLiteral("A1"), QString(), 1, 1, today.addMonths(-1), 1, QStringLiteral("月初"));
        dao.PdtChange(QStringLiteral("A1"), QString(), QString(), 1, -4, 0, today, 1, QStringLiteral("转出"));
        dao.PdtTransfer(QStringLiteral("A1"), QString(), 1, 2, 3, today, 1, QStringLiteral("调拨"));
        Login(true);
    }
    void TearDown() override
    {
        SetExportFileDialog({});
        WindowTest::TearDown();
    }
    static void Login(bool costRight)
    {
        LoginInfo login;
        login.UserId = 1;
        login.UserName = QStringLiteral("admin");
        login.Rights.fill(true);
        login.Rights[32] = costRight;
        GetCommonInfo()->SetLoginInfo(login);
    }
    // The captions of the shown columns, left to right.
    static QStringList ShownCaptions(QTableView* grid)
    {
        QStringList out;
        for (int v = 0; v < grid->model()->columnCount(); ++v) {
            const int c = grid->horizontalHeader()->logicalIndex(v);
            if (!grid->isColumnHidden(c))
                out << grid->model()->headerData(c, Qt::Horizontal).toString();
        }
        return out;
    }
    // A field of the totals row, which stands under the list (read a page at a time).
    static QVariant Total(const ListFrm& frm, const QString& field)
    {
        return frm.SumModel() ? frm.SumModel()->index(0, FindColumn(frm.SumModel(), field)).data() : QVariant();
    }
    static QString Shown(QTableView* grid, int row, const QString& field)
    {
        const QModelIndex i = grid->model()->index(row, FindColumn(grid->model(), field));
        auto* d = dynamic_cast<QStyledItemDelegate*>(grid->itemDelegateForIndex(i));
        return d ? d->displayText(i.data(), QLocale()) : i.data().toString();
    }

    qint64 oldLoss = 0, loss1 = 0, loss2 = 0;
    QTemporaryDir out;
};

} // namespace

TEST_F(StockMoveQryTest, OpensOnTheLastMonthNewestFirstWithTotalsUnder)
{
    TPdtLossQryFrm frm;
    ShowActive(&frm);
    const QDate today = QDate::currentDate();
    EXPECT_EQ(frm.DateTimePicker1->date(), today.addMonths(-1));
    EXPECT_EQ(frm.DateTimePicker2->date(), today);
    QSqlQueryModel* m = frm.Model();
    // Both ends included: today's loss and the one of the same day last month.
    ASSERT_EQ(m->rowCount(), 2);
    EXPECT_EQ(frm.Value(0, QStringLiteral("Id")).toLongLong(), loss2 > loss1 ? loss2 : loss1);
    EXPECT_EQ(Total(frm, QStringLiteral("PdtCode")).toString(), QStringLiteral("合计"));
    ASSERT_NE(frm.SumModel(), nullptr);
    EXPECT_TRUE(IsSumRow(frm.SumModel(), 0));
    EXPECT_DOUBLE_EQ(Total(frm, QStringLiteral("PdtCount")).toDouble(), 3);
    EXPECT_EQ(ShownCaptions(frm.DBGrid1),
              (QStringList{"商品编码", "商品名称", "规格", "损耗数量", "损耗成本", "损耗总成本", "操作员", "备注"}));
    EXPECT_EQ(frm.DBGrid1->columnWidth(FindColumn(m, QStringLiteral("Pdt_Name"))), 200);
    // The exact average cost, shown "0.##".
    EXPECT_EQ(Shown(frm.DBGrid1, 0, QStringLiteral("PdtPrice")), QStringLiteral("3.14"));

    // A range with no movements: the zero totals row alone; the old loss when asked for.
    frm.DateTimePicker1->setDate(today.addDays(1));
    frm.DateTimePicker2->setDate(today.addDays(2));
    ASSERT_TRUE(ClickSeen(frm.Button1));
    ASSERT_EQ(m->rowCount(), 0);
    EXPECT_DOUBLE_EQ(Total(frm, QStringLiteral("PdtCount")).toDouble(), 0);
    frm.DateTimePicker1->setDate(today.addMonths(-3));
    ASSERT_TRUE(ClickSeen(frm.Image3)); // the query picture in the header
    EXPECT_EQ(m->rowCount(), 3);
    EXPECT_EQ(frm.Value(2, QStringLiteral("Id")).toLongLong(), oldLoss);

    // Shown again: the range is reset and a new loss is on top.
    frm.hide();
    const qint64 newest = PdtStockDao().PdtLoss(QStringLiteral("A1"), QString(), 1, 1, today, 1, QString());
    frm.show();
    EXPECT_EQ(frm.DateTimePicker1->date(), today.addMonths(-1));
    EXPECT_EQ(frm.Value(0, QStringLiteral("Id")).toLongLong(), newest);
    EXPECT_TRUE(msgs.Texts().isEmpty()) << msgs.Texts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(StockMoveQryTest, EachListItsMovements)
{
    struct Case {
        std::function<ListFrm*()> make;
        QStringList captions;
        double count;  // of the first row
        double amount; // of the totals row
    };
    const QList<Case> cases = {
        {[] { return new TPdtImportQryFrm; },
         {"商品编码", "商品名称", "规格", "导入数量", "导入成本", "导入总成本", "操作员", "备注"}, 10, 31.4159},
        {[] { return new TPdtExportQryFrm; },
         {"商品编码", "商品名称", "规格", "转出数量", "转出成本", "转出总成本", "操作员", "备注"}, 4, 4 * 3.14159},
        {[] { return new TPdtTransferQryFrm; },
         {"商品编码", "商品名称", "规格", "调出仓库", "调入仓库", "调拨数量", "成本单价", "总成本", "操作员", "备注"}, 3,
         3 * 3.14159},
    };
    for (const Case& c : cases) {
        std::unique_ptr<ListFrm> frm(c.make());
        SCOPED_TRACE(frm->objectName().toStdString());
        frm->show();
        ASSERT_EQ(frm->Model()->rowCount(), 1);
        EXPECT_EQ(ShownCaptions(frm->DBGrid1), c.captions);
        // Transfer-out counts and values read positive.
        EXPECT_DOUBLE_EQ(frm->Value(0, QStringLiteral("PdtCount")).toDouble(), c.count);
        EXPECT_NEAR(Total(*frm, QStringLiteral("PdtAmount")).toDouble(), c.amount, 1e-9);
        // The totals row under the list shows the list's columns.
        EXPECT_EQ(ShownCaptions(frm->DBGrid1).size(), [&] {
            int n = 0;
            for (int col = 0; col < frm->SumModel()->columnCount(); ++col)
                n += frm->SumGrid->isColumnHidden(col) ? 0 : 1;
            return n;
        }());
        EXPECT_EQ(frm->Value(0, QStringLiteral("UserName")).toString(), Value("SELECT UserName FROM SysUser WHERE Id=1").toString());
    }
    TPdtTransferQryFrm t;
    t.show();
    EXPECT_EQ(t.Value(0, QStringLiteral("FromWarehouseName")).toString(), Value("SELECT Name FROM Warehouse WHERE Id=1").toString());
    EXPECT_EQ(t.Value(0, QStringLiteral("ToWarehouseName")).toString(), QStringLiteral("二号仓"));
}

TEST_F(StockMoveQryTest, CostColumnsOnlyWithTheCostRight)
{
    Login(false);
    TPdtTransferQryFrm frm;
    ShowActive(&frm);
    EXPECT_EQ(ShownCaptions(frm.DBGrid1),
              (QStringList{"商品编码", "商品名称", "规格", "调出仓库", "调入仓库", "调拨数量", "操作员", "备注"}));
    if (!HaveOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    const QString file = out.filePath(QStringLiteral("moves.xlsx"));
    SetExportFileDialog([&](QWidget*) { return file; });
    ASSERT_TRUE(ClickSeen(frm.Image1));
    ASSERT_TRUE(QFile::exists(file)) << msgs.Texts().join(QLatin1Char('\n')).toStdString();
    const QJsonArray rows = ReadBack(file);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(0).toArray(), QJsonArray({"商品编码", "商品名称", "规格", "调出仓库", "调入仓库", "调拨数量", "操作员", "备注"}));
    EXPECT_EQ(rows.at(2).toArray().at(0).toString(), QStringLiteral("合计"));
    for (const QJsonValue& r : rows)
        EXPECT_EQ(r.toArray().size(), 8) << "no cost, IsSum or Id column";

    // With the right the costs are shown and written.
    Login(true);
    ASSERT_TRUE(ClickSeen(frm.Button1));
    QFile::remove(file);
    ASSERT_TRUE(ClickSeen(frm.Image1));
    ASSERT_TRUE(QFile::exists(file)) << msgs.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ReadBack(file).at(0).toArray().size(), 10);
}

// A movement list over years is as long as its records from the start: Ctrl+End, End,
// Page Down held and the scroll bar dragged show the records of that place, newest first,
// and the totals cover them all; a new query after a jump, and the window shown again,
// show their own records.
TEST_F(StockMoveQryTest, ALongListShowsTheRecordsOfEveryPlaceTheUserGoesTo)
{
    Exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 3999) "
                        "INSERT INTO PdtChange (PdtCode, PdtCount, PdtPrice, ChangeDate, OperatorId, Rem) "
                        "SELECT 'A1', 1 + i % 5, 2, datetime('now', 'localtime', '-' || (i * 37 % 700) || ' days'), 1, "
                        "'批' || i FROM n"));
    TPdtImportQryFrm frm;
    frm.resize(960, 520);
    ShowActive(&frm);
    const QDate today = QDate::currentDate();
    frm.DateTimePicker1->setDate(today.addYears(-3));
    ASSERT_TRUE(ClickSeen(frm.Button1));
    const QList<QVariant> listed = ListedInOrder(frm, QStringLiteral("Id"));
    ASSERT_EQ(listed.size(), 4002); // and the fixture's two transfers in
    QTableView* grid = frm.DBGrid1;
    EXPECT_EQ(frm.Model()->rowCount(), 4002);
    const QString id = QStringLiteral("Id");
    EXPECT_TRUE(ShownAsListed(grid, id, listed));

    PressInGrid(grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(frm.CurrentRow(), 4001);
    EXPECT_EQ(RowsShown(grid).last, 4001);
    EXPECT_TRUE(ShownAsListed(grid, id, listed));
    PressInGrid(grid, Qt::Key_Home);
    PressInGrid(grid, Qt::Key_End);
    EXPECT_EQ(frm.CurrentRow(), 4001);
    EXPECT_TRUE(ShownAsListed(grid, id, listed));
    PressInGrid(grid, Qt::Key_Home);
    PressInGrid(grid, Qt::Key_PageDown, Qt::NoModifier, 40);
    EXPECT_GT(frm.CurrentRow(), 300); // past the first pages read
    EXPECT_EQ(frm.CurrentValue(id).toLongLong(), listed.value(frm.CurrentRow()).toLongLong());
    EXPECT_TRUE(ShownAsListed(grid, id, listed));
    QScrollBar* bar = grid->verticalScrollBar();
    for (const int to : {bar->maximum() / 2, bar->maximum() / 3, bar->maximum() * 9 / 10}) {
        const int at = DragSlider(bar, to);
        EXPECT_NEAR(at, to, 40);
        EXPECT_EQ(RowsShown(grid).first, at);
        EXPECT_TRUE(ShownAsListed(grid, id, listed));
    }
    auto* paged = qobject_cast<PagedSqlModel*>(frm.Model());
    ASSERT_NE(paged, nullptr);
    EXPECT_LE(paged->KeptRows(), PagedSqlModel::kKeptPages * PagedSqlModel::kPage);
    EXPECT_DOUBLE_EQ(Total(frm, QStringLiteral("PdtCount")).toDouble(),
                     Value(QStringLiteral("SELECT SUM(PdtCount) FROM PdtChange WHERE PdtCount > 0")).toDouble());

    // A new query after a jump to the end: its own records, from the newest (the record
    // the cursor was on is not among those read).
    PressInGrid(grid, Qt::Key_End, Qt::ControlModifier);
    frm.DateTimePicker1->setDate(today.addDays(-200));
    ASSERT_TRUE(ClickSeen(frm.Button1));
    const QList<QVariant> recent = ListedInOrder(frm, QStringLiteral("Id"));
    ASSERT_GT(recent.size(), 1000);
    ASSERT_LT(recent.size(), 2000);
    EXPECT_EQ(frm.Model()->rowCount(), recent.size());
    EXPECT_EQ(frm.CurrentRow(), 0);
    EXPECT_EQ(RowsShown(grid).first, 0);
    ExpectShownAsListedToTheEnd(grid, id, recent);

    // Shown again: the last month.
    frm.hide();
    ShowWindow(&frm);
    const QList<QVariant> month = ListedInOrder(frm, QStringLiteral("Id"));
    EXPECT_EQ(frm.Model()->rowCount(), month.size());
    ExpectShownAsListedToTheEnd(grid, id, month);
}
