#include "core/ui/kit/GridExport.h"

#include "core/ui/kit/FileDialogs.h"
#include "core/ui/kit/GridUtils.h"
#include "core/ui/kit/MessageService.h"
#include "core/ui/kit/ModalRunner.h"
#include "core/ui/kit/ProgressDlg.h"
#include "platform/xlsx/XlsxWorkbook.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>
#include <QStyledItemDelegate>
#include <QTableView>

#include <charconv>
#include <cmath>
#include <typeinfo>

namespace {

ExportFileDialog& DialogSlot()
{
    static ExportFileDialog dialog;
    return dialog;
}

const QString kTitle = QStringLiteral("数据导出");

QString StandardDialog(QWidget* parent)
{
    QFileDialog dialog(parent, QStringLiteral("导出到Excel"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QStringLiteral("Excel 工作簿 (*.xlsx)"), QStringLiteral("所有文件 (*)")});
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    const QFileInfo proposed(ProposedExportPath(parent));
    dialog.setDirectory(proposed.absolutePath());
    dialog.selectFile(proposed.fileName());
    if (RunModal(&dialog) != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

struct BusyCursor {
    // The pointer says the program works; the progress window's "取消" still takes clicks.
    BusyCursor() { QApplication::setOverrideCursor(Qt::BusyCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

// Thrown through the workbook writer when the user cancels: it drops the unfinished file.
struct ExportCancelled {};

} // namespace

void SetExportFileDialog(ExportFileDialog dialog) { DialogSlot() = std::move(dialog); }

QString ProposedExportPath(QWidget* parent)
{
    const QString name = parent ? parent->window()->windowTitle() : QString();
    return FileDialogs::ProposedSavePath(QStringLiteral("xlsx"), name, QStringLiteral("导出"));
}

QString AskExportFileName(QWidget* parent)
{
    const QString chosen = DialogSlot() ? DialogSlot()(parent) : StandardDialog(parent);
    FileDialogs::RememberSaveFolder(QStringLiteral("xlsx"), chosen);
    return chosen;
}

QVariant ShownValue(const QTableView* grid, int column, const QVariant& value)
{
    if (!grid || value.isNull())
        return value;
    const int type = value.typeId();
    if (type != QMetaType::Double && type != QMetaType::Float)
        return value;
    double number = value.toDouble();
    if (!std::isfinite(number))
        return value;
    // A value that went through a 4-byte float (164.8 stored as 164.8000030517578) is
    // the float's shortest decimal: the amount that was typed.
    if (const float f = float(number); double(f) == number) {
        char digits[32];
        const auto end = std::to_chars(digits, digits + sizeof digits, f).ptr;
        bool ok = false;
        const double typed = QString::fromLatin1(digits, int(end - digits)).toDouble(&ok);
        if (ok)
            number = typed;
    }
    // A column whose delegate formats its numbers ("0.##", ".##"): the number as shown.
    // Qt's plain delegate is left alone: its six significant digits are no format the
    // window chose.
    const QAbstractItemDelegate* d = grid->itemDelegateForColumn(column);
    if (!d)
        d = grid->itemDelegate();
    const auto* delegate = dynamic_cast<const QStyledItemDelegate*>(d);
    if (!delegate || typeid(*delegate) == typeid(QStyledItemDelegate) || typeid(*delegate) == typeid(SumRowDelegate))
        return number;
    const QString text = delegate->displayText(number, grid->locale()).trimmed();
    if (text.isEmpty() || text.contains(QLatin1Char('e'), Qt::CaseInsensitive))
        return number;
    bool ok = false;
    double shown = grid->locale().toDouble(text, &ok);
    if (!ok)
        shown = text.toDouble(&ok);
    return ok ? shown : number;
}

bool WriteModelToXlsx(QAbstractItemModel* model, const QList<int>& columns, const QList<double>& widths,
                      const QString& fileName, QString* error)
{
    return WriteModelToXlsx(model, columns, widths, fileName, error, {});
}

bool WriteModelToXlsx(QAbstractItemModel* model, const QList<int>& columns, const QList<double>& widths,
                      const QString& fileName, QString* error,
                      const std::function<QVariant(int column, const QVariant& value)>& shown)
{
    if (!model) {
        if (error)
            *error = QStringLiteral("没有数据可以导出!");
        return false;
    }
    FetchAllRows(model);
    QList<XlsxColumn> xlsxColumns;
    for (int i = 0; i < columns.size(); ++i) {
        XlsxColumn col;
        col.Caption = model->headerData(columns.at(i), Qt::Horizontal, Qt::DisplayRole).toString();
        col.Kind = XlsxCellKind::Auto;
        col.Width = i < widths.size() ? widths.at(i) : -1;
        xlsxColumns << col;
    }
    return WriteXlsxWorkbook(
        fileName, xlsxColumns, model->rowCount(),
        [&](int row, int c) {
            const QVariant v = model->data(model->index(row, columns.at(c)), Qt::DisplayRole);
            return shown ? shown(columns.at(c), v) : v;
        },
        error);
}

namespace {
// The grid's shown columns in their shown order with their widths in characters; false
// (told) when there is nothing to export.
bool ShownColumns(QTableView* grid, QList<int>& columns, QList<double>& widths)
{
    QAbstractItemModel* model = grid ? grid->model() : nullptr;
    if (model && model->columnCount() > 0) {
        const QHeaderView* header = grid->horizontalHeader();
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            if (logical < 0 || grid->isColumnHidden(logical))
                continue;
            columns << logical;
            widths << static_cast<double>(grid->columnWidth(logical) / 7);
        }
    }
    if (columns.isEmpty()) {
        Msg().Information(nullptr, QStringLiteral("没有数据可以导出!"), kTitle);
        return false;
    }
    return true;
}

bool Outcome(bool ok, const QString& error)
{
    if (!ok) {
        Msg().Error(nullptr, QStringLiteral("导出Excel文件失败!\n%1").arg(error), kTitle);
        return false;
    }
    Msg().Information(nullptr, QStringLiteral("导出Excel文件成功!"), kTitle);
    return true;
}
} // namespace

namespace {
// Writes the shown columns of the rows `next` gives, with the progress window up while it
// runs; `rows` counts the rows (none: unknown), once the window under the save dialog is
// painted again. The outcome is told, except after a cancel, which leaves no file and
// says nothing.
bool WriteGrid(QTableView* grid, const QString& fileName, const std::function<bool(QVariantList& row)>& next,
               const std::function<qint64()>& rows)
{
    QList<int> columns;
    QList<double> widths;
    if (!ShownColumns(grid, columns, widths))
        return false;
    QAbstractItemModel* model = grid->model();
    QList<XlsxColumn> xlsxColumns;
    for (int i = 0; i < columns.size(); ++i) {
        XlsxColumn col;
        col.Caption = model->headerData(columns.at(i), Qt::Horizontal, Qt::DisplayRole).toString();
        col.Width = widths.at(i);
        xlsxColumns << col;
    }
    QString error;
    bool ok = false;
    {
        ProgressDlg progress(grid->window(), kTitle,
                             QStringLiteral("正在导出到 %1 …").arg(QDir::toNativeSeparators(fileName)),
                             QStringLiteral("行"));
        progress.SetTotal(rows ? rows() : 0);
        BusyCursor busy;
        QVariantList all;
        qint64 written = 0;
        try {
            ok = WriteXlsxStream(
                fileName, xlsxColumns,
                [&](QVariantList& row) {
                    // Between two rows nothing is open: the window is painted and "取消" heard.
                    if (!progress.Step(written))
                        throw ExportCancelled{};
                    all.clear();
                    if (!next(all))
                        return false;
                    for (int c : columns)
                        row << ShownValue(grid, c, all.value(c));
                    ++written;
                    return true;
                },
                &error);
        } catch (const ExportCancelled&) {
            return false; // the unfinished file is gone; an earlier file of that name is kept
        }
    }
    return Outcome(ok, error);
}
} // namespace

bool DBGrid2Excel(QTableView* grid, const QString& fileName, const std::function<bool(QVariantList& row)>& next,
                  const std::function<qint64()>& rows)
{
    return WriteGrid(grid, fileName, next, rows);
}

bool DBGrid2Excel(QTableView* grid, const QString& fileName)
{
    QAbstractItemModel* model = grid ? grid->model() : nullptr;
    if (model)
        FetchAllRows(model);
    const int rows = model ? model->rowCount() : 0;
    const int columns = model ? model->columnCount() : 0;
    int r = 0;
    return WriteGrid(
        grid, fileName,
        [&](QVariantList& row) {
            if (r >= rows)
                return false;
            for (int c = 0; c < columns; ++c)
                row << model->data(model->index(r, c), Qt::DisplayRole);
            ++r;
            return true;
        },
        [rows] { return qint64(rows); });
}

QString AskExportFilePath(QWidget* parent)
{
    QString fileName = AskExportFileName(parent);
    if (!fileName.isEmpty() && QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".xlsx");
    return fileName;
}

bool ExportGridToExcel(QTableView* grid, QWidget* parent)
{
    const QString fileName = AskExportFilePath(parent ? parent : grid);
    if (fileName.isEmpty())
        return false;
    return DBGrid2Excel(grid, fileName);
}
