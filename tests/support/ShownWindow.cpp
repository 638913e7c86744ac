/*
 * Test helpers that drive widgets as a user would: each first shows and activates the target's
 * window, checks that the target is really in front (found, visible, not covered, holding the
 * keyboard), and only then sends clicks or keys through QTest. Failures go to the running gtest
 * test and carry the object names of the widgets involved; the helpers that return bool give false
 * so a caller can stop. ShowWindow is the shared first step, and the seen-checks and clicks come
 * from SeenInput.
 */
#include "support/ShownWindow.h"

#include "support/SeenInput.h"

#include "core/ui/FrmContainer.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

void ShowWindow(QWidget* window)
{
    // A window already shown is left alone, so a caller can use this before every step without
    // showing or exposing it again.
    if (window->isVisible())
        return;
    window->show();
    window->activateWindow();
    // Waits until the window system has exposed the window; the object name in the message tells
    // which window never appeared.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window)) << window->objectName().toStdString();
    // Lets pending events run before a caller maps points or checks what is on top.
    QApplication::processEvents();
}

QLabel* ToolPicture(const QWidget* window, const QString& caption)
{
    // Only labels with a pixmap count, so a text label with the same tool tip is passed over; the
    // first match in findChildren order wins.
    for (QLabel* l : window->findChildren<QLabel*>())
        if (l->toolTip() == caption && !l->pixmap().isNull())
            return l;
    ADD_FAILURE() << "no picture " << caption.toStdString() << " on " << window->objectName().toStdString();
    return nullptr;
}

bool PressPicture(const QWidget* window, const QString& caption)
{
    QLabel* picture = ToolPicture(window, caption);
    return picture && ClickSeen(picture);
}

bool PressShown(QWidget* button)
{
    if (!button) {
        ADD_FAILURE() << "no button";
        return false;
    }
    ShowWindow(button->window());
    return ClickSeen(button);
}

void TypeSeen(QWidget* box, const QString& text)
{
    QWidget* window = box->window();
    ShowWindow(window);
    // Activated again even when ShowWindow returned early, since a window already shown may have
    // lost the active state and keys only reach the active window.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }))
        << window->objectName().toStdString() << " does not get the keyboard";
    ASSERT_TRUE(ClickSeen(box));
    // The click must leave the keyboard in the box itself, not in a child or another widget,
    // before typing starts.
    ASSERT_EQ(QApplication::focusWidget(), box) << box->objectName().toStdString() << " does not take the keyboard";
    TypeIntoFocus(text);
}

void ChooseSeen(QComboBox* box, const QString& text)
{
    QWidget* window = box->window();
    ShowWindow(window);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }))
        << window->objectName().toStdString() << " does not get the keyboard";
    // The row is looked up before the list opens; -1 means no such entry and the test stops here.
    const int row = box->findText(text);
    ASSERT_GE(row, 0) << box->objectName().toStdString() << " lists no " << text.toStdString();
    ASSERT_TRUE(ClickSeen(box));
    QAbstractItemView* list = box->view();
    ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }))
        << box->objectName().toStdString() << " drops no list down";
    // Down and up the list to the entry, Enter to take it.
    for (int guard = 0; list->currentIndex().row() != row && guard < box->count(); ++guard)
        QTest::keyClick(list, list->currentIndex().row() < row ? Qt::Key_Down : Qt::Key_Up);
    // The loop above gives up after count() presses even if the row is never reached, so the test
    // cannot hang; Return is pressed either way and the text check below catches a wrong entry.
    QTest::keyClick(list, Qt::Key_Return);
    // Waits for the list to close so the choice is taken before currentText is read.
    ASSERT_TRUE(QTest::qWaitFor([list] { return !list->isVisible(); }));
    EXPECT_EQ(box->currentText(), text);
}

void DoubleClickCurrent(QAbstractItemView* view)
{
    ShowWindow(view->window());
    const QModelIndex current = view->currentIndex();
    ASSERT_TRUE(current.isValid()) << "no current record to double-click";
    // Brings the record into the viewport so the double-click lands on it.
    view->scrollTo(current);
    QWidget* viewport = view->viewport();
    QWidget* seen = WidgetSeenAt(viewport);
    // The widget on top of the viewport must be the viewport or inside it; anything else covers
    // the records.
    ASSERT_TRUE(seen == viewport || viewport->isAncestorOf(seen)) << "the records are not seen";
    DoubleClickItem(view, current);
}

void OpenSlotSeen(TFrmContainer* container, int module, int slot)
{
    // Only a free-standing container not yet shown is resized, to 1004 - 234 = 770 wide and 43 *
    // 11 + 70 = 543 high; one inside a window keeps what its parent gives it.
    if (!container->parentWidget() && !container->isVisible())
        container->resize(1004 - 234, 43 * 11 + 70); // as in the main window
    ShowWindow(container->window());
    container->ShowModule(module);
    QLabel* icon = container->Icon(slot);
    ASSERT_NE(icon, nullptr);
    ASSERT_TRUE(icon->isVisible()) << "the icon of function " << slot << " is not shown";
    QWidget* window = container->window();
    const QPoint middle = icon->mapTo(window, icon->rect().center());
    QWidget* seen = window->childAt(middle);
    // The caption or the marker may lie over the icon's centre; any other widget there covers it.
    ASSERT_TRUE(seen == icon || seen == container->Caption(slot) || seen == container->MarkerLabel())
        << "the icon of function " << slot << " is covered";
    QTest::mouseMove(container, QPoint(1, 1)); // from elsewhere, so the move onto the icon is seen
    QTest::mouseMove(icon);
    QLabel* marker = container->MarkerLabel();
    // Waiting for the marker proves the move onto the icon was received.
    ASSERT_TRUE(QTest::qWaitFor([marker] { return marker->isVisible(); }))
        << "no marker over the icon of function " << slot;
    // The marker (or the caption raised over it) takes the click where the icon is.
    QWidget* top = window->childAt(middle);
    ASSERT_TRUE(top == marker || top == container->Caption(slot)) << "the marker is not over the icon";
    // The click goes to whichever widget is on top at the icon's centre, in that widget's own
    // coordinates.
    QTest::mouseClick(top, Qt::LeftButton, Qt::NoModifier, top->mapFrom(window, middle));
    QApplication::processEvents();
}

void PickTabSeen(QTabWidget* tabs, int index)
{
    ShowWindow(tabs->window());
    QTabBar* bar = tabs->tabBar();
    const QRect tab = bar->tabRect(index);
    // tabRect gives an empty rect for an index outside the bar, so this also catches a wrong
    // index.
    ASSERT_FALSE(tab.isEmpty()) << tabs->objectName().toStdString() << " shows no tab " << index;
    ASSERT_EQ(WidgetSeenAt(bar), bar) << "the tabs of " << tabs->objectName().toStdString() << " are covered";
    QTest::mouseClick(bar, Qt::LeftButton, {}, tab.center());
    EXPECT_EQ(tabs->currentIndex(), index);
}
