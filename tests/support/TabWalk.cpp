#include "support/TabWalk.h"

#include "support/LayoutCheck.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QSet>
#include <QTabBar>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace {

QRect RectIn(const QWidget* w, const QWidget* window) { return QRect(w->mapTo(window, QPoint(0, 0)), w->size()); }

bool Inside(const QWidget* w, const QWidget* window, bool (*test)(const QWidget*))
{
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (test(p))
            return true;
    return false;
}

bool IsItemView(const QWidget* w) { return qobject_cast<const QAbstractItemView*>(w) != nullptr; }
bool IsShownOverlay(const QWidget* w) { return w->property("vendrelOverlay").toBool() && w->isVisible(); }

} // namespace

QList<QWidget*> UsableControls(QWidget* window)
{
    QList<QWidget*> overlays;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->window() == window && IsShownOverlay(w))
            overlays << w;
    QList<QWidget*> usable;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window || !w->isVisible() || !w->isEnabled() || w->focusProxy()
            || (w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus || Inside(w, window, IsItemView))
            continue;
        bool covered = false;
        for (QWidget* o : overlays)
            covered |= !(o == w || o->isAncestorOf(w)) && RectIn(w, window).intersects(RectIn(o, window));
        if (!covered)
            usable << w;
    }
    return usable;
}

namespace {

// Radio buttons of one exclusive group are one stop: Tab enters the group at one of them
// and the arrow keys choose within it.
const QObject* GroupOf(const QWidget* w)
{
    const auto* b = qobject_cast<const QAbstractButton*>(w);
    if (!b || !b->isCheckable())
        return w;
    if (b->group() && b->group()->exclusive())
        return b->group();
    return b->autoExclusive() ? static_cast<const QObject*>(b->parentWidget()) : w;
}

// The usable control the keyboard is in (the focused widget or the control it is part of).
QWidget* ControlOfFocus(const QList<QWidget*>& usable)
{
    for (QWidget* w = QApplication::focusWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (usable.contains(w))
            return w;
    return QApplication::focusWidget();
}

QString Name(const QWidget* w) { return w ? LayoutName(w) : QStringLiteral("(nothing)"); }

// The blocks `w` lies in (group boxes, the frames walked as one: the product tree, a query
// frame), outermost first, then `w` itself.
QList<QWidget*> BlocksOf(QWidget* w, const QWidget* window)
{
    QList<QWidget*> blocks{w};
    for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<QGroupBox*>(p) || p->property("vendrelTabBlock").toBool())
            blocks.prepend(p);
    return blocks;
}

// Presses Tab (or Shift+Tab) until the keyboard is back in `start`; the controls met in
// order, `start` first. A control that keeps the keyboard for more presses than a date
// box has parts fails the walk (a trap).
QList<QWidget*> WalkRound(QWidget* start, const QList<QWidget*>& usable, bool back)
{
    QList<QWidget*> met{start};
    int stay = 0;
    for (int i = 0; i < 3 * usable.size() + 10; ++i) {
        QTest::keyClick(QApplication::focusWidget(), back ? Qt::Key_Backtab : Qt::Key_Tab,
                        back ? Qt::ShiftModifier : Qt::NoModifier);
        QWidget* now = ControlOfFocus(usable);
        if (now == met.last()) {
            if (++stay > 4) {
                ADD_FAILURE() << "Tab stays in " << Name(now).toStdString();
                return met;
            }
            continue;
        }
        stay = 0;
        if (now == start)
            return met;
        if (!now || now->window() != start->window()) {
            ADD_FAILURE() << "Tab left the window for " << Name(now).toStdString();
            return met;
        }
        if (met.contains(now)) {
            ADD_FAILURE() << "Tab goes round " << Name(now).toStdString() << " without coming back to "
                          << Name(start).toStdString();
            return met;
        }
        met << now;
    }
    ADD_FAILURE() << "Tab never came back to " << Name(start).toStdString();
    return met;
}

} // namespace

