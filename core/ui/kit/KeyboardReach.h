#pragma once
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractItemView;
class QKeyEvent;
class QLineEdit;

// How the keyboard reaches every control of a window (every window of the kit follows it):
// - Tab goes to the next control on the screen, row by row (top to bottom, each row left to
//   right), and Shift+Tab back the same way; a group box (or a frame marked with
//   WalkAsOneBlock: the product tree, a query frame) counts as one block in its place, its
//   controls walked row by row before the next block; after the last control Tab comes
//   round to the first. No grid keeps Tab: it leaves a grid as it leaves a field.
// - A window opens with the keyboard in its first field, its focus frame drawn and a line
//   edit's text chosen, so what is typed first replaces it.
// - Picture buttons and toolbar pictures, which the mouse presses, are Tab stops as well:
//   they draw a focus frame while they have the keyboard and run their action on Space or
//   Enter. What the mouse sees does not change.
namespace KeyboardReach {

// The controls Tab stops at in `window`, in screen order (group boxes as blocks): shown,
// enabled, taking Tab focus, not covered by an overlay panel (FrmBase::AddOverlayPanel)
// they are no part of.
QList<QWidget*> TabStops(QWidget* window);
// The Tab stop after (`next`) or before `from`, coming round at the ends; a `from` that is
// no stop (null, or a control the mouse alone reaches) counts at its place on the screen.
// Null when the window has no stop.
QWidget* NextTabStop(QWidget* window, QWidget* from, bool next);

// Whether `w` is a field the user fills or chooses in (not a button, a picture or a tab
// bar, which run an action or switch a page).
bool IsField(const QWidget* w);
// The control a window opens with: its first field in screen order that is not read-only
// (passing over the controls marked with NotOpenedIn), else its first field, else its
// first Tab stop; null when it has none.
QWidget* FirstField(QWidget* window);
// Marks a control a window does not open in although it comes first on the screen: a
// choice that only says how the field beside it reads what is typed (the product tree's
// search kind before its search box). Tab still stops at it.
void NotOpenedIn(QWidget* control);
// Gives `control` the keyboard as a key would: its window draws focus frames (a combo or
// check box shows it has the keyboard) and a line edit's text is chosen.
void GiveKeyboard(QWidget* control);

// Marks a frame that stands as a column or box of its own (the product tree beside a
// grid): Tab walks its controls together, in its place among the window's.
void WalkAsOneBlock(QWidget* frame);
// Whether Tab walks `w` as one block (a group box or a marked frame).
bool IsBlock(const QWidget* w);

// Tab and Shift+Tab leave every grid (item view) of `window` instead of walking its cells,
// and every memo instead of typing a tab into it.
void LetTabLeave(QWidget* window);

// Text typed while `grid` has the keyboard goes into `field` (which then has the keyboard),
// as if typed there, instead of being lost on the grid: a code typed over the lines of the
// till or an order editor, a product searched from the stock list. The numeric keypad's
// command keys (+ - * /) stay with the grid's window.
void TypeIntoField(QAbstractItemView* grid, QLineEdit* field);

// Whether `key` is one that runs the control that has the keyboard: Space, Enter or the
// keypad's Enter, without Ctrl, Alt or Shift.
bool RunsControl(const QKeyEvent& key);
// Runs `action` on those keys while `w` has the keyboard (the key is taken). Nothing while
// `w` is disabled.
void RunOnKey(QWidget* w, std::function<void()> action);

// A focus frame drawn over a widget while another (or the same) widget has the keyboard:
// a picture button's frame over its picture, the main window's over the module the arrow
// keys chose. It takes no mouse event and changes nothing else in what is shown.
class FocusFrame : public QWidget {
public:
    // Drawn over the whole of `drawOn` while `taker` has the keyboard.
    FocusFrame(QWidget* taker, QWidget* drawOn);
    // Moves the frame onto another widget (shown there when the taker has the keyboard).
    void DrawOn(QWidget* drawOn);
    QWidget* Taker() const { return m_taker; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Follow();
    QPointer<QWidget> m_taker;
};

// The focus frame drawn for `taker`, if any (tests).
FocusFrame* FocusFrameOf(const QWidget* taker);

} // namespace KeyboardReach
