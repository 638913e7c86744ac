#pragma once
#include "finance/StatisticsDao.h"

#include <QChartView>

// The most slices a pie shows; the rest are summed into one "其他" slice.
inline constexpr int kMaxPieSlices = 30;

// What a pie shows of chart data: values <= 0 are left out (counted in leftOut), and
// beyond maxSlices the biggest maxSlices - 1 are kept in their order and the rest summed
// as one last "其他" slice.
struct PieSlices {
    ChartData points;
    int leftOut = 0;
    bool summed = false; // the last point is the summed "其他"
};
PieSlices LimitPieSlices(const ChartData& data, int maxSlices = kMaxPieSlices);

class QBarCategoryAxis;
class QBarSeries;
class QBarSet;
class QPieSeries;
class QValueAxis;

// The statistics chart: a red bold title on the light yellow chart background, either a
// pie (labels outside with their values, a radial gradient per slice, no legend entry
// for "其他") or bars (value labels of at most two decimals, rounded half-up, a
// top-to-bottom gradient, one category per point and a value axis whose labels name
// `unit`, its ticks written with the decimals they need; bars that are all zero stand on
// an empty scale of 0 to 100).
//
// The series and axes are made once and kept: a redraw changes their values, so it frees
// what the last one drew at once. (A series or axis taken off the chart has its drawing
// deleted only when the event loop next runs, so redraws made one after another without
// it piled up every earlier chart in the scene, each redraw slower than the last.)
class StatChart : public QChartView {
    Q_OBJECT
public:
    StatChart(const QString& objectName, const QString& title, int titlePixels = 13, QWidget* parent = nullptr);

    void ShowPie(const ChartData& data);
    void ShowBars(const ChartData& data, const QString& unit);
    // Removes what is drawn (a failed statement leaves no stale chart behind).
    void Clear();

    // What is drawn: the slices or bars, in order.
    const ChartData& Shown() const { return m_shown; }
    // The title as drawn, with the note on left-out values when there are any.
    QString TitleText() const;
    // The widest label of the drawn points, in pixels of the chart's label font.
    int WidestLabel() const;

private:
    void Reset();
    // The pie or the bars with their axes on the chart, the other kind taken off.
    void UsePie();
    void UseBars();

    QString m_title;
    ChartData m_shown;
    QPieSeries* m_pie = nullptr;
    QBarSeries* m_bars = nullptr;
    QBarSet* m_set = nullptr;
    QBarCategoryAxis* m_x = nullptr;
    QValueAxis* m_y = nullptr;
};
