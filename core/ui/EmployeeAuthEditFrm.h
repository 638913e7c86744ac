#pragma once
#include "core/SysRecords.h"
#include "core/ui/kit/RecordDlg.h"

class QAbstractItemModel;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

// Gives a staff member a login in a rights group, or changes it. The password fields
// start empty; leaving them empty keeps the stored password, "0" removes it.
class TEmployeeAuthEditFrm : public RecordDlg<EmployeeAuthInfo> {
    Q_OBJECT
public:
    explicit TEmployeeAuthEditFrm(QWidget* parent = nullptr);

    QLineEdit* Edit1 = nullptr;     // 客服名称 (read only)
    QComboBox* ComboBox1 = nullptr; // 权限组
    QLineEdit* Edit2 = nullptr;     // 登录名称
    QLineEdit* Edit3 = nullptr;     // 登录密码
    QLineEdit* Edit4 = nullptr;     // 确认登录密码
    QPushButton* Button1 = nullptr; // 保存

    // The record of row `row` of a model with the columns of the staff-login list.
    static EmployeeAuthInfo RecordOfRow(const QAbstractItemModel* model, int row);
    // Reads the current row of the staff-login grid, prepares the window and shows it
    // modally. Returns the modal result (Rejected when the grid has no row).
    int ShowEmployeeAuth(QTableView* grid);
    // The same for row `row` of a model with the columns of the staff-login list.
    int ShowEmployeeAuth(const QAbstractItemModel* model, int row);
    // The preparation alone.
    void PrepareEmployeeAuth(const QAbstractItemModel* model, int row);

    // "保存": checks and saves; the window closes only after a successful save.
    void Button1Click() { SaveClick(); }

    const EmployeeAuthInfo& Record() const { return GetRecord(); }

protected:
    void LoadFields(const EmployeeAuthInfo& record) override;
    EmployeeAuthInfo ReadFields(const EmployeeAuthInfo& held) const override;
    void Checks(CheckList& checks, const EmployeeAuthInfo& r) override;
    void WriteRecord(EmployeeAuthInfo& r) override;
    QString FailureText() const override { return QStringLiteral("保存客服登录信息失败: "); }
    QString DuplicateText() const override { return QStringLiteral("此登录名称已经被使用,请重新选择一个登录名!"); }
    bool IsNew(const EmployeeAuthInfo&) const override { return m_record.AuthGroupId == -1; }
    void AfterWrite() override;
};
