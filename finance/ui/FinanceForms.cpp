#include "finance/ui/FinanceForms.h"

#include "core/ui/kit/FormRegistry.h"
#include "finance/ui/AssetsLiabilitiesTblFrm.h"
#include "finance/ui/PdtCountChartFrm.h"
#include "finance/ui/ProfitTblFrm.h"
#include "finance/ui/StatChartFrm.h"
#include "finance/ui/StatisticsFuncFrm.h"

void RegisterFinanceForms()
{
    FormRegistry::Register(QStringLiteral("TStatisticsFuncFrm"), [] { return new TStatisticsFuncFrm; });
    FormRegistry::Register(QStringLiteral("TPdtSellByPdtCodeFrm"), [] { return new TPdtSellByPdtCodeFrm; });
    FormRegistry::Register(QStringLiteral("TPdtSellByDateFrm"), [] { return new TPdtSellByDateFrm; });
    FormRegistry::Register(QStringLiteral("TPdtSellByClientTypeFrm"), [] { return new TPdtSellByClientTypeFrm; });
    FormRegistry::Register(QStringLiteral("TProfitByDateFrm"), [] { return new TProfitByDateFrm; });
    FormRegistry::Register(QStringLiteral("TPdtCountChartFrm"), [] { return new TPdtCountChartFrm; });
    FormRegistry::Register(QStringLiteral("TProfitTblFrm"), [] { return new TProfitTblFrm; });
    FormRegistry::Register(QStringLiteral("TAssetsLiabilitiesTblFrm"), [] { return new TAssetsLiabilitiesTblFrm; });
}
