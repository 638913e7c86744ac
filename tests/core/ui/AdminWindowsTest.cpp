// The administration windows (administrators, staff logins, rights groups, mail
// settings), the help, About and developer test windows, shown and worked with the mouse
// on their buttons and pictures, with scripted messages and dialogs.
#include "core/Cipher.h"
#include "core/CommonInfo.h"
#include "core/DBMgr.h"
#include "core/Md5.h"
#include "core/SysDao.h"
#include "core/ui/AboutFrm.h"
#include "core/ui/AdminEditFrm.h"
#include "core/ui/AdminInfoEditFrm.h"
#include "core/ui/AuthEditFrm.h"
#include "core/ui/AuthNewFrm.h"
#include "core/ui/kit/ComboFill.h"
#include "core/ui/EmployeeAuthEditFrm.h"
#include "core/ui/EmployeeAuthQryFrm.h"
#include "core/ui/kit/FormRegistry.h"
#include "core/ui/HelpFrm.h"
#include "core/ui/MailSettingFrm.h"
#include "core/ui/ResFrm.h"
#include "support/LayoutCheck.h"
#include "support/MessageRecorder.h"
#include "support/SeenInput.h"
#include "support/TestEnv.h"
#include "support/WindowTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <utility>

namespace {

// Fixture for the administration window tests, built on WindowTest. Its helpers show a window and
// wait until it is active, count how many rights groups one save wrote, add an employee row and
// check a login through SysDao.
class AdminWindowsTest : public WindowTest {
protected:
    // Shows a window as the program opens it, at its own size, so that its controls are
    // pressed where the user sees them.
    static void ShowNow(QWidget* w)
    {
        w->show();
        w->activateWindow();
        // Waits until the window is the active one, so the clicks and key presses that follow
        // reach it. A timeout fails the test with the window's layout name but lets the test go
        // on.
        EXPECT_TRUE(QTest::qWaitFor([w] { return QApplication::activeWindow() == w; })) << LayoutName(w).toStdString();
    }
    // Presses the save picture of the rights groups window; how many groups it wrote.
    static int PressSaveGroups(TAuthEditFrm& frm)
    {
        // Counts the groups whose Saved flag is still false.
        const auto unsaved = [&frm] {
            int n = 0;
            for (const AuthGroupInfo& g : frm.Groups())
                n += g.Saved ? 0 : 1;
            return n;
        };
        const int before = unsaved();
        ClickSeen(frm.Image3);
        // The groups that turned from unsaved to saved during the press. For example, 3 unsaved
        // before and 1 after gives 2 written.
        return before - unsaved();
    }
    int AddEmployee(const QString& name)
    {
        // Salary is fixed at 3000; only the name varies, bound as a parameter.
        Exec(QStringLiteral("INSERT INTO EmployeeInfo (EmployeeName, Salary) VALUES (?, 3000)"), {name});
        // The new row's id is read back as the largest Id in the table.
        return Value(QStringLiteral("SELECT MAX(Id) FROM EmployeeInfo")).toInt();
    }
    int CheckLogIn(const QString& name, const QString& pass)
    {
        LoginInfo info;
        SysDao dao;
        // The tests below read 0 as a match and 1 as a refused login, for example after a
        // deletion.
        return dao.CheckLogIn(name, pass, info);
    }
};

// ---- Administrators ------------------------------------------------------------------------

// One press of "确认" on the administrator dialog; the expected message, whether it closed.
struct AdminCase {
    // Label printed with each failure. The login and password fields are the raw texts typed into
    // the dialog. Message is the only text expected after one press, and closes says whether the
    // dialog's result becomes Accepted.
    const char* what;
    const char* name;
    const char* login;
    const char* pass;
    const char* confirm;
    const char* message;
    bool closes;
};

// The cases run in sequence, so each later case passes the earlier checks and reaches the next
// one. A blank login or " 0 " wins over a password mismatch. A mismatch wins over a taken
// administrator name, which wins over a login taken in another letter case. An empty confirmation
// next to a password is accepted.
TEST_F(AdminWindowsTest, NewAdministratorChecksComeInTheirOrder)
{
    const AdminCase cases[] = {
        {"empty login name", "新管理", "", "", "", "登录名不能为空!", false},
        {"login name 0", "新管理", " 0 ", "", "", "登录名不能为空!", false},
        {"blank login name before a password mismatch", "管理员", "  ", "a", "b", "登录名不能为空!", false},
        {"password mismatch before the name checks", "管理员", "admin", "a", "b", "两次输入的密码不一致!", false},
        {"name taken before login taken", "管理员", "admin", "a", "a", "此管理员名称已经存在,请换个名称!", false},
        {"login taken, other case", "新管理", "ADMIN", "", "", "此登录名称已经存在,请换个名称!", false},
        {"accepted with an empty confirmation", " 新管理 ", " boss ", "pw1", "", "新增管理员成功!", true},
    };
    TAdminInfoEditFrm frm;
    ModalScript dialogs;
    for (const AdminCase& c : cases) {
        AdminInfo record;
        record.UserName = record.LoginName = record.LoginPass = QStringLiteral("0");
        frm.PrepareAdminInfo(&record);
        ShowNow(&frm); // the accepted dialog closes; the program opens it again
        EXPECT_TRUE(frm.Edit1->text().isEmpty() && frm.Edit3->text().isEmpty()) << c.what;
        frm.setResult(QDialog::Rejected);
        frm.Edit1->setText(QString::fromUtf8(c.name));
        frm.Edit2->setText(QString::fromUtf8(c.login));
        frm.Edit3->setText(QString::fromUtf8(c.pass));
        frm.Edit4->setText(QString::fromUtf8(c.confirm));
        // Only the message from this press is compared.
        msgs.Clear();
        ClickSeen(frm.Button1);
        EXPECT_EQ(msgs.Texts(), QStringList{QString::fromUtf8(c.message)}) << c.what;
        EXPECT_EQ(frm.result() == QDialog::Accepted, c.closes) << c.what;
        if (c.closes) {
            record = frm.GetRecord(); // the dialog keeps its own copy of the record
            EXPECT_GT(record.AdminId, 1) << "the new ids reach the caller's record";
            // The name was typed as " 新管理 " and is stored trimmed.
            EXPECT_EQ(record.UserName, QStringLiteral("新管理"));
        }
    }
    // Only the accepted case wrote a row. Its trimmed login " boss " and password pw1 now log in,
    // and the table holds two administrators.
    EXPECT_EQ(CheckLogIn(QStringLiteral("boss"), QStringLiteral("pw1")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM AdminUser")), 2);
}

// Loads the stored administrator three times with the password cleared from the record. An empty
// pair keeps "secret", a matching pair replaces it, and a "0" in either field clears it even
// though "x" and "0" differ.
TEST_F(AdminWindowsTest, StoredPasswordIsNeverShownEmptyKeepsItAndZeroClearsIt)
{
    AdminInfo boss;
    boss.UserName = QStringLiteral("老板");
    boss.LoginName = QStringLiteral("boss");
    boss.LoginPass = QStringLiteral("secret");
    {
        SysDao dao;
        dao.AddAdmin(boss);
    }
    TAdminInfoEditFrm frm;
    auto edit = [&](const QString& pass, const QString& confirm) {
        AdminInfo record = boss;
        // The form gets a copy without the password, as a caller that never holds the stored one
        // would pass.
        record.LoginPass.clear();
        frm.PrepareAdminInfo(&record);
        ShowNow(&frm);
        EXPECT_EQ(frm.Edit1->text(), QStringLiteral("老板"));
        EXPECT_EQ(frm.Edit2->text(), QStringLiteral("boss"));
        EXPECT_TRUE(frm.Edit3->text().isEmpty()) << "password fields start empty";
        EXPECT_TRUE(frm.Edit4->text().isEmpty());
        EXPECT_EQ(frm.Edit3->echoMode(), QLineEdit::Password);
        frm.Edit3->setText(pass);
        frm.Edit4->setText(confirm);
        msgs.Clear();
        ClickSeen(frm.Button1);
        // Name and login are unchanged, so only the success message appears each time.
        EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("修改管理员信息成功!")}) << "no name lookup when unchanged";
    };
    edit(QString(), QString());
    EXPECT_EQ(CheckLogIn(QStringLiteral("boss"), QStringLiteral("secret")), 0) << "empty fields keep the password";
    edit(QStringLiteral("new1"), QStringLiteral("new1"));
    EXPECT_EQ(CheckLogIn(QStringLiteral("boss"), QStringLiteral("new1")), 0);
    edit(QStringLiteral("x"), QStringLiteral("0"));
    // The confirmation "0" alone clears it; the mismatch check does not fire for this pair.
    EXPECT_EQ(CheckLogIn(QStringLiteral("boss"), QString()), 0) << "\"0\" in either field clears the password";
}

// Three presses are all refused. The first two try the taken name "管理员". The third puts the name
// back and tries login "Admin", which clashes with an existing login in another letter case.
TEST_F(AdminWindowsTest, RenamingToATakenNameIsRefusedEveryTime)
{
    AdminInfo boss;
    boss.UserName = QStringLiteral("老板");
    boss.LoginName = QStringLiteral("boss");
    {
        SysDao dao;
        dao.AddAdmin(boss);
    }
    TAdminInfoEditFrm frm;
    AdminInfo record = boss;
    frm.PrepareAdminInfo(&record);
    ShowNow(&frm);
    SelectComboId(frm.ComboBox1, 1);
    frm.Edit1->setText(QStringLiteral("管理员"));
    ClickSeen(frm.Button1);
    ClickSeen(frm.Button1); // pressing again must not slip past the check
    frm.Edit1->setText(QStringLiteral("老板"));
    // Only the case differs from the existing login, which is enough for the login-taken message.
    frm.Edit2->setText(QStringLiteral("Admin"));
    ClickSeen(frm.Button1);
    EXPECT_EQ(msgs.Texts(), QStringList({QStringLiteral("此管理员名称已经存在,请换个名称!"),
                                         QStringLiteral("此管理员名称已经存在,请换个名称!"),
                                         QStringLiteral("此登录名称已经存在,请换个名称!")}));
    // After three refusals the stored name is still the original.
    EXPECT_EQ(Value(QStringLiteral("SELECT UserName FROM AdminUser WHERE Id = ?"), {boss.AdminId}).toString(),
              QStringLiteral("老板"));
}

// The list starts with the default administrator, who cannot be deleted. An added administrator is
// selected at once. The delete asks first and keeps the row on No. Without a selection, modify and
// delete show nothing.
TEST_F(AdminWindowsTest, AdministratorListAddsAndDeletes)
{
    TAdminEditFrm list;
    ShowNow(&list); // windows read their data when shown
    ASSERT_EQ(list.ListBox1->count(), 1);
    EXPECT_EQ(list.ListBox1->item(0)->text(), QStringLiteral("管理员"));

    // The first administrator cannot be deleted.
    list.ListBox1->setCurrentRow(0);
    ClickSeen(list.Button3);
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("默认系统管理员不能被删除!")});

    ModalScript dialogs;
    // Answers the add dialog when it opens modally: fills all four fields with matching passwords
    // and presses confirm. It returns the dialog's result so the list sees it accepted.
    dialogs.Then([](QDialog* d) {
        auto* f = qobject_cast<TAdminInfoEditFrm*>(d);
        ShowNow(f);
        f->Edit1->setText(QStringLiteral("店长"));
        f->Edit2->setText(QStringLiteral("manager"));
        f->Edit3->setText(QStringLiteral("m1"));
        f->Edit4->setText(QStringLiteral("m1"));
        ClickSeen(f->Button1);
        return f->result();
    });
    msgs.Clear();
    ClickSeen(list.Button1);
    ASSERT_EQ(list.ListBox1->count(), 2);
    EXPECT_EQ(list.ListBox1->currentRow(), 1) << "the new administrator is selected";
    EXPECT_EQ(list.ListBox1->item(1)->text(), QStringLiteral("店长"));

    ClearDirtyFlags();
    msgs.Clear();
    // The two scripted answers go to the two delete questions in order: No first, then Yes.
    msgs.Script({MessageService::No, MessageService::Yes});
    ClickSeen(list.Button3);
    EXPECT_EQ(list.ListBox1->count(), 2) << "answered no";
    ClickSeen(list.Button3);
    // The first press asks and stops on No. The second asks, deletes and reports success.
    EXPECT_EQ(msgs.Texts(), QStringList({QStringLiteral("确认删除此管理员吗？"), QStringLiteral("确认删除此管理员吗？"),
                                         QStringLiteral("删除成功!")}));
    EXPECT_EQ(list.ListBox1->count(), 1);
    EXPECT_TRUE(Dirty(InfoListIndex::SysUser));
    // The deleted administrator's login is refused now.
    EXPECT_EQ(CheckLogIn(QStringLiteral("manager"), QStringLiteral("m1")), 1);

    // Nothing selected: modify and delete do nothing.
    list.ListBox1->setCurrentRow(-1);
    msgs.Clear();
    ClickSeen(list.Button2);
    ClickSeen(list.Button3);
    EXPECT_TRUE(msgs.Texts().isEmpty());
    // Only the add opened a dialog; modify with no selection opened none.
    EXPECT_EQ(dialogs.Shown().size(), 1);
}

