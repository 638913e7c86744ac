#pragma once
#include <QJsonArray>
#include <QString>

// Exported workbooks read back with openpyxl: the first sheet's rows, each a list of
// cell texts (null for an empty cell).
bool HaveOpenpyxl();
QJsonArray ReadBack(const QString& path);
