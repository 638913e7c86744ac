#pragma once
#include <QJsonArray>
#include <QString>

// Reading a written workbook back with python3-openpyxl (as another program would).
// True when python3 with openpyxl is installed.
bool HaveOpenpyxl();
// The first sheet's rows, each an array of cell texts (null for empty cells).
QJsonArray ReadXlsxRows(const QString& path);
