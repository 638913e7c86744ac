// The sales and purchase order lists as a user meets them: the shop box of staff, the
// columns each right shows, the guard of every toolbar action per order state, the
// delete question, the quick date ranges, the windows each action opens and the query
// that follows, and the export of a filtered list.
#include "core/AppError.h"
#include "core/BaseDao.h"
#include "core/CommonInfo.h"
#include "core/DBMgr.h"
#include "core/SysRecords.h"
#include "core/ui/kit/ComboFill.h"
#include "core/ui/kit/FormRegistry.h"
#include "core/ui/kit/GridExport.h"
#include "core/ui/kit/GridUtils.h"
#include "core/ui/kit/MyButton1.h"
#include "sales/OrderDao.h"
#include "sales/ui/OrderListFrm.h"
#include "support/LayoutCheck.h"
#include "core/ui/kit/PagedSqlModel.h"
#include "support/GridSeen.h"
#include "support/SeenInput.h"
#include "support/ShownWindow.h"
#include "support/WindowTest.h"
#include "support/WorkbookReadBack.h"
#include "support/Workstations.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QJsonArray>
#include <QLineEdit>
#include <QPaintEvent>
#include <QRegion>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QStyle>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>

// Stand-in for the batch and settlement windows: records the call, answers `Done`.
class FakeOrderCallee : public QWidget {
    Q_OBJECT
public:
    // The ids given by the last call; ShowDeal stores its one order id as a one-element vector.
    QVector<qint64> Ids;
    int Kind = -1;
    // Counts calls to either method; the tests reset it before each action.
    int Calls = 0;
    // What both methods answer; the tests set it to true where the list should query again.
    bool Done = false;
    // Q_INVOKABLE makes both methods callable by name through the meta-object system.
    Q_INVOKABLE bool ShowOrderBatch(const QVector<qint64>& ids, int kind)
    {
        ++Calls;
        Ids = ids;
        Kind = kind;
        return Done;
    }
    Q_INVOKABLE bool ShowDeal(qint64 orderId, int kind)
    {
        ++Calls;
        Ids = {orderId};
        Kind = kind;
        return Done;
    }
};

namespace {

// The names under which the editor widgets and hooks are registered; the tests compare
// Opened::editor against them.
const QString kSellEditor = QStringLiteral("TSellOrderDetailFrm");
const QString kBuyEditor = QStringLiteral("TBuyOrderDetailFrm");
// The message that every order action gives when no order is current.
const QString kNoOrder = QStringLiteral("无订单可操作！");

// Fixture with an extra shop 2 and two staff users, the administrator logged in, editor hooks that
// record each opening instead of showing an editor, and recording windows for batch and
// settlement. A test scripts an editor's writes through EditorWrites, and EditorSaves is what the
// hook answers the list.
class OrderListFrmTest : public WindowTest {
protected:
    // One recorded editor opening: which editor, its mode, and the Id of the list's current row,
    // or -1 when there is none.
    struct Opened {
        QString editor;
        int mode = -1;
        int id = -1;
    };

    void SetUp() override
    {
        WindowTest::SetUp();
        Exec(QStringLiteral("INSERT INTO Shop (Id, Name, ShortName, DefaultWarehouse) VALUES (2, '二店', '二店', 1)"));
        Exec(QStringLiteral("INSERT INTO EmployeeInfo (Id, EmployeeName, Salary, Shop) VALUES (7, '小王', 3000, 2)"));
        // Employee 8 belongs to shop 99, which has no Shop row.
        Exec(QStringLiteral("INSERT INTO EmployeeInfo (Id, EmployeeName, Salary, Shop) VALUES (8, '小赵', 3000, 99)"));
        // Users 5 and 6 point at employees 7 and 8; LoginAs maps the user ids the same way.
        Exec(QStringLiteral("INSERT INTO SysUser (Id, UserName, AuthGroupId, UserIdInGroup) VALUES (5, '小王', 2, 7)"));
        Exec(QStringLiteral("INSERT INTO SysUser (Id, UserName, AuthGroupId, UserIdInGroup) VALUES (6, '小赵', 2, 8)"));
        LoginAs(1, 1, true);
        // Loaded after the inserts, so shop 2 and the employees are in what it loads.
        GetCommonInfo()->LoadCommonLists();
        for (const QString& editor : {kSellEditor, kBuyEditor}) {
            FormRegistry::Register(editor, [] { return new QWidget; });
            // The hook notes the editor, the mode and the Id of the current row, runs EditorWrites
            // as the editor's own writes, and returns EditorSaves as the editor's answer.
            OrderListCalls::RegisterEditor(editor, [this, editor](QWidget*, int mode, const QAbstractItemView* grid) {
                Opened o{editor, mode, -1};
                // A grid with no current index leaves id at -1.
                if (grid && grid->currentIndex().isValid())
                    o.id = grid->currentIndex().sibling(grid->currentIndex().row(),
                                                        FindColumn(grid->model(), QStringLiteral("Id")))
                               .data()
                               .toInt();
                opened << o;
                if (EditorWrites)
                    EditorWrites();
                return EditorSaves;
            });
        }
        // CreateAllForms then builds both windows once, so Batch() and Deal() fetch the same
        // instances for the whole test.
        FormRegistry::Register(QStringLiteral("TOrderBatFrm"), [] { return new FakeOrderCallee; });
        FormRegistry::Register(QStringLiteral("TDealShouldAmountFrm"), [] { return new FakeOrderCallee; });
        FormRegistry::CreateAllForms();
    }
    void TearDown() override
    {
        // The hooks capture this, so they are cleared before the fixture goes away.
        OrderListCalls::RegisterEditor(kSellEditor, {});
        OrderListCalls::RegisterEditor(kBuyEditor, {});
        // Clears any file dialog answer that an export test set.
        SetExportFileDialog({});
        WindowTest::TearDown();
    }

    // Logs in with every right on or off, then turns off each right in without; user 1 with all
    // rights is the administrator of SetUp.
    static void LoginAs(int userId, int group, bool allRights, std::initializer_list<int> without = {})
    {
        LoginInfo info;
        info.UserId = userId;
        info.AuthGroupId = group;
        // Users 5 and 6 map to their employees 7 and 8, any other user to 1.
        info.UserIdInGroup = userId == 5 ? 7 : userId == 6 ? 8 : 1;
        info.Rights.fill(allRights);
        for (int r : without)
            info.Rights[size_t(r)] = false;
        GetCommonInfo()->SetLoginInfo(info);
    }
    static FakeOrderCallee* Batch() { return FormRegistry::Get<FakeOrderCallee>(QStringLiteral("TOrderBatFrm")); }
    static FakeOrderCallee* Deal() { return FormRegistry::Get<FakeOrderCallee>(QStringLiteral("TDealShouldAmountFrm")); }

    // Inserts one sales order dated day at 10:00 with one line, AllIncome equal to the price and
    // State 98, and returns its generated Id; the Id is looked up by OrderId, so numbers must be
    // unique among the orders present.
    int AddSell(const QString& no, int state, int shop = 1, const QDate& day = QDate::currentDate(),
                const QString& name = QStringLiteral("张三"), double price = 100, double profit = 30)
    {
        Exec(QStringLiteral("INSERT INTO SellOrders (OrderId, OrderDate, ShopId, SellState, State, UserName, OrderPrice, "
                            "AllIncome, OrderProfit) VALUES (?, ?, ?, ?, 98, ?, ?, ?, ?)"),
             {no, day.toString(Qt::ISODate) + QStringLiteral(" 10:00:00"), shop, state, name, price, price, profit});
        Exec(QStringLiteral("INSERT INTO SellOrderItem (Idd, OrderId, PdtCode, ItemCount) VALUES (1, ?, 'A', 1)"), {no});
        return Value(QStringLiteral("SELECT Id FROM SellOrders WHERE OrderId = ?"), {no}).toInt();
    }
    // The purchase counterpart, at 09:00, with AllPay equal to the price.
    int AddBuy(const QString& no, int state, int shop = 1, const QDate& day = QDate::currentDate(), double price = 50)
    {
        Exec(QStringLiteral("INSERT INTO BuyOrders (OrderId, OrderDate, ShopId, BuyState, State, OrderPrice, AllPay) "
                            "VALUES (?, ?, ?, ?, 98, ?, ?)"),
             {no, day.toString(Qt::ISODate) + QStringLiteral(" 09:00:00"), shop, state, price, price});
        Exec(QStringLiteral("INSERT INTO BuyOrderItem (Idd, OrderId, PdtCode, ItemCount) VALUES (1, ?, 'A', 1)"), {no});
        return Value(QStringLiteral("SELECT Id FROM BuyOrders WHERE OrderId = ?"), {no}).toInt();
    }
    // Returns the OrderId of every listed row in list order; it first drains fetchMore so that
    // rows a lazily loading model has not read yet are included.
    static QStringList Listed(const OrderListFrm& frm)
    {
        QStringList r;
        QSqlQueryModel* m = frm.Model();
        while (m->canFetchMore())
            m->fetchMore();
        for (int row = 0; row < m->rowCount(); ++row)
            r << m->data(m->index(row, FindColumn(m, QStringLiteral("OrderId")))).toString();
        return r;
    }
    // Reads one field of the totals row, or -1 when the list has no totals model.
    static double Total(const OrderListFrm& frm, const QString& field)
    {
        QSqlQueryModel* m = frm.SumModel();
        return m ? m->data(m->index(0, FindColumn(m, field))).toDouble() : -1;
    }
    // Presses the toolbar picture with that caption where the user sees it on the shown list.
    static void Press(QWidget& list, const char* caption)
    {
        EXPECT_TRUE(PressPicture(&list, QString::fromUtf8(caption))) << caption;
    }
    // Looks the column up by field name, so the check holds whatever the column order.
    static bool Hidden(const QTableView* grid, const QString& field)
    {
        return grid->isColumnHidden(FindColumn(grid->model(), field));
    }