// ---- Staff logins ------------------------------------------------------------------------

TEST_F(AdminWindowsTest, StaffLoginChecksComeInTheirOrderAndASaveCreatesTheLogin)
{
    // One employee and one group with rights "0,12"; the employee has no login yet.
    const int xiao = AddEmployee(QStringLiteral("小李"));
    const int groupId = [] {
        SysDao dao;
        return dao.AddAuthGroup(QStringLiteral("客服组"), QStringLiteral("0,12"));
    }();
    TEmployeeAuthQryFrm qry;
    ShowNow(&qry);
    QSqlQueryModel* model = qry.Model();
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->data(model->index(0, 0)).toString(), QStringLiteral("小李"));
    // Column 1 holds the group name, empty while the employee has no login.
    EXPECT_TRUE(model->data(model->index(0, 1)).toString().isEmpty());
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(qry.DBGrid1->isColumnHidden(c), c >= 3) << c;
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("所属权限组名称"));

    // The order of checks: login empty or "0", login already used (compared ignoring case, so
    // "ADMIN" clashes), passwords differ, no group chosen, then saved.
    const struct {
        const char* what;
        const char* login;
        const char* pass;
        const char* confirm;
        bool chooseGroup;
        const char* message;
    } cases[] = {
        {"empty login", "", "a", "b", false, "登录名不能为空!"},
        {"login 0", "0", "a", "b", false, "登录名不能为空!"},
        {"login in use (other case)", "ADMIN", "a", "b", false, "此登录名称已经被使用,请重新选择一个登录名!"},
        {"passwords differ", "xiaoli", "a", "b", false, "两次输入的密码不一致!"},
        {"no group", "xiaoli", "a", "a", false, "请选择权限组!"},
        {"saved", "xiaoli", "pw", "pw", true, "保存成功!"},
    };
    // Created on the heap with the query window as parent, so the query window deletes it.
    TEmployeeAuthEditFrm& edit = *new TEmployeeAuthEditFrm(&qry);
    // Fills the dialog from row 0 of the grid's model.
    edit.PrepareEmployeeAuth(model, 0);
    ShowNow(&edit);
    EXPECT_EQ(edit.Edit1->text(), QStringLiteral("小李"));
    EXPECT_FALSE(edit.Edit1->isEnabled());
    // Without a login the combo shows its first entry, "未分配".
    EXPECT_EQ(edit.ComboBox1->currentText(), QStringLiteral("未分配"));
    ClearDirtyFlags();
    for (const auto& c : cases) {
        edit.setResult(QDialog::Rejected);
        edit.Edit2->setText(QString::fromUtf8(c.login));
        edit.Edit3->setText(QString::fromUtf8(c.pass));
        edit.Edit4->setText(QString::fromUtf8(c.confirm));
        // Index 0 every round, so only the saved case has a real group chosen.
        edit.ComboBox1->setCurrentIndex(0);
        if (c.chooseGroup)
            ASSERT_TRUE(SelectComboId(edit.ComboBox1, groupId));
        msgs.Clear();
        ClickSeen(edit.Button1);
        EXPECT_EQ(msgs.Texts(), QStringList{QString::fromUtf8(c.message)}) << c.what;
        // Only the case whose message is the save message closes the dialog.
        EXPECT_EQ(edit.result() == QDialog::Accepted, QString::fromUtf8(c.message) == QStringLiteral("保存成功!")) << c.what;
    }
    EXPECT_TRUE(Dirty(InfoListIndex::SysUser));
    EXPECT_EQ(CheckLogIn(QStringLiteral("xiaoli"), QStringLiteral("pw")), 0);
    SysDao dao;
    // The employee is now linked to a system user id.
    EXPECT_GT(dao.GetEmployeeSysUserId(xiao), 0);

    // The grid shows the login; the edit window shows no password and keeps it when left empty.
    qry.RefreshList();
    // After a refresh the grid shows the group name and the login name.
    EXPECT_EQ(model->data(model->index(0, 1)).toString(), QStringLiteral("客服组"));
    EXPECT_EQ(model->data(model->index(0, 2)).toString(), QStringLiteral("xiaoli"));
    edit.PrepareEmployeeAuth(model, 0);
    ShowNow(&edit); // opened again after the save closed it
    EXPECT_TRUE(edit.Edit3->text().isEmpty());
    EXPECT_TRUE(edit.Edit4->text().isEmpty());
    // Reopening picks the stored group in the combo.
    EXPECT_EQ(GetComboId(edit.ComboBox1), groupId);
    msgs.Clear();
    ClickSeen(edit.Button1); // same login name: no in-use message
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("保存成功!")});
    EXPECT_EQ(CheckLogIn(QStringLiteral("xiaoli"), QStringLiteral("pw")), 0);
    // The second save updates the row, so the login table still has two rows.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM LoginUser")), 2) << "updated, not added again";

    // Deleting the login asks, removes it and marks the user list stale.
    ClearDirtyFlags();
    msgs.Clear();
    // A single Yes answers the delete question.
    msgs.Script({MessageService::Yes});
    ClickSeen(qry.Image2);
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("确认删除此客服使用系统权限吗？")});
    EXPECT_EQ(CheckLogIn(QStringLiteral("xiaoli"), QStringLiteral("pw")), 1);
    EXPECT_TRUE(Dirty(InfoListIndex::SysUser));
    // The grid is reloaded after the delete, so the login column is empty again.
    EXPECT_TRUE(model->data(model->index(0, 2)).toString().isEmpty());
}

