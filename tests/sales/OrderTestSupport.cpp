/*
 * Test helpers write fixture rows straight into the database through BaseDao SQL, and build orders
 * through OrderDao. SetStock writes PdtCount rows without any stock movement. Tests therefore
 * follow it with SyncMonthCost, which sets the current month's PdtCost to the sum of count ×
 * price; MonthCost and TotalStockValue let a test compare the two afterwards. MakeSellOrder and
 * MakeBuyOrder store each line before the order row. OrderWindowTest clears cached lists and
 * registered forms around every test and logs a user in before the lists are loaded.
 */
#include "sales/OrderTestSupport.h"

#include "core/BaseDao.h"
#include "core/CommonInfo.h"
#include "core/DBMgr.h"
#include "core/SysRecords.h"
#include "core/ui/kit/FormRegistry.h"
#include "sales/OrderDao.h"

#include <QDate>
#include <QSqlQuery>
#include <QSqlRecord>

// An empty name falls back to the code for both name columns, and the query code is "P-" plus the
// code. AddProduct("T") gives name T and query code "P-T".
void OrderTest::AddProduct(const QString& code, const QString& name, const QString& unit)
{
    BaseDao dao;
    dao.ExecSql(QStringLiteral("INSERT INTO ProductDefine (Pdt_Name, Pdt_FullName, ParentCode, PdtCode, SortFlg, Unit, "
                               "QryCode) VALUES (?, ?, 'P', ?, 0, ?, ?)"),
                {name.isEmpty() ? code : name, name.isEmpty() ? code : name, code, unit, QStringLiteral("P-") + code});
}

// Ids are written as given, so tests can spell stock keys such as "1:2" in advance.
void OrderTest::AddStyleGroup(int id, const QString& name, const QList<std::pair<int, QString>>& values)
{
    BaseDao dao;
    dao.ExecSql(QStringLiteral("INSERT INTO StyleDefine (Id, StyleName) VALUES (?, ?)"), {id, name});
    for (const auto& [value, valueName] : values)
        dao.ExecSql(QStringLiteral("INSERT INTO AllStyle (Id, StyleId, ItemName) VALUES (?, ?, ?)"), {value, id, valueName});
}

void OrderTest::BindStyles(const QString& code, const QList<int>& groups)
{
    BaseDao dao;
    for (int g : groups)
        dao.ExecSql(QStringLiteral("INSERT INTO PdtStyle (PdtCode, StyleId) VALUES (?, ?)"), {code, g});
}

// Returns the new row's id, narrowed to int.
int OrderTest::AddWarehouse(const QString& name)
{
    BaseDao dao;
    return static_cast<int>(dao.InsertRecord(QStringLiteral("Warehouse"), {QStringLiteral("Name")}, {name}));
}

// This is an upsert on (PdtCode, PdtStyleString, WarehouseId), so a second call replaces count and
// price instead of adding to them. A null style is stored as "", so a product without styles is
// found by GetStock(code, QString(), …).
void OrderTest::SetStock(const QString& code, const QString& style, int warehouseId, double count, double price)
{
    BaseDao dao;
    dao.ExecSql(QStringLiteral("INSERT INTO PdtCount (PdtCode, PdtStyleString, WarehouseId, PdtCount, PdtPrice) "
                               "VALUES (?, ?, ?, ?, ?) ON CONFLICT (PdtCode, PdtStyleString, WarehouseId) "
                               "DO UPDATE SET PdtCount=excluded.PdtCount, PdtPrice=excluded.PdtPrice"),
                {code, style.isNull() ? QStringLiteral("") : style, warehouseId, count, price});
}

// With no matching row the result has exists false and count and price 0. A null style maps to ""
// as in SetStock.
OrderTest::Stock OrderTest::GetStock(const QString& code, const QString& style, int warehouseId)
{
    BaseDao dao;
    QSqlQuery q = dao.SelectNew(QStringLiteral("SELECT PdtCount, PdtPrice FROM PdtCount WHERE PdtCode=? AND "
                                               "PdtStyleString=? AND WarehouseId=?"),
                                {code, style.isNull() ? QStringLiteral("") : style, warehouseId});
    Stock s;
    if (q.next()) {
        s.count = q.value(0).toDouble();
        s.price = q.value(1).toDouble();
        s.exists = true;
    }
    return s;
}

double OrderTest::TotalStockValue()
{
    BaseDao dao;
    // COALESCE gives 0 for an empty PdtCount instead of NULL.
    return dao.Scalar(QStringLiteral("SELECT COALESCE(SUM(PdtCount * PdtPrice), 0) FROM PdtCount"), {}, 0.0).toDouble();
}