    // Every editor opening since the last clear, in order.
    QList<Opened> opened;
    bool EditorSaves = false;
    // Run inside the editor hook; when empty, the editor writes nothing.
    std::function<void()> EditorWrites;
};

TEST_F(OrderListFrmTest, StaffSeeTheirOwnShopOnlyAndCannotChooseAnother)
{
    // Two orders of the same day, one in each shop, priced 100 and 40.
    AddSell(QStringLiteral("XS-1"), 88, 1, QDate::currentDate(), QStringLiteral("张三"), 100);
    AddSell(QStringLiteral("XS-2"), 88, 2, QDate::currentDate(), QStringLiteral("李四"), 40);
    AddBuy(QStringLiteral("CG-1"), 93, 1);
    AddBuy(QStringLiteral("CG-2"), 93, 2);
    TSellOrdersFrm sell;
    TBuyOrdersFrm buy;

    // An administrator chooses any shop; all of them at first.
    ShowWindow(&sell);
    EXPECT_TRUE(sell.ComboBox5->isEnabled());
    EXPECT_EQ(sell.ComboBox5->currentText(), QStringLiteral("所有的"));
    // XS-2, inserted later, comes first.
    EXPECT_EQ(Listed(sell), (QStringList{"XS-2", "XS-1"}));
    // The totals cover both shops: 100 + 40 = 140.
    EXPECT_DOUBLE_EQ(Total(sell, QStringLiteral("OrderPrice")), 140);

    // A staff member is held to the own shop, in the list and in its totals.
    LoginAs(5, 2, true);
    // Shown again so that both lists take the new login.
    sell.FormShow();
    buy.FormShow();
    for (OrderListFrm* frm : std::initializer_list<OrderListFrm*>{&sell, &buy}) {
        EXPECT_FALSE(frm->ComboBox5->isEnabled());
        EXPECT_EQ(GetComboId(frm->ComboBox5), 2);
        EXPECT_EQ(frm->ComboBox5->currentText(), QStringLiteral("二店"));
    }
    EXPECT_EQ(Listed(sell), QStringList{"XS-2"});
    // Only shop 2's 40.
    EXPECT_DOUBLE_EQ(Total(sell, QStringLiteral("OrderPrice")), 40);
    EXPECT_EQ(Listed(buy), QStringList{"CG-2"});
    // Choosing another entry through the box changes nothing.
    sell.ComboBox5->setCurrentIndex(0);
    ASSERT_TRUE(ClickSeen(sell.Button1));
    EXPECT_EQ(Listed(sell), QStringList{"XS-2"});

    // A staff member whose shop is gone sees the box on "所有的", fixed, and no order.
    LoginAs(6, 2, true);
    sell.FormShow();
    EXPECT_FALSE(sell.ComboBox5->isEnabled());
    EXPECT_EQ(sell.ComboBox5->currentIndex(), 0);
    EXPECT_TRUE(Listed(sell).isEmpty());
}

TEST_F(OrderListFrmTest, ProfitAndPurchaseMoneyColumnsFollowTheRights)
{
    AddSell(QStringLiteral("XS-1"), 88);
    AddBuy(QStringLiteral("CG-1"), 93);
    // The purchase amount columns that follow right 32.
    const QStringList money = {"OrderPrice", "Discount", "OtherPay", "AllPay", "PrePay", "ActuallyPay", "ShouldPay"};
    struct Case {
        const char* name;
        std::initializer_list<int> without;
        bool profit, buyMoney;
    };
    // The cases show right 31 deciding the sales profit column and right 32 the purchase amounts,
    // each on its own.
    const Case cases[] = {{"every right", {}, true, true},
                          {"without 31", {31}, false, true},
                          {"without 32", {32}, true, false},
                          {"without both", {31, 32}, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoginAs(1, 1, true, c.without);
        // Made afresh in each case, so their columns are set up under that case's login.
        TSellOrdersFrm sell;
        TBuyOrdersFrm buy;
        sell.FormShow();
        buy.FormShow();
        // The totals grid hides the same columns as the list.
        for (const QTableView* grid : {sell.DBGrid1, sell.SumGrid}) {
            ASSERT_NE(grid, nullptr);
            EXPECT_EQ(Hidden(grid, QStringLiteral("OrderProfit")), !c.profit);
            EXPECT_FALSE(Hidden(grid, QStringLiteral("OrderPrice")));
            // Cost and Id are hidden under every login here.
            EXPECT_TRUE(Hidden(grid, QStringLiteral("OrderCost")));
            EXPECT_TRUE(Hidden(grid, QStringLiteral("Id")));
        }
        for (const QTableView* grid : {buy.DBGrid1, buy.SumGrid}) {
            ASSERT_NE(grid, nullptr);
            for (const QString& f : money)
                EXPECT_EQ(Hidden(grid, f), !c.buyMoney) << f.toStdString();
            EXPECT_FALSE(Hidden(grid, QStringLiteral("SupplierName")));
        }
    }
}

// Every action's guard per state: the message, or the window it opens and how.
TEST_F(OrderListFrmTest, EachActionIsGuardedByTheStateOfTheCurrentOrder)
{
    struct Case {
        bool sales;
        const char* action;
        int state;
        QString message; // empty: the action goes on
        int mode = -1;   // editor mode opened, -2 settlement, -3 batch
    };
    const QString noModify = QStringLiteral("此状态下订单不允许被修改！");
    const QString noDelete = QStringLiteral("此状态下订单不允许被删除！");
    const QString noBuyModify = QStringLiteral("此订单状态下订单不允许被修改！");
    const QString noBuyDelete = QStringLiteral("此订单状态下订单不允许被删除！");
    const QString noCollect = QStringLiteral("只有销售订单状态为'买方已收货款未清'时才允许收应收款！");
    const QString noPay = QStringLiteral("只有采购订单状态为'已收货(款未清)'时才允许付应付款！");
    // Each row gives the list, the action, the order state, and either the refusal message or what
    // the action must open; states not listed for an action are not checked.
    const QList<Case> cases = {
        {true, "modify", 88, {}, 1},        {true, "modify", 89, {}, 1},        {true, "modify", 90, noModify},
        {true, "modify", 91, noModify},     {true, "modify", 92, noModify},     {true, "modify", 110, noModify},
        {true, "delete", 90, noDelete},     {true, "delete", 91, noDelete},     {true, "delete", 92, noDelete},
        {true, "delete", 110, noDelete},    {true, "view", 92, {}, 3},          {true, "view", 110, {}, 3},
        {true, "state", 91, {}, 2},         {true, "state", 92, {}, 2},
        {true, "return", 92, QStringLiteral("此状态下状态不允许整单退换！")},
        {true, "return", 88, {}, 5},        {true, "return", 89, {}, 5},        {true, "return", 90, {}, 5},
        {true, "return", 91, {}, 5},        {true, "return", 110, {}, 5},
        {true, "exchange", 92, QStringLiteral("此状态下状态不允许退换货！")},
        {true, "exchange", 88, {}, 4},      {true, "exchange", 110, {}, 4},
        {true, "collect", 110, {}, -2},     {true, "collect", 91, noCollect},   {true, "collect", 88, noCollect},
        {true, "batch", 92, {}, -3},
        {false, "modify", 93, {}, 1},       {false, "modify", 95, {}, 1},       {false, "modify", 96, noBuyModify},
        {false, "modify", 97, noBuyModify}, {false, "modify", 100, noBuyModify},
        {false, "delete", 96, noBuyDelete}, {false, "delete", 97, noBuyDelete}, {false, "delete", 100, noBuyDelete},
        {false, "view", 96, {}, 3},         {false, "state", 100, {}, 2},
        {false, "return", 97, QStringLiteral("此关闭状态下订单不允许被退货！")},
        {false, "return", 93, {}, 6},       {false, "return", 96, {}, 6},       {false, "return", 100, {}, 6},
        {false, "pay", 100, {}, -2},        {false, "pay", 96, noPay},          {false, "pay", 93, noPay},
        {false, "batch", 97, {}, -3},
    };
    TSellOrdersFrm sell;
    TBuyOrdersFrm buy;
    // Actions by name, each pressing its picture on the shown list.
    const QMap<QString, std::function<void()>> sellActions = {
        {"modify", [&] { Press(sell, "修改订单"); }}, {"delete", [&] { Press(sell, "删除订单"); }},
        {"view", [&] { Press(sell, "订单详情"); }},     {"state", [&] { Press(sell, "状态修改"); }},
        {"return", [&] { Press(sell, "整单退货"); }}, {"exchange", [&] { Press(sell, "商品退换"); }},
        {"collect", [&] { Press(sell, "收应收款"); }}, {"batch", [&] { Press(sell, "批量操作"); }}};
    const QMap<QString, std::function<void()>> buyActions = {
        {"modify", [&] { Press(buy, "修改订单"); }}, {"delete", [&] { Press(buy, "删除订单"); }},
        {"view", [&] { Press(buy, "订单详情"); }},     {"state", [&] { Press(buy, "状态修改"); }},
        {"return", [&] { Press(buy, "采购退货"); }}, {"pay", [&] { Press(buy, "付应付款"); }},
        {"batch", [&] { Press(buy, "批量操作"); }}};
    // Both lists are shown once and reused by every case.
    ShowWindow(&sell);
    ShowWindow(&buy);
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 in %3").arg(c.sales ? "sales" : "purchase", c.action).arg(c.state).toStdString());
        // Both tables are emptied so the new order is the only one listed and is the one the
        // action finds when the list is shown again.
        Exec(QStringLiteral("DELETE FROM SellOrders"));
        Exec(QStringLiteral("DELETE FROM BuyOrders"));
        const int id = c.sales ? AddSell(QStringLiteral("XS-1"), c.state) : AddBuy(QStringLiteral("CG-1"), c.state);
        // The static_cast gives both branches of the conditional the same type.
        OrderListFrm& frm = c.sales ? static_cast<OrderListFrm&>(sell) : buy;
        frm.FormShow();
        msgs.Clear();
        opened.clear();
        // The chained assignment resets the counters of both recording windows.
        Batch()->Calls = Deal()->Calls = 0;
        (c.sales ? sellActions : buyActions)[QString::fromLatin1(c.action)]();
        if (!c.message.isEmpty()) {
            // A refusal shows exactly its own message and nothing else.
            EXPECT_EQ(msgs.Texts(), QStringList{c.message});
            EXPECT_TRUE(opened.isEmpty());
            EXPECT_EQ(Batch()->Calls + Deal()->Calls, 0);
            // The order is still there, so a refused delete removed nothing.
            EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(c.sales ? "SellOrders" : "BuyOrders")), 1);
            continue;
        }
        // A permitted action shows no message at all.
        EXPECT_TRUE(msgs.Texts().isEmpty()) << msgs.Last().toStdString();
        if (c.mode >= 0) {
            ASSERT_EQ(opened.size(), 1);
            EXPECT_EQ(opened[0].editor, c.sales ? kSellEditor : kBuyEditor);
            EXPECT_EQ(opened[0].mode, c.mode);
            // The editor is opened on the listed order's Id.
            EXPECT_EQ(opened[0].id, id);
        } else {
            FakeOrderCallee* callee = c.mode == -2 ? Deal() : Batch();
            ASSERT_EQ(callee->Calls, 1);
            EXPECT_EQ(callee->Ids, QVector<qint64>{id});
            // Kind is 1 for the sales list and 0 for the purchase list.
            EXPECT_EQ(callee->Kind, c.sales ? 1 : 0);
        }
    }
}