// With no employees, the edit picture, a double-click on the grid and the delete picture show no
// dialog and no message.
TEST_F(AdminWindowsTest, EmptyStaffGridIgnoresEditAndDelete)
{
    TEmployeeAuthQryFrm qry;
    ShowNow(&qry);
    ModalScript dialogs;
    ClickSeen(qry.Image1);
    QTest::mouseDClick(qry.DBGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, qry.DBGrid1->viewport()->rect().center());
    ClickSeen(qry.Image2);
    EXPECT_TRUE(dialogs.Shown().isEmpty());
    EXPECT_TRUE(msgs.Texts().isEmpty());
}

// ---- Rights groups -------------------------------------------------------------------------

TEST_F(AdminWindowsTest, RightsCatalogueIsShownInDisplayOrder)
{
    // The rights labels follow DisplayOrder, not catalogue order. The administrators' group comes
    // first and shows every box ticked and locked. Its name cannot be edited, modified or deleted.
    TAuthEditFrm frm;
    ShowNow(&frm);
    ASSERT_EQ(frm.Catalogue().size(), 37);
    for (int k = 0; k < 37; ++k)
        EXPECT_EQ(frm.LabelAt(k)->text(), frm.Catalogue().at(TAuthEditFrm::DisplayOrder[size_t(k)]).FullName) << k;
    // A worked entry: DisplayOrder[4] is 29, so the fifth label shows catalogue entry 29.
    EXPECT_EQ(frm.LabelAt(4)->text(), frm.Catalogue().at(29).FullName);
    ASSERT_GE(frm.ListBox1->count(), 1);
    EXPECT_EQ(frm.ListBox1->item(0)->text(), QStringLiteral("系统管理员"));
    // The administrators' group shows every right, read only.
    for (int k = 0; k < 37; ++k) {
        EXPECT_TRUE(frm.CheckBoxAt(k)->isChecked()) << k;
        EXPECT_FALSE(frm.CheckBoxAt(k)->isEnabled()) << k;
    }
    EXPECT_FALSE(frm.Edit1->isEnabled());
    EXPECT_EQ(frm.Edit1->text(), QStringLiteral("系统管理员"));
    // Button2 is modify and Button3 delete; each answers with its own refusal.
    ClickSeen(frm.Button2);
    ClickSeen(frm.Button3);
    EXPECT_EQ(msgs.Texts(), QStringList({QStringLiteral("系统权限组不能被修改!"), QStringLiteral("系统权限组不能被删除!")}));
}

