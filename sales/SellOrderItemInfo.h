#pragma once
#include <QString>

// One line of a sales order (a SellOrderItem row). The line belongs to its order through
// the order number `OrderId`; `Idd` is its number within the order, 1 for the first line.
struct SellOrderItemInfo {
    int Id = 0;
    int Idd = 0;
    QString OrderId;
    int SpareId = -1;
    QString PdtCode;
    QString PdtStyleString;
    QString PdtStyleStringName;
    double ItemPrice = 0;
    double ItemCount = 0;
    double ItemProfit = 0; // unit profit, set when the line leaves stock
    double ItemCost = 0;   // unit cost, set when the line leaves stock
    QString Rem;
};
