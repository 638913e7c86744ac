/*
 * Lists the shops from ShopDao's list SQL in the columns below, opens the shop dialog for add and
 * modify, and asks ShopDao to delete. The default-row text from ShopDao makes RefListFrm refuse to
 * delete row 1. No mail flag is given, so this list has no mail pictures.
 */
#include "partners/ui/ShopEditFrm.h"

#include "partners/ShopDao.h"
#include "partners/ui/ShopInfoEditFrm.h"

TShopEditFrm::TShopEditFrm(QWidget* parent)
    : RefListFrm({QStringLiteral("ShopEditFrm"), QStringLiteral("店铺信息维护"), QStringLiteral("店铺"),
                  ShopDao::DefaultRowText()},
                 parent)
{
    resize(820, 420);
    ArrangeList();
}

TShopInfoEditFrm* TShopEditFrm::InfoFrm() { return Sub<TShopInfoEditFrm>(QStringLiteral("TShopInfoEditFrm")); }

SqlFragment TShopEditFrm::ListSql() const { return ShopDao().GetShopListSql(); }

QList<ListColumn> TShopEditFrm::Columns() const
{
    return {{QStringLiteral("Name"), QStringLiteral("店铺名称"), 100},
            {QStringLiteral("ShortName"), QStringLiteral("店铺简称"), 100},
            {QStringLiteral("WangWang"), QStringLiteral("主旺旺"), 80},
            {QStringLiteral("UserName"), QStringLiteral("负责人"), 80},
            {QStringLiteral("Addr"), QStringLiteral("地址"), 80},
            {QStringLiteral("Phone"), QStringLiteral("店铺电话"), 80},
            {QStringLiteral("WarehouseName"), QStringLiteral("默认仓库"), 80},
            {QStringLiteral("WebUrl"), QStringLiteral("店铺网址"), 250},
            {QStringLiteral("Rem"), QStringLiteral("备注"), 80}};
}

int TShopEditFrm::EditRecord(int id)
{
    TShopInfoEditFrm* dlg = InfoFrm();
    const bool saved = dlg->ShowForGrid(id) == QDialog::Accepted;
    // Only a saved add returns the new id, taken from the dialog's record, so the list can select
    // it; a modify or a cancel gives -1.
    return saved && id < 0 ? dlg->GetRecord().Id : -1;
}

DeleteResult TShopEditFrm::DeleteRecord(int id) { return ShopDao().DeleteShop(id); }
