// The order and finance windows as a user sees them in the states the window checks of
// LayoutTest do not reach: the order editors in each mode, the sales editor with its VIP
// list open, the line editor adding and changing a line, and the period windows at a first
// and a second opening and in each statistics mode. Same shop, same check.
#include "core/ui/kit/FormRegistry.h"
#include "finance/ui/DealShouldAmountFrm.h"
#include "finance/ui/FinanceHistoryFrm.h"
#include "finance/ui/PeriodStatementFrm.h"
#include "core/ui/kit/QryFrm.h"
#include "sales/OrderDao.h"
#include "sales/ui/BuyOrderDetailFrm.h"
#include "sales/ui/OrderBatFrm.h"
#include "sales/ui/OrderItemFrm.h"
#include "sales/ui/OrderLinesModel.h"
#include "sales/ui/OrderListFrm.h"
#include "sales/ui/PosSaleModifyFrm.h"
#include "sales/ui/SellOrderSaveOptionFrm.h"
#include "sales/ui/SellOrderDetailFrm.h"
#include "support/LayoutCheck.h"
#include "support/ProgramTest.h"

#include "core/DBMgr.h"

#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

class OrderFinanceLayoutTest : public StartedProgramTest {
protected:
    void SetUp() override
    {
        StartedProgramTest::SetUp();
        FillLayoutWeek();
        ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin")));
    }

    template <class T> T* Window(const char* name)
    {
        auto* w = FormRegistry::Get<T>(QString::fromLatin1(name));
        EXPECT_TRUE(w) << name;
        return w;
    }

    // Shows the window (already prepared) and returns its problems, named by `state`.
    static QString Problems(QWidget* w, const QString& state, const std::function<void()>& afterShow = {})
    {
        w->show();
        w->activateWindow();
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        if (afterShow) {
            afterShow();
            for (int i = 0; i < 3; ++i)
                QApplication::processEvents();
        }
        const QStringList problems = LayoutProblems(w);
        SaveShot(w, w->objectName() + QLatin1Char('-') + state);
        w->hide();
        QApplication::processEvents();
        if (problems.isEmpty())
            return {};
        return QStringLiteral("%1 %2x%3:\n  %4\n")
            .arg(state)
            .arg(w->width())
            .arg(w->height())
            .arg(problems.join(QStringLiteral("\n  ")));
    }

    // An order list shown on today's orders, its cursor on the first order.
    template <class T> T* ListOnFirstOrder(const char* name)
    {
        T* list = Window<T>(name);
        if (!list)
            return nullptr;
        list->show();
        QApplication::processEvents();
        list->SetCurrentRow(0);
        return list;
    }
};

TEST_F(OrderFinanceLayoutTest, SalesEditorInEachModeAndWithItsVipList)
{
    auto* list = ListOnFirstOrder<TSellOrdersFrm>("TSellOrdersFrm");
    auto* editor = Window<TSellOrderDetailFrm>("TSellOrderDetailFrm");
    ASSERT_TRUE(list && editor);
    ASSERT_GT(list->Model()->rowCount(), 1) << "today's orders";
    QString report;
    for (int mode = 0; mode <= 5; ++mode) {
        editor->PrepareOrder(mode, mode == 0 ? nullptr : list->DBGrid1);
        report += Problems(editor, QStringLiteral("mode %1").arg(mode));
    }
    editor->PrepareOrder(0);
    report += Problems(editor, QStringLiteral("VIP list shown"), [editor] { editor->Button8Click(); });
    list->hide();
    EXPECT_TRUE(report.isEmpty()) << report.toStdString();
}

TEST_F(OrderFinanceLayoutTest, PurchaseEditorInEachMode)
{
    auto* list = ListOnFirstOrder<TBuyOrdersFrm>("TBuyOrdersFrm");
    auto* editor = Window<TBuyOrderDetailFrm>("TBuyOrderDetailFrm");
    ASSERT_TRUE(list && editor);
    if (list->Model()->rowCount() < 2) {
        // No purchase today: any week's order will do.
        list->DateTimePicker1->setDate(QDate::currentDate().addDays(-6));
        list->QueryOrders(false);
    }
    ASSERT_GT(list->Model()->rowCount(), 1);
    QString report;
    for (int mode : {0, 1, 2, 3, 6}) {
        editor->PrepareOrder(mode, mode == 0 ? nullptr : list->DBGrid1);
        report += Problems(editor, QStringLiteral("mode %1").arg(mode));
    }
    list->hide();
    EXPECT_TRUE(report.isEmpty()) << report.toStdString();
}

