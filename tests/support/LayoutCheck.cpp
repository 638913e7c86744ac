/*
 * Inspects a shown window's widget tree and returns its layout problems as readable lines.
 * LayoutProblems gathers the visible widgets that lie outside opaque controls and sorts them by
 * kind. It then runs eight checks in turn: zero-sized panels hiding items, overlapping controls, a
 * button wedged between a caption and its box, widgets reaching outside their parent, texts cut at
 * the current font, picture buttons that miss their control, captions in one flat colour, and form
 * rows whose caption and field crowd or misalign. LayoutName gives each widget a readable name for
 * these lines, and SaveShot and FillLayoutWeek serve the tests that call the check.
 */
#include "support/LayoutCheck.h"

#include "bench/BusyShop.h"

#include <QAbstractButton>
#include <QDate>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QFormLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableView>
#include <QTextEdit>
#include <QTextLayout>
#include <QTreeView>

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Pixels of tolerance: overlaps no wider or taller than this, and reaching past a parent by at
// most this much, are not reported.
constexpr int kSlack = 3;
// The least room between a form's caption text and its field.
constexpr int kFormGap = 4;

// Where a form's field (a widget, or the shown widgets of a layout) lies in the window;
// invalid when nothing of it is shown.
QRect ShownRect(QLayoutItem* item, const QWidget* window)
{
    // A widget counts only while it is visible. A nested layout yields the union of its shown
    // pieces, and QRect's union ignores the null rects of hidden ones.
    if (QWidget* w = item->widget())
        return w->isVisible() ? QRect(w->mapTo(window, QPoint(0, 0)), w->size()) : QRect();
    QRect r;
    if (QLayout* l = item->layout())
        for (int i = 0; i < l->count(); ++i)
            r |= ShownRect(l->itemAt(i), window);
    return r;
}

// A picture button is recognised only by this object name.
bool IsPictureHost(const QWidget* w) { return w && w->objectName() == QLatin1String("MyButton1"); }

// A panel the window shows over part of itself on demand (a pick list over the right half
// of an order editor): what lies under it is out of sight while it is shown, by design.
bool IsOverlay(const QWidget* w) { return w && w->property("vendrelOverlay").toBool(); }

// The shown overlay w lies in, if any.
const QWidget* OverlayOf(const QWidget* w, const QWidget* window)
{
    // The walk starts at w itself, so an overlay panel is its own overlay, and it stops at the
    // window.
    for (const QWidget* p = w; p && p != window; p = p->parentWidget())
        if (IsOverlay(p))
            return p;
    return nullptr;
}

// Widgets whose insides are their own business: item views, boxes, scroll bars, tab bars,
// a picture button's pieces.
bool IsOpaque(const QWidget* w)
{
    // Widgets under one of these are left out of the shown widgets that the checks work on, since
    // the control lays out its own parts.
    return qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QComboBox*>(w)
           || qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QScrollBar*>(w)
           || qobject_cast<const QTabBar*>(w) || qobject_cast<const QLineEdit*>(w)
           || qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w)
           || qobject_cast<const QAbstractButton*>(w) || IsPictureHost(w);
}

bool InsideOpaque(const QWidget* w, const QWidget* window)
{
    // The walk starts at the parent, so an opaque widget itself is still checked; only its
    // descendants are left out.
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (IsOpaque(p))
            return true;
    return false;
}

// Widgets inside any scroll area can lie past their parent by scrolling, so the reaching-outside
// check skips them.
bool InsideScrolled(const QWidget* w, const QWidget* window)
{
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(p))
            return true;
    return false;
}

// Control is something the user operates, View is a list, table or text area, Caption is a label
// with text, and Other covers panels and blank labels.
enum class Kind { Control, View, Caption, Other };

Kind KindOf(const QWidget* w)
{
    if (qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QPlainTextEdit*>(w)
        || qobject_cast<const QTextEdit*>(w))
        return Kind::View;
    if (qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w)
        || qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
        || qobject_cast<const QSlider*>(w) || IsPictureHost(w))
        return Kind::Control;
    if (auto* l = qobject_cast<const QLabel*>(w))
        return l->text().trimmed().isEmpty() ? Kind::Other : Kind::Caption;
    return Kind::Other;
}

QRect RectIn(const QWidget* w, const QWidget* window) { return QRect(w->mapTo(window, QPoint(0, 0)), w->size()); }

