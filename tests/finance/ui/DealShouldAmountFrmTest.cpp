// Collecting a receivable and paying a payable in their window: what it shows, what an
// amount does to the stored order, the refusals (bad amount, order moved on, no right)
// and that nothing is reported saved that was not.
#include "core/BaseDao.h"
#include "core/ui/kit/FormRegistry.h"
#include "finance/ui/DealShouldAmountFrm.h"
#include "finance/ui/FinanceForms.h"
#include "sales/OrderDao.h"
#include "sales/OrderTestSupport.h"
#include "support/ShownState.h"
#include "support/ShownWindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Each test starts with warehouse wh holding stock of A1, which MakeReceivable and MakePayable use
// as the warehouse and product of their orders.
class DealShouldAmountTest : public OrderWindowTest {
protected:
    void SetUp() override
    {
        OrderWindowTest::SetUp();
        wh = AddWarehouse(QStringLiteral("一号仓"));
        AddProduct(QStringLiteral("A1"));
        SetStock(QStringLiteral("A1"), QString(), wh, 100, 4);
        SyncMonthCost();
    }
    // Total 100, received 30, receivable 70, in 110; buyer 张三; an advance of 5.
    SellOrderInfo Receivable(const QString& number = QStringLiteral("XS1"))
    {
        return MakeReceivable(number, wh, QStringLiteral("A1"));
    }
    // Total 100 received, nothing paid: payable 100, in 100.
    BuyOrderInfo Payable(const QString& number = QStringLiteral("CG1"))
    {
        return MakePayable(number, wh, QStringLiteral("A1"));
    }
    // The window answered with `amount` and "确定".
    static ModalScript::Step Enter(const QString& amount)
    {
        return [amount](QDialog* d) {
            auto* f = static_cast<TDealShouldAmountFrm*>(d);
            f->Edit1->setText(amount);
            f->Button1->click();
            return f->result();
        };
    }

    // One window is reused within a test, so each later showing starts from whatever an earlier
    // showing left.
    TDealShouldAmountFrm frm;
    int wh = 0;
};

} // namespace

TEST_F(DealShouldAmountTest, ShowsTheStoredOrderBehindTwoBlanks)
{
    const SellOrderInfo sale = Receivable();
    // The stored values, not a list's: someone collected 10 since.
    ASSERT_TRUE(OrderDao().CollectSellOrderIncome(sale.Id, 10.5));
    ASSERT_TRUE(frm.PrepareDeal(sale.Id, 1));
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("收应收款"));
    EXPECT_EQ(frm.Panel2->text(), QStringLiteral("收客户应收款"));
    // Panel texts carry two leading spaces before the value.
    EXPECT_EQ(frm.Panel1->text(), QStringLiteral("  XS1"));
    EXPECT_EQ(frm.Panel3->text(), QStringLiteral("  买家已收货款未清"));
    EXPECT_EQ(frm.Label7->text(), QStringLiteral("客户："));
    EXPECT_EQ(frm.Panel10->text(), QStringLiteral("  张三"));
    EXPECT_EQ(frm.Panel4->text(), QStringLiteral("  100"));
    EXPECT_EQ(frm.Label3->text(), QStringLiteral("当前预收："));
    EXPECT_EQ(frm.Panel6->text(), QStringLiteral("  5"));
    EXPECT_EQ(frm.Panel7->text(), QStringLiteral("  40.5"));
    EXPECT_EQ(frm.Panel8->text(), QStringLiteral("  59.5"));
    EXPECT_EQ(frm.Label6->text(), QStringLiteral("收应收款："));
    EXPECT_TRUE(frm.Edit1->text().isEmpty());

    // The payable gets a supplier so that Panel10 has a name to show.
    const qint64 supplier = BaseDao().InsertRecord(QStringLiteral("SupplierInfo"), {QStringLiteral("SupplierName")},
                                                   {QStringLiteral("大华")});
    const BuyOrderInfo buy = Payable();
    BaseDao().ExecSql(QStringLiteral("UPDATE BuyOrders SET SupplierId=? WHERE Id=?"), {supplier, buy.Id});
    // Text typed before the second PrepareDeal must be cleared by it.
    frm.Edit1->setText(QStringLiteral("12"));
    // Kind 0 switches every label to the paying texts, where kind 1 gave the collecting ones.
    ASSERT_TRUE(frm.PrepareDeal(buy.Id, 0));
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("付应付款"));
    EXPECT_EQ(frm.Panel2->text(), QStringLiteral("付供应商应付款"));
    EXPECT_EQ(frm.Label7->text(), QStringLiteral("供应商："));
    EXPECT_EQ(frm.Panel10->text(), QStringLiteral("  大华"));
    EXPECT_EQ(frm.Label3->text(), QStringLiteral("当前预付："));
    EXPECT_EQ(frm.Label4->text(), QStringLiteral("当前实付："));
    EXPECT_EQ(frm.Label5->text(), QStringLiteral("当前应付："));
    EXPECT_EQ(frm.Label6->text(), QStringLiteral("付应付款："));
    EXPECT_EQ(frm.Panel8->text(), QStringLiteral("  100"));
    EXPECT_TRUE(frm.Edit1->text().isEmpty()) << "each showing empties the amount";
}

