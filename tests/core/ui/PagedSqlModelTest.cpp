// The paged model of long lists: the values a query model would give, pages on demand
// each read by a statement of its own (no statement left open, so another workstation
// can write while the list stays open), a bounded number of rows kept, a page read again
// after a change made from the list, and a failing statement that leaves the rows shown.
// Told its row count, the list has every row, each read only where it is shown.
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
    static QVariant Value(const QString& sql)
    {
        BaseDao dao;
        return dao.Scalar(sql, {});
    }
    static QList<qint64> Ids(PagedSqlModel& m)
    {
        FetchAllRows(&m);
        QList<qint64> ids;
        for (int r = 0; r < m.rowCount(); ++r)
            ids << m.data(m.index(r, 0)).toLongLong();
        return ids;
    }
    // The statements the run's connection runs while it lives, with their values.
    class StatementLog {
    public:
        StatementLog() : m_db(DBMgr::HandleOf(GetDBMgr()->GetConnection()))
        {
            sqlite3_trace_v2(
                m_db, SQLITE_TRACE_STMT,
                [](unsigned, void* ctx, void* st, void*) {
                    char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(st));
                    static_cast<QStringList*>(ctx)->append(QString::fromUtf8(sql));
                    sqlite3_free(sql);
                    return 0;
                },
                &run);
        }
        ~StatementLog() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
        QStringList run;

    private:
        sqlite3* m_db;
    };
    // A list of the rows of T newest first, whole (told its count).
    static void SetWhole(PagedSqlModel& paged, const QString& more = QString())
    {
        paged.SetList(List(true, more));
        paged.SetRowTotal(Value(QStringLiteral("SELECT COUNT(*) FROM T WHERE Id > 0") + more).toLongLong());
    }
    // The Ids of T in the list's order (newest first).
    static QList<qint64> IdsDescending()
    {
        QList<qint64> ids;
        BaseDao dao;
        QSqlQuery q = dao.SelectNew(QStringLiteral("SELECT Id FROM T ORDER BY Id DESC"));
        while (q.next())
            ids << q.value(0).toLongLong();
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

// Told its count, the list has every row at once; the rows of any place are read when
// that place is shown, by one statement next to a page read or at the list's end (its
// last rows read backwards) and by two elsewhere (the key before the place, by its place,
// then the page), and each row shown is the row of that place in the list's order,
// whichever way the places are reached.
TEST_F(PagedSqlModelTest, AWholeListShowsTheRowsOfEveryPlaceItIsShownAt)
{
    Fill(5000);
    const QList<qint64> want = IdsDescending();
    const struct {
        const char* name;
        QList<int> screens;  // the first rows of the screens shown (20 rows each), in turn
        QList<int> statements; // the statements each screen ran
    } cases[] = {
        {"the end (Ctrl+End), then up a screen at a time",
         {4980, 4960, 4940, 4720, 4700},
         {1, 0, 0, 1, 0}},
        {"the middle (the scroll bar dragged), then down and up",
         {2500, 2520, 2740, 2760, 2480, 2260, 2240},
         {2, 0, 1, 0, 1, 0, 1}},
        {"down a screen at a time from the top (Page Down held)",
         {0, 20, 240, 260, 500, 520},
         {0, 0, 1, 0, 1, 0}},
        {"here and there", {4000, 1000, 4980, 10, 3333, 3350, 1250, 2600}, {2, 2, 1, 0, 2, 0, 1, 2}},
        {"next to the end", {4700, 4980}, {2, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PagedSqlModel paged;
        SetWhole(paged);
        ASSERT_TRUE(paged.Whole());
        EXPECT_EQ(paged.rowCount(), 5000);
        EXPECT_FALSE(paged.canFetchMore());
        ASSERT_EQ(c.screens.size(), c.statements.size());
        for (int i = 0; i < c.screens.size(); ++i) {
            const int top = c.screens[i];
            StatementLog log;
            for (int r = top; r < top + 20; ++r)
                ASSERT_EQ(paged.data(paged.index(r, 0)).toLongLong(), want[r]) << "row " << r;
            EXPECT_EQ(log.run.size(), c.statements[i]) << "screen at " << top << ":\n"
                                                       << log.run.join(u'\n').toStdString();
            EXPECT_LE(paged.KeptRows(), PagedSqlModel::kKeptPages * PagedSqlModel::kPage);
        }
        EXPECT_FALSE(AnyStatementOpen());
        // Every row then, from the top, each in its place: none twice, none left out.
        for (int r = 0; r < 5000; ++r)
            ASSERT_EQ(paged.data(paged.index(r, 1)).toString(), QStringLiteral("名%1").arg(want[r])) << "row " << r;
        EXPECT_LE(paged.KeptRows(), PagedSqlModel::kKeptPages * PagedSqlModel::kPage);
    }
}

// Rows removed by another workstation after the count leave empty rows where they stood,
// the others keep their order, each shown once; rows added after the count show no row
// twice either (the next query shows every one of them).
TEST_F(PagedSqlModelTest, RowsChangedAfterTheCountAreNeverShownTwice)
{
    Exec(QStringLiteral("CREATE TABLE T (Id INTEGER PRIMARY KEY, Name TEXT, Amount REAL)"));
    Exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                        "INSERT INTO T SELECT 2 * i, '名' || i, i FROM n"));
    const struct {
        const char* name;
        const char* change; // Ids run from 6000 (row 0) down to 2 (row 2999)
        bool removes;
    } cases[] = {
        {"rows removed in places not read", "DELETE FROM T WHERE Id BETWEEN 4600 AND 4640 OR Id BETWEEN 1000 AND 1200",
         true},
        {"rows removed next to a page read", "DELETE FROM T WHERE Id BETWEEN 3202 AND 3300 OR Id BETWEEN 2600 AND 2688",
         true},
        {"rows added in places not read", "INSERT INTO T (Id, Name) VALUES (4601, 'n'), (4603, 'n'), (1001, 'n')", false},
        {"rows added next to a page read", "INSERT INTO T (Id, Name) VALUES (2999, 'n'), (3001, 'n'), (3003, 'n')",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Exec(QStringLiteral("DELETE FROM T WHERE Id % 2 = 1 OR Id > 6000"));
        Exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                            "INSERT OR IGNORE INTO T SELECT 2 * i, '名' || i, i FROM n"));
        PagedSqlModel paged;
        SetWhole(paged);
        // The end and the middle read (rows 1400.. hold Ids 3200 and below).
        (void)paged.data(paged.index(2999, 0));
        (void)paged.data(paged.index(1400, 0));
        Exec(QString::fromUtf8(c.change));
        const QList<qint64> now = IdsDescending();
        QList<qint64> shown;
        int empty = 0;
        for (int r = 0; r < paged.rowCount(); ++r) {
            const QVariant id = paged.data(paged.index(r, 0));
            if (id.isValid())
                shown << id.toLongLong();
            else
                ++empty;
        }
        EXPECT_EQ(paged.rowCount(), 3000) << "the next query corrects the count";
        for (int i = 1; i < shown.size(); ++i)
            ASSERT_GT(shown[i - 1], shown[i]) << "in the list's order, none twice";
        for (qint64 id : shown)
            EXPECT_TRUE(now.contains(id)) << id;
        if (c.removes) {
            EXPECT_EQ(shown, now) << "every row left shown once";
            EXPECT_EQ(empty, 3000 - now.size());
        }
    }
}

