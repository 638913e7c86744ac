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
#include "core/DBMgr.h"
#include "core/DbError.h"
#include "core/ui/kit/ProgressDlg.h"
#include "support/CommitCounter.h"
#include "support/LockHolder.h"
#include "support/SeenInput.h"
#include "support/ShownFields.h"
#include "support/WhileProgress.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSqlQuery>

#include <functional>
#include <optional>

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
    EXPECT_EQ(question, QStringLiteral("您确认要为这批订单批量设置订单状态为'卖家已发货'吗？\n(共3个订单)"));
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
    EXPECT_EQ(msgs.Texts(), (QStringList{QStringLiteral("您确认要为这批订单批量设置订单状态为'交易成功'吗？\n(共1个订单)"),
                                         QStringLiteral("您确认要在这批订单备注前添加字符串吗？\n(共1个订单)")}));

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
        QString refusal = QString(); // told instead of the question; the window stays open
    };
    const Case cases[] = {
        {2, QStringLiteral("A-"), {QStringLiteral("A-x"), QStringLiteral("A-"), QStringLiteral("A-")},
         QStringLiteral("您确认要在这批订单备注前添加字符串吗？")},
        {3, QStringLiteral("-B"), {QStringLiteral("x-B"), QStringLiteral("-B"), QStringLiteral("-B")},
         QStringLiteral("您确认要在这批订单备注后添加字符串吗？")},
        {1, quoted, {quoted, quoted, quoted}, QStringLiteral("您确认要在这批订单批量修改订单备注吗？")},
        {3, quoted, {QStringLiteral("x") + quoted, quoted, quoted}, QString()},
        {1, QString(), {QString(), QString(), QString()}, QString()},
        // Nothing to put before or after the remarks: refused before the question.
        {2, QString(), {QStringLiteral("x"), QString(), QString()}, QString(),
         QStringLiteral("请输入要添加到备注前的字符串!")},
        {3, QString(), {QStringLiteral("x"), QString(), QString()}, QString(),
         QStringLiteral("请输入要添加到备注后的字符串!")},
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
            const auto versions = [&] {
                return BaseDao()
                    .Scalar(QStringLiteral("SELECT SUM(RowVersion) FROM %1 WHERE Id IN (?, ?, ?)")
                                .arg(sales ? QStringLiteral("SellOrders") : QStringLiteral("BuyOrders")),
                            {ids[0], ids[1], ids[2]})
                    .toLongLong();
            };
            const qint64 versionsBefore = versions();
            msgs.Clear();
            ModalScript dialogs;
            dialogs.Then([&c](QDialog* d) {
                auto* f = static_cast<TOrderBatFrm*>(d);
                QRadioButton* radio[] = {nullptr, f->RadioButton2, f->RadioButton3, f->RadioButton4};
                QPlainTextEdit* memo[] = {nullptr, f->Memo1, f->Memo2, f->Memo3};
                radio[c.operation]->setChecked(true);
                memo[c.operation]->setPlainText(c.memo);
                f->Button1->click();
                if (!c.refusal.isEmpty()) {
                    EXPECT_FALSE(f->Done) << "the window waits for the text";
                    f->Button2->click();
                }
                return f->result();
            });
            EXPECT_EQ(frm.ShowOrderBatch(ids, sales ? 1 : 0), c.refusal.isEmpty());
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(Rem(sales, int(ids[i])), c.expected[i]) << i;
            if (!c.question.isEmpty())
                EXPECT_EQ(msgs.Texts().value(0), c.question + QStringLiteral("\n(共3个订单)"));
            if (!c.refusal.isEmpty()) {
                EXPECT_EQ(msgs.Texts(), QStringList{c.refusal}) << "no question, no word of a batch done";
                EXPECT_EQ(versions(), versionsBefore) << "nothing written";
                continue;
            }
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

// ---- Batches over thousands of orders ----------------------------------------------------

namespace {

// More orders than two parts of a batch hold, each with one line of one A1 in the
// warehouse, remark "x", in 88 (sales) or 93 (purchases), and stock enough for all.
class OrderBatLongTest : public OrderBatTest {
protected:
    static constexpr int kOrders = 2 * OrderDao::kBatchOrders + 37;
    void SetUp() override
    {
        OrderBatTest::SetUp();
        ProgressDlg::SetShowAfterMs(0); // the progress window at once, however quick the work
    }
    void TearDown() override
    {
        ProgressDlg::SetShowAfterMs(-1);
        OrderBatTest::TearDown();
    }
    // The orders of the kind, the ones before gone; their ids in the list's order.
    QVector<qint64> MakeOrders(bool sales)
    {
        BaseDao dao;
        for (const char* table : {"SellOrders", "SellOrderItem", "BuyOrders", "BuyOrderItem"})
            dao.ExecSql(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        SetStock(QStringLiteral("A1"), QString(), wh, 100000, 4);
        SyncMonthCost();
        const QString orders = sales ? QStringLiteral("SellOrders (OrderId, OrderDate, WarehouseId, State, SellState, Rem, "
                                                      "OrderPrice, AllIncome)")
                                     : QStringLiteral("BuyOrders (OrderId, OrderDate, WarehouseId, State, BuyState, Rem, "
                                                      "OrderPrice, AllPay)");
        dao.ExecSql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                   "INSERT INTO %1 SELECT printf('%2%05d', i), printf('2026-03-01 %02d:%02d:00', i / 60 % 24, i % 60), "
                                   "?, 98, ?, 'x', 10, 10 FROM n")
                        .arg(orders, sales ? QStringLiteral("XS") : QStringLiteral("CG")),
                    {kOrders, wh, sales ? 88 : 93});
        dao.ExecSql(QStringLiteral("INSERT INTO %1 (Idd, OrderId, PdtCode, PdtStyleString, ItemPrice, ItemCount) "
                                   "SELECT 1, OrderId, 'A1', '', 10, 1 FROM %2")
                        .arg(sales ? QStringLiteral("SellOrderItem") : QStringLiteral("BuyOrderItem"),
                             sales ? QStringLiteral("SellOrders") : QStringLiteral("BuyOrders")));
        QVector<qint64> ids;
        QSqlQuery q = dao.SelectNew(sales ? QStringLiteral("SELECT Id FROM SellOrders ORDER BY Id DESC")
                                          : QStringLiteral("SELECT Id FROM BuyOrders ORDER BY Id DESC"));
        while (q.next())
            ids << q.value(0).toLongLong();
        return ids;
    }
    static int Count(const QString& sql, const QVariantList& params = {})
    {
        return BaseDao().Scalar(sql, params).toInt();
    }
    // The closing message of a cancelled batch, an information: how many orders it says
    // were done and left (some of each, all of the batch); {-1, -1} when it is another.
    std::pair<int, int> CancelCounts() const
    {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^批量处理已取消：已处理(\\d+)个订单，其余(\\d+)个订单没有处理，保持原样。$"))
                .match(msgs.Last());
        if (!m.hasMatch()) {
            ADD_FAILURE() << msgs.Last().toStdString();
            return {-1, -1};
        }
        EXPECT_EQ(msgs.Entries().last().kind, QStringLiteral("info"));
        const int done = m.captured(1).toInt(), left = m.captured(2).toInt();
        EXPECT_GT(done, 0);
        EXPECT_GT(left, 0);
        EXPECT_EQ(done + left, kOrders);
        return {done, left};
    }
};

// One kind of batch: what is chosen in the window and what an order it changed is like.
struct BatchKind {
    const char* name;
    bool sales;
    int operation; // 0 state, 1 replace the remark, 2 text before it, 3 text after it
    int state;     // operation 0
    QString memo;  // operations 1 to 3
    QString question;
    QString changed;      // the condition of a changed order
    double stockPerOrder; // A1 moved in the warehouse per changed order
};

const QString kSellStateQuestion = QStringLiteral("您确认要为这批订单批量设置订单状态为'卖家已发货'吗？");
const QString kBuyStateQuestion = QStringLiteral("您确认要为这批订单批量设置订单状态为'交易成功'吗？");
const QString kReplaceQuestion = QStringLiteral("您确认要在这批订单批量修改订单备注吗？");
const QString kBeforeQuestion = QStringLiteral("您确认要在这批订单备注前添加字符串吗？");
const QString kAfterQuestion = QStringLiteral("您确认要在这批订单备注后添加字符串吗？");

const BatchKind kKinds[] = {
    {"sales to 90, goods out", true, 0, 90, QString(), kSellStateQuestion, QStringLiteral("SellState = 90"), -1},
    {"purchases to 96, goods in", false, 0, 96, QString(), kBuyStateQuestion, QStringLiteral("BuyState = 96"), 1},
    {"sales remark replaced", true, 1, 0, QStringLiteral("新备注"), kReplaceQuestion, QStringLiteral("Rem = '新备注'"), 0},
    {"sales text before", true, 2, 0, QStringLiteral("A-"), kBeforeQuestion, QStringLiteral("Rem = 'A-x'"), 0},
    {"sales text after", true, 3, 0, QStringLiteral("-B"), kAfterQuestion, QStringLiteral("Rem = 'x-B'"), 0},
    {"purchase remark replaced", false, 1, 0, QStringLiteral("新备注"), kReplaceQuestion, QStringLiteral("Rem = '新备注'"), 0},
    {"purchase text before", false, 2, 0, QStringLiteral("A-"), kBeforeQuestion, QStringLiteral("Rem = 'A-x'"), 0},
    {"purchase text after", false, 3, 0, QStringLiteral("-B"), kAfterQuestion, QStringLiteral("Rem = 'x-B'"), 0},
};

// The window prepared for `ids` and set to the kind.
void Choose(TOrderBatFrm& f, const QVector<qint64>& ids, const BatchKind& k)
{
    f.PrepareOrderBatch(ids, k.sales ? 1 : 0);
    if (k.operation == 0) {
        EXPECT_TRUE(SelectComboId(f.ComboBox1, k.state));
        return;
    }
    QRadioButton* radio[] = {nullptr, f.RadioButton2, f.RadioButton3, f.RadioButton4};
    QPlainTextEdit* memo[] = {nullptr, f.Memo1, f.Memo2, f.Memo3};
    radio[k.operation]->setChecked(true);
    memo[k.operation]->setPlainText(k.memo);
}

QString Table(const BatchKind& k) { return k.sales ? QStringLiteral("SellOrders") : QStringLiteral("BuyOrders"); }

} // namespace

