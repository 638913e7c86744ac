#pragma once
#include "core/AsideRead.h"
#include "core/BaseDao.h"
#include "core/DbTypes.h"
#include "core/PagedSql.h"
#include "products/StyleInfo.h"
#include "sales/SellOrderInfo.h"
#include "sales/WebOrderInfo.h"

#include <QDate>
#include <QList>

#include <memory>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

struct MarketFileOrder;
struct MarketFileProblem;

// One line of a marketplace order as PdtOrder holds it (one row per line; the header row
// carries the order's values and is also its first line). The rows come from the
// marketplace's files (AddDownloadedOrders, StoreMarketFiles); the import writes only
// ImportFlg/ImportStr, the batch change PdtName and SaleId.
struct PdtOrder {
    int RecordId = 0;
    QString OrderShowId; // not empty on the order's header row
    QString OrderId;     // the marketplace's order number, the same on every row
    QDateTime OrderDate;
    QString NickName;
    QString UserName;
    QString State; // the marketplace's state text
    double TotalPrice = 0;
    QString PostType;
    double PostFee = 0;
    QString RemarkState;
    int ShopId = 0;
    QString PdtName;
    QString StyleStr; // "颜色:红色/尺码:XL" (a value may hold "/": "颜色:红色/白色拼接")
    double Price = 0;
    double Amount = 0;
    int SaleId = -1;
    QString DetailUrl;
    // 0 pending, 1 imported, 2 refused when the files were read (never imported; ImportStr
    // says why, beginning "不能导入：").
    int ImportFlg = 0;
    QString ImportStr;
    // This line's own state on the marketplace ("交易关闭": refunded); empty when the
    // files gave none.
    QString LineState;
};

// What one import run did with one marketplace order.
struct PdtOrderImportOutcome {
    enum Status {
        Imported,      // "已导入"
        NameNotFound,  // "商品名称不存在库中": left pending
        StyleMismatch, // "商品规格和库中不匹配": left pending
        StockShort,    // "库存不足": stored in 88 (买家已下单), left pending
        Refused,       // the order's rows cannot be used (a state, a time, a price, a
                       // quantity or a total, a shop or its warehouse), or the stock
                       // refused its move: nothing of the order was written but its
                       // reason, left pending
        Failed         // a database error: nothing of the order was written
    };
    QString InitOrderId; // the marketplace's order number
    Status status = Imported;
    // The outcome text written to ImportStr, or the error. "商品名称不存在库中" and
    // "商品规格和库中不匹配" are followed by what did not match ("商品规格和库中不匹配：
    // 规格“颜色分类:红色”在库中不存在…"); "已导入" by the lines left out when the
    // marketplace closed them.
    QString Text;
    QString SellOrderId; // the sales order made or found ("" when none)
};

struct PdtOrderImportResult {
    // Set when the run could not start: nothing was written.
    QString StopMessage;
    QList<PdtOrderImportOutcome> Orders; // in import order
    // The orders the run did not reach because its progress said stop (the user
    // cancelled); 0 when it went to its end.
    int Left = 0;
    int Count(PdtOrderImportOutcome::Status status) const;
    bool Cancelled() const { return Left > 0; }
    // False when the run stopped or an order failed with a database error.
    bool Succeeded() const;
    // What the window shows: "导入完成!" when the run went through and took in every
    // order; when it went through leaving orders pending (each keeps its reason in
    // ImportStr), also how many were taken in and how many not, where the reasons are
    // shown, and the reasons with the orders of each (as many reasons and orders as the
    // message of the files shows, PdtOrderDao::AddResult::Groups); else the stop message or
    // the failed orders; after a cancel, how many orders were taken in before it and how
    // many were left as they were.
    QString Message() const;
};

// Filters of the marketplace order list. Every filter applies to whole orders (by their
// header row), so an order is shown with all its lines or not at all.
struct PdtOrderListFilter {
    int SaleId = -1;             // -1: any salesperson
    QDate From, To;              // order days, both included; a null date: open end
    int ShopId = -1;             // -1: any shop
    // The order state choice of the list window, by position: 0 all, 1..5 one state text
    // ("等待买家付款" .. "交易关闭"), 6 "不显示关闭订单", 7 "不显示未付款订单",
    // 8 "不显示关闭及未付款".
    int StateChoice = 0;
    bool PendingOnly = false;    // "只显示库存未同步订单": rows not imported (pending or refused)

    friend bool operator==(const PdtOrderListFilter&, const PdtOrderListFilter&) = default;
};

