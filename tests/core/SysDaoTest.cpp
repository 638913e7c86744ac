/*
 * Exercises SysDao against the shipped database: its seed rows, login checks and rights strings,
 * and the lifecycles of administrators and staff logins. It also covers rights groups, code lists,
 * settings, order and product-code counters, work days and the clearing of business data. The
 * fixture helpers each open a short-lived BaseDao to count, read or run SQL directly, so the tests
 * can check what SysDao wrote without going through SysDao. Writes that span the SysUser,
 * LoginUser and AdminUser tables are expected to roll back whole when one statement fails;
 * temporary triggers that abort a statement provoke those failures. One test forks two processes
 * onto the same data file to check that concurrent draws never repeat an order number.
 */
#include "core/Cipher.h"
#include "core/DBMgr.h"
#include "core/DbError.h"
#include "core/PasswordHash.h"
#include "core/SysDao.h"
#include "products/PdtStyleDao.h"
#include "support/TestEnv.h"
#include "support/Workstations.h"

#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace {

class SysDaoTest : public DbTest {
protected:
    // Returns the first column of the first row as an int; the tests use it for COUNT(*) checks.
    int Count(const QString& sql, const QVariantList& params = {})
    {
        BaseDao dao;
        return dao.Scalar(sql, params).toInt();
    }
    QVariant Value(const QString& sql, const QVariantList& params = {})
    {
        BaseDao dao;
        return dao.Scalar(sql, params);
    }
    void Exec(const QString& sql, const QVariantList& params = {})
    {
        BaseDao dao;
        dao.ExecSql(sql, params);
    }
    // Adds an employee with a fixed salary and returns the new id, narrowed to int.
    int AddEmployee(const QString& name)
    {
        BaseDao dao;
        return int(dao.InsertRecord(QStringLiteral("EmployeeInfo"), {QStringLiteral("EmployeeName"), QStringLiteral("Salary")},
                                    {name, 3000.5}));
    }
    // Row counts of the four people tables.
    QList<int> PeopleCounts()
    {
        // Used as a snapshot before and after failing writes. The fourth figure counts SysUser
        // rows marked deleted, so a soft delete left behind shows up even when the SysUser total
        // is unchanged.
        return {Count(QStringLiteral("SELECT COUNT(*) FROM AdminUser")), Count(QStringLiteral("SELECT COUNT(*) FROM SysUser")),
                Count(QStringLiteral("SELECT COUNT(*) FROM LoginUser")),
                Count(QStringLiteral("SELECT COUNT(*) FROM SysUser WHERE DeleteFlg = 1"))};
    }
};

// ---- Seed rows --------------------------------------------------------------------------

TEST_F(SysDaoTest, ShippedDatabaseHoldsItsSeedRows)
{
    // Each key must have a row; has_value() is the presence check.
    const char* keys[] = {"PdtRootDir", "PdtCreateFlg", "PdtRootDirType", "SalaryAddType", "SalaryAddRate",
                          "SalaryAddAmount", "WorkTime", "OffWorkTime", "MailAddr", "MailUserName", "MailPass",
                          "SendServerAddr", "SendServerPort", "PdtDownloadUrl", "OrderDownloadUrl", "BuyOrderInt",
                          "SellOrderInt", "PdtCodeInt", "PdtSortCodeInt"};
    SysDao dao;
    for (const char* key : keys)
        EXPECT_TRUE(dao.GetSettingValue(QString::fromLatin1(key)).has_value()) << key;

    struct Code {
        int id;
        const char* category;
        const char* shortName;  // nullptr: any
    };
    // The program relies on these fixed ids. Each is checked against its category, and the two
    // salary types also against their short names.
    const Code codes[] = {
        {4, "ComeFrom", nullptr},        {25, "SalaryAddType", "SAT_ByPdtCount"}, {26, "SalaryAddType", "SAT_BySellAmount"},
        {27, "SalaryAddType", nullptr},  {34, "WorkState", nullptr},              {28, "WorkState", nullptr},
        {29, "WorkState", nullptr},      {30, "WorkState", nullptr},              {35, "WorkState", nullptr},
        {36, "WorkState", nullptr},      {37, "WorkState", nullptr},              {38, "WorkState", nullptr},
        {88, "SellOrderState", nullptr}, {89, "SellOrderState", nullptr},         {90, "SellOrderState", nullptr},
        {91, "SellOrderState", nullptr}, {92, "SellOrderState", nullptr},         {110, "SellOrderState", nullptr},
        {93, "BuyOrderState", nullptr},  {94, "BuyOrderState", nullptr},          {95, "BuyOrderState", nullptr},
        {96, "BuyOrderState", nullptr},  {97, "BuyOrderState", nullptr},          {100, "BuyOrderState", nullptr},
    };
    for (const Code& c : codes) {
        QSqlQuery q = dao.SelectNew(QStringLiteral("SELECT Code, ShortName FROM Codes WHERE Id = ?"), {c.id});
        ASSERT_TRUE(q.next()) << c.id;
        EXPECT_EQ(q.value(0).toString(), QString::fromLatin1(c.category)) << c.id;
        if (c.shortName)
            EXPECT_EQ(q.value(1).toString(), QString::fromLatin1(c.shortName)) << c.id;
    }
    // The reserved ids exist in the one id space.
    for (int id : {98, 99, 39, 40, 42, 43})
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Codes WHERE Id = ?"), {id}), 1) << id;
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Codes WHERE Code = 'PayType' AND ShortName = 'PT_XC'")), 1);
    // 37 rights codes; the administrators' rights text must grant the same number.
    EXPECT_EQ(dao.GetCodes(QStringLiteral("AuthType")).size(), 37);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM MonthInc WHERE Id BETWEEN 1 AND 12")), 12);

    // The administrators' group: a system group granting every right.
    EXPECT_NE(Value(QStringLiteral("SELECT AuthGroupId FROM AuthGroup WHERE Id = 1")).toInt(), -1);
    EXPECT_EQ(ParseAuthString(Value(QStringLiteral("SELECT AuthString FROM AuthGroup WHERE Id = 1")).toString()).size(), 37);
    // The first administrator with its user and login.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM AdminUser WHERE Id = 1")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SysUser WHERE AuthGroupId = 1 AND UserIdInGroup = 1 AND DeleteFlg = 0")), 1);
    // The seeded password is stored as a PBKDF2 hash.
    EXPECT_TRUE(IsPasswordHash(Value(QStringLiteral("SELECT LoginPass FROM LoginUser WHERE LoginName = 'admin'")).toString()));
    // Default shop and warehouse.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Shop WHERE Id = 1 AND DefaultWarehouse = 1")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Warehouse WHERE Id = 1")), 1);
}

