#pragma once
#include <optional>

// Commission modes of the pay (code list SalaryAddType).
namespace SalaryAddMode {
constexpr int ByItem = 25;   // a fixed amount per item sold
constexpr int ByAmount = 26; // a percentage of the month's sales amount
constexpr int None = 27;     // no commission
} // namespace SalaryAddMode

// What a month's pay is worked out from. Counts and rates are decimals: 2.5 items at 1.5
// per item earn 3.75.
struct PayInput {
    int mode = SalaryAddMode::None;
    double perItem = 0;        // amount per item (mode 25)
    double percent = 0;        // percent of the sales amount (mode 26), 5 for 5 %
    double items = 0;          // items sold in the month
    double salesAmount = 0;    // sales amount of the month
    double base = 0;           // base salary
    int workingDays = -1;      // working days of the month; below 1 when not set
    int attendedDays = 0;      // days the member of staff attended
    double bonus = 0;
    double tax = 0;            // tax and insurance
    double lateEarly = 0;      // late and early deduction
    // The commission kept for a mode that is none of 25-27 (the user's own figure).
    double enteredCommission = 0;
};

struct PayFigures {
    double commission = 0; // rounded to cents
    double absence = 0;    // absence deduction, rounded to cents
    double total = 0;      // commission + base + bonus - tax - lateEarly - absence, in cents
};

// The month's pay:
//  - commission: mode 25 perItem x items, 26 percent % of the sales amount, 27 none, any
//    other mode the entered figure;
//  - absence deduction: base x (working days - attended days) / working days when the
//    working days are set (at least 1), else 0; never below 0 (a member of staff who
//    worked more days than the month has gets no extra pay from it);
//  - total: commission + base + bonus - tax - late/early deduction - absence deduction,
//    from the rounded commission and deduction, so the figures shown add up.
PayFigures ComputePay(const PayInput& in);
// The total alone, from figures the user may have changed by hand.
double PayTotal(double commission, double base, double bonus, double tax, double lateEarly, double absence);
