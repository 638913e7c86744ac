// The purchase order editor: a new order through the close path with the save-option
// dialog, the whole-order save and the number given back; modify, set state and return
// by the rights; keys, price columns and printing.
#include "core/CommonInfo.h"
#include "core/DBMgr.h"
#include "core/IniFile.h"
#include "core/SqlFragments.h"
#include "core/SysDao.h"
#include "core/SysRecords.h"
#include "core/Utils.h"
#include "core/ui/kit/ComboFill.h"
#include "core/ui/kit/MyButton1.h"
#include "sales/BuyOrderListColumns.h"
#include "sales/OrderDao.h"
#include "sales/ui/BuyOrderDetailFrm.h"
#include "sales/ui/BuyOrderSaveOptionFrm.h"
#include "sales/ui/OrderLinesModel.h"
#include "sales/OrderTestSupport.h"
#include "support/PdfReadBack.h"
#include "support/WindowTest.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDateTimeEdit>
#include <QLabel>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <QTemporaryDir>
#include <QApplication>
#include <QTextCursor>
#include <QTest>

namespace {

// Fixture for the purchase-order editor. It adds products 10001 (default price 20) and 10002
// (default price 40), a warehouse, and supplier 5 with an address. Helpers enter, save and read
// back orders, and the order-number counter shows whether a number was taken or given back.
class BuyOrderDetailTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        Exec(QStringLiteral("INSERT INTO ProductDefine (Pdt_Name, Pdt_FullName, ParentCode, PdtCode, SortFlg, Unit, "
                            "QryCode, DefaultPrice, BarCode) VALUES ('毛巾', '毛巾', 'P', '10001', 0, '条', 'P-1', 20, '6901'), "
                            "('浴巾', '浴巾', 'P', '10002', 0, '条', 'P-2', 40, '6902')"));
        Exec(QStringLiteral("INSERT INTO Warehouse (Name) VALUES ('一号仓')"));
        // The warehouse id is assigned by the database, so it is read back as the largest id.
        m_wh = Value(QStringLiteral("SELECT MAX(Id) FROM Warehouse")).toInt();
        Exec(QStringLiteral("INSERT INTO SupplierInfo (Id, SupplierName, Addr) VALUES (5, '供货甲', '杭州市文一路8号')"));
        // Logs in as the lowest existing SysUser id, with every right set.
        m_user = Value(QStringLiteral("SELECT MIN(Id) FROM SysUser")).toInt();
        SetRights({}, true);
        GetCommonInfo()->LoadCommonLists();
    }
    // Sets UserId to m_user, fills every right when `all` is true, then turns on each listed
    // index.
    void SetRights(const QList<int>& rights, bool all = false)
    {
        LoginInfo info;
        info.UserId = m_user;
        if (all)
            info.Rights.fill(true);
        for (int k : rights)
            info.Rights[size_t(k)] = true;
        GetCommonInfo()->SetLoginInfo(info);
    }
    // The buy-order number counter. A new order takes one number (counter + 1), and abandoning a
    // new order gives it back (counter unchanged).
    int Counter() { return SysDao().GetOrderInt(SysDao::BuyOrderKind); }
    // `column` is pasted into the SELECT, so callers can also pass an expression such as COUNT(*)
    // to test whether the order exists.
    QVariant Order(const QString& column, const QString& orderId)
    {
        return Value(QStringLiteral("SELECT %1 FROM BuyOrders WHERE OrderId = ?").arg(column), {orderId});
    }
    int Lines(const QString& orderId)
    {
        return Count(QStringLiteral("SELECT COUNT(*) FROM BuyOrderItem WHERE OrderId = ?"), {orderId});
    }
    // Unlike the entry tests, this stock is summed in the fixture's warehouse, not in row -1.
    double Stock(const QString& code)
    {
        return Value(QStringLiteral("SELECT COALESCE(SUM(PdtCount), 0) FROM PdtCount WHERE PdtCode = ? AND WarehouseId = ?"),
                     {code, m_wh})
            .toDouble();
    }
    // Count and price are typed before the code, then QuickAddItem runs. On success the code box
    // is cleared; on refusal the code stays.
    static void Quick(TBuyOrderDetailFrm& frm, const QString& code, const QString& count, const QString& price)
    {
        frm.Edit9->setText(count);
        frm.Edit10->setText(price);
        frm.Edit8->setText(code);
        frm.QuickAddItem();
    }
    // A new order from supplier 5 into the warehouse: 2 towels at 10 and 1 bath towel at 30.
    void Enter(TBuyOrderDetailFrm& frm)
    {
        // Mode 0 starts a new order and takes a number.
        frm.PrepareOrder(0);
        frm.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frm));
        // Supplier and warehouse are chosen by id. The two lines give 2 × 10 + 1 × 30 = 50.
        SelectComboId(frm.ComboBox1, 5);
        SelectComboId(frm.ComboBox3, m_wh);
        Quick(frm, QStringLiteral("10001"), QStringLiteral("2"), QStringLiteral("10"));
        Quick(frm, QStringLiteral("10002"), QStringLiteral("1"), QStringLiteral("30"));
    }
    // The save-option dialog answered with the button of `radio` (93, 94, 95, 96, 97, 100)
    // or left with "返回修改".
    static ModalScript::Step Option(int radio, bool confirm = true, const QString& prepaid = QString())
    {
        // The step casts the dialog to the save-option form, ticks the chosen radio, optionally
        // types a prepaid amount into Edit2, and clicks Button1 to confirm or Button2 to go back.
        // It returns the dialog's result.
        return [=](QDialog* d) {
            auto* f = static_cast<TBuyOrderSaveOptionFrm*>(d);
            f->RadioButton(radio)->setChecked(true);
            if (!prepaid.isEmpty())
                f->Edit2->setText(prepaid);
            (confirm ? f->Button1 : f->Button2)->click();
            return f->result();
        };
    }
    // A new order saved in the state of `radio`; returns its number.
    QString SaveNew(TBuyOrderDetailFrm& frm, int radio)
    {
        // The save button pops the option dialog, which the script answers. On success the window
        // hides, and Edit1 still holds the order number.
        Enter(frm);
        ModalScript script;
        script.Then(Option(radio));
        frm.Button4Click();
        EXPECT_FALSE(frm.isVisible());
        return frm.Edit1->text();
    }
    // The fixture's warehouse id, which Enter, Stock and the stored-order checks use.
    int m_wh = 0;
    // The user id every login in this fixture uses.
    int m_user = 0;
};

