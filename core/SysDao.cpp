/*
 * Reads and writes the system tables behind SysDao: logins, users and rights groups, staff and
 * administrator accounts, code lists, key-value settings, number counters, work days and product
 * lookups by code or barcode. A login name leads through LoginUser to SysUser and its AuthGroup.
 * Administrators are SysUser rows with AuthGroupId 1 whose UserIdInGroup is an AdminUser id; staff
 * users link UserIdInGroup to EmployeeInfo.Id. Multi-table writes run inside a Transaction
 * committed after their last step. Settings are text in SysSetting keyed by SettingType and parsed
 * here, with fallbacks for missing or blank values and a DbError for unreadable ones.
 */
#include "core/SysDao.h"

#include "products/PdtStyleDao.h"

#include "core/Cipher.h"
#include "core/DbError.h"
#include "core/PasswordHash.h"
#include "core/PreparedStatements.h"
#include "core/Transaction.h"

#include <QSqlRecord>
#include <QStringList>

#include <stdexcept>

namespace {

// A non-null empty QString, so it binds as the empty text rather than as NULL.
const QString kEmpty = QStringLiteral("");

// A null QString binds as NULL; the text columns written here want the empty text.
QString Text(const QString& s) { return s.isNull() ? kEmpty : s; }

// What LoginPass holds for a new plain password: no password for an empty text or "0",
// else a salted hash.
QString StoredPassword(const QString& plain)
{
    // An empty text and "0" both mean no password and store the empty text, which CheckLogIn reads
    // as a login with no password.
    if (plain.isEmpty() || plain == QLatin1String("0"))
        return kEmpty;
    return HashPassword(plain);
}

// A hash to verify against when the login name is unknown, so that an unknown name
// takes as long to refuse as a wrong password.
const QString& DummyHash()
{
    // Made once on first use; verifying against it costs the same hashing work as checking a real
    // stored hash.
    static const QString hash = HashPassword(QStringLiteral("vendrel-no-such-login"));
    return hash;
}

// Built wherever an update by id finds no row; the text names what was missing.
DbError MissingRow(const QString& what) { return DbError(what); }

int ParseIntSetting(const QString& key, const std::optional<QString>& value, int fallback)
{
    // An absent or blank value gives the fallback; anything else must parse fully as an integer,
    // so " 12 " reads 12 while "12a" throws DbError.
    if (!value || value->trimmed().isEmpty())
        return fallback;
    bool ok = false;
    const int n = value->trimmed().toInt(&ok);
    if (!ok)
        throw DbError(QStringLiteral("系统设置“%1”的值“%2”不是有效的整数").arg(key, *value));
    return n;
}

double ParseDoubleSetting(const QString& key, const std::optional<QString>& value)
{
    // An absent or blank value reads 0; unreadable text throws.
    if (!value || value->trimmed().isEmpty())
        return 0;
    bool ok = false;
    const double d = value->trimmed().toDouble(&ok);
    if (!ok)
        throw DbError(QStringLiteral("系统设置“%1”的值“%2”不是有效的数字").arg(key, *value));
    return d;
}

// A time of day as stored ("HH:mm:ss"); also reads "H:mm:ss", "H:mm" and a full date
// and time, of which only the time counts.
QTime ParseTimeSetting(const QString& key, const std::optional<QString>& value, QTime fallback)
{
    if (!value || value->trimmed().isEmpty())
        return fallback;
    const QString s = value->trimmed();
    // The seconds form is tried first, so "8:30:15" keeps its seconds; "8:30" fails it and is read
    // by the second form.
    for (const char* format : {"H:mm:ss", "H:mm"}) {
        const QTime t = QTime::fromString(s, QString::fromLatin1(format));
        if (t.isValid())
            return t;
    }
    // Only a full date-time in exactly this format is read here, and its date part is dropped.
    const QDateTime dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (dt.isValid())
        return dt.time();
    throw DbError(QStringLiteral("系统设置“%1”的值“%2”不是有效的时间").arg(key, *value));
}

QString TimeText(const QTime& t) { return t.toString(QStringLiteral("HH:mm:ss")); }

// Fifteen significant digits, so 0.1 is written as "0.1" rather than as a longer expansion of the
// double.
QString DoubleText(double d) { return QString::number(d, 'g', 15); }

QString PdtCodeKey(bool sortFlag)
{
    return sortFlag ? QStringLiteral("PdtSortCodeInt") : QStringLiteral("PdtCodeInt");
}

// The month chooses one of twelve columns Mon1..Mon12 whose name is pasted into SQL text, so it is
// range-checked first: 3 gives "Mon3", while 13 throws std::out_of_range rather than DbError.
QString WorkDaysColumn(int month)
{
    if (month < 1 || month > 12)
        throw std::out_of_range("month outside 1..12");
    return QStringLiteral("Mon%1").arg(month);
}

} // namespace

// ---- Login ------------------------------------------------------------------------------

