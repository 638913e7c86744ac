// What the data layer guards for every window: lists marked stale by committed writes,
// deletes checked in the statement that deletes, unique keys and driver errors turned
// into their own kinds with a user text, the login's all-or-nothing loading, and stored
// passwords the code page cannot carry.
#include "core/BaseDao.h"
#include "core/Cipher.h"
#include "core/CommonInfo.h"
#include "core/DBMgr.h"
#include "core/DbError.h"
#include "core/IniFile.h"
#include "core/LoginLoader.h"
#include "core/SysDao.h"
#include "core/Transaction.h"
#include "products/PdtStyleDao.h"
#include "products/ProductTree.h"
#include "support/TestEnv.h"

#include <QSqlQuery>

#include <functional>

namespace {

class DataLayerTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        FreeCommonInfo();
    }
    void TearDown() override
    {
        FreeCommonInfo();
        DbTest::TearDown();
    }
    // Loads every list, so that all stale flags are clear.
    static void LoadAll()
    {
        CommonInfo* ci = GetCommonInfo();
        for (int i = 0; i < InfoListIndex::Count; ++i)
            ci->GetInfoList(i);
        ci->GetStyleList();
        ci->GetStyleAttrList();
    }
    // The stale lists, as names: reference list indexes and "style" / "value".
    static QStringList Stale()
    {
        CommonInfo* ci = GetCommonInfo();
        NoteCommittedWrites();
        QStringList names;
        for (int i = 0; i < InfoListIndex::Count; ++i)
            if (ci->InfoListDirty[size_t(i)])
                names << QString::number(i);
        if (ci->StyleListDirty)
            names << QStringLiteral("style");
        if (ci->StyleAttrListDirty)
            names << QStringLiteral("value");
        return names;
    }
};

