#pragma once
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

// The order lists a seller downloads from the marketplace's seller pages: an orders file
// (one row per order) and an order-items file (one row per item of an order), both CSV in
// GBK or in UTF-8 (with or without a byte-order mark). Columns are known by their header
// captions, in any order; unknown columns are ignored. Reading turns the pair into
// marketplace orders with their lines, ready to be stored as PdtOrder rows
// (PdtOrderDao::AddDownloadedOrders, PdtOrderDao::StoreMarketFiles); an order whose rows
// cannot be used is handed on with its reason, the others go on. The files are read as
// a stream: a file of any size is held in memory only as its items (names shared) and
// the order numbers. Nothing here touches the database.

// The checks the downloaded values must pass, shared with the import of PdtOrder rows.
namespace MarketOrderRules {
// The marketplace's state text as one of the five the system knows ("等待买家付款",
// "买家已付款", "卖家已发货", "交易成功", "交易关闭"): the text itself, or a longer
// download text that starts with one of them followed by a comma or a bracket
// ("买家已付款，等待卖家发货"). Empty when the text is none of them.
QString KnownState(const QString& text);
// "交易关闭": the state of an order, or of one item, the marketplace closed (refunded).
QString ClosedState();

// What a number of an order is, for its allowed range and its reason texts.
enum class Number {
    Price,    // 价格: 0 up to 100,000,000
    Amount,   // 购买数量: above 0 up to 1,000,000
    Total,    // 订单金额: 0 up to 1,000,000,000
    PostFee,  // 邮费: 0 up to 1,000,000
    Refund    // 退款金额: 0 up to 1,000,000,000
};
QString Caption(Number kind);
// Reads `value` (a number, or text such as "12.50", "￥12.50", " 3 ") as the number of
// `kind` into `out`. Returns the reason it cannot be used ("价格“abc”不是有效的数字",
// "购买数量必须大于0", "价格“1e308”超出范围"), or an empty text when it can.
QString CheckNumber(const QVariant& value, Number kind, double* out);

// The order time of a downloaded row: "2026-03-05 10:00:00", "2026/3/5 10:00:00" or the
// same without seconds. Invalid when the text is none of these.
QDateTime ParseOrderTime(const QString& text);
// The same into `out`, checked against what an export of the marketplace can hold: no
// order time before 2000 and none after tomorrow (`today` being this computer's date; the
// day allows for clocks and time zones). Returns the reason the text cannot be used,
// naming it as `caption` ("订单创建时间“9999-12-31 00:00:00”是将来的时间…"), or an empty
// text when it can.
QString CheckOrderTime(const QString& text, const QString& caption, QDateTime* out,
                       const QDate& today = QDate::currentDate());

// True for an order number a spreadsheet program turned into a number in exponent form
// ("8.8E+18", "8,80E+18"): its digits are lost.
bool IsSpreadsheetNumber(const QString& text);
// Why such a number is refused.
QString SpreadsheetNumberReason(const QString& text);

// One group and value of a style text.
struct StylePair {
    QString Group;
    QString Value;
    bool operator==(const StylePair&) const = default;
};
// The pairs of a style text, as stored ("颜色分类:红色/白色拼接/尺码:175/92A") or as the
// items file writes it ("颜色分类：红色/白色拼接；尺码：175/92A"). Pairs are separated by
// ";" or "；", or by "/" before a piece that holds a colon (":" or "："); a piece without
// a colon belongs to the value before it, so a value may hold "/". The group is the text
// before the piece's first colon, the value the rest; both trimmed. Empty pieces are
// dropped; a first piece without a colon is a group without a value.
QList<StylePair> StylePairs(const QString& text);
// The stored form of the pairs: "组:值" joined by "/" ("颜色分类:红色/白色拼接/尺码:175/92A").
QString JoinStylePairs(const QList<StylePair>& pairs);
// One pair as the seller reads it: "颜色分类:红色".
QString PairText(const StylePair& pair);
} // namespace MarketOrderRules

// One item row of the order-items file.
struct MarketFileLine {
    QString PdtName;  // 标题
    QString StyleStr; // 商品属性 as "组:值/组:值" ("颜色分类：红色；尺码：XL" -> "颜色分类:红色/尺码:XL")
    double Price = 0; // 价格
    double Amount = 0; // 购买数量
    // The item's own state (the items file's 订单状态, as one of the five texts); empty
    // when the file has none. A line "交易关闭" inside an order that is not closed was
    // refunded: it is no goods sold.
    QString State;
    bool Closed() const { return State == MarketOrderRules::ClosedState(); }
};

