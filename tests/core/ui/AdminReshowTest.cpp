// The administration windows shown again: each showing shows its own record or what is
// stored at that moment, never what the user typed or chose at the showing before (but
// the rights groups not saved yet and the new-group name, which are kept for the user),
// and a save right after it writes what is shown.
#include "core/CommonInfo.h"
#include "core/IniFile.h"
#include "core/SysDao.h"
#include "core/ui/AdminEditFrm.h"
#include "core/ui/AdminInfoEditFrm.h"
#include "core/ui/AuthEditFrm.h"
#include "core/ui/AuthNewFrm.h"
#include "core/ui/DatabaseSettingFrm.h"
#include "core/ui/EmployeeAuthEditFrm.h"
#include "core/ui/EmployeeAuthQryFrm.h"
#include "core/ui/FindDatabaseFrm.h"
#include "core/ui/MailSettingFrm.h"
#include "core/ui/kit/ComboFill.h"
#include "core/ui/kit/FileDialogs.h"
#include "support/SeenInput.h"
#include "support/ShownState.h"
#include "support/ShownWindow.h"
#include "support/WindowTest.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QTableView>

#include <functional>
#include <memory>

namespace {

class AdminReshowTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        LogInAsAdmin();
    }
    void TearDown() override
    {
        FileDialogs::SetChooser({});
        WindowTest::TearDown();
    }
    int Insert(const QString& sql, const QVariantList& params, const QString& table)
    {
        Exec(sql, params);
        return Value(QStringLiteral("SELECT MAX(Id) FROM ") + table).toInt();
    }
    // Every row of the tables a login touches.
    static QStringList Logins()
    {
        QStringList rows;
        for (const QString& table : {QStringLiteral("AdminUser"), QStringLiteral("SysUser"), QStringLiteral("LoginUser")})
            for (int id = 1; id <= 20; ++id)
                rows << RowText(table, id);
        return rows;
    }
};

