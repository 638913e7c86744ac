/*
 * Reads and writes the shops and finds the shop of a system user or of the current login. Every
 * read takes its rows from the single kSelectShop statement, and ReadShop reads them by column
 * name. Adds and updates check both names first, then bind Columns() with Values(). A delete runs
 * through GuardedDelete and goes ahead only when CanDeleteShop finds no administrator or staff row
 * naming the shop; shop 1 is never deleted.
 */
#include "partners/ShopDao.h"

#include "core/CommonInfo.h"
#include "core/SysDao.h"
#include "partners/EmployeeDao.h"

#include <QSqlQuery>

using namespace partners_detail;

namespace {

const QStringList& Columns()
{
    // The order must match Values() item by item; Id is not written.
    static const QStringList columns{QStringLiteral("Name"),      QStringLiteral("ShortName"), QStringLiteral("WangWang"),
                                     QStringLiteral("WebUrl"),    QStringLiteral("ManagerId"), QStringLiteral("Addr"),
                                     QStringLiteral("Phone"),     QStringLiteral("DefaultWarehouse"),
                                     QStringLiteral("Rem")};
    return columns;
}

QVariantList Values(const ShopInfo& s)
{
    return {Text(s.Name), Text(s.ShortName), Text(s.WangWang), Text(s.WebUrl), s.ManagerId,
            Text(s.Addr), Text(s.Phone),     s.DefaultWarehouse, Text(s.Rem)};
}

// Name is checked first, so when both names are blank the caller gets the name message.
void CheckNames(const ShopInfo& shop)
{
    RequireName(shop.Name, ShopDao::NoNameText());
    RequireName(shop.ShortName, ShopDao::NoShortNameText());
}

const QString kSelectShop = QStringLiteral(
    "SELECT Id, Name, ShortName, WangWang, WebUrl, ManagerId, Addr, Phone, DefaultWarehouse, Rem FROM Shop");

} // namespace

void ShopDao::ReadShop(const QSqlRecord& row, ShopInfo& shop)
{
    // Values are read by name, so the column order of kSelectShop does not matter here.
    shop.Id = row.value(QStringLiteral("Id")).toInt();
    shop.Name = Text(row.value(QStringLiteral("Name")).toString());
    shop.ShortName = Text(row.value(QStringLiteral("ShortName")).toString());
    shop.WangWang = Text(row.value(QStringLiteral("WangWang")).toString());
    shop.WebUrl = Text(row.value(QStringLiteral("WebUrl")).toString());
    shop.ManagerId = row.value(QStringLiteral("ManagerId")).toInt();
    shop.Addr = Text(row.value(QStringLiteral("Addr")).toString());
    shop.Phone = Text(row.value(QStringLiteral("Phone")).toString());
    shop.DefaultWarehouse = row.value(QStringLiteral("DefaultWarehouse")).toInt();
    shop.Rem = Text(row.value(QStringLiteral("Rem")).toString());
}

void ShopDao::GetAllShops(QList<ShopInfo>& list)
{
    QSqlQuery& q = Select(kSelectShop + QStringLiteral(" ORDER BY Id"));
    while (q.next()) {
        ShopInfo s;
        ReadShop(q.record(), s);
        // The cached list shows each shop under its short name, so Name is overwritten; the list
        // is ordered by Id.
        s.Name = s.ShortName;
        list.append(std::move(s));
    }
    q.finish();
}

std::optional<ShopInfo> ShopDao::GetShopById(int id)
{
    QSqlQuery& q = Select(kSelectShop + QStringLiteral(" WHERE Id = ?"), {id});
    std::optional<ShopInfo> found;
    if (q.next()) {
        ShopInfo s;
        ReadShop(q.record(), s);
        found = std::move(s);
    }
    q.finish();
    return found;
}

int ShopDao::GetUserShopId(const SysUserInfo& user)
{
    // AuthGroupId 1 is the administrators' group, whose shop comes from SysDao. Any other user is
    // treated as staff, and a missing staff row gives -1.
    if (user.AuthGroupId.trimmed() == QLatin1String("1"))
        return SysDao().GetAdminShop(user.UserIdInGroup);
    return EmployeeDao().GetEmployeeShop(user.UserIdInGroup);
}

int ShopDao::GetLoginShopId()
{
    // -1 without a login. The login's fields are copied into a SysUserInfo so that one lookup
    // serves both cases.
    const LoginInfo* login = GetCommonInfo()->GetLoginInfo();
    if (!login)
        return -1;
    SysUserInfo user;
    user.Id = login->UserId;
    user.AuthGroupId = QString::number(login->AuthGroupId);
    user.UserIdInGroup = login->UserIdInGroup;
    return GetUserShopId(user);
}

std::optional<ShopInfo> ShopDao::GetLoginShop()
{
    const int id = GetLoginShopId();
    // Also nullopt when no shop row has the id.
    if (id == -1)
        return std::nullopt;
    return GetShopById(id);
}

SqlFragment ShopDao::GetShopListSql() const
{
    // The LEFT JOINs keep shops without a manager user or a warehouse, with NULL names; the newest
    // shops come first.
    return SqlFragment{QStringLiteral("SELECT a.Name, a.ShortName, a.WangWang, b.UserName, a.Addr, a.Phone, "
                                      "c.Name AS WarehouseName, "
                                      "a.WebUrl, a.Rem, a.Id FROM Shop a "
                                      "LEFT JOIN SysUser b ON a.ManagerId = b.Id "
                                      "LEFT JOIN Warehouse c ON a.DefaultWarehouse = c.Id "
                                      "ORDER BY a.Id DESC"),
                       {}};
}

int ShopDao::AddShop(const ShopInfo& shop)
{
    CheckNames(shop);
    return int(InsertRecord(QStringLiteral("Shop"), Columns(), Values(shop)));
}

void ShopDao::UpdateShop(const ShopInfo& shop)
{
    CheckNames(shop);
    // A single statement, so no transaction; zero changed rows means the shop is gone.
    RequireRowChanged(UpdateRecordById(QStringLiteral("Shop"), Columns(), Values(shop), QStringLiteral("Id"), shop.Id),
                      QStringLiteral("要修改的店铺已不存在"));
}

bool ShopDao::CanDeleteShop(int id)
{
    // Staff rows count even when DeleteFlg marks them deleted, so a shop named only by deleted
    // members is still refused.
    return Scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM AdminUser WHERE Shop = ? "
                                 "UNION ALL SELECT 1 FROM EmployeeInfo WHERE Shop = ?)"),
                  {id, id})
               .toInt()
        == 0;
}

DeleteResult ShopDao::DeleteShop(int id)
{
    // Shop 1 is refused before any transaction or query.
    if (id == 1)
        return DeleteResult::Refused(DefaultRowText());
    return GuardedDelete(*this, QStringLiteral("Shop"), id, [this, id] { return CanDeleteShop(id); }, InUseText());
}
