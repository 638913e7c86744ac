#pragma once
#include <QDate>

class QComboBox;
class QHBoxLayout;
class QWidget;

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

// The query row of the staff query windows: "销售人员："/"员工名称：" user, "查询年份:"
// year and, when asked for, "查询月份:" month combos, on a new panel of `parent`.
struct QueryRow {
    QWidget* panel = nullptr;
    QHBoxLayout* row = nullptr;
    QComboBox* user = nullptr;  // ComboBox3
    QComboBox* year = nullptr;  // ComboBox1
    QComboBox* month = nullptr; // ComboBox2, null without a month
};
QueryRow MakeQueryRow(QWidget* parent, const QString& userLabel, bool withMonth);
// Before a query: a user ("请先选择查询员工"), a year and (when there is a month combo) a
// month must be chosen. False (reported) when not.
bool CheckQueryChoice(QWidget* owner, const QueryRow& q);
} // namespace StaffCombos
