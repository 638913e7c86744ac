#pragma once
#include <QString>

// The money fields of the sales order editor: what "总额", the received field and
// "应收" show for a state, and which order amounts are stored from them. Amounts are
// shown "0.##"; a text that is no number counts 0.
namespace SellOrderMoney {

// "总额": goods total - discount - other payment, as typed (in doubles: a 4-byte float
// shows 131072.01 as 131072.02).
QString Total(const QString& price, const QString& discount, const QString& otherPay);

struct Income {
    QString received;   // the received field (Edit6)
    QString receivable; // "应收" (Edit7)
};
// The received and receivable rule after a change of the total or of the received
// field: 90/110 receivable = total - received; 91 received = total, receivable 0;
// 92 both 0; 88/89 receivable 0 (received as typed).
Income Apply(int state, const QString& total, const QString& received);

// A state picked for an existing order whose stored advance is `rowPreIncome`.
struct Pick {
    QString label; // "预收" or "实收"
    Income income;
};
Pick ForPickedState(int state, const QString& total, double rowPreIncome);

// "预收" while the order is still unpaid or paid in advance (88, 89), else "实收".
QString ReceivedLabel(int state);

// The stored advance and received amounts from the received field.
struct Stored {
    double preIncome = 0;
    double actuallyIncome = 0;
};
Stored StoredIncome(int state, const QString& received, double rowPreIncome);

} // namespace SellOrderMoney
