// In the started program, as a new user works: "销售订单管理" opened from the main menu,
// one sales order looked at, then another with the same amounts exchanged (a towel of
// another colour at the same price, through the line editor). The sales editor is the
// same window both times; the second order keeps its receivable.
#include "core/BaseDao.h"
#include "core/ModuleSlots.h"
#include "core/ui/MainFrm.h"
#include "core/ui/kit/MyButton1.h"
#include "core/ui/kit/QryFrm.h"
#include "products/ProductLists.h"
#include "sales/OrderDao.h"
#include "sales/ui/OrderItemFrm.h"
#include "sales/ui/OrderListFrm.h"
#include "sales/ui/SellOrderDetailFrm.h"
#include "support/ProgramTest.h"
#include "support/SeenInput.h"
#include "support/ShownWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTest>

namespace {

class SellOrderReshowSlotTest : public StartedProgramTest {
protected:
    // The main menu's item `top`, then its entry for function `slot`, clicked where seen.
    void ChooseFromMenu(int top, int slot)
    {
        ShowWindow(Main());
        QMenuBar* bar = Main()->MainMenu();
        QAction* title = bar->actions().value(top);
        ASSERT_NE(title, nullptr);
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(title).center());
        QMenu* menu = title->menu();
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
        QString name;
        for (const ModuleSlots::MenuItem& item : ModuleSlots::MainMenu().at(top).items)
            if (item.slotIndex == slot)
                name = item.objectName;
        QAction* entry = menu->findChild<QAction*>(name);
        ASSERT_NE(entry, nullptr);
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(entry).center());
        QApplication::processEvents();
    }
    // Clicks the list's row of that order number.
    static void ClickOrder(OrderListFrm* list, const QString& orderId)
    {
        for (int r = 0; r < list->Model()->rowCount(); ++r)
            if (list->Model()->index(r, 0).data().toString() == orderId) {
                ClickItem(list->DBGrid1, list->Model()->index(r, 0));
                return;
            }
        ADD_FAILURE() << "order " << orderId.toStdString() << " not listed";
    }
    // Presses a picture button of a shown window where it is seen.
    static void Press(FrmBase* w, QPushButton* button)
    {
        ShowWindow(w);
        ASSERT_NE(w->PictureOf(button), nullptr);
        ASSERT_TRUE(ClickSeen(w->PictureOf(button)->Host()));
    }
};

} // namespace

