// The batch window over the orders of a list: state moves through the state machine with
// their rights, one order short of stock or gone named while the others go on, orders
// moved elsewhere since the list was read, and the remark operations.
#include "core/BaseDao.h"
#include "core/ui/kit/ComboFill.h"
#include "core/ui/kit/FormRegistry.h"
#include "sales/OrderDao.h"
#include "sales/OrderTestSupport.h"
#include "sales/ui/OrderBatFrm.h"
#include "sales/ui/OrderForms.h"
#include "support/ShownFields.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>

#include <functional>

namespace {

class OrderBatTest : public OrderWindowTest {
protected:
    void SetUp() override
    {
        OrderWindowTest::SetUp();
        wh = AddWarehouse(QStringLiteral("一号仓"));
        AddProduct(QStringLiteral("A1"));
        SetStock(QStringLiteral("A1"), QString(), wh, 5, 4);
        SyncMonthCost();
    }
    static int SellState(int id) { return OrderDao().GetSellOrder(id)->SellState; }
    static int BuyState(int id) { return OrderDao().GetBuyOrder(id)->BuyState; }
    double StockHere() const { return GetStock(QStringLiteral("A1"), QString(), wh).count; }
    static QString Rem(bool sales, int id)
    {
        return BaseDao()
            .Scalar(sales ? QStringLiteral("SELECT Rem FROM SellOrders WHERE Id=?")
                          : QStringLiteral("SELECT Rem FROM BuyOrders WHERE Id=?"),
                    {id})
            .toString();
    }
    // The window answered by choosing the state `state` and pressing "确定".
    static ModalScript::Step ChooseState(int state)
    {
        return [state](QDialog* d) {
            auto* f = static_cast<TOrderBatFrm*>(d);
            EXPECT_TRUE(SelectComboId(f->ComboBox1, state));
            f->Button1->click();
            return f->result();
        };
    }

    TOrderBatFrm frm;
    int wh = 0;
};

const QString kShortText =
    QStringLiteral("批量处理完成,但有订单因为销售商品量超出库存最大数,未能设置状态成功,请检查!");

} // namespace

TEST_F(OrderBatTest, MovingOrdersTo90NamesTheOneShortOfStockAndMovesTheOthers)
{
    const SellOrderInfo a = MakeSellOrder(QStringLiteral("XS1"), wh, 88, {{QStringLiteral("A1"), 2, 10}});
    const SellOrderInfo b = MakeSellOrder(QStringLiteral("XS2"), wh, 88, {{QStringLiteral("A1"), 10, 10}});
    const SellOrderInfo c = MakeSellOrder(QStringLiteral("XS3"), wh, 88, {{QStringLiteral("A1"), 1, 10}});

    ModalScript dialogs;
    dialogs.Then(ChooseState(90));
    EXPECT_TRUE(frm.ShowOrderBatch({a.Id, b.Id, c.Id}, 1));

    EXPECT_EQ(SellState(a.Id), 90);
    EXPECT_EQ(SellState(b.Id), 88);
    EXPECT_EQ(SellState(c.Id), 90);
    EXPECT_DOUBLE_EQ(StockHere(), 2);
    EXPECT_EQ(frm.FailedOrders, QStringList{QStringLiteral("XS2")});
    EXPECT_TRUE(frm.Done);
    EXPECT_EQ(frm.Panel3->text(), QStringLiteral("批量处理完成!"));
    ASSERT_FALSE(msgs.Entries().isEmpty());
    const QString question = msgs.Entries().first().text;
    EXPECT_EQ(question, QStringLiteral("您确认要为这批订单批量设置订单状态为'卖家已发货'吗？"));
    EXPECT_TRUE(msgs.Last().startsWith(kShortText)) << msgs.Last().toStdString();
    EXPECT_TRUE(msgs.Last().contains(QStringLiteral("XS2")));
    EXPECT_FALSE(msgs.Last().contains(QStringLiteral("XS1")));
    EXPECT_EQ(dialogs.Shown().size(), 1);
}

