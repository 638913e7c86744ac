/*
 * Reads an exported workbook back through a python3 child process running openpyxl and returns the
 * first sheet as a JSON array of rows of cell texts. It can then compare every number a grid shows
 * with the same cell of that sheet.
 */
#include "support/WorkbookReadBack.h"

#include <QAbstractItemModel>
#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

namespace {
// The script turns empty cells into None, which JSON writes as null, and everything else into str.
// With ensure_ascii the output is plain ASCII with escapes that QJsonDocument decodes.
const char* kReadBack = R"PY(
import json, sys
import openpyxl
wb = openpyxl.load_workbook(sys.argv[1], read_only=True)
ws = wb.worksheets[0]
rows = [[None if v is None else str(v) for v in row] for row in ws.iter_rows(values_only=True)]
json.dump(rows, sys.stdout, ensure_ascii=True)
)PY";
} // namespace

bool HaveOpenpyxl()
{
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3")) &&
           QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import openpyxl")}) == 0;
}

// A timeout or a nonzero exit is reported as a non-fatal failure, and output that does not parse
// as a JSON array gives an empty array.
QJsonArray ReadBack(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kReadBack), path});
    EXPECT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

void ExpectWorkbookHoldsTheShownNumbers(const QJsonArray& rows, const QTableView* grid)
{
    const QAbstractItemModel* model = grid->model();
    QList<int> shown;
    // Walks the header in visual order, maps each position to its logical column and skips hidden
    // ones, so shown[i] lines up with column i of the workbook row.
    for (int visual = 0; visual < grid->horizontalHeader()->count(); ++visual) {
        const int c = grid->horizontalHeader()->logicalIndex(visual);
        if (!grid->isColumnHidden(c))
            shown << c;
    }
    // A paged list writes its totals row after the grid's rows.
    ASSERT_GE(rows.size(), model->rowCount() + 1);
    int numbers = 0;
    for (int r = 0; r < model->rowCount(); ++r) {
        // Starts at rows.at(r + 1) because row 0 of the workbook is the header.
        const QJsonArray cells = rows.at(r + 1).toArray();
        ASSERT_EQ(cells.size(), shown.size());
        for (int i = 0; i < shown.size(); ++i) {
            const int c = shown.at(i);
            // Tries the column's own delegate first and then the view's delegate. A delegate that
            // is not a QStyledItemDelegate falls back to the raw value's toString().
            const auto* d = qobject_cast<const QStyledItemDelegate*>(grid->itemDelegateForColumn(c));
            if (!d)
                d = qobject_cast<const QStyledItemDelegate*>(grid->itemDelegate());
            const QVariant value = model->index(r, c).data();
            const QString text = d ? d->displayText(value, grid->locale()) : value.toString();
            bool isNumber = false;
            const double onScreen = text.toDouble(&isNumber);
            // Skips text that is not a number or is written with an exponent such as "1e5". For
            // "12.50", 12.5 is compared with the workbook cell's text parsed as a double.
            if (!isNumber || text.contains(QLatin1Char('e'), Qt::CaseInsensitive))
                continue;
            ++numbers;
            bool ok = false;
            const double inBook = cells.at(i).toString().toDouble(&ok);
            EXPECT_TRUE(ok) << "row " << r << " column " << c << ": " << cells.at(i).toString().toStdString();
            EXPECT_EQ(inBook, onScreen) << "row " << r << " column " << c << " shows " << text.toStdString()
                                        << ", the workbook holds " << cells.at(i).toString().toStdString();
        }
    }
    // A grid that shows no numeric cell at all also fails the check.
    EXPECT_GT(numbers, 0) << "no number shown";
}