// Every kind of batch over thousands of orders: the question says how many, the work shows
// how far it is, and "取消" stops it between two parts: the orders done are done whole
// (their goods moved), the others are as they were, and the message says how many of each.
TEST_F(OrderBatLongTest, EveryKindShowsItsCountAndACancelKeepsTheOrdersDoneAndSaysHowMany)
{
    for (const BatchKind& k : kKinds) {
        SCOPED_TRACE(k.name);
        const QVector<qint64> ids = MakeOrders(k.sales);
        const double stockBefore = StockHere();
        QString counted;
        msgs.Clear();
        {
            WhileProgress cancel([&](ProgressDlg* p) {
                if (!counted.isEmpty() || p->ProgressBar1->value() <= 0)
                    return;
                counted = p->Label2->text();
                ClickSeen(p->Button1);
            });
            Choose(frm, ids, k);
            frm.Button1Click();
        }
        EXPECT_EQ(ProgressDlg::Current(), nullptr);
        ASSERT_FALSE(counted.isEmpty()) << "the progress was shown with its count";
        ASSERT_EQ(msgs.Texts().size(), 2) << msgs.Texts().join(u'|').toStdString();
        EXPECT_EQ(msgs.Texts().first(), k.question + QStringLiteral("\n(共%1个订单)").arg(kOrders));
        const auto [done, left] = CancelCounts();
        ASSERT_GE(done, 0);
        EXPECT_EQ(counted, QStringLiteral("已完成 %1 / %2 个订单").arg(done).arg(kOrders));
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(Table(k), k.changed)), done);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Rem = 'x' AND %2 IN (88, 93)")
                            .arg(Table(k), k.sales ? QStringLiteral("SellState") : QStringLiteral("BuyState"))),
                  left);
        EXPECT_DOUBLE_EQ(StockHere(), stockBefore + k.stockPerOrder * done);
        EXPECT_TRUE(frm.Done) << "the list reads its orders again";
        EXPECT_TRUE(frm.FailedOrders.isEmpty());
    }
}