TEST_F(OrderBatTest, AnOrderWhoseWriteFailsKeepsItsGoodsAndTheOthersGoOn)
{
    const SellOrderInfo a = MakeSellOrder(QStringLiteral("XS1"), wh, 88, {{QStringLiteral("A1"), 1, 10}});
    const SellOrderInfo b = MakeSellOrder(QStringLiteral("XS2"), wh, 88, {{QStringLiteral("A1"), 2, 10}});
    const SellOrderInfo c = MakeSellOrder(QStringLiteral("XS3"), wh, 88, {{QStringLiteral("A1"), 1, 10}});
    // The order row of XS2 cannot be written: its goods have already been taken out by
    // then, so only a transaction of its own gives them back.
    BaseDao().ExecSql(QStringLiteral("CREATE TRIGGER fail_xs2 BEFORE UPDATE ON SellOrders WHEN OLD.OrderId = 'XS2' "
                                     "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"));
    const double monthCost = MonthCost();

    ModalScript dialogs;
    dialogs.Then(ChooseState(90));
    EXPECT_TRUE(frm.ShowOrderBatch({a.Id, b.Id, c.Id}, 1));
    EXPECT_EQ(SellState(a.Id), 90);
    EXPECT_EQ(SellState(b.Id), 88);
    EXPECT_EQ(SellState(c.Id), 90);
    EXPECT_DOUBLE_EQ(StockHere(), 3);
    EXPECT_DOUBLE_EQ(MonthCost(), monthCost - 2 * 4);
    EXPECT_DOUBLE_EQ(OrderDao().GetSellOrder(b.Id)->Items.at(0).ItemCost, 0);
    EXPECT_EQ(frm.FailedOrders, QStringList{QStringLiteral("XS2")});
    EXPECT_TRUE(msgs.Last().contains(QStringLiteral("处理失败的订单: XS2("))) << msgs.Last().toStdString();
    EXPECT_FALSE(msgs.Last().startsWith(kShortText));
}

TEST_F(OrderBatTest, OrdersMovedOrDeletedSinceTheListWasReadAreMovedFromWhatIsStored)
{
    // The list was read with all three in 88. Since then: a was moved to 90 elsewhere,
    // b was deleted, c is untouched.
    SellOrderInfo a = MakeSellOrder(QStringLiteral("XS1"), wh, 88, {{QStringLiteral("A1"), 2, 10}});
    const SellOrderInfo b = MakeSellOrder(QStringLiteral("XS2"), wh, 88, {{QStringLiteral("A1"), 1, 10}});
    const SellOrderInfo c = MakeSellOrder(QStringLiteral("XS3"), wh, 88, {{QStringLiteral("A1"), 1, 10}});
    const QVector<qint64> listed = {a.Id, b.Id, c.Id};
    ASSERT_TRUE(OrderDao().SetSellState90(a));
    ASSERT_DOUBLE_EQ(StockHere(), 3);
    OrderDao().DeleteSellOrder(b.Id, b.OrderId);

    frm.PrepareOrderBatch(listed, 1);
    ASSERT_TRUE(SelectComboId(frm.ComboBox1, 90));
    frm.Button1Click();

    EXPECT_EQ(SellState(a.Id), 90);
    EXPECT_EQ(SellState(c.Id), 90);
    EXPECT_DOUBLE_EQ(StockHere(), 2) << "a's goods left once; c's now";
    EXPECT_EQ(frm.FailedOrders.size(), 1);
    EXPECT_TRUE(frm.FailedOrders.first().contains(QString::number(b.Id)));
    EXPECT_TRUE(msgs.Last().contains(QStringLiteral("订单已不存在"))) << msgs.Last().toStdString();
    EXPECT_FALSE(msgs.Last().startsWith(kShortText));

    // Again to 90 over the same stale list: nothing moves twice.
    frm.PrepareOrderBatch(listed, 1);
    ASSERT_TRUE(SelectComboId(frm.ComboBox1, 90));
    frm.Button1Click();
    EXPECT_DOUBLE_EQ(StockHere(), 2);
    // And to 92: both come back once.
    frm.PrepareOrderBatch(listed, 1);
    ASSERT_TRUE(SelectComboId(frm.ComboBox1, 92));
    frm.Button1Click();
    EXPECT_DOUBLE_EQ(StockHere(), 5);
    EXPECT_EQ(SellState(a.Id), 92);
    EXPECT_DOUBLE_EQ(OrderDao().GetSellOrder(a.Id)->ActuallyIncome, 0);
    EXPECT_DOUBLE_EQ(OrderDao().GetSellOrder(a.Id)->OrderCost, 0);
}

