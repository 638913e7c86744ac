// The purchase and sales detail windows, the year totals window and the finance launcher,
// each opened as the launcher or the module container opens it, on small fixtures.
#include "core/CommonInfo.h"
#include "core/ModuleSlots.h"
#include "core/ui/FrmContainer.h"
#include "core/ui/SlotOpeners.h"
#include "core/ui/kit/ComboFill.h"
#include "core/ui/kit/FormRegistry.h"
#include "core/ui/kit/GridExport.h"
#include "core/ui/kit/GridUtils.h"
#include "core/ui/kit/MyButton1.h"
#include "core/ui/kit/YearList.h"
#include "finance/ui/FinanceForms.h"
#include "finance/ui/FinanceFuncsFrm.h"
#include "finance/ui/PdtDetailFrm.h"
#include "finance/ui/SumIncomeExpenseQryFrm.h"
#include "products/PdtStockDao.h"
#include "products/ui/PdtTreeFrm.h"
#include "products/ui/TreeWindowTest.h"
#include "support/SeenInput.h"
#include "support/ShownWindow.h"
#include "support/WorkbookReadBack.h"

#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace {

const QStringList kBuyAll = {"日期",     "商品编码", "商品名称", "商品规格", "购进数量", "购进价格", "额外成本",
                             "总成本",   "实际支付", "应付款",   "供应商",   "操作员",   "备注"};
const QStringList kBuyCost = {"购进价格", "总成本", "实际支付", "应付款"};
const QStringList kSellAll = {"日期",     "商品编码", "商品名称", "商品规格", "销售数量",
                              "销售价格", "销售总价", "额外成本", "利润",     "实际收款",
                              "应收款",   "客户名称", "客户来源", "操作员",   "备注"};

// Returns all with every occurrence of each caption in gone removed, and keeps the order of what
// is left. all is taken by value, so the shared constant lists are not changed. For example,
// Without(kSellAll, {"利润"}) gives the other fourteen sales captions in their order.
QStringList Without(QStringList all, const QStringList& gone)
{
    for (const QString& g : gone)
        all.removeAll(g);
    return all;
}

// Collects the header captions of the DBGrid1 columns that are not hidden, from left to right. A
// column hidden because a right is withheld drops out of the result, so the result can be compared
// as a whole with kBuyAll or a reduced list.
QStringList ShownCaptions(const ListFrm& frm)
{
    QStringList captions;
    for (int c = 0; c < frm.Model()->columnCount(); ++c)
        if (!frm.DBGrid1->isColumnHidden(c))
            captions << frm.Model()->headerData(c, Qt::Horizontal).toString();
    return captions;
}

// A cell as a grid writes it, under a locale whose decimal point is a comma.
QString ShownIn(const QTableView* grid, int row, const QString& field)
{
    // The column is looked up by field name in the grid's own model, so the same helper can read
    // either the record grid or the separate totals grid.
    const int column = FindColumn(grid->model(), field);
    const QModelIndex i = grid->model()->index(row, column);
    // Formatting goes through the cell's styled delegate with a German locale, whose decimal
    // separator is a comma. A "." in the result therefore shows that the window applies its own
    // number format. Without such a delegate, the raw value's string is returned.
    auto* d = dynamic_cast<QStyledItemDelegate*>(grid->itemDelegateForIndex(i));
    return d ? d->displayText(i.data(), QLocale(QLocale::German)) : i.data().toString();
}
QString Shown(const ListFrm& frm, int row, const QString& field) { return ShownIn(frm.DBGrid1, row, field); }
// The totals row, which stands in its own row under the list (the list reads its records a
// page at a time).
QString ShownTotal(const ListFrm& frm, const QString& field) { return ShownIn(frm.SumGrid, 0, field); }
// Reads the unformatted value in row 0 of the totals model. Examples are the text "合计" under
// fDate, or 8 under SumPay after narrowing to supplier 6.
QVariant Total(const ListFrm& frm, const QString& field)
{
    return frm.SumModel()->index(0, FindColumn(frm.SumModel(), field)).data();
}

// Logs in user 1 of group 1 with every right set except the listed right numbers, which index
// Rights directly. With an empty list, every right is granted.
void GrantAllBut(const QList<int>& withheld)
{
    LoginInfo user;
    user.UserId = 1;
    user.UserName = QStringLiteral("管理员");
    user.AuthGroupId = 1;
    user.UserIdInGroup = 1;
    user.Rights.fill(true);
    for (int r : withheld)
        user.Rights[size_t(r)] = false;
    GetCommonInfo()->SetLoginInfo(user);
}

