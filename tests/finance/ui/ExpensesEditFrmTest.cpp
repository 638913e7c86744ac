// The expense and salary entry window on a small fixture of this month: the pay is worked
// out from the staff member's own sales and attendance; a saved salary and a saved
// expense reach the expense statement; bad entries are refused and write nothing.
#include "core/CommonInfo.h"
#include "core/ModuleSlots.h"
#include "core/SysDao.h"
#include "core/Utils.h"
#include "core/ui/FrmContainer.h"
#include "core/ui/SlotOpeners.h"
#include "core/ui/kit/ComboFill.h"
#include "core/ui/kit/FormRegistry.h"
#include "core/ui/kit/YearList.h"
#include "finance/FinanceDao.h"
#include "finance/OtherIncomeBooking.h"
#include "finance/SalaryPay.h"
#include "finance/ui/ExpensesEditFrm.h"
#include "finance/ui/FinanceForms.h"
#include "finance/ui/OtherIncomeEditFrm.h"
#include "partners/ui/StaffCombos.h"
#include "support/SeenInput.h"
#include "support/ShownState.h"
#include "support/ShownWindow.h"
#include "support/WindowTest.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QMap>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <functional>

namespace {

constexpr int kWithLogin = 901;    // 员工甲, base 3000, login 51: 7 items, 1200 sold, 20 days attended
constexpr int kWithoutLogin = 902; // 员工乙, base 2500, no login
constexpr int kHalfItems = 903;    // 员工丙, base 1000, login 53: 2.5 items sold

class ExpensesEditFrmTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        GetCommonInfo()->LoadCommonLists();
        SetLogin(true);
        const QDate today = QDate::currentDate();
        year = today.year();
        month = today.month();
        for (const auto& [id, name, salary] :
             {std::tuple{kWithLogin, "员工甲", 3000}, {kWithoutLogin, "员工乙", 2500}, {kHalfItems, "员工丙", 1000}})
            Exec(QStringLiteral("INSERT INTO EmployeeInfo (Id, EmployeeName, Salary) VALUES (?, ?, ?)"),
                 {id, QString::fromUtf8(name), salary});
        for (const auto& [user, staff] : {std::pair{51, kWithLogin}, {53, kHalfItems}})
            Exec(QStringLiteral("INSERT INTO SysUser (Id, UserName, AuthGroupId, UserIdInGroup) VALUES (?, ?, 2, ?)"),
                 {user, QStringLiteral("客服%1").arg(user), staff});
        // This month's counted sales: 7 items and 1200 for user 51, 2.5 items for user 53,
        // and sales and attendance kept under user -1, which no staff member may be given.
        Sale(QStringLiteral("XS901"), 51, {3, 4}, 1000, 200);
        Sale(QStringLiteral("XS903"), 53, {2.5}, 50, 0);
        Sale(QStringLiteral("XS999"), -1, {9}, 900, 0);
        for (int day = 1; day <= 20; ++day) {
            const int state = day <= 2 ? 28 : day == 3 ? 29 : 34; // two late, one early
            for (int user : {51, -1})
                Exec(QStringLiteral("INSERT INTO EmployeeWork (UserId, WorkDate, WorkTime, OffWorkTime, WorkState) "
                                    "VALUES (?, ?, '09:00:00', '18:00:00', ?)"),
                     {user, QDate(year, month, day).toString(QStringLiteral("yyyy-MM-dd 00:00:00")), state});
        }
        SysDao sys;
        sys.SaveWorkDays(year, month, 22);
        EmployeeSettingInfo setting;
        setting.SalaryAddType = SalaryAddMode::ByItem;
        setting.SalaryAddRate = 5;
        setting.SalaryAddAmount = 2;
        sys.SaveSalarySetting(setting);
    }
    void TearDown() override
    {
        SlotOpeners::Clear();
        WindowTest::TearDown();
    }

    static void SetLogin(bool workDayRight)
    {
        LoginInfo admin = AdminLogin();
        admin.Rights[30] = workDayRight;
        SetLoggedIn(admin);
    }
    void Sale(const QString& no, int user, const QList<double>& items, double received, double due)
    {
        const QString date = QDate(year, month, 5).toString(QStringLiteral("yyyy-MM-dd 10:00:00"));
        Exec(QStringLiteral("INSERT INTO SellOrders (OrderId, OrderDate, ClientId, State, SellState, ActuallyIncome, "
                            "ShouldIncome, AllIncome, OtherPay, ShopId, ChargeId, NickName, UserName) "
                            "VALUES (?, ?, -1, 98, 90, ?, ?, ?, 0, -1, ?, 'n', 'n')"),
             {no, date, received, due, received + due, user});
        for (int i = 0; i < items.size(); ++i)
            Exec(QStringLiteral("INSERT INTO SellOrderItem (Idd, OrderId, PdtCode, PdtStyleString, ItemPrice, ItemCount, "
                                "ItemCost, ItemProfit) VALUES (?, ?, 'B000', '1:1', 10, ?, 5, 5)"),
                 {i + 1, no, items.at(i)});
    }
    static void ChooseStaff(TExpensesEditFrm& frm, int staff)
    {
        ASSERT_TRUE(SelectComboId(frm.ComboBox8, staff));
        frm.ComboBox8Change();
    }
    static void ChooseMode(TExpensesEditFrm& frm, int mode)
    {
        ASSERT_TRUE(SelectComboId(frm.ComboBox2, mode));
        frm.ComboBox2Change();
    }
    // The pay month one month ahead (no working days set there, no sales); the year list
    // reaches next year.
    static void ChooseNextMonth(TExpensesEditFrm& frm)
    {
        const QDate ahead = QDate::currentDate().addMonths(1);
        ASSERT_TRUE(StaffCombos::SelectData(frm.ComboBox4, ahead.year()));
        frm.ComboBox4Change();
        ASSERT_TRUE(StaffCombos::SelectData(frm.ComboBox7, ahead.month()));
        frm.ComboBox7Change();
    }
    int Rows() { return Count(QStringLiteral("SELECT COUNT(*) FROM OtherIncome")); }
    // The mode-0 expense statement of today: (counterpart, amount) of each data row.
    QList<std::pair<QString, double>> TodaysExpenses()
    {
        const QDate today = QDate::currentDate();
        const SqlFragment f = FinanceDao().GetExpenseSql(today, today, 0, -1);
        QSqlQuery q = BaseDao().SelectNew(f.sql, f.params);
        QList<std::pair<QString, double>> rows;
        while (q.next())
            if (q.value(QStringLiteral("IsSum")).toString() != QLatin1String("1"))
                rows << std::pair{q.value(QStringLiteral("Counterpart")).toString(), q.value(QStringLiteral("SUMA")).toDouble()};
        return rows;
    }

    int year = 0, month = 0;
};

