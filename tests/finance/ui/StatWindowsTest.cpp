#include "support/SeenInput.h"
#include "support/ShownWindow.h"
#include "support/WindowTest.h"

#include "bench/BusyShop.h"
#include "core/CommonInfo.h"
#include "core/SysRecords.h"
#include "core/Utils.h"
#include "core/ui/kit/ComboFill.h"
#include "core/ui/kit/FormRegistry.h"
#include "core/ui/kit/YearList.h"
#include "finance/StatementRows.h"
#include "finance/StatisticsDao.h"
#include "finance/ui/AssetsLiabilitiesTblFrm.h"
#include "finance/ui/FinanceForms.h"
#include "finance/ui/PdtCountChartFrm.h"
#include "finance/ui/ProfitTblFrm.h"
#include "finance/ui/StatChart.h"
#include "finance/ui/StatChartFrm.h"
#include "finance/ui/StatisticsFuncFrm.h"

#include <QAbstractSeries>
#include <QBarCategoryAxis>
#include <QChart>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QSet>
#include <QImage>
#include <QPieSeries>
#include <QPieSlice>
#include <QSqlQueryModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include "products/ui/PdtTreeFrm.h"
#include "products/ui/PdtTreeModel.h"

#include <algorithm>
#include <memory>

#include <malloc.h>

namespace {

// A year of a small busy shop, ending today, so that the windows open on data.
class StatWindowsTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        BusyShopOptions opt;
        opt.first = QDate(Year() - 1, 1, 1);
        opt.days = opt.first.daysTo(QDate::currentDate()) + 1;
        opt.sellOrdersPerDay = 4;
        FillBusyShop(opt);
    }
    static int Year() { return QDate::currentDate().year(); }
    static int Month() { return QDate::currentDate().month(); }
    static double Sum(const ChartData& d)
    {
        double s = 0;
        for (const ChartPoint& p : d)
            s += p.value;
        return s;
    }
    // The grid's cells, row by row, as the statement gave them.
    static Table GridRows(const QSqlQueryModel* m)
    {
        Table t;
        for (int r = 0; r < m->rowCount(); ++r) {
            QVariantList row;
            for (int c = 0; c < m->columnCount(); ++c)
                row << m->index(r, c).data();
            t << row;
        }
        return t;
    }
    static void GrantStatistics(bool granted)
    {
        LoginInfo li;
        li.Rights.fill(false);
        li.Rights[TStatisticsFuncFrm::kRight] = granted;
        GetCommonInfo()->SetLoginInfo(li);
    }
};

ChartData Pie(const ChartData& d) { return LimitPieSlices(d).points; }

TEST(PieSlicesTest, LimitsSlicesAndLeavesOutValuesNotAboveZero)
{
    ChartData many;
    for (int i = 0; i < 35; ++i)
        many << ChartPoint{QStringLiteral("P%1").arg(i), double(i % 7 == 3 ? 1000 + i : 10 + i)};
    const PieSlices limited = LimitPieSlices(many);
    ASSERT_EQ(limited.points.size(), kMaxPieSlices);
    EXPECT_TRUE(limited.summed);
    EXPECT_EQ(limited.points.last().label, QStringLiteral("其他"));
    // Nothing is lost: the slices add up to the whole.
    double total = 0, shown = 0;
    for (const ChartPoint& p : many)
        total += p.value;
    for (const ChartPoint& p : limited.points)
        shown += p.value;
    EXPECT_DOUBLE_EQ(shown, total);
    // The big ones are kept, in their order; the smallest go into "其他".
    EXPECT_EQ(limited.points[0].label, QStringLiteral("P3"));
    EXPECT_EQ(limited.points[1].label, QStringLiteral("P7"));
    EXPECT_EQ(limited.points.last().value, 10 + 11 + 12 + 14 + 15 + 16);

    struct Case {
        const char* what;
        ChartData data;
        int slices, leftOut;
        bool summed;
    };
    ChartData thirty;
    for (int i = 0; i < 30; ++i)
        thirty << ChartPoint{QString::number(i), 1};
    const Case cases[] = {
        {"empty", {}, 0, 0, false},
        {"thirty stay as they are", thirty, 30, 0, false},
        {"zero and negative left out",
         {{QStringLiteral("a"), 5}, {QStringLiteral("b"), 0}, {QStringLiteral("c"), -3}},
         1,
         2,
         false},
        {"only negatives", {{QStringLiteral("a"), -1}}, 0, 1, false},
    };
    for (const Case& c : cases) {
        const PieSlices p = LimitPieSlices(c.data);
        EXPECT_EQ(p.points.size(), c.slices) << c.what;
        EXPECT_EQ(p.leftOut, c.leftOut) << c.what;
        EXPECT_EQ(p.summed, c.summed) << c.what;
    }
}

