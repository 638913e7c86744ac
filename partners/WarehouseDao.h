#pragma once
#include "core/BaseDao.h"
#include "core/DbTypes.h"
#include "partners/PartnerDaoSupport.h"
#include "partners/WarehouseInfo.h"

#include <QList>
#include <QString>

#include <optional>

// Data access of the warehouses (table Warehouse); warehouse 1 is the default warehouse.
//
// Every value is bound; every failure throws DbError. A warehouse's name is required and
// its priority lies within 1..100.
class WarehouseDao : public BaseDao {
public:
    // Appends every warehouse with every column, by Id (the cached warehouse list).
    void GetAllWarehouses(QList<WarehouseInfo>& list);
    // The whole row, nullopt when there is none.
    std::optional<WarehouseInfo> GetWarehouseById(int id);
    // The default warehouse of the logged-in user's shop. A user without a shop (no
    // login, or the user's administrator or staff row or its shop row is missing) gets
    // the default warehouse 1. nullopt only when the warehouse so chosen does not exist.
    std::optional<WarehouseInfo> GetShopDefaultWarehouse();
    // The warehouse grid. Columns: 0 name, 1 address, 2 the person in charge's UserName
    // (empty when that user row is gone; the warehouse is listed all the same),
    // 3 priority, 4 phone, 5 remark, 6 Id; newest first. The name filter is trimmed and
    // matched literally as "contains"; "0" or blanks add nothing.
    SqlFragment GetWarehouseListSql(const QString& name) const;
    // Inserts the warehouse; returns its new Id.
    int AddWarehouse(const WarehouseInfo& warehouse);
    // Rewrites the warehouse with the record's Id. Throws when the warehouse is gone.
    void UpdateWarehouse(const WarehouseInfo& warehouse);
    // True when nothing names the warehouse: no sales order (held till sales included)
    // or purchase order of any state, no shop as its default, and no stock row of it
    // holding a count other than 0.
    bool CanDeleteWarehouse(int id);
    // Deletes the warehouse with its stock rows (all at 0): refused for the default
    // warehouse and while CanDeleteWarehouse is false; the check and the delete run in
    // one transaction.
    DeleteResult DeleteWarehouse(int id);

    static QString DefaultRowText() { return QStringLiteral("默认仓库不能被删除!"); }
    static QString InUseText() { return QStringLiteral("此仓库已有库存或已经被某店铺置为默认仓库,不能被删除！"); }
    static QString NoNameText() { return QStringLiteral("仓库名称不能为空,请重新输入!"); }
    static QString BadPriorityText() { return QStringLiteral("优先级需为1至100间的整数!"); }
};