// ---- Login ------------------------------------------------------------------------------

TEST_F(SysDaoTest, FirstAdministratorLogsIn)
{
    SysDao dao;
    LoginInfo login;
    // A result of 0 means success, and it fills the LoginInfo passed in.
    ASSERT_EQ(dao.CheckLogIn(QStringLiteral("admin"), QStringLiteral("admin"), login), 0);
    EXPECT_EQ(login.UserId, 1);
    EXPECT_EQ(login.AuthGroupId, 1);
    EXPECT_EQ(login.UserIdInGroup, 1);
    EXPECT_FALSE(login.UserName.isEmpty());
    EXPECT_FALSE(login.AuthGroupName.isEmpty());
    // Every right in range is granted; 37, just past the range, and -1, below it, both report
    // false.
    for (int k = 0; k < LoginInfo::RightCount; ++k)
        EXPECT_TRUE(login.HasRight(k)) << k;
    EXPECT_FALSE(login.HasRight(37));
    EXPECT_FALSE(login.HasRight(-1));

    // Login names compare without regard to case; passwords exactly.
    LoginInfo again;
    // ADMIN matches the stored name admin because names are compared without regard to case.
    EXPECT_EQ(dao.CheckLogIn(QStringLiteral("ADMIN"), QStringLiteral("admin"), again), 0);
}

TEST_F(SysDaoTest, WrongPasswordsUnknownAndCraftedNamesAreRefused)
{
    SysDao dao;
    // Result 2 means the name was found but the password did not verify; the LoginInfo stays
    // empty, with UserId 0 and no rights.
    const QString wrongPasswords[] = {QStringLiteral("Admin"), QStringLiteral("admin "), QString(), QStringLiteral("0"),
                                      QStringLiteral("' or '1'='1")};
    for (const QString& p : wrongPasswords) {
        LoginInfo login;
        EXPECT_EQ(dao.CheckLogIn(QStringLiteral("admin"), p, login), 2) << p.toStdString();
        EXPECT_EQ(login.UserId, 0);
        EXPECT_FALSE(login.HasRight(0));
    }
    // Names built from quotes, comments, LIKE wildcards or a leading space must match no login, so
    // each gives 1 (no such login).
    const QString names[] = {QStringLiteral("nobody"), QString(), QStringLiteral("' or '1'='1"),
                             QStringLiteral("admin' --"), QStringLiteral("admin'"), QStringLiteral("'admin'"),
                             QStringLiteral("%"), QStringLiteral("adm%"), QStringLiteral("_dmin"), QStringLiteral("*"),
                             QStringLiteral("\" or \"\"=\""), QStringLiteral("admin\"; DROP TABLE LoginUser; --"),
                             QStringLiteral(" admin")};
    for (const QString& n : names) {
        LoginInfo login;
        EXPECT_EQ(dao.CheckLogIn(n, QStringLiteral("admin"), login), 1) << n.toStdString();
        EXPECT_EQ(login.UserId, 0);
    }
    // The login table still holds only its seed row, so none of the crafted texts wrote anything.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM LoginUser")), 1);
}

TEST_F(SysDaoTest, LoginEdgeCases)
{
    SysDao dao;
    // A login row whose user id is 0 is refused even with the right password.
    Exec(QStringLiteral("INSERT INTO LoginUser (LoginName, LoginPass, UserId) VALUES ('ghost', ?, 0)"),
         {HashPassword(QStringLiteral("pw"))});
    LoginInfo login;
    // Result 1 shows that a zero user id is treated like an unknown name, not like a wrong
    // password.
    EXPECT_EQ(dao.CheckLogIn(QStringLiteral("ghost"), QStringLiteral("pw"), login), 1);

    // An administrator without a password ("0" typed) accepts only the empty password.
    AdminInfo a;
    a.UserName = QStringLiteral("无密码");
    a.LoginName = QStringLiteral("nopass");
    // A typed "0" means no password: AddAdmin stores an empty LoginPass, as checked next.
    a.LoginPass = QStringLiteral("0");
    dao.AddAdmin(a);
    EXPECT_EQ(Value(QStringLiteral("SELECT LoginPass FROM LoginUser WHERE Id = ?"), {a.LoginUserId}).toString(), QString());
    // An empty stored password accepts only empty input; the literal 0 and any other text give 2.
    EXPECT_EQ(dao.CheckLogIn(QStringLiteral("nopass"), QString(), login), 0);
    LoginInfo other;
    EXPECT_EQ(dao.CheckLogIn(QStringLiteral("nopass"), QStringLiteral("0"), other), 2);
    EXPECT_EQ(dao.CheckLogIn(QStringLiteral("nopass"), QStringLiteral("x"), other), 2);

    // A stored text that is not a hash never lets anyone in.
    Exec(QStringLiteral("UPDATE LoginUser SET LoginPass = ? WHERE Id = ?"), {EncryptText(QStringLiteral("old")), a.LoginUserId});
    // EncryptText output is not a hash text, so even the old password it holds is refused with 2.
    EXPECT_EQ(dao.CheckLogIn(QStringLiteral("nopass"), QStringLiteral("old"), other), 2);

    // A deleted administrator can no longer log in.
    dao.DeleteAdmin(a);
    // DeleteAdmin removed the login row, so the result changes from 2 to 1.
    EXPECT_EQ(dao.CheckLogIn(QStringLiteral("nopass"), QString(), other), 1);
}

