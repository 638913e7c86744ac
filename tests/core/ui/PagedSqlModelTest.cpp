// The paged model of long lists: the values a query model would give, pages on demand
// each read by a statement of its own (no statement left open, so another workstation
// can write while the list stays open), a bounded number of rows kept, a page read again
// after a change made from the list, and a failing statement that leaves the rows shown.
#include "core/BaseDao.h"
#include "core/DBMgr.h"
#include "core/DbError.h"
#include "core/ui/kit/GridUtils.h"
#include "core/ui/kit/PagedSqlModel.h"
#include "support/WindowTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlQueryModel>

#include <sqlite3.h>

#include <algorithm>
#include <ostream>

namespace {

class PagedSqlModelTest : public WindowTest {
protected:
    // Rows 1..n of table T, in the order of their Id (descending when asked).
    static PagedSql List(bool descending = false, const QString& more = QString())
    {
        return PagedSql::Ordered({QStringLiteral("SELECT Id, Name, Amount, Id * 2 AS Twice, '0' AS IsSum FROM T "
                                                 "WHERE Id > ?") + more,
                                  {qint64(0)}},
                                 {QStringLiteral("Id")}, {QStringLiteral("Id")}, descending);
    }
    void Fill(int n)
    {
        Exec(QStringLiteral("CREATE TABLE T (Id INTEGER PRIMARY KEY, Name TEXT, Amount REAL)"));
        Exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                            "INSERT INTO T SELECT i, '名' || i, i / 4.0 FROM n"),
             {n});
    }
    // The Ids the model shows, every row read (pages read again where they were dropped).
    static QList<qint64> Ids(PagedSqlModel& m)
    {
        FetchAllRows(&m);
        QList<qint64> ids;
        for (int r = 0; r < m.rowCount(); ++r)
            ids << m.data(m.index(r, 0)).toLongLong();
        return ids;
    }
    // Whether a statement of the run's connection is still stepping (holding the read lock).
    static bool AnyStatementOpen()
    {
        sqlite3* db = DBMgr::HandleOf(GetDBMgr()->GetConnection());
        for (sqlite3_stmt* st = sqlite3_next_stmt(db, nullptr); st; st = sqlite3_next_stmt(db, st))
            if (sqlite3_stmt_busy(st))
                return true;
        return false;
    }
};

TEST_F(PagedSqlModelTest, GivesTheValuesOfAQueryModelPageByPage)
{
    Exec(QStringLiteral("CREATE TABLE T (Id INTEGER PRIMARY KEY, Name TEXT, Amount REAL, Note TEXT, Data BLOB)"));
    Exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
                        "INSERT INTO T SELECT i, '名' || i, i / 4.0, CASE WHEN i % 3 = 0 THEN NULL ELSE '' END, "
                        "CASE WHEN i % 5 = 0 THEN x'00ff10' END FROM n"));
    const PagedSql list = PagedSql::Ordered(
        {QStringLiteral("SELECT Id, Name, Amount, Note, Data, Id * 2 AS Twice, '0' AS IsSum FROM T "
                        "WHERE Id > ? AND Name <> ? AND Amount < ?"),
         {qint64(0), QStringLiteral("x"), 1000.5}},
        {QStringLiteral("Id")}, {QStringLiteral("Id")}, true);
    PagedSqlModel paged;
    paged.SetList(list);
    EXPECT_EQ(paged.rowCount(), PagedSqlModel::kPage);
    EXPECT_TRUE(paged.canFetchMore());
    paged.fetchMore();
    EXPECT_EQ(paged.rowCount(), 2 * PagedSqlModel::kPage);
    FetchAllRows(&paged);
    EXPECT_EQ(paged.rowCount(), 600);
    EXPECT_FALSE(paged.canFetchMore());

    QSqlQueryModel plain;
    QSqlQuery q(GetDBMgr()->GetConnection());
    BaseDao::Run(q, list.rows.sql, list.rows.params);
    plain.setQuery(std::move(q));
    FetchAllRows(&plain);
    ASSERT_EQ(plain.rowCount(), 600);
    ASSERT_EQ(paged.columnCount(), plain.columnCount());
    EXPECT_EQ(FindColumn(&paged, QStringLiteral("Twice")), 5) << "field names as a query model has them";
    for (int r = 0; r < 600; ++r)
        for (int c = 0; c < plain.columnCount(); ++c) {
            const QVariant want = plain.data(plain.index(r, c));
            const QVariant got = paged.data(paged.index(r, c));
            if (want.isNull()) {
                EXPECT_TRUE(got.isNull()) << r << "," << c;
                continue;
            }
            ASSERT_EQ(got.typeId(), want.typeId()) << r << "," << c;
            ASSERT_EQ(got, want) << r << "," << c;
        }
    EXPECT_FALSE(paged.data(paged.index(0, 0), Qt::DecorationRole).isValid());
}

