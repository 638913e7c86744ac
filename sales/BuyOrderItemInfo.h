#pragma once
#include <QString>

// One line of a purchase order (a BuyOrderItem row).
struct BuyOrderItemInfo {
    int Id = 0;
    int Idd = 0;
    QString OrderId;
    int SpareId = -1;
    QString PdtCode;
    QString PdtStyleString;
    QString PdtStyleStringName;
    double ItemPrice = 0;
    double ItemCount = 0;
    QString Rem;
};
