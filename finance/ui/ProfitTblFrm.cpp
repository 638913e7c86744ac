/*
 * The yearly profit table. StatTblFrm supplies the year panel, the grid and the refresh. This file
 * supplies the statement for the year chosen in ComboBox1, the month column with five component
 * columns and the profit, and the row of the current month. FormShow runs the base showing first
 * and then fits the grid height to twelve rows.
 */
#include "finance/ui/ProfitTblFrm.h"

#include "core/DbError.h"
#include "core/ui/kit/GridUtils.h"
#include "core/ui/kit/YearList.h"
#include "finance/StatisticsDao.h"

#include <QComboBox>
#include <QDate>

TProfitTblFrm::TProfitTblFrm(QWidget* parent)
    : StatTblFrm(QStringLiteral("ProfitTblFrm"), QStringLiteral("财务利润表"), QStringLiteral("年度："), parent)
{
    FinishPanel();
}

void TProfitTblFrm::FormShow()
{
    StatTblFrm::FormShow();
    // Heights are known once the grid is shown with its columns.
    FitGridHeightToRows(DBGrid1, 12);
}

SqlFragment TProfitTblFrm::ListSql() const
{
    const int year = SelectedYear(ComboBox1);
    // With no year chosen, the statement is never built; the thrown DbError carries the text
    // asking for a year.
    if (year < 0)
        throw DbError(QStringLiteral("请选择年度"));
    return StatisticsDao().GetProfitTblQry(year);
}

int TProfitTblFrm::CurrentMonthRow() const
{
    const QDate today = QDate::currentDate();
    // If the chosen year is the current one and today is in May, the row is 4. Any other year
    // gives -1, so no row is marked.
    return SelectedYear(ComboBox1) == today.year() ? today.month() - 1 : -1;
}

QList<ListColumn> TProfitTblFrm::Columns() const
{
    return {{QStringLiteral("Mon"), QStringLiteral("月份"), 50},          {QStringLiteral("c1"), QStringLiteral("销售额(+)"), 80},
            {QStringLiteral("c2"), QStringLiteral("销售成本(-)"), 80},    {QStringLiteral("c3"), QStringLiteral("其他收入(+)"), 80},
            {QStringLiteral("c4"), QStringLiteral("其他支付(-)"), 80},    {QStringLiteral("c5"), QStringLiteral("库存损耗(-)"), 80},
            {QStringLiteral("Profit"), QStringLiteral("总利润"), 80}};
}
