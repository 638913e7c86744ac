#pragma once
#include "core/SysRecords.h"

#include <QDialog>

#include <memory>

class QAbstractItemModel;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;
class TMyButton1;

// Gives a staff member a login in a rights group, or changes it. The password fields
// start empty; leaving them empty keeps the stored password, "0" removes it.
class TEmployeeAuthEditFrm : public QDialog {
    Q_OBJECT
public:
    explicit TEmployeeAuthEditFrm(QWidget* parent = nullptr);
    ~TEmployeeAuthEditFrm() override;

    QLineEdit* Edit1 = nullptr;     // 客服名称 (read only)
    QComboBox* ComboBox1 = nullptr; // 权限组
    QLineEdit* Edit2 = nullptr;     // 登录名称
    QLineEdit* Edit3 = nullptr;     // 登录密码
    QLineEdit* Edit4 = nullptr;     // 确认登录密码
    QPushButton* Button1 = nullptr; // 保存

    // Reads the current row of the staff-login grid, prepares the window and shows it
    // modally. Returns the modal result (Rejected when the grid has no row).
    int ShowEmployeeAuth(QTableView* grid);
    // The same for row `row` of a model with the columns of the staff-login list.
    int ShowEmployeeAuth(const QAbstractItemModel* model, int row);
    // The preparation alone.
    void PrepareEmployeeAuth(const QAbstractItemModel* model, int row);

    // "保存": checks and saves; the window closes only after a successful save.
    void Button1Click();

    const EmployeeAuthInfo& Record() const { return m_record; }

private:
    EmployeeAuthInfo m_record;
    QString m_openLoginName;
    std::unique_ptr<TMyButton1> m_button1;
};