// What the count changes and what it leaves: a list read to its end already, or one that
// cannot be read from anywhere, keeps its rows; a whole list gains or loses rows at its
// end (rows read stay where they are).
TEST_F(PagedSqlModelTest, TheCountMakesAListWholeWhereItCan)
{
    Fill(1000);
    {
        SCOPED_TRACE("a list of one page");
        PagedSqlModel paged;
        paged.SetList(List(true, QStringLiteral(" AND Id <= 100")));
        paged.SetRowTotal(5000);
        EXPECT_FALSE(paged.Whole());
        EXPECT_EQ(paged.rowCount(), 100);
    }
    {
        SCOPED_TRACE("a list read from its start only");
        PagedSql list = List(true);
        list.reach = nullptr;
        PagedSqlModel paged;
        paged.SetList(list);
        paged.SetRowTotal(1000);
        EXPECT_FALSE(paged.Whole());
        EXPECT_EQ(paged.rowCount(), PagedSqlModel::kPage);
        EXPECT_TRUE(paged.canFetchMore());
    }
    {
        SCOPED_TRACE("a whole list counted again");
        PagedSqlModel paged;
        SetWhole(paged);
        ASSERT_EQ(paged.data(paged.index(999, 0)).toLongLong(), 1);
        ASSERT_EQ(paged.data(paged.index(500, 0)).toLongLong(), 500);
        QList<std::pair<int, int>> removed, inserted;
        QObject::connect(&paged, &QAbstractItemModel::rowsRemoved, &paged,
                         [&](const QModelIndex&, int a, int b) { removed << std::pair{a, b}; });
        QObject::connect(&paged, &QAbstractItemModel::rowsInserted, &paged,
                         [&](const QModelIndex&, int a, int b) { inserted << std::pair{a, b}; });
        paged.SetRowTotal(998);
        EXPECT_EQ(paged.rowCount(), 998);
        EXPECT_EQ(removed, (QList<std::pair<int, int>>{{998, 999}}));
        EXPECT_EQ(paged.data(paged.index(500, 0)).toLongLong(), 500) << "the rows read stay";
        EXPECT_EQ(paged.data(paged.index(997, 0)).toLongLong(), 3);
        paged.SetRowTotal(1000);
        EXPECT_EQ(inserted, (QList<std::pair<int, int>>{{998, 999}}));
        EXPECT_EQ(paged.data(paged.index(999, 0)).toLongLong(), 1);
    }
}

