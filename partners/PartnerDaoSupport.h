#pragma once
#include "core/DbTypes.h"

#include <functional>

#include <QString>

// Pieces the partner and staff data-access classes share.

// What a guarded delete did: the row is gone, or the delete was refused and nothing
// changed; Refusal is then the text the window shows.
struct DeleteResult {
    bool Deleted = false;
    QString Refusal;

    static DeleteResult Done() { return DeleteResult{true, QString()}; }
    static DeleteResult Refused(const QString& text) { return DeleteResult{false, text}; }
    explicit operator bool() const { return Deleted; }
};

class BaseDao;

namespace partners_detail {

// A null text binds as NULL; text columns want the empty text.
inline QString Text(const QString& s) { return s.isNull() ? QStringLiteral("") : s; }

// "0" stands for no value in every entry field; blanks are no value either.
inline bool IsNoText(const QString& s) { return s == QLatin1String("0") || s.trimmed().isEmpty(); }

// Appends " and <column> LIKE '%text%'" (matched literally) unless the text is "0" or
// blank; `trim` says whether the pattern takes the text trimmed or as typed.
void AppendNameFilter(SqlFragment& sql, const QString& column, const QString& text, bool trim);

// Throws DbError with `message` when a required name is "0" or blank.
void RequireName(const QString& name, const QString& message);

// Throws DbError with `message` when an update found no row to change.
void RequireRowChanged(int rows, const QString& message);

// Deletes row `id` of `table` (key Id) unless `canDelete` says no, in one transaction, so
// nothing can come to name the row between the check and the delete. `alsoDelete` runs in
// the same transaction just before the row goes.
DeleteResult GuardedDelete(BaseDao& dao, const QString& table, int id, const std::function<bool()>& canDelete,
                           const QString& refusal, const std::function<void()>& alsoDelete = {});

} // namespace partners_detail