TEST_F(ExpensesEditFrmTest, PayIsWorkedOutFromTheMembersSalesAndAttendanceByCommissionMode)
{
    TExpensesEditFrm frm;
    frm.FormShow();
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("其他非营业支出数据录入"));
    EXPECT_EQ(frm.PageControl1->currentIndex(), 0);
    EXPECT_EQ(SelectedYear(frm.ComboBox4), year);
    EXPECT_EQ(StaffCombos::SelectedMonth(frm.ComboBox7), month);
    EXPECT_EQ(GetComboId(frm.ComboBox2), SalaryAddMode::ByItem); // the stored setting
    EXPECT_EQ(frm.Edit5->text(), QStringLiteral("2"));
    EXPECT_EQ(frm.Edit4->text(), QStringLiteral("5"));
    EXPECT_GE(GetComboId(frm.ComboBox9), 0); // the logged-in user handles it
    ChooseStaff(frm, kWithLogin);
    EXPECT_EQ(frm.Figures().StaffUserId, 51);
    const QStringList shown = {frm.Edit3->text(), frm.Edit2->text(), frm.Edit6->text(), frm.Edit16->text(),
                               frm.Edit11->text(), frm.Edit12->text(), frm.Edit13->text()};
    EXPECT_EQ(shown, (QStringList{"3000", "7", "1200", "22", "20", "2", "1"}));
    for (QLineEdit* e : {frm.Edit2, frm.Edit3, frm.Edit6, frm.Edit11, frm.Edit12, frm.Edit13, frm.Edit16})
        EXPECT_TRUE(e->isReadOnly()) << e->objectName().toStdString();

    // 22 working days, 20 attended, base 3000: 272.73 off, whatever the mode.
    const struct {
        int mode;
        const char *commission, *total;
        bool perItemOpen, percentOpen;
    } cases[] = {
        {SalaryAddMode::ByItem, "14", "2741.27", true, false},   // 2 x 7
        {SalaryAddMode::ByAmount, "60", "2787.27", false, true}, // 5 % of 1200
        {SalaryAddMode::None, "0", "2727.27", false, false},
    };
    for (const auto& c : cases) {
        ChooseMode(frm, c.mode);
        EXPECT_EQ(frm.Edit7->text(), QString::fromUtf8(c.commission)) << c.mode;
        EXPECT_EQ(frm.Edit15->text(), QStringLiteral("272.73")) << c.mode;
        EXPECT_EQ(frm.Edit10->text(), QString::fromUtf8(c.total)) << c.mode;
        EXPECT_EQ(frm.Edit5->isEnabled(), c.perItemOpen) << c.mode;
        EXPECT_EQ(frm.Edit4->isEnabled(), c.percentOpen) << c.mode;
    }

    // Bonus, tax and late/early deduction typed in: the quick total takes them, a hand-set
    // commission too.
    frm.Edit7->setText(QStringLiteral("100"));
    frm.Edit8->setText(QStringLiteral("200.5"));
    frm.Edit9->setText(QStringLiteral("50"));
    frm.Edit14->setText(QStringLiteral("-")); // half typed: counts as 0 until finished
    frm.QuickTotal();
    EXPECT_EQ(frm.Edit10->text(), QStringLiteral("2977.77")); // 100 + 3000 + 200.5 - 50 - 272.73
    frm.Edit14->setText(QStringLiteral("30"));
    frm.QuickTotal();
    EXPECT_EQ(frm.Edit10->text(), QStringLiteral("2947.77"));
}