// The purchase order list as the list window shows it, with the row of `orderId` current.
struct ListView : OrderListView {
    // The list covers yesterday to tomorrow, so an order saved during the test falls inside the
    // range.
    explicit ListView(const QString& orderId) : OrderListView(Today(), orderId) {}
    static SqlFragment Today()
    {
        const QDateTime today = QDateTime::currentDateTime();
        return OrderDao().GetBuyOrderListSql(QString(), QString(), QString(), -1, -1, -1, -1, -1,
                                                            today.addDays(-1), today.addDays(1));
    }
};

} // namespace

TEST_F(BuyOrderDetailTest, NamedListColumnsMatchTheListStatement)
{
    // Null dates, so the statement runs without a date bound.
    const SqlFragment f = OrderDao().GetBuyOrderListSql(QString(), QString(), QString(), -1, -1, -1, -1, -1,
                                                        QDateTime(), QDateTime());
    QSqlQuery q(GetDBMgr()->GetConnection());
    q.prepare(f.sql);
    for (const QVariant& v : f.params)
        q.addBindValue(v);
    ASSERT_TRUE(q.exec());
    const QSqlRecord r = q.record();
    const std::pair<int, const char*> named[] = {
        {BuyOrderListCol::OrderId, "OrderId"},           {BuyOrderListCol::OrderDate, "OrderDate"},
        {BuyOrderListCol::SupplierName, "SupplierName"}, {BuyOrderListCol::SupplierFrom, "SupplierFrom"},
        {BuyOrderListCol::WarehouseName, "WarehouseName"}, {BuyOrderListCol::OrderPrice, "OrderPrice"},
        {BuyOrderListCol::Discount, "Discount"},         {BuyOrderListCol::OtherPay, "OtherPay"},
        {BuyOrderListCol::AllPay, "AllPay"},             {BuyOrderListCol::PrePay, "PrePay"},
        {BuyOrderListCol::ActuallyPay, "ActuallyPay"},   {BuyOrderListCol::ShouldPay, "ShouldPay"},
        {BuyOrderListCol::StateName, "StateName"},       {BuyOrderListCol::ChargeName, "ChargeName"},
        {BuyOrderListCol::OperatorName, "OperatorName"}, {BuyOrderListCol::InitOrderId, "InitOrderId"},
        {BuyOrderListCol::ShopName, "ShopName"},         {BuyOrderListCol::Rem, "Rem"},
        {BuyOrderListCol::IsSum, "IsSum"},               {BuyOrderListCol::Id, "Id"},
        {BuyOrderListCol::BuyState, "BuyState"},         {BuyOrderListCol::WarehouseId, "WarehouseId"},
    };
    // Each named index must be the position of the column with that name in the statement's
    // result.
    for (const auto& [index, name] : named)
        EXPECT_EQ(r.fieldName(index), QString::fromLatin1(name)) << index;
    // The column count is the last index plus one, so WarehouseId is the final column and no
    // column sits unnamed.
    EXPECT_EQ(r.count(), BuyOrderListCol::WarehouseId + 1);
}

