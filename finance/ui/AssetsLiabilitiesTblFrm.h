#pragma once
#include "finance/ui/StatTblFrm.h"

// "财务资产负债表查询": the balance sheet of the chosen month, with the month before as
// its opening row (December of the year before for January).
class TAssetsLiabilitiesTblFrm : public StatTblFrm {
    Q_OBJECT
public:
    explicit TAssetsLiabilitiesTblFrm(QWidget* parent = nullptr);

    QComboBox* ComboBox2 = nullptr; // month, 1-12

protected:
    void ResetChoices() override;
    SqlFragment ListSql() const override;
    QList<ListColumn> Columns() const override;
    // The closing row ("期末") is the chosen month: this month when the window opens.
    int CurrentMonthRow() const override { return 1; }
};
