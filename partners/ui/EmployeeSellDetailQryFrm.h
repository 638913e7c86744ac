#pragma once
#include "core/ui/kit/ListFrm.h"
#include "partners/ui/StaffCombos.h"

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

// A salesperson's month, per day or per order.
class TEmployeeSellDetailQryFrm : public ListFrm {
    Q_OBJECT
public:
    explicit TEmployeeSellDetailQryFrm(QWidget* parent = nullptr);

    QComboBox* ComboBox1 = nullptr;       // year
    QComboBox* ComboBox2 = nullptr;       // month
    QComboBox* ComboBox3 = nullptr;       // 销售人员
    QRadioButton* RadioButton2 = nullptr; // 按每天
    QRadioButton* RadioButton1 = nullptr; // 按每笔
    QPushButton* Button1 = nullptr;       // 查询
    QLabel* Image3 = nullptr;             // query
    QLabel* Image1 = nullptr;             // export
    QLabel* Image4 = nullptr;             // close

    // Chooses user (by SysUser id; staff get their own), year and month, runs the query
    // and shows the window modally.
    int ShowDetail(int userId, int year, int month);
    // Prepares as ShowDetail without showing.
    void PrepareDetail(int userId, int year, int month);
    // The shown window keeps its choices (the summary prepares it).
    void FormShow() override {}
    bool Button1Click();

protected:
    SqlFragment ListSql() const override;
    QList<ListColumn> Columns() const override;
    QString RefreshFailText() const override { return QStringLiteral("读取员工业绩明细失败: "); }

private:
    StaffCombos::QueryRow m_query;
};