TEST_F(BuyOrderDetailTest, QuickAddNeedsAUnitPriceAndANonNegativeQuantity)
{
    TBuyOrderDetailFrm frm;
    frm.PrepareOrder(0);
    frm.show();
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("增加采购订单"));
    // A new order's number is already shown when the window opens, and it begins with CG.
    EXPECT_TRUE(frm.Edit1->text().startsWith(QStringLiteral("CG")));
    EXPECT_EQ(frm.Label10->text(), QStringLiteral("预付"));
    // State 93 is preselected for a new order.
    EXPECT_EQ(GetComboId(frm.ComboBox6), 93);
    EXPECT_EQ(frm.ComboBox1->currentIndex(), -1) << "a new order starts without a supplier";
    struct Case {
        const char* name;
        QString code, count, price;
        QString message; // empty: the line is added
        int lines;
    };
    // The cases run on the same window and the line counts add up: the zero-quantity line is the
    // first line, and the 12.5 line makes two.
    const Case cases[] = {
        {"no price", QStringLiteral("10001"), QStringLiteral("1"), QString(), QStringLiteral("请输入采购单价!"), 0},
        {"price no number", QStringLiteral("10001"), QStringLiteral("1"), QStringLiteral("."), QStringLiteral("请输入采购单价!"), 0},
        {"unknown code", QStringLiteral("nope"), QStringLiteral("1"), QStringLiteral("5"),
         QStringLiteral("此输入编号对应的商品不存在，请检查商品树定义!"), 0},
        {"negative quantity", QStringLiteral("10001"), QStringLiteral("-1"), QStringLiteral("5"), QStringLiteral("数量不能为负数!"), 0},
        {"quantity 0 is a line", QStringLiteral("10001"), QStringLiteral("0"), QStringLiteral("5"), QString(), 1},
        {"by price", QStringLiteral("10002"), QStringLiteral("3"), QStringLiteral("12.5"), QString(), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        msgs.Clear();
        Quick(frm, c.code, c.count, c.price);
        EXPECT_EQ(frm.Lines()->Count(), c.lines);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(msgs.Texts().isEmpty());
            EXPECT_TRUE(frm.Edit8->text().isEmpty());
        } else {
            EXPECT_EQ(msgs.Last(), c.message);
            EXPECT_EQ(frm.Edit8->text(), c.code) << "the code stays for a correction";
        }
    }
    // Line(1) is the second line, the one added "by price". Its Idd of 2 numbers lines from 1 in
    // entry order.
    const BuyOrderItemInfo& last = frm.Lines()->Line(1);
    EXPECT_DOUBLE_EQ(last.ItemPrice, 12.5);
    EXPECT_DOUBLE_EQ(last.ItemCount, 3);
    EXPECT_EQ(last.Idd, 2);
    // 0 × 5 + 3 × 12.5 = 37.5.
    EXPECT_EQ(frm.Edit2->text(), QStringLiteral("37.5"));
    frm.Edit3->setText(QStringLiteral("2.5"));
    frm.Edit4->setText(QStringLiteral("5"));
    EXPECT_EQ(frm.Edit5->text(), QStringLiteral("40")) << "price less discount plus other payment";
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM BuyOrderItem")), 0) << "lines stay in memory";
    // Abandoning the new order closes the window.
    frm.Button5Click();
}

TEST_F(BuyOrderDetailTest, PrepaidOf100BecomesPaidAndTheRestPayable)
{
    const int before = Counter();
    TBuyOrderDetailFrm frm;
    Enter(frm);
    Quick(frm, QStringLiteral("10002"), QStringLiteral("4"), QStringLiteral("37.5")); // 20 + 30 + 150 = 200
    ASSERT_EQ(frm.Edit5->text(), QStringLiteral("200"));

    // Yes, then "返回修改": nothing saved, the window stays.
    ModalScript script;
    // Radio 5 with "back to editing": the close question was answered Yes, but nothing is stored.
    script.Then(Option(5, false));
    msgs.Script({MessageService::Yes});
    frm.close();
    EXPECT_TRUE(frm.isVisible());
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM BuyOrders")), 0);
    // The number stays taken while the window is still open.
    EXPECT_EQ(Counter(), before + 1);
    // The number of messages so far. Only one more, the success message, may follow.
    const int questions = int(msgs.Entries().size());

    // The next close goes straight to the dialog.
    script.Then(Option(5, true, QStringLiteral("50")));
    frm.close();
    EXPECT_FALSE(frm.isVisible());
    // Only the success message was added, which shows the second close did not ask the question
    // again.
    EXPECT_EQ(int(msgs.Entries().size()), questions + 1) << msgs.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(msgs.Last(), QStringLiteral("保存成功!"));
    const QString id = frm.Edit1->text();
    // In state 100, the 50 typed into the dialog becomes the amount paid: ShouldPay is 200 − 50 =
    // 150, and PrePay is stored as 0.
    EXPECT_EQ(Order(QStringLiteral("BuyState"), id).toInt(), 100);
    EXPECT_DOUBLE_EQ(Order(QStringLiteral("ActuallyPay"), id).toDouble(), 50);
    EXPECT_DOUBLE_EQ(Order(QStringLiteral("ShouldPay"), id).toDouble(), 150);
    EXPECT_DOUBLE_EQ(Order(QStringLiteral("PrePay"), id).toDouble(), 0);
    // State 100 puts the goods in: 1 + 4 = 5 units of 10002.
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("10002")), 5);
    EXPECT_EQ(Lines(id), 3);
    EXPECT_EQ(Counter(), before + 1);
    EXPECT_TRUE(frm.Saved);
}

