#pragma once
// A long list's grid as the user works it: keys sent to the grid, its scroll bar dragged
// with the mouse, and the rows it shows then.
#include <QKeySequence>
#include <QList>
#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

class ListFrm;
class QScrollBar;
class QTableView;

// Gives the grid the keyboard and presses `key` there, `times` times in a row (as a key
// held down repeats), each press's painting done before the next.
void PressInGrid(QTableView* grid, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, int times = 1);
// Drags the slider of a scroll bar with the mouse from where it stands towards the place
// of `value` (as near as a pixel reaches), then lets it go; the grid is painted. Returns
// the bar's value then. Fails the test when the slider is not there to take.
int DragSlider(QScrollBar* bar, int value);
// The rows the grid shows whole or in part, top to bottom: first and last (-1, -1 when none).
struct ShownRows {
    int first = -1;
    int last = -1;
};
ShownRows RowsShown(const QTableView* grid);
// The values of a field (a column of the grid's model, hidden or not) in the rows shown.
QList<QVariant> FieldShown(const QTableView* grid, const QString& field);
// Whether the rows shown hold, in `field`, the values of the list at their places
// (`listed`: the field of every row in the list's order), at least one row shown.
::testing::AssertionResult ShownAsListed(const QTableView* grid, const QString& field, const QList<QVariant>& listed);
// The rows shown hold the list's rows at their places (ShownAsListed), and after Ctrl+End
// in the grid its last row is shown, the rows at their places there too.
void ExpectShownAsListedToTheEnd(QTableView* grid, const QString& field, const QList<QVariant>& listed);
// The values of `field` in every row of a paged list as last run, in the order of the
// list's own statement (what the grid must show at each place).
QList<QVariant> ListedInOrder(const ListFrm& frm, const QString& field);
