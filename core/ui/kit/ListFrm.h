#pragma once
#include "core/DbTypes.h"
#include "core/PagedSql.h"
#include "core/ui/kit/PagedSqlModel.h"
#include "core/ui/kit/FrmBase.h"
#include "core/ui/kit/QryFrm.h"

#include <QList>
#include <QStringList>
#include <QVariant>

class QSqlQueryModel;
class QTableView;

// One shown column of a list: its field (query column), caption and width in pixels;
// `decimals` >= 0 shows a number with at most that many decimals ("0.##" with 2);
// `blankZero` drops the lone integer zero (".##": ".5", zero empty). Only the grid's
// display changes: the export writes the numbers as numbers.
struct ListColumn {
    QString field;
    QString caption;
    int width = 100;
    int decimals = -1;
    bool blankZero = false;
};

// Column tables written from literals: a text column, and an amount with two decimals,
// "0.##" or (blankZero) ".##".
inline ListColumn TextColumn(const char* field, const char* caption, int width)
{
    return {QString::fromUtf8(field), QString::fromUtf8(caption), width};
}
inline ListColumn AmountColumn(const char* field, const char* caption, int width, bool blankZero = false)
{
    return {QString::fromUtf8(field), QString::fromUtf8(caption), width, 2, blankZero};
}

// Base of the list windows: a header panel over a grid fed by one bound statement run
// through the data layer. A subclass gives the statement and its columns; the base
// does the rest:
// - captions and widths by field name; the key field, IsSum and the HiddenFields()
//   (fields hidden for lack of a right, internal ids) are hidden and never exported;
// - a totals row (IsSum = 1) is painted sky blue and is never taken as a record;
// - RefreshList() keeps the selection by key; a failed statement is reported and the
//   grid keeps the rows it showed;
// - ExportClick() writes the shown columns of every row to a workbook;
// - AskDelete() asks the standard delete question.
// A list that can reach tens of thousands of rows sets Paged() and gives PagedListSql():
// its grid loads the first rows at once and the others where the user scrolls, each page
// by a short statement of its own, keeping a bounded number of rows (PagedSqlModel); its
// totals come from their own statement into a one-row grid under it, and when they count
// the rows too (PagedSql::countField) the grid has every row from the start: the scroll
// bar spans the whole list, and Ctrl+End, End or the scroll bar dragged shows the rows
// there, reading only those. Export streams the whole list from its own statement into
// the workbook, and AllKeys() runs over the whole list. No statement stays open between
// user actions.
class ListFrm : public FrmBase {
    Q_OBJECT
public:
    ListFrm(const QString& objectName, const QString& title, QWidget* parent = nullptr);
    ~ListFrm() override;

    QTableView* DBGrid1 = nullptr;
    QTableView* SumGrid = nullptr; // paged lists only
    QSqlQueryModel* Model() const { return m_model; }
    QSqlQueryModel* SumModel() const { return m_sumModel; }

    // The default FormShow: refresh and put the cursor on the first record.
    void FormShow() override;
    // Runs the statement again; false (reported) when it failed.
    bool RefreshList();
    // After a change made from the list: a paged list reads again the page of the current
    // row and its totals (the rows before it are read again when shown, those after it as
    // the grid scrolls), and the cursor stays on its record; any other list runs its
    // statement again (RefreshList). False (reported) when it failed.
    bool RefreshCurrentPage();

    // The current record's row, or -1 when there is none or the cursor is on the totals row.
    int CurrentRow() const;
    void SetCurrentRow(int row);
    // The key of the current record; null when CurrentRow() is -1.
    QVariant CurrentKey() const;
    // Puts the cursor on the record with that key; false when it is not listed.
    bool SelectKey(const QVariant& key);
    // A field of the current record (null when there is none).
    QVariant CurrentValue(const QString& field) const;
    // A field of `row`.
    QVariant Value(int row, const QString& field) const;

    // The export picture: asks for a file and writes every row's shown columns.
    bool ExportClick();
    // The standard question before a delete; true on yes.
    bool AskDelete();
    // The keys of every record of the whole statement (batch actions), totals row left out.
    QList<QVariant> AllKeys();
    // A paged list as last run (what its export and batch actions cover); before the
    // first run, the list as it would run now.
    PagedSql CurrentList() const;

    // Layouts. Plain: header over grid. With a query panel: header, panel, grid.
    void ArrangeList();
    void ArrangeQueryList(QWidget* queryPanel);
    // The product tree beside the grid, with the product query frame over the grid
    // (Layouts.h, ArrangeTreeGridForm).
    void ArrangeTreeGrid(IPdtTreeFrame* tree, TQryFrm* qry, std::function<void()> onQuery, bool dateRow,
                         bool client, bool supplier);

protected:
    virtual SqlFragment ListSql() const = 0;
    virtual QList<ListColumn> Columns() const { return {}; }
    virtual QStringList HiddenFields() const { return {}; }
    virtual QString KeyField() const { return {}; }
    virtual QString RefreshFailText() const { return QStringLiteral("读取列表失败: "); }
    virtual QString DeleteQuestion() const { return QStringLiteral("确认删除此记录吗？"); }
    virtual QString DeleteTitle() const { return QStringLiteral("删除确认"); }
    virtual bool Paged() const { return false; }
    // The rows and totals of a paged list (Paged()).
    virtual PagedSql PagedListSql() const { return {}; }
    // Double click on a record (not the totals row).
    virtual void OpenRecord() {}

    // The grid's layout slot (the layouts place it).
    QWidget* GridArea() const { return m_gridArea; }
    // The number of rows of a paged list, counted beside it by a window whose totals do not
    // count them: the grid then has every row (PagedSqlModel::SetRowTotal).
    void ShowListLength(qint64 rows);

private:
    void ApplyColumns(QTableView* grid);
    // Runs the totals statement into the totals grid and sets its columns.
    void LoadTotals(const SqlFragment& totals);
    // The same statement read again (after a change made from the list): the grid keeps its
    // columns; returns the totals that changed.
    PagedSqlModel::ChangedCells ReloadTotals(const SqlFragment& totals);
    // SelectKey, reading no further rows unless `fetch`.
    bool FindKey(const QVariant& key, bool fetch);
    // Columns wide enough for their captions and the first screen's values.
    void FitColumns();
    // After a page was read again: the columns of the cells that changed and of the totals.
    void FitChangedCells(const PagedSqlModel::ChangedCells& changed, const PagedSqlModel::ChangedCells& totals);
    // The list's columns at least as wide as the totals'; the totals' as the list's.
    void WidenToTotals();
    void AlignTotals();
    // The row count of the totals row (PagedSql::countField) to the grid.
    void ShowCountedLength();
    PagedSqlModel* PagedModel();

    QSqlQueryModel* m_model = nullptr;
    QSqlQueryModel* m_sumModel = nullptr;
    PagedSqlModel* m_paged = nullptr;
    PagedSqlModel* m_sumPaged = nullptr; // the totals of a paged list (m_sumModel)
    QWidget* m_gridArea = nullptr;
};
