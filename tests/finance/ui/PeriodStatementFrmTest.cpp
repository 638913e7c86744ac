// The four period-statement windows (expenses, income, payables, receivables) driven
// through their handlers on a small fixture of today's rows.
#include "core/CommonInfo.h"
#include "core/ModuleSlots.h"
#include "core/ui/FrmContainer.h"
#include "core/ui/SlotOpeners.h"
#include "core/ui/kit/ComboFill.h"
#include "core/ui/kit/FormRegistry.h"
#include "core/ui/kit/GridExport.h"
#include "core/ui/kit/GridUtils.h"
#include "core/ui/kit/QryFrm.h"
#include "finance/FinanceDao.h"
#include "finance/ui/FinanceForms.h"
#include "finance/ui/FinanceHistoryFrm.h"
#include "finance/ui/PeriodStatementFrm.h"
#include "support/SeenInput.h"
#include "support/ShownWindow.h"
#include "support/WindowTest.h"
#include "support/WorkbookReadBack.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QHeaderView>
#include <QJsonArray>
#include <QRadioButton>
#include <QSqlQueryModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTemporaryDir>

namespace {

// The four statement kinds, looped over by the tests that check every window.
const PeriodStatement kKinds[] = {PeriodStatement::Expense, PeriodStatement::Income, PeriodStatement::Payable,
                                  PeriodStatement::Receivable};

class PeriodStatementFrmTest : public WindowTest {
protected:
    // Presses the "查询" picture where the user sees it; true when the statement was read
    // without a failure reported.
    bool PressQuery(TPeriodStatementFrm& frm)
    {
        // Messages are cleared first, so any message after the click means the query reported a
        // failure.
        msgs.Clear();
        return ClickSeen(frm.Image3) && msgs.Texts().isEmpty();
    }
    void SetUp() override
    {
        WindowTest::SetUp();
        GetCommonInfo()->LoadCommonLists();
        LogInAsAdmin();
        // Every fixture row is stamped at 10:00 today, so it falls inside the today-to-today
        // period the windows open on.
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 10:00:00");
        Exec(QStringLiteral("INSERT INTO EmployeeInfo (Id, EmployeeName) VALUES (901, '员工甲')"));
        Exec(QStringLiteral("INSERT INTO SupplierInfo (Id, SupplierName) VALUES (907, '供货九')"));
        // Client 907 gets the sales order below. Client 908 gets no order, so it can be used later
        // for a history that has only a totals row.
        for (const auto& [id, name] : {std::pair{907, "客户九"}, {908, "客户空"}})
            Exec(QStringLiteral("INSERT INTO ClientInfo (Id, ClientName, ClientType, ClientLevel, EMail, Phone, QQ, MSN, "
                                "WangWang, Addr, Rem) VALUES (?, ?, 1, 19, '', '', '', '', '', '', '')"),
                 {id, QString::fromUtf8(name)});
        // Two incomes (one of half a unit), two expenses, one payable and one receivable.
        for (const auto& [type, amount] : {std::pair{1, 100.0}, {1, 0.5}, {10, -2500.0}, {2, -40.25}})
            Exec(QStringLiteral("INSERT INTO OtherIncome (IncomeType, IncomeAmount, IncomeDate, ShopId, EmployeeId, "
                                "OperatorId) VALUES (?, ?, ?, -1, ?, 1)"),
                 {type, amount, today, type == 10 ? 901 : -1});
        // The purchase CG900 of 100 splits into 30 paid, which counts in the expenses, and 70
        // still owed, which is the whole payable statement. The supplier history expects totals of
        // 100, 30 and 70.
        Exec(QStringLiteral("INSERT INTO BuyOrders (OrderId, OrderDate, SupplierId, BuyState, ActuallyPay, ShouldPay, "
                            "AllPay, OtherPay, ShopId, ChargeId) VALUES ('CG900', ?, 907, 96, 30, 70, 100, 0, -1, 1)"),
             {today});
        // The sale XS900 of 75 splits into 20 received, which counts in the income, and 55 still
        // due, which is the receivables total. The client history expects totals of 75, 20 and 55.
        Exec(QStringLiteral("INSERT INTO SellOrders (OrderId, OrderDate, ClientId, State, SellState, ActuallyIncome, "
                            "ShouldIncome, AllIncome, OtherPay, ShopId, ChargeId, NickName, UserName) "
                            "VALUES ('XS900', ?, 907, 98, 90, 20, 55, 75, 0, -1, 1, 'n', 'n')"),
             {today});
    }
    void TearDown() override
    {
        // SlotOpeners is cleared before the base teardown, so the slot-opening tests leave nothing
        // set up for the next test.
        SlotOpeners::Clear();
        WindowTest::TearDown();
    }

