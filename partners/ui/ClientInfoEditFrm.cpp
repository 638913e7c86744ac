/*
 * Dialog for adding or modifying a client on PartnerDlg<ClientInfo>. ReadById fetches the row
 * through ClientDao and LoadFields fills the form. ReadFields turns the form back into a
 * ClientInfo, Checks validates it, and WriteRecord inserts or updates it, storing a new Id back
 * into the record.
 */
#include "partners/ui/ClientInfoEditFrm.h"

#include "core/CommonInfo.h"
#include "core/Utils.h"
#include "core/ui/kit/ComboFill.h"
#include "partners/ui/PartnerUi.h"
#include "partners/ClientDao.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

TClientInfoEditFrm::TClientInfoEditFrm(QWidget* parent)
    : PartnerDlg(QStringLiteral("ClientInfoEditFrm"), QStringLiteral("新增客户信息"), QStringLiteral("修改客户信息"), parent)
{
    QFormLayout* form = AddForm();
    Edit1 = AddEdit(form, QStringLiteral("Edit1"), QStringLiteral("VIP客户名称"));
    ComboBox1 = AddCombo(form, QStringLiteral("ComboBox1"), QStringLiteral("来源"));
    Edit2 = AddEdit(form, QStringLiteral("Edit2"), QStringLiteral("手机号"), KeyFilterKind::Digit);
    Edit3 = AddEdit(form, QStringLiteral("Edit3"), QStringLiteral("电子邮箱"), KeyFilterKind::Email);
    Edit4 = AddEdit(form, QStringLiteral("Edit4"), QStringLiteral("QQ号"), KeyFilterKind::Digit);
    Edit5 = AddEdit(form, QStringLiteral("Edit5"), QStringLiteral("MSN号"), KeyFilterKind::Email);
    Edit6 = AddEdit(form, QStringLiteral("Edit6"), QStringLiteral("旺旺号"));
    ComboBox2 = AddCombo(form, QStringLiteral("ComboBox2"), QStringLiteral("等级"));
    Edit7 = AddEdit(form, QStringLiteral("Edit7"), QStringLiteral("地址"));
    Memo1 = AddMemo(form, QStringLiteral("Memo1"), QStringLiteral("备注"));
    AddSaveButton();
}

std::optional<ClientInfo> TClientInfoEditFrm::ReadById(int id) { return ClientDao().GetClientById(id); }

void TClientInfoEditFrm::LoadFields(const ClientInfo& record)
{
    // A negative Id marks a new record; it also selects the add or modify title mode.
    const bool isNew = record.Id < 0;
    ShowMode(isNew);
    Edit1->setText(record.ClientName);
    Edit2->setText(record.Phone);
    Edit3->setText(record.EMail);
    Edit4->setText(record.QQ);
    Edit5->setText(record.MSN);
    Edit6->setText(record.WangWang);
    Edit7->setText(record.Addr);
    Memo1->setPlainText(record.Rem);
    const CommonInfo* ci = GetCommonInfo();
    // Both combos are refilled at every load, so code changes made since the last opening appear.
    // A new record gets no combo selection here.
    FillCodeCombo(ComboBox1, ci->GetCodeList(CodeListIndex::ComeFrom), false);
    FillCodeCombo(ComboBox2, ci->GetCodeList(CodeListIndex::ClientLevel), false);
    if (!isNew) {
        SelectComboId(ComboBox1, record.ClientType);
        SelectComboId(ComboBox2, record.ClientLevel);
    }
    Edit1->setFocus();
}

ClientInfo TClientInfoEditFrm::ReadFields(const ClientInfo& held) const
{
    // Starting from held keeps the Id and any field the form does not show.
    ClientInfo r = held;
    r.ClientName = Edit1->text().trimmed();
    r.Phone = Edit2->text().trimmed();
    r.EMail = Edit3->text().trimmed();
    r.QQ = Edit4->text().trimmed();
    r.MSN = Edit5->text().trimmed();
    r.WangWang = Edit6->text().trimmed();
    r.Addr = Edit7->text().trimmed();
    // Every line edit is trimmed; the remark is kept exactly as typed.
    r.Rem = Memo1->toPlainText();
    r.ClientType = int(GetComboId(ComboBox1));
    r.ClientLevel = int(GetComboId(ComboBox2));
    return r;
}

void TClientInfoEditFrm::Checks(CheckList& checks, const ClientInfo& r)
{
    // Each Need pairs a test with its message and the widget it concerns. The format checks read
    // the untrimmed text and let an empty field pass. A negative combo Id means no choice was
    // made.
    checks.Need([&] { return !partners_detail::IsNoText(Edit1->text().trimmed()); }, ClientDao::NoNameText(), Edit1)
        .Need([&] { return partner_ui::EmptyOr(Edit2->text(), IsValidMobile); }, QStringLiteral("手机号码格式有误,请重新输入!"), Edit2)
        .Need([&] { return partner_ui::EmptyOr(Edit3->text(), IsValidEmail); }, QStringLiteral("电子邮件格式有误,请重新输入!"), Edit3)
        .Need([&] { return partner_ui::EmptyOr(Edit5->text(), IsValidEmail); }, QStringLiteral("MSN格式有误,请重新输入!"), Edit5)
        .Need([&] { return r.ClientType >= 0; }, QStringLiteral("请选择客户来源!"), ComboBox1)
        .Need([&] { return r.ClientLevel >= 0; }, QStringLiteral("请选择客户等级!"), ComboBox2);
}

void TClientInfoEditFrm::WriteRecord(ClientInfo& r)
{
    ClientDao dao;
    // A new client's Id is written back into r; the list window reads it from there through
    // GetRecord.
    if (r.Id < 0)
        r.Id = dao.AddClient(r);
    else
        dao.UpdateClient(r);
}
