#include "core/ui/kit/PagedSqlModel.h"

#include "core/BaseDao.h"
#include "core/DBMgr.h"
#include "core/DbError.h"

#include <QSqlQuery>
#include <QtDebug>

#include <sqlite3.h>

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

} // namespace

PagedSqlModel::PagedSqlModel(QObject* parent) : QSqlQueryModel(parent) {}

PagedSqlModel::~PagedSqlModel() { Close(); }

void PagedSqlModel::Close()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
}

void PagedSqlModel::SetStatement(const SqlFragment& sql)
{
    BaseDao dao;
    sqlite3* db = DBMgr::HandleOf(dao.GetConnection());
    if (!db)
        throw DbError(QStringLiteral("数据库没有连接"), sql.sql);
    sqlite3_stmt* st = nullptr;
    const QByteArray text = sql.sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK) {
        const int code = sqlite3_extended_errcode(db);
        const QString why = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(st);
        ThrowDbError(code, why, sql.sql);
    }
    for (int i = 0; i < sql.params.size(); ++i)
        Bind(st, i + 1, sql.params.at(i));
    // The field names and record of the base: the same statement, no row read.
    QSqlQuery fields(dao.GetConnection());
    try {
        BaseDao::Run(fields, QStringLiteral("SELECT * FROM (%1) LIMIT 0").arg(sql.sql), sql.params);
    } catch (...) {
        sqlite3_finalize(st);
        throw;
    }
    // The first page, read before the reset so that a failing statement changes nothing.
    std::vector<QByteArray> first;
    Close();
    m_stmt = st;
    m_columns = sqlite3_column_count(st);
    ReadRows(first, kPage);
    m_setting = true;
    m_rows.clear();
    setQuery(std::move(fields)); // resets the model; its fetchMore takes the first page
    m_rows = std::move(first);
    m_setting = false;
    beginResetModel();
    endResetModel();
}

void PagedSqlModel::ReadRows(std::vector<QByteArray>& into, int limit)
{
    for (int n = 0; m_stmt && n < limit; ++n) {
        const int rc = sqlite3_step(m_stmt);
        if (rc != SQLITE_ROW) {
            if (rc != SQLITE_DONE)
                qWarning("PagedSqlModel: reading stopped: %s", sqlite3_errmsg(sqlite3_db_handle(m_stmt)));
            Close();
            return;
        }
        QByteArray row;
        row.reserve(m_columns * 12);
        for (int c = 0; c < m_columns; ++c) {
            const int type = sqlite3_column_type(m_stmt, c);
            row.append(char(type));
            switch (type) {
            case SQLITE_INTEGER:
                Put(row, qint64(sqlite3_column_int64(m_stmt, c)));
                break;
            case SQLITE_FLOAT:
                Put(row, sqlite3_column_double(m_stmt, c));
                break;
            case SQLITE_TEXT:
            case SQLITE_BLOB: {
                const void* p = type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(m_stmt, c))
                                                    : sqlite3_column_blob(m_stmt, c);
                const qint32 size = sqlite3_column_bytes(m_stmt, c);
                Put(row, size);
                row.append(static_cast<const char*>(p), size);
                break;
            }
            default:
                break;
            }
        }
        into.push_back(std::move(row));
    }
}

int PagedSqlModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PagedSqlModel::data(const QModelIndex& item, int role) const
{
    if (!item.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole) || item.row() >= int(m_rows.size()) ||
        item.column() >= m_columns)
        return {};
    const QByteArray& row = m_rows[size_t(item.row())];
    const char* p = row.constData();
    for (int c = 0; c < m_columns; ++c) {
        const int type = *p++;
        const bool wanted = c == item.column();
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

bool PagedSqlModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && m_stmt; }

void PagedSqlModel::fetchMore(const QModelIndex& parent)
{
    // The base's reset calls this while a new statement is set: its page is read already.
    if (parent.isValid() || m_setting || !m_stmt)
        return;
    std::vector<QByteArray> more;
    ReadRows(more, kPage);
    if (more.empty())
        return;
    const int first = int(m_rows.size());
    beginInsertRows(QModelIndex(), first, first + int(more.size()) - 1);
    m_rows.insert(m_rows.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    endInsertRows();
}

void PagedSqlModel::clear()
{
    beginResetModel();
    Close();
    m_rows.clear();
    m_columns = 0;
    endResetModel();
    QSqlQueryModel::clear();
}
