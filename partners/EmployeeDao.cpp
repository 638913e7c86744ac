/*
 * Reads and writes the staff records, the daily attendance rows and the staff's sales figures
 * through the BaseDao helpers. Staff writes bind the shared Columns() list with Values(), and a
 * rename or deletion carries over to the staff system users picked by kStaffUsers inside one
 * Transaction. CheckIn, CheckOut and SetWorkState each find the day's row with FindWorkDay, then
 * update that row or insert one, with the state taken from the configured hours and the stored
 * state. The reports turn a year and month into a half-open Period of stored day starts and wrap
 * CountedOrders, whose three placeholders every report binds as user, from, to.
 */
#include "partners/EmployeeDao.h"

#include "core/DbError.h"
#include "core/PreparedStatements.h"
#include "core/SqlFragments.h"
#include "core/SysDao.h"
#include "core/Transaction.h"
#include "finance/FinanceDao.h"
#include "partners/PartnerDaoSupport.h"

#include <QSqlQuery>
#include <QStringList>

using namespace partners_detail;

namespace {

// ---- Staff records ------------------------------------------------------------------------

const QStringList& Columns()
{
    // The order must match Values() item by item. Id and EmployeeType are absent, so an insert
    // leaves EmployeeType to its column default and an update never touches it.
    static const QStringList columns{QStringLiteral("EmployeeName"), QStringLiteral("EMail"), QStringLiteral("MSN"),
                                     QStringLiteral("QQ"),           QStringLiteral("WangWang"), QStringLiteral("Phone"),
                                     QStringLiteral("Salary"),       QStringLiteral("Shop"),  QStringLiteral("Rem")};
    return columns;
}

// Text turns a null QString into an empty one, so the text columns get '' rather than NULL; Salary
// and Shop go as they are.
QVariantList Values(const EmployeeInfo& e)
{
    return {Text(e.EmployeeName), Text(e.EMail), Text(e.MSN),  Text(e.QQ), Text(e.WangWang),
            Text(e.Phone),        e.Salary,      e.Shop,       Text(e.Rem)};
}

// The staff system users of a member: every SysUser outside the administrators' group
// whose UserIdInGroup is the staff Id.
const QString kStaffUsers = QStringLiteral("AuthGroupId <> 1 AND UserIdInGroup = ?");

// ---- Periods ------------------------------------------------------------------------------

// [first day of the month, first day of the next month) in the stored form, so that the
// date indexes serve the range.
struct Period {
    // From is the first day's stored start and is included; To is the first day of the next period
    // and is excluded.
    QString From;
    QString To;
};

// Example: 2017, 12 gives From for 2017-12-01 and To for 2018-01-01, since addMonths carries into
// the next year. A month outside 1..12 makes an invalid QDate, and years below 1 are refused
// although QDate accepts them; both throw before any SQL is built.
Period MonthPeriod(int year, int month)
{
    const QDate first(year, month, 1);
    if (month < 1 || month > 12 || !first.isValid() || year < 1)
        throw DbError(QStringLiteral("无效的年份或月份: %1年%2月").arg(year).arg(month));
    return {ToDbDayStart(first), ToDbDayStart(first.addMonths(1))};
}

// Example: 2017 gives the range [2017-01-01, 2018-01-01) in stored form; a year of 0 or below
// throws.
Period YearPeriod(int year)
{
    const QDate first(year, 1, 1);
    if (!first.isValid() || year < 1)
        throw DbError(QStringLiteral("无效的年份: %1").arg(year));
    return {ToDbDayStart(first), ToDbDayStart(first.addYears(1))};
}

// ---- Attendance ------------------------------------------------------------------------

const QString kTimeFormat = QStringLiteral("HH:mm:ss");

// A NULL or blank column reads as an invalid QTime, which WorkDay uses to mean "no time". A
// single-digit hour such as "8:05:09" is accepted too. Any other text throws, so one bad stored
// time makes the whole check-in or check-out fail.
QTime ReadTime(const QVariant& v)
{
    if (v.isNull())
        return QTime();
    const QString s = v.toString().trimmed();
    if (s.isEmpty())
        return QTime();
    QTime t = QTime::fromString(s, kTimeFormat);
    if (!t.isValid())
        t = QTime::fromString(s, QStringLiteral("H:mm:ss"));
    if (!t.isValid())
        throw DbError(QStringLiteral("考勤记录中的时间“%1”无效").arg(s));
    return t;
}

// The time of day to the second (what is stored and compared).
QTime ToSecond(const QTime& t) { return QTime(t.hour(), t.minute(), t.second()); }

// Writes the first format ReadTime tries, so a written time reads back unchanged.
QString TimeText(const QTime& t) { return t.toString(kTimeFormat); }

bool IsIn(int state, std::initializer_list<int> states)
{
    for (int s : states)
        if (s == state)
            return true;
    return false;
}

// The state of a day with both times.
int StateOfBoth(bool late, bool early)
{
    // Example: late and not early gives LateNormal (28); on time and early gives OnTimeEarly (29).
    if (late)
        return early ? WorkStateCode::LateEarly : WorkStateCode::LateNormal;
    return early ? WorkStateCode::OnTimeEarly : WorkStateCode::OnTimeNormal;
}

// Spells a constant state array as an IN list, e.g. LateWorkStates becomes "28,30,37,38"; the
// values are compile-time constants spliced into the text, not bound.
template <size_t N> QString InList(const int (&states)[N])
{
    QStringList items;
    for (int s : states)
        items << QString::number(s);
    return items.join(QLatin1Char(','));
}

// ---- Sales performance ----------------------------------------------------------------------

// One row per counted order of the user in [from, to): OrderId, OrderDate, PdtCount
// (NULL without lines), SellAmount. Three bound values: user, from, to.
QString CountedOrders()
{
    // PdtCount is a correlated SUM, which is NULL for an order without lines, so the callers wrap
    // it in COALESCE where they need a number. The half-open range keeps out an order dated on the
    // first day of the next period.
    return QStringLiteral("SELECT b.OrderId AS OrderId, b.OrderDate AS OrderDate, "
                          "(SELECT SUM(i.ItemCount) FROM SellOrderItem i WHERE i.OrderId = b.OrderId) AS PdtCount, "
                          "b.ActuallyIncome + b.ShouldIncome AS SellAmount "
                          "FROM SellOrders b WHERE b.ChargeId = ? AND b.OrderDate >= ? AND b.OrderDate < ? AND")
        + FinanceDao::SellDoneCondition(QStringLiteral("b"));
}

} // namespace

