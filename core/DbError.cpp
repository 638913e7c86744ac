#include "core/DbError.h"

#include <QSqlError>

#include <sqlite3.h>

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

QString DbBusyText() { return QStringLiteral("数据库正被其他用户使用,请稍后再试"); }

QString DbFullText()
{
    return QStringLiteral("磁盘空间不足或数据文件已达到大小上限,数据未能保存。请清理磁盘空间后再试");
}

QString DbReadOnlyText() { return QStringLiteral("数据文件或其所在的文件夹是只读的,数据未能保存"); }

QString UniqueKeyText(const QString& driverText)
{
    // "UNIQUE constraint failed: AuthGroup.AuthGroupName"
    struct Key {
        const char* column;
        const char* text;
    };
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

void ThrowDbError(int sqliteCode, const QString& driverText, const QString& statement)
{
    const QString detail = statement.isEmpty() ? driverText : driverText + QStringLiteral("\n") + statement;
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
        throw DbError(QStringLiteral("数据文件已损坏或不是有效的数据库文件"), detail);
    default:
        break;
    }
    if (driverText.contains(QLatin1String("UNIQUE constraint failed"), Qt::CaseInsensitive))
        throw UniqueKeyError(UniqueKeyText(driverText), detail);
    throw DbError(driverText, statement);
}

void ThrowDbError(const QSqlError& error, const QString& statement)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    ThrowDbError(ok ? code : SQLITE_ERROR, error.text(), statement);
}
