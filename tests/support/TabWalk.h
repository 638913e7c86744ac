#pragma once
// A window walked with Tab and Shift+Tab as a keyboard user walks it, in whatever state a
// test brought it into.
#include <QList>

class QWidget;

// The controls of `window` the keyboard can use: shown, enabled, taking Tab focus, no
// piece of a grid, not under a pick list shown over the window.
QList<QWidget*> UsableControls(QWidget* window);

// Every shown, enabled button of `window` is reached by the keyboard: it is a Tab stop (run
// by Space or Enter), has a key of its own, is a radio button of a group Tab enters (the
// arrow keys choose in it), or lies under a picture that is a Tab stop.
// Failures are reported to the running test.
void ExpectEveryButtonReached(QWidget* window);

// Walks `window`, which is shown and active, from the control that has the keyboard (the
// next one when that is a control the mouse alone reaches): every button is reached
// (ExpectEveryButtonReached); Tab reaches every usable control, each once, row by row over
// the screen (top to bottom, each row left to right; a group box, the product tree or a
// query frame as one block), and comes round; no grid, memo or box keeps it; Shift+Tab
// goes the same way back. Failures are reported to the running test; `where` names the
// window's state in them. The keyboard is left where it started.
void ExpectTabWalk(QWidget* window, const char* where = "");

// Every shown grid of `window` that has rows is left by one Tab and by one Shift+Tab from
// a cell in its middle (a grid whose cells Tab walks keeps the keyboard there); failures
// are reported to the running test.
void ExpectGridsLetTabGo(QWidget* window);
