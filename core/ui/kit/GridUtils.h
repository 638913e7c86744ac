#pragma once
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>

class QAbstractItemModel;
class QTableView;
class QWidget;

// Grid helpers shared by the list and query windows: column captions and widths,
// hidden columns by field name, and the totals row. A list whose query ends with a
// totals row carries a text column IsSum: "1" on the totals row, "0" elsewhere. The
// totals row is always found by that column, never by its position.

// Colour of the totals row (sky blue) and of the windows' header panels.
QColor SumRowColor();
QColor HeaderColor();
// Fills a header panel with the header colour.
void SetHeaderColor(QWidget* panel);

// Header role that keeps a column's field name once its caption was replaced.
constexpr int FieldNameRole = Qt::UserRole + 77;

// Column of `model` whose field (query column) is named `name`, case-insensitively; -1
// when there is none. Works through proxy models.
int FindColumn(const QAbstractItemModel* model, const QString& name);
// The field name of a column (its caption before SetGridColumns replaced it).
QString ColumnFieldName(const QAbstractItemModel* model, int column);

// Gives columns 0 .. n-1 the captions and pixel widths (n = the shorter list); later
// columns keep their field names as captions.
void SetGridColumns(QTableView* grid, const QStringList& captions, const QList<int>& widths);
// Widens the shown columns of a filled grid so that none cuts its caption or a value of
// the grid's first screen at the grid's font: each column at least as wide as its caption
// and as the widest of those values as the grid draws them (number formats, the totals row
// and per-cell fonts included), up to a bound that keeps one long remark from pushing every
// other column out of sight. Columns are never narrowed. The first screen is the rows the
// grid shows at its size, and at least the first 40 while it is not laid out yet. The
// kit's list windows call it after every fill; a window that fills a grid of its own calls
// it after filling.
void FitGridColumns(QTableView* grid);
// SetGridColumns followed by FitGridColumns, each column's caption and width set only
// where they change: a grid filled again with the same captions and texts that fit is not
// laid out or painted again for its columns (each width set takes the grid's layout and a
// repaint of the list from that column on). When the shown columns are wider than the grid's
// view on screen, column `givesRoom` (if any) narrows from its width down to what its own
// caption and texts need, so that the columns after it come into sight.
void SetFittedGridColumns(QTableView* grid, const QStringList& captions, const QList<int>& widths,
                          int givesRoom = -1);
// The same for the cells of rows `firstRow` .. `lastRow` and columns `firstColumn` ..
// `lastColumn` alone, captions not measured: after some rows of a fitted grid were read
// again, only they can need wider columns.
void FitGridCells(QTableView* grid, int firstRow, int lastRow, int firstColumn, int lastColumn);

// Lays out a grid whose model was just read again at once, its headers first, instead of
// on the next passes of the event loop: there each layout repaints the whole list, after
// it was painted with the new rows (a header's layout tells the grid its new row or column
// count, which asks for the grid's layout once more).
void LayOutGridNow(QTableView* grid);

// Makes the grid at least high enough to show its column headers and `rows` rows without
// scrolling (a horizontal scroll bar included), at the grid's font.
void FitGridHeightToRows(QTableView* grid, int rows);

// Hides the columns of the named fields (key, IsSum, cost ...); unknown names are ignored.
void HideGridColumns(QTableView* grid, const QStringList& fieldNames);

// Loads every row of a model that fetches lazily (a query model shows 256 rows until
// asked for more); grids and exports work on the whole list.
void FetchAllRows(QAbstractItemModel* model);

// True when the IsSum column of `row` reads as the integer 1 (text that is no integer
// reads as 0; a model without IsSum has no totals row).
bool IsSumRow(const QAbstractItemModel* model, int row);
// The totals row of the model, or -1.
int FindSumRow(const QAbstractItemModel* model);

// Paints the cells of the totals row sky blue with black text; every other cell is
// drawn as usual. A cell of one line of text that fits its room, in the grid's style, has
// its text drawn from a layout kept for it (the same text in the same font is shaped once,
// not three times at every painting, as the style does); it looks the same.
class SumRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    // The IsSum column of the model (-1: none), looked up again once the model changes its
    // columns.
    int SumColumn(const QAbstractItemModel* model) const;
    mutable const QAbstractItemModel* m_model = nullptr;
    mutable int m_sumColumn = -2; // -2: not looked up
    mutable QList<QMetaObject::Connection> m_watch;
};

// A numeric column shown with at most `decimals` decimals, trailing zeros dropped
// ("0.##" with 2); text that is no number is shown as it is. Paints the totals row as
// SumRowDelegate does. With `blankZero` the lone integer zero is dropped (".##": 0.5 shows
// ".5", 0 shows empty).
class NumberColumnDelegate : public SumRowDelegate {
public:
    NumberColumnDelegate(int decimals, QObject* parent, bool blankZero = false)
        : SumRowDelegate(parent), m_decimals(decimals), m_blankZero(blankZero)
    {
    }
    QString displayText(const QVariant& value, const QLocale& locale) const override;
    int Decimals() const { return m_decimals; }
    bool BlankZero() const { return m_blankZero; }

private:
    int m_decimals;
    bool m_blankZero;
};

// Sets a SumRowDelegate (owned by the grid) on the grid.
void InstallSumRowPainter(QTableView* grid);
