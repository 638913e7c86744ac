#pragma once
#include <QList>
#include <QString>
#include <QTime>

#include <array>

// Records of the system tables: users and logins, rights groups, codes and the business
// settings. Plain structs; lists of them are plain QLists owned by whoever holds them.

// ---- Users, rights groups and logins ------------------------------------------------

// One active user of the program (a SysUser row).
struct SysUserInfo {
    int Id = -1;              // SysUser.Id, the user id of the whole program
    QString AuthGroupId;      // the rights group id as text ("1" for administrators)
    int UserIdInGroup = -1;   // AdminUser.Id for administrators, else EmployeeInfo.Id
    QString UserName;
};

// A rights group. AuthGroupId -1 marks a custom group; any other value a system group.
struct AuthGroupInfo {
    int Id = -1;
    int AuthGroupId = -1;
    QString AuthGroupName;
    QString AuthString;       // granted right numbers joined by ","
    bool Saved = false;       // the rights window's "record equals its row" flag
};

// An administrator with its user and login rows.
// LoginPass is a new plain password to store; readers never fill it (stored passwords are
// hashes and are never handed out). On adding, an empty text or "0" stores no password.
// On updating, an empty text keeps the stored password, "0" removes it, and any other
// text replaces it.
struct AdminInfo {
    int AdminId = -1;         // AdminUser.Id
    int SysUserId = -1;       // SysUser.Id
    int LoginUserId = -1;     // LoginUser.Id
    int Shop = 1;             // Shop.Id of the administrator's shop
    QString UserName;
    QString LoginName;
    QString LoginPass;
};

// A staff member's login. LoginPass works as in AdminInfo.
struct EmployeeAuthInfo {
    int EmployeeId = -1;      // EmployeeInfo.Id
    int SysUserId = -1;
    int LoginUserId = -1;
    int AuthGroupId = -1;     // -1 while the member has no login
    QString UserName;
    QString LoginName;
    QString LoginPass;
};

// The logged-in user: identity and the 37 right flags of the user's rights group.
struct LoginInfo {
    static constexpr int RightCount = 37;

    int UserId = 0;           // SysUser.Id
    QString UserName;
    int AuthGroupId = 0;      // 1 = administrators
    int UserIdInGroup = 0;
    QString AuthGroupName;
    std::array<bool, RightCount> Rights{};  // flag k: the group grants right k

    // Right k; false for a number outside 0..36.
    bool HasRight(int k) const { return k >= 0 && k < RightCount && Rights[size_t(k)]; }
};

// The right numbers 0..36 named by an AuthString, in the order written: pieces are split
// at ",", trimmed, empty pieces skipped; a piece that is not a decimal integer and a
// number outside 0..36 grant nothing.
QList<int> ParseAuthString(const QString& authString);

// Sets L's flag for every right that the AuthString grants; other flags stay as they are.
void ApplyAuthString(const QString& authString, LoginInfo& login);

// The AuthString of a set of rights: the numbers 0..36 among `rights`, ascending, each
// once, joined by "," (empty when there are none).
QString MakeAuthString(const QList<int>& rights);

// ---- Codes ----------------------------------------------------------------------------

// One row of table Codes.
struct CodeInfo {
    int Id = -1;
    QString Code;             // the category
    QString ShortName;        // a key some checks test
    QString FullName;         // the display text
};

// The code lists kept after login, by index; the category text of each is its name.
namespace CodeListIndex {
enum : int {
    ComeFrom = 0,
    WorkState,
    OrderState,
    EmployeeType,
    SalaryAddType,
    PayType,
    IncomeType,
    ClientLevel,
    SupplierLevel,
    BuyOrderState,
    SellOrderState,
    AuthType,
    AuthGroupType,
    Count
};
}
using CodeLists = std::array<QList<CodeInfo>, CodeListIndex::Count>;

// The category text of code list `index` (empty outside 0..12).
QString CodeCategoryName(int index);
// The code list of a category text (compared exactly), -1 for any other text.
int CodeCategoryIndex(const QString& category);

// ---- Business settings ----------------------------------------------------------------

// Where the product pictures live.
struct PdtDirInfo {
    QString PdtRootDir;       // empty or "0" while not chosen
    int PdtCreateFlg = -1;    // 1 once the picture folders are built
    int PdtRootDirType = -1;  // 0 the program's folder, 1 a folder the user chose
};

// Commission and working-time settings (each reader fills its own half).
struct EmployeeSettingInfo {
    int SalaryAddType = 0;    // Codes.Id: 25 per item, 26 percent of sales, 27 none
    double SalaryAddRate = 0;
    double SalaryAddAmount = 0;
    QTime WorkTime;           // start of work (time of day)
    QTime OffWorkTime;        // end of work
};

// The outgoing mail account. MailPass is the plain password (stored enciphered).
struct SendMailInfo {
    QString MailAddr;
    QString MailUserName;
    QString MailPass;
    QString SendServerAddr;
    int SendServerPort = 0;
};
