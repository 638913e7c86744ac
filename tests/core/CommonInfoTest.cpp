/*
 * Tests the shared cache behind GetCommonInfo. It holds reference lists loaded lazily through
 * per-index loaders, plus code lists, login state and settings. Each list is reloaded in place
 * only when its InfoListDirty flag is set. The fixture frees the instance around every test. It
 * also resets loader registrations and the cipher key, because both outlive the instance.
 * CountLoads wraps a built-in loader to count how often a list is really read.
 */
#include "core/AppPaths.h"
#include "core/Cipher.h"
#include "core/CommonInfo.h"
#include "core/DbError.h"
#include "core/IniFile.h"
#include "core/SysDao.h"
#include "support/TestEnv.h"

#include <QFile>

namespace {

class CommonInfoTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A fresh instance starts with every list marked dirty, so the first access in each test
        // performs a real load.
        FreeCommonInfo();
    }
    void TearDown() override
    {
        // Registrations are static. Registering nullptr restores the built-in loader, so one
        // test's loaders cannot leak into the next.
        for (int i = 0; i < InfoListIndex::Count; ++i)
            CommonInfo::RegisterInfoListLoader(i, nullptr);
        FreeCommonInfo();
        // CipherKeyComesFromTheSettingsFile installs another key globally; later tests would
        // otherwise decrypt with it.
        SetEncryptKey(QByteArray(kDefaultEncryptKey, 8));
        DbTest::TearDown();
    }
    // Wraps the built-in loader of `index` with a call counter.
    int* CountLoads(int index)
    {
        // The counter is shared with the registered lambda. m_counters keeps it alive after
        // TearDown drops the lambda, so the returned raw pointer stays valid for the whole test.
        auto counter = std::make_shared<int>(0);
        m_counters.push_back(counter);
        // Wraps the built-in loader rather than any registered one, so counted loads still read
        // the database.
        InfoListLoader inner = CommonInfo::DefaultInfoListLoader(index);
        CommonInfo::RegisterInfoListLoader(index, [counter, inner](InfoListBase& list) {
            ++*counter;
            inner(list);
        });
        return counter.get();
    }
    int AddClient(const QString& name)
    {
        BaseDao dao;
        // InsertRecord returns the new row id, narrowed here to int.
        return int(dao.InsertRecord(QStringLiteral("ClientInfo"), {QStringLiteral("ClientName")}, {name}));
    }

private:
    std::vector<std::shared_ptr<int>> m_counters;
};

TEST_F(CommonInfoTest, StaleListIsRefilledInPlace)
{
    int* loads = CountLoads(InfoListIndex::Client);
    CommonInfo* info = GetCommonInfo();
    EXPECT_TRUE(info->InfoListDirty[InfoListIndex::Client]);

    // Inserted after the instance exists but before any access: loading is lazy, so the first load
    // still sees this row.
    const int zhang = AddClient(QStringLiteral("张三"));
    const QList<ClientInfo>& clients = info->GetInfoList<ClientInfo>();
    const InfoListBase& base = info->GetInfoList(InfoListIndex::Client);
    // The first call cleared the dirty flag, so the untyped accessor for the same index reuses the
    // loaded list.
    EXPECT_EQ(*loads, 1) << "two calls in a row run one load";
    ASSERT_EQ(clients.size(), 1);
    EXPECT_EQ(base.Count(), 1);
    EXPECT_EQ(base.IdAt(0), zhang);
    EXPECT_EQ(base.NameAt(0), QStringLiteral("张三"));

    // A client is saved on another workstation: nothing changes until the list is marked
    // stale.
    ExecAsOtherWorkstation(DataFile(), QStringLiteral("INSERT INTO ClientInfo(ClientName) VALUES('O''Li 李四')"));
    // Read directly from the database, because the cache does not know this row yet.
    const int li = BaseDao().Scalar(QStringLiteral("SELECT MAX(Id) FROM ClientInfo")).toInt();
    EXPECT_EQ(info->GetInfoList<ClientInfo>().size(), 1);
    EXPECT_FALSE(info->FindClient(li).has_value());
    EXPECT_EQ(*loads, 1);

    // Setting the flag by hand is all it takes to make the next access reload.
    info->InfoListDirty[InfoListIndex::Client] = true;
    const QList<ClientInfo>& again = info->GetInfoList<ClientInfo>();
    EXPECT_EQ(*loads, 2);
    EXPECT_EQ(&again, &clients) << "the list object stays the same";
    EXPECT_EQ(&info->GetInfoList(InfoListIndex::Client), &base);
    ASSERT_EQ(clients.size(), 2);
    // Row order after a reload is not fixed; RowOfId must agree with whichever order the load
    // produced.
    EXPECT_EQ(base.RowOfId(li), clients[0].Id == li ? 0 : 1);
    const std::optional<ClientInfo> found = info->FindClient(li);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->ClientName, QStringLiteral("O'Li 李四"));
    // An unknown id such as -1 yields an empty optional and triggers no load, as the unchanged
    // counter shows.
    EXPECT_FALSE(info->FindClient(-1).has_value());
    EXPECT_EQ(*loads, 2);
}