TEST_F(ExpensesEditFrmTest, EachMemberShowsOwnFiguresAndOneWithoutLoginHasNone)
{
    TExpensesEditFrm frm;
    frm.FormShow();
    // Without a login: no sales and no attendance, although rows of user -1 exist.
    ChooseStaff(frm, kWithoutLogin);
    EXPECT_EQ(frm.Figures().StaffUserId, -1);
    EXPECT_EQ((QStringList{frm.Edit3->text(), frm.Edit2->text(), frm.Edit6->text(), frm.Edit11->text(),
                           frm.Edit12->text(), frm.Edit13->text()}),
              (QStringList{"2500", "0", "0", "0", "0", "0"}));
    EXPECT_EQ(frm.Edit7->text(), QStringLiteral("0"));        // 2 per item x 0 items
    EXPECT_EQ(frm.Edit15->text(), QStringLiteral("2500.00")); // no day attended of 22
    EXPECT_EQ(frm.Edit10->text(), QStringLiteral("0"));

    // Items sold in halves earn their share: 2.5 items at 1.5.
    ChooseStaff(frm, kHalfItems);
    EXPECT_EQ(frm.Edit2->text(), QStringLiteral("2.5"));
    frm.Edit5->setText(QStringLiteral("1.5"));
    frm.PayCompute();
    EXPECT_EQ(frm.Edit7->text(), QStringLiteral("3.75"));

    // Back to the first member, then a month without working days and without sales.
    ChooseStaff(frm, kWithLogin);
    EXPECT_EQ(frm.Edit2->text(), QStringLiteral("7"));
    EXPECT_EQ(frm.Edit11->text(), QStringLiteral("20"));
    ChooseNextMonth(frm);
    EXPECT_EQ(frm.Edit16->text(), QStringLiteral("未设置"));
    EXPECT_EQ(frm.Edit15->text(), QStringLiteral("0"));
    EXPECT_EQ(frm.Edit2->text(), QStringLiteral("0"));
    EXPECT_EQ(frm.Edit11->text(), QStringLiteral("0"));
    EXPECT_EQ(frm.Edit10->text(), QStringLiteral("3000"));
}

