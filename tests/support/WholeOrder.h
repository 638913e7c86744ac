#pragma once
// One whole sales order saved as an editor's save writes it: its lines of product "100001"
// (which the caller has added), then the order row (paid, nothing taken from stock), in one
// transaction.
#include "core/Transaction.h"
#include "sales/OrderDao.h"

#include <QDateTime>
#include <QString>

inline void SaveWholeSellOrder(const QString& orderId, int lines)
{
    Transaction tx;
    OrderDao orders;
    double total = 0;
    for (int i = 1; i <= lines; ++i) {
        SellOrderItemInfo item;
        item.Idd = i;
        item.OrderId = orderId;
        item.PdtCode = QStringLiteral("100001");
        item.PdtStyleString = QStringLiteral("");
        item.ItemCount = i;
        item.ItemPrice = 10 + i;
        total += item.ItemCount * item.ItemPrice;
        orders.AddSellOrderItem(item);
    }
    SellOrderInfo o;
    o.OrderId = orderId;
    o.OrderDate = QDateTime::currentDateTime();
    o.ClientId = -1;
    o.ClientFromType = 1;
    o.WarehouseId = 1;
    o.ShopId = 1;
    o.ChargeId = 1;
    o.OperatorId = 1;
    o.State = OrderKind::Normal;
    o.SellState = SellStateCode::Paid;
    o.OrderPrice = total;
    o.AllIncome = total;
    orders.AddSellOrder(o);
    tx.Commit();
}