TEST_F(SysDaoTest, RightsStringsGrantTheirNumbersAndSkipTheRest)
{
    struct Case {
        const char* authString;
        QList<int> granted;
    };
    const Case cases[] = {
        {"", {}},
        {"3, 7", {3, 7}},
        {"1,,2", {1, 2}},
        {"40", {}},
        {"-1,36,37", {36}},
        {" 0 ,5,", {0, 5}},
        {"abc,5,4x,3.5,,", {5}},   // pieces that are not numbers grant nothing
        {",,,", {}},
    };
    // Pieces are trimmed and kept when they are whole integers from 0 to 36, in text order.
    // ApplyAuthString sets those flags and leaves the others alone, so right 10, set beforehand,
    // survives every case.
    for (const Case& c : cases) {
        EXPECT_EQ(ParseAuthString(QString::fromLatin1(c.authString)), c.granted) << c.authString;
        LoginInfo login;
        login.Rights[10] = true;  // flags not named stay as they are
        ApplyAuthString(QString::fromLatin1(c.authString), login);
        for (int k = 0; k < LoginInfo::RightCount; ++k)
            EXPECT_EQ(login.HasRight(k), c.granted.contains(k) || k == 10) << c.authString << " right " << k;
    }
    // Sorts, drops duplicates and out-of-range numbers: 4,0,36,4,40,-1 becomes 0,4,36.
    EXPECT_EQ(MakeAuthString({4, 0, 36, 4, 40, -1}), QStringLiteral("0,4,36"));
    EXPECT_EQ(MakeAuthString({}), QString());

    // Through a login: a damaged rights text does not stop the login.
    SysDao dao;
    // The damaged rights text still grants exactly 3 and 7 at login, and the unparsable pieces are
    // skipped.
    const int group = dao.AddAuthGroup(QStringLiteral("客服组"), QStringLiteral("3, 7,abc,,40"));
    const int staff = AddEmployee(QStringLiteral("小王"));
    EmployeeAuthInfo e;
    e.EmployeeId = staff;
    e.AuthGroupId = group;
    e.UserName = QStringLiteral("小王");
    e.LoginName = QStringLiteral("wang");
    e.LoginPass = QStringLiteral("pw");
    dao.AddEmployeeUser(e);
    LoginInfo login;
    ASSERT_EQ(dao.CheckLogIn(QStringLiteral("wang"), QStringLiteral("pw"), login), 0);
    EXPECT_EQ(login.AuthGroupId, group);
    // For staff, UserIdInGroup holds the employee id.
    EXPECT_EQ(login.UserIdInGroup, staff);
    EXPECT_EQ(login.AuthGroupName, QStringLiteral("客服组"));
    for (int k = 0; k < LoginInfo::RightCount; ++k)
        EXPECT_EQ(login.HasRight(k), k == 3 || k == 7) << k;
}

// ---- Administrators -----------------------------------------------------------------------

TEST_F(SysDaoTest, AdministratorLifecycle)
{
    SysDao dao;
    AdminInfo a;
    a.UserName = QStringLiteral("O'Neil 王");
    a.LoginName = QStringLiteral("oneil");
    // Quotes in the name and the password must pass through as ordinary text.
    a.LoginPass = QStringLiteral("Pa55'word");
    a.Shop = 1;
    dao.AddAdmin(a);
    // The seed administrator has id 1, so a new one must be above it.
    ASSERT_GT(a.AdminId, 1);
    // The three linked rows: the SysUser in group 1 points at the AdminUser id, and the LoginUser
    // points at the SysUser.
    EXPECT_EQ(Value(QStringLiteral("SELECT UserIdInGroup FROM SysUser WHERE Id = ? AND AuthGroupId = 1 AND DeleteFlg = 0"),
                    {a.SysUserId}).toInt(),
              a.AdminId);
    EXPECT_EQ(Value(QStringLiteral("SELECT UserId FROM LoginUser WHERE Id = ?"), {a.LoginUserId}).toInt(), a.SysUserId);
    const QString stored = Value(QStringLiteral("SELECT LoginPass FROM LoginUser WHERE Id = ?"), {a.LoginUserId}).toString();
    EXPECT_TRUE(IsPasswordHash(stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("Pa55")));
    EXPECT_TRUE(dao.AdminNameExists(QStringLiteral("O'Neil 王")));
    // Name checks are exact; a prefix or % does not count as existing.
    EXPECT_FALSE(dao.AdminNameExists(QStringLiteral("O'Neil")));
    EXPECT_TRUE(dao.LoginNameExists(QStringLiteral("oneil")));
    EXPECT_FALSE(dao.LoginNameExists(QStringLiteral("%")));
    EXPECT_EQ(dao.GetAdminShop(a.AdminId), 1);
    // An unknown administrator id gives -1.
    EXPECT_EQ(dao.GetAdminShop(999), -1);

    const QList<AdminInfo> admins = dao.GetAdmins();
    ASSERT_EQ(admins.size(), 2);
    EXPECT_EQ(admins[0].AdminId, 1);
    EXPECT_EQ(admins[1].AdminId, a.AdminId);
    EXPECT_EQ(admins[1].LoginName, QStringLiteral("oneil"));
    EXPECT_EQ(admins[1].SysUserId, a.SysUserId);
    EXPECT_EQ(admins[1].LoginUserId, a.LoginUserId);
    for (const AdminInfo& x : admins)
        EXPECT_TRUE(x.LoginPass.isEmpty()) << "stored passwords are never handed out";

    // Update without a password keeps the stored one.
    AdminInfo u = admins[1];
    u.UserName = QStringLiteral("新名字");
    u.LoginName = QStringLiteral("newname");
    // An empty LoginPass on update keeps the stored hash; the old login name stops working because
    // the row was renamed.
    dao.UpdateAdmin(u);
    LoginInfo login;
    EXPECT_EQ(dao.CheckLogIn(QStringLiteral("newname"), QStringLiteral("Pa55'word"), login), 0);
    EXPECT_EQ(login.UserName, QStringLiteral("新名字"));
    EXPECT_EQ(dao.CheckLogIn(QStringLiteral("oneil"), QStringLiteral("Pa55'word"), login), 1);
    // A new password replaces it.
    u.LoginPass = QStringLiteral("second");
    // A non-empty password replaces the hash, so only the new one verifies afterwards.
    dao.UpdateAdmin(u);
    EXPECT_EQ(dao.CheckLogIn(QStringLiteral("newname"), QStringLiteral("Pa55'word"), login), 2);
    EXPECT_EQ(dao.CheckLogIn(QStringLiteral("newname"), QStringLiteral("second"), login), 0);

    // Users: staff first, then administrators; the new one is listed.
    QList<SysUserInfo> users;
    // GetSysUsers returns the AuthGroupId as text.
    dao.GetSysUsers(users);
    ASSERT_EQ(users.size(), 2);
    EXPECT_EQ(users[1].Id, a.SysUserId);
    EXPECT_EQ(users[1].AuthGroupId, QStringLiteral("1"));

    // Delete: AdminUser and LoginUser rows go, the SysUser row stays marked deleted.
    dao.DeleteAdmin(u);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM AdminUser WHERE Id = ?"), {a.AdminId}), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM LoginUser WHERE Id = ?"), {a.LoginUserId}), 0);
    EXPECT_EQ(Value(QStringLiteral("SELECT DeleteFlg FROM SysUser WHERE Id = ?"), {a.SysUserId}).toInt(), 1);
    users.clear();
    dao.GetSysUsers(users);
    // After the soft delete, the SysUser row is no longer listed.
    EXPECT_EQ(users.size(), 1);

    // The first administrator cannot be deleted; updating a missing row is reported.
    EXPECT_THROW(dao.DeleteAdmin(admins[0]), DbError);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM AdminUser WHERE Id = 1")), 1);
    // u's AdminUser and LoginUser rows are gone, so updating them throws.
    EXPECT_THROW(dao.UpdateAdmin(u), DbError);
}

