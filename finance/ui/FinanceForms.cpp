#include "finance/ui/FinanceForms.h"

#include "core/ModuleSlots.h"
#include "core/ui/SlotOpeners.h"
#include "core/ui/kit/FormRegistry.h"
#include "finance/ui/FinanceHistoryFrm.h"
#include "finance/ui/PeriodStatementFrm.h"

void RegisterFinanceForms()
{
    FormRegistry::Register(QStringLiteral("TExpensesQryFrm"),
                           [] { return new TPeriodStatementFrm(PeriodStatement::Expense); });
    FormRegistry::Register(QStringLiteral("TIncomeQryFrm"), [] { return new TPeriodStatementFrm(PeriodStatement::Income); });
    FormRegistry::Register(QStringLiteral("TShouldPayQryFrm"),
                           [] { return new TPeriodStatementFrm(PeriodStatement::Payable); });
    FormRegistry::Register(QStringLiteral("TShouldIncomeQryFrm"),
                           [] { return new TPeriodStatementFrm(PeriodStatement::Receivable); });
    FormRegistry::Register(QStringLiteral("TFinanceHistoryFrm"), [] { return new TFinanceHistoryFrm; });

    // Every account-history slot opens the window for its kind of partner.
    for (int module = 0; module < ModuleSlots::kModuleCount; ++module) {
        for (int slot = 0; slot < ModuleSlots::kSlotsPerModule; ++slot) {
            const int id = ModuleSlots::SlotId(module, slot);
            const ModuleSlots::Slot& s = ModuleSlots::SlotAt(id);
            if (s.window != QLatin1String("TFinanceHistoryFrm"))
                continue;
            const int kind = s.historyMode;
            SlotOpeners::Register(id, [kind](QWidget* w) {
                if (auto* history = qobject_cast<TFinanceHistoryFrm*>(w))
                    history->ShowHistory(kind);
            });
        }
    }
}
