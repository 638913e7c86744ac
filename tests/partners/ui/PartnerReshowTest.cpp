// The partner and staff windows shown again: each showing shows its own record (or the
// stored settings) and nothing of the showing before but the fields a window keeps for
// its user, and a save writes only what was shown. The records of a pair read the same
// on screen and differ in what is stored behind the texts (the ids their combo boxes
// carry).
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
#include <optional>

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

// The staff and mail windows that show no list record: each showing shows what is stored
// at that moment, as a window made afresh would, except the fields the window keeps for
// its user (the working days typed, the attendance state picked last, the address typed
// and not added): those stay as the user left them. A save right after writes what is
// shown.
TEST_F(PartnerReshowTest, SettingAndEntryWindowsShowWhatIsStoredAndKeepTheUsersFields)
{
    GetCommonInfo()->LoadCommonLists();
    const auto hoursStored = [] {
        const EmployeeSettingInfo s = SysDao().GetWorkTimeSetting();
        return QStringList{s.WorkTime.toString(), s.OffWorkTime.toString()};
    };
    const auto showNew = [](QWidget* w) { ShowWindow(w); };

    struct Case {
        const char* what;
        std::function<QWidget*()> make;
        std::function<void(QWidget*)> open;   // one showing, as the program opens the window
        std::function<void(QWidget*)> work;   // what the user does at the first showing
        QStringList kept;                     // the controls that keep what the user left
        std::function<void()> meanwhile;      // another workstation's change between the showings
        std::function<bool(QWidget*)> save;   // null: nothing to save
        std::function<QStringList()> stored;  // what the save writes
        QStringList storedAfter;              // ... and what it must hold afterwards
    };
    const Case cases[] = {
        {"working hours and days", [] { return new TWorktimeSettingFrm; }, showNew,
         [](QWidget* w) {
             ScribbleOver(w);
             TypeSeen(static_cast<TWorktimeSettingFrm*>(w)->Edit3, QStringLiteral("22"));
         },
         {QStringLiteral("Edit3")},
         [] {
             EmployeeSettingInfo hours;
             hours.WorkTime = QTime(8, 30);
             hours.OffWorkTime = QTime(17, 30);
             SysDao().SaveWorkTimeSetting(hours);
         },
         [](QWidget* w) { return static_cast<TWorktimeSettingFrm*>(w)->Button1Click(); }, hoursStored,
         {QStringLiteral("08:30:00"), QStringLiteral("17:30:00")}},
        {"day correction", [] { return new TWorkStateEditFrm; }, showNew,
         [](QWidget* w) {
             ScribbleOver(w);
             QComboBox* state = static_cast<TWorkStateEditFrm*>(w)->ComboBox4;
             ChooseSeen(state, state->itemText(1));
         },
         {QStringLiteral("ComboBox4")}, [] {}, nullptr, nullptr, {}},
        {"clock", [] { return new TWorkTimeLoginFrm; }, showNew,
         [](QWidget* w) { static_cast<TWorkTimeLoginFrm*>(w)->Button3Click(); }, // the time fetched
         {}, [] {}, nullptr, nullptr, {}},
        {"mail", [] { return new TClientMailFrm; },
         [](QWidget* w) {
             static_cast<TClientMailFrm*>(w)->PrepareMail({QStringLiteral("c@example.com")});
             ShowWindow(w);
         },
         [](QWidget* w) {
             ScribbleOver(w);
             TypeSeen(static_cast<TClientMailFrm*>(w)->Edit1, QStringLiteral("new@example.com"));
         },
         {QStringLiteral("Edit1")}, [] {}, nullptr, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<QWidget> window(c.make());
        c.open(window.get());
        c.work(window.get());
        const QStringList left = ShownState(window.get());
        window->hide();
        c.meanwhile();
        c.open(window.get());
        const QStringList shown = ShownState(window.get());
        const std::unique_ptr<QWidget> fresh(c.make());
        c.open(fresh.get());
        const QStringList first = ShownState(fresh.get());
        EXPECT_TRUE(SameShown(LinesBesides(first, c.kept), LinesBesides(shown, c.kept)));
        EXPECT_TRUE(SameLines(LinesOf(left, c.kept), LinesOf(shown, c.kept)));
        if (!c.kept.isEmpty())
            EXPECT_FALSE(SameLines(LinesOf(first, c.kept), LinesOf(shown, c.kept))) << "the user's fields were changed";
        if (c.save) {
            msgs.Clear();
            EXPECT_TRUE(c.save(window.get()));
            EXPECT_EQ(c.stored(), c.storedAfter);
        }
        fresh->hide();
        window->hide();
    }
    // The kept texts as typed.
    TWorktimeSettingFrm days;
    ShowWindow(&days);
    TypeSeen(days.Edit3, QStringLiteral("23"));
    days.hide();
    ShowWindow(&days);
    EXPECT_EQ(days.Edit3->text(), QStringLiteral("23"));
    days.hide();
}

// The commission settings show what was last typed or saved. A change typed and not saved
// stays for the next showing, even when another workstation saved a rule meanwhile, and
// "确定" then stores what is shown. Once saved, the next showing shows the stored rule as
// it is then: a rule another workstation saved later is shown, never written over unseen.
TEST_F(PartnerReshowTest, CommissionSettingsShowWhatWasLastTypedOrSaved)
{
    GetCommonInfo()->LoadCommonLists();
    const auto rule = [](int mode, double rate, double amount) {
        EmployeeSettingInfo s;
        s.SalaryAddType = mode;
        s.SalaryAddRate = rate;
        s.SalaryAddAmount = amount;
        SysDao().SaveSalarySetting(s);
    };
    const auto stored = [] {
        const EmployeeSettingInfo s = SysDao().GetSalarySetting();
        return QStringList{QString::number(s.SalaryAddType), QString::number(s.SalaryAddRate),
                           QString::number(s.SalaryAddAmount)};
    };
    const auto shownRule = [](const TSalarySettingFrm& f) {
        return QStringList{QString::number(GetComboId(f.ComboBox1)), f.Edit3->text(), f.Edit4->text()};
    };
    const std::optional<CodeInfo> perPiece = GetCommonInfo()->FindCode(25);
    ASSERT_TRUE(perPiece);
    rule(26, 3.25, 1.5);

    TSalarySettingFrm frm;
    ShowWindow(&frm);
    EXPECT_EQ(shownRule(frm), QStringList({"26", "3.25", "1.5"}));
    ChooseSeen(frm.ComboBox1, perPiece->FullName);
    TypeSeen(frm.Edit4, QStringLiteral("2.5"));
    frm.hide();
    rule(27, 4, 0.5); // another workstation
    ShowWindow(&frm);
    EXPECT_EQ(shownRule(frm), QStringList({"25", "3.25", "2.5"})) << "typed and not saved: kept";
    EXPECT_TRUE(frm.Edit3->isReadOnly()) << "the mode kept decides what is open";
    EXPECT_FALSE(frm.Edit4->isReadOnly());
    msgs.Clear();
    EXPECT_TRUE(PressShown(frm.Button1));
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("保存成功!")});
    EXPECT_EQ(stored(), QStringList({"25", "3.25", "2.5"}));
    frm.hide();

    rule(26, 6, 1); // another workstation, after this one's save
    ShowWindow(&frm);
    TSalarySettingFrm fresh;
    ShowWindow(&fresh);
    EXPECT_TRUE(SameShown(ShownState(&fresh), ShownState(&frm)));
    EXPECT_EQ(shownRule(frm), QStringList({"26", "6", "1"}));
    msgs.Clear();
    EXPECT_TRUE(PressShown(frm.Button1));
    EXPECT_EQ(stored(), QStringList({"26", "6", "1"}));
    frm.hide();
    fresh.hide();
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
