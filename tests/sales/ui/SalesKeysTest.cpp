// The sales and purchase windows without the mouse, every key sent to the control that has
// the keyboard: a sales order entered and saved from the main window, a code typed over the
// lines of the till and the editors, the payment paid with Enter, after a refusal the
// keyboard in the field the message names, and a line added in the line editor, which opens
// in the product tree's search box.
#include "core/DBMgr.h"
#include "core/ui/FrmContainer.h"
#include "core/ui/MainFrm.h"
#include "core/ui/kit/KeyboardReach.h"
#include "core/ui/kit/MyButton1.h"
#include "sales/OrderStates.h"
#include "core/ui/kit/QryFrm.h"
#include "products/ui/PdtTreeFrm.h"
#include "sales/ui/BuyOrderDetailFrm.h"
#include "sales/ui/OrderItemFrm.h"
#include "sales/ui/PosSaleFrm.h"
#include "sales/ui/PosSalePayFrm.h"
#include "sales/ui/SellOrderDetailFrm.h"
#include "sales/ui/SellOrderSaveOptionFrm.h"
#include "support/ProgramTest.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTest>

namespace {

class SalesKeysTest : public StartedProgramTest {
protected:
    void SetUp() override
    {
        StartedProgramTest::SetUp();
        Exec(QStringLiteral("INSERT INTO ProductDefine (Pdt_Name, Pdt_FullName, ParentCode, PdtCode, SortFlg, Unit, "
                            "QryCode, DefaultPrice, BarCode) VALUES ('毛巾', '毛巾', 'P', '10001', 0, '条', 'P-1', 20, ''), "
                            "('香皂', '香皂', 'P', '10003', 0, '块', 'P-2', 10, '')"));
        Exec(QStringLiteral("INSERT INTO PdtCount (PdtCode, PdtStyleString, WarehouseId, PdtCount, PdtPrice) "
                            "VALUES ('10001', '', 1, 10, 8), ('10003', '', 1, 10, 5)"));
        Exec(QStringLiteral("INSERT INTO SupplierInfo (SupplierName) VALUES ('供货甲')"));
        ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin")));
    }
    void Exec(const QString& sql)
    {
        QSqlQuery q(GetDBMgr()->GetConnection());
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    }
    static QVariant Value(const QString& sql, const QVariantList& params = {})
    {
        QSqlQuery q(GetDBMgr()->GetConnection());
        q.prepare(sql);
        for (const QVariant& v : params)
            q.addBindValue(v);
        return q.exec() && q.next() ? q.value(0) : QVariant();
    }
    static QWidget* Focused() { return QApplication::focusWidget(); }
    static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(Focused(), key, modifiers);
    }
    static void Type(const QString& text) { QTest::keyClicks(Focused(), text); }
    // Shows a dialog the modal runner hands over and waits until it has the keyboard.
    static bool Front(QDialog* d)
    {
        d->show();
        d->activateWindow();
        return QTest::qWaitFor([d] { return QApplication::activeWindow() == d; });
    }
    // Tab until `control` has the keyboard; false when it never does.
    static bool TabTo(QWidget* control)
    {
        for (int i = 0; i < 40 && Focused() != control; ++i)
            Press(Qt::Key_Tab);
        return Focused() == control;
    }
};

} // namespace

