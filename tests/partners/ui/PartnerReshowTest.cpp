// The partner and staff windows shown again: each showing shows its own record (or the
// stored settings) and nothing of the showing before, and a save writes only what was
// shown. The records of a pair read the same on screen and differ in what is stored
// behind the texts (the ids their combo boxes carry).
#include "core/CommonInfo.h"
#include "core/SysDao.h"
#include "core/ui/kit/ComboFill.h"
#include "partners/ui/ClientEditFrm.h"
#include "partners/ui/ClientMailFrm.h"
#include "partners/ui/EmployeeEditFrm.h"
#include "partners/ui/SalarySettingFrm.h"
#include "partners/ui/ShopEditFrm.h"
#include "partners/ui/SupplierEditFrm.h"
#include "partners/ui/WarehouseEditFrm.h"
#include "partners/ui/WorkStateEditFrm.h"
#include "partners/ui/WorkTimeLoginFrm.h"
#include "partners/ui/WorktimeSettingFrm.h"
#include "support/SeenInput.h"
#include "support/ShownState.h"
#include "support/ShownWindow.h"
#include "support/WindowTest.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <functional>
#include <memory>

namespace {

class PartnerReshowTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        LogInAsAdmin();
    }
    int Insert(const QString& sql, const QVariantList& params, const QString& table)
    {
        Exec(sql, params);
        return Value(QStringLiteral("SELECT MAX(Id) FROM ") + table).toInt();
    }
    // A second code of the category of code `like` that reads like it.
    int CodeLike(int like)
    {
        return Insert(QStringLiteral("INSERT INTO Codes (Code, ShortName, FullName) "
                                     "SELECT Code, ShortName || '2', FullName FROM Codes WHERE Id = ?"),
                      {like}, QStringLiteral("Codes"));
    }
    int User(const QString& name)
    {
        return Insert(QStringLiteral("INSERT INTO SysUser (UserName, AuthGroupId, UserIdInGroup, DeleteFlg) VALUES (?, 2, 0, 0)"),
                      {name}, QStringLiteral("SysUser"));
    }
};

// One opening of the record `id` from its list with the modify picture (see OpenDialog):
// saved, or worked on and left unsaved.
Opening Open(RefListFrm& list, int id, bool save)
{
    return OpenDialog(
        [&] {
            ShowWindow(&list);
            EXPECT_TRUE(list.SelectKey(id)) << id;
            EXPECT_TRUE(ClickSeen(list.Image1));
        },
        save ? PressSave(QStringLiteral("Button1")) : LeaveUnsaved());
}

