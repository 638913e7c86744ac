/*
 * Exercises the employee data-access object against the PartnerTest fixture's database, covering
 * staff lists, renaming and deleting members with their system users and logins, attendance states
 * and monthly statistics, and sales-performance queries. Each test writes rows through the DAO or
 * the fixture helpers Exec, AddSellRow and AddSellLine, then reads them back by running the DAO's
 * SqlFragment queries through BaseDao().SelectNew. For updates and deletes, InjectFailure is armed
 * on one table event to make the call throw DbError, and the affected tables are compared before
 * and after to check that nothing was half written. Sales expectations are computed in the test
 * from the same order data with IsCountedSellOrder, and the month, day, order and totals queries
 * must all agree with them.
 */
#include "PartnerFixture.h"

#include "core/DbError.h"
#include "core/SysDao.h"
#include "partners/EmployeeDao.h"
#include "partners/ShopDao.h"
#include "sales/OrderStates.h"

#include <cmath>
#include <map>

namespace {

using EmployeeDaoTest = PartnerTest;

// Sets only the name and shop on a new EmployeeInfo, so every other field keeps its default and
// the tests set just what they check.
EmployeeInfo Member(const QString& name, int shop = 1)
{
    EmployeeInfo e;
    e.EmployeeName = name;
    e.Shop = shop;
    return e;
}

// ---- Staff records ---------------------------------------------------------------------------

TEST_F(EmployeeDaoTest, StaffListShowsActiveMembersWithTheirShop)
{
    EmployeeDao dao;
    ShopInfo shop;
    shop.Name = QStringLiteral("二店全称");
    shop.ShortName = QStringLiteral("二店");
    // The id AddShop returns is used as the member's shop, so the list can show that shop's short
    // name "二店" in column 7.
    const int shop2 = ShopDao().AddShop(shop);
    EmployeeInfo b = Member(QStringLiteral("B客服"), shop2);
    b.EMail = QStringLiteral("b@x.cn");
    b.Salary = 2500.75;
    b.Rem = QStringLiteral("多行\n备注");
    b.Id = dao.AddEmployee(b);
    // Shop 4040 has no row, yet this member must still be listed, with an empty shop column
    // (checked below).
    dao.AddEmployee(Member(QStringLiteral("A客服"), 4040)); // its shop is gone
    // Deleting a member must drop it from both the list and GetAllEmployees, which is why each
    // shows exactly two members.
    dao.DeleteEmployee(dao.AddEmployee(Member(QStringLiteral("C离职"))));

    // Columns as read here: 0 name, 1 e-mail, 6 salary, 7 shop short name, 8 remark (a line break
    // survives the round trip), 9 id. A客服 is expected first even though it was added after B.
    const SqlFragment f = dao.GetEmployeeListSql();
    QSqlQuery q = BaseDao().SelectNew(f.sql, f.params);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("A客服"));
    EXPECT_TRUE(q.value(7).toString().isEmpty());
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), b.EmployeeName);
    EXPECT_EQ(q.value(1).toString(), b.EMail);
    EXPECT_DOUBLE_EQ(q.value(6).toDouble(), 2500.75);
    EXPECT_EQ(q.value(7).toString(), QStringLiteral("二店"));
    EXPECT_EQ(q.value(8).toString(), b.Rem);
    EXPECT_EQ(q.value(9).toInt(), b.Id);
    EXPECT_FALSE(q.next());

    // The cached list must match the SQL list in members and order: B is at index 1 here as well.
    QList<EmployeeInfo> cached;
    dao.GetAllEmployees(cached);
    ASSERT_EQ(cached.size(), 2);
    EXPECT_EQ(cached.at(1).EmployeeName, b.EmployeeName);
    EXPECT_DOUBLE_EQ(cached.at(1).Salary, 2500.75);
    const auto back = dao.GetEmployeeById(b.Id);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->Shop, shop2);
    // The test never sets a type, so 6 is what a new member gets.
    EXPECT_EQ(back->EmployeeType, 6);
}

