#pragma once
#include <QDialog>

#include <memory>

class QLineEdit;
class QPushButton;
class TMyButton1;

// The outgoing-mail account the mail window sends with: sender address, SMTP login and
// password, SMTP host and port. The password is kept enciphered in the settings.
class TMailSettingFrm : public QDialog {
    Q_OBJECT
public:
    explicit TMailSettingFrm(QWidget* parent = nullptr);
    ~TMailSettingFrm() override;

    QLineEdit* Edit9 = nullptr; // 发送邮箱
    QLineEdit* Edit5 = nullptr; // 发送邮箱登录名称
    QLineEdit* Edit6 = nullptr; // 发送邮箱登录密码 (masked)
    QLineEdit* Edit7 = nullptr; // 邮件发送服务器地址
    QLineEdit* Edit8 = nullptr; // 邮件发送服务器端口
    QPushButton* Button2 = nullptr; // 保存

    // Reads the stored settings into the edits (done once, when the window is created).
    void LoadSetting();
    // "保存": checks and saves; the window stays open.
    void Button2Click();

private:
    std::unique_ptr<TMyButton1> m_button2;
};
