#pragma once

// The columns of a row of the sales order list (OrderDao::GetSellOrderListSql), by
// position. The sales order editor, the list window, the batch and the settlement
// windows read the row through these names.
namespace SellOrderListCol {
enum : int {
    OrderId = 0,
    OrderDate = 1,       // "YYYY-MM-DD"
    UserName = 2,
    NickName = 3,
    ClientFrom = 4,      // name of the client source code
    WarehouseName = 5,
    OrderPrice = 6,
    OrderProfit = 7,
    Discount = 8,
    OtherPay = 9,
    AllIncome = 10,
    PreIncome = 11,
    ActuallyIncome = 12,
    ShouldIncome = 13,
    StateName = 14,
    PostType = 15,
    PostFee = 16,
    RemarkState = 17,
    ChargeName = 18,
    OperatorName = 19,
    InitOrderId = 20,
    ShopName = 21,
    Rem = 22,
    IsSum = 23,
    Id = 24,
    SellState = 25,
    OrderCost = 26,
    ClientId = 27,
    WarehouseId = 28,
};
}