TEST_F(EmployeeDaoTest, UpdatingAMemberRenamesItsStaffUsersOnlyAndKeepsItsType)
{
    EmployeeDao dao;
    SysDao sys;
    const int group = sys.AddAuthGroup(QStringLiteral("客服组"), QStringLiteral("0,1"));
    EmployeeInfo e = Member(QStringLiteral("旧名"));
    e.Id = dao.AddEmployee(e);
    // The type is changed directly in the table, so the later UpdateEmployee call must leave
    // EmployeeType alone rather than write back whatever e holds.
    Exec(QStringLiteral("UPDATE EmployeeInfo SET EmployeeType = 7 WHERE Id = ?"), {e.Id});
    // An old, deleted staff user of the member, a current one, and an administrator whose
    // AdminUser id happens to equal the staff id.
    Exec(QStringLiteral("INSERT INTO SysUser (UserName, AuthGroupId, UserIdInGroup, DeleteFlg) VALUES ('旧名', ?, ?, 1)"),
         {group, e.Id});
    Exec(QStringLiteral("INSERT INTO SysUser (UserName, AuthGroupId, UserIdInGroup, DeleteFlg) VALUES ('旧名', ?, ?, 0)"),
         {group, e.Id});
    // Group 1 is the administrators' group; a user there with the same UserIdInGroup must not be
    // renamed, which is why the rename has to match the group and not just the id.
    Exec(QStringLiteral("INSERT INTO SysUser (UserName, AuthGroupId, UserIdInGroup, DeleteFlg) VALUES ('管理员乙', 1, ?, 0)"),
         {e.Id});

    // The apostrophe checks that the new name reaches the database as a bound value without
    // breaking the statement.
    e.EmployeeName = QStringLiteral("新名 D'Arcy");
    e.Salary = 4100;
    // Making the SysUser update fail must also roll back the EmployeeInfo update, so the member
    // row and its staff users change together or not at all.
    InjectFailure(QStringLiteral("BEFORE UPDATE ON SysUser"));
    const QStringList before = Rows(QStringLiteral("EmployeeInfo"));
    EXPECT_THROW(dao.UpdateEmployee(e), DbError);
    ClearFailure();
    EXPECT_EQ(Rows(QStringLiteral("EmployeeInfo")), before);

    dao.UpdateEmployee(e);
    // Two rows are expected, the deleted and the live staff user, both renamed; the administrator
    // keeps its old name.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SysUser WHERE UserName = ? AND AuthGroupId = ?"),
                    {e.EmployeeName, group}),
              2);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SysUser WHERE UserName = '管理员乙'")), 1);
    const auto back = dao.GetEmployeeById(e.Id);
    EXPECT_EQ(back->EmployeeType, 7);
    EXPECT_DOUBLE_EQ(back->Salary, 4100);
}

