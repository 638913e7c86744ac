/*
 * Builds the year lists of the year combos and finds the first year with stored data.
 * FillYearCombo fills a combo from YearList, and SelectedYear reads the chosen year back from the
 * item data.
 */
#include "core/ui/kit/YearList.h"

#include "core/BaseDao.h"
#include "core/SqlFragments.h"

#include <QComboBox>

QList<int> YearList(int firstYearWithData, const QDate& today)
{
    const int thisYear = today.year();
    int first = firstYearWithData;
    if (first <= 0 || first > thisYear)
        first = 1990;
    first = std::min(first, thisYear);
    QList<int> years;
    // Example: a first year of 2023 with today in 2025 gives 2023, 2024, 2025, 2026; an
    // out-of-range first year such as 2030 starts the list at 1990.
    for (int y = first; y <= thisYear + 1; ++y)
        years << y;
    return years;
}

void FillYearCombo(QComboBox* combo, int firstYearWithData, const QDate& today)
{
    combo->clear();
    for (int y : YearList(firstYearWithData, today))
        combo->addItem(QString::number(y), y);
    combo->setCurrentIndex(combo->findData(today.year()));
}

int SelectedYear(const QComboBox* combo)
{
    if (!combo || combo->currentIndex() < 0)
        return -1;
    bool ok = false;
    const int y = combo->currentData().toInt(&ok);
    return ok ? y : -1;
}

int FirstDataYear(const QString& table, const QString& dateColumn)
{
    BaseDao::CheckName(table);
    BaseDao::CheckName(dateColumn);
    BaseDao dao;
    // The earliest stored date first (an index on the column answers it at once), then
    // its year.
    const QVariant v = dao.Scalar(QStringLiteral("SELECT %1 FROM (SELECT MIN(%2) AS FirstDate FROM %3 WHERE %2 > '')")
                                      .arg(SqlYear(QStringLiteral("FirstDate")), dateColumn, table));
    bool ok = false;
    const int y = v.toInt(&ok);
    return ok ? y : 0;
}
