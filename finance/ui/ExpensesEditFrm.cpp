/*
 * A two-tab entry window for non-operating expenses. The first tab works out a staff member's pay
 * for a chosen month. Refresh gathers the base salary, month sales, attendance and working days
 * into m_fig; PayCompute passes these and the typed fields to ComputePay and writes back
 * commission, absence and total; QuickTotal re-adds the total when a figure is edited by hand.
 * Button1Click books that total as a negative other-income entry of the salary type, and the
 * second tab books a typed expense the same way under a chosen type. FormShow fills the combos and
 * figures that the handlers read.
 */
#include "finance/ui/ExpensesEditFrm.h"

#include "core/CommonInfo.h"
#include "core/SysDao.h"
#include "core/SysRecords.h"
#include "core/Utils.h"
#include "core/ui/kit/ComboFill.h"
#include "core/ui/kit/MessageService.h"
#include "core/ui/kit/ModalRunner.h"
#include "core/ui/kit/RecordDlg.h" // CheckList
#include "core/ui/kit/Theme.h"
#include "core/ui/kit/YearList.h"
#include "finance/OtherIncomeBooking.h"
#include "finance/SalaryPay.h"
#include "partners/EmployeeInfo.h"
#include "partners/ui/StaffCombos.h"
#include "partners/ui/WorktimeSettingFrm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFont>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Button1Click books salaries under this type, and choosing it on the expense tab changes the
// payee label.
constexpr int kSalaryType = 10;  // PayType code of a salary payment
constexpr int kWorkDayRight = 30; // the working-day settings

QDateEdit* MakeDate(QWidget* parent, const QString& name)
{
    auto* d = new QDateEdit(QDate::currentDate(), parent);
    d->setObjectName(name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return d;
}

// A field's number, 0 when it holds none (a half-typed "-", an empty field).
double NumberOr0(const QLineEdit* e) { return ParseAmount(e->text()).value_or(0); }

// A field that holds text that is not a number (an empty field counts as 0).
bool HoldsNoNumber(const QLineEdit* e)
{
    // After trimming, an empty field passes, since it counts as 0; only text that ParseAmount
    // rejects fails.
    return !e->text().trimmed().isEmpty() && !ParseAmount(e->text()).has_value();
}

void SetOpen(QLineEdit* e, bool open)
{
    // The enabled state and the read-only look are always changed together.
    e->setEnabled(open);
    Theme::SetReadOnlyLook(e, !open);
}

} // namespace

