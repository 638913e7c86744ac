#pragma once
#include "core/SysRecords.h"
#include "core/ui/kit/RecordDlg.h"

class QComboBox;
class QLineEdit;
class QPushButton;

// Adds an administrator or edits one: name, login name, password and shop.
// Stored passwords are never shown: the password fields start empty, and leaving them
// empty keeps the stored password; "0" in either field removes it.
class TAdminInfoEditFrm : public RecordDlg<AdminInfo> {
    Q_OBJECT
public:
    explicit TAdminInfoEditFrm(QWidget* parent = nullptr);

    QLineEdit* Edit1 = nullptr;     // 管理员名称
    QLineEdit* Edit2 = nullptr;     // 系统登录名称
    QLineEdit* Edit3 = nullptr;     // 系统登录密码
    QLineEdit* Edit4 = nullptr;     // 系统登录密码确认
    QComboBox* ComboBox1 = nullptr; // 隶属店铺
    QPushButton* Button1 = nullptr; // 确认
    QPushButton* Button2 = nullptr; // 取消

    // Prepares the window for a copy of `record` (null or AdminId -1: a new
    // administrator); GetRecord() gives what was written after a successful save.
    void PrepareAdminInfo(const AdminInfo* record);

    // "确认": checks and saves; the window closes only after a successful save.
    void Button1Click() { SaveClick(); }
    // "取消".
    void Button2Click();

protected:
    void LoadFields(const AdminInfo& record) override;
    AdminInfo ReadFields(const AdminInfo& held) const override;
    void Checks(CheckList& checks, const AdminInfo& r) override;
    void WriteRecord(AdminInfo& r) override;
    QString FailureText() const override { return QStringLiteral("保存管理员信息失败: "); }
    QString SuccessText() const override;
    QString DuplicateText() const override { return QStringLiteral("此登录名称已经存在,请换个名称!"); }
    bool IsNew(const AdminInfo& r) const override { return r.AdminId == -1; }
    void AfterWrite() override;
};
