// Smoke tests of the data layer without any window: a fresh database, the error kinds a
// failed statement becomes, one operation in one transaction, the cached lists.
#include "core/AppError.h"
#include "core/BaseDao.h"
#include "core/CommonInfo.h"
#include "core/DbError.h"
#include "core/SysDao.h"
#include "core/Transaction.h"
#include "support/TestEnv.h"

namespace {

// Uses DbTest's setup unchanged; each test that needs the Names table creates it itself, with a
// UNIQUE name column so that writing one name twice fails.
class DataLayerSmokeTest : public DbTest {};

TEST_F(DataLayerSmokeTest, FailedStatementsBecomeTheErrorKindThatFits)
{
    BaseDao dao;
    dao.ExecSql(QStringLiteral("CREATE TABLE Names (Id INTEGER PRIMARY KEY, Name TEXT UNIQUE)"));
    dao.InsertRecord(QStringLiteral("Names"), {QStringLiteral("Name")}, {QStringLiteral("甲")});
    // The first insert of 甲 succeeds, so the second one breaks the UNIQUE rule and must come back
    // as UniqueKeyError; reaching FAIL means the write went through.
    try {
        dao.InsertRecord(QStringLiteral("Names"), {QStringLiteral("Name")}, {QStringLiteral("甲")});
        FAIL() << "a second row with the same name was written";
    } catch (const UniqueKeyError& e) {
        // The failing SQL text may appear in Detail but must stay out of UserText, the part meant
        // for the person at the screen.
        EXPECT_TRUE(e.Detail().contains(QStringLiteral("INSERT"))) << "the statement is detail";
        EXPECT_FALSE(e.UserText().contains(QStringLiteral("INSERT")));
    }
    try {
        dao.ExecSql(QStringLiteral("UPDATE NoSuchTable SET X = 1"));
        FAIL() << "no error for a missing table";
    } catch (const UniqueKeyError&) {
        FAIL() << "not a unique-key violation";
    } catch (const AppError& e) {
        EXPECT_FALSE(e.UserText().isEmpty());
        EXPECT_TRUE(e.Detail().contains(QStringLiteral("NoSuchTable")));
    }
}

TEST_F(DataLayerSmokeTest, AFailedOperationLeavesNothingBehind)
{
    BaseDao dao;
    dao.ExecSql(QStringLiteral("CREATE TABLE Names (Id INTEGER PRIMARY KEY, Name TEXT UNIQUE)"));
    // The second insert throws before Commit runs, so tx leaves scope uncommitted and the first
    // insert must be undone with it; the error is swallowed and only the row count is checked.
    try {
        Transaction tx;
        dao.InsertRecord(QStringLiteral("Names"), {QStringLiteral("Name")}, {QStringLiteral("乙")});
        dao.InsertRecord(QStringLiteral("Names"), {QStringLiteral("Name")}, {QStringLiteral("乙")});
        tx.Commit();
    } catch (const DbError&) {
    }
    EXPECT_EQ(dao.Scalar(QStringLiteral("SELECT COUNT(*) FROM Names")).toInt(), 0);
}

TEST_F(DataLayerSmokeTest, AdministratorIsAddedAndListedWithoutAnyWindow)
{
    // Called at both ends so the cached lists read through GetCommonInfo are built for this test
    // and not held over to the next one.
    FreeCommonInfo();
    AdminInfo admin;
    admin.UserName = QStringLiteral("店长");
    admin.LoginName = QStringLiteral("manager");
    admin.LoginPass = QStringLiteral("m1");
    SysDao dao;
    // AddAdmin fills AdminId in the struct it is given; the next line checks that field.
    dao.AddAdmin(admin);
    EXPECT_GT(admin.AdminId, 1);
    LoginInfo info;
    // CheckLogIn fills info as an out parameter; a result of 0 is what this test expects for the
    // new login name and password.
    EXPECT_EQ(dao.CheckLogIn(QStringLiteral("manager"), QStringLiteral("m1"), info), 0);
    EXPECT_FALSE(GetCommonInfo()->GetInfoList<ShopInfo>().isEmpty()) << "the default shop is listed";
    FreeCommonInfo();
}

} // namespace