TEST_F(ExpensesEditFrmTest, SavedSalaryAndExpenseAppearInTheExpenseStatement)
{
    TExpensesEditFrm frm;
    frm.FormShow();
    // A total of 2500: the member without a login, in a month without working days.
    ChooseStaff(frm, kWithoutLogin);
    ChooseNextMonth(frm);
    ChooseMode(frm, SalaryAddMode::None);
    ASSERT_EQ(frm.Edit10->text(), QStringLiteral("2500"));
    frm.Memo2->setPlainText(QStringLiteral("十一月工资"));
    msgs.Clear();
    ASSERT_TRUE(frm.Button1Click());
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("保存成功!")});
    QSqlQuery q = BaseDao().SelectNew(
        QStringLiteral("SELECT IncomeType, IncomeAmount, EmployeeId, OperatorId, Rem, IncomeDate FROM OtherIncome"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 10);
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), -2500);
    EXPECT_EQ(q.value(2).toInt(), kWithoutLogin);
    EXPECT_EQ(q.value(3).toInt(), GetComboId(frm.ComboBox9));
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("十一月工资"));
    EXPECT_TRUE(q.value(5).toString().startsWith(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
    EXPECT_FALSE(q.next());

    // The other expense, saved through the toolbar's "确定" on its tab.
    frm.PageControl1->setCurrentIndex(1);
    ASSERT_GE(frm.ComboBox3->count(), 1);
    EXPECT_EQ(frm.ComboBox3->currentIndex(), 0);
    for (int i = 0; i < frm.ComboBox3->count(); ++i) // salaries are paid on the first tab only
        EXPECT_NE(frm.ComboBox3->itemData(i).toLongLong(), 10);
    frm.ComboBox3Change();
    EXPECT_EQ(frm.Label4->text(), QStringLiteral("支付对象 无"));
    frm.Edit1->setText(QStringLiteral(" 40.25 "));
    frm.Memo1->setPlainText(QStringLiteral("快递费"));
    msgs.Clear();
    ASSERT_TRUE(frm.Image3Click());
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("保存成功!")});
    EXPECT_EQ(Rows(), 2);
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT IncomeAmount FROM OtherIncome WHERE IncomeType <> 10")).toDouble(),
                     -40.25);

    // Both in today's expense statement as positive amounts, the salary with the name.
    const auto rows = TodaysExpenses();
    EXPECT_TRUE(rows.contains(std::pair{QStringLiteral("员工乙"), 2500.0}));
    bool expense = false;
    for (const auto& r : rows)
        expense = expense || qAbs(r.second - 40.25) < 0.005;
    EXPECT_TRUE(expense);

    // The values stay: the same pay can be booked again.
    frm.PageControl1->setCurrentIndex(0);
    ASSERT_TRUE(frm.Image3Click());
    EXPECT_EQ(Rows(), 3);
}