TEST_F(StatWindowsTest, ChartWindowsDrawTheStatementsOfThisYear)
{
    StatisticsDao dao;
    TPdtSellByPdtCodeFrm byProduct;
    TPdtSellByDateFrm byMonth;
    TPdtSellByClientTypeFrm bySource;
    TProfitByDateFrm profit;
    for (StatChartFrm* f : std::initializer_list<StatChartFrm*>{&byProduct, &byMonth, &bySource, &profit}) {
        f->FormShow();
        EXPECT_EQ(SelectedYear(f->ComboBox1), Year()) << f->objectName().toStdString();
    }
    EXPECT_EQ(byProduct.ComboBox2->currentText(), QString::number(Month()) + QStringLiteral("月"));
    EXPECT_EQ(bySource.ComboBox2->currentText(), QString::number(Month()) + QStringLiteral("月"));
    EXPECT_TRUE(msgs.Texts().isEmpty()) << msgs.Texts().join(u'\n').toStdString();

    EXPECT_EQ(byProduct.Chart->Shown(), Pie(dao.SellByProduct(Year(), Month())));
    EXPECT_EQ(byMonth.Chart->Shown(), dao.SellByMonth(Year()));
    EXPECT_EQ(bySource.Chart->Shown(), Pie(dao.SellByClientSource(Year(), Month())));
    EXPECT_EQ(profit.Chart->Shown(), dao.ProfitByMonth(Year()));
    EXPECT_FALSE(byProduct.Chart->Shown().isEmpty());
    ASSERT_EQ(byMonth.Chart->Shown().size(), 12);
    const auto bottom = byMonth.Chart->chart()->axes(Qt::Horizontal);
    ASSERT_EQ(bottom.size(), 1);
    EXPECT_TRUE(bottom[0]->isVisible());
    EXPECT_EQ(qobject_cast<QBarCategoryAxis*>(bottom[0])->categories().first(), QStringLiteral("1月"));
    EXPECT_EQ(byMonth.Chart->chart()->axes(Qt::Vertical).size(), 1);

    // The month bars add up to the profit table's sales; the source pie of a month to
    // that month's bar.
    const Table profitTbl = FetchAll(dao.GetProfitTblQry(Year()));
    double tableSales = 0;
    for (const QVariantList& r : profitTbl)
        tableSales += r[1].toDouble();
    EXPECT_NEAR(Sum(byMonth.Chart->Shown()), tableSales, 0.005);
    EXPECT_NEAR(Sum(bySource.Chart->Shown()), byMonth.Chart->Shown()[Month() - 1].value, 0.005);

    // "所有月份" charts the whole year; another year is drawn on "重新生成".
    byProduct.ComboBox2->setCurrentIndex(0);
    ASSERT_TRUE(byProduct.Button1Click());
    EXPECT_EQ(byProduct.Chart->Shown(), Pie(dao.SellByProduct(Year(), 0)));
    EXPECT_NEAR(Sum(byProduct.Chart->Shown()), tableSales, 0.005);
    byMonth.ComboBox1->setCurrentIndex(byMonth.ComboBox1->findData(Year() - 1));
    ASSERT_TRUE(byMonth.Button1Click());
    EXPECT_EQ(byMonth.Chart->Shown(), dao.SellByMonth(Year() - 1));
    // Next year, without sales: twelve empty bars, and an empty pie.
    byMonth.ComboBox1->setCurrentIndex(byMonth.ComboBox1->findData(Year() + 1));
    ASSERT_TRUE(byMonth.Button1Click());
    ASSERT_EQ(byMonth.Chart->Shown().size(), 12);
    EXPECT_EQ(Sum(byMonth.Chart->Shown()), 0);
    bySource.ComboBox1->setCurrentIndex(bySource.ComboBox1->findData(Year() + 1));
    ASSERT_TRUE(bySource.Button1Click());
    EXPECT_TRUE(bySource.Chart->Shown().isEmpty());
    EXPECT_TRUE(msgs.Texts().isEmpty());
}

