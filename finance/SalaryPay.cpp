/*
 * Works out a pay slip's figures. ComputePay picks the commission by add mode and derives an
 * absence deduction from the days attended, then PayTotal nets them; each figure is rounded half
 * up to two decimals.
 */
#include "finance/SalaryPay.h"

#include "core/Utils.h"

double PayTotal(double commission, double base, double bonus, double tax, double lateEarly, double absence)
{
    return RoundHalfUp(commission + base + bonus - tax - lateEarly - absence, 2);
}

PayFigures ComputePay(const PayInput& in)
{
    PayFigures out;
    switch (in.mode) {
    case SalaryAddMode::ByItem:
        out.commission = RoundHalfUp(in.perItem * in.items, 2);
        break;
    case SalaryAddMode::ByAmount:
        out.commission = RoundHalfUp(in.percent * in.salesAmount * 0.01, 2);
        break;
    case SalaryAddMode::None:
        out.commission = 0;
        break;
    // Any mode other than the three named ones takes the commission as entered.
    default:
        out.commission = RoundHalfUp(in.enteredCommission, 2);
        break;
    }
    // The deduction needs at least one working day, which also keeps the divisor non-zero, and is
    // none when attendance meets or exceeds the working days. Example: base 3000, 22 working days,
    // 20 attended gives 2*3000/22, which is 272.73.
    if (in.workingDays >= 1 && in.attendedDays < in.workingDays)
        out.absence = RoundHalfUp(double(in.workingDays - in.attendedDays) * in.base / double(in.workingDays), 2);
    out.total = PayTotal(out.commission, in.base, in.bonus, in.tax, in.lateEarly, out.absence);
    return out;
}