// Logs in user 1 with exactly one right set and no group fields filled in. A window that opens
// under this login needs that right alone.
void GrantOnly(int right)
{
    LoginInfo user;
    user.UserId = 1;
    user.UserName = QStringLiteral("管理员");
    user.Rights.fill(false);
    user.Rights[size_t(right)] = true;
    GetCommonInfo()->SetLoginInfo(user);
}

// Builds on the tree-window fixture's products and adds suppliers 5 and 6 and clients 7 and 8. The
// partner combos and BookMovements rely on those ids.
class FinanceDetailFrmTest : public TreeWindowTest {
protected:
    // Presses the "查询" picture where the user sees it; true when the list was read
    // without a failure reported.
    bool PressQuery(TPdtDetailFrmBase& w)
    {
        // The captured messages are cleared first, so only a message raised by this click counts
        // as a failure.
        msgs.Clear();
        return ClickSeen(w.Image3) && msgs.Texts().isEmpty();
    }
    void SetUp() override
    {
        TreeWindowTest::SetUp();
        Exec(QStringLiteral("INSERT INTO SupplierInfo (Id, SupplierName) VALUES (5, '供货甲')"));
        Exec(QStringLiteral("INSERT INTO SupplierInfo (Id, SupplierName) VALUES (6, '供货乙')"));
        Exec(QStringLiteral("INSERT INTO ClientInfo (Id, ClientName) VALUES (7, '客户甲')"));
        Exec(QStringLiteral("INSERT INTO ClientInfo (Id, ClientName) VALUES (8, '客户乙')"));
        // Reloads the shared lists after the inserts so the partner combos hold the new suppliers
        // and clients. The test then starts with every right, so every column shows.
        GetCommonInfo()->LoadCommonLists();
        GrantAllBut({});
    }
    void TearDown() override
    {
        // Registered slot openers are dropped before the base teardown, so none carries over into
        // the next test.
        SlotOpeners::Clear();
        TreeWindowTest::TearDown();
    }
    // Today: bought 3 x 10.5 + 2 of T恤 from 供货甲 (30 paid) and 2 x 4 of 帽子 from 供货乙
    // (8 paid); sold 2 x 20 - 1 of T恤 to 客户甲 (35 received) and 1 x 0.5 of 帽子 to 客户乙.
    void BookMovements()
    {
        // Worked numbers: the first purchase is 3 x 10.5 = 31.5 plus 2 extra, giving 33.5 with 30
        // paid and 3.5 owed. The second is 8, fully paid. Sales total 40 + 0.5 = 40.5, with 35 +
        // 0.5 = 35.5 received.
        PdtStockDao d;
        const QDate today = QDate::currentDate();
        // Booked after the first purchase, so in a newest-first list this one is row 0 and 10001's
        // purchase is row 1.
        d.PdtBuyIn(QStringLiteral("10001"), QString(), 3, 10.5, 2, 30, QString(), 5, 1, today, QStringLiteral("进一"));
        d.PdtBuyIn(QStringLiteral("10003"), QString(), 2, 4, 0, 8, QString(), 6, 1, today, QStringLiteral("进二"));
        d.PdtSellOut(QStringLiteral("10001"), QString(), 2, 20, 1, 35, QString(), 1, today, 1, 7, QStringLiteral("出一"));
        d.PdtSellOut(QStringLiteral("10003"), QString(), 1, 0.5, 0, 0.5, QString(), 1, today, 1, 8, QStringLiteral("出二"));
    }
    static TFinanceFuncsFrm* Launcher()
    {
        // Forms are registered and created before the lookup. The windows the launcher opens are
        // then fetched from the same registry, so the test inspects the very instances the buttons
        // show.
        RegisterFinanceForms();
        FormRegistry::CreateAllForms();
        return FormRegistry::Get<TFinanceFuncsFrm>(QStringLiteral("TFinanceFuncsFrm"));
    }
};

