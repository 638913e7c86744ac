/*
 * Dialog that adds or edits one administrator, built on RecordDlg<AdminInfo>. PrepareAdminInfo
 * hands a record to PrepareRecord, and LoadFields fills the widgets from it. ReadFields builds a
 * record from the fields, Checks adds the validations, and WriteRecord inserts or updates through
 * SysDao. Throughout, an AdminId of -1 marks a new administrator, and the password pair is cleared
 * at load, after a write and on cancel.
 */
#include "core/ui/AdminInfoEditFrm.h"

#include "core/CommonInfo.h"
#include "core/SysDao.h"
#include "core/ui/AdminTexts.h"
#include "core/ui/kit/ComboFill.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

TAdminInfoEditFrm::TAdminInfoEditFrm(QWidget* parent)
    : RecordDlg(QStringLiteral("AdminInfoEditFrm"), QStringLiteral("管理员信息编辑"), parent)
{
    QFormLayout* form = AddForm();
    Edit1 = AddEdit(form, QStringLiteral("Edit1"), QStringLiteral("管理员名称:"));
    Edit2 = AddEdit(form, QStringLiteral("Edit2"), QStringLiteral("系统登录名称:"));
    Edit3 = AddEdit(form, QStringLiteral("Edit3"), QStringLiteral("系统登录密码:"), std::nullopt, true);
    Edit4 = AddEdit(form, QStringLiteral("Edit4"), QStringLiteral("系统登录密码确认:"), std::nullopt, true);
    ComboBox1 = AddCombo(form, QStringLiteral("ComboBox1"), QStringLiteral("隶属店铺："));
    QHBoxLayout* row = AddButtonRow();
    Button1 = AddButton(row, QStringLiteral("Button1"), QStringLiteral("确认"), [this] { Button1Click(); });
    Button2 = AddButton(row, QStringLiteral("Button2"), QStringLiteral("取消"), [this] { Button2Click(); });
}

// A null record becomes a default AdminInfo with AdminId -1, which every other method reads as
// new. A non-null record is copied, so the dialog never edits the caller's object.
void TAdminInfoEditFrm::PrepareAdminInfo(const AdminInfo* record)
{
    AdminInfo r;
    if (record)
        r = *record;
    else
        r.AdminId = -1;
    PrepareRecord(r);
}

void TAdminInfoEditFrm::LoadFields(const AdminInfo& record)
{
    const bool isNew = record.AdminId == -1;
    // For a new administrator the placeholder is left off. For an existing one it tells the user
    // that an empty field keeps the password.
    ResetPasswordFields(Edit3, Edit4, !isNew);
    Edit1->setText(isNew ? QString() : record.UserName);
    Edit2->setText(isNew ? QString() : record.LoginName);
    Edit1->setFocus();
    ComboBox1->clear();
    // The shop read runs inside Guard with this prefix. If it fails, the combo stays empty and the
    // next line picks index -1.
    Guard([&] {
        AddItemsToComboBox(ComboBox1, GetCommonInfo()->GetInfoList<ShopInfo>());
    }, QStringLiteral("读取店铺列表失败: "));
    // Selects the first shop by default. For an existing record, SelectComboId then moves the
    // selection to its stored shop.
    ComboBox1->setCurrentIndex(ComboBox1->count() > 0 ? 0 : -1);
    if (!isNew)
        SelectComboId(ComboBox1, record.Shop);
}

AdminInfo TAdminInfoEditFrm::ReadFields(const AdminInfo& held) const
{
    // Starts from the held record, so AdminId and every field not edited here carry over
    // unchanged.
    AdminInfo r = held;
    r.UserName = Edit1->text().trimmed();
    r.LoginName = Edit2->text().trimmed();
    // "0" in either field removes the password; empty keeps it.
    const bool remove = Edit3->text() == QLatin1String("0") || Edit4->text() == QLatin1String("0");
    // Example: with both fields empty, LoginPass is empty. With Edit3 "abc" and Edit4 "0",
    // LoginPass is "0".
    r.LoginPass = remove ? QStringLiteral("0") : Edit3->text().trimmed();
    // A negative id, meaning no shop is selected, leaves the held shop unchanged.
    if (const qint64 shop = GetComboId(ComboBox1); shop >= 0)
        r.Shop = int(shop);
    return r;
}

void TAdminInfoEditFrm::Checks(CheckList& checks, const AdminInfo& r)
{
    const bool isNew = r.AdminId == -1;
    SysDao dao;
    checks.Need([&] { return !IsEmptyText(Edit2->text()); }, AdminTexts::LoginNameEmpty(), Edit2)
        .Need([&] { return PasswordsAgree(Edit3->text(), Edit4->text()); }, AdminTexts::PasswordsDiffer(), Edit3)
        .Need(
            [&] {
                // A name equal to the stored one apart from case skips the database lookup, so an
                // administrator can keep or re-case their own name without clashing with their own
                // row.
                const bool changed = isNew || r.UserName.compare(m_record.UserName, Qt::CaseInsensitive) != 0;
                return !changed || !dao.AdminNameExists(r.UserName);
            },
            QStringLiteral("此管理员名称已经存在,请换个名称!"), Edit1)
        .Need(
            [&] {
                const bool changed = isNew || r.LoginName.compare(m_record.LoginName, Qt::CaseInsensitive) != 0;
                return !changed || !dao.LoginNameExists(r.LoginName);
            },
            QStringLiteral("此登录名称已经存在,请换个名称!"), Edit2);
}

void TAdminInfoEditFrm::WriteRecord(AdminInfo& r)
{
    SysDao dao;
    // AdminId -1 inserts a row; any other value updates the row with that id.
    if (r.AdminId == -1)
        dao.AddAdmin(r);
    else
        dao.UpdateAdmin(r);
    // The password is dropped from the record after writing, so the record kept afterwards carries
    // no password text.
    r.LoginPass.clear();
}

QString TAdminInfoEditFrm::SuccessText() const
{
    return WasNew() ? QStringLiteral("新增管理员成功!") : QStringLiteral("修改管理员信息成功!");
}

void TAdminInfoEditFrm::AfterWrite()
{
    // After a save the record is stored, so the keep-password placeholder applies.
    ResetPasswordFields(Edit3, Edit4, true);
}

void TAdminInfoEditFrm::Button2Click()
{
    // Cancel resets the pair the same way a load of this record would, so no typing is left when
    // the dialog is opened again.
    ResetPasswordFields(Edit3, Edit4, m_record.AdminId != -1);
    reject();
}
