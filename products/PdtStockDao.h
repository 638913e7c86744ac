#pragma once
#include "core/AppError.h"
#include "core/BaseDao.h"
#include "core/DbTypes.h"
#include "core/PagedSql.h"
#include "products/StockError.h"
#include "products/StockKey.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <stdexcept>


// One stock row (table PdtCount): the quantity on hand of a product code, style string
// and warehouse, at its weighted-average unit cost. WarehouseId -1 is the product's row
// kept by the single entries.
struct PdtCountInfo {
    qint64 Id = 0;
    QString PdtCode;
    QString PdtStyleString;
    int WarehouseId = -1;
    double PdtCount = 0;
    double PdtPrice = 0;
};

// A client's or supplier's open amount (table ShouldIncomeAmount); positive when the
// partner owes the business.
struct ShouldIncomeAmountInfo {
    qint64 Id = 0;
    int ClientId = -1;
    int SupplierId = -1;
    double ShouldIncomeAmount = 0;
    int ShouldIncomeType = 0;
};

// Movement records, as the record inserts take them. Dates are calendar days.
struct PdtLossInfo {
    QString PdtCode, PdtStyleString;
    double PdtCount = 0, PdtPrice = 0;
    QDate LossDate;
    int OperatorId = -1;
    QString Rem;
};
struct PdtChangeInfo {
    QString PdtCode, PdtStyleString;
    double PdtCount = 0, PdtPrice = 0; // PdtCount > 0 transfer-in, < 0 transfer-out
    QDate ChangeDate;
    int OperatorId = -1;
    QString Rem;
};
struct PdtTransferInfo {
    QString PdtCode, PdtStyleString;
    double PdtCount = 0, PdtPrice = 0;
    QDateTime TransferDate;
    int FromWarehouseId = -1, ToWarehouseId = -1;
    int OperatorId = -1;
    QString Rem;
};
// Single purchase; the insert works out ShouldPay = IncCount*IncPrice + ExtraPay - ActuallyPay.
struct PdtIncRecordInfo {
    QDate IncDate;
    QString PdtCode, PdtStyleString;
    double IncCount = 0, IncPrice = 0, ExtraPay = 0, ActuallyPay = 0;
    int SupplierId = -1, OperatorId = -1;
    QString Rem;
};
// Single return to a supplier; ShouldIncome = ReturnCount*ReturnPrice - ExtraPay - ActuallyIncome.
struct SupplierPdtReturnInfo {
    QDate ReturnDate;
    QString PdtCode, PdtStyleString;
    double ReturnCount = 0, ReturnPrice = 0, ExtraPay = 0, Profit = 0, ActuallyIncome = 0;
    int SupplierId = -1, OperatorId = -1;
    QString Rem;
};
// Single sale; ShouldIncome = PdtCount*PdtPrice - ExtraPay - ActuallyIncome.
struct PdtDecRecordInfo {
    QString PdtCode, PdtStyleString;
    double PdtCount = 0, PdtPrice = 0, PdtProfit = 0, ExtraPay = 0, ActuallyIncome = 0;
    QDate DecDate;
    int SaleId = -1, ClientId = -1, ClientFromType = -1;
    QString Rem;
};
// Single return from a client; ShouldPay = PdtCount*PdtPrice + ExtraPay - ActuallyPay.
struct ClientPdtReturnInfo {
    QString PdtCode, PdtStyleString;
    double PdtCount = 0, PdtPrice = 0, PdtProfit = 0, ExtraPay = 0, ActuallyPay = 0;
    QDate ReturnDate;
    int SaleId = -1, ClientId = -1, ClientFromType = -1;
    QString Rem;
};

// What one order-line move did: the unit cost at which the goods moved (for a sales line
// taken out: the row's average cost, the line's ItemCost) and the change of stock value
// of the row (new count x new cost - old count x old cost). The line moves never touch
// PdtCost: the order adds the sum of its lines' changes to the month afterwards.
struct StockMoveResult {
    double UnitCost = 0;
    double ValueChange = 0;
};

