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
    : RecordDlg(QStringLiteral("WarehouseInfoEditFrm"), QStringLiteral("增加新仓库"), parent)
{
    Panel1 = AddHeaderTitle(QStringLiteral("增加新仓库"));
    QFormLayout* form = AddForm();
    Edit1 = AddEdit(form, QStringLiteral("Edit1"), QStringLiteral("仓库名称"));
    Edit2 = AddEdit(form, QStringLiteral("Edit2"), QStringLiteral("仓库地址"));
    ComboBox1 = AddCombo(form, QStringLiteral("ComboBox1"), QStringLiteral("负责人"));
    Edit3 = AddEdit(form, QStringLiteral("Edit3"), QStringLiteral("优先级"), KeyFilterKind::Digit);
    Edit4 = AddEdit(form, QStringLiteral("Edit4"), QStringLiteral("仓库电话"));
    Memo1 = AddMemo(form, QStringLiteral("Memo1"), QStringLiteral("备注"));
    Button1 = AddButton(AddButtonRow(), QStringLiteral("Button1"), QStringLiteral("确认增加"), [this] { Button1Click(); });
}

bool TWarehouseInfoEditFrm::PrepareWarehouseInfo(int id)
{
    WarehouseInfo r;
    if (id >= 0) {
        std::optional<WarehouseInfo> found;
        if (!Guard([&] { found = WarehouseDao().GetWarehouseById(id); }, LoadFailText()))
            return false;
        if (!found) {
            Msg().Information(this, QStringLiteral("此仓库已经不存在!"));
            return false;
        }
        r = *found;
    }
    return PrepareRecord(r);
}

int TWarehouseInfoEditFrm::ShowWarehouseInfo(int id)
{
    if (!PrepareWarehouseInfo(id))
        return QDialog::Rejected;
    return RunModal(this);
}

void TWarehouseInfoEditFrm::LoadFields(const WarehouseInfo& record)
{
    const bool isNew = record.Id < 0;
    const QString title = isNew ? QStringLiteral("增加新仓库") : QStringLiteral("修改仓库信息");
    setWindowTitle(title);
    Panel1->setText(title);
    Button1->setText(isNew ? QStringLiteral("确认增加") : QStringLiteral("确认修改"));
    Edit1->setText(record.Name);
    Edit2->setText(record.Addr);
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
    WarehouseInfo r = held;
    r.Name = Edit1->text().trimmed();
    r.Addr = Edit2->text().trimmed();
    r.Priority = Edit3->text().trimmed().toInt(); // 0 when not a number
    r.Phone = Edit4->text().trimmed();
    r.Rem = Memo1->toPlainText();
    r.ChargeMan = int(GetComboId(ComboBox1));
    return r;
}

void TWarehouseInfoEditFrm::Checks(CheckList& checks, const WarehouseInfo& r)
{
    checks.Need([&] { return !partners_detail::IsNoText(Edit1->text().trimmed()); }, WarehouseDao::NoNameText(), Edit1)
        .Need([&] { return r.Priority >= 1 && r.Priority <= 100; }, WarehouseDao::BadPriorityText(), Edit3)
        .Need([&] { return r.ChargeMan >= 0; }, QStringLiteral("请选择仓库负责人!没有可选的系统用户时请先增加系统用户。"),
              ComboBox1);
}

void TWarehouseInfoEditFrm::WriteRecord(WarehouseInfo& r)
{
    WarehouseDao dao;
    if (r.Id < 0)
        r.Id = dao.AddWarehouse(r);
    else
        dao.UpdateWarehouse(r);
}
