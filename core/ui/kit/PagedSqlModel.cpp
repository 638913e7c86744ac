#include "core/ui/kit/PagedSqlModel.h"

#include "core/AppError.h"
#include "core/BaseDao.h"
#include "core/DBMgr.h"
#include "core/DbError.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>
#include <QSqlRecord>
#include <QtDebug>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace {

// Row layout: per column one type byte (the SQLite type), then 8 bytes for an integer
// or a real, 4 bytes of length and the bytes for a text or a blob, nothing for NULL.
template <class T> void Put(QByteArray& row, const T& v) { row.append(reinterpret_cast<const char*>(&v), sizeof v); }
template <class T> T Get(const char*& p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    p += sizeof v;
    return v;
}

QVariant ValueAt(const QByteArray& row, int column, int columns)
{
    const char* p = row.constData();
    for (int c = 0; c < columns; ++c) {
        const int type = *p++;
        const bool wanted = c == column;
        switch (type) {
        case SQLITE_INTEGER: {
            const qint64 v = Get<qint64>(p);
            if (wanted)
                return QVariant(v);
            break;
        }
        case SQLITE_FLOAT: {
            const double v = Get<double>(p);
            if (wanted)
                return QVariant(v);
            break;
        }
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const qint32 size = Get<qint32>(p);
            if (wanted)
                return type == SQLITE_TEXT ? QVariant(QString::fromUtf8(p, size)) : QVariant(QByteArray(p, size));
            p += size;
            break;
        }
        default:
            if (wanted)
                return {};
            break;
        }
    }
    return {};
}

// The bytes of each cell of a row, its type byte included.
std::vector<QByteArrayView> Cells(const QByteArray& row, int columns)
{
    std::vector<QByteArrayView> cells;
    cells.reserve(size_t(columns));
    const char* p = row.constData();
    for (int c = 0; c < columns; ++c) {
        const char* start = p;
        const int type = *p++;
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
            p += 8;
        } else if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
            const qint32 size = Get<qint32>(p);
            p += size;
        }
        cells.emplace_back(start, p - start);
    }
    return cells;
}

