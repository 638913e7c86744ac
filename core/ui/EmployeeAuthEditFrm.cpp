/*
 * Edits one staff member's login taken from a row of the staff-login list. RecordOfRow reads cells
 * by column position, LoadFields fills the form and group combo, Checks tests name, uniqueness,
 * passwords and group, and WriteRecord adds or updates the login. Whether the login is new is
 * fixed by the group id loaded: -1 means none exists yet.
 */
#include "core/ui/EmployeeAuthEditFrm.h"

#include "core/CommonInfo.h"
#include "core/SysDao.h"
#include "core/ui/AdminTexts.h"
#include "core/ui/kit/ComboFill.h"
#include "core/ui/kit/GridUtils.h"
#include "core/ui/kit/Theme.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {
// Reads a cell through the model's data at the default role.
QVariant Cell(const QAbstractItemModel* model, int row, int column)
{
    return model->data(model->index(row, column));
}
// A null cell reads as 0, so a missing id becomes 0.
int CellInt(const QAbstractItemModel* model, int row, int column)
{
    const QVariant v = Cell(model, row, column);
    return v.isNull() ? 0 : v.toInt();
}
} // namespace

TEmployeeAuthEditFrm::TEmployeeAuthEditFrm(QWidget* parent)
    : RecordDlg(QStringLiteral("EmployeeAuthEditFrm"), QStringLiteral("客服权限信息"), parent)
{
    QFormLayout* form = AddForm();
    Edit1 = AddEdit(form, QStringLiteral("Edit1"), QStringLiteral("客服名称:"));
    Edit1->setEnabled(false);
    Theme::SetReadOnlyLook(Edit1);
    ComboBox1 = AddCombo(form, QStringLiteral("ComboBox1"), QStringLiteral("权限组:"));
    Edit2 = AddEdit(form, QStringLiteral("Edit2"), QStringLiteral("登录名称:"));
    Edit3 = AddEdit(form, QStringLiteral("Edit3"), QStringLiteral("登录密码:"), std::nullopt, true);
    Edit4 = AddEdit(form, QStringLiteral("Edit4"), QStringLiteral("确认登录密码:"), std::nullopt, true);
    Button1 = AddButton(AddButtonRow(), QStringLiteral("Button1"), QStringLiteral("保存"), [this] { Button1Click(); });
}

// Columns used: 0 name, 2 login name, 4 group id, 5 employee, 6 system user, 7 login user. A null
// group cell gives -1, marking a member without a login.
EmployeeAuthInfo TEmployeeAuthEditFrm::RecordOfRow(const QAbstractItemModel* model, int row)
{
    EmployeeAuthInfo r;
    r.UserName = Cell(model, row, 0).toString();
    r.LoginName = Cell(model, row, 2).toString();
    const QVariant group = Cell(model, row, 4);
    r.AuthGroupId = group.isNull() ? -1 : group.toInt();
    r.EmployeeId = CellInt(model, row, 5);
    r.SysUserId = CellInt(model, row, 6);
    r.LoginUserId = CellInt(model, row, 7);
    return r;
}

void TEmployeeAuthEditFrm::PrepareEmployeeAuth(const QAbstractItemModel* model, int row)
{
    PrepareRecord(RecordOfRow(model, row));
}

int TEmployeeAuthEditFrm::ShowEmployeeAuth(const QAbstractItemModel* model, int row)
{
    // A missing model or a row outside 0..rowCount-1 returns Rejected without showing the window.
    if (!model || row < 0 || row >= model->rowCount())
        return QDialog::Rejected;
    return ShowRecord(RecordOfRow(model, row));
}

int TEmployeeAuthEditFrm::ShowEmployeeAuth(QTableView* grid)
{
    if (!grid || !grid->model())
        return QDialog::Rejected;
    // Without a current cell the first row is taken; an empty model is then refused by the other
    // overload.
    const int row = grid->currentIndex().isValid() ? grid->currentIndex().row() : 0;
    return ShowEmployeeAuth(grid->model(), row);
}

void TEmployeeAuthEditFrm::LoadFields(const EmployeeAuthInfo& record)
{
    Edit1->setText(record.UserName);
    Edit2->setText(record.LoginName);
    // The stored password is never shown.
    ResetPasswordFields(Edit3, Edit4, record.AuthGroupId != -1);
    const bool loaded = Guard(
        [&] { FillAuthGroupCombo(ComboBox1, GetCommonInfo()->GetInfoList<AuthGroupInfo>(), record.AuthGroupId); },
        QStringLiteral("读取权限组列表失败: "));
    // When reading the groups fails, the combo holds only 未分配.
    if (!loaded) {
        ComboBox1->clear();
        ComboBox1->addItem(QStringLiteral("未分配"));
    }
}

EmployeeAuthInfo TEmployeeAuthEditFrm::ReadFields(const EmployeeAuthInfo& held) const
{
    EmployeeAuthInfo r = held;
    r.LoginName = Edit2->text().trimmed();
    r.LoginPass = Edit3->text().trimmed();
    // A combo without a valid id (below 0) keeps the held group; Checks then refuses the save
    // anyway.
    if (const qint64 group = GetComboId(ComboBox1); group >= 0)
        r.AuthGroupId = int(group);
    return r;
}

void TEmployeeAuthEditFrm::Checks(CheckList& checks, const EmployeeAuthInfo& r)
{
    SysDao dao;
    checks.Need([&] { return !IsEmptyText(Edit2->text()); }, AdminTexts::LoginNameEmpty(), Edit2)
        .Need(
            [&] {
                // An unchanged login name, ignoring case, skips the lookup: changing Admin to
                // admin passes, while a name already in use fails.
                return r.LoginName.compare(m_record.LoginName, Qt::CaseInsensitive) == 0
                    || !dao.LoginNameExists(r.LoginName);
            },
            DuplicateText(), Edit2)
        .Need([&] { return PasswordsAgree(Edit3->text(), Edit4->text()); }, AdminTexts::PasswordsDiffer(), Edit3)
        .Need([&] { return GetComboId(ComboBox1) >= 0; }, QStringLiteral("请选择权限组!"), ComboBox1);
}

void TEmployeeAuthEditFrm::WriteRecord(EmployeeAuthInfo& r)
{
    SysDao dao;
    // Add or update follows the record as loaded, not the edited one, so a new group choice never
    // turns an add into an update.
    if (m_record.AuthGroupId == -1)
        dao.AddEmployeeUser(r);
    else
        dao.UpdateEmployeeUser(r);
    // r leaves WriteRecord without the typed password.
    r.LoginPass.clear();
}

void TEmployeeAuthEditFrm::AfterWrite()
{
    ResetPasswordFields(Edit3, Edit4, true);
}