// One line of a whole order's goods move (PdtStockDao::MoveOrderGoods).
struct OrderGoodsLine {
    QString PdtCode;
    QString PdtStyleString;
    QString PdtStyleStringName; // kept as the style's display name when goods go out or come in
    double Count = 0;
    // A sales line coming back: the unit cost it left at. A purchase line: its unit price.
    // A sales line going out: set by the move to the unit cost it left at.
    double UnitCost = 0;
};

// The four order-line moves, as the single line moves above name them.
enum class OrderGoodsMove { SellOut, SellReturn, BuyIn, BuyReturn };

// Movement types of the partner balances (ids of Codes rows).
enum ShouldIncomeTypes { SIT_ClientReturn = 39, SIT_Purchase = 40, SIT_Sale = 42, SIT_SupplierReturn = 43 };

// The stock: rows per product code, style string and warehouse at weighted-average cost,
// the monthly stock value, the display names of style strings, the order-line moves, the
// stock entries (loss, transfer-in/out, allocation) with their records and list queries,
// the single entries on the warehouse -1 rows with their records and partner balances,
// and other income.
//
// Every booking runs in one Transaction (a savepoint when the caller already holds one):
// all its writes happen or none. Database failures throw DbError; refused input throws
// StockError before anything is written. Counts may fall below 0.
//
// Style keys (products/StockKey.h): a key finds the rows of its product and warehouse
// whose stored key names the same goods (the same pairs, in whatever order and spelling
// they were stored before keys had one form); several such rows read as one (their
// counts added, the cost of their value) and are written as one: the others are folded
// into it, and it takes the key's one form when the product's groups still give it one.
// A row to be created takes the key through StockKeyForm::Normalize (another order of
// the pairs is brought to the one form, anything else refused with StyleKeyError). A
// key with a value left open ('%' or '_') is always refused. Records and display names
// are written under the key of the row that moved.
class PdtStockDao : public BaseDao {
public:
    // AddMonthCost with this amount recomputes the month from the stock rows.
    static constexpr double kRecomputeMonthCost = -999999;
    // Below this a count (or a sum of counts) is taken as 0.
    static constexpr double kZeroCount = 1e-9;

    // (q1*c1 + q2*c2 + extra) / (q1 + q2); 0 when q1 + q2 is 0. A removal passes q2 and
    // extra negated.
    static double WeightedAverage(double q1, double c1, double q2, double c2, double extra);

    // ---- Stock rows ------------------------------------------------------------------
    // Count and unit cost of the goods of the key; both 0 (and false) when no row holds them.
    bool GetPdtCountAndCost(const QString& pdtCode, const QString& styleString, int warehouseId,
                            double& count, double& cost);
    // The row of the goods the key names (see above: rows stored under another spelling
    // of the same pairs are read with it, as one row with the first one's Id and key).
    // Reads only: a key that names no row gives none, whatever its form.
    std::optional<PdtCountInfo> GetPdtCountRow(const QString& pdtCode, const QString& styleString,
                                               int warehouseId);
    // The quantity of each (product code, style key) in the warehouse, read as
    // GetPdtCountRow reads it, in one statement per few hundred keys; 0 without a row.
    QList<double> GetGoodsCounts(const QList<std::pair<QString, QString>>& goods, int warehouseId);
    std::optional<PdtCountInfo> GetPdtCountById(qint64 id);
    // Inserts or updates the row of the key with that count and unit cost (rows of other
    // spellings of the key are folded into it) and moves the current month's stock value
    // by the change in value, so the month keeps the sum of count x unit cost.
    void SetWarehousePdtCount(const QString& pdtCode, const QString& styleString, double count,
                              double cost, int warehouseId);
    // The same for the product's row without a warehouse (-1).
    void SetPdtCountAndCost(const QString& pdtCode, const QString& styleString, double count, double cost);
    // Stores the display name of a style string; a style string "0" or "" and an empty
    // name are ignored.
    void SetStyleStringMap(const QString& styleString, const QString& styleStringName);
    // Stock-list edit of one row (its warehouse stays). A changed key (or product) is
    // taken in its one form; one that names the goods of another row of the warehouse is
    // refused; the row's own key, kept as it is, is always accepted. Recomputes the
    // current month's value; stores the display name.
    void UpdatePdtCount(qint64 id, const QString& pdtCode, const QString& styleString,
                        const QString& styleStringName, double count, double cost);
    // Removes one row and recomputes the current month's value.
    void DeletePdtCount(qint64 id);

