#pragma once
#include "core/BaseDao.h"
#include "core/DbTypes.h"
#include "core/PagedSql.h"
#include "sales/BuyOrderInfo.h"
#include "sales/OrderStates.h"
#include "sales/SellOrderInfo.h"
#include "sales/TblIdAndState.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>

// Data access of sales and purchase orders and their lines (SellOrders, SellOrderItem,
// BuyOrders, BuyOrderItem), the SQL of the order lists, and the two state machines that
// move an order's goods and money when its state changes.
//
// Stock follows the stored state: the goods of a sales order are out of its warehouse
// exactly in 90, 91 and 110, those of a purchase order in its warehouse exactly in 96 and
// 100. Only the state operations and the whole-order writes move goods, and each move
// reads the order as stored (state, warehouse, money, lines), so moving an order twice
// never moves its goods twice. Plain writes that would carry an order across that line
// without moving its goods, or change the lines, Discount or OtherPay of an order whose
// goods are out (in), are refused with a DbError.
//
// Every write of an order row or of its lines raises the row's RowVersion. A write that
// carries a copy of the order (a whole row, its money, a whole-order save, an exchange)
// is refused with a DbError beginning "订单已被修改" when the copy's RowVersion is not the
// stored one: another window or workstation changed the order since the copy was read.
// Every multi-row write runs in one Transaction (a savepoint inside the caller's).
// Failures throw DbError; nothing of a refused or failed write remains.
// One order as a settlement shows it (sales: the buyer and the income columns; purchases:
// the supplier and the pay columns).
struct OrderSettlementInfo {
    qint64 Id = 0;
    QString OrderId;
    QString PartnerName;
    int State = 0;      // 98 a normal order
    int OrderState = 0; // SellState / BuyState
    QString StateName;  // FullName of the state code
    double Total = 0;   // AllIncome / AllPay
    double Pre = 0;     // PreIncome / PrePay
    double Actual = 0;  // ActuallyIncome / ActuallyPay
    double Due = 0;     // ShouldIncome / ShouldPay
};

// The number of a new order as it was drawn: the counter value and the number made of it
// on the day it was drawn.
struct DrawnOrderNumber {
    int Counter = 0; // 0: no number drawn
    QString OrderId;
};

class OrderDao : public BaseDao {
public:
    // The refusal of a write from a stale copy: "订单已被修改，请重新打开订单后再操作。"
    static QString StaleCopyMessage();

    // ---- Numbers of new orders ------------------------------------------------------
    // Lines are stored under a new order's number before the order row is (the till's
    // lines the moment they are entered), so a number is drawn and given back together
    // with the lines under it: no order ever takes over lines that another window, on this
    // or another workstation, left under its number.
    // A drawn number is held by this program (OrderNumberHolder, with this program's
    // HolderLock number) until it is given back or an order carries it (the till's sale
    // paid or held); a program that ends without giving its number back leaves it held
    // by a program that no longer runs, and ReleaseLeftNumbers gives it back. A number
    // held by a program that runs is that program's alone: no other program draws it,
    // ends its hold, gives it back or deletes its lines.
    // Draws a new order's number: the order counter (sales or purchases) raised by one and
    // the number made of its value with today's date (CreateOrderNo), held by this program;
    // a value whose number a running program holds is passed over (the counter raised
    // again). In the same transaction the lines stored under that number are deleted,
    // unless an order with that number is stored (its lines stay). Refused (DbError,
    // HolderLock::NoLockText) in a program that has no lock of its own on the data file.
    DrawnOrderNumber DrawOrderNumber(bool sales);
    // Gives back the number of a new order that is not stored, in one transaction: the
    // lines stored under it are deleted, and the counter is lowered by one while it still
    // holds the drawn value (nobody drew after it), so that the next new order gets the
    // same number. When an order with that number is stored (held or saved), only the
    // hold ends: the number is taken. A number another program holds is left to it.
    // Returns whether the counter went back.
    bool GiveBackOrderNumber(bool sales, const DrawnOrderNumber& drawn);
    // Gives back, as GiveBackOrderNumber does, every number held by a program that no
    // longer runs (killed, its workstation lost), highest counter value first, in one
    // transaction; numbers that running programs hold, here or on other workstations,
    // are not touched. Returns how many numbers went back. Nothing is written when every
    // holder runs.
    int ReleaseLeftNumbers();