// Opened from the launcher: today's movements newest first, the totals row under them,
// amounts in the window's format with "." whatever the locale.
TEST_F(FinanceDetailFrmTest, LauncherOpensBothDetailWindowsOnTodaysMovements)
{
    BookMovements();
    TFinanceFuncsFrm* launcher = Launcher();
    ASSERT_NE(launcher, nullptr);
    ShowWindow(launcher);
    // Button 2 is the purchase detail button, per the rights table in the last test.
    ASSERT_TRUE(ClickSeen(launcher->Button2));
    auto* buy = FormRegistry::Get<TPdtBuyDetailFrm>(QStringLiteral("TPdtBuyDetailFrm"));
    ASSERT_NE(buy, nullptr);
    EXPECT_TRUE(buy->isVisible());
    EXPECT_EQ(buy->windowTitle(), QStringLiteral("采购明细查询"));
    EXPECT_EQ(ShownCaptions(*buy), kBuyAll);
    ASSERT_EQ(buy->Model()->rowCount(), 2);
    EXPECT_EQ(buy->Value(0, QStringLiteral("PdtCode")).toString(), QStringLiteral("10003")) << "newest first";
    EXPECT_EQ(buy->Value(1, QStringLiteral("SupplierName")).toString(), QStringLiteral("供货甲"));
    ASSERT_NE(buy->SumModel(), nullptr);
    ASSERT_EQ(buy->SumModel()->rowCount(), 1);
    EXPECT_TRUE(IsSumRow(buy->SumModel(), 0));
    EXPECT_TRUE(buy->SumGrid->isVisible());
    // The totals row carries the text "合计" in the date column instead of a date.
    EXPECT_EQ(Total(*buy, QStringLiteral("fDate")).toString(), QStringLiteral("合计"));
    // ".##": 33.5 and 41.5; the totals row's price 0 is an empty cell.
    EXPECT_EQ(Shown(*buy, 1, QStringLiteral("SumPay")), QStringLiteral("33.5"));
    EXPECT_EQ(ShownTotal(*buy, QStringLiteral("SumPay")), QStringLiteral("41.5"));
    EXPECT_EQ(ShownTotal(*buy, QStringLiteral("IncPrice")), QString());
    // 3.5 comes entirely from the first purchase, 33.5 - 30; the second purchase was paid in full.
    EXPECT_EQ(ShownTotal(*buy, QStringLiteral("ShouldPay")), QStringLiteral("3.5"));
    buy->close();

    // Button 1 opens the sales detail window.
    ASSERT_TRUE(ClickSeen(launcher->Button1));
    auto* sell = FormRegistry::Get<TPdtSellDetailFrm>(QStringLiteral("TPdtSellDetailFrm"));
    ASSERT_NE(sell, nullptr);
    EXPECT_TRUE(sell->isVisible());
    EXPECT_EQ(sell->windowTitle(), QStringLiteral("销售明细查询"));
    EXPECT_EQ(ShownCaptions(*sell), kSellAll);
    ASSERT_EQ(sell->Model()->rowCount(), 2);
    // Row 1 is the older sale, the T恤 sold to client 7.
    EXPECT_EQ(sell->Value(1, QStringLiteral("ClientName")).toString(), QStringLiteral("客户甲"));
    EXPECT_TRUE(IsSumRow(sell->SumModel(), 0));
    // "0.##": 0.5 keeps its zero, the totals row's price shows 0.
    EXPECT_EQ(Shown(*sell, 0, QStringLiteral("PdtPrice")), QStringLiteral("0.5"));
    EXPECT_EQ(ShownTotal(*sell, QStringLiteral("PdtPrice")), QStringLiteral("0"));
    // 40 from 2 x 20 plus 0.5 from the 帽子 sale.
    EXPECT_EQ(ShownTotal(*sell, QStringLiteral("SumPrice")), QStringLiteral("40.5"));
    // 35 received for the T恤 plus 0.5 for the 帽子.
    EXPECT_EQ(ShownTotal(*sell, QStringLiteral("ActuallyIncome")), QStringLiteral("35.5"));
    sell->close();
}