// A new group lives only in the window until a save. The save writes its auth string and marks the
// group list stale. Keyboard moves through the group list redraw the boxes. A rename shows in the
// list while it is typed.
TEST_F(AdminWindowsTest, NewGroupIsNamedGrantedAndSaved)
{
    TAuthEditFrm frm;
    ShowNow(&frm);
    ModalScript dialogs;
    // The first press with a blank name gives the empty-name message and leaves the dialog open.
    // The second press, with " 仓管 ", is accepted and the name is trimmed.
    dialogs.Then([](QDialog* d) {
        auto* f = qobject_cast<TAuthNewFrm*>(d);
        ShowNow(f);
        f->Edit1->setText(QStringLiteral("  "));
        ClickSeen(f->Button1);
        f->Edit1->setText(QStringLiteral(" 仓管 "));
        ClickSeen(f->Button1);
        return f->result();
    });
    ClickSeen(frm.Button1);
    ShowNow(&frm); // back from the dialog
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("名称不能为空!")});
    ASSERT_EQ(frm.ListBox1->count(), 2);
    EXPECT_EQ(frm.ListBox1->currentRow(), 1);
    EXPECT_EQ(frm.Groups().at(1).AuthGroupName, QStringLiteral("仓管"));
    EXPECT_FALSE(frm.Groups().at(1).Saved);
    // Only the administrators' group is in the table until Image3 is pressed.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM AuthGroup")), 1) << "nothing written before a save";

    // Modify unlocks the boxes of the selected new group.
    ClickSeen(frm.Button2);
    EXPECT_TRUE(frm.CheckBoxAt(4)->isEnabled());
    ClickSeen(frm.CheckBoxAt(4));
    ClickSeen(frm.CheckBoxAt(0));
    // Ticked as 4 then 0, yet the string lists them in ascending order.
    EXPECT_EQ(frm.BuildAuthString(), QStringLiteral("0,4"));
    ClearDirtyFlags();
    msgs.Clear();
    ClickSeen(frm.Image3);
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("操作信息已保存!")});
    EXPECT_TRUE(Dirty(InfoListIndex::AuthGroup));
    EXPECT_EQ(Value(QStringLiteral("SELECT AuthString FROM AuthGroup WHERE AuthGroupName = '仓管'")).toString(),
              QStringLiteral("0,4"));
    EXPECT_TRUE(frm.Groups().at(1).Saved);
    // Moving the selection by keyboard shows the rights of the group selected.
    ClickItem(frm.ListBox1, frm.ListBox1->model()->index(1, 0));
    ASSERT_EQ(QApplication::focusWidget(), frm.ListBox1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(frm.ListBox1->currentRow(), 0);
    // Back on the administrators' group, whose boxes are all ticked.
    EXPECT_TRUE(frm.CheckBoxAt(20)->isChecked());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(frm.ListBox1->currentRow(), 1);
    for (int k = 0; k < 37; ++k)
        EXPECT_EQ(frm.CheckBoxAt(k)->isChecked(), k == 0 || k == 4) << k;
    EXPECT_EQ(frm.Edit1->text(), QStringLiteral("仓管"));

    // Unticking everything stores the empty text; the rename shows in the list at once.
    ClickSeen(frm.Button2);
    ClickSeen(frm.CheckBoxAt(0));
    ClickSeen(frm.CheckBoxAt(4));
    ClickSeen(frm.Edit1);
    TypeIntoFocus(QStringLiteral("库管"));
    // The list entry follows the name field as it is typed, before any save.
    EXPECT_EQ(frm.ListBox1->item(1)->text(), QStringLiteral("库管"));
    msgs.Clear();
    ClickSeen(frm.Image4); // save and close
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("操作信息已保存!")});
    // With no box ticked, the stored auth string is empty.
    EXPECT_EQ(Value(QStringLiteral("SELECT AuthString FROM AuthGroup WHERE AuthGroupName = '库管'")).toString(),
              QString());
}

// A right just ticked keeps the keyboard while a new group is added: the rights list stays
// where it was instead of running to its end as its boxes are locked one by one.
TEST_F(AdminWindowsTest, AddingAGroupAfterTickingARightKeepsTheRightsListInPlace)
{
    // Two scripted add dialogs are queued, one per press of Button1. Between them box 0 of the
    // first new group is ticked and keeps focus. After the second add the scroll area must still
    // be at the top and box 0 must still be clickable.
    TAuthEditFrm frm;
    ShowNow(&frm);
    ModalScript dialogs;
    for (const char* name : {"仓管", "客服"}) {
        const QString n = QString::fromUtf8(name);
        dialogs.Then([n](QDialog* d) {
            auto* f = qobject_cast<TAuthNewFrm*>(d);
            ShowNow(f);
            f->Edit1->setText(n);
            ClickSeen(f->Button1);
            return f->result();
        });
    }
    ClickSeen(frm.Button1);
    ShowNow(&frm);
    ClickSeen(frm.Button2);
    ASSERT_TRUE(ClickSeen(frm.CheckBoxAt(0)));
    ASSERT_EQ(QApplication::focusWidget(), frm.CheckBoxAt(0));
    ClickSeen(frm.Button1);
    ShowNow(&frm);
    ASSERT_EQ(frm.ListBox1->currentRow(), 2);
    // The rights list has not scrolled while its boxes were locked.
    EXPECT_EQ(frm.ScrollBox1->verticalScrollBar()->value(), 0);
    ClickSeen(frm.Button2);
    EXPECT_TRUE(ClickSeen(frm.CheckBoxAt(0))) << "the first right is where it was";
    // Only the box just ticked is in the second group's rights.
    EXPECT_EQ(frm.BuildAuthString(), QStringLiteral("0"));
}

