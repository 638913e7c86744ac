/*
 * Monthly income and expense table built on StatTblFrm, adding a shop combo to the choice row
 * before FinishPanel. ResetChoices refills the shops at each showing. FirstYear takes the earliest
 * year found across three tables, and ListSql builds the summary statement from the chosen year
 * and the shop's id.
 */
#include "finance/ui/SumIncomeExpenseQryFrm.h"

#include "core/CommonInfo.h"
#include "core/DbError.h"
#include "core/ui/kit/ComboFill.h"
#include "core/ui/kit/YearList.h"
#include "finance/FinanceDao.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSqlQueryModel>

TSumIncomeExpenseQryFrm::TSumIncomeExpenseQryFrm(QWidget* parent)
    : StatTblFrm(QStringLiteral("SumIncomeExpenseQryFrm"), QStringLiteral("收入支出总查询"), QStringLiteral("年份："),
                 parent)
{
    resize(520, 500);
    ChoiceRow()->addSpacing(12);
    ChoiceRow()->addWidget(new QLabel(QStringLiteral("统计店铺："), Panel1));
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setMinimumWidth(120);
    ChoiceRow()->addWidget(ComboBox2);
    FinishPanel();
}

void TSumIncomeExpenseQryFrm::ResetChoices()
{
    // Cleared first, so repeated showings do not append the shops a second time.
    ComboBox2->clear();
    ComboBox2->addItem(QStringLiteral("所有的"));
    AddItemsToComboBox(ComboBox2, GetCommonInfo()->GetInfoList<ShopInfo>());
    // Back to "所有的" at each showing.
    ComboBox2->setCurrentIndex(0);
}

int TSumIncomeExpenseQryFrm::FirstYear() const
{
    int first = 0;
    for (const auto& [table, column] : {std::pair{"SellOrders", "OrderDate"}, {"BuyOrders", "OrderDate"},
                                        {"OtherIncome", "IncomeDate"}}) {
        const int y = FirstDataYear(QString::fromLatin1(table), QString::fromLatin1(column));
        // Worked: first years of 2019, 0 and 2017 give 2017; a table without data (0) is skipped,
        // and if all three are 0 the result is 0.
        if (y > 0 && (first == 0 || y < first))
            first = y;
    }
    return first;
}

void TSumIncomeExpenseQryFrm::Button1Click()
{
    // When the run fails, the model is cleared so the grid shows nothing rather than the previous
    // result.
    if (!RefreshList())
        Model()->clear();
}

SqlFragment TSumIncomeExpenseQryFrm::ListSql() const
{
    const int year = SelectedYear(ComboBox1);
    // Only a year at or above zero is passed to the statement.
    if (year < 0)
        throw DbError(QStringLiteral("请选择年份"));
    return FinanceDao().GetYearSummarySql(year, int(GetComboId(ComboBox2)));
}

QList<ListColumn> TSumIncomeExpenseQryFrm::Columns() const
{
    return {{QStringLiteral("Mon"), QStringLiteral("月份"), 50},
            {QStringLiteral("Pay"), QStringLiteral("总支出"), 100, 2},
            {QStringLiteral("Income"), QStringLiteral("总收入"), 100, 2},
            {QStringLiteral("ShouldPay"), QStringLiteral("总应付"), 100, 2},
            {QStringLiteral("ShouldIncome"), QStringLiteral("总应收"), 100, 2}};
}
