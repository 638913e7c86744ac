/*
 * Builds the sales and profit chart windows: a choice panel with a year combo, an optional month
 * combo and a redraw button over one StatChart. The four subclasses differ only in caption, chart
 * title, month combo, data call and whether a pie or bars is drawn. FormShow fills the years,
 * picks the opening month and draws at once through Button1Click. Button1Click clears the chart,
 * loads through LoadData and the subclass's Data, and draws inside Guard, so a failure is reported
 * and the chart is left empty. ComboBox2 exists only when the Months value is not None, so every
 * use of it checks for null.
 */
#include "finance/ui/StatChartFrm.h"

#include "core/DbError.h"
#include "core/ui/kit/YearList.h"
#include "finance/ui/StatChart.h"

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

StatChartFrm::StatChartFrm(const QString& objectName, const QString& caption, const QString& chartTitle,
                           int titlePixels, Months months, QWidget* parent)
    : FrmBase(objectName, caption, parent), m_months(months)
{
    QVBoxLayout* outer = PaddedOuter();
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* row = new QHBoxLayout(Panel1);
    row->setContentsMargins(4, 2, 4, 2);
    row->addWidget(new QLabel(QStringLiteral("统计年份："), Panel1));
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(90);
    row->addWidget(ComboBox1);
    // With Months::None no month combo is built: ComboBox2 stays null and SelectedMonth then
    // yields 0.
    if (months != Months::None) {
        row->addWidget(new QLabel(QStringLiteral("统计月份："), Panel1));
        ComboBox2 = new QComboBox(Panel1);
        ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
        // The "所有月份" item carries 0, which Data takes as the whole year; the month items carry 1
        // to 12.
        if (months == Months::AllAndTwelve)
            ComboBox2->addItem(QStringLiteral("所有月份"), 0);
        for (int m = 1; m <= 12; ++m)
            ComboBox2->addItem(QString::number(m) + QStringLiteral("月"), m);
        row->addWidget(ComboBox2);
    }
    row->addStretch(); // the button goes before it
    Button1 = AddButton(row, QStringLiteral("Button1"), QStringLiteral("重新生成"), [this] { Button1Click(); }, 90, 26);
    outer->addWidget(Panel1);
    Chart = new StatChart(QStringLiteral("DBChart1"), chartTitle, titlePixels, this);
    Chart->setMinimumSize(640, 460);
    outer->addWidget(Chart, 1);
    resize(760, 540);
}

// Today's month, e.g. 3 in March; FormShow selects the item whose data equals it.
int StatChartFrm::OpeningMonth() const { return QDate::currentDate().month(); }

int StatChartFrm::SelectedMonth() const { return ComboBox2 ? ComboBox2->currentData().toInt() : 0; }

void StatChartFrm::FormShow()
{
    FillYearCombo(ComboBox1, FirstDataYear(QStringLiteral("SellOrders"), QStringLiteral("OrderDate")));
    // Selected by item data, not by index: March sits at index 3 when "所有月份" comes first and at
    // index 2 without it.
    if (ComboBox2)
        ComboBox2->setCurrentIndex(ComboBox2->findData(OpeningMonth()));
    Button1Click();
}

ChartData StatChartFrm::LoadData() const
{
    const int year = SelectedYear(ComboBox1);
    // A negative year means none is chosen; called from Button1Click, the throw is caught by Guard
    // and reported like a failed statement.
    if (year < 0)
        throw DbError(QStringLiteral("请选择统计年份"));
    StatisticsDao dao;
    return Data(dao, year, SelectedMonth());
}

bool StatChartFrm::Button1Click()
{
    // Cleared before loading, so a statement that throws leaves no earlier chart behind.
    Chart->Clear();
    return Guard(
        [this] {
            const ChartData data = LoadData();
            if (Pie())
                Chart->ShowPie(data);
            else
                Chart->ShowBars(data, QStringLiteral("元"));
        },
        QStringLiteral("查询失败: "));
}

TPdtSellByPdtCodeFrm::TPdtSellByPdtCodeFrm(QWidget* parent)
    : StatChartFrm(QStringLiteral("PdtSellByPdtCodeFrm"), QStringLiteral("商品销售统计分布图"),
                   QStringLiteral("商品销量统计分布图   (单位：元)"), 13, Months::AllAndTwelve, parent)
{
}

void TPdtSellByPdtCodeFrm::FormShow()
{
    // Set back to the constructor's 640 before drawing, so a minimum widened at an earlier showing
    // does not carry over.
    Chart->setMinimumWidth(640);
    StatChartFrm::FormShow();
    // Worked: a widest label of 150 pixels wants 760; a chart 640 wide then gets a minimum of 760,
    // and the window grows by 120.
    const int wanted = Chart->WidestLabel() + 610;
    if (wanted > Chart->width()) {
        Chart->setMinimumWidth(wanted);
        // The window grows by exactly the chart's shortfall, so the chart can reach its new
        // minimum width.
        resize(width() + wanted - Chart->width(), height());
    }
}

TPdtSellByDateFrm::TPdtSellByDateFrm(QWidget* parent)
    : StatChartFrm(QStringLiteral("PdtSellByDateFrm"), QStringLiteral("销售量统计图"),
                   QStringLiteral("商品销售金额统计图"), 16, Months::None, parent)
{
}

TPdtSellByClientTypeFrm::TPdtSellByClientTypeFrm(QWidget* parent)
    : StatChartFrm(QStringLiteral("PdtSellByClientTypeFrm"), QStringLiteral("商品销量来源统计分布图"),
                   QStringLiteral("商品销量来源统计分布图   (单位：元)"), 13, Months::Twelve, parent)
{
}

TProfitByDateFrm::TProfitByDateFrm(QWidget* parent)
    : StatChartFrm(QStringLiteral("ProfitByDateFrm"), QStringLiteral("商品利润统计图"),
                   QStringLiteral("商品利润统计图"), 13, Months::None, parent)
{
}