TEST_F(OrderListFrmTest, PayingPayablesNeedsTheRightToSeePurchaseMoney)
{
    AddBuy(QStringLiteral("CG-1"), 100);
    // Every right except 32; state 100 is one the pay case above lets through, so this refusal
    // comes from the right alone.
    LoginAs(1, 1, true, {32});
    TBuyOrdersFrm buy;
    ShowWindow(&buy);
    Press(buy, "付应付款");
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("您所在的用户组没有权限访问该模块!")});
    EXPECT_EQ(Deal()->Calls, 0);
}

// With no order under the cursor (nothing listed, or no row chosen) every action that
// needs an order says so and opens nothing; "new", export and close need none, and the
// purchase list's state change stays silent.
TEST_F(OrderListFrmTest, ActionsWithoutAnOrderAnswerThatThereIsNone)
{
    AddSell(QStringLiteral("XS-1"), 88);
    AddBuy(QStringLiteral("CG-1"), 93);
    TSellOrdersFrm sell;
    TBuyOrdersFrm buy;
    const std::vector<std::function<void()>> sellNeeding = {
        [&] { Press(sell, "修改订单"); }, [&] { Press(sell, "删除订单"); },   [&] { Press(sell, "订单详情"); },
        [&] { Press(sell, "状态修改"); },  [&] { Press(sell, "整单退货"); },   [&] { Press(sell, "商品退换"); },
        [&] { Press(sell, "收应收款"); }, [&] { Press(sell, "批量操作"); }};
    const std::vector<std::function<void()>> buyNeeding = {
        [&] { Press(buy, "修改订单"); }, [&] { Press(buy, "删除订单"); }, [&] { Press(buy, "订单详情"); },
        [&] { Press(buy, "采购退货"); }, [&] { Press(buy, "付应付款"); },    [&] { Press(buy, "批量操作"); }};
    ShowWindow(&sell);
    ShowWindow(&buy);
    // Two ways of having no current order: a filter that lists nothing, and a cleared current
    // index on a full list.
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way == 0 ? "a filter that matches nothing" : "no row chosen");
        // Shown again so that each way starts from a fresh list.
        sell.FormShow();
        buy.FormShow();
        if (way == 0) {
            // "nope" matches no order, so the query lists nothing.
            TypeSeen(sell.Edit1, QStringLiteral("nope"));
            TypeSeen(buy.Edit1, QStringLiteral("nope"));
            ASSERT_TRUE(ClickSeen(sell.Button1));
            ASSERT_TRUE(ClickSeen(buy.Button1));
            EXPECT_EQ(sell.Model()->rowCount(), 0);
            EXPECT_EQ(sell.SumModel()->rowCount(), 1) << "the totals row stays";
        } else {
            sell.DBGrid1->setCurrentIndex(QModelIndex());
            buy.DBGrid1->setCurrentIndex(QModelIndex());
        }
        msgs.Clear();
        for (const auto& action : sellNeeding)
            action();
        for (const auto& action : buyNeeding)
            action();
        // One kNoOrder per action, 8 sales and 6 purchase presses, 14 in all.
        EXPECT_EQ(msgs.Texts(), QStringList(int(sellNeeding.size() + buyNeeding.size()), kNoOrder));
        msgs.Clear();
        // The purchase state change is kept out of buyNeeding because it gives no message at all.
        Press(buy, "状态修改");
        EXPECT_TRUE(msgs.Texts().isEmpty());
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_EQ(Batch()->Calls + Deal()->Calls, 0);
        // No delete went through.
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrders")), 1);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM BuyOrders")), 1);
    }
    // A new order needs no order in the list.
    Press(sell, "新增订单");
    Press(buy, "新增订单");
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].mode, 0);
    EXPECT_EQ(opened[1].editor, kBuyEditor);
    EXPECT_EQ(opened[1].mode, 0);
}