// The list open and scrolled part way holds no statement: another connection commits a
// write at once (no lock wait), and the rows it wrote show as the list reads on.
TEST_F(PagedSqlModelTest, NoStatementStaysOpenBetweenPages)
{
    Fill(1000);
    PagedSqlModel paged;
    paged.SetList(List());
    EXPECT_FALSE(AnyStatementOpen());
    paged.fetchMore();
    (void)paged.data(paged.index(300, 1));
    EXPECT_FALSE(AnyStatementOpen());

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(DataFile()).constData(), &other), SQLITE_OK);
    sqlite3_busy_timeout(other, 0);
    EXPECT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; UPDATE T SET Name = 'changed' WHERE Id = 900; COMMIT", nullptr,
                           nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(other);
    sqlite3_close(other);
    FetchAllRows(&paged);
    EXPECT_EQ(paged.data(paged.index(899, 1)).toString(), QStringLiteral("changed"));
}

// A list read to its end keeps a few pages of rows; the others are read again, by their
// key range, when shown.
TEST_F(PagedSqlModelTest, KeepsABoundedNumberOfRows)
{
    Fill(5000);
    PagedSqlModel paged;
    paged.SetList(List(true));
    QList<qint64> want;
    for (qint64 id = 5000; id >= 1; --id)
        want << id;
    EXPECT_EQ(Ids(paged), want);
    EXPECT_LE(paged.KeptRows(), PagedSqlModel::kKeptPages * PagedSqlModel::kPage);
    EXPECT_EQ(paged.data(paged.index(4999, 1)).toString(), QStringLiteral("名1"));
    EXPECT_EQ(paged.data(paged.index(0, 1)).toString(), QStringLiteral("名5000")) << "the first page read again";
    EXPECT_LE(paged.KeptRows(), PagedSqlModel::kKeptPages * PagedSqlModel::kPage);
}

