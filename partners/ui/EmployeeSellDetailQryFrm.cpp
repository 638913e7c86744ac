/*
 * Shows one salesperson's sales for a month, one row per day or one row per order. PrepareDetail
 * fills and chooses year, month and user before the first query. ShowDetail runs that preparation
 * and then the modal loop. Because FormShow does nothing, the choices made beforehand survive the
 * showing. ListSql and Columns both follow the per-day radio button, so the query and its columns
 * change together.
 */
#include "partners/ui/EmployeeSellDetailQryFrm.h"

#include "core/CommonInfo.h"
#include "core/ui/kit/ComboFill.h"
#include "core/ui/kit/MessageService.h"
#include "core/ui/kit/ModalRunner.h"
#include "core/ui/kit/YearList.h"
#include "partners/EmployeeDao.h"
#include "partners/ui/StaffCombos.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

TEmployeeSellDetailQryFrm::TEmployeeSellDetailQryFrm(QWidget* parent)
    : ListFrm(QStringLiteral("EmployeeSellDetailQryFrm"), QStringLiteral("员工业绩明细查询"), parent)
{
    resize(620, 500);
    Image3 = AddToolPicture(QStringLiteral("Image3"), QStringLiteral("query"), QStringLiteral("查询"),
                            [this] { Button1Click(); });
    Image1 = AddToolPicture(QStringLiteral("Image1"), QStringLiteral("export"), QStringLiteral("导出"),
                            [this] { ExportClick(); });
    Image4 = AddToolPicture(QStringLiteral("Image4"), QStringLiteral("close"), QStringLiteral("退出"),
                            [this] { accept(); });
    // This window takes the month combo from the row; the summary, which passes false, does not.
    m_query = StaffCombos::MakeQueryRow(this, QStringLiteral("销售人员："), true);
    ComboBox1 = m_query.year;
    ComboBox2 = m_query.month;
    ComboBox3 = m_query.user;
    QWidget* panel = m_query.panel;
    QHBoxLayout* row = m_query.row;
    RadioButton2 = new QRadioButton(QStringLiteral("按每天"), panel);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    // Per day is the default view.
    RadioButton2->setChecked(true);
    RadioButton1 = new QRadioButton(QStringLiteral("按每笔"), panel);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    row->addWidget(RadioButton2);
    row->addWidget(RadioButton1);
    Button1 = AddButton(row, QStringLiteral("Button1"), QStringLiteral("查询"), [this] { Button1Click(); });
    row->addStretch(1);
    ArrangeQueryList(panel);
}

void TEmployeeSellDetailQryFrm::PrepareDetail(int userId, int year, int month)
{
    // The year list starts at the first year with a sell order.
    FillYearCombo(ComboBox1, FirstDataYear(QStringLiteral("SellOrders"), QStringLiteral("OrderDate")));
    if (!StaffCombos::SelectData(ComboBox1, year)) {
        // A year before the list (a summary opened on an older year) still gets its item.
        ComboBox1->insertItem(0, QString::number(year), year);
        ComboBox1->setCurrentIndex(0);
    }
    StaffCombos::FillMonthCombo(ComboBox2);
    StaffCombos::SelectData(ComboBox2, month);
    // A disabled user combo is left as FillUserCombo set it; otherwise the caller's SysUser id is
    // chosen.
    if (StaffCombos::FillUserCombo(ComboBox3) && ComboBox3->isEnabled())
        SelectComboId(ComboBox3, userId);
    // No query runs when no user is chosen.
    if (GetComboId(ComboBox3) >= 0)
        RefreshList();
}

int TEmployeeSellDetailQryFrm::ShowDetail(int userId, int year, int month)
{
    // A failure while preparing returns Rejected without showing the window.
    if (!Guard([&] { PrepareDetail(userId, year, month); }, RefreshFailText()))
        return QDialog::Rejected;
    return RunModal(this);
}

bool TEmployeeSellDetailQryFrm::Button1Click()
{
    // A rejected choice leaves the current list as it is and returns false.
    if (!StaffCombos::CheckQueryChoice(this, m_query))
        return false;
    return RefreshList();
}

SqlFragment TEmployeeSellDetailQryFrm::ListSql() const
{
    EmployeeDao dao;
    const int user = int(GetComboId(ComboBox3)), year = SelectedYear(ComboBox1),
              month = StaffCombos::SelectedMonth(ComboBox2);
    // Both queries take the same user, year and month; the radio choice picks per-day totals or
    // single orders, and Columns must test the same button.
    return RadioButton2->isChecked() ? dao.GetStaffSellByDaySql(user, year, month)
                                     : dao.GetStaffSellOrdersSql(user, year, month);
}

QList<ListColumn> TEmployeeSellDetailQryFrm::Columns() const
{
    // Per-day rows carry Mon and Day, per-order rows OrderId and OrderDate; both share PdtCount
    // and SellAmount.
    if (RadioButton2->isChecked())
        return {{QStringLiteral("Mon"), QStringLiteral("月份"), 60},
                {QStringLiteral("Day"), QStringLiteral("日期"), 90},
                {QStringLiteral("PdtCount"), QStringLiteral("销售总件数"), 100, 2},
                {QStringLiteral("SellAmount"), QStringLiteral("销售总金额"), 100, 2}};
    return {{QStringLiteral("OrderId"), QStringLiteral("订单编号"), 100},
            {QStringLiteral("OrderDate"), QStringLiteral("订单日期"), 110},
            {QStringLiteral("PdtCount"), QStringLiteral("销售件数"), 100, 2},
            {QStringLiteral("SellAmount"), QStringLiteral("销售金额"), 100, 2}};
}
