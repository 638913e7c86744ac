#include "platform/xlsx/XlsxWorkbook.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QTime>

#include <xlsxwriter.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kMaxRows = 1048576;   // rows of an Excel worksheet
constexpr int kMaxColumns = 16384;  // columns of an Excel worksheet
constexpr int kMaxCellText = 32767; // characters of one Excel cell
// Integers beyond this lose digits as Excel numbers; they are written as text.
constexpr double kMaxExactNumber = 999999999999999.0;

bool IsNumberType(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

QString ValueText(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    default:
        return v.toString();
    }
}

QString Describe(lxw_error err) { return QString::fromUtf8(lxw_strerror(err)); }

class Writer {
public:
    Writer(lxw_worksheet* sheet) : m_sheet(sheet) {}

    lxw_error Text(int row, int col, const QString& text)
    {
        if (text.isEmpty())
            return LXW_NO_ERROR;
        const QByteArray utf8 = (text.size() > kMaxCellText ? text.left(kMaxCellText) : text).toUtf8();
        return worksheet_write_string(m_sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col),
                                      utf8.constData(), nullptr);
    }

    lxw_error Number(int row, int col, double v)
    {
        if (!std::isfinite(v) || std::fabs(v) > kMaxExactNumber)
            return Text(row, col, QLocale::c().toString(v, 'g', 17));
        return worksheet_write_number(m_sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col), v,
                                      nullptr);
    }

    lxw_error Cell(int row, int col, const QVariant& v, XlsxCellKind kind)
    {
        if (!v.isValid() || v.isNull())
            return LXW_NO_ERROR;
        if (kind == XlsxCellKind::Text)
            return Text(row, col, ValueText(v));
        if (IsNumberType(v.typeId()))
            return Number(row, col, v.toDouble());
        if (v.typeId() == QMetaType::Bool && kind == XlsxCellKind::Auto)
            return worksheet_write_boolean(m_sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col),
                                           v.toBool(), nullptr);
        const QString text = ValueText(v);
        if (kind == XlsxCellKind::Number) {
            bool ok = false;
            const double d = QLocale::c().toDouble(text.trimmed(), &ok);
            if (ok)
                return Number(row, col, d);
        }
        return Text(row, col, text);
    }

private:
    lxw_worksheet* m_sheet;
};

bool Fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

