/*
 * Tests exporting a grid to an .xlsx workbook and reading the result back as JSON through a
 * python3 openpyxl script. The fixture builds a temporary Items table and loads its rows plus a
 * totals row into a QSqlQueryModel. That model is shown in a QTableView with captions set and some
 * columns hidden. Tests either call ExportGridToExcel, which takes its path from the replaceable
 * file-dialog hook, or pass a path straight to DBGrid2Excel. Tests that need the read-back skip
 * when openpyxl is missing; the failure tests run anyway. ShownValueTest checks how a column's
 * delegate decides the value written for a cell.
 */
#include "core/BaseDao.h"
#include "core/Transaction.h"
#include "core/ui/kit/GridExport.h"
#include "core/ui/kit/GridUtils.h"
#include "support/MessageRecorder.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlQueryModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>

namespace {

// Reads a workbook back with openpyxl: {"title", "max_row", "rows": [[[kind, value]...]...]}
// where kind is "n" (number), "s" (text), "b" (boolean) or "" (empty cell).
const char* kReadBack = R"PY(
import json, sys
import openpyxl
wb = openpyxl.load_workbook(sys.argv[1], read_only=True)
ws = wb.worksheets[0]
rows = []
for row in ws.iter_rows(values_only=True):
    out = []
    for v in row:
        if v is None: out.append(["", None])
        elif isinstance(v, bool): out.append(["b", v])
        elif isinstance(v, (int, float)): out.append(["n", v])
        else: out.append(["s", str(v)])
    rows.append(out)
json.dump({"sheets": len(wb.worksheets), "rows": rows}, sys.stdout, ensure_ascii=True)
)PY";

// Returns false when the interpreter is absent. Otherwise it runs "import openpyxl" and treats
// only exit code 0 as available.
bool HaveOpenpyxl()
{
    if (!QFileInfo::exists(QStringLiteral("/usr/bin/python3")))
        return false;
    return QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import openpyxl")}) == 0;
}

// With "-c", sys.argv[1] in the script is `path`. The script prints the sheet count and each row
// as a list of [kind, value] pairs.
QJsonObject ReadBack(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kReadBack), path});
    // These are EXPECTs, not ASSERTs, so a timeout or script error returns an empty or partial
    // object. The callers' row-count assertions then fail.
    EXPECT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// Mixes CJK brackets, an apostrophe, % and _ and double quotes, so the read-back must return the
// name byte for byte.
QString NameOf(int i) { return QStringLiteral("商品「%1」O'Brien 50%_\"红色\"").arg(i); }

class GridExportTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ASSERT_TRUE(m_out.isValid());
        // Only a flag is set, so each test decides whether to skip; the tests that never read a
        // workbook back still run without openpyxl.
        if (!HaveOpenpyxl())
            m_skip = true;
    }
    void TearDown() override
    {
        // Clears the hook so a later test does not call a lambda that captured a local of this
        // one.
        SetExportFileDialog({});
        DbTest::TearDown();
    }

    // A list of `n` rows and its totals row, as the list windows build them: hidden
    // cost, key and IsSum columns after the shown ones.
    void MakeList(int n)
    {
        BaseDao dao;
        dao.ExecSql(QStringLiteral("CREATE TEMP TABLE Items(Id INTEGER PRIMARY KEY, Name TEXT, Code TEXT, Qty REAL, "
                                   "Price REAL, Cost REAL)"));
        // All n inserts share one transaction, committed once after the loop.
        Transaction tx;
        for (int i = 0; i < n; ++i)
            dao.ExecSql(QStringLiteral("INSERT INTO Items(Name, Code, Qty, Price, Cost) VALUES(?,?,?,?,?)"),
                        {NameOf(i), QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')), i % 7 + 0.5, i * 1.25, 777.77});
        tx.Commit();
        // The totals row is appended by UNION ALL. COALESCE makes its Qty and Price 0 rather than
        // NULL when the table is empty.
        m_model.setQuery(QStringLiteral(
                             "SELECT Name, Code, Qty, Price, Cost, Id, '0' AS IsSum FROM Items "
                             "UNION ALL SELECT '合计', NULL, COALESCE(SUM(Qty),0), COALESCE(SUM(Price),0), SUM(Cost), NULL, '1' FROM Items"),
                         dao.GetConnection());
        m_view.setModel(&m_model);
        // Captions and widths apply to the first four columns; the next line hides Cost, Id and
        // IsSum.
        SetGridColumns(&m_view, {QStringLiteral("商品名称"), QStringLiteral("编码"), QStringLiteral("数量"), QStringLiteral("单价")},
                       {210, 70, 56, 60});
        HideGridColumns(&m_view, {QStringLiteral("Cost"), QStringLiteral("Id"), QStringLiteral("IsSum")});
    }

    QString OutPath(const QString& name) const { return m_out.filePath(name); }

    QTemporaryDir m_out;
    QSqlQueryModel m_model;
    QTableView m_view;
    bool m_skip = false;
};

TEST_F(GridExportTest, TenThousandRowsReadBackWithTheirCaptionsValuesAndTypes)
{
    if (m_skip)
        GTEST_SKIP() << "/usr/bin/python3 lacks openpyxl";
    MakeList(10000);
    MessageRecorder messages;
    // Given without a suffix; the export is expected to append ".xlsx".
    const QString path = OutPath(QStringLiteral("清单"));
    SetExportFileDialog([&](QWidget*) { return path; });
    ASSERT_TRUE(ExportGridToExcel(&m_view));
    EXPECT_EQ(messages.Last(), QStringLiteral("导出Excel文件成功!"));
    ASSERT_TRUE(QFileInfo::exists(path + QStringLiteral(".xlsx"))); // the suffix was added
    // Exactly one file remains, so whatever was written on the way to the workbook is gone.
    EXPECT_EQ(QDir(m_out.path()).entryList(QDir::Files | QDir::Hidden).size(), 1); // no temporary left

    const QJsonObject book = ReadBack(path + QStringLiteral(".xlsx"));
    EXPECT_EQ(book.value(QStringLiteral("sheets")).toInt(), 1);
    const QJsonArray rows = book.value(QStringLiteral("rows")).toArray();
    // 10000 records give rows 1 to 10000, with the header at 0 and the totals at 10001.
    ASSERT_EQ(rows.size(), 10002); // header, one row per record, the totals row
    // Each cell is the [kind, value] pair the script emits.
    auto cell = [&](int r, int c) { return rows.at(r).toArray().at(c).toArray(); };

    const QStringList captions{QStringLiteral("商品名称"), QStringLiteral("编码"), QStringLiteral("数量"), QStringLiteral("单价")};
    ASSERT_EQ(rows.at(0).toArray().size(), 4); // only the shown columns
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(cell(0, c).at(1).toString(), captions.at(c));

    for (int i = 0; i < 10000; ++i) {
        const int r = i + 1;
        ASSERT_EQ(rows.at(r).toArray().size(), 4) << r;
        ASSERT_EQ(cell(r, 0).at(0).toString(), QStringLiteral("s"));
        ASSERT_EQ(cell(r, 0).at(1).toString(), NameOf(i)) << r;
        ASSERT_EQ(cell(r, 1).at(0).toString(), QStringLiteral("s")); // leading zeros kept: text
        ASSERT_EQ(cell(r, 1).at(1).toString(), QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')));
        ASSERT_EQ(cell(r, 2).at(0).toString(), QStringLiteral("n"));
        ASSERT_DOUBLE_EQ(cell(r, 2).at(1).toDouble(), i % 7 + 0.5);
        ASSERT_EQ(cell(r, 3).at(0).toString(), QStringLiteral("n"));
        ASSERT_DOUBLE_EQ(cell(r, 3).at(1).toDouble(), i * 1.25);
    }
    EXPECT_EQ(cell(10001, 0).at(1).toString(), QStringLiteral("合计"));
    EXPECT_EQ(cell(10001, 1).at(0).toString(), QString()); // NULL stays empty
    // The prices sum to 1.25 × (0 + 1 + … + 9999) = 1.25 × 9999 × 10000 / 2 = 62,493,750.
    EXPECT_DOUBLE_EQ(cell(10001, 3).at(1).toDouble(), 1.25 * 9999 * 10000 / 2);
    // The hidden cost never reaches the file.
    EXPECT_FALSE(QJsonDocument(rows).toJson().contains("777.77"));
}

TEST_F(GridExportTest, EmptyListGivesTheHeaderOnly)
{
    if (m_skip)
        GTEST_SKIP() << "/usr/bin/python3 lacks openpyxl";
    MakeList(0);
    // The query has no totals row, so the zero-row table gives a model with no rows.
    QSqlQueryModel model;
    model.setQuery(QStringLiteral("SELECT Name, Code, Qty, Price, Cost, Id, '0' AS IsSum FROM Items"), BaseDao().GetConnection());
    QTableView view;
    view.setModel(&model);
    SetGridColumns(&view, {QStringLiteral("商品名称"), QStringLiteral("编码")}, {100, 50});
    // Price is hidden too, leaving Name, Code and Qty shown; only the first two get captions.
    HideGridColumns(&view, {QStringLiteral("Cost"), QStringLiteral("Id"), QStringLiteral("IsSum"), QStringLiteral("Price")});
    MessageRecorder messages;
    const QString path = OutPath(QStringLiteral("empty.xlsx"));
    ASSERT_TRUE(DBGrid2Excel(&view, path));
    const QJsonArray rows = ReadBack(path).value(QStringLiteral("rows")).toArray();
    ASSERT_EQ(rows.size(), 1);
    const QJsonArray header = rows.at(0).toArray();
    ASSERT_EQ(header.size(), 3);
    EXPECT_EQ(header.at(0).toArray().at(1).toString(), QStringLiteral("商品名称"));
    EXPECT_EQ(header.at(2).toArray().at(1).toString(), QStringLiteral("Qty")); // no caption given: the field name
}

TEST_F(GridExportTest, UnwritablePlacesAreReportedNeverClaimedAsSuccess)
{
    MakeList(3);
    MessageRecorder messages;
    // The three bad paths are: a plain file used as a folder, a folder that does not exist, and a
    // directory whose name ends in .xlsx. Each must yield exactly one error message and no success
    // message.
    QFile blocker(OutPath(QStringLiteral("a-file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QDir(m_out.path()).mkdir(QStringLiteral("a-folder.xlsx"));
    const QStringList bad{OutPath(QStringLiteral("a-file/list.xlsx")), OutPath(QStringLiteral("missing/list.xlsx")),
                          OutPath(QStringLiteral("a-folder.xlsx"))};
    for (const QString& path : bad) {
        messages.Clear();
        EXPECT_FALSE(DBGrid2Excel(&m_view, path)) << path.toStdString();
        ASSERT_EQ(messages.Entries().size(), 1);
        EXPECT_EQ(messages.Entries().at(0).kind, QStringLiteral("error"));
        EXPECT_TRUE(messages.Last().startsWith(QStringLiteral("导出Excel文件失败!"))) << messages.Last().toStdString();
        EXPECT_FALSE(messages.Texts().contains(QStringLiteral("导出Excel文件成功!")));
    }
    // QDir::Files does not list the a-folder.xlsx directory, so the single entry is a-file.
    EXPECT_EQ(QDir(m_out.path()).entryList(QDir::Files | QDir::Hidden).size(), 1); // nothing left behind but a-file

    // A grid without a list and a cancelled dialog write nothing and claim nothing.
    messages.Clear();
    // A view with no model must report that there is nothing to export.
    QTableView empty;
    EXPECT_FALSE(DBGrid2Excel(&empty, OutPath(QStringLiteral("x.xlsx"))));
    EXPECT_EQ(messages.Last(), QStringLiteral("没有数据可以导出!"));
    messages.Clear();
    // An empty path from the dialog counts as a cancel, so nothing is reported at all.
    SetExportFileDialog([](QWidget*) { return QString(); });
    EXPECT_FALSE(ExportGridToExcel(&m_view));
    EXPECT_TRUE(messages.Entries().isEmpty());
}

TEST_F(GridExportTest, FailedExportKeepsAnEarlierFile)
{
    // An earlier export of that name survives an export that cannot complete (too
    // many columns for a worksheet is refused before anything is written).
    const QString path = OutPath(QStringLiteral("keep.xlsx"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("earlier");
    old.close();
    // 16385 columns is one more than an .xlsx worksheet can hold.
    QStandardItemModel wide(1, 16385);
    QTableView view;
    view.setModel(&wide);
    MessageRecorder messages;
    EXPECT_FALSE(DBGrid2Excel(&view, path));
    // The earlier bytes must be unchanged after the refused export.
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("earlier"));
}

// Each case gives the grid column, the stored value and the value expected to be written.
TEST(ShownValueTest, NumbersAreExportedAsTheGridShowsThem)
{
    QStandardItemModel model(1, 3);
    QTableView grid;
    grid.setModel(&model);
    // Both delegates use two decimals; the third argument makes column 2 leave out the leading
    // zero, as the case comments show.
    grid.setItemDelegateForColumn(1, new NumberColumnDelegate(2, &grid));       // "0.##"
    grid.setItemDelegateForColumn(2, new NumberColumnDelegate(2, &grid, true)); // ".##"
    struct Case {
        const char* what;
        int column;
        QVariant value;
        QVariant written;
    } cases[] = {
        {"an amount through a 4-byte float, plain column", 0, double(164.8f), 164.8},
        {"the same in a 0.## column", 1, double(164.8f), 164.8},
        {"a binary remainder in a 0.## column", 1, 0.1 + 0.2, 0.3},
        {"more decimals than shown", 1, 1234567.891, 1234567.89},
        {"a plain column keeps what it cannot show exactly", 0, 1234567.891, 1234567.891},
        {"a plain column keeps a double that is no float", 0, 0.1 + 0.2, 0.1 + 0.2},
        {"the lone zero left out on screen stays 0", 2, 0.0, 0.0},
        {".5 on screen", 2, 0.5, 0.5},
        {"a whole number", 1, 12.0, 12.0},
        {"a code stays text", 1, QStringLiteral("00123"), QStringLiteral("00123")},
        {"an integer stays", 0, 7, 7},
        {"an empty cell stays empty", 1, QVariant(), QVariant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QVariant out = ShownValue(&grid, c.column, c.value);
        // The written type must match as well, so a code such as "00123" stays text rather than
        // becoming a number.
        EXPECT_EQ(out.typeId(), c.written.typeId());
        // Doubles are compared with exact equality, so the written value must be exactly the
        // literal in the case, e.g. 0.3 rather than 0.1 + 0.2.
        if (c.written.typeId() == QMetaType::Double)
            EXPECT_EQ(out.toDouble(), c.written.toDouble());
        else
            EXPECT_EQ(out, c.written);
    }
}

} // namespace
