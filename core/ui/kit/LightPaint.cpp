/*
 * Paints some widgets in cheaper pieces while keeping their look. A proxy style over a fresh
 * instance of the application's style draws tab-widget page frames in horizontal clipped bands.
 * The same style draws each scroll bar once into a pixmap cached under a key built from its option
 * fields, then reuses that pixmap. An event filter spares item views' viewports the repaint on
 * window activation when their palette is the same either way. A table's grid lines can be turned
 * off in the view and drawn by PaintGridLines over the dirty region only. One style object,
 * parented to qApp, is shared by every widget it is set on.
 */
#include "core/ui/kit/LightPaint.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QHeaderView>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// A band of the frame: its two sides give two spans a line, well below the hundred.
constexpr int kBandLines = 30;

class LightPaintStyle : public QProxyStyle {
public:
    // Over a style of the program's own kind (the proxy owns it).
    LightPaintStyle()
        : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
    {
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        // Bands apply only to raster painters with at most a translation and a pixel ratio of 1,
        // on frames taller than one band; everything else is drawn whole.
        if (element == PE_FrameTabWidget && Raster(painter) && option->rect.height() > kBandLines) {
            InBands(option->rect, painter, [&] { QProxyStyle::drawPrimitive(element, option, painter, widget); });
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        // Anything but a scroll bar, a non-raster painter or an empty rectangle is drawn directly,
        // with no cache.
        if (control != CC_ScrollBar || !bar || !Raster(painter) || option->rect.isEmpty()) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        const QString key = PictureKey(*bar);
        QPixmap picture;
        if (!QPixmapCache::find(key, &picture)) {
            picture = QPixmap(option->rect.size());
            picture.fill(Qt::transparent);
            {
                QPainter p(&picture);
                p.setRenderHints(painter->renderHints());
                // The style draws at the option's place, so the painter is shifted back: a bar at
                // (300,40) lands at the pixmap's (0,0).
                p.translate(-option->rect.topLeft());
                QProxyStyle::drawComplexControl(control, option, &p, widget);
            }
            // The fresh pixmap is drawn this time whether or not the cache keeps it.
            QPixmapCache::insert(key, picture);
        }
        painter->drawPixmap(option->rect.topLeft(), picture);
    }

private:
    // A painter of the raster kind, moved at most: the bands and the picture are in its lines.
    static bool Raster(QPainter* painter)
    {
        const QPaintEngine* engine = painter->paintEngine();
        // A pixel ratio of 1 and no scaling keep the pixmap's pixels and the band edges one to one
        // with the device.
        return engine && engine->type() == QPaintEngine::Raster
            && painter->transform().type() <= QTransform::TxTranslate && painter->device()
            && painter->device()->devicePixelRatio() == 1;
    }

    template <typename Draw>
    static void InBands(const QRect& rect, QPainter* painter, const Draw& draw)
    {
        // Bands across the whole width; the first reaches up and the last down without end,
        // so that whatever the style draws outside the rectangle is drawn as before.
        constexpr int kFar = std::numeric_limits<int>::max() / 4;
        // Example: for a rect with top 0 and bottom 99, the bands clip to rows up to 29, 30 to 59,
        // 60 to 89, and from 90 downward without end. kFar is a quarter of the int maximum, so a
        // span of twice kFar still fits in an int.
        for (int top = rect.top(); top <= rect.bottom(); top += kBandLines) {
            const int from = top == rect.top() ? -kFar : top;
            const int to = top + kBandLines > rect.bottom() ? kFar : top + kBandLines;
            painter->save();
            // Intersecting keeps any clip the painter already had.
            painter->setClipRect(QRect(QPoint(-kFar, from), QPoint(kFar, to - 1)), Qt::IntersectClip);
            draw();
            painter->restore();
        }
    }

    // Everything a scroll bar's look is drawn from.
    static QString PictureKey(const QStyleOptionSlider& o)
    {
        // The palette's cache key ties the picture to its colours, and state, subControls and
        // activeSubControls tie it to hover and press.
        return QStringLiteral("vendrel-scrollbar-%1x%2-%3-%4:%5-%6-%7-%8-%9-%10-%11-%12-%13-%14-%15")
            .arg(o.rect.width())
            .arg(o.rect.height())
            .arg(int(o.orientation))
            .arg(o.minimum)
            .arg(o.maximum)
            .arg(o.sliderPosition)
            .arg(o.sliderValue)
            .arg(o.pageStep)
            .arg(o.singleStep)
            .arg(int(o.upsideDown))
            .arg(uint(o.state))
            .arg(uint(o.subControls))
            .arg(uint(o.activeSubControls))
            .arg(o.palette.cacheKey())
            .arg(int(o.direction));
    }
};

// On a view's viewports: the activation events a viewport would repaint itself for,
// left out while its palette looks the same either way; its child widgets still get them.
class ActivationFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::WindowActivate && event->type() != QEvent::WindowDeactivate)
            return false;
        auto* viewport = qobject_cast<QWidget*>(watched);
        // When the palettes differ, the activation change shows, so the event goes through as
        // usual.
        if (!viewport || !viewport->palette().isEqual(QPalette::Active, QPalette::Inactive))
            return false;
        // The viewport's own repaint is skipped, but its visible child widgets still receive the
        // event directly.
        for (QObject* child : viewport->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            if (w && w->isVisible() && !w->isWindow())
                QCoreApplication::sendEvent(w, event);
        }
        return true;
    }
};

