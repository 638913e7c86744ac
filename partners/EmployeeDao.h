#pragma once
#include "core/BaseDao.h"
#include "core/DbTypes.h"
#include "partners/EmployeeInfo.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// Attendance states (ids of the WorkState codes): how the user came and left that day.
namespace WorkStateCode {
constexpr int OnTimeOpen = 35;   // on time, not yet clocked out
constexpr int LateOpen = 36;     // late, not yet clocked out
constexpr int OnTimeNormal = 34; // on time, left normally
constexpr int LateNormal = 28;   // late, left normally
constexpr int OnTimeEarly = 29;  // on time, left early
constexpr int LateEarly = 30;    // late, left early
constexpr int NoInNormal = 37;   // no check-in, left normally
constexpr int NoInEarly = 38;    // no check-in, left early
} // namespace WorkStateCode

// The states a month's statistics count as late, and as early (a day never clocked out
// counts as early).
inline constexpr int LateWorkStates[] = {WorkStateCode::LateNormal, WorkStateCode::LateEarly,
                                         WorkStateCode::NoInNormal, WorkStateCode::NoInEarly};
inline constexpr int EarlyWorkStates[] = {WorkStateCode::OnTimeEarly, WorkStateCode::LateEarly,
                                          WorkStateCode::OnTimeOpen, WorkStateCode::LateOpen};

// A user's attendance in one month: days with a row, late days, early days.
struct AttendanceStats {
    int WorkDays = 0;
    int LateCount = 0;
    int EarlyCount = 0;
};

// A user's sales in one month: pieces sold and the sales amount (received plus
// receivable) of the counted orders.
struct StaffSellTotals {
    double PdtCount = 0;
    double SellAmount = 0;
};

// Data access of the customer-service staff: staff records (EmployeeInfo), attendance
// (EmployeeWork) and sales performance (read from the sales orders).
//
// Staff records use the staff Id (EmployeeInfo.Id); attendance and sales use the user id
// (SysUser.Id). Every value is bound; every failure throws DbError; operations that write
// more than one row run in one Transaction.
class EmployeeDao : public BaseDao {
public:
    // ---- Staff records -----------------------------------------------------------------
    // Appends the active staff with Id, EmployeeName and Salary only, by name.
    void GetAllEmployees(QList<EmployeeInfo>& list);
    // The whole row (deleted members too), nullopt when there is none.
    std::optional<EmployeeInfo> GetEmployeeById(int id);
    // The member's shop (deleted members too), -1 when there is no such row.
    int GetEmployeeShop(int id);
    // The staff grid. Columns: 0 name, 1 e-mail, 2 MSN, 3 QQ, 4 WangWang, 5 mobile,
    // 6 salary, 7 the shop's ShortName (empty when the shop is gone), 8 remark, 9 Id;
    // active staff, by name.
    SqlFragment GetEmployeeListSql() const;
    // Inserts an active member (EmployeeType keeps its column default); returns the Id.
    int AddEmployee(const EmployeeInfo& employee);
    // Rewrites the member with the record's Id (EmployeeType untouched) and gives every
    // staff system user of the member (deleted ones too, never an administrator) the new
    // name, in one transaction. Throws when the member is gone.
    void UpdateEmployee(const EmployeeInfo& employee);
    // Marks the member deleted, marks every staff system user of the member deleted and
    // removes all their logins, in one transaction. Throws when there is no such member.
    void DeleteEmployee(int id);

    static QString NoNameText() { return QStringLiteral("客服名称不能为空,请重新输入!"); }

    // ---- Attendance ------------------------------------------------------------------------
    // A user has at most one row a day. The working hours come from the WorkTime and
    // OffWorkTime settings (9:00:00 and 18:00:00 when unset); a moment counts to the
    // second. Coming at WorkTime or later is late; leaving before OffWorkTime is early.
    //
    // Records a check-in. When the day already holds an earlier check-in, that one stands
    // and nothing is written: the result is the day at the earlier time. Otherwise the
    // check-in time is written (into the day's row or a new one) with the state 35/36, or,
    // on a day that already holds a check-out time, the state of both times (34, 28, 29,
    // 30); the result is `moment`. One transaction.
    QDateTime CheckIn(int userId, const QDateTime& moment);
    // Records a check-out; the result is `moment`. Without a row that day the row is made
    // with the check-out alone (37 normal, 38 early). Otherwise the check-out time is
    // (re)written and the state follows the stored one's check-in: late after 36, 28, 30;
    // no check-in after 37, 38; on time after any other. One transaction.
    QDateTime CheckOut(int userId, const QDateTime& moment);
    // Sets the state of a user's day (a WorkState code; anything else throws), making the
    // day's row when there is none; the times stay.
    void SetWorkState(int userId, const QDate& day, int state);
    // The month's days with a row, late days and early days.
    AttendanceStats GetAttendanceStats(int userId, int year, int month);
    // The month's attendance, by day. Columns: 0 day ("yyyy-MM-dd"), 1 check-in and
    // 2 check-out ("08时05分09秒", empty when none), 3 the state's text.
    SqlFragment GetAttendanceListSql(int userId, int year, int month) const;

    // ---- Sales performance ---------------------------------------------------------------
    // The orders counted are the user's (ChargeId) sales orders that the books count
    // (FinanceDao::SellDoneCondition); pieces are the sum of their lines' ItemCount (an
    // order without lines adds its amount and no pieces), the amount is ActuallyIncome +
    // ShouldIncome.
    //
    // Twelve rows, one per month: 0 month text ("3月"), 1 pieces, 2 amount (0 for a month
    // without sales), 3 month number (Mon).
    SqlFragment GetStaffSellByMonthSql(int userId, int year) const;
    // One row per day with sales, by day: 0 month, 1 day, 2 pieces, 3 amount.
    SqlFragment GetStaffSellByDaySql(int userId, int year, int month) const;
    // One row per counted order, by date: 0 order number, 1 date ("2017年1月9日"),
    // 2 pieces, 3 amount.
    SqlFragment GetStaffSellOrdersSql(int userId, int year, int month) const;
    // The month's totals (the commission figure); both 0 without sales.
    StaffSellTotals GetStaffMonthSellTotals(int userId, int year, int month);
    // The statement GetStaffMonthSellTotals runs: one row, pieces and amount.
    SqlFragment GetStaffMonthSellTotalsSql(int userId, int year, int month) const;

private:
    struct WorkDay {
        int Id = -1;
        QTime WorkTime;    // invalid: no check-in
        QTime OffWorkTime; // invalid: no check-out
        int WorkState = 0;
    };
    std::optional<WorkDay> FindWorkDay(int userId, const QDate& day);
};
