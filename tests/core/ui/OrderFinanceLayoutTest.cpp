// The order and finance windows as a user sees them in the states the window checks of
// LayoutTest do not reach: the order editors in each mode, the sales editor with its VIP
// list open, the line editor adding and changing a line, and the period windows at a first
// and a second opening and in each statistics mode. Same shop, same check.
#include "bench/BusyShop.h"
#include "core/ui/kit/FormRegistry.h"
#include "finance/ui/FinanceHistoryFrm.h"
#include "finance/ui/PeriodStatementFrm.h"
#include "core/ui/kit/QryFrm.h"
#include "sales/OrderDao.h"
#include "sales/ui/BuyOrderDetailFrm.h"
#include "sales/ui/OrderItemFrm.h"
#include "sales/ui/OrderLinesModel.h"
#include "sales/ui/OrderListFrm.h"
#include "sales/ui/SellOrderDetailFrm.h"
#include "support/LayoutCheck.h"
#include "support/ProgramTest.h"

#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QRadioButton>
#include <QSqlQueryModel>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

class OrderFinanceLayoutTest : public StartedProgramTest {
protected:
    void SetUp() override
    {
        StartedProgramTest::SetUp();
        BusyShopOptions opt;
        opt.first = QDate::currentDate().addDays(-6);
        opt.days = 7;
        opt.sellOrdersPerDay = 6;
        opt.clients = 12;
        FillBusyShop(opt);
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

} // namespace
