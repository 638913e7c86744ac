#pragma once
// Keyboard helpers of the till tests: windows brought to the front and text typed as a
// user would, so that the windows' key hooks see real key presses.
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

// Brings a window to the front with the keyboard in `focus`, as a click there would.
inline void Activate(QWidget* window, QWidget* focus)
{
    // A dialog counts as active while its parent is; wait until it has the keyboard itself.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window; }));
    focus->setFocus();
}

// Clicks into the box and replaces its text by typing `text` key by key (the box's key
// filter applies).
inline void Type(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->clear();
    QTest::keyClicks(edit, text);
}
