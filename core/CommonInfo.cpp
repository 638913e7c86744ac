/*
 * Holds the single CommonInfo and its caches of reference lists and code lists. GetCommonInfo
 * creates the instance lazily and, the first time, hooks DBMgr's commit listener so that committed
 * writes mark the matching lists stale through MarkTablesWritten. Each list object is made once
 * per index by the constructor and is never replaced. GetInfoList first flushes pending commit
 * notices, then reloads a stale list: a fresh list is filled by the registered loader or the
 * built-in one, and its items are moved into the existing object. Registered loaders live in a
 * static array apart from the instance, so they outlive FreeCommonInfo.
 */
#include "core/CommonInfo.h"

#include "core/AppPaths.h"
#include "core/BaseDao.h"
#include "core/Cipher.h"
#include "core/DBMgr.h"
#include "core/IniFile.h"
#include "core/SysDao.h"
#include "partners/ClientDao.h"
#include "partners/EmployeeDao.h"
#include "partners/ShopDao.h"
#include "partners/SupplierDao.h"
#include "partners/WarehouseDao.h"
#include "products/ProductTree.h"

#include <QSqlQuery>

namespace {

// Reset by FreeCommonInfo. The commit listener tests it for null, so notices that arrive after
// shutdown are dropped.
std::unique_ptr<CommonInfo> g_commonInfo;

std::array<InfoListLoader, InfoListIndex::Count>& RegisteredLoaders()
{
    // An empty std::function entry means the built-in loader is used.
    static std::array<InfoListLoader, InfoListIndex::Count> loaders;
    return loaders;
}

void CheckInfoListIndex(int index)
{
    // Runs before any array access, so a bad index throws without changing anything.
    if (index < 0 || index >= InfoListIndex::Count)
        throw std::out_of_range("reference list index outside 0..6");
}

// Built-in loaders: each fills its list through the data-access object of its records,
// made for the load.

void LoadSuppliers(InfoListBase& list) { SupplierDao().GetAllSuppliers(list.Items<SupplierInfo>()); }
void LoadClients(InfoListBase& list) { ClientDao().GetAllClients(list.Items<ClientInfo>()); }
void LoadWarehouses(InfoListBase& list) { WarehouseDao().GetAllWarehouses(list.Items<WarehouseInfo>()); }
void LoadShops(InfoListBase& list) { ShopDao().GetAllShops(list.Items<ShopInfo>()); }

void LoadAuthGroups(InfoListBase& list)
{
    SysDao dao;
    dao.GetUserAuthGroups(list.Items<AuthGroupInfo>());
}

void LoadSysUsers(InfoListBase& list)
{
    SysDao dao;
    dao.GetSysUsers(list.Items<SysUserInfo>());
}

void LoadEmployees(InfoListBase& list) { EmployeeDao().GetAllEmployees(list.Items<EmployeeInfo>()); }

// Builds an empty list for the index. The cached list and the temporary list in ReloadInfoList
// both come from here, so they share a dynamic type and TakeItems' casts succeed.
std::unique_ptr<InfoListBase> MakeInfoList(int index)
{
    switch (index) {
    case InfoListIndex::Supplier: return std::make_unique<InfoList<SupplierInfo>>();
    case InfoListIndex::Client: return std::make_unique<InfoList<ClientInfo>>();
    case InfoListIndex::Warehouse: return std::make_unique<InfoList<WarehouseInfo>>();
    case InfoListIndex::Shop: return std::make_unique<InfoList<ShopInfo>>();
    case InfoListIndex::AuthGroup: return std::make_unique<InfoList<AuthGroupInfo>>();
    case InfoListIndex::SysUser: return std::make_unique<InfoList<SysUserInfo>>();
    case InfoListIndex::Employee: return std::make_unique<InfoList<EmployeeInfo>>();
    }
    throw std::out_of_range("reference list index outside 0..6");
}

// Moves the items of `from` into `to` (same record type); `to` stays the same object.
void TakeItems(InfoListBase& to, InfoListBase& from)
{
    // The destination's index picks the record type. A source of another type would make
    // Items<T>() throw std::bad_cast.
    switch (to.Index()) {
    case InfoListIndex::Supplier: to.Items<SupplierInfo>() = std::move(from.Items<SupplierInfo>()); break;
    case InfoListIndex::Client: to.Items<ClientInfo>() = std::move(from.Items<ClientInfo>()); break;
    case InfoListIndex::Warehouse: to.Items<WarehouseInfo>() = std::move(from.Items<WarehouseInfo>()); break;
    case InfoListIndex::Shop: to.Items<ShopInfo>() = std::move(from.Items<ShopInfo>()); break;
    case InfoListIndex::AuthGroup: to.Items<AuthGroupInfo>() = std::move(from.Items<AuthGroupInfo>()); break;
    case InfoListIndex::SysUser: to.Items<SysUserInfo>() = std::move(from.Items<SysUserInfo>()); break;
    case InfoListIndex::Employee: to.Items<EmployeeInfo>() = std::move(from.Items<EmployeeInfo>()); break;
    }
}

} // namespace