// The texts a chart shows, as drawn (titles and labels cut short by the chart included).
QStringList DrawnTexts(StatChart* chart)
{
    QStringList texts;
    for (QGraphicsItem* item : chart->scene()->items())
        if (auto* text = dynamic_cast<QGraphicsTextItem*>(item); text && text->isVisible())
            if (const QString t = text->toPlainText().trimmed(); !t.isEmpty())
                texts << t;
    return texts;
}

// A year without sales, as a user opens it: every chart draws its whole title; the month
// charts draw twelve empty bars on a scale whose ticks read apart, each naming the unit,
// and so does a year with a few yuan only (ticks of 0 .. 4 left no room for the unit, which
// was cut to "...").
TEST_F(StatWindowsTest, AYearWithoutSalesDrawsAnEmptyChartWithItsTitleAndUnit)
{
    std::unique_ptr<StatChartFrm> windows[] = {
        std::make_unique<TPdtSellByDateFrm>(), std::make_unique<TProfitByDateFrm>(),
        std::make_unique<TPdtSellByPdtCodeFrm>(), std::make_unique<TPdtSellByClientTypeFrm>()};
    for (auto& w : windows) {
        SCOPED_TRACE(w->objectName().toStdString());
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        const int next = w->ComboBox1->findData(Year() + 1);
        ASSERT_GE(next, 0);
        ChooseSeen(w->ComboBox1, w->ComboBox1->itemText(next));
        ASSERT_TRUE(ClickSeen(w->Button1));
        QCoreApplication::processEvents(); // laid out and painted
        const bool bars = w->Chart->chart()->axes(Qt::Vertical).size() == 1;
        EXPECT_EQ(bars, w->Chart->Shown().size() == 12);
        const QStringList drawn = DrawnTexts(w->Chart);
        // (drawn as HTML: blanks run together)
        const QString title = w->Chart->chart()->title().section(u'\n', 0, 0).simplified();
        EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [&](const QString& t) { return t.simplified().startsWith(title); }))
            << title.toStdString() << " in " << drawn.join(u'|').toStdString();
        for (const QString& t : drawn)
            EXPECT_FALSE(t.contains(QStringLiteral("...")) || t.contains(QChar(0x2026))) << t.toStdString();
        if (!bars)
            continue;
        QStringList scale;
        for (const QString& t : drawn)
            if (t.endsWith(QStringLiteral(" 元")))
                scale << t;
        EXPECT_GE(scale.size(), 3) << drawn.join(u'|').toStdString();
        EXPECT_EQ(QSet<QString>(scale.begin(), scale.end()).size(), scale.size()) << scale.join(u'|').toStdString();
        EXPECT_TRUE(scale.contains(QStringLiteral("0 元"))) << scale.join(u'|').toStdString();
        w->close();
    }
    // A few yuan in one month: a scale of whole yuan, still naming its unit.
    StatChart chart(QStringLiteral("Chart"), QStringLiteral("商品利润统计图"));
    chart.resize(640, 460);
    chart.show();
    ChartData few;
    for (int m = 1; m <= 12; ++m)
        few << ChartPoint{QString::number(m) + QStringLiteral("月"), m == 3 ? 3.0 : 0.0};
    chart.ShowBars(few, QStringLiteral("元"));
    QCoreApplication::processEvents();
    const QStringList drawn = DrawnTexts(&chart);
    for (const QString& t : drawn)
        EXPECT_FALSE(t.contains(QStringLiteral("...")) || t.contains(QChar(0x2026))) << t.toStdString();
    EXPECT_TRUE(drawn.contains(QStringLiteral("3 元"))) << drawn.join(u'|').toStdString();
    // Halves read as halves.
    few[2].value = 1.5;
    chart.ShowBars(few, QStringLiteral("元"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(DrawnTexts(&chart).contains(QStringLiteral("0.5 元"))) << DrawnTexts(&chart).join(u'|').toStdString();
    EXPECT_TRUE(msgs.Texts().isEmpty()) << msgs.Texts().join(u'\n').toStdString();
}

// A bar's label reads its value as the program writes money ("0.##", rounded half-up):
// the profit chart of the year as it opens, and values that the label's own writing (six
// significant digits) gave with three decimals or in powers of ten.
TEST_F(StatWindowsTest, BarLabelsReadTheirValueWithTwoDecimalsAtMost)
{
    TProfitByDateFrm profit;
    profit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&profit));
    QCoreApplication::processEvents(); // laid out and painted
    ASSERT_EQ(profit.Chart->Shown().size(), 12);
    QStringList drawn = DrawnTexts(profit.Chart);
    for (const ChartPoint& p : profit.Chart->Shown())
        EXPECT_TRUE(drawn.contains(FormatNumber(p.value)))
            << p.label.toStdString() << " " << FormatNumber(p.value).toStdString() << " in " << drawn.join(u'|').toStdString();
    profit.close();

    const struct {
        double value;
        const char* label;
    } cases[] = {
        {429.1666666, "429.17"}, {2.675, "2.68"}, {1.005, "1.01"}, {0.125, "0.13"},
        {-12.345, "-12.35"},     {1234567.891, "1234567.89"}, {3.1, "3.1"}, {250, "250"},
    };
    StatChart chart(QStringLiteral("Chart"), QStringLiteral("商品利润统计图"));
    chart.resize(1000, 460);
    chart.show();
    ChartData bars;
    for (const auto& c : cases)
        bars << ChartPoint{QString::number(bars.size() + 1) + QStringLiteral("月"), c.value};
    chart.ShowBars(bars, QStringLiteral("元"));
    QCoreApplication::processEvents();
    drawn = DrawnTexts(&chart);
    for (const auto& c : cases)
        EXPECT_TRUE(drawn.contains(QString::fromLatin1(c.label))) << c.label << " in " << drawn.join(u'|').toStdString();
    EXPECT_EQ(chart.Shown(), bars) << "the values shown are the statement's";
    EXPECT_TRUE(msgs.Texts().isEmpty()) << msgs.Texts().join(u'\n').toStdString();
}