bool WriteXlsxStream(const QString& path, const QList<XlsxColumn>& columns, const XlsxRowSource& next,
                     QString* error, const QString& sheetName)
{
    const QFileInfo target(path);
    if (path.trimmed().isEmpty())
        return Fail(error, QStringLiteral("没有指定文件名"));
    if (columns.size() > kMaxColumns)
        return Fail(error, QStringLiteral("列数超过Excel工作表的上限(%1列)").arg(kMaxColumns));
    if (target.isDir())
        return Fail(error, QStringLiteral("%1 是一个文件夹").arg(QDir::toNativeSeparators(path)));
    const QDir dir = target.absoluteDir();
    if (!dir.exists())
        return Fail(error, QStringLiteral("文件夹 %1 不存在").arg(QDir::toNativeSeparators(dir.path())));
    if (target.exists() && !target.isWritable())
        return Fail(error, QStringLiteral("文件 %1 是只读的").arg(QDir::toNativeSeparators(path)));

    // The temporary file beside the target; creating it first also proves that the
    // folder can be written before any work is done.
    QString tmpPath;
    for (int attempt = 0; attempt < 20 && tmpPath.isEmpty(); ++attempt) {
        const QString candidate = dir.filePath(QStringLiteral(".%1.%2.tmp")
                                                   .arg(target.fileName())
                                                   .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        QFile probe(candidate);
        if (probe.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            probe.close();
            tmpPath = candidate;
        } else if (!QFile::exists(candidate)) { // not a clash of names: the folder refuses
            return Fail(error, QStringLiteral("无法写入文件 %1: %2")
                                   .arg(QDir::toNativeSeparators(path), probe.errorString()));
        }
    }
    if (tmpPath.isEmpty())
        return Fail(error, QStringLiteral("无法写入文件 %1").arg(QDir::toNativeSeparators(path)));
    const QByteArray tmpName = QFile::encodeName(tmpPath);

    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE; // rows go out in order: little memory for long lists
    lxw_workbook* book = workbook_new_opt(tmpName.constData(), &options);
    if (!book) {
        QFile::remove(tmpPath);
        return Fail(error, QStringLiteral("无法创建Excel工作簿"));
    }
    lxw_worksheet* sheet = workbook_add_worksheet(book, sheetName.isEmpty() ? nullptr : sheetName.toUtf8().constData());
    if (!sheet)
        sheet = workbook_add_worksheet(book, nullptr); // the name was refused by Excel's rules
    lxw_error err = sheet ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
    bool tooLong = false;

    if (err == LXW_NO_ERROR) {
        lxw_format* header = workbook_add_format(book);
        format_set_bold(header);
        format_set_pattern(header, LXW_PATTERN_SOLID);
        format_set_bg_color(header, 0xC0C0C0);
        format_set_border(header, LXW_BORDER_THIN);

        worksheet_set_default_row(sheet, 16, LXW_FALSE);
        for (int c = 0; c < columns.size(); ++c)
            if (columns.at(c).Width >= 0)
                worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), columns.at(c).Width,
                                     nullptr);
        worksheet_set_row(sheet, 0, 20, header);
        if (!columns.isEmpty())
            worksheet_freeze_panes(sheet, 1, 0);

        for (int c = 0; c < columns.size() && err == LXW_NO_ERROR; ++c) {
            const QByteArray caption = columns.at(c).Caption.left(kMaxCellText).toUtf8();
            err = worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), caption.constData(), header);
        }
        Writer w(sheet);
        QVariantList row;
        try {
            for (int r = 1; err == LXW_NO_ERROR; ++r) {
                row.clear();
                if (!next(row))
                    break;
                if (r >= kMaxRows) {
                    tooLong = true;
                    break;
                }
                for (int c = 0; c < columns.size() && err == LXW_NO_ERROR; ++c)
                    err = w.Cell(r, c, c < row.size() ? row.at(c) : QVariant(), columns.at(c).Kind);
            }
        } catch (...) {
            workbook_close(book);
            QFile::remove(tmpPath);
            throw;
        }
    }

    const lxw_error closeErr = workbook_close(book); // frees the workbook in every case
    if (err == LXW_NO_ERROR)
        err = closeErr;
    if (tooLong) {
        QFile::remove(tmpPath);
        return Fail(error, QStringLiteral("数据行数超过Excel工作表的上限(%1行)").arg(kMaxRows - 1));
    }
    if (err != LXW_NO_ERROR) {
        QFile::remove(tmpPath);
        return Fail(error, QStringLiteral("无法写入文件 %1: %2").arg(QDir::toNativeSeparators(path), Describe(err)));
    }
    // Replaces an earlier file of that name in one step.
    if (std::rename(tmpName.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(tmpPath);
        return Fail(error, QStringLiteral("无法写入文件 %1: %2").arg(QDir::toNativeSeparators(path), why));
    }
    return true;
}

bool WriteXlsxWorkbook(const QString& path, const QList<XlsxColumn>& columns, int rowCount,
                       const XlsxCellReader& cell, QString* error, const QString& sheetName)
{
    if (rowCount < 0 || rowCount + 1 > kMaxRows)
        return Fail(error, QStringLiteral("数据行数超过Excel工作表的上限(%1行)").arg(kMaxRows - 1));
    int r = 0;
    return WriteXlsxStream(
        path, columns,
        [&](QVariantList& row) {
            if (r >= rowCount)
                return false;
            for (int c = 0; c < columns.size(); ++c)
                row << cell(r, c);
            ++r;
            return true;
        },
        error, sheetName);
}

bool WriteXlsxWorkbook(const QString& path, const QList<XlsxColumn>& columns, const QList<QVariantList>& rows,
                       QString* error, const QString& sheetName)
{
    return WriteXlsxWorkbook(
        path, columns, static_cast<int>(rows.size()),
        [&rows](int r, int c) { return c < rows.at(r).size() ? rows.at(r).at(c) : QVariant(); }, error, sheetName);
}