TExpensesEditFrm::TExpensesEditFrm(QWidget* parent)
    : FrmBase(QStringLiteral("ExpensesEditFrm"), QStringLiteral("其他非营业支出数据录入"), parent)
{
    AddHeader();
    // Image3 acts on whichever tab is shown; Image4 closes the window with accept.
    AddToolPicture(QStringLiteral("Image3"), QStringLiteral("add"), QStringLiteral("确定"), [this] { Image3Click(); });
    AddToolPicture(QStringLiteral("Image4"), QStringLiteral("close"), QStringLiteral("关闭"), [this] { accept(); });

    // Hints: how the total and the absence deduction are worked out.
    auto* hints = new QWidget(this);
    hints->setObjectName(QStringLiteral("Panel2"));
    auto* hintRows = new QGridLayout(hints);
    hintRows->setContentsMargins(12, 6, 12, 0);
    hintRows->addWidget(new QLabel(QStringLiteral("提示1："), hints), 0, 0);
    hintRows->addWidget(new QLabel(QStringLiteral("工资总支出 = 底薪 + 提成 + 奖金 - 缺勤扣除 - 迟到早退扣除 - 税金。"), hints),
                        0, 1);
    hintRows->addWidget(new QLabel(QStringLiteral("提示2："), hints), 1, 0);
    hintRows->addWidget(new QLabel(QStringLiteral("缺勤扣除 = 底薪 x 本月上班天数 /  本月工作天数 。"), hints), 1, 1);
    hintRows->setColumnStretch(1, 1);
    Outer()->addWidget(hints);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* pageBox = new QVBoxLayout;
    pageBox->setContentsMargins(8, 8, 8, 8);
    pageBox->addWidget(PageControl1);
    Outer()->addLayout(pageBox);

    // ---- Tab "工资支付" ----
    auto* tab1 = new QWidget;
    tab1->setObjectName(QStringLiteral("TabSheet1"));
    auto* tab1Box = new QVBoxLayout(tab1);
    auto* grid = new QGridLayout;
    tab1Box->addLayout(grid);
    // place fills column pair 0 and then column pair 1 before wrapping; each label sits at grid
    // column 2*col and its field at 2*col + 1. The third call, for example, lands on row 1, pair
    // 0.
    int row = 0, col = 0;
    // Label and field at the next place of the two-column grid.
    auto place = [&](const QString& text, QWidget* field) {
        auto* label = new QLabel(text, tab1);
        grid->addWidget(label, row, col * 2);
        grid->addWidget(field, row, col * 2 + 1);
        if (++col == 2) {
            col = 0;
            ++row;
        }
        return label;
    };
    auto newRow = [&] {
        // The row advances only when it is half filled, so a wide item or a new group starts at
        // the left.
        if (col != 0) {
            col = 0;
            ++row;
        }
    };
    auto shown = [&](const QString& name, const QString& label) {
        // These read-only figures are written by Refresh and are never typed.
        QLineEdit* e = AddEdit(nullptr, name, QString(), std::nullopt, false, 90);
        e->setReadOnly(true);
        Theme::SetReadOnlyLook(e);
        place(label, e);
        return e;
    };
    QLabel* lastLabel = nullptr;
    auto entry = [&](const QString& name, const QString& label) {
        QLineEdit* e = AddEdit(nullptr, name, QString(), KeyFilterKind::Decimal, false, 90);
        // The label of the latest entry is kept so the total's label can be styled after it is
        // placed.
        lastLabel = place(label, e);
        return e;
    };

    DateTimePicker2 = MakeDate(tab1, QStringLiteral("DateTimePicker2"));
    place(QStringLiteral("支出时间："), DateTimePicker2);
    auto* month = new QWidget(tab1);
    auto* monthRow = new QHBoxLayout(month);
    monthRow->setContentsMargins(0, 0, 0, 0);
    ComboBox4 = AddCombo(nullptr, QStringLiteral("ComboBox4"), QString(), 70);
    ComboBox7 = AddCombo(nullptr, QStringLiteral("ComboBox7"), QString(), 55);
    monthRow->addWidget(ComboBox4);
    monthRow->addWidget(ComboBox7);
    place(QStringLiteral("薪酬月度："), month);
    ComboBox8 = AddCombo(nullptr, QStringLiteral("ComboBox8"), QString(), 90);
    place(QStringLiteral("客服名称："), ComboBox8);
    Edit3 = shown(QStringLiteral("Edit3"), QStringLiteral("底薪:"));
    Edit2 = shown(QStringLiteral("Edit2"), QStringLiteral("本月销售件数:"));
    Edit6 = shown(QStringLiteral("Edit6"), QStringLiteral("本月销售金额:"));
    Edit16 = shown(QStringLiteral("Edit16"), QStringLiteral("本月工作天数："));
    Edit11 = shown(QStringLiteral("Edit11"), QStringLiteral("员工上班天数："));
    Edit12 = shown(QStringLiteral("Edit12"), QStringLiteral("本月迟到次数："));
    Edit13 = shown(QStringLiteral("Edit13"), QStringLiteral("本月早退次数:"));

    // The commission setting.
    newRow();
    auto* modePanel = new QWidget(tab1);
    modePanel->setObjectName(QStringLiteral("Panel3"));
    auto* modeForm = new QFormLayout(modePanel);
    ComboBox2 = AddCombo(nullptr, QStringLiteral("ComboBox2"), QString(), 150);
    modeForm->addRow(QStringLiteral("工资提成方式："), ComboBox2);
    auto unitRow = [&](QLineEdit* e, const QString& unit) {
        auto* w = new QWidget(modePanel);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(e);
        h->addWidget(new QLabel(unit, w));
        h->addStretch();
        return w;
    };
    Edit5 = AddEdit(nullptr, QStringLiteral("Edit5"), QString(), KeyFilterKind::Decimal, false, 90);
    modeForm->addRow(QStringLiteral("按件提成金额："), unitRow(Edit5, QStringLiteral("元")));
    Edit4 = AddEdit(nullptr, QStringLiteral("Edit4"), QString(), KeyFilterKind::Decimal, false, 90);
    modeForm->addRow(QStringLiteral("按销售额提成比率："), unitRow(Edit4, QStringLiteral("%")));
    // The mode panel spans all four grid columns on its own row; row++ puts the next entry below
    // it.
    grid->addWidget(modePanel, row++, 0, 1, 4);

    Edit7 = entry(QStringLiteral("Edit7"), QStringLiteral("提成金额:"));
    Edit15 = entry(QStringLiteral("Edit15"), QStringLiteral("缺勤扣除："));
    Edit8 = entry(QStringLiteral("Edit8"), QStringLiteral("本月奖金:"));
    Edit14 = entry(QStringLiteral("Edit14"), QStringLiteral("迟到早退扣除:"));
    Edit9 = entry(QStringLiteral("Edit9"), QStringLiteral("税金保险:"));
    // These five start at "0", so the first total adds up before anything is typed.
    for (QLineEdit* e : {Edit7, Edit15, Edit8, Edit14, Edit9})
        e->setText(QStringLiteral("0"));
    // The total stays editable with the decimal filter; Button1Click books whatever it holds when
    // the checks pass.
    Edit10 = entry(QStringLiteral("Edit10"), QStringLiteral("工资总支出:"));
    QFont bold = lastLabel->font();
    bold.setBold(true);
    lastLabel->setFont(bold);
    lastLabel->setStyleSheet(QStringLiteral("color: #b00000;")); // red that still reads well
    newRow();
    ComboBox9 = AddCombo(nullptr, QStringLiteral("ComboBox9"), QString(), 90);
    place(QStringLiteral("经手人："), ComboBox9);
    newRow();
    Memo2 = AddMemo(nullptr, QStringLiteral("Memo2"), QString(), 50, 200);
    grid->addWidget(new QLabel(QStringLiteral("备注："), tab1), row, 0);
    grid->addWidget(Memo2, row++, 1, 1, 3);
    QHBoxLayout* buttons1 = AddButtonRow(tab1Box);
    Button1 = AddButton(buttons1, QStringLiteral("Button1"), QStringLiteral("确定"), [this] { Button1Click(); });
    Button3 = AddButton(buttons1, QStringLiteral("Button3"), QStringLiteral("工作天数未设置，点此设置"),
                        [this] { Button3Click(); }, 200);
    PageControl1->addTab(tab1, QStringLiteral("工资支付"));

    // ---- Tab "其他非营业支出" ----
    auto* tab2 = new QWidget;
    tab2->setObjectName(QStringLiteral("TabSheet2"));
    auto* tab2Box = new QVBoxLayout(tab2);
    auto* form = new QFormLayout;
    form->setContentsMargins(16, 16, 16, 8);
    tab2Box->addLayout(form);
    DateTimePicker1 = MakeDate(tab2, QStringLiteral("DateTimePicker1"));
    form->addRow(QStringLiteral("支出时间："), DateTimePicker1);
    ComboBox3 = AddCombo(form, QStringLiteral("ComboBox3"), QStringLiteral("支出类型："));
    Label4 = new QLabel(QStringLiteral("支付对象 无"), tab2);
    Label4->setObjectName(QStringLiteral("Label4"));
    form->addRow(QStringLiteral("支出对象："), Label4);
    ComboBox1 = AddCombo(form, QStringLiteral("ComboBox1"), QStringLiteral("经手人："));
    Edit1 = AddEdit(form, QStringLiteral("Edit1"), QStringLiteral("支出费用："), KeyFilterKind::Decimal);
    Memo1 = AddMemo(form, QStringLiteral("Memo1"), QStringLiteral("备注："));
    Button2 = AddButton(AddButtonRow(tab2Box), QStringLiteral("Button2"), QStringLiteral("确定"), [this] { Button2Click(); });
    tab2Box->addStretch();
    PageControl1->addTab(tab2, QStringLiteral("其他非营业支出"));
    PageControl1->setCurrentIndex(0);
    // Enter answers the tab shown, as its own 确定 does.
    connect(PageControl1, &QTabWidget::currentChanged, this,
            [this](int index) { SetDefaultButton(index == 0 ? Button1 : Button2); });

    // activated fires only when the user picks an item, so the selections set in FormShow do not
    // trigger these handlers; FormShow calls what it needs itself.
    connect(ComboBox8, &QComboBox::activated, this, Guarded(this, [this] { ComboBox8Change(); }));
    connect(ComboBox4, &QComboBox::activated, this, Guarded(this, [this] { ComboBox4Change(); }));
    connect(ComboBox7, &QComboBox::activated, this, Guarded(this, [this] { ComboBox7Change(); }));
    connect(ComboBox2, &QComboBox::activated, this, Guarded(this, [this] { ComboBox2Change(); }));
    connect(ComboBox3, &QComboBox::activated, this, Guarded(this, [this] { ComboBox3Change(); }));
    for (QLineEdit* e : {Edit4, Edit5})
        connect(e, &QLineEdit::textEdited, this, Guarded(this, [this] { PayCompute(); }));
    for (QLineEdit* e : {Edit7, Edit8, Edit9, Edit14, Edit15})
        connect(e, &QLineEdit::textEdited, this, Guarded(this, [this] { QuickTotal(); }));
    resize(512, 538);
}

