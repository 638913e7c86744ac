/*
 * Maps the class name of each administration window to a factory that builds a new instance with
 * no arguments, so the form registry can create these windows by name. The lambdas capture
 * nothing, and each call to a factory gives a separate window.
 */
#include "core/ui/AdminForms.h"

#include "core/ui/AboutFrm.h"
#include "core/ui/AdminEditFrm.h"
#include "core/ui/AdminInfoEditFrm.h"
#include "core/ui/AuthEditFrm.h"
#include "core/ui/AuthNewFrm.h"
#include "core/ui/EmployeeAuthEditFrm.h"
#include "core/ui/EmployeeAuthQryFrm.h"
#include "core/ui/kit/FormRegistry.h"
#include "core/ui/HelpFrm.h"
#include "core/ui/MailSettingFrm.h"
#include "core/ui/ResFrm.h"

// Lookups by any of these names can succeed only after this has run.
void RegisterAdminForms()
{
    FormRegistry::Register(QStringLiteral("TMailSettingFrm"), [] { return new TMailSettingFrm; });
    FormRegistry::Register(QStringLiteral("TEmployeeAuthQryFrm"), [] { return new TEmployeeAuthQryFrm; });
    FormRegistry::Register(QStringLiteral("TEmployeeAuthEditFrm"), [] { return new TEmployeeAuthEditFrm; });
    FormRegistry::Register(QStringLiteral("TAdminEditFrm"), [] { return new TAdminEditFrm; });
    FormRegistry::Register(QStringLiteral("TAuthEditFrm"), [] { return new TAuthEditFrm; });
    // TAuthEditFrm::NewFrm passes this same name to Sub when it opens its add-group dialog.
    FormRegistry::Register(QStringLiteral("TAuthNewFrm"), [] { return new TAuthNewFrm; });
    FormRegistry::Register(QStringLiteral("TAdminInfoEditFrm"), [] { return new TAdminInfoEditFrm; });
    FormRegistry::Register(QStringLiteral("THelpFrm"), [] { return new THelpFrm; });
    FormRegistry::Register(QStringLiteral("TAboutFrm"), [] { return new TAboutFrm; });
    FormRegistry::Register(QStringLiteral("TResFrm"), [] { return new TResFrm; });
}