TEST_F(AdminReshowTest, LoginDialogsShowTheirOwnRecordAndSaveItUnchanged)
{
    // Two shops, two groups and two logins of each kind; the shops read the same.
    const auto shop = [&] {
        return Insert(QStringLiteral("INSERT INTO Shop (Name, ShortName) VALUES ('分店', '分店')"), {}, QStringLiteral("Shop"));
    };
    const int shop1 = shop(), shop2 = shop();
    int group1 = 0, group2 = 0;
    {
        SysDao dao;
        group1 = dao.AddAuthGroup(QStringLiteral("客服组"), QStringLiteral("0"));
        group2 = dao.AddAuthGroup(QStringLiteral("售后组"), QStringLiteral("1"));
        for (const auto& [name, login, inShop] : {std::tuple{"店长甲", "a1", shop1}, std::tuple{"店长乙", "b1", shop2}}) {
            AdminInfo a;
            a.UserName = QString::fromUtf8(name);
            a.LoginName = QString::fromLatin1(login);
            a.LoginPass = QStringLiteral("pw");
            a.Shop = inShop;
            dao.AddAdmin(a);
        }
        for (const auto& [name, login, group] : {std::tuple{"小李", "li", group1}, std::tuple{"小王", "wang", group2}}) {
            EmployeeAuthInfo e;
            e.EmployeeId = Insert(QStringLiteral("INSERT INTO EmployeeInfo (EmployeeName) VALUES (?)"),
                                  {QString::fromUtf8(name)}, QStringLiteral("EmployeeInfo"));
            e.UserName = QString::fromUtf8(name);
            e.LoginName = QString::fromLatin1(login);
            e.LoginPass = QStringLiteral("pw");
            e.AuthGroupId = group;
            dao.AddEmployeeUser(e);
        }
    }
    GetCommonInfo()->LoadCommonLists();
    const QStringList stored = Logins();

    struct Case {
        const char* what;
        std::function<std::unique_ptr<QDialog>()> list;
        std::function<void(QDialog*, int row)> open; // the record of that row opened from the list
        int rowA, rowB;
        QList<qint64> idsA, idsB; // the ids the combo boxes carry
    };
    const Case cases[] = {
        {"administrator", [] { return std::make_unique<TAdminEditFrm>(); },
         [](QDialog* d, int row) {
             auto* list = static_cast<TAdminEditFrm*>(d);
             list->ListBox1->setCurrentRow(row);
             EXPECT_TRUE(ClickSeen(list->Button2));
         },
         1, 2, {shop1}, {shop2}},
        {"staff login", [] { return std::make_unique<TEmployeeAuthQryFrm>(); },
         [](QDialog* d, int row) {
             auto* list = static_cast<TEmployeeAuthQryFrm*>(d);
             list->DBGrid1->setCurrentIndex(list->Model()->index(row, 0));
             EXPECT_TRUE(ClickSeen(list->Image1));
         },
         0, 1, {group1}, {group2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto open = [&](QDialog* list, int row, bool save) {
            return OpenDialog(
                [&] {
                    ShowWindow(list);
                    c.open(list, row);
                },
                save ? PressSave(QStringLiteral("Button1")) : LeaveUnsaved());
        };
        const std::unique_ptr<QDialog> freshListA = c.list(), freshListB = c.list();
        const Opening freshA = open(freshListA.get(), c.rowA, false);
        const Opening freshB = open(freshListB.get(), c.rowB, false);
        EXPECT_EQ(freshA.ids, c.idsA);
        EXPECT_EQ(freshB.ids, c.idsB);
        EXPECT_EQ(Logins(), stored) << "nothing saved";

        // One window: A worked on and left unsaved, then B saved, then A saved.
        const std::unique_ptr<QDialog> list = c.list();
        open(list.get(), c.rowA, false);
        const Opening b = open(list.get(), c.rowB, true);
        EXPECT_TRUE(SameShown(freshB.shown, b.shown));
        const Opening a = open(list.get(), c.rowA, true);
        EXPECT_TRUE(SameShown(freshA.shown, a.shown));
        EXPECT_EQ(a.result, int(QDialog::Accepted));
        EXPECT_EQ(Logins(), stored) << "both saves wrote their record as it was, the passwords kept";
    }
}

// The rights groups: a rename that failed to save when the window closed stays, as the
// user left it, for the next save (and is reported again until it can be saved); a group
// changed on another workstation shows as stored; the new-group dialog offers the name
// typed the time before.
TEST_F(AdminReshowTest, RightsGroupsKeepWhatFailedToSaveAndShowTheStoredRest)
{
    int first = 0, second = 0;
    {
        SysDao dao;
        first = dao.AddAuthGroup(QStringLiteral("甲组"), QStringLiteral("0"));
        second = dao.AddAuthGroup(QStringLiteral("乙组"), QStringLiteral("1"));
    }
    const auto groups = [] {
        QStringList rows;
        for (int id = 1; id <= 5; ++id)
            rows << RowText(QStringLiteral("AuthGroup"), id);
        return rows;
    };
    const auto names = [](const TAuthEditFrm& f) {
        QStringList out;
        for (int i = 0; i < f.ListBox1->count(); ++i)
            out << f.ListBox1->item(i)->text();
        return out;
    };
    const auto rename = [](TAuthEditFrm& f, int row, const QString& name) {
        ClickItem(f.ListBox1, f.ListBox1->model()->index(row, 0));
        ClickSeen(f.Button2);
        ClickSeen(f.Edit1);
        TypeIntoFocus(name);
    };
    TAuthEditFrm frm;
    ShowWindow(&frm);
    const QString admins = frm.ListBox1->item(0)->text();
    // 甲组 renamed to the name of 乙组 and granted right 5: refused at the closing.
    rename(frm, 1, QStringLiteral("乙组"));
    ClickSeen(frm.CheckBoxAt(5));
    // A new group named, then called off.
    const Opening named = OpenDialog([&] { ClickSeen(frm.Button1); }, LeaveUnsaved([](QWidget* d) {
                                         TypeSeen(static_cast<TAuthNewFrm*>(d)->Edit1, QStringLiteral("丙组"));
                                     }));
    EXPECT_EQ(named.result, int(QDialog::Rejected));
    msgs.Clear();
    frm.close();
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("第2组权限组名称重复,此组保存失败!")});
    // Meanwhile another workstation grants 乙组 a second right.
    SysDao().UpdateAuthGroup(second, QStringLiteral("乙组"), QStringLiteral("1,2"));
    const QStringList stored = groups();
    const QStringList secondStored = RowText(QStringLiteral("AuthGroup"), second);

    ShowWindow(&frm);
    EXPECT_EQ(names(frm), QStringList({admins, QStringLiteral("乙组"), QStringLiteral("乙组")}));
    ASSERT_EQ(frm.Groups().size(), 3);
    EXPECT_FALSE(frm.Groups().at(1).Saved) << "the failed rename waits for the next save";
    EXPECT_TRUE(frm.Groups().at(2).Saved);
    ClickItem(frm.ListBox1, frm.ListBox1->model()->index(2, 0));
    EXPECT_EQ(frm.BuildAuthString(), QStringLiteral("1,2")) << "as stored by the other workstation";
    ClickItem(frm.ListBox1, frm.ListBox1->model()->index(1, 0));
    EXPECT_EQ(frm.BuildAuthString(), QStringLiteral("0,5")) << "as the user left it";
    // The new-group dialog: the name typed the time before, the rest as at a first opening.
    TAuthEditFrm fresh;
    ShowWindow(&fresh);
    const Opening again = OpenDialog([&] { ClickSeen(frm.Button1); }, LeaveUnsaved([](QWidget*) {}));
    const Opening firstTime = OpenDialog([&] { ClickSeen(fresh.Button1); }, LeaveUnsaved([](QWidget*) {}));
    const QStringList nameBox{QStringLiteral("Edit1")};
    EXPECT_TRUE(SameShown(LinesBesides(firstTime.shown, nameBox), LinesBesides(again.shown, nameBox)));
    EXPECT_TRUE(LinesOf(again.shown, nameBox).join(u'|').contains(QStringLiteral("\"丙组\"")))
        << LinesOf(again.shown, nameBox).join(u'|').toStdString();
    msgs.Clear();
    fresh.close();
    EXPECT_TRUE(msgs.Texts().isEmpty()) << msgs.Texts().join(u'|').toStdString();

    // Closed again: the kept rename is tried again and refused again; nothing is written.
    frm.close();
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("第2组权限组名称重复,此组保存失败!")});
    EXPECT_EQ(groups(), stored);
    // Given a free name at the next showing, it is saved with the right granted before.
    ShowWindow(&frm);
    rename(frm, 1, QStringLiteral("甲组新"));
    msgs.Clear();
    frm.close();
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("操作信息已保存!")});
    const QStringList row = RowText(QStringLiteral("AuthGroup"), first);
    EXPECT_TRUE(row.contains(QStringLiteral("AuthGroupName=甲组新"))) << row.join(u'|').toStdString();
    EXPECT_TRUE(row.contains(QStringLiteral("AuthString=0,5"))) << row.join(u'|').toStdString();
    EXPECT_EQ(RowText(QStringLiteral("AuthGroup"), second), secondStored);
}