// Data access of the marketplace orders (PdtOrder): the import into sales orders, the
// item-name and salesperson writes, the line query of the detail and print window and
// the list of the marketplace order window. Every value is bound; failures throw DbError.
class PdtOrderDao : public BaseDao {
public:
    // The marketplace's state texts as the list window offers them, in order.
    static const QStringList& MarketStateTexts();
    // Sales state of a marketplace state text (exact, whole text): "等待买家付款" 88,
    // "买家已付款" 89, "卖家已发货" 90, "交易成功" 91, "交易关闭" 92, anything else 0.
    static int GetSellStateByText(const QString& text);

    // Imports the pending rows (ImportFlg 0) - of the listed marketplace orders, or of
    // all when the list is empty - into sales orders, one transaction per marketplace
    // order: its rows are read, its sales order, stock moves and outcome written, and
    // exactly the rows read marked (by RecordId), together; rows another workstation adds
    // or changes after that stay pending, and an order changed before it is imported as
    // changed. A database error rolls that order back (its rows stay as they were) and is
    // reported in the result; the other orders go on.
    // - An order is all its pending rows with its number, whatever their RecordId and
    //   date: its header row (the latest one when the order was stored more than once,
    //   with the rows stored since the one before) and its lines, header row first, then
    //   by RecordId downwards. Every row read gets the order's outcome. Rows of an order
    //   without a header row are left as they are.
    // - An order whose state text is none of the five, whose time is no date and time,
    //   or whose total, delivery fee, price or quantity is no number, negative, out of
    //   range (or a quantity of 0) is refused with its reason in ImportStr; so is one
    //   whose stock move the stock rules refuse (the rest of the order rolled back), and
    //   one whose shop (ShopId) is not in the program or has no warehouse.
    // - Each line's item name is a product's full name; its style text names one value
    //   of each style group the product is bound to (groups by name, values by name, in
    //   any order); the stock key is built in the group list's order. A text naming a
    //   group the product is not bound to, a value its group does not have, a group twice,
    //   or leaving a bound group out leaves the order pending with "商品规格和库中不匹配："
    //   and the pair or group that did not match.
    // - A line the marketplace closed (LineState "交易关闭") in an order that is not
    //   closed is no sale: it is left out of the sales order, and the outcome names it.
    // - A new sales order is numbered from the sales counter, stored in 88 in its shop
    //   (ShopId) and that shop's default warehouse, and then moved to the marketplace's
    //   state.
    // - A marketplace order imported before is found by InitOrderId and moved to the new
    //   state in its own warehouse (goods back when they were out and the new state
    //   has them in); one still in 88 first gets its money from the new marketplace total.
    // - A move refused for short stock leaves the order in 88 with ImportFlg 0 and
    //   "库存不足", so a later import retries it.
    // `progress` (may be empty) is told before each order how many are done of how many;
    // returning false stops the run there: the orders done stay done, the others are not
    // touched (Left says how many).
    using ImportProgress = std::function<bool(int done, int total)>;
    PdtOrderImportResult ImportPdtOrders(const QStringList& orderIds, const ImportProgress& progress = {});
    // The same; `defaultWarehouseId` is not read any more (each order's goods move in its
    // shop's default warehouse). Kept for callers written before.
    PdtOrderImportResult ImportPdtOrders(const QStringList& orderIds, std::optional<int> defaultWarehouseId);

    // Stores the orders read from the marketplace's downloaded files as PdtOrder rows of
    // shop `shopId`, in one transaction: a new order as its lines (from the second on)
    // followed by its header row, which carries the order and its first line, so the
    // header row has the highest RecordId of its order. An order already stored gets no
    // rows again; when its state, total, delivery or the states of its lines differ, its
    // rows take the new ones and an order imported before becomes pending again, so the
    // next import moves its sales order. An order the files name under another shop, or
    // under a shop the program does not have (by name or short name), is refused like a
    // problem of the files (below). The detail page address is made from the orders
    // download address (OrderDownloadUrl) when that is set.
    //
    // Refused orders (the problems of the files that name an order, and the shop
    // refusals) are kept in the list so the seller can find them again: one order's rows
    // with ImportFlg 2 and ImportStr "不能导入：" + the reason, in the shop the file names
    // when the program has it (else ShopId 0). An order already stored as a usable order
    // keeps its rows (the refusal is only reported); a refused order stored before is
    // replaced when the files now hold it usable or refused for another reason.
    struct AddResult {
        int NewOrders = 0;
        int NewRows = 0;
        int UpdatedOrders = 0;
        int UnchangedOrders = 0;
        int RefusedOrders = 0;     // refused (each order once), stored or not
        // Of those, the orders the list holds usable as read before: their rows were left
        // as they were (they are not listed as refused).
        int RefusedKept = 0;
        int Problems = 0;          // problems of the files, rows of no order included
        // The reasons of the first of them (at most kShownProblems), each naming its order
        // ("订单…：") unless it names its line of the files.
        QStringList FirstProblems;
        // The problems grouped by what is wrong (the same cause for each order refused for
        // the same thing, MarketFileProblem::Cause), in the order first met; at most
        // kShownGroups groups, the problems of other causes only counted in Problems.
        struct ProblemGroup {
            QString Cause;
            QString First;     // the first problem's reason as FirstProblems gives it
            QStringList Names; // the first kShownNames: order numbers, or the lines of rows of no order
            bool Orders = true; // the problems are orders' (else rows of no order)
            int Count = 0;
            // The group's line in a message: "· <First>" for one problem, else
            // "· <Cause>（<Count>个订单：<Names>等）" (rows of no order: "<Count>行：").
            QString Line() const;
        };
        QList<ProblemGroup> Groups;
        QDate FirstDay, LastDay;   // the days of the orders stored or refused (null: none; an order
                                   // refused for its time has none)
        int FileOrders = 0;        // rows of orders the orders file held
        static constexpr int kShownProblems = 20;
        static constexpr int kShownGroups = 12;
        static constexpr int kShownNames = 5;
    };
    AddResult AddDownloadedOrders(const QList<MarketFileOrder>& orders, int shopId);
    // The same for problems of the files (what MarketOrderFiles hands on).
    void AddRefusedOrders(const QList<MarketFileProblem>& problems, int shopId, AddResult* result);