int SysDao::CheckLogIn(const QString& loginName, const QString& password, LoginInfo& login)
{
    // The filter on b.DeleteFlg makes a login of a deleted user look exactly like an unknown name.
    QSqlQuery& q = Select(QStringLiteral(
        "SELECT a.LoginPass, a.UserId, b.AuthGroupId, b.UserIdInGroup, b.UserName, "
        "c.AuthString, c.AuthGroupName "
        "FROM LoginUser a JOIN SysUser b ON a.UserId = b.Id JOIN AuthGroup c ON b.AuthGroupId = c.Id "
        "WHERE a.LoginName = ? AND b.DeleteFlg = 0 LIMIT 1"),
        {Text(loginName)});
    // No row, or a UserId of 0, returns 1 for an unknown login. The dummy verify runs only for its
    // time, and its result is ignored.
    if (!q.next() || q.value(1).toInt() == 0) {
        q.finish();
        VerifyPassword(password, DummyHash());
        return 1;
    }
    const QString stored = q.value(0).toString();
    // The fields are filled on a copy, so the caller's login is changed only when the password
    // passes.
    LoginInfo found = login;
    found.UserId = q.value(1).toInt();
    found.AuthGroupId = q.value(2).toInt();
    found.UserIdInGroup = q.value(3).toInt();
    found.UserName = q.value(4).toString();
    const QString authString = q.value(5).toString();
    found.AuthGroupName = q.value(6).toString();
    q.finish();

    // An empty stored password admits only an empty password; otherwise the hash decides. Failure
    // returns 2.
    const bool ok = stored.isEmpty() ? password.isEmpty() : VerifyPassword(password, stored);
    if (!ok)
        return 2;
    // ApplyAuthString only sets rights to true, so any right already true in the caller's login
    // stays true.
    ApplyAuthString(authString, found);
    login = found;
    return 0;
}

// ---- Users and rights groups --------------------------------------------------------------

void SysDao::GetSysUsers(QList<SysUserInfo>& list)
{
    // ORDER BY (AuthGroupId = 1) sorts by 0 for staff and 1 for administrators, so staff come
    // first; within each part the order is by Id.
    QSqlQuery& q = Select(QStringLiteral(
        "SELECT Id, AuthGroupId, UserIdInGroup, UserName FROM SysUser WHERE DeleteFlg = 0 "
        "ORDER BY (AuthGroupId = 1), Id"));
    while (q.next()) {
        SysUserInfo u;
        u.Id = q.value(0).toInt();
        u.AuthGroupId = q.value(1).toString();
        u.UserIdInGroup = q.value(2).toInt();
        u.UserName = q.value(3).toString();
        list.append(u);
    }
    q.finish();
}

namespace {
// The column order Id, AuthGroupId, AuthGroupName, AuthString must match both selects that use
// this; `saved` is copied into the record as given.
AuthGroupInfo ReadAuthGroup(const QSqlQuery& q, bool saved)
{
    AuthGroupInfo g;
    g.Id = q.value(0).toInt();
    g.AuthGroupId = q.value(1).toInt();
    g.AuthGroupName = q.value(2).toString();
    g.AuthString = q.value(3).toString();
    g.Saved = saved;
    return g;
}
} // namespace

void SysDao::GetUserAuthGroups(QList<AuthGroupInfo>& list)
{
    // Group Id 1 is left out here and its groups are marked unsaved; GetAllAuthGroups includes it
    // and marks every group saved.
    QSqlQuery& q = Select(QStringLiteral(
        "SELECT Id, AuthGroupId, AuthGroupName, AuthString FROM AuthGroup WHERE Id <> 1 ORDER BY Id"));
    while (q.next())
        list.append(ReadAuthGroup(q, false));
    q.finish();
}

QList<AuthGroupInfo> SysDao::GetAllAuthGroups()
{
    QList<AuthGroupInfo> list;
    QSqlQuery& q = Select(QStringLiteral(
        "SELECT Id, AuthGroupId, AuthGroupName, AuthString FROM AuthGroup ORDER BY Id"));
    while (q.next())
        list.append(ReadAuthGroup(q, true));
    q.finish();
    return list;
}

int SysDao::AddAuthGroup(const QString& name, const QString& authString)
{
    // Every new group gets AuthGroupId -1; InsertRecord's result is narrowed to int and returned.
    return int(InsertRecord(QStringLiteral("AuthGroup"),
                            {QStringLiteral("AuthGroupName"), QStringLiteral("AuthString"), QStringLiteral("AuthGroupId")},
                            {Text(name), Text(authString), -1}));
}

void SysDao::UpdateAuthGroup(int groupId, const QString& name, const QString& authString)
{
    const int rows = UpdateRecordById(QStringLiteral("AuthGroup"),
                                      {QStringLiteral("AuthGroupName"), QStringLiteral("AuthString")},
                                      {Text(name), Text(authString)}, QStringLiteral("Id"), groupId);
    // Zero changed rows means the id no longer exists, which throws instead of passing silently.
    if (rows == 0)
        throw MissingRow(QStringLiteral("要修改的权限组已不存在"));
}