TEST_F(OrderListFrmTest, TheListIsQueriedAgainOnlyWhenTheOpenedWindowChangedSomething)
{
    AddSell(QStringLiteral("XS-1"), 88);
    TSellOrdersFrm sell;
    ShowWindow(&sell);
    // The editor adds an order but answers that nothing was saved.
    EditorWrites = [&] { AddSell(QStringLiteral("XS-NEW"), 88); };
    EditorSaves = false;
    Press(sell, "修改订单");
    // Without a save the list is not read again, so XS-NEW stays unseen.
    EXPECT_EQ(Listed(sell), QStringList{"XS-1"}) << "not saved: no query";
    EditorWrites = [&] { AddSell(QStringLiteral("XS-NEW2"), 88); };
    EditorSaves = true;
    // This time the editor answers with a save, and the new query shows both new orders, newest
    // first.
    Press(sell, "新增订单");
    EXPECT_EQ(Listed(sell), (QStringList{"XS-NEW2", "XS-NEW", "XS-1"}));
    // View never queries again.
    EditorWrites = [&] { AddSell(QStringLiteral("XS-NEW3"), 88); };
    // EditorSaves is still true and the hook adds XS-NEW3, yet the count stays 3.
    Press(sell, "订单详情");
    EXPECT_EQ(Listed(sell).size(), 3);

    // The batch gets every order of the filtered list, beyond the rows loaded so far and
    // never the totals row; done queries again.
    EditorWrites = nullptr;
    // 300 more orders today, odd ones for 王五 and even ones for 张三, so 150 of each.
    for (int i = 0; i < 300; ++i)
        AddSell(QStringLiteral("XS-B%1").arg(i, 3, 10, QLatin1Char('0')), 88, 1, QDate::currentDate(),
                i % 2 ? QStringLiteral("王五") : QStringLiteral("张三"));
    // Dated yesterday, outside the list's default range of today.
    AddSell(QStringLiteral("XS-OLD"), 88, 1, QDate::currentDate().addDays(-1));
    ASSERT_TRUE(ClickSeen(sell.Button1)); // from the first order, no rows read beyond the first screen
    // XS-1, XS-NEW, XS-NEW2, XS-NEW3 and the 300 new ones make 304.
    EXPECT_EQ(sell.Model()->rowCount(), 304) << "the grid spans every order";
    EXPECT_LT(qobject_cast<PagedSqlModel*>(sell.Model())->KeptRows(), 304) << "it reads them a page at a time";
    // The batch window answers done, so the list queries again after it.
    Batch()->Done = true;
    Press(sell, "批量操作");
    ASSERT_EQ(Batch()->Calls, 1);
    EXPECT_EQ(Batch()->Ids.size(), 304);
    EXPECT_FALSE(Batch()->Ids.contains(0));
    // Every id passed is an order dated today or later, so XS-OLD is not among them.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrders WHERE OrderDate >= ? AND Id IN (%1)")
                        .arg([&] {
                            QStringList ids;
                            for (qint64 id : Batch()->Ids)
                                ids << QString::number(id);
                            return ids.join(QLatin1Char(','));
                        }()),
                    {QDate::currentDate().toString(Qt::ISODate)}),
              304);
    // In the list's order, as the rows of the whole list come.
    QVector<qint64> listed;
    {
        // The list's own row query, read to the end, gives the expected ids in list order.
        const SqlFragment rows = sell.CurrentList().rows;
        QSqlQuery q = BaseDao().SelectNew(rows.sql, rows.params);
        while (q.next())
            listed << q.value(QStringLiteral("Id")).toLongLong();
    }
    EXPECT_EQ(Batch()->Ids, listed);
    // Filtered to 王五 and queried again: 150 orders.
    TypeSeen(sell.Edit2, QStringLiteral("王五"));
    ASSERT_TRUE(ClickSeen(sell.Button1));
    Press(sell, "批量操作");
    EXPECT_EQ(Batch()->Ids.size(), 150);
    // Kind 1 for the sales list.
    EXPECT_EQ(Batch()->Kind, 1);
}

TEST_F(OrderListFrmTest, DeleteAsksRemovesOrderAndLinesAndReportsAFailure)
{
    AddSell(QStringLiteral("XS-1"), 88);
    AddBuy(QStringLiteral("CG-1"), 95);
    TSellOrdersFrm sell;
    TBuyOrdersFrm buy;
    ShowWindow(&sell);
    ShowWindow(&buy);

    // No: nothing changes.
    msgs.Script({MessageService::No, MessageService::No});
    Press(sell, "删除订单");
    Press(buy, "删除订单");
    // One yes/no question per press and no further message.
    ASSERT_EQ(msgs.Entries().size(), 2);
    EXPECT_EQ(msgs.Entries()[0].kind, QStringLiteral("yesno"));
    EXPECT_EQ(msgs.Entries()[0].text, QStringLiteral("确认删除此条订单记录吗？"));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrderItem")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM BuyOrders")), 1);

    // A failing write is reported and leaves the order and its lines.
    msgs.Clear();
    // Writes to SellOrders fail from here on.
    FailWrites(QStringLiteral("SellOrders"));
    Press(sell, "删除订单");
    // The question and the failure report.
    ASSERT_EQ(msgs.Entries().size(), 2);
    EXPECT_TRUE(msgs.Last().startsWith(QStringLiteral("删除订单失败"))) << msgs.Last().toStdString();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrders")), 1);
    // The lines stay as well, so a failed delete leaves the order and its lines together.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrderItem")), 1);

    // Yes: order and lines are gone and the list shows it.
    msgs.Clear();
    // No scripted answer is left, and this delete goes through, as the counts below show.
    Press(buy, "删除订单");
    // Only the question: a delete that succeeds reports nothing.
    EXPECT_EQ(msgs.Entries().size(), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM BuyOrders")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM BuyOrderItem")), 0);
    // The list is read again after the delete.
    EXPECT_TRUE(Listed(buy).isEmpty());
}

TEST_F(OrderListFrmTest, QuickRangesSetTheDatesTheQueryThenUses)
{
    struct Case {
        int days;
        QDate today, from;
    };
    // For 90 and 30 the start is the day three or one months earlier plus one day, so 31 May 2024
    // less three months is 29 February, giving 1 March; for 7 and 3 it is that many days back (10
    // May − 7 = 3 May), and 0 gives today.
    const Case cases[] = {
        {90, QDate(2023, 5, 31), QDate(2023, 3, 1)},  // 28 February + 1 day
        {90, QDate(2024, 5, 31), QDate(2024, 3, 1)},  // 29 February + 1 day
        {30, QDate(2024, 3, 31), QDate(2024, 3, 1)},  {30, QDate(2024, 5, 10), QDate(2024, 4, 11)},
        {7, QDate(2024, 5, 10), QDate(2024, 5, 3)},   {3, QDate(2024, 5, 10), QDate(2024, 5, 7)},
        {0, QDate(2024, 5, 10), QDate(2024, 5, 10)},
    };
    TSellOrdersFrm sell;
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 days on %2").arg(c.days).arg(c.today.toString(Qt::ISODate)).toStdString());
        // Today is passed in, so the cases hold on any run date.
        sell.SetQuickRange(c.days, c.today);
        EXPECT_EQ(sell.DateTimePicker1->date(), c.from);
        EXPECT_EQ(sell.DateTimePicker2->date(), c.today);
    }
    // Orders on both edges of the 90-day range that ends on 31 May 2023, and one day beyond each
    // edge.
    AddSell(QStringLiteral("XS-0228"), 88, 1, QDate(2023, 2, 28));
    AddSell(QStringLiteral("XS-0301"), 88, 1, QDate(2023, 3, 1));
    AddSell(QStringLiteral("XS-0531"), 88, 1, QDate(2023, 5, 31));
    AddSell(QStringLiteral("XS-0601"), 88, 1, QDate(2023, 6, 1));
    ShowWindow(&sell);
    // At show the list covers today only, and every order here lies in 2023.
    EXPECT_TRUE(Listed(sell).isEmpty()) << "today's orders at show";
    sell.SetQuickRange(90, QDate(2023, 5, 31));
    ASSERT_TRUE(ClickSeen(sell.Button1));
    // Both edge days are included, 1 March and 31 May, newest first.
    EXPECT_EQ(Listed(sell), (QStringList{"XS-0531", "XS-0301"}));
}