// The part of w that its parents let through, in window coordinates.
QRect VisiblePart(const QWidget* w, const QWidget* window)
{
    // Each ancestor's rectangle clips the widget in turn, so any part pushed beyond a parent's
    // edge drops out; the window's own rect clips last.
    QRect r = RectIn(w, window);
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        r &= RectIn(p, window);
    return r & window->rect();
}

bool Overlap(const QRect& a, const QRect& b)
{
    // Both sides of the intersection must exceed kSlack: a 10x3 strip where two edges meet is
    // ignored, while a 10x4 one is reported.
    const QRect i = a & b;
    return i.width() > kSlack && i.height() > kSlack;
}

QString Short(QString t)
{
    // Runs of whitespace collapse first. A text over 24 characters becomes its first 23 plus an
    // ellipsis, 24 in all.
    t = t.simplified();
    return t.size() <= 24 ? t : t.left(23) + QChar(0x2026);
}

QString Pos(const QRect& r) { return QStringLiteral("+%1+%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); }

// The picture button a push button carries, if any.
const QWidget* PictureIn(const QWidget* w)
{
    // Only direct children are looked at, as children() lists them.
    for (const QObject* c : w->children())
        if (auto* cw = qobject_cast<const QWidget*>(c); IsPictureHost(cw))
            return cw;
    return nullptr;
}

// The first direct child label without a pixmap is taken as the caption.
QLabel* PictureCaption(const QWidget* host)
{
    // The caption is the label with a text among the host's pieces.
    for (QLabel* l : host->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        if (l->pixmap().isNull())
            return l;
    return nullptr;
}

// A line's width as the style lays out a text: a little more than the characters'
// advances where Chinese meets ":", "/" or digits.
double LaidOutWidth(const QFont& font, const QString& line)
{
    // The text is laid out on one line set very wide so that naturalTextWidth covers all of it;
    // the larger of that and the plain advance is kept.
    QTextLayout layout(line, font);
    layout.beginLayout();
    QTextLine l = layout.createLine();
    l.setLineWidth(1e6);
    layout.endLayout();
    return std::max(double(l.naturalTextWidth()), QFontMetricsF(font).horizontalAdvance(line));
}

// Labels and texts that are cut at the font in use.
QString CutText(const QWidget* w)
{
    if (auto* l = qobject_cast<const QLabel*>(w)) {
        // Blank labels and labels showing a pixmap are not measured.
        if (l->text().trimmed().isEmpty() || !l->pixmap().isNull())
            return {};
        if (l->wordWrap()) {
            // A wrapped label counts as cut when its text, at the current width, needs more than
            // one pixel beyond the label's height.
            if (l->heightForWidth(l->width()) > l->height() + 1)
                return QStringLiteral("label \"%1\": its wrapped text needs %2 px of height, it has %3")
                    .arg(Short(l->text()))
                    .arg(l->heightForWidth(l->width()))
                    .arg(l->height());
            return {};
        }
        const QSize need = l->sizeHint();
        // An unwrapped label may exceed its size by one pixel of width and two of height before it
        // counts as cut.
        if (need.width() > l->width() + 1 || need.height() > l->height() + 2)
            return QStringLiteral("label \"%1\": its text (%2x%3) is bigger than the label (%4x%5)")
                .arg(Short(l->text()))
                .arg(need.width())
                .arg(need.height())
                .arg(l->width())
                .arg(l->height());
        return {};
    }
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) {
        // A push button carrying a picture host is judged by the host's caption and size, not by
        // its own text.
        if (const QWidget* host = PictureIn(b)) {
            const QLabel* cap = PictureCaption(host);
            if (cap && cap->isVisibleTo(host)) {
                const int need = cap->fontMetrics().horizontalAdvance(cap->text());
                if (need > host->width() + 1 || cap->sizeHint().height() > host->height() + 1)
                    return QStringLiteral("button \"%1\": its text (%2 px) is bigger than the button (%3x%4)")
                        .arg(Short(cap->text()))
                        .arg(need)
                        .arg(host->width())
                        .arg(host->height());
            }
            return {};
        }
        if (b->text().isEmpty())
            return {};
        // Check boxes and radio buttons need their whole size hint, box or dot included. Other
        // buttons add 6 px to the text advance, so a 60 px text needs 66 px and is cut in a 64 px
        // button.
        int need = b->fontMetrics().horizontalAdvance(b->text());
        if (qobject_cast<const QCheckBox*>(b) || qobject_cast<const QRadioButton*>(b))
            need = b->sizeHint().width();
        else
            need += 6;
        if (need > b->width() + 1)
            return QStringLiteral("button \"%1\": its text needs %2 px, the button is %3 wide")
                .arg(Short(b->text()))
                .arg(need)
                .arg(b->width());
        return {};
    }
    if (auto* c = qobject_cast<const QComboBox*>(w)) {
        // An editable combo is left alone here.
        if (c->isEditable())
            return {};
        // The edit field's rectangle comes from the style for a non-editable box with the combo's
        // frame, which is where the current item is painted.
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.editable = false;
        opt.frame = c->hasFrame();
        const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
        // The style draws the text a pixel inside each side of that field and clips it. Every
        // item is measured: the one chosen next shows there too.
        QString widest;
        int need = 0;
        for (int i = 0; i < c->count(); ++i) {
            const int width = int(std::ceil(LaidOutWidth(c->font(), c->itemText(i))));
            if (width > need) {
                need = width;
                widest = c->itemText(i);
            }
        }
        // A 120 px field leaves 118 px, so an item that lays out at 119 px is reported.
        if (need > field.width() - 2)
            return QStringLiteral("combo \"%1\": its item \"%2\" (%3 px) does not fit in the box (%4 px)")
                .arg(Short(c->currentText()), Short(widest))
                .arg(need)
                .arg(field.width());
        return {};
    }
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(w)) {
        // The inner line edit's width is the room available, and 4 px are added to the text
        // advance.
        const QLineEdit* e = s->findChild<QLineEdit*>();
        if (!e || s->text().isEmpty())
            return {};
        const int need = e->fontMetrics().horizontalAdvance(s->text()) + 4;
        if (need > e->width() + 1)
            return QStringLiteral("box \"%1\": its text (%2 px) does not fit in the box (%3 px)")
                .arg(Short(s->text()))
                .arg(need)
                .arg(e->width());
        return {};
    }
    if (auto* e = qobject_cast<const QLineEdit*>(w)) {
        // Empty fields are skipped, and so are fields in any echo mode other than Normal, since
        // their shown text differs from text().
        if (e->text().isEmpty() || e->echoMode() != QLineEdit::Normal)
            return {};
        const int need = e->fontMetrics().horizontalAdvance(e->text()) + 6;
        if (need > e->width() + 1)
            return QStringLiteral("field \"%1\": its text (%2 px) does not fit in the box (%3 px)")
                .arg(Short(e->text()))
                .arg(need)
                .arg(e->width());
    }
    return {};
}

// Column headers and first-screen cells an item view cuts short.
QString CutCells(const QAbstractItemView* v)
{
    const QAbstractItemModel* m = v->model();
    if (!m)
        return {};
    // Only tables and trees are measured, each through its horizontal header; any other item view
    // yields nothing.
    const QHeaderView* header = nullptr;
    const auto* table = qobject_cast<const QTableView*>(v);
    const auto* tree = qobject_cast<const QTreeView*>(v);
    if (table)
        header = table->horizontalHeader();
    else if (tree)
        header = tree->header();
    else
        return {};
    QStringList cut;
    const QRect viewport = v->viewport()->rect();
    for (int c = 0; c < m->columnCount(); ++c) {
        if (header->isSectionHidden(c) || header->sectionSize(c) <= 0)
            continue;
        const int x = header->sectionViewportPosition(c);
        const int width = header->sectionSize(c);
        if (x < 0 || x + width > viewport.width())
            continue; // scrolled out of sight: the user scrolls to it
        const QString caption = m->headerData(c, Qt::Horizontal).toString();
        // A header is cut when its size hint is more than 2 px wider than the section.
        if (header->isVisible() && !caption.isEmpty() && header->sectionSizeHint(c) > width + 2)
            cut << QStringLiteral("header \"%1\" (%2 px in %3)").arg(Short(caption)).arg(header->sectionSizeHint(c)).arg(width);
        int worst = 0;
        QString example;
        const QFontMetrics fm(v->font());
        for (int r = 0; r < m->rowCount(); ++r) {
            const QModelIndex i = m->index(r, c);
            const QRect cell = v->visualRect(i);
            // Rows are walked in model order. The walk stops at the first cell below the viewport
            // and skips cells above it, so only the rows currently on screen count.
            if (cell.top() >= viewport.height())
                break;
            if (cell.bottom() < 0)
                continue;
            // The text as drawn: a delegate may format the value (amounts as "0.##").
            QString text = i.data(Qt::DisplayRole).toString();
            if (auto* d = qobject_cast<const QStyledItemDelegate*>(v->itemDelegateForIndex(i)))
                text = d->displayText(i.data(Qt::DisplayRole), v->locale());
            if (text.isEmpty())
                continue;
            QFont f = v->font();
            if (const QVariant vf = i.data(Qt::FontRole); vf.isValid())
                f = vf.value<QFont>();
            // The style leaves a margin of (focus frame + 1) on each side of a cell's text and
            // cuts a text that is wider than the room left by any fraction of a pixel.
            const int margin = 2 * (v->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, v) + 1);
            // Only the first line of a multi-line text is measured; a check state adds 20 px and a
            // tree's first column adds its indentation. For example, a 50.2 px text with a focus
            // margin of 2 needs 51 + 6 = 57 px.
            const int need = int(std::ceil(LaidOutWidth(f, text.split(QLatin1Char('\n')).constFirst())))
                             + margin + (i.data(Qt::CheckStateRole).isValid() ? 20 : 0)
                             + (tree && c == 0 ? tree->indentation() : 0);
            // Only the worst shortfall in a column is kept, with its text as the example.
            if (need > cell.width() && need - cell.width() > worst) {
                worst = need - cell.width();
                example = text;
            }
        }
        if (worst > 0)
            cut << QStringLiteral("column \"%1\" (e.g. \"%2\", %3 px short)").arg(Short(caption), Short(example)).arg(worst);
    }
    if (cut.isEmpty())
        return {};
    return QStringLiteral("%1 cuts texts short: %2").arg(LayoutName(v), cut.join(QStringLiteral(", ")));
}