TEST_F(ExpensesEditFrmTest, BadEntriesAreRefusedWithTheirMessageAndWriteNothing)
{
    using Setup = std::function<void(TExpensesEditFrm&)>;
    const struct {
        int tab;
        const char* what;
        Setup setup;
        QString message;
    } cases[] = {
        {0, "no total", [](auto& f) { f.Edit10->clear(); }, QStringLiteral("工资支付金额为空！")},
        {0, "blank total", [](auto& f) { f.Edit10->setText(QStringLiteral("  ")); }, QStringLiteral("工资支付金额为空！")},
        {0, "no staff", [](auto& f) { f.ComboBox8->setCurrentIndex(-1); }, QStringLiteral("请选择薪酬支付对象！")},
        {0, "lone minus", [](auto& f) { f.Edit10->setText(QStringLiteral("-")); },
         QStringLiteral("工资支付金额格式有误,请输入数字!")},
        {0, "text", [](auto& f) { f.Edit10->setText(QStringLiteral("12abc")); },
         QStringLiteral("工资支付金额格式有误,请输入数字!")},
        {0, "half-typed bonus", [](auto& f) { f.Edit8->setText(QStringLiteral("-")); },
         QStringLiteral("本月奖金格式有误,请输入数字!")},
        {0, "half-typed rate of the mode", [](auto& f) { f.Edit5->setText(QStringLiteral(".")); },
         QStringLiteral("按件提成金额格式有误,请输入数字!")},
        {0, "nothing to pay", [](auto& f) { f.Edit10->setText(QStringLiteral("0")); },
         QStringLiteral("工资支付金额必须大于0!")},
        {0, "negative pay", [](auto& f) { f.Edit10->setText(QStringLiteral("-5")); },
         QStringLiteral("工资支付金额必须大于0!")},
        {0, "no handler", [](auto& f) { f.ComboBox9->setCurrentIndex(-1); }, QStringLiteral("请选择经手人")},
        {1, "no type", [](auto& f) { f.ComboBox3->setCurrentIndex(-1); }, QStringLiteral("请选择支出类型")},
        {1, "no amount", [](auto& f) { f.Edit1->clear(); }, QStringLiteral("您还未输入支出金额")},
        {1, "blank amount", [](auto& f) { f.Edit1->setText(QStringLiteral("   ")); }, QStringLiteral("您还未输入支出金额")},
        {1, "lone minus", [](auto& f) { f.Edit1->setText(QStringLiteral("-")); },
         QStringLiteral("支出金额格式有误,请输入数字!")},
        {1, "lone point", [](auto& f) { f.Edit1->setText(QStringLiteral(".")); },
         QStringLiteral("支出金额格式有误,请输入数字!")},
        {1, "text", [](auto& f) { f.Edit1->setText(QStringLiteral("12abc")); },
         QStringLiteral("支出金额格式有误,请输入数字!")},
        {1, "overflow", [](auto& f) { f.Edit1->setText(QStringLiteral("1e999")); },
         QStringLiteral("支出金额格式有误,请输入数字!")},
        {1, "no handler", [](auto& f) { f.ComboBox1->setCurrentIndex(-1); }, QStringLiteral("请选择经手人")},
    };
    for (const auto& c : cases) {
        TExpensesEditFrm frm;
        frm.FormShow();
        ChooseStaff(frm, kWithLogin); // a valid pay of 2741.27
        frm.Edit1->setText(QStringLiteral("10"));
        c.setup(frm);
        frm.PageControl1->setCurrentIndex(c.tab);
        msgs.Clear();
        EXPECT_FALSE(frm.Image3Click()) << c.what;
        EXPECT_EQ(msgs.Texts(), QStringList{c.message}) << c.what;
        EXPECT_EQ(Rows(), 0) << c.what;
    }
}

TEST_F(ExpensesEditFrmTest, FailedWriteShowsTheFailureAndNoSuccessText)
{
    TExpensesEditFrm frm;
    frm.FormShow();
    ChooseStaff(frm, kWithLogin);
    frm.Edit1->setText(QStringLiteral("10"));
    FailWrites(QStringLiteral("OtherIncome"));
    for (const auto& [click, failText] :
         {std::pair<std::function<bool()>, QString>{[&] { return frm.Button1Click(); }, QStringLiteral("保存工资支付失败: ")},
          {[&] { return frm.Button2Click(); }, QStringLiteral("保存支出失败: ")}}) {
        msgs.Clear();
        EXPECT_FALSE(click());
        ASSERT_EQ(msgs.Texts().size(), 1);
        EXPECT_TRUE(msgs.Last().startsWith(failText)) << msgs.Last().toStdString();
        EXPECT_FALSE(msgs.Texts().contains(QStringLiteral("保存成功!")));
    }
    // The entries stay for another try.
    EXPECT_EQ(frm.Edit10->text(), QStringLiteral("2741.27"));
    EXPECT_EQ(frm.Edit1->text(), QStringLiteral("10"));
}

