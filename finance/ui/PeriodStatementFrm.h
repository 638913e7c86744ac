#pragma once
#include "core/ui/kit/ListFrm.h"

class QLabel;
class TQryFrm3;

// The four money statements over a period: expenses, income, payables and receivables.
enum class PeriodStatement { Expense, Income, Payable, Receivable };

// One period-statement window: the finance query frame (dates, statistics mode, quick
// ranges, shop) over the statement's grid with its totals row under it. What differs
// between the four windows (title, statement, captions and widths per mode, amount
// format) comes from one table. The grid reads the statement a page at a time (a
// statement over every year shows at once and holds no read lock); the totals come from
// their own statement; export writes every row. A failing statement is reported
// ("查询失败: ") and leaves the grid empty.
class TPeriodStatementFrm : public ListFrm {
    Q_OBJECT
public:
    explicit TPeriodStatementFrm(PeriodStatement kind, QWidget* parent = nullptr);

    TQryFrm3* QryFrm3 = nullptr;
    QLabel* Image3 = nullptr; // query
    QLabel* Image1 = nullptr; // export
    QLabel* Image4 = nullptr; // close

    PeriodStatement Kind() const { return m_kind; }
    // Frame back to today, per entry, all shops; then the query.
    void FormShow() override;
    // The statement of the frame's dates, mode and shop; false (reported, grid empty)
    // when it failed.
    bool RunQuery();

protected:
    SqlFragment ListSql() const override { return PagedListSql().rows; }
    bool Paged() const override { return true; }
    PagedSql PagedListSql() const override;
    QList<ListColumn> Columns() const override;
    QString RefreshFailText() const override { return QStringLiteral("查询失败: "); }

private:
    PeriodStatement m_kind;
    int m_mode = 0; // the mode of the statement shown
};

// The captions and pixel widths of a statement's shown columns in a mode (0-3), in column
// order, and the position (from 0) of its amount column.
struct PeriodLayout {
    QStringList captions;
    QList<int> widths;
    int amountColumn = 0;
};
PeriodLayout PeriodStatementLayout(PeriodStatement kind, int mode);
