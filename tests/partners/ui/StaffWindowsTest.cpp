// The staff windows (staff records, clock, attendance query and correction, working-time
// and commission settings, sales performance) driven through their handlers with
// scripted messages and dialogs.
#include "core/CommonInfo.h"
#include "core/SysDao.h"
#include "core/ui/kit/ComboFill.h"
#include "core/ui/kit/GridUtils.h"
#include "core/ui/kit/MyButton1.h"
#include "core/ui/kit/YearList.h"
#include "partners/EmployeeDao.h"
#include "partners/ui/EmployeeEditFrm.h"
#include "partners/ui/EmployeeInfoEditFrm.h"
#include "partners/ui/EmployeeSellDetailQryFrm.h"
#include "partners/ui/EmployeeSellQryFrm.h"
#include "partners/ui/SalarySettingFrm.h"
#include "partners/ui/WorkStateEditFrm.h"
#include "partners/ui/WorkTimeLoginFrm.h"
#include "partners/ui/WorkTimeQryFrm.h"
#include "partners/ui/WorktimeSettingFrm.h"
#include "support/MessageRecorder.h"
#include "support/ShownWindow.h"
#include "support/WindowTest.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSqlQueryModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>

#include <map>

namespace {

// Drives the staff windows through their click handlers against a database, with message boxes
// captured by msgs and modal dialogs answered by ModalScript callbacks. SetUp loads the common
// lists and logs in as admin, so each test starts with administrator rights, and LogInAs later
// switches to a member login to check the restricted views. AddStaff and AddLogin build a member
// and a SysUser login, and their ids feed the window combos and the DAO checks. StaffSalesTest
// adds a fixed set of sell orders on top of this fixture. Each test compares what a window shows
// or stores with direct SQL or DAO reads.
class StaffWindowsTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        GetCommonInfo()->LoadCommonLists();
        // Every test begins logged in as admin; tests about member rights call LogInAs again
        // later.
        LogInAs(QStringLiteral("admin"), QStringLiteral("admin"));
    }
    void LogInAs(const QString& name, const QString& pass)
    {
        LoginInfo info;
        // CheckLogIn returns 0 on success and fills info. On failure the assertion returns from
        // this helper before SetLoginInfo, so the previous login stays current.
        ASSERT_EQ(SysDao().CheckLogIn(name, pass, info), 0) << name.toStdString();
        GetCommonInfo()->SetLoginInfo(info);
    }
    int AddStaff(const QString& name, int shop = 1)
    {
        EmployeeInfo e;
        e.EmployeeName = name;
        e.Shop = shop;
        // Returns the new EmployeeInfo id; shop defaults to 1.
        return EmployeeDao().AddEmployee(e);
    }
    // A login for the member in a group with the attendance and performance rights;
    // returns the SysUser id.
    int AddLogin(int staffId, const QString& loginName)
    {
        SysDao dao;
        // The group name carries the login name, so each call creates its own group with the
        // rights string "27,28".
        const int group = dao.AddAuthGroup(QStringLiteral("客服组") + loginName, QStringLiteral("27,28"));
        EmployeeAuthInfo a;
        a.EmployeeId = staffId;
        a.AuthGroupId = group;
        // The login's UserName is copied from the member's EmployeeName, so user combos show the
        // staff name.
        a.UserName = Value(QStringLiteral("SELECT EmployeeName FROM EmployeeInfo WHERE Id = ?"), {staffId}).toString();
        a.LoginName = loginName;
        a.LoginPass = QStringLiteral("pw");
        dao.AddEmployeeUser(a);
        // AddEmployeeUser fills a.SysUserId. Callers use that id as UserId in EmployeeWork and as
        // ChargeId in SellOrders.
        return a.SysUserId;
    }
    static QString Cell(const QTableView* grid, int row, int col)
    {
        return grid->model()->index(row, col).data().toString();
    }
    static int AdminUserId()
    {
        // The UserId of whichever login is current, which is the admin from SetUp until a test
        // calls LogInAs.
        return GetCommonInfo()->GetLoginInfo()->UserId;
    }
};

// ---- Working-time settings -----------------------------------------------------------------

TEST_F(StaffWindowsTest, WorkingDaysAcceptZeroToThirtyOneAndShowThemInTheGrid)
{
    TWorktimeSettingFrm frm;
    frm.FormShow();
    // The year combo starts on the current year, so the days saved below belong to this year.
    const int year = SelectedYear(frm.ComboBox1);
    ASSERT_EQ(year, QDate::currentDate().year());
    struct Case {
        const char* text;
        int month;
        const char* message; // null: stored
    } cases[] = {
        {"0", 1, nullptr},
        {"31", 2, nullptr},
        {" 22 ", 3, nullptr},
        {"-1", 4, "考勤天数设置不正确!"},
        {"32", 4, "考勤天数设置不正确!"},
        {"", 4, "考勤天数必须是整数,请重新输入!"},
        {"2.5", 4, "考勤天数必须是整数,请重新输入!"},
        {"二十", 4, "考勤天数必须是整数,请重新输入!"},
    };
    // Each case picks ComboBox2 at index month-1 and types the text. Button2Click returns true
    // only when it stores the value, and it shows exactly one message either way. Every refused
    // case targets April.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        msgs.Clear();
        frm.ComboBox2->setCurrentIndex(c.month - 1);
        frm.Edit3->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(frm.Button2Click(), c.message == nullptr);
        ASSERT_EQ(msgs.Texts().size(), 1);
        EXPECT_EQ(msgs.Last(), c.message ? QString::fromUtf8(c.message) : QStringLiteral("保存成功!"));
    }
    SysDao dao;
    // January stores 0 and April stores nothing, yet GetWorkDays gives 0 for both. Only the grid
    // below tells them apart. The padded " 22 " is trimmed and stored as 22.
    EXPECT_EQ(dao.GetWorkDays(year, 1), 0);
    EXPECT_EQ(dao.GetWorkDays(year, 2), 31);
    EXPECT_EQ(dao.GetWorkDays(year, 3), 22);
    EXPECT_EQ(dao.GetWorkDays(year, 4), 0) << "a refused entry stores nothing";

    // SelectKey makes the year's row current. A stored month shows its days with the 天 suffix,
    // including "0天", while an unset month shows 未设置.
    ASSERT_TRUE(frm.SelectKey(year));
    const int row = frm.CurrentRow();
    EXPECT_EQ(frm.Value(row, QStringLiteral("Mon1Text")).toString().trimmed(), QStringLiteral("0天"));
    EXPECT_EQ(frm.Value(row, QStringLiteral("Mon2Text")).toString().trimmed(), QStringLiteral("31天"));
    EXPECT_EQ(frm.Value(row, QStringLiteral("Mon3Text")).toString().trimmed(), QStringLiteral("22天"));
    EXPECT_EQ(frm.Value(row, QStringLiteral("Mon4Text")).toString(), QStringLiteral("未设置"));
}

