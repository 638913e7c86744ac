#include "core/ui/MailSettingFrm.h"

#include "core/DbError.h"
#include "core/SysDao.h"
#include "core/Utils.h"
#include "core/ui/kit/GridUtils.h"
#include "core/ui/kit/KeyFilter.h"
#include "core/ui/kit/MessageService.h"
#include "core/ui/kit/MyButton1.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TMailSettingFrm::TMailSettingFrm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MailSettingFrm"));
    setWindowTitle(QStringLiteral("邮件发送设置"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 8);

    auto* heading = new QLabel(QStringLiteral("邮件发送设置"), this);
    heading->setObjectName(QStringLiteral("Panel1"));
    heading->setAlignment(Qt::AlignCenter);
    heading->setFixedHeight(36);
    QFont f = heading->font();
    f.setBold(true);
    f.setPixelSize(16);
    heading->setFont(f);
    heading->setStyleSheet(QStringLiteral("color: white;"));
    SetHeaderColor(heading);
    outer->addWidget(heading);

    auto* form = new QFormLayout;
    form->setContentsMargins(16, 8, 16, 8);
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMinimumWidth(240);
        return e;
    };
    Edit9 = edit("Edit9");
    Edit5 = edit("Edit5");
    Edit6 = edit("Edit6");
    Edit6->setEchoMode(QLineEdit::Password);
    Edit7 = edit("Edit7");
    Edit8 = edit("Edit8");
    Edit8->setText(QStringLiteral("25"));
    InstallKeyFilter(Edit9, KeyFilterKind::Email);
    InstallKeyFilter(Edit7, KeyFilterKind::Host);
    InstallKeyFilter(Edit8, KeyFilterKind::Digit);
    form->addRow(QStringLiteral("发送邮箱:"), Edit9);
    form->addRow(QStringLiteral("发送邮箱登录名称："), Edit5);
    form->addRow(QStringLiteral("发送邮箱登录密码："), Edit6);
    form->addRow(QStringLiteral("邮件发送服务器地址："), Edit7);
    form->addRow(QStringLiteral("邮件发送服务器端口："), Edit8);
    outer->addLayout(form);

    auto* row = new QHBoxLayout;
    Button2 = new QPushButton(QStringLiteral("保存"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setFixedSize(90, 30);
    row->addStretch();
    row->addWidget(Button2);
    row->addStretch();
    outer->addLayout(row);
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    m_button2.reset(TMyButton1::CreateFromControl(0, Button2));

    LoadSetting();
}

TMailSettingFrm::~TMailSettingFrm() = default;

void TMailSettingFrm::LoadSetting()
{
    SendMailInfo info;
    try {
        SysDao dao;
        info = dao.GetMailSetting();
    } catch (const DbError& e) {
        Msg().Error(this, QStringLiteral("读取邮件发送设置失败: ") + e.Text());
        return;
    }
    Edit5->setText(info.MailUserName);
    Edit6->setText(info.MailPass);
    Edit7->setText(info.SendServerAddr);
    Edit8->setText(QString::number(info.SendServerPort));
    Edit9->setText(info.MailAddr);
}

void TMailSettingFrm::Button2Click()
{
    if (!Edit9->text().trimmed().isEmpty() && !IsValidEmail(Edit9->text())) {
        Msg().Information(this, QStringLiteral("发送邮箱格式有误!"));
        return;
    }
    if (!Edit7->text().trimmed().isEmpty() && !IsValidHost(Edit7->text())) {
        Msg().Information(this, QStringLiteral("发送服务器格式有误!"));
        return;
    }
    if (Edit8->text().trimmed().isEmpty()) {
        Msg().Information(this, QStringLiteral("发送端口不能为空,默认为25!"));
        Edit8->setText(QStringLiteral("25"));
        return;
    }
    // The key filter only stops typed keys; a pasted text may still be no port number.
    bool ok = false;
    const int port = Edit8->text().trimmed().toInt(&ok);
    if (!ok || port < 1 || port > 65535) {
        Msg().Information(this, QStringLiteral("发送端口格式有误,请输入1到65535之间的整数!"));
        return;
    }
    SendMailInfo info;
    info.MailUserName = Edit5->text();
    info.MailPass = Edit6->text();
    info.SendServerAddr = Edit7->text();
    info.SendServerPort = port;
    info.MailAddr = Edit9->text();
    try {
        SysDao dao;
        dao.SaveMailSetting(info);
    } catch (const DbError& e) {
        Msg().Error(this, QStringLiteral("保存邮件发送设置失败: ") + e.Text());
        return;
    }
    Msg().Information(this, QStringLiteral("保存成功!"));
}