TEST_F(DealShouldAmountTest, AnAmountMovesFromOutstandingToReceivedOrPaid)
{
    struct Case {
        int kind;
        QString amount;
        double actual, due;
    };
    // Each amount adds to received and takes from due: 30 + 50 = 80 and 70 - 50 = 20; -10 gives
    // back 10 (20 and 80); spaces around ' 0.5 ' are trimmed; paying 120 on a payable of 100
    // leaves -20 due, so overpaying is accepted.
    const Case cases[] = {
        {1, QStringLiteral("50"), 80, 20},
        {1, QStringLiteral("70"), 100, 0},
        {1, QStringLiteral("-10"), 20, 80},
        {1, QStringLiteral(" 0.5 "), 30.5, 69.5},
        {0, QStringLiteral("120"), 120, -20},
        {0, QStringLiteral("100"), 100, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount.toStdString());
        // Each case gets a fresh order (N1, N2, …), so amounts never add up across cases.
        const QString number = QStringLiteral("N%1").arg(++n);
        const int id = c.kind == 1 ? Receivable(number).Id : Payable(number).Id;
        msgs.Clear();
        ModalScript dialogs;
        dialogs.Then(Enter(c.amount));
        EXPECT_TRUE(frm.ShowDeal(id, c.kind));
        EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("信息已保存!")});
        if (c.kind == 1) {
            const SellOrderInfo o = *OrderDao().GetSellOrder(id);
            EXPECT_NEAR(o.ActuallyIncome, c.actual, 1e-9);
            EXPECT_NEAR(o.ShouldIncome, c.due, 1e-9);
            EXPECT_DOUBLE_EQ(o.PreIncome, 5) << "the advance is not rewritten";
            // The state stays 110 even when due reaches 0, as the case with 70 shows.
            EXPECT_EQ(o.SellState, 110);
        } else {
            const BuyOrderInfo o = *OrderDao().GetBuyOrder(id);
            EXPECT_NEAR(o.ActuallyPay, c.actual, 1e-9);
            EXPECT_NEAR(o.ShouldPay, c.due, 1e-9);
            // Likewise 100 stays for a payable that is fully paid or overpaid.
            EXPECT_EQ(o.BuyState, 100);
        }
    }
}