TEST_F(StaffWindowsTest, WorkingHoursAreCheckedStoredAndDecideTheNextCheckIn)
{
    TWorktimeSettingFrm frm;
    frm.FormShow();
    // Before anything is stored, the fields show the default hours 09:00 and 18:00.
    EXPECT_EQ(frm.Edit1->text(), QStringLiteral("09:00"));
    EXPECT_EQ(frm.Edit2->text(), QStringLiteral("18:00"));
    // Each bad start time is paired with a valid end time. Each is refused with the single format
    // message, including "8.30", which differs from the accepted "8:30" below only in its
    // separator.
    for (const char* bad : {"25:00", "abc", "", "8.30"}) {
        SCOPED_TRACE(bad);
        msgs.Clear();
        frm.Edit1->setText(QString::fromUtf8(bad));
        frm.Edit2->setText(QStringLiteral("17:30"));
        EXPECT_FALSE(frm.Button1Click());
        EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("工作时间格式不正确,请输入如09:00的时间!")});
    }
    EXPECT_EQ(SysDao().GetWorkTimeSetting().WorkTime, QTime(9, 0)) << "nothing stored";

    msgs.Clear();
    // A one-digit hour is accepted, and the seconds on the end time are stored as typed.
    frm.Edit1->setText(QStringLiteral("8:30"));
    frm.Edit2->setText(QStringLiteral("17:30:15"));
    ASSERT_TRUE(frm.Button1Click());
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("保存成功!")});
    const EmployeeSettingInfo s = SysDao().GetWorkTimeSetting();
    EXPECT_EQ(s.WorkTime, QTime(8, 30));
    EXPECT_EQ(s.OffWorkTime, QTime(17, 30, 15));

    // The clock window now counts 8:30 as late and 8:29:59 as on time.
    TWorkTimeLoginFrm clock;
    const int user = AdminUserId();
    // Trace with work start 8:30. A check-in at 8:29:59 on 2 March gives OnTimeOpen, and one at
    // exactly 8:30 on 3 March gives LateOpen, so the start minute itself already counts as late.
    QDateTime now(QDate(2026, 3, 2), QTime(8, 29, 59));
    // SetClock makes the window read its time from this lambda. Because now is captured by
    // reference, reassigning it changes the time seen by the next click.
    clock.SetClock([&] { return now; });
    clock.FormShow();
    ASSERT_TRUE(clock.Button1Click());
    now = QDateTime(QDate(2026, 3, 3), QTime(8, 30));
    ASSERT_TRUE(clock.Button1Click());
    // Count here reads the single WorkState value of that day's record for the user.
    EXPECT_EQ(Count(QStringLiteral("SELECT WorkState FROM EmployeeWork WHERE UserId = ? AND substr(WorkDate, 1, 10) = '2026-03-02'"),
                    {user}),
              WorkStateCode::OnTimeOpen);
    EXPECT_EQ(Count(QStringLiteral("SELECT WorkState FROM EmployeeWork WHERE UserId = ? AND substr(WorkDate, 1, 10) = '2026-03-03'"),
                    {user}),
              WorkStateCode::LateOpen);
}

TEST_F(StaffWindowsTest, WorkingHoursShowWhatIsStoredSoAnUnchangedSaveKeepsIt)
{
    struct Case {
        const char* workTime;    // stored SysSetting values (empty: the default hours)
        const char* offWorkTime;
        const char* edit1;       // what the window shows
        const char* edit2;
        QTime work, off;         // stored after "确定" on the unchanged fields (invalid: refused)
    } cases[] = {
        {"", "", "09:00", "18:00", QTime(9, 0), QTime(18, 0)},
        {"08:30:00", "17:30:15", "08:30", "17:30:15", QTime(8, 30), QTime(17, 30, 15)},
        {"7:45", "16:00", "07:45", "16:00", QTime(7, 45), QTime(16, 0)},
        {"半夜", "17:00:00", "", "", QTime(), QTime()}, // unreadable: nothing shown, nothing replaced
    };
    // Each case rewrites both SysSetting rows, opens a fresh window, checks the shown text, then
    // saves without touching the fields.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit1);
        // Both rows are written on every pass, so no case inherits the previous case's hours.
        for (const auto& [name, value] : {std::pair{"WorkTime", c.workTime}, std::pair{"OffWorkTime", c.offWorkTime}})
            Exec(QStringLiteral("UPDATE SysSetting SET SettingValue = ? WHERE SettingType = ?"),
                 {QString::fromUtf8(value), QString::fromLatin1(name)});
        msgs.Clear();
        TWorktimeSettingFrm frm;
        frm.FormShow();
        // Zero seconds are dropped ("08:30:00" shows 08:30), nonzero seconds are kept (17:30:15),
        // and a one-digit hour gains a leading zero (7:45 shows 07:45).
        EXPECT_EQ(frm.Edit1->text(), QString::fromUtf8(c.edit1));
        EXPECT_EQ(frm.Edit2->text(), QString::fromUtf8(c.edit2));
        // Saving the shown text must store the same times, so an untouched window never changes
        // the setting. An unreadable value leaves both fields empty, and the save is refused.
        EXPECT_EQ(frm.Button1Click(), c.work.isValid());
        if (c.work.isValid()) {
            const EmployeeSettingInfo s = SysDao().GetWorkTimeSetting();
            EXPECT_EQ(s.WorkTime, c.work);
            EXPECT_EQ(s.OffWorkTime, c.off);
        } else {
            EXPECT_TRUE(msgs.Texts().first().startsWith(QStringLiteral("读取工作时间失败: ")));
            EXPECT_EQ(Value(QStringLiteral("SELECT SettingValue FROM SysSetting WHERE SettingType = 'WorkTime'")),
                      QVariant(QStringLiteral("半夜")))
                << "the stored text is not replaced";
        }
    }
}

TEST_F(StaffWindowsTest, FailedWorkingTimeSaveShowsTheErrorAndNoSuccess)
{
    TWorktimeSettingFrm frm;
    frm.FormShow();
    // Writes to both tables fail, so each save returns false. The two error messages arrive in
    // click order, and no success message appears.
    FailWrites(QStringLiteral("SysSetting"));
    FailWrites(QStringLiteral("WorkDays"));
    EXPECT_FALSE(frm.Button1Click());
    EXPECT_FALSE(frm.Button2Click());
    ASSERT_EQ(msgs.Texts().size(), 2);
    EXPECT_TRUE(msgs.Texts().at(0).startsWith(QStringLiteral("保存工作时间失败: ")));
    EXPECT_TRUE(msgs.Texts().at(1).startsWith(QStringLiteral("保存考勤天数失败: ")));
    EXPECT_FALSE(msgs.Texts().contains(QStringLiteral("保存成功!")));
}

