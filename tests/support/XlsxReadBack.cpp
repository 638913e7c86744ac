/*
 * Reads a written workbook back by running an openpyxl script under /usr/bin/python3 and parsing
 * its JSON output into rows of cell texts.
 */
#include "support/XlsxReadBack.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>

namespace {
const char* kReadBack = R"PY(
import json, sys
import openpyxl
wb = openpyxl.load_workbook(sys.argv[1], read_only=True)
ws = wb.worksheets[0]
rows = [[None if v is None else str(v) for v in row] for row in ws.iter_rows(values_only=True)]
json.dump(rows, sys.stdout, ensure_ascii=True)
)PY";
}

// True only when /usr/bin/python3 exists and can import openpyxl with exit code 0.
bool HaveOpenpyxl()
{
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3"))
        && QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import openpyxl")}) == 0;
}

QJsonArray ReadXlsxRows(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kReadBack), path});
    // A child still running after 120 seconds, or one exiting nonzero, fails the check, and its
    // output may then parse to an empty array.
    EXPECT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}