// A write that fails part-way leaves nothing behind and reaches the caller.
TEST_F(SysDaoTest, FailedPeopleWritesRollBackCompletely)
{
    // Sets up one staff login and one administrator without a password; these are the targets of
    // the delete and update cases.
    SysDao dao;
    const int staff = AddEmployee(QStringLiteral("小李"));
    EmployeeAuthInfo existing;
    existing.EmployeeId = staff;
    existing.AuthGroupId = dao.AddAuthGroup(QStringLiteral("组"), QStringLiteral("0"));
    existing.UserName = QStringLiteral("小李");
    existing.LoginName = QStringLiteral("li");
    existing.LoginPass = QStringLiteral("pw");
    dao.AddEmployeeUser(existing);
    AdminInfo admin;
    admin.UserName = QStringLiteral("管理员二");
    admin.LoginName = QStringLiteral("admin2");
    dao.AddAdmin(admin);

    struct Case {
        const char* name;
        const char* trigger;  // a temporary trigger that makes one statement fail
        std::function<void()> run;
    };
    // Each case makes one statement fail part-way through a multi-statement write, either with a
    // trigger that raises ABORT or with a unique-name clash. The failing statement is never the
    // first, so the earlier statements must be undone.
    const Case cases[] = {
        {"add admin, second insert fails",
         "CREATE TEMP TRIGGER t_fail BEFORE INSERT ON SysUser BEGIN SELECT RAISE(ABORT, 'injected'); END",
         [&] {
             AdminInfo a;
             a.UserName = QStringLiteral("甲");
             a.LoginName = QStringLiteral("jia");
             dao.AddAdmin(a);
         }},
        {"add admin, third insert fails", nullptr,
         [&] {
             AdminInfo a;
             a.UserName = QStringLiteral("乙");
             a.LoginName = QStringLiteral("ADMIN");  // login names are unique (without regard to case)
             dao.AddAdmin(a);
         }},
        {"delete admin, second statement fails",
         "CREATE TEMP TRIGGER t_fail BEFORE UPDATE ON SysUser BEGIN SELECT RAISE(ABORT, 'injected'); END",
         [&] { dao.DeleteAdmin(admin); }},
        {"update admin, login update fails",
         "CREATE TEMP TRIGGER t_fail BEFORE UPDATE ON LoginUser BEGIN SELECT RAISE(ABORT, 'injected'); END",
         [&] {
             AdminInfo u = admin;
             u.UserName = QStringLiteral("改名");
             dao.UpdateAdmin(u);
         }},
        {"add staff login, second insert fails",
         "CREATE TEMP TRIGGER t_fail BEFORE INSERT ON LoginUser BEGIN SELECT RAISE(ABORT, 'injected'); END",
         [&] {
             EmployeeAuthInfo e = existing;
             e.EmployeeId = AddEmployee(QStringLiteral("小赵"));
             e.LoginName = QStringLiteral("zhao");
             dao.AddEmployeeUser(e);
         }},
        {"delete staff login, second statement fails",
         "CREATE TEMP TRIGGER t_fail BEFORE DELETE ON LoginUser BEGIN SELECT RAISE(ABORT, 'injected'); END",
         [&] { dao.DeleteEmployeeUser(existing); }},
    };
    // Counts and the administrator's name are captured before each case; afterwards they must be
    // unchanged and no transaction may stay open, even though DbError escaped.
    for (const Case& c : cases) {
        const QList<int> before = PeopleCounts();
        const QString adminName = Value(QStringLiteral("SELECT UserName FROM AdminUser WHERE Id = ?"), {admin.AdminId}).toString();
        if (c.trigger)
            Exec(QString::fromLatin1(c.trigger));
        EXPECT_THROW(c.run(), DbError) << c.name;
        // The trigger is dropped before the checks, so the next case and later writes are not
        // aborted by it.
        if (c.trigger)
            Exec(QStringLiteral("DROP TRIGGER temp.t_fail"));
        EXPECT_EQ(PeopleCounts(), before) << c.name;
        EXPECT_EQ(Value(QStringLiteral("SELECT UserName FROM AdminUser WHERE Id = ?"), {admin.AdminId}).toString(), adminName)
            << c.name;
        // A depth above 0 would mean the failed write left a transaction open.
        EXPECT_EQ(GetDBMgr()->TransactionDepth(), 0) << c.name;
    }
    // Everything still works afterwards.
    LoginInfo login;
    EXPECT_EQ(dao.CheckLogIn(QStringLiteral("li"), QStringLiteral("pw"), login), 0);
    EXPECT_EQ(dao.GetEmployeeSysUserId(staff), existing.SysUserId);
}

// ---- Staff logins and rights groups ---------------------------------------------------------