TEST_F(PartnerReshowTest, EachRecordDialogShowsItsOwnRecordAndSavesItUnchanged)
{
    // Codes, users, warehouses and shops in pairs that read the same.
    const int source2 = CodeLike(1);
    const int clientLevel2 = CodeLike(19);
    const int supplierLevel2 = CodeLike(22);
    const int user1 = User(QStringLiteral("仓管")), user2 = User(QStringLiteral("仓管"));
    const auto warehouse = [&](int chargeMan) {
        return Insert(QStringLiteral("INSERT INTO Warehouse (Name, Addr, ChargeMan, Priority, Phone, Rem) "
                                     "VALUES ('分仓', '一号路', ?, 5, '123', '备注')"),
                      {chargeMan}, QStringLiteral("Warehouse"));
    };
    const int warehouse1 = warehouse(user1), warehouse2 = warehouse(user2);
    const auto shop = [&](int manager, int defaultWarehouse) {
        return Insert(QStringLiteral("INSERT INTO Shop (Name, ShortName, WangWang, WebUrl, ManagerId, Addr, Phone, "
                                     "DefaultWarehouse, Rem) VALUES ('旗舰店', '旗舰', 'ww', 'shop.example.com', ?, "
                                     "'二号路', '456', ?, '店铺备注')"),
                      {manager, defaultWarehouse}, QStringLiteral("Shop"));
    };
    const int shop1 = shop(user1, warehouse1), shop2 = shop(user2, warehouse2);
    const auto client = [&](int type, int level) {
        return Insert(QStringLiteral("INSERT INTO ClientInfo (ClientName, ClientType, Phone, EMail, QQ, MSN, WangWang, "
                                     "ClientLevel, Addr, Rem) VALUES ('张三', ?, '13800000000', 'a@example.com', '1001', "
                                     "'m@example.com', 'zs', ?, '三号路', '客户备注')"),
                      {type, level}, QStringLiteral("ClientInfo"));
    };
    const auto supplier = [&](int type, int level) {
        return Insert(QStringLiteral("INSERT INTO SupplierInfo (SupplierName, Addr, SupplierType, SupplierLevel, Phone, "
                                     "MobilePhone, EMail, QQ, WangWang, Rem) VALUES ('布料厂', '四号路', ?, ?, "
                                     "'010-12345678', '13900000000', 'b@example.com', '2002', 'blc', '供应商备注')"),
                      {type, level}, QStringLiteral("SupplierInfo"));
    };
    const auto staff = [&](int inShop) {
        return Insert(QStringLiteral("INSERT INTO EmployeeInfo (EmployeeName, EMail, MSN, QQ, WangWang, Phone, Salary, "
                                     "Shop, Rem) VALUES ('小王', 'w@example.com', 'wm@example.com', '3003', 'xw', "
                                     "'13700000000', 3000, ?, '员工备注')"),
                      {inShop}, QStringLiteral("EmployeeInfo"));
    };
    GetCommonInfo()->LoadCommonLists();

    struct Case {
        const char* what;
        std::function<std::unique_ptr<RefListFrm>()> list;
        QString table;
        int a, b;
        QList<qint64> idsA, idsB; // the ids the combo boxes carry, by their names
    };
    const Case cases[] = {
        {"client", [] { return std::make_unique<TClientEditFrm>(); }, QStringLiteral("ClientInfo"), client(1, 19),
         client(source2, clientLevel2), {1, 19}, {source2, clientLevel2}},
        {"supplier", [] { return std::make_unique<TSupplierEditFrm>(); }, QStringLiteral("SupplierInfo"), supplier(1, 22),
         supplier(source2, supplierLevel2), {1, 22}, {source2, supplierLevel2}},
        {"warehouse", [] { return std::make_unique<TWarehouseEditFrm>(); }, QStringLiteral("Warehouse"), warehouse1,
         warehouse2, {user1}, {user2}},
        {"shop", [] { return std::make_unique<TShopEditFrm>(); }, QStringLiteral("Shop"), shop1, shop2,
         {user1, warehouse1}, {user2, warehouse2}},
        {"staff", [] { return std::make_unique<TEmployeeEditFrm>(); }, QStringLiteral("EmployeeInfo"), staff(shop1),
         staff(shop2), {shop1}, {shop2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList rowA = RowText(c.table, c.a), rowB = RowText(c.table, c.b);
        // What a window made afresh shows of each record.
        const Opening freshA = Open(*c.list(), c.a, false);
        const Opening freshB = Open(*c.list(), c.b, false);
        EXPECT_EQ(freshA.ids, c.idsA);
        EXPECT_EQ(freshB.ids, c.idsB);

        // One window: A worked on and left unsaved, then B, saved; A again, saved.
        const std::unique_ptr<RefListFrm> list = c.list();
        Open(*list, c.a, false);
        const Opening b = Open(*list, c.b, true);
        EXPECT_EQ(b.ids, c.idsB);
        EXPECT_TRUE(SameShown(freshB.shown, b.shown));
        EXPECT_EQ(RowText(c.table, c.b), rowB);
        const Opening a = Open(*list, c.a, true);
        EXPECT_EQ(a.ids, c.idsA);
        EXPECT_TRUE(SameShown(freshA.shown, a.shown));
        EXPECT_EQ(RowText(c.table, c.a), rowA);
        EXPECT_TRUE(msgs.Texts().isEmpty()) << msgs.Texts().join(u'|').toStdString();
    }
}

// The staff and mail windows that show no list record: each showing starts as a window
// made afresh would, from what is stored at that moment, whatever the user typed or chose
// at the showing before; a save right after it writes what is shown.
TEST_F(PartnerReshowTest, SettingAndEntryWindowsStartAfreshAtEachShowing)
{
    GetCommonInfo()->LoadCommonLists();
    EmployeeSettingInfo rule;
    rule.SalaryAddType = 26;
    rule.SalaryAddRate = 3.25;
    rule.SalaryAddAmount = 1.5;
    SysDao().SaveSalarySetting(rule);
    const auto salaryStored = [] {
        const EmployeeSettingInfo s = SysDao().GetSalarySetting();
        return QStringList{QString::number(s.SalaryAddType), QString::number(s.SalaryAddRate),
                           QString::number(s.SalaryAddAmount)};
    };
    const auto hoursStored = [] {
        const EmployeeSettingInfo s = SysDao().GetWorkTimeSetting();
        return QStringList{s.WorkTime.toString(), s.OffWorkTime.toString()};
    };
    const auto showNew = [](QWidget* w) { ShowWindow(w); };
    const auto scribble = [](QWidget* w) { ScribbleOver(w); };

    struct Case {
        const char* what;
        std::function<QWidget*()> make;
        std::function<void(QWidget*)> open;   // one showing, as the program opens the window
        std::function<void(QWidget*)> work;   // what the user does at the first showing
        std::function<void()> meanwhile;      // another workstation's change between the showings
        std::function<bool(QWidget*)> save;   // null: nothing to save
        std::function<QStringList()> stored;  // what the save writes
        QStringList storedAfter;              // ... and what it must hold afterwards
    };
    const Case cases[] = {
        {"commission rule", [] { return new TSalarySettingFrm; }, showNew, scribble,
         [] {
             EmployeeSettingInfo other;
             other.SalaryAddType = 25;
             other.SalaryAddRate = 4.5;
             other.SalaryAddAmount = 2;
             SysDao().SaveSalarySetting(other);
         },
         [](QWidget* w) { return static_cast<TSalarySettingFrm*>(w)->Button1Click(); }, salaryStored,
         {QStringLiteral("25"), QStringLiteral("4.5"), QStringLiteral("2")}},
        {"working hours and days", [] { return new TWorktimeSettingFrm; }, showNew, scribble,
         [] {
             EmployeeSettingInfo hours;
             hours.WorkTime = QTime(8, 30);
             hours.OffWorkTime = QTime(17, 30);
             SysDao().SaveWorkTimeSetting(hours);
         },
         [](QWidget* w) { return static_cast<TWorktimeSettingFrm*>(w)->Button1Click(); }, hoursStored,
         {QStringLiteral("08:30:00"), QStringLiteral("17:30:00")}},
        {"day correction", [] { return new TWorkStateEditFrm; }, showNew, scribble, [] {}, nullptr, nullptr, {}},
        {"clock", [] { return new TWorkTimeLoginFrm; }, showNew,
         [](QWidget* w) { static_cast<TWorkTimeLoginFrm*>(w)->Button3Click(); }, // the time fetched
         [] {}, nullptr, nullptr, {}},
        {"mail", [] { return new TClientMailFrm; },
         [](QWidget* w) {
             static_cast<TClientMailFrm*>(w)->PrepareMail({QStringLiteral("c@example.com")});
             ShowWindow(w);
         },
         scribble, [] {}, nullptr, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<QWidget> window(c.make());
        c.open(window.get());
        c.work(window.get());
        window->hide();
        c.meanwhile();
        c.open(window.get());
        const QStringList shown = ShownState(window.get());
        const std::unique_ptr<QWidget> fresh(c.make());
        c.open(fresh.get());
        EXPECT_TRUE(SameShown(ShownState(fresh.get()), shown));
        if (c.save) {
            msgs.Clear();
            EXPECT_TRUE(c.save(window.get()));
            EXPECT_EQ(c.stored(), c.storedAfter);
        }
        fresh->hide();
        window->hide();
    }
}

// The partner and staff lists read their rows at each showing: a row another workstation
// renamed while the list was closed shows its new name.
TEST_F(PartnerReshowTest, ListsShowTheStoredRowsAtEachShowing)
{
    const int client = Insert(QStringLiteral("INSERT INTO ClientInfo (ClientName) VALUES ('张三')"), {},
                              QStringLiteral("ClientInfo"));
    const int supplier = Insert(QStringLiteral("INSERT INTO SupplierInfo (SupplierName) VALUES ('布料厂')"), {},
                                QStringLiteral("SupplierInfo"));
    const int warehouse = Insert(QStringLiteral("INSERT INTO Warehouse (Name) VALUES ('分仓')"), {}, QStringLiteral("Warehouse"));
    const int shop = Insert(QStringLiteral("INSERT INTO Shop (Name, ShortName) VALUES ('旗舰店', '旗舰')"), {},
                            QStringLiteral("Shop"));
    const int staff = Insert(QStringLiteral("INSERT INTO EmployeeInfo (EmployeeName) VALUES ('小王')"), {},
                             QStringLiteral("EmployeeInfo"));
    GetCommonInfo()->LoadCommonLists();
    struct Case {
        const char* what;
        std::function<RefListFrm*()> make;
        QString table, nameColumn;
        int id;
    };
    const Case cases[] = {
        {"clients", [] { return new TClientEditFrm; }, QStringLiteral("ClientInfo"), QStringLiteral("ClientName"), client},
        {"suppliers", [] { return new TSupplierEditFrm; }, QStringLiteral("SupplierInfo"), QStringLiteral("SupplierName"),
         supplier},
        {"warehouses", [] { return new TWarehouseEditFrm; }, QStringLiteral("Warehouse"), QStringLiteral("Name"), warehouse},
        {"shops", [] { return new TShopEditFrm; }, QStringLiteral("Shop"), QStringLiteral("Name"), shop},
        {"staff", [] { return new TEmployeeEditFrm; }, QStringLiteral("EmployeeInfo"), QStringLiteral("EmployeeName"), staff},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<RefListFrm> list(c.make());
        ShowWindow(list.get());
        ASSERT_TRUE(list->SelectKey(c.id));
        list->hide();
        Exec(QStringLiteral("UPDATE %1 SET %2 = '改名了' WHERE Id = ?").arg(c.table, c.nameColumn), {c.id});
        ShowWindow(list.get());
        ASSERT_TRUE(list->SelectKey(c.id));
        EXPECT_EQ(list->CurrentValue(c.nameColumn).toString(), QStringLiteral("改名了"));
        list->hide();
    }
}

} // namespace