DeleteOutcome SysDao::DeleteAuthGroup(int groupId)
{
    // The check select looks for an undeleted user in the group and binds the same id as the
    // delete.
    return DeleteRecordUnlessUsed(QStringLiteral("AuthGroup"), QStringLiteral("Id"), groupId,
                                  QStringLiteral("SELECT 1 FROM SysUser WHERE AuthGroupId = ? AND DeleteFlg = 0"),
                                  {groupId});
}

bool SysDao::IsAuthGroupUnused(int groupId)
{
    // The group counts as unused when Scalar's result is not valid, that is, when no undeleted
    // user row was found.
    return !Scalar(QStringLiteral("SELECT 1 FROM SysUser WHERE AuthGroupId = ? AND DeleteFlg = 0 LIMIT 1"),
                   {groupId})
                .isValid();
}

int SysDao::GetAuthGroupIdByName(const QString& name)
{
    // Returns -1 when no group has the name; with duplicate names the lowest Id wins.
    return Scalar(QStringLiteral("SELECT Id FROM AuthGroup WHERE AuthGroupName = ? ORDER BY Id LIMIT 1"),
                  {Text(name)}, -1)
        .toInt();
}

// ---- Staff logins -------------------------------------------------------------------------

QString SysDao::GetEmployeeAuthListSql()
{
    // '' AS LoginPass means the list never carries stored passwords. The LEFT JOINs keep every
    // undeleted employee; one without a staff user gets AuthGroupId -1 and null ids. The inner
    // select leaves out administrator users and deleted users.
    return QStringLiteral(
        "SELECT a.EmployeeName, c.AuthGroupName, d.LoginName, '' AS LoginPass, "
        "COALESCE(b.AuthGroupId, -1) AS AuthGroupId, a.Id AS EmployeeId, b.Id AS SysUserId, "
        "d.Id AS LoginUserId "
        "FROM EmployeeInfo a "
        "LEFT JOIN (SELECT * FROM SysUser WHERE AuthGroupId <> 1 AND DeleteFlg = 0) b ON a.Id = b.UserIdInGroup "
        "LEFT JOIN AuthGroup c ON b.AuthGroupId = c.Id "
        "LEFT JOIN LoginUser d ON b.Id = d.UserId "
        "WHERE a.DeleteFlg = 0 ORDER BY a.Id");
}

void SysDao::AddEmployeeUser(EmployeeAuthInfo& info)
{
    // SysUser is inserted first because the LoginUser row needs its id; both ids go back into info
    // only after Commit.
    Transaction tx;
    const int sysUserId = int(InsertRecord(
        QStringLiteral("SysUser"),
        {QStringLiteral("UserName"), QStringLiteral("UserIdInGroup"), QStringLiteral("AuthGroupId"), QStringLiteral("DeleteFlg")},
        {Text(info.UserName), info.EmployeeId, info.AuthGroupId, 0}));
    const int loginUserId = int(InsertRecord(
        QStringLiteral("LoginUser"), {QStringLiteral("LoginName"), QStringLiteral("LoginPass"), QStringLiteral("UserId")},
        {Text(info.LoginName), StoredPassword(info.LoginPass), sysUserId}));
    tx.Commit();
    info.SysUserId = sysUserId;
    info.LoginUserId = loginUserId;
}

// Writes a login's name, and its password only when a new one is given (an empty
// password keeps the stored one; "0" clears it).
void SysDao::UpdateLoginRow(int loginUserId, const QString& loginName, const QString& newPassword,
                            const QString& missingText)
{
    QStringList columns{QStringLiteral("LoginName")};
    QVariantList values{Text(loginName)};
    // Only a non-empty new password adds the LoginPass column; StoredPassword turns "0" into the
    // empty text, and a real password into a fresh hash.
    if (!newPassword.isEmpty()) {
        columns << QStringLiteral("LoginPass");
        values << StoredPassword(newPassword);
    }
    if (UpdateRecordById(QStringLiteral("LoginUser"), columns, values, QStringLiteral("Id"), loginUserId) == 0)
        throw MissingRow(missingText);
}

void SysDao::UpdateEmployeeUser(const EmployeeAuthInfo& info)
{
    Transaction tx;
    // The group change and the login change share one transaction; a missing row in either one
    // throws before Commit.
    if (UpdateRecordById(QStringLiteral("SysUser"), {QStringLiteral("AuthGroupId")}, {info.AuthGroupId},
                         QStringLiteral("Id"), info.SysUserId) == 0)
        throw MissingRow(QStringLiteral("要修改的客服用户已不存在"));
    UpdateLoginRow(info.LoginUserId, info.LoginName, info.LoginPass, QStringLiteral("要修改的客服登录已不存在"));
    tx.Commit();
}

