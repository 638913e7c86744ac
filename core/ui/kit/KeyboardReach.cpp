/*
 * Works out a window's Tab order from where controls sit on the screen rather than from their
 * creation order. TabStops gathers the visible, enabled widgets that take Tab focus, leaving out
 * those inside item views or hidden under a shown overlay panel. OrderIn then sorts them row by
 * row, treating group boxes and frames marked with a property as single units whose own controls
 * are ordered recursively. NextTabStop and FirstField rebuild that list on every call, so nothing
 * is cached. The rest installs event filters owned by the watched widget, plus a FocusFrame child
 * that shows over a widget while its taker holds the keyboard.
 */
#include "core/ui/kit/KeyboardReach.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHash>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTextEdit>

#include <algorithm>

namespace KeyboardReach {

void WalkAsOneBlock(QWidget* frame)
{
    // IsBlock reads this property; any frame that is neither marked nor a group box has its
    // controls flattened into the surrounding rows.
    if (frame)
        frame->setProperty("vendrelTabBlock", true);
}

bool IsBlock(const QWidget* w)
{
    return w && (qobject_cast<const QGroupBox*>(w) || w->property("vendrelTabBlock").toBool());
}

namespace {

// Window coordinates let controls with different parents be compared on one grid.
QRect RectIn(const QWidget* w, const QWidget* window) { return QRect(w->mapTo(window, QPoint(0, 0)), w->size()); }

bool InsideItemView(const QWidget* w, const QWidget* window)
{
    // Widgets living inside an item view, such as cell editors, are never stops, although the view
    // itself may be.
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(p))
            return true;
    return false;
}

bool InsideOf(const QWidget* w, const QWidget* panel) { return w == panel || panel->isAncestorOf(w); }

// The overlay panels shown over the window (pick lists): what they cover is out of reach.
QList<QWidget*> ShownOverlays(QWidget* window)
{
    QList<QWidget*> shown;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->property("vendrelOverlay").toBool() && w->isVisible() && w->window() == window)
            shown << w;
    return shown;
}

bool IsStop(const QWidget* w, const QWidget* window)
{
    // The mask test accepts StrongFocus and WheelFocus, which include TabFocus. A widget with a
    // focus proxy is left out, so only the proxy, which really takes the keyboard, counts.
    return w != window && w->window() == window && w->isVisible() && w->isEnabled()
           && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy() && !InsideItemView(w, window);
}

// Row by row: sorted by top; a control joins the row whose first control starts less than
// half the lower of the two heights above it; each row left to right.
void SortByScreen(QList<QWidget*>& controls, QWidget* window)
{
    struct Place {
        QWidget* w;
        QRect r;
    };
    QList<Place> places;
    for (QWidget* w : controls)
        places.push_back({w, RectIn(w, window)});
    // Pre-sorted by top and then left, so each row's first control is the highest one not yet
    // placed.
    std::stable_sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
        return a.r.top() != b.r.top() ? a.r.top() < b.r.top() : a.r.left() < b.r.left();
    });
    QList<QWidget*> sorted;
    int i = 0;
    while (i < places.size()) {
        const QRect anchor = places[i].r;
        int j = i + 1;
        // A control joins a row when it is close enough to the row's first control, not to the
        // previous one, so rows cannot drift downward. Example: with the anchor at top 10, height
        // 24, a control at top 20, height 30 gives a limit of max(2, 12) = 12; its gap of 10 joins
        // the row, while a control at top 23 would start a new one.
        while (j < places.size()
               && places[j].r.top() - anchor.top() <= std::max(2, std::min(anchor.height(), places[j].r.height()) / 2))
            ++j;
        // Only the row itself is re-sorted by left; the sort is stable, so equal lefts keep their
        // top order.
        std::stable_sort(places.begin() + i, places.begin() + j,
                         [](const Place& a, const Place& b) { return a.r.left() < b.r.left(); });
        for (int k = i; k < j; ++k)
            sorted << places[k].w;
        i = j;
    }
    controls = sorted;
}

