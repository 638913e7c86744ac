#pragma once
#include "core/PagedSql.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>

#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// The model of a list that loads in pages (ListFrm::Paged). Each page is read by a
// statement of its own (PagedSql: the rows after the last key read) that is stepped to
// its end and reset at once, so the list holds no running statement, and no read lock,
// between two user actions, however long it stays open. The statements stay prepared for
// the next read.
//
// Rows are kept as their raw values (texts as UTF-8) and turned into a QVariant only when
// a cell is asked for; only the last kKeptPages pages used are kept, the others are
// read again (by their key range) when the grid shows them, so a list scrolled to the end
// of a quarter of a million rows holds a few thousand. Values come back as a query model
// gives them (integers as qlonglong, reals as double, texts as QString, blobs as
// QByteArray, NULL as an invalid QVariant). Field names, headers and record() are the
// QSqlQueryModel base's, so a list window treats it as any query model.
//
// A new list has the rows of its first page, and more as the grid scrolls
// (canFetchMore/fetchMore). Once told how many rows the list has (SetRowTotal: the count
// its window reads for its totals), a list that can be reached anywhere
// (PagedSql::reach) has them all: the scroll bar spans the whole list, and a row shown
// that was not read is read with the page around it, as the grid shows it: next to a page
// read, the rows that follow it (or, before one, the rows that precede it, read
// backwards); at the list's end, its last rows read backwards; elsewhere, from the key
// of the row before it, found by its place (a key-only statement that skips the rows
// between it and the nearest key known). Every page read there lies between the keys of
// the pages on either side, so no row is shown twice and none between two pages read
// together is left out.
//
// Between reads other workstations may change the rows: a page read again shows its key
// range as it is then (a row removed leaves an empty row at the end of the page, a row
// added there shows at the next query); a place whose rows were removed since the count
// shows empty rows. Refresh() reads the page of the current row again; it tells the views
// which cells changed (no reset), so a grid paints again only what the user sees change.
class PagedSqlModel : public QSqlQueryModel {
    Q_OBJECT
public:
    static constexpr int kPage = 256;
    static constexpr int kKeptPages = 8;

    explicit PagedSqlModel(QObject* parent = nullptr);
    ~PagedSqlModel() override;

    // Runs the list and reads its first page. A statement that fails throws DbError and
    // leaves the model as it was.
    void SetList(const PagedSql& list);
    const PagedSql& List() const { return m_list; }
    // The number of rows the list has (counted beside it). A list that can be reached
    // anywhere then has that many rows; a change of the count (after a change made from
    // the list) adds or takes rows at its end. Nothing changes for a list read to its end
    // already (its rows are the count) or one that cannot be reached anywhere.
    void SetRowTotal(qint64 rows);
    // The list has every row (SetRowTotal took): nothing more to fetch.
    bool Whole() const { return m_whole; }
    // The cells of the rows a Refresh() read again that changed or were added: rows
    // firstRow .. lastRow, columns firstColumn .. lastColumn (none when lastRow < firstRow).
    struct ChangedCells {
        int firstRow = 0, lastRow = -1, firstColumn = 0, lastColumn = -1;
        bool IsEmpty() const { return lastRow < firstRow || lastColumn < firstColumn; }
        void Add(int row1, int row2, int column1, int column2);
    };
    // After a change made from the list: the page holding `row` is read again (it may
    // gain or lose rows), the pages before it are read again when next shown. Before the
    // list is whole, the pages after it are dropped (read again as the grid scrolls); once
    // it is whole, they are read again when shown, and are dropped only when the page's
    // last row changed. Returns what changed in the page read again. Throws DbError (the
    // model keeps its rows).
    ChangedCells Refresh(int row);

    // Rows held in memory (at most kKeptPages * kPage).
    int KeptRows() const;
    // While set, each statement the model runs is added to `log` (a benchmark runs the same
    // statements bare beside the grid).
    void LogReads(std::vector<SqlFragment>* log) { m_log = log; }
    // The row can be shown without a read (its page is held).
    bool IsRead(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& item, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = QModelIndex()) const override;
    void fetchMore(const QModelIndex& parent = QModelIndex()) override;
    void clear() override;
    // Looks among the rows held only (a grid's search as the user types): a search never
    // reads the whole list.
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits = 1,
                          Qt::MatchFlags flags = Qt::MatchFlags(Qt::MatchStartsWith | Qt::MatchWrap)) const override;

private:
    struct Page {
        QVariantList after; // the key before the page's first row (empty: the page starts the list)
        QVariantList last;  // the key of its last row
        int first = 0;      // the model row of its first row
        int count = 0;
        bool none = false;  // no row lies in its rows' place any more: nothing to read there
        mutable std::vector<QByteArray> rows;
        mutable bool kept = false; // rows holds the page's rows as last read
        mutable quint64 used = 0;
        int End() const { return first + count; }
        // The key the rows after the page follow.
        const QVariantList& Upper() const { return none ? after : last; }
    };
    // The runs of columns (first, last) whose cells differ between two forms of a row.
    std::vector<std::pair<int, int>> ChangedColumns(const QByteArray& before, const QByteArray& now) const;
    // Tells the views the cells of a page read again (rows from `first`) that differ from
    // what they showed (`old`, empty when the page was not held), and adds them to `changed`.
    void TellChanged(int first, int count, const std::vector<QByteArray>& old, const std::vector<QByteArray>& rows,
                     ChangedCells& changed);
    // The statement of `text` on the connection, prepared once and kept (reset after each
    // read, it holds no lock); throws DbError.
    sqlite3_stmt* Statement(const QSqlDatabase& connection, sqlite3* db, const QString& text) const;
    // Runs one page statement to its end; throws DbError. `columns` and `shape` (each
    // column's name and declared type) describe a statement whose columns are not known yet.
    std::vector<QByteArray> Read(const SqlFragment& sql, int* columns = nullptr, QByteArrayList* shape = nullptr) const;
    // The key of the one row of a key-only statement (empty: none); throws DbError.
    QVariantList ReadKey(const SqlFragment& sql) const;
    QVariantList KeyOf(const QByteArray& row) const;
    // The last page that starts at or before `row` (-1: none).
    int PageOf(int row) const;
    // The page that holds `row` (-1: none read there).
    int PageHolding(int row) const;
    // Reads the page of a row no page holds yet (a whole list); returns the page that holds it
    // now. Throws DbError.
    int Fill(int row) const;
    // The rows of a page, read again when they were not kept; null when that failed.
    const std::vector<QByteArray>* RowsOf(int page) const;
    void Keep(int page) const;
    void Drop(const Page& page) const;
    // The rows of the list as the count says (rows taken off at the end, or places added).
    void Resize(int rows);

    PagedSql m_list;
    QByteArrayList m_shape; // the columns the base's record was made for (empty: none yet)
    mutable std::vector<Page> m_pages; // by their rows, none overlapping
    std::vector<int> m_keyColumns;
    int m_columns = 0;
    int m_rowCount = 0;
    bool m_atEnd = true;
    bool m_whole = false;
    bool m_setting = false;
    mutable bool m_heldOnly = false; // data() reads nothing (match)
    mutable quint64 m_clock = 0;
    std::vector<SqlFragment>* m_log = nullptr;
    // The statements prepared (first page, next page, a page read again, backwards, a key
    // by its place), newest last; the driver finalises them when their connection closes.
    static constexpr size_t kKeptStatements = 8;
    mutable std::vector<std::pair<QString, QSqlQuery>> m_statements;
};
