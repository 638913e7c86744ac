#pragma once

class QLineEdit;

// Installs one of the key filters of core/Utils.h on an entry field: refused characters
// never reach the field (typed keys and text committed by an input method alike).
// Editing keys (backspace, delete, arrows, shortcuts) always pass.
enum class KeyFilterKind { Decimal, Email, Digit, Phone, Host };
void InstallKeyFilter(QLineEdit* edit, KeyFilterKind kind);