// After a change made from the list, the page of the current row is read again as it now
// is, the pages after it are dropped (read again as the grid scrolls), and the rows
// before it keep their places.
TEST_F(PagedSqlModelTest, RefreshReadsThePageOfTheRowAgain)
{
    const int page = PagedSqlModel::kPage;
    const struct {
        const char* name;
        const char* change; // on the rows of the third page (Ids 513..768) and beyond
        int row;            // the current row
        int rowsAfter;      // rows in the model right after the refresh
        int total;          // rows once read to the end
        const char* row600; // the name shown in row 600 then
    } cases[] = {
        {"a name changed", "UPDATE T SET Name = 'x' WHERE Id = 600", 599, 3 * page, 1000, "x"},
        {"a row of the page deleted", "DELETE FROM T WHERE Id = 520", 599, 3 * page, 999, "名601"},
        {"rows added after the last", "INSERT INTO T (Id, Name) VALUES (1001, 'n'), (1002, 'n')", 599, 3 * page,
         1002, "名600"},
        {"on the last page", "DELETE FROM T WHERE Id IN (999, 1000)", 990, 998, 998, "名600"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Exec(QStringLiteral("DROP TABLE IF EXISTS T"));
        Fill(1000);
        PagedSqlModel paged;
        paged.SetList(List());
        FetchAllRows(&paged);
        Exec(QString::fromUtf8(c.change));
        paged.Refresh(c.row);
        EXPECT_EQ(paged.rowCount(), c.rowsAfter);
        EXPECT_EQ(paged.canFetchMore(), c.rowsAfter < c.total);
        EXPECT_EQ(paged.data(paged.index(0, 0)).toLongLong(), 1) << "the first page keeps its rows";
        QList<qint64> want;
        BaseDao dao;
        QSqlQuery q = dao.SelectNew(QStringLiteral("SELECT Id FROM T ORDER BY Id"));
        while (q.next())
            want << q.value(0).toLongLong();
        EXPECT_EQ(Ids(paged), want);
        EXPECT_EQ(paged.data(paged.index(599, 1)).toString(), QString::fromUtf8(c.row600));
    }
}

// A block of cells a model tells its views about: rows row1 .. row2, columns column1 .. column2.
struct Told {
    int row1, column1, row2, column2;
    bool operator==(const Told&) const = default;
    friend void PrintTo(const Told& t, std::ostream* os)
    {
        *os << "rows " << t.row1 << ".." << t.row2 << " columns " << t.column1 << ".." << t.column2;
    }
};

// A page read again tells the views only what changed in it, so a grid paints again only
// those cells: each run of changed cells of a row, no reset; the rows of the pages before,
// which are read again when shown, as whole rows. The caller learns the cells that changed.
TEST_F(PagedSqlModelTest, RefreshTellsTheViewsOnlyTheCellsThatChanged)
{
    const struct {
        const char* name;
        const char* change;
        QList<Told> told;              // in the page read again (Ids 513..768, rows 512..767)
        PagedSqlModel::ChangedCells cells;
    } cases[] = {
        {"nothing", "SELECT 1", {}, {}},
        {"a name", "UPDATE T SET Name = 'x' WHERE Id = 600", {{599, 1, 599, 1}}, {599, 599, 1, 1}},
        {"a name and its amount", "UPDATE T SET Name = 'x', Amount = 0 WHERE Id = 600", {{599, 1, 599, 2}},
         {599, 599, 1, 2}},
        {"names of two rows", "UPDATE T SET Name = 'x' WHERE Id IN (600, 700)", {{599, 1, 599, 1}, {699, 1, 699, 1}},
         {599, 699, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Exec(QStringLiteral("DROP TABLE IF EXISTS T"));
        Fill(1000);
        PagedSqlModel paged;
        paged.SetList(List());
        FetchAllRows(&paged);
        QList<Told> told;
        QObject::connect(&paged, &QAbstractItemModel::dataChanged, &paged,
                         [&](const QModelIndex& a, const QModelIndex& b) {
                             told << Told{a.row(), a.column(), b.row(), b.column()};
                         });
        int resets = 0;
        QObject::connect(&paged, &QAbstractItemModel::modelReset, &paged, [&] { ++resets; });
        Exec(QString::fromUtf8(c.change));
        const PagedSqlModel::ChangedCells cells = paged.Refresh(599);
        QList<Told> inPage;
        for (const Told& t : told) {
            if (t.row1 >= 2 * PagedSqlModel::kPage)
                inPage << t;
            else // an earlier page, told as whole rows
                EXPECT_TRUE(t.column1 == 0 && t.column2 == 4 && t.row2 < 2 * PagedSqlModel::kPage);
        }
        EXPECT_EQ(inPage, c.told);
        EXPECT_EQ(resets, 0);
        EXPECT_EQ(cells.IsEmpty(), c.cells.IsEmpty());
        if (!c.cells.IsEmpty())
            EXPECT_EQ((Told{cells.firstRow, cells.firstColumn, cells.lastRow, cells.lastColumn}),
                      (Told{c.cells.firstRow, c.cells.firstColumn, c.cells.lastRow, c.cells.lastColumn}));
        EXPECT_EQ(paged.rowCount(), 3 * PagedSqlModel::kPage);
    }
}

// The page statements stay prepared between reads; the data file still closes cleanly
// while a list holds them, and the list reads on from the file opened again.
TEST_F(PagedSqlModelTest, KeptStatementsLetTheFileCloseAndAreMadeAgain)
{
    Fill(600);
    PagedSqlModel paged;
    paged.SetList(List());
    paged.fetchMore();
    paged.Refresh(300);
    const auto fileOpen = [this] {
        const QString file = QFileInfo(DataFile()).canonicalFilePath();
        for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files))
            if (fd.symLinkTarget() == file)
                return true;
        return false;
    };
    ASSERT_TRUE(fileOpen());
    FreeDBMgr();
    EXPECT_FALSE(fileOpen()) << "the data file stayed open";
    Reconnect();
    Exec(QStringLiteral("UPDATE T SET Name = 'again' WHERE Id = 300"));
    const PagedSqlModel::ChangedCells cells = paged.Refresh(299);
    EXPECT_EQ(cells.firstRow, 299);
    EXPECT_EQ(paged.data(paged.index(299, 1)).toString(), QStringLiteral("again"));
    paged.fetchMore();
    EXPECT_EQ(paged.data(paged.index(599, 0)).toLongLong(), 600);
    EXPECT_FALSE(AnyStatementOpen());
}

TEST_F(PagedSqlModelTest, AFailingStatementIsReportedAndTheRowsStay)
{
    Fill(2);
    PagedSqlModel paged;
    paged.SetList(List());
    ASSERT_EQ(paged.rowCount(), 2);
    EXPECT_THROW(paged.SetList(PagedSql::Ordered({QStringLiteral("SELECT Nope FROM Nowhere WHERE 1"), {}},
                                                 {QStringLiteral("Nope")}, {QStringLiteral("Nope")}, false)),
                 DbError);
    EXPECT_EQ(paged.rowCount(), 2);
    EXPECT_EQ(paged.data(paged.index(1, 0)).toInt(), 2);
    // An empty result still names its fields.
    paged.SetList(List(false, QStringLiteral(" AND 0")));
    EXPECT_EQ(paged.rowCount(), 0);
    EXPECT_EQ(paged.columnCount(), 5);
    EXPECT_FALSE(paged.canFetchMore());
}

// The field names come from the list's statement run for no row; a list run again with the
// same columns (another period, a new query) keeps them and runs its page statement only,
// while a list with other columns gets its own names.
TEST_F(PagedSqlModelTest, FieldNamesAreReadOnceForTheSameColumns)
{
    Fill(300);
    sqlite3* db = DBMgr::HandleOf(GetDBMgr()->GetConnection());
    QStringList run;
    sqlite3_trace_v2(
        db, SQLITE_TRACE_STMT,
        [](unsigned, void* ctx, void* st, void*) {
            char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(st)); // with the values bound
            static_cast<QStringList*>(ctx)->append(QString::fromUtf8(sql));
            sqlite3_free(sql);
            return 0;
        },
        &run);
    const auto noRow = [&] {
        return int(std::count_if(run.begin(), run.end(), [](const QString& s) { return s.contains(QStringLiteral("LIMIT 0")); }));
    };
    PagedSqlModel paged;
    paged.SetList(List());
    EXPECT_EQ(noRow(), 1);
    run.clear();
    paged.SetList(List(false, QStringLiteral(" AND Id > 100")));
    paged.SetList(List(true));
    EXPECT_EQ(noRow(), 0) << run.join(u'\n').toStdString();
    EXPECT_EQ(run.size(), 2) << "the first page of each list, nothing else";
    EXPECT_EQ(FindColumn(&paged, QStringLiteral("Twice")), 3);
    EXPECT_EQ(paged.data(paged.index(0, 0)).toLongLong(), 300);

    // Other columns: other names.
    paged.SetList(PagedSql::Ordered({QStringLiteral("SELECT Id, Name AS Label, '0' AS IsSum FROM T WHERE 1"), {}},
                                    {QStringLiteral("Id")}, {QStringLiteral("Id")}, false));
    EXPECT_EQ(noRow(), 1);
    EXPECT_EQ(paged.columnCount(), 3);
    EXPECT_EQ(FindColumn(&paged, QStringLiteral("Label")), 1);
    EXPECT_EQ(FindColumn(&paged, QStringLiteral("Twice")), -1);
    EXPECT_EQ(paged.data(paged.index(0, 1)).toString(), QStringLiteral("名1"));
    // Cleared, the next list reads its names again.
    paged.clear();
    run.clear();
    paged.SetList(List());
    EXPECT_EQ(noRow(), 1);
    EXPECT_EQ(FindColumn(&paged, QStringLiteral("Twice")), 3);
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
}

} // namespace
