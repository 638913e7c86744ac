#pragma once
#include "core/SysRecords.h"
#include "partners/ClientInfo.h"
#include "partners/EmployeeInfo.h"
#include "partners/ShopInfo.h"
#include "partners/SupplierInfo.h"
#include "partners/WarehouseInfo.h"
#include "products/StyleInfo.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSet>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <typeinfo>

// ---- Reference lists ----------------------------------------------------------------------
//
// CommonInfo caches seven reference lists, by index:
namespace InfoListIndex {
enum : int {
    Supplier = 0,   // SupplierInfo of all suppliers (Id, SupplierName), by name
    Client = 1,     // ClientInfo of all clients (Id, ClientName), by name
    Warehouse = 2,  // WarehouseInfo of all warehouses (every column), by Id
    Shop = 3,       // ShopInfo of all shops, by Id (Name holds the short name)
    AuthGroup = 4,  // AuthGroupInfo of the rights groups but the administrators'
    SysUser = 5,    // SysUserInfo of the active users (staff first, then administrators)
    Employee = 6,   // EmployeeInfo of the active staff (Id, EmployeeName, Salary), by name
    Count = 7
};
}

// What a list holds for each record type.
template <class T> struct InfoListTraits;
template <> struct InfoListTraits<SupplierInfo> {
    static constexpr int Index = InfoListIndex::Supplier;
    static QString Name(const SupplierInfo& r) { return r.SupplierName; }
};
template <> struct InfoListTraits<ClientInfo> {
    static constexpr int Index = InfoListIndex::Client;
    static QString Name(const ClientInfo& r) { return r.ClientName; }
};
template <> struct InfoListTraits<WarehouseInfo> {
    static constexpr int Index = InfoListIndex::Warehouse;
    static QString Name(const WarehouseInfo& r) { return r.Name; }
};
template <> struct InfoListTraits<ShopInfo> {
    static constexpr int Index = InfoListIndex::Shop;
    static QString Name(const ShopInfo& r) { return r.Name; }
};
template <> struct InfoListTraits<AuthGroupInfo> {
    static constexpr int Index = InfoListIndex::AuthGroup;
    static QString Name(const AuthGroupInfo& r) { return r.AuthGroupName; }
};
template <> struct InfoListTraits<SysUserInfo> {
    static constexpr int Index = InfoListIndex::SysUser;
    static QString Name(const SysUserInfo& r) { return r.UserName; }
};
template <> struct InfoListTraits<EmployeeInfo> {
    static constexpr int Index = InfoListIndex::Employee;
    static QString Name(const EmployeeInfo& r) { return r.EmployeeName; }
};

template <class T> class InfoList;

// One cached reference list, seen without its record type: enough for a combo box
// (ids and display names). Items<T>() gives the typed records.
class InfoListBase {
public:
    virtual ~InfoListBase() = default;
    int Index() const { return m_index; }
    virtual int Count() const = 0;
    virtual int IdAt(int row) const = 0;
    virtual QString NameAt(int row) const = 0;
    virtual void Clear() = 0;
    // The row of the record with that Id, -1 when none.
    int RowOfId(int id) const
    {
        for (int i = 0; i < Count(); ++i)
            if (IdAt(i) == id)
                return i;
        return -1;
    }
    // The records; throws std::bad_cast when T is not this list's record type.
    template <class T> QList<T>& Items() { return Typed<T>().List; }
    template <class T> const QList<T>& Items() const { return const_cast<InfoListBase*>(this)->Typed<T>().List; }

protected:
    explicit InfoListBase(int index) : m_index(index) {}

private:
    template <class T> InfoList<T>& Typed()
    {
        auto* typed = dynamic_cast<InfoList<T>*>(this);
        if (!typed)
            throw std::bad_cast();
        return *typed;
    }
    int m_index;
};

template <class T> class InfoList final : public InfoListBase {
public:
    InfoList() : InfoListBase(InfoListTraits<T>::Index) {}
    int Count() const override { return int(List.size()); }
    int IdAt(int row) const override { return List.at(row).Id; }
    QString NameAt(int row) const override { return InfoListTraits<T>::Name(List.at(row)); }
    void Clear() override { List.clear(); }
    QList<T> List;
};

// Fills an empty list of the index's record type from the database. Throws on failure.
using InfoListLoader = std::function<void(InfoListBase& list)>;

class ProductTree;

