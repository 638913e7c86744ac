#pragma once
// Input as a user gives it: the mouse on what the window shows at a control's
// place, text committed into the control that has the keyboard.
#include <QModelIndex>
#include <QString>

class QAbstractItemView;
class QWidget;

// The widget a mouse click at the middle of `control` reaches in its shown
// window (the top-most one there), or null when the control is not shown.
QWidget* WidgetSeenAt(const QWidget* control);
// Clicks the middle of `control` where the user sees it. Fails the test (and
// clicks nothing) when something else lies over that place: a picture button is
// pressed through its picture, which lives inside its push button.
bool ClickSeen(const QWidget* control);
// Clicks the row of `index` in an item view, on its text.
void ClickItem(QAbstractItemView* view, const QModelIndex& index);
// Double-clicks the row of `index` on its text as the system delivers it: press and
// release, then the second press as a double click and its release (a double-click event
// alone is taken by item views for a plain press).
void DoubleClickItem(QAbstractItemView* view, const QModelIndex& index);
// Commits `text` into the focused control as an input method does (Chinese
// included), after clearing a one-line field. Fails the test when nothing has
// the keyboard.
void TypeIntoFocus(const QString& text);
