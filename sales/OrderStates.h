#pragma once

// The codes an order row carries. They are ids of fixed rows of the Codes table and are
// compared directly.

// Kind of a sales order row (`State` of SellOrders; purchase orders are always Normal).
namespace OrderKind {
constexpr int Normal = 98; // a saved order: the only kind the order lists show
constexpr int Held = 99;   // a sale suspended at the till
} // namespace OrderKind

// Sales states (`SellState`, category SellOrderState).
namespace SellStateCode {
constexpr int Ordered = 88;        // 买家已下单未付款
constexpr int Paid = 89;           // 买家已付款
constexpr int Shipped = 90;        // 卖家已发货
constexpr int Done = 91;           // 交易成功
constexpr int Closed = 92;         // 交易关闭
constexpr int ReceivedOwing = 110; // 买家已收货款未清
} // namespace SellStateCode

// Purchase states (`BuyState`, category BuyOrderState).
namespace BuyStateCode {
constexpr int Ordered = 93;        // 我方已下单
constexpr int Paid = 94;           // 我方已付款
constexpr int Shipped = 95;        // 供应商已发货
constexpr int Done = 96;           // 交易成功
constexpr int Closed = 97;         // 交易关闭
constexpr int ReceivedOwing = 100; // 我方已收货款未清
} // namespace BuyStateCode

// The goods of a sales order are out of its warehouse exactly in these states.
constexpr bool IsSellGoodsOut(int sellState)
{
    return sellState == SellStateCode::Shipped || sellState == SellStateCode::Done ||
           sellState == SellStateCode::ReceivedOwing;
}

// The goods of a purchase order are in its warehouse exactly in these states.
constexpr bool IsBuyGoodsIn(int buyState)
{
    return buyState == BuyStateCode::Done || buyState == BuyStateCode::ReceivedOwing;
}

// The orders the books count as sold or bought: a normal sales order (State 98, never a
// held till sale) whose goods have left (shipped, completed, or delivered with payment
// outstanding), and a purchase order whose goods have arrived (received with payment
// outstanding, or completed). Finance, the staff's sales figures and the in-use checks
// all take their condition from these lists (FinanceDao::SellDoneCondition and
// BuyDoneCondition build the SQL from them).
inline constexpr int CountedSellStates[] = {SellStateCode::Shipped, SellStateCode::Done,
                                            SellStateCode::ReceivedOwing};
inline constexpr int CountedBuyStates[] = {BuyStateCode::ReceivedOwing, BuyStateCode::Done};

constexpr bool IsCountedSellOrder(int state, int sellState)
{
    if (state != OrderKind::Normal)
        return false;
    for (int s : CountedSellStates)
        if (s == sellState)
            return true;
    return false;
}

constexpr bool IsCountedBuyOrder(int buyState)
{
    for (int s : CountedBuyStates)
        if (s == buyState)
            return true;
    return false;
}