// Names are trimmed and compared with every other group, saved or new. A clash refuses only the
// group further down, and the message counts groups from 1. A refused group stays unsaved for the
// next save.
TEST_F(AdminWindowsTest, GroupNamesMustDifferFromEveryOtherGroup)
{
    {
        SysDao dao;
        dao.AddAuthGroup(QStringLiteral("销售组"), QString());
        dao.AddAuthGroup(QStringLiteral("售后组"), QString());
    }
    TAuthEditFrm frm;
    ShowNow(&frm);
    ASSERT_EQ(frm.ListBox1->count(), 3);
    // Selects group 2, unlocks it and types into its name field.
    auto rename = [&](const QString& name) {
        ClickItem(frm.ListBox1, frm.ListBox1->model()->index(1, 0));
        ClickSeen(frm.Button2);
        ClickSeen(frm.Edit1);
        TypeIntoFocus(name);
    };
    // A saved group further down already holds the name.
    rename(QStringLiteral("售后组 "));
    // "售后组 " trimmed equals group 3's name, so nothing is written.
    EXPECT_EQ(PressSaveGroups(frm), 0);
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("第2组权限组名称重复,此组保存失败!")});
    // The stored name of group 2 is unchanged.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM AuthGroup WHERE AuthGroupName = '销售组'")), 1);

    msgs.Clear();
    rename(QStringLiteral("  "));
    PressSaveGroups(frm);
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("第2组权限组名称不能为空,此组保存失败!")});

    // Two new groups with one name: the lower one is refused, the upper one saved; a new
    // group named like the administrators' group is refused. The failed group 2 (now
    // named again) is saved in this run.
    rename(QStringLiteral("销售组"));
    ModalScript dialogs;
    for (const char* name : {"甲组", "甲组", "系统管理员"}) {
        const QString n = QString::fromUtf8(name);
        dialogs.Then([n](QDialog* d) {
            auto* f = qobject_cast<TAuthNewFrm*>(d);
            ShowNow(f);
            f->Edit1->setText(n);
            ClickSeen(f->Button1);
            return f->result();
        });
        // Each press opens the next scripted dialog, adding groups 4, 5 and 6.
        ClickSeen(frm.Button1);
    }
    ASSERT_EQ(frm.ListBox1->count(), 6);
    msgs.Clear();
    // Two written: group 2 and group 4, the first "甲组". Group 5 repeats group 4's name and group 6
    // takes the administrators' group name, so both are refused before the success message.
    EXPECT_EQ(PressSaveGroups(frm), 2);
    EXPECT_EQ(msgs.Texts(), QStringList({QStringLiteral("第5组权限组名称重复,此组保存失败!"),
                                         QStringLiteral("第6组权限组名称重复,此组保存失败!"),
                                         QStringLiteral("操作信息已保存!")}));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM AuthGroup WHERE AuthGroupName = '甲组'")), 1);
    // Index 4 is group 5, the second "甲组".
    EXPECT_FALSE(frm.Groups().at(4).Saved) << "a refused group stays unsaved";
}

TEST_F(AdminWindowsTest, DeletingAGroupInUseIsRefusedAndAnUnusedOneMarksTheListStale)
{
    // Group "在用组" is assigned to 小王's login; "空闲组" has no login.
    const int used = [] {
        SysDao dao;
        return dao.AddAuthGroup(QStringLiteral("在用组"), QString());
    }();
    {
        SysDao dao;
        dao.AddAuthGroup(QStringLiteral("空闲组"), QString());
        EmployeeAuthInfo login;
        login.EmployeeId = AddEmployee(QStringLiteral("小王"));
        login.AuthGroupId = used;
        login.UserName = QStringLiteral("小王");
        login.LoginName = QStringLiteral("wang");
        dao.AddEmployeeUser(login);
    }
    TAuthEditFrm frm;
    ShowNow(&frm);
    ASSERT_EQ(frm.ListBox1->count(), 3);
    ClearDirtyFlags();
    ClickItem(frm.ListBox1, frm.ListBox1->model()->index(1, 0));
    // Row 1 is the group in use. The delete asks and then refuses, so the row count and the stale
    // flag stay as they were.
    ClickSeen(frm.Button3);
    EXPECT_EQ(frm.ListBox1->count(), 3);
    EXPECT_FALSE(Dirty(InfoListIndex::AuthGroup));
    ClickItem(frm.ListBox1, frm.ListBox1->model()->index(2, 0));
    ClickSeen(frm.Button3);
    // Each press asks first; only the group in use gets the refusal after it.
    EXPECT_EQ(msgs.Texts(), QStringList({QStringLiteral("确认删除此权限组吗？"),
                                         QStringLiteral("此权限组已经被分配，不能被删除,若要删除,请先解除分配!"),
                                         QStringLiteral("确认删除此权限组吗？")}));
    EXPECT_EQ(frm.ListBox1->count(), 2);
    EXPECT_EQ(frm.ListBox1->currentRow(), 0) << "the first group is selected afterwards";
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM AuthGroup WHERE AuthGroupName = '空闲组'")), 0);
    EXPECT_TRUE(Dirty(InfoListIndex::AuthGroup));
    // The staff-login combo no longer offers it.
    QStringList offered;
    // Reads the shared group list that the staff-login combo uses. Only the group in use is left,
    // and the administrators' group is not in it either.
    for (const AuthGroupInfo& g : GetCommonInfo()->GetInfoList<AuthGroupInfo>())
        offered << g.AuthGroupName;
    EXPECT_EQ(offered, QStringList{QStringLiteral("在用组")});
}

// ---- Failed writes -------------------------------------------------------------------------

