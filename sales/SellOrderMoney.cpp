/*
 * Computes the money texts of the sales order editor: the total, the received and receivable
 * fields for a state, the received field's label, and the advance and received amounts to store.
 * Amounts are read through TextToNumber with 0 as fallback and written back through FormatNumber.
 */
#include "sales/SellOrderMoney.h"

#include "core/Utils.h"

namespace SellOrderMoney {
namespace {
bool AdvanceState(int state) { return state == 88 || state == 89; }
double Amount(const QString& text) { return TextToNumber(text, 0); }
} // namespace

QString Total(const QString& price, const QString& discount, const QString& otherPay)
{
    return FormatNumber(Amount(price) - Amount(discount) - Amount(otherPay));
}

Income Apply(int state, const QString& total, const QString& received)
{
    const double t = TextToNumber(total, 0);
    switch (state) {
    case 90:
    // Example: total "100" and received "30" in state 90 give received "30" and receivable "70".
    case 110: return {received, FormatNumber(t - TextToNumber(received, 0))};
    case 91: return {FormatNumber(t), QStringLiteral("0")};
    case 92: return {QStringLiteral("0"), QStringLiteral("0")};
    default: return {received, QStringLiteral("0")};
    }
}

// Unlike Apply, this starts from the stored advance rather than the typed field: total 100 with an
// advance of 30 in state 90 gives 30 and 70.
Pick ForPickedState(int state, const QString& total, double rowPreIncome)
{
    const double t = TextToNumber(total, 0);
    const QString pre = FormatNumber(rowPreIncome);
    switch (state) {
    case 90:
    case 110: return {QStringLiteral("实收"), {pre, FormatNumber(t - rowPreIncome)}};
    case 91: return {QStringLiteral("实收"), {FormatNumber(t), QStringLiteral("0")}};
    case 92: return {QStringLiteral("实收"), {QStringLiteral("0"), QStringLiteral("0")}};
    default: return {QStringLiteral("预收"), {pre, QStringLiteral("0")}};
    }
}

QString ReceivedLabel(int state) { return AdvanceState(state) ? QStringLiteral("预收") : QStringLiteral("实收"); }

// In 88 and 89 the field is stored as the advance and nothing counts as received; otherwise the
// stored advance is kept and the field becomes the received amount.
Stored StoredIncome(int state, const QString& received, double rowPreIncome)
{
    const double r = TextToNumber(received, 0);
    if (AdvanceState(state))
        return {r, 0};
    return {rowPreIncome, r};
}

} // namespace SellOrderMoney