// ---- Staff records ------------------------------------------------------------------------

void EmployeeDao::GetAllEmployees(QList<EmployeeInfo>& list)
{
    // Only active members (DeleteFlg = 0) are read. Id breaks ties between equal names so the
    // order is stable; every field other than Id, name and salary keeps its default.
    QSqlQuery& q = Select(QStringLiteral(
        "SELECT Id, EmployeeName, Salary FROM EmployeeInfo WHERE DeleteFlg = 0 ORDER BY EmployeeName, Id"));
    while (q.next()) {
        EmployeeInfo e;
        e.Id = q.value(0).toInt();
        e.EmployeeName = q.value(1).toString();
        e.Salary = q.value(2).toDouble();
        list.append(std::move(e));
    }
    q.finish();
}

std::optional<EmployeeInfo> EmployeeDao::GetEmployeeById(int id)
{
    // There is no DeleteFlg filter, so a deleted member is still found by its Id.
    QSqlQuery& q = Select(QStringLiteral("SELECT Id, EmployeeName, EmployeeType, EMail, MSN, QQ, WangWang, Phone, "
                                         "Salary, Shop, Rem FROM EmployeeInfo WHERE Id = ?"),
                          {id});
    std::optional<EmployeeInfo> found;
    if (q.next()) {
        EmployeeInfo e;
        e.Id = q.value(0).toInt();
        // Text turns a NULL column into an empty string, so callers never get a null QString.
        e.EmployeeName = Text(q.value(1).toString());
        e.EmployeeType = q.value(2).toInt();
        e.EMail = Text(q.value(3).toString());
        e.MSN = Text(q.value(4).toString());
        e.QQ = Text(q.value(5).toString());
        e.WangWang = Text(q.value(6).toString());
        e.Phone = Text(q.value(7).toString());
        e.Salary = q.value(8).toDouble();
        e.Shop = q.value(9).toInt();
        e.Rem = Text(q.value(10).toString());
        found = std::move(e);
    }
    q.finish();
    return found;
}