TEST_F(SellOrderReshowSlotTest, TheReceivableOfAnExchangedOrderStaysAfterAnOrderOfTheSameAmounts)
{
    // A towel in red and blue, both in stock; two orders of one red towel at 102: A unpaid
    // (88), B delivered with 102 receivable (90).
    BaseDao dao;
    dao.ExecSql(QStringLiteral("INSERT INTO StyleDefine (StyleName) VALUES ('颜色')"));
    const int colour = dao.Scalar(QStringLiteral("SELECT Id FROM StyleDefine WHERE StyleName = '颜色'"), {}).toInt();
    dao.ExecSql(QStringLiteral("INSERT INTO AllStyle (StyleId, ItemName) VALUES (?, '红'), (?, '蓝')"), {colour, colour});
    const auto style = [&](const char* name) {
        return QStringLiteral("%1:%2").arg(colour).arg(
            dao.Scalar(QStringLiteral("SELECT Id FROM AllStyle WHERE ItemName = ?"), {QString::fromUtf8(name)}).toInt());
    };
    const QString red = style("红"), blue = style("蓝");
    dao.ExecSql(QStringLiteral("INSERT INTO ProductDefine (Pdt_Name, Pdt_FullName, ParentCode, PdtCode, SortFlg, Unit, "
                               "QryCode, DefaultPrice) VALUES ('毛巾', '毛巾', 'P', '10001', 0, '条', 'P-1', 102)"));
    dao.ExecSql(QStringLiteral("INSERT INTO PdtStyle (PdtCode, StyleId) VALUES ('10001', ?)"), {colour});
    dao.ExecSql(QStringLiteral("INSERT INTO PdtCount (PdtCode, PdtStyleString, WarehouseId, PdtCount, PdtPrice) "
                               "VALUES ('10001', ?, 1, 5, 60), ('10001', ?, 1, 5, 60)"),
                {red, blue});
    OrderDao orders;
    SellOrderInfo b;
    for (const QString& id : {QStringLiteral("XS-A"), QStringLiteral("XS-B")}) {
        SellOrderItemInfo line;
        line.OrderId = id;
        line.Idd = 1;
        line.PdtCode = QStringLiteral("10001");
        line.PdtStyleString = red;
        line.ItemCount = 1;
        line.ItemPrice = 102;
        orders.AddSellOrderItem(line);
        SellOrderInfo o;
        o.OrderId = id;
        o.OrderDate = QDateTime::currentDateTime();
        o.ClientFromType = 1;
        o.WarehouseId = 1;
        o.ShopId = 1;
        o.ChargeId = o.OperatorId = 1;
        o.State = 98;
        o.SellState = 88;
        o.OrderPrice = o.AllIncome = 102;
        o.Items << line;
        orders.AddSellOrder(o);
    }
    b = *orders.GetSellOrder(dao.Scalar(QStringLiteral("SELECT Id FROM SellOrders WHERE OrderId = 'XS-B'"), {}).toInt());
    ASSERT_TRUE(orders.SetSellState90(b));
    const auto money = [&](const char* column) {
        return dao.Scalar(QStringLiteral("SELECT %1 FROM SellOrders WHERE OrderId = 'XS-B'").arg(QString::fromLatin1(column)),
                          {})
            .toDouble();
    };
    ASSERT_DOUBLE_EQ(money("ShouldIncome"), 102);
    ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin"), false));

    ModalScript dialogs;
    QString receivableA, receivableB;
    dialogs.Then([&](QDialog* d) { // the list
        auto* list = qobject_cast<OrderListFrm*>(d);
        EXPECT_NE(list, nullptr);
        if (!list)
            return int(QDialog::Rejected);
        ShowWindow(list);
        ClickOrder(list, QStringLiteral("XS-A"));
        EXPECT_TRUE(PressPicture(list, QStringLiteral("订单详情")));
        ClickOrder(list, QStringLiteral("XS-B"));
        EXPECT_TRUE(PressPicture(list, QStringLiteral("商品退换")));
        list->hide();
        return int(QDialog::Rejected);
    });
    dialogs.Then([&](QDialog* d) { // the editor on A, looked at and left
        auto* editor = static_cast<TSellOrderDetailFrm*>(d);
        ShowWindow(editor);
        receivableA = editor->Edit7->text();
        Press(editor, editor->Button5);
        return editor->result();
    });
    dialogs.Then([&](QDialog* d) { // the same editor on B: the line changed to blue, saved
        auto* editor = static_cast<TSellOrderDetailFrm*>(d);
        ShowWindow(editor);
        receivableB = editor->Edit7->text();
        ClickItem(editor->DBGrid1, editor->DBGrid1->model()->index(0, 1));
        Press(editor, editor->findChild<QPushButton*>(QStringLiteral("Button2"))); // "修改"
        Press(editor, editor->Button4);                                             // "商品退换保存"
        return editor->result();
    });
    dialogs.Then([&](QDialog* d) { // the line editor: the colour chosen by key, "修改"
        auto* item = static_cast<TOrderItemFrm*>(d);
        ShowWindow(item);
        QComboBox* colourBox = item->QryFrm->StyleCombo(0);
        EXPECT_NE(colourBox, nullptr);
        if (colourBox) {
            colourBox->setFocus();
            QTest::keyClick(colourBox, Qt::Key_Down); // 红 -> 蓝
            EXPECT_EQ(colourBox->currentText(), QStringLiteral("蓝"));
        }
        Press(item, item->Button1);
        return item->result();
    });
    ChooseFromMenu(1, 2); // "销售订单管理"
    ASSERT_EQ(dialogs.Shown().size(), 4);
    EXPECT_EQ(dialogs.Shown()[1], dialogs.Shown()[2]) << "one editor for both orders";
    EXPECT_EQ(receivableA, QStringLiteral("0"));
    EXPECT_EQ(receivableB, QStringLiteral("102"));
    EXPECT_TRUE(msgs.Texts().contains(QStringLiteral("商品退换货成功!"))) << msgs.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(dao.Scalar(QStringLiteral("SELECT PdtStyleString FROM SellOrderItem WHERE OrderId = 'XS-B'"), {}).toString(),
              blue);
    EXPECT_DOUBLE_EQ(money("ShouldIncome"), 102);
    EXPECT_DOUBLE_EQ(money("ActuallyIncome"), 0);
    EXPECT_DOUBLE_EQ(money("AllIncome"), 102);
    EXPECT_EQ(dao.Scalar(QStringLiteral("SELECT SellState FROM SellOrders WHERE OrderId = 'XS-B'"), {}).toInt(), 90);
    // The red towel came back, the blue one went out.
    const auto stock = [&](const QString& s) {
        return dao.Scalar(QStringLiteral("SELECT PdtCount FROM PdtCount WHERE PdtCode = '10001' AND PdtStyleString = ? "
                                         "AND WarehouseId = 1"),
                          {s})
            .toDouble();
    };
    EXPECT_DOUBLE_EQ(stock(red), 5);
    EXPECT_DOUBLE_EQ(stock(blue), 4);
}