// The partner combo and the tree narrow the list; a node choice alone does not rerun it.
TEST_F(FinanceDetailFrmTest, PartnerAndProductNarrowTheListOnQuery)
{
    BookMovements();
    // Built directly rather than through the launcher. Showing each window reads its default list
    // over today's movements.
    TPdtBuyDetailFrm buy;
    TPdtSellDetailFrm sell;
    buy.show();
    sell.show();
    // Supplier 6 is 供货乙, so only the 帽子 purchase is left, and its SumPay of 8 is also the total.
    ASSERT_TRUE(SelectComboId(buy.QryFrm->ComboBox1, 6));
    ASSERT_TRUE(PressQuery(buy));
    ASSERT_EQ(buy.Model()->rowCount(), 1);
    EXPECT_EQ(buy.Value(0, QStringLiteral("SupplierName")).toString(), QStringLiteral("供货乙"));
    EXPECT_DOUBLE_EQ(Total(buy, QStringLiteral("SumPay")).toDouble(), 8);
    // Client 7 leaves the single T恤 sale. With one record, the totals row's profit must equal that
    // record's profit.
    ASSERT_TRUE(SelectComboId(sell.QryFrm->ComboBox1, 7));
    ASSERT_TRUE(PressQuery(sell));
    ASSERT_EQ(sell.Model()->rowCount(), 1);
    EXPECT_DOUBLE_EQ(Total(sell, QStringLiteral("PdtProfit")).toDouble(), sell.Value(0, QStringLiteral("PdtProfit")).toDouble());

    sell.QryFrm->ComboBox1->setCurrentIndex(0); // 所有的
    // The node clicked where the tree shows it, the cursor first elsewhere.
    QTreeView* tree = sell.PdtTreeFrm->TreeView;
    // SelectByPdtCode puts the tree's cursor on 10003's node. The node is remembered and the
    // cursor moved to the first top-level item, so the later click is a real change of selection.
    ASSERT_NE(sell.PdtTreeFrm->SelectByPdtCode(QStringLiteral("10003")), nullptr);
    const QModelIndex node = tree->currentIndex();
    tree->setCurrentIndex(tree->model()->index(0, 0));
    ASSERT_NE(sell.QryFrm->SelectedPdtCode(), QStringLiteral("10003"));
    ClickItem(tree, node);
    EXPECT_EQ(sell.QryFrm->SelectedPdtCode(), QStringLiteral("10003"));
    // The list still holds the client-7 sale of 10001 from the previous query, even though the
    // tree now points at 10003.
    EXPECT_EQ(sell.Model()->rowCount(), 1) << "a node choice keeps the list";
    EXPECT_EQ(sell.Value(0, QStringLiteral("PdtCode")).toString(), QStringLiteral("10001"));
    // With the partner back at "all" and the product 10003 chosen, only the one 帽子 sale remains,
    // with count 1.
    ASSERT_TRUE(PressQuery(sell));
    ASSERT_EQ(sell.Model()->rowCount(), 1);
    EXPECT_EQ(sell.Value(0, QStringLiteral("PdtCode")).toString(), QStringLiteral("10003"));
    EXPECT_DOUBLE_EQ(Total(sell, QStringLiteral("PdtCount")).toDouble(), 1);
}

// Cost columns need right 32, the profit column right 31, on every run; hidden columns
// are not in the workbook either.
TEST_F(FinanceDetailFrmTest, RightDependentColumnsAreNeitherShownNorExported)
{
    BookMovements();
    TPdtBuyDetailFrm buy;
    TPdtSellDetailFrm sell;
    buy.show();
    sell.show();
    // Without openpyxl, only the on-screen captions are checked, and the test is marked skipped at
    // the end.
    const bool readBack = HaveOpenpyxl();
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("detail.xlsx"));
    // The export file dialog is replaced so each export writes to the temporary path without
    // asking.
    SetExportFileDialog([&](QWidget*) { return file; });
    const struct {
        const char* who;
        QList<int> withheld;
        QStringList buyShown, sellShown;
    } cases[] = {
        {"every right", {}, kBuyAll, kSellAll},
        {"no cost right", {TPdtDetailFrmBase::kCostRight}, Without(kBuyAll, kBuyCost), kSellAll},
        {"no profit right", {TPdtDetailFrmBase::kProfitRight}, kBuyAll, Without(kSellAll, {"利润"})},
        {"neither", {TPdtDetailFrmBase::kCostRight, TPdtDetailFrmBase::kProfitRight}, Without(kBuyAll, kBuyCost),
         Without(kSellAll, {"利润"})},
    };
    // Both windows are reused across the cases. Each case reruns the query after changing the
    // login, which checks that rights are applied again on every run, not only at construction.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        GrantAllBut(c.withheld);
        // Pairs each window with the captions it should show for the current case.
        for (auto [w, shown] : {std::pair<TPdtDetailFrmBase*, QStringList>{&buy, c.buyShown}, {&sell, c.sellShown}}) {
            SCOPED_TRACE(w->objectName().toStdString());
            ASSERT_TRUE(PressQuery(*w));
            EXPECT_EQ(ShownCaptions(*w), shown);
            if (!readBack)
                continue;
            // Removed first, so the file existing after the Image1 click proves this export wrote
            // it.
            QFile::remove(file);
            ASSERT_TRUE(ClickSeen(w->Image1));
            ASSERT_TRUE(QFileInfo::exists(file));
            const QJsonArray rows = ReadBack(file);
            ASSERT_EQ(rows.size(), w->Model()->rowCount() + 2); // the captions, the records, the totals
            EXPECT_EQ(rows.at(0).toArray(), QJsonArray::fromStringList(shown));
            // Every row, the totals row included, has exactly as many cells as there are shown
            // captions, so hidden columns are left out of the data rows too.
            for (const auto& row : rows)
                EXPECT_EQ(row.toArray().size(), shown.size());
            EXPECT_EQ(rows.last().toArray().at(0).toString(), QStringLiteral("合计"));
        }
    }
    // The default export dialog is restored before any skip, so later tests get the normal dialog.
    SetExportFileDialog({});
    if (!readBack)
        GTEST_SKIP() << "python3-openpyxl is not installed; the grid part ran";
}

