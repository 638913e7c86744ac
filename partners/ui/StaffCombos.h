#pragma once
#include <QDate>

class QComboBox;

// The combos the staff windows share.
namespace StaffCombos {
// The system users, without "不限". An administrator may choose anyone and starts at the
// first user; anyone else gets the own user chosen and the combo disabled, so staff see
// only their own figures. Returns whether a user is chosen.
bool FillUserCombo(QComboBox* combo);
// "1月" to "12月", each item carrying its month; the month of `today` chosen.
void FillMonthCombo(QComboBox* combo, const QDate& today = QDate::currentDate());
// The chosen month, -1 when none.
int SelectedMonth(const QComboBox* combo);
// Chooses the item carrying `value`; false (no choice) when none does.
bool SelectData(QComboBox* combo, int value);
} // namespace StaffCombos