// ---- Commission settings -------------------------------------------------------------------

TEST_F(StaffWindowsTest, CommissionModeOpensOrLocksTheEntries)
{
    TSalarySettingFrm frm;
    frm.FormShow();
    const QList<CodeInfo>& modes = GetCommonInfo()->GetCodeList(CodeListIndex::SalaryAddType);
    // The mode combo lists exactly the SalaryAddType codes, one item per code.
    ASSERT_EQ(frm.ComboBox1->count(), modes.size());
    bool sawPiece = false, sawRate = false, sawOther = false;
    for (const CodeInfo& c : modes) {
        SCOPED_TRACE(c.ShortName.toStdString());
        // Each code is selected by its id, then ApplyMode updates the entries for that mode before
        // they are checked.
        ASSERT_TRUE(SelectComboId(frm.ComboBox1, c.Id));
        frm.ApplyMode();
        // Piece mode (SAT_ByPdtCount) locks the rate entry Edit3, and amount mode
        // (SAT_BySellAmount) locks the amount entry Edit4. Any other mode leaves both editable on
        // a white base.
        const bool piece = c.ShortName == QLatin1String("SAT_ByPdtCount");
        const bool rate = c.ShortName == QLatin1String("SAT_BySellAmount");
        sawPiece |= piece;
        sawRate |= rate;
        sawOther |= !piece && !rate;
        EXPECT_EQ(frm.Edit3->isReadOnly(), piece) << "rate";
        EXPECT_EQ(frm.Edit4->isReadOnly(), rate) << "amount";
        // A locked rate entry is also drawn on a non-white base.
        if (piece)
            EXPECT_NE(frm.Edit3->palette().color(QPalette::Base), QColor(Qt::white));
        if (!piece && !rate) {
            EXPECT_EQ(frm.Edit3->palette().color(QPalette::Base), QColor(Qt::white));
            EXPECT_EQ(frm.Edit4->palette().color(QPalette::Base), QColor(Qt::white));
        }
    }
    // Fails if the code list lacks one of the three kinds, since the loop would otherwise pass
    // without checking that kind.
    EXPECT_TRUE(sawPiece && sawRate && sawOther);
}

TEST_F(StaffWindowsTest, CommissionSettingIsCheckedStoredAndKeepsWhatWasTyped)
{
    EmployeeSettingInfo stored;
    // Stored values 26, 3.25 and 1.5 come back in the window as "3.25" and "1.5", without trailing
    // zeros.
    stored.SalaryAddType = 26;
    stored.SalaryAddRate = 3.25;
    stored.SalaryAddAmount = 1.5;
    SysDao().SaveSalarySetting(stored);

    TSalarySettingFrm frm;
    frm.FormShow();
    EXPECT_EQ(GetComboId(frm.ComboBox1), 26);
    EXPECT_EQ(frm.Edit3->text(), QStringLiteral("3.25"));
    EXPECT_EQ(frm.Edit4->text(), QStringLiteral("1.5"));

    // The rate is checked before the amount. An empty rate counts as not a number, and with rate 5
    // accepted, "1..2" is refused as the amount. Only one message is shown per press.
    for (auto [rate, amount, message] : {std::tuple{"abc", "2", "提成比率必须是数字,请重新输入!"},
                                         std::tuple{"", "2", "提成比率必须是数字,请重新输入!"},
                                         std::tuple{"5", "1..2", "提成金额必须是数字,请重新输入!"}}) {
        msgs.Clear();
        frm.Edit3->setText(QString::fromUtf8(rate));
        frm.Edit4->setText(QString::fromUtf8(amount));
        EXPECT_FALSE(frm.Button1Click());
        EXPECT_EQ(msgs.Texts(), QStringList{QString::fromUtf8(message)});
    }
    EXPECT_DOUBLE_EQ(SysDao().GetSalarySetting().SalaryAddRate, 3.25) << "nothing stored";

    msgs.Clear();
    // Type 25 is selected by id before the valid save.
    ASSERT_TRUE(SelectComboId(frm.ComboBox1, 25));
    frm.Edit3->setText(QStringLiteral("4.5"));
    frm.Edit4->setText(QStringLiteral("2"));
    ASSERT_TRUE(frm.Button1Click());
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("保存成功!")});
    const EmployeeSettingInfo back = SysDao().GetSalarySetting();
    EXPECT_EQ(back.SalaryAddType, 25);
    EXPECT_DOUBLE_EQ(back.SalaryAddRate, 4.5);
    EXPECT_DOUBLE_EQ(back.SalaryAddAmount, 2);

    // Shown again: the window keeps what was typed, even after the stored rule changed.
    TypeSeen(frm.Edit4, QStringLiteral("7"));
    frm.hide();
    SysDao().SaveSalarySetting(stored);
    ShowWindow(&frm);
    EXPECT_EQ(GetComboId(frm.ComboBox1), 25);
    EXPECT_EQ(frm.Edit4->text(), QStringLiteral("7"));

    // A failing SysSetting write gives one message with the save-error prefix, and the click
    // returns false.
    FailWrites(QStringLiteral("SysSetting"));
    msgs.Clear();
    EXPECT_FALSE(frm.Button1Click());
    ASSERT_EQ(msgs.Texts().size(), 1);
    EXPECT_TRUE(msgs.Last().startsWith(QStringLiteral("保存提成设置失败: ")));
}

// ---- Clock ---------------------------------------------------------------------------------