// One order of the orders file with its lines from the items file, in file order.
struct MarketFileOrder {
    QString OrderId;   // 订单编号
    QDateTime OrderDate; // 订单创建时间
    QString NickName;  // 买家会员名
    QString UserName;  // 收货人姓名
    QString State;     // 订单状态, as one of the five known texts (a refused order: as written)
    // What the seller received: 买家实际支付金额 less the refunds (退款金额 when the file
    // has it, else the value of the lines the marketplace closed in an order that is not
    // closed), not below 0.
    double TotalPrice = 0;
    QString PostType;  // 运送方式
    double PostFee = 0; // 买家应付邮费
    QString RemarkState; // 评价状态
    // The shop the file names (店铺名称, else 店铺Id); empty when the file names none.
    QString Shop;
    QList<MarketFileLine> Lines;
};

// An order (or a row without one) left out, with its reason ("订单文件第3行：…").
struct MarketFileProblem {
    QString OrderId;   // empty: a row that belongs to no order (no number, or its order
                       // is not in the orders file)
    QString Reason;
    // The order as far as it could be read (numbers that could not be read are 0, an
    // order time that could not be read or was refused is invalid), when the problem is
    // an order's.
    bool HasOrder = false;
    MarketFileOrder Order;
    // Where the reason was found ("订单文件第3行", "宝贝明细文件第8行"); empty when it names
    // no line.
    QString Place;
    // What is wrong, without its place and without the order's number: the same text for
    // every order left out for the same thing (messages group the orders by it). Empty:
    // the reason says it.
    QString Cause;
};

struct MarketFiles {
    // Set when the pair cannot be read at all (a file missing, unreadable, not such a
    // list, a required column missing): nothing of it may be stored.
    QString Refusal;
    QList<MarketFileOrder> Orders;     // the usable orders, in the orders file's order
    QList<MarketFileProblem> Problems; // the rows left out
};

namespace MarketOrderFiles {
// A CSV file read into rows of cells: the header row's captions and the data rows, each
// with the line number where it starts (quoted cells may span lines). Empty rows are
// dropped. `error` is set (and nothing else) when the file cannot be read.
struct Table {
    QString error;
    QStringList header;
    QList<QStringList> rows;
    QList<int> lines;
};
Table ReadTable(const QString& path);
// The text of a file's bytes: UTF-8 after a UTF-8 byte-order mark, UTF-16 after a UTF-16
// one, UTF-8 when the bytes are valid UTF-8, else GBK (GB18030). False when none fits.
bool DecodeText(const QByteArray& bytes, QString* text);
// Splits CSV text (comma or, when the header row has tabs and no commas, tab separated;
// quotes around cells, "" inside them, line breaks inside quoted cells). False with
// `error` set for a quote that never closes.
bool ParseCsv(const QString& text, Table* table);

// What reading a pair hands on, in the orders file's order: each usable order, and each
// refused order or row with its reason (rows of the items file that belong to no order
// first). `Progress` is told how far the reading got of its whole, never backwards: the
// bytes of each pass over the files (each file is read more than once) weighted by what a
// byte of that pass takes, so that it follows the time; the last pass, which hands the
// orders on to be stored, takes the most. Returning false stops the reading.
struct Handlers {
    std::function<void(const MarketFileOrder&)> Order;
    std::function<void(const MarketFileProblem&)> Problem;
    std::function<bool(qint64 done, qint64 total)> Progress;
};
enum class ReadEnd {
    Done,    // every order handed on
    Refused, // the pair cannot be read (`refusal` says why): nothing was handed on
    Stopped  // Progress asked to stop: what was handed on is incomplete
};
// Reads an orders file and an items file, given in either order (each is recognised by
// its captions). `chunkBytes` is how much of a file is read at a time.
ReadEnd ReadPair(const QString& pathA, const QString& pathB, const Handlers& handlers, QString* refusal,
                 qint64 chunkBytes = 256 * 1024);
// The same, every order and problem collected.
MarketFiles Read(const QString& pathA, const QString& pathB);
} // namespace MarketOrderFiles