    // True when the product code has a stock row (any warehouse, -1 included, any count),
    // a line in a sales or purchase order (any state) or a single-entry record: the
    // product may then not be removed nor its code change, or the rows would lose their
    // product. A line no order carries counts while a running program holds its number (a
    // sale open on a till); one left by a program that no longer runs does not.
    bool PdtCodeHasRecords(const QString& pdtCode);
    // The product's order lines that no order carries, in one transaction; for a product
    // that PdtCodeHasRecords found unused, these are lines left over. Returns how many.
    int DeleteLeftOrderLines(const QString& pdtCode);

    // ---- Monthly stock value (PdtCost) -----------------------------------------------
    // Adds the amount to the month's value; a month without a row, or the amount
    // kRecomputeMonthCost, takes the current total of all stock rows instead.
    void AddMonthCost(double amount, int year, int month);
    void AddMonthCostByDate(double amount, const QDate& date);
    void AddMonthCostByDate(double amount, const QDateTime& date);
    void RecomputeMonthCost(int year, int month);
    std::optional<double> GetMonthCost(int year, int month);
    // Sum of PdtCount * PdtPrice over every stock row.
    double GetTotalStockValue();

    // ---- Order-line moves (PdtCost untouched) ----------------------------------------
    // Takes a sales line out at the row's average cost (the row is created when missing).
    StockMoveResult SellItemOut(const QString& pdtCode, const QString& styleString,
                                const QString& styleStringName, double itemCount, int warehouseId);
    // Puts a sales line back at the unit cost it left with.
    StockMoveResult SellReturnItemIn(const QString& pdtCode, const QString& styleString, double itemCount,
                                     double itemCost, int warehouseId);
    // Puts a purchase line in at the weighted average including its share of extra cost.
    StockMoveResult BuyItemIn(const QString& pdtCode, const QString& styleString, const QString& styleStringName,
                              double itemCount, double itemPrice, double extraCost, int warehouseId);
    // Takes a returned purchase line out and recomputes the average.
    StockMoveResult BuyReturnItemOut(const QString& pdtCode, const QString& styleString, double itemCount,
                                     double itemPrice, double extraCost, int warehouseId);

    // The same for order-line records (SellOrderItemInfo / BuyOrderItemInfo or anything
    // with their members). The sales moves write the line's ItemCost and ItemProfit
    // (cleared on return). Each returns the change of stock value.
    template <class SellLine>
    double SellItemOut(SellLine& line, int warehouseId)
    {
        const StockMoveResult r = SellItemOut(line.PdtCode, line.PdtStyleString, line.PdtStyleStringName,
                                              line.ItemCount, warehouseId);
        line.ItemCost = static_cast<decltype(line.ItemCost)>(r.UnitCost);
        line.ItemProfit = static_cast<decltype(line.ItemProfit)>(line.ItemPrice - r.UnitCost);
        return r.ValueChange;
    }
    template <class SellLine>
    double SellReturnItemIn(SellLine& line, int warehouseId)
    {
        const StockMoveResult r = SellReturnItemIn(line.PdtCode, line.PdtStyleString, line.ItemCount,
                                                   line.ItemCost, warehouseId);
        line.ItemCost = 0;
        line.ItemProfit = 0;
        return r.ValueChange;
    }
    template <class BuyLine>
    double BuyItemIn(const BuyLine& line, int warehouseId, double extraCost)
    {
        return BuyItemIn(line.PdtCode, line.PdtStyleString, line.PdtStyleStringName, line.ItemCount,
                         line.ItemPrice, extraCost, warehouseId)
            .ValueChange;
    }
    template <class BuyLine>
    double BuyReturnItemOut(const BuyLine& line, int warehouseId, double extraCost)
    {
        return BuyReturnItemOut(line.PdtCode, line.PdtStyleString, line.ItemCount, line.ItemPrice, extraCost,
                                warehouseId)
            .ValueChange;
    }

