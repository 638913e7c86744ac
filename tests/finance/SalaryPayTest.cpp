/*
 * Checks ComputePay and PayTotal: commission by add mode, the absence deduction from working and
 * attended days, and how the total combines every figure, with expected values rounded to cents.
 */
#include "finance/SalaryPay.h"

#include <gtest/gtest.h>

namespace {

// Only the mode is set. The other fields keep PayInput's defaults, which the total checks expect
// to add nothing.
PayInput Base(int mode)
{
    PayInput in;
    in.mode = mode;
    return in;
}

TEST(SalaryPayTest, CommissionByModeWithDecimalCountsAndRates)
{
    // Mode 0 differs from SalaryAddMode::None. None gives no commission even with a figure
    // entered, while 0 takes the entered figure as it is. ByAmount rounds to cents: 2.5 % of
    // 333.33 is 8.33325, shown as 8.33.
    const struct {
        int mode;
        double perItem, percent, items, amount, entered;
        double commission;
    } cases[] = {
        {SalaryAddMode::ByItem, 2, 0, 7, 0, 0, 14},          // 2 x 7
        {SalaryAddMode::ByAmount, 0, 5, 0, 1200, 0, 60},     // 5 % of 1200
        {SalaryAddMode::ByItem, 1.5, 0, 2.5, 0, 0, 3.75},    // decimals count, not 0
        {SalaryAddMode::ByAmount, 0, 2.5, 0, 333.33, 0, 8.33}, // rounded to cents
        {SalaryAddMode::None, 2, 5, 7, 1200, 99, 0},
        {0, 2, 5, 7, 1200, 12.5, 12.5},                      // no mode: the figure entered
        {SalaryAddMode::ByItem, 2, 0, 0, 0, 0, 0},           // nothing sold
    };
    for (const auto& c : cases) {
        PayInput in = Base(c.mode);
        in.perItem = c.perItem;
        in.percent = c.percent;
        in.items = c.items;
        in.salesAmount = c.amount;
        in.enteredCommission = c.entered;
        const PayFigures f = ComputePay(in);
        EXPECT_DOUBLE_EQ(f.commission, c.commission) << c.mode << " " << c.items << " " << c.amount;
        EXPECT_DOUBLE_EQ(f.total, c.commission) << c.mode;
    }
}

TEST(SalaryPayTest, AbsenceDeductionFromWorkingAndAttendedDays)
{
    // The deduction is the missed days' share of base, rounded to cents. It is 0 when working days
    // are -1 or 0, or when attended days reach or pass them.
    const struct {
        int working, attended;
        double base, absence;
    } cases[] = {
        {22, 20, 3000, 272.73}, // 2 x 3000 / 22 = 272.727...
        {22, 22, 3000, 0},
        {-1, 20, 3000, 0},      // working days not set
        {0, 0, 3000, 0},
        {22, 0, 3000, 3000},    // absent the whole month
        {22, 23, 3000, 0},      // more days than the month has: no negative deduction
        {21, 20, 0, 0},         // no base salary
    };
    for (const auto& c : cases) {
        PayInput in = Base(SalaryAddMode::None);
        in.workingDays = c.working;
        in.attendedDays = c.attended;
        in.base = c.base;
        const PayFigures f = ComputePay(in);
        EXPECT_DOUBLE_EQ(f.absence, c.absence) << c.working << "/" << c.attended;
        EXPECT_DOUBLE_EQ(f.total, c.base - c.absence) << c.working << "/" << c.attended;
    }
}

TEST(SalaryPayTest, TotalAddsCommissionBaseBonusAndTakesOffTaxLateAndAbsence)
{
    PayInput in = Base(SalaryAddMode::ByItem);
    in.perItem = 2;
    in.items = 7;
    in.base = 3000;
    in.workingDays = 22;
    in.attendedDays = 20;
    in.bonus = 200.5;
    in.tax = 150.25;
    in.lateEarly = 30;
    const PayFigures f = ComputePay(in);
    EXPECT_DOUBLE_EQ(f.commission, 14);
    EXPECT_DOUBLE_EQ(f.absence, 272.73);
    // 14 + 3000 + 200.5 - 150.25 - 30 - 272.73, from the rounded deduction shown.
    EXPECT_DOUBLE_EQ(f.total, 2761.52);
    // PayTotal adds its first three arguments and takes off the last three as given.
    EXPECT_DOUBLE_EQ(PayTotal(14, 3000, 200.5, 150.25, 30, 272.73), 2761.52);
    // Totals may go below zero. EXPECT_DOUBLE_EQ's few-ULP tolerance absorbs 0.1 + 0.2 not being
    // exactly 0.3 in binary.
    EXPECT_DOUBLE_EQ(PayTotal(0, 0, 0, 0.1, 0.2, 0), -0.3);
}

} // namespace