void TExpensesEditFrm::FormShow()
{
    // Every showing: today's dates, the first member of staff, the logged-in handlers and
    // the stored commission setting; the pay and its figures are worked out for them. The
    // pay month, the amounts typed (bonus, tax, deductions, the expense), the expense
    // type and the remarks stay as the showing before left them: the user sees them, and
    // they are booked only by "确定". The member of staff is chosen afresh, so a pay is
    // never booked for the member of the showing before unseen.
    const QDate today = QDate::currentDate();
    DateTimePicker1->setDate(today);
    DateTimePicker2->setDate(today);
    CommonInfo* ci = GetCommonInfo();
    // The kept year, month and type are read before the combos are refilled, so they can be chosen
    // again afterwards.
    const int keptYear = SelectedYear(ComboBox4), keptMonth = StaffCombos::SelectedMonth(ComboBox7);
    const qint64 keptType = GetComboId(ComboBox3);
    int first = 0;
    // The year list starts at the earliest year that has sales orders or work records; it stays 0
    // when neither table has any.
    for (const auto& [table, column] :
         {std::pair{QStringLiteral("SellOrders"), QStringLiteral("OrderDate")},
          std::pair{QStringLiteral("EmployeeWork"), QStringLiteral("WorkDate")}}) {
        const int y = FirstDataYear(table, column);
        if (y > 0 && (first == 0 || y < first))
            first = y;
    }
    FillYearCombo(ComboBox4, first, today);
    // Only the shown text gets "年"; the item data stays the year number, which SelectedYear and
    // findData compare with.
    for (int i = 0; i < ComboBox4->count(); ++i)
        ComboBox4->setItemText(i, ComboBox4->itemText(i) + QStringLiteral("年"));
    StaffCombos::FillMonthCombo(ComboBox7, today);
    // The kept month is restored only when its year is still in the list; otherwise the fill's
    // default selection stays.
    if (keptYear > 0 && keptMonth > 0 && ComboBox4->findData(keptYear) >= 0) {
        StaffCombos::SelectData(ComboBox4, keptYear);
        StaffCombos::SelectData(ComboBox7, keptMonth);
    }
    FillCodeCombo(ComboBox3, ci->GetCodeList(CodeListIndex::PayType), false);
    // A negative kept type means none was chosen, so the fill's selection stays.
    if (keptType >= 0)
        SelectComboId(ComboBox3, keptType);
    // Label4 is brought in line with the selected type, because selecting in code does not emit
    // activated.
    ComboBox3Change();
    FillCodeCombo(ComboBox2, ci->GetCodeList(CodeListIndex::SalaryAddType), false);

    ComboBox8->clear();
    AddRecordsToComboBox(ComboBox8, ci->GetInfoList<EmployeeInfo>(), [](const EmployeeInfo& e) { return e.EmployeeName; });
    // The first staff member is selected, or none when the list is empty.
    ComboBox8->setCurrentIndex(ComboBox8->count() > 0 ? 0 : -1);
    // Without a login, -1 is passed as the user to select.
    const qint64 loggedIn = ci->GetLoginInfo() ? ci->GetLoginInfo()->UserId : -1;
    FillSysUserCombo(ComboBox1, ci->GetInfoList<SysUserInfo>(), false, loggedIn);
    FillSysUserCombo(ComboBox9, ci->GetInfoList<SysUserInfo>(), false, loggedIn);

    const EmployeeSettingInfo setting = SysDao().GetSalarySetting();
    // Index 0 is set first, and SelectComboId then moves to the stored mode.
    ComboBox2->setCurrentIndex(ComboBox2->count() > 0 ? 0 : -1);
    SelectComboId(ComboBox2, setting.SalaryAddType);
    Edit4->setText(FormatNumber(setting.SalaryAddRate));
    Edit5->setText(FormatNumber(setting.SalaryAddAmount));
    // The open or closed state of the two commission fields is set before Refresh, whose
    // PayCompute reads them.
    ApplyModeLook();
    Refresh();
}