TEST_F(OrderBatTest, PurchaseBatchPutsGoodsInAndOffersPurchaseStatesOnly)
{
    const BuyOrderInfo a = MakeBuyOrder(QStringLiteral("CG1"), wh, 93, {{QStringLiteral("A1"), 3, 4}});
    const BuyOrderInfo b = MakeBuyOrder(QStringLiteral("CG2"), wh, 93, {{QStringLiteral("A1"), 2, 4}});
    frm.PrepareOrderBatch({a.Id, b.Id}, 0);
    QList<int> offered;
    for (int i = 0; i < frm.ComboBox1->count(); ++i) {
        EXPECT_NE(frm.ComboBox1->itemText(i), QStringLiteral("不限"));
        offered << frm.ComboBox1->itemData(i).toInt();
    }
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ(offered, (QList<int>{93, 94, 95, 96, 97, 100}));
    EXPECT_EQ(frm.ComboBox1->currentIndex(), 0);

    ASSERT_TRUE(SelectComboId(frm.ComboBox1, 96));
    frm.Button1Click();
    EXPECT_EQ(BuyState(a.Id), 96);
    EXPECT_EQ(BuyState(b.Id), 96);
    EXPECT_DOUBLE_EQ(StockHere(), 10);
    EXPECT_EQ(msgs.Last(), QStringLiteral("批量处理完成!"));
    EXPECT_TRUE(frm.FailedOrders.isEmpty());
}

TEST_F(OrderBatTest, StateRightsAreCheckedPerKindAndRemarksNeedNone)
{
    struct Case {
        int kind;
        QList<int> missing;
        bool allowed;
    };
    const Case cases[] = {
        {1, {35}, true},       // right 34 moves sales orders ...
        {0, {35}, false},      // ... but not purchase orders
        {0, {34}, true},       // right 35 moves purchase orders ...
        {1, {34}, false},      // ... but not sales orders
        {1, {34, 35}, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        Login(c.missing);
        const QString number = QStringLiteral("N%1").arg(++n);
        const int id = c.kind == 1 ? MakeSellOrder(number, wh, 88, {}).Id : MakeBuyOrder(number, wh, 93, {}).Id;
        const int target = c.kind == 1 ? 89 : 94;
        msgs.Clear();
        frm.PrepareOrderBatch({id}, c.kind);
        ASSERT_TRUE(SelectComboId(frm.ComboBox1, target));
        frm.Button1Click();
        const int state = c.kind == 1 ? SellState(id) : BuyState(id);
        EXPECT_EQ(frm.Done, c.allowed);
        if (c.allowed) {
            EXPECT_EQ(state, target);
        } else {
            EXPECT_EQ(state, c.kind == 1 ? 88 : 93);
            EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("您没有权限进行批量订单状态设置!")});
        }
        // The remark needs no right.
        frm.PrepareOrderBatch({id}, c.kind);
        frm.RadioButton2->setChecked(true);
        frm.Memo1->setPlainText(QStringLiteral("新备注"));
        frm.Button1Click();
        EXPECT_TRUE(frm.Done);
        EXPECT_EQ(Rem(c.kind == 1, id), QStringLiteral("新备注"));
    }
}

