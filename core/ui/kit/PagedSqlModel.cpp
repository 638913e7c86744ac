#include "core/ui/kit/PagedSqlModel.h"

#include "core/AppError.h"
#include "core/BaseDao.h"
#include "core/DBMgr.h"
#include "core/DbError.h"

#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>
#include <QSqlRecord>
#include <QtDebug>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <limits>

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
        ThrowDbError(q, text);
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
    if (m_log)
        m_log->push_back(sql);
    BaseDao dao;
    const QSqlDatabase connection = dao.GetConnection();
    sqlite3* db = DBMgr::HandleOf(connection);
    if (!db)
        throw DbError(QStringLiteral("数据库没有连接"), sql.sql);
    // Reset on every way out: a reset statement holds no lock.
    const Reset s{Statement(connection, db, sql.sql)};
    auto fail = [&] { ThrowDbError(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)), sql.sql, db); };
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

QVariantList PagedSqlModel::ReadKey(const SqlFragment& sql) const
{
    // The values as a page's row gives them (the key is compared with the rows' own).
    int columns = 0;
    const std::vector<QByteArray> rows = Read(sql, &columns);
    QVariantList key;
    if (!rows.empty())
        for (int c = 0; c < columns; ++c)
            key << ValueAt(rows.front(), c, columns);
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
    m_rowCount = 0;
    m_whole = false;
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
        p.kept = true;
        p.used = ++m_clock;
        m_pages.push_back(std::move(p));
        m_rowCount = m_pages.back().count;
    }
    m_setting = false;
    beginResetModel();
    endResetModel();
}

void PagedSqlModel::SetRowTotal(qint64 rows)
{
    if (m_list.IsEmpty() || !m_list.Reachable())
        return;
    int total = int(std::clamp<qint64>(rows, 0, std::numeric_limits<int>::max()));
    if (!m_whole) {
        if (m_atEnd)
            return; // every row is read: they are the count
        m_whole = true;
        // Rows read beyond a count taken before they were added stay.
        total = std::max(total, m_rowCount);
    }
    Resize(total);
}

void PagedSqlModel::Resize(int rows)
{
    if (rows > m_rowCount) {
        beginInsertRows(QModelIndex(), m_rowCount, rows - 1);
        m_rowCount = rows;
        endInsertRows();
        return;
    }
    if (rows == m_rowCount)
        return;
    beginRemoveRows(QModelIndex(), rows, m_rowCount - 1);
    while (!m_pages.empty() && m_pages.back().first >= rows) {
        Drop(m_pages.back());
        m_pages.pop_back();
    }
    if (!m_pages.empty() && m_pages.back().End() > rows) {
        Page& p = m_pages.back();
        if (!p.none && !p.kept) {
            // Its last row is not known: read again, it would show rows past the new end.
            m_pages.pop_back();
        } else {
            p.count = rows - p.first;
            if (!p.none && int(p.rows.size()) > p.count) {
                p.rows.resize(size_t(p.count));
                p.last = KeyOf(p.rows.back());
            }
        }
    }
    m_rowCount = rows;
    endRemoveRows();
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

void PagedSqlModel::TellChanged(int first, int count, const std::vector<QByteArray>& old,
                                const std::vector<QByteArray>& rows, ChangedCells& changed)
{
    const int lastColumn = m_columns - 1;
    int unknownFrom = -1;
    for (int r = 0; r < count; ++r) {
        if (size_t(r) >= old.size()) {
            unknownFrom = first + r; // rows not held before
            break;
        }
        const QByteArray& now = size_t(r) < rows.size() ? rows[size_t(r)] : QByteArray();
        for (const auto& [from, to] : ChangedColumns(old[size_t(r)], now)) {
            emit dataChanged(index(first + r, from), index(first + r, to));
            changed.Add(first + r, first + r, from, to);
        }
    }
    if (unknownFrom >= 0) {
        emit dataChanged(index(unknownFrom, 0), index(first + count - 1, lastColumn));
        changed.Add(unknownFrom, first + count - 1, 0, lastColumn);
    }
}

PagedSqlModel::ChangedCells PagedSqlModel::Refresh(int row)
{
    ChangedCells changed;
    if (m_list.IsEmpty())
        return changed;
    const int lastColumn = m_columns - 1;
    if (m_whole) {
        const int at = PageHolding(std::clamp(row, 0, std::max(0, m_rowCount - 1)));
        // The pages held are read again when shown: the views paint them again.
        std::vector<std::pair<int, int>> held;
        for (int p = 0; p < int(m_pages.size()); ++p)
            if (p != at && m_pages[size_t(p)].kept && !m_pages[size_t(p)].none)
                held.emplace_back(m_pages[size_t(p)].first, m_pages[size_t(p)].End() - 1);
        if (at < 0 || m_pages[size_t(at)].none) {
            // The row's place was not read: every page is read again where it is shown.
            m_pages.clear();
            for (const auto& [from, to] : held)
                emit dataChanged(index(from, 0), index(to, lastColumn));
            return changed;
        }
        Page& page = m_pages[size_t(at)];
        // The page's places, from the key before it on.
        std::vector<QByteArray> rows = Read(m_list.page(page.after, {}, page.count));
        const std::vector<QByteArray> old = page.kept ? std::move(page.rows) : std::vector<QByteArray>();
        const bool moved = rows.empty() || KeyOf(rows.back()) != page.last;
        for (Page& p : m_pages)
            Drop(p);
        if (moved) {
            // The page ends elsewhere now: the pages after it are read again from there.
            m_pages.resize(size_t(at) + 1);
        }
        Page& p = m_pages[size_t(at)];
        p.none = rows.empty();
        if (!rows.empty())
            p.last = KeyOf(rows.back());
        p.rows = rows;
        p.kept = !p.none;
        p.used = ++m_clock;
        for (const auto& [from, to] : held)
            emit dataChanged(index(from, 0), index(to, lastColumn));
        TellChanged(p.first, p.count, old, rows, changed);
        return changed;
    }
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
        if (m_pages[size_t(p)].kept)
            earlier.emplace_back(m_pages[size_t(p)].first, m_pages[size_t(p)].End() - 1);
    const std::vector<QByteArray> old = m_pages[size_t(at)].kept ? std::move(m_pages[size_t(at)].rows)
                                                                 : std::vector<QByteArray>();
    if (newCount < oldCount)
        beginRemoveRows(QModelIndex(), newCount, oldCount - 1);
    else if (newCount > oldCount)
        beginInsertRows(QModelIndex(), oldCount, newCount - 1);
    m_pages.resize(size_t(at) + (rows.empty() ? 0 : 1));
    // The pages before it are read again when shown.
    for (Page& p : m_pages)
        Drop(p);
    if (!rows.empty()) {
        Page& p = m_pages.back();
        p.count = int(rows.size());
        p.last = KeyOf(rows.back());
        p.rows = rows;
        p.kept = true;
        p.used = ++m_clock;
    }
    m_rowCount = newCount;
    m_atEnd = m_pages.empty() || m_pages.back().count < kPage;
    if (newCount < oldCount)
        endRemoveRows();
    else if (newCount > oldCount)
        endInsertRows();
    for (const auto& [from, to] : earlier)
        emit dataChanged(index(from, 0), index(to, lastColumn));
    // Rows of this page shown before and now; those after its old end were not shown.
    const int common = std::min(oldCount, newCount) - first;
    TellChanged(first, common, old, rows, changed);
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
        if (p.kept)
            n += int(p.rows.size());
    return n;
}

bool PagedSqlModel::IsRead(int row) const
{
    const int p = PageHolding(row);
    return p >= 0 && (m_pages[size_t(p)].none || m_pages[size_t(p)].kept);
}

int PagedSqlModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rowCount; }

