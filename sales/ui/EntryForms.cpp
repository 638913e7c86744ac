/*
 * Registers eight windows with FormRegistry under their class names: purchase, sale and return
 * entry, the two launchers and the two return queries. Each comes with a factory that creates a
 * fresh instance with no parent whenever it is called.
 */
#include "sales/ui/EntryForms.h"

#include "core/ui/kit/FormRegistry.h"
#include "sales/ui/EntryFuncsFrm.h"
#include "sales/ui/ReturnQryFrm.h"
#include "sales/ui/SingleEntryFrm.h"

void RegisterEntryForms()
{
    FormRegistry::Register(QStringLiteral("TPdtBuyFrm"), [] { return new TPdtBuyFrm; });
    FormRegistry::Register(QStringLiteral("TPdtBuyReturnFrm"), [] { return new TPdtBuyReturnFrm; });
    FormRegistry::Register(QStringLiteral("TPdtBuyFuncsFrm"), [] { return new TPdtBuyFuncsFrm; });
    FormRegistry::Register(QStringLiteral("TPdtSellFrm"), [] { return new TPdtSellFrm; });
    FormRegistry::Register(QStringLiteral("TPdtSellReturnFrm"), [] { return new TPdtSellReturnFrm; });
    FormRegistry::Register(QStringLiteral("TPdtSellFuncsFrm"), [] { return new TPdtSellFuncsFrm; });
    FormRegistry::Register(QStringLiteral("TClientReturnQryFrm"), [] { return new TClientReturnQryFrm; });
    FormRegistry::Register(QStringLiteral("TSupplierReturnQryFrm"), [] { return new TSupplierReturnQryFrm; });
}