TEST_F(SalesKeysTest, ASalesOrderIsEnteredAndSavedFromTheMainWindowWithoutTheMouse)
{
    TMainFrm* main = Main();
    main->show();
    ASSERT_TRUE(Front(main));
    QString number;
    ModalScript dialogs;
    dialogs.Then([&](QDialog* d) {
        auto* editor = qobject_cast<TSellOrderDetailFrm*>(d);
        EXPECT_NE(editor, nullptr);
        if (!editor || !Front(editor))
            return int(QDialog::Rejected);
        number = editor->CurOrderId;
        EXPECT_EQ(Focused(), editor->Edit12) << "the editor opens in the quick-add box";
        Type(QStringLiteral("10001"));
        Press(Qt::Key_Return);
        // A code typed while the lines have the keyboard goes into the quick-add box.
        editor->DBGrid1->setFocus(Qt::TabFocusReason);
        Type(QStringLiteral("10003"));
        EXPECT_EQ(Focused(), editor->Edit12);
        Press(Qt::Key_Return);
        EXPECT_EQ(editor->Lines()->Count(), 2);
        // Tab leaves the lines for the buttons under them.
        editor->DBGrid1->setFocus(Qt::TabFocusReason);
        Press(Qt::Key_Tab);
        EXPECT_EQ(Focused(), editor->Button4) << "保存订单";
        EXPECT_TRUE(KeyboardReach::FocusFrameOf(editor->Button4)->isVisible());
        dialogs.Then([](QDialog* o) {
            auto* option = static_cast<TSellOrderSaveOptionFrm*>(o);
            if (!Front(option))
                return int(QDialog::Rejected);
            EXPECT_EQ(Focused(), option->RadioButton(0)) << "the dialog opens in its first choice";
            Press(Qt::Key_Down); // "买家已付款"
            EXPECT_TRUE(option->RadioButton(1)->isChecked());
            EXPECT_TRUE(TabTo(option->Button1));
            Press(Qt::Key_Return); // "确定保存"
            return option->result();
        });
        Press(Qt::Key_Return);
        EXPECT_FALSE(editor->isVisible()) << "saved and closed";
        return editor->result();
    });
    // "销售管理", then its first function "商品日常销售".
    Press(Qt::Key_Down);
    Press(Qt::Key_Return);
    Press(Qt::Key_Return);
    ASSERT_EQ(dialogs.Shown().size(), 2);
    EXPECT_EQ(Value(QStringLiteral("SELECT SellState FROM SellOrders WHERE OrderId = ?"), {number}).toInt(),
              SellStateCode::Paid);
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM SellOrderItem WHERE OrderId = ?"), {number}).toInt(), 2);
}

TEST_F(SalesKeysTest, ATillCodeTypedOverTheLinesIsAddedAndEnterPaysAsF5)
{
    ModalScript dialogs;
    QString paid;
    dialogs.Then([&](QDialog* d) {
        auto* till = static_cast<TPosSaleFrm*>(d);
        if (!Front(till))
            return int(QDialog::Rejected);
        Type(QStringLiteral("10001"));
        Press(Qt::Key_Return);
        till->DBGrid1->setFocus(Qt::TabFocusReason);
        Type(QStringLiteral("10003"));
        EXPECT_EQ(Focused(), till->Edit1) << "the digits went into the code box";
        EXPECT_EQ(till->Edit1->text(), QStringLiteral("10003"));
        Press(Qt::Key_Return);
        EXPECT_EQ(till->LineModel()->rowCount(), 2);
        // Tab leaves the lines.
        till->DBGrid1->setFocus(Qt::TabFocusReason);
        Press(Qt::Key_Tab);
        EXPECT_NE(Focused(), till->DBGrid1);

        // Payment: Enter in the remark starts a new line there; Enter over the amount pays.
        dialogs.Then([&paid](QDialog* p) {
            auto* pay = static_cast<TPosSalePayFrm*>(p);
            if (!Front(pay))
                return int(QDialog::Rejected);
            EXPECT_EQ(Focused(), pay->Edit2);
            Type(QStringLiteral("50"));
            EXPECT_EQ(pay->Edit3->text(), QStringLiteral("20")) << "the change";
            EXPECT_TRUE(TabTo(pay->Memo1));
            Type(QStringLiteral("ab"));
            Press(Qt::Key_Return);
            Type(QStringLiteral("cd"));
            EXPECT_EQ(pay->Memo1->toPlainText(), QStringLiteral("ab\ncd"));
            EXPECT_FALSE(pay->Paid);
            EXPECT_TRUE(TabTo(pay->Edit2));
            Press(Qt::Key_Return);
            EXPECT_TRUE(pay->Paid);
            paid = pay->Paid ? QStringLiteral("yes") : QString();
            return pay->result();
        });
        const QString number = till->OrderNo;
        Press(Qt::Key_F5);
        EXPECT_EQ(Value(QStringLiteral("SELECT State FROM SellOrders WHERE OrderId = ?"), {number}).toInt(), 98);
        EXPECT_EQ(Value(QStringLiteral("SELECT Rem FROM SellOrders WHERE OrderId = ?"), {number}).toString(),
                  QStringLiteral("ab\ncd"));
        EXPECT_EQ(till->LineModel()->rowCount(), 0) << "the next sale";
        if (!QTest::qWaitFor([till] { return Focused() == till->Edit1; })) {
            ADD_FAILURE() << "the keyboard is not back in the code box";
            return int(QDialog::Rejected);
        }
        Press(Qt::Key_Escape);
        return till->result();
    });
    Main()->MenuItemClick(1, 1);
    EXPECT_EQ(dialogs.Shown().size(), 2); // till, payment
    EXPECT_EQ(paid, QStringLiteral("yes"));
}