TEST_F(ExpensesEditFrmTest, WorkDayButtonNeedsTheRightAndRefreshesAfterTheSettings)
{
    TExpensesEditFrm frm;
    frm.FormShow();
    ChooseStaff(frm, kWithLogin);
    ModalScript dialogs;
    SetLogin(false);
    msgs.Clear();
    frm.Button3Click();
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("您所在的用户组没有权限使用此功能模块!")});
    EXPECT_TRUE(dialogs.Shown().isEmpty());

    SetLogin(true);
    dialogs.Then([&](QDialog* d) {
        EXPECT_EQ(d->objectName(), QStringLiteral("WorktimeSettingFrm"));
        SysDao().SaveWorkDays(year, month, 25); // as the settings window would
        return int(QDialog::Accepted);
    });
    msgs.Clear();
    frm.Button3Click();
    EXPECT_EQ(dialogs.Shown().size(), 1);
    EXPECT_EQ(frm.Edit16->text(), QStringLiteral("25"));
    EXPECT_EQ(frm.Edit15->text(), QStringLiteral("600.00")); // 3000 x 5 / 25
    EXPECT_TRUE(msgs.Texts().isEmpty());
}

// Shown again, the window starts on the first member of staff with today's dates, the
// logged-in handlers and the stored commission setting, as a window made afresh does; the
// pay month, the amounts typed (bonus, tax, the expense), the expense type and the remarks
// stay as the user left them, and the pay is worked out for that member in the month kept
// with the amounts kept. Saving right away books what is shown.
// Enter answers the tab shown, as its own 确定 does: on 其他非营业支出 it stores the expense
// (it gave the hidden pay tab's "请选择薪酬支付对象！" and stored nothing), on 工资支付 the
// pay; at every showing, and after the user went from one tab to the other.
TEST_F(ExpensesEditFrmTest, EnterSavesWhatTheTabShownHolds)
{
    TExpensesEditFrm frm;
    const QString pay = QStringLiteral("SELECT COUNT(*) FROM OtherIncome WHERE IncomeType = 10");
    for (int showing = 1; showing <= 2; ++showing) {
        SCOPED_TRACE(testing::Message() << "showing " << showing);
        // Typed into the field as the user does; the test platform gives a window the
        // keyboard at its first showing only, so the second time the keys go to the field.
        auto enterIn = [&](QLineEdit* field, int tab, const QString& text) {
            if (showing == 1) {
                PickTabSeen(frm.PageControl1, tab);
                TypeSeen(field, text);
                ASSERT_EQ(QApplication::focusWidget(), field);
            } else {
                QTabBar* bar = frm.PageControl1->tabBar();
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
                ASSERT_EQ(frm.PageControl1->currentIndex(), tab);
                field->selectAll();
                QTest::keyClicks(field, text);
            }
            msgs.Clear();
            QTest::keyClick(field, Qt::Key_Return);
        };
        ShowWindow(&frm);
        const int before = Rows();
        enterIn(frm.Edit1, 1, QStringLiteral("25.5"));
        EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("保存成功!")});
        EXPECT_EQ(Rows(), before + 1);
        EXPECT_DOUBLE_EQ(
            Value(QStringLiteral("SELECT IncomeAmount FROM OtherIncome ORDER BY Id DESC LIMIT 1")).toDouble(), -25.5);
        EXPECT_EQ(Count(pay), 0) << "no pay was stored";

        // Back on the pay tab Enter pays the member of staff shown.
        enterIn(frm.Edit8, 0, QStringLiteral("100"));
        EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("保存成功!")});
        EXPECT_EQ(Count(pay), 1);
        Exec(QStringLiteral("DELETE FROM OtherIncome WHERE IncomeType = 10"));
        frm.hide();
    }
}