TEST_F(BuyOrderDetailTest, ClosePathOfANewOrder)
{
    struct Case {
        const char* name;
        bool supplier;
        bool change;                           // lines entered
        QList<MessageService::Answer> answers; // to the close question
        bool confirm;                          // the save-option dialog
        bool abandon;                          // "放弃保存返回" instead of closing
        bool open;                             // the window is still open afterwards
        bool stored;
        bool givenBack;
        QString message;
    };
    // For example, "no" closes without storing and gives the number back; "cancel" keeps the
    // window open with the number taken; "yes" stores the order and keeps the number; "unchanged"
    // closes without asking and gives the number back.
    const Case cases[] = {
        {"no", true, true, {MessageService::No}, true, false, false, false, true, {}},
        {"cancel", true, true, {MessageService::Cancel}, true, false, true, false, false, {}},
        {"yes", true, true, {MessageService::Yes}, true, false, false, true, false, QStringLiteral("保存成功!")},
        {"back to editing", true, true, {MessageService::Yes}, false, false, true, false, false, {}},
        {"no supplier", false, true, {MessageService::Yes}, true, false, true, false, false, QStringLiteral("请选择供应商!")},
        {"abandon", true, true, {}, true, true, false, false, true, {}},
        {"unchanged", true, false, {}, true, false, false, false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        msgs.Clear();
        const int before = Counter();
        TBuyOrderDetailFrm frm;
        if (c.change) {
            Enter(frm);
            if (!c.supplier)
                frm.ComboBox1->setCurrentIndex(-1);
        } else {
            frm.PrepareOrder(0);
            frm.show();
        }
        ModalScript script;
        // Radio 0 is the state stored below as 93.
        script.Then(Option(0, c.confirm));
        // Each answer is queued in order for the close question. An empty list means no question
        // is expected.
        for (auto a : c.answers)
            msgs.Script({a});
        if (c.abandon)
            frm.Button5Click();
        else
            frm.close();
        const QString id = frm.Edit1->text();
        EXPECT_EQ(frm.isVisible(), c.open);
        // COUNT(*) of orders with this number, so greater than zero means the order was stored.
        EXPECT_EQ(Order(QStringLiteral("COUNT(*)"), id).toInt() > 0, c.stored);
        EXPECT_EQ(Lines(id), c.stored ? 2 : 0);
        EXPECT_EQ(Counter(), c.givenBack ? before : before + 1);
        if (!c.message.isEmpty())
            EXPECT_TRUE(msgs.Texts().contains(c.message)) << msgs.Texts().join(QLatin1Char('|')).toStdString();
        if (!c.stored)
            EXPECT_FALSE(msgs.Texts().contains(QStringLiteral("保存成功!")));
        if (c.stored) {
            EXPECT_EQ(Order(QStringLiteral("BuyState"), id).toInt(), 93);
            EXPECT_EQ(Order(QStringLiteral("SupplierId"), id).toInt(), 5);
            EXPECT_EQ(Order(QStringLiteral("WarehouseId"), id).toInt(), m_wh);
            EXPECT_DOUBLE_EQ(Order(QStringLiteral("AllPay"), id).toDouble(), 50);
        }
        // Any window still open is abandoned. That must give the number back and leave no order.
        if (frm.isVisible()) {
            frm.Button5Click();
            EXPECT_FALSE(frm.isVisible());
            EXPECT_EQ(Counter(), before) << "abandon gives the number back";
            EXPECT_EQ(Order(QStringLiteral("COUNT(*)"), id).toInt(), 0);
        }
    }
}

TEST_F(BuyOrderDetailTest, SaveButtonOnANewOrderAsksForTheSupplierFirst)
{
    for (const bool change : {false, true}) {
        SCOPED_TRACE(change ? "with lines" : "unchanged");
        msgs.Clear();
        TBuyOrderDetailFrm frm;
        if (change) {
            Enter(frm);
            frm.ComboBox1->setCurrentIndex(-1);
        } else {
            frm.PrepareOrder(0);
            frm.show();
        }
        // The supplier is checked before anything else, with or without lines, and is the only
        // message shown.
        frm.Button4Click();
        EXPECT_TRUE(frm.isVisible());
        EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("请选择供应商!")});
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM BuyOrders")), 0);
        frm.Button5Click();
    }
}

TEST_F(BuyOrderDetailTest, SaveWithAnEmptyBoxNamesItAndWritesNothing)
{
    TBuyOrderDetailFrm frm;
    Enter(frm);
    // An empty handler box is named in the message and stops the save before anything is written.
    frm.ComboBox4->setCurrentIndex(-1);
    frm.Button4Click();
    EXPECT_TRUE(frm.isVisible());
    EXPECT_EQ(msgs.Last(), QStringLiteral("请选择经手人!"));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM BuyOrders")), 0);
    // A line edit needs the warehouse.
    frm.ComboBox3->setCurrentIndex(-1);
    // Editing a line is refused while no warehouse is chosen.
    frm.Button1Click();
    EXPECT_EQ(msgs.Last(), QStringLiteral("请先选择入库仓库!"));
    frm.Button5Click();
}

