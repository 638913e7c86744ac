/*
 * Fills and reads the combos of the staff windows and builds their query row. FillUserCombo ties
 * the user choice to the login: auth group 1 may pick anyone, while everyone else is held to their
 * own user. MakeQueryRow creates its combos on a new panel but fills only the month combo, leaving
 * the user and year combos empty.
 */
#include "partners/ui/StaffCombos.h"

#include "core/CommonInfo.h"
#include "core/ui/kit/ComboFill.h"
#include "core/ui/kit/MessageService.h"
#include "core/ui/kit/YearList.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

namespace StaffCombos {

bool FillUserCombo(QComboBox* combo)
{
    CommonInfo* ci = GetCommonInfo();
    const LoginInfo* login = ci->GetLoginInfo();
    // Auth group 1 counts as administrator; without a login nobody does.
    const bool admin = login && login->AuthGroupId == 1;
    FillSysUserCombo(combo, ci->GetInfoList<SysUserInfo>(), false, login ? login->UserId : -1);
    if (admin) {
        combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
    } else if (!login || !SelectComboId(combo, login->UserId)) {
        // Never someone else's figures: without the own user nothing is chosen.
        combo->setCurrentIndex(-1);
    }
    combo->setEnabled(admin);
    // False for a non-administrator whose own user is not in the list, or when there is no login,
    // since nothing is chosen then.
    return combo->currentIndex() >= 0;
}

void FillMonthCombo(QComboBox* combo, const QDate& today)
{
    combo->clear();
    for (int m = 1; m <= 12; ++m)
        combo->addItem(QString::number(m) + QStringLiteral("月"), m);
    // Items start at 1月, so the index is the month minus 1: a date in March selects index 2.
    combo->setCurrentIndex(today.month() - 1);
}

int SelectedMonth(const QComboBox* combo)
{
    if (!combo || combo->currentIndex() < 0)
        return -1;
    bool ok = false;
    const int m = combo->currentData().toInt(&ok);
    // An item whose data is not an integer counts as no choice.
    return ok ? m : -1;
}

bool SelectData(QComboBox* combo, int value)
{
    const int i = combo->findData(value);
    // findData gives -1 when no item carries the value, and setting that index also clears the
    // current choice.
    combo->setCurrentIndex(i);
    return i >= 0;
}

QueryRow MakeQueryRow(QWidget* parent, const QString& userLabel, bool withMonth)
{
    QueryRow q;
    q.panel = new QWidget(parent);
    q.row = new QHBoxLayout(q.panel);
    auto combo = [&](const char* name, const QString& label) {
        auto* c = new QComboBox(q.panel);
        c->setObjectName(QString::fromLatin1(name));
        q.row->addWidget(new QLabel(label, q.panel));
        q.row->addWidget(c);
        return c;
    };
    q.user = combo("ComboBox3", userLabel);
    q.year = combo("ComboBox1", QStringLiteral("查询年份:"));
    if (withMonth) {
        q.month = combo("ComboBox2", QStringLiteral("查询月份:"));
        FillMonthCombo(q.month);
    }
    return q;
}

bool CheckQueryChoice(QWidget* owner, const QueryRow& q)
{
    if (GetComboId(q.user) < 0) {
        Msg().Information(owner, QStringLiteral("请先选择查询员工"));
        return false;
    }
    // The month is checked only when the row was built with a month combo, which is when q.month
    // is not null.
    if (SelectedYear(q.year) < 0 || (q.month && SelectedMonth(q.month) < 0)) {
        Msg().Information(owner, q.month ? QStringLiteral("请先选择查询年份和月份") : QStringLiteral("请先选择查询年份"));
        return false;
    }
    return true;
}

} // namespace StaffCombos
