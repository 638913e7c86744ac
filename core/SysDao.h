#pragma once
#include "core/BaseDao.h"
#include "core/SysRecords.h"
#include "products/PdtDefineInfo.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// Data access of the system tables: logins, users, rights groups, administrators and
// staff logins; codes, business settings, counters and work days.
//
// Every value is bound; every failure throws DbError (also a write that finds no row
// where one must exist, e.g. a setting whose seed row is missing). Operations that
// write more than one row run in one Transaction: they either complete or leave the
// database as it was, and the error reaches the caller.
class SysDao : public BaseDao {
public:
    // Order-number counters: kind 1 is the sales counter, any other kind the purchase one.
    static constexpr int SellOrderKind = 1;
    static constexpr int BuyOrderKind = 0;

    // ---- Login --------------------------------------------------------------------
    // Checks a login name (bound, compared without regard to case) and password.
    // 0: accepted, `login` filled (identity, group and the group's right flags);
    // 1: no such active login; 2: wrong password. On 1 and 2 `login` is untouched.
    int CheckLogIn(const QString& loginName, const QString& password, LoginInfo& login);

    // ---- Users and rights groups -------------------------------------------------
    // Appends the active users: staff users first, then administrators, each by Id.
    void GetSysUsers(QList<SysUserInfo>& list);
    // Appends every rights group but the administrators' (Id 1), by Id; Saved false.
    void GetUserAuthGroups(QList<AuthGroupInfo>& list);
    // Every rights group, group 1 included, by Id, with Saved true (what the rights
    // window's group list shows).
    QList<AuthGroupInfo> GetAllAuthGroups();
    // Adds a custom group (AuthGroupId -1); returns its Id.
    int AddAuthGroup(const QString& name, const QString& authString);
    void UpdateAuthGroup(int groupId, const QString& name, const QString& authString);
    // Deletes the group only while no active user belongs to it, in one statement (a
    // user given the group meanwhile keeps it); says which case happened.
    DeleteOutcome DeleteAuthGroup(int groupId);
    // True when no active user belongs to the group.
    bool IsAuthGroupUnused(int groupId);
    // Id of the group with that name, -1 when none.
    int GetAuthGroupIdByName(const QString& name);

    // ---- Staff logins --------------------------------------------------------------
    // The staff-login grid's statement (no bound values). Columns: 0 staff name,
    // 1 group name, 2 login name, 3 an empty text where the password was (stored
    // passwords are never shown), 4 group id (-1 without a login), 5 staff id,
    // 6 SysUser id, 7 LoginUser id; every active staff member once.
    static QString GetEmployeeAuthListSql();
    // Adds the SysUser and LoginUser rows of a staff login; fills SysUserId and
    // LoginUserId.
    void AddEmployeeUser(EmployeeAuthInfo& info);
    // Sets the login's group, login name and (see EmployeeAuthInfo) password.
    void UpdateEmployeeUser(const EmployeeAuthInfo& info);
    // Marks the SysUser row deleted and removes the login row.
    void DeleteEmployeeUser(const EmployeeAuthInfo& info);
    // The SysUser.Id of a staff member's active login, -1 when none.
    int GetEmployeeSysUserId(int employeeId);

    // ---- Administrators -------------------------------------------------------------
    bool LoginNameExists(const QString& loginName);
    bool AdminNameExists(const QString& userName);
    // Every administrator that has a login, by AdminId; LoginPass is left empty.
    QList<AdminInfo> GetAdmins();
    // The Shop of AdminUser row `adminId`, -1 when there is no such row.
    int GetAdminShop(int adminId);
    // Adds the AdminUser, SysUser and LoginUser rows; fills AdminId, SysUserId and
    // LoginUserId.
    void AddAdmin(AdminInfo& info);
    void UpdateAdmin(const AdminInfo& info);
    // Removes the AdminUser and LoginUser rows and marks the SysUser row deleted.
    // The first administrator (AdminId 1) is refused.
    void DeleteAdmin(const AdminInfo& info);