double OrderTest::MonthCost()
{
    BaseDao dao;
    const QDate d = QDate::currentDate();
    return dao.Scalar(QStringLiteral("SELECT Cost FROM PdtCost WHERE CostYear=? AND CostMonth=?"), {d.year(), d.month()},
                      0.0)
        .toDouble();
}

// The row's presence is tested through isValid, so a month whose cost is 0 still counts as
// present.
bool OrderTest::MonthCostExists()
{
    BaseDao dao;
    const QDate d = QDate::currentDate();
    return dao.Scalar(QStringLiteral("SELECT 1 FROM PdtCost WHERE CostYear=? AND CostMonth=?"), {d.year(), d.month()})
        .isValid();
}

// Upserts on (CostYear, CostMonth), so calling it again overwrites the month's cost instead of
// adding a row.
void OrderTest::SyncMonthCost()
{
    BaseDao dao;
    const QDate d = QDate::currentDate();
    dao.ExecSql(QStringLiteral("INSERT INTO PdtCost (Cost, CostYear, CostMonth) VALUES (?, ?, ?) "
                               "ON CONFLICT (CostYear, CostMonth) DO UPDATE SET Cost=excluded.Cost"),
                {TotalStockValue(), d.year(), d.month()});
}

// Lines are numbered 1..n and stored one by one before AddSellOrder writes the order row.
// AllIncome is OrderPrice − discount − otherPay, so lines of 10 × 10 with discount 5 give 100 − 5
// = 95.
SellOrderInfo OrderTest::MakeSellOrder(const QString& orderId, int warehouseId, int sellState,
                                       const QList<Line>& lines, double preIncome, double discount, double otherPay)
{
    OrderDao dao;
    SellOrderInfo o;
    o.OrderId = orderId;
    o.OrderDate = QDateTime::currentDateTime();
    o.ClientId = -1;
    o.ClientFromType = 1;
    o.WarehouseId = warehouseId;
    o.ShopId = 1;
    o.ChargeId = 1;
    o.OperatorId = 1;
    o.State = 98;
    o.SellState = sellState;
    int idd = 0;
    for (const Line& l : lines) {
        SellOrderItemInfo i;
        i.Idd = ++idd;
        i.OrderId = orderId;
        i.PdtCode = l.code;
        // A line without a style is stored as "", matching how SetStock keys stock rows.
        i.PdtStyleString = l.style.isNull() ? QStringLiteral("") : l.style;
        i.ItemCount = l.count;
        i.ItemPrice = l.price;
        dao.AddSellOrderItem(i);
        o.Items << i;
        o.OrderPrice += l.count * l.price;
    }
    o.Discount = discount;
    o.OtherPay = otherPay;
    o.AllIncome = o.OrderPrice - discount - otherPay;
    o.PreIncome = preIncome;
    dao.AddSellOrder(o);
    return o;
}

BuyOrderInfo OrderTest::MakeBuyOrder(const QString& orderId, int warehouseId, int buyState, const QList<Line>& lines,
                                     double prePay, double discount, double otherPay)
{
    OrderDao dao;
    BuyOrderInfo o;
    o.OrderId = orderId;
    o.OrderDate = QDateTime::currentDateTime();
    o.SupplierId = -1;
    o.SupplierFromType = 1;
    o.WarehouseId = warehouseId;
    o.ShopId = 1;
    o.ChargeId = 1;
    o.OperatorId = 1;
    o.State = 98;
    o.BuyState = buyState;
    int idd = 0;
    for (const Line& l : lines) {
        BuyOrderItemInfo i;
        i.Idd = ++idd;
        i.OrderId = orderId;
        i.PdtCode = l.code;
        i.PdtStyleString = l.style.isNull() ? QStringLiteral("") : l.style;
        i.ItemCount = l.count;
        i.ItemPrice = l.price;
        dao.AddBuyOrderItem(i);
        o.Items << i;
        o.OrderPrice += l.count * l.price;
    }
    o.Discount = discount;
    o.OtherPay = otherPay;
    // Here otherPay is added, whereas a sales order's AllIncome subtracts it. With lines of 100,
    // discount 5 and otherPay 2, AllPay is 97.
    o.AllPay = o.OrderPrice - discount + otherPay;
    o.PrePay = prePay;
    dao.AddBuyOrder(o);
    return o;
}