// A pie's labels read their value as the bars' do: at most two decimals, rounded half-up
// on the decimal value (2.675 reads 2.68, though its binary form lies just below).
TEST_F(StatWindowsTest, PieLabelsReadTheirValueWithTwoDecimalsRoundedHalfUp)
{
    const struct {
        double value;
        const char* label;
    } cases[] = {
        {2.675, "2.68"}, {1.005, "1.01"}, {10.235, "10.24"}, {0.125, "0.13"},
        {429.1666666, "429.17"}, {1234567.891, "1234567.89"}, {3.1, "3.1"}, {250, "250"},
    };
    StatChart chart(QStringLiteral("Chart"), QStringLiteral("商品销售统计图"));
    chart.resize(1000, 460);
    chart.show();
    ChartData pie;
    for (const auto& c : cases)
        pie << ChartPoint{QStringLiteral("商品%1").arg(pie.size() + 1), c.value};
    chart.ShowPie(pie);
    QCoreApplication::processEvents();
    ASSERT_EQ(chart.chart()->series().size(), 1);
    auto* series = qobject_cast<QPieSeries*>(chart.chart()->series().first());
    ASSERT_NE(series, nullptr);
    QStringList labels;
    for (const QPieSlice* slice : series->slices())
        labels << slice->label();
    QStringList expected;
    for (int i = 0; i < int(std::size(cases)); ++i)
        expected << QStringLiteral("商品%1 ").arg(i + 1) + QString::fromLatin1(cases[i].label);
    EXPECT_EQ(labels, expected);
    EXPECT_EQ(chart.Shown(), pie) << "the values shown are the statement's";
}

