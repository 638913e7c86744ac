#include "support/ShownWindow.h"

#include "support/SeenInput.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

void ShowWindow(QWidget* window)
{
    if (window->isVisible())
        return;
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window)) << window->objectName().toStdString();
    QApplication::processEvents();
}

QLabel* ToolPicture(const QWidget* window, const QString& caption)
{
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
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }))
        << window->objectName().toStdString() << " does not get the keyboard";
    ASSERT_TRUE(ClickSeen(box));
    ASSERT_EQ(QApplication::focusWidget(), box) << box->objectName().toStdString() << " does not take the keyboard";
    TypeIntoFocus(text);
}

void DoubleClickCurrent(QAbstractItemView* view)
{
    ShowWindow(view->window());
    const QModelIndex current = view->currentIndex();
    ASSERT_TRUE(current.isValid()) << "no current record to double-click";
    view->scrollTo(current);
    const QRect r = view->visualRect(current);
    const QPoint at(std::min(r.left() + 40, r.center().x()), r.center().y());
    QWidget* viewport = view->viewport();
    QWidget* seen = WidgetSeenAt(viewport);
    ASSERT_TRUE(seen == viewport || viewport->isAncestorOf(seen)) << "the records are not seen";
    // As the system delivers it: press, release, then the second press as a double click
    // and its release.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at);
    QApplication::processEvents();
}
