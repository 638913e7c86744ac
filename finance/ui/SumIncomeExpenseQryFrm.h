#pragma once
#include "finance/ui/StatTblFrm.h"

// "收入支出总查询": for each month of the chosen year the money paid out, the money
// received, the payables and the receivables, of every shop or of the chosen one. Each
// showing starts at this year and every shop. A failing statement is reported
// ("查询失败: ") and leaves the grid empty.
class TSumIncomeExpenseQryFrm : public StatTblFrm {
    Q_OBJECT
public:
    explicit TSumIncomeExpenseQryFrm(QWidget* parent = nullptr);

    QComboBox* ComboBox2 = nullptr; // shop, "所有的" first

    void Button1Click() override;

protected:
    void ResetChoices() override;
    // The year list reaches back to the first order, other income or expense.
    int FirstYear() const override;
    SqlFragment ListSql() const override;
    QList<ListColumn> Columns() const override;
};