// The stop a focused widget belongs to: itself, or the stop it is a piece of (the line
// edit inside a date box).
QWidget* StopOf(QWidget* focus, const QList<QWidget*>& stops)
{
    // The walk stops at the top-level widget, so focus held in another window maps to no stop.
    for (QWidget* w = focus; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (stops.contains(w))
            return w;
    return nullptr;
}

// The block right under `container` that holds `w` (the outermost one below it), or null
// when `w` lies in no block inside `container`.
QWidget* GroupUnder(QWidget* w, const QWidget* container)
{
    QWidget* group = nullptr;
    // The loop climbs upward and overwrites, so the last block seen, the outermost below the
    // container, wins.
    for (QWidget* p = w->parentWidget(); p && p != container; p = p->parentWidget())
        if (IsBlock(p))
            group = p;
    return group;
}

// `stops` (all inside `container`) in screen order, each block (group box, marked frame)
// taken as one: the blocks and the loose controls row by row, each block's controls
// together in its place, row by row inside it.
QList<QWidget*> OrderIn(QWidget* container, const QList<QWidget*>& stops, QWidget* window)
{
    QList<QWidget*> units;
    QHash<QWidget*, QList<QWidget*>> inGroup;
    // A group box that is itself a stop becomes its own unit here, because GroupUnder starts from
    // the parent; its stop children are then filed under it.
    for (QWidget* w : stops) {
        QWidget* group = GroupUnder(w, container);
        QWidget* unit = group ? group : w;
        if (!units.contains(unit))
            units << unit;
        if (group && group != w)
            inGroup[group] << w;
    }
    // Each block is placed by its own rectangle, that is, by where the block starts, not by where
    // its controls start.
    SortByScreen(units, window);
    QList<QWidget*> ordered;
    for (QWidget* unit : units) {
        if (stops.contains(unit))
            ordered << unit; // a group box that takes the keyboard itself comes first
        if (inGroup.contains(unit))
            ordered << OrderIn(unit, inGroup.value(unit), window);
    }
    return ordered;
}

} // namespace

QList<QWidget*> TabStops(QWidget* window)
{
    QList<QWidget*> stops;
    if (!window)
        return stops;
    const QList<QWidget*> overlays = ShownOverlays(window);
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!IsStop(w, window))
            continue;
        bool covered = false;
        for (QWidget* o : overlays)
            covered |= !InsideOf(w, o) && RectIn(w, window).intersects(RectIn(o, window));
        if (!covered)
            stops << w;
    }
    return OrderIn(window, stops, window);
}

QWidget* NextTabStop(QWidget* window, QWidget* from, bool next)
{
    QList<QWidget*> stops = TabStops(window);
    if (stops.isEmpty())
        return nullptr;
    const int step = next ? 1 : -1;
    if (QWidget* at = from ? StopOf(from, stops) : nullptr) {
        const int n = int(stops.size());
        // Example with 5 stops: moving next from index 4 gives (4+1+5)%5 = 0, and moving back from
        // index 0 gives (0-1+5)%5 = 4.
        return stops[(int(stops.indexOf(at)) + step + n) % n];
    }
    // A null from, a widget of another window, or the window itself starts at the first or last
    // stop.
    if (!from || from->window() != window || from == window)
        return next ? stops.first() : stops.last();
    // A control the mouse alone reaches: its neighbours on the screen.
    stops << from;
    // The non-stop is sorted in among the stops so that its screen neighbours lie on either side
    // of its index.
    stops = OrderIn(window, stops, window);
    const int n = int(stops.size());
    return stops[(int(stops.indexOf(from)) + step + n) % n];
}

bool IsField(const QWidget* w)
{
    if (!w)
        return false;
    // Check boxes and radio buttons are QAbstractButton too, so this test must come before the
    // button exclusion below.
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w))
        return true;
    return !qobject_cast<const QAbstractButton*>(w) && !qobject_cast<const QLabel*>(w)
           && !qobject_cast<const QTabBar*>(w) && !qobject_cast<const QMenuBar*>(w);
}

namespace {
const char* const kNotOpenedIn = "vendrelNotOpenedIn";
}

void NotOpenedIn(QWidget* control)
{
    if (control)
        control->setProperty(kNotOpenedIn, true);
}

QWidget* FirstField(QWidget* window)
{
    const QList<QWidget*> stops = TabStops(window);
    for (QWidget* w : stops) {
        const auto* edit = qobject_cast<const QLineEdit*>(w);
        // The first pass skips read-only line edits and controls marked NotOpenedIn; the second
        // pass takes them rather than return nothing.
        if (IsField(w) && !(edit && edit->isReadOnly()) && !w->property(kNotOpenedIn).toBool())
            return w;
    }
    for (QWidget* w : stops)
        if (IsField(w))
            return w;
    // value(0) yields null on an empty list.
    return stops.value(0);
}

