#pragma once
#include "core/BaseDao.h"
#include "core/DbTypes.h"
#include "core/PagedSql.h"
#include "core/SqlFragments.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <initializer_list>

// Statistics modes of the finance query windows ("按每笔统计", "按每天统计", "按每月统计",
// "按每年统计"): one row per entry, or rows grouped by day, month or year.
namespace StatMode {
constexpr int Entry = 0;
constexpr int Day = 1;
constexpr int Month = 2;
constexpr int Year = 3;
} // namespace StatMode

// The stored date-times a query period covers: lo <= date < hi (whole days).
struct PeriodRange {
    QDate lo;
    QDate hi;
};

// Data access of the finance statements, and the pieces other subsystems rely on:
//  - the condition that says which orders the books count (sold or bought), built from
//    the counted-state lists of sales/OrderStates.h;
//  - the in-use checks asked before a client, supplier, product node or stock row is
//    deleted or changed.
// The checks run one EXISTS statement each with bound values; a failing statement throws
// DbError (an error never reads as "free" or "unused").
class FinanceDao : public BaseDao {
public:
    // " (<a>.State = 98 and <a>.SellState in (90,91,110))": a normal sales order whose goods
    // have left. `alias` is the table alias of SellOrders ("" for none); the text begins
    // with a blank and carries no keyword in front.
    static QString SellDoneCondition(const QString& alias = QString());
    // " (<a>.BuyState in (100,96))": a purchase order whose goods have arrived.
    static QString BuyDoneCondition(const QString& alias = QString());

    // ---- Periods --------------------------------------------------------------------
    // The days a query from `from` to `to` covers in a mode: the days themselves (modes 0
    // and 1), widened to whole months (2) or whole years (3). A first date after the last
    // gives an empty range. An invalid date or a mode outside 0-3 throws DbError.
    static PeriodRange PeriodBounds(const QDate& from, const QDate& to, int mode);
    // The period expressions of a grouped statement over the date column: year "2009年",
    // month "3月", day "5日" (mode 1 all three, mode 2 year and month, mode 3 year; mode 0
    // none). An empty column gives the totals row's placeholders ('合计', then '' for
    // each further period column). A mode outside 0-3 throws DbError.
    static QStringList PeriodColumns(const QString& column, int mode);
    // " <column> >= ? and <column> < ?" over PeriodBounds: an order at 23:59:59 on the
    // last day is in, one at 00:00:00 the next day is out.
    static SqlFragment PeriodCondition(const QDate& from, const QDate& to, const QString& column, int mode);

    // ---- Statements ------------------------------------------------------------------
    // Every statement is returned with its bound values and only reads; open it with
    // Select (a failing statement throws DbError). Counted orders only (SellDoneCondition,
    // BuyDoneCondition). Lookups (type, staff, supplier, user) are left joins: a row
    // whose staff member, supplier or user is missing is listed with an empty name.
    // shopId -1 means every shop. Data rows come by date (mode 0) or period, then by the
    // texts; the totals row (IsSum '1', '合计' in the first column) is always last and
    // holds the sum of the data rows' amounts (0 without data rows).
    //
    // Columns by mode (the windows address them by position; IsSum is last):
    //   income/expense  0: fDate, TypeName, Counterpart, SUMA, Handler, Rem, IsSum
    //                   1: FYear, FMonth, FDay, TypeName, Counterpart, SUMA, IsSum
    //                   2: FYear, FMonth, TypeName, Counterpart, SUMA, IsSum
    //                   3: FYear, TypeName, Counterpart, SUMA, IsSum
    //   payable/receivable: the same with SName for TypeName, ChargeMan for Handler.
    // Expense: other expenses and salaries (negative other income, shown positive; the
    // counterpart is the staff member) and ActuallyPay of counted purchases (supplier).
    // Income: positive other income (no counterpart) and ActuallyIncome of counted sales
    // ("订单:<no>" in mode 0, the buyer's nickname when grouped). Amounts of 0 are left out.
    SqlFragment GetExpenseSql(const QDate& from, const QDate& to, int mode, int shopId);
    SqlFragment GetIncomeSql(const QDate& from, const QDate& to, int mode, int shopId);
    // Payables: ShouldPay of counted purchases ('采购应付款', supplier). Receivables:
    // ShouldIncome of counted sales ('销售应收款', the client name written on the order).
    SqlFragment GetPayableSql(const QDate& from, const QDate& to, int mode, int shopId);
    SqlFragment GetReceivableSql(const QDate& from, const QDate& to, int mode, int shopId);

