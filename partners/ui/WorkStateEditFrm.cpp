/*
 * Stores the attendance state of one system user on one day through EmployeeDao::SetWorkState.
 * FormShow refills the user and state combos and resets the date. Button1Click saves whatever the
 * three controls then hold.
 */
#include "partners/ui/WorkStateEditFrm.h"

#include "core/CommonInfo.h"
#include "core/ui/kit/ComboFill.h"
#include "core/ui/kit/MessageService.h"
#include "partners/EmployeeDao.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QPushButton>

TWorkStateEditFrm::TWorkStateEditFrm(QWidget* parent)
    : FrmBase(QStringLiteral("WorkStateEditFrm"), QStringLiteral("考勤状态修改"), parent)
{
    AddHeaderTitle(QStringLiteral("考勤状态修改"));
    QFormLayout* form = AddForm(16);
    ComboBox1 = AddCombo(form, QStringLiteral("ComboBox1"), QStringLiteral("客服名称："));
    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    form->addRow(QStringLiteral("考勤日期："), DateTimePicker1);
    ComboBox4 = AddCombo(form, QStringLiteral("ComboBox4"), QStringLiteral("考勤状态："));
    Button1 = AddButton(AddButtonRow(), QStringLiteral("Button1"), QStringLiteral("确定"), [this] { Button1Click(); });
}

void TWorkStateEditFrm::FormShow()
{
    // Today and the logged-in user at every showing; the state keeps the last choice
    // (the first state until one is picked).
    CommonInfo* ci = GetCommonInfo();
    // The chosen state id is read before FillCodeCombo replaces the entries, because the refill
    // would otherwise lose it.
    const qint64 state = GetComboId(ComboBox4);
    FillCodeCombo(ComboBox4, ci->GetCodeList(CodeListIndex::WorkState), false);
    if (state >= 0)
        SelectComboId(ComboBox4, state);
    DateTimePicker1->setDate(QDate::currentDate());
    const LoginInfo* login = ci->GetLoginInfo();
    // With no login, -1 is passed as the user to preselect.
    FillSysUserCombo(ComboBox1, ci->GetInfoList<SysUserInfo>(), false, login ? login->UserId : -1);
}

bool TWorkStateEditFrm::Button1Click()
{
    // Both ids come from the combos, and a negative one ends the click with false and no message.
    const qint64 user = GetComboId(ComboBox1), state = GetComboId(ComboBox4);
    if (user < 0 || state < 0)
        return false;
    const QDate day = DateTimePicker1->date();
    // A failing store makes Guard return false, so no success message appears. The user id is
    // narrowed from qint64 to int.
    if (!Guard([&] { EmployeeDao().SetWorkState(int(user), day, int(state)); }, QStringLiteral("考勤状态修改失败: ")))
        return false;
    Msg().Information(this, QStringLiteral("保存成功!"));
    return true;
}