// The mail and data-file settings: each showing reads what is stored; what was typed or
// chosen and not saved is gone, and a save right after writes what is stored.
TEST_F(AdminReshowTest, SettingWindowsShowWhatIsStoredAtEachShowing)
{
    SendMailInfo mail;
    mail.MailAddr = QStringLiteral("shop@example.com");
    mail.MailUserName = QStringLiteral("shop");
    mail.MailPass = QStringLiteral("secret");
    mail.SendServerAddr = QStringLiteral("smtp.example.com");
    mail.SendServerPort = 25;
    SysDao().SaveMailSetting(mail);
    FileDialogs::SetChooser([](FileDialogs::Kind, const QString&, const QString&) {
        return QStringLiteral("/elsewhere/Kestal.mdb");
    });
    const auto mailStored = [] {
        const SendMailInfo m = SysDao().GetMailSetting();
        return QStringList{m.MailAddr, m.MailUserName, m.MailPass, m.SendServerAddr, QString::number(m.SendServerPort)};
    };
    const auto iniStored = [] {
        const IniInfo ini = LoadIniInfo();
        return QStringList{ini.DataPath, ini.BakDataPath};
    };

    struct Case {
        const char* what;
        std::function<QDialog*()> make;
        std::function<void(QDialog*)> work;   // what the user does and leaves unsaved
        std::function<void()> meanwhile;      // another workstation's change
        QString saveButton;
        std::function<QStringList()> stored;
        QStringList messages;                 // of the save
    };
    const Case cases[] = {
        {"mail settings", [] { return new TMailSettingFrm; }, [](QDialog* d) { ScribbleOver(d); },
         [] {
             SendMailInfo other;
             other.MailAddr = QStringLiteral("office@example.com");
             other.MailUserName = QStringLiteral("office");
             other.MailPass = QStringLiteral("other");
             other.SendServerAddr = QStringLiteral("mail.example.com");
             other.SendServerPort = 587;
             SysDao().SaveMailSetting(other);
         },
         QStringLiteral("Button2"), mailStored, {QStringLiteral("保存成功!")}},
        {"data file settings", [] { return new TDatabaseSettingFrm; },
         [](QDialog* d) {
             auto* f = static_cast<TDatabaseSettingFrm*>(d);
             f->Button1Click(); // another data file chosen
             f->Button4Click();
         },
         [] {}, QStringLiteral("Button5"), iniStored, {QStringLiteral("保存成功!")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<QDialog> window(c.make());
        ShowWindow(window.get());
        c.work(window.get());
        window->reject();
        c.meanwhile();
        const QStringList stored = c.stored();
        ShowWindow(window.get());
        const std::unique_ptr<QDialog> fresh(c.make());
        ShowWindow(fresh.get());
        EXPECT_TRUE(SameShown(ShownState(fresh.get()), ShownState(window.get())));
        msgs.Clear();
        EXPECT_TRUE(PressShown(window->findChild<QPushButton*>(c.saveButton)));
        EXPECT_EQ(msgs.Texts(), c.messages);
        EXPECT_EQ(c.stored(), stored);
        fresh->reject();
    }
}

// The data-file window of the start-up, shown again with another reason: nothing of the
// file chosen at the showing before is left.
TEST_F(AdminReshowTest, DataFileWindowStartsAfreshAtEachShowing)
{
    FileDialogs::SetChooser([](FileDialogs::Kind, const QString&, const QString&) {
        return QStringLiteral("/elsewhere/Kestal.mdb");
    });
    TFindDatabaseFrm frm, fresh;
    OpenDialog([&] { frm.ShowFindDatabase(QStringLiteral("数据文件不存在")); },
               LeaveUnsaved([](QWidget* d) { static_cast<TFindDatabaseFrm*>(d)->Button1Click(); }));
    const Opening again = OpenDialog([&] { frm.ShowFindDatabase(QStringLiteral("数据文件已损坏")); }, LeaveUnsaved([](QWidget*) {}));
    const Opening first = OpenDialog([&] { fresh.ShowFindDatabase(QStringLiteral("数据文件已损坏")); }, LeaveUnsaved([](QWidget*) {}));
    EXPECT_TRUE(SameShown(first.shown, again.shown));
    EXPECT_FALSE(frm.Connected);
    EXPECT_TRUE(frm.SelectedFile.isEmpty());
}

} // namespace