// 10 × 10 is stored with 30 received and taken to 110 through OrderDao. Then plain SQL sets
// PreIncome to 5 and the buyer, and the order is read back so the result shows those values.
SellOrderInfo OrderTest::MakeReceivable(const QString& orderId, int warehouseId, const QString& code)
{
    SellOrderInfo o = MakeSellOrder(orderId, warehouseId, 88, {{code, 10, 10}}, 30);
    EXPECT_TRUE(OrderDao().SetSellState110(o));
    BaseDao().ExecSql(QStringLiteral("UPDATE SellOrders SET PreIncome=5, UserName='张三' WHERE Id=?"), {o.Id});
    return *OrderDao().GetSellOrder(o.Id);
}

BuyOrderInfo OrderTest::MakePayable(const QString& orderId, int warehouseId, const QString& code)
{
    BuyOrderInfo o = MakeBuyOrder(orderId, warehouseId, 93, {{code, 10, 10}});
    OrderDao().SetBuyState100(o);
    return *OrderDao().GetBuyOrder(o.Id);
}

SellOrderInfo OrderTest::HeldTillSale(const QString& orderId, double amount, const QList<SellOrderItemInfo>& items)
{
    SellOrderInfo sale;
    sale.OrderId = orderId;
    sale.OrderDate = QDateTime::currentDateTime();
    sale.ClientFromType = 4;
    sale.WarehouseId = 1;
    sale.State = OrderKind::Held;
    sale.SellState = SellStateCode::Ordered;
    sale.OrderPrice = sale.AllIncome = amount;
    sale.Items = items;
    return sale;
}

// The line is stored before SavePosSale pays the sale. OrderPrice, AllIncome and ActuallyIncome
// all get count × price, so 2 at 5 sets each to 10. SpareId and style are left at their defaults.
SellOrderInfo OrderTest::MakeTillSale(const QString& orderId, const QString& code, double count, double price)
{
    OrderDao dao;
    SellOrderItemInfo line;
    line.OrderId = orderId;
    line.Idd = 1;
    line.PdtCode = code;
    line.ItemCount = count;
    line.ItemPrice = price;
    dao.AddSellOrderItem(line);
    SellOrderInfo sale;
    sale.OrderId = orderId;
    sale.OrderDate = QDateTime::currentDateTime();
    sale.WarehouseId = 1;
    sale.ClientFromType = 4;
    sale.State = 98;
    sale.SellState = 91;
    sale.OrderPrice = sale.AllIncome = sale.ActuallyIncome = count * price;
    sale.Items = {line}; // the lines the till shows
    EXPECT_TRUE(dao.SavePosSale(sale));
    return sale;
}

// Each row holds its values in column order.
QList<QVariantList> OrderTest::Rows(const SqlFragment& f)
{
    BaseDao dao;
    QSqlQuery q = dao.SelectNew(f.sql, f.params);
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList r;
        for (int i = 0; i < q.record().count(); ++i)
            r << q.value(i);
        rows << r;
    }
    return rows;
}

// The statement is run only to read how many columns its record has.
int OrderTest::ColumnCount(const SqlFragment& f)
{
    BaseDao dao;
    QSqlQuery q = dao.SelectNew(f.sql, f.params);
    return q.record().count();
}

// The database comes up in the base SetUp first. Cached common info and registered forms are then
// cleared so nothing from an earlier test remains. The lists are loaded only after Login has set
// the user.
void OrderWindowTest::SetUp()
{
    OrderTest::SetUp();
    FreeCommonInfo();
    FormRegistry::Clear();
    Login();
    GetCommonInfo()->LoadCommonLists();
}

// Teardown runs in the reverse order of SetUp, so the database is closed only after windows and
// cached info are gone.
void OrderWindowTest::TearDown()
{
    FormRegistry::Clear();
    FreeCommonInfo();
    OrderTest::TearDown();
}

// Every right is granted first, then each index in `missing` is turned off.
void OrderWindowTest::Login(const QList<int>& missing)
{
    LoginInfo info;
    info.UserId = 1;
    info.Rights.fill(true);
    for (int k : missing)
        info.Rights[size_t(k)] = false;
    GetCommonInfo()->SetLoginInfo(info);
}

// Runs the list on the shared connection, binding its params in order, and hands the query to the
// model. The row whose first column equals orderId is then made current. With several matches the
// last one stays current; with none, no row is current.
OrderListView::OrderListView(const SqlFragment& list, const QString& orderId)
{
    QSqlQuery q(GetDBMgr()->GetConnection());
    q.prepare(list.sql);
    for (const QVariant& v : list.params)
        q.addBindValue(v);
    EXPECT_TRUE(q.exec());
    model.setQuery(std::move(q));
    view.setModel(&model);
    for (int r = 0; r < model.rowCount(); ++r)
        if (model.index(r, 0).data().toString() == orderId)
            view.setCurrentIndex(model.index(r, 0));
}
