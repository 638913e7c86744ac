#pragma once
#include "core/ui/kit/ListFrm.h"
#include "products/PdtStockDao.h"

#include <QDate>

class QDateEdit;
class QLabel;
class QPushButton;

// Base of the four stock movement lists (losses, transfers in and out, allocations): the
// movements of a range of days, newest first, with the "合计" row under them, and export.
// The range starts one month back and ends today each time the window is shown. The cost
// columns are shown only to users with the cost right (32); they are then left out of
// the export too. A range of every year may hold hundreds of thousands of movements: the
// grid reads them a page at a time.
class StockMoveQryFrm : public ListFrm {
    Q_OBJECT
public:
    static constexpr int kCostRight = 32;

    QWidget* Panel4 = nullptr;
    QLabel* Image3 = nullptr; // query
    QLabel* Image1 = nullptr; // export
    QLabel* Image4 = nullptr; // close
    QWidget* Panel1 = nullptr;
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QPushButton* Button1 = nullptr;

    void FormShow() override;
    // Lists the movements of the days chosen.
    void RunQuery();
    void Button1Click() { RunQuery(); }

protected:
    // The window's statements for the range.
    using Statement = PagedSql (PdtStockDao::*)(const QDate&, const QDate&) const;
    // `columns`: the shown columns in the statement's order; `costFields`: those shown only
    // with the cost right; `numberFields`: those shown with "0.##".
    StockMoveQryFrm(const QString& objectName, const QString& title, Statement statement, QList<ListColumn> columns,
                    QStringList costFields, QWidget* parent);

    SqlFragment ListSql() const override { return PagedListSql().rows; }
    PagedSql PagedListSql() const override;
    bool Paged() const override { return true; }
    QList<ListColumn> Columns() const override { return m_columns; }
    QStringList HiddenFields() const override;
    QString KeyField() const override { return QStringLiteral("Id"); }
    QString RefreshFailText() const override { return QStringLiteral("查询失败: "); }

private:
    Statement m_statement;
    QList<ListColumn> m_columns;
    QStringList m_costFields;
};

// The columns every movement list starts with: product code, name and style.
QList<ListColumn> StockMoveProductColumns();
