#pragma once
#include "sales/SellOrderItemInfo.h"

#include <QDateTime>
#include <QList>
#include <QString>

// A sales order: one SellOrders row and its lines. Every member but `Items` is stored in
// the column of the same name. The record owns its lines; an order without lines has an
// empty list.
struct SellOrderInfo {
    int Id = 0;
    QString OrderId;
    QString InitOrderId; // the marketplace's own number of an imported order
    QDateTime OrderDate;
    int ClientId = -1;
    int ClientFromType = 0;
    int WarehouseId = 0;
    int ShopId = 0;
    double OrderCost = 0;
    double OrderPrice = 0;
    double OrderProfit = 0;
    double Discount = 0;
    double OtherPay = 0;
    double PreIncome = 0;
    double AllIncome = 0;
    double ActuallyIncome = 0;
    double ShouldIncome = 0;
    int ChargeId = 0;
    int OperatorId = 0;
    int State = 0; // 98 a saved order, 99 a held till sale
    QString NickName;
    QString UserName;
    QString PostType;
    double PostFee = 0;
    QString RemarkState;
    QString DetailUrl;
    int SellState = 0;
    QString Rem;
    // The order's write count as read: every write of the order or its lines raises the
    // stored one, so a copy whose count differs is no longer what is stored.
    int RowVersion = 0;
    QList<SellOrderItemInfo> Items;
};