void TExpensesEditFrm::Refresh()
{
    PayMonthFigures f;
    const int year = SelectedYear(ComboBox4);
    const int month = StaffCombos::SelectedMonth(ComboBox7);
    // Month figures are read only when both a year and a month are chosen.
    const bool monthChosen = year > 0 && month >= 1;
    f.StaffId = int(GetComboId(ComboBox8));
    // With no staff selected (-1), the base stays unset and no login id is looked up.
    if (f.StaffId >= 0) {
        if (const std::optional<EmployeeInfo> e = GetCommonInfo()->FindEmployee(f.StaffId))
            f.Base = e->Salary;
        f.StaffUserId = SysDao().GetEmployeeSysUserId(f.StaffId);
    }
    // A member without a login has no sales and no attendance of its own.
    EmployeeDao staff;
    // A staff member without a login id gets no sales or attendance figures.
    if (f.StaffUserId >= 0 && monthChosen) {
        const StaffSellTotals sold = staff.GetStaffMonthSellTotals(f.StaffUserId, year, month);
        f.Items = sold.PdtCount;
        f.SellAmount = sold.SellAmount;
        f.Attendance = staff.GetAttendanceStats(f.StaffUserId, year, month);
    }
    if (monthChosen)
        f.WorkingDays = SysDao().GetWorkDays(year, month);
    // m_fig is the state shared with PayCompute and QuickTotal; it is stored before the fields so
    // the recompute below reads the new figures.
    m_fig = f;

    Edit3->setText(FormatNumber(f.Base));
    Edit2->setText(FormatNumber(f.Items));
    Edit6->setText(FormatNumber(f.SellAmount));
    // Working days below 1 are shown as "未设置" (not set).
    Edit16->setText(f.WorkingDays >= 1 ? FormatNumber(f.WorkingDays) : QStringLiteral("未设置"));
    Edit11->setText(QString::number(f.Attendance.WorkDays));
    Edit12->setText(QString::number(f.Attendance.LateCount));
    Edit13->setText(QString::number(f.Attendance.EarlyCount));
    PayCompute();
}