TEST_F(SysDaoTest, StaffLogins)
{
    SysDao dao;
    // Two groups, so a member can be moved from one to the other later.
    const int groupA = dao.AddAuthGroup(QStringLiteral("销售组"), QStringLiteral("2,3"));
    const int groupB = dao.AddAuthGroup(QStringLiteral("仓库组"), QStringLiteral("12"));
    const int withLogin = AddEmployee(QStringLiteral("甲"));
    const int without = AddEmployee(QStringLiteral("乙"));
    const int gone = AddEmployee(QStringLiteral("丙"));
    // A deleted employee, which the grid statement must leave out.
    Exec(QStringLiteral("UPDATE EmployeeInfo SET DeleteFlg = 1 WHERE Id = ?"), {gone});

    EmployeeAuthInfo e;
    e.EmployeeId = withLogin;
    e.AuthGroupId = groupA;
    e.UserName = QStringLiteral("甲");
    e.LoginName = QStringLiteral("jia");
    e.LoginPass = QStringLiteral("pw1");
    dao.AddEmployeeUser(e);
    ASSERT_GT(e.SysUserId, 0);
    ASSERT_GT(e.LoginUserId, 0);
    EXPECT_EQ(dao.GetEmployeeSysUserId(withLogin), e.SysUserId);
    // An employee with no login gives -1.
    EXPECT_EQ(dao.GetEmployeeSysUserId(without), -1);

    // The grid statement: every active member once; no password text; -1 without a login.
    BaseDao reader;
    // Columns by position: 0 name, 1 group name, 2 login name, 3 password (must read empty), 4
    // group id, 5 employee id, 6 SysUser id, 7 LoginUser id. Rows are keyed by employee id.
    QSqlQuery q = reader.SelectNew(SysDao::GetEmployeeAuthListSql());
    QMap<int, QSqlRecord> rows;
    while (q.next())
        rows.insert(q.value(5).toInt(), q.record());
    ASSERT_EQ(rows.size(), 2);
    EXPECT_FALSE(rows.contains(gone));
    EXPECT_EQ(rows[withLogin].value(0).toString(), QStringLiteral("甲"));
    EXPECT_EQ(rows[withLogin].value(1).toString(), QStringLiteral("销售组"));
    EXPECT_EQ(rows[withLogin].value(2).toString(), QStringLiteral("jia"));
    EXPECT_EQ(rows[withLogin].value(3).toString(), QString());
    EXPECT_EQ(rows[withLogin].value(4).toInt(), groupA);
    EXPECT_EQ(rows[withLogin].value(6).toInt(), e.SysUserId);
    EXPECT_EQ(rows[withLogin].value(7).toInt(), e.LoginUserId);
    // An employee without a login reads -1 as the group id and null as the login name.
    EXPECT_EQ(rows[without].value(4).toInt(), -1);
    EXPECT_TRUE(rows[without].value(2).isNull());

    // Update: group and login name change, the password stays when none is given.
    e.AuthGroupId = groupB;
    e.LoginName = QStringLiteral("jia2");
    // A cleared password keeps the stored hash, as it does for administrators.
    e.LoginPass.clear();
    dao.UpdateEmployeeUser(e);
    LoginInfo login;
    ASSERT_EQ(dao.CheckLogIn(QStringLiteral("jia2"), QStringLiteral("pw1"), login), 0);
    EXPECT_EQ(login.AuthGroupId, groupB);
    EXPECT_TRUE(login.HasRight(12));
    EXPECT_FALSE(login.HasRight(2));
    // Group A becomes unused once its only member moves to group B.
    EXPECT_FALSE(dao.IsAuthGroupUnused(groupB));
    EXPECT_TRUE(dao.IsAuthGroupUnused(groupA));

    // Users: staff before administrators.
    QList<SysUserInfo> users;
    dao.GetSysUsers(users);
    ASSERT_EQ(users.size(), 2);
    // Staff are listed before administrators.
    EXPECT_EQ(users[0].Id, e.SysUserId);
    EXPECT_EQ(users[0].UserIdInGroup, withLogin);
    EXPECT_EQ(users[1].AuthGroupId, QStringLiteral("1"));

    // Delete: the login goes, the user stays marked deleted, the group is free again.
    dao.DeleteEmployeeUser(e);
    EXPECT_EQ(dao.GetEmployeeSysUserId(withLogin), -1);
    EXPECT_EQ(dao.CheckLogIn(QStringLiteral("jia2"), QStringLiteral("pw1"), login), 1);
    EXPECT_TRUE(dao.IsAuthGroupUnused(groupB));
    users.clear();
    dao.GetSysUsers(users);
    EXPECT_EQ(users.size(), 1);
    // The member's LoginUser row is gone, so updating it throws.
    EXPECT_THROW(dao.UpdateEmployeeUser(e), DbError);

    // A member without a login: deleting with zero ids changes nothing.
    const QList<int> before = PeopleCounts();
    EmployeeAuthInfo none;
    none.EmployeeId = without;
    none.SysUserId = 0;
    none.LoginUserId = 0;
    // Zero ids mean there are no login rows to touch; the call must neither throw nor change any
    // count.
    dao.DeleteEmployeeUser(none);
    EXPECT_EQ(PeopleCounts(), before);
}

TEST_F(SysDaoTest, RightsGroups)
{
    SysDao dao;
    // A name shaped like a SQL condition must be stored and found verbatim, while % finds nothing.
    const QString awkward = QStringLiteral("组' OR '1'='1");
    const int id = dao.AddAuthGroup(awkward, QStringLiteral("0,4"));
    EXPECT_EQ(dao.GetAuthGroupIdByName(awkward), id);
    EXPECT_EQ(dao.GetAuthGroupIdByName(QStringLiteral("%")), -1);
    // Groups added by users carry -1 here, unlike the seed group.
    EXPECT_EQ(Value(QStringLiteral("SELECT AuthGroupId FROM AuthGroup WHERE Id = ?"), {id}).toInt(), -1);

    dao.UpdateAuthGroup(id, QStringLiteral("改名"), QStringLiteral("1"));
    QList<AuthGroupInfo> groups;
    dao.GetUserAuthGroups(groups);
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0].Id, id);
    EXPECT_EQ(groups[0].AuthGroupName, QStringLiteral("改名"));
    EXPECT_EQ(groups[0].AuthString, QStringLiteral("1"));
    // GetUserAuthGroups lists only user groups, with Saved false. GetAllAuthGroups also includes
    // seed group 1, and marks every group Saved.
    EXPECT_FALSE(groups[0].Saved);

    const QList<AuthGroupInfo> all = dao.GetAllAuthGroups();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].Id, 1);
    EXPECT_TRUE(all[0].Saved && all[1].Saved);

    EXPECT_TRUE(dao.IsAuthGroupUnused(id));
    // Group 1 holds the administrators, so it is in use.
    EXPECT_FALSE(dao.IsAuthGroupUnused(1));
    // A duplicate name is refused by the database.
    EXPECT_THROW(dao.AddAuthGroup(QStringLiteral("改名"), QString()), DbError);
    dao.DeleteAuthGroup(id);
    EXPECT_EQ(dao.GetAuthGroupIdByName(QStringLiteral("改名")), -1);
    // Updating a deleted group throws.
    EXPECT_THROW(dao.UpdateAuthGroup(id, QStringLiteral("x"), QString()), DbError);
}

// ---- Codes --------------------------------------------------------------------------------

