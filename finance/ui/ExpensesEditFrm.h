#pragma once
#include "core/ui/kit/FrmBase.h"
#include "partners/EmployeeDao.h"

#include <QString>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// What the salary tab worked out for the chosen member of staff and month (the last
// refresh).
struct PayMonthFigures {
    int StaffId = -1;     // EmployeeInfo.Id, -1 when no member of staff is chosen
    int StaffUserId = -1; // SysUser.Id of the member's login, -1 when the member has none
    double Base = 0;      // base salary
    double Items = 0;     // items sold in the month (decimal)
    double SellAmount = 0;
    int WorkingDays = -1; // working days of the month; below 1 when not set
    AttendanceStats Attendance;
};

// Money paid out that is not a purchase, on two tabs. "工资支付" works out a member of
// staff's pay for a month (base salary, commission on the month's sales by the
// commission setting, absence deduction from attendance and working days, bonus, tax,
// late and early deduction) and books it as a salary (type 10, naming the member);
// "其他非营业支出" books any other expense of a chosen type. Each booking is one negative
// row of OtherIncome. The window keeps its values after a save; the next showing starts
// on the first member of staff with the pay month, amounts, expense type and remarks of
// the showing before.
class TExpensesEditFrm : public FrmBase {
    Q_OBJECT
public:
    explicit TExpensesEditFrm(QWidget* parent = nullptr);

    QTabWidget* PageControl1 = nullptr;

    // ---- 工资支付 ----
    QDateEdit* DateTimePicker2 = nullptr; // 支出时间
    QComboBox* ComboBox4 = nullptr;       // pay month: year
    QComboBox* ComboBox7 = nullptr;       // pay month: month
    QComboBox* ComboBox8 = nullptr;       // 客服名称 (staff)
    QLineEdit* Edit3 = nullptr;           // 底薪
    QLineEdit* Edit2 = nullptr;           // 本月销售件数
    QLineEdit* Edit6 = nullptr;           // 本月销售金额
    QLineEdit* Edit16 = nullptr;          // 本月工作天数
    QLineEdit* Edit11 = nullptr;          // 员工上班天数
    QLineEdit* Edit12 = nullptr;          // 本月迟到次数
    QLineEdit* Edit13 = nullptr;          // 本月早退次数
    QComboBox* ComboBox2 = nullptr;       // 工资提成方式 (code list SalaryAddType)
    QLineEdit* Edit5 = nullptr;           // 按件提成金额
    QLineEdit* Edit4 = nullptr;           // 按销售额提成比率 (%)
    QLineEdit* Edit7 = nullptr;           // 提成金额
    QLineEdit* Edit15 = nullptr;          // 缺勤扣除
    QLineEdit* Edit8 = nullptr;           // 本月奖金
    QLineEdit* Edit14 = nullptr;          // 迟到早退扣除
    QLineEdit* Edit9 = nullptr;           // 税金保险
    QLineEdit* Edit10 = nullptr;          // 工资总支出
    QComboBox* ComboBox9 = nullptr;       // 经手人
    QPlainTextEdit* Memo2 = nullptr;      // 备注
    QPushButton* Button1 = nullptr;       // 确定 (pay)
    QPushButton* Button3 = nullptr;       // work-day settings

    // ---- 其他非营业支出 ----
    QDateEdit* DateTimePicker1 = nullptr; // 支出时间
    QComboBox* ComboBox3 = nullptr;       // 支出类型 (code list PayType, without salaries)
    QLabel* Label4 = nullptr;             // 支出对象
    QComboBox* ComboBox1 = nullptr;       // 经手人
    QLineEdit* Edit1 = nullptr;           // 支出费用
    QPlainTextEdit* Memo1 = nullptr;      // 备注
    QPushButton* Button2 = nullptr;       // 确定 (expense)

    // Dates to today; the staff (the first chosen) and handler lists; the pay month and
    // expense type chosen last, the amounts and remarks as they were; the commission
    // setting; then the refresh.
    void FormShow() override;
    // The chosen member's figures for the chosen month (sales, attendance, working days),
    // then the pay computation.
    void Refresh();
    void ComboBox8Change() { Refresh(); }
    void ComboBox4Change() { Refresh(); }
    void ComboBox7Change() { Refresh(); }
    // Opens the rate field of the chosen commission mode, then the pay computation.
    void ComboBox2Change();
    // Commission, absence deduction and total from the figures and the entered amounts.
    void PayCompute();
    // The total from the figures as they stand in the fields (hand-edited ones too).
    void QuickTotal();
    void ComboBox3Change();
    // "确定" of the salary tab: checks and books the pay. True when a row was written.
    bool Button1Click();
    // "确定" of the expense tab. True when a row was written.
    bool Button2Click();
    // The working-day settings (right 30), then the refresh.
    void Button3Click();
    // The toolbar's "确定": the save of the open tab.
    bool Image3Click();

    const PayMonthFigures& Figures() const { return m_fig; }

private:
    void ApplyModeLook();
    PayMonthFigures m_fig;
};
