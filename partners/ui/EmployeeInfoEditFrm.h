#pragma once
#include "partners/EmployeeInfo.h"
#include "partners/ui/PartnerDlg.h"

#include <optional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// Adds a member of staff or modifies one: name, contact data, base salary, shop, remark.
class TEmployeeInfoEditFrm : public PartnerDlg<EmployeeInfo> {
    Q_OBJECT
public:
    explicit TEmployeeInfoEditFrm(QWidget* parent = nullptr);

    // Rows 0..6: 客服名称, 电子邮箱, MSN号, QQ号, 旺旺号, 手机号, 底薪.
    QLineEdit* Edits[7] = {};
    QComboBox* ComboBox2 = nullptr;  // 隶属店铺
    QPlainTextEdit* Memo1 = nullptr; // 备注

    // The member with that Id (modify) or an empty record (add, no id), shown modally;
    // returns the modal result.
    int ShowEdit(std::optional<int> employeeId) { return ShowById(employeeId.value_or(-1)); }
    bool PrepareEdit(std::optional<int> employeeId) { return PrepareById(employeeId.value_or(-1)); }

protected:
    std::optional<EmployeeInfo> ReadById(int id) override;
    QString GoneText() const override { return QStringLiteral("要修改的客服已不存在!"); }
    void LoadFields(const EmployeeInfo& r) override;
    EmployeeInfo ReadFields(const EmployeeInfo& held) const override;
    void Checks(CheckList& checks, const EmployeeInfo& r) override;
    void WriteRecord(EmployeeInfo& r) override;
    QString FailureText() const override { return QStringLiteral("保存客服信息失败: "); }
    QString LoadFailText() const override { return QStringLiteral("读取客服信息失败: "); }
};