    // The same four statements for a window that reads them a page at a time: the data
    // rows of the statements above (the same columns in the same order) followed by the
    // key columns SortKey, K1 and K2, and the totals row alone with the same columns.
    // Rows come by date and time (per entry: at one time other income and expenses
    // first) or by period, then (grouped) other income and expenses by type before the
    // orders by the counterpart's name (an order without a name before both). The
    // grouped statements group by the stored day, month or year; the sales parts read
    // an index in that order, so a page of a day-grouped statement over many years
    // costs what a page of one day costs.
    PagedSql GetExpensePaged(const QDate& from, const QDate& to, int mode, int shopId);
    PagedSql GetIncomePaged(const QDate& from, const QDate& to, int mode, int shopId);
    PagedSql GetPayablePaged(const QDate& from, const QDate& to, int mode, int shopId);
    PagedSql GetReceivablePaged(const QDate& from, const QDate& to, int mode, int shopId);

    // Per month of a year (columns Mon 1-12 and the amount; months without rows absent):
    // paid out (purchases paid + other expenses, positive), payables, received (sales
    // received + positive other income), receivables. Counted by order or income date.
    SqlFragment GetMonthlyPaySql(int year, int shopId);
    SqlFragment GetMonthlyShouldPaySql(int year, int shopId);
    SqlFragment GetMonthlyIncomeSql(int year, int shopId);
    SqlFragment GetMonthlyShouldIncomeSql(int year, int shopId);
    // Twelve rows in month order: "1月".."12月", Pay, Income, ShouldPay, ShouldIncome
    // (0 where a month has none). No totals row. A year outside 1-9998 throws DbError.
    SqlFragment GetYearSummarySql(int year, int shopId);

    // The counted orders of one client or supplier by date, then the totals row:
    // fDate (2009年03月05日), OrderCode, InitOrderId, fItem ('销售收入' / '采购支出'),
    // fAmount (AllIncome + OtherPay / AllPay - OtherPay), fActuallyIncome / fActuallyPay
    // (ActuallyIncome + OtherPay / ActuallyPay - OtherPay), fShouldIncome / fShouldPay,
    // Rem, IsSum. The totals row sums columns 5-7.
    SqlFragment GetClientHistorySql(int clientId);
    SqlFragment GetSupplierHistorySql(int supplierId);

