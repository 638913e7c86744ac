/*
 * Registers the core windows with FormRegistry under their class names, each as a factory making a
 * new instance, then adds the admin windows through RegisterAdminForms.
 */
#include "core/ui/CoreForms.h"

#include "core/ui/AdminForms.h"
#include "core/ui/DatabaseSettingFrm.h"
#include "core/ui/kit/FormRegistry.h"
#include "core/ui/FrmContainer.h"
#include "core/ui/MainFrm.h"

void RegisterCoreForms()
{
    FormRegistry::Register(QStringLiteral("TFrmContainer"), [] { return new TFrmContainer; });
    FormRegistry::Register(QStringLiteral("TDatabaseSettingFrm"), [] { return new TDatabaseSettingFrm; });
    FormRegistry::Register(QStringLiteral("TMainFrm"), [] { return new TMainFrm; });
    RegisterAdminForms();
}
