/*
 * Drives widgets by the routes a user's input takes. Clicks go to whichever widget lies at the
 * control's middle in its window, and item clicks land on a row's text after the row is scrolled
 * into view. Typed text arrives at the focused widget as an input-method commit. Pending events
 * are processed after each input so its effects are in place on return.
 */
#include "support/SeenInput.h"

#include "support/LayoutCheck.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

QWidget* WidgetSeenAt(const QWidget* control)
{
    if (!control || !control->isVisible())
        return nullptr;
    QWidget* window = control->window();
    const QPoint middle = control->mapTo(window, control->rect().center());
    QWidget* top = window->childAt(middle);
    // A point with no child widget under it belongs to the window itself.
    return top ? top : window;
}

bool ClickSeen(const QWidget* control)
{
    QWidget* top = WidgetSeenAt(control);
    if (!top) {
        ADD_FAILURE() << LayoutName(control).toStdString() << " is not shown";
        return false;
    }
    if (top != control && !control->isAncestorOf(top)) {
        ADD_FAILURE() << LayoutName(control).toStdString() << " lies under " << LayoutName(top).toStdString();
        return false;
    }
    // The control's middle is mapped through the window into the coordinates of the widget
    // actually hit, which may be a child such as a button's picture.
    const QPoint middle = top->mapFrom(control->window(), control->mapTo(control->window(), control->rect().center()));
    QTest::mouseClick(top, Qt::LeftButton, Qt::NoModifier, middle);
    QApplication::processEvents();
    return true;
}

namespace {
// The place of a row's text, right of a check box or picture, scrolled into view.
QPoint ItemTextAt(QAbstractItemView* view, const QModelIndex& index)
{
    view->scrollTo(index);
    const QRect r = view->visualRect(index);
    // At most 40 pixels in from the left, so a wide row is hit near its start, past a check box or
    // icon, and a narrow row at its middle.
    return QPoint(std::min(r.left() + 40, r.center().x()), r.center().y());
}
} // namespace

void ClickItem(QAbstractItemView* view, const QModelIndex& index)
{
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, ItemTextAt(view, index));
    QApplication::processEvents();
}

void DoubleClickItem(QAbstractItemView* view, const QModelIndex& index)
{
    const QPoint at = ItemTextAt(view, index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QApplication::processEvents();
}

void TypeIntoFocus(const QString& text)
{
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr) << "nothing has the keyboard";
    if (auto* e = qobject_cast<QLineEdit*>(focus))
        e->clear(); // as a user selects the old text and types over it
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(focus, &commit);
}