    // ---- Stock-movement record lists ---------------------------------------------------
    // The single stock movements (direct purchases, returns to suppliers, direct sales,
    // returns from clients) of the days `from` to `to` (both included) and of the products
    // the tree node selects (for a product with style groups, the chosen style value ids,
    // "-1" for a group left open). One row per record, newest first (by Id), then the
    // totals row (IsSum '1', '合计' first, Id 0) summed from the record table alone with
    // the same condition. Names come from left joins: a record whose product, style,
    // partner or user is gone is listed with an empty name. Windows address the columns
    // by position:
    //   purchase side (15): date, PdtCode, Pdt_Name, PdtStyleStringName, count, price,
    //     ExtraPay, amount (stock in: count*price + ExtraPay; return: count*price -
    //     ExtraPay), ActuallyPay/ActuallyIncome, ShouldPay/ShouldIncome, SupplierName,
    //     UserName (operator), Rem, IsSum, Id. Totals: the price column 0.
    //   sales side (17): date, PdtCode, Pdt_Name, PdtStyleStringName, PdtCount, PdtPrice,
    //     PdtCount*PdtPrice, ExtraPay, PdtProfit, ActuallyIncome/ActuallyPay,
    //     ShouldIncome/ShouldPay, ClientName, client source (Codes.FullName), UserName
    //     (salesperson), Rem, IsSum, Id.
    // A partner id of -1 lists every partner. Nothing is run here.
    SqlFragment GetPdtIncListSql(const PdtFilterNode& node, const QStringList& styleIds, const QDate& from,
                                 const QDate& to, int supplierId = -1);
    SqlFragment GetSupplierReturnListSql(const PdtFilterNode& node, const QStringList& styleIds, const QDate& from,
                                         const QDate& to);
    SqlFragment GetPdtDecListSql(const PdtFilterNode& node, const QStringList& styleIds, const QDate& from,
                                 const QDate& to, int clientId = -1);
    SqlFragment GetClientReturnListSql(const PdtFilterNode& node, const QStringList& styleIds, const QDate& from,
                                       const QDate& to);
    // The same four lists for a window that reads them a page at a time (a list over
    // every year holds hundreds of thousands of records): the rows newest first by Id,
    // keyed by "Id", and the totals row from a statement of its own, with the same column
    // names; nothing is run here.
    PagedSql GetPdtIncListPaged(const PdtFilterNode& node, const QStringList& styleIds, const QDate& from,
                                const QDate& to, int supplierId = -1);
    PagedSql GetSupplierReturnListPaged(const PdtFilterNode& node, const QStringList& styleIds, const QDate& from,
                                        const QDate& to);
    PagedSql GetPdtDecListPaged(const PdtFilterNode& node, const QStringList& styleIds, const QDate& from,
                                const QDate& to, int clientId = -1);
    PagedSql GetClientReturnListPaged(const PdtFilterNode& node, const QStringList& styleIds, const QDate& from,
                                      const QDate& to);
    // The same for a tree node record (PdtDefineInfo or a pointer to one; null = any).
    template <class Node>
        requires(!std::is_same_v<Node, PdtFilterNode>)
    SqlFragment GetPdtIncListSql(const Node& node, const QStringList& styleIds, const QDate& from, const QDate& to,
                                 int supplierId = -1)
    {
        return GetPdtIncListSql(ToPdtFilterNode(node), styleIds, from, to, supplierId);
    }
    template <class Node>
        requires(!std::is_same_v<Node, PdtFilterNode>)
    SqlFragment GetSupplierReturnListSql(const Node& node, const QStringList& styleIds, const QDate& from,
                                         const QDate& to)
    {
        return GetSupplierReturnListSql(ToPdtFilterNode(node), styleIds, from, to);
    }
    template <class Node>
        requires(!std::is_same_v<Node, PdtFilterNode>)
    SqlFragment GetPdtDecListSql(const Node& node, const QStringList& styleIds, const QDate& from, const QDate& to,
                                 int clientId = -1)
    {
        return GetPdtDecListSql(ToPdtFilterNode(node), styleIds, from, to, clientId);
    }
    template <class Node>
        requires(!std::is_same_v<Node, PdtFilterNode>)
    SqlFragment GetClientReturnListSql(const Node& node, const QStringList& styleIds, const QDate& from,
                                       const QDate& to)
    {
        return GetClientReturnListSql(ToPdtFilterNode(node), styleIds, from, to);
    }

    // True when nothing of the books names the client: no sales order (any state, held
    // till sales included), no single sale or client return, no open-balance row.
    bool ClientCanDelete(int clientId);
    // True when nothing names the supplier: no purchase order (any state), no single
    // purchase or return to the supplier, no open-balance row.
    bool SupplierCanDelete(int supplierId);
    // True when a stock row has exactly this product code (prefix false) or a code that
    // begins with it (prefix true; the code is matched literally, "%" and "_" included).
    bool PdtCodeExists(const QString& code, bool prefix);
    // True when a line of a counted sales or purchase order has this product code and
    // exactly this style string.
    bool PdtStyleUsed(const QString& code, const QString& styleString);

private:
    bool Exists(const QString& select, const QVariantList& params);
    // True when a row of any of the tables has `column` = id.
    bool NamedInAny(std::initializer_list<const char*> tables, const QString& column, int id);
};
