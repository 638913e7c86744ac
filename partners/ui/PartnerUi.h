#pragma once
#include "core/ui/kit/ListFrm.h"
#include "partners/PartnerDaoSupport.h"

#include <QString>

#include <functional>

// Pieces the partner windows share.
namespace partner_ui {

// The logged-in user's SysUser id, -1 before a login.
int LoggedInUserId();

// Empty (once trimmed) passes; anything else must pass the format check as typed.
inline bool EmptyOr(const QString& text, bool (*valid)(const QString&))
{
    return text.trimmed().isEmpty() || valid(text);
}

inline QString ConfirmDeleteTitle() { return QStringLiteral("确认删除"); }

// The delete picture of a partner list: nothing without a current record; the question;
// the default row refused before the database is asked; then the guarded delete, whose
// refusal is shown with the row left in place. The list is refreshed after a delete.
// `defaultText` empty: the list has no default row.
void DeleteCurrent(ListFrm* list, const QString& defaultText, const QString& failText,
                   const std::function<DeleteResult(int id)>& remove, const std::function<void()>& refresh);

} // namespace partner_ui