// A grid's search as the user types looks among the rows held: it reads no page.
TEST_F(PagedSqlModelTest, ASearchReadsNothing)
{
    Fill(5000);
    PagedSqlModel paged;
    SetWhole(paged);
    StatementLog log;
    const QModelIndexList found =
        paged.match(paged.index(0, 1), Qt::DisplayRole, QStringLiteral("名4990"), 1, Qt::MatchExactly | Qt::MatchWrap);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().row(), 10);
    EXPECT_TRUE(paged.match(paged.index(0, 1), Qt::DisplayRole, QStringLiteral("名7"), 1, Qt::MatchExactly).isEmpty());
    EXPECT_TRUE(log.run.isEmpty()) << log.run.join(u'\n').toStdString();
}

// After a change made from a whole list, the page of the current row is read again and
// the views hear of the cells that changed only; the pages after it keep their places
// (read again when shown) while the page ends on the same row, and are read again from
// it when the page ends elsewhere.
TEST_F(PagedSqlModelTest, RefreshOfAWholeListTellsOnlyTheCellsThatChanged)
{
    const struct {
        const char* name;
        const char* change; // the current row 2600 holds Id 2400 (rows 2600.. read at a jump)
        QList<Told> told;   // in the page read again
        int total;          // the count afterwards
    } cases[] = {
        {"a name", "UPDATE T SET Name = 'x' WHERE Id = 2400", {{2600, 1, 2600, 1}}, 5000},
        {"the current row left the list (the rows after it move up)", "UPDATE T SET Id = -2400 WHERE Id = 2400",
         [] {
             QList<Told> rows;
             for (int r = 2600; r < 2600 + PagedSqlModel::kPage; ++r)
                 rows << Told{r, 0, r, 3};
             return rows;
         }(),
         4999},
        {"nothing", "SELECT 1", {}, 5000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Exec(QStringLiteral("DROP TABLE IF EXISTS T"));
        Fill(5000);
        PagedSqlModel paged;
        SetWhole(paged);
        ASSERT_EQ(paged.data(paged.index(2600, 0)).toLongLong(), 2400);
        ASSERT_EQ(paged.data(paged.index(4999, 0)).toLongLong(), 1);
        QList<Told> told;
        QObject::connect(&paged, &QAbstractItemModel::dataChanged, &paged,
                         [&](const QModelIndex& a, const QModelIndex& b) {
                             if (a.row() >= 2600 && a.row() < 2600 + PagedSqlModel::kPage)
                                 told << Told{a.row(), a.column(), b.row(), b.column()};
                         });
        int resets = 0, moved = 0;
        QObject::connect(&paged, &QAbstractItemModel::modelReset, &paged, [&] { ++resets; });
        QObject::connect(&paged, &QAbstractItemModel::rowsRemoved, &paged, [&] { ++moved; });
        QObject::connect(&paged, &QAbstractItemModel::rowsInserted, &paged, [&] { ++moved; });
        Exec(QString::fromUtf8(c.change));
        paged.Refresh(2600);
        EXPECT_EQ(told, c.told);
        EXPECT_EQ(resets + moved, 0);
        paged.SetRowTotal(c.total);
        EXPECT_EQ(paged.rowCount(), c.total);
        const QList<qint64> want = IdsDescending();
        for (int r = 0; r < paged.rowCount(); ++r)
            ASSERT_EQ(paged.data(paged.index(r, 0)).toLongLong(), want.value(r, -1)) << "row " << r;
    }
}

} // namespace
