/*
 * Maps a ShopInfo onto the dialog's edits, memo and two combos and back again, through the
 * PartnerDlg hooks. LoadFields fills the fields and refills both combos at each showing.
 * ReadFields copies the held record and overwrites only the fields on the form. Checks names the
 * required entries, and WriteRecord adds or updates, storing the new id in the record.
 */
#include "partners/ui/ShopInfoEditFrm.h"

#include "core/CommonInfo.h"
#include "core/ui/kit/ComboFill.h"
#include "partners/ShopDao.h"
#include "partners/ui/PartnerUi.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

TShopInfoEditFrm::TShopInfoEditFrm(QWidget* parent)
    : PartnerDlg(QStringLiteral("ShopInfoEditFrm"), QStringLiteral("增加新店铺"), QStringLiteral("修改店铺信息"), parent)
{
    QFormLayout* form = AddForm();
    Edit1 = AddEdit(form, QStringLiteral("Edit1"), QStringLiteral("店铺名称"));
    Edit2 = AddEdit(form, QStringLiteral("Edit2"), QStringLiteral("店铺简称"));
    Edit3 = AddEdit(form, QStringLiteral("Edit3"), QStringLiteral("主旺旺"));
    ComboBox1 = AddCombo(form, QStringLiteral("ComboBox1"), QStringLiteral("负责人"));
    Edit4 = AddEdit(form, QStringLiteral("Edit4"), QStringLiteral("地址"));
    Edit5 = AddEdit(form, QStringLiteral("Edit5"), QStringLiteral("店铺电话"));
    ComboBox2 = AddCombo(form, QStringLiteral("ComboBox2"), QStringLiteral("默认仓库"));
    Edit6 = AddEdit(form, QStringLiteral("Edit6"), QStringLiteral("店铺网址"));
    Memo1 = AddMemo(form, QStringLiteral("Memo1"), QStringLiteral("备注"));
    AddSaveButton();
}

std::optional<ShopInfo> TShopInfoEditFrm::ReadById(int id) { return ShopDao().GetShopById(id); }

void TShopInfoEditFrm::LoadFields(const ShopInfo& record)
{
    // An Id below 0 marks a new record; it sets the mode shown and skips selecting stored choices.
    const bool isNew = record.Id < 0;
    ShowMode(isNew);
    Edit1->setText(record.Name);
    Edit2->setText(record.ShortName);
    Edit3->setText(record.WangWang);
    Edit4->setText(record.Addr);
    Edit5->setText(record.Phone);
    Edit6->setText(record.WebUrl);
    Memo1->setPlainText(record.Rem);
    // Both combos by the stored id; a manager no longer listed leaves the logged-in user
    // chosen, a warehouse no longer listed the first warehouse.
    FillSysUserCombo(ComboBox1, GetCommonInfo()->GetInfoList<SysUserInfo>(), false, partner_ui::LoggedInUserId());
    ComboBox2->clear();
    AddWarehousesToComboBox(ComboBox2, GetCommonInfo()->GetInfoList<WarehouseInfo>());
    // The first warehouse is the default for a new shop and the starting choice before the stored
    // one is selected.
    ComboBox2->setCurrentIndex(ComboBox2->count() > 0 ? 0 : -1);
    if (!isNew) {
        SelectComboId(ComboBox1, record.ManagerId);
        SelectComboId(ComboBox2, record.DefaultWarehouse);
    }
    Edit1->setFocus();
}

ShopInfo TShopInfoEditFrm::ReadFields(const ShopInfo& held) const
{
    // Starting from the held record keeps the Id and every field that is not on the form.
    ShopInfo r = held;
    r.Name = Edit1->text().trimmed();
    r.ShortName = Edit2->text().trimmed();
    r.WangWang = Edit3->text().trimmed();
    r.WebUrl = Edit6->text().trimmed();
    r.Addr = Edit4->text().trimmed();
    r.Phone = Edit5->text().trimmed();
    // The remark is kept as typed, surrounding blanks and line breaks included, unlike the trimmed
    // edits.
    r.Rem = Memo1->toPlainText();
    r.ManagerId = int(GetComboId(ComboBox1));
    r.DefaultWarehouse = int(GetComboId(ComboBox2));
    return r;
}

void TShopInfoEditFrm::Checks(CheckList& checks, const ShopInfo& r)
{
    // The two names are checked on the live text; manager and warehouse are checked on the ids
    // read from the combos, where a negative id means nothing is chosen.
    checks.Need([&] { return !partners_detail::IsNoText(Edit1->text().trimmed()); }, ShopDao::NoNameText(), Edit1)
        .Need([&] { return !partners_detail::IsNoText(Edit2->text().trimmed()); }, ShopDao::NoShortNameText(), Edit2)
        .Need([&] { return r.ManagerId >= 0; }, QStringLiteral("请选择店铺负责人!"), ComboBox1)
        .Need([&] { return r.DefaultWarehouse >= 0; }, QStringLiteral("请选择默认仓库!"), ComboBox2);
}

void TShopInfoEditFrm::WriteRecord(ShopInfo& r)
{
    ShopDao dao;
    // r is taken by reference, so the id returned by AddShop reaches the caller in the record.
    if (r.Id < 0)
        r.Id = dao.AddShop(r);
    else
        dao.UpdateShop(r);
}
