/*
 * Turns a failed statement into the exception kind and the Chinese user text that fit it. A failed
 * query goes to its QSqlError with its own connection, that error goes to the code-and-text
 * overload, and that overload throws exactly once. It tests causes in a fixed order: a foreign
 * journal or a system cause, then the primary result code, then the constraint kinds, then missing
 * tables, then a general text. DbFailureWords keeps, per thread, the wording that the save texts
 * fetch through NotDone and Again.
 */
#include "core/DbError.h"

#include "core/DBMgr.h"

#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <utility>

DbError::DbError(const QString& message, const QString& statement)
    : AppError(message, statement)
{
}

QString DbError::Text() const
{
    if (Statement().isEmpty())
        return Message();
    return Message() + QStringLiteral("\n") + Statement();
}

namespace {
// Top of a per-thread stack: each DbFailureWords links the one it covered, so its destructor
// restores the outer wording. Objects must therefore end in reverse order of creation, on the
// thread that made them.
thread_local const DbFailureWords* t_words = nullptr;
}

DbFailureWords::DbFailureWords(QString notDone, QString again)
    : m_notDone(std::move(notDone))
    , m_again(std::move(again))
    , m_previous(t_words)
{
    t_words = this;
}

DbFailureWords::~DbFailureWords() { t_words = m_previous; }

// With no DbFailureWords alive on this thread, the save's wording is used.
QString DbFailureWords::NotDone() { return t_words ? t_words->m_notDone : QStringLiteral("数据未能保存"); }

QString DbFailureWords::Again() { return t_words ? t_words->m_again : QStringLiteral("再保存一次"); }

QString DbBusyText() { return QStringLiteral("数据库正被其他用户使用,请稍后再试"); }

QString DbFullText()
{
    return QStringLiteral("磁盘空间不足或数据文件已达到大小上限,数据未能保存。请清理磁盘空间后再试");
}

QString DbReadOnlyText() { return QStringLiteral("数据文件或其所在的文件夹是只读的,数据未能保存"); }

QString DbDamagedText() { return QStringLiteral("数据文件已损坏或不是有效的数据库文件"); }

bool HasChinese(const QString& text)
{
    // Only the CJK Unified Ideographs block 0x4E00–0x9FFF counts: "数据" holds one, while Chinese
    // punctuation alone or "abc" does not.
    for (const QChar c : text)
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
            return true;
    return false;
}

QString ConstraintText(const QString& driverText)
{
    // "NOT NULL constraint failed: Table.Column" and its kin; a unique key has its own kind.
    struct Kind {
        const char* words;
        const char* text;
    };
    // Checked top to bottom, first match wins, so the general "constraint failed" must stay last:
    // every specific text contains it.
    static const Kind kinds[] = {
        {"NOT NULL constraint failed", "有必须填写的内容是空的,数据未能保存"},
        {"CHECK constraint failed", "有内容不符合要求,数据未能保存"},
        {"FOREIGN KEY constraint failed", "引用的记录不存在或仍被其他记录引用,数据未能保存"},
        {"PRIMARY KEY", "相同的记录已经存在,数据未能保存"},
        {"constraint failed", "数据不符合要求,未能保存"},
    };
    // A unique key gets an empty text here, so the caller asks UniqueKeyText for its own.
    if (driverText.contains(QLatin1String("UNIQUE constraint failed"), Qt::CaseInsensitive))
        return QString();
    for (const Kind& k : kinds)
        if (driverText.contains(QLatin1String(k.words), Qt::CaseInsensitive))
            return QString::fromUtf8(k.text);
    return QString();
}

QString UniqueKeyText(const QString& driverText)
{
    // "UNIQUE constraint failed: AuthGroup.AuthGroupName"
    struct Key {
        const char* column;
        const char* text;
    };
    // Matched as case-insensitive substrings, so a compound key must be listed exactly as the
    // driver joins its columns. For example "UNIQUE constraint failed: PdtStyle.PdtCode,
    // PdtStyle.StyleId" gives "该规格已经存在".
    static const Key keys[] = {
        {"AuthGroup.AuthGroupName", "此权限组名称已经存在"},
        {"AdminUser.UserName", "此管理员名称已经存在"},
        {"LoginUser.LoginName", "此登录名称已经存在"},
        {"ProductDefine.PdtCode", "此商品编码已经存在"},
        {"ProductDefine.QryCode", "此商品类别编号已经存在"},
        {"StyleDefine.StyleName", "此规格组名称已经存在"},
        {"AllStyle.StyleId, AllStyle.ItemName", "此规格名称已经存在"},
        {"PdtStyle.PdtCode, PdtStyle.StyleId", "该规格已经存在"},
        {"SellOrders.OrderId", "此订单号已经存在"},
        {"BuyOrders.OrderId", "此订单号已经存在"},
        {"WorkDays.YY", "此年份的工作日已经存在"},
        {"SysSetting.SettingType", "此系统设置已经存在"},
    };
    for (const Key& k : keys)
        if (driverText.contains(QLatin1String(k.column), Qt::CaseInsensitive))
            return QString::fromUtf8(k.text);
    return QStringLiteral("相同的记录已经存在");
}