    // ---- Whole rows ----------------------------------------------------------------
    // Inserts the order row; sets and returns its Id. A sales order cannot be inserted in
    // a state whose goods are out (90, 91, 110), nor a purchase order in 96 or 100: save
    // it first, then move it there.
    int AddSellOrder(SellOrderInfo& order);
    int AddBuyOrder(BuyOrderInfo& order);
    // Insert one line; set and return its Id. Refused while the goods of the order with the
    // line's number are out (sales) or in (purchases): change those through SaveSellOrder,
    // SaveBuyOrder or ChangeDeliveredSellOrder.
    //
    // Style keys: every write of lines stores each line's PdtStyleString in its one form
    // (products/StockKey.h): the same pairs in another order are brought to it (and the
    // record given back with it), anything else is refused with StyleKeyError (a
    // StockError) naming the product and what is wrong. A line that keeps the product and
    // key it is stored with (a line of the stored order, a line rewritten by its Id) keeps
    // its key as it is; a line whose code names no product is not checked here.
    int AddSellOrderItem(SellOrderItemInfo& item);
    int AddBuyOrderItem(BuyOrderItemInfo& item);
    // AddSellOrderItem for a line added after the lines stored under its number (the
    // till's): numbered one above the highest stored line number (Idd is set), in the same
    // transaction, so lines that two tills add to one restored held sale never share a
    // number. The line is stored only under the number of a stored order (a held sale) or
    // one this program holds (its own new sale): otherwise (a held sale emptied and left
    // or deleted elsewhere; a number this program no longer holds) nothing is
    // stored and 0 is returned.
    int AppendSellOrderItem(SellOrderItemInfo& item);
    // Rewrite the order row with the record's Id. The marketplace columns RemarkState and
    // DetailUrl keep their stored values. The record's RowVersion must be the stored one.
    // Returns the number of rows changed (0: no row).
    int UpdateSellOrder(const SellOrderInfo& order);
    int UpdateBuyOrder(const BuyOrderInfo& order);
    // Rewrite one line by its Id; refused like AddSellOrderItem (for the order the line
    // belongs to and for the one the record names).
    int UpdateSellOrderItem(const SellOrderItemInfo& item);
    int UpdateBuyOrderItem(const BuyOrderItemInfo& item);

    // ---- Whole orders --------------------------------------------------------------
    // What the order editors save: the order row together with its lines and every stock
    // and money move they imply, in one transaction. `order.Items` are the lines the order
    // is to have, in order (numbered 1..n in list order). When they are the stored lines
    // as they are (same Ids and values), the stored rows stay and only a sales line's
    // changed unit cost and profit are written; otherwise they replace the lines stored
    // under the number, each stored as a new row.
    // - A new order (Id 0) is inserted in its SellState (BuyState), which must not be a
    //   goods state, and moved to `targetState` in the same transaction. Refused when an
    //   order with its number exists. This program's hold on the number ends with it.
    // - A stored order (Id > 0): the record's RowVersion must be the stored one ("订单已被
    //   修改…" otherwise) and its number cannot change. The row's columns that differ from
    //   the stored ones are written (RemarkState and DetailUrl never) and the order moved
    //   to `targetState`; a save that changes neither row nor lines writes nothing and
    //   leaves RowVersion as it is.
    // Goods: stored goods that are out come back (purchases: goods that are in go out
    // again) as they went, and the new lines go out of (into) the record's warehouse when
    // `targetState` is a goods state. Lines naming the same goods, in the same order and warehouse, as the stored
    // goods move nothing and keep the unit cost they left at (purchases: the same prices
    // and extra cost too). A sale whose new goods are short (CheckSellOrderStock) returns
    // false with nothing changed.
    // Money: written as the record gives it while the state stays; a state change applies
    // the target's income (pay) rule to it, as the state operations do. OrderCost and
    // OrderProfit follow the goods: the lines' cost while out, 0 in 92, else as stored.
    // Lines: a line naming a product the product tree does not have (removed by a tree
    // save after the editor read it) or a category is refused with a DbError naming the
    // line, its product code and style, and nothing is written; lines of a product the
    // stored order already has are not looked up (the same in ChangeDeliveredSellOrder).
    // On success the record is what was stored: Id, lines with their Ids, RowVersion.
    bool SaveSellOrder(SellOrderInfo& order, int targetState);
    void SaveBuyOrder(BuyOrderInfo& order, int targetState);