// The middle of a one-line label's text, in window coordinates, as its alignment places it.
int TextMiddle(const QLabel* l, const QWidget* window)
{
    // Top and bottom alignments put the line a margin plus half a line height in from that edge;
    // any other alignment is taken as vertically centred.
    const QRect r = RectIn(l, window);
    const int h = l->fontMetrics().height();
    const Qt::Alignment a = l->alignment();
    if (a & Qt::AlignTop)
        return r.top() + l->margin() + h / 2;
    if (a & Qt::AlignBottom)
        return r.bottom() - l->margin() - h / 2;
    return r.center().y();
}

// The label's visible part is grabbed from the window as painted. If every pixel equals the first
// one, no text stands out. Parts smaller than 4x4 are not judged.
bool FlatColour(QWidget* window, const QLabel* l)
{
    const QRect r = VisiblePart(l, window);
    if (r.width() < 4 || r.height() < 4)
        return false;
    const QImage img = window->grab(r).toImage();
    const QRgb first = img.pixel(0, 0);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != first)
                return false;
    return true;
}

} // namespace

QString LayoutName(const QWidget* w)
{
    if (!w)
        return QStringLiteral("(none)");
    // With no text, the name falls back to the object name, or to the class name when that is
    // empty, giving for example "field QLineEdit".
    auto named = [&](const QString& kind, const QString& text) {
        return text.trimmed().isEmpty() ? QStringLiteral("%1 %2").arg(kind, w->objectName().isEmpty()
                                                                                 ? QString::fromLatin1(w->metaObject()->className())
                                                                                 : w->objectName())
                                        : QStringLiteral("%1 \"%2\"").arg(kind, Short(text));
    };
    // Picture hosts are tested first so that they are named as buttons by their caption label's
    // text.
    if (IsPictureHost(w)) {
        const QLabel* cap = PictureCaption(w);
        return named(QStringLiteral("button"), cap ? cap->text() : QString());
    }
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return named(QStringLiteral("button"), b->text());
    if (auto* l = qobject_cast<const QLabel*>(w))
        return named(QStringLiteral("label"), l->text());
    if (qobject_cast<const QLineEdit*>(w))
        return named(QStringLiteral("field"), QString());
    if (auto* c = qobject_cast<const QComboBox*>(w))
        return named(QStringLiteral("combo"), QString()) + (c->currentText().isEmpty() ? QString() : QStringLiteral(" (\"%1\")").arg(Short(c->currentText())));
    if (qobject_cast<const QAbstractSpinBox*>(w))
        return named(QStringLiteral("box"), QString());
    if (qobject_cast<const QAbstractItemView*>(w))
        return named(QStringLiteral("grid"), QString());
    return named(QStringLiteral("panel"), QString());
}