TEST_F(StatWindowsTest, ALongProductNameWidensTheProductChart)
{
    TPdtSellByPdtCodeFrm w;
    w.show();
    const int plain = w.Chart->width();
    w.close();
    Exec(QStringLiteral("UPDATE ProductDefine SET Pdt_Name = Pdt_Name || ? WHERE SortFlg = 0"),
         {QStringLiteral("（加长的商品名称用来检查图表宽度是否随名称变宽）")});
    w.show();
    EXPECT_GE(w.Chart->width(), w.Chart->WidestLabel() + 610);
    EXPECT_GT(w.Chart->width(), plain);
    EXPECT_TRUE(msgs.Texts().isEmpty()) << msgs.Texts().join(u'\n').toStdString();
}

TEST_F(StatWindowsTest, AFailingStatementIsReportedAndLeavesNoStaleChart)
{
    TPdtSellByPdtCodeFrm profit;
    TProfitTblFrm table;
    profit.FormShow();
    ASSERT_FALSE(profit.Chart->Shown().isEmpty());
    Exec(QStringLiteral("DROP TABLE SellOrderItem"));
    Exec(QStringLiteral("DROP TABLE OtherIncome"));
    EXPECT_FALSE(profit.Button1Click());
    EXPECT_TRUE(profit.Chart->Shown().isEmpty());
    ASSERT_EQ(msgs.Texts().size(), 1);
    EXPECT_TRUE(msgs.Last().startsWith(QStringLiteral("查询失败: "))) << msgs.Last().toStdString();
    msgs.Clear();
    table.FormShow();
    ASSERT_EQ(msgs.Texts().size(), 1);
    EXPECT_TRUE(msgs.Last().startsWith(QStringLiteral("查询失败: "))) << msgs.Last().toStdString();
}

TEST_F(StatWindowsTest, ProfitTableAndBalanceSheetOpenWithTheCurrentMonthInView)
{
    TProfitTblFrm profit;
    TAssetsLiabilitiesTblFrm sheet;
    struct Case {
        StatTblFrm* window;
        int row;        // the current month's row
        QString label;  // its first cell
    } cases[] = {
        {&profit, Month() - 1, QString()},
        {&sheet, 1, QStringLiteral("期末")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window->objectName().toStdString());
        c.window->resize(c.window->width(), 260); // fewer rows fit than there are
        c.window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(c.window));
        QCoreApplication::processEvents();
        ASSERT_EQ(c.window->CurrentRow(), c.row);
        if (!c.label.isEmpty())
            EXPECT_EQ(c.window->Value(c.row, QStringLiteral("c0")).toString(), c.label);
        const QTableView* grid = c.window->DBGrid1;
        EXPECT_TRUE(grid->viewport()->rect().intersects(grid->visualRect(grid->currentIndex())))
            << "the current month's row is in view";
        c.window->hide();
    }
}