    // ---- Codes -------------------------------------------------------------------
    // The rows of one category, by Id.
    QList<CodeInfo> GetCodes(const QString& category);
    // Appends every code row to the list of its category (by Id). The PayType row
    // "PT_XC" and rows of other categories are left out.
    void LoadCodeLists(CodeLists& lists);

    // ---- Business settings ---------------------------------------------------------
    // The value of a setting, nullopt when its row is missing.
    std::optional<QString> GetSettingValue(const QString& key);
    // Writes a setting; throws DbError when its row is missing.
    void SetSettingValue(const QString& key, const QString& value);

    PdtDirInfo GetPdtDirSetting();
    void SavePdtDirSetting(const QString& rootDir, int createFlag, int rootType);
    // Commission settings; the time members stay unset.
    EmployeeSettingInfo GetSalarySetting();
    void SaveSalarySetting(const EmployeeSettingInfo& info);
    // Working times (9:00:00 and 18:00:00 when a row is missing); the commission
    // members stay 0. Stored as "HH:mm:ss".
    EmployeeSettingInfo GetWorkTimeSetting();
    void SaveWorkTimeSetting(const EmployeeSettingInfo& info);
    // The mail account; the password is kept enciphered (EncryptText) and returned plain.
    // A password the stored code page cannot carry (IsStorableText) is refused with
    // DbError and nothing is written.
    SendMailInfo GetMailSetting();
    void SaveMailSetting(const SendMailInfo& info);
    QString GetPdtDownloadUrl();
    void SetPdtDownloadUrl(const QString& url);
    QString GetOrderDownloadUrl();
    void SetOrderDownloadUrl(const QString& url);

    // ---- Counters --------------------------------------------------------------------
    // Adds `delta` to an order counter and returns the new value, in one transaction
    // (BEGIN IMMEDIATE): two programs on one data file never get the same value.
    int AddOrderInt(int kind, int delta);
    // Draws the next order number serial: AddOrderInt(kind, 1).
    int DrawOrderInt(int kind) { return AddOrderInt(kind, 1); }
    // AddOrderInt(kind, -1).
    int DecOrderInt(int kind) { return AddOrderInt(kind, -1); }
    // Gives a drawn serial back: lowers the counter by one only while it still holds
    // `value` (nobody drew after it). Returns whether it did.
    bool GiveBackOrderInt(int kind, int value);
    // The counter's value; 1 when its row is missing or holds no integer.
    int GetOrderInt(int kind);

    // Product-code counters: sortFlag true the category counter, false the product one.
    int GetPdtCodeInt(bool sortFlag);
    void SetPdtCodeInt(int value, bool sortFlag);
    // Adds one and returns the new value, atomically as AddOrderInt.
    int DrawPdtCodeInt(bool sortFlag);
    bool GiveBackPdtCodeInt(bool sortFlag, int value);

    // ---- Work days ---------------------------------------------------------------
    // Sets the working days of a month (1..12) of a year; other months stay.
    void SaveWorkDays(int year, int month, int days);
    // -1 when the year has no row, 0 when the month is not set.
    int GetWorkDays(int year, int month);
    // The work-days grid: per year (by year) the year text, twelve month texts
    // (" <n>天" or "未设置") and the year.
    static QString GetWorkDaysListSql();

    // ---- Business data -------------------------------------------------------------
    // Empties the stock, stock record, balance and other-income tables (one
    // transaction); orders, transfers, partners, products and settings stay.
    void ClearBusinessData();

    // Product rows by code or barcode (no style list); nullopt when no product has it.
    std::optional<PdtDefineInfo> GetPdtDefineByCode(const QString& code);
    std::optional<PdtDefineInfo> GetPdtDefineByBarCode(const QString& barCode);

    // The setting key of an order counter kind.
    static QString OrderIntKey(int kind);

private:
    int AddCounter(const QString& key, int delta);
    void UpdateLoginRow(int loginUserId, const QString& loginName, const QString& newPassword,
                        const QString& missingText);
    bool GiveBackCounter(const QString& key, int value);
    int ReadCounter(const QString& key);
    QHash<QString, QString> ReadSettings(const QStringList& keys);
};
