/*
 * Shows a salesperson's monthly totals for one year and opens the detail window for a chosen
 * month. FormShow refills the year and user combos and queries on every showing, then selects the
 * current month's row by its Mon key. The query button checks the choices first. Image1Click, also
 * reached by opening a row, passes user, year and month to the detail window, which shows them
 * unchanged.
 */
#include "partners/ui/EmployeeSellQryFrm.h"

#include "core/ui/kit/ComboFill.h"
#include "core/ui/kit/MessageService.h"
#include "core/ui/kit/YearList.h"
#include "partners/EmployeeDao.h"
#include "partners/ui/EmployeeSellDetailQryFrm.h"
#include "partners/ui/StaffCombos.h"

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TEmployeeSellQryFrm::TEmployeeSellQryFrm(QWidget* parent)
    : ListFrm(QStringLiteral("EmployeeSellQryFrm"), QStringLiteral("员工业绩查询"), parent)
{
    resize(520, 520);
    Image3 = AddToolPicture(QStringLiteral("Image3"), QStringLiteral("query"), QStringLiteral("查询"),
                            [this] { Button1Click(); });
    Image1 = AddToolPicture(QStringLiteral("Image1"), QStringLiteral("modify"), QStringLiteral("月份明细"),
                            [this] { Image1Click(); });
    Image2 = AddToolPicture(QStringLiteral("Image2"), QStringLiteral("export"), QStringLiteral("导出"),
                            [this] { ExportClick(); });
    Image4 = AddToolPicture(QStringLiteral("Image4"), QStringLiteral("close"), QStringLiteral("退出"),
                            [this] { accept(); });
    auto* panel = new QWidget(this);
    auto* box = new QVBoxLayout(panel);
    // Built without the month combo, so only year and user are taken from the row.
    m_query = StaffCombos::MakeQueryRow(panel, QStringLiteral("销售人员："), false);
    ComboBox1 = m_query.year;
    ComboBox3 = m_query.user;
    box->addWidget(m_query.panel);
    QHBoxLayout* row = m_query.row;
    Button1 = AddButton(row, QStringLiteral("Button1"), QStringLiteral("查询"), [this] { Button1Click(); });
    row->addStretch(1);
    auto* hint = new QLabel(QStringLiteral("提示1：本窗口为销售人员业绩统计表。\n"
                                           "提示2：双击某一月份即可显示该月份的详细业绩情况。"),
                            panel);
    hint->setObjectName(QStringLiteral("Panel12"));
    box->addWidget(hint);
    ArrangeQueryList(panel);
}

void TEmployeeSellQryFrm::FormShow()
{
    // The year list runs from the first year with a sell order.
    FillYearCombo(ComboBox1, FirstDataYear(QStringLiteral("SellOrders"), QStringLiteral("OrderDate")));
    // This year's months with the current month chosen and in view.
    if (StaffCombos::FillUserCombo(ComboBox3) && RefreshList() && SelectKey(QDate::currentDate().month()))
        DBGrid1->scrollTo(DBGrid1->currentIndex());
}

bool TEmployeeSellQryFrm::Button1Click()
{
    if (!StaffCombos::CheckQueryChoice(this, m_query))
        return false;
    return RefreshList();
}

void TEmployeeSellQryFrm::Image1Click()
{
    const int user = int(GetComboId(ComboBox3));
    // Mon is read from the current row although the visible column is MonthText; toInt gives 0 for
    // a missing value, which the check below refuses.
    const int month = CurrentValue(QStringLiteral("Mon")).toInt();
    if (user < 0 || CurrentRow() < 0 || month < 1)
        return;
    Sub<TEmployeeSellDetailQryFrm>(QStringLiteral("TEmployeeSellDetailQryFrm"))
        ->ShowDetail(user, SelectedYear(ComboBox1), month);
}

SqlFragment TEmployeeSellQryFrm::ListSql() const
{
    // User and year only; the month is a column of the result.
    return EmployeeDao().GetStaffSellByMonthSql(int(GetComboId(ComboBox3)), SelectedYear(ComboBox1));
}

QList<ListColumn> TEmployeeSellQryFrm::Columns() const
{
    return {{QStringLiteral("MonthText"), QStringLiteral("月份"), 60},
            {QStringLiteral("PdtCount"), QStringLiteral("销售总件数"), 100, 2},
            {QStringLiteral("SellAmount"), QStringLiteral("销售总金额"), 100, 2}};
}
