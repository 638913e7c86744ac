#pragma once

// The columns of a row of the purchase order list (OrderDao::GetBuyOrderListSql), by
// position. The purchase order editor and the purchase list window read the row through
// these names.
namespace BuyOrderListCol {
enum : int {
    OrderId = 0,
    OrderDate = 1,       // "YYYY-MM-DD"
    SupplierName = 2,
    SupplierFrom = 3,    // name of the source code
    WarehouseName = 4,
    OrderPrice = 5,
    Discount = 6,
    OtherPay = 7,
    AllPay = 8,
    PrePay = 9,
    ActuallyPay = 10,
    ShouldPay = 11,
    StateName = 12,
    ChargeName = 13,
    OperatorName = 14,
    InitOrderId = 15,
    ShopName = 16,
    Rem = 17,
    IsSum = 18,
    Id = 19,
    BuyState = 20,
    WarehouseId = 21,
};
}
