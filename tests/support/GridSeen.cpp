/*
 * Drives a QTableView as a user would and reads back what it shows. PressInGrid and DragSlider
 * send real key and mouse events through QTest, handling pending events after each one so the view
 * scrolls and repaints. RowsShown finds the first and last rows by hit-testing the viewport's top
 * and bottom pixel rows, and FieldShown reads one column over that range. ShownAsListed compares
 * that column with ListedInOrder, which runs the list form's own statement again.
 * ExpectShownAsListedToTheEnd chains these around a Ctrl+End.
 */
#include "support/GridSeen.h"

#include "core/BaseDao.h"
#include "core/ui/kit/GridUtils.h"
#include "core/ui/kit/ListFrm.h"

#include <QApplication>
#include <QScrollBar>
#include <QSqlQuery>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

void PressInGrid(QTableView* grid, Qt::Key key, Qt::KeyboardModifiers modifiers, int times)
{
    // Activation and focus come first so the key events reach the grid and not another widget.
    grid->activateWindow();
    grid->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    for (int i = 0; i < times; ++i) {
        QTest::keyClick(grid, key, modifiers);
        // Handling events after each press lets the scroll and repaint land before the next one.
        QApplication::processEvents();
    }
}

int DragSlider(QScrollBar* bar, int value)
{
    // The slider's place as the bar's style draws it.
    QStyleOptionSlider option;
    // The option is filled from the bar's own state so that subControlRect reports the same slider
    // and groove rectangles the style paints.
    option.initFrom(bar);
    option.subControls = QStyle::SC_None;
    option.activeSubControls = QStyle::SC_None;
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = false;
    const bool vertical = bar->orientation() == Qt::Vertical;
    if (!vertical)
        option.state |= QStyle::State_Horizontal;
    QStyle* style = bar->style();
    const QRect slider = style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
    const QRect groove = style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, bar);
    if (!bar->isVisible() || slider.isEmpty()) {
        ADD_FAILURE() << "the scroll bar has no slider to drag";
        return bar->value();
    }
    // The slider can travel the groove length minus its own length, and sliderPositionFromValue
    // maps the value into that pixel span: for a range of 0..1000, a span of 400 and a value of
    // 250, the target is 100 px from the groove start.
    const int span = vertical ? groove.height() - slider.height() : groove.width() - slider.width();
    const int to = QStyle::sliderPositionFromValue(bar->minimum(), bar->maximum(), value, span);
    const int from = vertical ? slider.top() - groove.top() : slider.left() - groove.left();
    const QPoint grip = slider.center();
    const QPoint moved = vertical ? QPoint(0, to - from) : QPoint(to - from, 0);
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, grip);
    // On its way in a few steps, as a hand moves it.
    for (int step = 1; step <= 4; ++step) {
        // Four moves of a quarter each: for a 100 px travel the pointer passes 25, 50, 75 and 100
        // px from the grip.
        QTest::mouseMove(bar, grip + moved * step / 4);
        QApplication::processEvents();
    }
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, grip + moved);
    QApplication::processEvents();
    return bar->value();
}

ShownRows RowsShown(const QTableView* grid)
{
    const int rows = grid->model() ? grid->model()->rowCount() : 0;
    if (rows == 0)
        return {};
    const int top = grid->rowAt(0);
    if (top < 0)
        return {};
    // When the viewport's last pixel row hits no row, the rows end above the bottom edge, so the
    // model's last row is the last one shown.
    int bottom = grid->rowAt(grid->viewport()->height() - 1);
    if (bottom < 0)
        bottom = rows - 1;
    return {top, bottom};
}

QList<QVariant> FieldShown(const QTableView* grid, const QString& field)
{
    QList<QVariant> values;
    const int column = FindColumn(grid->model(), field);
    const ShownRows shown = RowsShown(grid);
    if (column < 0 || shown.first < 0)
        return values;
    for (int r = shown.first; r <= shown.last; ++r)
        values << grid->model()->index(r, column).data();
    return values;
}

::testing::AssertionResult ShownAsListed(const QTableView* grid, const QString& field, const QList<QVariant>& listed)
{
    const ShownRows shown = RowsShown(grid);
    if (shown.first < 0)
        return ::testing::AssertionFailure() << "no row shown";
    const QList<QVariant> values = FieldShown(grid, field);
    for (int i = 0; i < values.size(); ++i) {
        const int row = shown.first + i;
        // A shown row past the list's end means the grid holds more rows than the statement
        // returns.
        if (row >= listed.size())
            return ::testing::AssertionFailure() << "row " << row << " shown, the list has " << listed.size();
        if (values[i] != listed[row])
            return ::testing::AssertionFailure()
                << "row " << row << " shows " << values[i].toString().toStdString() << ", the list has "
                << listed[row].toString().toStdString() << " there (rows " << shown.first << ".." << shown.last
                << " shown)";
    }
    return ::testing::AssertionSuccess() << "rows " << shown.first << ".." << shown.last;
}

void ExpectShownAsListedToTheEnd(QTableView* grid, const QString& field, const QList<QVariant>& listed)
{
    EXPECT_TRUE(ShownAsListed(grid, field, listed));
    PressInGrid(grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(RowsShown(grid).last, listed.size() - 1);
    EXPECT_TRUE(ShownAsListed(grid, field, listed));
}

QList<QVariant> ListedInOrder(const ListFrm& frm, const QString& field)
{
    QList<QVariant> values;
    const PagedSql list = frm.CurrentList();
    BaseDao dao;
    QSqlQuery q = dao.SelectNew(list.rows.sql, list.rows.params);
    while (q.next())
        values << q.value(field);
    return values;
}
