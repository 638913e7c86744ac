/*
 * Gives window tests a fresh database with no cached lists and no registered windows before and
 * after each test, plus helpers that run SQL on the test connection, make every write to one table
 * fail through triggers, and read or reset the dirty flags of the cached lists.
 */
#include "support/WindowTest.h"

#include "core/CommonInfo.h"
#include "core/DBMgr.h"
#include "core/ui/kit/FormRegistry.h"

#include <QSqlError>
#include <QSqlQuery>

// Clearing the cached lists and the registry both here and in TearDown keeps a test from seeing
// lists or windows left over by another test.
void WindowTest::SetUp()
{
    DbTest::SetUp();
    FreeCommonInfo();
    FormRegistry::Clear();
}

void WindowTest::TearDown()
{
    FormRegistry::Clear();
    FreeCommonInfo();
    DbTest::TearDown();
}

LoginInfo WindowTest::AdminLogin()
{
    LoginInfo admin;
    admin.UserId = 1;
    admin.UserName = QStringLiteral("管理员");
    admin.AuthGroupId = 1;
    admin.UserIdInGroup = 1;
    admin.Rights.fill(true);
    return admin;
}

void WindowTest::SetLoggedIn(const LoginInfo& login) { GetCommonInfo()->SetLoginInfo(login); }

void WindowTest::Exec(const QString& sql, const QVariantList& params)
{
    QSqlQuery q(GetDBMgr()->GetConnection());
    q.prepare(sql);
    for (const QVariant& v : params)
        q.addBindValue(v);
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString() << " " << sql.toStdString();
}

QVariant WindowTest::Value(const QString& sql, const QVariantList& params)
{
    QSqlQuery q(GetDBMgr()->GetConnection());
    q.prepare(sql);
    for (const QVariant& v : params)
        q.addBindValue(v);
    // A failed query and a query with no row both give an invalid QVariant, so Count returns 0 in
    // either case.
    if (!q.exec() || !q.next())
        return QVariant();
    return q.value(0);
}

// Creates three triggers named fail_<table>_<op> that abort each INSERT, UPDATE and DELETE with
// 'disk full'; for table T they are fail_T_INSERT, fail_T_UPDATE and fail_T_DELETE, so a second
// call on the same table fails in Exec because the names already exist.
void WindowTest::FailWrites(const QString& table)
{
    for (const char* op : {"INSERT", "UPDATE", "DELETE"})
        Exec(QStringLiteral("CREATE TRIGGER fail_%1_%2 BEFORE %2 ON %1 BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                 .arg(table, QString::fromLatin1(op)));
}

// Fetches every list from 0 to InfoListIndex::Count - 1 through GetInfoList, which is how this
// helper clears the flags.
void WindowTest::ClearDirtyFlags()
{
    for (int i = 0; i < InfoListIndex::Count; ++i)
        GetCommonInfo()->GetInfoList(i);
}

bool WindowTest::Dirty(int index) { return GetCommonInfo()->InfoListDirty.at(size_t(index)); }