TEST_F(AdminWindowsTest, EveryFailedSaveIsReportedAndNoSuccessFollows)
{
    // Each case makes writes to one table fail and runs one user action on already shown windows.
    // It then expects an error message carrying the failure text, no success message and no
    // accepted dialog.
    const int employee = AddEmployee(QStringLiteral("小赵"));
    int group = 0;
    {
        SysDao dao;
        group = dao.AddAuthGroup(QStringLiteral("客服组"), QStringLiteral("0"));
        dao.AddAuthGroup(QStringLiteral("空组"), QString());
        EmployeeAuthInfo login;
        login.EmployeeId = employee;
        login.AuthGroupId = group;
        login.UserName = QStringLiteral("小赵");
        login.LoginName = QStringLiteral("zhao");
        dao.AddEmployeeUser(login);
        AdminInfo second;
        second.UserName = QStringLiteral("副管理");
        second.LoginName = QStringLiteral("vice");
        dao.AddAdmin(second);
    }
    struct Case {
        const char* what;
        const char* table;
        std::function<void()> act;
        const char* success;
    };
    // All windows are created and shown once, so each has read its data before the writes start
    // failing.
    TAdminInfoEditFrm adminFrm;
    AdminInfo fresh;
    TEmployeeAuthQryFrm qry;
    TEmployeeAuthEditFrm staffFrm;
    TAuthEditFrm authFrm;
    TMailSettingFrm mailFrm;
    TAdminEditFrm adminList;
    for (QWidget* w : std::initializer_list<QWidget*>{&adminFrm, &qry, &staffFrm, &authFrm, &mailFrm, &adminList})
        ShowNow(w);
    const Case cases[] = {
        {"add administrator", "AdminUser",
         [&] {
             // A fresh record each time, so the dialog adds a new administrator.
             fresh = AdminInfo{};
             adminFrm.PrepareAdminInfo(&fresh);
             adminFrm.Edit1->setText(QStringLiteral("新人"));
             adminFrm.Edit2->setText(QStringLiteral("newbie"));
             ClickSeen(adminFrm.Button1);
         },
         "新增管理员成功!"},
        {"update administrator", "LoginUser",
         [&] {
             // The last administrator in the list, "副管理", is edited with a new password.
             AdminInfo r = adminList.Admins().last();
             adminFrm.PrepareAdminInfo(&r);
             adminFrm.Edit3->setText(QStringLiteral("p"));
             ClickSeen(adminFrm.Button1);
         },
         "修改管理员信息成功!"},
        {"delete administrator", "AdminUser",
         [&] {
             adminList.ListBox1->setCurrentRow(adminList.ListBox1->count() - 1);
             ClickSeen(adminList.Button3);
         },
         "删除成功!"},
        {"save staff login", "LoginUser",
         [&] {
             // Reloads the grid so row 0 reflects the database before the dialog reads it.
             qry.FormShow();
             staffFrm.PrepareEmployeeAuth(qry.Model(), 0);
             // A different login name, so the save has something to write.
             staffFrm.Edit2->setText(QStringLiteral("zhao2"));
             ClickSeen(staffFrm.Button1);
         },
         "保存成功!"},
        {"delete staff login", "SysUser",
         [&] {
             qry.FormShow();
             ClickSeen(qry.Image2);
         },
         nullptr},
        {"save rights group", "AuthGroup",
         [&] {
             ClickItem(authFrm.ListBox1, authFrm.ListBox1->model()->index(1, 0));
             ClickSeen(authFrm.Button2);
             // Ticking a right makes group 1 unsaved, so Image3 tries to write it.
             ClickSeen(authFrm.CheckBoxAt(3));
             ClickSeen(authFrm.Image3);
         },
         "操作信息已保存!"},
        {"delete rights group", "AuthGroup",
         [&] {
             // Row 2 is "空组", which has no login, so the delete goes as far as the write.
             ClickItem(authFrm.ListBox1, authFrm.ListBox1->model()->index(2, 0));
             ClickSeen(authFrm.Button3);
         },
         nullptr},
        {"save mail settings", "SysSetting",
         [&] {
             mailFrm.Edit9->setText(QStringLiteral("shop@example.com"));
             ClickSeen(mailFrm.Button2);
         },
         "保存成功!"},
    };
    for (const Case& c : cases) {
        FailWrites(QString::fromLatin1(c.table));
        msgs.Clear();
        // Results are reset so a dialog accepted in an earlier case cannot pass here.
        adminFrm.setResult(QDialog::Rejected);
        staffFrm.setResult(QDialog::Rejected);
        c.act();
        bool reported = false;
        // Looks for an error entry carrying the failure text, wherever it falls among the
        // messages.
        for (const auto& e : msgs.Entries())
            if (e.kind == QLatin1String("error") && e.text.contains(QStringLiteral("disk full")))
                reported = true;
        EXPECT_TRUE(reported) << c.what << ": " << msgs.Texts().join(QLatin1Char('|')).toStdString();
        if (c.success)
            EXPECT_FALSE(msgs.Texts().contains(QString::fromUtf8(c.success))) << c.what;
        EXPECT_NE(adminFrm.result(), int(QDialog::Accepted)) << c.what;
        EXPECT_NE(staffFrm.result(), int(QDialog::Accepted)) << c.what;
        for (const char* op : {"INSERT", "UPDATE", "DELETE"})
            Exec(QStringLiteral("DROP TRIGGER fail_%1_%2").arg(QString::fromLatin1(c.table), QString::fromLatin1(op)));
    }
    // A group whose write failed stays unsaved and is written by the next save.
    msgs.Clear();
    // The group whose save failed is still unsaved, so this save writes exactly one group.
    EXPECT_EQ(PressSaveGroups(authFrm), 1);
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("操作信息已保存!")});
    // The staff member's login is still there after the failed delete.
    EXPECT_EQ(CheckLogIn(QStringLiteral("zhao"), QString()), 0);
}

// ---- Mail settings -------------------------------------------------------------------------

TEST_F(AdminWindowsTest, MailSettingChecksComeInTheirOrder)
{
    // The checks go address first, then host, then port. The first case has all three wrong and
    // gets only the address message. An empty address and host are accepted. The password is
    // stored encrypted and read back in clear by a new window.
    TMailSettingFrm frm;
    ShowNow(&frm);
    // A new window shows port 25 by default.
    EXPECT_EQ(frm.Edit8->text(), QStringLiteral("25"));
    EXPECT_EQ(frm.Edit6->echoMode(), QLineEdit::Password);
    const struct {
        const char* what;
        const char* addr;
        const char* host;
        const char* port;
        const char* message;
    } cases[] = {
        {"address without at sign, bad host, no port", "shop.example.com", ".smtp", "", "发送邮箱格式有误!"},
        {"address without a dot", "shop@example", "", "", "发送邮箱格式有误!"},
        {"host with leading dot, no port", "shop@example.com", ".smtp.example.com", "", "发送服务器格式有误!"},
        {"host with trailing dot", "", "smtp.example.com.", "25", "发送服务器格式有误!"},
        {"empty port", "", "", " ", "发送端口不能为空,默认为25!"},
        {"pasted non-number port", "", "", "2a5", "发送端口格式有误,请输入1到65535之间的整数!"},
        {"port out of range", "", "", "70000", "发送端口格式有误,请输入1到65535之间的整数!"},
        {"empty address and host are saved", "", "", "25", "保存成功!"},
    };
    for (const auto& c : cases) {
        frm.Edit9->setText(QString::fromUtf8(c.addr));
        frm.Edit7->setText(QString::fromUtf8(c.host));
        frm.Edit8->setText(QString::fromUtf8(c.port));
        msgs.Clear();
        ClickSeen(frm.Button2);
        EXPECT_EQ(msgs.Texts(), QStringList{QString::fromUtf8(c.message)}) << c.what;
    }
    // The empty port was set back to 25, so a second press saves it.
    frm.Edit8->clear();
    // Clearing the port and saving puts 25 back into the field.
    ClickSeen(frm.Button2);
    EXPECT_EQ(frm.Edit8->text(), QStringLiteral("25"));
    msgs.Clear();
    frm.Edit9->setText(QStringLiteral("shop@example.com"));
    frm.Edit5->setText(QStringLiteral("shop"));
    frm.Edit6->setText(QStringLiteral("邮件密码1"));
    frm.Edit7->setText(QStringLiteral("smtp.example.com"));
    ClickSeen(frm.Button2);
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("保存成功!")});
    const QString stored = Value(QStringLiteral("SELECT SettingValue FROM SysSetting WHERE SettingType = 'MailPass'")).toString();
    // The stored value is not the plain password, yet DecryptText gives it back.
    EXPECT_FALSE(stored.contains(QStringLiteral("邮件密码1")));
    EXPECT_EQ(DecryptText(stored), QStringLiteral("邮件密码1"));
    SysDao dao;
    const SendMailInfo info = dao.GetMailSetting();
    EXPECT_EQ(info.MailAddr, QStringLiteral("shop@example.com"));
    EXPECT_EQ(info.SendServerPort, 25);
    // A new window (next login) reads what was saved; a stored port 0 shows "0".
    Exec(QStringLiteral("UPDATE SysSetting SET SettingValue = '0' WHERE SettingType = 'SendServerPort'"));
    TMailSettingFrm next;
    ShowNow(&next);
    EXPECT_EQ(next.Edit6->text(), QStringLiteral("邮件密码1"));
    EXPECT_EQ(next.Edit8->text(), QStringLiteral("0"));
    EXPECT_EQ(next.Edit9->text(), QStringLiteral("shop@example.com"));
}

