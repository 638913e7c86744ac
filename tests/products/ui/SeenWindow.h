#pragma once
// Small steps of the product window tests, done as a user does them: a window opened and
// given the keyboard, a box clicked and typed into, a button or picture found by name.
#include "support/LayoutCheck.h"
#include "support/SeenInput.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

// Shows a window at its own size and waits until it has the keyboard, as a window the
// user opened does.
inline void ShowActive(QWidget* w)
{
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([w] { return QApplication::activeWindow() == w; })) << LayoutName(w).toStdString();
}

// Clicks into a box and types `text` over what it held.
inline void TypeInto(QWidget* box, const QString& text)
{
    ASSERT_TRUE(ClickSeen(box));
    ASSERT_EQ(QApplication::focusWidget(), box) << LayoutName(box).toStdString();
    TypeIntoFocus(text);
}

inline QPushButton* ButtonOf(QWidget* window, const char* name)
{
    auto* b = window->findChild<QPushButton*>(QString::fromLatin1(name));
    EXPECT_NE(b, nullptr) << name;
    return b;
}

// A toolbar picture of a window's header ("Image1" ...).
inline QLabel* PictureOf(QWidget* window, const char* name)
{
    auto* l = window->findChild<QLabel*>(QString::fromLatin1(name));
    EXPECT_NE(l, nullptr) << name;
    return l;
}

inline void ClickListItem(QListWidget* list, const QString& text)
{
    QListWidgetItem* item = list->findItems(text, Qt::MatchExactly).value(0);
    ASSERT_NE(item, nullptr) << text.toStdString();
    ClickItem(list, list->indexFromItem(item));
}