void SysDao::DeleteEmployeeUser(const EmployeeAuthInfo& info)
{
    Transaction tx;
    // The user row is only flagged as deleted, while the login row is removed, so LoginNameExists
    // no longer finds its name.
    UpdateRecordById(QStringLiteral("SysUser"), {QStringLiteral("DeleteFlg")}, {1}, QStringLiteral("Id"),
                     info.SysUserId);
    DeleteRecordById(QStringLiteral("LoginUser"), QStringLiteral("Id"), info.LoginUserId);
    tx.Commit();
}

int SysDao::GetEmployeeSysUserId(int employeeId)
{
    // Returns -1 when the employee has no undeleted staff user. Administrator users are excluded
    // because their UserIdInGroup holds an AdminUser id, which could equal an employee id.
    return Scalar(QStringLiteral("SELECT Id FROM SysUser WHERE UserIdInGroup = ? AND AuthGroupId <> 1 "
                                 "AND DeleteFlg = 0 ORDER BY Id LIMIT 1"),
                  {employeeId}, -1)
        .toInt();
}

// ---- Administrators -----------------------------------------------------------------------

bool SysDao::LoginNameExists(const QString& loginName)
{
    // Checks every LoginUser row, of staff and administrators alike.
    return Scalar(QStringLiteral("SELECT 1 FROM LoginUser WHERE LoginName = ? LIMIT 1"), {Text(loginName)})
        .isValid();
}

bool SysDao::AdminNameExists(const QString& userName)
{
    return Scalar(QStringLiteral("SELECT 1 FROM AdminUser WHERE UserName = ? LIMIT 1"), {Text(userName)})
        .isValid();
}

QList<AdminInfo> SysDao::GetAdmins()
{
    QList<AdminInfo> list;
    // Inner joins mean an administrator lacking its SysUser or LoginUser row is left out of the
    // list.
    QSqlQuery& q = Select(QStringLiteral(
        "SELECT a.Id, a.UserName, b.Id, c.LoginName, c.Id, a.Shop "
        "FROM AdminUser a JOIN SysUser b ON b.AuthGroupId = 1 AND b.UserIdInGroup = a.Id "
        "JOIN LoginUser c ON c.UserId = b.Id ORDER BY a.Id"));
    while (q.next()) {
        AdminInfo a;
        a.AdminId = q.value(0).toInt();
        a.UserName = q.value(1).toString();
        a.SysUserId = q.value(2).toInt();
        a.LoginName = q.value(3).toString();
        a.LoginUserId = q.value(4).toInt();
        a.Shop = q.value(5).toInt();
        list.append(a);
    }
    q.finish();
    return list;
}

int SysDao::GetAdminShop(int adminId)
{
    // Read by every order save (the shop of the order's charge): the statement is kept.
    CachedQuery q(Connection, QStringLiteral("SELECT Shop FROM AdminUser WHERE Id = ?"), {adminId});
    // Returns -1 for an unknown admin id; a row's own Shop value is returned as stored.
    return q.next() ? q.value(0).toInt() : -1;
}

void SysDao::AddAdmin(AdminInfo& info)
{
    Transaction tx;
    const int adminId = int(InsertRecord(QStringLiteral("AdminUser"), {QStringLiteral("UserName"), QStringLiteral("Shop")},
                                         {Text(info.UserName), info.Shop}));
    // AuthGroupId 1 marks the administrator group, and UserIdInGroup points at the AdminUser row
    // just inserted in this transaction.
    const int sysUserId = int(InsertRecord(
        QStringLiteral("SysUser"),
        {QStringLiteral("UserName"), QStringLiteral("UserIdInGroup"), QStringLiteral("AuthGroupId"), QStringLiteral("DeleteFlg")},
        {Text(info.UserName), adminId, 1, 0}));
    const int loginUserId = int(InsertRecord(
        QStringLiteral("LoginUser"), {QStringLiteral("LoginName"), QStringLiteral("LoginPass"), QStringLiteral("UserId")},
        {Text(info.LoginName), StoredPassword(info.LoginPass), sysUserId}));
    tx.Commit();
    // The new ids are written back only after Commit has succeeded.
    info.AdminId = adminId;
    info.SysUserId = sysUserId;
    info.LoginUserId = loginUserId;
}

void SysDao::UpdateAdmin(const AdminInfo& info)
{
    Transaction tx;
    if (UpdateRecordById(QStringLiteral("AdminUser"), {QStringLiteral("UserName"), QStringLiteral("Shop")},
                         {Text(info.UserName), info.Shop}, QStringLiteral("Id"), info.AdminId) == 0)
        throw MissingRow(QStringLiteral("要修改的管理员已不存在"));
    if (UpdateRecordById(QStringLiteral("SysUser"), {QStringLiteral("UserName")}, {Text(info.UserName)},
                         QStringLiteral("Id"), info.SysUserId) == 0)
        throw MissingRow(QStringLiteral("要修改的管理员用户已不存在"));
    UpdateLoginRow(info.LoginUserId, info.LoginName, info.LoginPass, QStringLiteral("要修改的管理员登录已不存在"));
    tx.Commit();
}

