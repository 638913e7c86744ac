#pragma once
#include "finance/ui/StatTblFrm.h"

// "财务利润表": the profit table of the chosen year, one row per month, all twelve in view.
class TProfitTblFrm : public StatTblFrm {
    Q_OBJECT
public:
    explicit TProfitTblFrm(QWidget* parent = nullptr);
    // Shows the year as the base does, the grid high enough for the twelve months at the
    // font in use.
    void FormShow() override;

protected:
    SqlFragment ListSql() const override;
    QList<ListColumn> Columns() const override;
    // One row per month, January first: this month's row when this year is chosen.
    int CurrentMonthRow() const override;
};