// Every list starts stale, so the first GetInfoList of each index loads it.
CommonInfo::CommonInfo()
{
    ::SetUseLocalClock(true);
    for (int i = 0; i < InfoListIndex::Count; ++i) {
        m_infoLists[size_t(i)] = MakeInfoList(i);
        InfoListDirty[size_t(i)] = true;
    }
    // Must come before EncryptText, because TitleText is enciphered with the key installed here.
    InitEncrptKey();
    TitleText = EncryptText(PlainTitle());
}

CommonInfo::~CommonInfo() { ClearLoginInfo(); }

void CommonInfo::SetLoginInfo(const ::LoginInfo& info) { SetLoginInfo(std::make_unique<::LoginInfo>(info)); }

void CommonInfo::SetLoginInfo(std::unique_ptr<::LoginInfo> info)
{
    // Deletes the previous owned login first. release() then hands ownership to the raw member,
    // and ClearLoginInfo deletes it later.
    ClearLoginInfo();
    LoginInfo = info.release();
}

void CommonInfo::ClearLoginInfo()
{
    // Deleting null does nothing, so this can run before a login or twice.
    delete LoginInfo;
    LoginInfo = nullptr;
}

void CommonInfo::LoadCommonLists()
{
    // Loads into a local first, so a throwing load leaves m_codeLists as it was and the style list
    // is not loaded.
    CodeLists lists;
    SysDao dao;
    dao.LoadCodeLists(lists);
    m_codeLists = std::move(lists);
    LoadStyleList();
}

const QList<CodeInfo>& CommonInfo::GetCodeList(int index) const
{
    if (index < 0 || index >= CodeListIndex::Count)
        throw std::out_of_range("code list index outside 0..12");
    return m_codeLists[size_t(index)];
}

std::optional<CodeInfo> CommonInfo::FindCode(int id) const
{
    // Searches each list in index order and returns the first row whose Id matches. A row in a
    // later list with a repeated Id is never returned.
    for (const auto& list : m_codeLists)
        for (const CodeInfo& c : list)
            if (c.Id == id)
                return c;
    return std::nullopt;
}

void CommonInfo::MarkTablesWritten(const QSet<QString>& tables)
{
    // Example: a written table named "shop" equals "Shop" without case, so InfoListDirty[3] is
    // set. A name matching no entry changes nothing.
    static const struct {
        const char* table;
        int list;
    } lists[] = {{"SupplierInfo", InfoListIndex::Supplier}, {"ClientInfo", InfoListIndex::Client},
                 {"Warehouse", InfoListIndex::Warehouse},   {"Shop", InfoListIndex::Shop},
                 {"AuthGroup", InfoListIndex::AuthGroup},   {"SysUser", InfoListIndex::SysUser},
                 {"EmployeeInfo", InfoListIndex::Employee}};
    for (const QString& t : tables) {
        for (const auto& l : lists)
            if (t.compare(QLatin1String(l.table), Qt::CaseInsensitive) == 0)
                MarkInfoListDirty(l.list);
        if (t.compare(QLatin1String("StyleDefine"), Qt::CaseInsensitive) == 0)
            StyleListDirty = true;
        if (t.compare(QLatin1String("AllStyle"), Qt::CaseInsensitive) == 0)
            StyleAttrListDirty = true;
    }
}