void SysDao::DeleteAdmin(const AdminInfo& info)
{
    // The admin with Id 1 is refused before any transaction or write begins.
    if (info.AdminId == 1)
        throw DbError(QStringLiteral("默认系统管理员不能被删除!"));
    Transaction tx;
    // Unlike a staff user, the AdminUser row is removed outright; SysUser is only flagged and
    // LoginUser is removed.
    DeleteRecordById(QStringLiteral("AdminUser"), QStringLiteral("Id"), info.AdminId);
    UpdateRecordById(QStringLiteral("SysUser"), {QStringLiteral("DeleteFlg")}, {1}, QStringLiteral("Id"),
                     info.SysUserId);
    DeleteRecordById(QStringLiteral("LoginUser"), QStringLiteral("Id"), info.LoginUserId);
    tx.Commit();
}

// ---- Codes --------------------------------------------------------------------------------

namespace {
// Expects the column order Id, Code, ShortName, FullName.
CodeInfo ReadCode(const QSqlQuery& q)
{
    CodeInfo c;
    c.Id = q.value(0).toInt();
    c.Code = q.value(1).toString();
    c.ShortName = q.value(2).toString();
    c.FullName = q.value(3).toString();
    return c;
}
} // namespace

QList<CodeInfo> SysDao::GetCodes(const QString& category)
{
    QList<CodeInfo> list;
    // Codes.Code holds the category name; the list holds every row of that category in Id order.
    QSqlQuery& q = Select(QStringLiteral("SELECT Id, Code, ShortName, FullName FROM Codes WHERE Code = ? ORDER BY Id"),
                          {Text(category)});
    while (q.next())
        list.append(ReadCode(q));
    q.finish();
    return list;
}

void SysDao::LoadCodeLists(CodeLists& lists)
{
    QSqlQuery& q = Select(QStringLiteral("SELECT Id, Code, ShortName, FullName FROM Codes ORDER BY Id"));
    while (q.next()) {
        CodeInfo c = ReadCode(q);
        // Rows of a category missing from kCodeCategories are skipped, and so is the PayType row
        // whose ShortName is PT_XC.
        const int index = CodeCategoryIndex(c.Code);
        if (index < 0)
            continue;
        if (index == CodeListIndex::PayType && c.ShortName == QLatin1String("PT_XC"))
            continue;
        // The index is in range here, because CodeCategoryIndex returns either -1 or an index
        // below CodeListIndex::Count.
        lists[size_t(index)].append(std::move(c));
    }
    q.finish();
}

// ---- Business settings --------------------------------------------------------------------

std::optional<QString> SysDao::GetSettingValue(const QString& key)
{
    QSqlQuery q = SelectNew(QStringLiteral("SELECT SettingValue FROM SysSetting WHERE SettingType = ? LIMIT 1"),
                            {Text(key)});
    // Returns nullopt only when the key has no row; a NULL value reads as the empty text.
    if (!q.next())
        return std::nullopt;
    return Text(q.value(0).toString());
}

void SysDao::SetSettingValue(const QString& key, const QString& value)
{
    // Settings are only ever updated, never inserted, so a key without a seeded row throws.
    if (UpdateRecordByKey(QStringLiteral("SysSetting"), {QStringLiteral("SettingValue")}, {Text(value)},
                          QStringLiteral("SettingType"), key) == 0)
        throw DbError(QStringLiteral("系统设置“%1”在数据库中不存在，无法保存。数据库缺少该设置的初始数据，请检查数据库文件。").arg(key));
}

QHash<QString, QString> SysDao::ReadSettings(const QStringList& keys)
{
    QHash<QString, QString> values;
    QStringList marks;
    QVariantList params;
    // One bound ? per key, so the keys never enter the SQL text.
    for (const QString& k : keys) {
        marks << QStringLiteral("?");
        params << k;
    }
    QSqlQuery q = SelectNew(QStringLiteral("SELECT SettingType, SettingValue FROM SysSetting WHERE SettingType IN (%1)")
                                .arg(marks.join(QLatin1Char(','))),
                            params);
    while (q.next()) {
        // Keys compare without regard to case in the table; hand them back as asked.
        const QString stored = q.value(0).toString();
        // Every asked key that equals the stored key, ignoring case, gets the value; two asked
        // keys differing only in case both receive it.
        for (const QString& k : keys)
            if (k.compare(stored, Qt::CaseInsensitive) == 0)
                values.insert(k, Text(q.value(1).toString()));
    }
    return values;
}

namespace {
// A nullopt tells the Parse*Setting helpers that the key had no row, so their fallback applies.
std::optional<QString> Pick(const QHash<QString, QString>& values, const QString& key)
{
    const auto it = values.constFind(key);
    if (it == values.constEnd())
        return std::nullopt;
    return *it;
}
} // namespace

