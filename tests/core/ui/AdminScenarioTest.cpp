// An administrator, as a new user would work: a rights group without the sales rights,
// a login in it for a member of staff, that login refused the sales functions, and the
// login deleted again. Everything through the main window's menu and module container.
#include "core/CommonInfo.h"
#include "core/DBMgr.h"
#include "core/ModuleSlots.h"
#include "core/ui/AuthEditFrm.h"
#include "core/ui/AuthNewFrm.h"
#include "core/ui/kit/ComboFill.h"
#include "core/ui/EmployeeAuthEditFrm.h"
#include "core/ui/EmployeeAuthQryFrm.h"
#include "core/ui/kit/FileDialogs.h"
#include "core/ui/FindDatabaseFrm.h"
#include "core/ui/kit/FormRegistry.h"
#include "core/ui/FrmContainer.h"
#include "core/ui/GlobalObjFrm.h"
#include "core/ui/LoginFrm.h"
#include "core/ui/MainFrm.h"
#include "core/ui/SlotOpeners.h"
#include "support/MessageRecorder.h"
#include "support/ProgramTest.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>

namespace {

class AdminScenarioTest : public StartedProgramTest {
protected:
    // Opens slot (module, slot) through the main menu; returns the class names of the
    // windows shown (the script answers them in order).
    QStringList OpenFromMenu(int module, int slot, ModalScript& dialogs)
    {
        const int before = int(dialogs.Shown().size());
        Main()->MenuItemClick(module, slot);
        QStringList names;
        for (int i = before; i < dialogs.Shown().size(); ++i)
            names << QString::fromLatin1(dialogs.Shown().at(i)->metaObject()->className());
        return names;
    }
};

TEST_F(AdminScenarioTest, AdministratorGivesAStaffMemberALimitedLoginAndTakesItBack)
{
    {
        QSqlQuery q(GetDBMgr()->GetConnection());
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO EmployeeInfo (EmployeeName, Salary) VALUES ('小李', 3000)")));
    }
    ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin")));
    ASSERT_NE(Main(), nullptr);
    ModalScript dialogs;

    // 1. Rights groups ("系统设置" > "权限组设置"): a group with stock and query rights but
    //    none of the sales ones (2 sales, 36 till).
    const QList<int> granted = {0, 12, 14, 19};
    dialogs.Then([&](QDialog* d) {
        auto* frm = qobject_cast<TAuthEditFrm*>(d);
        EXPECT_NE(frm, nullptr);
        if (!frm)
            return 0;
        frm->Button1Click(); // the name dialog is the next script step
        frm->Button2Click();
        for (int k : granted)
            frm->CheckBoxAt(k)->click();
        frm->Image4Click(); // save and close
        return frm->result();
    });
    dialogs.Then([](QDialog* d) {
        auto* f = qobject_cast<TAuthNewFrm*>(d);
        EXPECT_NE(f, nullptr);
        if (!f)
            return 0;
        f->Edit1->setText(QStringLiteral("库存客服"));
        f->Button1Click();
        return f->result();
    });
    EXPECT_EQ(OpenFromMenu(9, 2, dialogs), QStringList({QStringLiteral("TAuthEditFrm"), QStringLiteral("TAuthNewFrm")}));
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("操作信息已保存!")});

    // 2. Staff logins ("客服权限设置"): 小李 gets the login "xiaoli" in the new group.
    msgs.Clear();
    dialogs.Then([](QDialog* d) {
        auto* frm = qobject_cast<TEmployeeAuthQryFrm*>(d);
        EXPECT_NE(frm, nullptr);
        if (!frm)
            return 0;
        frm->FormShow();
        EXPECT_EQ(frm->Model()->rowCount(), 1);
        frm->Image1Click(); // the login dialog is the next script step
        frm->Image4Click();
        return frm->result();
    });
    dialogs.Then([](QDialog* d) {
        auto* f = qobject_cast<TEmployeeAuthEditFrm*>(d);
        EXPECT_NE(f, nullptr);
        if (!f)
            return 0;
        EXPECT_EQ(f->Edit1->text(), QStringLiteral("小李"));
        const int index = f->ComboBox1->findText(QStringLiteral("库存客服"));
        EXPECT_GT(index, 0) << "the new group is offered";
        f->ComboBox1->setCurrentIndex(index);
        f->Edit2->setText(QStringLiteral("xiaoli"));
        f->Edit3->setText(QStringLiteral("li-2024"));
        f->Edit4->setText(QStringLiteral("li-2024"));
        f->Button1Click();
        return f->result();
    });
    EXPECT_EQ(OpenFromMenu(9, 1, dialogs),
              QStringList({QStringLiteral("TEmployeeAuthQryFrm"), QStringLiteral("TEmployeeAuthEditFrm")}));
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("保存成功!")});

    // 3. 小李 logs in: the main window opens for the new user ...
    ASSERT_TRUE(LogIn(QStringLiteral("xiaoli"), QStringLiteral("li-2024")));
    const LoginInfo* info = GetCommonInfo()->LoginInfo;
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->UserName, QStringLiteral("小李"));
    EXPECT_EQ(info->AuthGroupName, QStringLiteral("库存客服"));
    for (int k = 0; k < LoginInfo::RightCount; ++k)
        EXPECT_EQ(info->HasRight(k), granted.contains(k)) << k;
    Main()->FormShow();
    EXPECT_EQ(Main()->PanelText(1), QStringLiteral("当前用户: 小李"));

    // ... refuses every sales function, from the menu and from the module's icons ...
    msgs.Clear();
    const int shownBefore = int(dialogs.Shown().size());
    for (int slot = 0; slot < 4; ++slot)
        Main()->MenuItemClick(1, slot);
    TFrmContainer* container = Main()->Container();
    container->ShowModule(1);
    for (int slot = 0; slot < 4; ++slot) {
        container->HoverSlot(slot);
        container->PressSlot();
        container->ReleaseSlot();
    }
    EXPECT_EQ(msgs.Texts(), QStringList(8, QStringLiteral("您所在的用户组没有权限访问该模块!")));
    // ... and the administration functions, ...
    msgs.Clear();
    for (int slot = 0; slot < 8; ++slot)
        Main()->MenuItemClick(9, slot);
    EXPECT_EQ(msgs.Texts(), QStringList(8, QStringLiteral("您所在的用户组没有权限访问该模块!")));
    EXPECT_EQ(int(dialogs.Shown().size()), shownBefore) << "no refused window opened";
    // ... while help and About, open to everybody, do open.
    msgs.Clear();
    EXPECT_EQ(OpenFromMenu(10, 0, dialogs), QStringList{QStringLiteral("THelpFrm")});
    EXPECT_EQ(OpenFromMenu(10, 1, dialogs), QStringList{QStringLiteral("TAboutFrm")});
    EXPECT_TRUE(msgs.Texts().isEmpty());

    // 4. The administrator deletes the login; 小李 can no longer log in.
    ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin")));
    msgs.Clear();
    dialogs.Then([](QDialog* d) {
        auto* frm = qobject_cast<TEmployeeAuthQryFrm*>(d);
        if (!frm)
            return 0;
        frm->FormShow();
        frm->Image2Click();
        EXPECT_TRUE(frm->Model()->data(frm->Model()->index(0, 2)).toString().isEmpty());
        frm->Image4Click();
        return frm->result();
    });
    msgs.Script({MessageService::Yes});
    EXPECT_EQ(OpenFromMenu(9, 1, dialogs), QStringList{QStringLiteral("TEmployeeAuthQryFrm")});
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("确认删除此客服使用系统权限吗？")});
    EXPECT_FALSE(LogIn(QStringLiteral("xiaoli"), QStringLiteral("li-2024")));
    EXPECT_EQ(GetCommonInfo()->LoginInfo->UserName, QStringLiteral("管理员")) << "still the administrator";
    QStringList users;
    for (const SysUserInfo& u : GetCommonInfo()->GetInfoList<SysUserInfo>())
        users << u.UserName;
    EXPECT_FALSE(users.contains(QStringLiteral("小李"))) << "the cached user list was marked stale";
}