QStyle* Style()
{
    // One style for the program's lifetime (widgets do not own the style they are given).
    static QPointer<LightPaintStyle> style;
    // The QPointer turns null if the style is deleted, and a new one is made then.
    if (!style) {
        style = new LightPaintStyle;
        style->setParent(qApp);
    }
    return style;
}

} // namespace

void LightPageFrame(QTabWidget* tabs) { tabs->setStyle(Style()); }

void LightScrollBars(QAbstractScrollArea* area)
{
    area->verticalScrollBar()->setStyle(Style());
    area->horizontalScrollBar()->setStyle(Style());
}

void SameLookWhenInactive(QAbstractItemView* view)
{
    // A single filter, owned by the view, serves all the viewports it is installed on.
    auto* filter = new ActivationFilter(view);
    view->viewport()->installEventFilter(filter);
    if (auto* table = qobject_cast<QTableView*>(view)) {
        table->horizontalHeader()->viewport()->installEventFilter(filter);
        table->verticalHeader()->viewport()->installEventFilter(filter);
    } else if (auto* tree = qobject_cast<QTreeView*>(view)) {
        tree->header()->viewport()->installEventFilter(filter);
    }
}

// NoPen hides the view's own grid, and PaintGridLines draws it only while NoPen stays set and
// showGrid is on.
void LightGridLines(QTableView* table) { table->setGridStyle(Qt::NoPen); }

void PaintGridLines(QTableView* table, const QPaintEvent* event)
{
    if (!table->showGrid() || table->gridStyle() != Qt::NoPen)
        return;
    const QHeaderView* rows = table->verticalHeader();
    const QHeaderView* columns = table->horizontalHeader();
    QStyleOptionViewItem option;
    option.initFrom(table);
    // The colour comes from the same style hint the view would use for its grid.
    const QColor color = QColor::fromRgba(static_cast<QRgb>(table->style()->styleHint(QStyle::SH_Table_GridLineColor, &option, table)));
    const bool rightToLeft = table->isRightToLeft();
    // The lines end where the last row and column end.
    const int lastY = rows->length() - rows->offset() - 1;
    const int lastX = columns->length() - columns->offset() - (rightToLeft ? 0 : 1);
    QPainter painter(table->viewport());
    for (QRect dirty : event->region()) {
        dirty.setBottom(std::min(dirty.bottom(), lastY));
        if (rightToLeft)
            dirty.setLeft(std::max(dirty.left(), table->viewport()->width() - lastX));
        else
            dirty.setRight(std::min(dirty.right(), lastX));
        // A dirty rectangle lying wholly past the last row or column becomes invalid and is
        // skipped.
        if (!dirty.isValid())
            continue;
        int left = columns->visualIndexAt(dirty.left());
        int right = columns->visualIndexAt(dirty.right());
        if (rightToLeft)
            std::swap(left, right);
        // -1 means past the sections, so the span is clamped to the first or last column.
        if (left == -1)
            left = 0;
        if (right == -1)
            right = columns->count() - 1;
        int bottom = rows->visualIndexAt(dirty.bottom());
        if (bottom == -1)
            bottom = rows->count() - 1;
        const int top = rows->visualIndexAt(dirty.top());
        // top is -1 when the dirty area starts below all rows, and bottom stays -1 only when the
        // table has no rows.
        if (top == -1 || bottom == -1)
            continue;
        // Hidden rows at the end are passed over so the loop ends on a shown row.
        while (bottom > 0 && rows->isSectionHidden(rows->logicalIndex(bottom)))
            --bottom;
        for (int v = top; v <= bottom; ++v) {
            const int row = rows->logicalIndex(v);
            if (rows->isSectionHidden(row))
                continue;
            // The horizontal line lies on the last pixel row of each row.
            const int y = table->rowViewportPosition(row) + table->rowHeight(row) - 1;
            painter.fillRect(QRect(QPoint(dirty.left(), y), QPoint(dirty.right(), y)), color);
        }
        for (int h = left; h <= right; ++h) {
            const int column = columns->logicalIndex(h);
            if (columns->isSectionHidden(column))
                continue;
            // Left to right, the line falls on the column's last pixel; right to left, on its
            // first.
            const int x = table->columnViewportPosition(column) + (rightToLeft ? 0 : table->columnWidth(column) - 1);
            painter.fillRect(QRect(QPoint(x, dirty.top()), QPoint(x, dirty.bottom())), color);
        }
    }
}