QStringList LayoutProblems(QWidget* window)
{
    QStringList out;
    // A null or hidden window yields this single line, and none of the checks run.
    if (!window || !window->isVisible())
        return {QStringLiteral("the window is not shown")};

    QList<QWidget*> shown;
    // Child windows, hidden widgets and the insides of opaque controls are left out. The first
    // seven checks start from this list, while the form check walks the window's form layouts
    // directly.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->isWindow() || !w->isVisible() || InsideOpaque(w, window))
            continue;
        shown << w;
    }

    // 1. A panel of width or height 0 holding visible things.
    QSet<const QWidget*> hiddenBy;
    for (QWidget* w : shown) {
        // Candidates are Other widgets with zero width or zero height; controls, views and
        // captions are skipped here.
        if (w->width() > 0 && w->height() > 0 || KindOf(w) != Kind::Other)
            continue;
        bool parentReported = false;
        // A panel inside one already reported is skipped, so only the outermost collapsed panel is
        // named.
        for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
            parentReported |= hiddenBy.contains(p);
        if (parentReported)
            continue;
        QStringList inner;
        for (QWidget* d : w->findChildren<QWidget*>())
            if (d->isVisible() && KindOf(d) != Kind::Other && !InsideOpaque(d, window))
                inner << LayoutName(d);
        if (!inner.isEmpty()) {
            hiddenBy.insert(w);
            // At most the first four inner items are named, while the count covers all of them.
            out << QStringLiteral("%1 at %2 hides %3 items: %4")
                       .arg(LayoutName(w), Pos(RectIn(w, window)))
                       .arg(inner.size())
                       .arg(inner.mid(0, 4).join(QStringLiteral(", ")));
        }
    }
    // This tells whether a widget sits inside a reported zero-sized panel; such widgets drop out
    // of the later checks.
    auto hidden = [&](const QWidget* w) {
        for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
            if (hiddenBy.contains(p))
                return true;
        return false;
    };

    QList<QWidget*> overlays;
    for (QWidget* w : shown)
        if (IsOverlay(w))
            overlays << w;
    // Covered by a shown overlay it is not part of: under it, out of sight.
    auto covered = [&](const QWidget* w, bool wholly) {
        const QRect r = VisiblePart(w, window);
        for (const QWidget* o : overlays) {
            if (o == w || o->isAncestorOf(w))
                continue;
            const QRect or_ = VisiblePart(o, window);
            // With wholly set, the overlay must contain the widget's visible part; otherwise any
            // intersection counts, which the colour check uses.
            if (wholly ? or_.contains(r) : or_.intersects(r))
                return true;
        }
        return false;
    };

    // Items are the captions, controls and views that are neither inside a collapsed panel nor
    // wholly under an overlay.
    QList<QWidget*> items;
    for (QWidget* w : shown)
        if (KindOf(w) != Kind::Other && !hidden(w) && !covered(w, true))
            items << w;

    // 2. Overlaps: a control with any other item (captions and grids among themselves
    // are not compared).
    for (int i = 0; i < items.size(); ++i)
        for (int j = i + 1; j < items.size(); ++j) {
            QWidget* a = items[i];
            QWidget* b = items[j];
            if (KindOf(a) != Kind::Control && KindOf(b) != Kind::Control)
                continue;
            // A widget and its own descendant share space through nesting, so the pair is not
            // compared.
            if (a->isAncestorOf(b) || b->isAncestorOf(a))
                continue;
            if (OverlayOf(a, window) != OverlayOf(b, window))
                continue; // one lies over the other on purpose
            const QRect ra = VisiblePart(a, window), rb = VisiblePart(b, window);
            if (Overlap(ra, rb)) {
                const QRect o = ra & rb;
                out << QStringLiteral("%1 overlaps %2 (%3x%4 px at +%5+%6)")
                           .arg(LayoutName(a), LayoutName(b))
                           .arg(o.width())
                           .arg(o.height())
                           .arg(o.x())
                           .arg(o.y());
            }
        }

    // 3. A caption ("…:") that its own box follows only after a button.
    auto isBox = [](const QWidget* w) {
        return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w)
               || qobject_cast<const QAbstractSpinBox*>(w);
    };
    auto isButton = [](const QWidget* w) { return qobject_cast<const QPushButton*>(w) || IsPictureHost(w); };
    for (QWidget* w : items) {
        auto* l = qobject_cast<QLabel*>(w);
        const QString text = l ? l->text().trimmed() : QString();
        // Both the ASCII colon and the full-width colon mark a caption.
        if (!text.endsWith(QLatin1Char(':')) && !text.endsWith(QChar(0xFF1A)))
            continue;
        const QRect lr = RectIn(l, window);
        QList<QWidget*> row;
        for (QWidget* o : items) {
            const QRect r = RectIn(o, window);
            // The caption's row holds every non-view item that starts at or right of the caption's
            // right edge, within kSlack, and whose vertical centre lies within half the taller of
            // the two heights.
            if (o != l && KindOf(o) != Kind::View && r.left() >= lr.right() - kSlack
                && std::abs(r.center().y() - lr.center().y()) <= std::max(lr.height(), r.height()) / 2)
                row << o;
        }
        std::sort(row.begin(), row.end(), [&](QWidget* a, QWidget* b) { return RectIn(a, window).x() < RectIn(b, window).x(); });
        // This is reported when the nearest item is a button starting under 40 px from the caption
        // and the next is a box, as with a caption ending at x=100, a button at 120 and a field at
        // 200.
        if (row.size() >= 2 && isButton(row[0]) && RectIn(row[0], window).left() - lr.right() < 40 && isBox(row[1]))
            out << QStringLiteral("%1 sits between %2 and its box").arg(LayoutName(row[0]), LayoutName(l));
    }

    // 4. Reaching outside the parent (cut off there) or the window: controls, captions,
    // grids and the panels that hold them.
    QList<QWidget*> placed = items;
    // Panels that are not collapsed and hold at least one visible non-Other descendant join the
    // items; the break adds each panel once.
    for (QWidget* w : shown)
        if (KindOf(w) == Kind::Other && !hidden(w) && !hiddenBy.contains(w) && w->width() > 0 && w->height() > 0)
            for (QWidget* d : w->findChildren<QWidget*>())
                if (d->isVisible() && KindOf(d) != Kind::Other) {
                    placed << w;
                    break;
                }
    for (QWidget* w : placed) {
        if (InsideScrolled(w, window))
            continue;
        const QRect r = RectIn(w, window);
        const QWidget* p = w->parentWidget();
        const QRect pr = p == window ? window->rect() : RectIn(p, window);
        // over is the largest distance any edge pokes past the parent's edge. A child whose left
        // edge lies 5 px left of its parent's gives 5, which exceeds kSlack and is reported.
        const int over = std::max({pr.left() - r.left(), pr.top() - r.top(), r.right() - pr.right(), r.bottom() - pr.bottom()});
        if (over > kSlack)
            out << QStringLiteral("%1 at %2 reaches outside %3 (%4 px)")
                       .arg(LayoutName(w), Pos(r), p == window ? QStringLiteral("the window") : LayoutName(p))
                       .arg(over);
    }

    // 5. Texts cut at the font in use, grids included.
    for (QWidget* w : items) {
        // CutText returns nothing for an item view, so its cells are measured instead.
        QString cut = CutText(w);
        if (cut.isEmpty())
            if (auto* v = qobject_cast<QAbstractItemView*>(w))
                cut = CutCells(v);
        if (!cut.isEmpty())
            out << cut;
    }

    // 6. A picture button stands over its control and shows its caption.
    for (QWidget* w : items) {
        auto* b = qobject_cast<QAbstractButton*>(w);
        const QWidget* host = b ? PictureIn(b) : nullptr;
        if (!host)
            continue;
        // The host must be shown and must sit exactly over the button's whole rect, in the
        // button's own coordinates.
        if (!host->isVisible() || host->geometry() != b->rect())
            out << QStringLiteral("%1: the picture (%2) does not cover its control (%3)")
                       .arg(LayoutName(b), Pos(RectIn(host, window)), Pos(RectIn(b, window)));
        const QLabel* cap = PictureCaption(host);
        // The host's caption must repeat the button's own text.
        if (cap && cap->text() != b->text())
            out << QStringLiteral("%1: the picture shows \"%2\"").arg(LayoutName(b), cap->text());
    }

    // 7. Captions in their background's colour.
    for (QWidget* w : items)
        if (auto* l = qobject_cast<QLabel*>(w); l && !covered(l, false) && FlatColour(window, l))
            out << QStringLiteral("%1 is one flat colour: its text cannot be seen").arg(LayoutName(l));

    // 8. A form's caption whose text runs up to its field, and rows whose fields touch.
    for (QFormLayout* form : window->findChildren<QFormLayout*>()) {
        // This holds the last shown field of the form, for the spacing check between consecutive
        // rows.
        QRect above;
        for (int row = 0; row < form->rowCount(); ++row) {
            QLayoutItem* labelItem = form->itemAt(row, QFormLayout::LabelRole);
            QLayoutItem* fieldItem = form->itemAt(row, QFormLayout::FieldRole);
            const QRect field = fieldItem ? ShownRect(fieldItem, window) : QRect();
            auto* l = labelItem ? qobject_cast<QLabel*>(labelItem->widget()) : nullptr;
            if (l && l->isVisible() && !hidden(l) && field.isValid() && !l->text().trimmed().isEmpty()) {
                const QRect lr = RectIn(l, window);
                const int text = int(std::ceil(QFontMetricsF(l->font()).horizontalAdvance(l->text())));
                // A right-aligned caption's text ends at the label's right edge; otherwise it ends
                // its text width in from the left. A label at x=10 with 60 px of text ends at 69,
                // so a field at 72 leaves 2 px, which is under kFormGap.
                const int end = l->alignment() & Qt::AlignRight ? lr.right() : lr.left() + text - 1;
                if (field.left() - end - 1 < kFormGap)
                    out << QStringLiteral("%1 runs up to its field (%2 px between)")
                               .arg(LayoutName(l))
                               .arg(field.left() - end - 1);
            }
            // A one-line text as a row's field reads on the line of its caption.
            auto* value = fieldItem ? qobject_cast<QLabel*>(fieldItem->widget()) : nullptr;
            if (l && value && l->isVisible() && value->isVisible() && !hidden(value) && !value->wordWrap()
                && !l->text().trimmed().isEmpty() && !value->text().trimmed().isEmpty() && value->pixmap().isNull()) {
                // shift is the value's line middle minus the caption's; beyond 4 px either way,
                // the two read on different lines.
                const int shift = TextMiddle(value, window) - TextMiddle(l, window);
                if (std::abs(shift) > kFormGap)
                    out << QStringLiteral("%1 stands %2 px %3 its caption %4")
                               .arg(LayoutName(value))
                               .arg(std::abs(shift))
                               .arg(shift > 0 ? QStringLiteral("below") : QStringLiteral("above"))
                               .arg(LayoutName(l));
            }
            if (field.isValid()) {
                // Consecutive fields need at least kFormGap/2, that is 2 px, between them: a field
                // ending at y=49 followed by one at 51 leaves 1 px and is reported.
                if (above.isValid() && field.top() - above.bottom() - 1 < kFormGap / 2)
                    out << QStringLiteral("the field at %1 touches the one above it in its form").arg(Pos(field));
                above = field;
            }
        }
    }
    return out;
}

void SaveShot(QWidget* window, const QString& name)
{
    // A shot is saved only when the screenshot folder variable is set. Each run of characters
    // other than word characters and hyphens becomes one underscore, so "Sell order: new" is saved
    // as Sell_order_new.png.
    const QString dir = qEnvironmentVariable("VENDREL_SCREENSHOT_DIR");
    if (dir.isEmpty() || !window)
        return;
    QString file = name;
    static const QRegularExpression odd(QStringLiteral("[^\\w\\-]+"), QRegularExpression::UseUnicodePropertiesOption);
    file.replace(odd, QStringLiteral("_"));
    window->grab().save(dir + QLatin1Char('/') + file + QStringLiteral(".png"));
}

// Seven days of busy-shop data, starting six days ago and ending today, with six sell orders a day
// among twelve clients.
void FillLayoutWeek()
{
    BusyShopOptions opt;
    opt.first = QDate::currentDate().addDays(-6);
    opt.days = 7;
    opt.sellOrdersPerDay = 6;
    opt.clients = 12;
    FillBusyShop(opt);
}