PdtDirInfo SysDao::GetPdtDirSetting()
{
    const QString root = QStringLiteral("PdtRootDir"), flag = QStringLiteral("PdtCreateFlg"),
                  type = QStringLiteral("PdtRootDirType");
    const auto values = ReadSettings({root, flag, type});
    PdtDirInfo info;
    // A missing root directory reads as empty text, and the two flags default to -1.
    info.PdtRootDir = Pick(values, root).value_or(kEmpty);
    info.PdtCreateFlg = ParseIntSetting(flag, Pick(values, flag), -1);
    info.PdtRootDirType = ParseIntSetting(type, Pick(values, type), -1);
    return info;
}

void SysDao::SavePdtDirSetting(const QString& rootDir, int createFlag, int rootType)
{
    Transaction tx;
    SetSettingValue(QStringLiteral("PdtRootDir"), rootDir);
    SetSettingValue(QStringLiteral("PdtCreateFlg"), QString::number(createFlag));
    SetSettingValue(QStringLiteral("PdtRootDirType"), QString::number(rootType));
    tx.Commit();
}

EmployeeSettingInfo SysDao::GetSalarySetting()
{
    const QString type = QStringLiteral("SalaryAddType"), rate = QStringLiteral("SalaryAddRate"),
                  amount = QStringLiteral("SalaryAddAmount");
    const auto values = ReadSettings({type, rate, amount});
    EmployeeSettingInfo info;
    // The type defaults to 0, and the rate and amount read 0 when absent or blank.
    info.SalaryAddType = ParseIntSetting(type, Pick(values, type), 0);
    info.SalaryAddRate = ParseDoubleSetting(rate, Pick(values, rate));
    info.SalaryAddAmount = ParseDoubleSetting(amount, Pick(values, amount));
    return info;
}

void SysDao::SaveSalarySetting(const EmployeeSettingInfo& info)
{
    Transaction tx;
    SetSettingValue(QStringLiteral("SalaryAddType"), QString::number(info.SalaryAddType));
    SetSettingValue(QStringLiteral("SalaryAddRate"), DoubleText(info.SalaryAddRate));
    SetSettingValue(QStringLiteral("SalaryAddAmount"), DoubleText(info.SalaryAddAmount));
    tx.Commit();
}

EmployeeSettingInfo SysDao::GetWorkTimeSetting()
{
    const QString work = QStringLiteral("WorkTime"), off = QStringLiteral("OffWorkTime");
    const auto values = ReadSettings({work, off});
    EmployeeSettingInfo info;
    // A missing or blank value defaults to 9:00:00 for starting work and 18:00:00 for leaving.
    info.WorkTime = ParseTimeSetting(work, Pick(values, work), QTime(9, 0, 0));
    info.OffWorkTime = ParseTimeSetting(off, Pick(values, off), QTime(18, 0, 0));
    return info;
}

void SysDao::SaveWorkTimeSetting(const EmployeeSettingInfo& info)
{
    // Invalid times are refused before any write, since QTime writes an invalid time as an empty
    // string.
    if (!info.WorkTime.isValid() || !info.OffWorkTime.isValid())
        throw DbError(QStringLiteral("上班时间或下班时间无效，未保存"));
    Transaction tx;
    SetSettingValue(QStringLiteral("WorkTime"), TimeText(info.WorkTime));
    SetSettingValue(QStringLiteral("OffWorkTime"), TimeText(info.OffWorkTime));
    tx.Commit();
}

SendMailInfo SysDao::GetMailSetting()
{
    const QString addr = QStringLiteral("MailAddr"), user = QStringLiteral("MailUserName"),
                  pass = QStringLiteral("MailPass"), host = QStringLiteral("SendServerAddr"),
                  port = QStringLiteral("SendServerPort");
    const auto values = ReadSettings({addr, user, pass, host, port});
    SendMailInfo info;
    info.MailAddr = Pick(values, addr).value_or(kEmpty);
    info.MailUserName = Pick(values, user).value_or(kEmpty);
    const QString stored = Pick(values, pass).value_or(kEmpty);
    // The stored value is encrypted text; an empty value or "0" means no password and is never
    // decrypted.
    info.MailPass = (stored.isEmpty() || stored == QLatin1String("0")) ? kEmpty : DecryptText(stored);
    info.SendServerAddr = Pick(values, host).value_or(kEmpty);
    info.SendServerPort = ParseIntSetting(port, Pick(values, port), 0);
    return info;
}

void SysDao::SaveMailSetting(const SendMailInfo& info)
{
    const bool noPass = info.MailPass.isEmpty() || info.MailPass == QLatin1String("0");
    // Only a password that will actually be stored is checked against IsStorableText.
    if (!noPass && !IsStorableText(info.MailPass))
        throw DbError(QStringLiteral("邮箱密码中含有无法保存的字符(只能保存简体中文、英文字母、数字和常用符号),请换一个密码"));
    Transaction tx;
    SetSettingValue(QStringLiteral("MailUserName"), info.MailUserName);
    SetSettingValue(QStringLiteral("MailPass"), noPass ? kEmpty : EncryptText(info.MailPass));
    SetSettingValue(QStringLiteral("SendServerAddr"), info.SendServerAddr);
    SetSettingValue(QStringLiteral("SendServerPort"), QString::number(info.SendServerPort));
    SetSettingValue(QStringLiteral("MailAddr"), info.MailAddr);
    tx.Commit();
}

