/*
 * Shows a warehouse record in the dialog's fields and reads the edited fields back onto a copy of
 * the held record. It checks that copy and stores it through WarehouseDao, adding when the id is
 * negative and updating otherwise. These are overrides that the PartnerDlg base calls, so the
 * fields named here are all this file has to keep in step with WarehouseInfo.
 */
#include "partners/ui/WarehouseInfoEditFrm.h"

#include "core/CommonInfo.h"
#include "core/ui/kit/ComboFill.h"
#include "partners/WarehouseDao.h"
#include "partners/ui/PartnerUi.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

TWarehouseInfoEditFrm::TWarehouseInfoEditFrm(QWidget* parent)
    : PartnerDlg(QStringLiteral("WarehouseInfoEditFrm"), QStringLiteral("增加新仓库"), QStringLiteral("修改仓库信息"), parent)
{
    QFormLayout* form = AddForm();
    Edit1 = AddEdit(form, QStringLiteral("Edit1"), QStringLiteral("仓库名称"));
    Edit2 = AddEdit(form, QStringLiteral("Edit2"), QStringLiteral("仓库地址"));
    ComboBox1 = AddCombo(form, QStringLiteral("ComboBox1"), QStringLiteral("负责人"));
    Edit3 = AddEdit(form, QStringLiteral("Edit3"), QStringLiteral("优先级"), KeyFilterKind::Digit);
    Edit4 = AddEdit(form, QStringLiteral("Edit4"), QStringLiteral("仓库电话"));
    Memo1 = AddMemo(form, QStringLiteral("Memo1"), QStringLiteral("备注"));
    AddSaveButton();
}

std::optional<WarehouseInfo> TWarehouseInfoEditFrm::ReadById(int id) { return WarehouseDao().GetWarehouseById(id); }

void TWarehouseInfoEditFrm::LoadFields(const WarehouseInfo& record)
{
    const bool isNew = record.Id < 0;
    ShowMode(isNew);
    Edit1->setText(record.Name);
    Edit2->setText(record.Addr);
    // A new warehouse starts at priority 1, the lowest value Checks accepts.
    Edit3->setText(isNew ? QStringLiteral("1") : QString::number(record.Priority));
    Edit4->setText(record.Phone);
    Memo1->setPlainText(record.Rem);
    // The person in charge by the stored id; a user no longer listed leaves the
    // logged-in user chosen.
    FillSysUserCombo(ComboBox1, GetCommonInfo()->GetInfoList<SysUserInfo>(), false, partner_ui::LoggedInUserId());
    if (!isNew)
        SelectComboId(ComboBox1, record.ChargeMan);
    Edit1->setFocus();
}

WarehouseInfo TWarehouseInfoEditFrm::ReadFields(const WarehouseInfo& held) const
{
    // Starting from the held record carries fields the dialog does not show, such as Id, through
    // to WriteRecord.
    WarehouseInfo r = held;
    r.Name = Edit1->text().trimmed();
    r.Addr = Edit2->text().trimmed();
    r.Priority = Edit3->text().trimmed().toInt(); // 0 when not a number
    r.Phone = Edit4->text().trimmed();
    r.Rem = Memo1->toPlainText();
    // GetComboId's value is narrowed to int, and a negative id fails the person-in-charge check in
    // Checks.
    r.ChargeMan = int(GetComboId(ComboBox1));
    return r;
}

void TWarehouseInfoEditFrm::Checks(CheckList& checks, const WarehouseInfo& r)
{
    // The name is tested on the edit's live text, but priority and person in charge are tested on
    // the read record r. Each Need pairs a condition with its message and the widget concerned.
    // Priority text "0", "150" or "abc" (read as 0) fails the second.
    checks.Need([&] { return !partners_detail::IsNoText(Edit1->text().trimmed()); }, WarehouseDao::NoNameText(), Edit1)
        .Need([&] { return r.Priority >= 1 && r.Priority <= 100; }, WarehouseDao::BadPriorityText(), Edit3)
        .Need([&] { return r.ChargeMan >= 0; }, QStringLiteral("请选择仓库负责人!没有可选的系统用户时请先增加系统用户。"),
              ComboBox1);
}

void TWarehouseInfoEditFrm::WriteRecord(WarehouseInfo& r)
{
    WarehouseDao dao;
    // AddWarehouse's id is written back into r, which the list's EditRecord later reads through
    // GetRecord to report the new record.
    if (r.Id < 0)
        r.Id = dao.AddWarehouse(r);
    else
        dao.UpdateWarehouse(r);
}
