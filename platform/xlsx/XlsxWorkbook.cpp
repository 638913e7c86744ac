/*
 * Writes a list of rows into a one-sheet Excel workbook with libxlsxwriter in constant-memory
 * mode. WriteXlsxStream pulls rows from a source function, turns each value into a cell through
 * Writer according to its column's kind, and writes the workbook into a temporary file beside the
 * target. Only a workbook that closed without error is renamed over the target; every failure
 * removes the temporary file and leaves a user message through Fail. The two WriteXlsxWorkbook
 * overloads turn a cell reader or a list of rows into such a source.
 */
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

#include <fcntl.h>
#include <unistd.h>

namespace {

// The header takes the first row, so at most kMaxRows - 1 = 1048575 data rows fit.
constexpr int kMaxRows = 1048576;   // rows of an Excel worksheet
constexpr int kMaxColumns = 16384;  // columns of an Excel worksheet
// Longer texts and captions are cut to this many QString units.
constexpr int kMaxCellText = 32767; // characters of one Excel cell
// Integers beyond this lose digits as Excel numbers; they are written as text.
constexpr double kMaxExactNumber = 999999999999999.0;

// Bool is left out on purpose, so booleans reach their own branch in Writer::Cell.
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

// Dates and times get fixed, locale-independent forms such as 2024-03-05 14:07:09; every other
// type uses QVariant::toString.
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

class Writer {
public:
    Writer(lxw_worksheet* sheet) : m_sheet(sheet) {}

    // Empty text writes nothing and counts as success, which leaves the cell blank.
    lxw_error Text(int row, int col, const QString& text)
    {
        if (text.isEmpty())
            return LXW_NO_ERROR;
        const QByteArray utf8 = (text.size() > kMaxCellText ? text.left(kMaxCellText) : text).toUtf8();
        return worksheet_write_string(m_sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col),
                                      utf8.constData(), nullptr);
    }

    // Example: 1e16 is beyond kMaxExactNumber, so it is written as the text 10000000000000000
    // instead of a number; NaN and infinities become text as well.
    lxw_error Number(int row, int col, double v)
    {
        if (!std::isfinite(v) || std::fabs(v) > kMaxExactNumber)
            return Text(row, col, QLocale::c().toString(v, 'g', 17));
        return worksheet_write_number(m_sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col), v,
                                      nullptr);
    }

    // Null or invalid values leave the cell blank. The Text kind always writes text, even for
    // numbers. Numeric types are written as numbers under any other kind, and booleans become
    // Excel booleans only under Auto. Under Number, text is parsed in the C locale: " 12.5 "
    // becomes 12.5, while "12,5" does not parse and stays text.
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

// Sets the message only when the caller asked for one, and returns false so each check can end
// with return Fail(...).
bool Fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

// Whether the library's error comes from reading or writing a file, so that the system's
// error number says why.
bool IsFileError(int lxwError)
{
    switch (lxwError) {
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_BAD_ZIP_FILE:
    case LXW_ERROR_ZIP_INTERNAL_ERROR:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        return true;
    default:
        return false;
    }
}

} // namespace

// An unknown error number still gives a message, with the number in it. EDQUOT is guarded because
// not every system defines it.
QString XlsxSystemErrorText(int sysErrno)
{
    switch (sysErrno) {
    case ENOSPC: return QStringLiteral("磁盘空间不足");
#ifdef EDQUOT
    case EDQUOT: return QStringLiteral("超出了磁盘配额,磁盘空间不足");
#endif
    case EFBIG: return QStringLiteral("文件超过了允许的大小上限");
    case EACCES:
    case EPERM: return QStringLiteral("没有写入该文件夹或文件的权限");
    case EROFS: return QStringLiteral("该磁盘是只读的");
    case ENOENT:
    case ENOTDIR: return QStringLiteral("文件夹不存在");
    case EISDIR: return QStringLiteral("已有同名的文件夹");
    case EBUSY:
    case ETXTBSY: return QStringLiteral("文件正被其他程序使用");
    case EIO: return QStringLiteral("读写磁盘时出错");
    case ENOMEM: return QStringLiteral("内存不足");
    case EMFILE:
    case ENFILE: return QStringLiteral("同时打开的文件太多");
    case ENAMETOOLONG: return QStringLiteral("文件名太长");
    default: return QStringLiteral("系统错误(代码 %1)").arg(sysErrno);
    }
}