TEST_F(DealShouldAmountTest, AnAmountThatIsEmptyNoNumberOrZeroWritesNothing)
{
    const SellOrderInfo sale = Receivable();
    struct Case {
        QString amount;
        QString message;
    };
    // Empty and whitespace-only count as no amount; '-', '.' and trailing letters fail parsing;
    // '0.00' counts as zero, like '0'.
    const Case cases[] = {
        {QString(), QStringLiteral("请输入收应收款金额!")},
        {QStringLiteral("  "), QStringLiteral("请输入收应收款金额!")},
        {QStringLiteral("-"), QStringLiteral("金额格式有误,请输入数字!")},
        {QStringLiteral("."), QStringLiteral("金额格式有误,请输入数字!")},
        {QStringLiteral("12abc"), QStringLiteral("金额格式有误,请输入数字!")},
        {QStringLiteral("0"), QStringLiteral("金额不能为0,请重新输入!")},
        {QStringLiteral("0.00"), QStringLiteral("金额不能为0,请重新输入!")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount.toStdString());
        // PrepareDeal runs again for each case, so every case starts from the stored order.
        ASSERT_TRUE(frm.PrepareDeal(sale.Id, 1));
        msgs.Clear();
        frm.Edit1->setText(c.amount);
        EXPECT_FALSE(frm.Button1Click());
        EXPECT_EQ(msgs.Texts(), QStringList{c.message});
        EXPECT_FALSE(frm.Done);
        EXPECT_EQ(frm.Edit1->text(), c.amount) << "the amount stays for correction";
        const SellOrderInfo after = *OrderDao().GetSellOrder(sale.Id);
        // An unchanged RowVersion shows that no write reached the order.
        EXPECT_EQ(after.RowVersion, sale.RowVersion);
        EXPECT_DOUBLE_EQ(after.ShouldIncome, 70);
    }
    // The purchase text names its own amount.
    const BuyOrderInfo buy = Payable();
    ASSERT_TRUE(frm.PrepareDeal(buy.Id, 0));
    msgs.Clear();
    // Edit1 was emptied by PrepareDeal, so this is the empty-amount message, worded for paying.
    EXPECT_FALSE(frm.Button1Click());
    EXPECT_EQ(msgs.Last(), QStringLiteral("请输入付应付款金额!"));
}

TEST_F(DealShouldAmountTest, TwoWindowsOpenedFromOneStaleListBothCount)
{
    const SellOrderInfo sale = Receivable();
    // Both were opened while the list showed 30 / 70.
    ModalScript dialogs;
    dialogs.Then(Enter(QStringLiteral("20")));
    dialogs.Then(Enter(QStringLiteral("30")));
    // Both windows book against the same stored order, one after the other: 30 + 20 + 30 = 80
    // received and 70 - 50 = 20 due, so neither booking is lost.
    EXPECT_TRUE(frm.ShowDeal(sale.Id, 1));
    TDealShouldAmountFrm second;
    EXPECT_TRUE(second.ShowDeal(sale.Id, 1));
    const SellOrderInfo after = *OrderDao().GetSellOrder(sale.Id);
    EXPECT_DOUBLE_EQ(after.ActuallyIncome, 80);
    EXPECT_DOUBLE_EQ(after.ShouldIncome, 20);
    EXPECT_EQ(after.SellState, 110);
}