TEST_F(CommonInfoTest, EveryListLoadsFromTheDatabase)
{
    BaseDao dao;
    dao.InsertRecord(QStringLiteral("SupplierInfo"), {QStringLiteral("SupplierName")}, {QStringLiteral("乙供应商")});
    dao.InsertRecord(QStringLiteral("SupplierInfo"), {QStringLiteral("SupplierName")}, {QStringLiteral("甲供应商")});
    const int staff = int(dao.InsertRecord(QStringLiteral("EmployeeInfo"), {QStringLiteral("EmployeeName"), QStringLiteral("Salary")},
                                           {QStringLiteral("小王"), 3200.5}));
    dao.InsertRecord(QStringLiteral("EmployeeInfo"), {QStringLiteral("EmployeeName"), QStringLiteral("DeleteFlg")},
                     {QStringLiteral("离职"), 1});
    dao.ExecSql(QStringLiteral("UPDATE Shop SET ShortName = '小店', Name = '默认的大店铺' WHERE Id = 1"));
    SysDao sys;
    const int group = sys.AddAuthGroup(QStringLiteral("客服"), QStringLiteral("1"));

    CommonInfo* info = GetCommonInfo();
    const auto& suppliers = info->GetInfoList<SupplierInfo>();
    ASSERT_EQ(suppliers.size(), 2);
    // The untyped view's RowOfId matches the position in the typed list.
    EXPECT_TRUE(info->GetInfoList(InfoListIndex::Supplier).RowOfId(suppliers[1].Id) == 1);
    QStringList names{suppliers[0].SupplierName, suppliers[1].SupplierName};
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("乙供应商"), QStringLiteral("甲供应商")}));

    const auto& warehouses = info->GetInfoList<WarehouseInfo>();
    ASSERT_EQ(warehouses.size(), 1);
    EXPECT_EQ(warehouses[0].Id, 1);
    // Warehouse 1 and shop 1 exist in the test database before any insert here.
    EXPECT_EQ(warehouses[0].ChargeMan, 1);

    // Shop lists show the short name in both name fields.
    const std::optional<ShopInfo> shop = info->FindShop(1);
    ASSERT_TRUE(shop.has_value());
    EXPECT_EQ(shop->Name, QStringLiteral("小店"));
    EXPECT_EQ(shop->ShortName, QStringLiteral("小店"));
    EXPECT_EQ(shop->DefaultWarehouse, 1);

    const auto& groups = info->GetInfoList<AuthGroupInfo>();
    ASSERT_EQ(groups.size(), 1);  // the administrators' group is not listed
    EXPECT_EQ(groups[0].Id, group);

    const auto& users = info->GetInfoList<SysUserInfo>();
    ASSERT_EQ(users.size(), 1);
    EXPECT_EQ(users[0].AuthGroupId, QStringLiteral("1"));

    const auto& staffList = info->GetInfoList<EmployeeInfo>();
    ASSERT_EQ(staffList.size(), 1);  // active staff only
    EXPECT_EQ(staffList[0].Id, staff);
    EXPECT_DOUBLE_EQ(staffList[0].Salary, 3200.5);

    // Indexes outside the list range throw rather than returning some other list.
    EXPECT_THROW(info->GetInfoList(7), std::out_of_range);
    EXPECT_THROW(info->GetInfoList(-1), std::out_of_range);
    // Items<T> checks the element type at run time: asking the client list for suppliers throws
    // bad_cast.
    EXPECT_THROW(info->GetInfoList(InfoListIndex::Client).Items<SupplierInfo>(), std::bad_cast);
}

