#pragma once
#include "core/AppError.h"

#include <QString>

// A stock booking refused because of its input (unknown product, empty code, a count
// that is negative or not a number, an allocation without stock in the source
// warehouse, a style key that names no goods, ...). The message is meant for the user.
// Nothing was written.
class StockError : public AppError {
public:
    explicit StockError(const QString& message);
    const QString& Message() const { return UserText(); }
};