void Bind(sqlite3_stmt* st, int i, const QVariant& v)
{
    if (v.isNull()) {
        sqlite3_bind_null(st, i);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        sqlite3_bind_int64(st, i, v.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(st, i, v.toDouble());
        return;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        sqlite3_bind_blob(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return;
    }
    default: {
        const QByteArray text = v.toString().toUtf8();
        sqlite3_bind_text(st, i, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        return;
    }
    }
}

// Resets a kept statement and drops its values on every way out of a read.
struct Reset {
    sqlite3_stmt* st = nullptr;
    ~Reset()
    {
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    }
};

} // namespace

PagedSqlModel::PagedSqlModel(QObject* parent) : QSqlQueryModel(parent) {}

PagedSqlModel::~PagedSqlModel() = default;

sqlite3_stmt* PagedSqlModel::Statement(const QSqlDatabase& connection, sqlite3* db, const QString& text) const
{
    const auto handle = [](const QSqlQuery& q) -> sqlite3_stmt* {
        const QVariant v = q.result() ? q.result()->handle() : QVariant();
        if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3_stmt*") != 0)
            return nullptr;
        return *static_cast<sqlite3_stmt* const*>(v.constData());
    };
    for (auto it = m_statements.begin(); it != m_statements.end(); ++it) {
        if (it->first != text)
            continue;
        // A statement of a connection closed since (finalised by it) or of another one is
        // prepared again.
        sqlite3_stmt* st = handle(it->second);
        if (st && sqlite3_db_handle(st) == db) {
            std::rotate(it, it + 1, m_statements.end()); // the newest last
            return st;
        }
        m_statements.erase(it);
        break;
    }
    QSqlQuery q(connection);
    q.setForwardOnly(true);
    if (!q.prepare(text))
        ThrowDbError(q.lastError(), text);
    sqlite3_stmt* st = handle(q);
    if (!st || sqlite3_db_handle(st) != db)
        throw DbError(QStringLiteral("数据库没有连接"), text);
    if (m_statements.size() >= kKeptStatements)
        m_statements.erase(m_statements.begin());
    m_statements.emplace_back(text, std::move(q));
    return st;
}

std::vector<QByteArray> PagedSqlModel::Read(const SqlFragment& sql, int* columns, QByteArrayList* shape) const
{
    BaseDao dao;
    const QSqlDatabase connection = dao.GetConnection();
    sqlite3* db = DBMgr::HandleOf(connection);
    if (!db)
        throw DbError(QStringLiteral("数据库没有连接"), sql.sql);
    // Reset on every way out: a reset statement holds no lock.
    const Reset s{Statement(connection, db, sql.sql)};
    auto fail = [&] { ThrowDbError(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)), sql.sql); };
    for (int i = 0; i < sql.params.size(); ++i)
        Bind(s.st, i + 1, sql.params.at(i));
    const int n = sqlite3_column_count(s.st);
    if (shape) {
        // Names and declared types: what the base's record is made of.
        shape->clear();
        for (int c = 0; c < n; ++c) {
            shape->append(QByteArray(sqlite3_column_name(s.st, c)));
            shape->append(QByteArray(sqlite3_column_decltype(s.st, c)));
        }
    }
    if (columns)
        *columns = n;
    else if (n != m_columns)
        throw DbError(QStringLiteral("列表的列数变了"), sql.sql);
    std::vector<QByteArray> rows;
    // Each row is laid out in one buffer that keeps its room from row to row, then copied
    // out at its size: one allocation a row.
    QByteArray row;
    row.reserve(n * 16);
    for (;;) {
        const int rc = sqlite3_step(s.st);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            fail();
        row.resize(0);
        for (int c = 0; c < n; ++c) {
            const int type = sqlite3_column_type(s.st, c);
            row.append(char(type));
            switch (type) {
            case SQLITE_INTEGER:
                Put(row, qint64(sqlite3_column_int64(s.st, c)));
                break;
            case SQLITE_FLOAT:
                Put(row, sqlite3_column_double(s.st, c));
                break;
            case SQLITE_TEXT:
            case SQLITE_BLOB: {
                const void* p = type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(s.st, c))
                                                    : sqlite3_column_blob(s.st, c);
                const qint32 size = sqlite3_column_bytes(s.st, c);
                Put(row, size);
                row.append(static_cast<const char*>(p), size);
                break;
            }
            default:
                break;
            }
        }
        rows.emplace_back(row.constData(), row.size());
    }
    return rows;
}

QVariantList PagedSqlModel::KeyOf(const QByteArray& row) const
{
    QVariantList key;
    for (int c : m_keyColumns)
        key << ValueAt(row, c, m_columns);
    return key;
}

void PagedSqlModel::SetList(const PagedSql& list)
{
    if (list.IsEmpty())
        throw DbError(QStringLiteral("没有列表语句"));
    // The first page, read before the reset so that a failing statement changes nothing.
    int columns = 0;
    QByteArrayList shape;
    std::vector<QByteArray> first = Read(list.Page({}, kPage), &columns, &shape);
    // The field names and record of the base come from the same statement run for no
    // row; a list run again with the same columns (another period, a refresh) keeps them.
    BaseDao dao;
    QSqlQuery fields(dao.GetConnection());
    const bool sameFields = !m_shape.isEmpty() && shape == m_shape;
    const SqlFragment none = list.Page({}, 0);
    if (!sameFields)
        BaseDao::Run(fields, none.sql, none.params);
    const QSqlRecord record = sameFields ? QSqlQueryModel::record() : fields.record();
    std::vector<int> keyColumns;
    for (const QString& k : list.keyFields) {
        const int c = record.indexOf(k);
        if (c < 0)
            throw DbError(QStringLiteral("列表没有键列 %1").arg(k), none.sql);
        keyColumns.push_back(c);
    }
    m_setting = true;
    m_list = list;
    m_keyColumns = std::move(keyColumns);
    m_columns = columns;
    m_pages.clear();
    m_kept = 0;
    m_rowCount = 0;
    m_atEnd = int(first.size()) < kPage;
    if (!sameFields) {
        setQuery(std::move(fields)); // resets the model; the base reads nothing more
        m_shape = shape;
    }
    if (!first.empty()) {
        Page p;
        p.count = int(first.size());
        p.last = KeyOf(first.back());
        p.rows = std::move(first);
        p.used = ++m_clock;
        m_pages.push_back(std::move(p));
        m_kept = 1;
        m_rowCount = m_pages.back().count;
    }
    m_setting = false;
    beginResetModel();
    endResetModel();
}

