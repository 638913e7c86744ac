#pragma once
#include <QDate>
#include <QString>

#include <optional>

// An amount as typed into an entry field, read once the text is trimmed: nullopt when it
// is no finite number (empty, a lone "-" or ".", text, an overflow to infinity).
std::optional<double> ParseAmount(const QString& text);

// One row of OtherIncome as the entry windows book it: an income (amount > 0) or an
// expense (amount < 0), dated at the start of the day, for the shop of the handler.
struct OtherIncomeBooking {
    QDate Date;
    int IncomeType = -1;  // Codes.Id (IncomeType or PayType; 10 a salary)
    double Amount = 0;
    int EmployeeId = -1;  // the member of staff paid (salaries), else -1
    int OperatorId = -1;  // SysUser.Id of the handler
    QString Rem;
};

// Writes the row (one statement); the shop is the handler's (ShopDao::GetUserShopId, -1
// when the handler is not listed). Returns the new row's id; throws DbError on failure.
qint64 BookOtherIncome(const OtherIncomeBooking& booking);
