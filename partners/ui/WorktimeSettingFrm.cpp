/*
 * Edits two independent settings: the working hours, and the working days of a chosen month, with
 * a grid of the stored days per year. Button1Click parses both time edits and saves them through
 * SysDao::SaveWorkTimeSetting. Button2Click checks a day count for the chosen year and month,
 * saves it with SaveWorkDays and refreshes the grid. FormShow reloads the stored hours, the year
 * and month lists, and the grid.
 */
#include "partners/ui/WorktimeSettingFrm.h"

#include "core/SysDao.h"
#include "core/ui/kit/MessageService.h"
#include "core/ui/kit/YearList.h"
#include "partners/ui/StaffCombos.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {
// What the working-days field offers until the user types another number.
constexpr int kDefaultWorkDays = 20;

// "9:00", "09:00" or "09:00:00"; invalid when the text is no time of day.
QTime ParseTimeOfDay(const QString& text)
{
    const QString t = text.trimmed();
    // The seconds form is tried first because "H:mm" does not accept "09:00:00". "H" takes one or
    // two digits, so "9:00" and "09:00" both parse, while "25:00" fails both and gives an invalid
    // time.
    for (const char* format : {"H:mm:ss", "H:mm"}) {
        const QTime time = QTime::fromString(t, QString::fromLatin1(format));
        if (time.isValid())
            return time;
    }
    return {};
}

// "09:00", or "09:00:30" when the stored time has seconds.
QString TimeOfDayText(const QTime& time)
{
    // 09:00:00 becomes "09:00" and 09:00:30 becomes "09:00:30", and ParseTimeOfDay reads both
    // forms back.
    return time.toString(time.second() == 0 ? QStringLiteral("HH:mm") : QStringLiteral("HH:mm:ss"));
}
} // namespace

TWorktimeSettingFrm::TWorktimeSettingFrm(QWidget* parent)
    : ListFrm(QStringLiteral("WorktimeSettingFrm"), QStringLiteral("工作时间设置"), parent)
{
    resize(720, 460);
    auto* panel = new QWidget(this);
    auto* row = new QHBoxLayout(panel);

    auto* hours = new QGroupBox(QStringLiteral("工作时间设置"), panel);
    auto* hoursForm = new QFormLayout(hours);
    Edit1 = new QLineEdit(hours);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(hours);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    hoursForm->addRow(QStringLiteral("工作时间开始："), Edit1);
    hoursForm->addRow(QStringLiteral("工作时间结束："), Edit2);
    auto* buttons1 = new QHBoxLayout;
    hoursForm->addRow(buttons1);
    Button1 = AddButton(buttons1, QStringLiteral("Button1"), QStringLiteral("确定"), [this] { Button1Click(); });
    row->addWidget(hours);

    auto* days = new QGroupBox(QStringLiteral("考勤天数设置"), panel);
    auto* daysForm = new QFormLayout(days);
    ComboBox1 = new QComboBox(days);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox2 = new QComboBox(days);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    StaffCombos::FillMonthCombo(ComboBox2);
    // The digit key filter keeps a minus sign out, but an empty field is still possible and is
    // refused in Button2Click.
    Edit3 = new QLineEdit(QString::number(kDefaultWorkDays), days);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    InstallKeyFilter(Edit3, KeyFilterKind::Digit);
    daysForm->addRow(QStringLiteral("年份:"), ComboBox1);
    daysForm->addRow(QStringLiteral("月份:"), ComboBox2);
    daysForm->addRow(QStringLiteral("考勤天数:"), Edit3);
    auto* buttons2 = new QHBoxLayout;
    daysForm->addRow(buttons2);
    Button2 = AddButton(buttons2, QStringLiteral("Button2"), QStringLiteral("确定"), [this] { Button2Click(); });
    row->addWidget(days);

    // The two groups form the panel placed above the grid.
    ArrangeQueryList(panel);
}