void ExpectTabWalk(QWidget* w, const char* where)
{
    SCOPED_TRACE(where);
    ExpectEveryButtonReached(w);
    const QList<QWidget*> usable = UsableControls(w);
    if (usable.isEmpty())
        return;
    QWidget* start = ControlOfFocus(usable);
    ASSERT_TRUE(start && start->window() == w) << where << "the window opens without the keyboard in any control";
    if (!usable.contains(start)) {
        // Opened in a control the mouse alone reaches: the walk starts at the next one.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        start = ControlOfFocus(usable);
        ASSERT_TRUE(usable.contains(start)) << where << Name(start).toStdString();
    }

    if (usable.size() == 1) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(ControlOfFocus(usable), start) << "the one control keeps the keyboard";
        return;
    }
    const QList<QWidget*> forward = WalkRound(start, usable, false);
    QSet<const QObject*> reached;
    for (QWidget* f : forward)
        reached.insert(GroupOf(f));
    QStringList missed;
    for (QWidget* u : usable)
        if (!reached.contains(GroupOf(u)))
            missed << Name(u);
    EXPECT_TRUE(missed.isEmpty()) << "never reached by Tab: " << missed.join(QStringLiteral(", ")).toStdString();

    // Row by row: the next control never starts higher up (more than half a control's
    // height), and one further left starts lower down (a new row). A group box is one block
    // in its place: between two blocks the blocks are compared.
    // Tab comes round once, from the last control on the screen to the first (the one
    // top left, as blocks go); that step is no step up.
    const auto topLeft = [w](QWidget* x) {
        const QRect r = RectIn(BlocksOf(x, w).first(), w);
        return std::make_pair(r.top(), r.left());
    };
    std::pair<int, int> first = topLeft(forward.first());
    for (QWidget* f : forward)
        first = std::min(first, topLeft(f));
    for (int i = 1; i < forward.size(); ++i) {
        if (topLeft(forward[i]) == first && topLeft(forward[i - 1]) != first)
            continue;
        const QList<QWidget*> pa = BlocksOf(forward[i - 1], w), pb = BlocksOf(forward[i], w);
        int k = 0;
        while (k < pa.size() && k < pb.size() && pa[k] == pb[k])
            ++k;
        if (k == pa.size() || k == pb.size())
            continue; // a group box that takes the keyboard, then its own controls
        const QRect a = RectIn(pa[k], w), b = RectIn(pb[k], w);
        const int tolerance = std::max(2, std::min(a.height(), b.height()) / 2);
        const QString step = Name(forward[i - 1]) + QStringLiteral(" -> ") + Name(forward[i]);
        EXPECT_GE(b.top(), a.top() - tolerance) << "Tab goes up: " << step.toStdString();
        if (b.left() <= a.left())
            EXPECT_GT(b.top(), a.top()) << "Tab goes left on the same row: " << step.toStdString();
    }

    const QList<QWidget*> backward = WalkRound(start, usable, true);
    QList<QWidget*> expected{start};
    for (int i = int(forward.size()) - 1; i > 0; --i)
        expected << forward[i];
    QStringList seen, wanted;
    for (QWidget* x : backward)
        seen << Name(x);
    for (QWidget* x : expected)
        wanted << Name(x);
    EXPECT_EQ(seen, wanted) << "Shift+Tab goes back the way Tab came";
}

void ExpectGridsLetTabGo(QWidget* window)
{
    const QList<QWidget*> usable = UsableControls(window);
    for (QAbstractItemView* grid : window->findChildren<QAbstractItemView*>()) {
        QAbstractItemModel* model = grid->model();
        if (!usable.contains(grid) || usable.size() < 2 || !model || model->rowCount(grid->rootIndex()) == 0
            || model->columnCount(grid->rootIndex()) == 0)
            continue;
        const QModelIndex middle = model->index(model->rowCount(grid->rootIndex()) / 2,
                                                model->columnCount(grid->rootIndex()) / 2, grid->rootIndex());
        for (bool back : {false, true}) {
            grid->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            grid->setCurrentIndex(middle);
            QTest::keyClick(grid, back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
            QWidget* now = window->focusWidget();
            EXPECT_TRUE(now && now != grid && !grid->isAncestorOf(now))
                << LayoutName(grid).toStdString() << (back ? " keeps Shift+Tab" : " keeps Tab") << " in its cells";
        }
    }
}

void ExpectEveryButtonReached(QWidget* window)
{
    const QList<QWidget*> usable = UsableControls(window);
    QSet<const QObject*> groupsReached;
    for (QWidget* u : usable)
        groupsReached.insert(GroupOf(u));
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (b->window() != window || !b->isVisible() || !b->isEnabled() || Inside(b, window, IsItemView)
            || qobject_cast<QTabBar*>(b->parentWidget()))
            continue; // (a tab bar's scroll arrows: the arrow keys move along the tabs)
        // A Tab stop, a key of its own, or a radio button of a group Tab enters (the arrow
        // keys choose in it).
        if (usable.contains(b) || !b->shortcut().isEmpty() || groupsReached.contains(GroupOf(b)))
            continue;
        // A push button under its picture: the picture takes the keyboard for it.
        bool byPicture = false;
        for (QWidget* w : usable)
            byPicture |= w->property("vendrelControl").value<QObject*>() == b
                         || (w->parentWidget() && w->parentWidget()->property("vendrelControl").value<QObject*>() == b);
        EXPECT_TRUE(byPicture) << LayoutName(b).toStdString() << " is run by the mouse alone";
    }
}