void ThrowDbError(int sqliteCode, const QString& driverText, const QString& statement, sqlite3* failedOn)
{
    const QString detail = statement.isEmpty() ? driverText : driverText + QStringLiteral("\n") + statement;
    // A journal beside the data file that a program of another account left and this one
    // may not write or remove fails the save as a disk fault would: the journal is named.
    if (const int code = sqliteCode & 0xff; code == SQLITE_IOERR || code == SQLITE_CANTOPEN || code == SQLITE_READONLY)
        if (const QString journal = DBMgr::ForeignJournalText(DbFailureWords::NotDone()); !journal.isEmpty())
            throw DbStorageError(journal, detail);
    // Otherwise the cause the system gave the connection that failed: a permission is never
    // told as a full disk.
    if (const QString cause = DBMgr::IoFailureText(sqliteCode, failedOn ? sqlite3_system_errno(failedOn) : 0);
        !cause.isEmpty())
        throw DbStorageError(cause, detail);
    // SQLITE_CONSTRAINT and SQLITE_ERROR are not handled here; they fall through to the text tests
    // below.
    switch (sqliteCode & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        throw DbBusyError(DbBusyText(), detail);
    case SQLITE_FULL:
        throw DbStorageError(DbFullText(), detail);
    case SQLITE_READONLY:
        throw DbStorageError(DbReadOnlyText(), detail);
    case SQLITE_IOERR:
        throw DbStorageError(QStringLiteral("读写数据文件失败(磁盘已满、文件超过大小上限或磁盘故障),数据未能保存"),
                             detail);
    case SQLITE_CANTOPEN:
        throw DbStorageError(QStringLiteral("无法打开数据文件或其临时文件(文件夹可能是只读的),数据未能保存"), detail);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        throw DbError(DbDamagedText(), detail);
    case SQLITE_NOMEM:
        throw DbError(QStringLiteral("内存不足,操作没有完成"), detail);
    case SQLITE_TOOBIG:
        throw DbError(QStringLiteral("要保存的内容太大,数据未能保存"), detail);
    default:
        break;
    }
    if (driverText.contains(QLatin1String("UNIQUE constraint failed"), Qt::CaseInsensitive))
        throw UniqueKeyError(UniqueKeyText(driverText), detail);
    if (const QString text = ConstraintText(driverText); !text.isEmpty())
        throw DbError(text, detail);
    if (driverText.contains(QLatin1String("no such table"), Qt::CaseInsensitive)
        || driverText.contains(QLatin1String("no such column"), Qt::CaseInsensitive))
        throw DbError(QStringLiteral("数据文件缺少本系统需要的表或字段:它可能不是本系统的数据文件,或者已经损坏"), detail);
    // The driver's own words are English: the user reads a text of ours (a message raised
    // by one of our own triggers is already ours and is kept).
    if ((sqliteCode & 0xff) == SQLITE_CONSTRAINT || HasChinese(driverText))
        throw DbError(driverText, statement);
    // The number shown is the full code as passed in, extended part included.
    throw DbError(QStringLiteral("数据库操作失败,操作没有完成(错误代码 %1)").arg(sqliteCode), detail);
}

void ThrowDbError(const QSqlError& error, const QString& statement, sqlite3* failedOn)
{
    bool ok = false;
    // A native code that is not a number is treated as SQLITE_ERROR, which reaches the text tests.
    const int code = error.nativeErrorCode().toInt(&ok);
    // The database's own words, without the driver's English tail ("Unable to fetch row").
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    ThrowDbError(ok ? code : SQLITE_ERROR, text, statement, failedOn);
}

sqlite3* ConnectionOf(const QSqlQuery& query) { return DBMgr::HandleOf(query.driver()); }

void ThrowDbError(const QSqlQuery& query, const QString& statement)
{
    ThrowDbError(query.lastError(), statement, ConnectionOf(query));
}
