#pragma once
#include "sales/BuyOrderItemInfo.h"

#include <QDateTime>
#include <QList>
#include <QString>

// A purchase order: one BuyOrders row and its lines. Every member but `Items` is stored in
// the column of the same name.
struct BuyOrderInfo {
    int Id = 0;
    QString OrderId;
    QString InitOrderId; // the supplier's own number of the order
    QDateTime OrderDate;
    int SupplierId = -1;
    int SupplierFromType = 0;
    int WarehouseId = 0;
    int ShopId = 0;
    double OrderPrice = 0;
    double Discount = 0;
    double OtherPay = 0; // extra cost, spread over the lines when the goods come in
    double AllPay = 0;
    double PrePay = 0;
    double ActuallyPay = 0;
    double ShouldPay = 0;
    int ChargeId = 0;
    int OperatorId = 0;
    int State = 0; // always 98
    int BuyState = 0;
    QString Rem;
    // The order's write count as read: every write of the order or its lines raises the
    // stored one, so a copy whose count differs is no longer what is stored.
    int RowVersion = 0;
    QList<BuyOrderItemInfo> Items;
};
