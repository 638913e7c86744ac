/*
 * Maps each of four window type names to a function that makes a new window of that type, so the
 * form registry can create the marketplace order windows by name; RegisterMarketForms has to run
 * before any of these names is looked up.
 */
#include "sales/ui/MarketForms.h"

#include "core/ui/kit/FormRegistry.h"
#include "sales/ui/DownloadSettingFrm.h"
#include "sales/ui/OrderDetailFrm.h"
#include "sales/ui/OrderListDownloadFrm.h"
#include "sales/ui/PdtNameEditFrm.h"

void RegisterMarketForms()
{
    FormRegistry::Register(QStringLiteral("TOrderListDownloadFrm"), [] { return new TOrderListDownloadFrm; });
    FormRegistry::Register(QStringLiteral("TPdtNameEditFrm"), [] { return new TPdtNameEditFrm; });
    FormRegistry::Register(QStringLiteral("TDownloadSettingFrm"), [] { return new TDownloadSettingFrm; });
    FormRegistry::Register(QStringLiteral("TOrderDetailFrm"), [] { return new TOrderDetailFrm; });
}