TEST_F(SysDaoTest, Codes)
{
    SysDao dao;
    QList<int> workIds;
    // Returns only the rows of the requested category, and the check below expects them in id
    // order.
    for (const CodeInfo& c : dao.GetCodes(QStringLiteral("WorkState"))) {
        EXPECT_EQ(c.Code, QStringLiteral("WorkState"));
        workIds << c.Id;
    }
    // Category names are matched exactly, so a condition-shaped text or % returns nothing.
    EXPECT_EQ(workIds, (QList<int>{28, 29, 30, 34, 35, 36, 37, 38}));
    EXPECT_TRUE(dao.GetCodes(QStringLiteral("' or '1'='1")).isEmpty());
    EXPECT_TRUE(dao.GetCodes(QStringLiteral("%")).isEmpty());

    // Rows of an unknown category, and a category written in another case, go nowhere.
    Exec(QStringLiteral("INSERT INTO Codes (Code, ShortName, FullName) VALUES ('Unknown', 'U', 'u'), ('paytype', 'P', 'p')"));
    CodeLists lists;
    dao.LoadCodeLists(lists);
    int total = 0;
    for (const auto& list : lists)
        total += int(list.size());
    // COLLATE BINARY counts only the exact-case PayType rows, leaving out the paytype row inserted
    // above; the loaded list holds one fewer, because the PT_XC row is not loaded.
    const int payRows = Count(QStringLiteral("SELECT COUNT(*) FROM Codes WHERE Code COLLATE BINARY = 'PayType'"));
    EXPECT_EQ(int(lists[CodeListIndex::PayType].size()), payRows - 1);
    for (const CodeInfo& c : lists[CodeListIndex::PayType]) {
        EXPECT_NE(c.ShortName, QStringLiteral("PT_XC"));
        EXPECT_EQ(c.Code, QStringLiteral("PayType"));
    }
    EXPECT_EQ(lists[CodeListIndex::AuthType].size(), 37);
    for (int i = 1; i < lists[CodeListIndex::AuthType].size(); ++i)
        EXPECT_LT(lists[CodeListIndex::AuthType][i - 1].Id, lists[CodeListIndex::AuthType][i].Id);
    // Each list holds only rows of the category that CodeCategoryName gives for its index.
    for (int i = 0; i < CodeListIndex::Count; ++i)
        for (const CodeInfo& c : lists[size_t(i)])
            EXPECT_EQ(c.Code, CodeCategoryName(i));
    // Every row of the thirteen categories (exact case) but the salary row.
    const int listed = Count(QStringLiteral(
        "SELECT COUNT(*) FROM Codes WHERE Code COLLATE BINARY IN ('ComeFrom','WorkState','OrderState','EmployeeType',"
        "'SalaryAddType','PayType','IncomeType','ClientLevel','SupplierLevel','BuyOrderState','SellOrderState',"
        "'AuthType','AuthGroupType')"));
    EXPECT_EQ(total, listed - 1);
    EXPECT_EQ(CodeCategoryIndex(QStringLiteral("AuthGroupType")), CodeListIndex::AuthGroupType);
    // Category lookup is case-sensitive.
    EXPECT_EQ(CodeCategoryIndex(QStringLiteral("authtype")), -1);
}

// ---- Settings -----------------------------------------------------------------------------

TEST_F(SysDaoTest, MailSettingKeepsThePasswordEnciphered)
{
    SysDao dao;
    SendMailInfo m;
    m.MailAddr = QStringLiteral("shop@example.com");
    m.MailUserName = QStringLiteral("o'brien");
    m.MailPass = QStringLiteral("邮件密码'x");
    m.SendServerAddr = QStringLiteral("smtp.example.com");
    m.SendServerPort = 465;
    // The stored MailPass must differ from the plain text and decipher back to it; GetMailSetting
    // returns the plain text.
    dao.SaveMailSetting(m);
    const QString stored = dao.GetSettingValue(QStringLiteral("MailPass")).value();
    EXPECT_NE(stored, m.MailPass);
    EXPECT_EQ(DecryptText(stored), m.MailPass);
    const SendMailInfo back = dao.GetMailSetting();
    EXPECT_EQ(back.MailAddr, m.MailAddr);
    EXPECT_EQ(back.MailUserName, m.MailUserName);
    EXPECT_EQ(back.MailPass, m.MailPass);
    EXPECT_EQ(back.SendServerAddr, m.SendServerAddr);
    EXPECT_EQ(back.SendServerPort, 465);

    // An empty or "0" password is stored and read back as empty.
    for (const QString& none : {QString(), QStringLiteral("0")}) {
        m.MailPass = none;
        dao.SaveMailSetting(m);
        EXPECT_EQ(dao.GetSettingValue(QStringLiteral("MailPass")).value(), QString());
        EXPECT_EQ(dao.GetMailSetting().MailPass, QString());
    }
}

TEST_F(SysDaoTest, SavingASettingWithoutItsRowIsReportedAndWritesNothing)
{
    SysDao dao;
    // Removing the MailAddr row makes SaveMailSetting fail when it reaches that key.
    Exec(QStringLiteral("DELETE FROM SysSetting WHERE SettingType = 'MailAddr'"));
    SendMailInfo m = dao.GetMailSetting();
    EXPECT_EQ(m.MailAddr, QString());  // a missing row reads as its default
    m.MailUserName = QStringLiteral("changed");
    try {
        dao.SaveMailSetting(m);
        FAIL() << "expected a failure";
    } catch (const DbError& e) {
        // The error message names the missing key.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("MailAddr"))) << e.Message().toStdString();
    }
    EXPECT_EQ(dao.GetMailSetting().MailUserName, QString()) << "the keys saved before the missing one are rolled back";

    Exec(QStringLiteral("DELETE FROM SysSetting WHERE SettingType IN ('PdtDownloadUrl', 'WorkTime', 'SellOrderInt')"));
    // Setters throw when their row is missing, while getters fall back: empty URL, 09:00 work
    // time, order counter 1.
    EXPECT_THROW(dao.SetPdtDownloadUrl(QStringLiteral("http://x")), DbError);
    EXPECT_EQ(dao.GetPdtDownloadUrl(), QString());
    EXPECT_EQ(dao.GetWorkTimeSetting().WorkTime, QTime(9, 0));
    EXPECT_THROW(dao.SaveWorkTimeSetting(dao.GetWorkTimeSetting()), DbError);
    EXPECT_EQ(dao.GetOrderInt(SysDao::SellOrderKind), 1);
    EXPECT_THROW(dao.DrawOrderInt(SysDao::SellOrderKind), DbError);
}