void TExpensesEditFrm::ApplyModeLook()
{
    QString shortName;
    // The mode is judged by its code's ShortName: Edit5 opens only for the per-item code and Edit4
    // only for the sales-amount code; for any other mode both stay closed.
    if (const std::optional<CodeInfo> code = GetCommonInfo()->FindCode(int(GetComboId(ComboBox2))))
        shortName = code->ShortName;
    SetOpen(Edit5, shortName == QLatin1String("SAT_ByPdtCount"));
    SetOpen(Edit4, shortName == QLatin1String("SAT_BySellAmount"));
}

void TExpensesEditFrm::ComboBox2Change()
{
    ApplyModeLook();
    PayCompute();
}

void TExpensesEditFrm::PayCompute()
{
    PayInput in;
    // With no mode chosen, the id is -1, which ComputePay treats as an other mode and keeps the
    // entered commission.
    in.mode = int(GetComboId(ComboBox2));
    in.perItem = NumberOr0(Edit5);
    in.percent = NumberOr0(Edit4);
    in.items = m_fig.Items;
    in.salesAmount = m_fig.SellAmount;
    in.base = m_fig.Base;
    in.workingDays = m_fig.WorkingDays;
    in.attendedDays = m_fig.Attendance.WorkDays;
    in.bonus = NumberOr0(Edit8);
    in.tax = NumberOr0(Edit9);
    in.lateEarly = NumberOr0(Edit14);
    in.enteredCommission = NumberOr0(Edit7);
    const PayFigures pay = ComputePay(in);
    // Only modes 25-27 overwrite the commission field. For example, mode 25 with 1.5 per item and
    // 2.5 items writes 3.75, and mode 26 with 5 percent of 2000 writes 100.
    if (in.mode == SalaryAddMode::ByItem || in.mode == SalaryAddMode::ByAmount || in.mode == SalaryAddMode::None)
        Edit7->setText(FormatNumber(pay.commission));
    // The absence deduction is shown to two decimals. A base of 3000 with 22 working days and 20
    // attended gives 3000 × 2 / 22 = 272.73.
    Edit15->setText(m_fig.WorkingDays >= 1 ? FormatFixed(pay.absence, 2) : QStringLiteral("0"));
    // Continuing that example, 3000 + 100 commission + 200 bonus - 150 tax - 50 late/early -
    // 272.73 gives a total of 2827.27.
    Edit10->setText(FormatNumber(pay.total));
}