TEST_F(DealShouldAmountTest, AnOrderThatLeftTheStateIsRefusedWithNothingWritten)
{
    const QString saleText =
        QStringLiteral("此订单已不是'买家已收货款未清'状态,不能收应收款,请刷新订单列表后再操作!");
    const QString buyText =
        QStringLiteral("此订单已不是'我方已收货款未清'状态,不能付应付款,请刷新订单列表后再操作!");

    // Moved to 91 while the window was open.
    SellOrderInfo sale = Receivable();
    ModalScript dialogs;
    // While the window is open, the order is moved to 91 and then 50 is tried; the save must
    // notice the new state.
    dialogs.Then([&sale](QDialog* d) {
        auto* f = static_cast<TDealShouldAmountFrm*>(d);
        EXPECT_TRUE(OrderDao().SetSellState91(sale));
        f->Edit1->setText(QStringLiteral("50"));
        f->Button1->click();
        return f->result();
    });
    EXPECT_FALSE(frm.ShowDeal(sale.Id, 1));
    EXPECT_EQ(msgs.Texts(), QStringList{saleText});
    const SellOrderInfo after = *OrderDao().GetSellOrder(sale.Id);
    // RowVersion is compared with sale as SetSellState91 left it; 100 and 0 are the values after
    // the move, not the 80 and 20 that adding 50 would have made.
    EXPECT_EQ(after.RowVersion, sale.RowVersion);
    EXPECT_DOUBLE_EQ(after.ActuallyIncome, 100);
    EXPECT_DOUBLE_EQ(after.ShouldIncome, 0);
    // After the refused save, ShowDeal returns false and the window is left hidden.
    EXPECT_FALSE(frm.isVisible());

    // Already out of the state, or gone, when the list asks: the window is not shown.
    BuyOrderInfo buy = Payable();
    OrderDao().SetBuyState96(buy);
    const SellOrderInfo gone = Receivable(QStringLiteral("XS9"));
    BaseDao().ExecSql(QStringLiteral("DELETE FROM SellOrders WHERE Id=?"), {gone.Id});
    struct Case {
        qint64 id;
        int kind;
        QString text;
    };
    // A deleted order gets the same sale text as one that left the state.
    const Case cases[] = {{sale.Id, 1, saleText}, {buy.Id, 0, buyText}, {gone.Id, 1, saleText}};
    for (const Case& c : cases) {
        msgs.Clear();
        ModalScript none;
        EXPECT_FALSE(frm.ShowDeal(c.id, c.kind));
        // An empty Shown list means the refusal came before any dialog ran.
        EXPECT_TRUE(none.Shown().isEmpty());
        EXPECT_EQ(msgs.Texts(), QStringList{c.text});
    }
    // The refused payable got no further write after SetBuyState96.
    EXPECT_EQ(OrderDao().GetBuyOrder(buy.Id)->RowVersion, buy.RowVersion);
}

TEST_F(DealShouldAmountTest, PayingNeedsTheRightToSeePurchaseMoney)
{
    // Under this login, paying is refused before the order is read, so Panel8 is never filled.
    Login({TDealShouldAmountFrm::kPayRight});
    const BuyOrderInfo buy = Payable();
    ModalScript dialogs;
    EXPECT_FALSE(frm.ShowDeal(buy.Id, 0));
    EXPECT_TRUE(dialogs.Shown().isEmpty());
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("您所在的用户组没有权限访问该模块!")});
    EXPECT_TRUE(frm.Panel8->text().isEmpty());
    // Collecting needs no such right.
    const SellOrderInfo sale = Receivable();
    dialogs.Then(Enter(QStringLiteral("10")));
    EXPECT_TRUE(frm.ShowDeal(sale.Id, 1));
}