TEST_F(SysDaoTest, OtherSettingsRoundTrip)
{
    SysDao dao;
    // Work times are stored in one format and read back; older forms still read.
    EmployeeSettingInfo w;
    w.WorkTime = QTime(8, 30, 0);
    w.OffWorkTime = QTime(17, 45, 5);
    dao.SaveWorkTimeSetting(w);
    // Times are stored as zero-padded HH:mm:ss.
    EXPECT_EQ(dao.GetSettingValue(QStringLiteral("WorkTime")).value(), QStringLiteral("08:30:00"));
    EXPECT_EQ(dao.GetSettingValue(QStringLiteral("OffWorkTime")).value(), QStringLiteral("17:45:05"));
    EXPECT_EQ(dao.GetWorkTimeSetting().WorkTime, w.WorkTime);
    EXPECT_EQ(dao.GetWorkTimeSetting().OffWorkTime, w.OffWorkTime);
    // The short H:mm form and a full date-time text still parse to the intended time.
    Exec(QStringLiteral("UPDATE SysSetting SET SettingValue = '9:05' WHERE SettingType = 'WorkTime'"));
    Exec(QStringLiteral("UPDATE SysSetting SET SettingValue = '2024-01-02 18:30:00' WHERE SettingType = 'OffWorkTime'"));
    EXPECT_EQ(dao.GetWorkTimeSetting().WorkTime, QTime(9, 5));
    EXPECT_EQ(dao.GetWorkTimeSetting().OffWorkTime, QTime(18, 30));
    Exec(QStringLiteral("UPDATE SysSetting SET SettingValue = 'noon' WHERE SettingType = 'WorkTime'"));
    // Text that cannot be parsed throws rather than falling back to a default.
    EXPECT_THROW(dao.GetWorkTimeSetting(), DbError);
    EXPECT_THROW(dao.SaveWorkTimeSetting(EmployeeSettingInfo{}), DbError);  // invalid times are not saved

    EmployeeSettingInfo s;
    // 26 is the SAT_BySellAmount code from the seed rows.
    s.SalaryAddType = 26;
    s.SalaryAddRate = 0.1;
    s.SalaryAddAmount = 2.35;
    dao.SaveSalarySetting(s);
    const EmployeeSettingInfo sb = dao.GetSalarySetting();
    EXPECT_EQ(sb.SalaryAddType, 26);
    EXPECT_DOUBLE_EQ(sb.SalaryAddRate, 0.1);
    EXPECT_DOUBLE_EQ(sb.SalaryAddAmount, 2.35);
    Exec(QStringLiteral("UPDATE SysSetting SET SettingValue = 'abc' WHERE SettingType = 'SalaryAddRate'"));
    EXPECT_THROW(dao.GetSalarySetting(), DbError);

    dao.SavePdtDirSetting(QStringLiteral("/图片/it's here"), 1, 1);
    const PdtDirInfo d = dao.GetPdtDirSetting();
    EXPECT_EQ(d.PdtRootDir, QStringLiteral("/图片/it's here"));
    EXPECT_EQ(d.PdtCreateFlg, 1);
    EXPECT_EQ(d.PdtRootDirType, 1);
    // LIKE 'Pdt%Dir%' removes both directory keys, and PdtCreateFlg goes too; the reader then
    // reports empty text and -1 for each flag.
    Exec(QStringLiteral("DELETE FROM SysSetting WHERE SettingType LIKE 'Pdt%Dir%' OR SettingType = 'PdtCreateFlg'"));
    const PdtDirInfo missing = dao.GetPdtDirSetting();
    EXPECT_EQ(missing.PdtRootDir, QString());
    EXPECT_EQ(missing.PdtCreateFlg, -1);
    EXPECT_EQ(missing.PdtRootDirType, -1);

    // A URL containing a quote, & and % is stored and read back unchanged.
    dao.SetPdtDownloadUrl(QStringLiteral("https://shop.example.com/?a='1'&b=%"));
    dao.SetOrderDownloadUrl(QStringLiteral("https://orders.example.com/"));
    EXPECT_EQ(dao.GetPdtDownloadUrl(), QStringLiteral("https://shop.example.com/?a='1'&b=%"));
    EXPECT_EQ(dao.GetOrderDownloadUrl(), QStringLiteral("https://orders.example.com/"));
}

// ---- Counters -----------------------------------------------------------------------------

TEST_F(SysDaoTest, CountersDrawAndGiveBack)
{
    SysDao dao;
    // Starting values are read first, since the seed may not start the counters at zero.
    const int sell0 = dao.GetOrderInt(SysDao::SellOrderKind);
    const int buy0 = dao.GetOrderInt(SysDao::BuyOrderKind);
    // AddOrderInt(kind, n) adds n and returns the new value; here n is 1.
    EXPECT_EQ(dao.AddOrderInt(1, 1), sell0 + 1);
    EXPECT_EQ(dao.GetOrderInt(1), sell0 + 1);
    // Any kind but 1 is the purchase counter.
    EXPECT_EQ(dao.DrawOrderInt(0), buy0 + 1);
    EXPECT_EQ(dao.DrawOrderInt(2), buy0 + 2);
    EXPECT_EQ(dao.DrawOrderInt(-1), buy0 + 3);
    EXPECT_EQ(dao.GetOrderInt(1), sell0 + 1);
    // DecOrderInt steps back by one and returns the new value.
    EXPECT_EQ(dao.DecOrderInt(0), buy0 + 2);
    EXPECT_EQ(dao.AddOrderInt(1, 5), sell0 + 6);

    // Giving back only works while nobody drew after it.
    const int mine = dao.DrawOrderInt(1);
    // GiveBackOrderInt lowers the counter only while the value is still the latest draw; after a
    // further draw it refuses, and the counter stays at first + 1.
    EXPECT_TRUE(dao.GiveBackOrderInt(1, mine));
    EXPECT_EQ(dao.GetOrderInt(1), mine - 1);
    const int first = dao.DrawOrderInt(1);
    dao.DrawOrderInt(1);
    EXPECT_FALSE(dao.GiveBackOrderInt(1, first));
    EXPECT_EQ(dao.GetOrderInt(1), first + 1);

    // A value that is not an integer reads as 1.
    Exec(QStringLiteral("UPDATE SysSetting SET SettingValue = 'x' WHERE SettingType = 'BuyOrderInt'"));
    EXPECT_EQ(dao.GetOrderInt(0), 1);

    // Product-code counters.
    dao.SetPdtCodeInt(7, false);
    // The flag selects one of two independent counters; a draw adds one, and giving back the
    // latest draw restores the previous value.
    dao.SetPdtCodeInt(12, true);
    EXPECT_EQ(dao.GetPdtCodeInt(false), 7);
    EXPECT_EQ(dao.GetPdtCodeInt(true), 12);
    EXPECT_EQ(dao.DrawPdtCodeInt(false), 8);
    EXPECT_EQ(dao.DrawPdtCodeInt(true), 13);
    EXPECT_TRUE(dao.GiveBackPdtCodeInt(true, 13));
    EXPECT_EQ(dao.GetPdtCodeInt(true), 12);
}

