// The till as a new user meets it: "商品POS机销售" in the started program, worked from the
// keyboard on the real window (keys sent to the controls), through a whole sale.
#include "core/DBMgr.h"
#include "core/SysDao.h"
#include "core/Utils.h"
#include "core/ui/MainFrm.h"
#include "core/ui/kit/QryFrm.h"
#include "products/ui/PdtStyleSelFrm.h"
#include "platform/report/ReportError.h"
#include "sales/ui/PendingOrdersFrm.h"
#include "sales/ui/PosSaleFrm.h"
#include "sales/ui/PosSaleModifyFrm.h"
#include "sales/ui/PosSalePayFrm.h"
#include "support/ProgramTest.h"
#include "sales/ui/PosKeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTest>

namespace {

class PosSaleSlotTest : public StartedProgramTest {
protected:
    void Exec(const QString& sql, const QVariantList& params = {})
    {
        QSqlQuery q(GetDBMgr()->GetConnection());
        q.prepare(sql);
        for (const QVariant& v : params)
            q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    QVariant Value(const QString& sql, const QVariantList& params = {})
    {
        QSqlQuery q(GetDBMgr()->GetConnection());
        q.prepare(sql);
        for (const QVariant& v : params)
            q.addBindValue(v);
        return q.exec() && q.next() ? q.value(0) : QVariant();
    }
    double Stock(const QString& code, const QString& style = QStringLiteral(""))
    {
        return Value(QStringLiteral("SELECT COALESCE(SUM(PdtCount), 0) FROM PdtCount WHERE PdtCode = ? AND "
                                    "PdtStyleString = ? AND WarehouseId = 1"),
                     {code, style})
            .toDouble();
    }
    int Counter() { return SysDao().GetOrderInt(SysDao::SellOrderKind); }
};


QStringList Column(const QSqlQueryModel* m, int c)
{
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r)
        out << FormatNumber(m->index(r, c).data().toDouble());
    return out;
}

} // namespace