TEST_F(StaffWindowsTest, ClockRecordsCheckInAndOutAndReportsTheRecordedMoment)
{
    TWorkTimeLoginFrm frm;
    QDateTime now;
    frm.SetClock([&] { return now; });
    frm.FormShow();
    // Edit3 shows the current login's UserName.
    EXPECT_EQ(frm.Edit3->text(), GetCommonInfo()->GetLoginInfo()->UserName);
    const int user = AdminUserId();
    // Reads the WorkState of the user's record whose WorkDate begins with the given day.
    auto state = [&](const char* day) {
        return Count(QStringLiteral("SELECT WorkState FROM EmployeeWork WHERE UserId = ? AND substr(WorkDate, 1, 10) = ?"),
                     {user, QString::fromLatin1(day)});
    };
    // Each step gives the day and time of the click, whether it checks in or out, the single
    // expected message and the resulting WorkState.
    struct Step {
        const char* day;
        QTime time;
        bool in;
        const char* message;
        int state;
    } steps[] = {
        {"2026-03-02", QTime(8, 59, 59), true, "登入成功! 登入日期：2026-03-02 登入时间:08:59:59", 35},
        {"2026-03-02", QTime(9, 30, 0), true, "登入成功! 登入日期：2026-03-02 登入时间:08:59:59", 35},
        {"2026-03-02", QTime(18, 0, 0), false, "登出成功! 登出日期：2026-03-02 登出时间:18:00:00", 34},
        {"2026-03-03", QTime(9, 0, 0), true, "登入成功! 登入日期：2026-03-03 登入时间:09:00:00", 36},
        {"2026-03-03", QTime(17, 59, 59), false, "登出成功! 登出日期：2026-03-03 登出时间:17:59:59", 30},
        {"2026-03-04", QTime(10, 15, 0), true, "登入成功! 登入日期：2026-03-04 登入时间:10:15:00", 36},
        {"2026-03-05", QTime(19, 0, 0), false, "登出成功! 登出日期：2026-03-05 登出时间:19:00:00", 37},
    };
    // Trace of 2 March: a second check-in at 9:30 still reports the first moment 08:59:59 and
    // keeps state 35, and a check-out at 18:00 turns it into 34. On 3 March, in at 9:00 gives 36,
    // then out at 17:59:59 gives 30. 4 March has only a check-in (36). 5 March has only a
    // check-out, which still writes a record with 37.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.message);
        msgs.Clear();
        now = QDateTime(QDate::fromString(QString::fromLatin1(s.day), Qt::ISODate), s.time);
        EXPECT_TRUE(s.in ? frm.Button1Click() : frm.Button2Click());
        EXPECT_EQ(msgs.Texts(), QStringList{QString::fromUtf8(s.message)});
        EXPECT_EQ(state(s.day), s.state);
        // Edit1 and Edit2 always show the clock's current moment, even when the message reports an
        // earlier recorded check-in.
        EXPECT_EQ(frm.Edit1->text(), now.toString(QStringLiteral("yyyy年MM月dd日")));
        EXPECT_EQ(frm.Edit2->text(), now.toString(QStringLiteral("HH时mm分ss秒")));
    }
}

TEST_F(StaffWindowsTest, ClockWithoutServerTimeOrWithAFailingWriteRecordsNothingAndClaimsNoSuccess)
{
    TWorkTimeLoginFrm frm;
    // A clock returning 1 January 1899 at midnight is treated as having no server time, and
    // Button3Click shows only the fetch error.
    QDateTime now(QDate(1899, 1, 1), QTime(0, 0));
    frm.SetClock([&] { return now; });
    frm.FormShow();
    const QString fetch = QStringLiteral("获取服务器时间失败!请检查和服务器的网络连接以及服务器上数据库所在文件夹的共享设置!");
    frm.Button3Click();
    EXPECT_EQ(msgs.Texts(), QStringList{fetch});
    msgs.Clear();
    // A check-in without a time shows the fetch error and then the check-in failure, and returns
    // false.
    EXPECT_FALSE(frm.Button1Click());
    EXPECT_EQ(msgs.Texts(), (QStringList{fetch, QStringLiteral("未能获取服务器时间,登入失败!")}));
    msgs.Clear();
    // An invalid QDateTime is refused the same way on check-out.
    now = QDateTime(); // no time at all
    EXPECT_FALSE(frm.Button2Click());
    EXPECT_EQ(msgs.Texts(), (QStringList{fetch, QStringLiteral("未能获取服务器时间,登出失败!")}));
    // Edit1 stays empty because no time was ever read, and no EmployeeWork row exists.
    EXPECT_TRUE(frm.Edit1->text().isEmpty());
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM EmployeeWork")), 0);

    // With a valid time but failing EmployeeWork writes, each click shows one message with its
    // error prefix and still stores no row.
    now = QDateTime(QDate(2026, 3, 2), QTime(8, 0));
    FailWrites(QStringLiteral("EmployeeWork"));
    for (bool in : {true, false}) {
        msgs.Clear();
        EXPECT_FALSE(in ? frm.Button1Click() : frm.Button2Click());
        ASSERT_EQ(msgs.Texts().size(), 1);
        EXPECT_TRUE(msgs.Last().startsWith(in ? QStringLiteral("登入失败: ") : QStringLiteral("登出失败: ")))
            << msgs.Last().toStdString();
    }
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM EmployeeWork")), 0);
}

// ---- Attendance query and correction -------------------------------------------------------

TEST_F(StaffWindowsTest, StaffSeeOnlyTheirOwnAttendanceAdministratorsChooseAnyUser)
{
    const int staff = AddStaff(QStringLiteral("小王"));
    const int staffUser = AddLogin(staff, QStringLiteral("xw"));
    const int other = AddLogin(AddStaff(QStringLiteral("小赵")), QStringLiteral("xz"));
    const QDate today = QDate::currentDate();
    EmployeeDao dao;
    // Today's check-ins, at 8:00 for xw and 10:00 for xz, give the query below rows to show.
    dao.CheckIn(staffUser, QDateTime(today, QTime(8, 0)));
    dao.CheckIn(other, QDateTime(today, QTime(10, 0)));

    // The administrator starts at the first user and may choose another; corrects a day.
    {
        TWorkStateEditFrm edit;
        edit.FormShow();
        EXPECT_EQ(GetComboId(edit.ComboBox1), AdminUserId());
        ASSERT_TRUE(SelectComboId(edit.ComboBox1, staffUser));
        edit.DateTimePicker1->setDate(today);
        // The correction sets staffUser's record for today to LateEarly.
        ASSERT_TRUE(SelectComboId(edit.ComboBox4, WorkStateCode::LateEarly));
        ASSERT_TRUE(edit.Button1Click());
        EXPECT_EQ(msgs.Last(), QStringLiteral("保存成功!"));
    }
    TWorkTimeQryFrm qry;
    qry.FormShow();
    // The administrator gets an enabled user combo positioned on its first item.
    EXPECT_TRUE(qry.ComboBox3->isEnabled());
    EXPECT_EQ(qry.ComboBox3->currentIndex(), 0);
    ASSERT_TRUE(SelectComboId(qry.ComboBox3, staffUser));
    // The query lists this month for staffUser. Its one row has the corrected state's FullName,
    // while the check-in time keeps 8:00.
    ASSERT_TRUE(qry.Button1Click());
    ASSERT_EQ(qry.Model()->rowCount(), 1);
    const QString lateEarly = GetCommonInfo()->FindCode(WorkStateCode::LateEarly)->FullName;
    EXPECT_EQ(qry.Value(0, QStringLiteral("StateName")).toString(), lateEarly);
    EXPECT_EQ(qry.Value(0, QStringLiteral("WorkTime")).toString(), QStringLiteral("08时00分00秒"));

    // The member: own user chosen, combo disabled, the own month listed at once.
    LogInAs(QStringLiteral("xw"), QStringLiteral("pw"));
    msgs.Clear();
    qry.FormShow();
    EXPECT_FALSE(qry.ComboBox3->isEnabled());
    EXPECT_EQ(GetComboId(qry.ComboBox3), staffUser);
    ASSERT_EQ(qry.Model()->rowCount(), 1);
    EXPECT_EQ(qry.Value(0, QStringLiteral("StateName")).toString(), lateEarly);
    // The member's automatic listing shows no message.
    EXPECT_TRUE(msgs.Texts().isEmpty());

    // No user chosen: refused, nothing queried.
    qry.ComboBox3->setCurrentIndex(-1);
    EXPECT_FALSE(qry.Button1Click());
    EXPECT_EQ(msgs.Last(), QStringLiteral("请先选择查询员工"));
}

