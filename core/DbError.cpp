#include "core/DbError.h"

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
