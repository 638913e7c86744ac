#pragma once
#include "core/ui/kit/ListFrm.h"
#include "partners/ui/StaffCombos.h"

class QComboBox;
class QLabel;
class QPushButton;

// One user's attendance in one month. Staff see only their own; an administrator
// chooses any user.
class TWorkTimeQryFrm : public ListFrm {
    Q_OBJECT
public:
    explicit TWorkTimeQryFrm(QWidget* parent = nullptr);

    QComboBox* ComboBox1 = nullptr; // year
    QComboBox* ComboBox2 = nullptr; // month
    QComboBox* ComboBox3 = nullptr; // user
    QPushButton* Button1 = nullptr; // 查询
    QLabel* Image3 = nullptr;       // query
    QLabel* Image1 = nullptr;       // export
    QLabel* Image4 = nullptr;       // close

    void FormShow() override;
    // Runs the query for the chosen user, year and month; false when refused or failed.
    bool Button1Click();

protected:
    SqlFragment ListSql() const override;
    QList<ListColumn> Columns() const override;
    QString RefreshFailText() const override { return QStringLiteral("读取考勤记录失败: "); }

private:
    StaffCombos::QueryRow m_query;
};