TEST_F(FinanceDetailFrmTest, AFailingStatementIsReportedAndLeavesTheGridEmpty)
{
    BookMovements();
    TPdtBuyDetailFrm buy;
    buy.show();
    ASSERT_EQ(buy.Model()->rowCount(), 2);
    // Renaming the purchase table makes the next query statement fail while the rows survive for
    // the recovery at the end.
    Exec(QStringLiteral("ALTER TABLE PdtIncRecord RENAME TO PdtIncRecordGone"));
    msgs.Clear();
    // The click itself succeeds; the failure arrives as exactly one message.
    EXPECT_TRUE(ClickSeen(buy.Image3));
    ASSERT_EQ(msgs.Texts().size(), 1);
    EXPECT_TRUE(msgs.Last().startsWith(QStringLiteral("查询失败: "))) << msgs.Last().toStdString();
    // The grid is emptied rather than left with the two rows from before.
    EXPECT_EQ(buy.Model()->rowCount(), 0);
    // Once the table is back, the same window queries normally, so the failure leaves no state
    // that blocks later queries.
    Exec(QStringLiteral("ALTER TABLE PdtIncRecordGone RENAME TO PdtIncRecord"));
    EXPECT_TRUE(PressQuery(buy));
    EXPECT_EQ(buy.Model()->rowCount(), 2);
}

// Year totals: other income and expenses and counted orders in their month, every shop
// or one shop; a sale that does not count adds nothing.
class YearTotalsTest : public FinanceDetailFrmTest {
protected:
    void SetUp() override
    {
        FinanceDetailFrmTest::SetUp();
        // Shop 22 is added and the lists reloaded so the shop combo offers it. Every other row
        // below uses shop -1 and is dropped when shop 22 is chosen.
        Exec(QStringLiteral("INSERT INTO Shop (Id, Name, ShortName, DefaultWarehouse) VALUES (22, '二店全称', '二店', 1)"));
        GetCommonInfo()->LoadCommonLists();
        PdtStockDao d;
        // The 10th of the given month at midnight.
        const auto on = [](int year, int month) { return QDateTime(QDate(year, month, 10), QTime(0, 0)); };
        // Expected values trace as follows. February income is 123.45 + 20 from XS901 = 143.45.
        // May pay is 40.25 from the -40.25 entry + 30 from CG901 = 70.25. May income is 60, all
        // from shop 22.
        d.AddOtherIncome(on(Year(), 2), 1, 123.45, -1, -1, -1, -1, 1, QStringLiteral("收入"));
        d.AddOtherIncome(on(Year(), 5), 2, -40.25, -1, -1, -1, -1, 1, QStringLiteral("支出"));
        d.AddOtherIncome(on(Year(), 5), 1, 60, 22, -1, -1, -1, 1, QStringLiteral("二店收入"));
        // Dated three years back, which stretches the year list back to Year() - 3 and gives July
        // of that year an income of 9.
        d.AddOtherIncome(on(Year() - 3, 7), 1, 9, -1, -1, -1, -1, 1, QStringLiteral("早年"));
        const QString feb = QDate(Year(), 2, 11).toString(QStringLiteral("yyyy-MM-dd 10:00:00"));
        const QString may = QDate(Year(), 5, 12).toString(QStringLiteral("yyyy-MM-dd 10:00:00"));
        // Counts in February: its 20 received joins Income, and its 55 owed becomes ShouldIncome.
        Exec(QStringLiteral("INSERT INTO SellOrders (OrderId, OrderDate, ClientId, State, SellState, ActuallyIncome, "
                            "ShouldIncome, AllIncome, OtherPay, ShopId, ChargeId, NickName, UserName) "
                            "VALUES ('XS901', ?, 7, 98, 90, 20, 55, 75, 0, -1, 1, 'n', 'n')"),
             {feb});
        // Same date and client as XS901 but with another SellState and 500s for amounts. The
        // expected February totals contain none of its amounts.
        Exec(QStringLiteral("INSERT INTO SellOrders (OrderId, OrderDate, ClientId, State, SellState, ActuallyIncome, "
                            "ShouldIncome, AllIncome, OtherPay, ShopId, ChargeId, NickName, UserName) "
                            "VALUES ('XS902', ?, 7, 98, 88, 500, 500, 1000, 0, -1, 1, 'n', 'n')"),
             {feb});
        // Counts in May: 30 paid joins Pay, and 70 owed becomes ShouldPay.
        Exec(QStringLiteral("INSERT INTO BuyOrders (OrderId, OrderDate, SupplierId, BuyState, ActuallyPay, ShouldPay, "
                            "AllPay, OtherPay, ShopId, ChargeId) VALUES ('CG901', ?, 5, 96, 30, 70, 100, 0, -1, 1)"),
             {may});
    }
    static int Year() { return QDate::currentDate().year(); }
    // Month m's amounts: Pay, Income, ShouldPay, ShouldIncome.
    static QList<double> Month(const TSumIncomeExpenseQryFrm& frm, int m)
    {
        QList<double> v;
        for (const char* f : {"Pay", "Income", "ShouldPay", "ShouldIncome"})
            v << qRound64(frm.Value(m - 1, QString::fromLatin1(f)).toDouble() * 100) / 100.0; // to the cent
        return v;
    }
};