TEST_F(StaffWindowsTest, FailedStateCorrectionShowsTheErrorAndNoSuccess)
{
    TWorkStateEditFrm edit;
    edit.FormShow();
    // The window opens on its default user and date. A failing write gives one message with the
    // correction-error prefix and no success message.
    FailWrites(QStringLiteral("EmployeeWork"));
    EXPECT_FALSE(edit.Button1Click());
    ASSERT_EQ(msgs.Texts().size(), 1);
    EXPECT_TRUE(msgs.Last().startsWith(QStringLiteral("考勤状态修改失败: ")));
    msgs.Clear();
    // With the state combo cleared, the click returns false and shows nothing.
    edit.ComboBox4->setCurrentIndex(-1);
    EXPECT_FALSE(edit.Button1Click());
    EXPECT_TRUE(msgs.Texts().isEmpty()) << "without a state nothing happens";
}

// ---- Sales performance ---------------------------------------------------------------------

class StaffSalesTest : public StaffWindowsTest {
protected:
    // Inserts one SellOrders row charged to charge, with ClientId -1, warehouse 1 and shop 1. It
    // also inserts one SellOrderItem of product P1 per entry in lines, using the entry as
    // ItemCount. An empty list gives an order without lines.
    void AddOrder(const QString& id, const QString& date, int charge, int state, int sellState, double actually,
                  double should, QList<double> lines)
    {
        Exec(QStringLiteral("INSERT INTO SellOrders (OrderId, OrderDate, ClientId, WarehouseId, ChargeId, State, "
                            "SellState, ActuallyIncome, ShouldIncome, ShopId, UserName) "
                            "VALUES (?, ?, -1, 1, ?, ?, ?, ?, ?, 1, '客户')"),
             {id, date, charge, state, sellState, actually, should});
        for (double n : lines)
            Exec(QStringLiteral("INSERT INTO SellOrderItem (OrderId, PdtCode, PdtStyleString, ItemCount) "
                                "VALUES (?, 'P1', '', ?)"),
                 {id, n});
    }
    void SetUp() override
    {
        StaffWindowsTest::SetUp();
        userA = AddLogin(AddStaff(QStringLiteral("甲")), QStringLiteral("ja"));
        userB = AddLogin(AddStaff(QStringLiteral("乙")), QStringLiteral("yi"));
        year = QDate::currentDate().year();
        const QString y = QString::number(year);
        int n = 0;
        // Order ids run S1, S2, … in call order.
        auto id = [&] { return QStringLiteral("S%1").arg(++n); };
        // For userA in January, S1 (100+20), S2 (50), S3 (70) and S7 (30+5, no lines) count toward
        // the asserted totals. S4 (SellState 92), S5 (State 99) and S6 (SellState 88) are left
        // out.
        AddOrder(id(), y + "-01-05 10:00:00", userA, 98, 91, 100, 20, {2, 3});
        AddOrder(id(), y + "-01-05 15:00:00", userA, 98, 90, 50, 0, {1});
        AddOrder(id(), y + "-01-20 09:00:00", userA, 98, 110, 70, 0, {4});
        AddOrder(id(), y + "-01-21 09:00:00", userA, 98, 92, 999, 0, {9});
        AddOrder(id(), y + "-01-22 09:00:00", userA, 99, 91, 888, 0, {8});
        AddOrder(id(), y + "-01-23 09:00:00", userA, 98, 88, 777, 0, {7});
        AddOrder(id(), y + "-01-24 09:00:00", userA, 98, 91, 30, 5, {});
        // S8, at the last second of March, falls in March.
        AddOrder(id(), y + "-03-31 23:59:59", userA, 98, 91, 10, 0, {1.5});
        AddOrder(id(), y + "-01-05 10:00:00", userB, 98, 91, 500, 0, {50});
        // S10, at midnight on 1 February, falls in February rather than January.
        AddOrder(id(), y + "-02-01 00:00:00", userB, 98, 90, 60, 0, {6});
        // S11 is userA's only order last year, so it shows only under last year's January.
        AddOrder(id(), QString::number(year - 1) + "-01-05 10:00:00", userA, 98, 91, 400, 0, {40});
    }
    // SysUser ids of the two members and the current year, set in SetUp.
    int userA = -1, userB = -1, year = 0;
};

TEST_F(StaffSalesTest, SummaryOpensWithTheCurrentMonthInView)
{
    TEmployeeSellQryFrm sum;
    sum.resize(sum.width(), 300); // fewer rows fit than there are months
    sum.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sum));
    // Pending events run before the checks, so the shown window has already chosen and scrolled to
    // its current row.
    QCoreApplication::processEvents();
    const int month = QDate::currentDate().month();
    // Rows run January to December, so the current month's row is at index month-1.
    ASSERT_EQ(sum.CurrentRow(), month - 1);
    EXPECT_EQ(sum.CurrentValue(QStringLiteral("Mon")).toInt(), month);
    // The current cell lies inside the viewport even though the window is too short for all twelve
    // rows.
    EXPECT_TRUE(sum.DBGrid1->viewport()->rect().intersects(sum.DBGrid1->visualRect(sum.DBGrid1->currentIndex())));
}

