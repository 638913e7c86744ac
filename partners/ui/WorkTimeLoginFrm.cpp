/*
 * Clocks the logged-in user in or out at a moment taken from a replaceable clock, and shows that
 * moment in two read-only edits. Record fetches the moment and requires a login. It then passes
 * the user and the moment to EmployeeDao CheckIn or CheckOut and reports the moment that call
 * returns. Button3 only fetches and shows the time.
 */
#include "partners/ui/WorkTimeLoginFrm.h"

#include "core/CommonInfo.h"
#include "core/IniFile.h"
#include "core/ui/kit/MessageService.h"
#include "partners/EmployeeDao.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {
// A function-local static, built once, marking the moment at or before which a clock reading
// counts as unavailable.
const QDateTime& EarliestValid()
{
    static const QDateTime t(QDate(1900, 1, 1), QTime(0, 0));
    return t;
}
// A reading counts only when it is valid and later than 1900-01-01 00:00. A default QDateTime and
// that exact moment are both rejected.
bool Available(const QDateTime& m) { return m.isValid() && m > EarliestValid(); }
} // namespace

TWorkTimeLoginFrm::TWorkTimeLoginFrm(QWidget* parent)
    : FrmBase(QStringLiteral("WorkTimeLoginFrm"), QStringLiteral("考勤登录"), parent), m_clock([] { return GetServerTime(); })
{
    AddHeaderTitle(QStringLiteral("考勤登录"));
    QFormLayout* form = AddForm(16);
    Edit3 = AddEdit(form, QStringLiteral("Edit3"), QStringLiteral("员工名称："));
    Edit1 = AddEdit(form, QStringLiteral("Edit1"), QStringLiteral("服务器日期："));
    Edit2 = AddEdit(form, QStringLiteral("Edit2"), QStringLiteral("服务器时间："));
    // All three edits only display values, so the name and time cannot be typed over.
    for (QLineEdit* e : {Edit1, Edit2, Edit3})
        e->setReadOnly(true);
    QHBoxLayout* row = AddButtonRow();
    Button1 = AddButton(row, QStringLiteral("Button1"), QStringLiteral("上班登入"), [this] { Button1Click(); });
    Button2 = AddButton(row, QStringLiteral("Button2"), QStringLiteral("下班登出"), [this] { Button2Click(); });
    Button3 = AddButton(row, QStringLiteral("Button3"), QStringLiteral("获取时间"), [this] { Button3Click(); });
}

void TWorkTimeLoginFrm::FormShow()
{
    const LoginInfo* login = GetCommonInfo()->GetLoginInfo();
    Edit3->setText(login ? login->UserName : QString());
    Edit1->clear();
    Edit2->clear();
}

QDateTime TWorkTimeLoginFrm::FetchServerTime()
{
    const QDateTime m = m_clock();
    // Both edits are cleared on failure, so an earlier reading is not left beside the failure
    // message.
    if (!Available(m)) {
        Edit1->clear();
        Edit2->clear();
        Msg().Information(this, QStringLiteral("获取服务器时间失败!请检查和服务器的网络连接以及服务器上数据库所在文件夹的共享设置!"));
        return {};
    }
    Edit1->setText(m.toString(QStringLiteral("yyyy年MM月dd日")));
    Edit2->setText(m.toString(QStringLiteral("HH时mm分ss秒")));
    return m;
}

bool TWorkTimeLoginFrm::Record(bool checkIn)
{
    const QDateTime m = FetchServerTime();
    // FetchServerTime has already shown its own message, and this one adds which action failed.
    if (!Available(m)) {
        Msg().Information(this, checkIn ? QStringLiteral("未能获取服务器时间,登入失败!")
                                        : QStringLiteral("未能获取服务器时间,登出失败!"));
        return false;
    }
    const LoginInfo* login = GetCommonInfo()->GetLoginInfo();
    if (!login) {
        Msg().Information(this, QStringLiteral("请先登录系统!"));
        return false;
    }
    QDateTime r;
    const bool ok = Guard(
        [&] {
            EmployeeDao dao;
            // The same moment m that the edits now show is what gets recorded.
            r = checkIn ? dao.CheckIn(login->UserId, m) : dao.CheckOut(login->UserId, m);
        },
        checkIn ? QStringLiteral("登入失败: ") : QStringLiteral("登出失败: "));
    if (!ok)
        return false;
    // The message uses r, the moment the DAO call returned, rather than the fetched m.
    const QString date = r.date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString time = r.time().toString(QStringLiteral("HH:mm:ss"));
    Msg().Information(this, checkIn ? QStringLiteral("登入成功! 登入日期：") + date + QStringLiteral(" 登入时间:") + time
                                    : QStringLiteral("登出成功! 登出日期：") + date + QStringLiteral(" 登出时间:") + time);
    return true;
}

bool TWorkTimeLoginFrm::Button1Click() { return Record(true); }
bool TWorkTimeLoginFrm::Button2Click() { return Record(false); }