TEST_F(OrderListFrmTest, ExportWritesTheVisibleColumnsOfEveryFilteredRowAndTheTotals)
{
    // Reading the workbook back needs openpyxl.
    if (!HaveOpenpyxl())
        GTEST_SKIP() << "openpyxl is missing";
    // Values of i divisible by 3 give 张三丰: 100 of the 300 orders, each priced 10.
    for (int i = 0; i < 300; ++i)
        AddSell(QStringLiteral("XS-%1").arg(i, 3, 10, QLatin1Char('0')), 88, 1, QDate::currentDate(),
                i % 3 ? QStringLiteral("王五") : QStringLiteral("张三丰"), 10, 4);
    // Without right 31 the profit column is hidden, and so it is left out of the export.
    LoginAs(1, 1, true, {31});
    TSellOrdersFrm sell;
    ShowWindow(&sell);
    TypeSeen(sell.Edit2, QStringLiteral("张三丰"));
    ASSERT_TRUE(ClickSeen(sell.Button1));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("orders.xlsx"));
    // The export's file dialog answers with the temporary path.
    SetExportFileDialog([&](QWidget*) { return file; });
    Press(sell, "导出");
    ASSERT_TRUE(QFileInfo::exists(file));
    const QJsonArray rows = ReadBack(file);

    // The expected header is the captions of the grid's visible columns, in model order.
    QStringList captions;
    QSqlQueryModel* m = sell.Model();
    for (int c = 0; c < m->columnCount(); ++c)
        if (!sell.DBGrid1->isColumnHidden(c))
            captions << m->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(captions.size(), 22) << "23 columns without the profit";
    EXPECT_FALSE(captions.contains(QStringLiteral("订单利润")));
    // A header row, all 100 filtered orders rather than only the rows loaded so far, and the
    // totals row.
    ASSERT_EQ(rows.size(), 1 + 100 + 1);
    QStringList header;
    for (const QJsonValue& v : rows.at(0).toArray())
        header << v.toString();
    EXPECT_EQ(header, captions);
    const QStringList listed = Listed(sell);
    const int nameColumn = captions.indexOf(QStringLiteral("客户名称"));
    for (int r = 1; r <= 100; ++r) {
        const QJsonArray row = rows.at(r).toArray();
        EXPECT_EQ(row.size(), captions.size());
        // The first column is the order number, row for row in list order.
        EXPECT_EQ(row.at(0).toString(), listed.at(r - 1));
        EXPECT_EQ(row.at(nameColumn).toString(), QStringLiteral("张三丰"));
    }
    const QJsonArray totals = rows.at(101).toArray();
    EXPECT_EQ(totals.at(0).toString(), QStringLiteral("合计"));
    // 100 orders at 10 each.
    EXPECT_DOUBLE_EQ(totals.at(captions.indexOf(QStringLiteral("订单总价"))).toString().toDouble(), 1000);
}

TEST_F(OrderListFrmTest, ExportedAmountsAreTheValuesTheGridShows)
{
    if (!HaveOpenpyxl())
        GTEST_SKIP() << "openpyxl is missing";
    // Amounts as earlier entries stored them through 4-byte floats, and sums with the
    // usual binary remainders.
    AddSell(QStringLiteral("XS-F1"), 88, 1, QDate::currentDate(), QStringLiteral("张三"), double(164.8f), double(0.1f));
    AddSell(QStringLiteral("XS-F2"), 88, 1, QDate::currentDate(), QStringLiteral("李四"), 0.1 + 0.2, 2.675);
    AddSell(QStringLiteral("XS-F3"), 88, 1, QDate::currentDate(), QStringLiteral("王五"), 1234567.891, 0);
    LoginAs(1, 1, true, {31});
    TSellOrdersFrm sell;
    ShowWindow(&sell);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("orders.xlsx"));
    SetExportFileDialog([&](QWidget*) { return file; });
    Press(sell, "导出");
    ASSERT_TRUE(QFileInfo::exists(file));
    // Cleared at once here; TearDown clears it too.
    SetExportFileDialog({});
    const QJsonArray rows = ReadBack(file);
    // Checks every exported cell against what the grid shows.
    ExpectWorkbookHoldsTheShownNumbers(rows, sell.DBGrid1);

    QStringList header;
    for (const QJsonValue& v : rows.at(0).toArray())
        header << v.toString();
    const int price = int(header.indexOf(QStringLiteral("订单总价")));
    ASSERT_GE(price, 0);
    QStringList prices;
    for (int r = 1; r < rows.size(); ++r)
        prices << rows.at(r).toArray().at(price).toString();
    std::sort(prices.begin(), prices.end());
    // Sorted as text: 164.8 + 0.3 + 1234567.891 gives the total 1234732.991, shown as 1234732.99,
    // and "164.8" sorts last because '6' follows '2'.
    EXPECT_EQ(prices, (QStringList{"0.3", "1234567.89", "1234732.99", "164.8"}))
        << "the three amounts as shown and the totals row";
}

// The batch acts on the orders the list shows: a filter typed or chosen after the last
// "查询" (and not yet queried) must not widen or shift it.
TEST_F(OrderListFrmTest, BatchTakesTheListedOrdersNotFiltersChangedSinceTheQuery)
{
    const int wang = AddSell(QStringLiteral("XS-W"), 88, 1, QDate::currentDate(), QStringLiteral("王五"));
    AddSell(QStringLiteral("XS-Z"), 88, 1, QDate::currentDate(), QStringLiteral("张三"));
    // Also for 王五, but two days old and outside today's range.
    AddSell(QStringLiteral("XS-OLD"), 88, 1, QDate::currentDate().addDays(-2), QStringLiteral("王五"));
    const int today = AddBuy(QStringLiteral("CG-T"), 95);
    AddBuy(QStringLiteral("CG-OLD"), 95, 1, QDate::currentDate().addDays(-2));
    TSellOrdersFrm sell;
    TBuyOrdersFrm buy;
    ShowWindow(&sell);
    ShowWindow(&buy);

    TypeSeen(sell.Edit2, QStringLiteral("王五"));
    ASSERT_TRUE(ClickSeen(sell.Button1));
    ASSERT_EQ(Listed(sell), (QStringList{"XS-W"}));
    // The name filter is cleared and the start date moved back five days without a query; a query
    // now would add XS-Z and XS-OLD.
    sell.Edit2->clear();
    sell.DateTimePicker1->setDate(QDate::currentDate().addDays(-5));
    Press(sell, "批量操作");
    ASSERT_EQ(Batch()->Calls, 1);
    // Still only the listed order.
    EXPECT_EQ(Batch()->Ids, (QVector<qint64>{wang}));

    ASSERT_TRUE(ClickSeen(buy.Button1));
    ASSERT_EQ(Listed(buy), (QStringList{"CG-T"}));
    // Widened the same way without a query, which would add CG-OLD.
    buy.DateTimePicker1->setDate(QDate::currentDate().addDays(-5));
    Press(buy, "批量操作");
    ASSERT_EQ(Batch()->Calls, 2);
    EXPECT_EQ(Batch()->Ids, (QVector<qint64>{today}));
    // Kind 0 for the purchase list.
    EXPECT_EQ(Batch()->Kind, 0);
}

// A sales list open over every day, scrolled part way, holds no read lock between the
// user's actions: another workstation saves a whole order meanwhile, within its lock
// wait. Read again after an action, the list shows the order as saved, where it stood.
TEST_F(OrderListFrmTest, AnOpenListLetsAnotherWorkstationSaveAnOrder)
{
    // 900 orders, three a day going back 300 days, numbered from XS-0000 upward.
    Exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 899) "
                        "INSERT INTO SellOrders (OrderId, OrderDate, ShopId, SellState, State, UserName, OrderPrice, "
                        "AllIncome) SELECT printf('XS-%04d', i), date('now', 'localtime', '-' || (i / 3) || ' days') "
                        "|| ' 10:00:00', 1, 88, 98, '张三', 10, 10 FROM n"));
    // One line per order; the other workstation changes it.
    Exec(QStringLiteral("INSERT INTO SellOrderItem (Idd, OrderId, PdtCode, ItemCount, ItemPrice) "
                        "SELECT 1, OrderId, 'A', 1, 10 FROM SellOrders"));
    TSellOrdersFrm sell;
    sell.resize(1000, 640);
    sell.show();
    // A start date early enough to include all 900.
    sell.DateTimePicker1->setDate(QDate(2000, 1, 1));
    ASSERT_TRUE(sell.QueryOrders(false));
    ASSERT_EQ(sell.Model()->rowCount(), 900);
    sell.SetCurrentRow(600); // the rows there read, those between not
    sell.DBGrid1->scrollTo(sell.DBGrid1->currentIndex());
    QApplication::processEvents();
    // The order at row 600 is the one the other workstation saves.
    const int id = sell.CurrentValue(QStringLiteral("Id")).toInt();

    const QString file = DataFile();
    // One workstation opens the same data file on its own connection with a 2000 ms lock wait and
    // saves the order with a new remark and a quantity of 2 on its first line. Through Put it
    // reports 1 for a save and 0 for a failure, and it returns 7 when the order cannot be read.
    const auto saved = RunWorkstations(1, [&](int, int out) {
        FreeCommonInfo();
        QString why;
        if (!SetDBConnection(DBMgr::OpenDataFile(file, &why)))
            throw AppError(why);
        DBMgr::SetLockWaitMs(2000);
        OrderDao dao;
        std::optional<SellOrderInfo> order = dao.GetSellOrder(id);
        if (!order)
            return 7;
        order->Rem = QStringLiteral("另一台电脑保存");
        order->Items.first().ItemCount = 2;
        Put(out, dao.SaveSellOrder(*order, order->SellState) ? 1 : 0);
        return 0;
    });
    // One workstation, one list of reported values.
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0], std::vector<int>{1}) << "the save waited for the list";
    EXPECT_EQ(Value(QStringLiteral("SELECT Rem FROM SellOrders WHERE Id = ?"), {id}).toString(),
              QStringLiteral("另一台电脑保存"));

    ASSERT_TRUE(sell.QueryOrders()); // as after an action of the list
    // The list comes back to row 600 and the same order, now with the remark that was saved.
    EXPECT_EQ(sell.CurrentRow(), 600);
    EXPECT_EQ(sell.CurrentValue(QStringLiteral("Id")).toInt(), id);
    EXPECT_EQ(sell.CurrentValue(QStringLiteral("Rem")).toString(), QStringLiteral("另一台电脑保存"));
    EXPECT_EQ(Listed(sell).size(), 900);
    sell.hide();
}

