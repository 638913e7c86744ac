#pragma once
#include "core/BaseDao.h"
#include "core/DbTypes.h"
#include "core/SysRecords.h"
#include "partners/PartnerDaoSupport.h"
#include "partners/ShopInfo.h"

#include <QList>
#include <QSqlRecord>
#include <QString>

#include <optional>

// Data access of the shops (table Shop); shop 1 is the default shop.
//
// Every value is bound; every failure throws DbError. Name and short name are required.
class ShopDao : public BaseDao {
public:
    // Appends every shop, by Id, for the cached shop list: Name and ShortName both hold
    // the short name (what shop combo boxes show); every other column as stored.
    void GetAllShops(QList<ShopInfo>& list);
    // Copies a Shop row (every column, Name from Name) into `shop`.
    static void ReadShop(const QSqlRecord& row, ShopInfo& shop);
    // The whole row (full Name), nullopt when there is none.
    std::optional<ShopInfo> GetShopById(int id);
    // The shop Id of a system user: an administrator's (AuthGroupId "1") from its
    // AdminUser row, anyone else's from the staff row UserIdInGroup names (deleted rows
    // count); -1 when that row is missing.
    int GetUserShopId(const SysUserInfo& user);
    // The same for the logged-in user; -1 before a login.
    int GetLoginShopId();
    // The logged-in user's shop, nullopt when there is none (no login, no row).
    std::optional<ShopInfo> GetLoginShop();
    // The shop grid. Columns: 0 name, 1 short name, 2 WangWang, 3 the manager's UserName,
    // 4 address, 5 phone, 6 the default warehouse's Name, 7 web address, 8 remark, 9 Id;
    // newest first. A shop whose manager or warehouse row is gone is listed with an empty
    // cell.
    SqlFragment GetShopListSql() const;
    // Inserts the shop; returns its new Id.
    int AddShop(const ShopInfo& shop);
    // Rewrites the shop with the record's Id. Throws when the shop is gone.
    void UpdateShop(const ShopInfo& shop);
    // True when no administrator and no staff row (deleted ones too) belongs to the shop.
    bool CanDeleteShop(int id);
    // Deletes the shop: refused for the default shop and while CanDeleteShop is false; the
    // check and the delete run in one transaction.
    DeleteResult DeleteShop(int id);

    static QString DefaultRowText() { return QStringLiteral("默认店铺不能被删除!"); }
    static QString InUseText()
    {
        return QStringLiteral("此店铺已经被系统中用户所隶属,不能被删除,要删除请先解除该店铺的系统用户隶属。");
    }
    static QString NoNameText() { return QStringLiteral("店铺名称不能为空,请重新输入!"); }
    static QString NoShortNameText() { return QStringLiteral("店铺简称不能为空,请重新输入!"); }
};
