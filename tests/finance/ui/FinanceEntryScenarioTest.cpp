// Other income, an expense and a salary as a new user would enter them: everything through
// the main window's menu and real clicks on the windows' buttons, then the income and
// expense statements and the year's totals show them.
#include "core/BaseDao.h"
#include "core/ui/MainFrm.h"
#include "core/ui/kit/ComboFill.h"
#include "core/ui/kit/FormRegistry.h"
#include "core/ui/kit/MyButton1.h"
#include "finance/FinanceDao.h"
#include "finance/OtherIncomeBooking.h"
#include "finance/SalaryPay.h"
#include "finance/ui/ExpensesEditFrm.h"
#include "finance/ui/OtherIncomeEditFrm.h"
#include "finance/ui/PeriodStatementFrm.h"
#include "partners/ui/EmployeeEditFrm.h"
#include "partners/ui/EmployeeInfoEditFrm.h"
#include "support/ProgramTest.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <algorithm>

namespace {

class FinanceEntryScenarioTest : public StartedProgramTest {
protected:
    template <class T> static T* As(QDialog* d)
    {
        auto* w = qobject_cast<T*>(d);
        EXPECT_NE(w, nullptr) << T::staticMetaObject.className();
        return w;
    }
    // A real click on the picture that stands for a push button of a shown window.
    static void Click(FrmBase* frm, QPushButton* button)
    {
        TMyButton1* picture = frm->PictureOf(button);
        ASSERT_NE(picture, nullptr);
        QTest::mouseClick(picture->ClickArea(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    }
    // This month's paid-out and received amounts of the year totals statement.
    static std::pair<double, double> MonthTotals()
    {
        const QDate today = QDate::currentDate();
        const SqlFragment f = FinanceDao().GetYearSummarySql(today.year(), -1);
        QSqlQuery q = BaseDao().SelectNew(f.sql, f.params);
        for (int m = 1; q.next(); ++m)
            if (m == today.month())
                return {q.value(QStringLiteral("Pay")).toDouble(), q.value(QStringLiteral("Income")).toDouble()};
        return {0, 0};
    }
    // The data rows of a shown period statement: (counterpart or type text, amount).
    static QList<std::pair<QStringList, double>> StatementRows(TPeriodStatementFrm* frm)
    {
        QList<std::pair<QStringList, double>> rows;
        const int amount = PeriodStatementLayout(frm->Kind(), 0).amountColumn;
        for (int r = 0; r < frm->Model()->rowCount(); ++r) {
            QStringList texts;
            for (int c = 0; c < frm->Model()->columnCount(); ++c)
                texts << frm->Model()->index(r, c).data().toString();
            rows << std::pair{texts, frm->Model()->index(r, amount).data().toDouble()};
        }
        return rows;
    }
    static bool HasRow(const QList<std::pair<QStringList, double>>& rows, const QString& text, double amount)
    {
        for (const auto& [texts, value] : rows)
            if (qAbs(value - amount) < 0.005 && (text.isEmpty() || texts.contains(text)))
                return true;
        return false;
    }
};

TEST_F(FinanceEntryScenarioTest, IncomeExpenseAndSalaryEnteredAppearInTheStatementsAndYearTotals)
{
    ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin")));
    TMainFrm* main = Main();
    ASSERT_NE(main, nullptr);
    const auto [payBefore, incomeBefore] = MonthTotals();
    ModalScript dialogs;

    // 1. "客服信息维护": a member of staff with a base salary of 3000.
    dialogs.Then([](QDialog* d) {
        auto* frm = As<TEmployeeEditFrm>(d);
        if (!frm)
            return 0;
        frm->FormShow();
        frm->Image3Click();
        return 1;
    });
    dialogs.Then([](QDialog* d) {
        auto* f = As<TEmployeeInfoEditFrm>(d);
        if (!f)
            return 0;
        f->Edits[0]->setText(QStringLiteral("小李"));
        f->Edits[6]->setText(QStringLiteral("3000"));
        f->Button1Click();
        return f->result();
    });
    main->MenuItemClick(7, 0);
    ASSERT_TRUE(msgs.Texts().isEmpty()) << msgs.Last().toStdString();

    // 2. "其他收入录入": 500 of rent.
    dialogs.Then([&](QDialog* d) {
        auto* f = As<TOtherIncomeEditFrm>(d);
        if (!f)
            return 0;
        f->show(); // as the modal run would
        f->ComboBox1->setCurrentIndex(0);
        f->Edit1->setText(QStringLiteral("500"));
        f->Memo1->setPlainText(QStringLiteral("仓库转租"));
        Click(f, f->Button1);
        f->close();
        return 0;
    });
    main->MenuItemClick(4, 1);
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("保存成功!")});
    msgs.Clear();

