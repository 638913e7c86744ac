#pragma once
#include "core/CommonInfo.h"

#include "core/ui/kit/FrmBase.h"
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The login window: remembered login, the check against the stored users, and the
// setting-up of the program for the user who logged in.
class TLoginFrm : public FrmBase {
    Q_OBJECT
public:
    explicit TLoginFrm(QWidget* parent = nullptr);

    QLineEdit* Edit1 = nullptr;   // login name
    QLineEdit* Edit2 = nullptr;   // password
    QCheckBox* CheckBox1 = nullptr;
    QLabel* Label4 = nullptr;     // status line
    QPushButton* Button1 = nullptr;

    void FormShow() override;
    // The login attempt; returns true when the user was logged in and the program set up.
    // With `showMain` false the main window is not shown (tests).
    bool Button1Click(bool showMain = true);

    static QString DefaultLoginName() { return QStringLiteral("admin"); }
    static QString CheckingText() { return QStringLiteral("正在验证登录信息,请稍候..."); }
    static QString FailedText() { return QStringLiteral("登录名称或密码错误,请重新输入!"); }
    static QString SucceededText() { return QStringLiteral("登录成功,正在加载数据..."); }


private:
    void SetStatus(const QString& text);
    std::unique_ptr<::LoginInfo> m_loginInfo;
};
