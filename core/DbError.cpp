#include "core/DbError.h"

#include <QSqlError>

DbError::DbError(const QString& message, const QString& statement)
    : AppError(message, statement)
{
}

QString DbError::Text() const
{
    if (Statement().isEmpty())
        return Message();
    return Message() + QStringLiteral("\n") + Statement();
}

void ThrowDbError(const QSqlError& error, const QString& statement)
{
    const QString text = error.text();
    if (text.contains(QLatin1String("UNIQUE constraint failed"), Qt::CaseInsensitive))
        throw UniqueKeyError(text, statement);
    throw DbError(text, statement);
}
