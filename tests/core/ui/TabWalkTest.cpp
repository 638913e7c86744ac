// Every window of the program walked with Tab and Shift+Tab as a keyboard user walks it:
// the window opens with the keyboard in one of its controls; Tab reaches every control the
// keyboard can use, each once, row by row over the screen (top to bottom, each row left to
// right; a group box, the product tree or a query frame as one block), and comes round to
// where it started; no grid, memo or box keeps it; Shift+Tab goes the same way back.
#include "core/ui/kit/FormRegistry.h"
#include "support/LayoutCheck.h"
#include "support/ProgramTest.h"

#include <QAbstractItemView>
#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QSet>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <utility>

// The test parameter as text (defined with the layout test).
void PrintTo(const QString& s, std::ostream* os);

namespace {

// Registered but never shown on their own: the main window shows its own module container.
const QStringList kEmbedded = {QStringLiteral("TFrmContainer")};

class TabWalkTest : public StartedProgramTest, public testing::WithParamInterface<QString> {
protected:
    void SetUp() override
    {
        StartedProgramTest::SetUp();
        FillLayoutWeek();
        ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin")));
    }
};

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

// The controls of `window` the keyboard can use: shown, enabled, taking Tab focus, no
// piece of a grid, not under a pick list shown over the window.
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

TEST_P(TabWalkTest, TabReachesEveryControlRowByRowAndComesRound)
{
    QWidget* w = FormRegistry::Find(GetParam());
    if (!w)
        GTEST_SKIP() << "not built";
    if (kEmbedded.contains(GetParam()))
        GTEST_SKIP() << "shown inside another window";
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([w] { return QApplication::activeWindow() == w; }));
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    const QList<QWidget*> usable = UsableControls(w);
    if (usable.isEmpty())
        GTEST_SKIP() << "nothing for the keyboard";
    QWidget* start = ControlOfFocus(usable);
    ASSERT_TRUE(start && start->window() == w) << "the window opens without the keyboard in any control";
    if (!usable.contains(start)) {
        // Opened in a control the mouse alone reaches: the walk starts at the next one.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        start = ControlOfFocus(usable);
        ASSERT_TRUE(usable.contains(start)) << Name(start).toStdString();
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
    w->hide();
    QApplication::processEvents();
}

std::vector<QString> Windows()
{
    std::vector<QString> names;
    for (const QString& n : FormRegistry::CreationOrder())
        names.push_back(n);
    return names;
}

INSTANTIATE_TEST_SUITE_P(EveryWindow, TabWalkTest, testing::ValuesIn(Windows()),
                         [](const testing::TestParamInfo<QString>& info) { return info.param.toStdString(); });

} // namespace
