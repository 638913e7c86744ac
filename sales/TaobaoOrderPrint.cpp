/*
 * Turns a marketplace order and its printed lines into the report's named texts. The buyer's
 * message is split into three pieces, and the page address into a receiver and a delivery address.
 * The money texts come from the lines' sum and the order's total. Fill sets every text even after
 * one fails, and reports whether all were set.
 */
#include "sales/TaobaoOrderPrint.h"

#include "core/Utils.h"

#include <QRegularExpression>

namespace TaobaoOrderPrint {

QString NotReadMessage() { return QStringLiteral("请在详情页显示完后再开始打印!"); }

QStringList SplitMessage(const QString& message)
{
    constexpr int kChunk = 50;
    QStringList parts{QString(), QString(), QString()};
    int part = 0, count = 0;
    // Low surrogates are not counted, so a pair counts once. The move to the next piece happens on
    // the 51st character, and never past the third piece, which takes the rest.
    for (int i = 0; i < message.size(); ++i) {
        const QChar c = message.at(i);
        // A character outside the basic plane is two UTF-16 units; it stays whole.
        if (!c.isLowSurrogate()) {
            if (count == kChunk && part < 2) {
                ++part;
                count = 0;
            }
            ++count;
        }
        parts[part] += c;
    }
    return parts;
}

AddressParts SplitAddress(const QString& address)
{
    // Pieces holding only blanks are dropped before indexing, so in "张三，，138…" the second piece is
    // "138…".
    const QStringList pieces = SplitByString(address, QStringLiteral("，"), 0).filter(QRegularExpression(QStringLiteral("\\S")));
    AddressParts parts;
    if (!pieces.isEmpty())
        parts.Receiver = pieces.at(0).trimmed();
    if (pieces.size() >= 4)
        parts.Addr = ReplaceChar(pieces.at(3).trimmed(), QLatin1Char(' '), QLatin1Char('-'));
    return parts;
}

bool Fill(ReportTextTarget& project, const WebOrderInfo& order, const QString& shopName, double linesTotal)
{
    const AddressParts address = SplitAddress(order.Addr);
    const QStringList rem = SplitMessage(order.BuyerMessage);
    // The discount is the printed lines' sum minus the marketplace total: lines of 120 and a total
    // of 100 print 20.
    const QList<std::pair<QString, QString>> texts{
        {QStringLiteral("ShopName"), shopName},
        {QStringLiteral("OrderId"), order.OrderId},
        {QStringLiteral("OrderDate"), order.OrderDate.toString(QStringLiteral("yyyy年MM月dd日"))},
        {QStringLiteral("UserName"), order.BuyerText1 + QLatin1Char('/') + address.Receiver},
        {QStringLiteral("Tel"), order.Tel},
        {QStringLiteral("Addr"), address.Addr},
        {QStringLiteral("Discount"), FormatNumber(linesTotal - order.TotalPrice)},
        {QStringLiteral("TotalPrice"), FormatNumber(linesTotal)},
        {QStringLiteral("TotalU"), MoneyToChinese(order.TotalPrice)},
        {QStringLiteral("TotalL"), FormatNumber(order.TotalPrice)},
        {QStringLiteral("Rem"), rem.at(0)},
        {QStringLiteral("Rem2"), rem.at(1)},
        {QStringLiteral("Rem3"), rem.at(2)},
    };
    bool all = true;
    for (const auto& [name, text] : texts)
        all = SetReportText(project, kReport, name, text) && all;
    return all;
}

} // namespace TaobaoOrderPrint
