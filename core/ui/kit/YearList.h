#pragma once
#include <QDate>
#include <QList>
#include <QString>

class QComboBox;

// The year combos: from the first year with data (1990 when there is none, or when the
// first year lies after this year) to next year, this year chosen. Each item carries its
// year; a combo without a choice reads as -1, never as a year.
QList<int> YearList(int firstYearWithData, const QDate& today = QDate::currentDate());
void FillYearCombo(QComboBox* combo, int firstYearWithData, const QDate& today = QDate::currentDate());
int SelectedYear(const QComboBox* combo);

// The first year in which `dateColumn` of `table` holds a date; 0 when none. Table and
// column are names written in code (checked to be plain names).
int FirstDataYear(const QString& table, const QString& dateColumn);
