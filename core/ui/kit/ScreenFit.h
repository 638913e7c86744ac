#pragma once
#include <QMargins>
#include <QRect>

class QWidget;

// A window that takes the whole screen (the till) takes the screen's available area (without
// the desktop's panels) frame included: under a window manager its title bar and borders
// stay on the screen, so its bottom does not fall off. The frame is known only once the
// window manager has framed the window, not always with an event of the window's: until
// it is known the window is looked at on its events and at short intervals, and fitted
// again when it is.
void FitToAvailableArea(QWidget* window);

// Keeps the frame of a window (a message box) inside the screen's available area while it is
// shown: a window manager that centres a dialog over its parent may push it past an edge.
// A window larger than the area keeps its top left corner inside.
void KeepInAvailableArea(QWidget* window);

// Opens the window with its frame inside the screen's available area at each showing
// (a window larger than the area: its top left corner inside). The frame is known only once
// the window manager has framed the window, and the system places a window before that,
// guessing the frame: a tall window could open with its title bar above the screen. Until
// the frame is known (looked at on the window's events and at short intervals), and once
// when it is, the window is moved inside as needed; the user may move it anywhere
// afterwards.
void OpenInAvailableArea(QWidget* window);

// The available area (without the desktop's panels) of the screen the widget is on, or of
// the primary screen for none; empty when there is no screen.
QRect AvailableArea(const QWidget* widget);

// The inside of a window whose frame, `frame` wide on each side, fills `available`.
QRect InsideOfArea(const QRect& available, const QMargins& frame);

// Tests stand in for the window system's report of a window's frame margins (null: the
// window system's own).
void SetFrameReaderForTests(QMargins (*reader)(const QWidget* window));