TEST_F(StatWindowsTest, ProfitTableAndBalanceSheetShowTheStatements)
{
    StatisticsDao dao;
    TProfitTblFrm profit;
    profit.FormShow();
    EXPECT_EQ(SelectedYear(profit.ComboBox1), Year());
    ASSERT_EQ(profit.Model()->rowCount(), 12);
    EXPECT_EQ(GridRows(profit.Model()), FetchAll(dao.GetProfitTblQry(Year())));
    EXPECT_EQ(profit.Model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("销售额(+)"));
    EXPECT_EQ(profit.Model()->headerData(6, Qt::Horizontal).toString(), QStringLiteral("总利润"));
    // Amounts show as "0.##".
    const QAbstractItemModel* m = profit.DBGrid1->model();
    for (int r = 0; r < m->rowCount(); ++r)
        for (int c = 1; c < m->columnCount(); ++c) {
            const QString shown = static_cast<QStyledItemDelegate*>(profit.DBGrid1->itemDelegate())->displayText(m->index(r, c).data(), QLocale());
            EXPECT_LE(shown.section(u'.', 1).size(), 2) << shown.toStdString();
        }

    TAssetsLiabilitiesTblFrm sheet;
    sheet.FormShow();
    EXPECT_EQ(SelectedYear(sheet.ComboBox1), Year());
    EXPECT_EQ(sheet.ComboBox2->currentIndex(), Month() - 1);
    EXPECT_EQ(GridRows(sheet.Model()), FetchAll(dao.GetAssetsLiabilitiesTblQry(Year(), Month())));

    // January opens with December of the year before.
    sheet.ComboBox1->setCurrentIndex(sheet.ComboBox1->findData(Year()));
    sheet.ComboBox2->setCurrentIndex(0);
    sheet.Button1Click();
    const Table jan = GridRows(sheet.Model());
    ASSERT_EQ(jan.size(), 2);
    EXPECT_EQ(jan[0][0].toString(), QStringLiteral("期初"));
    EXPECT_EQ(jan, FetchAll(dao.GetAssetsLiabilitiesTblQry(Year() - 1, 12, Year(), 1)));

    // A month without stock movement carries the last recorded stock value.
    Exec(QStringLiteral("DELETE FROM PdtCost WHERE CostYear = ? AND CostMonth = 1"), {Year()});
    const QVariant december =
        Value(QStringLiteral("SELECT Cost FROM PdtCost WHERE CostYear = ? AND CostMonth = 12"), {Year() - 1});
    sheet.Button1Click();
    const Table carried = GridRows(sheet.Model());
    ASSERT_EQ(carried.size(), 2);
    EXPECT_NEAR(carried[1][3].toDouble(), december.toDouble(), 0.005);
    for (const QVariantList& r : carried) {
        EXPECT_NEAR(r[4].toDouble(), r[1].toDouble() + r[2].toDouble() + r[3].toDouble(), 0.005);
        EXPECT_NEAR(r[6].toDouble(), r[4].toDouble() - r[5].toDouble(), 0.005);
        EXPECT_EQ(r[7].toDouble(), r[4].toDouble());
    }
    EXPECT_TRUE(msgs.Texts().isEmpty()) << msgs.Texts().join(u'\n').toStdString();
}

TEST_F(StatWindowsTest, LauncherOpensTheWindowsOnlyWithTheStatisticsRight)
{
    RegisterFinanceForms();
    // Every statistics entry of the module finds its window.
    for (const char* name : {"TPdtSellByPdtCodeFrm", "TPdtSellByDateFrm", "TPdtSellByClientTypeFrm", "TProfitByDateFrm",
                             "TPdtCountChartFrm", "TProfitTblFrm", "TAssetsLiabilitiesTblFrm"})
        EXPECT_TRUE(FormRegistry::IsRegistered(QString::fromLatin1(name))) << name;
    FormRegistry::CreateAllForms();
    auto* launcher = FormRegistry::Get<TStatisticsFuncFrm>(QStringLiteral("TStatisticsFuncFrm"));
    ASSERT_NE(launcher, nullptr);
    const QStringList windows = {QStringLiteral("TPdtSellByPdtCodeFrm"), QStringLiteral("TPdtSellByDateFrm"),
                                 QStringLiteral("TProfitByDateFrm"),     QStringLiteral("TPdtCountChartFrm"),
                                 QStringLiteral("TProfitTblFrm"),        QStringLiteral("TAssetsLiabilitiesTblFrm")};
    GrantStatistics(false);
    launcher->Button1->click();
    EXPECT_EQ(msgs.Last(), QStringLiteral("您所在的用户组没有权限访问该模块!"));
    EXPECT_FALSE(FormRegistry::Find(windows[0])->isVisible());
    msgs.Clear();

    GrantStatistics(true);
    QPushButton* buttons[] = {launcher->Button1, launcher->Button2, launcher->Button3,
                              launcher->Button4, launcher->Button5, launcher->Button6};
    for (int i = 0; i < 6; ++i) {
        QWidget* w = FormRegistry::Find(windows[i]);
        if (!w)
            continue; // not built in this program yet
        buttons[i]->click();
        EXPECT_TRUE(w->isVisible()) << windows[i].toStdString();
        w->close();
    }
    EXPECT_TRUE(msgs.Texts().isEmpty()) << msgs.Texts().join(u'\n').toStdString();
    FormRegistry::DestroyAllForms();
}

