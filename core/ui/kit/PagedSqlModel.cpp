#include "core/ui/kit/PagedSqlModel.h"

#include "core/AppError.h"
#include "core/BaseDao.h"
#include "core/DBMgr.h"
#include "core/DbError.h"

#include <QSqlQuery>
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

// Finalises the statement on every way out of a read.
struct Statement {
    sqlite3_stmt* st = nullptr;
    ~Statement() { sqlite3_finalize(st); }
};

} // namespace

PagedSqlModel::PagedSqlModel(QObject* parent) : QSqlQueryModel(parent) {}

PagedSqlModel::~PagedSqlModel() = default;

std::vector<QByteArray> PagedSqlModel::Read(const SqlFragment& sql, int* columns, QByteArrayList* shape) const
{
    BaseDao dao;
    sqlite3* db = DBMgr::HandleOf(dao.GetConnection());
    if (!db)
        throw DbError(QStringLiteral("数据库没有连接"), sql.sql);
    Statement s;
    const QByteArray text = sql.sql.toUtf8();
    auto fail = [&] { ThrowDbError(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)), sql.sql); };
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &s.st, nullptr) != SQLITE_OK)
        fail();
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

void PagedSqlModel::Refresh(int row)
{
    if (m_list.IsEmpty())
        return;
    const int at = m_pages.empty() ? -1 : PageOf(std::clamp(row, 0, std::max(0, m_rowCount - 1)));
    if (at < 0) {
        SetList(m_list);
        return;
    }
    const Page& page = m_pages[size_t(at)];
    std::vector<QByteArray> rows = Read(m_list.Page(page.after, kPage));
    // The rows from this page on are replaced by the page read now.
    const int first = page.first;
    const int oldCount = m_rowCount;
    const int newCount = first + int(rows.size());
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
        p.rows = std::move(rows);
        p.used = ++m_clock;
        m_kept = 1;
    }
    m_rowCount = newCount;
    m_atEnd = m_pages.empty() || m_pages.back().count < kPage;
    if (newCount < oldCount)
        endRemoveRows();
    else if (newCount > oldCount)
        endInsertRows();
    if (m_rowCount > 0)
        emit dataChanged(index(0, 0), index(m_rowCount - 1, std::max(0, m_columns - 1)));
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