int EmployeeDao::GetEmployeeShop(int id)
{
    // Read by every order save (the shop of the order's charge): the statement is kept.
    CachedQuery q(Connection, QStringLiteral("SELECT Shop FROM EmployeeInfo WHERE Id = ?"), {id});
    // -1 when no row has the Id; a deleted member still reports its shop.
    return q.next() ? q.value(0).toInt() : -1;
}

SqlFragment EmployeeDao::GetEmployeeListSql() const
{
    // The LEFT JOIN keeps a member whose Shop names no shop row, with ShortName NULL; Id breaks
    // ties between equal names.
    return SqlFragment{QStringLiteral("SELECT a.EmployeeName, a.EMail, a.MSN, a.QQ, a.WangWang, a.Phone, a.Salary, "
                                      "b.ShortName, a.Rem, a.Id FROM EmployeeInfo a "
                                      "LEFT JOIN Shop b ON a.Shop = b.Id "
                                      "WHERE a.DeleteFlg = 0 ORDER BY a.EmployeeName, a.Id"),
                       {}};
}

int EmployeeDao::AddEmployee(const EmployeeInfo& employee)
{
    // The name is checked before anything is written. DeleteFlg is appended to a copy of the
    // shared list and its 0 to the values, so the two lists stay aligned and the new member is
    // active.
    RequireName(employee.EmployeeName, NoNameText());
    QStringList columns = Columns();
    QVariantList values = Values(employee);
    columns << QStringLiteral("DeleteFlg");
    values << 0;
    return int(InsertRecord(QStringLiteral("EmployeeInfo"), columns, values));
}

void EmployeeDao::UpdateEmployee(const EmployeeInfo& employee)
{
    // The name is checked before the transaction opens, so a blank name throws without touching
    // the database.
    RequireName(employee.EmployeeName, NoNameText());
    Transaction tx;
    // Zero changed rows means the Id is gone; the throw comes before Commit, so the user rename
    // below never runs.
    RequireRowChanged(UpdateRecordById(QStringLiteral("EmployeeInfo"), Columns(), Values(employee),
                                       QStringLiteral("Id"), employee.Id),
                      QStringLiteral("要修改的客服已不存在"));
    // The name binds to UserName and the staff Id to kStaffUsers' placeholder, in that order.
    // Deleted system users are renamed too, since kStaffUsers has no DeleteFlg test.
    ExecSql(QStringLiteral("UPDATE SysUser SET UserName = ? WHERE ") + kStaffUsers,
            {Text(employee.EmployeeName), employee.Id});
    tx.Commit();
}

void EmployeeDao::DeleteEmployee(int id)
{
    Transaction tx;
    // A soft delete: the row stays with DeleteFlg = 1, so GetEmployeeById and GetEmployeeShop
    // still find it.
    RequireRowChanged(UpdateRecordById(QStringLiteral("EmployeeInfo"), {QStringLiteral("DeleteFlg")}, {1},
                                       QStringLiteral("Id"), id),
                      QStringLiteral("要删除的客服已不存在"));
    // Every login of every staff user of the member, not only the first: a login deleted
    // and given again leaves several users behind.
    ExecSql(QStringLiteral("DELETE FROM LoginUser WHERE UserId IN (SELECT Id FROM SysUser WHERE ") + kStaffUsers
                + QStringLiteral(")"),
            {id});
    // The users are flagged, not removed. Both this statement and the login delete select users by
    // kStaffUsers alone, so they reach the same users.
    ExecSql(QStringLiteral("UPDATE SysUser SET DeleteFlg = 1 WHERE ") + kStaffUsers, {id});
    tx.Commit();
}

// ---- Attendance ------------------------------------------------------------------------