void GiveKeyboard(QWidget* control)
{
    if (!control)
        return;
    // As after a key: combos, check boxes and buttons draw their focus frame too.
    control->window()->setAttribute(Qt::WA_KeyboardFocusChange);
    control->setFocus(Qt::ShortcutFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->selectAll();
}

void LetTabLeave(QWidget* window)
{
    if (!window)
        return;
    // These item views no longer walk their cells on Tab, and the two memo kinds move focus on Tab
    // instead of inserting a tab character.
    for (QAbstractItemView* v : window->findChildren<QAbstractItemView*>())
        v->setTabKeyNavigation(false);
    for (QPlainTextEdit* m : window->findChildren<QPlainTextEdit*>())
        m->setTabChangesFocus(true);
    for (QTextEdit* m : window->findChildren<QTextEdit*>())
        m->setTabChangesFocus(true);
}

namespace {

class TypeForwarder : public QObject {
public:
    TypeForwarder(QAbstractItemView* grid, QLineEdit* field) : QObject(grid), m_field(field) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // While the field is gone (the QPointer is null), hidden, disabled or read-only, the grid
        // keeps its keys.
        if (!m_field || !m_field->isVisible() || !m_field->isEnabled() || m_field->isReadOnly())
            return false;
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const QString text = key->text();
            if (text.isEmpty() || !text.at(0).isPrint()
                || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
                return false;
            // The keypad's + - * / are the window's commands (the till's quantity and pay).
            if ((key->modifiers() & Qt::KeypadModifier)
                && QStringLiteral("+-*/").contains(text.at(0)))
                return false;
            // Focus moves first so that the replayed key lands in the field as if typed there; the
            // original event is then consumed.
            m_field->setFocus(Qt::OtherFocusReason);
            QKeyEvent again(QEvent::KeyPress, key->key(), key->modifiers(), text, key->isAutoRepeat(),
                            ushort(key->count()));
            QApplication::sendEvent(m_field, &again);
            return true;
        }
        if (event->type() == QEvent::InputMethod) {
            auto* im = static_cast<QInputMethodEvent*>(event);
            if (im->commitString().isEmpty())
                return false;
            m_field->setFocus(Qt::OtherFocusReason);
            // Only the committed text is forwarded; any preedit in progress stays behind.
            QInputMethodEvent again(QString(), {});
            again.setCommitString(im->commitString());
            QApplication::sendEvent(m_field, &again);
            return true;
        }
        return false;
    }

private:
    QPointer<QLineEdit> m_field;
};

class KeyAction : public QObject {
public:
    KeyAction(QWidget* w, std::function<void()> action) : QObject(w), m_action(std::move(action)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Accepting ShortcutOverride makes Qt deliver the key to the widget as a KeyPress instead
        // of firing a window shortcut bound to the same key.
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!RunsControl(*key))
            return false;
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept(); // the control's own key, not a window's shortcut
            return true;
        }
        // Auto-repeats are taken without running, so holding Space runs the action only once.
        if (key->isAutoRepeat())
            return true;
        auto* w = static_cast<QWidget*>(watched);
        if (w->isEnabled() && m_action)
            m_action();
        return true;
    }

private:
    std::function<void()> m_action;
};

} // namespace

bool RunsControl(const QKeyEvent& key)
{
    // Shift+Space fails because Shift remains after masking; keypad Enter passes because
    // KeypadModifier is masked out.
    return (key.key() == Qt::Key_Space || key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter)
           && (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

void TypeIntoField(QAbstractItemView* grid, QLineEdit* field)
{
    if (grid && field)
        grid->installEventFilter(new TypeForwarder(grid, field));
}

void RunOnKey(QWidget* w, std::function<void()> action)
{
    if (w)
        w->installEventFilter(new KeyAction(w, std::move(action)));
}

FocusFrame::FocusFrame(QWidget* taker, QWidget* drawOn) : QWidget(drawOn), m_taker(taker)
{
    setObjectName(QStringLiteral("FocusFrame"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    if (taker) {
        taker->installEventFilter(this);
        // FocusFrameOf finds the frame again through this property.
        taker->setProperty("vendrelFocusFrame", QVariant::fromValue<QObject*>(this));
    }
    DrawOn(drawOn);
}

void FocusFrame::DrawOn(QWidget* drawOn)
{
    // The old parent stops feeding events to the frame before the frame moves, so only the new
    // host drives Follow.
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    setParent(drawOn);
    if (drawOn)
        drawOn->installEventFilter(this);
    Follow();
}

void FocusFrame::Follow()
{
    QWidget* on = parentWidget();
    // The frame shows only while it has a host and the taker, still alive, has the keyboard.
    const bool shown = on && m_taker && m_taker->hasFocus();
    if (on)
        setGeometry(on->rect());
    if (shown) {
        // Raised so that siblings created before it do not cover it.
        raise();
        show();
    } else {
        hide();
    }
}

bool FocusFrame::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        if (watched == m_taker || watched == parentWidget())
            Follow();
        break;
    case QEvent::ChildAdded:
        // A piece added over the frame later (a picture raised) does not hide it.
        if (watched == parentWidget() && isVisible())
            raise();
        break;
    default:
        break;
    }
    return false;
}

void FocusFrame::paintEvent(QPaintEvent*)
{
    // A dark line and a light dotted one on it: seen on light and on dark pictures.
    QPainter p(this);
    // The outline is inset by a pixel and the dotted line by one more, keeping both inside the
    // frame's edges.
    const QRect r = rect().adjusted(1, 1, -2, -2);
    p.setPen(QPen(QColor(0, 0, 0), 1));
    p.drawRect(r);
    QPen dots(QColor(255, 255, 255), 1, Qt::DotLine);
    p.setPen(dots);
    p.drawRect(r.adjusted(1, 1, -1, -1));
}

FocusFrame* FocusFrameOf(const QWidget* taker)
{
    // Null when no frame was recorded or the property holds some other object.
    return taker ? dynamic_cast<FocusFrame*>(taker->property("vendrelFocusFrame").value<QObject*>()) : nullptr;
}

} // namespace KeyboardReach