TEST_F(PosSaleSlotTest, ASaleTypedScannedPickedChangedAndPaidFromTheKeyboard)
{
    // Towel by code or barcode, cup in a colour, soap plain; only towels are in stock.
    Exec(QStringLiteral("INSERT INTO ProductDefine (Pdt_Name, Pdt_FullName, ParentCode, PdtCode, SortFlg, Unit, QryCode, "
                        "DefaultPrice, BarCode) VALUES ('毛巾', '毛巾', 'P', '10001', 0, '条', 'P-1', 17.75, '6901'), "
                        "('水杯', '水杯', 'P', '10002', 0, '个', 'P-2', 3, ''), ('香皂', '香皂', 'P', '10003', 0, '块', 'P-3', 10, '')"));
    Exec(QStringLiteral("INSERT INTO PdtCount (PdtCode, PdtStyleString, WarehouseId, PdtCount, PdtPrice) "
                        "VALUES ('10001', '', 1, 10, 8)"));
    Exec(QStringLiteral("INSERT INTO StyleDefine (StyleName) VALUES ('颜色')"));
    const int colour = Value(QStringLiteral("SELECT Id FROM StyleDefine WHERE StyleName = '颜色'")).toInt();
    Exec(QStringLiteral("INSERT INTO AllStyle (StyleId, ItemName) VALUES (?, '红'), (?, '蓝')"), {colour, colour});
    const int blue = Value(QStringLiteral("SELECT Id FROM AllStyle WHERE ItemName = '蓝'")).toInt();
    Exec(QStringLiteral("INSERT INTO PdtStyle (PdtCode, StyleId) VALUES ('10002', ?)"), {colour});
    const QString blueStyle = QStringLiteral("%1:%2").arg(colour).arg(blue);
    ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin")));
    const int before = Counter();

    ModalScript dialogs;
    QString paidNumber;
    dialogs.Then([&](QDialog* d) {
        auto* till = qobject_cast<TPosSaleFrm*>(d);
        EXPECT_NE(till, nullptr);
        if (!till)
            return int(QDialog::Rejected);
        till->show();
        Activate(till, till->Edit1);
        const QSqlQueryModel* lines = till->LineModel();
        // The whole desktop with the window's frame (none of it off the screen), the shop's
        // default warehouse, a fresh number.
        const QRect desktop = till->screen()->availableGeometry();
        EXPECT_EQ(till->frameGeometry(), desktop);
        EXPECT_EQ(till->windowTitle(), QStringLiteral("商品Pos销售"));
        EXPECT_EQ(till->Label6->text(), QStringLiteral("默认仓库"));
        EXPECT_EQ(till->Label5->text(), CreateOrderNo(before + 1, 1));
        EXPECT_EQ(till->Label8->text(), QStringLiteral("管理员"));

        // A code typed with blanks around it.
        QTest::keyClicks(till->Edit1, QStringLiteral(" 10001 "));
        QTest::keyClick(till->Edit1, Qt::Key_Return);
        EXPECT_EQ(lines->rowCount(), 1);
        EXPECT_TRUE(till->Edit1->text().isEmpty());
        // A barcode in barcode mode.
        QTest::mouseClick(till->RadioButton2, Qt::LeftButton);
        EXPECT_EQ(till->Label9->text(), QStringLiteral("商品条形码:"));
        EXPECT_EQ(QApplication::focusWidget(), till->Edit1);
        QTest::keyClicks(till->Edit1, QStringLiteral("6901"));
        QTest::keyClick(till->Edit1, Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_EQ(lines->rowCount(), 2);
        QTest::mouseClick(till->RadioButton1, Qt::LeftButton);
        EXPECT_EQ(till->Label9->text(), QStringLiteral("商品编号:"));

        // numpad - from 1.5 gives 1, from 3 gives 2; the keys type nothing into the boxes.
        till->Edit2->setFocus();
        Type(till->Edit2, QStringLiteral("1.5"));
        QTest::keyClick(till->Edit2, Qt::Key_Minus, Qt::KeypadModifier);
        EXPECT_EQ(till->Edit2->text(), QStringLiteral("1"));
        Type(till->Edit2, QStringLiteral("3"));
        QTest::keyClick(till->Edit2, Qt::Key_Minus, Qt::KeypadModifier);
        EXPECT_EQ(till->Edit2->text(), QStringLiteral("2"));
        QTest::keyClicks(till->Edit2, QStringLiteral("-+"));
        EXPECT_EQ(till->Edit2->text(), QStringLiteral("2")) << "no sign is typed into the quantity";
        // Two lines in a row both take the last quantity.
        till->Edit1->setFocus();
        for (int i = 0; i < 2; ++i) {
            QTest::keyClicks(till->Edit1, QStringLiteral("10003"));
            QTest::keyClick(till->Edit1, Qt::Key_Return);
        }
        EXPECT_EQ(Column(lines, 5), (QStringList{"1", "1", "2", "2"}));
        EXPECT_EQ(till->Edit1->text(), QString());

        // Delete on line 2 of 4: the others are numbered 1, 2, 3.
        const QRect row2 = till->DBGrid1->visualRect(lines->index(1, 1));
        QTest::mouseClick(till->DBGrid1->viewport(), Qt::LeftButton, {}, row2.center());
        till->DBGrid1->setFocus();
        QTest::keyClick(till->DBGrid1, Qt::Key_Delete);
        EXPECT_EQ(Column(lines, 0), (QStringList{"1", "2", "3"}));
        EXPECT_EQ(Column(lines, 5), (QStringList{"1", "2", "2"}));

        // A product with a colour: the style picker.
        dialogs.Then([](QDialog* p) {
            auto* picker = static_cast<TPdtStyleSelFrm*>(p);
            picker->FormShow();
            QComboBox* c = picker->QryFrm->StyleCombo(0);
            c->setCurrentIndex(c->findText(QStringLiteral("蓝")));
            picker->Button1Click();
            return int(QDialog::Accepted);
        });
        till->Edit1->setFocus();
        QTest::keyClicks(till->Edit1, QStringLiteral("10002"));
        QTest::keyClick(till->Edit1, Qt::Key_Return);
        EXPECT_EQ(lines->rowCount(), 4);
        EXPECT_EQ(lines->index(3, 10).data().toString(), blueStyle);
        EXPECT_TRUE(lines->index(3, 3).data().toString().contains(QStringLiteral("蓝")));

        // F4 on the new line: 2.5 x 9.9.
        dialogs.Then([&](QDialog* m) {
            auto* change = static_cast<TPosSaleModifyFrm*>(m);
            change->show();
            Activate(change, change->Edit1);
            EXPECT_EQ(change->Edit1->text(), QStringLiteral("2"));
            EXPECT_EQ(change->Edit2->text(), QStringLiteral("3"));
            Type(change->Edit1, QStringLiteral("2.5"));
            Type(change->Edit2, QStringLiteral("9.9"));
            QTest::keyClick(change->Edit2, Qt::Key_Return);
            EXPECT_FALSE(change->isVisible());
            return change->result();
        });
        QTest::keyClick(till->Edit1, Qt::Key_F4);
        Activate(till, till->Edit1);
        EXPECT_EQ(till->DBGrid1->model()->index(3, 7).data().toDouble(), 24.75);
        EXPECT_EQ(lines->index(3, 7).data().toString(), QStringLiteral("24.75"));
        // 17.75 + 2 x 10 + 2 x 10 + 24.75
        EXPECT_EQ(till->Label12->text(), QStringLiteral("82.5"));

        // F5: 100 handed over on 82.5.
        dialogs.Then([&](QDialog* p) {
            auto* pay = static_cast<TPosSalePayFrm*>(p);
            pay->show();
            Activate(pay, pay->Edit2);
            EXPECT_EQ(pay->Edit1->text(), QStringLiteral("82.5"));
            Type(pay->Edit2, QStringLiteral("100"));
            EXPECT_EQ(pay->Edit3->text(), QStringLiteral("17.5"));
            pay->CheckBox1->setChecked(false);
            QTest::keyClick(pay->Edit2, Qt::Key_F5);
            EXPECT_FALSE(pay->isVisible());
            return pay->result();
        });
        paidNumber = till->OrderNo;
        QTest::keyClick(till->Edit1, Qt::Key_F5);
        Activate(till, till->Edit1);
        EXPECT_EQ(lines->rowCount(), 0) << "a new sale follows";
        EXPECT_EQ(till->Label5->text(), CreateOrderNo(before + 2, 1));
        EXPECT_EQ(till->Label12->text(), QStringLiteral("0"));
        EXPECT_EQ(till->Edit2->text(), QStringLiteral("1"));

        QTest::keyClick(till->Edit1, Qt::Key_Escape);
        EXPECT_FALSE(till->isVisible());
        return till->result();
    });
    Main()->MenuItemClick(1, 1);
    ASSERT_EQ(dialogs.Shown().size(), 4); // till, style picker, line change, payment
    EXPECT_TRUE(msgs.Texts().isEmpty()) << msgs.Texts().join(QLatin1Char('\n')).toStdString();

    // The paid sale: a completed order whose goods left the default warehouse.
    const QString sql = QStringLiteral("SELECT %1 FROM SellOrders WHERE OrderId = ?");
    EXPECT_EQ(Value(sql.arg(QStringLiteral("State")), {paidNumber}).toInt(), 98);
    EXPECT_EQ(Value(sql.arg(QStringLiteral("SellState")), {paidNumber}).toInt(), 91);
    EXPECT_EQ(Value(sql.arg(QStringLiteral("ClientFromType")), {paidNumber}).toInt(), 4);
    EXPECT_EQ(Value(sql.arg(QStringLiteral("WarehouseId")), {paidNumber}).toInt(), 1);
    EXPECT_DOUBLE_EQ(Value(sql.arg(QStringLiteral("OrderPrice")), {paidNumber}).toDouble(), 82.5);
    EXPECT_DOUBLE_EQ(Value(sql.arg(QStringLiteral("ActuallyIncome")), {paidNumber}).toDouble(), 82.5);
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("10001")), 9);
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("10003")), -4) << "no stock check before paying";
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("10002"), blueStyle), -2.5);
    // Esc gave the next sale's number back.
    EXPECT_EQ(Counter(), before + 1);
}