std::optional<EmployeeDao::WorkDay> EmployeeDao::FindWorkDay(int userId, const QDate& day)
{
    // WorkDate is matched by the range [day, next day) of stored day starts, so any stored value
    // within the day matches. If the day has several rows, the lowest Id wins. A stored time that
    // ReadTime cannot parse throws here.
    QSqlQuery q = SelectNew(QStringLiteral("SELECT Id, WorkTime, OffWorkTime, WorkState FROM EmployeeWork "
                                           "WHERE UserId = ? AND WorkDate >= ? AND WorkDate < ? ORDER BY Id LIMIT 1"),
                            {userId, ToDbDayStart(day), ToDbDayStart(day.addDays(1))});
    if (!q.next())
        return std::nullopt;
    WorkDay d;
    d.Id = q.value(0).toInt();
    d.WorkTime = ReadTime(q.value(1));
    d.OffWorkTime = ReadTime(q.value(2));
    d.WorkState = q.value(3).toInt();
    return d;
}

QDateTime EmployeeDao::CheckIn(int userId, const QDateTime& moment)
{
    // An invalid moment is rejected before the transaction opens, so nothing is written.
    if (!moment.isValid())
        throw DbError(QStringLiteral("签到时间无效"));
    const QDate day = moment.date();
    // Milliseconds are dropped, so the stored text and the comparisons below use the same second.
    const QTime t = ToSecond(moment.time());
    Transaction tx;
    const EmployeeSettingInfo hours = SysDao().GetWorkTimeSetting();
    const std::optional<WorkDay> found = FindWorkDay(userId, day);
    // The test is strictly earlier: an equal stored time falls through and writes the same values
    // again. Returning here skips Commit, and nothing has been written yet.
    if (found && found->WorkTime.isValid() && found->WorkTime < t)
        return QDateTime(day, found->WorkTime); // the earlier check-in stands

    // Example with the default 9:00:00: a check-in at exactly 09:00:00 is late (36); one at
    // 08:59:59 is on time (35).
    const bool late = t >= hours.WorkTime;
    int state = late ? WorkStateCode::LateOpen : WorkStateCode::OnTimeOpen;
    // A check-out already on the row turns the open state into a closed one; e.g. a stored
    // 17:30:00 check-out and an 08:50:00 check-in give OnTimeEarly (29). A row without a
    // check-out, such as one made by SetWorkState, gets 35 or 36 whatever its stored state was.
    if (found && found->OffWorkTime.isValid())
        state = StateOfBoth(late, found->OffWorkTime < hours.OffWorkTime);
    const QStringList columns{QStringLiteral("UserId"), QStringLiteral("WorkDate"), QStringLiteral("WorkTime"),
                              QStringLiteral("WorkState")};
    const QVariantList values{userId, ToDbDayStart(day), TimeText(t), state};
    // The update also rewrites UserId and WorkDate, with the values they already hold.
    if (found)
        UpdateRecordById(QStringLiteral("EmployeeWork"), columns, values, QStringLiteral("Id"), found->Id);
    else
        InsertRecord(QStringLiteral("EmployeeWork"), columns, values);
    tx.Commit();
    return moment;
}

QDateTime EmployeeDao::CheckOut(int userId, const QDateTime& moment)
{
    if (!moment.isValid())
        throw DbError(QStringLiteral("签退时间无效"));
    const QDate day = moment.date();
    const QTime t = ToSecond(moment.time());
    Transaction tx;
    const EmployeeSettingInfo hours = SysDao().GetWorkTimeSetting();
    // Leaving at exactly OffWorkTime is normal; with the default 18:00:00, a check-out at 17:59:59
    // is early.
    const bool early = t < hours.OffWorkTime;
    const std::optional<WorkDay> found = FindWorkDay(userId, day);
    if (!found) {
        // A check-out without a check-in makes a row with no WorkTime; its state, 37 or 38, keeps
        // that fact for any later CheckOut.
        InsertRecord(QStringLiteral("EmployeeWork"),
                     {QStringLiteral("UserId"), QStringLiteral("WorkDate"), QStringLiteral("OffWorkTime"),
                      QStringLiteral("WorkState")},
                     {userId, ToDbDayStart(day), TimeText(t),
                      early ? WorkStateCode::NoInEarly : WorkStateCode::NoInNormal});
    } else {
        // The check-in side comes from the stored state, not from the stored WorkTime. Example: a
        // stored LateOpen (36) and a 17:00:00 check-out give LateEarly (30); a stored NoInNormal
        // (37) and an early check-out give NoInEarly (38). A state outside these lists, such as
        // one set by SetWorkState, counts as on time.
        const int s = found->WorkState;
        int state;
        if (IsIn(s, {WorkStateCode::NoInNormal, WorkStateCode::NoInEarly}))
            state = early ? WorkStateCode::NoInEarly : WorkStateCode::NoInNormal;
        else
            state = StateOfBoth(IsIn(s, {WorkStateCode::LateOpen, WorkStateCode::LateNormal, WorkStateCode::LateEarly}),
                                early);
        // Each check-out overwrites the one before it, whether the new time is earlier or later.
        UpdateRecordById(QStringLiteral("EmployeeWork"), {QStringLiteral("OffWorkTime"), QStringLiteral("WorkState")},
                         {TimeText(t), state}, QStringLiteral("Id"), found->Id);
    }
    tx.Commit();
    return moment;
}