TEST_F(DealShouldAmountTest, AFailedWriteIsReportedAndNotCalledSaved)
{
    const SellOrderInfo sale = Receivable();
    // The trigger aborts every UPDATE of SellOrders, so the settling write fails with SQLite's
    // 'disk full' error text.
    BaseDao().ExecSql(QStringLiteral("CREATE TRIGGER fail_settle BEFORE UPDATE ON SellOrders "
                                     "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    ModalScript dialogs;
    dialogs.Then(Enter(QStringLiteral("50")));
    EXPECT_FALSE(frm.ShowDeal(sale.Id, 1));
    // There is exactly one message, the failure prefix followed by the error, and no saved text
    // beside it.
    ASSERT_EQ(msgs.Texts().size(), 1);
    EXPECT_TRUE(msgs.Last().startsWith(QStringLiteral("收应收款失败: "))) << msgs.Last().toStdString();
    EXPECT_FALSE(msgs.Texts().contains(QStringLiteral("信息已保存!")));
    // Done stays false and due stays at 70, so nothing reports or keeps a booking.
    EXPECT_FALSE(frm.Done);
    EXPECT_DOUBLE_EQ(OrderDao().GetSellOrder(sale.Id)->ShouldIncome, 70);
}

TEST_F(DealShouldAmountTest, TheWindowIsRegisteredForTheLists)
{
    RegisterFinanceForms();
    // After registration and creation, the instance can be found by its class name.
    FormRegistry::CreateAllForms();
    QWidget* w = FormRegistry::Find(QStringLiteral("TDealShouldAmountFrm"));
    ASSERT_NE(w, nullptr);
    const SellOrderInfo sale = Receivable();
    ModalScript dialogs;
    dialogs.Then(Enter(QStringLiteral("50")));
    bool done = false;
    // ShowDeal is called through the meta-object system, so it must be invokable as (qint64, int)
    // returning bool; afterwards 70 - 50 = 20 is due.
    ASSERT_TRUE(QMetaObject::invokeMethod(w, "ShowDeal", Q_RETURN_ARG(bool, done), Q_ARG(qint64, sale.Id),
                                          Q_ARG(int, 1)));
    EXPECT_TRUE(done);
    EXPECT_DOUBLE_EQ(OrderDao().GetSellOrder(sale.Id)->ShouldIncome, 20);
}

// Shown again on another order whose texts read the same (two receivables of one buyer
// with equal amounts, then a payable after a receivable): the window shows the order it
// opens as a window made afresh does, and the amount goes to that order only.
TEST_F(DealShouldAmountTest, EachShowingShowsItsOwnOrderAndBooksOnIt)
{
    const SellOrderInfo first = Receivable(QStringLiteral("XS1"));
    const SellOrderInfo second = Receivable(QStringLiteral("XS2"));
    const BuyOrderInfo buy = Payable(QStringLiteral("CG1"));
    // Opens w through OpenDialog with the given action and returns what the window showed.
    const auto deal = [](TDealShouldAmountFrm& w, qint64 id, int kind, const DialogAction& act) {
        return OpenDialog([&] { w.ShowDeal(id, kind); }, act);
    };
    const auto amount = [](const QString& text) {
        return [text](QDialog* d) {
            auto* f = static_cast<TDealShouldAmountFrm*>(d);
            f->Edit1->setText(text);
            EXPECT_TRUE(PressShown(f->Button1));
        };
    };
    // Windows never shown before record what a first showing of XS2 and of CG1 looks like.
    TDealShouldAmountFrm freshSecond, freshBuy;
    const Opening secondFresh = deal(freshSecond, second.Id, 1, LeaveUnsaved());
    const Opening buyFresh = deal(freshBuy, buy.Id, 0, LeaveUnsaved());

    // Showing XS1 first leaves frm with texts that read the same as XS2's, since both orders have
    // one buyer and equal amounts.
    deal(frm, first.Id, 1, LeaveUnsaved());
    const Opening seen = deal(frm, second.Id, 1, amount(QStringLiteral("30")));
    EXPECT_TRUE(SameShown(secondFresh.shown, seen.shown));
    EXPECT_TRUE(frm.Done);
    // The 30 goes to XS2 only: 70 - 30 = 40, while XS1 stays at 70.
    EXPECT_DOUBLE_EQ(OrderDao().GetSellOrder(second.Id)->ShouldIncome, 40);
    EXPECT_DOUBLE_EQ(OrderDao().GetSellOrder(first.Id)->ShouldIncome, 70);
    // Done was true after the XS2 save, so a showing left unsaved must reset it.
    const Opening payable = deal(frm, buy.Id, 0, LeaveUnsaved());
    EXPECT_TRUE(SameShown(buyFresh.shown, payable.shown));
    EXPECT_FALSE(frm.Done) << "called off";
}