void TExpensesEditFrm::QuickTotal()
{
    // The base comes from m_fig, not from its read-only field; each other figure comes from its
    // field, with a half-typed entry counting as 0.
    Edit10->setText(FormatNumber(PayTotal(NumberOr0(Edit7), m_fig.Base, NumberOr0(Edit8), NumberOr0(Edit9),
                                          NumberOr0(Edit14), NumberOr0(Edit15))));
}

void TExpensesEditFrm::ComboBox3Change()
{
    // Choosing the salary type names the staff as the payee; any other type shows that there is no
    // payee.
    Label4->setText(GetComboId(ComboBox3) == kSalaryType ? QStringLiteral("客服名称") : QStringLiteral("支付对象 无"));
}

bool TExpensesEditFrm::Button1Click()
{
    // The figures the total is made of: a half-typed entry ("-", ".") would have counted
    // as 0 in the total shown.
    QList<std::pair<QLineEdit*, QString>> figures = {{Edit7, QStringLiteral("提成金额")},
                                                    {Edit15, QStringLiteral("缺勤扣除")},
                                                    {Edit8, QStringLiteral("本月奖金")},
                                                    {Edit14, QStringLiteral("迟到早退扣除")},
                                                    {Edit9, QStringLiteral("税金保险")}};
    const int mode = int(GetComboId(ComboBox2));
    // Only the rate field of the chosen mode is checked, and it is prepended so it is checked
    // before the other figures.
    if (mode == SalaryAddMode::ByItem)
        figures.prepend({Edit5, QStringLiteral("按件提成金额")});
    else if (mode == SalaryAddMode::ByAmount)
        figures.prepend({Edit4, QStringLiteral("按销售额提成比率")});

    const QString totalText = Edit10->text().trimmed();
    const std::optional<double> total = ParseAmount(totalText);
    const int staffId = int(GetComboId(ComboBox8));
    const int handler = int(GetComboId(ComboBox9));
    CheckList checks;
    checks.Need([&] { return !totalText.isEmpty(); }, QStringLiteral("工资支付金额为空！"), Edit10)
        .Need([&] { return staffId >= 0; }, QStringLiteral("请选择薪酬支付对象！"), ComboBox8)
        .Need([&] { return total.has_value(); }, QStringLiteral("工资支付金额格式有误,请输入数字!"), Edit10);
    for (const auto& figure : figures)
        checks.Need([&] { return !HoldsNoNumber(figure.first); }, figure.second + QStringLiteral("格式有误,请输入数字!"),
                    figure.first);
    // A pay of nothing or less would be booked as an income of the business.
    checks.Need([&] { return *total > 0; }, QStringLiteral("工资支付金额必须大于0!"), Edit10)
        .Need([&] { return handler >= 0; }, QStringLiteral("请选择经手人"), ComboBox9);
    if (!checks.Ok()) {
        Msg().Information(this, checks.Text());
        if (checks.Focus())
            checks.Focus()->setFocus();
        return false;
    }
    // The total is booked negated, for example 2827.27 becomes -2827.27, together with the chosen
    // staff member and handler under the salary type.
    const OtherIncomeBooking pay{DateTimePicker2->date(), kSalaryType, -*total, staffId, handler, Memo2->toPlainText()};
    // After a successful booking the window stays open and the fields keep their values.
    if (!Guard([&] { BookOtherIncome(pay); }, QStringLiteral("保存工资支付失败: ")))
        return false;
    Msg().Information(this, QStringLiteral("保存成功!"));
    return true;
}

