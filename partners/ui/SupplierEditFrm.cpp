/*
 * Lists the suppliers through PartnerListFrm, passing the supplier level codes for its level
 * filter. It opens the supplier dialog for add and modify, and deletes through SupplierDao.
 */
#include "partners/ui/SupplierEditFrm.h"

#include "core/SysRecords.h"
#include "partners/SupplierDao.h"
#include "partners/ui/SupplierInfoEditFrm.h"

#include <QLineEdit>

TSupplierEditFrm::TSupplierEditFrm(QWidget* parent)
    : PartnerListFrm(QStringLiteral("SupplierEditFrm"), QStringLiteral("供应商信息维护"), QStringLiteral("供应商"),
                     CodeListIndex::SupplierLevel, parent)
{
}

TSupplierInfoEditFrm* TSupplierEditFrm::InfoFrm()
{
    return Sub<TSupplierInfoEditFrm>(QStringLiteral("TSupplierInfoEditFrm"));
}

SqlFragment TSupplierEditFrm::ListSql() const
{
    // Built from the current name part and the source and level filters, where -1 stands for 不限 on
    // either filter.
    return SupplierDao().GetSupplierListSql(Edit1->text(), TypeFilter(), LevelFilter());
}

QList<ListColumn> TSupplierEditFrm::Columns() const
{
    return {{QStringLiteral("SupplierName"), QStringLiteral("供应商名称"), 100},
            {QStringLiteral("Addr"), QStringLiteral("地址"), 150},
            {QStringLiteral("SourceName"), QStringLiteral("来源"), 80},
            {QStringLiteral("LevelName"), QStringLiteral("等级"), 60},
            {QStringLiteral("Phone"), QStringLiteral("固定电话"), 80},
            {QStringLiteral("MobilePhone"), QStringLiteral("手机"), 80},
            {QStringLiteral("EMail"), QStringLiteral("电子邮箱"), 100},
            {QStringLiteral("QQ"), QStringLiteral("QQ号"), 80},
            {QStringLiteral("WangWang"), QStringLiteral("旺旺号"), 80},
            {QStringLiteral("Rem"), QStringLiteral("备注"), 100}};
}

int TSupplierEditFrm::EditRecord(int id)
{
    TSupplierInfoEditFrm* dlg = InfoFrm();
    const bool saved = dlg->ShowSupplierInfo(id) == QDialog::Accepted;
    // Only a saved add yields the new id for the list to select; a modify or a cancel gives -1.
    return saved && id < 0 ? dlg->GetRecord().Id : -1;
}

DeleteResult TSupplierEditFrm::DeleteRecord(int id) { return SupplierDao().DeleteSupplier(id); }