// Every kind of batch goes to its end past an order whose write fails in the middle of a
// part: that order stays as it was (its goods too) and is named, every other order is
// done. The orders are written many to a transaction, and between two transactions
// another workstation can write.
TEST_F(OrderBatLongTest, EveryKindGoesPastAFailingOrderWithManyOrdersToATransaction)
{
    for (const BatchKind& k : kKinds) {
        SCOPED_TRACE(k.name);
        const QVector<qint64> ids = MakeOrders(k.sales);
        const double stockBefore = StockHere();
        const qint64 failing = ids[OrderDao::kBatchOrders + OrderDao::kBatchOrders / 2];
        const QString number =
            BaseDao().Scalar(QStringLiteral("SELECT OrderId FROM %1 WHERE Id = ?").arg(Table(k)), {failing}).toString();
        BaseDao().ExecSql(QStringLiteral("CREATE TRIGGER fail_one BEFORE UPDATE ON %1 WHEN OLD.Id = %2 "
                                         "BEGIN SELECT RAISE(ABORT, '写入失败'); END")
                              .arg(Table(k))
                              .arg(failing));
        int lockTried = 0, lockTaken = 0;
        msgs.Clear();
        std::optional<CommitCounter> commits;
        {
            WhileProgress watch([&](ProgressDlg* p) {
                if (p->ProgressBar1->value() > 0 && lockTried < 3) {
                    ++lockTried;
                    LockHolder other(DataFile());
                    lockTaken += other.Held() ? 1 : 0;
                }
            });
            Choose(frm, ids, k);
            commits.emplace();
            frm.Button1Click();
        }
        const int transactions = commits->Count();
        commits.reset();
        BaseDao().ExecSql(QStringLiteral("DROP TRIGGER fail_one"));

        EXPECT_GT(lockTried, 0) << "the progress was shown";
        EXPECT_EQ(lockTaken, lockTried) << "another workstation writes between two parts";
        EXPECT_LT(transactions, kOrders / 10) << "many orders to a transaction";
        EXPECT_EQ(frm.FailedOrders, QStringList{number});
        EXPECT_TRUE(msgs.Last().startsWith(QStringLiteral("批量处理完成,但有订单未能处理成功,请检查!\n处理失败的订单: %1(")
                                               .arg(number)))
            << msgs.Last().toStdString();
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(Table(k), k.changed)), kOrders - 1);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Id = ? AND Rem = 'x' AND %2 IN (88, 93)")
                            .arg(Table(k), k.sales ? QStringLiteral("SellState") : QStringLiteral("BuyState")),
                        {failing}),
                  1);
        EXPECT_DOUBLE_EQ(StockHere(), stockBefore + k.stockPerOrder * (kOrders - 1));
    }
}