// The system's error number wins whenever the library failed on a file and the number is known.
// For example, LXW_ERROR_ZIP_CLOSE with ENOSPC gives the disk-full text. Otherwise a general text
// for the kind of failure is used, and the library's code only for errors that are not about
// files.
QString XlsxWriteErrorText(const QString& path, int lxwError, int sysErrno)
{
    QString why;
    if (IsFileError(lxwError) && sysErrno != 0)
        why = XlsxSystemErrorText(sysErrno);
    else if (lxwError == LXW_ERROR_MEMORY_MALLOC_FAILED)
        why = XlsxSystemErrorText(ENOMEM);
    else if (lxwError == LXW_ERROR_CREATING_XLSX_FILE)
        why = QStringLiteral("无法创建文件");
    else if (lxwError == LXW_ERROR_CREATING_TMPFILE || lxwError == LXW_ERROR_READING_TMPFILE)
        why = QStringLiteral("无法写入临时数据,磁盘空间可能不足");
    else if (IsFileError(lxwError))
        why = QStringLiteral("写入文件时出错,磁盘空间可能不足");
    else
        why = QStringLiteral("表格内容无法写成Excel文件(错误代码 %1)").arg(lxwError);
    return QStringLiteral("无法写入文件 %1: %2").arg(Native(path), why);
}

