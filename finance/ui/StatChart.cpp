#include "finance/ui/StatChart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QFontMetrics>
#include <QLegendMarker>
#include <QLinearGradient>
#include <QRegularExpression>
#include <QPieSeries>
#include <QPieSlice>
#include <QRadialGradient>
#include <QValueAxis>

#include <algorithm>
#include <numeric>

namespace {
const QString kOther = QStringLiteral("其他");

QColor SliceColor(int i)
{
    static const QColor colours[] = {QColor(0xFF, 0x00, 0x00), QColor(0x00, 0x80, 0x00), QColor(0xFF, 0xFF, 0x00),
                                     QColor(0x00, 0x00, 0xFF), QColor(0xFF, 0xFF, 0xFF), QColor(0x80, 0x80, 0x80),
                                     QColor(0xFF, 0x00, 0xFF), QColor(0x00, 0x80, 0x80), QColor(0x00, 0x00, 0x80),
                                     QColor(0x80, 0x00, 0x00), QColor(0x00, 0xFF, 0x00), QColor(0x80, 0x80, 0x00),
                                     QColor(0x80, 0x00, 0x80), QColor(0xC0, 0xC0, 0xC0), QColor(0x00, 0xFF, 0xFF)};
    const int n = int(std::size(colours));
    return colours[i % n].darker(100 + 15 * (i / n));
}

QString ValueText(double v)
{
    QString t = QString::number(v, 'f', 2);
    if (t.contains(u'.'))
        t.remove(QRegularExpression(QStringLiteral("\\.?0+$")));
    return t;
}
} // namespace

PieSlices LimitPieSlices(const ChartData& data, int maxSlices)
{
    PieSlices out;
    for (const ChartPoint& p : data) {
        if (p.value > 0)
            out.points << p;
        else
            ++out.leftOut;
    }
    if (maxSlices < 1 || out.points.size() <= maxSlices)
        return out;
    // Keep the biggest maxSlices - 1 in their original order.
    QList<int> order(out.points.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return out.points[a].value > out.points[b].value; });
    QList<int> keep = order.mid(0, maxSlices - 1);
    std::sort(keep.begin(), keep.end());
    ChartData kept;
    double rest = 0;
    for (int i : keep)
        kept << out.points[i];
    for (int i : order.mid(maxSlices - 1))
        rest += out.points[i].value;
    kept << ChartPoint{kOther, rest};
    out.points = kept;
    out.summed = true;
    return out;
}

StatChart::StatChart(const QString& objectName, const QString& title, int titlePixels, QWidget* parent)
    : QChartView(parent), m_title(title)
{
    setObjectName(objectName);
    setRenderHint(QPainter::Antialiasing);
    QChart* c = chart();
    const QColor background(0xFD, 0xE3, 0x9F);
    setBackgroundBrush(background); // around the chart's margins as well
    c->setBackgroundBrush(background);
    c->setBackgroundRoundness(0);
    QFont f = c->titleFont();
    f.setBold(true);
    f.setPixelSize(titlePixels);
    c->setTitleFont(f);
    c->setTitleBrush(Qt::red);
    c->setTitle(title);
    c->legend()->setAlignment(Qt::AlignRight);
}

void StatChart::Reset()
{
    QChart* c = chart();
    c->removeAllSeries();
    for (QAbstractAxis* a : c->axes()) {
        c->removeAxis(a);
        delete a;
    }
    m_shown.clear();
    c->setTitle(m_title);
}

void StatChart::Clear() { Reset(); }

void StatChart::ShowPie(const ChartData& data)
{
    Reset();
    const PieSlices pie = LimitPieSlices(data);
    m_shown = pie.points;
    auto* series = new QPieSeries;
    series->setPieSize(0.6);
    for (int i = 0; i < pie.points.size(); ++i) {
        const ChartPoint& p = pie.points[i];
        QPieSlice* s = series->append(p.label, p.value);
        s->setLabel(p.label + QStringLiteral(" ") + ValueText(p.value));
        s->setLabelVisible(true);
        s->setLabelPosition(QPieSlice::LabelOutside);
        QRadialGradient g(0.5, 0.5, 0.5);
        g.setCoordinateMode(QGradient::ObjectBoundingMode);
        const QColor colour = SliceColor(i);
        g.setColorAt(0, colour.lighter(160));
        g.setColorAt(1, colour);
        s->setBrush(g);
    }
    chart()->addSeries(series);
    // Labels outside name every slice; a legend only while it stays readable.
    chart()->legend()->setVisible(pie.points.size() <= 12);
    // The legend names the products; the summed rest needs no entry.
    const QList<QLegendMarker*> markers = chart()->legend()->markers(series);
    for (int i = 0; i < markers.size() && i < pie.points.size(); ++i) {
        markers[i]->setLabel(pie.points[i].label);
        if (pie.summed && i == pie.points.size() - 1)
            markers[i]->setVisible(false);
    }
    if (pie.leftOut > 0)
        chart()->setTitle(TitleText() + QStringLiteral("\n（%1 项数值不大于 0，未画出）").arg(pie.leftOut));
}

void StatChart::ShowBars(const ChartData& data, const QString& unit)
{
    Reset();
    m_shown = data;
    auto* set = new QBarSet(QString());
    QStringList categories;
    for (const ChartPoint& p : data) {
        *set << p.value;
        categories << p.label;
    }
    QLinearGradient g(0, 0, 0, 1);
    g.setCoordinateMode(QGradient::ObjectBoundingMode);
    g.setColorAt(0, QColor(0xFF, 0x60, 0x60));
    g.setColorAt(1, QColor(0xA0, 0x00, 0x00));
    set->setBrush(g);
    set->setLabelColor(Qt::black);
    auto* series = new QBarSeries;
    series->append(set);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    series->setLabelsFormat(QStringLiteral("@value"));
    chart()->addSeries(series);
    auto* x = new QBarCategoryAxis;
    x->append(categories);
    chart()->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto* y = new QValueAxis;
    // The label format goes through printf, which does not take the unit's characters;
    // the unit stands as the axis title.
    y->setLabelFormat(QStringLiteral("%.0f"));
    y->setTitleText(unit);
    double lo = 0, hi = 0;
    for (const ChartPoint& p : data) {
        lo = std::min(lo, p.value);
        hi = std::max(hi, p.value);
    }
    if (hi <= lo)
        hi = lo + 1;
    y->setRange(lo, hi * 1.1);
    y->applyNiceNumbers();
    chart()->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    chart()->legend()->setVisible(false);
}

QString StatChart::TitleText() const { return chart()->title(); }

int StatChart::WidestLabel() const
{
    const QFontMetrics fm(chart()->font());
    int w = 0;
    for (const ChartPoint& p : m_shown)
        w = std::max(w, fm.horizontalAdvance(p.label));
    return w;
}