// A long list is as long as its orders from the start: Ctrl+End, End, Page Down held and
// the scroll bar dragged show the orders of that place in the list's order, reading only
// the pages there; the totals stay whole, and a new query after a jump, or the list shown
// again, shows its own orders and length.
TEST_F(OrderListFrmTest, ALongListShowsTheOrdersOfEveryPlaceTheUserGoesTo)
{
    // 3,000 orders over 430 days, several a day.
    Exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 2999) "
                        "INSERT INTO SellOrders (OrderId, OrderDate, ShopId, SellState, State, UserName, OrderPrice, "
                        "AllIncome) SELECT printf('XS-%04d', (i * 7919) % 3000), "
                        "date('now', 'localtime', '-' || (i % 430) || ' days') || ' 10:00:00', 1, 88, 98, '张三', 10, 10 "
                        "FROM n"));
    TSellOrdersFrm sell;
    sell.resize(1000, 640);
    ShowWindow(&sell);
    // Two years back covers all 430 days.
    sell.DateTimePicker1->setDate(QDate::currentDate().addYears(-2));
    ASSERT_TRUE(ClickSeen(sell.Button1));
    const QList<QVariant> listed = ListedInOrder(sell, QStringLiteral("OrderId"));
    // OrderIds come from (i × 7919) mod 3000, which hits each of 0 to 2999 once because 7919
    // shares no factor with 3000, so the numbers are unique but not in insert order; i mod 430
    // gives 7 orders to each of days 0 to 419 back and 6 to days 420 to 429.
    ASSERT_EQ(listed.size(), 3000);
    QTableView* grid = sell.DBGrid1;
    // The grid's model must be the paged one; its kept rows are checked below.
    auto* paged = qobject_cast<PagedSqlModel*>(sell.Model());
    ASSERT_NE(paged, nullptr);
    EXPECT_EQ(sell.Model()->rowCount(), 3000) << "the scroll bar spans every order";
    EXPECT_GT(grid->verticalScrollBar()->maximum(), 2950);
    EXPECT_TRUE(ShownAsListed(grid, QStringLiteral("OrderId"), listed));
    const QString orderId = QStringLiteral("OrderId");

    // Ctrl+End goes to the last order, whose row is shown although the pages in between were not
    // read.
    PressInGrid(grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(sell.CurrentRow(), 2999);
    EXPECT_EQ(sell.CurrentValue(orderId), listed.last());
    EXPECT_EQ(RowsShown(grid).last, 2999);
    EXPECT_TRUE(ShownAsListed(grid, orderId, listed));
    PressInGrid(grid, Qt::Key_Home);
    EXPECT_EQ(sell.CurrentRow(), 0);
    EXPECT_TRUE(ShownAsListed(grid, orderId, listed));
    PressInGrid(grid, Qt::Key_End);
    EXPECT_EQ(sell.CurrentRow(), 2999);
    EXPECT_EQ(RowsShown(grid).last, 2999);
    EXPECT_TRUE(ShownAsListed(grid, orderId, listed));

    PressInGrid(grid, Qt::Key_Home, Qt::ControlModifier);
    // Forty presses of Page Down.
    PressInGrid(grid, Qt::Key_PageDown, Qt::NoModifier, 40);
    EXPECT_GT(sell.CurrentRow(), 400); // past the first pages read
    EXPECT_TRUE(ShownAsListed(grid, orderId, listed));
    EXPECT_EQ(sell.CurrentValue(orderId), listed.value(sell.CurrentRow()));

    QScrollBar* bar = grid->verticalScrollBar();
    // Drags the slider to half its range and returns where it ended; within 30 rows is accepted.
    const int middle = DragSlider(bar, bar->maximum() / 2);
    EXPECT_NEAR(middle, bar->maximum() / 2, 30);
    EXPECT_EQ(RowsShown(grid).first, middle);
    EXPECT_TRUE(ShownAsListed(grid, orderId, listed));
    EXPECT_EQ(DragSlider(bar, bar->maximum()), bar->maximum());
    EXPECT_EQ(RowsShown(grid).last, 2999);
    EXPECT_TRUE(ShownAsListed(grid, orderId, listed));
    // However far the user went, no more than kKeptPages pages of kPage rows are held.
    EXPECT_LE(paged->KeptRows(), PagedSqlModel::kKeptPages * PagedSqlModel::kPage);
    // 3000 orders at 10 each, though most were never read into the grid.
    EXPECT_DOUBLE_EQ(Total(sell, QStringLiteral("OrderPrice")), 30000) << "the totals over every order";

    // A new query after the jump: its own orders, from its first.
    sell.DateTimePicker1->setDate(QDate::currentDate().addDays(-100));
    ASSERT_TRUE(ClickSeen(sell.Button1));
    const QList<QVariant> recent = ListedInOrder(sell, QStringLiteral("OrderId"));
    // Days 0 to 100 back hold 7 orders each: 101 × 7 = 707.
    ASSERT_EQ(recent.size(), 707);
    EXPECT_EQ(sell.Model()->rowCount(), recent.size());
    // The new query starts at its first row, not at the place jumped to before.
    EXPECT_EQ(RowsShown(grid).first, 0);
    EXPECT_EQ(sell.CurrentRow(), 0);
    ExpectShownAsListedToTheEnd(grid, orderId, recent);

    // Shown again: today's orders.
    sell.hide();
    ShowWindow(&sell);
    const QList<QVariant> today = ListedInOrder(sell, QStringLiteral("OrderId"));
    // Day 0 holds 7 orders.
    EXPECT_EQ(today.size(), 7);
    EXPECT_EQ(sell.Model()->rowCount(), today.size());
    EXPECT_EQ(RowsShown(grid).first, 0);
    EXPECT_TRUE(ShownAsListed(grid, orderId, today));
    sell.hide();
}

} // namespace

// After a state change made from the list its page is read again: a longer state text
// is shown whole, and each total still stands under its own column, as after "查询".
TEST_F(OrderListFrmTest, AfterAStateChangeTheTotalsStayUnderTheirColumnsAndTheNewStateIsWhole)
{
    // Runs for purchases, then for sales; the orders of the first round stay in the tables, so
    // each number carries the round's suffix to stay unique.
    for (bool sales : {false, true}) {
        SCOPED_TRACE(sales ? "sales" : "purchases");
        const QString no = sales ? QStringLiteral("XS-S1") : QStringLiteral("CG-S1");
        const int id = sales ? AddSell(no, 88) : AddBuy(no, 93);
        AddSell(QStringLiteral("XS-S2-") + no, 88);
        AddBuy(QStringLiteral("CG-S2-") + no, 93);
        TSellOrdersFrm sell;
        TBuyOrdersFrm buy;
        OrderListFrm& list = sales ? static_cast<OrderListFrm&>(sell) : static_cast<OrderListFrm&>(buy);
        ShowWindow(&list);
        // The order to change is made current.
        ASSERT_TRUE(list.SelectKey(id));
        // The editor moves the order to another state and answers that it saved, so the list reads
        // its page again.
        EditorWrites = [&] {
            Exec(sales ? QStringLiteral("UPDATE SellOrders SET SellState = 110 WHERE Id = ?")
                       : QStringLiteral("UPDATE BuyOrders SET BuyState = 100 WHERE Id = ?"),
                 {id});
        };
        EditorSaves = true;
        Press(list, "状态修改");
        QApplication::processEvents();
        ASSERT_EQ(list.CurrentKey().toInt(), id);
        ASSERT_NE(list.SumGrid, nullptr);
        // The total of each visible column has the width of the column above it.
        for (int c = 0; c < list.Model()->columnCount(); ++c) {
            if (list.DBGrid1->isColumnHidden(c))
                continue;
            EXPECT_EQ(list.SumGrid->columnWidth(c), list.DBGrid1->columnWidth(c))
                << list.Model()->headerData(c, Qt::Horizontal).toString().toStdString();
        }
        // LayoutProblems must return an empty list.
        const QStringList problems = LayoutProblems(&list);
        EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
        list.hide();
    }
}