// What ends the writing of every order in the middle of a batch ends the batch there:
// another workstation holding the file past the lock wait, a full disk. The parts written
// before stay, the message says why and how many orders were done and left.
TEST_F(OrderBatLongTest, ALockHeldPastTheWaitOrAFullDiskEndsTheBatchKeepingThePartsWritten)
{
    const ScopedLockWaitMs shortWait(200);
    struct Case {
        const char* name;
        QString reason;
        bool lock; // else the file may not grow (a full disk)
    };
    const Case cases[] = {
        {"another workstation holds the file", DbBusyText(), true},
        {"the disk is full", DbFullText(), false},
    };
    // A long text after each remark: every part makes the file grow.
    const QString text = QString(600, QLatin1Char('-'));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QVector<qint64> ids = MakeOrders(true);
        std::optional<LockHolder> other;
        bool struck = false;
        msgs.Clear();
        {
            WhileProgress strike([&](ProgressDlg* p) {
                if (struck || p->ProgressBar1->value() <= 0)
                    return;
                struck = true;
                if (c.lock)
                    other.emplace(DataFile());
                else
                    BaseDao().Scalar(QStringLiteral("PRAGMA max_page_count = 1")); // as it is now
            });
            frm.PrepareOrderBatch(ids, 1);
            frm.RadioButton4->setChecked(true);
            frm.Memo3->setPlainText(text);
            frm.Button1Click();
        }
        ASSERT_TRUE(struck);
        if (c.lock)
            ASSERT_TRUE(other && other->Held());
        other.reset();
        BaseDao().Scalar(QStringLiteral("PRAGMA max_page_count = 1073741823"));

        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^批量处理未能完成: %1\n已处理(\\d+)个订单，其余(\\d+)个订单没有处理，保持原样。$")
                                   .arg(QRegularExpression::escape(c.reason)))
                .match(msgs.Last());
        ASSERT_TRUE(m.hasMatch()) << msgs.Last().toStdString();
        EXPECT_EQ(msgs.Entries().last().kind, QStringLiteral("warning"));
        const int done = m.captured(1).toInt(), left = m.captured(2).toInt();
        EXPECT_GT(done, 0);
        EXPECT_GT(left, 0);
        EXPECT_EQ(done + left, kOrders);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrders WHERE Rem = ?"), {QStringLiteral("x") + text}),
                  done);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrders WHERE Rem = 'x'")), left);
        EXPECT_TRUE(frm.FailedOrders.isEmpty()) << "no order is blamed for it";
        EXPECT_TRUE(frm.Done);
        EXPECT_EQ(BaseDao().Scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }
}

