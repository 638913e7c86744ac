#pragma once
#include <QJsonArray>
#include <QString>

// Exported workbooks read back with openpyxl: the first sheet's rows, each a list of
// cell texts (null for an empty cell).
bool HaveOpenpyxl();
QJsonArray ReadBack(const QString& path);

class QTableView;
// Every number the grid shows (its shown columns in order, every row of its model as its
// delegate paints the cell) is the number of the same cell of the workbook read back;
// `rows` holds the header row first (further rows after the grid's are not looked at). Texts are left out (dates and codes may be shown otherwise).
void ExpectWorkbookHoldsTheShownNumbers(const QJsonArray& rows, const QTableView* grid);