    // ---- Money, state and remark ---------------------------------------------------
    // Money columns, cost, profit and state of the row(s) with the record's OrderId.
    int UpdateSellOrderIncome(const SellOrderInfo& order);
    int UpdateBuyOrderPay(const BuyOrderInfo& order);
    // Settlement of receivables and payables, by row Id.
    int SetSellOrderIncome(int id, double preIncome, double shouldIncome, double actuallyIncome);
    int SetBuyOrderPay(int id, double prePay, double shouldPay, double actuallyPay);
    int SetOrderRem(int id, const QString& rem, bool sales);
    // Puts `before` in front of and `after` behind the stored remark, in one statement
    // (a missing remark counts as empty); every character is kept. Returns the number of
    // rows changed (0: no order with that Id).
    int AddToOrderRem(qint64 id, const QString& before, const QString& after, bool sales);
    // Collecting a receivable / paying a payable: adds `amount` to the stored received
    // (paid) amount and takes it from the stored outstanding amount, in one statement,
    // only while the stored order is a normal order (State 98) in 110 (purchases: 100).
    // The advance (PreIncome, PrePay), the state and the total stay. RowVersion rises.
    // True when the order was changed; false, with nothing written, when there is no
    // order with that Id in that state. Any finite amount is booked, also one above the
    // outstanding amount or a negative one; a non-finite one throws DbError.
    bool CollectSellOrderIncome(qint64 id, double amount);
    bool PayBuyOrderPayable(qint64 id, double amount);
    // What the settlement window shows of one order, read by its Id; nullopt when none.
    std::optional<OrderSettlementInfo> GetOrderSettlement(qint64 id, bool sales);
    // The order number of the order with that Id; nullopt when none.
    std::optional<QString> GetOrderNumber(qint64 id, bool sales);
    // The order numbers of the orders with those Ids, read beside the window thread
    // (AsideRead): one statement however many, one row of one value, which OrderNumbersRead
    // turns into the numbers by Id (an Id no order has is left out).
    static SqlFragment OrderNumbersStatement(const QVector<qint64>& ids, bool sales);
    static QHash<qint64, QString> OrderNumbersRead(const QList<QVariantList>& rows);
    // Changes the state code alone (no stock, money, cost or profit): for moves that stay
    // on one side of the goods line, e.g. 88 <-> 89 or 93 <-> 95.
    int SetOrderState(const QString& orderId, int state, bool sales);

    // ---- One change over many orders (the batch window) ----------------------------
    // The change: a state move to `state` through the state operations below (the goods
    // and money of each order decided from the order as stored), the remark replaced by
    // `text`, or `text` put before or after the stored remark (every character kept).
    struct BatchChange {
        enum Kind { SetState, ReplaceRem, PrependRem, AppendRem };
        Kind kind = SetState;
        int state = 0;
        QString text;
    };
    // An order the batch left as it was: its number (empty when no order has the Id any
    // more) and why (empty for a sale whose goods are short; Detail: the statement, for
    // logs).
    struct BatchFailure {
        qint64 Id = 0;
        QString OrderId;
        QString Reason;
        QString Detail;
    };
    struct BatchResult {
        int Total = 0;
        // Orders gone through and committed, those left as they were (below) included.
        int Done = 0;
        QList<BatchFailure> Short;  // sales moves refused: goods short
        QList<BatchFailure> Failed; // orders gone, or whose change failed
        bool Cancelled = false;     // the progress said stop
        // The error that ended the batch before its end (the lock of another workstation
        // held past the wait, a full disk, a failed commit); empty when none.
        QString Stopped;
        QString StoppedDetail;
        int Left() const { return Total - Done; }
    };
    // A part holds at most this many orders and is committed once it has lasted this long.
    static constexpr int kBatchOrders = 1000;
    static constexpr int kBatchMs = 200;
    using BatchProgress = std::function<bool(int done, int total)>;
    // Makes `change` to the orders `ids` (sales or purchases), in their order. The orders
    // are written a part at a time, each part in one transaction of its own that holds at
    // most kBatchOrders orders and ends once it has lasted kBatchMs (after the order in
    // hand); the lock is left free for a few milliseconds between two parts, so another
    // workstation waits for its write about one part at most, and the disk syncs once per
    // part instead of once per order. Each order stays whole: a state move with its stock
    // and money in a savepoint of its own, a remark in one statement. An order that is
    // gone, whose goods are short or whose change fails is left as it was, named in the
    // result, and the others go on.
    // `progress` (may be empty) is told after each part is committed, with no transaction
    // open, how many orders are done of how many; returning false stops there: the parts
    // committed stay, the other orders are not touched. While a statement waits for another
    // workstation's lock (DBMgr::InLockWait() is then true) it is told the same, as often as
    // the wait looks again; false there ends the wait and stops the batch as cancelled: the
    // part in hand is rolled back and not counted. An error that ends the part's
    // transaction stops the batch (Stopped): that part is not kept, those before it are.
    // An empty text put before or after the remark changes nothing and writes nothing.
    // Call it outside any transaction (inside one, its parts are savepoints of it).
    BatchResult ChangeOrders(const QVector<qint64>& ids, bool sales, const BatchChange& change,
                             const BatchProgress& progress = {});

