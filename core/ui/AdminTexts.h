#pragma once
#include <QString>

// Texts and small checks shared by the administration windows.
namespace AdminTexts {
inline QString LoginNameEmpty() { return QStringLiteral("登录名不能为空!"); }
inline QString PasswordsDiffer() { return QStringLiteral("两次输入的密码不一致!"); }
inline QString ConfirmDeleteTitle() { return QStringLiteral("确认删除"); }
} // namespace AdminTexts

// A text the checks treat as not filled in: empty, only blanks, or "0".
inline bool IsEmptyText(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() || t == QLatin1String("0");
}
