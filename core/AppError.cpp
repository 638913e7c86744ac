/*
 * Builds the error with the user text as what() and keeps both texts.
 */
#include "core/AppError.h"

AppError::AppError(const QString& userText, const QString& detail)
    : std::runtime_error(userText.toStdString()), m_userText(userText), m_detail(detail)
{
}