    // Reads the pair of files (MarketOrderFiles::ReadPair) and stores it as
    // AddDownloadedOrders and AddRefusedOrders do, in one transaction as the files are
    // read. `progress` (may be empty) gets how far the work got of its whole (as
    // MarketOrderFiles::ReadPair tells it); returning false stops: nothing is stored. `Refusal` set: the pair was refused whole and
    // nothing is stored.
    struct FilesResult : AddResult {
        QString Refusal;
        bool Cancelled = false;
    };
    FilesResult StoreMarketFiles(const QString& pathA, const QString& pathB, int shopId,
                                 const std::function<bool(qint64 done, qint64 total)>& progress = {});
    // The address of a marketplace order's detail page on the host of `orderListAddress`
    // (the sold-items page); empty when that is no web address.
    static QString DetailPageAddress(const QString& orderListAddress, const QString& orderId);

    // The item name of row `recordId`; the salesperson of every row of a marketplace order.
    int UpdatePdtOrderPdtName(const QString& name, int recordId);
    int UpdatePdtOrderSaleId(int saleId, const QString& orderId);
    // The batch change of the order window: the item name of the rows `recordIds`, or the
    // salesperson of every row of the orders `orderIds`. The rows (orders) are written
    // kBatchPart at a time, each part in a transaction of its own, so that no lock is held
    // between parts; `progress` (may be empty) is told after each part how many rows
    // (orders) are written of how many, with no transaction open, and returning false
    // stops there: the parts written stay written, the others are not touched. Returns
    // how many were written. A failing part throws DbError; the parts before it stay.
    static constexpr int kBatchPart = 2000;
    using BatchProgress = std::function<bool(int done, int total)>;
    int SetPdtOrderNames(const QString& name, const QList<int>& recordIds, const BatchProgress& progress = {});
    int SetPdtOrderSaleIds(int saleId, const QStringList& orderIds, const BatchProgress& progress = {});

    // The lines of one marketplace order (`orderIds` empty) or of the listed ones, for the
    // detail grid and the printout: Id (1 for the highest RecordId, across all the
    // orders), PdtName (item name, two blanks, style text), Price, Amount, PA (price x
    // quantity), PostFee, TotalPrice; ordered by Id.
    SqlFragment GetPdtOrderPrintQry(const QString& orderId, const QStringList& orderIds) const;
    // The sum of PA over those lines (what the printout shows as the goods total).
    double GetPdtOrderPrintTotal(const QString& orderId, const QStringList& orderIds);

