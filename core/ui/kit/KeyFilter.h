#pragma once

class QLineEdit;

// Installs one of the key filters of core/Utils.h on an entry field: refused characters
// never reach the field (typed keys and text committed by an input method alike).
// Editing keys (backspace, delete, arrows, shortcuts) always pass.
enum class KeyFilterKind { Decimal, Email, Digit, Phone, Host };
void InstallKeyFilter(QLineEdit* edit, KeyFilterKind kind);

// The numeric keypad's command keys (+ - / *) of a window worked from the keyboard (the
// till, the order editors' quick add) are never typed into `edit`: the window's key hook
// takes them as commands. With `dropSigns` "+" and "-" are refused from the main keys
// too (a quantity that must not be made negative by typing).
void InstallKeypadCommandFilter(QLineEdit* edit, bool dropSigns = false);
