// The staff functions as a new user would use them: the administrator records a member
// of staff and gives the member a login with the attendance and performance rights; the
// member clocks in and out and sees only the own attendance and figures; the
// administrator corrects the member's day and sees the corrected state. Everything
// through the main window's menu.
#include "core/CommonInfo.h"
#include "core/ui/AuthEditFrm.h"
#include "core/ui/AuthNewFrm.h"
#include "core/ui/EmployeeAuthEditFrm.h"
#include "core/ui/EmployeeAuthQryFrm.h"
#include "core/ui/MainFrm.h"
#include "core/ui/kit/ComboFill.h"
#include "partners/EmployeeDao.h"
#include "partners/ui/EmployeeEditFrm.h"
#include "partners/ui/EmployeeInfoEditFrm.h"
#include "partners/ui/EmployeeSellQryFrm.h"
#include "partners/ui/WorkStateEditFrm.h"
#include "partners/ui/WorkTimeLoginFrm.h"
#include "partners/ui/WorkTimeQryFrm.h"
#include "support/MessageRecorder.h"
#include "support/ProgramTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QSqlQueryModel>

namespace {

class StaffScenarioTest : public StartedProgramTest {
protected:
    // Returns the class names of the dialogs shown during one menu click, in the order they
    // appeared. It notes how many dialogs were already recorded before the click and reads only
    // the ones added after it, so one ModalScript can be reused across many clicks. An empty list
    // means the click opened no dialog.
    QStringList OpenFromMenu(int module, int slot, ModalScript& dialogs)
    {
        const int before = int(dialogs.Shown().size());
        Main()->MenuItemClick(module, slot);
        QStringList names;
        for (int i = before; i < dialogs.Shown().size(); ++i)
            names << QString::fromLatin1(dialogs.Shown().at(i)->metaObject()->className());
        return names;
    }
    // Casts a shown dialog to the expected form type. On a mismatch it records a non-fatal failure
    // naming the expected class and returns null, which each script step checks so that it returns
    // 0 instead of dereferencing.
    template <class T> static T* As(QDialog* d)
    {
        auto* w = qobject_cast<T*>(d);
        EXPECT_NE(w, nullptr) << T::staticMetaObject.className();
        return w;
    }
    // Looks up the display name that common info holds for a state code id, so that expectations
    // compare against the same text the query shows.
    static QString StateText(int id) { return GetCommonInfo()->FindCode(id)->FullName; }
};

// The numbered steps share one database and run in order: each later step relies on the records
// that the earlier ones saved.
TEST_F(StaffScenarioTest, MemberClocksInAndSeesOnlyOwnFiguresAdministratorCorrectsTheDay)
{
    ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin")));
    ModalScript dialogs;

    // 1. "客服信息维护": the administrator records 小李.
    dialogs.Then([](QDialog* d) {
        auto* frm = As<TEmployeeEditFrm>(d);
        if (!frm)
            return 0;
        frm->FormShow();
        frm->Image3Click(); // the record dialog is the next step
        // Image3Click runs the next scripted step before it returns, so the info dialog has
        // already saved by this check and the list shows the one new employee.
        EXPECT_EQ(frm->Model()->rowCount(), 1);
        return 1;
    });
    dialogs.Then([](QDialog* d) {
        auto* f = As<TEmployeeInfoEditFrm>(d);
        if (!f)
            return 0;
        f->Edits[0]->setText(QStringLiteral("小李"));
        f->Edits[6]->setText(QStringLiteral("3000"));
        f->Button1Click();
        return f->result();
    });
    EXPECT_EQ(OpenFromMenu(7, 0, dialogs),
              QStringList({QStringLiteral("TEmployeeEditFrm"), QStringLiteral("TEmployeeInfoEditFrm")}));
    EXPECT_TRUE(msgs.Texts().isEmpty()) << msgs.Last().toStdString();

    // 2. "权限组设置": a group with the attendance (27) and performance (28) rights.
    dialogs.Then([](QDialog* d) {
        auto* frm = As<TAuthEditFrm>(d);
        if (!frm)
            return 0;
        frm->Button1Click();
        frm->Button2Click();
        for (int k : {27, 28})
            frm->CheckBoxAt(k)->click();
        frm->Image4Click();
        return frm->result();
    });
    dialogs.Then([](QDialog* d) {
        auto* f = As<TAuthNewFrm>(d);
        if (!f)
            return 0;
        f->Edit1->setText(QStringLiteral("考勤客服"));
        f->Button1Click();
        return f->result();
    });
    // The dialog names are not checked here; the group only has to exist for step 3's combo lookup
    // by name.
    OpenFromMenu(9, 2, dialogs);

    // 3. "客服权限设置": 小李 gets the login "xiaoli" in that group.
    dialogs.Then([](QDialog* d) {
        auto* frm = As<TEmployeeAuthQryFrm>(d);
        if (!frm)
            return 0;
        frm->FormShow();
        frm->Image1Click();
        frm->Image4Click();
        return frm->result();
    });
    dialogs.Then([](QDialog* d) {
        auto* f = As<TEmployeeAuthEditFrm>(d);
        if (!f)
            return 0;
        // findText finds the group created in step 2 by its name; if the name were absent, the
        // index would be -1 and no group would be selected.
        f->ComboBox1->setCurrentIndex(f->ComboBox1->findText(QStringLiteral("考勤客服")));
        f->Edit2->setText(QStringLiteral("xiaoli"));
        f->Edit3->setText(QStringLiteral("li-2024"));
        f->Edit4->setText(QStringLiteral("li-2024"));
        f->Button1Click();
        return f->result();
    });
    OpenFromMenu(9, 1, dialogs);
    // The messages from the setup steps are dropped so that the Last() checks below see only the
    // clock messages.
    msgs.Clear();

    // 4. 小李 clocks in and out.
    ASSERT_TRUE(LogIn(QStringLiteral("xiaoli"), QStringLiteral("li-2024")));
    // This is the member's user id after login; the member's own queries must be pinned to it, and
    // the administrator selects it later.
    const int member = GetCommonInfo()->GetLoginInfo()->UserId;
    const QDate today = QDate::currentDate();
    // Each tuple holds a fixed clock time, the button to press (1 clocks in, 2 clocks out) and the
    // expected message, whose %1 is filled with today's date in ISO form (yyyy-MM-dd).
    for (const auto& [time, button, text] :
         {std::tuple{QTime(8, 40, 5), 1, QStringLiteral("登入成功! 登入日期：%1 登入时间:08:40:05")},
          std::tuple{QTime(18, 3, 0), 2, QStringLiteral("登出成功! 登出日期：%1 登出时间:18:03:00")}}) {
        // Structured bindings are copied with init-captures. today is captured by reference, which
        // is valid because the step runs inside OpenFromMenu before this loop iteration ends.
        dialogs.Then([&, time = time, button = button](QDialog* d) {
            auto* f = As<TWorkTimeLoginFrm>(d);
            if (!f)
                return 0;
            // The injected clock makes the stored time and the message deterministic: it returns
            // today's date combined with the tuple's time.
            f->SetClock([&] { return QDateTime(today, time); });
            f->FormShow();
            EXPECT_EQ(f->Edit3->text(), QStringLiteral("小李"));
            button == 1 ? f->Button1Click() : f->Button2Click();
            return 1;
        });
        EXPECT_EQ(OpenFromMenu(7, 1, dialogs), QStringList{QStringLiteral("TWorkTimeLoginFrm")});
        EXPECT_EQ(msgs.Last(), text.arg(today.toString(Qt::ISODate)));
    }

    // 5. ... sees only the own attendance and figures ...
    dialogs.Then([&](QDialog* d) {
        auto* f = As<TWorkTimeQryFrm>(d);
        if (!f)
            return 0;
        f->FormShow();
        // For the member, the employee combo is locked and preset to the member's own id, so only
        // the member's own rows can be queried.
        EXPECT_FALSE(f->ComboBox3->isEnabled());
        EXPECT_EQ(GetComboId(f->ComboBox3), member);
        EXPECT_EQ(f->Model()->rowCount(), 1);
        // The clock-in at 08:40:05 is expected to be recorded as the on-time normal state.
        EXPECT_EQ(f->Value(0, QStringLiteral("StateName")).toString(), StateText(WorkStateCode::OnTimeNormal));
        return 1;
    });
    EXPECT_EQ(OpenFromMenu(7, 2, dialogs), QStringList{QStringLiteral("TWorkTimeQryFrm")});
    dialogs.Then([&](QDialog* d) {
        auto* f = As<TEmployeeSellQryFrm>(d);
        if (!f)
            return 0;
        f->FormShow();
        EXPECT_FALSE(f->ComboBox3->isEnabled());
        EXPECT_EQ(GetComboId(f->ComboBox3), member);
        // The member's figures query is expected to return twelve rows.
        EXPECT_EQ(f->Model()->rowCount(), 12);
        return 1;
    });
    EXPECT_EQ(OpenFromMenu(7, 4, dialogs), QStringList{QStringLiteral("TEmployeeSellQryFrm")});
    // ... and may not correct a day.
    msgs.Clear();
    // Without the correction right, the click opens no dialog, and the permission message is the
    // only text posted.
    EXPECT_TRUE(OpenFromMenu(7, 3, dialogs).isEmpty());
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("您所在的用户组没有权限访问该模块!")});

    // 6. The administrator corrects 小李's day and the query shows the corrected state.
    ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin")));
    // Cleared so that the save confirmation is the only message compared after the correction.
    msgs.Clear();
    dialogs.Then([&](QDialog* d) {
        auto* f = As<TWorkStateEditFrm>(d);
        if (!f)
            return 0;
        f->FormShow();
        // SelectComboId reports whether the id was found among the combo's items, so a missing
        // member fails here rather than saving for the wrong person.
        EXPECT_TRUE(SelectComboId(f->ComboBox1, member));
        f->DateTimePicker1->setDate(today);
        EXPECT_TRUE(SelectComboId(f->ComboBox4, WorkStateCode::LateNormal));
        f->Button1Click();
        return 1;
    });
    EXPECT_EQ(OpenFromMenu(7, 3, dialogs), QStringList{QStringLiteral("TWorkStateEditFrm")});
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("保存成功!")});
    dialogs.Then([&](QDialog* d) {
        auto* f = As<TWorkTimeQryFrm>(d);
        if (!f)
            return 0;
        f->FormShow();
        // For the administrator, the combo is enabled and starts at index 0. The member has to be
        // selected and Button1Click pressed to query again.
        EXPECT_TRUE(f->ComboBox3->isEnabled());
        EXPECT_EQ(f->ComboBox3->currentIndex(), 0);
        EXPECT_TRUE(SelectComboId(f->ComboBox3, member));
        EXPECT_TRUE(f->Button1Click());
        EXPECT_EQ(f->Model()->rowCount(), 1);
        EXPECT_EQ(f->Value(0, QStringLiteral("StateName")).toString(), StateText(WorkStateCode::LateNormal));
        // The correction changes only the state. The clock-in time stays 08:40:05, shown in
        // hour/minute/second form.
        EXPECT_EQ(f->Value(0, QStringLiteral("WorkTime")).toString(), QStringLiteral("08时40分05秒"));
        return 1;
    });
    EXPECT_EQ(OpenFromMenu(7, 2, dialogs), QStringList{QStringLiteral("TWorkTimeQryFrm")});
}

TEST_F(StaffScenarioTest, StaffAndSettingsSlotsOpenTheirWindows)
{
    ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin")));
    ModalScript dialogs;
    // Each case pairs a module and slot with the window class its menu item is expected to open.
    const struct {
        int module, slot;
        const char* window;
    } cases[] = {
        {7, 0, "TEmployeeEditFrm"},  {7, 1, "TWorkTimeLoginFrm"}, {7, 2, "TWorkTimeQryFrm"},
        {7, 3, "TWorkStateEditFrm"}, {7, 4, "TEmployeeSellQryFrm"}, {9, 4, "TSalarySettingFrm"},
        {9, 5, "TWorktimeSettingFrm"},
    };
    for (const auto& s : cases)
        EXPECT_EQ(OpenFromMenu(s.module, s.slot, dialogs), QStringList{QString::fromLatin1(s.window)}) << s.window;
    // The whole sweep must post no message, including no permission refusal for the administrator.
    EXPECT_TRUE(msgs.Texts().isEmpty()) << msgs.Last().toStdString();
}

} // namespace