TEST_F(BuyOrderDetailTest, ModifyKeepsOrReplacesTheStoredLines)
{
    TBuyOrderDetailFrm frm;
    const QString id = SaveNew(frm, 0);
    ASSERT_EQ(Lines(id), 2);
    struct Case {
        const char* name;
        MessageService::Answer answer; // Ok: "放弃保存返回"
        int lines;
        double discount;
        bool saved;
    };
    const Case cases[] = {
        {"no", MessageService::No, 2, 0, false},
        {"abandon", MessageService::Ok, 2, 0, false},
        {"yes", MessageService::Yes, 1, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int counter = Counter();
        ListView list(id);
        // Mode 1 edits the order that is current in the list.
        frm.PrepareOrder(1, &list.view);
        frm.show();
        EXPECT_EQ(frm.windowTitle(), QStringLiteral("采购订单修改"));
        EXPECT_EQ(GetComboId(frm.ComboBox1), 5);
        EXPECT_EQ(frm.Lines()->Count(), 2);
        // The first line, 2 × 10, is made current, and Button3 removes it; a discount of 3
        // follows.
        frm.DBGrid1->setCurrentIndex(frm.Lines()->index(0, 0));
        frm.Button3Click();
        frm.Edit3->setText(QStringLiteral("3"));
        // Ok in a case stands for abandoning with Button5 instead of closing.
        if (c.answer == MessageService::Ok) {
            frm.Button5Click();
        } else {
            msgs.Script({c.answer});
            frm.close();
        }
        // The window closes in every case, but only "yes" stores the changes.
        EXPECT_FALSE(frm.isVisible());
        EXPECT_EQ(frm.Saved, c.saved);
        EXPECT_EQ(Lines(id), c.lines);
        EXPECT_DOUBLE_EQ(Order(QStringLiteral("Discount"), id).toDouble(), c.discount);
        EXPECT_EQ(Counter(), counter) << "an existing order gives no number back";
    }
    // After "yes", only the 1 × 30 line is left, and AllPay is 30 − 3 = 27.
    EXPECT_DOUBLE_EQ(Order(QStringLiteral("OrderPrice"), id).toDouble(), 30);
    EXPECT_DOUBLE_EQ(Order(QStringLiteral("AllPay"), id).toDouble(), 27);
}

TEST_F(BuyOrderDetailTest, BoxesChooseByTheStoredIds)
{
    // Two suppliers share a name; the order is the second one's.
    Exec(QStringLiteral("INSERT INTO SupplierInfo (Id, SupplierName) VALUES (6, '同名'), (7, '同名')"));
    // Marking the list dirty makes the boxes reload with the two new suppliers.
    GetCommonInfo()->MarkInfoListDirty(InfoListIndex::Supplier);
    TBuyOrderDetailFrm frm;
    Enter(frm);
    // Selecting by id picks supplier 7, although supplier 6 has the same name.
    SelectComboId(frm.ComboBox1, 7);
    {
        ModalScript script;
        script.Then(Option(0));
        frm.Button4Click();
    }
    const QString id = frm.Edit1->text();
    ASSERT_EQ(Order(QStringLiteral("SupplierId"), id).toInt(), 7);
    {
        ListView list(id);
        frm.PrepareOrder(1, &list.view);
        frm.show();
        EXPECT_EQ(GetComboId(frm.ComboBox1), 7);
        // A changed field gives the save something to store.
        frm.Edit11->setText(QStringLiteral("S-1"));
        frm.Button4Click();
        EXPECT_EQ(Order(QStringLiteral("SupplierId"), id).toInt(), 7);
    }
    // The supplier and the warehouse leave the lists: the boxes stay empty and the order
    // keeps its stored ids.
    Exec(QStringLiteral("DELETE FROM SupplierInfo WHERE Id = 7"));
    Exec(QStringLiteral("DELETE FROM Warehouse WHERE Id = ?"), {m_wh});
    GetCommonInfo()->MarkInfoListDirty(InfoListIndex::Supplier);
    GetCommonInfo()->MarkInfoListDirty(InfoListIndex::Warehouse);
    ListView list(id);
    frm.PrepareOrder(1, &list.view);
    frm.show();
    // The ids are gone from both lists, so neither box has a current item.
    EXPECT_EQ(frm.ComboBox1->currentIndex(), -1);
    EXPECT_EQ(frm.ComboBox3->currentIndex(), -1);
    frm.Edit11->setText(QStringLiteral("S-2"));
    msgs.Clear();
    frm.Button4Click();
    EXPECT_EQ(msgs.Last(), QStringLiteral("保存成功!"));
    // Saving with the boxes empty keeps the stored supplier and warehouse ids and updates only the
    // changed field.
    EXPECT_EQ(Order(QStringLiteral("SupplierId"), id).toInt(), 7);
    EXPECT_EQ(Order(QStringLiteral("WarehouseId"), id).toInt(), m_wh);
    EXPECT_EQ(Order(QStringLiteral("InitOrderId"), id).toString(), QStringLiteral("S-2"));
}

TEST_F(BuyOrderDetailTest, StateChangesAndReturnFollowTheRights)
{
    struct Case {
        const char* name;
        int from;  // the state the order is saved in
        int mode;  // 2 or 6
        int pick;  // mode 2: the state picked
        QList<int> rights;
        int after; // stored state afterwards
        QString message;
    };
    // The state values in the save dialog's radio order, used to turn `from` into a radio index.
    const int radio[] = {93, 94, 95, 96, 97, 100};
    const QString refused = QStringLiteral("您没有权限设置订单状态为此状态!");
    const QString done = QStringLiteral("设置状态成功!");
    const QString returned = QStringLiteral("采购退货成功!");
    // For example, right 8 allows 93 to 95 but not 95 to 96. Right 9 allows 93 to 96 but not 93 to
    // 94. Only right 35 moves an order out of state 100.
    const Case cases[] = {
        {"93 to 95 with 8", 93, 2, 95, {8}, 95, done},
        {"95 to 96 with 8", 95, 2, 96, {8}, 95, refused},
        {"93 to 96 with 9", 93, 2, 96, {9}, 96, done},
        {"93 to 94 with 9", 93, 2, 94, {9}, 93, refused},
        {"100 to 93 with 8 and 9", 100, 2, 93, {8, 9}, 100, refused},
        {"100 to 93 with 35", 100, 2, 93, {35}, 93, done},
        {"96 to 100 with 9", 96, 2, 100, {9}, 96, refused},
        {"unchanged", 93, 2, 93, {35}, 93, QStringLiteral("无信息可保存！")},
        {"return from 94 without rights", 94, 6, 0, {}, 94, refused},
        {"return from 94 with 9", 94, 6, 0, {9}, 97, returned},
        {"return from 96 with 9", 96, 6, 0, {9}, 96, refused},
        {"return from 96 with 35", 96, 6, 0, {35}, 97, returned},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetRights({}, true);
        TBuyOrderDetailFrm frm;
        // Saved with every right, and the state is turned into its radio index.
        const QString id = SaveNew(frm, int(std::find(std::begin(radio), std::end(radio), c.from) - std::begin(radio)));
        ASSERT_EQ(Order(QStringLiteral("BuyState"), id).toInt(), c.from);
        const double stockBefore = Stock(QStringLiteral("10001"));

        // The rights of the case apply only to the change or the return.
        SetRights(c.rights);
        ListView list(id);
        frm.PrepareOrder(c.mode, &list.view);
        frm.show();
        EXPECT_EQ(frm.ComboBox6->isEnabled(), c.mode == 2);
        EXPECT_FALSE(frm.Edit8->isVisible()) << "no quick add outside modes 0 and 1";
        // The save button's picture names what it does in this mode.
        QApplication::processEvents();
        EXPECT_EQ(frm.PictureOf(frm.Button4)->Caption()->text(),
                  c.mode == 6 ? QStringLiteral("采购退货") : QStringLiteral("保存状态"));
        if (c.mode == 2) {
            SelectComboId(frm.ComboBox6, c.pick);
            // SelectComboId changes the index without emitting activated, so the signal is emitted
            // by hand to run the window's state handler.
            emit frm.ComboBox6->activated(frm.ComboBox6->currentIndex());
        }
        msgs.Clear();
        frm.Button4Click();
        EXPECT_TRUE(msgs.Texts().contains(c.message)) << msgs.Texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(Order(QStringLiteral("BuyState"), id).toInt(), c.after);
        // The goods are in exactly in 96 and 100.
        const bool inBefore = c.from == 96 || c.from == 100;
        const bool inAfter = c.after == 96 || c.after == 100;
        // The goods are in only in states 96 and 100, so the stock moves by 2 towels. For example,
        // 93 to 96 adds 2, and a return from 96 to 97 removes 2.
        EXPECT_DOUBLE_EQ(Stock(QStringLiteral("10001")), stockBefore + (inAfter - inBefore) * 2.0);
        // The flag is set only by a successful state change or return.
        EXPECT_EQ(frm.Saved, c.message == done || c.message == returned);
        if (c.after == 97) {
            EXPECT_DOUBLE_EQ(Order(QStringLiteral("ActuallyPay"), id).toDouble(), 0);
            EXPECT_DOUBLE_EQ(Order(QStringLiteral("ShouldPay"), id).toDouble(), 0);
        }
        if (frm.isVisible())
            frm.Button5Click();
    }
}

TEST_F(BuyOrderDetailTest, SetStatePreviewsThePaymentOf100)
{
    TBuyOrderDetailFrm frm;
    Enter(frm);
    // Edit6 holds the prepaid amount of the new order.
    frm.Edit6->setText(QStringLiteral("20")); // prepaid
    {
        ModalScript script;
        script.Then(Option(0));
        frm.Button4Click();
    }
    const QString id = frm.Edit1->text();
    ASSERT_DOUBLE_EQ(Order(QStringLiteral("PrePay"), id).toDouble(), 20);
    ListView list(id);
    frm.PrepareOrder(2, &list.view);
    frm.show();
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("设置订单状态"));
    EXPECT_EQ(frm.Button4->text(), QStringLiteral("保存状态"));
    SelectComboId(frm.ComboBox6, 100);
    emit frm.ComboBox6->activated(frm.ComboBox6->currentIndex());
    // For state 100 the preview shows the prepaid 20 as paid and 50 − 20 = 30 as owing. The label
    // changes from prepaid to paid.
    EXPECT_EQ(frm.Edit6->text(), QStringLiteral("20"));
    EXPECT_EQ(frm.Edit7->text(), QStringLiteral("30"));
    EXPECT_EQ(frm.Label10->text(), QStringLiteral("实付"));
    frm.Button4Click();
    EXPECT_EQ(Order(QStringLiteral("BuyState"), id).toInt(), 100);
    // The stored payment matches the preview: 20 paid and 30 owing.
    EXPECT_DOUBLE_EQ(Order(QStringLiteral("ActuallyPay"), id).toDouble(), 20);
    EXPECT_DOUBLE_EQ(Order(QStringLiteral("ShouldPay"), id).toDouble(), 30);
}