bool WriteXlsxStream(const QString& path, const QList<XlsxColumn>& columns, const XlsxRowSource& next,
                     QString* error, const QString& sheetName)
{
    const QFileInfo target(path);
    // Cheap checks come before any file is touched: an empty path, too many columns, a target that
    // is a folder, a missing folder, and a read-only target.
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
    // Up to 20 names such as .report.xlsx.0a1b2c3d.tmp are tried. O_EXCL makes a clash with an
    // existing file fail with EEXIST, which only moves on to the next random name; any other error
    // stops at once with the system's reason.
    for (int attempt = 0; attempt < 20 && tmpPath.isEmpty(); ++attempt) {
        const QString candidate = dir.filePath(QStringLiteral(".%1.%2.tmp")
                                                   .arg(target.fileName())
                                                   .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        const int fd = ::open(QFile::encodeName(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            tmpPath = candidate;
        } else if (errno != EEXIST) { // not a clash of names: the folder refuses
            return Fail(error, QStringLiteral("无法写入文件 %1: %2").arg(Native(path), XlsxSystemErrorText(errno)));
        }
    }
    // Reached only when all 20 names clashed.
    if (tmpPath.isEmpty())
        return Fail(error, QStringLiteral("无法写入文件 %1").arg(QDir::toNativeSeparators(path)));
    const QByteArray tmpName = QFile::encodeName(tmpPath);

    lxw_workbook_options options{};
    // Constant-memory mode needs the rows in increasing order, which the row loop keeps.
    options.constant_memory = LXW_TRUE; // rows go out in order: little memory for long lists
    // The rows wait in a temporary file (unnamed: removed as soon as it is open) in the
    // target's folder, not in the system's temporary folder: the library does not notice
    // when a write of that file fails, so a full temporary folder elsewhere would give a
    // workbook without its rows and no error. On the target's disk, the workbook's own
    // write then fails too, and says so.
    QByteArray tmpDir = QFile::encodeName(dir.absolutePath());
    // The pointer points into tmpDir, which lives until the function returns, past workbook_close.
    options.tmpdir = tmpDir.data();
    lxw_workbook* book = workbook_new_opt(tmpName.constData(), &options);
    // A workbook that could not be made is reported as lack of memory; its empty temporary file is
    // removed first.
    if (!book) {
        QFile::remove(tmpPath);
        return Fail(error, XlsxWriteErrorText(path, LXW_ERROR_MEMORY_MALLOC_FAILED, 0));
    }
    // The toUtf8() temporary lives until the call ends. A name the library refuses gives a null
    // sheet, and the sheet is then made again with the default name.
    lxw_worksheet* sheet = workbook_add_worksheet(book, sheetName.isEmpty() ? nullptr : sheetName.toUtf8().constData());
    int errNo = 0; // the system's error number behind `err`, when a file failed
    if (!sheet) {
        errno = 0;
        sheet = workbook_add_worksheet(book, nullptr); // the name was refused by Excel's rules
        errNo = errno;
    }
    // Without a sheet: its temporary file could not be made, or memory ran out.
    lxw_error err = sheet ? LXW_NO_ERROR : errNo != 0 ? LXW_ERROR_CREATING_TMPFILE : LXW_ERROR_MEMORY_MALLOC_FAILED;
    // Set when the source gives more rows than fit; this is reported apart from library errors.
    bool tooLong = false;

    if (err == LXW_NO_ERROR) {
        lxw_format* header = workbook_add_format(book);
        format_set_bold(header);
        format_set_pattern(header, LXW_PATTERN_SOLID);
        format_set_bg_color(header, 0xC0C0C0);
        format_set_border(header, LXW_BORDER_THIN);

        // Data rows get a height of 16, and the header row 20 with the bold grey format. The top
        // row is frozen only when there are columns.
        worksheet_set_default_row(sheet, 16, LXW_FALSE);
        // A negative Width leaves that column at the default width.
        for (int c = 0; c < columns.size(); ++c)
            if (columns.at(c).Width >= 0)
                worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), columns.at(c).Width,
                                     nullptr);
        worksheet_set_row(sheet, 0, 20, header);
        if (!columns.isEmpty())
            worksheet_freeze_panes(sheet, 1, 0);

        // Captions are cut like cell text; the loop stops at the first failed write.
        for (int c = 0; c < columns.size() && err == LXW_NO_ERROR; ++c) {
            const QByteArray caption = columns.at(c).Caption.left(kMaxCellText).toUtf8();
            err = worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), caption.constData(), header);
        }
        Writer w(sheet);
        QVariantList row;
        try {
            // Row 0 holds the captions, so data starts at r = 1. The row is cleared before each
            // call because the source appends to it. A source of exactly 1048575 rows ends
            // normally; a 1048576th row reaches r = 1048576 and sets tooLong.
            for (int r = 1; err == LXW_NO_ERROR; ++r) {
                row.clear();
                if (!next(row))
                    break;
                if (r >= kMaxRows) {
                    tooLong = true;
                    break;
                }
                // A short row leaves blank cells in the missing columns; values beyond the last
                // column are ignored.
                for (int c = 0; c < columns.size() && err == LXW_NO_ERROR; ++c)
                    err = w.Cell(r, c, c < row.size() ? row.at(c) : QVariant(), columns.at(c).Kind);
            }
        } catch (...) {
            workbook_close(book);
            QFile::remove(tmpPath);
            throw;
        }
    }

    // errno is cleared so that closeErrno holds only what the close set.
    errno = 0;
    const lxw_error closeErr = workbook_close(book); // frees the workbook in every case
    const int closeErrno = errno;
    // The first error wins: the close's result counts only when every earlier step succeeded.
    if (err == LXW_NO_ERROR) {
        err = closeErr;
        errNo = closeErrno;
    }
    // The workbook was still closed to free it, but it is thrown away.
    if (tooLong) {
        QFile::remove(tmpPath);
        return Fail(error, QStringLiteral("数据行数超过Excel工作表的上限(%1行)").arg(kMaxRows - 1));
    }
    if (err != LXW_NO_ERROR) {
        QFile::remove(tmpPath);
        return Fail(error, XlsxWriteErrorText(path, err, errNo));
    }
    // Replaces an earlier file of that name in one step.
    if (std::rename(tmpName.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        // errno is read before QFile::remove, which may change it.
        const QString why = XlsxSystemErrorText(errno);
        QFile::remove(tmpPath);
        return Fail(error, QStringLiteral("无法写入文件 %1: %2").arg(Native(path), why));
    }
    return true;
}

bool WriteXlsxWorkbook(const QString& path, const QList<XlsxColumn>& columns, int rowCount,
                       const XlsxCellReader& cell, QString* error, const QString& sheetName)
{
    // The header row counts too: 1048575 rows are accepted and 1048576 are refused. A negative
    // count is refused with the same message.
    if (rowCount < 0 || rowCount + 1 > kMaxRows)
        return Fail(error, QStringLiteral("数据行数超过Excel工作表的上限(%1行)").arg(kMaxRows - 1));
    // r is shared with the source by reference. cell is called once for each column of each row,
    // in row order, so it is called rowCount × columns times in all.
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

// A row shorter than the columns gives invalid values, which become blank cells.
bool WriteXlsxWorkbook(const QString& path, const QList<XlsxColumn>& columns, const QList<QVariantList>& rows,
                       QString* error, const QString& sheetName)
{
    return WriteXlsxWorkbook(
        path, columns, static_cast<int>(rows.size()),
        [&rows](int r, int c) { return c < rows.at(r).size() ? rows.at(r).at(c) : QVariant(); }, error, sheetName);
}