// ---- CommonInfo --------------------------------------------------------------------------
//
// The process-wide information every window reads: the logged-in user with the right
// flags, the code lists, the cached reference lists with a stale flag each, the data and
// backup paths, the shared pictures and the cipher key. Created by the first
// GetCommonInfo() call, freed by FreeCommonInfo() at shutdown. GUI thread only.
//
// Holding on to things:
//  - The list object of GetInfoList(index) (and GetInfoList<T>()) is the same for the
//    whole life of the CommonInfo; a stale list is refilled in place. Records inside it
//    (references, pointers, iterators) are valid only until the next reload of that list,
//    i.e. until the next GetInfoList/Find call after the list was marked stale.
//  - Combo boxes and callers therefore keep ids, never record pointers, and look records
//    up again with Find...(id), which returns a copy.
class CommonInfo {
public:
    CommonInfo();
    ~CommonInfo();
    CommonInfo(const CommonInfo&) = delete;
    CommonInfo& operator=(const CommonInfo&) = delete;

    // ---- Logged-in user ------------------------------------------------------------------
    // The logged-in user, owned; null before a login. Set through SetLoginInfo.
    ::LoginInfo* LoginInfo = nullptr;
    const ::LoginInfo* GetLoginInfo() const { return LoginInfo; }
    void SetLoginInfo(const ::LoginInfo& info);
    void SetLoginInfo(std::unique_ptr<::LoginInfo> info);
    void ClearLoginInfo();
    // Right flag k of the logged-in user; false before a login.
    bool HasRight(int k) const { return LoginInfo && LoginInfo->HasRight(k); }

    // ---- Code lists --------------------------------------------------------------------------
    // Loads the code lists (called once, after a successful login). The code lists are
    // not reloaded during a run.
    void LoadCommonLists();
    // Code list `index` (CodeListIndex); throws std::out_of_range outside 0..12.
    const QList<CodeInfo>& GetCodeList(int index) const;
    const CodeLists& GetCodeLists() const { return m_codeLists; }
    // The loaded code row with that Id (any list), nullopt when none.
    std::optional<CodeInfo> FindCode(int id) const;

    // ---- Reference lists --------------------------------------------------------------------
    // Stale flags, one per list; the list is reloaded on its next use. All start true.
    // The data layer sets them: a committed write to a list's table (see
    // MarkTablesWritten) marks the list, so no window has to remember to.
    std::array<bool, InfoListIndex::Count> InfoListDirty{};
    void MarkInfoListDirty(int index) { InfoListDirty.at(size_t(index)) = true; }
    // Marks the lists read from these tables stale (names compare without case):
    // SupplierInfo, ClientInfo, Warehouse, Shop, AuthGroup, SysUser, EmployeeInfo, and
    // StyleDefine / AllStyle for the two style lists. Called by the connection when a
    // write to them commits (DBMgr's commit listener); other tables are ignored.
    void MarkTablesWritten(const QSet<QString>& tables);

    // List `index` (InfoListIndex), reloaded first when stale. Throws std::out_of_range
    // for an index outside 0..6 (before anything changes); a failed load throws and
    // keeps the previous items and the stale flag, so the next call tries again.
    const InfoListBase& GetInfoList(int index);
    template <class T> const QList<T>& GetInfoList()
    {
        return GetInfoList(InfoListTraits<T>::Index).template Items<T>();
    }

    // A copy of the record with that Id from its (fresh) list, nullopt when none.
    template <class T> std::optional<T> FindInfo(int id)
    {
        for (const T& r : GetInfoList<T>())
            if (r.Id == id)
                return r;
        return std::nullopt;
    }
    std::optional<SupplierInfo> FindSupplier(int id) { return FindInfo<SupplierInfo>(id); }
    std::optional<ClientInfo> FindClient(int id) { return FindInfo<ClientInfo>(id); }
    std::optional<WarehouseInfo> FindWarehouse(int id) { return FindInfo<WarehouseInfo>(id); }
    std::optional<ShopInfo> FindShop(int id) { return FindInfo<ShopInfo>(id); }
    std::optional<AuthGroupInfo> FindAuthGroup(int id) { return FindInfo<AuthGroupInfo>(id); }
    std::optional<SysUserInfo> FindSysUser(int id) { return FindInfo<SysUserInfo>(id); }
    std::optional<EmployeeInfo> FindEmployee(int id) { return FindInfo<EmployeeInfo>(id); }