void EmployeeDao::SetWorkState(int userId, const QDate& day, int state)
{
    if (!day.isValid())
        throw DbError(QStringLiteral("考勤日期无效"));
    Transaction tx;
    // Only ids of the WorkState code category pass; the check runs in the same transaction as the
    // write.
    if (Scalar(QStringLiteral("SELECT COUNT(*) FROM Codes WHERE Id = ? AND Code = 'WorkState'"), {state}).toInt() == 0)
        throw DbError(QStringLiteral("无效的考勤状态: %1").arg(state));
    const std::optional<WorkDay> found = FindWorkDay(userId, day);
    // An existing row keeps its times. A new row has neither time, so a later CheckIn treats it as
    // having no check-in.
    if (found)
        UpdateRecordById(QStringLiteral("EmployeeWork"), {QStringLiteral("WorkState")}, {state}, QStringLiteral("Id"),
                         found->Id);
    else
        InsertRecord(QStringLiteral("EmployeeWork"),
                     {QStringLiteral("UserId"), QStringLiteral("WorkDate"), QStringLiteral("WorkState")},
                     {userId, ToDbDayStart(day), state});
    tx.Commit();
}

AttendanceStats EmployeeDao::GetAttendanceStats(int userId, int year, int month)
{
    const Period p = MonthPeriod(year, month);
    // COUNT(*) counts rows, not distinct dates. SUM over a month without rows is NULL, hence the
    // COALESCE; the aggregate still returns one row, so the zero defaults of stats serve only when
    // no row comes back.
    QSqlQuery& q = Select(QStringLiteral("SELECT COUNT(*), "
                                         "COALESCE(SUM(CASE WHEN WorkState IN (%1) THEN 1 ELSE 0 END), 0), "
                                         "COALESCE(SUM(CASE WHEN WorkState IN (%2) THEN 1 ELSE 0 END), 0) "
                                         "FROM EmployeeWork WHERE UserId = ? AND WorkDate >= ? AND WorkDate < ?")
                              .arg(InList(LateWorkStates), InList(EarlyWorkStates)),
                          {userId, p.From, p.To});
    AttendanceStats stats;
    if (q.next()) {
        stats.WorkDays = q.value(0).toInt();
        stats.LateCount = q.value(1).toInt();
        stats.EarlyCount = q.value(2).toInt();
    }
    q.finish();
    return stats;
}

SqlFragment EmployeeDao::GetAttendanceListSql(int userId, int year, int month) const
{
    const Period p = MonthPeriod(year, month);
    // The LEFT JOIN keeps a row whose state names no code, with StateName NULL, and a missing time
    // shows as ''. The month's range is bound; the column expressions are spliced in as text.
    return SqlFragment{QStringLiteral("SELECT %1 AS WorkDay, COALESCE(%2, '') AS WorkTime, COALESCE(%3, '') AS OffWorkTime, "
                                      "c.FullName AS StateName FROM EmployeeWork a LEFT JOIN Codes c ON a.WorkState = c.Id "
                                      "WHERE a.UserId = ? AND a.WorkDate >= ? AND a.WorkDate < ? ORDER BY a.WorkDate, a.Id")
                           .arg(SqlDateOf(QStringLiteral("a.WorkDate")), SqlChineseTime(QStringLiteral("a.WorkTime")),
                                SqlChineseTime(QStringLiteral("a.OffWorkTime"))),
                       {userId, p.From, p.To}};
}