TEST_F(OrderFinanceLayoutTest, LineEditorAddingAndChangingALine)
{
    auto* editor = Window<TOrderItemFrm>("TOrderItemFrm");
    ASSERT_TRUE(editor);
    std::optional<SellOrderInfo> order;
    for (int id = 1; id < 50 && (!order || order->Items.isEmpty()); ++id)
        order = OrderDao().GetSellOrder(id);
    ASSERT_TRUE(order && !order->Items.isEmpty());
    SellOrderLinesModel sale;
    sale.SetLines(order->Items);
    BuyOrderLinesModel purchase;
    QString report;
    editor->PrepareItem(&sale, -1, order->WarehouseId);
    report += Problems(editor, QStringLiteral("sale, adding"));
    editor->PrepareItem(&sale, 0, order->WarehouseId);
    report += Problems(editor, QStringLiteral("sale, changing a line"));
    editor->PrepareItem(&purchase, -1, order->WarehouseId);
    report += Problems(editor, QStringLiteral("purchase, adding"));
    EXPECT_TRUE(report.isEmpty()) << report.toStdString();
}

TEST_F(OrderFinanceLayoutTest, PeriodWindowsAtEachOpeningAndInEachMode)
{
    QString report;
    for (const char* name : {"TExpensesQryFrm", "TIncomeQryFrm", "TShouldPayQryFrm", "TShouldIncomeQryFrm"}) {
        auto* w = Window<TPeriodStatementFrm>(name);
        ASSERT_TRUE(w);
        const QString n = QString::fromLatin1(name);
        report += Problems(w, n + QStringLiteral(" first opening"));
        report += Problems(w, n + QStringLiteral(" second opening"));
        // Per day over a week, per month this year, per year over all years.
        for (QRadioButton* range : {w->QryFrm3->RadioButton7, w->QryFrm3->RadioButton10, w->QryFrm3->RadioButton12})
            report += Problems(w, n + QStringLiteral(" ") + range->text(), [w, range] {
                range->click();
                w->RunQuery();
            });
    }
    EXPECT_TRUE(report.isEmpty()) << report.toStdString();
}

TEST_F(OrderFinanceLayoutTest, AccountHistoryOfClientsAndSuppliers)
{
    auto* w = Window<TFinanceHistoryFrm>("TFinanceHistoryFrm");
    ASSERT_TRUE(w);
    QString report;
    for (int kind : {TFinanceHistoryFrm::Clients, TFinanceHistoryFrm::Suppliers}) {
        w->Prepare(kind);
        report += Problems(w, w->windowTitle());
    }
    EXPECT_TRUE(report.isEmpty()) << report.toStdString();
}

// The dialogs the order lists and editors open, each with an order of the shop: settling a
// receivable and a payable, the batch window on today's orders, the save options of a new
// order and the till's line change.
TEST_F(OrderFinanceLayoutTest, DialogsOpenedFromTheOrderWindowsWithTheirOrder)
{
    const auto firstId = [](const QString& sql) {
        QSqlQuery q(GetDBMgr()->GetConnection());
        return q.exec(sql) && q.next() ? q.value(0).toLongLong() : -1;
    };
    QString report;
    auto* deal = Window<TDealShouldAmountFrm>("TDealShouldAmountFrm");
    auto* batch = Window<TOrderBatFrm>("TOrderBatFrm");
    auto* option = Window<TSellOrderSaveOptionFrm>("TSellOrderSaveOptionFrm");
    auto* change = Window<TPosSaleModifyFrm>("TPosSaleModifyFrm");
    ASSERT_TRUE(deal && batch && option && change);
    int settled = 0;
    for (const auto& [kind, sql] : {std::pair{1, "SELECT Id FROM SellOrders WHERE State = 98 AND SellState = 110 ORDER BY Id"},
                                    {0, "SELECT Id FROM BuyOrders WHERE State = 98 AND BuyState = 100 ORDER BY Id"}}) {
        const qint64 id = firstId(QString::fromLatin1(sql));
        if (id < 0)
            continue; // the shop has no order owing this week
        if (deal->PrepareDeal(id, kind)) {
            ++settled;
            report += Problems(deal, QStringLiteral("settling order %1").arg(id));
        }
    }
    EXPECT_GT(settled, 0) << "an order owing money this week";
    QVector<qint64> today;
    {
        QSqlQuery q(GetDBMgr()->GetConnection());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT Id FROM SellOrders WHERE State = 98 AND date(OrderDate) = date('now', 'localtime')")));
        while (q.next())
            today << q.value(0).toLongLong();
    }
    ASSERT_FALSE(today.isEmpty());
    batch->PrepareOrderBatch(today, 1);
    report += Problems(batch, QStringLiteral("batch of today's sales"));
    option->PrepareOption(1234.5f);
    report += Problems(option, QStringLiteral("save options"));
    SellOrderItemInfo line;
    line.ItemCount = 2.5;
    line.ItemPrice = 9.9;
    change->PrepareLine(line);
    report += Problems(change, QStringLiteral("line change"));
    EXPECT_TRUE(report.isEmpty()) << report.toStdString();
}

} // namespace
