#pragma once
#include "platform/report/ReportText.h"
#include "sales/WebOrderInfo.h"

#include <QString>
#include <QStringList>

// The data side of printing a marketplace order: the texts of report "TaobaoOrder"
// (project rave/TaobaoOrder.rav, page "TaobaoOrder.MainPage"). Its line band shows the
// rows of PdtOrderDao::GetPdtOrderPrintQry.
namespace TaobaoOrderPrint {

inline const QString kProject = QStringLiteral("TaobaoOrder");
inline const QString kReport = QStringLiteral("TaobaoOrder");

// The refusal before the detail page's address was read.
QString NotReadMessage(); // "请在详情页显示完后再开始打印!"

// The buyer's message in three pieces of at most 50 characters (the third takes the
// rest, however long): Rem, Rem2, Rem3. Characters, not UTF-16 units, are counted.
QStringList SplitMessage(const QString& message);

// The receiver and the delivery address from the page's address "张三，138…，省，市 区 路":
// the receiver is the first "，" piece, the address the fourth with every blank written
// "-". Empty pieces do not count; a missing piece gives an empty text.
struct AddressParts {
    QString Receiver;
    QString Addr;
};
AddressParts SplitAddress(const QString& address);

// Fills every text of the printout. `linesTotal` is the sum of the printed lines (price x
// quantity); the marketplace total is the order's TotalPrice. False when the project
// lacks one of the components (the report project then refuses to run).
bool Fill(ReportTextTarget& project, const WebOrderInfo& order, const QString& shopName, double linesTotal);

} // namespace TaobaoOrderPrint
