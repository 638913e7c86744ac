#pragma once
#include "core/BaseDao.h"
#include "core/DbTypes.h"
#include "sales/BuyOrderInfo.h"
#include "sales/OrderStates.h"
#include "sales/SellOrderInfo.h"
#include "sales/TblIdAndState.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// Data access of sales and purchase orders and their lines (SellOrders, SellOrderItem,
// BuyOrders, BuyOrderItem), the SQL of the order lists, and the two state machines that
// move an order's goods and money when its state changes.
//
// Stock follows the stored state: the goods of a sales order are out of its warehouse
// exactly in 90, 91 and 110, those of a purchase order in its warehouse exactly in 96 and
// 100. Only the state operations move goods, and each move reads the order as stored
// (state, warehouse, money, lines), so moving an order twice never moves its goods twice.
// Plain row writes that would carry an order across that line without moving its goods
// are refused with a DbError. Every multi-row write runs in one Transaction (a savepoint
// inside the caller's). Failures throw DbError.
class OrderDao : public BaseDao {
public:
    // ---- Whole rows ----------------------------------------------------------------
    // Inserts the order row; sets and returns its Id. A sales order cannot be inserted in
    // a state whose goods are out (90, 91, 110), nor a purchase order in 96 or 100: save
    // it first, then move it there.
    int AddSellOrder(SellOrderInfo& order);
    int AddBuyOrder(BuyOrderInfo& order);
    // Insert one line; set and return its Id.
    int AddSellOrderItem(SellOrderItemInfo& item);
    int AddBuyOrderItem(BuyOrderItemInfo& item);
    // Rewrite the order row with the record's Id. The marketplace columns RemarkState and
    // DetailUrl keep their stored values. Returns the number of rows changed (0: no row).
    int UpdateSellOrder(const SellOrderInfo& order);
    int UpdateBuyOrder(const BuyOrderInfo& order);
    int UpdateSellOrderItem(const SellOrderItemInfo& item);
    int UpdateBuyOrderItem(const BuyOrderItemInfo& item);

    // ---- Money, state and remark ---------------------------------------------------
    // Money columns, cost, profit and state of the row(s) with the record's OrderId.
    int UpdateSellOrderIncome(const SellOrderInfo& order);
    int UpdateBuyOrderPay(const BuyOrderInfo& order);
    // Settlement of receivables and payables, by row Id.
    int SetSellOrderIncome(int id, double preIncome, double shouldIncome, double actuallyIncome);
    int SetBuyOrderPay(int id, double prePay, double shouldPay, double actuallyPay);
    int SetOrderRem(int id, const QString& rem, bool sales);
    // Changes the state code alone (no stock, money, cost or profit): for moves that stay
    // on one side of the goods line, e.g. 88 <-> 89 or 93 <-> 95.
    int SetOrderState(const QString& orderId, int state, bool sales);

    // ---- Deletes and line numbers --------------------------------------------------
    // The order row by Id and every line of the order number. An order whose goods are
    // out (sales) or in (purchases) cannot be deleted.
    void DeleteSellOrder(int id, const QString& orderId);
    void DeleteBuyOrder(int id, const QString& orderId);
    int DeleteSellOrderItem(int itemId);
    int DeleteBuyOrderItem(int itemId);
    int DeleteOrderItems(const QString& orderId, bool sales);
    // Closes the gap a deleted line leaves: lowers by one the number of every line of the
    // order numbered after the line with this Id. Call before deleting the line.
    int RenumberOrderItems(bool sales, const QString& orderId, int itemId);
    // Every held till sale (State 99) with its lines.
    void DeleteSuspendedSellOrders();
    // Lines stored under the empty order number.
    int DeleteUnsavedOrderItems(bool sales);

    // ---- Reads ---------------------------------------------------------------------
    // The lines of an order in line-number order; empty when there are none.
    QList<SellOrderItemInfo> GetSellOrderItems(const QString& orderId);
    QList<BuyOrderItemInfo> GetBuyOrderItems(const QString& orderId);
    // Sum of ItemPrice * ItemCount over the order's lines; 0 without lines.
    double GetOrderItemsTotal(const QString& orderId, bool sales);
    // The first sales order (by Id, any State) made from this source order number.
    std::optional<TblIdAndState> GetSellOrderByInitOrderId(const QString& initOrderId);
    // A stored order with its lines.
    std::optional<SellOrderInfo> GetSellOrder(int id);
    std::optional<SellOrderInfo> GetSellOrderByOrderId(const QString& orderId);
    std::optional<BuyOrderInfo> GetBuyOrder(int id);
    std::optional<BuyOrderInfo> GetBuyOrderByOrderId(const QString& orderId);

