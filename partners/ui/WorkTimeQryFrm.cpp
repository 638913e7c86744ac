/*
 * Lists one user's attendance for a chosen year and month. The year, month and user combos come
 * from StaffCombos::MakeQueryRow and stay in m_query. FormShow fills them and queries at once when
 * the user combo fills. Button1Click first lets StaffCombos check the choice. ListSql builds the
 * query from the three combos.
 */
#include "partners/ui/WorkTimeQryFrm.h"

#include "core/ui/kit/ComboFill.h"
#include "core/ui/kit/MessageService.h"
#include "core/ui/kit/YearList.h"
#include "partners/EmployeeDao.h"
#include "partners/ui/StaffCombos.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

TWorkTimeQryFrm::TWorkTimeQryFrm(QWidget* parent)
    : ListFrm(QStringLiteral("WorkTimeQryFrm"), QStringLiteral("员工考勤查询"), parent)
{
    resize(520, 460);
    Image3 = AddToolPicture(QStringLiteral("Image3"), QStringLiteral("query"), QStringLiteral("查询"),
                            [this] { Button1Click(); });
    Image1 = AddToolPicture(QStringLiteral("Image1"), QStringLiteral("export"), QStringLiteral("导出"),
                            [this] { ExportClick(); });
    Image4 = AddToolPicture(QStringLiteral("Image4"), QStringLiteral("close"), QStringLiteral("退出"),
                            [this] { accept(); });
    m_query = StaffCombos::MakeQueryRow(this, QStringLiteral("员工名称："), true);
    // The named combo members are aliases of the row's widgets, so they and m_query refer to the
    // same objects.
    ComboBox1 = m_query.year;
    ComboBox2 = m_query.month;
    ComboBox3 = m_query.user;
    QHBoxLayout* row = m_query.row;
    Button1 = AddButton(row, QStringLiteral("Button1"), QStringLiteral("查询"), [this] { Button1Click(); });
    row->addStretch(1);
    // The query row's panel is placed above the list by the base frame.
    ArrangeQueryList(m_query.panel);
}

void TWorkTimeQryFrm::FormShow()
{
    // The year list is built from the first year FirstDataYear finds for the WorkDate column of
    // EmployeeWork.
    FillYearCombo(ComboBox1, FirstDataYear(QStringLiteral("EmployeeWork"), QStringLiteral("WorkDate")));
    StaffCombos::FillMonthCombo(ComboBox2);
    // A query runs on showing only when FillUserCombo returns true; otherwise the user must query
    // by button.
    if (StaffCombos::FillUserCombo(ComboBox3))
        RefreshList();
}

bool TWorkTimeQryFrm::Button1Click()
{
    // A choice StaffCombos refuses returns false without touching the list.
    if (!StaffCombos::CheckQueryChoice(this, m_query))
        return false;
    return RefreshList();
}

SqlFragment TWorkTimeQryFrm::ListSql() const
{
    // The user id is narrowed from qint64 to int, and year and month come from their own combo
    // helpers.
    return EmployeeDao().GetAttendanceListSql(int(GetComboId(ComboBox3)), SelectedYear(ComboBox1),
                                              StaffCombos::SelectedMonth(ComboBox2));
}

QList<ListColumn> TWorkTimeQryFrm::Columns() const
{
    return {{QStringLiteral("WorkDay"), QStringLiteral("日期"), 80},
            {QStringLiteral("WorkTime"), QStringLiteral("上班时间"), 100},
            {QStringLiteral("OffWorkTime"), QStringLiteral("下班时间"), 100},
            {QStringLiteral("StateName"), QStringLiteral("考勤状态"), 150}};
}
