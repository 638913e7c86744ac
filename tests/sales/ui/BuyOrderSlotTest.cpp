// "商品采购" in the started program: a new user enters a purchase order with an extra
// cost, saves it as completed and finds the goods in stock at their landed cost.
#include "core/DBMgr.h"
#include "core/SysDao.h"
#include "core/Utils.h"
#include "core/ui/MainFrm.h"
#include "core/ui/kit/ComboFill.h"
#include "sales/ui/BuyOrderDetailFrm.h"
#include "sales/ui/BuyOrderSaveOptionFrm.h"
#include "support/ProgramTest.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>

namespace {
class BuyOrderSlotTest : public StartedProgramTest {
protected:
    // Runs a prepared query with positional bindings and returns the first column of its first
    // row, or a null QVariant when no row comes back; a failed exec is recorded as a non-fatal
    // failure naming the SQL.
    static QVariant Value(const QString& sql, const QVariantList& params = {})
    {
        QSqlQuery q(GetDBMgr()->GetConnection());
        q.prepare(sql);
        for (const QVariant& v : params)
            q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << sql.toStdString();
        return q.next() ? q.value(0) : QVariant();
    }
    // Sums PdtCost for the current year and month, with COALESCE giving 0 when there are no rows;
    // the test compares the sums before and after, so costs already booked this month do not
    // matter.
    static double MonthCost()
    {
        const QDate today = QDate::currentDate();
        return Value(QStringLiteral("SELECT COALESCE(SUM(Cost), 0) FROM PdtCost WHERE CostYear = ? AND CostMonth = ?"),
                     {today.year(), today.month()})
            .toDouble();
    }
};
} // namespace

TEST_F(BuyOrderSlotTest, Slot22PutsANewOrderIntoStockAtItsLandedCost)
{
    {
        QSqlQuery q(GetDBMgr()->GetConnection());
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO ProductDefine (Pdt_Name, Pdt_FullName, ParentCode, PdtCode, "
                                          "QryCode, SortFlg, Unit) VALUES ('毛巾', '毛巾', 'P', 'B1', 'P-91', 0, '条'), "
                                          "('浴巾', '浴巾', 'P', 'B2', 'P-92', 0, '条')")));
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO Warehouse (Name) VALUES ('空仓')")));
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO SupplierInfo (SupplierName) VALUES ('供货甲')")));
    }
    // The ids are looked up by name because they are assigned by the database.
    const int wh = Value(QStringLiteral("SELECT Id FROM Warehouse WHERE Name = '空仓'")).toInt();
    const int supplier = Value(QStringLiteral("SELECT Id FROM SupplierInfo WHERE SupplierName = '供货甲'")).toInt();
    ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin"), false));
    // The counter is read before the save, so the number the order gets and the counter afterwards
    // can both be checked as before + 1.
    const int before = SysDao().GetOrderInt(SysDao::BuyOrderKind);
    const double costBefore = MonthCost();

    ModalScript dialogs;
    QString number;
    dialogs.Then([&](QDialog* d) {
        auto* editor = qobject_cast<TBuyOrderDetailFrm*>(d);
        EXPECT_NE(editor, nullptr);
        if (!editor)
            return int(QDialog::Rejected);
        editor->show(); // the showing fills the window with the new order started before it
        number = editor->Edit1->text();
        EXPECT_EQ(editor->Mode, 0);
        EXPECT_EQ(editor->windowTitle(), QStringLiteral("增加采购订单"));
        EXPECT_TRUE(SelectComboId(editor->ComboBox1, supplier));
        EXPECT_TRUE(SelectComboId(editor->ComboBox3, wh));
        const struct {
            const char* code;
            const char* count;
            const char* price;
        } lines[] = {{"B1", "5", "10.0"}, {"B2", "2", "20.0"}};
        // Count and price are filled in before the code, then QuickAddItem turns the three fields
        // into an order line.
        for (const auto& l : lines) {
            editor->Edit9->setText(QString::fromLatin1(l.count));
            editor->Edit10->setText(QString::fromLatin1(l.price));
            editor->Edit8->setText(QString::fromLatin1(l.code));
            editor->QuickAddItem();
        }
        // Lines total 5 × 10 + 2 × 20 = 90, so with 4 in Edit3 and 10 in Edit4 the total shown in
        // Edit5 is expected to be 90 − 4 + 10 = 96.
        editor->Edit3->setText(QStringLiteral("4"));
        editor->Edit4->setText(QStringLiteral("10"));
        EXPECT_EQ(editor->Edit5->text(), QStringLiteral("96"));
        editor->Button4Click();
        // After Button4Click the editor must be closed, and its result decides what the menu
        // action does next.
        EXPECT_FALSE(editor->isVisible());
        return editor->result();
    });
    dialogs.Then([](QDialog* d) {
        auto* option = qobject_cast<TBuyOrderSaveOptionFrm*>(d);
        EXPECT_NE(option, nullptr);
        if (!option)
            return int(QDialog::Rejected);
        option->RadioButton(3)->setChecked(true); // "交易成功"
        option->Button1->click();
        return option->result();
    });
    Main()->MenuItemClick(2, 0); // 采购管理 > 商品采购
    ASSERT_EQ(dialogs.Shown().size(), 2);
    // The number shown when the editor opened must be the next one from the counter.
    EXPECT_EQ(number, CreateOrderNo(before + 1, 0));
    EXPECT_TRUE(number.startsWith(QStringLiteral("CG")));
    EXPECT_EQ(SysDao().GetOrderInt(SysDao::BuyOrderKind), before + 1);
    EXPECT_EQ(msgs.Last(), QStringLiteral("保存成功!"));

    EXPECT_EQ(Value(QStringLiteral("SELECT BuyState FROM BuyOrders WHERE OrderId = ?"), {number}).toInt(), 96);
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT ActuallyPay FROM BuyOrders WHERE OrderId = ?"), {number}).toDouble(), 96);
    // The extra cost (10 - 4) is spread over the two lines: 3 each.
    const struct {
        const char* code;
        double count, price;
    } stock[] = {{"B1", 5, 10.6}, {"B2", 2, 21.5}};
    // Each unit's landed cost is its price plus its line's share of 3 divided by its count: 10 +
    // 3/5 = 10.6 and 20 + 3/2 = 21.5.
    for (const auto& s : stock) {
        SCOPED_TRACE(s.code);
        EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT PdtCount FROM PdtCount WHERE PdtCode = ? AND WarehouseId = ?"),
                               {QString::fromLatin1(s.code), wh})
                             .toDouble(),
                         s.count);
        // A tolerance is used because the stored price comes from a division.
        EXPECT_NEAR(Value(QStringLiteral("SELECT PdtPrice FROM PdtCount WHERE PdtCode = ? AND WarehouseId = ?"),
                          {QString::fromLatin1(s.code), wh})
                        .toDouble(),
                    s.price, 1e-4);
    }
    // The new stock value is 5 × 10.6 + 2 × 21.5 = 53 + 43 = 96, the same as the order total.
    EXPECT_NEAR(MonthCost() - costBefore, 96, 1e-4);
}
