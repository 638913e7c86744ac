#pragma once
#include <QLineEdit>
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

// The password pair of a login: "0" in either field removes the password; otherwise two
// filled-in fields must agree (an empty confirmation is accepted).
inline bool PasswordsAgree(const QString& password, const QString& confirmation)
{
    if (password == QLatin1String("0") || confirmation == QLatin1String("0"))
        return true;
    const QString p = password.trimmed();
    const QString c = confirmation.trimmed();
    return p.isEmpty() || c.isEmpty() || p == c;
}

// Empties a password pair; "不修改请留空" only when a stored password is being changed
// (an empty field keeps it), not for a new login.
inline void ResetPasswordFields(QLineEdit* password, QLineEdit* confirmation, bool changing)
{
    for (QLineEdit* e : {password, confirmation}) {
        e->clear();
        e->setPlaceholderText(changing ? QStringLiteral("不修改请留空") : QString());
    }
}