    static void ChooseMode(TPeriodStatementFrm& frm, int mode)
    {
        // Modes 0 to 3 map in order to these four radio buttons, so any mode outside 0..3 indexes
        // past the array.
        QRadioButton* radios[] = {frm.QryFrm3->RadioButton1, frm.QryFrm3->RadioButton2, frm.QryFrm3->RadioButton3,
                                  frm.QryFrm3->RadioButton13};
        radios[mode]->setChecked(true);
    }
    // Captions are taken in model order, leaving out hidden columns, so they can be compared with
    // the layout's caption list.
    static QStringList ShownCaptions(const TPeriodStatementFrm& frm)
    {
        QStringList captions;
        for (int c = 0; c < frm.Model()->columnCount(); ++c)
            if (!frm.DBGrid1->isColumnHidden(c))
                captions << frm.Model()->headerData(c, Qt::Horizontal).toString();
        return captions;
    }
    static QString Shown(QTableView* grid, int row, int column)
    {
        auto* d = qobject_cast<QStyledItemDelegate*>(grid->itemDelegateForColumn(column));
        if (!d)
            d = qobject_cast<QStyledItemDelegate*>(grid->itemDelegate());
        // A German locale is passed on purpose because it writes decimals with a comma. The
        // expected texts still use ".", which proves the column format ignores the locale. A
        // delegate is assumed to exist, either for the column or for the whole grid.
        return d->displayText(grid->model()->index(row, column).data(), QLocale(QLocale::German));
    }
    static QString Shown(const TPeriodStatementFrm& frm, int row, int column) { return Shown(frm.DBGrid1, row, column); }
    // The totals row, under the grid.
    static QString ShownTotal(const TPeriodStatementFrm& frm, int column) { return Shown(frm.SumGrid, 0, column); }
};

TEST_F(PeriodStatementFrmTest, EveryWindowAndModeShowsItsCaptionsRowsAndTotalsRow)
{
    const QDate today = QDate::currentDate();
    for (PeriodStatement kind : kKinds) {
        TPeriodStatementFrm frm(kind);
        ShowWindow(&frm);
        EXPECT_EQ(frm.QryFrm3->DateTimePicker1->date(), today);
        // Each window opens in mode 0 on today's date, and every mode is then queried in turn on
        // the same window.
        EXPECT_EQ(frm.QryFrm3->Mode(), 0);
        for (int mode = 0; mode < 4; ++mode) {
            ChooseMode(frm, mode);
            ASSERT_TRUE(PressQuery(frm)) << int(kind) << " " << mode;
            const PeriodLayout l = PeriodStatementLayout(kind, mode);
            EXPECT_EQ(ShownCaptions(frm), l.captions) << int(kind) << " " << mode;
            // The number of captions per mode is 6, 6, 5 and 4 for modes 0 to 3: mode 1 gives
            // 7-1=6 and mode 2 gives 7-2=5.
            EXPECT_EQ(l.captions.size(), mode == 0 ? 6 : mode == 3 ? 4 : 7 - mode);
            // The mode's widths, wider where a caption or a value needs more.
            for (int c = 0; c < l.widths.size(); ++c) {
                // A column may be wider than the layout asks for, but never narrower than that
                // width or than its header's size hint.
                EXPECT_GE(frm.DBGrid1->columnWidth(c), l.widths.at(c)) << int(kind) << " " << mode << " " << c;
                EXPECT_GE(frm.DBGrid1->columnWidth(c), frm.DBGrid1->horizontalHeader()->sectionSizeHint(c))
                    << int(kind) << " " << mode << " " << c;
            }
            const int isSum = FindColumn(frm.Model(), QStringLiteral("IsSum"));
            // The hidden IsSum column sits right after the shown captions; in mode 0, for example,
            // it is column 6.
            ASSERT_EQ(isSum, l.captions.size());
            EXPECT_TRUE(frm.DBGrid1->isColumnHidden(isSum));
            // The rows of the statement, the totals row under them.
            const int rows = frm.Model()->rowCount();
            ASSERT_GE(rows, 1) << int(kind) << " " << mode;
            ASSERT_NE(frm.SumModel(), nullptr);
            ASSERT_EQ(frm.SumModel()->rowCount(), 1);
            EXPECT_TRUE(IsSumRow(frm.SumModel(), 0));
            EXPECT_EQ(frm.SumModel()->index(0, 0).data().toString(), QStringLiteral("合计"));
            EXPECT_TRUE(frm.SumGrid->isColumnHidden(isSum));
            double sum = 0;
            for (int r = 0; r < rows; ++r)
                sum += frm.Model()->index(r, l.amountColumn).data().toDouble();
            // The totals row must hold the sum of the amount column. The sum itself must match the
            // fixture: expenses are 2500 + 40.25 + 30 = 2570.25, and income is 100 + 0.5 + 20 =
            // 120.5.
            EXPECT_NEAR(frm.SumModel()->index(0, l.amountColumn).data().toDouble(), sum, 1e-9);
            const double expected = kind == PeriodStatement::Expense ? 2500 + 40.25 + 30
                : kind == PeriodStatement::Income                    ? 100.5 + 20
                : kind == PeriodStatement::Payable                   ? 70
                                                                     : 55;
            EXPECT_NEAR(sum, expected, 1e-9) << int(kind) << " " << mode;
        }
    }
}

// The query frame gets its whole height above the grid, at the first showing as at the next,
// and the window is wide enough for all of it (the shop box included).
TEST_F(PeriodStatementFrmTest, QueryFrameStandsWholeAboveTheGridAtEveryOpening)
{
    for (PeriodStatement kind : kKinds) {
        TPeriodStatementFrm frm(kind);
        // Each window is shown twice, so the layout is checked again on reopening. processEvents
        // lets the layout settle before any rectangle is measured.
        for (int opening = 1; opening <= 2; ++opening) {
            SCOPED_TRACE(testing::Message() << int(kind) << " opening " << opening);
            frm.show();
            QApplication::processEvents();
            // Maps a child widget's rectangle into the window's coordinates, so that widgets at
            // different depths can be compared.
            const auto in = [&frm](const QWidget* w) { return QRect(w->mapTo(&frm, QPoint(0, 0)), w->size()); };
            const QRect query = in(frm.QryFrm3);
            EXPECT_GE(query.height(), frm.QryFrm3->minimumSizeHint().height());
            EXPECT_GT(query.height(), 40);
            // The query frame must end at or above the grid's top edge, so the two never overlap.
            EXPECT_LE(query.bottom(), in(frm.DBGrid1).top());
            EXPECT_GT(in(frm.DBGrid1).height(), 100);
            // The frame, its shop combo and RadioButton12 must each lie wholly inside the window,
            // which proves the window is wide enough.
            for (const QWidget* w : std::initializer_list<const QWidget*>{frm.QryFrm3, frm.QryFrm3->ComboBox1,
                                                                          frm.QryFrm3->RadioButton12})
                EXPECT_TRUE(frm.rect().contains(in(w))) << w->objectName().toStdString();
            frm.hide();
            QApplication::processEvents();
        }
    }
}

TEST_F(PeriodStatementFrmTest, IncomeAmountsDropTheLoneZeroOtherWindowsKeepIt)
{
    // ".##" in the income window, "0.##" elsewhere; "." whatever the locale.
    TPeriodStatementFrm income(PeriodStatement::Income);
    ShowWindow(&income);
    TPeriodStatementFrm expense(PeriodStatement::Expense);
    ShowWindow(&expense);
    int half = -1;
    for (int r = 0; r < income.Model()->rowCount(); ++r)
        if (income.Model()->index(r, 3).data().toDouble() == 0.5)
            half = r;
    ASSERT_GE(half, 0);
    // Column 3 is the mode-0 amount column. Income shows 0.5 as ".5", while the expense window
    // below shows 40.25 in full.
    EXPECT_EQ(Shown(income, half, 3), QStringLiteral(".5"));
    EXPECT_EQ(ShownTotal(income, 3), QStringLiteral("120.5"));
    int cents = -1;
    for (int r = 0; r < expense.Model()->rowCount(); ++r)
        if (expense.Model()->index(r, 3).data().toDouble() == 40.25)
            cents = r;
    ASSERT_GE(cents, 0);
    EXPECT_EQ(Shown(expense, cents, 3), QStringLiteral("40.25"));
    // The salary row names the member of staff, with a positive amount.
    bool salary = false;
    // The fixture stores -2500 for employee 901. Here the row must name the employee in column 2
    // and show 2500 as a positive amount in column 3.
    for (int r = 0; r < expense.Model()->rowCount(); ++r)
        salary = salary
            || (expense.Model()->index(r, 2).data().toString() == QStringLiteral("员工甲")
                && expense.Model()->index(r, 3).data().toDouble() == 2500);
    EXPECT_TRUE(salary);
    // Grouped: the amount column moves with the mode and keeps its format.
    ChooseMode(income, 2);
    ASSERT_TRUE(PressQuery(income));
    // In mode 2 the amount sits in column 4, and its total keeps the income format.
    EXPECT_EQ(ShownTotal(income, 4), QStringLiteral("120.5"));
}

TEST_F(PeriodStatementFrmTest, AFailingStatementIsReportedAndLeavesTheGridEmpty)
{
    TPeriodStatementFrm frm(PeriodStatement::Expense);
    ShowWindow(&frm);
    ASSERT_GT(frm.Model()->rowCount(), 0);
    // Renaming the table makes the expense query fail without touching the window's code path. The
    // table is renamed back afterwards to show that the next query recovers.
    Exec(QStringLiteral("ALTER TABLE OtherIncome RENAME TO OtherIncomeGone"));
    msgs.Clear();
    // ClickSeen is true because the click itself landed. Only the message and the now-empty model
    // show the failure, which is why PressQuery is not used here.
    EXPECT_TRUE(ClickSeen(frm.Image3));
    ASSERT_EQ(msgs.Texts().size(), 1);
    EXPECT_TRUE(msgs.Last().startsWith(QStringLiteral("查询失败: "))) << msgs.Last().toStdString();
    EXPECT_EQ(frm.Model()->rowCount(), 0);
    Exec(QStringLiteral("ALTER TABLE OtherIncomeGone RENAME TO OtherIncome"));
    EXPECT_TRUE(PressQuery(frm));
    EXPECT_GT(frm.Model()->rowCount(), 0);
    EXPECT_TRUE(msgs.Texts().isEmpty());
}

TEST_F(PeriodStatementFrmTest, ExportHoldsExactlyTheShownColumns)
{
    // The written workbook is read back through openpyxl, so the test is skipped where that
    // package is missing.
    if (!HaveOpenpyxl())
        GTEST_SKIP() << "openpyxl is not installed";
    TPeriodStatementFrm frm(PeriodStatement::Payable);
    ShowWindow(&frm);
    // Modes 0 and 3 have the most and the fewest shown captions (6 and 4), so hidden columns must
    // be left out in both.
    for (int mode : {0, 3}) {
        ChooseMode(frm, mode);
        ASSERT_TRUE(PressQuery(frm));
        QTemporaryDir out;
        const QString file = out.filePath(QStringLiteral("payable.xlsx"));
        // The file dialog is replaced so the export goes to a temporary path. It is reset right
        // after the click, so no later export in the test run picks up this path.
        SetExportFileDialog([&](QWidget*) { return file; });
        ASSERT_TRUE(ClickSeen(frm.Image1));
        SetExportFileDialog({});
        const QJsonArray rows = ReadBack(file);
        // The sheet holds the caption row, one row per model row and the totals row last.
        ASSERT_EQ(rows.size(), frm.Model()->rowCount() + 2) << mode; // the captions, the rows, the totals
        QStringList header;
        for (const auto& v : rows.at(0).toArray())
            header << v.toString();
        EXPECT_EQ(header, PeriodStatementLayout(PeriodStatement::Payable, mode).captions) << mode;
        EXPECT_EQ(rows.last().toArray().at(0).toString(), QStringLiteral("合计"));
    }
}

TEST_F(PeriodStatementFrmTest, ExportedAmountsAreTheValuesTheGridShows)
{
    if (!HaveOpenpyxl())
        GTEST_SKIP() << "openpyxl is not installed";
    // An income stored through a 4-byte float by an earlier entry, and one with a binary
    // remainder.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 11:00:00");
    // double(164.8f) carries the float's rounding error, which reads as 164.8000030517578, and 0.1
    // + 0.2 is just above 0.3 as a double. The export must write them as 164.8 and 0.3, the way
    // the grid shows them.
    for (double amount : {double(164.8f), 0.1 + 0.2})
        Exec(QStringLiteral("INSERT INTO OtherIncome (IncomeType, IncomeAmount, IncomeDate, ShopId, EmployeeId, "
                            "OperatorId) VALUES (1, ?, ?, -1, -1, 1)"),
             {amount, today});
    for (PeriodStatement kind : {PeriodStatement::Income, PeriodStatement::Expense}) {
        TPeriodStatementFrm frm(kind);
        ShowWindow(&frm);
        for (int mode : {0, 1}) {
            SCOPED_TRACE(mode);
            ChooseMode(frm, mode);
            ASSERT_TRUE(PressQuery(frm));
            QTemporaryDir out;
            const QString file = out.filePath(QStringLiteral("statement.xlsx"));
            SetExportFileDialog([&](QWidget*) { return file; });
            ASSERT_TRUE(ClickSeen(frm.Image1));
            SetExportFileDialog({});
            const QJsonArray rows = ReadBack(file);
            ExpectWorkbookHoldsTheShownNumbers(rows, frm.DBGrid1);
            if (kind == PeriodStatement::Income && mode == 0) {
                QStringList cells;
                for (const QJsonValue& row : rows)
                    for (const QJsonValue& cell : row.toArray())
                        cells << cell.toString();
                EXPECT_TRUE(cells.contains(QStringLiteral("164.8")));
                EXPECT_TRUE(cells.contains(QStringLiteral("0.3")));
                EXPECT_FALSE(cells.contains(QStringLiteral("164.8000030517578")));
            }
        }
    }
}

TEST_F(PeriodStatementFrmTest, FinanceSlotsOpenThePeriodWindows)
{
    // The forms must be registered and created before any slot can open its window.
    RegisterFinanceForms();
    FormRegistry::CreateAllForms();
    TFrmContainer container;
    QStringList shown;
    ModalScript dialogs;
    for (int i = 0; i < 4; ++i)
        dialogs.Then([&](QDialog* d) {
            shown << d->objectName() + QLatin1Char(' ') + d->windowTitle();
            return int(QDialog::Rejected);
        });
    // A slot number is split into a module (the quotient by kSlotsPerModule) and a position within
    // that module (the remainder).
    for (int slot : {46, 47, 50, 51})
        OpenSlotSeen(&container, slot / ModuleSlots::kSlotsPerModule, slot % ModuleSlots::kSlotsPerModule);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("ShouldIncomeQryFrm 应收查询"), QStringLiteral("ShouldPayQryFrm 应付查询"),
                                  QStringLiteral("IncomeQryFrm 收入查询"), QStringLiteral("ExpensesQryFrm 支出查询")}));
}