// ---- Sales performance ----------------------------------------------------------------------

SqlFragment EmployeeDao::GetStaffSellByMonthSql(int userId, int year) const
{
    // The Period binds CountedOrders' three placeholders. MonthInc, limited to Ids 1..12, gives
    // one row per month, and the LEFT JOIN fills a month without counted orders with 0. Example:
    // sales only in March give "3月" with its sums and eleven rows of zeros.
    const Period p = YearPeriod(year);
    return SqlFragment{
        QStringLiteral("SELECT CAST(m.Id AS TEXT) || '月' AS MonthText, COALESCE(d.PdtCount, 0) AS PdtCount, "
                       "COALESCE(d.SellAmount, 0) AS SellAmount, m.Id AS Mon FROM MonthInc m LEFT JOIN ("
                       "SELECT %1 AS Mon, SUM(s.PdtCount) AS PdtCount, SUM(s.SellAmount) AS SellAmount "
                       "FROM (%2) s GROUP BY 1) d ON d.Mon = m.Id "
                       "WHERE m.Id BETWEEN 1 AND 12 ORDER BY m.Id")
            .arg(SqlMonth(QStringLiteral("s.OrderDate")), CountedOrders()),
        {userId, p.From, p.To}};
}

SqlFragment EmployeeDao::GetStaffSellByDaySql(int userId, int year, int month) const
{
    const Period p = MonthPeriod(year, month);
    // Only days with counted orders appear. PdtCount is wrapped because a day whose orders all
    // lack lines sums to NULL; SellAmount is not wrapped.
    return SqlFragment{QStringLiteral("SELECT %1 AS Mon, %2 AS Day, COALESCE(SUM(s.PdtCount), 0) AS PdtCount, "
                                      "SUM(s.SellAmount) AS SellAmount FROM (%3) s GROUP BY 1, 2 ORDER BY 1, 2")
                           .arg(SqlMonth(QStringLiteral("s.OrderDate")), SqlDay(QStringLiteral("s.OrderDate")),
                                CountedOrders()),
                       {userId, p.From, p.To}};
}

SqlFragment EmployeeDao::GetStaffSellOrdersSql(int userId, int year, int month) const
{
    const Period p = MonthPeriod(year, month);
    // s.OrderDate in the ORDER BY is the subquery's stored date, not the formatted column, so rows
    // follow the calendar rather than the text. An order without lines shows 0 pieces.
    return SqlFragment{QStringLiteral("SELECT s.OrderId, %1 AS OrderDate, COALESCE(s.PdtCount, 0) AS PdtCount, "
                                      "s.SellAmount FROM (%2) s ORDER BY s.OrderDate, s.OrderId")
                           .arg(SqlChineseDate(QStringLiteral("s.OrderDate")), CountedOrders()),
                       {userId, p.From, p.To}};
}

SqlFragment EmployeeDao::GetStaffMonthSellTotalsSql(int userId, int year, int month) const
{
    const Period p = MonthPeriod(year, month);
    // COALESCE turns the NULL sums of a month without counted orders into 0 and 0.
    return SqlFragment{QStringLiteral("SELECT COALESCE(SUM(s.PdtCount), 0), COALESCE(SUM(s.SellAmount), 0) FROM (%1) s")
                           .arg(CountedOrders()),
                       {userId, p.From, p.To}};
}

StaffSellTotals EmployeeDao::GetStaffMonthSellTotals(int userId, int year, int month)
{
    // Runs the same fragment a window can show, so the figure and the grid come from one
    // statement.
    const SqlFragment f = GetStaffMonthSellTotalsSql(userId, year, month);
    QSqlQuery& q = Select(f.sql, f.params);
    StaffSellTotals totals;
    if (q.next()) {
        totals.PdtCount = q.value(0).toDouble();
        totals.SellAmount = q.value(1).toDouble();
    }
    q.finish();
    return totals;
}
