/*
 * Builds the finance launcher panel from a constant table that gives each of the eleven buttons a
 * caption, a window name, a container slot and a history kind. The constructor lays the buttons
 * out in three columns and wires each one to Open with its number. RightOf takes a button's right
 * from its slot in ModuleSlots, or falls back to kQueryRight when the slot is -1. Open hands plain
 * windows to ShowWindowModeless together with that right. For the two account-history buttons it
 * checks the right itself, fetches the registered TFinanceHistoryFrm and runs ShowHistory with the
 * button's kind.
 */
#include "finance/ui/FinanceFuncsFrm.h"

#include "core/ModuleSlots.h"
#include "core/ui/FrmContainer.h"
#include "core/ui/kit/FormRegistry.h"
#include "core/ui/kit/MessageService.h"
#include "finance/ui/FinanceHistoryFrm.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One table row per button; the row index is the button number minus one.
struct LauncherButton {
    const char* caption;
    const char* window;
    int slot;        // the container function that opens the same window, -1 for none
    int historyKind; // 0 clients / 1 suppliers for the account history, else -1
};

// Buttons 1 to 11.
const LauncherButton kButtons[TFinanceFuncsFrm::kButtonCount] = {
    {"销售明细", "TPdtSellDetailFrm", -1, -1},
    {"采购明细", "TPdtBuyDetailFrm", -1, -1},
    {"应收明细", "TShouldIncomeQryFrm", 46, -1},
    {"应付明细", "TShouldPayQryFrm", 47, -1},
    {"营业支出查询", "TExpensesQryFrm", 51, -1},
    {"收入查询 ", "TIncomeQryFrm", 50, -1},
    {"收支总表", "TSumIncomeExpenseQryFrm", 52, -1},
    {"营业支出", "TExpensesEditFrm", 44, -1},
    {"供应商账务往来", "TFinanceHistoryFrm", 48, 1},
    {"其他收入", "TOtherIncomeEditFrm", 45, -1},
    {"客户账务往来", "TFinanceHistoryFrm", 49, 0},
};

} // namespace

TFinanceFuncsFrm::TFinanceFuncsFrm(QWidget* parent)
    : FrmBase(QStringLiteral("FinanceFuncsFrm"), QStringLiteral("财务管理"), parent)
{
    QVBoxLayout* outer = PaddedOuter();
    auto* columns = new QHBoxLayout;
    columns->setSpacing(24);
    outer->addLayout(columns);
    // Index n-1 holds the address of member Button<n>, so the loop can store each created button
    // in its member by number.
    QPushButton** fields[kButtonCount] = {&Button1, &Button2, &Button3, &Button4,  &Button5, &Button6,
                                          &Button7, &Button8, &Button9, &Button10, &Button11};
    // Left 1-4, middle 5-7, right 8, 10, 9, 11; rows at the same heights in each column.
    const QList<QList<int>> layout = {{1, 2, 3, 4}, {5, 6, 7}, {8, 10, 9, 11}};
    for (const QList<int>& numbers : layout) {
        // In the window's layout before the buttons, so their pictures take their places;
        // the buttons go above the closing stretch.
        auto* column = new QVBoxLayout;
        column->setSpacing(12);
        columns->addLayout(column);
        column->addStretch();
        for (int n : numbers)
            *fields[n - 1] = AddButton(column, QStringLiteral("Button%1").arg(n),
                                       QString::fromUtf8(kButtons[n - 1].caption), [this, n] { Open(n); }, 130, 36);
    }
}

QPushButton* TFinanceFuncsFrm::ButtonAt(int n) const
{
    QPushButton* const buttons[kButtonCount] = {Button1, Button2, Button3, Button4,  Button5, Button6,
                                                Button7, Button8, Button9, Button10, Button11};
    // Numbers outside 1..11, such as 0 or 12, give null instead of indexing past the array.
    return n >= 1 && n <= kButtonCount ? buttons[n - 1] : nullptr;
}

int TFinanceFuncsFrm::RightOf(int n)
{
    if (n < 1 || n > kButtonCount)
        return 0;
    const int slot = kButtons[n - 1].slot;
    // Button 8 has slot 44, so it needs that slot's right. Button 1 has slot -1, so it needs
    // kQueryRight, which is 19.
    return slot >= 0 ? ModuleSlots::SlotAt(slot).right : kQueryRight;
}

bool TFinanceFuncsFrm::Open(int n)
{
    if (n < 1 || n > kButtonCount)
        return false;
    const LauncherButton& b = kButtons[n - 1];
    // Windows with historyKind -1 are passed by name with their right, and the result of
    // ShowWindowModeless is returned.
    if (b.historyKind < 0)
        return ShowWindowModeless(QString::fromLatin1(b.window), RightOf(n), this);
    // History windows check the right here and show the group message when it is missing.
    if (!CurrentUserHasRight(RightOf(n))) {
        Msg().Information(this, QStringLiteral("您所在的用户组没有权限访问该模块!"));
        return false;
    }
    // Get returns null when no TFinanceHistoryFrm is registered under that name.
    auto* history = FormRegistry::Get<TFinanceHistoryFrm>(QString::fromLatin1(b.window));
    if (!history)
        return false; // not part of this program
    // Button 9 has kind 1 and shows suppliers; button 11 has kind 0 and shows clients.
    history->ShowHistory(b.historyKind);
    return true;
}
