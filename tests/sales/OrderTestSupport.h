#pragma once
#include "core/DbTypes.h"
#include "sales/BuyOrderInfo.h"
#include "sales/SellOrderInfo.h"
#include "support/MessageRecorder.h"
#include "support/TestEnv.h"

#include <QList>
#include <QSqlQueryModel>
#include <QTableView>
#include <QVariantList>

// Builders for order tests: products, warehouses, stock rows and orders with stored lines.
class OrderTest : public DbTest {
protected:
    // A product (leaf of the tree) with that code.
    static void AddProduct(const QString& code, const QString& name = QString(), const QString& unit = QStringLiteral("件"));
    static int AddWarehouse(const QString& name);
    // A style group with its values (ids as given), and the groups a product is bound to:
    // a product's stock keys name one value of each of its groups ("1:2").
    static void AddStyleGroup(int id, const QString& name, const QList<std::pair<int, QString>>& values);
    static void BindStyles(const QString& code, const QList<int>& groups);
    // Writes a stock row directly (test setup only).
    static void SetStock(const QString& code, const QString& style, int warehouseId, double count, double price);
    struct Stock {
        double count = 0;
        double price = 0;
        bool exists = false;
    };
    static Stock GetStock(const QString& code, const QString& style, int warehouseId);
    // Sum of count x unit cost over every stock row.
    static double TotalStockValue();
    // The current month's stock value; 0 when the month has no row.
    static double MonthCost();
    static bool MonthCostExists();
    // Sets the current month's value to the stock rows' total (after rows written by hand).
    static void SyncMonthCost();

    struct Line {
        QString code;
        double count;
        double price;
        QString style = QString();
    };
    // Stores the lines (numbered 1..n) and then the order row in state `sellState`.
    static SellOrderInfo MakeSellOrder(const QString& orderId, int warehouseId, int sellState,
                                       const QList<Line>& lines, double preIncome = 0, double discount = 0,
                                       double otherPay = 0);
    static BuyOrderInfo MakeBuyOrder(const QString& orderId, int warehouseId, int buyState, const QList<Line>& lines,
                                     double prePay = 0, double discount = 0, double otherPay = 0);

    // A sales order of 10 x `code` at 10 (total 100) taken to 110 with 30 received and 70
    // receivable; then, by hand, an advance of 5 and the buyer 张三. Needs 10 in stock.
    static SellOrderInfo MakeReceivable(const QString& orderId, int warehouseId, const QString& code);
    // A purchase of 10 x `code` at 10 (total 100) received in 100, nothing paid.
    static BuyOrderInfo MakePayable(const QString& orderId, int warehouseId, const QString& code);
    // A till sale of `count` x `code` at `price` in warehouse 1, its line stored (number 1)
    // and then paid as the till pays it (State 98, goods out); the sale as paid, with its line.
    static SellOrderInfo MakeTillSale(const QString& orderId, const QString& code, double count, double price);
    // A till's sale as F8 holds it (State 99, 88, warehouse 1, today), worth `amount`, with
    // the lines the till shows; nothing stored.
    static SellOrderInfo HeldTillSale(const QString& orderId, double amount, const QList<SellOrderItemInfo>& items = {});

    // Runs a list query and returns its rows.
    static QList<QVariantList> Rows(const SqlFragment& f);
    static int ColumnCount(const SqlFragment& f);
};

// Order tests that drive windows: no cached lists and no registered windows, a user with
// every right logged in, every message recorded (questions answered from a script).
class OrderWindowTest : public OrderTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Logs in a user with every right but those in `missing`.
    static void Login(const QList<int>& missing = {});

    MessageRecorder msgs;
};

// An order list (`list`, whose first column is the order number) in a grid as the list
// window shows it, with the row of `orderId` current: what the editors read their order from.
struct OrderListView {
    QSqlQueryModel model;
    QTableView view;
    OrderListView(const SqlFragment& list, const QString& orderId);
};
