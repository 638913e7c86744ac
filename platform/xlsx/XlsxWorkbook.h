#pragma once
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>

// Writes a list (captions and rows) as a one-sheet .xlsx workbook. Data layer: callers
// hand over the captions, the kind of each column and a reader of cell values; the
// window-side export (core/ui/GridExport.h) feeds it from a grid.
//
// The workbook is written to a temporary file beside the target and moved over the
// target only when complete, so a failed export never leaves a half-written file nor
// destroys an earlier one.

enum class XlsxCellKind {
    Auto,   // by the value's type: numbers as numbers, everything else as text
    Text,   // always text (codes, phone numbers)
    Number, // numbers, and texts that read as a number, as numbers; other texts as text
};

struct XlsxColumn {
    QString Caption;
    XlsxCellKind Kind = XlsxCellKind::Auto;
    double Width = -1; // in characters; -1 keeps Excel's default
};

// Reads the value of data row `row` (0-based, the header excluded) in column `column`.
// A null or invalid value leaves the cell empty.
using XlsxCellReader = std::function<QVariant(int row, int column)>;

// Gives the next data row (one value per column) in `row`; false after the last row.
// It may throw: the workbook is then dropped and the exception passed on.
using XlsxRowSource = std::function<bool(QVariantList& row)>;

// Writes the header row and the data rows as `next` gives them, one at a time: a list of
// any length is written with little memory. False with the reason in *error as below,
// also when the rows exceed a worksheet.
bool WriteXlsxStream(const QString& path, const QList<XlsxColumn>& columns, const XlsxRowSource& next,
                     QString* error = nullptr, const QString& sheetName = QStringLiteral("Sheet1"));

// Writes the header row and `rowCount` data rows. Returns false and says why in *error
// (in Chinese, for the user) when the file cannot be written.
bool WriteXlsxWorkbook(const QString& path, const QList<XlsxColumn>& columns, int rowCount,
                       const XlsxCellReader& cell, QString* error = nullptr,
                       const QString& sheetName = QStringLiteral("Sheet1"));
bool WriteXlsxWorkbook(const QString& path, const QList<XlsxColumn>& columns, const QList<QVariantList>& rows,
                       QString* error = nullptr, const QString& sheetName = QStringLiteral("Sheet1"));

// The user's text for a workbook that could not be written: "无法写入文件 <path>: " and
// why, in Chinese, from the libxlsxwriter error code `lxwError` and, for an error of
// reading or writing a file, the system's error number `sysErrno` (0: not known).
QString XlsxWriteErrorText(const QString& path, int lxwError, int sysErrno);
// Why a file could not be written, for a system error number (ENOSPC: "磁盘空间不足" ...).
QString XlsxSystemErrorText(int sysErrno);