// Two programs on one data file, each with its own connection, never draw the same
// number.
TEST_F(SysDaoTest, TwoProcessesDrawDistinctOrderNumbers)
{
    // 1000 draws per process, 2000 in all.
    constexpr int perProcess = 1000;
    const QString file = DataFile();
    // Read before the children start; each draw must land in start+1 to start+2000.
    const int start = [] {
        SysDao dao;
        return dao.GetOrderInt(SysDao::SellOrderKind);
    }();
    FreeDBMgr();  // each process opens its own connection

    // Both children wait at a start line so that their draws overlap.
    const auto results = RunWorkstations(2, [&](int, int out) {
        // Each child opens the data file itself and sends every number it draws back through Put;
        // results holds one list per child.
        SetDBConnection(DBMgr::OpenDataFile(file));
        SysDao dao;
        for (int i = 0; i < perProcess; ++i) {
            Put(out, dao.DrawOrderInt(SysDao::SellOrderKind));
            // A workstation does other work between two numbers; without any
            // pause one process can starve the other past the busy timeout
            // on a loaded machine, which is not what this test is about.
            usleep(200);
        }
        return 0;
    });
    QList<int> drawn;
    for (const auto& r : results)
        for (int n : r)
            drawn << n;
    // Restores the parent's connection, freed before the fork, so the checks below can read the
    // counter.
    Reconnect();

    ASSERT_EQ(drawn.size(), 2 * perProcess);
    const QSet<int> distinct(drawn.begin(), drawn.end());
    // The set is as large as the list only if no number was drawn twice.
    EXPECT_EQ(distinct.size(), 2 * perProcess);
    for (int n : drawn) {
        EXPECT_GT(n, start);
        EXPECT_LE(n, start + 2 * perProcess);
    }
    SysDao dao;
    // The counter ends exactly 2000 above start, so no draw was lost or counted twice.
    EXPECT_EQ(dao.GetOrderInt(SysDao::SellOrderKind), start + 2 * perProcess);
}

// ---- Work days and business data ------------------------------------------------------------

TEST_F(SysDaoTest, WorkDays)
{
    SysDao dao;
    // -1 means the year has no row; once a row exists, an unset month reads 0.
    EXPECT_EQ(dao.GetWorkDays(2025, 3), -1);
    dao.SaveWorkDays(2025, 3, 22);
    // A single row per year holds all twelve months.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM WorkDays WHERE YY = 2025")), 1);
    EXPECT_EQ(dao.GetWorkDays(2025, 3), 22);
    EXPECT_EQ(dao.GetWorkDays(2025, 4), 0);
    dao.SaveWorkDays(2025, 4, 21);
    dao.SaveWorkDays(2025, 3, 20);
    dao.SaveWorkDays(2024, 12, 23);
    // Saving 2025 again reuses its row, so only 2024 and 2025 exist.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM WorkDays")), 2);
    EXPECT_EQ(dao.GetWorkDays(2025, 3), 20);
    EXPECT_EQ(dao.GetWorkDays(2025, 4), 21);
    // Months outside 1 to 12 throw std::out_of_range on save and on read.
    EXPECT_THROW(dao.SaveWorkDays(2025, 13, 1), std::out_of_range);
    EXPECT_THROW(dao.GetWorkDays(2025, 0), std::out_of_range);

    BaseDao reader;
    // Column 0 is the year label, columns 1 to 12 are the months (未设置 when unset), and column 13
    // is the numeric year. The rows come back in year order.
    QSqlQuery q = reader.SelectNew(SysDao::GetWorkDaysListSql());
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.record().count(), 14);
    EXPECT_EQ(q.value(0).toString(), QStringLiteral(" 2024年"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("未设置"));
    EXPECT_EQ(q.value(12).toString(), QStringLiteral(" 23天"));
    EXPECT_EQ(q.value(13).toInt(), 2024);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(3).toString(), QStringLiteral(" 20天"));
    EXPECT_FALSE(q.next());
}

TEST_F(SysDaoTest, ClearBusinessDataKeepsOrdersAndReferenceData)
{
    // Rows go into three tables that must be emptied and two that must survive.
    Exec(QStringLiteral("INSERT INTO PdtCount (PdtCode, WarehouseId, PdtCount, PdtPrice) VALUES ('10001', 1, 5, 2)"));
    Exec(QStringLiteral("INSERT INTO PdtCost (Cost, CostYear, CostMonth) VALUES (10, 2025, 1)"));
    Exec(QStringLiteral("INSERT INTO OtherIncome (IncomeType, IncomeAmount, IncomeDate) VALUES (8, 5, '2025-01-01 00:00:00')"));
    Exec(QStringLiteral("INSERT INTO SellOrders (OrderId, OrderDate) VALUES ('XS25010100000001', '2025-01-01 00:00:00')"));
    Exec(QStringLiteral("INSERT INTO PdtTransfer (PdtCode, TransferDate, FromWarehouseId, ToWarehouseId) "
                        "VALUES ('10001', '2025-01-01 00:00:00', 1, 1)"));
    const int codes = Count(QStringLiteral("SELECT COUNT(*) FROM Codes"));
    SysDao dao;
    dao.ClearBusinessData();
    for (const char* t : {"PdtCount", "PdtCost", "OtherIncome"})
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(t)), 0) << t;
    // Orders, transfers, codes and the default warehouse are left intact.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrders")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PdtTransfer")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Codes")), codes);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Warehouse")), 1);
}

} // namespace

// Looks products up by code and by barcode. Blank, whitespace, condition-shaped and % inputs must
// find nothing, including the product that has no barcode.
TEST_F(SysDaoTest, ProductRowsByCodeAndBarcode)
{
    PdtStyleDao pdt;
    PdtDefineInfo p;
    p.Pdt_Name = QStringLiteral("棉T恤");
    p.Pdt_FullName = QStringLiteral("纯棉T恤 O'Neil 款");
    p.PdtCode = QStringLiteral("10001");
    p.QryCode = QStringLiteral("P-1-1");
    p.ParentCode = QStringLiteral("P-1");
    p.BarCode = QStringLiteral("6901234567890");
    p.DefaultPrice = 59.9;
    pdt.AddPdtDefine(p);
    PdtDefineInfo noBarcode = p;
    noBarcode.PdtCode = QStringLiteral("10002");
    noBarcode.QryCode = QStringLiteral("P-1-2");
    // A second product with an empty barcode, so that an empty barcode search must not return it.
    noBarcode.BarCode.clear();
    pdt.AddPdtDefine(noBarcode);

    SysDao dao;
    const auto byCode = dao.GetPdtDefineByCode(QStringLiteral("10001"));
    ASSERT_TRUE(byCode.has_value());
    EXPECT_EQ(byCode->Pdt_FullName, p.Pdt_FullName);
    EXPECT_DOUBLE_EQ(byCode->DefaultPrice, 59.9);
    // A plain lookup leaves Styles without a value.
    EXPECT_FALSE(byCode->Styles.has_value());
    const auto byBar = dao.GetPdtDefineByBarCode(QStringLiteral("6901234567890"));
    ASSERT_TRUE(byBar.has_value());
    EXPECT_EQ(byBar->PdtCode, QStringLiteral("10001"));
    for (const QString& none : {QString(), QStringLiteral("  "), QStringLiteral("' or '1'='1"), QStringLiteral("%")}) {
        EXPECT_FALSE(dao.GetPdtDefineByCode(none).has_value()) << none.toStdString();
        EXPECT_FALSE(dao.GetPdtDefineByBarCode(none).has_value()) << none.toStdString();
    }
}
