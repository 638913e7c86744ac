#pragma once
#include "core/SysRecords.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class TMyButton1;

// Adds an administrator or edits one: name, login name, password and shop.
// Stored passwords are never shown: the password fields start empty, and leaving them
// empty keeps the stored password; "0" in either field removes it.
class TAdminInfoEditFrm : public QDialog {
    Q_OBJECT
public:
    explicit TAdminInfoEditFrm(QWidget* parent = nullptr);
    ~TAdminInfoEditFrm() override;

    QLineEdit* Edit1 = nullptr;     // 管理员名称
    QLineEdit* Edit2 = nullptr;     // 系统登录名称
    QLineEdit* Edit3 = nullptr;     // 系统登录密码
    QLineEdit* Edit4 = nullptr;     // 系统登录密码确认
    QComboBox* ComboBox1 = nullptr; // 隶属店铺
    QPushButton* Button1 = nullptr; // 确认
    QPushButton* Button2 = nullptr; // 取消

    // Prepares the window for `record` (AdminId -1: a new administrator) and shows it
    // modally. On a successful save the record holds what was written (a new one gets
    // its ids). Returns the modal result.
    int ShowAdminInfo(AdminInfo* record);
    // The preparation alone (ShowAdminInfo runs it first).
    void PrepareAdminInfo(AdminInfo* record);

    // "确认": checks and saves; the window closes only after a successful save.
    void Button1Click();
    // "取消".
    void Button2Click();

private:
    AdminInfo* m_record = nullptr;
    QString m_oldUserName;
    QString m_oldLoginName;
    std::unique_ptr<TMyButton1> m_button1;
    std::unique_ptr<TMyButton1> m_button2;
};
