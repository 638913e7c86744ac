/*
 * Tests the client and supplier return query windows: an empty list with its totals row, today's
 * returns on first show, a tree click that keeps the list while "查询" reruns it, and the profit
 * right hiding money columns in both the grid and the Excel export. The fixture seeds supplier 5
 * and client 7 and logs in with every right before each test. A test can log in again with the
 * profit right off; the windows show the rights in force when a query runs, so each query follows
 * the login it needs.
 */
#include "core/CommonInfo.h"
#include "core/ui/kit/GridExport.h"
#include "products/PdtStockDao.h"
#include "products/ui/PdtTreeFrm.h"
#include "products/ui/TreeWindowTest.h"
#include "sales/ui/ReturnQryFrm.h"
#include "support/SeenInput.h"
#include "support/ShownWindow.h"
#include "support/WorkbookReadBack.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QJsonArray>
#include <QSqlQueryModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeView>

namespace {

class ReturnQryTest : public TreeWindowTest {
protected:
    void SetUp() override
    {
        TreeWindowTest::SetUp();
        GetCommonInfo()->LoadCommonLists();
        Exec(QStringLiteral("INSERT INTO SupplierInfo (Id, SupplierName) VALUES (5, '供货甲')"));
        Exec(QStringLiteral("INSERT INTO ClientInfo (Id, ClientName) VALUES (7, '客户甲')"));
        LogIn(true);
    }
    void LogIn(bool profit)
    {
        LoginInfo user;
        user.UserId = 1;
        user.UserName = QStringLiteral("管理员");
        user.AuthGroupId = 1;
        user.UserIdInGroup = 1;
        user.Rights.fill(true);
        // fill(true) runs first, so the profit right is the only right that can be off.
        user.Rights[TReturnQryFrmBase::kProfitRight] = profit;
        GetCommonInfo()->SetLoginInfo(user);
    }
    // One return of each kind today: 3 x 2.5, extra cost 1 (client) / 3 x 10.5, extra 2 (supplier).
    void BookReturns(const QString& code)
    {
        PdtStockDao d;
        const QDate today = QDate::currentDate();
        d.PdtSellReturn(code, QString(), 3, 2.5, 1, 5, 1, today, 1, 7, QStringLiteral("备注"));
        d.PdtBuyReturn(code, QString(), 3, 10.5, 2, 10, 5, 1, today, QStringLiteral("备注"));
    }
    // Walks the visual positions and maps each to its logical column, so the captions come in
    // on-screen order even after columns are moved, and hidden columns are skipped.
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
    // Uses the column's styled delegate when it has one, so the test sees the shown text, such as
    // ".##" amounts or a zero shown empty, rather than the raw value.
    static QString Shown(QTableView* grid, int row, int column)
    {
        const QModelIndex i = grid->model()->index(row, column);
        auto* d = dynamic_cast<QStyledItemDelegate*>(grid->itemDelegateForIndex(i));
        return d ? d->displayText(i.data(), QLocale()) : i.data().toString();
    }
};

// The captions in on-screen order when the user has every right, profit included.
const QStringList kClientAll = {"日期",     "商品编码", "商品名称", "商品规格", "退货数量", "退货价格",
                                "退货总价", "额外成本", "盈亏",     "实际支付", "应付款",   "客户名称",
                                "客户来源", "操作员",   "备注"};
const QStringList kSupplierAll = {"日期",     "商品编码", "商品名称", "商品规格", "退货数量", "退货价格", "额外成本",
                                  "退货总额", "实际收款", "应收款",   "供应商",   "操作员",   "备注"};

// Nothing booked: no record, the totals row alone under the list, its zero sums shown empty.
TEST_F(ReturnQryTest, NoReturnsListsTheTotalsRowAlone)
{
    TClientReturnQryFrm c;
    TSupplierReturnQryFrm s;
    for (ListFrm* w : std::initializer_list<ListFrm*>{&c, &s}) {
        SCOPED_TRACE(w->objectName().toStdString());
        w->show();
        EXPECT_EQ(w->Model()->rowCount(), 0);
        ASSERT_NE(w->SumModel(), nullptr);
        ASSERT_EQ(w->SumModel()->rowCount(), 1);
        EXPECT_EQ(w->SumModel()->index(0, 0).data().toString(), QStringLiteral("合计"));
        // Column 4 is the return count; its zero sum is shown as an empty cell.
        EXPECT_EQ(Shown(w->SumGrid, 0, 4), QString()); // count 0 shows empty
        EXPECT_EQ(w->CurrentRow(), -1);
    }
    EXPECT_EQ(ShownCaptions(c.DBGrid1), kClientAll);
    EXPECT_EQ(ShownCaptions(s.DBGrid1), kSupplierAll);
    EXPECT_EQ(c.windowTitle(), QStringLiteral("客户退货查询"));
    EXPECT_EQ(s.windowTitle(), QStringLiteral("供应商退货查询"));
}

// Today's returns are listed on the first show, amounts as ".##"; another node does not
// rerun the list, "查询" does.
TEST_F(ReturnQryTest, ListsTodayAndRerunsOnlyOnQuery)
{
    TClientReturnQryFrm c;
    TSupplierReturnQryFrm s;
    BookReturns(QStringLiteral("10001"));
    c.show();
    s.show();
    ASSERT_EQ(c.Model()->rowCount(), 1);
    ASSERT_EQ(s.Model()->rowCount(), 1);
    EXPECT_EQ(Shown(c.DBGrid1, 0, 6), QStringLiteral("7.5"));
    // The expected 29.5 equals 3 x 10.5 less the extra cost 2.
    EXPECT_EQ(Shown(s.DBGrid1, 0, 7), QStringLiteral("29.5"));
    EXPECT_EQ(c.SumModel()->index(0, 0).data().toString(), QStringLiteral("合计"));
    EXPECT_EQ(Shown(c.SumGrid, 0, 6), QStringLiteral("7.5"));

    for (TReturnQryFrmBase* w : std::initializer_list<TReturnQryFrmBase*>{&c, &s}) {
        SCOPED_TRACE(w->objectName().toStdString());
        // The node clicked where the tree shows it, the cursor first elsewhere.
        QTreeView* tree = w->PdtTreeFrm->TreeView;
        ASSERT_NE(w->PdtTreeFrm->SelectByPdtCode(QStringLiteral("10003")), nullptr);
        const QModelIndex node = tree->currentIndex();
        // The cursor is moved off the node first, so the click below really changes the current
        // node.
        tree->setCurrentIndex(tree->model()->index(0, 0));
        ClickItem(tree, node);
        EXPECT_EQ(w->PdtTreeFrm->GetSelectedPdt()->PdtCode, QStringLiteral("10003"));
        EXPECT_EQ(w->Model()->rowCount(), 1) << "a node change keeps the list";
        ASSERT_TRUE(PressPicture(w, QStringLiteral("查询")));
        // No returns were booked for 10003, so the rerun query comes back empty.
        EXPECT_EQ(w->Model()->rowCount(), 0) << "the query lists the other product";
    }
}

// Without the profit right the money columns are hidden in the grid and the workbook.
TEST_F(ReturnQryTest, MoneyColumnsOnlyWithTheProfitRight)
{
    // The login happens before the windows are built, so they open without the profit right.
    LogIn(false);
    BookReturns(QStringLiteral("10001"));
    TClientReturnQryFrm c;
    TSupplierReturnQryFrm s;
    c.show();
    s.show();
    // For client returns only the "盈亏" column drops out.
    QStringList client = kClientAll;
    client.removeAll(QStringLiteral("盈亏"));
    EXPECT_EQ(ShownCaptions(c.DBGrid1), client);
    // For supplier returns every money column is hidden, not just one.
    const QStringList supplier = {"日期", "商品编码", "商品名称", "商品规格", "退货数量", "供应商", "操作员", "备注"};
    EXPECT_EQ(ShownCaptions(s.DBGrid1), supplier);

    if (!HaveOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("returns.xlsx"));
    SetExportFileDialog([&](QWidget*) { return file; });
    struct Case {
        TReturnQryFrmBase* w;
        QStringList without, with;
    } cases[] = {{&c, client, kClientAll}, {&s, supplier, kSupplierAll}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.w->objectName().toStdString());
        // Each case starts without the right again, because the previous case ended logged in with
        // it.
        LogIn(false);
        ASSERT_TRUE(PressPicture(k.w, QStringLiteral("查询")));
        // The file is removed first, so its existence afterwards proves this export wrote it.
        QFile::remove(file);
        ASSERT_TRUE(PressPicture(k.w, QStringLiteral("导出到Excel")));
        ASSERT_TRUE(QFileInfo::exists(file));
        QJsonArray rows = ReadBack(file);
        // Three rows: the captions, the single booked return and the "合计" totals row.
        ASSERT_EQ(rows.size(), 3);
        EXPECT_EQ(rows.at(0).toArray(), QJsonArray::fromStringList(k.without));
        EXPECT_EQ(rows.at(2).toArray().at(0).toString(), QStringLiteral("合计"));
        LogIn(true);
        // The query is rerun after the new login, so the columns follow the right now held.
        ASSERT_TRUE(PressPicture(k.w, QStringLiteral("查询")));
        EXPECT_EQ(ShownCaptions(k.w->DBGrid1), k.with);
        QFile::remove(file);
        ASSERT_TRUE(PressPicture(k.w, QStringLiteral("导出到Excel")));
        ASSERT_TRUE(QFileInfo::exists(file));
        rows = ReadBack(file);
        EXPECT_EQ(rows.at(0).toArray(), QJsonArray::fromStringList(k.with));
    }
    SetExportFileDialog({});
}

} // namespace