TEST_F(StaffSalesTest, SummaryShowsTwelveMonthsEqualToTheMonthTotalsAndEachMonthsDetailAddsUp)
{
    TEmployeeSellQryFrm sum;
    sum.FormShow();
    EXPECT_TRUE(sum.ComboBox3->isEnabled());
    EXPECT_EQ(SelectedYear(sum.ComboBox1), year);
    // The Then callbacks answer modal dialogs in the order they open.
    ModalScript dialogs;
    EmployeeDao dao;
    int detailsShown = 0;
    for (int user : {userA, userB}) {
        ASSERT_TRUE(SelectComboId(sum.ComboBox3, user));
        ASSERT_TRUE(sum.Button1Click());
        // Each user gets twelve rows, including months without any order.
        ASSERT_EQ(sum.Model()->rowCount(), 12);
        for (int row = 0; row < 12; ++row) {
            const int month = sum.Value(row, QStringLiteral("Mon")).toInt();
            SCOPED_TRACE(month);
            ASSERT_EQ(month, row + 1);
            const StaffSellTotals want = dao.GetStaffMonthSellTotals(user, year, month);
            EXPECT_DOUBLE_EQ(sum.Value(row, QStringLiteral("PdtCount")).toDouble(), want.PdtCount);
            EXPECT_DOUBLE_EQ(sum.Value(row, QStringLiteral("SellAmount")).toDouble(), want.SellAmount);
            // Months without sales open no detail, so only months with sales are checked through
            // the dialog.
            if (want.SellAmount == 0)
                continue;
            // The month's detail: same user, year and month; per day and per order.
            sum.SetCurrentRow(row);
            // user, month and want are captured by value; the rest is captured by reference.
            dialogs.Then([&, user, month, want](QDialog* d) {
                auto* det = qobject_cast<TEmployeeSellDetailQryFrm*>(d);
                EXPECT_NE(det, nullptr);
                if (!det)
                    return 0;
                ++detailsShown;
                EXPECT_EQ(GetComboId(det->ComboBox3), user);
                EXPECT_EQ(SelectedYear(det->ComboBox1), year);
                EXPECT_EQ(det->ComboBox2->currentData().toInt(), month);
                // Both display modes are queried in turn, and each mode's rows must add up to the
                // month's totals from the DAO.
                for (QRadioButton* mode : {det->RadioButton2, det->RadioButton1}) {
                    mode->setChecked(true);
                    EXPECT_TRUE(det->Button1Click());
                    StaffSellTotals got;
                    for (int r = 0; r < det->Model()->rowCount(); ++r) {
                        got.PdtCount += det->Value(r, QStringLiteral("PdtCount")).toDouble();
                        got.SellAmount += det->Value(r, QStringLiteral("SellAmount")).toDouble();
                    }
                    EXPECT_DOUBLE_EQ(got.PdtCount, want.PdtCount) << mode->text().toStdString();
                    EXPECT_DOUBLE_EQ(got.SellAmount, want.SellAmount) << mode->text().toStdString();
                }
                det->RadioButton2->setChecked(true);
                return 1;
            });
            // Image1Click opens the detail for the current row as a modal dialog answered by the
            // callback above.
            sum.Image1Click();
        }
    }
    EXPECT_EQ(detailsShown, 4); // A: January, March; B: January, February

    // The year is the chosen item's: last year's order shows under last year only.
    ASSERT_TRUE(SelectComboId(sum.ComboBox3, userA));
    // The year combo keeps each year as item data, so findData locates last year.
    const int lastYear = sum.ComboBox1->findData(year - 1);
    ASSERT_GE(lastYear, 0);
    sum.ComboBox1->setCurrentIndex(lastYear);
    ASSERT_TRUE(sum.Button1Click());
    // Last year's January holds S11's 400. March shows 0 even though this year's March has S8.
    EXPECT_DOUBLE_EQ(sum.Value(0, QStringLiteral("SellAmount")).toDouble(), 400);
    EXPECT_DOUBLE_EQ(sum.Value(2, QStringLiteral("SellAmount")).toDouble(), 0);
    // Shipped, completed and received-with-payment-outstanding orders count; cancelled,
    // held and open ones never do; an order without lines adds its amount only.
    EXPECT_DOUBLE_EQ(dao.GetStaffMonthSellTotals(userA, year, 1).SellAmount, 120 + 50 + 70 + 35);
    // PdtCount sums the ItemCount of the counted orders: S1 2+3, S2 1, S3 4. S7 has no lines and
    // adds only its amount. Amounts add ActuallyIncome and ShouldIncome, so S1 gives 100+20=120.
    EXPECT_DOUBLE_EQ(dao.GetStaffMonthSellTotals(userA, year, 1).PdtCount, 5 + 1 + 4);
    // The whole run must not show any message.
    EXPECT_TRUE(msgs.Texts().isEmpty()) << msgs.Texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(StaffSalesTest, StaffSeeOnlyTheirOwnFiguresAndADetailWithoutAChosenMonthDoesNothing)
{
    // The member yi is userB.
    LogInAs(QStringLiteral("yi"), QStringLiteral("pw"));
    TEmployeeSellQryFrm sum;
    TEmployeeSellDetailQryFrm detail;
    sum.FormShow();
    EXPECT_FALSE(sum.ComboBox3->isEnabled());
    EXPECT_EQ(GetComboId(sum.ComboBox3), userB);
    // The member's twelve months are listed without a click, and January holds S9's 500.
    ASSERT_EQ(sum.Model()->rowCount(), 12);
    EXPECT_DOUBLE_EQ(sum.Value(0, QStringLiteral("SellAmount")).toDouble(), 500);

    // The detail of another user's id still shows the member's own figures.
    detail.PrepareDetail(userA, year, 1);
    EXPECT_FALSE(detail.ComboBox3->isEnabled());
    EXPECT_EQ(GetComboId(detail.ComboBox3), userB);
    // One row with 500, which is S9, userB's only January order.
    ASSERT_EQ(detail.Model()->rowCount(), 1);
    EXPECT_DOUBLE_EQ(detail.Value(0, QStringLiteral("SellAmount")).toDouble(), 500);

    ModalScript dialogs;
    // With neither a current row nor a grid index, Image1Click opens no dialog.
    sum.SetCurrentRow(-1);
    sum.DBGrid1->setCurrentIndex(QModelIndex());
    sum.Image1Click();
    EXPECT_TRUE(dialogs.Shown().isEmpty());
}

TEST_F(StaffSalesTest, FiguresAreShownWithAtMostTwoDecimals)
{
    const QString y = QString::number(year);
    AddOrder(QStringLiteral("D1"), y + "-05-02 10:00:00", userB, 98, 91, 0.1, 0.2, {1.005, 2});
    AddOrder(QStringLiteral("D2"), y + "-05-03 10:00:00", userB, 98, 91, 10, 0, {1});
    TEmployeeSellQryFrm sum;
    sum.FormShow();
    ASSERT_TRUE(SelectComboId(sum.ComboBox3, userB));
    ASSERT_TRUE(sum.Button1Click());
    // Finds the field's column and asks the grid's delegate how that cell is displayed. It returns
    // an empty string when the delegate is not a QStyledItemDelegate.
    auto shown = [](const ListFrm& list, int row, const QString& field) {
        const int col = FindColumn(list.Model(), field);
        const QModelIndex i = list.Model()->index(row, col);
        auto* d = qobject_cast<QStyledItemDelegate*>(list.DBGrid1->itemDelegateForIndex(i));
        return d ? d->displayText(i.data(), QLocale()) : QString();
    };
    EXPECT_EQ(shown(sum, 4, QStringLiteral("SellAmount")), QStringLiteral("10.3"));
    EXPECT_EQ(shown(sum, 4, QStringLiteral("PdtCount")), QStringLiteral("4.01"));
    // A whole amount shows without decimals, and the text column MonthText is shown as stored.
    EXPECT_EQ(shown(sum, 0, QStringLiteral("SellAmount")), QStringLiteral("500"));
    EXPECT_EQ(shown(sum, 0, QStringLiteral("MonthText")), QStringLiteral("1月"));

    // The detail keeps the format on its figures in both modes, never on the other columns.
    TEmployeeSellDetailQryFrm detail;
    // The detail is prepared for userB in May, and both modes are queried, ending on RadioButton2.
    detail.PrepareDetail(userB, year, 5);
    detail.RadioButton1->setChecked(true);
    ASSERT_TRUE(detail.Button1Click());
    detail.RadioButton2->setChecked(true);
    ASSERT_TRUE(detail.Button1Click());
    ASSERT_EQ(detail.Model()->rowCount(), 2);
    // Row 0 is 2 May. It shows D1's 0.1+0.2 as 0.3, and its Day column shows plain 2.
    EXPECT_EQ(shown(detail, 0, QStringLiteral("SellAmount")), QStringLiteral("0.3"));
    EXPECT_EQ(shown(detail, 0, QStringLiteral("Day")), QStringLiteral("2"));
    // The Mon column must not carry the number delegate.
    EXPECT_EQ(dynamic_cast<NumberColumnDelegate*>(
                  detail.DBGrid1->itemDelegateForColumn(FindColumn(detail.Model(), QStringLiteral("Mon")))),
              nullptr);
}

// ---- Staff records -------------------------------------------------------------------------

// One press of the save button on a new member; the message, whether stored.
struct StaffCase {
    const char* what;
    const char* name;
    const char* email;
    const char* msn;
    const char* phone;
    const char* salary;
    const char* message; // null: stored, no message
};

TEST_F(StaffWindowsTest, NewMemberChecksComeInTheirOrder)
{
    // Every case with several wrong fields reports only the first failing check, in the order
    // name, e-mail, MSN, mobile, salary. Both " " and "0" count as an empty name.
    const StaffCase cases[] = {
        {"empty name first", " ", "bad", "bad", "1", "x", "客服名称不能为空,请重新输入!"},
        {"name 0", "0", "", "", "", "", "客服名称不能为空,请重新输入!"},
        {"e-mail before MSN", "张三", "bad", "bad", "1", "", "电子邮件格式有误,请重新输入!"},
        {"MSN before mobile", "张三", "a@b.com", "bad", "1", "", "MSN格式有误,请重新输入!"},
        {"mobile", "张三", "", "", "123", "", "手机号码格式有误,请重新输入!"},
        {"salary no number", "张三", "", "", "", "1.2.3", "底薪格式有误,请输入数字!"},
        {"all empty but name", "张三", "", "", "", "", nullptr},
        {"everything", "李四", "li@x.com", "li@msn.com", "13912345678", "3500.5", nullptr},
    };
    TEmployeeEditFrm list;
    list.FormShow();
    int stored = 0;
    for (const StaffCase& c : cases) {
        SCOPED_TRACE(c.what);
        msgs.Clear();
        // A fresh ModalScript per case answers the add dialog opened by Image3Click.
        ModalScript dialogs;
        dialogs.Then([&](QDialog* d) {
            auto* dlg = qobject_cast<TEmployeeInfoEditFrm*>(d);
            EXPECT_NE(dlg, nullptr);
            if (!dlg)
                return 0;
            EXPECT_EQ(dlg->Button1->text(), QStringLiteral("确认增加"));
            EXPECT_EQ(dlg->windowTitle(), QStringLiteral("增加客服信息"));
            // The add dialog opens with every entry empty on each press, even after an earlier
            // save.
            for (QLineEdit* e : dlg->Edits)
                EXPECT_TRUE(e->text().isEmpty());
            // Edits 0, 1, 2, 5 and 6 take the name, e-mail, MSN, mobile and salary. The other
            // entries stay empty.
            dlg->Edits[0]->setText(QString::fromUtf8(c.name));
            dlg->Edits[1]->setText(QString::fromUtf8(c.email));
            dlg->Edits[2]->setText(QString::fromUtf8(c.msn));
            dlg->Edits[5]->setText(QString::fromUtf8(c.phone));
            dlg->Edits[6]->setText(QString::fromUtf8(c.salary));
            dlg->Memo1->setPlainText(QStringLiteral("备注"));
            dlg->Button1Click();
            return dlg->result();
        });
        list.Image3Click();
        if (c.message) {
            EXPECT_EQ(msgs.Texts(), QStringList{QString::fromUtf8(c.message)});
        } else {
            EXPECT_TRUE(msgs.Texts().isEmpty()) << msgs.Last().toStdString();
            ++stored;
        }
        // After each press, both the active rows in the table and the list's rows equal the number
        // stored so far, so the list refreshes after a successful add.
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM EmployeeInfo WHERE DeleteFlg = 0")), stored);
        EXPECT_EQ(list.Model()->rowCount(), stored);
    }
    // The stored 李四 keeps salary 3500.5, the mobile number, and the memo text in Rem.
    ASSERT_TRUE(list.SelectKey(Value(QStringLiteral("SELECT Id FROM EmployeeInfo WHERE EmployeeName = '李四'"))));
    EXPECT_EQ(list.CurrentValue(QStringLiteral("Salary")).toDouble(), 3500.5);
    EXPECT_EQ(list.CurrentValue(QStringLiteral("Phone")).toString(), QStringLiteral("13912345678"));
    EXPECT_EQ(list.CurrentValue(QStringLiteral("Rem")).toString(), QStringLiteral("备注"));
}

TEST_F(StaffWindowsTest, ModifyPreselectsTheShopByIdRenamesTheLoginAndLeavesBothListsStale)
{
    // Two more shops share one ShortName, so preselecting the shop by its short name could not
    // tell them apart.
    Exec(QStringLiteral("INSERT INTO Shop (Name, ShortName, DefaultWarehouse) VALUES ('第二店', '同名', 1)"));
    Exec(QStringLiteral("INSERT INTO Shop (Name, ShortName, DefaultWarehouse) VALUES ('第三店', '同名', 1)"));
    const int shop2 = Value(QStringLiteral("SELECT Id FROM Shop WHERE Name = '第二店'")).toInt();
    const int shop3 = Value(QStringLiteral("SELECT Id FROM Shop WHERE Name = '第三店'")).toInt();
    const int staff = AddStaff(QStringLiteral("小王"), shop2);
    // Shop id 4242 has no Shop row.
    const int gone = AddStaff(QStringLiteral("小刘"), 4242);
    const int user = AddLogin(staff, QStringLiteral("xw"));
    TEmployeeEditFrm list;
    list.FormShow();
    const int firstShop = GetCommonInfo()->GetInfoList<ShopInfo>().first().Id;

    ModalScript dialogs;
    // First dialog: modify mode with its button and picture captions, shop2 preselected by id. It
    // moves the member to shop3 and renames them.
    dialogs.Then([&](QDialog* d) {
        auto* dlg = qobject_cast<TEmployeeInfoEditFrm*>(d);
        EXPECT_EQ(dlg->Button1->text(), QStringLiteral("确认修改"));
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("修改客服信息"));
        EXPECT_EQ(dlg->PictureOf(dlg->Button1)->Caption()->text(), QStringLiteral("确认修改"));
        EXPECT_EQ(GetComboId(dlg->ComboBox2), shop2) << "by id, although two shops share the short name";
        EXPECT_EQ(dlg->Edits[0]->text(), QStringLiteral("小王"));
        SelectComboId(dlg->ComboBox2, shop3);
        dlg->Edits[0]->setText(QStringLiteral("王小二"));
        dlg->Button1Click();
        return dlg->result();
    });
    // Second dialog, opened for the member whose shop is missing, falls back to the first shop and
    // is rejected without saving.
    dialogs.Then([&](QDialog* d) {
        auto* dlg = qobject_cast<TEmployeeInfoEditFrm*>(d);
        EXPECT_EQ(GetComboId(dlg->ComboBox2), firstShop) << "a shop that is gone leaves the first one";
        dlg->reject();
        return 0;
    });
    // Dirty flags are cleared so that the flags checked below come only from this modify.
    ClearDirtyFlags();
    ASSERT_TRUE(list.SelectKey(staff));
    list.Image1Click();
    EXPECT_TRUE(msgs.Texts().isEmpty()) << msgs.Last().toStdString();
    EXPECT_TRUE(Dirty(InfoListIndex::Employee));
    EXPECT_TRUE(Dirty(InfoListIndex::SysUser));
    EXPECT_EQ(Value(QStringLiteral("SELECT Shop FROM EmployeeInfo WHERE Id = ?"), {staff}).toInt(), shop3);
    bool renamed = false;
    // The loop keeps the result for the login's id. Its UserName must follow the member's new
    // name.
    for (const SysUserInfo& u : GetCommonInfo()->GetInfoList<SysUserInfo>())
        if (u.Id == user)
            renamed = u.UserName == QStringLiteral("王小二");
    EXPECT_TRUE(renamed) << "user combos show the new name";
    ASSERT_TRUE(list.SelectKey(gone));
    list.Image1Click();

    // A failing save shows the error, keeps the dialog open with its entries.
    FailWrites(QStringLiteral("EmployeeInfo"));
    msgs.Clear();
    dialogs.Then([&](QDialog* d) {
        auto* dlg = qobject_cast<TEmployeeInfoEditFrm*>(d);
        dlg->Edits[0]->setText(QStringLiteral("新名"));
        dlg->Button1Click();
        EXPECT_NE(dlg->result(), QDialog::Accepted);
        EXPECT_EQ(dlg->Edits[0]->text(), QStringLiteral("新名"));
        return dlg->result();
    });
    ASSERT_TRUE(list.SelectKey(staff));
    list.Image1Click();
    ASSERT_EQ(msgs.Texts().size(), 1);
    EXPECT_TRUE(msgs.Last().startsWith(QStringLiteral("保存客服信息失败: ")));
}

