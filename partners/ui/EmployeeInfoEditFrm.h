#pragma once
#include "core/ui/kit/RecordDlg.h"
#include "partners/EmployeeInfo.h"

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Adds a member of staff or modifies one: name, contact data, base salary, shop, remark.
class TEmployeeInfoEditFrm : public RecordDlg<EmployeeInfo> {
    Q_OBJECT
public:
    explicit TEmployeeInfoEditFrm(QWidget* parent = nullptr);

    // Rows 0..6: 客服名称, 电子邮箱, MSN号, QQ号, 旺旺号, 手机号, 底薪.
    QLineEdit* Edits[7] = {};
    QComboBox* ComboBox2 = nullptr;  // 隶属店铺
    QPlainTextEdit* Memo1 = nullptr; // 备注
    QPushButton* Button1 = nullptr;  // 确认增加 / 确认修改
    QLabel* Panel1 = nullptr;

    // Loads the member with that Id (modify) or an empty record (add, no id); false when
    // it could not be read.
    bool PrepareEdit(std::optional<int> employeeId);
    // PrepareEdit, then shown modally; returns the modal result.
    int ShowEdit(std::optional<int> employeeId);
    void Button1Click() { SaveClick(); }

protected:
    void LoadFields(const EmployeeInfo& r) override;
    EmployeeInfo ReadFields(const EmployeeInfo& held) const override;
    void Checks(CheckList& checks, const EmployeeInfo& r) override;
    void WriteRecord(EmployeeInfo& r) override;
    QString FailureText() const override { return QStringLiteral("保存客服信息失败: "); }
    QString SuccessText() const override { return {}; }
    QString LoadFailText() const override { return QStringLiteral("读取客服信息失败: "); }
    bool IsNew(const EmployeeInfo& r) const override { return r.Id < 0; }
};
