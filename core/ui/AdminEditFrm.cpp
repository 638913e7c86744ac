#include "core/ui/AdminEditFrm.h"

#include "core/CommonInfo.h"
#include "core/DbError.h"
#include "core/SysDao.h"
#include "core/ui/AdminInfoEditFrm.h"
#include "core/ui/AdminTexts.h"
#include "core/ui/kit/FormRegistry.h"
#include "core/ui/kit/MessageService.h"
#include "core/ui/kit/MyButton1.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TAdminEditFrm::TAdminEditFrm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AdminEditFrm"));
    setWindowTitle(QStringLiteral("管理员维护"));
    resize(360, 300);
    auto* outer = new QHBoxLayout(this);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    outer->addWidget(ListBox1, 1);
    auto* column = new QVBoxLayout;
    const char* const names[3] = {"Button1", "Button2", "Button3"};
    const char* const captions[3] = {"增加", "修改", "删除"};
    QPushButton** buttons[3] = {&Button1, &Button2, &Button3};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(captions[i]), this);
        b->setObjectName(QString::fromLatin1(names[i]));
        b->setFixedSize(90, 30);
        column->addWidget(b);
        *buttons[i] = b;
    }
    column->addStretch();
    outer->addLayout(column);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    for (int i = 0; i < 3; ++i)
        m_buttons[i].reset(TMyButton1::CreateFromControl(0, *buttons[i]));

    if (LoadAdmins() && ListBox1->count() > 0)
        ListBox1->setCurrentRow(0);
}

TAdminEditFrm::~TAdminEditFrm() = default;

TAdminInfoEditFrm* TAdminEditFrm::InfoFrm()
{
    if (auto* f = FormRegistry::Get<TAdminInfoEditFrm>(QStringLiteral("TAdminInfoEditFrm")))
        return f;
    if (!m_ownInfoFrm)
        m_ownInfoFrm = new TAdminInfoEditFrm(this);
    return m_ownInfoFrm;
}

void TAdminEditFrm::ClearList()
{
    ListBox1->clear();
    m_admins.clear();
}

bool TAdminEditFrm::LoadAdmins()
{
    ClearList();
    try {
        SysDao dao;
        m_admins = dao.GetAdmins();
    } catch (const DbError& e) {
        Msg().Error(this, QStringLiteral("读取管理员列表失败: ") + e.Text());
        return false;
    }
    for (const AdminInfo& a : m_admins)
        ListBox1->addItem(a.UserName);
    return true;
}

void TAdminEditFrm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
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
    InfoFrm()->ShowAdminInfo(&record);
    LoadAdmins();
    if (ListBox1->count() > 0)
        ListBox1->setCurrentRow(ListBox1->count() - 1);
}

void TAdminEditFrm::Button2Click()
{
    const int row = ListBox1->currentRow();
    if (row < 0 || row >= m_admins.size() || !ListBox1->currentItem() || !ListBox1->currentItem()->isSelected())
        return;
    AdminInfo record = m_admins.at(row);
    InfoFrm()->ShowAdminInfo(&record);
    LoadAdmins();
    ListBox1->setCurrentRow(-1);
}

void TAdminEditFrm::Button3Click()
{
    const int row = ListBox1->currentRow();
    if (row < 0 || row >= m_admins.size() || !ListBox1->currentItem() || !ListBox1->currentItem()->isSelected())
        return;
    const AdminInfo record = m_admins.at(row);
    if (record.AdminId == 1) {
        Msg().Information(this, QStringLiteral("默认系统管理员不能被删除!"));
        return;
    }
    if (Msg().YesNo(this, QStringLiteral("确认删除此管理员吗？"), AdminTexts::ConfirmDeleteTitle()) != MessageService::Yes)
        return;
    try {
        SysDao dao;
        dao.DeleteAdmin(record);
    } catch (const DbError& e) {
        Msg().Error(this, QStringLiteral("删除管理员失败: ") + e.Text());
        return;
    }
    GetCommonInfo()->MarkInfoListDirty(InfoListIndex::SysUser);
    Msg().Information(this, QStringLiteral("删除成功!"));
    m_admins.removeAt(row);
    delete ListBox1->takeItem(row);
}
