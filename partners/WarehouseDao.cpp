/*
 * Reads and writes warehouses in table Warehouse. Reads share one SELECT text and ReadWarehouse;
 * writes share Columns and Values, and CheckWarehouse runs before every write. Warehouse 1 is the
 * fallback for users without a shop and is never deleted. Other deletes go through a usage check,
 * and the same transaction also clears the warehouse's empty stock rows.
 */
#include "partners/WarehouseDao.h"

#include "core/DbError.h"
#include "partners/ShopDao.h"

#include <QSqlQuery>

using namespace partners_detail;

namespace {

// Paired by position with Values, so both lists must keep this order.
const QStringList& Columns()
{
    static const QStringList columns{QStringLiteral("Name"),     QStringLiteral("Addr"),  QStringLiteral("ChargeMan"),
                                     QStringLiteral("Priority"), QStringLiteral("Phone"), QStringLiteral("Rem")};
    return columns;
}

QVariantList Values(const WarehouseInfo& w)
{
    return {Text(w.Name), Text(w.Addr), w.ChargeMan, w.Priority, Text(w.Phone), Text(w.Rem)};
}

const QString kSelectWarehouse =
    QStringLiteral("SELECT Id, Name, Addr, ChargeMan, Priority, Phone, Rem FROM Warehouse");

// Reads columns by position, so it fits only queries that begin with kSelectWarehouse's column
// list.
WarehouseInfo ReadWarehouse(const QSqlQuery& q)
{
    WarehouseInfo w;
    w.Id = q.value(0).toInt();
    w.Name = Text(q.value(1).toString());
    w.Addr = Text(q.value(2).toString());
    w.ChargeMan = q.value(3).toInt();
    w.Priority = q.value(4).toInt();
    w.Phone = Text(q.value(5).toString());
    w.Rem = Text(q.value(6).toString());
    return w;
}

constexpr int kDefaultWarehouse = 1;

} // namespace

void WarehouseDao::GetAllWarehouses(QList<WarehouseInfo>& list)
{
    QSqlQuery& q = Select(kSelectWarehouse + QStringLiteral(" ORDER BY Id"));
    while (q.next())
        list.append(ReadWarehouse(q));
    q.finish();
}

std::optional<WarehouseInfo> WarehouseDao::GetWarehouseById(int id)
{
    QSqlQuery& q = Select(kSelectWarehouse + QStringLiteral(" WHERE Id = ?"), {id});
    std::optional<WarehouseInfo> found;
    if (q.next())
        found = ReadWarehouse(q);
    q.finish();
    return found;
}

std::optional<WarehouseInfo> WarehouseDao::GetShopDefaultWarehouse()
{
    const std::optional<ShopInfo> shop = ShopDao().GetLoginShop();
    // When there is no login shop, for whatever reason, warehouse 1 is used. A shop row that names
    // a missing warehouse yields nullopt.
    return GetWarehouseById(shop ? shop->DefaultWarehouse : kDefaultWarehouse);
}

SqlFragment WarehouseDao::GetWarehouseListSql(const QString& name) const
{
    SqlFragment f;
    // The LEFT JOIN keeps a warehouse whose person in charge has no SysUser row; that name cell is
    // then empty.
    f.sql = QStringLiteral("SELECT a.Name, a.Addr, b.UserName, a.Priority, a.Phone, a.Rem, a.Id FROM Warehouse a "
                           "LEFT JOIN SysUser b ON a.ChargeMan = b.Id WHERE 1=1");
    AppendNameFilter(f, QStringLiteral("a.Name"), name, true);
    f.sql += QStringLiteral(" ORDER BY a.Id DESC");
    return f;
}

static void CheckWarehouse(const WarehouseInfo& warehouse)
{
    RequireName(warehouse.Name, WarehouseDao::NoNameText());
    // Priority 0 or 101 is refused, while 1 and 100 pass. The check runs before any SQL.
    if (warehouse.Priority < 1 || warehouse.Priority > 100)
        throw DbError(WarehouseDao::BadPriorityText());
}

int WarehouseDao::AddWarehouse(const WarehouseInfo& warehouse)
{
    CheckWarehouse(warehouse);
    return int(InsertRecord(QStringLiteral("Warehouse"), Columns(), Values(warehouse)));
}

void WarehouseDao::UpdateWarehouse(const WarehouseInfo& warehouse)
{
    CheckWarehouse(warehouse);
    RequireRowChanged(UpdateRecordById(QStringLiteral("Warehouse"), Columns(), Values(warehouse), QStringLiteral("Id"),
                                       warehouse.Id),
                      QStringLiteral("要修改的仓库已不存在"));
}

bool WarehouseDao::CanDeleteWarehouse(int id)
{
    // EXISTS yields 1 or 0, so the result is true only when none of the four branches finds a row.
    // The same id is bound once for each placeholder. Stock rows holding a count of 0 do not block
    // the delete.
    return Scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM SellOrders WHERE WarehouseId = ? "
                                 "UNION ALL SELECT 1 FROM BuyOrders WHERE WarehouseId = ? "
                                 "UNION ALL SELECT 1 FROM Shop WHERE DefaultWarehouse = ? "
                                 "UNION ALL SELECT 1 FROM PdtCount WHERE WarehouseId = ? AND PdtCount <> 0)"),
                  {id, id, id, id})
               .toInt()
        == 0;
}

DeleteResult WarehouseDao::DeleteWarehouse(int id)
{
    // Warehouse 1 is refused before any query runs.
    if (id == kDefaultWarehouse)
        return DeleteResult::Refused(DefaultRowText());
    // What is left of its stock rows holds nothing; they go with the warehouse.
    return GuardedDelete(*this, QStringLiteral("Warehouse"), id, [this, id] { return CanDeleteWarehouse(id); },
                         InUseText(),
                         [this, id] { ExecSql(QStringLiteral("DELETE FROM PdtCount WHERE WarehouseId = ?"), {id}); });
}