int PagedSqlModel::PageOf(int row) const
{
    const auto it = std::upper_bound(m_pages.begin(), m_pages.end(), row,
                                     [](int r, const Page& p) { return r < p.first; });
    return int(it - m_pages.begin()) - 1;
}

int PagedSqlModel::PageHolding(int row) const
{
    const int p = PageOf(row);
    return p >= 0 && row < m_pages[size_t(p)].End() ? p : -1;
}

int PagedSqlModel::Fill(int row) const
{
    // The rows no page holds around `row`: from `from` (the end of the page before, or the
    // list's start) to `to` (the next page, or the list's end), whose keys lie after `lo`
    // (the last key of the page before; empty: from the first row) up to and including
    // `hi` (the key before the next page; open: to the last row).
    const int before = PageOf(row);
    const int next = before + 1;
    const bool open = next >= int(m_pages.size());
    const int from = before < 0 ? 0 : m_pages[size_t(before)].End();
    const int to = open ? m_rowCount : m_pages[size_t(next)].first;
    const QVariantList lo = before < 0 ? QVariantList() : m_pages[size_t(before)].Upper();
    const QVariantList hi = open ? QVariantList() : m_pages[size_t(next)].after;
    std::vector<Page> made;
    const auto none = [&](int first, int end, const QVariantList& after) {
        if (end <= first)
            return;
        Page p;
        p.after = after;
        p.first = first;
        p.count = end - first;
        p.none = true;
        made.push_back(std::move(p));
    };
    if (!open && hi.isEmpty()) {
        none(from, to, lo); // the next page starts the list: no row lies before it
    } else {
        PagedSql::Reach read;
        read.after = lo;
        read.through = hi;
        int n = std::min(kPage, to - from);
        int start = from;
        if (row - from < kPage) {
            // Next to the page before (or the list's start): the rows that follow it.
        } else if (to - row <= kPage) {
            // Next to the page after (or at the list's end): the rows before it, backwards.
            read.backwards = true;
        } else {
            // Far from both: the key of the row before `row`, by its place counted from the
            // nearer of the two.
            start = row;
            PagedSql::Reach key = read;
            key.keysOnly = true;
            key.limit = 1;
            const int ahead = start - 1 - from; // rows after `lo` before it
            const int behind = to - start;      // rows from `hi` (the row before `to`) back to it
            key.backwards = behind < ahead;
            key.offset = key.backwards ? behind : ahead;
            const QVariantList found = ReadKey(m_list.reach(key));
            if (found.isEmpty())
                start = from; // fewer rows there than counted: on from the page before
            else
                read.after = found;
            n = std::min(kPage, to - start);
        }
        read.limit = read.backwards ? n + 1 : n;
        std::vector<QByteArray> rows = Read(m_list.reach(read));
        Page p;
        // Fewer rows than asked for: every row up to `hi` (backwards: after `lo`) is read,
        // and the rest of the places hold none (rows removed since the count).
        const bool allRead = int(rows.size()) < read.limit;
        if (read.backwards) {
            // Nearest `hi` first; the one row more than the page names the key before it.
            if (!allRead) {
                p.after = KeyOf(rows.back());
                rows.pop_back();
            } else {
                p.after = lo;
            }
            std::reverse(rows.begin(), rows.end());
            start = to - int(rows.size());
            if (allRead)
                none(from, start, lo);
        } else {
            p.after = read.after;
        }
        const int end = start + int(rows.size());
        const QVariantList upper = rows.empty() ? p.after : KeyOf(rows.back());
        if (!rows.empty()) {
            p.first = start;
            p.count = int(rows.size());
            p.last = upper;
            p.rows = std::move(rows);
            p.kept = true;
            p.used = ++m_clock;
            made.push_back(std::move(p));
        }
        if (!read.backwards && allRead)
            none(end, to, upper);
        std::sort(made.begin(), made.end(), [](const Page& a, const Page& b) { return a.first < b.first; });
    }
    const int added = int(made.size());
    m_pages.insert(m_pages.begin() + next, std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
    for (int p = next; p < next + added; ++p)
        if (m_pages[size_t(p)].kept)
            Keep(p);
    return PageHolding(row);
}

void PagedSqlModel::Drop(const Page& page) const
{
    if (!page.kept)
        return;
    std::vector<QByteArray>().swap(page.rows);
    page.kept = false;
}

void PagedSqlModel::Keep(int page) const
{
    m_pages[size_t(page)].used = ++m_clock;
    // Only the pages used last keep their rows.
    auto kept = std::count_if(m_pages.begin(), m_pages.end(), [](const Page& p) { return p.kept; });
    for (; kept > kKeptPages; --kept) {
        const Page* oldest = nullptr;
        for (const Page& p : m_pages)
            if (p.kept && (!oldest || p.used < oldest->used))
                oldest = &p;
        Drop(*oldest);
    }
}

const std::vector<QByteArray>* PagedSqlModel::RowsOf(int page) const
{
    const Page& p = m_pages[size_t(page)];
    if (p.none)
        return &p.rows;
    if (!p.kept) {
        try {
            // The page's own key range, as far as it is still there.
            p.rows = Read(m_list.page(p.after, p.last, p.count));
            p.kept = true;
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
    int page = PageHolding(item.row());
    if (page >= 0 && m_heldOnly && !m_pages[size_t(page)].kept)
        return {};
    if (page < 0) {
        if (!m_whole || m_heldOnly)
            return {};
        try {
            page = Fill(item.row());
        } catch (const AppError& e) {
            // Nothing throws through the grid's painting; the next painting tries again.
            qWarning().noquote() << "PagedSqlModel: the rows shown could not be read:" << e.UserText() << e.Detail();
            return {};
        }
        if (page < 0)
            return {};
    }
    const std::vector<QByteArray>* rows = RowsOf(page);
    const size_t at = size_t(item.row() - m_pages[size_t(page)].first);
    if (!rows || at >= rows->size() || rows->at(at).isEmpty())
        return {};
    return ValueAt(rows->at(at), item.column(), m_columns);
}

QModelIndexList PagedSqlModel::match(const QModelIndex& start, int role, const QVariant& value, int hits,
                                     Qt::MatchFlags flags) const
{
    m_heldOnly = true;
    const auto readAgain = qScopeGuard([this] { m_heldOnly = false; });
    return QSqlQueryModel::match(start, role, value, hits, flags);
}

bool PagedSqlModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !m_list.IsEmpty() && !m_atEnd && !m_whole;
}

void PagedSqlModel::fetchMore(const QModelIndex& parent)
{
    // The base's reset calls this while a new list is set: its page is read already.
    if (parent.isValid() || m_setting || m_atEnd || m_whole || m_list.IsEmpty())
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
    p.kept = true;
    beginInsertRows(QModelIndex(), m_rowCount, m_rowCount + p.count - 1);
    m_pages.push_back(std::move(p));
    m_rowCount += m_pages.back().count;
    endInsertRows();
    Keep(int(m_pages.size()) - 1);
}

void PagedSqlModel::clear()
{
    beginResetModel();
    m_list = PagedSql();
    m_pages.clear();
    m_keyColumns.clear();
    m_rowCount = 0;
    m_columns = 0;
    m_atEnd = true;
    m_whole = false;
    m_shape.clear();
    endResetModel();
    QSqlQueryModel::clear();
}