TEST_F(PosSaleSlotTest, EscRightAfterOpeningLeavesTheCounterAndTheModeIsRemembered)
{
    ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin")));
    const int before = Counter();
    for (bool barcode : {true, false}) {
        SCOPED_TRACE(barcode);
        ModalScript dialogs;
        bool shownBarcode = !barcode;
        dialogs.Then([&](QDialog* d) {
            auto* till = static_cast<TPosSaleFrm*>(d);
            till->show();
            Activate(till, till->Edit1);
            shownBarcode = till->RadioButton2->isChecked();
            (barcode ? till->RadioButton2 : till->RadioButton1)->click();
            QTest::keyClick(till->Edit1, Qt::Key_Escape);
            EXPECT_FALSE(till->isVisible());
            return till->result();
        });
        Main()->MenuItemClick(1, 1);
        ASSERT_EQ(dialogs.Shown().size(), 1);
        EXPECT_EQ(Counter(), before);
        EXPECT_EQ(Ini(QStringLiteral("PosInput")), barcode ? QStringLiteral("1") : QStringLiteral("0"));
        if (!barcode) {
            EXPECT_TRUE(shownBarcode) << "the barcode mode chosen last time is shown again";
        }
    }
}

// The till from the keyboard alone, every message a real box closed with Enter: three
// products by code (one code refused first), one by barcode, a hold, a restore and the
// payment. After each box and dialog the keyboard is back in the code box without the
// user touching the mouse.
TEST_F(PosSaleSlotTest, ThreeCodesAndABarcodeHeldRestoredAndPaidThroughEveryMessageBox)
{
    Exec(QStringLiteral("INSERT INTO ProductDefine (Pdt_Name, Pdt_FullName, ParentCode, PdtCode, SortFlg, Unit, QryCode, "
                        "DefaultPrice, BarCode) VALUES ('毛巾', '毛巾', 'P', '10001', 0, '条', 'P-1', 17.75, ''), "
                        "('香皂', '香皂', 'P', '10003', 0, '块', 'P-2', 10, ''), "
                        "('牙刷', '牙刷', 'P', '10004', 0, '支', 'P-3', 6.5, ''), "
                        "('水杯', '水杯', 'P', '10005', 0, '个', 'P-4', 3, '6905')"));
    ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin")));
    EnterClosedMessageBoxes boxes;
    ModalScript dialogs;
    QString paidNumber;

    dialogs.Then([&](QDialog* d) {
        auto* till = qobject_cast<TPosSaleFrm*>(d);
        EXPECT_NE(till, nullptr);
        if (!till)
            return int(QDialog::Rejected);
        till->show(); // the container's modal showing
        EXPECT_TRUE(QTest::qWaitForWindowActive(till));
        const QSqlQueryModel* lines = till->LineModel();
        // The keyboard is in the code box: what is typed goes there.
        const auto keyboardInCodeBox = [&] {
            return QTest::qWaitFor([&] { return QApplication::focusWidget() == till->Edit1; });
        };
        const auto type = [&](const QString& text) {
            EXPECT_TRUE(keyboardInCodeBox());
            QTest::keyClicks(QApplication::focusWidget(), text);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        };
        const auto press = [&](Qt::Key key) {
            EXPECT_TRUE(keyboardInCodeBox());
            QTest::keyClick(QApplication::focusWidget(), key);
        };

        type(QStringLiteral("10001"));
        type(QStringLiteral("99999")); // no such product: a box, closed with Enter
        EXPECT_EQ(boxes.Last(), QStringLiteral("此商品编号(条形码)对应的商品不存在，请检查商品树定义!"));
        EXPECT_TRUE(keyboardInCodeBox());
        EXPECT_EQ(till->Edit1->selectedText(), QStringLiteral("99999")) << "the refused code is chosen";
        type(QStringLiteral("10003")); // replaces it
        type(QStringLiteral("10004"));
        EXPECT_EQ(lines->rowCount(), 3);
        // Barcodes: Tab to the mode buttons, an arrow key, and back in the code box.
        press(Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), till->RadioButton1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        EXPECT_TRUE(till->RadioButton2->isChecked());
        type(QStringLiteral("6905"));
        EXPECT_EQ(lines->rowCount(), 4);
        EXPECT_EQ(lines->index(3, 1).data().toString(), QStringLiteral("10005"));

        // F8 holds: "挂单成功!", then a new sale; F8 on it: "不允许挂空单!".
        const QString heldNumber = till->OrderNo;
        press(Qt::Key_F8);
        EXPECT_EQ(boxes.Last(), QStringLiteral("挂单成功!"));
        EXPECT_EQ(lines->rowCount(), 0);
        press(Qt::Key_F8);
        EXPECT_EQ(boxes.Last(), QStringLiteral("不允许挂空单!"));

        // F9: the held sale, picked with Enter in the list.
        dialogs.Then([&](QDialog* p) {
            auto* list = static_cast<TPendingOrdersFrm*>(p);
            list->show();
            Activate(list, list->DBGrid1);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            return list->result();
        });
        press(Qt::Key_F9);
        EXPECT_EQ(till->OrderNo, heldNumber);
        EXPECT_EQ(lines->rowCount(), 4);
        press(Qt::Key_F8);
        EXPECT_EQ(boxes.Last(), QStringLiteral("不允许重复挂单!"));
        press(Qt::Key_Return); // the Enter after the box, in the empty code box: nothing
        EXPECT_EQ(lines->rowCount(), 4);

        // F5: 50 handed over; the receipt cannot print, which the payment says in a box.
        dialogs.Then([&](QDialog* p) {
            auto* pay = static_cast<TPosSalePayFrm*>(p);
            pay->SlipOutput = [](const ReportProject&, QAbstractItemModel*) {
                throw ReportError(QStringLiteral("打印机未就绪"));
            };
            pay->show();
            Activate(pay, pay->Edit2);
            pay->CheckBox1->setChecked(true);
            // Typed over the amount due, which the window shows chosen.
            EXPECT_EQ(pay->Edit2->selectedText(), QStringLiteral("37.25"));
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("50"));
            EXPECT_EQ(pay->Edit3->text(), QStringLiteral("12.75")) << "the change";
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
            return pay->result();
        });
        paidNumber = till->OrderNo;
        press(Qt::Key_F5);
        EXPECT_TRUE(boxes.Last().startsWith(QStringLiteral("付款成功，但小票未能打印: ")));
        EXPECT_EQ(lines->rowCount(), 0) << "a new sale follows";
        type(QStringLiteral("6905")); // and takes the next barcode at once
        EXPECT_EQ(lines->rowCount(), 1);
        press(Qt::Key_PageDown);
        press(Qt::Key_Escape);
        EXPECT_FALSE(till->isVisible());
        return till->result();
    });
    Main()->MenuItemClick(1, 1);
    EXPECT_EQ(boxes.Unreached, 0) << "every box had the keyboard";
    EXPECT_EQ(dialogs.Shown().size(), 3); // till, held list, payment

    // The held-then-paid sale: four lines under its row, completed.
    const QString sql = QStringLiteral("SELECT %1 FROM SellOrders WHERE OrderId = ?");
    EXPECT_EQ(Value(sql.arg(QStringLiteral("State")), {paidNumber}).toInt(), 98);
    EXPECT_EQ(Value(sql.arg(QStringLiteral("SellState")), {paidNumber}).toInt(), 91);
    EXPECT_DOUBLE_EQ(Value(sql.arg(QStringLiteral("OrderPrice")), {paidNumber}).toDouble(), 17.75 + 10 + 6.5 + 3);
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM SellOrderItem WHERE OrderId = ?"), {paidNumber}).toInt(), 4);
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM SellOrders WHERE OrderId = ?"), {paidNumber}).toInt(), 1);
}
