/*
 * Registers each staff window with FormRegistry under its class name, together with a factory that
 * creates that class with new and no parent. Only the factories are stored here; no window is
 * built until a factory is called.
 */
#include "partners/ui/StaffForms.h"

#include "core/ui/kit/FormRegistry.h"
#include "partners/ui/EmployeeEditFrm.h"
#include "partners/ui/EmployeeInfoEditFrm.h"
#include "partners/ui/EmployeeSellDetailQryFrm.h"
#include "partners/ui/EmployeeSellQryFrm.h"
#include "partners/ui/SalarySettingFrm.h"
#include "partners/ui/WorkStateEditFrm.h"
#include "partners/ui/WorkTimeLoginFrm.h"
#include "partners/ui/WorkTimeQryFrm.h"
#include "partners/ui/WorktimeSettingFrm.h"

void RegisterStaffForms()
{
    FormRegistry::Register(QStringLiteral("TEmployeeEditFrm"), [] { return new TEmployeeEditFrm; });
    FormRegistry::Register(QStringLiteral("TEmployeeInfoEditFrm"), [] { return new TEmployeeInfoEditFrm; });
    FormRegistry::Register(QStringLiteral("TWorkTimeLoginFrm"), [] { return new TWorkTimeLoginFrm; });
    FormRegistry::Register(QStringLiteral("TWorkTimeQryFrm"), [] { return new TWorkTimeQryFrm; });
    FormRegistry::Register(QStringLiteral("TWorkStateEditFrm"), [] { return new TWorkStateEditFrm; });
    FormRegistry::Register(QStringLiteral("TWorktimeSettingFrm"), [] { return new TWorktimeSettingFrm; });
    FormRegistry::Register(QStringLiteral("TEmployeeSellQryFrm"), [] { return new TEmployeeSellQryFrm; });
    FormRegistry::Register(QStringLiteral("TEmployeeSellDetailQryFrm"), [] { return new TEmployeeSellDetailQryFrm; });
    FormRegistry::Register(QStringLiteral("TSalarySettingFrm"), [] { return new TSalarySettingFrm; });
}