void NoteCommittedWrites()
{
    // Writes made outside any transaction through a query of their own are reported at
    // the latest here, before a list is read.
    if (DBMgr* mgr = GetDBMgr())
        mgr->NotifyCommitted();
}

const InfoListBase& CommonInfo::GetInfoList(int index)
{
    CheckInfoListIndex(index);
    // Flushed before the stale check, so a write just committed outside a transaction marks its
    // list in time for this read.
    NoteCommittedWrites();
    if (InfoListDirty[size_t(index)])
        ReloadInfoList(index);
    return *m_infoLists[size_t(index)];
}

void CommonInfo::ReloadInfoList(int index)
{
    // Load into a fresh list first: a failed load leaves the old items and the stale
    // flag, so nothing is half-filled and the next call tries again.
    std::unique_ptr<InfoListBase> fresh = MakeInfoList(index);
    // Takes a copy of the registered loader. An empty entry falls back to the built-in reader of
    // that table.
    InfoListLoader loader = RegisteredLoaders()[size_t(index)];
    if (!loader)
        loader = DefaultInfoListLoader(index);
    loader(*fresh);
    // The cached object keeps its address and only its items change. The flag is cleared only
    // after the loader returned without throwing.
    TakeItems(*m_infoLists[size_t(index)], *fresh);
    InfoListDirty[size_t(index)] = false;
}

InfoListLoader CommonInfo::RegisterInfoListLoader(int index, InfoListLoader loader)
{
    CheckInfoListIndex(index);
    // The entry is moved out before it is replaced. The result is empty when the built-in loader
    // was in use.
    InfoListLoader previous = std::move(RegisteredLoaders()[size_t(index)]);
    RegisteredLoaders()[size_t(index)] = std::move(loader);
    // Only a live instance is marked, since a new instance starts with every list stale.
    if (g_commonInfo)
        g_commonInfo->InfoListDirty[size_t(index)] = true;
    return previous;
}

InfoListLoader CommonInfo::DefaultInfoListLoader(int index)
{
    switch (index) {
    case InfoListIndex::Supplier: return LoadSuppliers;
    case InfoListIndex::Client: return LoadClients;
    case InfoListIndex::Warehouse: return LoadWarehouses;
    case InfoListIndex::Shop: return LoadShops;
    case InfoListIndex::AuthGroup: return LoadAuthGroups;
    case InfoListIndex::SysUser: return LoadSysUsers;
    case InfoListIndex::Employee: return LoadEmployees;
    }
    throw std::out_of_range("reference list index outside 0..6");
}

void CommonInfo::SetDataPath(const QString& path)
{
    DataPath = path;
    AppPaths::SetDataFilePath(path);
}

void CommonInfo::SetBakDataPath(const QString& path)
{
    BakDataPath = path;
}

bool CommonInfo::UseLocalClock() const { return ::UseLocalClock(); }
void CommonInfo::SetUseLocalClock(bool value) { ::SetUseLocalClock(value); }

void CommonInfo::InitEncrptKey()
{
    // SetEncryptKey throws std::invalid_argument for a key that is not 8 bytes, so such a value
    // makes the constructor throw.
    EncryptKey = LoadEncryptKeySetting();
    SetEncryptKey(EncryptKey);
}

CommonInfo* GetCommonInfo()
{
    if (!g_commonInfo) {
        // If construction throws, g_commonInfo stays null and no listener is installed, so the
        // next call tries again.
        g_commonInfo = std::make_unique<CommonInfo>();
        // Runs once per process. The listener reads g_commonInfo when called instead of capturing
        // a pointer, so instances made after FreeCommonInfo receive notices too.
        static const bool listening = [] {
            DBMgr::SetCommitListener([](const QSet<QString>& tables) {
                if (g_commonInfo)
                    g_commonInfo->MarkTablesWritten(tables);
            });
            return true;
        }();
        (void)listening;
    }
    return g_commonInfo.get();
}

// The destructor deletes the login record through ClearLoginInfo.
void FreeCommonInfo() { g_commonInfo.reset(); }

QString CommonInfo::PlainTitle() { return QStringLiteral("Brisa电商进销存系统V30"); }