void TWorktimeSettingFrm::FormShow()
{
    // The stored hours (9:00 and 18:00 when none are stored): a save then keeps what the
    // user did not change. Hours that cannot be read leave both fields empty, so a save
    // refuses instead of writing times nobody chose.
    Edit1->clear();
    Edit2->clear();
    Guard(
        [this] {
            const EmployeeSettingInfo stored = SysDao().GetWorkTimeSetting();
            Edit1->setText(TimeOfDayText(stored.WorkTime));
            Edit2->setText(TimeOfDayText(stored.OffWorkTime));
        },
        QStringLiteral("读取工作时间失败: "));
    // The year list starts from the first year FirstDataYear finds in EmployeeWork's WorkDate
    // column.
    FillYearCombo(ComboBox1, FirstDataYear(QStringLiteral("EmployeeWork"), QStringLiteral("WorkDate")));
    StaffCombos::FillMonthCombo(ComboBox2);
    // The working-days field keeps what was last typed ("20" at first): it is stored
    // only by its own "确定", for the month chosen then.
    RefreshList();
}

// The working-days query takes no bound values, and KeyField names "YY" as the grid's key.
SqlFragment TWorktimeSettingFrm::ListSql() const { return {SysDao::GetWorkDaysListSql(), {}}; }

QList<ListColumn> TWorktimeSettingFrm::Columns() const
{
    // One year column, then Mon1Text through Mon12Text headed 1月 to 12月, which makes 13 columns.
    QList<ListColumn> cols{{QStringLiteral("YearText"), QStringLiteral("年份"), 50}};
    for (int m = 1; m <= 12; ++m)
        cols << ListColumn{QStringLiteral("Mon%1Text").arg(m), QString::number(m) + QStringLiteral("月"), 40};
    return cols;
}

bool TWorktimeSettingFrm::Button1Click()
{
    EmployeeSettingInfo info;
    info.WorkTime = ParseTimeOfDay(Edit1->text());
    info.OffWorkTime = ParseTimeOfDay(Edit2->text());
    if (!info.WorkTime.isValid() || !info.OffWorkTime.isValid()) {
        // When both times are bad, focus goes to the start edit, because WorkTime is tested first.
        // A start of "09:00" with an end of "6pm" puts focus on Edit2.
        QLineEdit* bad = info.WorkTime.isValid() ? Edit2 : Edit1;
        Msg().Information(this, QStringLiteral("工作时间格式不正确,请输入如09:00的时间!"));
        bad->setFocus();
        return false;
    }
    if (!Guard([&] { SysDao().SaveWorkTimeSetting(info); }, QStringLiteral("保存工作时间失败: ")))
        return false;
    Msg().Information(this, QStringLiteral("保存成功!"));
    return true;
}

bool TWorktimeSettingFrm::Button2Click()
{
    bool ok = false;
    // toInt with ok refuses empty text. Since the filter leaves only digits, "" fails here, "40"
    // passes this check but fails the 0..31 range, and "0" is stored.
    const int n = Edit3->text().trimmed().toInt(&ok);
    if (!ok) {
        Msg().Information(this, QStringLiteral("考勤天数必须是整数,请重新输入!"));
        Edit3->setFocus();
        return false;
    }
    if (n < 0 || n > 31) {
        Msg().Information(this, QStringLiteral("考勤天数设置不正确!"));
        Edit3->setFocus();
        return false;
    }
    const int year = SelectedYear(ComboBox1), month = StaffCombos::SelectedMonth(ComboBox2);
    // The helpers give a negative value when no year or month is chosen.
    if (year < 0 || month < 0) {
        Msg().Information(this, QStringLiteral("请先选择年份和月份!"));
        return false;
    }
    if (!Guard([&] { SysDao().SaveWorkDays(year, month, n); }, QStringLiteral("保存考勤天数失败: ")))
        return false;
    Msg().Information(this, QStringLiteral("保存成功!"));
    // The grid is refreshed only after a successful save, so the new count appears in its year
    // row.
    RefreshList();
    return true;
}