TEST_F(StatWindowsTest, ChartWindowsRenderTheirTitleAndSlices)
{
    const QString dir = QDir::temp().filePath(QStringLiteral("vendrel_charts"));
    QDir().mkpath(dir);
    std::unique_ptr<StatChartFrm> windows[] = {
        std::make_unique<TPdtSellByPdtCodeFrm>(), std::make_unique<TPdtSellByDateFrm>(),
        std::make_unique<TPdtSellByClientTypeFrm>(), std::make_unique<TProfitByDateFrm>()};
    for (auto& w : windows) {
        w->show(); // runs FormShow
        ASSERT_FALSE(w->Chart->Shown().isEmpty()) << w->objectName().toStdString();
        QCoreApplication::processEvents(); // lets the chart lay out its axes and labels
        const QImage img = w->grab().toImage();
        img.save(dir + u'/' + w->objectName() + QStringLiteral(".png"));
        // The chart background is light yellow and the title red.
        const QImage chart = w->Chart->grab().toImage();
        EXPECT_EQ(chart.pixelColor(3, chart.height() / 2), QColor(0xFD, 0xE3, 0x9F)) << w->objectName().toStdString();
        bool red = false;
        for (int y = 0; y < 40 && !red; ++y)
            for (int x = 0; x < chart.width() && !red; ++x)
            {
                const QColor c = chart.pixelColor(x, y);
                red = c.red() > 200 && c.green() < 60 && c.blue() < 60;
            }
        EXPECT_TRUE(red) << w->objectName().toStdString();
        w->close();
    }
    EXPECT_TRUE(msgs.Texts().isEmpty()) << msgs.Texts().join(u'\n').toStdString();
}

} // namespace

namespace {

TEST_F(StatWindowsTest, StockChartDrawsTheChosenNodeAndWarehouse)
{
    StatisticsDao dao;
    TPdtCountChartFrm w;
    w.show(); // runs FormShow: the first product of the tree, every warehouse
    QCoreApplication::processEvents();
    EXPECT_TRUE(msgs.Texts().isEmpty()) << msgs.Texts().join(u'\n').toStdString();
    const PdtDefineInfo* node = w.PdtTreeFrm1->GetSelectedPdt();
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(node->SortFlg) << "the first leaf is a product";
    EXPECT_EQ(w.ComboBox1->currentText(), QStringLiteral("所有的"));
    ASSERT_GE(w.ComboBox1->count(), 2);
    EXPECT_EQ(w.DBChart1->Shown(), Pie(dao.StockByNode(true, *node, w.QryFrm1->GetStyleIds(), -1)));
    EXPECT_EQ(w.DBChart2->Shown(), Pie(dao.StockByNode(false, *node, w.QryFrm1->GetStyleIds(), -1)));
    EXPECT_FALSE(w.DBChart1->Shown().isEmpty());

    // The first warehouse of the list, then the root: one slice per product.
    w.ComboBox1->setCurrentIndex(1);
    ASSERT_TRUE(w.DrawCharts());
    EXPECT_GE(w.SelectedWarehouse(), 0);
    EXPECT_EQ(w.DBChart1->Shown(), Pie(dao.StockByNode(true, *node, w.QryFrm1->GetStyleIds(), w.SelectedWarehouse())));
    w.ComboBox1->setCurrentIndex(0);
    w.PdtTreeFrm1->TreeView->setCurrentIndex(w.PdtTreeFrm1->Model()->index(0, 0));
    const PdtDefineInfo* root = w.PdtTreeFrm1->GetSelectedPdt();
    ASSERT_TRUE(w.DrawCharts());
    EXPECT_EQ(w.DBChart2->Shown(), Pie(dao.StockByNode(false, *root, QStringList(), -1)));
    EXPECT_GT(w.DBChart2->Shown().size(), 1);

    QCoreApplication::processEvents();
    const QString dir = QDir::temp().filePath(QStringLiteral("vendrel_charts"));
    QDir().mkpath(dir);
    w.grab().save(dir + QStringLiteral("/PdtCountChartFrm.png"));
    EXPECT_TRUE(msgs.Texts().isEmpty()) << msgs.Texts().join(u'\n').toStdString();
}

} // namespace


