#pragma once
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>

class QAbstractItemModel;
class QTableView;
class QWidget;

// Export of a list grid to an Excel workbook (.xlsx). Only the columns the grid shows
// are written, in the order shown, with their captions (hidden columns may hold the row
// key, IsSum or cost figures the user may not see); one row per record, numbers as
// numbers, texts as texts.

// Asks for the file to write; returns the empty text when the user cancels. Tests
// replace it with SetExportFileDialog.
using ExportFileDialog = std::function<QString(QWidget* parent)>;
// Replaces the save dialog; an empty function restores the standard one.
void SetExportFileDialog(ExportFileDialog dialog);
// The file the save dialog proposes: the list's name (the title of `parent`'s window) as an
// .xlsx in the folder a workbook was exported to last in this run (else the documents
// folder, else the home folder).
QString ProposedExportPath(QWidget* parent);
// Asks for the file (the standard dialog opens on ProposedExportPath); the folder of the
// file chosen is the one proposed next time.
QString AskExportFileName(QWidget* parent);
// The same with ".xlsx" added to a name without a suffix; empty when cancelled.
QString AskExportFilePath(QWidget* parent);

// Writes the grid's shown columns and all its rows to `fileName` and tells the user the
// outcome ("导出Excel文件成功!" only when the file was written). Returns true on success.
// Numbers are written as the grid shows them (ShownValue).
// An export that lasts shows its progress (ProgressDlg) and can be cancelled there: the
// file is written beside the target under a temporary name and takes the target's name
// only once complete, so a cancelled or failed export leaves no file under that name
// (an earlier file of that name stays as it was); a cancel returns false and says nothing.
bool DBGrid2Excel(QTableView* grid, const QString& fileName);
// The same for a list whose rows are not all in the grid (a paged list): the grid gives
// the shown columns, their captions and widths; `next` gives the rows, each with every
// column of the grid's model in the model's order, one at a time; `rows` counts them for
// the progress window (asked once the window is up; none: unknown). Between two calls of
// `next` the export lets events through (painting, the progress window's "取消"), so
// `next` must not keep a statement open from one call to the next. `next` and `rows` may
// throw DbError: the message says the export failed.
bool DBGrid2Excel(QTableView* grid, const QString& fileName, const std::function<bool(QVariantList& row)>& next,
                  const std::function<qint64()>& rows = {});
// The export button of the list windows: asks for the file (".xlsx" added when the name
// has no suffix), then DBGrid2Excel. False when cancelled or failed.
bool ExportGridToExcel(QTableView* grid, QWidget* parent = nullptr);

// Without messages: writes `columns` of `model` (all rows) with the captions of its
// header and widths in characters (-1 = default; missing entries default too). False
// with the reason in *error when the file cannot be written.
bool WriteModelToXlsx(QAbstractItemModel* model, const QList<int>& columns, const QList<double>& widths,
                      const QString& fileName, QString* error = nullptr);
// The same with each value passed through `shown` (model column, value) first.
bool WriteModelToXlsx(QAbstractItemModel* model, const QList<int>& columns, const QList<double>& widths,
                      const QString& fileName, QString* error,
                      const std::function<QVariant(int column, const QVariant& value)>& shown);

// The value a number of `column` is exported with: the number the grid shows. An amount
// that went through a 4-byte float (164.8000030517578) is the amount typed (164.8); a
// column formatted by its delegate ("0.##") gives the number as rounded on screen. Texts
// and other values stay as they are.
QVariant ShownValue(const QTableView* grid, int column, const QVariant& value);