TEST_F(OrderBatTest, NoToTheQuestionChangesNothingAndKeepsTheWindowOpen)
{
    const SellOrderInfo a = MakeSellOrder(QStringLiteral("XS1"), wh, 88, {{QStringLiteral("A1"), 1, 10}});
    BaseDao().ExecSql(QStringLiteral("UPDATE SellOrders SET Rem='x' WHERE Id=?"), {a.Id});
    ModalScript dialogs;
    dialogs.Then([this](QDialog* d) {
        auto* f = static_cast<TOrderBatFrm*>(d);
        msgs.Script({MessageService::No, MessageService::No});
        EXPECT_TRUE(SelectComboId(f->ComboBox1, 91));
        f->Button1->click(); // No
        f->RadioButton3->setChecked(true);
        EXPECT_EQ(f->Operation, 2);
        EXPECT_FALSE(f->RadioButton1->isChecked());
        f->Memo2->setPlainText(QStringLiteral("A-"));
        f->Button1->click(); // No
        f->Button2->click(); // 取消
        return f->result();
    });
    EXPECT_FALSE(frm.ShowOrderBatch({a.Id}, 1));
    EXPECT_EQ(SellState(a.Id), 88);
    EXPECT_EQ(Rem(true, a.Id), QStringLiteral("x"));
    EXPECT_EQ(msgs.Texts(), (QStringList{QStringLiteral("您确认要为这批订单批量设置订单状态为'交易成功'吗？"),
                                         QStringLiteral("您确认要在这批订单备注前添加字符串吗？")}));

    // The next showing starts afresh.
    frm.PrepareOrderBatch({a.Id}, 1);
    EXPECT_TRUE(frm.RadioButton1->isChecked());
    EXPECT_EQ(frm.Operation, 0);
    EXPECT_TRUE(frm.Memo2->toPlainText().isEmpty());
    EXPECT_TRUE(frm.Panel3->text().isEmpty());
    EXPECT_EQ(frm.ComboBox1->currentIndex(), 0);
}

TEST_F(OrderBatTest, RemarksAreReplacedOrExtendedFromTheStoredRemark)
{
    const QString quoted = QStringLiteral("含'单引号'和\"双引号\"\n第二行 ");
    struct Case {
        int operation;
        QString memo;
        QStringList expected; // for the remarks "x", "" and NULL
        QString question;
    };
    const Case cases[] = {
        {2, QStringLiteral("A-"), {QStringLiteral("A-x"), QStringLiteral("A-"), QStringLiteral("A-")},
         QStringLiteral("您确认要在这批订单备注前添加字符串吗？")},
        {3, QStringLiteral("-B"), {QStringLiteral("x-B"), QStringLiteral("-B"), QStringLiteral("-B")},
         QStringLiteral("您确认要在这批订单备注后添加字符串吗？")},
        {1, quoted, {quoted, quoted, quoted}, QStringLiteral("您确认要在这批订单批量修改订单备注吗？")},
        {3, quoted, {QStringLiteral("x") + quoted, quoted, quoted}, QString()},
        {1, QString(), {QString(), QString(), QString()}, QString()},
        {2, QString(), {QStringLiteral("x"), QString(), QString()}, QString()},
        {3, QString(), {QStringLiteral("x"), QString(), QString()}, QString()},
    };
    int n = 0;
    for (bool sales : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(sales).arg(c.operation).arg(c.memo).toStdString());
            QVector<qint64> ids;
            const QVariant stored[] = {QStringLiteral("x"), QStringLiteral(""), QVariant()};
            for (const QVariant& rem : stored) {
                const QString number = QStringLiteral("R%1").arg(++n);
                const int id = sales ? MakeSellOrder(number, wh, 88, {}).Id : MakeBuyOrder(number, wh, 93, {}).Id;
                BaseDao().ExecSql(sales ? QStringLiteral("UPDATE SellOrders SET Rem=? WHERE Id=?")
                                        : QStringLiteral("UPDATE BuyOrders SET Rem=? WHERE Id=?"),
                                  {rem, id});
                ids << id;
            }
            msgs.Clear();
            ModalScript dialogs;
            dialogs.Then([&c](QDialog* d) {
                auto* f = static_cast<TOrderBatFrm*>(d);
                QRadioButton* radio[] = {nullptr, f->RadioButton2, f->RadioButton3, f->RadioButton4};
                QPlainTextEdit* memo[] = {nullptr, f->Memo1, f->Memo2, f->Memo3};
                radio[c.operation]->setChecked(true);
                memo[c.operation]->setPlainText(c.memo);
                f->Button1->click();
                return f->result();
            });
            EXPECT_TRUE(frm.ShowOrderBatch(ids, sales ? 1 : 0));
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(Rem(sales, int(ids[i])), c.expected[i]) << i;
            if (!c.question.isEmpty())
                EXPECT_EQ(msgs.Texts().value(0), c.question);
            EXPECT_EQ(msgs.Last(), QStringLiteral("批量处理完成!"));
        }
    }
}