// Every state reads whole in the state column with room after it, as the program spaces
// its controls: fitted to "买家已收货款未清" alone, the text ran up to the next column.
TEST_F(OrderListFrmTest, TheStateColumnLeavesRoomAfterEveryState)
{
    // One order per state for each list.
    for (int state : {88, 89, 90, 91, 92, 110})
        AddSell(QStringLiteral("XS-R%1").arg(state), state);
    for (int state : {93, 94, 95, 96, 97, 100})
        AddBuy(QStringLiteral("CG-R%1").arg(state), state);
    TSellOrdersFrm sell;
    TBuyOrdersFrm buy;
    for (OrderListFrm* list : std::initializer_list<OrderListFrm*>{&sell, &buy}) {
        SCOPED_TRACE(list->objectName().toStdString());
        ShowWindow(list);
        QTableView* grid = list->DBGrid1;
        const int column = FindColumn(grid->model(), QStringLiteral("StateName"));
        ASSERT_GE(column, 0);
        // The style's horizontal layout spacing is the room required after each state text.
        const int room = grid->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, grid);
        // The text is taken to start at the focus frame's margin plus one pixel into the cell.
        const int textMargin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
        const QFontMetricsF metrics(grid->font());
        QStringList shown;
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            // The totals row has no state text.
            if (IsSumRow(grid->model(), row))
                continue;
            const QModelIndex cell = grid->model()->index(row, column);
            const QString text = cell.data().toString();
            const QRect at = grid->visualRect(cell);
            // For a cell at x 400 with margin 3 and a text 96.4 px wide, the text ends at 400 + 3
            // + 97 = 500; a cell 110 wide leaves 10 px, which must be at least the layout spacing.
            const int end = at.left() + textMargin + int(std::ceil(metrics.horizontalAdvance(text)));
            const int free = at.x() + at.width() - end; // pixels between the text and the next column
            EXPECT_GE(free, room) << text.toStdString() << " ends " << free << " px before the next column";
            shown << text;
        }
        // Makes sure these states were actually measured, so the check cannot pass on no rows.
        EXPECT_TRUE(shown.contains(list == &sell ? QStringLiteral("买家已收货款未清") : QStringLiteral("我方已收货款未清")))
            << shown.join(u'|').toStdString();
        EXPECT_EQ(LayoutProblems(list), QStringList());
        // Saves a picture of the list showing every state.
        SaveShot(list, list->objectName() + QStringLiteral("-every-state"));
        list->hide();
    }
}

namespace {
// The parts of a grid's cells painted while it is watched.
class PaintedArea : public QObject {
public:
    // Watches the grid's viewport, where the cells are painted; the viewport pointer is not owned,
    // so a PaintedArea must be destroyed before its grid.
    explicit PaintedArea(QAbstractItemView* grid) : m_viewport(grid->viewport())
    {
        m_viewport->installEventFilter(this);
    }
    ~PaintedArea() override { m_viewport->removeEventFilter(this); }
    QRegion Region() const { return m_region; }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        // Adds each paint event's region, so a cell painted twice counts once.
        if (e->type() == QEvent::Paint)
            m_region += static_cast<QPaintEvent*>(e)->region();
        // Returns false so that every paint still reaches the viewport.
        return false;
    }

private:
    QWidget* m_viewport;
    QRegion m_region;
};

// The centre of a cell in viewport coordinates, the same coordinates the paint regions use.
QPoint CellCentre(const QTableView* grid, int row, const QString& field)
{
    return grid->visualRect(grid->model()->index(row, FindColumn(grid->model(), field))).center();
}
} // namespace

// After a state change made from the list the user sees the order's new state and its
// changed amount at once, and nothing else moves: only the cells that changed are painted
// again (not the whole list, not the whole totals row), the totals row is not emptied and
// filled again, and the columns keep their number formats, also over the next "查询".
TEST_F(OrderListFrmTest, AStateChangePaintsAgainOnlyTheCellsThatChanged)
{
    const int id = AddSell(QStringLiteral("XS-P1"), 88, 1, QDate::currentDate(), QStringLiteral("张三"), 100, 30);
    AddSell(QStringLiteral("XS-P2"), 88, 1, QDate::currentDate(), QStringLiteral("李四"), 80, 20);
    TSellOrdersFrm sell;
    ShowWindow(&sell);
    // Wide enough for every column, so each cell checked has a place on screen.
    sell.resize(1600, 640); // every column in sight
    ASSERT_TRUE(sell.QueryOrders(false));
    ASSERT_TRUE(sell.SelectKey(id));
    ASSERT_NE(sell.SumGrid, nullptr);
    // The delegate of the OrderPrice column carries the column's number format.
    const auto formatOf = [](const QTableView* grid) {
        return grid->itemDelegateForColumn(FindColumn(grid->model(), QStringLiteral("OrderPrice")));
    };
    QAbstractItemDelegate* const listFormat = formatOf(sell.DBGrid1);
    QAbstractItemDelegate* const totalFormat = formatOf(sell.SumGrid);
    ASSERT_NE(listFormat, nullptr);
    ASSERT_NE(totalFormat, nullptr);
    // The action pressed once with nothing saved, so that the list is as the user left it.
    Press(sell, "状态修改");
    QApplication::processEvents();

    EditorWrites = [&] {
        Exec(QStringLiteral("UPDATE SellOrders SET SellState = 110, OrderProfit = 45 WHERE Id = ?"), {id});
    };
    EditorSaves = true;
    // The watchers start after the first press, so they record only the paints of the second.
    PaintedArea list(sell.DBGrid1);
    PaintedArea totals(sell.SumGrid);
    // A reset of the totals model would mean it was emptied and filled again.
    QSignalSpy reset(sell.SumModel(), &QAbstractItemModel::modelReset);
    Press(sell, "状态修改");
    QApplication::processEvents();

    const int row = sell.CurrentRow();
    ASSERT_EQ(sell.CurrentKey().toInt(), id);
    EXPECT_EQ(sell.CurrentValue(QStringLiteral("SellState")).toInt(), 110);
    // The profit total is 45 + 20 = 65.
    EXPECT_DOUBLE_EQ(Total(sell, QStringLiteral("OrderProfit")), 65);
    EXPECT_TRUE(list.Region().contains(CellCentre(sell.DBGrid1, row, QStringLiteral("StateName"))));
    EXPECT_TRUE(list.Region().contains(CellCentre(sell.DBGrid1, row, QStringLiteral("OrderProfit"))));
    EXPECT_FALSE(list.Region().contains(CellCentre(sell.DBGrid1, row, QStringLiteral("OrderPrice"))))
        << "an amount that did not change";
    // The two orders fill rows 0 and 1, so 1 − row is the other one.
    EXPECT_FALSE(list.Region().contains(CellCentre(sell.DBGrid1, 1 - row, QStringLiteral("StateName"))))
        << "the other order";
    EXPECT_TRUE(totals.Region().contains(CellCentre(sell.SumGrid, 0, QStringLiteral("OrderProfit"))));
    EXPECT_FALSE(totals.Region().contains(CellCentre(sell.SumGrid, 0, QStringLiteral("OrderPrice"))));
    EXPECT_EQ(reset.count(), 0) << "the totals row emptied and filled again";
    EXPECT_EQ(formatOf(sell.DBGrid1), listFormat);
    EXPECT_EQ(formatOf(sell.SumGrid), totalFormat);

    // Queries through the picture's click area, as a user would.
    ASSERT_TRUE(ClickSeen(sell.PictureOf(sell.Button1)->ClickArea())); // "查询"
    EXPECT_EQ(formatOf(sell.DBGrid1), listFormat);
    EXPECT_EQ(formatOf(sell.SumGrid), totalFormat);
    EXPECT_EQ(sell.SumGrid->columnWidth(FindColumn(sell.Model(), QStringLiteral("OrderProfit"))),
              sell.DBGrid1->columnWidth(FindColumn(sell.Model(), QStringLiteral("OrderProfit"))));
    sell.hide();
}

