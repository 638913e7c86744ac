/*
 * Edits the outgoing-mail settings as a RecordDlg of SendMailInfo. The constructor lays out the
 * edits, each with its key filter. FormShow reads the stored record through SysDao and hands it to
 * PrepareRecord. LoadFields and ReadFields map between the record and the edits. Checks lists the
 * validations, each tied to the edit it concerns, and WriteRecord stores the record through
 * SysDao.
 */
#include "core/ui/MailSettingFrm.h"

#include "core/SysDao.h"
#include "core/Utils.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

TMailSettingFrm::TMailSettingFrm(QWidget* parent)
    : RecordDlg(QStringLiteral("MailSettingFrm"), QStringLiteral("邮件发送设置"), parent)
{
    AddHeaderTitle(QStringLiteral("邮件发送设置"));
    QFormLayout* form = AddForm(16);
    Edit9 = AddEdit(form, QStringLiteral("Edit9"), QStringLiteral("发送邮箱:"), KeyFilterKind::Email, false, 240);
    Edit5 = AddEdit(form, QStringLiteral("Edit5"), QStringLiteral("发送邮箱登录名称："), std::nullopt, false, 240);
    Edit6 = AddEdit(form, QStringLiteral("Edit6"), QStringLiteral("发送邮箱登录密码："), std::nullopt, true, 240);
    Edit7 = AddEdit(form, QStringLiteral("Edit7"), QStringLiteral("邮件发送服务器地址："), KeyFilterKind::Host, false, 240);
    Edit8 = AddEdit(form, QStringLiteral("Edit8"), QStringLiteral("邮件发送服务器端口："), KeyFilterKind::Digit, false, 240);
    // The port shows 25 until stored settings are loaded over it.
    Edit8->setText(QStringLiteral("25"));
    Button2 = AddButton(AddButtonRow(), QStringLiteral("Button2"), QStringLiteral("保存"), [this] { Button2Click(); });
}

void TMailSettingFrm::FormShow()
{
    SendMailInfo info;
    // PrepareRecord runs only when Guard reports that the read succeeded. On failure, with
    // LoadFailText shown, the edits keep what they held.
    if (Guard([&] { info = SysDao().GetMailSetting(); }, LoadFailText()))
        PrepareRecord(info);
}

void TMailSettingFrm::LoadFields(const SendMailInfo& info)
{
    Edit5->setText(info.MailUserName);
    Edit6->setText(info.MailPass);
    Edit7->setText(info.SendServerAddr);
    Edit8->setText(QString::number(info.SendServerPort));
    Edit9->setText(info.MailAddr);
}

SendMailInfo TMailSettingFrm::ReadFields(const SendMailInfo& held) const
{
    // Starting from the held record keeps any fields this window has no edit for.
    SendMailInfo info = held;
    info.MailUserName = Edit5->text();
    info.MailPass = Edit6->text();
    info.SendServerAddr = Edit7->text();
    // toInt yields 0 for text that is no number, for example "abc" gives 0.
    info.SendServerPort = Edit8->text().trimmed().toInt();
    info.MailAddr = Edit9->text();
    return info;
}

void TMailSettingFrm::Checks(CheckList& checks, const SendMailInfo&)
{
    checks
        .Need([&] { return Edit9->text().trimmed().isEmpty() || IsValidEmail(Edit9->text()); },
              QStringLiteral("发送邮箱格式有误!"), Edit9)
        .Need([&] { return Edit7->text().trimmed().isEmpty() || IsValidHost(Edit7->text()); },
              QStringLiteral("发送服务器格式有误!"), Edit7)
        .Need(
            [&] {
                if (!Edit8->text().trimmed().isEmpty())
                    return true;
                // An empty port is refilled with 25, but the check still fails. The user thus sees
                // the message with the default already in place, and saves again.
                Edit8->setText(QStringLiteral("25"));
                return false;
            },
            QStringLiteral("发送端口不能为空,默认为25!"), Edit8)
        // The key filter only stops typed keys; a pasted text may still be no port number.
        .Need(
            [&] {
                bool ok = false;
                const int port = Edit8->text().trimmed().toInt(&ok);
                // For example, " 465 " passes after trimming, while "0", "70000" and "12a" fail.
                return ok && port >= 1 && port <= 65535;
            },
            QStringLiteral("发送端口格式有误,请输入1到65535之间的整数!"), Edit8);
}

void TMailSettingFrm::WriteRecord(SendMailInfo& info)
{
    SysDao dao;
    dao.SaveMailSetting(info);
}