TEST_F(OrderBatTest, AnEmptyListEndsAtOnceAndTheWindowIsRegistered)
{
    frm.PrepareOrderBatch({}, 1);
    frm.Button1Click();
    EXPECT_TRUE(frm.Done);
    EXPECT_EQ(msgs.Last(), QStringLiteral("批量处理完成!"));

    // The list windows reach it by class name and call it by its method name.
    RegisterOrderForms();
    FormRegistry::CreateAllForms();
    QWidget* w = FormRegistry::Find(QStringLiteral("TOrderBatFrm"));
    ASSERT_NE(w, nullptr);
    ModalScript dialogs;
    dialogs.Then(ChooseState(89));
    const SellOrderInfo a = MakeSellOrder(QStringLiteral("XS1"), wh, 88, {});
    bool done = false;
    ASSERT_TRUE(QMetaObject::invokeMethod(w, "ShowOrderBatch", Q_RETURN_ARG(bool, done),
                                          Q_ARG(QVector<qint64>, QVector<qint64>{a.Id}), Q_ARG(int, 1)));
    EXPECT_TRUE(done);
    EXPECT_EQ(SellState(a.Id), 89);
}

// The window is made once and opened for one list after another: each opening shows the
// states of its own kind of order and no choice or text of the opening before, as a window
// made afresh does, and runs only what was chosen in it.
TEST_F(OrderBatTest, EachOpeningStartsFromItsOwnListWithNothingOfTheOneBefore)
{
    const SellOrderInfo sale = MakeSellOrder(QStringLiteral("XS1"), wh, 88, {{QStringLiteral("A1"), 1, 10}});
    const BuyOrderInfo buy = MakeBuyOrder(QStringLiteral("CG1"), wh, 93, {{QStringLiteral("A1"), 1, 10}});
    struct Case {
        const char* name;
        bool firstSales;
        std::function<void(TOrderBatFrm&)> firstUse;
        bool secondSales;
        int state; // chosen in the second opening
    };
    const Case cases[] = {
        {"purchases after a text put before sales remarks and refused",
         true,
         [](TOrderBatFrm& f) {
             f.RadioButton3->setChecked(true);
             f.Memo2->setPlainText(QStringLiteral("前缀"));
             f.Button1Click(); // answered No
             f.Button2->click();
         },
         false, 94},
        {"sales after purchases moved to another state",
         false,
         [](TOrderBatFrm& f) {
             SelectComboId(f.ComboBox1, 94);
             f.Memo1->setPlainText(QStringLiteral("换掉"));
             f.Button1Click(); // answered Yes
         },
         true, 89},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto ids = [&](bool sales) { return QVector<qint64>{sales ? qint64(sale.Id) : qint64(buy.Id)}; };
        msgs.Script({c.firstSales ? MessageService::No : MessageService::Yes});
        frm.PrepareOrderBatch(ids(c.firstSales), c.firstSales ? 1 : 0);
        frm.show();
        c.firstUse(frm);
        frm.hide();

        frm.PrepareOrderBatch(ids(c.secondSales), c.secondSales ? 1 : 0);
        frm.show();
        TOrderBatFrm fresh;
        fresh.PrepareOrderBatch(ids(c.secondSales), c.secondSales ? 1 : 0);
        fresh.show();
        EXPECT_TRUE(ShowSameFields(&frm, &fresh));
        EXPECT_EQ(frm.Operation, 0);
        fresh.hide();

        msgs.Script({MessageService::Yes});
        ASSERT_TRUE(SelectComboId(frm.ComboBox1, c.state));
        frm.Button1Click();
        EXPECT_EQ(c.secondSales ? SellState(sale.Id) : BuyState(buy.Id), c.state);
        EXPECT_EQ(Rem(true, sale.Id), QString()) << "no remark of the opening before";
        EXPECT_EQ(Rem(false, buy.Id), QString());
        frm.hide();
    }
}