// ---- Help, About, developer window -----------------------------------------------------

TEST_F(AdminWindowsTest, EveryHelpTopicHasItsOwnText)
{
    // Each of the 84 topics has its own resource file. The file's first line must be "# " followed
    // by the topic's caption. Each text is 60 to 1400 characters long and no two topics share a
    // text.
    const QStringList captions = THelpFrm::TopicCaptions();
    ASSERT_EQ(captions.size(), 84);
    QStringList seen;
    for (int i = 0; i < captions.size(); ++i) {
        // The file name is the index padded to two digits: topic 7 reads ":/help/07.txt".
        QFile f(QStringLiteral(":/help/%1.txt").arg(i, 2, 10, QLatin1Char('0')));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << i;
        const QString raw = QString::fromUtf8(f.readAll());
        EXPECT_EQ(raw.section(QLatin1Char('\n'), 0, 0).trimmed(), QStringLiteral("# ") + captions.at(i))
            << "file " << i << " is bound to another topic";
        const QString text = THelpFrm::TopicText(i);
        EXPECT_GE(text.size(), 60) << captions.at(i).toStdString();
        EXPECT_LE(text.size(), 1400) << captions.at(i).toStdString();
        EXPECT_FALSE(seen.contains(text)) << captions.at(i).toStdString();
        seen << text;
    }

    THelpFrm frm;
    ShowNow(&frm);
    // The window opens on the first topic.
    EXPECT_EQ(frm.Panel3->text(), QStringLiteral("软件特点"));
    EXPECT_EQ(frm.Label1->text(), THelpFrm::TopicText(0));
    QTreeWidgetItem* sales = frm.TreeView1->topLevelItem(3);
    ASSERT_EQ(sales->text(0), QStringLiteral("销售管理"));
    QTreeWidgetItem* states = sales->child(2);
    // The same node as states, addressed as row 2 under top-level row 3, so it can be clicked
    // through the view.
    const QModelIndex statesIndex = frm.TreeView1->model()->index(2, 0, frm.TreeView1->model()->index(3, 0));
    ASSERT_EQ(statesIndex.data().toString(), states->text(0));
    // Expands the parent so the child row is visible where the click lands.
    frm.TreeView1->expand(statesIndex.parent());
    ClickItem(frm.TreeView1, statesIndex);
    EXPECT_EQ(frm.Panel3->text(), QStringLiteral("销售订单状态说明"));
    const QString own = frm.Label1->text();
    // The child node shows its own text, not its parent's.
    EXPECT_NE(own, THelpFrm::TopicText(frm.TopicIndex(sales)));
    EXPECT_TRUE(own.contains(QStringLiteral("交易成功")));
    ClickItem(frm.TreeView1, statesIndex);
    EXPECT_EQ(frm.Label1->text(), own) << "the same node again shows the same text";
    // Nothing selected changes nothing.
    frm.TreeView1->setCurrentItem(nullptr);
    frm.TreeView1Click();
    EXPECT_EQ(frm.Label1->text(), own);
    // A long text scrolls.
    frm.ShowTopic(int(captions.indexOf(QStringLiteral("商品树和规格管理"))));
    EXPECT_EQ(frm.Panel3->text(), QStringLiteral("商品树和规格管理"));
    frm.Label1->setText(frm.Label1->text().repeated(3));
    QCoreApplication::processEvents();
    // The shown window lays the longer text out as its events come.
    QTest::qWaitFor([&] { return frm.ScrollBox1->verticalScrollBar()->maximum() > 0; });
    // Tripled text overflows the scroll area, so the vertical bar gets a range.
    EXPECT_GT(frm.ScrollBox1->verticalScrollBar()->maximum(), 0);
    frm.hide();
}

// The title, the bold maker's name and version "V30" are checked. The version must end the main
// window's plain title. Each info strip starts with a space and has text after it, and the three
// value labels are filled.
TEST_F(AdminWindowsTest, AboutShowsNameVersionAndSupport)
{
    TAboutFrm frm;
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("关于..."));
    // The maker's name under the picture, olive and bold; the version number is the one
    // the main window's title carries.
    EXPECT_EQ(frm.Label5->text(), QStringLiteral("Oriel软件"));
    EXPECT_TRUE(frm.Label5->font().bold());
    EXPECT_EQ(frm.Panel5->text().trimmed(), QStringLiteral("V30"));
    EXPECT_TRUE(CommonInfo::PlainTitle().endsWith(frm.Panel5->text().trimmed()));
    for (QLabel* strip : {frm.Panel5, frm.Panel2, frm.Panel6, frm.Panel4}) {
        EXPECT_TRUE(strip->text().startsWith(QLatin1Char(' ')));
        EXPECT_GT(strip->text().trimmed().size(), 0);
    }
    for (QLabel* value : {frm.Label8, frm.Label7, frm.Label6})
        EXPECT_FALSE(value->text().isEmpty());
}