    // ---- List queries (SQL text with its bound values) -----------------------------
    // Text filters: "0" or blanks mean no filter, otherwise "contains" (trimmed). Integer
    // filters: -1 means any. Dates: whole days from `from` to `to`, both included. Both
    // lists end with one totals row ('合计', IsSum '1'), sorted last by IsSum.
    SqlFragment GetBuyOrderListSql(const QString& orderId, const QString& initOrderId,
                                   const QString& supplierName, int warehouseId, int shopId,
                                   int chargeId, int operatorId, int buyState,
                                   const QDateTime& from, const QDateTime& to) const;
    SqlFragment GetSellOrderListSql(const QString& orderId, const QString& initOrderId,
                                    const QString& userName, const QString& nickName, int sellState,
                                    int warehouseId, int shopId, int chargeId, int operatorId,
                                    const QDateTime& from, const QDateTime& to) const;
    // The lines of one order in line-number order (15 columns for sales, 13 for purchases).
    SqlFragment GetOrderItemListSql(bool sales, const QString& orderId) const;
    // The held till sales: order number, "挂单时刻:" + date and time, Id.
    SqlFragment GetSuspendedSellOrderListSql() const;

    // ---- Sales state machine -------------------------------------------------------
    // The income rule of a target state, in memory only (SellState is not changed).
    static void ApplySellStateIncome(SellOrderInfo& order, int state);
    // True when, for every product and style of the order, the order's total quantity
    // does not exceed the stock row of the order's own warehouse. Reads only.
    bool CheckSellOrderStock(const SellOrderInfo& order);
    // Low-level moves of the lines as given (the state operations call them with the
    // stored order): take out at the warehouse's average cost (line cost and profit set
    // and stored, OrderCost/OrderProfit set), or put back at the lines' unit cost. Each
    // also moves the current month's stock value by the value that moved.
    void TakeSellOrderFromStock(SellOrderInfo& order);
    void ReturnSellOrderToStock(SellOrderInfo& order);
    // State moves. The order is found by Id (or by OrderId when Id is 0); its stored state,
    // warehouse, money and lines decide the move, and the record is refreshed from the
    // result. 90, 110 and 91 return false (and change nothing) when the stock is short.
    // A caller that wants new money (an advance) applied stores it first.
    bool SetSellState90(SellOrderInfo& order);
    bool SetSellState110(SellOrderInfo& order);
    bool SetSellState91(SellOrderInfo& order);
    bool SetSellState92(SellOrderInfo& order);
    bool SetSellStateOther(SellOrderInfo& order, int state);
    // Exchange of a delivered order's goods: the old lines (as the order was opened) come
    // back, the lines now stored under the number go out. False, with nothing changed,
    // when the new goods are short. The new row is written whole; the state stays.
    bool ChangeDeliveredSellOrder(SellOrderInfo& oldOrder, SellOrderInfo& newOrder);
    // Till: a new paid sale (its stored lines go out, then the row is inserted), and the
    // completion of a held sale (lines out, everything received, row updated by Id).
    void SavePosSale(SellOrderInfo& order);
    void UpdatePosSale(SellOrderInfo& order);

    // ---- Purchase state machine ----------------------------------------------------
    static void ApplyBuyStatePay(BuyOrderInfo& order, int state);
    // Low-level moves of the lines as given, each line carrying (OtherPay - Discount) /
    // number of lines of extra cost. An order without lines moves nothing.
    void PutBuyOrderIntoStock(BuyOrderInfo& order);
    void TakeBuyOrderFromStock(BuyOrderInfo& order);
    void SetBuyState96(BuyOrderInfo& order);
    void SetBuyState100(BuyOrderInfo& order);
    void SetBuyState97(BuyOrderInfo& order);
    void SetBuyStateOther(BuyOrderInfo& order, int state);

private:
    bool MoveSellOrder(SellOrderInfo& order, int target);
    void MoveBuyOrder(BuyOrderInfo& order, int target);
    SellOrderInfo LoadSellOrderForMove(const SellOrderInfo& order);
    BuyOrderInfo LoadBuyOrderForMove(const BuyOrderInfo& order);
    int InsertSellOrderRow(SellOrderInfo& order);
    int WriteSellOrderRow(const SellOrderInfo& order);
    void WriteSellMoveResult(const SellOrderInfo& order);
    void WriteBuyMoveResult(const BuyOrderInfo& order);
    // Refuse a plain write that would carry stored orders across the goods line.
    void GuardStateWrite(bool sales, const QString& keyColumn, const QVariant& key, int newState, int newWarehouse);
};