TEST_F(AdminScenarioTest, AdministrationSlotsOpenTheirWindowsAndTheTestWindowStaysUnreachable)
{
    ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin")));
    ModalScript dialogs;
    const struct {
        int module, slot;
        const char* window;
    } cases[] = {
        {9, 0, "TAdminEditFrm"}, {9, 1, "TEmployeeAuthQryFrm"}, {9, 2, "TAuthEditFrm"},
        {9, 3, "TMailSettingFrm"}, {10, 0, "THelpFrm"},         {10, 1, "TAboutFrm"},
    };
    for (const auto& s : cases) {
        EXPECT_EQ(OpenFromMenu(s.module, s.slot, dialogs), QStringList{QString::fromLatin1(s.window)}) << s.window;
        // The module container's icon road opens the same window.
        Main()->Container()->ShowModule(s.module);
        Main()->Container()->HoverSlot(s.slot);
        Main()->Container()->PressSlot();
        Main()->Container()->ReleaseSlot();
        ASSERT_FALSE(dialogs.Shown().isEmpty());
        EXPECT_EQ(QString::fromLatin1(dialogs.Shown().last()->metaObject()->className()), QString::fromLatin1(s.window));
    }
    EXPECT_TRUE(msgs.Texts().isEmpty());

    // The developer window exists but neither road reaches it.
    ASSERT_NE(FormRegistry::Find(QStringLiteral("TResFrm")), nullptr);
    const int shown = int(dialogs.Shown().size());
    Main()->MenuItemClick(10, 2);
    Main()->Container()->ShowModule(10);
    Main()->Container()->HoverSlot(2);
    EXPECT_NE(Main()->Container()->HoveredSlot(), 2) << "the help module shows two icons only";
    EXPECT_FALSE(Main()->Container()->Icon(2)->isVisibleTo(Main()->Container()));
    Main()->Container()->ShowFrm(10, 2);
    EXPECT_EQ(int(dialogs.Shown().size()), shown);
    QAction* test = Main()->findChild<QAction*>(QStringLiteral("N68"));
    ASSERT_NE(test, nullptr);
    EXPECT_FALSE(test->isVisible());
}

} // namespace
