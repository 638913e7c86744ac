#include "core/ui/AdminInfoEditFrm.h"

#include "core/CommonInfo.h"
#include "core/DbError.h"
#include "core/SysDao.h"
#include "core/ui/AdminTexts.h"
#include "core/ui/kit/ComboFill.h"
#include "core/ui/kit/MessageService.h"
#include "core/ui/kit/ModalRunner.h"
#include "core/ui/kit/MyButton1.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TAdminInfoEditFrm::TAdminInfoEditFrm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AdminInfoEditFrm"));
    setWindowTitle(QStringLiteral("管理员信息编辑"));
    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMinimumWidth(200);
        return e;
    };
    Edit1 = edit("Edit1");
    Edit2 = edit("Edit2");
    Edit3 = edit("Edit3");
    Edit4 = edit("Edit4");
    Edit3->setEchoMode(QLineEdit::Password);
    Edit4->setEchoMode(QLineEdit::Password);
    Edit3->setPlaceholderText(QStringLiteral("不修改请留空"));
    Edit4->setPlaceholderText(QStringLiteral("不修改请留空"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    form->addRow(QStringLiteral("管理员名称:"), Edit1);
    form->addRow(QStringLiteral("系统登录名称:"), Edit2);
    form->addRow(QStringLiteral("系统登录密码:"), Edit3);
    form->addRow(QStringLiteral("系统登录密码确认:"), Edit4);
    form->addRow(QStringLiteral("隶属店铺："), ComboBox1);
    outer->addLayout(form);

    auto* buttons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("确认"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button1->setFixedSize(90, 30);
    Button2->setFixedSize(90, 30);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addStretch();
    outer->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    m_button1.reset(TMyButton1::CreateFromControl(0, Button1));
    m_button2.reset(TMyButton1::CreateFromControl(0, Button2));
}

TAdminInfoEditFrm::~TAdminInfoEditFrm() = default;

void TAdminInfoEditFrm::PrepareAdminInfo(AdminInfo* record)
{
    m_record = record;
    ComboBox1->clear();
    try {
        AddRecordsToComboBox(ComboBox1, GetCommonInfo()->GetInfoList<ShopInfo>(),
                             [](const ShopInfo& s) { return s.Name; });
    } catch (const DbError& e) {
        Msg().Error(this, QStringLiteral("读取店铺列表失败: ") + e.Text());
    }
    ComboBox1->setCurrentIndex(ComboBox1->count() > 0 ? 0 : -1);
    Edit3->clear();
    Edit4->clear();
    if (!record || record->AdminId == -1) {
        Edit1->clear();
        Edit2->clear();
        m_oldUserName.clear();
        m_oldLoginName.clear();
    } else {
        Edit1->setText(record->UserName);
        Edit2->setText(record->LoginName);
        SelectComboId(ComboBox1, record->Shop);
        m_oldUserName = record->UserName;
        m_oldLoginName = record->LoginName;
    }
    Edit1->setFocus();
}

int TAdminInfoEditFrm::ShowAdminInfo(AdminInfo* record)
{
    PrepareAdminInfo(record);
    const int result = RunModal(this);
    m_record = nullptr;
    return result;
}

void TAdminInfoEditFrm::Button1Click()
{
    if (!m_record)
        return;
    // A login needs a name to log in with.
    if (IsEmptyText(Edit2->text())) {
        Msg().Information(this, AdminTexts::LoginNameEmpty());
        return;
    }
    // The password: "0" in either field removes it; else the first field is the new
    // password (an empty confirmation is accepted), empty meaning "keep it".
    QString password;
    if (Edit3->text() == QLatin1String("0") || Edit4->text() == QLatin1String("0")) {
        password = QStringLiteral("0");
    } else {
        const QString p = Edit3->text().trimmed();
        const QString c = Edit4->text().trimmed();
        if (!p.isEmpty() && !c.isEmpty() && p != c) {
            Msg().Information(this, AdminTexts::PasswordsDiffer());
            return;
        }
        password = p;
    }

    AdminInfo r = *m_record;
    r.UserName = Edit1->text().trimmed();
    r.LoginName = Edit2->text().trimmed();
    r.LoginPass = password;
    if (const qint64 shop = GetComboId(ComboBox1); shop >= 0)
        r.Shop = int(shop);

    try {
        SysDao dao;
        const bool isNew = r.AdminId == -1;
        const bool nameChanged = isNew || r.UserName.compare(m_oldUserName, Qt::CaseInsensitive) != 0;
        const bool loginChanged = isNew || r.LoginName.compare(m_oldLoginName, Qt::CaseInsensitive) != 0;
        if (nameChanged && dao.AdminNameExists(r.UserName)) {
            Msg().Information(this, QStringLiteral("此管理员名称已经存在,请换个名称!"));
            return;
        }
        if (loginChanged && dao.LoginNameExists(r.LoginName)) {
            Msg().Information(this, QStringLiteral("此登录名称已经存在,请换个名称!"));
            return;
        }
        if (isNew)
            dao.AddAdmin(r);
        else
            dao.UpdateAdmin(r);
        r.LoginPass.clear();
        *m_record = r;
        GetCommonInfo()->MarkInfoListDirty(InfoListIndex::SysUser);
        Msg().Information(this, isNew ? QStringLiteral("新增管理员成功!") : QStringLiteral("修改管理员信息成功!"));
    } catch (const DbError& e) {
        Msg().Error(this, QStringLiteral("保存管理员信息失败: ") + e.Text());
        return;
    }
    Edit3->clear();
    Edit4->clear();
    accept();
}

void TAdminInfoEditFrm::Button2Click()
{
    Edit3->clear();
    Edit4->clear();
    reject();
}