TEST_F(ExpensesEditFrmTest, ShownAgainThePayMonthAmountsTypeAndRemarksStay)
{
    TExpensesEditFrm frm;
    ShowWindow(&frm);
    ChooseStaff(frm, kWithoutLogin);
    ChooseNextMonth(frm);
    ChooseMode(frm, SalaryAddMode::None);
    TypeSeen(frm.Edit8, QStringLiteral("500"));
    TypeSeen(frm.Edit9, QStringLiteral("30"));
    TypeSeen(frm.Memo2, QStringLiteral("奖金"));
    PickTabSeen(frm.PageControl1, 1);
    const QString lastType = frm.ComboBox3->itemText(frm.ComboBox3->count() - 1);
    ChooseSeen(frm.ComboBox3, lastType);
    TypeSeen(frm.Edit1, QStringLiteral("40"));
    TypeSeen(frm.Memo1, QStringLiteral("快递费"));
    const QStringList expenseLeft = ShownState(&frm);
    frm.hide();

    ShowWindow(&frm);
    TExpensesEditFrm fresh;
    ShowWindow(&fresh);
    // The pay: the month and amounts kept, and what is worked out from them.
    frm.PageControl1->setCurrentIndex(0);
    fresh.PageControl1->setCurrentIndex(0);
    const QStringList payKept{QStringLiteral("ComboBox4"), QStringLiteral("ComboBox7"), QStringLiteral("Edit8"),
                              QStringLiteral("Edit9"),     QStringLiteral("Memo2"),     QStringLiteral("Edit2"),
                              QStringLiteral("Edit6"),     QStringLiteral("Edit7"),     QStringLiteral("Edit10"),
                              QStringLiteral("Edit11"),    QStringLiteral("Edit12"),    QStringLiteral("Edit13"),
                              QStringLiteral("Edit15"),    QStringLiteral("Edit16")};
    EXPECT_TRUE(SameShown(LinesBesides(ShownState(&fresh), payKept), LinesBesides(ShownState(&frm), payKept)));
    const QDate ahead = QDate::currentDate().addMonths(1);
    EXPECT_EQ(SelectedYear(frm.ComboBox4), ahead.year());
    EXPECT_EQ(StaffCombos::SelectedMonth(frm.ComboBox7), ahead.month());
    EXPECT_NE(GetComboId(frm.ComboBox8), kWithoutLogin) << "the first member of staff, as its Part";
    const QStringList pay{frm.Edit8->text(), frm.Edit9->text(), frm.Memo2->toPlainText(), frm.Edit16->text(),
                          frm.Edit7->text(), frm.Edit15->text()};
    EXPECT_EQ(pay, (QStringList{"500", "30", "奖金", "未设置", "0", "0"}));
    const double total = ParseAmount(frm.Edit3->text()).value_or(0) + 500 - 30;
    EXPECT_EQ(frm.Edit10->text(), FormatNumber(total));
    // The expense: type, amount and remark kept; date and handler as at a first showing.
    frm.PageControl1->setCurrentIndex(1);
    fresh.PageControl1->setCurrentIndex(1);
    const QStringList expenseKept{QStringLiteral("ComboBox3"), QStringLiteral("Label4"), QStringLiteral("Edit1"),
                                  QStringLiteral("Memo1")};
    const QStringList expenseShown = ShownState(&frm);
    EXPECT_TRUE(SameShown(LinesBesides(ShownState(&fresh), expenseKept), LinesBesides(expenseShown, expenseKept)));
    EXPECT_TRUE(SameLines(LinesOf(expenseLeft, expenseKept), LinesOf(expenseShown, expenseKept)));

    msgs.Clear();
    ASSERT_TRUE(PressShown(frm.Button2)); // the expense page is in front
    PickTabSeen(frm.PageControl1, 0);
    ASSERT_TRUE(PressShown(frm.Button1));
    EXPECT_EQ(msgs.Texts(), QStringList({QStringLiteral("保存成功!"), QStringLiteral("保存成功!")}));
    QSqlQuery q = BaseDao().SelectNew(
        QStringLiteral("SELECT IncomeType, IncomeAmount, EmployeeId, Rem FROM OtherIncome ORDER BY Id"), {});
    QStringList rows;
    while (q.next())
        rows << QStringLiteral("%1 %2 %3 %4").arg(q.value(0).toString(), FormatNumber(q.value(1).toDouble()),
                                                 q.value(2).toString(), q.value(3).toString());
    EXPECT_EQ(rows, (QStringList{QStringLiteral("%1 -40 -1 快递费").arg(GetComboId(frm.ComboBox3)),
                                 QStringLiteral("10 %1 %2 奖金").arg(FormatNumber(-total)).arg(GetComboId(frm.ComboBox8))}));
    EXPECT_EQ(frm.ComboBox3->currentText(), lastType);
    frm.hide();
    fresh.hide();
}

