/*
 * Turns a typed amount into a number and books one OtherIncome row. BookOtherIncome looks up the
 * handler's shop first, so a caller is expected to have the amount from ParseAmount before filling
 * a booking.
 */
#include "finance/OtherIncomeBooking.h"

#include "core/CommonInfo.h"
#include "core/SysRecords.h"
#include "partners/ShopDao.h"
#include "products/PdtStockDao.h"

#include <QDateTime>

#include <cmath>

std::optional<double> ParseAmount(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

qint64 BookOtherIncome(const OtherIncomeBooking& b)
{
    const std::optional<SysUserInfo> user = GetCommonInfo()->FindSysUser(b.OperatorId);
    // An operator that FindSysUser does not find still gets the row, booked under shop -1.
    const int shopId = user ? ShopDao().GetUserShopId(*user) : -1;
    return PdtStockDao().AddOtherIncome(QDateTime(b.Date, QTime(0, 0)), b.IncomeType, b.Amount, shopId, -1, -1,
                                        b.EmployeeId, b.OperatorId, b.Rem);
}