// Another workstation's lock met in the middle of a batch: a long read still open when a
// part commits, a write under way when a part begins. While the part waits the window
// stays live (its events are handled, its count is painted and says why it stands still),
// and "取消" answers at once with the cancel message: the part that waited is not written
// and not counted, the parts before it stay.
TEST_F(OrderBatLongTest, ACancelWhileAPartWaitsForAnotherWorkstationsLockAnswersAtOnce)
{
    const ScopedLockWaitMs lockWait(15000); // as shipped: far longer than the answer may take
    const BatchKind& k = kKinds[0]; // sales to 90: each order written takes its goods out
    for (const OtherWorkstationLock& c : kOtherWorkstationLocks) {
        SCOPED_TRACE(c.name);
        const QVector<qint64> ids = MakeOrders(k.sales);
        const double stockBefore = StockHere();
        std::optional<LockHolder> other;
        int ticksInWait = 0;
        QString shownInWait;
        QElapsedTimer clock;
        qint64 clickedAt = -1;
        QRect cancelBefore, cancelInWait; // where 取消 is, in the window, before and in the wait
        msgs.Clear();
        {
            WhileProgress user([&](ProgressDlg* p) {
                if (cancelBefore.isNull() && p->isVisible())
                    cancelBefore = p->Button1->geometry();
                if (!other) {
                    if (p->ProgressBar1->value() > 0) // a part is committed: the other one starts
                        other.emplace(DataFile(), c.kind);
                    return;
                }
                if (!DBMgr::InLockWait() || clickedAt >= 0)
                    return;
                if (++ticksInWait < 3)
                    return; // it goes on being live for a while
                shownInWait = p->Label2->text();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                cancelInWait = p->Button1->geometry();
                clickedAt = clock.elapsed();
                ClickSeen(p->Button1);
            });
            Choose(frm, ids, k);
            clock.start();
            frm.Button1Click();
        }
        const qint64 answeredMs = clock.elapsed() - clickedAt;
        ASSERT_TRUE(other && other->Held());
        other.reset();
        ASSERT_GE(clickedAt, 0) << "the window took the click while the part waited";
        EXPECT_LT(answeredMs, 3000) << "answered at once, not after the lock wait";
        EXPECT_EQ(ProgressDlg::Current(), nullptr);

        ASSERT_EQ(msgs.Texts().size(), 2) << msgs.Texts().join(u'|').toStdString();
        const auto [done, left] = CancelCounts();
        ASSERT_GE(done, 0);
        EXPECT_EQ(shownInWait, QStringLiteral("已完成 %1 / %2 个订单\n数据库正被其他用户使用，正在等待…").arg(done).arg(kOrders));
        EXPECT_FALSE(cancelBefore.isNull()) << "the progress window was shown before the wait";
        EXPECT_EQ(cancelInWait, cancelBefore) << "取消 stays where it was when the note comes";
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrders WHERE %1").arg(k.changed)), done)
            << "the part that waited is not written";
        EXPECT_DOUBLE_EQ(StockHere(), stockBefore + k.stockPerOrder * done);
        EXPECT_EQ(frm.Panel3->text(), QStringLiteral("批量处理已取消!"));
        EXPECT_TRUE(frm.Done);
        EXPECT_EQ(BaseDao().Scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }
}

// An order another workstation deletes while the batch runs is named in the closing
// message by the number the list showed, never by an Id the user never saw.
TEST_F(OrderBatLongTest, AnOrderDeletedWhileTheBatchRunsIsNamedByItsNumber)
{
    for (const BatchKind& k : {kKinds[0], kKinds[5]}) {
        SCOPED_TRACE(k.name);
        const QVector<qint64> ids = MakeOrders(k.sales);
        const qint64 gone = ids[kOrders - 1];
        const QString number =
            BaseDao().Scalar(QStringLiteral("SELECT OrderId FROM %1 WHERE Id = ?").arg(Table(k)), {gone}).toString();
        bool deleted = false;
        msgs.Clear();
        {
            WhileProgress elsewhere([&](ProgressDlg* p) {
                if (deleted || p->ProgressBar1->value() <= 0)
                    return;
                deleted = true;
                if (k.sales)
                    OrderDao().DeleteSellOrder(int(gone), number);
                else
                    OrderDao().DeleteBuyOrder(int(gone), number);
            });
            Choose(frm, ids, k);
            frm.Button1Click();
        }
        ASSERT_TRUE(deleted);
        EXPECT_EQ(frm.FailedOrders, QStringList{number});
        EXPECT_TRUE(msgs.Last().endsWith(QStringLiteral("\n处理失败的订单: %1(订单已不存在)").arg(number)))
            << msgs.Last().toStdString();
        EXPECT_FALSE(msgs.Last().contains(QStringLiteral("Id ")));
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(Table(k), k.changed)), kOrders - 1);
    }
}