// The same far down a long list, reached with the scroll bar: after the state change only
// the cells that changed are painted again, and the orders shown stay where they were.
TEST_F(OrderListFrmTest, FarDownALongListAStateChangePaintsAgainOnlyTheCellsThatChanged)
{
    // 2000 orders all dated today, so the default range lists them all.
    Exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 1999) "
                        "INSERT INTO SellOrders (OrderId, OrderDate, ShopId, SellState, State, UserName, OrderPrice, "
                        "AllIncome) SELECT printf('XS-%04d', i), date('now', 'localtime') || ' 10:00:00', 1, 88, 98, "
                        "'张三', 10, 10 FROM n"));
    TSellOrdersFrm sell;
    sell.resize(1600, 640);
    ShowWindow(&sell);
    ASSERT_TRUE(sell.QueryOrders(false));
    QTableView* grid = sell.DBGrid1;
    // Ends past row 1000; the returned value is the top row reached.
    const int at = DragSlider(grid->verticalScrollBar(), 1200);
    ASSERT_GT(at, 1000);
    // A row a few below the top, so rows above and below it are on screen.
    const int row = at + 3;
    ClickItem(grid, sell.Model()->index(row, FindColumn(sell.Model(), QStringLiteral("OrderId"))));
    ASSERT_EQ(sell.CurrentRow(), row);
    const int id = sell.CurrentKey().toInt();
    // The order numbers shown before the change; they must be the same after it.
    const QList<QVariant> before = FieldShown(grid, QStringLiteral("OrderId"));
    Press(sell, "状态修改"); // nothing saved: the list as the user left it
    QApplication::processEvents();

    EditorWrites = [&] { Exec(QStringLiteral("UPDATE SellOrders SET SellState = 110 WHERE Id = ?"), {id}); };
    EditorSaves = true;
    PaintedArea list(grid);
    Press(sell, "状态修改");
    QApplication::processEvents();
    ASSERT_EQ(sell.CurrentRow(), row);
    EXPECT_EQ(sell.CurrentKey().toInt(), id);
    EXPECT_EQ(sell.CurrentValue(QStringLiteral("SellState")).toInt(), 110);
    EXPECT_EQ(FieldShown(grid, QStringLiteral("OrderId")), before);
    EXPECT_TRUE(list.Region().contains(CellCentre(grid, row, QStringLiteral("StateName"))));
    EXPECT_FALSE(list.Region().contains(CellCentre(grid, row, QStringLiteral("OrderPrice"))));
    // Neighbouring orders are not painted again.
    EXPECT_FALSE(list.Region().contains(CellCentre(grid, row + 1, QStringLiteral("StateName")))) << "the next order";
    EXPECT_FALSE(list.Region().contains(CellCentre(grid, row - 1, QStringLiteral("StateName")))) << "the order before";
    EXPECT_EQ(sell.Model()->rowCount(), 2000);
    sell.hide();
}

#include "OrderListFrmTest.moc"

// Layout: the query picture at the end of the date row, and a totals row that is whole,
// has no scroll bar of its own and scrolls with the list.
TEST_F(OrderListFrmTest, QueryPictureAndTotalsRowStandWhereTheUserLooks)
{
    TSellOrdersFrm sell;
    TBuyOrdersFrm buy;
    // Each list gets the same checks; the casts give the initializer list a single element type.
    for (OrderListFrm* frm : {static_cast<OrderListFrm*>(&sell), static_cast<OrderListFrm*>(&buy)}) {
        SCOPED_TRACE(frm->windowTitle().toStdString());
        frm->resize(1000, 640);
        frm->show();
        QApplication::processEvents();
        ASSERT_NE(frm->PictureOf(frm->Button1), nullptr);
        const QWidget* picture = frm->PictureOf(frm->Button1)->Host();
        const QWidget* dateTo = frm->DateTimePicker2;
        // Right of the second date, on its row: not over the first filter's caption.
        const QPoint at = picture->mapTo(frm, QPoint(0, 0));
        // The picture's left edge lies right of the second date box's right edge.
        EXPECT_GT(at.x(), dateTo->mapTo(frm, QPoint(dateTo->width(), 0)).x());
        // Their vertical centres lie within 8 px of each other.
        EXPECT_NEAR(at.y() + picture->height() / 2, dateTo->mapTo(frm, QPoint(0, dateTo->height() / 2)).y(), 8);

        // After the query the totals grid must exist.
        frm->QueryOrders();
        ASSERT_NE(frm->SumGrid, nullptr);
        EXPECT_EQ(frm->SumGrid->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        // The viewport is at least one row high, so the totals row shows whole.
        EXPECT_GE(frm->SumGrid->viewport()->height(), frm->SumGrid->rowHeight(0));
        frm->resize(500, 640); // narrower than the columns: the list scrolls, the totals follow
        QApplication::processEvents();
        ASSERT_GT(frm->DBGrid1->horizontalScrollBar()->maximum(), 2);
        // Moves the list two steps to the right; the totals grid must follow to the same value.
        frm->DBGrid1->horizontalScrollBar()->setValue(2);
        EXPECT_EQ(frm->SumGrid->horizontalScrollBar()->value(), 2);
        frm->hide();
    }
}

// The toolbars as the user sees them: the pictures in the listed order, each a 54 x 54 tile
// with its caption drawn under its glyph, no two alike; a click on a picture runs its action.
TEST_F(OrderListFrmTest, ToolbarPicturesCarryTheirCaptionsAndAreAllDifferent)
{
    TSellOrdersFrm sell;
    TBuyOrdersFrm buy;
    const QStringList sellCaptions = {QStringLiteral("新增订单"), QStringLiteral("修改订单"), QStringLiteral("删除订单"),
                                      QStringLiteral("订单详情"), QStringLiteral("状态修改"), QStringLiteral("整单退货"),
                                      QStringLiteral("商品退换"), QStringLiteral("收应收款"), QStringLiteral("批量操作"),
                                      QStringLiteral("导出"),     QStringLiteral("退出")};
    const QStringList buyCaptions = {QStringLiteral("新增订单"), QStringLiteral("修改订单"), QStringLiteral("删除订单"),
                                     QStringLiteral("订单详情"), QStringLiteral("状态修改"), QStringLiteral("采购退货"),
                                     QStringLiteral("付应付款"), QStringLiteral("批量操作"), QStringLiteral("导出"),
                                     QStringLiteral("退出")};
    // Keyed by caption across both lists, so an action in both must have the same picture in each.
    QHash<QString, QImage> byCaption; // one picture per action, in both lists alike
    for (const auto& [frm, captions] : {std::pair<OrderListFrm*, QStringList>{&sell, sellCaptions}, {&buy, buyCaptions}}) {
        SCOPED_TRACE(frm->windowTitle().toStdString());
        QWidget* header = frm->findChild<QWidget*>(QStringLiteral("Panel4"));
        ASSERT_NE(header, nullptr);
        QList<QLabel*> pictures;
        // The pictures are the header's direct child labels that hold a pixmap.
        for (QLabel* l : header->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
            if (!l->pixmap().isNull())
                pictures << l;
        // Sorted left to right, the order in which the user reads them.
        std::sort(pictures.begin(), pictures.end(), [](QLabel* a, QLabel* b) { return a->x() < b->x(); });
        QStringList shown;
        for (QLabel* p : pictures) {
            // The tooltip carries the caption.
            shown << p->toolTip();
            const QImage img = p->pixmap().toImage();
            EXPECT_EQ(img.size(), QSize(54, 54)) << p->toolTip().toStdString();
            // Under the glyph (the top 35 rows) only the caption is drawn.
            int ink = 0;
            // Rows 36 to 53 lie under the glyph; a pixel there that is more than half opaque
            // counts as ink.
            for (int y = 36; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    ink += qAlpha(img.pixel(x, y)) > 128 ? 1 : 0;
            // More than 20 such pixels means a caption is drawn.
            EXPECT_GT(ink, 20) << p->toolTip().toStdString();
            EXPECT_GE(header->height(), p->y() + p->height()) << "the whole picture shows";
            const auto seen = byCaption.constFind(p->toolTip());
            // A caption met before must give the identical image; a new one must differ from every
            // image so far.
            if (seen != byCaption.constEnd())
                EXPECT_EQ(*seen, img) << "the same action, the same picture";
            else
                for (auto it = byCaption.constBegin(); it != byCaption.constEnd(); ++it)
                    EXPECT_NE(it.value(), img) << p->toolTip().toStdString() << " looks like " << it.key().toStdString();
            byCaption.insert(p->toolTip(), img);
        }
        EXPECT_EQ(shown, captions);

        // "订单详情" pressed where it is, on a list without orders.
        ShowWindow(frm);
        // A filter that lists nothing, so the action has no order to act on.
        TypeSeen(frm->Edit1, QStringLiteral("nope"));
        ASSERT_TRUE(ClickSeen(frm->Button1));
        msgs.Clear();
        // Index 3 is "订单详情" in both lists.
        ASSERT_TRUE(ClickSeen(pictures.at(3)));
        EXPECT_EQ(msgs.Texts(), QStringList{kNoOrder});
        frm->hide();
    }
}