    // Loaders. Each list is filled by the loader registered for its index, else by the
    // built-in one, which reads its table directly. A subsystem registers its own loader
    // (e.g. its Dao's GetAll...) once; the registration outlives FreeCommonInfo, marks the
    // list stale, and returns the loader it replaces. An empty loader restores the
    // built-in one. Throws std::out_of_range for a bad index.
    static InfoListLoader RegisterInfoListLoader(int index, InfoListLoader loader);
    template <class T> static InfoListLoader RegisterInfoListLoader(std::function<void(QList<T>&)> loader)
    {
        InfoListLoader erased;
        if (loader)
            erased = [loader](InfoListBase& list) { loader(list.Items<T>()); };
        return RegisterInfoListLoader(InfoListTraits<T>::Index, std::move(erased));
    }
    static InfoListLoader DefaultInfoListLoader(int index);

    // ---- Style groups and values, product tree ----------------------------------------------
    // Kept by the products side (products/ProductLists.cpp).
    // Stale flags of the two style lists; the style editor sets them after a change.
    bool StyleListDirty = false;
    bool StyleAttrListDirty = true;
    // Every style group, active and deleted, by Id / every style value, by name. Each list
    // object stays the same for the run and is refilled in place on the first read after
    // its flag was set (the group list also when it was never loaded; LoadCommonLists
    // loads it). A failed load throws and keeps the flag, so the next read tries again.
    const QList<StyleInfo>& GetStyleList();
    const QList<StyleAttrInfo>& GetStyleAttrList();
    // How often each list was loaded: a holder of an earlier read can tell it was refilled.
    int StyleListLoads() const { return m_styleListLoads; }
    int StyleAttrListLoads() const { return m_styleAttrListLoads; }
    // The shared product tree, loaded once (by the first call: the login's); every tree
    // frame copies its nodes. Its Version counts the saves of the tree in this run.
    ProductTree& SetProductTree();
    ProductTree& GetProductTree() { return SetProductTree(); }
    bool HasProductTree() const { return m_productTree != nullptr; }

    // ---- Paths ------------------------------------------------------------------------------
    // The data file and the backup folder in use (empty until set). SetDataPath also sets
    // the program's data file (AppPaths) used by the server-time probe; the backups take
    // their folder from BakDataPath (AppPaths::BackupDirFromSetting).
    QString DataPath;
    QString BakDataPath;
    void SetDataPath(const QString& path);
    void SetBakDataPath(const QString& path);

    // ---- Clock ----------------------------------------------------------------------------
    // Whether GetServerTime reads the local clock (true, the default) or the file
    // server's; kept by the settings-file module.
    bool UseLocalClock() const;
    void SetUseLocalClock(bool value);

    // ---- Cipher and title -------------------------------------------------------------------
    // Installs the stored-text cipher key from the settings (built-in default when unset)
    // and keeps a copy in EncryptKey. Run by the constructor.
    void InitEncrptKey();
    QByteArray EncryptKey;
    // The application title, enciphered with the current key (EncryptText); PlainTitle()
    // is the same text in the clear.
    QString TitleText;
    static QString PlainTitle();

    // ---- Shared pictures (handed over by the start-up; plain images, set or not) -----------
    QList<QImage> TreeImages;                 // 0 category, 1 open category, 2 product
    std::array<QImage, 3> ButtonPictures;     // picture-button styles 0..2 (0 used)
    std::array<QImage, 3> ButtonHotPictures;
    QImage TreeFramePicture;

private:
    void ReloadInfoList(int index);
    void LoadStyleList();

    QList<StyleInfo> m_styleList;
    bool m_styleListLoaded = false;
    int m_styleListLoads = 0;
    QList<StyleAttrInfo> m_styleAttrList;
    int m_styleAttrListLoads = 0;
    std::unique_ptr<ProductTree> m_productTree;

    CodeLists m_codeLists;
    std::array<std::unique_ptr<InfoListBase>, InfoListIndex::Count> m_infoLists;
};

// The single instance, created by the first call. Never null.
CommonInfo* GetCommonInfo();
// Hands the writes committed outside any transaction (through a query of the caller's
// own) to the connection's commit listener; the list getters run it first.
void NoteCommittedWrites();
// Frees the instance (shutdown; tests use it to start afresh). The next GetCommonInfo()
// makes a new one. Registered list loaders stay.
void FreeCommonInfo();