TEST_F(StaffWindowsTest, DeleteAsksTwiceForAMemberWithALogin)
{
    const int plain = AddStaff(QStringLiteral("甲"));
    const int withLogin = AddStaff(QStringLiteral("乙"));
    AddLogin(withLogin, QStringLiteral("yi"));
    TEmployeeEditFrm list;
    list.FormShow();
    // True while the login yi still passes CheckLogIn.
    auto logsIn = [] {
        LoginInfo info;
        return SysDao().CheckLogIn(QStringLiteral("yi"), QStringLiteral("pw"), info) == 0;
    };
    const QString first = QStringLiteral("确认删除此供客服信息吗？");
    const QString second = QStringLiteral("此客服已分配系统使用权限,确认删除此客服并删除此客服权限和登录信息吗？");

    // No at the first question: nothing.
    ASSERT_TRUE(list.SelectKey(plain));
    // Script queues the answers to the next questions in order. No at the first question stops the
    // delete.
    msgs.Script({MessageService::No});
    list.Image2Click();
    // A member without a login: one question.
    msgs.Clear();
    msgs.Script({MessageService::Yes});
    list.Image2Click();
    EXPECT_EQ(msgs.Texts(), QStringList{first});
    // Delete sets DeleteFlg to 1 rather than removing the row, after a single question for a
    // member without a login.
    EXPECT_EQ(Count(QStringLiteral("SELECT DeleteFlg FROM EmployeeInfo WHERE Id = ?"), {plain}), 1);

    // With a login: No at the second keeps member and login.
    ASSERT_TRUE(list.SelectKey(withLogin));
    msgs.Clear();
    // Yes then No asks both questions but keeps the member unflagged and the login working.
    msgs.Script({MessageService::Yes, MessageService::No});
    list.Image2Click();
    EXPECT_EQ(msgs.Texts(), (QStringList{first, second}));
    EXPECT_EQ(Count(QStringLiteral("SELECT DeleteFlg FROM EmployeeInfo WHERE Id = ?"), {withLogin}), 0);
    EXPECT_TRUE(logsIn());
    // Yes at both: member and login gone.
    msgs.Clear();
    msgs.Script({MessageService::Yes, MessageService::Yes});
    // Flags are cleared so the dirty checks show that this delete marks both lists.
    ClearDirtyFlags();
    list.Image2Click();
    EXPECT_EQ(msgs.Texts(), (QStringList{first, second}));
    EXPECT_EQ(Count(QStringLiteral("SELECT DeleteFlg FROM EmployeeInfo WHERE Id = ?"), {withLogin}), 1);
    EXPECT_FALSE(logsIn());
    EXPECT_TRUE(Dirty(InfoListIndex::Employee));
    EXPECT_TRUE(Dirty(InfoListIndex::SysUser));
    // Both members are now flagged deleted, so the list is empty.
    EXPECT_EQ(list.Model()->rowCount(), 0);

    // The empty list ignores modify and delete.
    ModalScript dialogs;
    msgs.Clear();
    // On an empty list, modify opens no dialog and delete asks no question.
    list.Image1Click();
    list.Image2Click();
    EXPECT_TRUE(dialogs.Shown().isEmpty());
    EXPECT_TRUE(msgs.Texts().isEmpty());
}

} // namespace