TEST_F(YearTotalsTest, SlotOpensThisYearOfEveryShopWithEachAmountInItsMonth)
{
    RegisterFinanceForms();
    FormRegistry::CreateAllForms();
    auto* frm = FormRegistry::Get<TSumIncomeExpenseQryFrm>(QStringLiteral("TSumIncomeExpenseQryFrm"));
    ASSERT_NE(frm, nullptr);
    TFrmContainer container;
    QString title;
    // Each modal run is answered by this callback. It shows the dialog so its data is read,
    // records the title, and returns Rejected while the window stays open.
    ModalScript dialogs;
    dialogs.Then([&](QDialog* d) {
        d->show(); // as the modal run does: the window reads its data; it stays open
        title = d->windowTitle();
        return int(QDialog::Rejected);
    });
    OpenSlotSeen(&container, 4, 52 - 4 * ModuleSlots::kSlotsPerModule);
    EXPECT_EQ(title, QStringLiteral("收入支出总查询"));
    EXPECT_TRUE(msgs.Texts().isEmpty()) << msgs.Last().toStdString();

    // A fresh opening selects the current year.
    EXPECT_EQ(SelectedYear(frm->ComboBox1), Year());
    EXPECT_EQ(frm->ComboBox1->itemData(0).toInt(), Year() - 3) << "the list reaches back to the first other income";
    EXPECT_EQ(frm->ComboBox2->currentText(), QStringLiteral("所有的"));
    EXPECT_EQ(ShownCaptions(*frm), (QStringList{"月份", "总支出", "总收入", "总应付", "总应收"}));
    ASSERT_EQ(frm->Model()->rowCount(), 12);
    for (int m = 1; m <= 12; ++m) {
        EXPECT_EQ(frm->Value(m - 1, QStringLiteral("Mon")).toString(), QString::number(m) + QStringLiteral("月"));
        // Only February and May hold amounts in the current year; every other month is all zeros.
        const QList<double> expected = m == 2 ? QList<double>{0, 143.45, 0, 55}
            : m == 5                          ? QList<double>{70.25, 60, 70, 0}
                                              : QList<double>{0, 0, 0, 0};
        EXPECT_EQ(Month(*frm, m), expected) << m;
    }
    // Month 2's income formats as "143.45", and an empty month shows "0" rather than an empty
    // cell.
    EXPECT_EQ(Shown(*frm, 1, QStringLiteral("Income")), QStringLiteral("143.45"));
    EXPECT_EQ(Shown(*frm, 0, QStringLiteral("Income")), QStringLiteral("0"));
    EXPECT_FALSE(IsSumRow(frm->Model(), 11)) << "the months are not summed";

    // One shop: only its own rows; every shop again.
    ASSERT_TRUE(SelectComboId(frm->ComboBox2, 22));
    ASSERT_TRUE(ClickSeen(frm->Button1));
    ASSERT_EQ(frm->Model()->rowCount(), 12);
    EXPECT_EQ(Month(*frm, 2), (QList<double>{0, 0, 0, 0}));
    EXPECT_EQ(Month(*frm, 5), (QList<double>{0, 60, 0, 0}));
    // Index 0 is the every-shop entry, which restores the May pay and the amounts owed.
    frm->ComboBox2->setCurrentIndex(0);
    ASSERT_TRUE(ClickSeen(frm->Button1));
    EXPECT_EQ(Month(*frm, 5), (QList<double>{70.25, 60, 70, 0}));
    // An earlier year.
    frm->ComboBox1->setCurrentIndex(frm->ComboBox1->findData(Year() - 3));
    ASSERT_EQ(SelectedYear(frm->ComboBox1), Year() - 3);
    ASSERT_TRUE(ClickSeen(frm->Button1));
    EXPECT_EQ(Month(*frm, 7), (QList<double>{0, 9, 0, 0}));

    if (HaveOpenpyxl()) {
        QTemporaryDir out;
        const QString file = out.filePath(QStringLiteral("totals.xlsx"));
        SetExportFileDialog([&](QWidget*) { return file; });
        ASSERT_TRUE(ClickSeen(frm->Image1));
        ASSERT_TRUE(QFileInfo::exists(file));
        SetExportFileDialog({});
        const QJsonArray rows = ReadBack(file);
        // Thirteen rows: the captions and twelve months, with no totals row, matching the unsummed
        // grid.
        ASSERT_EQ(rows.size(), 13);
        EXPECT_EQ(rows.at(0).toArray(), QJsonArray::fromStringList({"月份", "总支出", "总收入", "总应付", "总应收"}));
        // Row 7 is July of the earlier year still chosen in the combo.
        EXPECT_EQ(rows.at(7).toArray().at(0).toString(), QStringLiteral("7月"));
    }

    // The next opening starts again at this year and every shop.
    ASSERT_TRUE(SelectComboId(frm->ComboBox2, 22));
    frm->hide(); // closed by the user
    ModalScript again;
    again.Then([](QDialog* d) {
        d->show();
        d->hide();
        return int(QDialog::Rejected);
    });
    OpenSlotSeen(&container, 4, 8);
    EXPECT_EQ(SelectedYear(frm->ComboBox1), Year());
    EXPECT_EQ(frm->ComboBox2->currentIndex(), 0);
    // The every-shop May values show that the reopened window also reread its data.
    EXPECT_EQ(Month(*frm, 5), (QList<double>{70.25, 60, 70, 0}));
}

