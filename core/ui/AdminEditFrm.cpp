/*
 * Lists the administrators by user name in a list box, with add, change and delete buttons.
 * m_admins and the list rows stay index-aligned: every load clears both and refills them in the
 * same order. Add and change open the info form with a record and then reload from the database.
 * Delete removes the row from both without reloading. Database calls go through Guard, which
 * reports a failure and returns false.
 */
#include "core/ui/AdminEditFrm.h"

#include "core/CommonInfo.h"
#include "core/SysDao.h"
#include "core/ui/AdminInfoEditFrm.h"
#include "core/ui/AdminTexts.h"
#include "core/ui/kit/MessageService.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TAdminEditFrm::TAdminEditFrm(QWidget* parent)
    : FrmBase(QStringLiteral("AdminEditFrm"), QStringLiteral("管理员维护"), parent)
{
    resize(360, 300);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(9, 9, 9, 9);
    Outer()->addLayout(row, 1);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    row->addWidget(ListBox1, 1);
    auto* column = new QVBoxLayout;
    column->addStretch();
    row->addLayout(column);
    Button1 = AddButton(column, QStringLiteral("Button1"), QStringLiteral("增加"), [this] { Button1Click(); });
    Button2 = AddButton(column, QStringLiteral("Button2"), QStringLiteral("修改"), [this] { Button2Click(); });
    Button3 = AddButton(column, QStringLiteral("Button3"), QStringLiteral("删除"), [this] { Button3Click(); });
}

TAdminInfoEditFrm* TAdminEditFrm::InfoFrm() { return Sub<TAdminInfoEditFrm>(QStringLiteral("TAdminInfoEditFrm")); }

void TAdminEditFrm::ClearList()
{
    ListBox1->clear();
    m_admins.clear();
}

bool TAdminEditFrm::LoadAdmins()
{
    ClearList();
    // On failure the list stays empty, because ClearList ran first.
    if (!Guard([this] { m_admins = SysDao().GetAdmins(); }, QStringLiteral("读取管理员列表失败: ")))
        return false;
    for (const AdminInfo& a : m_admins)
        ListBox1->addItem(a.UserName);
    return true;
}

void TAdminEditFrm::FormShow()
{
    // Another workstation may have changed the administrators since the last showing.
    if (LoadAdmins() && ListBox1->count() > 0)
        ListBox1->setCurrentRow(0);
}

void TAdminEditFrm::Button1Click()
{
    AdminInfo record;
    record.UserName = record.LoginName = record.LoginPass = QStringLiteral("0");
    InfoFrm()->ShowRecord(record);
    // The list is reloaded after the info form returns, whatever it did, and the last row is
    // selected.
    LoadAdmins();
    if (ListBox1->count() > 0)
        ListBox1->setCurrentRow(ListBox1->count() - 1);
}

void TAdminEditFrm::Button2Click()
{
    const int row = ListBox1->currentRow();
    // currentRow can still point at a row that is not selected, so the item's selection is also
    // required before acting.
    if (row < 0 || row >= m_admins.size() || !ListBox1->currentItem() || !ListBox1->currentItem()->isSelected())
        return;
    AdminInfo record = m_admins.at(row);
    InfoFrm()->ShowRecord(record);
    LoadAdmins();
    // The selection is cleared after a change, unlike after an add.
    ListBox1->setCurrentRow(-1);
}

void TAdminEditFrm::Button3Click()
{
    const int row = ListBox1->currentRow();
    if (row < 0 || row >= m_admins.size() || !ListBox1->currentItem() || !ListBox1->currentItem()->isSelected())
        return;
    const AdminInfo record = m_admins.at(row);
    // The administrator with id 1 can never be deleted.
    if (record.AdminId == 1) {
        Msg().Information(this, QStringLiteral("默认系统管理员不能被删除!"));
        return;
    }
    if (Msg().YesNo(this, QStringLiteral("确认删除此管理员吗？"), AdminTexts::ConfirmDeleteTitle()) != MessageService::Yes)
        return;
    if (!Guard([&] { SysDao().DeleteAdmin(record); }, QStringLiteral("删除管理员失败: ")))
        return;
    Msg().Information(this, QStringLiteral("删除成功!"));
    // Both are removed at the same row to keep them aligned. takeItem hands the item over, so it
    // is deleted here.
    m_admins.removeAt(row);
    delete ListBox1->takeItem(row);
}