TEST_F(CommonInfoTest, FailedLoadKeepsTheOldItemsAndTriesAgain)
{
    AddClient(QStringLiteral("甲"));
    CommonInfo* info = GetCommonInfo();
    const QList<ClientInfo>& clients = info->GetInfoList<ClientInfo>();
    ASSERT_EQ(clients.size(), 1);

    bool fail = true;
    // The typed overload registers for the index that belongs to ClientInfo.
    CommonInfo::RegisterInfoListLoader<ClientInfo>([&fail](QList<ClientInfo>& list) {
        if (fail)
            throw DbError(QStringLiteral("disk gone"));
        list.append(ClientInfo{});
        list.back().Id = 42;
        list.back().ClientName = QStringLiteral("registered");
    });
    EXPECT_TRUE(info->InfoListDirty[InfoListIndex::Client]) << "registering a loader marks the list stale";
    // The loader's exception reaches the caller. The old items stay and the flag stays set, so the
    // next access retries.
    EXPECT_THROW(info->GetInfoList<ClientInfo>(), DbError);
    EXPECT_EQ(clients.size(), 1);
    EXPECT_TRUE(info->InfoListDirty[InfoListIndex::Client]);

    fail = false;
    EXPECT_EQ(&info->GetInfoList<ClientInfo>(), &clients);
    ASSERT_EQ(clients.size(), 1);
    // The loader's one item replaces the old one rather than being appended, so the list is
    // emptied before each load.
    EXPECT_EQ(clients[0].Id, 42);
    EXPECT_FALSE(info->InfoListDirty[InfoListIndex::Client]);

    // Registrations outlive the instance; an empty one restores the built-in loader.
    FreeCommonInfo();
    // The new instance still uses the registered loader, returning a row that is not in the
    // database.
    EXPECT_EQ(GetCommonInfo()->FindClient(42)->ClientName, QStringLiteral("registered"));
    CommonInfo::RegisterInfoListLoader(InfoListIndex::Client, nullptr);
    EXPECT_EQ(GetCommonInfo()->GetInfoList<ClientInfo>().size(), 1);
    EXPECT_EQ(GetCommonInfo()->GetInfoList<ClientInfo>()[0].ClientName, QStringLiteral("甲"));
}

TEST_F(CommonInfoTest, CodeListsLoginAndSettings)
{
    CommonInfo* info = GetCommonInfo();
    // With no login, HasRight is false even for right 0.
    EXPECT_EQ(info->GetLoginInfo(), nullptr);
    EXPECT_FALSE(info->HasRight(0));
    EXPECT_TRUE(info->GetCodeList(CodeListIndex::WorkState).isEmpty()) << "code lists load at login";

    info->LoadCommonLists();
    EXPECT_EQ(info->GetCodeList(CodeListIndex::AuthType).size(), 37);
    EXPECT_EQ(info->GetCodeList(CodeListIndex::SellOrderState).size(), 6);
    for (const CodeInfo& c : info->GetCodeList(CodeListIndex::PayType))
        EXPECT_NE(c.ShortName, QStringLiteral("PT_XC"));
    ASSERT_TRUE(info->FindCode(25).has_value());
    EXPECT_EQ(info->FindCode(25)->ShortName, QStringLiteral("SAT_ByPdtCount"));
    EXPECT_FALSE(info->FindCode(-5).has_value());
    EXPECT_THROW(info->GetCodeList(13), std::out_of_range);

    SysDao dao;
    LoginInfo login;
    // CheckLogIn returns 0 when the admin/admin account is accepted.
    ASSERT_EQ(dao.CheckLogIn(QStringLiteral("admin"), QStringLiteral("admin"), login), 0);
    info->SetLoginInfo(login);
    ASSERT_NE(info->GetLoginInfo(), nullptr);
    EXPECT_EQ(info->GetLoginInfo()->UserId, 1);
    EXPECT_TRUE(info->HasRight(36));

    info->SetDataPath(DataFile());
    info->SetBakDataPath(ProgramDir() + QStringLiteral("/备份"));
    EXPECT_EQ(info->DataPath, DataFile());
    // SetDataPath also updates the path that AppPaths reports.
    EXPECT_EQ(AppPaths::DataFilePath(), DataFile());
    // The backups take their folder from the setting: a relative one lies below the program.
    EXPECT_EQ(AppPaths::BackupDirFromSetting(info->BakDataPath), ProgramDir() + QStringLiteral("/备份"));
    // Relative and absolute settings resolve to the same folder below the program.
    info->SetBakDataPath(QStringLiteral("备份"));
    EXPECT_EQ(AppPaths::BackupDirFromSetting(info->BakDataPath), ProgramDir() + QStringLiteral("/备份"));

    EXPECT_TRUE(info->UseLocalClock());
    info->SetUseLocalClock(false);
    // SetUseLocalClock changes the global flag that the free function reads.
    EXPECT_FALSE(::UseLocalClock());
    info->SetUseLocalClock(true);
    EXPECT_TRUE(::UseLocalClock());

    // TitleText is stored encrypted under the current key; decrypting it must give the plain
    // title.
    EXPECT_EQ(DecryptText(info->TitleText), CommonInfo::PlainTitle());
}

TEST_F(CommonInfoTest, CipherKeyComesFromTheSettingsFile)
{
    {
        // The inner scope closes the file, so it is flushed before GetCommonInfo reads the
        // settings.
        QFile ini(IniFilePath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Infos]\nEncryptKey=0123456789abcdef\n");
    }
    CommonInfo* info = GetCommonInfo();
    EXPECT_EQ(info->EncryptKey, QByteArray::fromHex("0123456789abcdef"));
    // The key read from the settings file becomes the global cipher key as well.
    EXPECT_EQ(GetEncryptKey(), info->EncryptKey);
    EXPECT_EQ(DecryptText(info->TitleText), CommonInfo::PlainTitle());
}

} // namespace
