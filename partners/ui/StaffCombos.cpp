#include "partners/ui/StaffCombos.h"

#include "core/CommonInfo.h"
#include "core/ui/kit/ComboFill.h"

#include <QComboBox>

namespace StaffCombos {

bool FillUserCombo(QComboBox* combo)
{
    CommonInfo* ci = GetCommonInfo();
    const LoginInfo* login = ci->GetLoginInfo();
    const bool admin = login && login->AuthGroupId == 1;
    FillSysUserCombo(combo, ci->GetInfoList<SysUserInfo>(), false, login ? login->UserId : -1);
    if (admin) {
        combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
    } else if (!login || !SelectComboId(combo, login->UserId)) {
        // Never someone else's figures: without the own user nothing is chosen.
        combo->setCurrentIndex(-1);
    }
    combo->setEnabled(admin);
    return combo->currentIndex() >= 0;
}

void FillMonthCombo(QComboBox* combo, const QDate& today)
{
    combo->clear();
    for (int m = 1; m <= 12; ++m)
        combo->addItem(QString::number(m) + QStringLiteral("月"), m);
    combo->setCurrentIndex(today.month() - 1);
}

int SelectedMonth(const QComboBox* combo)
{
    if (!combo || combo->currentIndex() < 0)
        return -1;
    bool ok = false;
    const int m = combo->currentData().toInt(&ok);
    return ok ? m : -1;
}

bool SelectData(QComboBox* combo, int value)
{
    const int i = combo->findData(value);
    combo->setCurrentIndex(i);
    return i >= 0;
}

} // namespace StaffCombos
