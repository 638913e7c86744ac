#pragma once

class QAbstractItemView;
class QAbstractScrollArea;
class QPaintEvent;
class QTableView;
class QTabWidget;
class QWidget;

// Tall frames and scroll bars painted without waiting for other threads.
//
// Qt's raster painter hands a fill of about a hundred spans or more (a span is a run of
// pixels on one line; a line drawn in a see-through colour is a span per pixel) to its
// thread pool, a piece per thread, and waits for them. On a busy machine waking those
// threads costs far more than the fill: a tab page's frame and a list's two scroll bars
// cost 1-3 ms each time a window is shown, most of it waiting. Given this style:
// - the tab page frame is drawn band by band, each band clipped to a few lines, so that
//   the painter fills it on the window's own thread;
// - a scroll bar is drawn once into a picture kept in Qt's picture cache under everything
//   that decides its look (size, range, position, page, state, palette), then copied:
//   a window shown again, or a list of the same length, copies the picture.
// What is drawn is the same, pixel for pixel. The widgets keep the style they had for
// everything else; their children are not touched.
void LightPageFrame(QTabWidget* tabs);
void LightScrollBars(QAbstractScrollArea* area);

// An item view repaints the whole of its list, and each of its headers the whole header,
// every time its window becomes active or inactive (when a dialog opened over it comes
// or goes), so that a selection can take the inactive colours. Where the view's palette
// has the same colours in both, the pixels are the same and the repaint is only work:
// a full screen's list painted and sent to the screen again. This leaves it out while
// the palette has the same colours in both; with a palette that differs the view
// repaints as before.
void SameLookWhenInactive(QAbstractItemView* view);

// A table's grid lines drawn as the rectangles of one pixel they are. The table draws each
// of them with its pen, a pixel at a time (a tenth of a full list's painting); a table
// given LightGridLines draws none itself (its grid style is Qt::NoPen, its cells keep their
// room for the lines) and calls PaintGridLines at the end of its paintEvent, which draws
// the same lines, in the same colour, where the table would.
void LightGridLines(QTableView* table);
void PaintGridLines(QTableView* table, const QPaintEvent* event);
