#include "partners/ui/WarehouseEditFrm.h"

#include "partners/WarehouseDao.h"
#include "partners/ui/PartnerUi.h"
#include "partners/ui/WarehouseInfoEditFrm.h"

TWarehouseEditFrm::TWarehouseEditFrm(QWidget* parent)
    : ListFrm(QStringLiteral("WarehouseEditFrm"), QStringLiteral("仓库信息维护"), parent)
{
    resize(700, 420);
    Panel4 = AddHeader(QStringLiteral("Panel4"));
    Image3 = AddToolPicture(QStringLiteral("Image3"), QStringLiteral("add"), QStringLiteral("增加仓库"), [this] { Image3Click(); });
    Image1 = AddToolPicture(QStringLiteral("Image1"), QStringLiteral("modify"), QStringLiteral("修改仓库"), [this] { Image1Click(); });
    Image2 = AddToolPicture(QStringLiteral("Image2"), QStringLiteral("delete"), QStringLiteral("删除仓库"), [this] { Image2Click(); });
    Image7 = AddToolPicture(QStringLiteral("Image7"), QStringLiteral("export"), QStringLiteral("导出"), [this] { Image7Click(); });
    Image4 = AddToolPicture(QStringLiteral("Image4"), QStringLiteral("close"), QStringLiteral("退出"), [this] { Image4Click(); });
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

QString TWarehouseEditFrm::DeleteTitle() const { return partner_ui::ConfirmDeleteTitle(); }

void TWarehouseEditFrm::Image3Click()
{
    TWarehouseInfoEditFrm* dlg = InfoFrm();
    const bool added = dlg->ShowWarehouseInfo(-1) == QDialog::Accepted;
    RefreshList();
    if (added)
        SelectKey(dlg->GetRecord().Id);
}

void TWarehouseEditFrm::Image1Click()
{
    if (CurrentRow() < 0)
        return;
    InfoFrm()->ShowWarehouseInfo(CurrentKey().toInt());
    RefreshList();
}

void TWarehouseEditFrm::Image2Click()
{
    partner_ui::DeleteCurrent(
        this, WarehouseDao::DefaultRowText(), QStringLiteral("删除仓库失败: "),
        [](int id) { return WarehouseDao().DeleteWarehouse(id); }, [this] { RefreshList(); });
}