    // The marketplace order list as its window reads it, a page at a time (PagedSql): the
    // orders whose latest header row meets the filter, each with all its rows - that
    // header row first, then the others by RecordId downwards (with PendingOnly, only the
    // rows not imported: ImportFlg other than 1); the orders not imported (ImportFlg other
    // than 1 on that header row: waiting, or refused with their reason) first, then the
    // imported ones, each part by time and then by the header row's RecordId. An order
    // refused for its time is stored without one (an empty OrderDate): it is listed first
    // among those not imported whatever the filter's days. Its columns are the window's grid columns, in order:
    //   Tick (empty), PdtName, Buyer (nickname, a blank and the buyer's name), StyleStr,
    //   Total, Post (delivery kind, a blank and the fee as "0.##"), Price, Amount,
    //   SaleName (the salesperson's user name), Marker (OrderShowId), RecordId, OrderId,
    //   DetailUrl, ShownDate (the stored time text), ShopId, ShopName, ShownState,
    //   Outcome (ImportStr, or "未同步" for a row never tried);
    // Buyer, Total, Post, ShownDate, ShopName, ShownState and Outcome are empty on rows
    // that are not header rows. Then every column of the row under its own name (the
    // columns ReadPdtOrder reads), and the row's key: Done (1 when the order was imported,
    // else 0), HeadDate, HeadId (the latest header row) and Sub (its place in its order). Each page is a short statement that runs to its end and walks the
    // header rows' index from the page's key on, so a page costs the same anywhere in
    // the list; nothing stays open between pages.
    PagedSql GetPdtOrderListPaged(const PdtOrderListFilter& filter) const;
    // The rows of that list whose RecordId is one of `recordIds` (with `allBut`: is none of
    // them), in list order, with the same columns (the ticked rows of the window, however
    // many pages the list has).
    SqlFragment GetPdtOrderListRowsOf(const PdtOrderListFilter& filter, const QList<qint64>& recordIds,
                                      bool allBut = false) const;
    // What the actions over ticked rows read of a row of the list.
    struct ListedRow {
        int RecordId = 0;
        QString OrderId;
        QString PdtName;
        int SaleId = -1;
    };
    // The same rows read a page at a time (kRowsPart rows, each page by a statement that
    // runs to its end), each handed to `fn` in list order. `between` (may be empty) is told
    // before each page after the first how many rows were handed on, with no statement
    // open; returning false stops the reading: false is returned.
    static constexpr int kRowsPart = 2000;
    bool ReadPdtOrderListRowsOf(const PdtOrderListFilter& filter, const QList<qint64>& recordIds, bool allBut,
                                const std::function<void(const ListedRow&)>& fn,
                                const std::function<bool(int done)>& between = {});
    // How many orders the list holds (those without a time included, as the list lists
    // them), how many of them are not imported, and how many rows the list has (the rows
    // of its orders).
    struct ListCount {
        int Orders = 0;
        int Pending = 0;
        qint64 Rows = 0;
    };
    ListCount CountPdtOrderList(const PdtOrderListFilter& filter);
    // The same counts read beside the caller's own work (on a reader of their own, see
    // AsideRead): a window reads its first page meanwhile. Take() waits for them and throws
    // DbError as CountPdtOrderList would.
    class CountAside {
    public:
        explicit CountAside(const SqlFragment& statement) : m_read(statement) {}
        ListCount Take();
        // `done` runs on `context`'s thread once Take() no longer waits (AsideRead::WhenRead).
        void WhenRead(QObject* context, std::function<void()> done) { m_read.WhenRead(context, std::move(done)); }

    private:
        AsideRead m_read;
    };
    std::unique_ptr<CountAside> StartCountPdtOrderList(const PdtOrderListFilter& filter) const;
    // Its statement: one row of the three counts.
    SqlFragment CountPdtOrderListSql(const PdtOrderListFilter& filter) const;
    // Every row of one marketplace order, header row first.
    QList<PdtOrder> GetPdtOrderRows(const QString& orderId);
    // The order as the detail window starts from it, read from its header row (the
    // latest, when the order was downloaded again) rather than from the list's display
    // texts: OrderId, OrderDate, BuyerText1 (nickname), BuyerText2 (buyer's name),
    // TotalPrice, PostType, PostFee, DetailUrl, ShopId. None without a header row.
    std::optional<WebOrderInfo> GetWebOrder(const QString& orderId);

    // ---- Steps of the import -----------------------------------------------------------
    // The PdtCode of the first product whose full name is `name`; "0" when none.
    QString GetPdtCodeByFullName(const QString& name);
    // True when the product has style groups.
    bool PdtHasStyles(const QString& pdtCode);
    // The names trimmed and joined by "/": "红色/XL", the style text every other line and
    // the stock list show (BuildStyleNamePath).
    static QString JoinStyleNames(const QStringList& names);
    // ImportFlg and ImportStr of every row of the marketplace order.
    int SetImportResult(const QString& orderId, bool imported, const QString& text);
    // ImportFlg and ImportStr of the rows with these RecordIds that are still pending.
    int SetImportResult(const QList<int>& recordIds, bool imported, const QString& text);

    static PdtOrder ReadPdtOrder(const QSqlQuery& q);
    // The same from any source of named values (a row of a list model).
    static PdtOrder ReadPdtOrder(const std::function<QVariant(const QString& name)>& value);
};
