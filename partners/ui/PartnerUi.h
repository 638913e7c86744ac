#pragma once

#include <QString>

// Pieces the partner windows share.
namespace partner_ui {

// The logged-in user's SysUser id, -1 before a login.
int LoggedInUserId();

// Empty (once trimmed) passes; anything else must pass the format check as typed.
inline bool EmptyOr(const QString& text, bool (*valid)(const QString&))
{
    return text.trimmed().isEmpty() || valid(text);
}

} // namespace partner_ui
