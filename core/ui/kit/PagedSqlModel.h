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
// Between reads other workstations may change the rows: a page read again shows its key
// range as it is then (a row removed leaves an empty row at the end of the page, a row
// added there shows at the next query). Refresh() reads the page of the current row again
// and drops the pages after it, which are read again as the grid scrolls; it tells the
// views which cells changed (no reset), so a grid paints again only what the user sees
// change.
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
    // The cells of the rows a Refresh() read again that changed or were added: rows
    // firstRow .. lastRow, columns firstColumn .. lastColumn (none when lastRow < firstRow).
    struct ChangedCells {
        int firstRow = 0, lastRow = -1, firstColumn = 0, lastColumn = -1;
        bool IsEmpty() const { return lastRow < firstRow || lastColumn < firstColumn; }
        void Add(int row1, int row2, int column1, int column2);
    };
    // After a change made from the list: the page holding `row` is read again (it may
    // gain or lose rows), the pages after it are dropped, the pages before it are read
    // again when next shown. Returns what changed in the page read again. Throws DbError
    // (the model keeps its rows).
    ChangedCells Refresh(int row);

    // Rows held in memory (at most kKeptPages * kPage).
    int KeptRows() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& item, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = QModelIndex()) const override;
    void fetchMore(const QModelIndex& parent = QModelIndex()) override;
    void clear() override;

private:
    struct Page {
        QVariantList after; // the key before the page's first row (empty for the first page)
        QVariantList last;  // the key of its last row
        int first = 0;      // the model row of its first row
        int count = 0;
        mutable std::vector<QByteArray> rows; // empty when not kept
        mutable quint64 used = 0;
    };
    // The runs of columns (first, last) whose cells differ between two forms of a row.
    std::vector<std::pair<int, int>> ChangedColumns(const QByteArray& before, const QByteArray& now) const;
    // The statement of `text` on the connection, prepared once and kept (reset after each
    // read, it holds no lock); throws DbError.
    sqlite3_stmt* Statement(const QSqlDatabase& connection, sqlite3* db, const QString& text) const;
    // Runs one page statement to its end; throws DbError. `columns` and `shape` (each
    // column's name and declared type) describe a statement whose columns are not known yet.
    std::vector<QByteArray> Read(const SqlFragment& sql, int* columns = nullptr, QByteArrayList* shape = nullptr) const;
    QVariantList KeyOf(const QByteArray& row) const;
    int PageOf(int row) const;
    // The rows of a page, read again when they were not kept; null when that failed.
    const std::vector<QByteArray>* RowsOf(int page) const;
    void Keep(int page) const;

    PagedSql m_list;
    QByteArrayList m_shape; // the columns the base's record was made for (empty: none yet)
    std::vector<Page> m_pages;
    std::vector<int> m_keyColumns;
    int m_columns = 0;
    int m_rowCount = 0;
    bool m_atEnd = true;
    bool m_setting = false;
    mutable quint64 m_clock = 0;
    mutable int m_kept = 0; // pages holding their rows
    // The page statements prepared (first page, next page, a page read again), newest last;
    // the driver finalises them when their connection closes.
    static constexpr size_t kKeptStatements = 4;
    mutable std::vector<std::pair<QString, QSqlQuery>> m_statements;
};