TEST_F(EmployeeDaoTest, DeletingAMemberTakesEveryLoginItEverHad)
{
    EmployeeDao dao;
    SysDao sys;
    const int group = sys.AddAuthGroup(QStringLiteral("客服组"), QStringLiteral("0"));
    const int member = dao.AddEmployee(Member(QStringLiteral("客服乙")));
    const int other = dao.AddEmployee(Member(QStringLiteral("客服丙")));
    // Adds a staff user with its own login name and password "pw" in the test group, and returns
    // the info so it can be deleted again.
    auto giveLogin = [&](int employee, const QString& login) {
        EmployeeAuthInfo a;
        a.EmployeeId = employee;
        a.AuthGroupId = group;
        a.UserName = QStringLiteral("客服");
        a.LoginName = login;
        a.LoginPass = QStringLiteral("pw");
        sys.AddEmployeeUser(a);
        return a;
    };
    // The login is taken away and given again: the member has two staff users, the first
    // deleted, the second holding the live login. A second live user is also possible
    // after an interrupted edit elsewhere; every one goes.
    const EmployeeAuthInfo first = giveLogin(member, QStringLiteral("yi1"));
    sys.DeleteEmployeeUser(first);
    giveLogin(member, QStringLiteral("yi2"));
    giveLogin(member, QStringLiteral("yi3"));
    giveLogin(other, QStringLiteral("bing"));
    LoginInfo login;
    // CheckLogIn returns 0 for an accepted login; after the deletion the same call returns 1.
    ASSERT_EQ(sys.CheckLogIn(QStringLiteral("yi2"), QStringLiteral("pw"), login), 0);

    // A failure at any step leaves every row as it was.
    const QStringList tables{QStringLiteral("EmployeeInfo"), QStringLiteral("SysUser"), QStringLiteral("LoginUser")};
    // Deletion is made to fail at three points in turn: marking the member, removing logins and
    // marking staff users. Each time DeleteEmployee must throw and all three tables must match
    // their earlier snapshot.
    for (const char* when : {"BEFORE UPDATE ON EmployeeInfo", "BEFORE DELETE ON LoginUser", "BEFORE UPDATE ON SysUser"}) {
        SCOPED_TRACE(when);
        QList<QStringList> before;
        for (const QString& t : tables)
            before << Rows(t);
        InjectFailure(QString::fromLatin1(when));
        EXPECT_THROW(dao.DeleteEmployee(member), DbError);
        ClearFailure();
        for (int i = 0; i < tables.size(); ++i)
            EXPECT_EQ(Rows(tables.at(i)), before.at(i)) << tables.at(i).toStdString();
    }

    dao.DeleteEmployee(member);
    for (const char* name : {"yi1", "yi2", "yi3"}) {
        LoginInfo l;
        EXPECT_EQ(sys.CheckLogIn(QString::fromLatin1(name), QStringLiteral("pw"), l), 1) << name;
    }
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SysUser WHERE UserIdInGroup = ? AND AuthGroupId <> 1 "
                                   "AND DeleteFlg = 0"),
                    {member}),
              0);
    // -1 means the member has no live staff user left.
    EXPECT_EQ(sys.GetEmployeeSysUserId(member), -1);
    // The member row is kept with DeleteFlg 1, not removed.
    EXPECT_EQ(Value(QStringLiteral("SELECT DeleteFlg FROM EmployeeInfo WHERE Id = ?"), {member}).toInt(), 1);
    // The other member and the administrator keep their logins.
    LoginInfo l;
    EXPECT_EQ(sys.CheckLogIn(QStringLiteral("bing"), QStringLiteral("pw"), l), 0);
    // The default admin/admin login from the fixture's data must still work.
    EXPECT_EQ(sys.CheckLogIn(QStringLiteral("admin"), QStringLiteral("admin"), l), 0);
}

// ---- Attendance ------------------------------------------------------------------------------

struct Step {
    char op;        // 'i' check-in, 'o' check-out, 's' correction
    const char* at; // time "HH:mm:ss" (i, o)
    int state = 0;  // (s)
};

// One day's scenario: the steps to replay, then the state and stored times expected afterwards.
struct Sequence {
    const char* name;
    QList<Step> steps;
    int state;
    const char* in;  // stored check-in, nullptr: none
    const char* out; // stored check-out, nullptr: none
    const char* lastResult = nullptr; // time the last check-in reports, when not its own
};

// Parses "HH:mm:ss" only; milliseconds cannot be given here.
QTime T(const char* s) { return QTime::fromString(QString::fromLatin1(s), QStringLiteral("HH:mm:ss")); }

