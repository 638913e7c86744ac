// "销售订单管理" and "采购订单管理" in the started program open the order lists on today's
// orders; each list opens its own order editor on its current order.
#include "core/BaseDao.h"
#include "core/ui/MainFrm.h"
#include "sales/ui/BuyOrderDetailFrm.h"
#include "sales/ui/OrderListFrm.h"
#include "sales/ui/SellOrderDetailFrm.h"
#include "support/ProgramTest.h"
#include "support/SeenInput.h"
#include "support/ShownWindow.h"

#include <QDate>
#include <QLineEdit>
#include <QSqlQueryModel>

namespace {
class OrderListSlotTest : public StartedProgramTest {};
} // namespace

TEST_F(OrderListSlotTest, Slots13And23OpenTheListsOnTodaysOrders)
{
    ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin"), false));
    const QString today = QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(" 10:00:00");
    BaseDao().ExecSql(QStringLiteral("INSERT INTO SellOrders (OrderId, OrderDate, SellState, State) VALUES "
                                     "('XS-TODAY', ?, 89, 98), ('XS-OLD', '2020-01-01 10:00:00', 89, 98)"),
                      {today});
    BaseDao().ExecSql(QStringLiteral("INSERT INTO BuyOrders (OrderId, OrderDate, BuyState, State) VALUES ('CG-TODAY', ?, 93, 98)"),
                      {today});
    ModalScript dialogs;
    QStringList listed;
    QString editorNumber;
    int editorMode = -1;
    auto listStep = [&](QDialog* d) {
        auto* list = qobject_cast<OrderListFrm*>(d);
        EXPECT_NE(list, nullptr);
        if (!list)
            return int(QDialog::Rejected);
        ShowWindow(list); // the showing resets the filters and queries
        for (int r = 0; r < list->Model()->rowCount(); ++r)
            listed << list->Model()->data(list->Model()->index(r, 0)).toString();
        EXPECT_TRUE(PressPicture(list, QStringLiteral("订单详情")));
        list->hide();
        return int(QDialog::Rejected);
    };
    dialogs.Then(listStep);
    dialogs.Then([&](QDialog* d) {
        auto* editor = qobject_cast<TSellOrderDetailFrm*>(d);
        EXPECT_NE(editor, nullptr);
        if (editor) {
            editor->show();
            editorNumber = editor->Edit1->text();
            editorMode = editor->Mode;
            editor->hide();
        }
        return int(QDialog::Rejected);
    });
    dialogs.Then(listStep);
    QString buyNumber;
    int buyMode = -1;
    dialogs.Then([&](QDialog* d) {
        auto* editor = qobject_cast<TBuyOrderDetailFrm*>(d);
        EXPECT_NE(editor, nullptr);
        if (editor) {
            editor->show();
            buyNumber = editor->Edit1->text();
            buyMode = editor->Mode;
            editor->hide();
        }
        return int(QDialog::Rejected);
    });
    Main()->MenuItemClick(1, 2);
    Main()->MenuItemClick(2, 1);
    ASSERT_EQ(dialogs.Shown().size(), 4);
    EXPECT_EQ(dialogs.Shown()[0]->windowTitle(), QStringLiteral("销售订单管理"));
    EXPECT_EQ(dialogs.Shown()[2]->windowTitle(), QStringLiteral("采购订单管理"));
    EXPECT_EQ(listed, (QStringList{"XS-TODAY", "CG-TODAY"}));
    EXPECT_EQ(editorNumber, QStringLiteral("XS-TODAY"));
    EXPECT_EQ(editorMode, 3);
    EXPECT_EQ(buyNumber, QStringLiteral("CG-TODAY"));
    EXPECT_EQ(buyMode, 3);
}