TEST_F(SalesKeysTest, AfterARefusalTheKeyboardIsInTheFieldTheMessageNames)
{
    EnterClosedMessageBoxes boxes;
    ModalScript dialogs;
    dialogs.Then([&](QDialog* d) {
        auto* editor = static_cast<TBuyOrderDetailFrm*>(d);
        if (!Front(editor))
            return int(QDialog::Rejected);
        // A code without a price: the price is asked for and typed next.
        Type(QStringLiteral("10001"));
        Press(Qt::Key_Return);
        EXPECT_EQ(boxes.Last(), QStringLiteral("请输入采购单价!"));
        EXPECT_TRUE(QTest::qWaitFor([editor] { return Focused() == editor->Edit10; })) << "the price box";
        Type(QStringLiteral("12"));
        Press(Qt::Key_Return);
        EXPECT_EQ(editor->Lines()->Count(), 1) << "the price typed where the message asked, Enter adds";

        // "保存订单" without a supplier: the supplier box has the keyboard; an arrow key
        // chooses it.
        EXPECT_TRUE(TabTo(editor->Button4));
        Press(Qt::Key_Space);
        EXPECT_EQ(boxes.Last(), QStringLiteral("请选择供应商!"));
        EXPECT_TRUE(QTest::qWaitFor([editor] { return Focused() == editor->ComboBox1; })) << "the supplier box";
        Press(Qt::Key_Down);
        EXPECT_EQ(editor->ComboBox1->currentText(), QStringLiteral("供货甲"));

        // "点此添加" is reached by Tab and opens the supplier list.
        dialogs.Then([](QDialog* list) {
            EXPECT_EQ(list->objectName(), QStringLiteral("SupplierEditFrm"));
            return int(QDialog::Rejected);
        });
        EXPECT_TRUE(TabTo(editor->Button7));
        Press(Qt::Key_Return);
        EXPECT_EQ(dialogs.Shown().size(), 2);
        editor->Button5->click(); // "放弃保存返回"
        return editor->result();
    });
    Main()->MenuItemClick(2, 0); // "商品采购"
    EXPECT_EQ(boxes.Unreached, 0);
}

TEST_F(SalesKeysTest, TheLineEditorOpensInTheSearchBoxWhereATypedCodeIsFoundAndAdded)
{
    ModalScript dialogs;
    dialogs.Then([&](QDialog* d) {
        auto* editor = qobject_cast<TSellOrderDetailFrm*>(d);
        EXPECT_NE(editor, nullptr);
        if (!editor || !Front(editor))
            return int(QDialog::Rejected);
        dialogs.Then([](QDialog* l) {
            auto* item = qobject_cast<TOrderItemFrm*>(l);
            EXPECT_NE(item, nullptr);
            if (!item || !Front(item))
                return int(QDialog::Rejected);
            // Not in the search kind before the box, where the digits went nowhere and Enter
            // pressed "添加" on the tree's root ("不能对商品类别进行操作!").
            EXPECT_EQ(Focused(), item->PdtTreeFrm->Edit1) << "the search box";
            Type(QStringLiteral("10003"));
            Press(Qt::Key_Return);
            EXPECT_EQ(item->QryFrm->SelectedPdtCode(), QStringLiteral("10003"));
            EXPECT_EQ(Focused(), item->PdtTreeFrm->Edit1);
            EXPECT_TRUE(TabTo(item->Edit4)) << "销售数量";
            Type(QStringLiteral("2"));
            Press(Qt::Key_Return); // "添加"
            Press(Qt::Key_Escape);
            return item->result();
        });
        auto* add = editor->findChild<QPushButton*>(QStringLiteral("Button1"));
        EXPECT_TRUE(add && TabTo(add)) << "添加";
        Press(Qt::Key_Return);
        EXPECT_EQ(editor->Lines()->Count(), 1);
        if (editor->Lines()->Count() == 1) {
            EXPECT_EQ(editor->Lines()->Line(0).PdtCode, QStringLiteral("10003"));
            EXPECT_EQ(editor->Lines()->Line(0).ItemCount, 2);
        }
        editor->Button5->click(); // "放弃保存返回"
        return editor->result();
    });
    // "销售管理", then its first function "商品日常销售".
    Main()->show();
    ASSERT_TRUE(Front(Main()));
    Press(Qt::Key_Down);
    Press(Qt::Key_Return);
    Press(Qt::Key_Return);
    EXPECT_EQ(dialogs.Shown().size(), 2); // editor, line editor
}