void PagedSqlModel::ChangedCells::Add(int row1, int row2, int column1, int column2)
{
    if (row2 < row1 || column2 < column1)
        return;
    if (IsEmpty()) {
        *this = {row1, row2, column1, column2};
        return;
    }
    firstRow = std::min(firstRow, row1);
    lastRow = std::max(lastRow, row2);
    firstColumn = std::min(firstColumn, column1);
    lastColumn = std::max(lastColumn, column2);
}

PagedSqlModel::ChangedCells PagedSqlModel::Refresh(int row)
{
    ChangedCells changed;
    if (m_list.IsEmpty())
        return changed;
    const int at = m_pages.empty() ? -1 : PageOf(std::clamp(row, 0, std::max(0, m_rowCount - 1)));
    if (at < 0) {
        SetList(m_list);
        changed.Add(0, m_rowCount - 1, 0, m_columns - 1);
        return changed;
    }
    const Page& page = m_pages[size_t(at)];
    std::vector<QByteArray> rows = Read(m_list.Page(page.after, kPage));
    // The rows from this page on are replaced by the page read now.
    const int first = page.first;
    const int oldCount = m_rowCount;
    const int newCount = first + int(rows.size());
    // What the views paint again (a reset would repaint every row shown): the rows of the
    // pages before, which are read again when shown, where a page still held them (a page
    // no view showed lately holds none); of this page, the cells that changed; the rows
    // that followed its old end.
    std::vector<std::pair<int, int>> earlier;
    for (int p = 0; p < at; ++p)
        if (!m_pages[size_t(p)].rows.empty())
            earlier.emplace_back(m_pages[size_t(p)].first, m_pages[size_t(p)].first + m_pages[size_t(p)].count - 1);
    const std::vector<QByteArray> old = std::move(m_pages[size_t(at)].rows); // empty when not kept
    if (newCount < oldCount)
        beginRemoveRows(QModelIndex(), newCount, oldCount - 1);
    else if (newCount > oldCount)
        beginInsertRows(QModelIndex(), oldCount, newCount - 1);
    m_pages.resize(size_t(at) + (rows.empty() ? 0 : 1));
    // The pages before it are read again when shown.
    for (Page& p : m_pages)
        std::vector<QByteArray>().swap(p.rows);
    m_kept = 0;
    if (!rows.empty()) {
        Page& p = m_pages.back();
        p.count = int(rows.size());
        p.last = KeyOf(rows.back());
        p.rows = rows;
        p.used = ++m_clock;
        m_kept = 1;
    }
    m_rowCount = newCount;
    m_atEnd = m_pages.empty() || m_pages.back().count < kPage;
    if (newCount < oldCount)
        endRemoveRows();
    else if (newCount > oldCount)
        endInsertRows();
    const int lastColumn = m_columns - 1;
    for (const auto& [from, to] : earlier)
        emit dataChanged(index(from, 0), index(to, lastColumn));
    const int common = std::min(oldCount, newCount) - first; // rows of this page shown before and now
    int unknownFrom = -1;
    for (int r = 0; r < common; ++r) {
        if (size_t(r) >= old.size()) {
            unknownFrom = first + r; // rows of the pages after it
            break;
        }
        for (const auto& [from, to] : ChangedColumns(old[size_t(r)], rows[size_t(r)])) {
            emit dataChanged(index(first + r, from), index(first + r, to));
            changed.Add(first + r, first + r, from, to);
        }
    }
    if (unknownFrom >= 0) {
        emit dataChanged(index(unknownFrom, 0), index(first + common - 1, lastColumn));
        changed.Add(unknownFrom, first + common - 1, 0, lastColumn);
    }
    changed.Add(oldCount, newCount - 1, 0, lastColumn); // the rows added
    return changed;
}

