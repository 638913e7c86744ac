#pragma once
// A held till sale stored as the till stores one: `lines` lines of product 10001, one
// each at 10, and the order row in the held state (99) under `number`.
#include "sales/OrderDao.h"

#include <QDateTime>
#include <QString>

inline QString StoreHeldTillSale(const QString& number, int lines)
{
    OrderDao dao;
    for (int i = 1; i <= lines; ++i) {
        SellOrderItemInfo line;
        line.OrderId = number;
        line.Idd = i;
        line.PdtCode = QStringLiteral("10001");
        line.ItemCount = 1;
        line.ItemPrice = 10;
        dao.AddSellOrderItem(line);
    }
    SellOrderInfo o;
    o.OrderId = number;
    o.OrderDate = QDateTime::currentDateTime();
    o.ClientFromType = 4;
    o.WarehouseId = 1;
    o.State = 99;
    o.SellState = 88;
    o.OrderPrice = o.AllIncome = 10 * lines;
    dao.AddSellOrder(o);
    return number;
}