    // ---- Whole-order moves (PdtCost untouched) ----------------------------------------
    // Moves the lines of one order in list order with the result of the single line
    // moves above called one after another, in fewer statements: the lines' input, their
    // products and the warehouse are checked once, each stock row is read and written
    // once, and the statements stay prepared. `extraPerLine` is each purchase line's share
    // of the order's extra cost. Returns the change of stock value. Runs inside the
    // caller's transaction, or in one of its own when there is none; throws StockError
    // (refused input, nothing moved) or DbError. With `enough`, a sale going out is first
    // checked against the stock from the same read: when the warehouse holds less than
    // the order's whole quantity of a product and style, *enough is false and nothing moves.
    double MoveOrderGoods(OrderGoodsMove kind, QList<OrderGoodsLine>& lines, int warehouseId,
                          double extraPerLine = 0, bool* enough = nullptr);

    // ---- Stock entries (each returns the new record's Id) ----------------------------
    // A loss, booked at the row's exact average cost.
    qint64 PdtLoss(const QString& pdtCode, const QString& styleString, int warehouseId, double count,
                   const QDate& date, int operatorId, const QString& rem);
    // count > 0: a transfer-in at unitPrice; count < 0: a transfer-out of -count, booked at
    // the row's exact average cost (unitPrice is then not used).
    qint64 PdtChange(const QString& pdtCode, const QString& styleString, const QString& styleStringName,
                     int warehouseId, double count, double unitPrice, const QDate& date, int operatorId,
                     const QString& rem);
    // An allocation at the source row's average cost. Refused when the source warehouse
    // has no row for the product and style.
    qint64 PdtTransfer(const QString& pdtCode, const QString& styleString, int fromWarehouseId,
                       int toWarehouseId, double count, const QDate& date, int operatorId, const QString& rem);
    qint64 AddPdtLoss(const PdtLossInfo& r);
    qint64 AddPdtChange(const PdtChangeInfo& r);
    qint64 AddPdtTransfer(const PdtTransferInfo& r);

    // ---- Movement lists: both days included; newest first, the "合计" row (IsSum '1') last.
    SqlFragment GetPdtLossQry(const QDate& from, const QDate& to) const;
    SqlFragment GetPdtImportQry(const QDate& from, const QDate& to) const;
    SqlFragment GetPdtExportQry(const QDate& from, const QDate& to) const;   // counts shown positive
    SqlFragment GetPdtTransferQry(const QDate& from, const QDate& to) const; // + warehouse names
    // The same lists for a window that reads them a page at a time: the records newest
    // first by Id (key "Id"), the "合计" row from a statement of its own with the same
    // column names.
    PagedSql GetPdtLossPaged(const QDate& from, const QDate& to) const;
    PagedSql GetPdtImportPaged(const QDate& from, const QDate& to) const;
    PagedSql GetPdtExportPaged(const QDate& from, const QDate& to) const;
    PagedSql GetPdtTransferPaged(const QDate& from, const QDate& to) const;