QString SysDao::GetPdtDownloadUrl() { return GetSettingValue(QStringLiteral("PdtDownloadUrl")).value_or(kEmpty); }
void SysDao::SetPdtDownloadUrl(const QString& url) { SetSettingValue(QStringLiteral("PdtDownloadUrl"), url); }
QString SysDao::GetOrderDownloadUrl() { return GetSettingValue(QStringLiteral("OrderDownloadUrl")).value_or(kEmpty); }
void SysDao::SetOrderDownloadUrl(const QString& url) { SetSettingValue(QStringLiteral("OrderDownloadUrl"), url); }

// ---- Counters -----------------------------------------------------------------------------

QString SysDao::OrderIntKey(int kind)
{
    // Every kind other than SellOrderKind uses the buy order counter.
    return kind == SellOrderKind ? QStringLiteral("SellOrderInt") : QStringLiteral("BuyOrderInt");
}

int SysDao::AddCounter(const QString& key, int delta)
{
    // BEGIN IMMEDIATE takes the write lock before the counter is read, so the value read
    // back is the one this call wrote.
    Transaction tx;
    // Missing or non-numeric text counts as 0 through CAST and COALESCE, and the sum is stored
    // back as text: "41" with delta 1 becomes "42", and 42 is returned.
    const int rows = ExecSql(QStringLiteral("UPDATE SysSetting SET SettingValue = CAST(COALESCE(CAST(SettingValue AS INTEGER), 0) + ? AS TEXT) "
                                            "WHERE SettingType = ?"),
                             {delta, key});
    // No row for the key throws before Commit, so nothing is kept.
    if (rows == 0)
        throw DbError(QStringLiteral("系统设置“%1”在数据库中不存在，无法取得新编号。数据库缺少该计数器的初始数据，请检查数据库文件。").arg(key));
    const int value = Scalar(QStringLiteral("SELECT CAST(SettingValue AS INTEGER) FROM SysSetting WHERE SettingType = ?"),
                             {key})
                          .toInt();
    tx.Commit();
    return value;
}

bool SysDao::GiveBackCounter(const QString& key, int value)
{
    // One statement: the counter goes back only while it still holds the given value.
    return ExecSql(QStringLiteral("UPDATE SysSetting SET SettingValue = ? WHERE SettingType = ? AND SettingValue = ?"),
                   {QString::number(value - 1), key, QString::number(value)})
        == 1;
}

int SysDao::ReadCounter(const QString& key)
{
    const std::optional<QString> value = GetSettingValue(key);
    // A missing key, or text that is not an integer, reads as 1.
    if (!value)
        return 1;
    bool ok = false;
    const int n = value->trimmed().toInt(&ok);
    return ok ? n : 1;
}

int SysDao::AddOrderInt(int kind, int delta) { return AddCounter(OrderIntKey(kind), delta); }
bool SysDao::GiveBackOrderInt(int kind, int value) { return GiveBackCounter(OrderIntKey(kind), value); }
int SysDao::GetOrderInt(int kind) { return ReadCounter(OrderIntKey(kind)); }

int SysDao::GetPdtCodeInt(bool sortFlag) { return ReadCounter(PdtCodeKey(sortFlag)); }
void SysDao::SetPdtCodeInt(int value, bool sortFlag) { SetSettingValue(PdtCodeKey(sortFlag), QString::number(value)); }
// Draws add one and return the new value; giving a value back undoes the draw only if no later
// draw happened.
int SysDao::DrawPdtCodeInt(bool sortFlag) { return AddCounter(PdtCodeKey(sortFlag), 1); }
bool SysDao::GiveBackPdtCodeInt(bool sortFlag, int value) { return GiveBackCounter(PdtCodeKey(sortFlag), value); }

// ---- Work days ----------------------------------------------------------------------------

void SysDao::SaveWorkDays(int year, int month, int days)
{
    const QString column = WorkDaysColumn(month);
    // Upsert per year: a new year gets a row with only this month set, while an existing year has
    // just this month's column replaced from excluded, which holds the values of the insert that
    // conflicted.
    ExecSql(QStringLiteral("INSERT INTO WorkDays (YY, %1) VALUES (?, ?) "
                           "ON CONFLICT (YY) DO UPDATE SET %1 = excluded.%1")
                .arg(column),
            {year, days});
}

int SysDao::GetWorkDays(int year, int month)
{
    const QString column = WorkDaysColumn(month);
    QSqlQuery q = SelectNew(QStringLiteral("SELECT %1 FROM WorkDays WHERE YY = ? LIMIT 1").arg(column), {year});
    // Returns -1 when the year has no row, and 0 when the row exists but this month is NULL.
    if (!q.next())
        return -1;
    return q.value(0).isNull() ? 0 : q.value(0).toInt();
}

