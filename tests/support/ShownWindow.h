#pragma once
// Windows as the user has them in front of him: shown at their own size, their
// toolbar pictures found by the caption the user reads, a record double-clicked where
// it is seen.
#include <QString>

class QAbstractItemView;
class QComboBox;
class QLabel;
class QWidget;
class TFrmContainer;

// Shows a window at its own size and waits until it is painted; a window already
// shown is left as it is.
void ShowWindow(QWidget* window);
// The toolbar picture of `window` with that caption (its tool tip); fails the test and
// gives null when there is none.
QLabel* ToolPicture(const QWidget* window, const QString& caption);
// Clicks the toolbar picture of `window` with that caption where it is seen; false (the
// test failed) when there is none or it is not seen.
bool PressPicture(const QWidget* window, const QString& caption);
// Shows the window of `button` (a dialog run by a script is not shown by itself) and
// clicks the button where it is seen; false (the test failed) when it is not seen.
bool PressShown(QWidget* button);
// Brings the window of `box` to the front with the keyboard, clicks into the box where it
// is seen and types `text` there (TypeIntoFocus); fails the test when the box is not
// seen or does not take the keyboard.
void TypeSeen(QWidget* box, const QString& text);
// Brings the window of `box` to the front, clicks the combo box where it is seen, goes to
// the entry `text` in the list that drops down with the arrow keys and takes it with
// Enter; fails the test when the box is not seen or lists no such entry.
void ChooseSeen(QComboBox* box, const QString& text);
// Double-clicks the current record of an item view on its text; fails the test when
// there is no current record or the view is not seen.
void DoubleClickCurrent(QAbstractItemView* view);
// Opens function `slot` of main module `module` in a module container as the user does:
// the module shown, the mouse over the function's icon, a click on the marker that
// appears there. A container of its own (no main window) is shown at the main window's
// container size.
void OpenSlotSeen(TFrmContainer* container, int module, int slot);
// Brings the window of `tabs` to the front and clicks the tab of page `index` where it is
// seen; fails the test when the tab is not seen or its page does not come to the front.
class QTabWidget;
void PickTabSeen(QTabWidget* tabs, int index);