std::vector<std::pair<int, int>> PagedSqlModel::ChangedColumns(const QByteArray& before, const QByteArray& now) const
{
    if (before == now)
        return {};
    if (before.isEmpty() || now.isEmpty())
        return {{0, m_columns - 1}};
    const std::vector<QByteArrayView> a = Cells(before, m_columns);
    const std::vector<QByteArrayView> b = Cells(now, m_columns);
    std::vector<std::pair<int, int>> runs;
    for (int c = 0; c < m_columns; ++c) {
        if (a[size_t(c)] == b[size_t(c)])
            continue;
        if (!runs.empty() && runs.back().second == c - 1)
            runs.back().second = c;
        else
            runs.emplace_back(c, c);
    }
    return runs;
}

int PagedSqlModel::KeptRows() const
{
    int n = 0;
    for (const Page& p : m_pages)
        n += int(p.rows.size());
    return n;
}

int PagedSqlModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rowCount; }

int PagedSqlModel::PageOf(int row) const
{
    const auto it = std::upper_bound(m_pages.begin(), m_pages.end(), row,
                                     [](int r, const Page& p) { return r < p.first; });
    return int(it - m_pages.begin()) - 1;
}

void PagedSqlModel::Keep(int page) const
{
    m_pages[size_t(page)].used = ++m_clock;
    // Only the pages used last keep their rows.
    while (m_kept > kKeptPages) {
        const Page* oldest = nullptr;
        for (const Page& p : m_pages)
            if (!p.rows.empty() && (!oldest || p.used < oldest->used))
                oldest = &p;
        std::vector<QByteArray>().swap(oldest->rows);
        --m_kept;
    }
}

const std::vector<QByteArray>* PagedSqlModel::RowsOf(int page) const
{
    const Page& p = m_pages[size_t(page)];
    if (p.rows.empty()) {
        try {
            // The page's own key range, as far as it is still there.
            std::vector<QByteArray> rows = Read(m_list.page(p.after, p.last, p.count));
            if (rows.empty())
                rows.emplace_back(); // an empty row: the page's rows are gone
            p.rows = std::move(rows);
            ++m_kept;
        } catch (const AppError& e) {
            qWarning().noquote() << "PagedSqlModel: a page could not be read again:" << e.UserText() << e.Detail();
            return nullptr;
        }
    }
    if (p.used != m_clock)
        Keep(page);
    return &p.rows;
}

QVariant PagedSqlModel::data(const QModelIndex& item, int role) const
{
    if (!item.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole) || item.row() >= m_rowCount ||
        item.column() >= m_columns)
        return {};
    const int page = PageOf(item.row());
    if (page < 0)
        return {};
    const std::vector<QByteArray>* rows = RowsOf(page);
    const size_t at = size_t(item.row() - m_pages[size_t(page)].first);
    if (!rows || at >= rows->size() || rows->at(at).isEmpty())
        return {};
    return ValueAt(rows->at(at), item.column(), m_columns);
}

bool PagedSqlModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !m_list.IsEmpty() && !m_atEnd;
}

void PagedSqlModel::fetchMore(const QModelIndex& parent)
{
    // The base's reset calls this while a new list is set: its page is read already.
    if (parent.isValid() || m_setting || m_atEnd || m_list.IsEmpty())
        return;
    const QVariantList after = m_pages.empty() ? QVariantList() : m_pages.back().last;
    std::vector<QByteArray> more;
    try {
        more = Read(m_list.Page(after, kPage));
    } catch (const AppError& e) {
        // Nothing throws through the grid's scrolling; the next scroll tries again.
        qWarning().noquote() << "PagedSqlModel: the next page could not be read:" << e.UserText() << e.Detail();
        return;
    }
    m_atEnd = int(more.size()) < kPage;
    if (more.empty())
        return;
    Page p;
    p.after = after;
    p.first = m_rowCount;
    p.count = int(more.size());
    p.last = KeyOf(more.back());
    p.rows = std::move(more);
    beginInsertRows(QModelIndex(), m_rowCount, m_rowCount + p.count - 1);
    m_pages.push_back(std::move(p));
    ++m_kept;
    m_rowCount += m_pages.back().count;
    endInsertRows();
    Keep(int(m_pages.size()) - 1);
}

void PagedSqlModel::clear()
{
    beginResetModel();
    m_list = PagedSql();
    m_pages.clear();
    m_kept = 0;
    m_keyColumns.clear();
    m_rowCount = 0;
    m_columns = 0;
    m_atEnd = true;
    m_shape.clear();
    endResetModel();
    QSqlQueryModel::clear();
}