TEST_F(BuyOrderDetailTest, KeysAndPriceColumnsOnAShownWindow)
{
    // The login is replaced right after by one with every right except 32.
    SetRights({}, false); // no right 32
    {
        LoginInfo info;
        info.UserId = m_user;
        info.Rights.fill(true);
        info.Rights[32] = false;
        GetCommonInfo()->SetLoginInfo(info);
    }
    TBuyOrderDetailFrm frm;
    frm.PrepareOrder(0);
    frm.show();
    frm.activateWindow();
    // The window must be active for the key clicks below to reach it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frm));
    SelectComboId(frm.ComboBox3, m_wh);

    frm.Edit10->setText(QStringLiteral("10"));
    frm.Edit8->setFocus();
    frm.Edit8->setText(QStringLiteral("10001"));
    // Return in the code box adds one line, using the price from Edit10 and the quantity from
    // Edit9.
    QTest::keyClick(frm.Edit8, Qt::Key_Return);
    ASSERT_EQ(frm.Lines()->Count(), 1) << "Enter adds once";
    frm.Edit8->setText(QStringLiteral("10002"));
    frm.Edit10->setFocus();
    QTest::keyClick(frm.Edit10, Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_EQ(frm.Lines()->Count(), 2) << "Enter in the price field adds too";

    // numpad + and - step the quantity, never below 1.
    frm.Edit9->setFocus();
    // At quantity 1, minus leaves the quantity at 1.
    QTest::keyClick(frm.Edit9, Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(frm.Edit9->text(), QStringLiteral("1"));
    QTest::keyClick(frm.Edit9, Qt::Key_Plus, Qt::KeypadModifier);
    QTest::keyClick(frm.Edit9, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(frm.Edit9->text(), QStringLiteral("3"));
    // QuickCount follows the field as a float.
    EXPECT_FLOAT_EQ(frm.QuickCount, 3.f);

    // Delete in the remark edits the remark; on the line grid it deletes the current line.
    frm.Memo1->setPlainText(QStringLiteral("加急"));
    frm.Memo1->moveCursor(QTextCursor::Start);
    frm.Memo1->setFocus();
    // The key is sent to whichever widget has focus, so the remark receives the Delete key and the
    // line grid does not.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    EXPECT_EQ(frm.Memo1->toPlainText(), QStringLiteral("急"));
    EXPECT_EQ(frm.Lines()->Count(), 2);
    frm.DBGrid1->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    EXPECT_EQ(frm.Lines()->Count(), 1);
    // numpad signs are never typed into the code box.
    frm.Edit8->setFocus();
    frm.Edit8->setText(QStringLiteral("10"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Plus, Qt::KeypadModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(frm.Edit8->text(), QStringLiteral("10"));
    EXPECT_EQ(frm.Edit9->text(), QStringLiteral("3"));
    frm.Edit8->clear();
    frm.Memo1->clear();

    // Without right 32 the price and subtotal columns are hidden; the totals show.
    EXPECT_TRUE(frm.DBGrid1->isColumnHidden(OrderLineCol::Price));
    EXPECT_TRUE(frm.DBGrid1->isColumnHidden(OrderLineCol::Total));
    EXPECT_FALSE(frm.DBGrid1->isColumnHidden(OrderLineCol::Count));
    // Each line cost 10, so after one line is deleted the totals show 10.
    EXPECT_EQ(frm.Edit2->text(), QStringLiteral("10"));
    EXPECT_EQ(frm.Edit5->text(), QStringLiteral("10"));
    EXPECT_FALSE(frm.Edit2->isHidden());
    // The save button shows as its picture, which covers the push button it stands for.
    ASSERT_NE(frm.PictureOf(frm.Button4), nullptr);
    EXPECT_TRUE(frm.PictureOf(frm.Button4)->Host()->isVisible());
    // The picture's host has exactly the push button's rect.
    EXPECT_EQ(frm.PictureOf(frm.Button4)->Host()->geometry(), frm.Button4->rect());
    frm.Button5Click();

    // With it they show; viewing ignores the keys and asks nothing on close.
    SetRights({}, true);
    // The same window is reused to save an order for viewing, now with every right.
    const QString id = SaveNew(frm, 0);
    ListView list(id);
    // Mode 3 only shows the order.
    frm.PrepareOrder(3, &list.view);
    frm.show();
    frm.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frm));
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("查看订单详情"));
    EXPECT_FALSE(frm.DBGrid1->isColumnHidden(OrderLineCol::Price));
    ASSERT_NE(frm.PictureOf(frm.Button4), nullptr);
    // In view mode neither picture button is shown, so nothing can be saved or added.
    EXPECT_FALSE(frm.PictureOf(frm.Button4)->Host()->isVisible());
    EXPECT_FALSE(frm.PictureOf(frm.Button7)->Host()->isVisible());
    for (const QLabel* l : frm.findChildren<QLabel*>())
        if (l->text() == QStringLiteral("供应商不在列表？"))
            EXPECT_FALSE(l->isVisible()) << "the question goes with its button";
    EXPECT_FALSE(frm.ComboBox1->isEnabled());
    EXPECT_TRUE(frm.Edit3->isReadOnly());
    frm.DBGrid1->setFocus();
    // Delete on the grid is ignored in view mode, and both lines stay.
    QTest::keyClick(frm.DBGrid1, Qt::Key_Delete);
    EXPECT_EQ(frm.Lines()->Count(), 2);
    msgs.Clear();
    frm.close();
    EXPECT_FALSE(frm.isVisible());
    // Closing a viewed order asks nothing and shows no message.
    EXPECT_TRUE(msgs.Texts().isEmpty());
}

TEST_F(BuyOrderDetailTest, AddingASupplierNeedsItsRight)
{
    // Rights 9 and 35 alone do not allow adding a supplier.
    SetRights({9, 35});
    TBuyOrderDetailFrm frm;
    frm.PrepareOrder(0);
    frm.show();
    frm.Button7Click();
    EXPECT_EQ(msgs.Last(), QStringLiteral("您所在的用户组没有权限访问该模块!"));
    frm.Button5Click();
}

TEST_F(BuyOrderDetailTest, AnOrderPrintsWithItsSupplierAndTotalInWords)
{
    // The print needs the installed BuyOrder report.
    ASSERT_TRUE(InstallShippedReport(ProgramDir(), QStringLiteral("BuyOrder")));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("buy.pdf"));
    TBuyOrderDetailFrm frm;
    frm.PrepareOrder(0);
    frm.show();
    // Printing without a supplier is refused before any dialog opens.
    frm.Button6Click();
    EXPECT_EQ(msgs.Last(), QStringLiteral("您还未选择供应商!"));
    frm.Button5Click();
    msgs.Clear();

    Enter(frm);
    frm.Edit3->setText(QStringLiteral("2"));
    frm.Edit4->setText(QStringLiteral("6")); // 50 - 2 + 6 = 54
    ModalScript dialogs;
    QString proposed;
    // The preview step saves the output to `pdf` and records the file name it was offered.
    dialogs.Then(SavePreviewTo(pdf, &proposed));
    frm.Button6Click();
    ASSERT_EQ(dialogs.Shown().size(), 1);
    // The offered name is BuyOrder- followed by the order number and .pdf.
    EXPECT_EQ(QFileInfo(proposed).fileName(), QStringLiteral("BuyOrder-") + frm.Edit1->text() + QStringLiteral(".pdf"));
    EXPECT_EQ(msgs.Texts(), QStringList{SavedPdfMessage(pdf)});

    // The PDF text is compared with its spaces removed.
    const QString printed = PdfTextWithoutSpace(pdf);
    // The printout must contain the number, the supplier's name and address, the warehouse, both
    // products, the code, the 30 price, the total 54 and the same total in words.
    for (const QString& want : {frm.Edit1->text(), QStringLiteral("供货甲"), QStringLiteral("杭州市文一路8号"),
                                QStringLiteral("一号仓"), QStringLiteral("毛巾"), QStringLiteral("浴巾"),
                                QStringLiteral("10001"), QStringLiteral("30"), QStringLiteral("54"),
                                QStringLiteral("伍拾肆元整")})
        EXPECT_TRUE(printed.contains(want)) << want.toStdString() << "\n" << printed.toStdString();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM BuyOrders")), 0) << "printing writes nothing";
    frm.Button5Click();
}