// Nothing on the About window takes the keyboard; Enter (either key) closes it, as Esc
// does, wherever the keys go.
TEST_F(AdminWindowsTest, AboutClosesOnEnterAsOnEsc)
{
    TAboutFrm frm;
    // The Return key, the keypad Enter key and Escape each close the window in turn.
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_Return, Qt::NoModifier},
                                         std::pair{Qt::Key_Enter, Qt::KeypadModifier},
                                         std::pair{Qt::Key_Escape, Qt::NoModifier}}) {
        // Shown again each round because the previous key closed it.
        ShowNow(&frm);
        // Sends to the focused widget, or to the active window when nothing on it takes focus.
        QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        ASSERT_EQ(to ? to->window() : nullptr, &frm) << key;
        QTest::keyClick(to, key, modifiers);
        // Allows up to 1000 ms for the window to close.
        EXPECT_TRUE(QTest::qWaitFor([&frm] { return !frm.isVisible(); }, 1000)) << key;
        // Hides it in case the key failed, so the next round starts hidden.
        frm.hide();
    }
}

TEST_F(AdminWindowsTest, DeveloperWindowDigestsAndEmptiesMovementTables)
{
    TResFrm frm;
    ShowNow(&frm);
    QTabBar* tabs = frm.PageControl1->tabBar();
    // Tab 2 holds the digest controls.
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(2).center()); // MD5
    // The input is 62 characters long (26 upper-case, 26 lower-case and 10 digits), matching the
    // single message expected.
    frm.Edit27->setText(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"));
    ClickSeen(frm.Button17);
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("62")});
    EXPECT_EQ(frm.Edit28->text(), QStringLiteral("d1-74-ab-98-d2-77-d9-f5-a5-61-1c-2c-9f-41-9d-9f"));
    ClickSeen(frm.Button18);
    // The same digest as comma-separated signed byte values; for example, the first byte d1 (209)
    // is shown as -47.
    EXPECT_EQ(frm.Edit28->text(), QStringLiteral("-47,116,-85,-104,-46,119,-39,-11,-91,97,28,44,-97,65,-99,-97"));

    Exec(QStringLiteral("INSERT INTO PdtCost (Cost, CostYear, CostMonth) VALUES (100, 2024, 1)"));
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(0).center()); // 数据
    // On the first tab, Button1 empties the movement tables such as PdtCost but leaves the Codes
    // rows.
    ClickSeen(frm.Button1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PdtCost")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Codes")) > 0, true) << "settings and codes stay";
}

} // namespace

namespace {

// When the grid's query fails, one error message is shown. It starts with the window's own prefix,
// leaves out the SQL text, and the grid keeps the rows it already had.
TEST_F(AdminWindowsTest, StaffListReportsAFailedQueryAndKeepsItsRows)
{
    AddEmployee(QStringLiteral("小王"));
    TEmployeeAuthQryFrm qry;
    // Loads the grid without showing the window.
    qry.FormShow();
    ASSERT_EQ(qry.Model()->rowCount(), 1);
    // Renaming the table makes the next read of the list fail.
    Exec(QStringLiteral("ALTER TABLE EmployeeInfo RENAME TO EmployeeInfoGone"));
    msgs.Clear();
    qry.RefreshList();
    ASSERT_EQ(msgs.Entries().size(), 1) << "no silent return";
    EXPECT_EQ(msgs.Entries().first().kind, QStringLiteral("error"));
    EXPECT_TRUE(msgs.Last().startsWith(QStringLiteral("读取客服权限列表失败: "))) << msgs.Last().toStdString();
    EXPECT_FALSE(msgs.Last().contains(QStringLiteral("SELECT")));
    EXPECT_EQ(qry.Model()->rowCount(), 1);
}

TEST_F(AdminWindowsTest, KeepPasswordHintOnlyWhereAStoredPasswordIsChanged)
{
    TAdminInfoEditFrm admin;
    // With no record, the dialog is for a new administrator and gives no keep-password hint.
    admin.PrepareAdminInfo(nullptr);
    EXPECT_TRUE(admin.Edit3->placeholderText().isEmpty()) << "a new administrator has no password to keep";
    AdminInfo boss;
    boss.UserName = QStringLiteral("老板");
    boss.LoginName = QStringLiteral("boss");
    {
        SysDao dao;
        dao.AddAdmin(boss);
    }
    // An existing administrator gets the hint in both password fields.
    admin.PrepareAdminInfo(&boss);
    EXPECT_EQ(admin.Edit3->placeholderText(), QStringLiteral("不修改请留空"));
    EXPECT_EQ(admin.Edit4->placeholderText(), QStringLiteral("不修改请留空"));

    AddEmployee(QStringLiteral("小李"));
    const int groupId = SysDao().AddAuthGroup(QStringLiteral("客服组"), QStringLiteral("0"));
    TEmployeeAuthQryFrm qry;
    qry.FormShow();
    TEmployeeAuthEditFrm staff;
    staff.PrepareEmployeeAuth(qry.Model(), 0);
    EXPECT_TRUE(staff.Edit3->placeholderText().isEmpty()) << "a new login";
    ShowNow(&staff);
    staff.Edit2->setText(QStringLiteral("xiaoli"));
    ASSERT_TRUE(SelectComboId(staff.ComboBox1, groupId));
    // Saves a login with an empty password, so the next opening is for an existing login.
    ClickSeen(staff.Button1);
    qry.RefreshList();
    staff.PrepareEmployeeAuth(qry.Model(), 0);
    // After the refresh the row has a login, so the hint appears.
    EXPECT_EQ(staff.Edit3->placeholderText(), QStringLiteral("不修改请留空"));
}

TEST_F(AdminWindowsTest, AUniqueKeyViolationShowsTheWindowsOwnText)
{
    // Another workstation takes the login name between the check and the write.
    AddEmployee(QStringLiteral("小李"));
    const int groupId = SysDao().AddAuthGroup(QStringLiteral("客服组"), QStringLiteral("0"));
    TEmployeeAuthQryFrm qry;
    qry.FormShow();
    TEmployeeAuthEditFrm staff;
    staff.PrepareEmployeeAuth(qry.Model(), 0);
    ShowNow(&staff);
    staff.Edit2->setText(QStringLiteral("taken"));
    ASSERT_TRUE(SelectComboId(staff.ComboBox1, groupId));
    // The trigger refuses only the insert of login 'taken', with a unique-constraint error. The
    // window must answer with its own in-use text and keep the dialog open.
    Exec(QStringLiteral("CREATE TRIGGER take_login BEFORE INSERT ON LoginUser WHEN NEW.LoginName = 'taken' "
                        "BEGIN SELECT RAISE(ABORT, 'UNIQUE constraint failed: LoginUser.LoginName'); END"));
    msgs.Clear();
    ClickSeen(staff.Button1);
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("此登录名称已经被使用,请重新选择一个登录名!")});
    EXPECT_NE(staff.result(), int(QDialog::Accepted));
}

} // namespace