const QList<Sequence>& Sequences()
{
    // Day i+1 of March is used by sequence i, so the order here is also the order of the month's
    // list. The expected states imply a 09:00 start and 18:00 end in both runs: 08:59:59 gives 35
    // but 09:00:00 already gives 36, and 18:00:00 gives 34 while 17:59:59 gives 29.
    static const QList<Sequence> s = {
        {"before the hour", {{'i', "08:59:59"}}, 35, "08:59:59", nullptr},
        {"at the hour is late", {{'i', "09:00:00"}}, 36, "09:00:00", nullptr},
        {"after the hour", {{'i', "09:00:01"}}, 36, "09:00:01", nullptr},
        {"on time, leaves at the hour", {{'i', "08:30:00"}, {'o', "18:00:00"}}, 34, "08:30:00", "18:00:00"},
        {"on time, leaves early", {{'i', "08:30:00"}, {'o', "17:59:59"}}, 29, "08:30:00", "17:59:59"},
        {"late, leaves normally", {{'i', "09:30:00"}, {'o', "18:30:00"}}, 28, "09:30:00", "18:30:00"},
        {"late, leaves early", {{'i', "09:30:00"}, {'o', "17:00:00"}}, 30, "09:30:00", "17:00:00"},
        {"repeated later check-in keeps the first", {{'i', "09:30:00"}, {'i', "10:00:00"}}, 36, "09:30:00", nullptr,
         "09:30:00"},
        {"earlier check-in replaces the first", {{'i', "09:30:00"}, {'i', "08:00:00"}}, 35, "08:00:00", nullptr},
        {"check-out without check-in", {{'o', "18:00:00"}}, 37, nullptr, "18:00:00"},
        {"early check-out without check-in", {{'o', "17:00:00"}}, 38, nullptr, "17:00:00"},
        {"check-in after an early check-out", {{'o', "17:00:00"}, {'i', "08:00:00"}}, 29, "08:00:00", "17:00:00"},
        {"late check-in after a normal check-out", {{'o', "18:30:00"}, {'i', "09:30:00"}}, 28, "09:30:00", "18:30:00"},
        {"a later check-out replaces the earlier", {{'i', "08:00:00"}, {'o', "17:00:00"}, {'o', "18:30:00"}}, 34,
         "08:00:00", "18:30:00"},
        {"second check-out keeps the lateness", {{'i', "09:30:00"}, {'o', "18:00:00"}, {'o', "17:00:00"}}, 30, "09:30:00",
         "17:00:00"},
        {"second check-out without check-in", {{'o', "17:00:00"}, {'o', "18:00:00"}}, 37, nullptr, "18:00:00"},
        {"check-in on a corrected day without times", {{'s', nullptr, 34}, {'i', "09:30:00"}}, 36, "09:30:00", nullptr},
        {"check-out after a correction to late", {{'i', "08:00:00"}, {'s', nullptr, 28}, {'o', "17:00:00"}}, 30,
         "08:00:00", "17:00:00"},
        {"check-out after a correction to no check-in", {{'s', nullptr, 37}, {'o', "17:00:00"}}, 38, nullptr, "17:00:00"},
        {"correction keeps the times", {{'i', "08:00:00"}, {'o', "18:00:00"}, {'s', nullptr, 30}}, 30, "08:00:00",
         "18:00:00"},
        {"never clocked out, late", {{'i', "11:00:00"}}, 36, "11:00:00", nullptr},
    };
    return s;
}

