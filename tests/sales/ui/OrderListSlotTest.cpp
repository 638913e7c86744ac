// "销售订单管理" and "采购订单管理" in the started program open the order lists on today's
// orders; each list opens its own order editor on its current order.
#include "core/BaseDao.h"
#include "core/ModuleSlots.h"
#include "core/ui/MainFrm.h"
#include "sales/ui/BuyOrderDetailFrm.h"
#include "sales/ui/OrderListFrm.h"
#include "sales/ui/SellOrderDetailFrm.h"
#include "support/ProgramTest.h"
#include "support/SeenInput.h"
#include "support/ShownWindow.h"

#include <QApplication>
#include <QDate>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QLineEdit>
#include <QSqlQueryModel>

namespace {
class OrderListSlotTest : public StartedProgramTest {
protected:
    // Opens the main menu's top item `top` with the mouse and clicks its entry for the
    // function `slot`, where the user sees them.
    void ChooseFromMenu(int top, int slot)
    {
        ShowWindow(Main());
        QMenuBar* bar = Main()->MainMenu();
        QAction* title = bar->actions().value(top);
        ASSERT_NE(title, nullptr);
        const QPoint titleAt = bar->actionGeometry(title).center();
        ASSERT_TRUE(bar->isVisible() && bar->rect().contains(titleAt));
        // The point at the title's centre must belong to the bar itself, or the click would land
        // on whatever widget covers it.
        ASSERT_EQ(Main()->childAt(bar->mapTo(Main(), titleAt)), bar) << "the menu title is covered";
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, titleAt);
        QMenu* menu = title->menu();
        // The menu drops down asynchronously, so wait for it rather than looking up its entry
        // straight away.
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); })) << "the menu does not drop down";
        QString name;
        // The entry's object name comes from the module table for this top item; if several items
        // share the slot index, the last one wins.
        for (const ModuleSlots::MenuItem& item : ModuleSlots::MainMenu().at(top).items)
            if (item.slotIndex == slot)
                name = item.objectName;
        QAction* entry = menu->findChild<QAction*>(name);
        ASSERT_NE(entry, nullptr) << name.toStdString();
        ASSERT_TRUE(entry->isVisible() && entry->isEnabled());
        const QRect at = menu->actionGeometry(entry);
        ASSERT_TRUE(menu->rect().contains(at)) << "the entry lies outside its menu";
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, at.center());
        // Lets the click's triggered action run, including any modal dialog it opens, before the
        // caller continues.
        QApplication::processEvents();
    }
};
} // namespace

TEST_F(OrderListSlotTest, Slots13And23OpenTheListsOnTodaysOrders)
{
    ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin"), false));
    // Today's ISO date at a fixed time puts XS-TODAY and CG-TODAY on today, while XS-OLD stays on
    // a past day.
    const QString today = QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(" 10:00:00");
    BaseDao().ExecSql(QStringLiteral("INSERT INTO SellOrders (OrderId, OrderDate, SellState, State) VALUES "
                                     "('XS-TODAY', ?, 89, 98), ('XS-OLD', '2020-01-01 10:00:00', 89, 98)"),
                      {today});
    BaseDao().ExecSql(QStringLiteral("INSERT INTO BuyOrders (OrderId, OrderDate, BuyState, State) VALUES ('CG-TODAY', ?, 93, 98)"),
                      {today});
    // The modal steps run in the order they were added, one per dialog opened: sell list, sell
    // editor, buy list, buy editor.
    ModalScript dialogs;
    QStringList listed;
    QString editorNumber;
    int editorMode = -1;
    // Shared by both lists: it records column 0 of every row, opens the editor on the current
    // order, then closes the list as rejected.
    auto listStep = [&](QDialog* d) {
        auto* list = qobject_cast<OrderListFrm*>(d);
        EXPECT_NE(list, nullptr);
        if (!list)
            return int(QDialog::Rejected);
        ShowWindow(list); // the showing resets the filters and queries
        for (int r = 0; r < list->Model()->rowCount(); ++r)
            listed << list->Model()->data(list->Model()->index(r, 0)).toString();
        // The editor opens modally inside this step, so the next step in the script handles it
        // before this one returns.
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
            // Edit1 shows the order number the editor was opened on, and Mode its opening mode.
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
    // Each choice opens one list and, through it, one editor, using two steps of the script.
    ChooseFromMenu(1, 2);
    ChooseFromMenu(2, 1);
    // Dialogs 0 and 2 are the lists and 1 and 3 their editors, so the titles are checked on the
    // even indices.
    ASSERT_EQ(dialogs.Shown().size(), 4);
    EXPECT_EQ(dialogs.Shown()[0]->windowTitle(), QStringLiteral("销售订单管理"));
    EXPECT_EQ(dialogs.Shown()[2]->windowTitle(), QStringLiteral("采购订单管理"));
    // One row per list shows that the old sell order is filtered out and each list queries only
    // its own table.
    EXPECT_EQ(listed, (QStringList{"XS-TODAY", "CG-TODAY"}));
    EXPECT_EQ(editorNumber, QStringLiteral("XS-TODAY"));
    EXPECT_EQ(editorMode, 3);
    EXPECT_EQ(buyNumber, QStringLiteral("CG-TODAY"));
    EXPECT_EQ(buyMode, 3);
}
