#pragma once
#include "core/AppError.h"

// A report could not be run: its project file is missing or damaged, or a report, page,
// region or component it was asked for does not exist. The user text names the file and
// the name; nothing has been printed when it is thrown.
class ReportError : public AppError {
public:
    using AppError::AppError;
};
