/*
 * Maps a SupplierInfo onto the dialog's edits, memo and source and level combos and back again,
 * through the PartnerDlg hooks. The phone, mobile, mail and QQ entries get key filters while
 * typing. Checks adds format checks for phone, mobile and mail that let a blank entry pass.
 * WriteRecord adds or updates and puts the new id in the record.
 */
#include "partners/ui/SupplierInfoEditFrm.h"

#include "core/CommonInfo.h"
#include "core/Utils.h"
#include "core/ui/kit/ComboFill.h"
#include "partners/ui/PartnerUi.h"
#include "partners/SupplierDao.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

TSupplierInfoEditFrm::TSupplierInfoEditFrm(QWidget* parent)
    : PartnerDlg(QStringLiteral("SupplierInfoEditFrm"), QStringLiteral("增加供应商"), QStringLiteral("修改供应商"), parent)
{
    QFormLayout* form = AddForm();
    Edit1 = AddEdit(form, QStringLiteral("Edit1"), QStringLiteral("供应商名称"));
    Edit2 = AddEdit(form, QStringLiteral("Edit2"), QStringLiteral("地址"));
    ComboBox1 = AddCombo(form, QStringLiteral("ComboBox1"), QStringLiteral("来源"));
    ComboBox2 = AddCombo(form, QStringLiteral("ComboBox2"), QStringLiteral("等级"));
    Edit3 = AddEdit(form, QStringLiteral("Edit3"), QStringLiteral("固定电话"), KeyFilterKind::Phone);
    Edit4 = AddEdit(form, QStringLiteral("Edit4"), QStringLiteral("手机"), KeyFilterKind::Digit);
    Edit5 = AddEdit(form, QStringLiteral("Edit5"), QStringLiteral("电子邮箱"), KeyFilterKind::Email);
    Edit6 = AddEdit(form, QStringLiteral("Edit6"), QStringLiteral("QQ号"), KeyFilterKind::Digit);
    Edit7 = AddEdit(form, QStringLiteral("Edit7"), QStringLiteral("旺旺号"));
    Memo1 = AddMemo(form, QStringLiteral("Memo1"), QStringLiteral("备注"));
    AddSaveButton();
}

std::optional<SupplierInfo> TSupplierInfoEditFrm::ReadById(int id) { return SupplierDao().GetSupplierById(id); }

void TSupplierInfoEditFrm::LoadFields(const SupplierInfo& record)
{
    const bool isNew = record.Id < 0;
    ShowMode(isNew);
    Edit1->setText(record.SupplierName);
    Edit2->setText(record.Addr);
    Edit3->setText(record.Phone);
    Edit4->setText(record.MobilePhone);
    Edit5->setText(record.EMail);
    Edit6->setText(record.QQ);
    Edit7->setText(record.WangWang);
    Memo1->setPlainText(record.Rem);
    const CommonInfo* ci = GetCommonInfo();
    // Both combos are refilled at every showing; the stored codes are selected only for an
    // existing supplier, so a new one keeps whatever choice the fill leaves.
    FillCodeCombo(ComboBox1, ci->GetCodeList(CodeListIndex::ComeFrom), false);
    FillCodeCombo(ComboBox2, ci->GetCodeList(CodeListIndex::SupplierLevel), false);
    if (!isNew) {
        SelectComboId(ComboBox1, record.SupplierType);
        SelectComboId(ComboBox2, record.SupplierLevel);
    }
    Edit1->setFocus();
}

SupplierInfo TSupplierInfoEditFrm::ReadFields(const SupplierInfo& held) const
{
    // Copying the held record keeps the Id and any field the dialog does not show.
    SupplierInfo r = held;
    r.SupplierName = Edit1->text().trimmed();
    r.Addr = Edit2->text().trimmed();
    r.Phone = Edit3->text().trimmed();
    r.MobilePhone = Edit4->text().trimmed();
    r.EMail = Edit5->text().trimmed();
    r.QQ = Edit6->text().trimmed();
    r.WangWang = Edit7->text().trimmed();
    // The remark is kept untrimmed, unlike every edit above it.
    r.Rem = Memo1->toPlainText();
    r.SupplierType = int(GetComboId(ComboBox1));
    r.SupplierLevel = int(GetComboId(ComboBox2));
    return r;
}

void TSupplierInfoEditFrm::Checks(CheckList& checks, const SupplierInfo& r)
{
    // A phone, mobile or mail that is empty or all blanks passes; anything else must satisfy
    // IsValidPhone, IsValidMobile or IsValidEmail. For example, a phone of three spaces passes the
    // check and is saved empty by ReadFields.
    checks.Need([&] { return !partners_detail::IsNoText(Edit1->text().trimmed()); }, SupplierDao::NoNameText(), Edit1)
        .Need([&] { return partner_ui::EmptyOr(Edit3->text(), IsValidPhone); }, QStringLiteral("固定电话格式有误,请重新输入!"), Edit3)
        .Need([&] { return partner_ui::EmptyOr(Edit4->text(), IsValidMobile); }, QStringLiteral("手机号格式有误,请重新输入!"), Edit4)
        .Need([&] { return partner_ui::EmptyOr(Edit5->text(), IsValidEmail); }, QStringLiteral("电子邮件格式有误,请重新输入!"), Edit5)
        .Need([&] { return r.SupplierType >= 0; }, QStringLiteral("请选择供应商来源!"), ComboBox1)
        .Need([&] { return r.SupplierLevel >= 0; }, QStringLiteral("请选择供应商等级!"), ComboBox2);
}

void TSupplierInfoEditFrm::WriteRecord(SupplierInfo& r)
{
    SupplierDao dao;
    // r is taken by reference, so the id from AddSupplier reaches the caller in the record.
    if (r.Id < 0)
        r.Id = dao.AddSupplier(r);
    else
        dao.UpdateSupplier(r);
}