    // 3. "其他支出录入": an expense of 120.5 on its tab, then 小李's pay without commission.
    double pay = 0;
    dialogs.Then([&](QDialog* d) {
        auto* f = As<TExpensesEditFrm>(d);
        if (!f)
            return 0;
        f->show();
        f->PageControl1->setCurrentIndex(1);
        f->Edit1->setText(QStringLiteral("120.5"));
        Click(f, f->Button2);
        f->PageControl1->setCurrentIndex(0);
        const int staff = f->ComboBox8->findText(QStringLiteral("小李"));
        EXPECT_GE(staff, 0);
        f->ComboBox8->setCurrentIndex(staff);
        f->ComboBox8Change();
        EXPECT_TRUE(SelectComboId(f->ComboBox2, SalaryAddMode::None));
        f->ComboBox2Change();
        EXPECT_EQ(f->Edit3->text(), QStringLiteral("3000"));
        EXPECT_EQ(f->Edit2->text(), QStringLiteral("0")); // no login, no sales
        EXPECT_EQ(f->Edit16->text(), QStringLiteral("未设置"));
        EXPECT_EQ(f->Edit10->text(), QStringLiteral("3000"));
        pay = ParseAmount(f->Edit10->text()).value_or(0);
        Click(f, f->Button1);
        f->close();
        return 0;
    });
    main->MenuItemClick(4, 0);
    EXPECT_EQ(msgs.Texts(), (QStringList{QStringLiteral("保存成功!"), QStringLiteral("保存成功!")}));
    EXPECT_GT(pay, 0);
    msgs.Clear();

    // 4. "帐务收入查询" and "帐务支出查询" open on today and show the entries.
    QList<std::pair<QStringList, double>> income, expenses;
    for (auto* rows : {&income, &expenses})
        dialogs.Then([rows](QDialog* d) {
            auto* f = As<TPeriodStatementFrm>(d);
            if (!f)
                return 0;
            f->show(); // the showing runs the query
            *rows = StatementRows(f);
            f->close();
            return 0;
        });
    main->MenuItemClick(4, 6);
    main->MenuItemClick(4, 7);
    EXPECT_TRUE(HasRow(income, QString(), 500));
    EXPECT_TRUE(HasRow(expenses, QString(), 120.5));
    EXPECT_TRUE(HasRow(expenses, QStringLiteral("小李"), pay)); // the salary names the member, amount positive
    EXPECT_TRUE(msgs.Texts().isEmpty()) << msgs.Last().toStdString();

    // 5. The year's totals: this month paid out and received.
    const auto [payAfter, incomeAfter] = MonthTotals();
    EXPECT_NEAR(payAfter - payBefore, 120.5 + pay, 0.005);
    EXPECT_NEAR(incomeAfter - incomeBefore, 500, 0.005);
    // "收支总表", when the totals window is part of the build: this month's row holds both.
    if (FormRegistry::Find(QStringLiteral("TSumIncomeExpenseQryFrm"))) {
        QList<double> monthRow;
        dialogs.Then([&](QDialog* d) {
            d->show();
            if (auto* grid = d->findChild<QTableView*>(QStringLiteral("DBGrid1"))) {
                const QAbstractItemModel* m = grid->model();
                const QString month = QStringLiteral("%1月").arg(QDate::currentDate().month());
                for (int r = 0; r < m->rowCount(); ++r)
                    if (m->index(r, 0).data().toString().trimmed() == month)
                        for (int c = 1; c < m->columnCount(); ++c)
                            monthRow << m->index(r, c).data().toDouble();
            }
            d->close();
            return 0;
        });
        main->MenuItemClick(4, 8);
        for (double expected : {incomeAfter, payAfter})
            EXPECT_TRUE(std::any_of(monthRow.begin(), monthRow.end(),
                                    [&](double v) { return qAbs(v - expected) < 0.005; }))
                << expected;
    }
}

} // namespace
