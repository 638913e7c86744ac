#include "finance/ui/StatChart.h"

#include "core/Utils.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QFontMetrics>
#include <QLegendMarker>
#include <QLinearGradient>
#include <QLocale>
#include <QPieSeries>
#include <QPieSlice>
#include <QRadialGradient>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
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

// The top of the value scale of bars that are all zero.
constexpr double kEmptyScale = 100;

// The fewest decimals (up to 6) that write every tick of the scale exactly, so that no two
// ticks read alike (a scale of 0 .. 1.5 in halves needs one).
int TickDecimals(double min, double max, int ticks)
{
    const double step = ticks > 1 ? (max - min) / (ticks - 1) : 0;
    for (int d = 0; d < 6; ++d) {
        const double scale = std::pow(10.0, d);
        bool exact = true;
        for (int i = 0; i < ticks && exact; ++i) {
            const double v = (min + i * step) * scale;
            exact = std::abs(v - std::round(v)) < 1e-6 * std::max(1.0, std::abs(v));
        }
        if (exact)
            return d;
    }
    return 6;
}

// As the program writes money: at most two decimals, rounded half-up (2.675 reads 2.68).
QString ValueText(double v) { return FormatNumber(v, 2); }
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

void StatChart::UsePie()
{
    QChart* c = chart();
    if (!m_pie) {
        m_pie = new QPieSeries(this);
        m_pie->setPieSize(0.6);
    }
    if (m_bars && c->series().contains(m_bars)) {
        c->removeSeries(m_bars);
        c->removeAxis(m_x);
        c->removeAxis(m_y);
        // Taken off, they are this view's again.
        for (QObject* o : std::initializer_list<QObject*>{m_bars, m_x, m_y})
            o->setParent(this);
    }
    if (!c->series().contains(m_pie))
        c->addSeries(m_pie);
}

void StatChart::UseBars()
{
    QChart* c = chart();
    if (!m_bars) {
        m_set = new QBarSet(QString());
        QLinearGradient g(0, 0, 0, 1);
        g.setCoordinateMode(QGradient::ObjectBoundingMode);
        g.setColorAt(0, QColor(0xFF, 0x60, 0x60));
        g.setColorAt(1, QColor(0xA0, 0x00, 0x00));
        m_set->setBrush(g);
        m_set->setLabelColor(Qt::black);
        m_bars = new QBarSeries(this);
        m_bars->append(m_set);
        m_bars->setLabelsVisible(true);
        m_bars->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
        m_bars->setLabelsFormat(QStringLiteral("@value"));
        // "@value" writes up to this many significant digits, trailing zeros dropped: the
        // bars' values, rounded to cents (ShowBars), come out whole.
        m_bars->setLabelsPrecision(15);
        m_x = new QBarCategoryAxis(this);
        m_y = new QValueAxis(this);
        // Numbers written by the program's locale: a label format then takes the unit's
        // characters (a printf format would not), so every value label names its unit.
        chart()->setLocale(QLocale());
        chart()->setLocalizeNumbers(true);
    }
    if (m_pie && c->series().contains(m_pie)) {
        c->removeSeries(m_pie);
        m_pie->setParent(this);
    }
    if (!c->series().contains(m_bars)) {
        c->addSeries(m_bars);
        c->addAxis(m_x, Qt::AlignBottom);
        c->addAxis(m_y, Qt::AlignLeft);
        m_bars->attachAxis(m_x);
        m_bars->attachAxis(m_y);
    }
}

void StatChart::Reset()
{
    // The values go; the series and axes stay for the next drawing.
    if (m_pie)
        m_pie->clear();
    if (m_set && m_set->count() > 0)
        m_set->remove(0, m_set->count());
    if (m_x)
        m_x->clear();
    m_shown.clear();
    chart()->setTitle(m_title);
}

void StatChart::Clear() { Reset(); }

void StatChart::ShowPie(const ChartData& data)
{
    Reset();
    UsePie();
    const PieSlices pie = LimitPieSlices(data);
    m_shown = pie.points;
    for (int i = 0; i < pie.points.size(); ++i) {
        const ChartPoint& p = pie.points[i];
        QPieSlice* s = m_pie->append(p.label, p.value);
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
    // Labels outside name every slice; a legend only while it stays readable.
    chart()->legend()->setVisible(pie.points.size() <= 12);
    // The legend names the products; the summed rest needs no entry.
    const QList<QLegendMarker*> markers = chart()->legend()->markers(m_pie);
    for (int i = 0; i < markers.size() && i < pie.points.size(); ++i) {
        markers[i]->setLabel(pie.points[i].label);
        markers[i]->setVisible(!(pie.summed && i == pie.points.size() - 1));
    }
    if (pie.leftOut > 0)
        chart()->setTitle(TitleText() + QStringLiteral("\n（%1 项数值不大于 0，未画出）").arg(pie.leftOut));
}

void StatChart::ShowBars(const ChartData& data, const QString& unit)
{
    Reset();
    UseBars();
    m_shown = data;
    QList<qreal> values;
    QStringList categories;
    for (const ChartPoint& p : data) {
        // Labelled as the program writes money: at most two decimals, rounded half-up
        // (a bar cannot carry a text of its own, so it takes the value as labelled).
        values << RoundHalfUp(p.value, 2);
        categories << p.label;
    }
    m_set->append(values);
    m_x->append(categories);
    double lo = 0, hi = 0;
    for (const ChartPoint& p : data) {
        lo = std::min(lo, p.value);
        hi = std::max(hi, p.value);
    }
    m_y->setTickCount(5);
    if (hi <= lo) {
        // Nothing but zeros (a year without sales): an empty scale of whole numbers.
        m_y->setRange(lo, lo + kEmptyScale);
    } else {
        m_y->setRange(lo, hi * 1.1);
        m_y->applyNiceNumbers();
    }
    m_y->setLabelFormat(QStringLiteral("%.") + QString::number(TickDecimals(m_y->min(), m_y->max(), m_y->tickCount()))
                        + QStringLiteral("f") + (unit.isEmpty() ? QString() : QStringLiteral(" ") + unit));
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