QString SysDao::GetWorkDaysListSql()
{
    // Each month shows '未设置' when NULL, and otherwise the day count between ' ' and '天'; YY comes
    // last as the raw year.
    QString sql = QStringLiteral("SELECT ' ' || YY || '年' AS YearText");
    for (int m = 1; m <= 12; ++m)
        sql += QStringLiteral(", CASE WHEN Mon%1 IS NULL THEN '未设置' ELSE ' ' || Mon%1 || '天' END AS Mon%1Text").arg(m);
    sql += QStringLiteral(", YY FROM WorkDays ORDER BY YY");
    return sql;
}

// ---- Business data ------------------------------------------------------------------------

void SysDao::ClearBusinessData()
{
    // A fixed list of tables; CheckName runs on each name before it is pasted into the DELETE
    // text.
    static const char* const tables[] = {"ClientPdtReturn", "PdtChange", "PdtCost", "PdtCount",
                                         "PdtDecRecord", "PdtIncRecord", "PdtLoss", "PdtStyleStringMap",
                                         "ShouldIncomeAmount", "ShouldIncomeHistory", "SupplierPdtReturn",
                                         "OtherIncome"};
    Transaction tx;
    // All tables are emptied in one transaction, committed only after the last delete.
    for (const char* table : tables) {
        const QString name = QString::fromLatin1(table);
        CheckName(name);
        ExecSql(QStringLiteral("DELETE FROM ") + name);
    }
    tx.Commit();
}

// ---- Rights strings and code categories -----------------------------------------------------

QList<int> ParseAuthString(const QString& authString)
{
    QList<int> rights;
    // The text is split on commas; blank pieces, pieces that are not base-10 integers, and numbers
    // outside 0..RightCount-1 are dropped, so " x,-1" gives an empty list. Duplicates are kept.
    const QStringList pieces = authString.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& piece : pieces) {
        const QString t = piece.trimmed();
        if (t.isEmpty())
            continue;
        bool ok = false;
        const int n = t.toInt(&ok, 10);
        if (ok && n >= 0 && n < LoginInfo::RightCount)
            rights.append(n);
    }
    return rights;
}

void ApplyAuthString(const QString& authString, LoginInfo& login)
{
    for (int n : ParseAuthString(authString))
        login.Rights[size_t(n)] = true;
}

QString MakeAuthString(const QList<int>& rights)
{
    // Marking a flag array drops duplicates and out-of-range numbers and puts the numbers in
    // ascending order: {1,0,1} gives "0,1" when both are in range.
    std::array<bool, LoginInfo::RightCount> set{};
    for (int n : rights)
        if (n >= 0 && n < LoginInfo::RightCount)
            set[size_t(n)] = true;
    QStringList parts;
    for (int n = 0; n < LoginInfo::RightCount; ++n)
        if (set[size_t(n)])
            parts << QString::number(n);
    return parts.join(QLatin1Char(','));
}

namespace {
// Entry i is the category name of CodeListIndex value i, so the order must follow that numbering;
// LoadCodeLists relies on it for PayType.
const char* const kCodeCategories[CodeListIndex::Count] = {
    "ComeFrom",   "WorkState",     "OrderState",    "EmployeeType",   "SalaryAddType", "PayType",      "IncomeType",
    "ClientLevel", "SupplierLevel", "BuyOrderState", "SellOrderState", "AuthType",      "AuthGroupType"};
}

QString CodeCategoryName(int index)
{
    // An out-of-range index gives a null QString.
    if (index < 0 || index >= CodeListIndex::Count)
        return QString();
    return QString::fromLatin1(kCodeCategories[index]);
}

int CodeCategoryIndex(const QString& category)
{
    // An exact, case-sensitive match; returns -1 for an unknown category.
    for (int i = 0; i < CodeListIndex::Count; ++i)
        if (category == QLatin1String(kCodeCategories[i]))
            return i;
    return -1;
}

namespace {
std::optional<PdtDefineInfo> ReadFirstPdtDefine(QSqlQuery& q)
{
    // Only the first row is read.
    if (!q.next())
        return std::nullopt;
    return PdtStyleDao::ReadPdtDefine(q.record());
}
} // namespace

// An empty code or barcode names no product (many products have no barcode at all).
std::optional<PdtDefineInfo> SysDao::GetPdtDefineByCode(const QString& code)
{
    if (code.trimmed().isEmpty())
        return std::nullopt;
    // The code is bound exactly as given; trimming is used only for the emptiness check.
    QSqlQuery q = SelectNew(QStringLiteral("SELECT * FROM ProductDefine WHERE PdtCode = ? LIMIT 1"), {code});
    return ReadFirstPdtDefine(q);
}

std::optional<PdtDefineInfo> SysDao::GetPdtDefineByBarCode(const QString& barCode)
{
    if (barCode.trimmed().isEmpty())
        return std::nullopt;
    QSqlQuery q = SelectNew(QStringLiteral("SELECT * FROM ProductDefine WHERE BarCode = ? LIMIT 1"), {barCode});
    return ReadFirstPdtDefine(q);
}