TEST_F(YearTotalsTest, NoYearChosenIsReportedAndLeavesTheGridEmpty)
{
    TSumIncomeExpenseQryFrm frm;
    frm.show();
    // Waiting for exposure ensures the window's first read has run, so the 12 months are present
    // before the year is cleared.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frm));
    ASSERT_EQ(frm.Model()->rowCount(), 12);
    // Index -1 leaves the year combo with nothing chosen.
    frm.ComboBox1->setCurrentIndex(-1);
    msgs.Clear();
    ASSERT_TRUE(ClickSeen(frm.Button1));
    ASSERT_EQ(msgs.Texts().size(), 1);
    EXPECT_EQ(msgs.Last(), QStringLiteral("查询失败: 请选择年份"));
    EXPECT_EQ(frm.Model()->rowCount(), 0);
}

// Each launcher button needs the right of the container function that opens the same
// window (the detail windows the finance query right): refused without it, opened with it
// alone.
TEST_F(FinanceDetailFrmTest, LauncherButtonsCheckTheRightsOfTheMatchingFunctions)
{
    TFinanceFuncsFrm* launcher = Launcher();
    ASSERT_NE(launcher, nullptr);
    // For each launcher button: its number, its exact caption (button 6 keeps its trailing space),
    // the right it needs, its registry name, and the expected title.
    const struct {
        int button;
        const char* caption;
        int right;
        const char* window;
        const char* title; // null: not checked
    } cases[] = {
        {1, "销售明细", 19, "TPdtSellDetailFrm", "销售明细查询"},
        {2, "采购明细", 19, "TPdtBuyDetailFrm", "采购明细查询"},
        {3, "应收明细", 19, "TShouldIncomeQryFrm", "应收查询"},
        {4, "应付明细", 19, "TShouldPayQryFrm", "应付查询"},
        {5, "营业支出查询", 19, "TExpensesQryFrm", "支出查询"},
        {6, "收入查询 ", 19, "TIncomeQryFrm", "收入查询"},
        {7, "收支总表", 19, "TSumIncomeExpenseQryFrm", "收入支出总查询"},
        {8, "营业支出", 18, "TExpensesEditFrm", nullptr},
        {9, "供应商账务往来", 19, "TFinanceHistoryFrm", "供应商帐务往来"},
        {10, "其他收入", 18, "TOtherIncomeEditFrm", "其他非营业收入数据录入"},
        {11, "客户账务往来", 19, "TFinanceHistoryFrm", "客户信息帐务往来"},
    };
    // Lists visible registered windows from the table, each only once, because buttons 9 and 11
    // both name TFinanceHistoryFrm.
    const auto shownWindows = [&] {
        QList<QWidget*> shown;
        for (const auto& c : cases)
            if (QWidget* w = FormRegistry::Find(QString::fromLatin1(c.window)); w && w->isVisible() && !shown.contains(w))
                shown << w;
        return shown;
    };
    // Three columns: 1-4, 5-7, and 8, 10, 9, 11, rows at the same heights.
    launcher->show();
    // Gives the top-left of button n's picture host in launcher coordinates, or (-1, -1) when
    // there is no visible host, so a missing picture fails the alignment checks.
    const auto at = [&](int n) {
        TMyButton1* picture = launcher->PictureOf(launcher->ButtonAt(n));
        return picture && picture->Host() && picture->Host()->isVisible() ? picture->Host()->mapTo(launcher, QPoint(0, 0))
                                                                        : QPoint(-1, -1);
    };
    // In the third column the order from top to bottom is 8, 10, 9, 11. Its four rows line up with
    // the first column's four.
    const QList<QList<int>> columns = {{1, 2, 3, 4}, {5, 6, 7}, {8, 10, 9, 11}};
    for (int col = 0; col < columns.size(); ++col)
        for (int row = 0; row < columns[col].size(); ++row) {
            SCOPED_TRACE(columns[col][row]);
            const QPoint p = at(columns[col][row]);
            EXPECT_EQ(p.x(), at(columns[col][0]).x());
            EXPECT_EQ(p.y(), at(columns[0][row]).y());
            if (row > 0)
                EXPECT_GT(p.y(), at(columns[col][row - 1]).y());
            if (col > 0)
                EXPECT_GT(p.x(), at(columns[col - 1][0]).x() + launcher->ButtonAt(1)->width() - 1);
        }

    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        QPushButton* button = launcher->ButtonAt(c.button);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(TFinanceFuncsFrm::RightOf(c.button), c.right);
        QWidget* window = FormRegistry::Find(QString::fromLatin1(c.window));

        // With only the needed right withheld, the click must be refused with exactly the
        // permission message, with no modal run and no window shown.
        GrantAllBut({c.right});
        msgs.Clear();
        QList<QDialog*> modal;
        ModalScript dialogs;
        dialogs.Then([&](QDialog* d) {
            modal << d;
            return int(QDialog::Rejected);
        });
        ASSERT_TRUE(ClickSeen(button));
        EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("您所在的用户组没有权限访问该模块!")});
        EXPECT_TRUE(modal.isEmpty());
        EXPECT_TRUE(shownWindows().isEmpty());

        // Opened through Open with that right alone, to show it is sufficient.
        GrantOnly(c.right);
        msgs.Clear();
        const bool opened = launcher->Open(c.button);
        // A name the registry does not hold means Open must report false.
        if (!window) {
            EXPECT_FALSE(opened) << "its window is not part of this program";
            continue;
        }
        EXPECT_TRUE(opened);
        QList<QWidget*> shown = shownWindows();
        // Dialogs run modally during Open count as shown windows, so exactly one window must have
        // appeared, whether shown or run modally.
        for (QDialog* d : modal)
            shown << d;
        ASSERT_EQ(shown, QList<QWidget*>{window});
        if (c.title)
            EXPECT_EQ(window->windowTitle(), QString::fromUtf8(c.title));
        // Closed so the next case's shownWindows starts empty.
        window->close();
        // Any message from a granted open must not be a permission refusal.
        for (const QString& m : msgs.Texts())
            EXPECT_FALSE(m.contains(QStringLiteral("权限"))) << m.toStdString();
    }
}

} // namespace
