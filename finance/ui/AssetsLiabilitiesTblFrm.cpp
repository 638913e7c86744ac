/*
 * A window that lists the balance sheet for a year chosen in the base form's year list and a month
 * chosen in a 1-12 combo. ListSql turns the two choices into the two-row statement, and Columns
 * gives headings to c0-c7.
 */
#include "finance/ui/AssetsLiabilitiesTblFrm.h"

#include "core/DbError.h"
#include "core/ui/kit/YearList.h"
#include "finance/StatisticsDao.h"

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>

TAssetsLiabilitiesTblFrm::TAssetsLiabilitiesTblFrm(QWidget* parent)
    : StatTblFrm(QStringLiteral("AssetsLiabilitiesTblFrm"), QStringLiteral("财务资产负债表查询"), QStringLiteral("年份:"),
                 parent)
{
    resize(800, 300);
    ChoiceRow()->addWidget(new QLabel(QStringLiteral("月份："), Panel1));
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    for (int m = 1; m <= 12; ++m)
        ComboBox2->addItem(QString::number(m) + QStringLiteral("月"), m);
    ChoiceRow()->addWidget(ComboBox2);
    FinishPanel();
}

// Index 0 is January, so this selects the current month; in May, for example, it selects index 4.
void TAssetsLiabilitiesTblFrm::ResetChoices() { ComboBox2->setCurrentIndex(QDate::currentDate().month() - 1); }

SqlFragment TAssetsLiabilitiesTblFrm::ListSql() const
{
    const int year = SelectedYear(ComboBox1);
    // A negative year means no year is chosen; ListSql throws DbError with a message asking for
    // one instead of building a statement.
    if (year < 0)
        throw DbError(QStringLiteral("请选择年份"));
    return StatisticsDao().GetAssetsLiabilitiesTblQry(year, ComboBox2->currentIndex() + 1);
}

QList<ListColumn> TAssetsLiabilitiesTblFrm::Columns() const
{
    return {{QStringLiteral("c0"), QString(), 50},
            {QStringLiteral("c1"), QStringLiteral("总净收入"), 80},
            {QStringLiteral("c2"), QStringLiteral("总应收"), 80},
            {QStringLiteral("c3"), QStringLiteral("总库存成本"), 80},
            {QStringLiteral("c4"), QStringLiteral("资产总额"), 80},
            {QStringLiteral("c5"), QStringLiteral("总应付(负债)"), 80},
            {QStringLiteral("c6"), QStringLiteral("所有者权益"), 80},
            {QStringLiteral("c7"), QStringLiteral("负债及所有者权益合计"), 140}};
}
