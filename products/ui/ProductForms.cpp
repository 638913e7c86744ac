#include "products/ui/ProductForms.h"

#include "core/ui/kit/FormRegistry.h"
#include "products/ui/PdtCreatePdtNameFrm.h"
#include "products/ui/PdtCtrlFrm.h"
#include "products/ui/PdtEditFrm.h"
#include "products/ui/PdtStyleSelFrm.h"
#include "products/ui/StyleEditFrm.h"

void RegisterProductForms()
{
    FormRegistry::Register(QStringLiteral("TPdtCtrlFrm"), [] { return new TPdtCtrlFrm; });
    FormRegistry::Register(QStringLiteral("TPdtEditFrm"), [] { return new TPdtEditFrm; });
    FormRegistry::Register(QStringLiteral("TStyleEditFrm"), [] { return new TStyleEditFrm; });
    FormRegistry::Register(QStringLiteral("TPdtStyleSelFrm"), [] { return new TPdtStyleSelFrm; });
    FormRegistry::Register(QStringLiteral("TPdtCreatePdtNameFrm"), [] { return new TPdtCreatePdtNameFrm; });
}
