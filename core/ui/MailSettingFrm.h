#pragma once
#include "core/SysRecords.h"
#include "core/ui/kit/RecordDlg.h"

class QLineEdit;
class QPushButton;

// The outgoing-mail account the mail window sends with: sender address, SMTP login and
// password, SMTP host and port. The password is kept enciphered in the settings.
class TMailSettingFrm : public RecordDlg<SendMailInfo> {
    Q_OBJECT
public:
    explicit TMailSettingFrm(QWidget* parent = nullptr);

    QLineEdit* Edit9 = nullptr; // 发送邮箱
    QLineEdit* Edit5 = nullptr; // 发送邮箱登录名称
    QLineEdit* Edit6 = nullptr; // 发送邮箱登录密码 (masked)
    QLineEdit* Edit7 = nullptr; // 邮件发送服务器地址
    QLineEdit* Edit8 = nullptr; // 邮件发送服务器端口
    QPushButton* Button2 = nullptr; // 保存

    // Reads the stored settings into the edits, each time the window is shown.
    void FormShow() override;
    // "保存": checks and saves; the window stays open.
    void Button2Click() { SaveClick(); }

protected:
    void LoadFields(const SendMailInfo& info) override;
    SendMailInfo ReadFields(const SendMailInfo& held) const override;
    void Checks(CheckList& checks, const SendMailInfo& info) override;
    void WriteRecord(SendMailInfo& info) override;
    QString FailureText() const override { return QStringLiteral("保存邮件发送设置失败: "); }
    QString LoadFailText() const override { return QStringLiteral("读取邮件发送设置失败: "); }
    bool CloseAfterSave() const override { return false; }
};