// Writes through any road mark exactly the lists of the tables they wrote, once they are
// committed; a rollback (also to a savepoint) marks nothing.
TEST_F(DataLayerTest, CommittedWritesMarkTheirListsStale)
{
    const auto insertClient = [] {
        BaseDao().InsertRecord(QStringLiteral("ClientInfo"), {QStringLiteral("ClientName")}, {QStringLiteral("客户")});
    };
    struct Case {
        const char* what;
        std::function<void()> write;
        QStringList stale;
    };
    const Case cases[] = {
        {"insert outside a transaction", insertClient, {QStringLiteral("1")}},
        {"update outside a transaction",
         [] { BaseDao().ExecSql(QStringLiteral("UPDATE Warehouse SET Phone = '1' WHERE Id = 1")); },
         {QStringLiteral("2")}},
        {"a query of its own outside a transaction",
         [] {
             QSqlQuery q(GetDBMgr()->GetConnection());
             q.exec(QStringLiteral("INSERT INTO SupplierInfo(SupplierName) VALUES('供应商')"));
         },
         {QStringLiteral("0")}},
        {"committed transaction over several tables",
         [] {
             Transaction tx;
             BaseDao dao;
             dao.ExecSql(QStringLiteral("INSERT INTO EmployeeInfo(EmployeeName) VALUES('员工')"));
             dao.ExecSql(QStringLiteral("INSERT INTO StyleDefine(StyleName) VALUES('颜色')"));
             dao.ExecSql(QStringLiteral("UPDATE SysSetting SET SettingValue = 'x' WHERE SettingType = 'MailAddr'"));
             tx.Commit();
         },
         {QStringLiteral("6"), QStringLiteral("style")}},
        {"rolled back transaction",
         [] {
             Transaction tx;
             BaseDao().ExecSql(QStringLiteral("INSERT INTO Shop(Name, ShortName) VALUES('店', '店')"));
             tx.Rollback();
         },
         {}},
        {"transaction left by an exception",
         [] {
             try {
                 Transaction tx;
                 BaseDao().ExecSql(QStringLiteral("INSERT INTO Shop(Name, ShortName) VALUES('店', '店')"));
                 throw DbError(QStringLiteral("midway"));
             } catch (const DbError&) {
             }
         },
         {}},
        {"inner savepoint rolled back, outer committed",
         [] {
             Transaction outer;
             BaseDao dao;
             dao.ExecSql(QStringLiteral("INSERT INTO AllStyle(StyleId, ItemName) VALUES(1, 'red')"));
             {
                 Transaction inner;
                 dao.ExecSql(QStringLiteral("UPDATE SysUser SET UserName = 'x' WHERE Id = 1"));
                 inner.Rollback();
             }
             outer.Commit();
         },
         {QStringLiteral("value")}},
        {"group added through its data access", [] { SysDao().AddAuthGroup(QStringLiteral("组"), QString()); },
         {QStringLiteral("4")}},
        {"tables behind no list", [] { SysDao().DrawOrderInt(SysDao::SellOrderKind); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadAll();
        ASSERT_EQ(Stale(), QStringList());
        c.write();
        EXPECT_EQ(Stale(), c.stale);
    }
}

// Inside a transaction the lists stay as they are until the outermost commit.
TEST_F(DataLayerTest, ListsAreMarkedOnlyWhenTheOutermostTransactionCommits)
{
    LoadAll();
    CommonInfo* ci = GetCommonInfo();
    Transaction outer;
    {
        Transaction inner;
        BaseDao().InsertRecord(QStringLiteral("ClientInfo"), {QStringLiteral("ClientName")}, {QStringLiteral("客户")});
        inner.Commit();
    }
    EXPECT_FALSE(ci->InfoListDirty[InfoListIndex::Client]);
    EXPECT_TRUE(ci->GetInfoList<ClientInfo>().isEmpty()) << "not reloaded in the middle of the transaction";
    outer.Commit();
    EXPECT_TRUE(ci->InfoListDirty[InfoListIndex::Client]);
    EXPECT_EQ(ci->GetInfoList<ClientInfo>().size(), 1);
}

// A rights group or a style group in use is not deleted: the check is part of the delete.
TEST_F(DataLayerTest, GuardedDeletesSayWhatHappened)
{
    SysDao sys;
    const int used = sys.AddAuthGroup(QStringLiteral("客服"), QStringLiteral("1,2"));
    const int unused = sys.AddAuthGroup(QStringLiteral("仓管"), QString());
    BaseDao().ExecSql(QStringLiteral("INSERT INTO SysUser(UserName, AuthGroupId, UserIdInGroup) VALUES('小王', ?, 1)"),
                      {used});
    EXPECT_EQ(sys.DeleteAuthGroup(used), DeleteOutcome::InUse);
    EXPECT_EQ(sys.GetAuthGroupIdByName(QStringLiteral("客服")), used);
    EXPECT_EQ(sys.DeleteAuthGroup(unused), DeleteOutcome::Deleted);
    EXPECT_EQ(sys.GetAuthGroupIdByName(QStringLiteral("仓管")), -1);
    EXPECT_EQ(sys.DeleteAuthGroup(unused), DeleteOutcome::Missing);
    // A deleted user no longer holds the group.
    BaseDao().ExecSql(QStringLiteral("UPDATE SysUser SET DeleteFlg = 1 WHERE AuthGroupId = ?"), {used});
    EXPECT_EQ(sys.DeleteAuthGroup(used), DeleteOutcome::Deleted);

    PdtStyleDao styles;
    StyleInfo g;
    g.StyleName = QStringLiteral("颜色");
    const int bound = int(styles.AddStyle(g));
    g.StyleName = QStringLiteral("尺码");
    const int free = int(styles.AddStyle(g));
    styles.AddStyleItem(bound, QStringLiteral("红"));
    styles.AddStyleItem(free, QStringLiteral("L"));
    BaseDao().ExecSql(QStringLiteral("INSERT INTO PdtStyle(PdtCode, StyleCode, StyleId) VALUES('10001', '', ?)"), {bound});
    EXPECT_EQ(styles.DeleteStyleGroup(bound), DeleteOutcome::InUse);
    EXPECT_EQ(styles.FindStyleIdByName(QStringLiteral("颜色")), bound);
    EXPECT_TRUE(styles.StyleItemExists(bound, QStringLiteral("红"))) << "values stay with a group in use";
    EXPECT_EQ(styles.DeleteStyleGroup(free), DeleteOutcome::Deleted);
    EXPECT_EQ(styles.FindStyleIdByName(QStringLiteral("尺码")), -1);
    EXPECT_FALSE(styles.StyleItemExists(free, QStringLiteral("L")));
    EXPECT_EQ(styles.DeleteStyleGroup(9999), DeleteOutcome::Missing);
}

// A unique key reaches the caller as UniqueKeyError with the "…已经存在" text, on every
// road (data access, inside a transaction, a query of its own); the driver's text and the
// statement stay in the detail.
TEST_F(DataLayerTest, UniqueKeyViolationsAreTheirOwnKind)
{
    SysDao sys;
    sys.AddAuthGroup(QStringLiteral("客服"), QString());
    struct Case {
        const char* what;
        std::function<void()> write;
        const char* says;
    };
    const Case cases[] = {
        {"rights group", [&] { sys.AddAuthGroup(QStringLiteral("客服"), QString()); }, "此权限组名称已经存在"},
        {"login name in a transaction (other case)",
         [] {
             Transaction tx;
             BaseDao().ExecSql(QStringLiteral("INSERT INTO LoginUser(LoginName, UserId) VALUES('ADMIN', 1)"));
             tx.Commit();
         },
         "此登录名称已经存在"},
        {"setting row",
         [] { BaseDao().ExecSql(QStringLiteral("INSERT INTO SysSetting(SettingType) VALUES('mailaddr')")); },
         "此系统设置已经存在"},
        {"a key without a text of its own",
         [] {
             BaseDao dao;
             dao.ExecSql(QStringLiteral("INSERT INTO PdtCount(PdtCode, PdtStyleString, WarehouseId) VALUES('1', '', 1)"));
             dao.ExecSql(QStringLiteral("INSERT INTO PdtCount(PdtCode, PdtStyleString, WarehouseId) VALUES('1', '', 1)"));
         },
         "已经存在"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.write();
            ADD_FAILURE() << "no error";
        } catch (const UniqueKeyError& e) {
            EXPECT_TRUE(e.UserText().contains(QString::fromUtf8(c.says))) << e.UserText().toStdString();
            EXPECT_FALSE(e.UserText().contains(QLatin1String("UNIQUE")));
            EXPECT_TRUE(e.Detail().contains(QLatin1String("UNIQUE constraint failed"))) << e.Detail().toStdString();
            EXPECT_TRUE(e.Detail().contains(QLatin1String("INSERT INTO"))) << "the statement is in the detail";
        }
    }
    // Other failures are told in words of ours; the driver's message stays in the detail.
    try {
        BaseDao().ExecSql(QStringLiteral("SELECT * FROM NoSuchTable"));
        ADD_FAILURE() << "no error";
    } catch (const UniqueKeyError&) {
        ADD_FAILURE() << "not a unique key";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.Detail().contains(QLatin1String("NoSuchTable")));
        EXPECT_FALSE(e.Message().contains(QLatin1String("NoSuchTable")));
    }
}

// The login sets the user only after every list loaded; a list that fails leaves nobody
// logged in (not even the user logged in before), and a later attempt can succeed.
TEST_F(DataLayerTest, LoginLoadsAllOrNothing)
{
    LoginInfo admin;
    ASSERT_EQ(SysDao().CheckLogIn(QStringLiteral("admin"), QStringLiteral("admin"), admin), 0);
    CommonInfo* ci = GetCommonInfo();
    LoginLoader::LoadForUser(admin);
    ASSERT_NE(ci->GetLoginInfo(), nullptr);
    EXPECT_TRUE(ci->HasProductTree());
    EXPECT_FALSE(ci->GetCodeList(CodeListIndex::SellOrderState).isEmpty());
    for (int i = 0; i < InfoListIndex::Count; ++i)
        EXPECT_FALSE(ci->InfoListDirty[size_t(i)]) << i;

    const InfoListLoader previous = CommonInfo::RegisterInfoListLoader(
        InfoListIndex::Employee, [](InfoListBase&) { throw DbError(QStringLiteral("员工列表读取失败")); });
    try {
        LoginLoader::LoadForUser(admin);
        ADD_FAILURE() << "the login did not fail";
    } catch (const AppError& e) {
        EXPECT_EQ(e.UserText(), QStringLiteral("员工列表读取失败"));
    }
    EXPECT_EQ(ci->GetLoginInfo(), nullptr);
    EXPECT_FALSE(ci->HasRight(30));

    CommonInfo::RegisterInfoListLoader(InfoListIndex::Employee, previous);
    LoginLoader::LoadForUser(admin);
    ASSERT_NE(ci->GetLoginInfo(), nullptr);
    EXPECT_EQ(ci->GetLoginInfo()->UserId, admin.UserId);
}

// Passwords are stored in code page 936: one holding a character it cannot carry is
// refused with a message and the stored one stays as it was.
TEST_F(DataLayerTest, PasswordsTheCodePageCannotCarryAreRefused)
{
    struct Case {
        const char* text;
        bool storable;
    } cases[] = {{"abc123!", true}, {"密码口令", true}, {"", true}, {"пароль", true},
                 {"ok😀", false},   {"ภาษาไทย", false}, {"한국어", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsStorableText(QString::fromUtf8(c.text)), c.storable) << c.text;
    EXPECT_FALSE(IsStorableText(QStringLiteral("a") + QChar(0) + QStringLiteral("b")));

    SysDao sys;
    SendMailInfo mail = sys.GetMailSetting();
    mail.MailAddr = QStringLiteral("shop@example.com");
    mail.MailPass = QStringLiteral("旧密码");
    sys.SaveMailSetting(mail);
    SendMailInfo changed = mail;
    changed.MailAddr = QStringLiteral("other@example.com");
    changed.MailPass = QString::fromUtf8("新😀");
    try {
        sys.SaveMailSetting(changed);
        ADD_FAILURE() << "the password was stored";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.UserText().contains(QStringLiteral("无法保存的字符"))) << e.UserText().toStdString();
    }
    const SendMailInfo stored = sys.GetMailSetting();
    EXPECT_EQ(stored.MailPass, QStringLiteral("旧密码"));
    EXPECT_EQ(stored.MailAddr, QStringLiteral("shop@example.com")) << "nothing of the refused save is written";

    LoginLoader::RememberLogin(QStringLiteral("admin"), QStringLiteral("admin"), true);
    EXPECT_THROW(LoginLoader::RememberLogin(QStringLiteral("admin"), QString::fromUtf8("ภา"), true), AppError);
    const LastLoginInfo last = LoadLastLoginInfo();
    EXPECT_EQ(DecryptText(last.LastLoginPass), QStringLiteral("admin")) << "the remembered login stays as it was";
    LoginLoader::RememberLogin(QStringLiteral("admin"), QString::fromUtf8("ภา"), false); // not remembered: fine
    EXPECT_EQ(LoadLastLoginInfo().RememberLastLogin, QStringLiteral("0"));
}

// A product row or binding written outside the tree editor raises the tree's version
// too: a whole-tree save from nodes read before would drop it, so it is refused and the
// row stays; a copy read afterwards saves.
TEST_F(DataLayerTest, ProductWritesOutsideTheEditorRefuseAnOlderTreeSave)
{
    ProductTree tree;
    tree.CreateTreeView();
    tree.LoadTree();
    const qint64 loaded = tree.StoredVersion;
    tree.AddChildNodeNoWeb(tree.RootNode, QStringLiteral("新"), QStringLiteral("新"), QStringLiteral("10002"), 1,
                           QString(), QString(), QString(), false, nullptr);

    PdtStyleDao dao;
    PdtDefineInfo p;
    p.Pdt_Name = p.Pdt_FullName = QStringLiteral("导入");
    p.ParentCode = QStringLiteral("P");
    p.PdtCode = QStringLiteral("10001");
    p.QryCode = QStringLiteral("P-99");
    dao.AddPdtDefine(p);
    EXPECT_EQ(dao.GetTreeVersion(), loaded + 1);
    EXPECT_THROW(tree.SaveTree(), StaleTreeError);
    EXPECT_TRUE(SysDao().GetPdtDefineByCode(QStringLiteral("10001")).has_value());
    EXPECT_FALSE(SysDao().GetPdtDefineByCode(QStringLiteral("10002")).has_value());

    StyleInfo g;
    g.StyleName = QStringLiteral("颜色");
    g.Id = int(dao.AddStyle(g));
    ProductTree fresh;
    fresh.CreateTreeView();
    fresh.LoadTree();
    dao.SavePdtStyles(QStringLiteral("10001"), std::optional<QList<StyleInfo>>(QList<StyleInfo>{g}));
    EXPECT_THROW(fresh.SaveTree(), StaleTreeError);

    ProductTree latest;
    latest.CreateTreeView();
    latest.LoadTree();
    latest.SaveTree();
    EXPECT_EQ(latest.StoredVersion, dao.GetTreeVersion());
    EXPECT_TRUE(dao.GetStyles(QStringLiteral("10001")).has_value()) << "the binding survives a save from a fresh copy";
}

} // namespace