bool TExpensesEditFrm::Button2Click()
{
    const QString amountText = Edit1->text().trimmed();
    const std::optional<double> amount = ParseAmount(amountText);
    const int type = int(GetComboId(ComboBox3));
    const int handler = int(GetComboId(ComboBox1));
    CheckList checks;
    checks.Need([&] { return type >= 0; }, QStringLiteral("请选择支出类型"), ComboBox3)
        .Need([&] { return !amountText.isEmpty(); }, QStringLiteral("您还未输入支出金额"), Edit1)
        .Need([&] { return amount.has_value(); }, QStringLiteral("支出金额格式有误,请输入数字!"), Edit1)
        .Need([&] { return handler >= 0; }, QStringLiteral("请选择经手人"), ComboBox1);
    if (!checks.Ok()) {
        Msg().Information(this, checks.Text());
        if (checks.Focus())
            checks.Focus()->setFocus();
        return false;
    }
    // The expense amount is booked negated with -1 in the staff position, so it has no payee.
    const OtherIncomeBooking expense{DateTimePicker1->date(), type, -*amount, -1, handler, Memo1->toPlainText()};
    if (!Guard([&] { BookOtherIncome(expense); }, QStringLiteral("保存支出失败: ")))
        return false;
    Msg().Information(this, QStringLiteral("保存成功!"));
    return true;
}

void TExpensesEditFrm::Button3Click()
{
    // The working-day settings need their own right; without it the settings window is not opened.
    if (!GetCommonInfo()->HasRight(kWorkDayRight)) {
        Msg().Information(this, QStringLiteral("您所在的用户组没有权限使用此功能模块!"));
        return;
    }
    RunModal(Sub<TWorktimeSettingFrm>(QStringLiteral("TWorktimeSettingFrm")));
    // Refresh runs after the settings window closes, so newly set working days show up and the pay
    // is recomputed.
    Refresh();
}

bool TExpensesEditFrm::Image3Click()
{
    // Tab index 0 is the pay tab; any other index books the expense.
    return PageControl1->currentIndex() == 0 ? Button1Click() : Button2Click();
}
