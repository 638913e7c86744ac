#pragma once
class QAbstractButton;
class QWidget;

// Enter (or the keypad's Enter) in `field` clicks `button` and nothing else: a window with
// a box per operation (a name to add, a name to change) runs the operation of the box the
// user typed in, not the window's default button. A disabled or hidden button is not
// clicked; the key is taken either way.
void ClickOnEnter(QWidget* field, QAbstractButton* button);
