#pragma once
// What a window shows, control by control, for comparing a window shown again with the
// same kind of window made afresh: a field left over from an earlier showing, or set only
// by a change signal, shows up as a difference.
#include <gtest/gtest.h>

#include <QMap>
#include <QString>
#include <QStringList>

class QWidget;

// Every named control of `window` (its own title included) with what the user sees of
// it: one-line and memo fields with their texts and whether they take typing, boxes
// with their chosen entry, dates, check and radio boxes, named captions, grids with their
// rows as shown and the current row, and whether each is shown and enabled. Controls
// named in `skip` are left out.
QMap<QString, QString> ShownFields(const QWidget* window, const QStringList& skip = {});

// The entries in which `a` and `b` differ, one line each ("name: a | b"); empty when
// they are alike.
QStringList FieldDifferences(const QMap<QString, QString>& a, const QMap<QString, QString>& b);

// Success when the two windows show the same (controls in `skip` left out); else the
// differences, one a line, window `a` first.
::testing::AssertionResult ShowSameFields(const QWidget* a, const QWidget* b, const QStringList& skip = {});
