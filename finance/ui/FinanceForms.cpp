/*
 * Registers a factory for each finance window under a window name with FormRegistry, then links
 * the module-container slots that name the account-history window to an opener.
 * TPeriodStatementFrm is registered under four names, each built with its own PeriodStatement
 * kind. The slot pass reads each slot's window name and historyMode from ModuleSlots. For each
 * matching slot it registers a callback that, given the opened widget, calls ShowHistory with that
 * slot's kind.
 */
#include "finance/ui/FinanceForms.h"

#include "core/ModuleSlots.h"
#include "core/ui/SlotOpeners.h"
#include "core/ui/kit/FormRegistry.h"
#include "finance/ui/AssetsLiabilitiesTblFrm.h"
#include "finance/ui/DealShouldAmountFrm.h"
#include "finance/ui/FinanceFuncsFrm.h"
#include "finance/ui/ExpensesEditFrm.h"
#include "finance/ui/FinanceHistoryFrm.h"
#include "finance/ui/OtherIncomeEditFrm.h"
#include "finance/ui/PdtCountChartFrm.h"
#include "finance/ui/PdtDetailFrm.h"
#include "finance/ui/PeriodStatementFrm.h"
#include "finance/ui/ProfitTblFrm.h"
#include "finance/ui/StatChartFrm.h"
#include "finance/ui/StatisticsFuncFrm.h"
#include "finance/ui/SumIncomeExpenseQryFrm.h"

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

    // Expenses, income, payables and receivables share one window class; only the PeriodStatement
    // argument differs. Each factory call builds a new window, so every name yields its own
    // instance.
    FormRegistry::Register(QStringLiteral("TExpensesQryFrm"),
                           [] { return new TPeriodStatementFrm(PeriodStatement::Expense); });
    FormRegistry::Register(QStringLiteral("TIncomeQryFrm"), [] { return new TPeriodStatementFrm(PeriodStatement::Income); });
    FormRegistry::Register(QStringLiteral("TShouldPayQryFrm"),
                           [] { return new TPeriodStatementFrm(PeriodStatement::Payable); });
    FormRegistry::Register(QStringLiteral("TShouldIncomeQryFrm"),
                           [] { return new TPeriodStatementFrm(PeriodStatement::Receivable); });
    FormRegistry::Register(QStringLiteral("TFinanceHistoryFrm"), [] { return new TFinanceHistoryFrm; });
    FormRegistry::Register(QStringLiteral("TOtherIncomeEditFrm"), [] { return new TOtherIncomeEditFrm; });
    FormRegistry::Register(QStringLiteral("TDealShouldAmountFrm"), [] { return new TDealShouldAmountFrm; });
    FormRegistry::Register(QStringLiteral("TPdtBuyDetailFrm"), [] { return new TPdtBuyDetailFrm; });
    FormRegistry::Register(QStringLiteral("TPdtSellDetailFrm"), [] { return new TPdtSellDetailFrm; });
    FormRegistry::Register(QStringLiteral("TSumIncomeExpenseQryFrm"), [] { return new TSumIncomeExpenseQryFrm; });
    FormRegistry::Register(QStringLiteral("TFinanceFuncsFrm"), [] { return new TFinanceFuncsFrm; });
    FormRegistry::Register(QStringLiteral("TExpensesEditFrm"), [] { return new TExpensesEditFrm; });

    // Every account-history slot opens the window for its kind of partner.
    for (int module = 0; module < ModuleSlots::kModuleCount; ++module) {
        // Every slot id of every module is visited; SlotId turns the module and slot pair into the
        // id that SlotAt and SlotOpeners::Register use.
        for (int slot = 0; slot < ModuleSlots::kSlotsPerModule; ++slot) {
            const int id = ModuleSlots::SlotId(module, slot);
            const ModuleSlots::Slot& s = ModuleSlots::SlotAt(id);
            // Only slots whose window is exactly "TFinanceHistoryFrm" get an opener; every other
            // slot keeps whatever opener it has.
            if (s.window != QLatin1String("TFinanceHistoryFrm"))
                continue;
            // The kind is copied out of the slot and captured by value. The opener then carries
            // its own client or supplier kind and does not read the slot table again when it runs.
            const int kind = s.historyMode;
            SlotOpeners::Register(id, [kind](QWidget* w) {
                // qobject_cast yields null when the widget passed in is not a TFinanceHistoryFrm,
                // and the opener then does nothing.
                if (auto* history = qobject_cast<TFinanceHistoryFrm*>(w))
                    history->ShowHistory(kind);
            });
        }
    }
}