TEST_F(EmployeeDaoTest, AttendanceSequencesGiveTheirStatesAndTheMonthsStatistics)
{
    // Once with the shipped hours, once with the settings rows missing (the defaults).
    for (bool defaults : {false, true}) {
        SCOPED_TRACE(defaults ? "default hours" : "stored hours");
        if (defaults)
            Exec(QStringLiteral("DELETE FROM SysSetting WHERE SettingType IN ('WorkTime', 'OffWorkTime')"));
        // The second pass reuses the same March days, so the first pass's rows are cleared first.
        Exec(QStringLiteral("DELETE FROM EmployeeWork"));
        EmployeeDao dao;
        const int user = 7;
        int day = 0;
        AttendanceStats expected;
        for (const Sequence& s : Sequences()) {
            SCOPED_TRACE(s.name);
            const QDate d(2026, 3, ++day);
            QDateTime result;
            for (const Step& step : s.steps) {
                // Only a check-in's result is kept. A check-out must return the time it was given,
                // and a correction ('s') just sets the state.
                if (step.op == 'i')
                    result = dao.CheckIn(user, QDateTime(d, T(step.at)));
                else if (step.op == 'o')
                    EXPECT_EQ(dao.CheckOut(user, QDateTime(d, T(step.at))), QDateTime(d, T(step.at)));
                else
                    dao.SetWorkState(user, d, step.state);
            }
            // A later check-in keeps the earlier one, so it reports 09:30:00 through lastResult
            // instead of its own 10:00:00.
            if (s.steps.last().op == 'i') {
                const char* reported = s.lastResult ? s.lastResult : s.steps.last().at;
                EXPECT_EQ(result, QDateTime(d, T(reported)));
            }
            // WorkDate is matched by its day prefix, and column 3 must equal the start of that
            // day, so a day's row never depends on the check-in time.
            QSqlQuery q = BaseDao().SelectNew(QStringLiteral("SELECT WorkState, WorkTime, OffWorkTime, WorkDate FROM "
                                                             "EmployeeWork WHERE UserId = ? AND WorkDate LIKE ?"),
                                              {user, ToDbDate(d) + QStringLiteral("%")});
            ASSERT_TRUE(q.next());
            EXPECT_EQ(q.value(0).toInt(), s.state);
            EXPECT_EQ(q.value(1).isNull() ? QString() : q.value(1).toString(),
                      s.in ? QString::fromLatin1(s.in) : QString());
            EXPECT_EQ(q.value(2).isNull() ? QString() : q.value(2).toString(),
                      s.out ? QString::fromLatin1(s.out) : QString());
            EXPECT_EQ(q.value(3).toString(), ToDbDayStart(d));
            // Repeated steps on one day must update that day's single row, never insert a second.
            EXPECT_FALSE(q.next()) << "two rows on one day";
            ++expected.WorkDays;
            // A state counts once for each list it belongs to, so one that is in both adds to
            // LateCount and EarlyCount.
            for (int late : LateWorkStates)
                expected.LateCount += s.state == late;
            for (int early : EarlyWorkStates)
                expected.EarlyCount += s.state == early;
        }
        // Another user's day and the next month's do not count.
        dao.CheckIn(user + 1, QDateTime(QDate(2026, 3, 2), T("10:00:00")));
        dao.CheckOut(user, QDateTime(QDate(2026, 4, 1), T("17:00:00")));
        const AttendanceStats stats = dao.GetAttendanceStats(user, 2026, 3);
        EXPECT_EQ(stats.WorkDays, expected.WorkDays);
        EXPECT_EQ(stats.LateCount, expected.LateCount);
        EXPECT_EQ(stats.EarlyCount, expected.EarlyCount);
        // The 1 April check-out by the same user is April's only day; user 8's March check-in must
        // not count for user 7.
        EXPECT_EQ(dao.GetAttendanceStats(user, 2026, 4).WorkDays, 1);
        EXPECT_EQ(dao.GetAttendanceStats(user, 2026, 2).WorkDays, 0);

        // The month's list: one row per day, by day, with its times and state text.
        const SqlFragment f = dao.GetAttendanceListSql(user, 2026, 3);
        // Rows come back by day: column 0 is the date, column 1 the check-in in Chinese units
        // (08:59:59 becomes "08时59分59秒"), empty when there is none, and column 3 a non-empty state
        // text.
        QSqlQuery q = BaseDao().SelectNew(f.sql, f.params);
        int rows = 0;
        while (q.next()) {
            const Sequence& s = Sequences().at(rows++);
            EXPECT_EQ(q.value(0).toString(), ToDbDate(QDate(2026, 3, rows)));
            if (s.in)
                EXPECT_EQ(q.value(1).toString(), T(s.in).toString(QStringLiteral("HH时mm分ss秒")));
            else
                EXPECT_TRUE(q.value(1).toString().isEmpty());
            EXPECT_FALSE(q.value(3).toString().isEmpty());
        }
        EXPECT_EQ(rows, Sequences().size());
    }
}

TEST_F(EmployeeDaoTest, WorkingHoursComeFromTheSettingsAndBadInputIsRefused)
{
    EmployeeSettingInfo hours;
    hours.WorkTime = QTime(8, 30);
    hours.OffWorkTime = QTime(17, 30);
    SysDao().SaveWorkTimeSetting(hours);
    EmployeeDao dao;
    const QDate d(2026, 5, 6);
    dao.CheckIn(1, QDateTime(d, QTime(8, 45)));
    dao.CheckOut(1, QDateTime(d, QTime(17, 30)));
    EXPECT_EQ(Value(QStringLiteral("SELECT WorkState FROM EmployeeWork")).toInt(), 28);
    // Seconds count; parts of a second do not.
    dao.CheckIn(2, QDateTime(d, QTime(8, 29, 59, 999)));
    // 08:29:59.999 is stored as 08:29:59 and is on time (35) against the 08:30 start; rounding up
    // would have made it 08:30:00 and late.
    EXPECT_EQ(Value(QStringLiteral("SELECT WorkTime FROM EmployeeWork WHERE UserId = 2")).toString(),
              QStringLiteral("08:29:59"));
    EXPECT_EQ(Value(QStringLiteral("SELECT WorkState FROM EmployeeWork WHERE UserId = 2")).toInt(), 35);

    // Each bad call must throw DbError before writing: state 88 is not an attendance state, an
    // invalid date, a null time, and month 13.
    const QStringList before = Rows(QStringLiteral("EmployeeWork"));
    EXPECT_THROW(dao.SetWorkState(1, d, 88), DbError);   // not an attendance state
    EXPECT_THROW(dao.SetWorkState(1, QDate(), 34), DbError);
    EXPECT_THROW(dao.CheckIn(1, QDateTime()), DbError);
    EXPECT_THROW(dao.GetAttendanceStats(1, 2026, 13), DbError);
    EXPECT_EQ(Rows(QStringLiteral("EmployeeWork")), before);
}