namespace {

// What a chart holds after a redraw: the items of its scene, the objects below the chart,
// its series and axes, and the bytes the process has allocated.
struct ChartHold {
    qsizetype items = 0, objects = 0, series = 0, axes = 0;
    size_t allocated = 0;
};

ChartHold HoldOf(StatChart* chart)
{
    return {chart->scene()->items().size(), chart->chart()->findChildren<QObject*>().size(),
            chart->chart()->series().size(), chart->chart()->axes().size(), mallinfo2().uordblks};
}

// Redraws that free what the last one drew: after 100 presses of "重新生成" a chart holds
// what it held after 10, in its scene, its objects and the memory allocated (before, each
// redraw of a bar chart left its predecessor's series and axes in the scene, about 1 MB
// each, and every later redraw was slower for it). The presses come one after another,
// as a user's or a script's do, with the windows painted in between.
TEST_F(StatWindowsTest, RedrawsKeepNothingOfTheRedrawBefore)
{
    std::unique_ptr<StatChartFrm> windows[] = {std::make_unique<TPdtSellByDateFrm>(),
                                              std::make_unique<TPdtSellByPdtCodeFrm>()};
    for (auto& w : windows) {
        SCOPED_TRACE(w->objectName().toStdString());
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        ChartHold after10;
        for (int press = 1; press <= 100; ++press) {
            ASSERT_TRUE(ClickSeen(w->Button1));
            QCoreApplication::processEvents(); // painted
            if (press == 10)
                after10 = HoldOf(w->Chart);
        }
        const ChartHold after100 = HoldOf(w->Chart);
        EXPECT_FALSE(w->Chart->Shown().isEmpty());
        EXPECT_EQ(after100.series, 1);
        EXPECT_EQ(after100.items, after10.items);
        EXPECT_EQ(after100.objects, after10.objects);
        EXPECT_EQ(after100.axes, after10.axes);
        // Ninety redraws that kept their predecessors held tens of megabytes more.
        EXPECT_LT(qint64(after100.allocated) - qint64(after10.allocated), 2 * 1024 * 1024);
        w->close();
    }
    EXPECT_TRUE(msgs.Texts().isEmpty()) << msgs.Texts().join(u'\n').toStdString();
}

// A chart that changes from bars to a pie and back keeps one series of the kind shown,
// the axes only under bars.
TEST_F(StatWindowsTest, AChartSwitchesBetweenPieAndBarsWithoutLeftovers)
{
    StatChart chart(QStringLiteral("Chart"), QStringLiteral("图"));
    chart.resize(640, 460);
    chart.show();
    const ChartData data{{QStringLiteral("1月"), 10}, {QStringLiteral("2月"), 20}, {QStringLiteral("3月"), 0}};
    for (int round = 0; round < 3; ++round) {
        chart.ShowBars(data, QStringLiteral("元"));
        QCoreApplication::processEvents();
        ASSERT_EQ(chart.chart()->series().size(), 1);
        EXPECT_EQ(chart.chart()->series().first()->type(), QAbstractSeries::SeriesTypeBar);
        EXPECT_EQ(chart.chart()->axes().size(), 2);
        EXPECT_EQ(chart.Shown().size(), 3);
        chart.ShowPie(data);
        QCoreApplication::processEvents();
        ASSERT_EQ(chart.chart()->series().size(), 1);
        EXPECT_EQ(chart.chart()->series().first()->type(), QAbstractSeries::SeriesTypePie);
        EXPECT_TRUE(chart.chart()->axes().isEmpty());
        EXPECT_EQ(chart.Shown().size(), 2); // the 0 is left out of a pie
        chart.Clear();
        EXPECT_TRUE(chart.Shown().isEmpty());
    }
}

} // namespace