TEST_F(ExpensesEditFrmTest, EntrySlotsOpenTheirWindows)
{
    RegisterFinanceForms();
    FormRegistry::CreateAllForms();
    TFrmContainer container;
    QStringList shown;
    ModalScript dialogs;
    for (int i = 0; i < 2; ++i)
        dialogs.Then([&](QDialog* d) {
            shown << QString::fromLatin1(d->metaObject()->className()) + QLatin1Char(' ') + d->windowTitle();
            return int(QDialog::Rejected);
        });
    for (int slot : {45, 44})
        container.ShowFrm(slot / ModuleSlots::kSlotsPerModule, slot % ModuleSlots::kSlotsPerModule);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("TOtherIncomeEditFrm 其他非营业收入数据录入"),
                                  QStringLiteral("TExpensesEditFrm 其他非营业支出数据录入")}));
}

} // namespace

// Two members of staff of one name, 员工丙 (the first listed), each with their own base,
// sales and attendance: the window shown on the one listed second, then shown again,
// starts on the first member as its Part says and shows that member's figures, never the
// other's; the bonus typed stays, and the pay booked names the member shown at the total
// shown. Picked again with the keyboard, the other shows its own figures once more.
TEST_F(ExpensesEditFrmTest, ShownAgainOnAMemberOfTheSameNameThePayIsThatMembers)
{
    Exec(QStringLiteral("INSERT INTO EmployeeInfo (Id, EmployeeName, Salary) VALUES (904, '员工丙', 1800)"));
    Exec(QStringLiteral("INSERT INTO SysUser (Id, UserName, AuthGroupId, UserIdInGroup) VALUES (54, '客服54', 2, 904)"));
    Sale(QStringLiteral("XS904"), 54, {2}, 300, 0);
    GetCommonInfo()->LoadCommonLists();
    const auto figures = [](TExpensesEditFrm& frm) {
        return QStringList{frm.Edit3->text(), frm.Edit2->text(),  frm.Edit6->text(), frm.Edit11->text(),
                           frm.Edit7->text(), frm.Edit15->text(), frm.Edit8->text(), frm.Edit10->text()};
    };
    // 903: 1000 base, 2.5 items at 2 each, 50 sold, no day attended; 904: 1800 base, 2
    // items at 2 each, 300 sold, no day attended. Both with the bonus of 100 typed.
    const QMap<qint64, QStringList> pay{{kHalfItems, {"1000", "2.5", "50", "0", "5", "1000.00", "100", "105"}},
                                        {904, {"1800", "2", "300", "0", "4", "1800.00", "100", "104"}}};
    const auto moveTo = [](TExpensesEditFrm& frm, qint64 id) {
        frm.ComboBox8->setFocus();
        QTest::keyClick(frm.ComboBox8, Qt::Key_Home);
        while (GetComboId(frm.ComboBox8) != id && frm.ComboBox8->currentIndex() < frm.ComboBox8->count() - 1)
            QTest::keyClick(frm.ComboBox8, Qt::Key_Down);
        ASSERT_EQ(GetComboId(frm.ComboBox8), id);
    };

    TExpensesEditFrm frm;
    ShowWindow(&frm);
    const qint64 first = GetComboId(frm.ComboBox8);
    ASSERT_TRUE(first == kHalfItems || first == 904) << first;
    ASSERT_EQ(frm.ComboBox8->itemText(1), QStringLiteral("员工丙"));
    const qint64 other = first == kHalfItems ? 904 : kHalfItems;
    TypeSeen(frm.Edit8, QStringLiteral("100"));
    moveTo(frm, other);
    EXPECT_EQ(figures(frm), pay.value(other));
    frm.hide();

    ShowWindow(&frm);
    EXPECT_EQ(GetComboId(frm.ComboBox8), first);
    EXPECT_EQ(frm.ComboBox8->currentText(), QStringLiteral("员工丙"));
    EXPECT_EQ(figures(frm), pay.value(first));
    msgs.Clear();
    ASSERT_TRUE(PressShown(frm.Button1));
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("保存成功!")});
    EXPECT_EQ(Value(QStringLiteral("SELECT EmployeeId FROM OtherIncome")).toLongLong(), first);
    EXPECT_EQ(FormatNumber(Value(QStringLiteral("SELECT IncomeAmount FROM OtherIncome")).toDouble()),
              QStringLiteral("-") + pay.value(first).last());

    moveTo(frm, other);
    EXPECT_EQ(figures(frm), pay.value(other));
    frm.hide();
}