TEST_F(PeriodStatementFrmTest, AccountHistoryShowsTheChosenPartnerOfEachKind)
{
    TFinanceHistoryFrm frm;
    const struct {
        int kind;
        const char *title, *label;
        int partners;
        QStringList captions;
        double amount, actual, due;
    } cases[] = {
        {0, "客户信息帐务往来", "选择查询客户:", int(GetCommonInfo()->GetInfoList<ClientInfo>().size()),
         {"日期", "订单编号", "原始编号", "发生类型", "发生金额", "实际收入", "增加应收金额", "备注"}, 75, 20, 55},
        {1, "供应商帐务往来", "选择查询供应商:", int(GetCommonInfo()->GetInfoList<SupplierInfo>().size()),
         {"日期", "订单编号", "原始编号", "发生类型", "发生金额", "实际支付", "增加应付金额", "备注"}, 100, 30, 70},
    };
    ShowWindow(&frm);
    for (const auto& c : cases) {
        // Prepare switches the window to the other kind: it changes the title and the label,
        // refills the combo and selects its first entry.
        frm.Prepare(c.kind);
        EXPECT_EQ(frm.windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(frm.Label1->text(), QString::fromUtf8(c.label));
        ASSERT_EQ(frm.ComboBox1->count(), c.partners) << c.kind;
        EXPECT_EQ(frm.ComboBox1->currentIndex(), 0);
        ASSERT_TRUE(SelectComboId(frm.ComboBox1, 907));
        msgs.Clear();
        ASSERT_TRUE(ClickSeen(frm.Button1));
        ASSERT_TRUE(msgs.Texts().isEmpty()) << msgs.Last().toStdString();
        // The one counted order plus the totals row. The totals row is the second row, with
        // amount, actual and due in columns 4 to 6.
        ASSERT_EQ(frm.Model()->rowCount(), 2) << c.kind;
        QStringList shown;
        for (int col = 0; col < frm.Model()->columnCount(); ++col)
            if (!frm.DBGrid1->isColumnHidden(col))
                shown << frm.Model()->headerData(col, Qt::Horizontal).toString();
        EXPECT_EQ(shown, c.captions) << c.kind;
        EXPECT_TRUE(IsSumRow(frm.Model(), 1));
        EXPECT_EQ(frm.Model()->index(1, 0).data().toString(), QStringLiteral("合计"));
        EXPECT_DOUBLE_EQ(frm.Model()->index(1, 4).data().toDouble(), c.amount) << c.kind;
        EXPECT_DOUBLE_EQ(frm.Model()->index(1, 5).data().toDouble(), c.actual) << c.kind;
        EXPECT_DOUBLE_EQ(frm.Model()->index(1, 6).data().toDouble(), c.due) << c.kind;
    }
    // A partner without counted orders: the totals row alone, with zeros.
    frm.Prepare(0);
    // Client 908 has no orders, so the model holds only the totals row, with an amount of 0.
    ASSERT_TRUE(SelectComboId(frm.ComboBox1, 908));
    msgs.Clear();
    ASSERT_TRUE(ClickSeen(frm.Button1));
    ASSERT_TRUE(msgs.Texts().isEmpty()) << msgs.Last().toStdString();
    ASSERT_EQ(frm.Model()->rowCount(), 1);
    EXPECT_DOUBLE_EQ(frm.Model()->index(0, 4).data().toDouble(), 0);
    // No partner chosen: an empty grid and no message.
    frm.ComboBox1->setCurrentIndex(-1);
    msgs.Clear();
    EXPECT_TRUE(ClickSeen(frm.Button1));
    EXPECT_EQ(frm.Model()->rowCount(), 0);
    EXPECT_TRUE(msgs.Texts().isEmpty());
}

TEST_F(PeriodStatementFrmTest, AccountHistorySlotsOpenTheirKind)
{
    RegisterFinanceForms();
    FormRegistry::CreateAllForms();
    TFrmContainer container;
    QStringList shown;
    ModalScript dialogs;
    for (int i = 0; i < 6; ++i)
        dialogs.Then([&](QDialog* d) {
            shown << d->windowTitle();
            return int(QDialog::Rejected);
        });
    // Six slots open the account history window. The expected titles show which kind each slot
    // opens, in order.
    for (int slot : {15, 24, 48, 49, 57, 68})
        OpenSlotSeen(&container, slot / ModuleSlots::kSlotsPerModule, slot % ModuleSlots::kSlotsPerModule);
    const QString client = QStringLiteral("客户信息帐务往来"), supplier = QStringLiteral("供应商帐务往来");
    EXPECT_EQ(shown, (QStringList{client, supplier, supplier, client, client, supplier}));
}

} // namespace
