#pragma once
#include "core/DbTypes.h"

#include <QByteArray>
#include <QSqlQueryModel>

#include <vector>

struct sqlite3_stmt;

// The model of a list that loads in pages (ListFrm::Paged): its rows are read straight
// from SQLite on the run's connection, a page at a time as the grid scrolls, each row
// kept as its raw values (texts as UTF-8) and turned into a QVariant only when a cell is
// asked for: what a grid shows is a screenful, so reading a long list costs little more
// than stepping through the statement. Values come back as a query model gives them
// (integers as qlonglong, reals as double, texts as QString, blobs as QByteArray, NULL
// as an invalid QVariant). Field names, headers and record() are the QSqlQueryModel
// base's, so a list window treats it as any query model. The statement stays open
// until its last row is read or another statement is set.
class PagedSqlModel : public QSqlQueryModel {
    Q_OBJECT
public:
    static constexpr int kPage = 256;

    explicit PagedSqlModel(QObject* parent = nullptr);
    ~PagedSqlModel() override;

    // Runs the statement and reads its first page. A statement that fails throws
    // DbError and leaves the model as it was.
    void SetStatement(const SqlFragment& sql);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& item, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = QModelIndex()) const override;
    void fetchMore(const QModelIndex& parent = QModelIndex()) override;
    void clear() override;

private:
    // Reads up to `limit` rows into `into`; closes the statement at its end or on error.
    void ReadRows(std::vector<QByteArray>& into, int limit);
    void Close();

    sqlite3_stmt* m_stmt = nullptr;
    std::vector<QByteArray> m_rows;
    int m_columns = 0;
    bool m_setting = false;
};