    // ---- Single entries on the warehouse -1 rows (each returns the new record's Id) --
    qint64 PdtBuyIn(const QString& pdtCode, const QString& styleString, double count, double price,
                    double extraCost, double paid, const QString& styleStringName, int supplierId,
                    int operatorId, const QDate& date, const QString& rem);
    qint64 PdtBuyReturn(const QString& pdtCode, const QString& styleString, double count, double price,
                        double extraCost, double received, int supplierId, int operatorId, const QDate& date,
                        const QString& rem);
    qint64 PdtSellOut(const QString& pdtCode, const QString& styleString, double count, double price,
                      double extraCost, double received, const QString& styleStringName, int salespersonId,
                      const QDate& date, int clientFromType, int clientId, const QString& rem);
    qint64 PdtSellReturn(const QString& pdtCode, const QString& styleString, double count, double price,
                         double extraCost, double paidBack, int salespersonId, const QDate& date,
                         int clientFromType, int clientId, const QString& rem);
    qint64 AddPdtIncRecord(const PdtIncRecordInfo& r);
    qint64 AddSupplierPdtReturn(const SupplierPdtReturnInfo& r);
    qint64 AddPdtDecRecord(const PdtDecRecordInfo& r);
    qint64 AddClientPdtReturn(const ClientPdtReturnInfo& r);

    // ---- Partner balances ------------------------------------------------------------
    // Adds the amount to the partner's balance (one row per client or supplier; the side
    // not concerned is -1) and to its history row of that month.
    void AddShouldIncomeAmount(int year, int month, int clientId, int supplierId, double amount, int type);
    // Adds the movement's amount to the partner's row of that month.
    void AddShouldIncomeHistory(int year, int month, int clientId, int supplierId, double amount, int type);
    std::optional<ShouldIncomeAmountInfo> GetShouldIncomeAmount(int clientId, int supplierId);

    // ---- Other income and expenses (amount > 0 income, < 0 expense) -------------------
    qint64 AddOtherIncome(const QDateTime& date, int incomeType, double amount, int shopId, int clientId,
                          int supplierId, int employeeId, int operatorId, const QString& rem);

private:
    void CheckProduct(const QString& pdtCode);
    void CheckWarehouse(int warehouseId);
    // The stock rows of one product and warehouse that hold the goods a key names.
    struct GoodsRows {
        std::optional<PdtCountInfo> Row; // the row written (read as one with the folded rows); none: a new row
        QList<qint64> Folded;            // further rows of the same goods, folded into Row when it is written
        QStringList FoldedKeys;          // their stored keys
        QString Key;                     // the key the goods are written under
        double OldValue = 0;             // the value of all these rows
    };
    // The rows among a product's `productRows` (of one warehouse) that hold the goods the
    // key `given` names, as one; `form` as for FindGoodsRows.
    static GoodsRows GroupGoodsRows(StockKeyForm* form, const QString& pdtCode, const QString& given,
                                    const QList<PdtCountInfo>& productRows);
    // With `form` (a write) the key is checked and `Key` set: the one form for a new row
    // (or refused), the one form or the stored key for rows that exist. Without it only
    // the rows are read.
    GoodsRows FindGoodsRows(StockKeyForm* form, const QString& pdtCode, const QString& styleString, int warehouseId);
    // Writes the goods with that count and unit cost: the folded rows go, the row takes
    // the key (its display name kept), or a row is inserted.
    void WriteGoodsRows(const GoodsRows& goods, const QString& pdtCode, int warehouseId, double count, double cost);
    // Gives `key` the display name of the first of `from` that has one, unless it has one.
    void KeepStyleName(const QString& key, const QStringList& from);
    qint64 FindKeyConflict(const QString& pdtCode, const QString& styleString, int warehouseId, qint64 exceptId);
    // Moves the goods of a key by `delta` (inside the caller's transaction). With
    // `unitCost` the row's cost becomes the weighted average of what it holds and `delta`
    // at that cost plus `extra`; without it the cost stays. Returns the row's cost before
    // the move, the change of the goods' value and the key they are stored under.
    struct RowMove {
        double OldCost = 0;
        double ValueChange = 0;
        QString Key;
    };
    RowMove MoveRow(const QString& pdtCode, const QString& styleString, int warehouseId, double delta,
                    std::optional<double> unitCost = std::nullopt, double extra = 0);
};
