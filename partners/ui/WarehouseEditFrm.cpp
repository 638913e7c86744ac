/*
 * Lists warehouses through the shared reference-list frame. It takes the list query, the columns,
 * the delete call and the edit dialog from the overrides here.
 */
#include "partners/ui/WarehouseEditFrm.h"

#include "partners/WarehouseDao.h"
#include "partners/ui/WarehouseInfoEditFrm.h"

TWarehouseEditFrm::TWarehouseEditFrm(QWidget* parent)
    : RefListFrm({QStringLiteral("WarehouseEditFrm"), QStringLiteral("仓库信息维护"), QStringLiteral("仓库"),
                  WarehouseDao::DefaultRowText()},
                 parent)
{
    resize(700, 420);
    ArrangeList();
}

TWarehouseInfoEditFrm* TWarehouseEditFrm::InfoFrm()
{
    return Sub<TWarehouseInfoEditFrm>(QStringLiteral("TWarehouseInfoEditFrm"));
}

SqlFragment TWarehouseEditFrm::ListSql() const { return WarehouseDao().GetWarehouseListSql(QStringLiteral("0")); }

QList<ListColumn> TWarehouseEditFrm::Columns() const
{
    return {{QStringLiteral("Name"), QStringLiteral("仓库名称"), 100},
            {QStringLiteral("Addr"), QStringLiteral("仓库地址"), 200},
            {QStringLiteral("UserName"), QStringLiteral("负责人"), 80},
            {QStringLiteral("Priority"), QStringLiteral("优先级"), 60},
            {QStringLiteral("Phone"), QStringLiteral("仓库电话"), 80},
            {QStringLiteral("Rem"), QStringLiteral("备注"), 80}};
}

// Returns the new record's id only when an add was saved. A modification or a cancel gives -1: id
// -1 saved as new id 7 gives 7, while id 3 saved gives -1.
int TWarehouseEditFrm::EditRecord(int id)
{
    TWarehouseInfoEditFrm* dlg = InfoFrm();
    const bool saved = dlg->ShowWarehouseInfo(id) == QDialog::Accepted;
    return saved && id < 0 ? dlg->GetRecord().Id : -1;
}

DeleteResult TWarehouseEditFrm::DeleteRecord(int id) { return WarehouseDao().DeleteWarehouse(id); }