// ---- Sales performance ---------------------------------------------------------------------

struct Order {
    // Order number, sale date as stored in the database, user in charge, the two states passed to
    // IsCountedSellOrder, the two amounts that are summed, and the quantity of each line.
    const char* no;
    const char* date;
    int charge;
    int state;
    int sellState;
    double actually;
    double should;
    QList<double> lines;
};

TEST_F(EmployeeDaoTest, YearSummaryMonthsDaysOrdersAndTotalsAgree)
{
    const int user = 5, other = 6;
    // The dates straddle day, month and year edges: A8 at 23:59:59 stays in February, A9 at
    // midnight falls in March, A10 in December, and C1 and C2 fall outside 2026.
    const QList<Order> orders = {
        {"A1", "2026-01-05 10:00:00", user, 98, 90, 100, 0, {1, 2}},
        {"A2", "2026-01-05 18:00:00", user, 98, 91, 50, 25, {3}},
        {"A3", "2026-01-20 09:00:00", user, 98, 110, 0, 80, {4}},
        {"A4", "2026-01-21 09:00:00", user, 98, 88, 10, 0, {5}},
        {"A5", "2026-01-21 10:00:00", user, 98, 89, 10, 0, {5}},
        {"A6", "2026-01-22 10:00:00", user, 98, 92, 10, 0, {5}},
        {"A7", "2026-01-23 10:00:00", user, 99, 91, 10, 0, {5}},     // held till sale
        {"A8", "2026-02-28 23:59:59", user, 98, 91, 70, 0, {}},      // no lines
        {"A9", "2026-03-01 00:00:00", user, 98, 90, 30, 0, {0.5, 0.5}},
        {"B1", "2026-01-05 10:00:00", other, 98, 91, 999, 0, {9}},   // another user
        {"C1", "2025-12-31 23:59:59", user, 98, 91, 999, 0, {9}},    // another year
        {"C2", "2027-01-01 00:00:00", user, 98, 91, 999, 0, {9}},
        {"A10", "2026-12-31 23:59:59", user, 98, 110, 12.5, 0, {2}},
    };
    // Expected totals per month: PdtCount is the sum of the line quantities, SellAmount is
    // actually plus should. January's day 5 is A1 (1+2, 100) plus A2 (3, 50+25), giving 6 and 175.
    std::map<int, StaffSellTotals> byMonth;
    for (const Order& o : orders) {
        SellRow r;
        r.orderId = QString::fromLatin1(o.no);
        r.date = QString::fromLatin1(o.date);
        r.chargeId = o.charge;
        r.state = o.state;
        r.sellState = o.sellState;
        r.actuallyIncome = o.actually;
        r.shouldIncome = o.should;
        AddSellRow(r);
        for (double n : o.lines)
            AddSellLine(r.orderId, QStringLiteral("P"), QString(), n);
        const QDateTime when = FromDbDateTime(r.date);
        if (o.charge == user && when.date().year() == 2026 && IsCountedSellOrder(o.state, o.sellState)) {
            StaffSellTotals& t = byMonth[when.date().month()];
            for (double n : o.lines)
                t.PdtCount += n;
            t.SellAmount += o.actually + o.should;
        }
    }
    EmployeeDao dao;
    const SqlFragment year = dao.GetStaffSellByMonthSql(user, 2026);
    QSqlQuery q = BaseDao().SelectNew(year.sql, year.params);
    int month = 0;
    while (q.next()) {
        ++month;
        SCOPED_TRACE(month);
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("%1月").arg(month));
        EXPECT_EQ(q.value(3).toInt(), month);
        // A month with no counted orders expects zeros.
        const StaffSellTotals want = byMonth.count(month) ? byMonth[month] : StaffSellTotals{};
        EXPECT_DOUBLE_EQ(q.value(1).toDouble(), want.PdtCount);
        EXPECT_DOUBLE_EQ(q.value(2).toDouble(), want.SellAmount);

        // The month totals call must agree with the month query's row for the same month.
        const StaffSellTotals totals = dao.GetStaffMonthSellTotals(user, 2026, month);
        EXPECT_DOUBLE_EQ(totals.PdtCount, want.PdtCount);
        EXPECT_DOUBLE_EQ(totals.SellAmount, want.SellAmount);

        StaffSellTotals days, each;
        const SqlFragment d = dao.GetStaffSellByDaySql(user, 2026, month);
        QSqlQuery dq = BaseDao().SelectNew(d.sql, d.params);
        int lastDay = 0;
        // Day rows carry the month in column 0 and a strictly increasing day in column 1.
        while (dq.next()) {
            EXPECT_EQ(dq.value(0).toInt(), month);
            EXPECT_GT(dq.value(1).toInt(), lastDay);
            lastDay = dq.value(1).toInt();
            days.PdtCount += dq.value(2).toDouble();
            days.SellAmount += dq.value(3).toDouble();
        }
        const SqlFragment e = dao.GetStaffSellOrdersSql(user, 2026, month);
        QSqlQuery eq = BaseDao().SelectNew(e.sql, e.params);
        while (eq.next()) {
            each.PdtCount += eq.value(2).toDouble();
            each.SellAmount += eq.value(3).toDouble();
        }
        EXPECT_DOUBLE_EQ(days.PdtCount, want.PdtCount);
        EXPECT_DOUBLE_EQ(days.SellAmount, want.SellAmount);
        EXPECT_DOUBLE_EQ(each.PdtCount, want.PdtCount);
        EXPECT_DOUBLE_EQ(each.SellAmount, want.SellAmount);
    }
    // The year query must give all twelve months, including those without sales, with "N月" in
    // column 0 and the month number in column 3.
    EXPECT_EQ(month, 12);

    // January in detail: days 5 and 20; orders by date with the Chinese date.
    const SqlFragment d = dao.GetStaffSellByDaySql(user, 2026, 1);
    QSqlQuery dq = BaseDao().SelectNew(d.sql, d.params);
    QStringList dayRows;
    while (dq.next())
        dayRows << QString::number(dq.value(1).toInt()) + QLatin1Char(':') + QString::number(dq.value(2).toDouble())
                       + QLatin1Char(':') + QString::number(dq.value(3).toDouble());
    // Only days 5 and 20 appear, so A4 to A7 are not counted by their states and never reach the
    // day list.
    EXPECT_EQ(dayRows, (QStringList{QStringLiteral("5:6:175"), QStringLiteral("20:4:80")}));
    const SqlFragment e = dao.GetStaffSellOrdersSql(user, 2026, 2);
    QSqlQuery eq = BaseDao().SelectNew(e.sql, e.params);
    ASSERT_TRUE(eq.next());
    EXPECT_EQ(eq.value(0).toString(), QStringLiteral("A8"));
    // The order list gives the date in Chinese form; A8 has no lines, so its quantity is 0 while
    // its amount is 70.
    EXPECT_EQ(eq.value(1).toString(), QStringLiteral("2026年2月28日"));
    EXPECT_DOUBLE_EQ(eq.value(2).toDouble(), 0);
    EXPECT_DOUBLE_EQ(eq.value(3).toDouble(), 70);
    EXPECT_FALSE(eq.next());

    // A user without sales: twelve empty months, zero totals.
    const SqlFragment none = dao.GetStaffSellByMonthSql(4242, 2026);
    // The month query is wrapped as a subquery and filtered on its PdtCount and SellAmount
    // columns: all twelve rows must be zero for a user with no orders.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM (") + none.sql + QStringLiteral(") WHERE PdtCount = 0 AND SellAmount = 0"),
                    none.params),
              12);
    // With no orders, the totals call returns zero rather than failing.
    EXPECT_DOUBLE_EQ(dao.GetStaffMonthSellTotals(4242, 2026, 1).SellAmount, 0);
}

} // namespace