    // ---- Deletes and line numbers --------------------------------------------------
    // The order row by Id and every line of the order number. An order whose goods are
    // out (sales) or in (purchases) cannot be deleted.
    void DeleteSellOrder(int id, const QString& orderId);
    void DeleteBuyOrder(int id, const QString& orderId);
    // The line writes below are refused like AddSellOrderItem while the goods are out (in).
    int DeleteSellOrderItem(int itemId);
    int DeleteBuyOrderItem(int itemId);
    int DeleteOrderItems(const QString& orderId, bool sales);
    // Closes the gap a deleted line leaves: lowers by one the number of every line of the
    // order numbered after the line with this Id. Call before deleting the line.
    int RenumberOrderItems(bool sales, const QString& orderId, int itemId);
    // Deletes the line with this Id of the order and closes the gap in one transaction.
    // Returns the number of lines deleted (0: the order has no such line).
    int DeleteOrderItem(bool sales, const QString& orderId, int itemId);
    // Every held till sale (State 99) with its lines.
    void DeleteSuspendedSellOrders();
    // A held till sale that a till restored leaves its screen, in one transaction: when no
    // line is stored under its number (a till cleared it) its row goes, when it is still
    // held; when no order carries its number any more (deleted in the held-sales list
    // meanwhile) the lines stored under it since go, unless a program holds the number.
    // True when the held row went.
    bool LeaveHeldSale(int id, const QString& orderId);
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
    // The same lists for a grid that loads in pages (PagedSql): the orders alone (the
    // columns and order of the lists above without their totals row), page by page by
    // their key (sales: the day and Id, both descending; purchases: Id descending), and
    // the totals row alone with the same columns. The sales rows come in the order of an
    // index, so a page is read without sorting the whole range; a name or number filter
    // of three or more characters is looked up in a text index first.
    using PagedList = PagedSql;
    PagedList GetBuyOrderListPaged(const QString& orderId, const QString& initOrderId, const QString& supplierName,
                                   int warehouseId, int shopId, int chargeId, int operatorId, int buyState,
                                   const QDateTime& from, const QDateTime& to) const;
    PagedList GetSellOrderListPaged(const QString& orderId, const QString& initOrderId, const QString& userName,
                                    const QString& nickName, int sellState, int warehouseId, int shopId,
                                    int chargeId, int operatorId, const QDateTime& from, const QDateTime& to) const;
    // The lines of one order in line-number order (15 columns for sales, 13 for purchases).
    SqlFragment GetOrderItemListSql(bool sales, const QString& orderId) const;
    // The held till sales that have lines: order number, "挂单时刻:" + date and time, Id.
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
    // Exchange of a delivered order's goods: `oldOrder` is the order as the editor opened
    // it, `newOrder` the order as it is to be, with its new lines in `Items` (lines stored
    // beforehand are not read). Refused ("订单已被修改…") unless `oldOrder` is what is
    // stored: its RowVersion and the goods of its lines. The stored goods come back, the
    // new ones go out and row and lines are written, as SaveSellOrder does with the
    // stored state as target (the state stays; the money is written as given). False,
    // with nothing changed, when the new goods are short. On success both records are
    // the order as stored.
    bool ChangeDeliveredSellOrder(SellOrderInfo& oldOrder, SellOrderInfo& newOrder);
    // Till: a new paid sale (its stored lines go out, then the row is inserted), and the
    // completion of a held sale (lines out, everything received, row updated by Id).
    // `order.Items` are the lines the till shows: the sale is paid only when they are the
    // lines stored under its number (the same rows, goods, quantities and prices, in line
    // order); otherwise, when another till changed a held sale both restored, say, false
    // with nothing written. With `next` the number of the till's next sale is drawn
    // (DrawOrderNumber) in the same transaction and stored there after the commit, so a
    // payment is one commit.
    // A paid new sale's number is carried by its order from then on: this program's hold
    // on it ends in the same transaction.
    bool SavePosSale(SellOrderInfo& order, DrawnOrderNumber* next = nullptr);
    bool UpdatePosSale(SellOrderInfo& order, DrawnOrderNumber* next = nullptr);
    // Till: a new sale held (F8): the row is inserted as given (a held sale, State 99, no
    // goods moved) and this program's hold on its number ends; with `next` the number of
    // the till's next sale is drawn in the same transaction. Returns the row's Id.
    // As with SavePosSale, `order.Items` are the lines the till shows: the sale is held
    // only when they are the lines stored under its number, and only under a number that
    // no other program holds; otherwise (the number passed to another program, its lines
    // another till's) 0, with nothing written.
    int HoldPosSale(SellOrderInfo& order, DrawnOrderNumber* next = nullptr);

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
    // Ends this program's hold on a number (OrderNumberHolder); another program's stays.
    void EndHold(bool sales, const QString& orderId);
    // Whether a program other than this one holds the number.
    bool HeldByAnother(bool sales, const QString& orderId);
    // GiveBackOrderNumber for the number as `holder` holds it.
    bool GiveBackHeldNumber(bool sales, const DrawnOrderNumber& drawn, qint64 holder);
    // How a write of a stored order treats the caller's copy and the money.
    enum class WriteKind {
        Move, // a state operation: the stored order moves, the caller's copy is not used
        Save  // a whole-order save: the copy replaces row and lines
    };
    bool MoveSellOrder(SellOrderInfo& order, int target);
    void MoveBuyOrder(BuyOrderInfo& order, int target);
    // The stored order of a move or a save, with its lines; throws when there is none.
    SellOrderInfo LoadSellOrderForMove(const SellOrderInfo& order);
    BuyOrderInfo LoadBuyOrderForMove(const BuyOrderInfo& order);
    std::optional<SellOrderInfo> ReadSellOrderRow(const QString& where, const QVariant& key);
    std::optional<BuyOrderInfo> ReadBuyOrderRow(const QString& where, const QVariant& key);
    // The goods and money of `fresh` against the stored order `stored` (none: a new
    // order), moved to `target`, then row and lines written. False: short stock.
    bool StoreSellOrder(const SellOrderInfo* stored, SellOrderInfo& fresh, int target, WriteKind kind);
    void StoreBuyOrder(const BuyOrderInfo* stored, BuyOrderInfo& fresh, int target, WriteKind kind);
    int InsertSellOrderRow(SellOrderInfo& order);
    int InsertBuyOrderRow(BuyOrderInfo& order);
    int WriteSellOrderRow(const SellOrderInfo& order);
    int WriteBuyOrderRow(const BuyOrderInfo& order);
    // The save of a stored order: writes the columns in which `fresh` differs from
    // `stored` and raises RowVersion; writes nothing when no column differs, unless
    // `linesWritten`. True when the row was written; the stale-copy refusal when the row
    // is gone.
    bool WriteSellOrderChanges(const SellOrderInfo& stored, const SellOrderInfo& fresh, bool linesWritten);
    bool WriteBuyOrderChanges(const BuyOrderInfo& stored, const BuyOrderInfo& fresh, bool linesWritten);
    // The lines of a save over the stored ones of the order number: when `fresh` holds the
    // stored rows (same Ids, in order) with the same values, only a line whose cost or
    // profit changed is written (purchases: none); otherwise every line stored under the
    // number is replaced by the new ones.
    // True when a line was written.
    bool StoreSellLines(const QString& orderId, const QList<SellOrderItemInfo>& stored, QList<SellOrderItemInfo>& fresh);
    bool StoreBuyLines(const QString& orderId, const QList<BuyOrderItemInfo>& stored, QList<BuyOrderItemInfo>& fresh);
    void InsertSellLines(QList<SellOrderItemInfo>& items);
    void InsertBuyLines(QList<BuyOrderItemInfo>& items);
    // Refuse a plain row write that would carry the stored order across the goods line,
    // change the warehouse, Discount or OtherPay of goods already moved, or come from a
    // stale copy (rowVersion < 0: the write carries no copy).
    void GuardStateWrite(bool sales, const QString& keyColumn, const QVariant& key, int newState, int newWarehouse,
                         const double* discount = nullptr, const double* otherPay = nullptr, int rowVersion = -1);
    // Refuse a line write while the goods of the order with that number are out (in);
    // otherwise raise the order's RowVersion.
    void GuardLineWrite(bool sales, const QString& orderId);
    // The number of the order the stored line belongs to; nullopt without such a line.
    std::optional<QString> LineOrderId(bool sales, int itemId);
    // The key a line write stores (see the style keys above); `itemId` > 0: the line
    // rewritten, whose stored product and key stay accepted.
    QString LineStyleKey(bool sales, int itemId, const QString& pdtCode, const QString& styleString);
};
