#pragma once
#include "core/ui/kit/FrmBase.h"
#include "finance/StatisticsDao.h"

class QComboBox;
class QHBoxLayout;
class StatChart;

// Base of the sales and profit chart windows: a panel with "统计年份：", an optional
// month combo and "重新生成" over one chart. Each showing starts at this year (and
// month) and draws at once; a failing statement shows "查询失败: " with the reason and
// leaves the chart empty.
class StatChartFrm : public FrmBase {
    Q_OBJECT
public:
    // Month combo: none, the twelve months, or "所有月份" then the twelve months.
    enum class Months { None, Twelve, AllAndTwelve };

    QWidget* Panel1 = nullptr;
    QComboBox* ComboBox1 = nullptr; // year
    QComboBox* ComboBox2 = nullptr; // month (null when the window has none)
    QPushButton* Button1 = nullptr; // "重新生成"
    StatChart* Chart = nullptr;

    void FormShow() override;
    // Redraws the chart for the current choice; false (reported) on failure.
    bool Button1Click();

    // The chart data for the current choice, as drawn (before the pie's limit).
    ChartData LoadData() const;

protected:
    StatChartFrm(const QString& objectName, const QString& caption, const QString& chartTitle, int titlePixels,
                 Months months, QWidget* parent);

    // The data of a year and month (0 = whole year; the month combo's number).
    virtual ChartData Data(StatisticsDao& dao, int year, int month) const = 0;
    virtual bool Pie() const = 0;
    // The month chosen at opening.
    virtual int OpeningMonth() const;
    int SelectedMonth() const;

private:
    Months m_months;
};

// Pie of the sales per product of a year or one month.
class TPdtSellByPdtCodeFrm : public StatChartFrm {
    Q_OBJECT
public:
    explicit TPdtSellByPdtCodeFrm(QWidget* parent = nullptr);
    // Draws, then makes the chart wide enough for its longest product name (the widest
    // label + 610 pixels); "重新生成" keeps the width.
    void FormShow() override;

protected:
    ChartData Data(StatisticsDao& dao, int year, int month) const override { return dao.SellByProduct(year, month); }
    bool Pie() const override { return true; }
};

// Bars of the sales per month of a year.
class TPdtSellByDateFrm : public StatChartFrm {
    Q_OBJECT
public:
    explicit TPdtSellByDateFrm(QWidget* parent = nullptr);

protected:
    ChartData Data(StatisticsDao& dao, int year, int) const override { return dao.SellByMonth(year); }
    bool Pie() const override { return false; }
};

// Pie of the sales per client source of one month.
class TPdtSellByClientTypeFrm : public StatChartFrm {
    Q_OBJECT
public:
    explicit TPdtSellByClientTypeFrm(QWidget* parent = nullptr);

protected:
    ChartData Data(StatisticsDao& dao, int year, int month) const override
    {
        return dao.SellByClientSource(year, month);
    }
    bool Pie() const override { return true; }
};

// Bars of the order profit per month of a year.
class TProfitByDateFrm : public StatChartFrm {
    Q_OBJECT
public:
    explicit TProfitByDateFrm(QWidget* parent = nullptr);

protected:
    ChartData Data(StatisticsDao& dao, int year, int) const override { return dao.ProfitByMonth(year); }
    bool Pie() const override { return false; }
};
