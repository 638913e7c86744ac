#include "partners/ui/ShopEditFrm.h"

#include "partners/ShopDao.h"
#include "partners/ui/PartnerUi.h"
#include "partners/ui/ShopInfoEditFrm.h"

TShopEditFrm::TShopEditFrm(QWidget* parent)
    : ListFrm(QStringLiteral("ShopEditFrm"), QStringLiteral("店铺信息维护"), parent)
{
    resize(820, 420);
    Panel4 = AddHeader(QStringLiteral("Panel4"));
    Image3 = AddToolPicture(QStringLiteral("Image3"), QStringLiteral("add"), QStringLiteral("增加店铺"), [this] { Image3Click(); });
    Image1 = AddToolPicture(QStringLiteral("Image1"), QStringLiteral("modify"), QStringLiteral("修改店铺"), [this] { Image1Click(); });
    Image2 = AddToolPicture(QStringLiteral("Image2"), QStringLiteral("delete"), QStringLiteral("删除店铺"), [this] { Image2Click(); });
    Image7 = AddToolPicture(QStringLiteral("Image7"), QStringLiteral("export"), QStringLiteral("导出"), [this] { Image7Click(); });
    Image4 = AddToolPicture(QStringLiteral("Image4"), QStringLiteral("close"), QStringLiteral("退出"), [this] { Image4Click(); });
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

QString TShopEditFrm::DeleteTitle() const { return partner_ui::ConfirmDeleteTitle(); }

void TShopEditFrm::Image3Click()
{
    TShopInfoEditFrm* dlg = InfoFrm();
    const bool added = dlg->ShowForGrid(-1) == QDialog::Accepted;
    RefreshList();
    if (added)
        SelectKey(dlg->GetRecord().Id);
}

void TShopEditFrm::Image1Click()
{
    if (CurrentRow() < 0)
        return;
    InfoFrm()->ShowForGrid(CurrentKey().toInt());
    RefreshList();
}

void TShopEditFrm::Image2Click()
{
    partner_ui::DeleteCurrent(
        this, ShopDao::DefaultRowText(), QStringLiteral("删除店铺失败: "),
        [](int id) { return ShopDao().DeleteShop(id); }, [this] { RefreshList(); });
}
