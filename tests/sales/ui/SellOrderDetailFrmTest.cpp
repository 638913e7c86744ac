// The sales order editor on a new order, as a user of "商品日常销售" would use it: quick
// add, the line editor, discount, and the close path with its question, the save-option
// dialog, the whole-order save and the order number given back.
#include "core/CommonInfo.h"
#include "core/DBMgr.h"
#include "core/IniFile.h"
#include "core/SqlFragments.h"
#include "sales/OrderDao.h"
#include "sales/SellOrderListColumns.h"
#include "core/SysDao.h"
#include "core/SysRecords.h"
#include "core/Utils.h"
#include "core/ui/kit/ComboFill.h"
#include "core/ui/kit/MyButton1.h"
#include "partners/WarehouseDao.h"
#include "products/ui/PdtStyleSelFrm.h"
#include "core/ui/kit/QryFrm.h"
#include "sales/ui/OrderLinesModel.h"
#include "sales/ui/SellOrderDetailFrm.h"
#include "sales/ui/SellOrderSaveOptionFrm.h"
#include "sales/OrderTestSupport.h"
#include "support/CommitCounter.h"
#include "support/PdfReadBack.h"
#include "support/SeenInput.h"
#include "support/ShownWindow.h"
#include "support/WindowTest.h"

#include <QApplication>
#include <QDate>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QComboBox>
#include <QLabel>
#include <QDateTimeEdit>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTest>

namespace {

// Every test starts from the same data: one product, code 10001 with barcode 6901 and a default
// price of 20. Its stock is 5 at price 8 in one warehouse. The user is logged in with every right.
// The money and stock figures checked below are worked from these numbers.
class SellOrderDetailTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The default price of 20 is what new lines are priced at. For example, 2 towels make 40
        // and 3 make 60 in the later checks.
        Exec(QStringLiteral("INSERT INTO ProductDefine (Pdt_Name, Pdt_FullName, ParentCode, PdtCode, SortFlg, Unit, "
                            "QryCode, DefaultPrice, BarCode) VALUES ('毛巾', '毛巾', 'P', '10001', 0, '条', 'P-1', 20, '6901')"));
        Exec(QStringLiteral("INSERT INTO Warehouse (Name) VALUES ('一号仓')"));
        // MAX(Id) is taken as the Id of the warehouse just inserted. Enter and StockCount use it
        // to choose and read this warehouse.
        m_wh = Value(QStringLiteral("SELECT MAX(Id) FROM Warehouse")).toInt();
        // There are 5 towels in stock at 8 each. Deliveries take from this count, and the month's
        // cost is read back against the price, for example 2 left × 8 = 16.
        Exec(QStringLiteral("INSERT INTO PdtCount (PdtCode, PdtStyleString, WarehouseId, PdtCount, PdtPrice) "
                            "VALUES ('10001', '', ?, 5, 8)"),
             {m_wh});
        // The lowest SysUser Id is the logged-in user. The shop test later looks up that user's
        // administrator row.
        m_user = Value(QStringLiteral("SELECT MIN(Id) FROM SysUser")).toInt();
        LoginInfo info;
        info.UserId = m_user;
        // All rights are set so that any save state can be chosen.
        // StateChangesAndWholeReturnFollowTheRights swaps in a narrower login after the order is
        // stored.
        info.Rights.fill(true);
        GetCommonInfo()->SetLoginInfo(info);
        // The common lists are loaded after the login has been set.
        GetCommonInfo()->LoadCommonLists();
    }
    // This is the counter of sales order numbers. A new order draws Counter()+1, and leaving it
    // unsaved hands the number back, so the counter returns to its old value.
    int Counter() { return SysDao().GetOrderInt(SysDao::SellOrderKind); }
    // The column is spliced into the SQL text with arg, so callers may pass an expression such as
    // COUNT(*) as well as a column name. The order number is bound as a parameter.
    QVariant Order(const QString& column, const QString& orderId)
    {
        return Value(QStringLiteral("SELECT %1 FROM SellOrders WHERE OrderId = ?").arg(column), {orderId});
    }
    // This is the towel count in the fixture's warehouse only. Each delivery or return below is
    // checked against it.
    double StockCount() { return Value(QStringLiteral("SELECT PdtCount FROM PdtCount WHERE PdtCode = '10001' AND WarehouseId = ?"), {m_wh}).toDouble(); }

    // A new order with `count` towels quick-added, warehouse chosen, discount 5.
    void Enter(TSellOrderDetailFrm& frm, int count)
    {
        // Mode 0 opens a new order; EachModeShowsItsCaptionsAndToolsAsSeen checks its title
        // "增加销售订单".
        frm.PrepareOrder(0);
        frm.show();
        // An ASSERT inside a void helper only returns from the helper. If the window never shows,
        // the calling test goes on and fails on its own checks.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frm));
        // The warehouse is chosen by its Id, not by its row in the box, so the towels are taken
        // from the fixture's stock.
        SelectComboId(frm.ComboBox3, m_wh);
        // The quantity is set before the code because QuickAddItem adds the code in Edit12 with
        // the count in Edit13. With count 2, the line is 2 × 20 = 40.
        frm.Edit13->setText(QString::number(count));
        frm.Edit12->setText(QStringLiteral("10001"));
        frm.QuickAddItem();
        // A discount of 5 turns a total of 40 into the 35 shown in Edit5.
        frm.Edit3->setText(QStringLiteral("5"));
    }
    // The save-option dialog answered with the button of `state` (or left with "返回修改").
    static ModalScript::Step Option(int radio, bool confirm = true)
    {
        // The step answers the save-option dialog. Radio indexes 0 to 5 stand for states 88, 89,
        // 90, 91, 92 and 110. Button1 confirms and Button2 is "返回修改". The dialog's result is
        // returned so the script records how it ended.
        return [radio, confirm](QDialog* d) {
            auto* f = static_cast<TSellOrderSaveOptionFrm*>(d);
            f->RadioButton(radio)->setChecked(true);
            (confirm ? f->Button1 : f->Button2)->click();
            return f->result();
        };
    }
    // Both fields are filled in by SetUp before any test body runs.
    int m_wh = 0;
    int m_user = 0;
};

} // namespace

TEST_F(SellOrderDetailTest, NewOrderDeliveredThroughTheCloseQuestionTakesItsGoods)
{
    // The counter is read before the order opens. The new order must then take before+1.
    const int before = Counter();
    TSellOrderDetailFrm frm;
    Enter(frm, 2);
    // The order key is the number drawn, and Edit1 shows it as CreateOrderNo formats it.
    EXPECT_EQ(frm.OrderKey, before + 1);
    EXPECT_EQ(frm.Edit1->text(), CreateOrderNo(before + 1, 1));
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("增加销售订单"));
    // One line was added, and the code box is emptied ready for the next code. 2 × 20 = 40 and 40
    // − 5 = 35.
    ASSERT_EQ(frm.Lines()->Count(), 1);
    EXPECT_TRUE(frm.Edit12->text().isEmpty());
    EXPECT_EQ(frm.Edit2->text(), QStringLiteral("40"));
    EXPECT_EQ(frm.Edit5->text(), QStringLiteral("35"));
    EXPECT_TRUE(frm.Changed);

    // By barcode, quantity 1.
    frm.ComboBox7->setCurrentIndex(1);
    // With the box switched to barcodes, 6901 finds the same product. The new line is numbered Idd
    // 2 after the first.
    frm.Edit13->setText(QStringLiteral("1"));
    frm.Edit12->setText(QStringLiteral("6901"));
    frm.QuickAddItem();
    ASSERT_EQ(frm.Lines()->Count(), 2);
    EXPECT_EQ(frm.Lines()->Line(1).Idd, 2);
    // An unknown code keeps its text.
    frm.Edit12->setText(QStringLiteral("nope"));
    // An unknown code adds nothing and shows the product-missing message. The text stays in the
    // box so it can be corrected.
    frm.QuickAddItem();
    EXPECT_EQ(msgs.Last(), QStringLiteral("此输入编号对应的商品不存在，请检查商品树定义!"));
    EXPECT_EQ(frm.Lines()->Count(), 2);
    EXPECT_EQ(frm.Edit12->text(), QStringLiteral("nope"));
    // Quick-added lines live only in the editor's model until the whole order is saved.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrderItem")), 0) << "lines stay in memory";

    // The dialog will be answered with radio 2, which is state 90, a delivery that moves the
    // goods.
    ModalScript script;
    script.Then(Option(2)); // "卖家已发货"
    // Closing asks whether to save. The scripted Yes leads on to the save-option dialog and then
    // to the whole-order save.
    msgs.Script({MessageService::Yes});
    frm.close();
    EXPECT_FALSE(frm.isVisible());
    EXPECT_TRUE(frm.Saved);
    const QString id = frm.Edit1->text();
    EXPECT_EQ(Order(QStringLiteral("SellState"), id).toInt(), 90);
    EXPECT_DOUBLE_EQ(Order(QStringLiteral("Discount"), id).toDouble(), 5);
    EXPECT_EQ(Order(QStringLiteral("WarehouseId"), id).toInt(), m_wh);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrderItem WHERE OrderId = ?"), {id}), 2);
    // Three towels went out in two lines (2 + 1), so 5 − 3 = 2 are left.
    EXPECT_DOUBLE_EQ(StockCount(), 2);
    // The month's stock value fell with the goods: the 2 towels left at 8 each.
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT Cost FROM PdtCost WHERE CostYear = ? AND CostMonth = ?"),
                           {QDate::currentDate().year(), QDate::currentDate().month()})
                         .toDouble(),
                     16);
    // A saved order keeps its number, so the counter stays at before+1 and is not handed back.
    EXPECT_EQ(Counter(), before + 1) << "a saved number is kept";
    EXPECT_TRUE(msgs.Texts().contains(QStringLiteral("保存成功!")));
}

// Nine towels against a stock of 5 cannot be delivered. The order is still saved, but in 88, and
// the stock stays at 5. The stock message comes after the success text.
TEST_F(SellOrderDetailTest, ShortStockKeepsTheNewOrderIn88AfterItsSuccessText)
{
    TSellOrderDetailFrm frm;
    Enter(frm, 9);
    ModalScript script;
    // Radio 3 is state 91. The stock check refuses it here.
    script.Then(Option(3)); // "交易成功"
    msgs.Script({MessageService::Yes});
    frm.close();
    const QString id = frm.Edit1->text();
    EXPECT_EQ(Order(QStringLiteral("SellState"), id).toInt(), 88);
    EXPECT_DOUBLE_EQ(StockCount(), 5);
    const QStringList texts = msgs.Texts();
    ASSERT_GE(texts.size(), 2);
    EXPECT_EQ(texts.at(texts.size() - 2), QStringLiteral("保存成功!"));
    EXPECT_EQ(texts.last(), QStringLiteral("此销售订单所售商品量超出当前库存最大数,状态未能设置成功！"));
}

// Each case closes a new order with one towel and scripts the answer to the close question. "no"
// drops the order and hands the number back. "cancel" keeps the window open. "back to editing"
// answers Yes and then leaves the option dialog with 返回修改. "yes in 88" stores the order.
TEST_F(SellOrderDetailTest, ClosePathCases)
{
    struct Case {
        const char* name;
        QList<MessageService::Answer> answers;
        bool confirmOption;
        bool open;     // the window is still open afterwards
        bool stored;   // an order row exists
        bool givenBack;
    };
    const Case cases[] = {
        {"no", {MessageService::No}, true, false, false, true},
        {"cancel", {MessageService::Cancel}, true, true, false, false},
        {"back to editing", {MessageService::Yes}, false, true, false, false},
        {"yes in 88", {MessageService::Yes}, true, false, true, false},
    };
    // A new editor is made for every case, so no state carries over from the case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = Counter();
        TSellOrderDetailFrm frm;
        Enter(frm, 1);
        ModalScript script;
        script.Then(Option(0, c.confirmOption));
        // The answers are queued in order for the close question and anything asked after it.
        for (auto a : c.answers)
            msgs.Script({a});
        frm.close();
        const QString id = frm.Edit1->text();
        EXPECT_EQ(frm.isVisible(), c.open);
        // COUNT(*) goes through the Order helper, so this counts stored rows with this order's
        // number.
        EXPECT_EQ(Order(QStringLiteral("COUNT(*)"), id).toInt() > 0, c.stored);
        // Only a dropped order hands its number back. An order stored or still open keeps
        // before+1.
        EXPECT_EQ(Counter(), c.givenBack ? before : before + 1);
        // While the window is still open, the number is still drawn. Button5 must hand it back and
        // close without asking again.
        if (c.open) {
            // "放弃保存返回" closes without a question and gives the number back.
            const int questions = int(msgs.Entries().size());
            frm.Button5Click();
            EXPECT_FALSE(frm.isVisible());
            // No entry was added to the message log, which shows that no question was asked.
            EXPECT_EQ(int(msgs.Entries().size()), questions);
            EXPECT_EQ(Counter(), before);
            EXPECT_EQ(Order(QStringLiteral("COUNT(*)"), id).toInt(), 0);
        }
        // The log is emptied so the next case's Last and Entries see only its own messages.
        msgs.Clear();
    }

    // Unchanged: no question, the number goes back.
    const int before = Counter();
    TSellOrderDetailFrm frm;
    frm.PrepareOrder(0);
    frm.show();
    // With nothing entered, saving only reports that there is nothing to save.
    frm.Button4Click();
    EXPECT_EQ(msgs.Last(), QStringLiteral("无信息可保存！"));
    // An unchanged order closes without a question, and its number goes back.
    frm.close();
    EXPECT_FALSE(frm.isVisible());
    EXPECT_EQ(Counter(), before);
}

TEST_F(SellOrderDetailTest, SaveWithAnEmptyBoxNamesItAndWritesNothing)
{
    TSellOrderDetailFrm frm;
    Enter(frm, 1);
    // Index −1 leaves the source box empty. Saving must name the box and store no order row.
    frm.ComboBox2->setCurrentIndex(-1);
    msgs.Script({MessageService::Yes});
    frm.Button4Click();
    EXPECT_TRUE(frm.isVisible());
    EXPECT_EQ(msgs.Last(), QStringLiteral("请选择来源!"));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrders")), 0);
    // Button5 leaves without saving.
    frm.Button5Click();
}

TEST_F(SellOrderDetailTest, KeysAddDeleteAndStepTheQuantityOnlyWhileTheEditorIsInFront)
{
    TSellOrderDetailFrm frm;
    frm.PrepareOrder(0);
    frm.show();
    // Key events only reach the editor once its window is active, so the test waits for that.
    frm.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frm));
    SelectComboId(frm.ComboBox3, m_wh);

    frm.Edit12->setFocus();
    frm.Edit12->setText(QStringLiteral("10001"));
    // Return in the code box adds the code once; a second add would make two lines.
    QTest::keyClick(frm.Edit12, Qt::Key_Return);
    ASSERT_EQ(frm.Lines()->Count(), 1) << "Enter adds once";
    frm.Edit12->setText(QStringLiteral("10001"));
    frm.Edit13->setFocus();
    // Keypad Enter in the quantity box adds the code as well. Focus then returns to the code box
    // for the next code.
    QTest::keyClick(frm.Edit13, Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_EQ(frm.Lines()->Count(), 2);
    EXPECT_EQ(QApplication::focusWidget(), frm.Edit12) << "the keyboard goes to the code box for the next code";

    // numpad + and - step the quantity, never below 1; they are not typed into the field.
    frm.Edit13->setFocus();
    // The numpad minus lowers the quantity but never below 1, and the sign is not typed into the
    // box.
    QTest::keyClick(frm.Edit13, Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(frm.Edit13->text(), QStringLiteral("1"));
    frm.Edit13->setText(QStringLiteral("1.5"));
    // Numpad plus adds 1: 1.5 becomes 2.5. QuickCount holds the same value as a number.
    QTest::keyClick(frm.Edit13, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(frm.Edit13->text(), QStringLiteral("2.5"));
    EXPECT_FLOAT_EQ(frm.QuickCount, 2.5f);
    // Nor does the quantity take a sign from the main keys.
    frm.Edit13->setCursorPosition(0);
    ASSERT_EQ(QApplication::focusWidget(), frm.Edit13);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Minus);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Plus);
    EXPECT_EQ(frm.Edit13->text(), QStringLiteral("2.5"));

    // Delete and the numpad signs, each sent to the control that has the keyboard: on the
    // lines and in the quick-add boxes they are commands (never typed); in a field the
    // user writes in (client name, remark) they edit its text and leave the lines alone.
    struct Case {
        const char* what;
        QWidget* control;
        Qt::Key key;
        // A null textAfter marks the line grid, which has no text to compare.
        const char* textAfter; // the control's text, "ab" before with the caret at the start
        int linesAfter;        // of 2
        // The quantity starts each case at 2. Numpad plus gives 3, minus gives 1, and any other
        // key leaves 2.
        const char* countAfter; // quick-add quantity, "2" before
    } cases[] = {
        {"Delete on the line grid", frm.DBGrid1, Qt::Key_Delete, nullptr, 1, "2"},
        {"Delete in the remark", frm.Memo1, Qt::Key_Delete, "b", 2, "2"},
        {"Delete in the client name", frm.Edit8, Qt::Key_Delete, "b", 2, "2"},
        {"Delete in the code box", frm.Edit12, Qt::Key_Delete, "b", 2, "2"},
        {"numpad + in the code box", frm.Edit12, Qt::Key_Plus, "ab", 2, "3"},
        {"numpad - in the code box", frm.Edit12, Qt::Key_Minus, "ab", 2, "1"},
        {"numpad + on the line grid", frm.DBGrid1, Qt::Key_Plus, nullptr, 2, "3"},
        {"numpad - in the remark", frm.Memo1, Qt::Key_Minus, "-ab", 2, "2"},
    };
    // Each case sends one key to one control and then checks the lines, the quick-add quantity and
    // the control's own text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The grid's Delete case removes a line, so lines are quick-added until there are two
        // again.
        while (frm.Lines()->Count() < 2) {
            frm.Edit12->setText(QStringLiteral("10001"));
            frm.QuickAddItem();
        }
        frm.Edit13->setText(QStringLiteral("2"));
        // A line edit or remark gets "ab" with the caret before the "a". Delete then leaves "b"
        // and a typed minus gives "-ab".
        if (auto* edit = qobject_cast<QLineEdit*>(c.control)) {
            edit->setText(QStringLiteral("ab"));
            edit->setCursorPosition(0);
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(c.control)) {
            memo->setPlainText(QStringLiteral("ab"));
            memo->moveCursor(QTextCursor::Start);
        } else {
            // For the grid, row 0 is made current, so Delete has a line to remove.
            frm.DBGrid1->setCurrentIndex(frm.DBGrid1->model()->index(0, 1));
        }
        c.control->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), c.control);
        // Delete is sent as a plain key and the signs as numpad keys. The numpad keys are the ones
        // the editor treats as commands.
        const Qt::KeyboardModifiers mods = c.key == Qt::Key_Delete ? Qt::NoModifier : Qt::KeypadModifier;
        QTest::keyClick(QApplication::focusWidget(), c.key, mods);
        EXPECT_EQ(frm.Lines()->Count(), c.linesAfter);
        EXPECT_EQ(frm.Edit13->text(), QString::fromUtf8(c.countAfter));
        if (auto* edit = qobject_cast<QLineEdit*>(c.control))
            EXPECT_EQ(edit->text(), QString::fromUtf8(c.textAfter));
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(c.control))
            EXPECT_EQ(memo->toPlainText(), QString::fromUtf8(c.textAfter));
    }
    // The boxes are cleared and Button3 deletes lines until one is left, so the next part starts
    // from a known state.
    frm.Edit12->clear();
    frm.Memo1->clear();
    frm.Edit13->setText(QStringLiteral("1"));
    while (frm.Lines()->Count() > 1)
        frm.Button3Click();

    // The Enter that closes a guarded message adds nothing.
    class EnterInBox : public MessageRecorder {
    public:
        QLineEdit* edit = nullptr;
        void Information(QWidget* w, const QString& text, const QString& title) override
        {
            MessageRecorder::Information(w, text, title);
            QTest::keyClick(edit, Qt::Key_Return);
        }
    } box;
    box.edit = frm.Edit12;
    frm.Edit12->setFocus();
    frm.Edit12->setText(QStringLiteral("nope"));
    // The refused code raises exactly one message. The inner Return adds nothing, so there is
    // still one line.
    QTest::keyClick(frm.Edit12, Qt::Key_Return);
    EXPECT_EQ(box.Texts(), QStringList{QStringLiteral("此输入编号对应的商品不存在，请检查商品树定义!")});
    EXPECT_EQ(frm.Lines()->Count(), 1);
    // The keyboard is back in the code box with the refused code chosen: the next code
    // typed replaces it and Enter adds it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == frm.Edit12; }));
    // The refused code is selected, so typed keys replace it and do not append to it.
    EXPECT_EQ(frm.Edit12->selectedText(), QStringLiteral("nope"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("10001"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The replacement code is added by Enter, making a second line, and Button3 then removes it.
    EXPECT_EQ(frm.Lines()->Count(), 2);
    frm.Button3Click();

    // Button5 hides the editor. After that the keys must no longer act on its lines.
    frm.Button5Click();
    // Hidden: the keys change nothing.
    frm.Lines()->Add(SellOrderItemInfo{});
    QTest::keyClick(frm.Edit8, Qt::Key_Delete);
    EXPECT_EQ(frm.Lines()->Count(), 2);
}

TEST_F(SellOrderDetailTest, PrepaidOf110BecomesReceivedAndTheRestReceivable)
{
    TSellOrderDetailFrm frm;
    // Five towels at 20 with the discount set to 0 make 100. This is the total the prepaid amount
    // is split against.
    Enter(frm, 5);
    frm.Edit3->setText(QStringLiteral("0"));
    ASSERT_EQ(frm.Edit5->text(), QStringLiteral("100"));
    ModalScript script;
    // Radio 5 is state 110, with 30 typed as the advance and confirmed.
    script.Then([](QDialog* d) {
        auto* f = static_cast<TSellOrderSaveOptionFrm*>(d);
        f->RadioButton(5)->setChecked(true);
        f->Edit2->setText(QStringLiteral("30"));
        f->Button1->click();
        return f->result();
    });
    // Button4 saves directly and shows the option dialog without the close question.
    frm.Button4Click();
    const QString id = frm.Edit1->text();
    EXPECT_EQ(Order(QStringLiteral("SellState"), id).toInt(), 110);
    // The 30 typed is stored as received and the remaining 100 − 30 = 70 as receivable. PreIncome
    // stays 0, and all 5 towels leave stock.
    EXPECT_DOUBLE_EQ(Order(QStringLiteral("ActuallyIncome"), id).toDouble(), 30);
    EXPECT_DOUBLE_EQ(Order(QStringLiteral("ShouldIncome"), id).toDouble(), 70);
    EXPECT_DOUBLE_EQ(Order(QStringLiteral("PreIncome"), id).toDouble(), 0);
    EXPECT_DOUBLE_EQ(StockCount(), 0);
}

TEST_F(SellOrderDetailTest, ANewOrderPrintsBeforeItIsSaved)
{
    // The SellOrder report is installed first, because printing needs it.
    ASSERT_TRUE(InstallShippedReport(ProgramDir(), QStringLiteral("SellOrder")));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("sell.pdf"));
    TSellOrderDetailFrm frm;
    Enter(frm, 3);
    // The other payment is set to 1, so the printed total is 60 − 5 − 1 = 54.
    frm.Edit4->setText(QStringLiteral("1"));
    ModalScript dialogs;
    QString proposed;
    // The preview is saved to the temporary PDF. The file name the editor proposed is kept for the
    // check below.
    dialogs.Then(SavePreviewTo(pdf, &proposed));
    frm.Button6Click();
    ASSERT_EQ(dialogs.Shown().size(), 1);
    // Proposed under the report and the order number; the message says where it went.
    EXPECT_EQ(QFileInfo(proposed).fileName(), QStringLiteral("SellOrder-") + frm.Edit1->text() + QStringLiteral(".pdf"));
    EXPECT_EQ(msgs.Texts(), QStringList{SavedPdfMessage(pdf)});

    const QString printed = PdfTextWithoutSpace(pdf);
    // The date is printed in the form yyyy年MM月dd日, so it is searched for in that form.
    const QString date = frm.DateTimePicker1->date().toString(QStringLiteral("yyyy年MM月dd日"));
    // 3 x 20 = 60, less 5 discount and 1 other payment: 54.
    for (const QString& want : {frm.Edit1->text(), date, QStringLiteral("一号仓"), QStringLiteral("毛巾"),
                                QStringLiteral("10001"), QStringLiteral("60"), QStringLiteral("54"),
                                QStringLiteral("伍拾肆元整")})
        EXPECT_TRUE(printed.contains(want)) << want.toStdString() << "\n" << printed.toStdString();
    // Printing stores nothing: the new order has no row yet.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrders")), 0);
    frm.Button5Click();
}

TEST_F(SellOrderDetailTest, QuickAddAsksForTheStyleOfAProductWithStyleGroups)
{
    // There is one style group with two values, and the product is linked to it. Quick add must
    // then ask for a style before it adds a line.
    Exec(QStringLiteral("INSERT INTO StyleDefine (StyleName) VALUES ('颜色')"));
    const int colour = Value(QStringLiteral("SELECT Id FROM StyleDefine")).toInt();
    Exec(QStringLiteral("INSERT INTO AllStyle (StyleId, ItemName) VALUES (?, '红'), (?, '蓝')"), {colour, colour});
    const int blue = Value(QStringLiteral("SELECT Id FROM AllStyle WHERE ItemName = '蓝'")).toInt();
    Exec(QStringLiteral("INSERT INTO PdtStyle (PdtCode, StyleId) VALUES ('10001', ?)"), {colour});

    TSellOrderDetailFrm frm;
    frm.PrepareOrder(0);
    frm.show();
    ModalScript pickers;
    // The first picker is cancelled. No line may be added, and the code stays in the box.
    pickers.Then([](QDialog* d) { // cancelled: nothing added
        static_cast<TPdtStyleSelFrm*>(d)->Button2Click();
        return int(QDialog::Rejected);
    });
    pickers.Then([](QDialog* d) {
        auto* picker = static_cast<TPdtStyleSelFrm*>(d);
        // FormShow is called by hand because the step drives the picker without running it. The
        // first style box is then set to 蓝.
        picker->FormShow();
        QComboBox* c = picker->QryFrm->StyleCombo(0);
        c->setCurrentIndex(c->findText(QStringLiteral("蓝")));
        picker->Button1Click();
        return int(QDialog::Accepted);
    });
    frm.Edit12->setText(QStringLiteral("10001"));
    frm.QuickAddItem();
    EXPECT_EQ(frm.Lines()->Count(), 0);
    EXPECT_EQ(frm.Edit12->text(), QStringLiteral("10001"));
    frm.QuickAddItem();
    ASSERT_EQ(frm.Lines()->Count(), 1);
    // The line's style string pairs the group Id with the value Id, for example "1:2" if the group
    // is 1 and 蓝 is 2.
    EXPECT_EQ(frm.Lines()->Line(0).PdtStyleString, QStringLiteral("%1:%2").arg(colour).arg(blue));
    EXPECT_TRUE(frm.Lines()->Line(0).PdtStyleStringName.contains(QStringLiteral("蓝")));
    // Both quick adds opened the picker, one cancelled and one confirmed.
    EXPECT_EQ(pickers.Shown().size(), 2);
    frm.Button5Click();
}

TEST_F(SellOrderDetailTest, VipClientAddedOnceAndTakenFromTheList)
{
    Exec(QStringLiteral("INSERT INTO ClientInfo (ClientName, ClientType, ClientLevel, WangWang) VALUES ('老客户', 1, 13, 'old_ww')"));
    TSellOrderDetailFrm frm;
    frm.PrepareOrder(0);
    frm.show();
    // With no client name, the VIP add is refused with a message.
    frm.Button7Click();
    EXPECT_EQ(msgs.Last(), QStringLiteral("客户名称为空!"));

    // The name is typed with spaces around it, yet the stored row is found under '新客户' without
    // them.
    frm.Edit8->setText(QStringLiteral(" 新客户 "));
    frm.Edit9->setText(QStringLiteral("ww1"));
    frm.Button7Click();
    EXPECT_EQ(msgs.Last(), QStringLiteral("添加成功"));
    const int id = Value(QStringLiteral("SELECT Id FROM ClientInfo WHERE ClientName = '新客户'")).toInt();
    // The order takes the Id of the client row just made.
    EXPECT_EQ(frm.OrderClientId, id) << "the new client's own Id";
    EXPECT_EQ(Value(QStringLiteral("SELECT WangWang FROM ClientInfo WHERE Id = ?"), {id}).toString(), QStringLiteral("ww1"));
    // The same name again: refused.
    frm.Button7Click();
    EXPECT_EQ(msgs.Last(), QStringLiteral("此客户已经是本订单的客户,无需再次加入!"));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM ClientInfo WHERE ClientName = '新客户'")), 1);

    // Taking a client from the list.
    frm.Button8Click();
    EXPECT_TRUE(frm.Panel20->isVisible());
    frm.Edit14->setText(QStringLiteral("老"));
    frm.RefreshVipList();
    ASSERT_GE(frm.DBGrid2->model()->rowCount(), 1);
    frm.DBGrid2->setCurrentIndex(frm.DBGrid2->model()->index(0, 0));
    // Taking the current row closes the panel and fills the name, the WangWang and the client Id.
    frm.Button10Click();
    EXPECT_FALSE(frm.Panel20->isVisible());
    EXPECT_EQ(frm.Edit8->text(), QStringLiteral("老客户"));
    EXPECT_EQ(frm.Edit9->text(), QStringLiteral("old_ww"));
    EXPECT_EQ(frm.OrderClientId, Value(QStringLiteral("SELECT Id FROM ClientInfo WHERE ClientName = '老客户'")).toInt());
    frm.Button5Click();
}

// The VIP list's filter (name part and source) set at one order stays for the next: the
// list opened there lists only the clients it lets through, and nothing is taken from it
// unasked.
TEST_F(SellOrderDetailTest, TheVipFilterStaysForTheNextOrder)
{
    // Source 1 and the other source found next share one Code in Codes. Both are therefore choices
    // in the same source box.
    const int source = 1;
    const int otherSource = Value(QStringLiteral("SELECT Id FROM Codes WHERE Code = (SELECT Code FROM Codes WHERE Id = ?) "
                                                 "AND Id <> ? ORDER BY Id LIMIT 1"),
                                  {source, source})
                                .toInt();
    ASSERT_GT(otherSource, 0);
    // Two names contain "老" and two clients have source 1. Only 老客户 meets both filters, so it is
    // the only name the list may show.
    Exec(QStringLiteral("INSERT INTO ClientInfo (ClientName, ClientType, ClientLevel) VALUES ('老客户', ?, 13), "
                        "('老主顾', ?, 13), ('新客户', ?, 13)"),
         {source, otherSource, source});
    // The source is chosen in the box by its FullName, as the user sees it.
    const QString sourceName = Value(QStringLiteral("SELECT FullName FROM Codes WHERE Id = ?"), {source}).toString();
    // This reads the first column of each row of the VIP grid, which holds the client names.
    const auto listed = [](TSellOrderDetailFrm& f) {
        QStringList names;
        for (int r = 0; r < f.DBGrid2->model()->rowCount(); ++r)
            names << f.DBGrid2->model()->index(r, 0).data().toString();
        return names;
    };
    TSellOrderDetailFrm frm;
    frm.PrepareOrder(0);
    ShowWindow(&frm);
    ASSERT_TRUE(PressShown(frm.Button8));
    ASSERT_TRUE(frm.Panel20->isVisible());
    TypeSeen(frm.Edit14, QStringLiteral("老"));
    ChooseSeen(frm.ComboBox6, sourceName);
    // Button12 has no field here, so it is looked up by object name.
    ASSERT_TRUE(PressShown(frm.findChild<QPushButton*>(QStringLiteral("Button12")))); // 过滤
    EXPECT_EQ(listed(frm), QStringList{QStringLiteral("老客户")});
    ASSERT_TRUE(PressShown(frm.Button5)); // 放弃保存返回

    // The same editor opens on a new order. The panel is closed and no client is set;
    // OrderClientId −1 means none is taken.
    frm.PrepareOrder(0);
    ShowWindow(&frm);
    EXPECT_FALSE(frm.Panel20->isVisible());
    EXPECT_TRUE(frm.Edit8->text().isEmpty()) << "no client taken";
    EXPECT_EQ(frm.OrderClientId, -1);
    ASSERT_TRUE(PressShown(frm.Button8));
    // Reopening the panel shows the earlier filter, and the list is filtered by it straight away.
    EXPECT_EQ(frm.Edit14->text(), QStringLiteral("老"));
    EXPECT_EQ(frm.ComboBox6->currentText(), sourceName);
    EXPECT_EQ(listed(frm), QStringList{QStringLiteral("老客户")});
    ASSERT_TRUE(PressShown(frm.Button5)); // 放弃保存返回
}

namespace {
// The sales order list as the list window shows it, with the row of `orderId` current.
struct ListView : OrderListView {
    // The list is built over today's query with this order's row current. Modes 1 to 5 read the
    // order from that view.
    explicit ListView(const QString& orderId) : OrderListView(Today(), orderId) {}
    static SqlFragment Today()
    {
        // The date bounds run from one day before now to one day after. An order saved during the
        // test therefore falls inside, whatever the clock reads.
        const QDateTime today = QDateTime::currentDateTime();
        return OrderDao().GetSellOrderListSql(QString(), QString(), QString(), QString(), -1, -1, -1,
                                                             -1, -1, today.addDays(-1), today.addDays(1));
    }
};
} // namespace

TEST_F(SellOrderDetailTest, ModifyAndViewAnOrderFromTheList)
{
    // A stored order in 88 with two lines.
    TSellOrderDetailFrm frm;
    // A stored order is made in 88. It has two lines (2 towels and 1 towel) and the client 张三,
    // which every case below reopens.
    Enter(frm, 2);
    frm.Edit8->setText(QStringLiteral("张三"));
    frm.Edit13->setText(QStringLiteral("1"));
    frm.Edit12->setText(QStringLiteral("10001"));
    frm.QuickAddItem();
    ModalScript script;
    script.Then(Option(0));
    frm.Button4Click();
    const QString id = frm.Edit1->text();
    ASSERT_EQ(Order(QStringLiteral("SellState"), id).toInt(), 88);
    // The row version before the edits. The saved edit must raise it.
    const int version = Order(QStringLiteral("RowVersion"), id).toInt();

    struct Case {
        const char* name;
        MessageService::Answer answer; // to the close question
        bool deleteLine;
        int lines;   // stored afterwards
        bool saved;
    };
    // Each case deletes a line. Only Yes stores the edit, leaving 1 line; No and abandoning keep
    // the 2 stored lines.
    const Case cases[] = {
        {"no keeps the stored lines", MessageService::No, true, 2, false},
        {"abandon keeps the stored lines", MessageService::Ok, true, 2, false},
        {"yes stores the edit", MessageService::Yes, true, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new list view is built for each case, so the editor reads the stored state the case
        // before left.
        ListView list(id);
        frm.PrepareOrder(1, &list.view);
        frm.show();
        EXPECT_EQ(frm.windowTitle(), QStringLiteral("销售订单修改"));
        EXPECT_EQ(frm.Edit8->text(), QStringLiteral("张三"));
        EXPECT_EQ(GetComboId(frm.ComboBox3), m_wh);
        EXPECT_EQ(frm.Lines()->Count(), Count(QStringLiteral("SELECT COUNT(*) FROM SellOrderItem WHERE OrderId = ?"), {id}));
        const int counter = Counter();
        if (c.deleteLine) {
            frm.DBGrid1->setCurrentIndex(frm.Lines()->index(0, 0));
            frm.Button3Click();
        }
        // Ok marks leaving through Button5; it is not sent as an answer.
        if (c.answer == MessageService::Ok) {
            frm.Button5Click();
        } else {
            msgs.Script({c.answer});
            frm.close();
        }
        EXPECT_FALSE(frm.isVisible());
        EXPECT_EQ(frm.Saved, c.saved);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrderItem WHERE OrderId = ?"), {id}), c.lines);
        // Editing a stored order never touches the number counter, whether it is saved or not.
        EXPECT_EQ(Counter(), counter) << "an existing order gives no number back";
    }
    EXPECT_GT(Order(QStringLiteral("RowVersion"), id).toInt(), version);

    // A copy made stale by another window is refused and the window keeps the edit.
    ListView list(id);
    frm.PrepareOrder(1, &list.view);
    frm.show();
    // Another window is imitated by raising the row version behind the editor. Its copy is now
    // stale.
    Exec(QStringLiteral("UPDATE SellOrders SET RowVersion = RowVersion + 1 WHERE OrderId = ?"), {id});
    frm.Edit3->setText(QStringLiteral("7"));
    msgs.Clear();
    // The stale save is refused with the stale-copy message. The window stays open with the typed
    // 7 kept, and no success text is shown.
    frm.Button4Click();
    EXPECT_TRUE(frm.isVisible());
    ASSERT_FALSE(msgs.Texts().isEmpty());
    EXPECT_TRUE(msgs.Last().contains(OrderDao::StaleCopyMessage())) << msgs.Last().toStdString();
    EXPECT_FALSE(msgs.Texts().contains(QStringLiteral("保存成功!")));
    EXPECT_EQ(frm.Edit3->text(), QStringLiteral("7"));
    frm.Button5Click();

    // Viewing: nothing editable, keys change nothing, closing asks nothing.
    ListView view(id);
    // Mode 3 only views the order. The fields are read-only, the warehouse box is disabled and
    // Delete removes no line.
    frm.PrepareOrder(3, &view.view);
    frm.show();
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("查看订单详情"));
    EXPECT_TRUE(frm.Edit8->isReadOnly());
    EXPECT_FALSE(frm.ComboBox3->isEnabled());
    frm.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frm));
    frm.DBGrid1->setFocus();
    QTest::keyClick(frm.DBGrid1, Qt::Key_Delete);
    // The order kept the single line stored by the Yes case.
    EXPECT_EQ(frm.Lines()->Count(), 1);
    msgs.Clear();
    // Closing the view asks nothing, so the message log stays empty.
    frm.close();
    EXPECT_FALSE(frm.isVisible());
    EXPECT_TRUE(msgs.Texts().isEmpty());
}

TEST_F(SellOrderDetailTest, StateChangesAndWholeReturnFollowTheRights)
{
    struct Case {
        const char* name;
        int from;      // the state the order is saved in (radio of the save-option dialog)
        int mode;      // 2 or 5
        int pick;      // mode 2: the state picked
        QList<int> rights;
        int after;     // stored state afterwards
        QString message;
    };
    // This maps the option dialog's radio indexes to states. find turns a case's from state into
    // the radio that saves it.
    const int radio[] = {88, 89, 90, 91, 92, 110};
    const QString refused = QStringLiteral("您没有权限设置订单状态为此状态!");
    const Case cases[] = {
        {"88 to 90 without rights", 88, 2, 90, {}, 88, refused},
        {"88 to 90 with 4", 88, 2, 90, {4}, 90, QStringLiteral("设置状态成功!")},
        {"88 to 89 with 3", 88, 2, 89, {3}, 89, QStringLiteral("设置状态成功!")},
        {"88 to 89 with 4 only", 88, 2, 89, {4}, 88, refused},
        {"90 back to 88 with 4", 90, 2, 88, {4}, 90, refused},
        {"90 back to 88 with 34", 90, 2, 88, {34}, 88, QStringLiteral("设置状态成功!")},
        // Picking the stored state again changes no field: nothing to save.
        {"unchanged", 88, 2, 88, {34}, 88, QStringLiteral("无信息可保存！")},
        {"whole return from 88 with 4", 88, 5, 0, {4}, 92, QStringLiteral("整单退货成功!")},
        {"whole return from 90 with 4", 90, 5, 0, {4}, 90, refused},
        {"whole return from 90 with 34", 90, 5, 0, {34}, 92, QStringLiteral("整单退货成功!")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case first logs in with every right, so the order can be saved in its from state.
        // The stock is reset to 5 each time.
        LoginInfo all;
        all.UserId = m_user;
        all.Rights.fill(true);
        GetCommonInfo()->SetLoginInfo(all);
        Exec(QStringLiteral("UPDATE PdtCount SET PdtCount = 5"));
        TSellOrderDetailFrm frm;
        Enter(frm, 2);
        {
            ModalScript script;
            // The order is saved in the case's from state through the matching radio.
            script.Then(Option(int(std::find(std::begin(radio), std::end(radio), c.from) - std::begin(radio))));
            frm.Button4Click();
        }
        const QString id = frm.Edit1->text();
        ASSERT_EQ(Order(QStringLiteral("SellState"), id).toInt(), c.from);

        // The case's rights are then the only ones set true on a fresh login. The state change or
        // return is tried under this login.
        LoginInfo limited;
        limited.UserId = m_user;
        for (int k : c.rights)
            limited.Rights[size_t(k)] = true;
        GetCommonInfo()->SetLoginInfo(limited);
        ListView list(id);
        frm.PrepareOrder(c.mode, &list.view);
        frm.show();
        // The state box is enabled only in mode 2. Mode 5 is the whole return, with no state to
        // pick.
        EXPECT_EQ(frm.ComboBox1->isEnabled(), c.mode == 2);
        if (c.mode == 2) {
            SelectComboId(frm.ComboBox1, c.pick);
            // activated is emitted by hand because Qt only sends it when a user picks an entry,
            // not when the index is set in code.
            emit frm.ComboBox1->activated(frm.ComboBox1->currentIndex());
        }
        msgs.Clear();
        frm.Button4Click();
        EXPECT_TRUE(msgs.Texts().contains(c.message)) << msgs.Texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(Order(QStringLiteral("SellState"), id).toInt(), c.after);
        // Only state 90 holds the two towels delivered, so 5 − 2 = 3. Every other stored state,
        // including a return from 90, leaves 5.
        EXPECT_DOUBLE_EQ(StockCount(), c.after == 90 ? 3 : 5);
        // A refused change may leave the window open, so it is left through Button5.
        if (frm.isVisible())
            frm.Button5Click();
    }
}

TEST_F(SellOrderDetailTest, AStateChangeIsOneCommitThatKeepsTheLineRows)
{
    TSellOrderDetailFrm frm;
    // The order is stored in 88 with two lines, 2 towels and 1 towel, so 3 towels move with each
    // state change.
    Enter(frm, 2);
    frm.Edit13->setText(QStringLiteral("1"));
    frm.Edit12->setText(QStringLiteral("10001"));
    frm.QuickAddItem();
    {
        ModalScript script;
        script.Then(Option(0)); // saved in 88
        frm.Button4Click();
    }
    const QString id = frm.Edit1->text();
    // The Ids of the stored lines, in Idd order. A state change must keep these rows and not
    // rewrite them.
    const auto lineIds = [&] {
        QVariantList ids;
        QSqlQuery q(GetDBMgr()->GetConnection());
        q.prepare(QStringLiteral("SELECT Id FROM SellOrderItem WHERE OrderId = ? ORDER BY Idd"));
        q.addBindValue(id);
        q.exec();
        while (q.next())
            ids << q.value(0);
        return ids;
    };
    const QVariantList stored = lineIds();
    ASSERT_EQ(stored.size(), 2);

    const struct {
        int to;
        double stock; // towels left afterwards
    } steps[] = {{90, 2}, {91, 2}, {89, 5}, {110, 2}};
    // The steps run 90, 91, 89 and 110. Stock is 5 − 3 = 2 after 90 and stays 2 in 91. 89 puts the
    // towels back (5), and 110 takes them again (2).
    for (const auto& step : steps) {
        SCOPED_TRACE(step.to);
        ListView list(id);
        frm.PrepareOrder(2, &list.view);
        frm.show();
        frm.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frm));
        // The state picked with the arrow keys in its box.
        frm.ComboBox1->setFocus();
        // The state is picked from the keyboard. Down is pressed until the target shows, then Up,
        // each at most once per entry, so the target is reached from either side.
        for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up})
            for (int i = 0; i < frm.ComboBox1->count() && GetComboId(frm.ComboBox1) != step.to; ++i)
                QTest::keyClick(QApplication::focusWidget(), key);
        ASSERT_EQ(GetComboId(frm.ComboBox1), step.to);
        msgs.Clear();
        // Exactly one commit during the save shows that the state, the stock and the lines change
        // together.
        CommitCounter commits;
        // The save is clicked on the button picture's click area, as a user would click it.
        QTest::mouseClick(frm.PictureOf(frm.Button4)->ClickArea(), Qt::LeftButton);
        EXPECT_EQ(commits.Count(), 1);
        EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("设置状态成功!")});
        EXPECT_FALSE(frm.isVisible());
        EXPECT_EQ(Order(QStringLiteral("SellState"), id).toInt(), step.to);
        EXPECT_DOUBLE_EQ(StockCount(), step.stock);
        EXPECT_EQ(lineIds(), stored) << "the line rows stay";
    }
}

// A state change that moves the goods stores the order's shop as the shop of its charge
// stands when the state is saved: a shop given to the charge after the editor opened
// (here, or at another workstation) is the one stored, every time.
TEST_F(SellOrderDetailTest, AStateChangeStoresTheShopOfTheChargeAsItIsThen)
{
    TSellOrderDetailFrm frm;
    Enter(frm, 1);
    {
        ModalScript script;
        script.Then(Option(0)); // saved in 88
        frm.Button4Click();
    }
    const QString id = frm.Edit1->text();
    // The charge must be an administrator, in auth group 1. Its UserIdInGroup leads to the
    // AdminUser row that holds its shop.
    const int admin = Value(QStringLiteral("SELECT UserIdInGroup FROM SysUser WHERE Id = ? AND AuthGroupId = 1"), {m_user}).toInt();
    ASSERT_GT(admin, 0) << "the charge is an administrator";
    const int firstShop = Value(QStringLiteral("SELECT Shop FROM AdminUser WHERE Id = ?"), {admin}).toInt();
    // The first save stored the charge's shop as it was then.
    ASSERT_EQ(Order(QStringLiteral("ShopId"), id).toInt(), firstShop);
    Exec(QStringLiteral("INSERT INTO Shop (Name, ShortName) VALUES ('二店', '二店')"));
    const int secondShop = Value(QStringLiteral("SELECT MAX(Id) FROM Shop")).toInt();

    const struct {
        int to;
        int shop; // the charge's shop, given after the editor opened
    } steps[] = {{90, secondShop}, {88, firstShop}, {90, secondShop}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.to);
        ListView list(id);
        frm.PrepareOrder(2, &list.view);
        frm.show();
        Exec(QStringLiteral("UPDATE AdminUser SET Shop = ? WHERE Id = ?"), {step.shop, admin});
        SelectComboId(frm.ComboBox1, step.to);
        emit frm.ComboBox1->activated(frm.ComboBox1->currentIndex());
        msgs.Clear();
        frm.Button4Click();
        EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("设置状态成功!")});
        EXPECT_EQ(Order(QStringLiteral("SellState"), id).toInt(), step.to);
        EXPECT_EQ(Order(QStringLiteral("ShopId"), id).toInt(), step.shop);
    }
}

TEST_F(SellOrderDetailTest, ExchangeOfADeliveredOrderChangesGoodsTogetherOrNotAtAll)
{
    TSellOrderDetailFrm frm;
    // The order is saved in 90 with 2 towels, so the stock falls from 5 to 3.
    Enter(frm, 2);
    {
        ModalScript script;
        script.Then(Option(2)); // 90
        frm.Button4Click();
    }
    const QString id = frm.Edit1->text();
    ASSERT_EQ(Order(QStringLiteral("SellState"), id).toInt(), 90);
    ASSERT_DOUBLE_EQ(StockCount(), 3);

    // More than the stock: refused, old lines and stock stay.
    {
        ListView list(id);
        // Mode 4 is the exchange. The state box is disabled, and the lines can be changed.
        frm.PrepareOrder(4, &list.view);
        frm.show();
        EXPECT_EQ(frm.windowTitle(), QStringLiteral("保存退换货订单"));
        EXPECT_FALSE(frm.ComboBox1->isEnabled());
        // Nine more towels on top of the stored line are more than the stock can give. The
        // exchange is refused as a whole: the window closes unsaved, the stock stays 3 and the one
        // stored line stays.
        frm.Edit13->setText(QStringLiteral("9"));
        frm.Edit12->setText(QStringLiteral("10001"));
        frm.QuickAddItem();
        msgs.Clear();
        frm.Button4Click();
        EXPECT_FALSE(frm.isVisible());
        EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("此销售订单所换商品量超出当前库存最大数,商品退换未能成功！")});
        EXPECT_FALSE(frm.Saved);
        EXPECT_DOUBLE_EQ(StockCount(), 3);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrderItem WHERE OrderId = ?"), {id}), 1);
    }
    // Two towels become one: one comes back.
    {
        ListView list(id);
        frm.PrepareOrder(4, &list.view);
        frm.show();
        ASSERT_EQ(frm.Lines()->Count(), 1);
        frm.DBGrid1->setCurrentIndex(frm.Lines()->index(0, 0));
        // The 2-towel line is replaced by a single towel. One towel comes back, so 3 + 2 − 1 = 4,
        // and the order stays in 90.
        frm.Button3Click();
        frm.Edit13->setText(QStringLiteral("1"));
        frm.Edit12->setText(QStringLiteral("10001"));
        frm.QuickAddItem();
        msgs.Clear();
        frm.Button4Click();
        EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("商品退换货成功!")});
        EXPECT_TRUE(frm.Saved);
        EXPECT_DOUBLE_EQ(StockCount(), 4);
        EXPECT_EQ(Order(QStringLiteral("SellState"), id).toInt(), 90);
        EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT SUM(ItemCount) FROM SellOrderItem WHERE OrderId = ?"), {id}).toDouble(), 1);
    }
}

TEST_F(SellOrderDetailTest, QuickAddKindIsRememberedForTheNextOrder)
{
    TSellOrderDetailFrm frm;
    frm.PrepareOrder(0);
    frm.show();
    // Index 1 of the quick-add kind box is barcode, and the label shows it.
    frm.ComboBox7->setCurrentIndex(1);
    EXPECT_EQ(frm.Label21->text(), QStringLiteral("商品条形码"));
    frm.Button5Click();
    // Leaving the editor stores the kind, and the next new order opens with it.
    EXPECT_EQ(GetInputMode(1), 1);
    frm.PrepareOrder(0);
    frm.show();
    EXPECT_EQ(frm.ComboBox7->currentIndex(), 1);
    EXPECT_EQ(frm.Label21->text(), QStringLiteral("商品条形码"));
    frm.ComboBox7->setCurrentIndex(0);
    // Switching back to product codes relabels the box and stores 0 when the editor is left.
    EXPECT_EQ(frm.Label21->text(), QStringLiteral("   商品编号"));
    frm.Button5Click();
    EXPECT_EQ(GetInputMode(1), 0);
}

// What each mode shows, as the user sees it: the title, the save button's picture with
// the mode's caption (or none), and whether the line tools, the key help and the VIP buttons
// are there.
TEST_F(SellOrderDetailTest, EachModeShowsItsCaptionsAndToolsAsSeen)
{
    // One stored order is shared by modes 1 to 5, which all need a list view.
    TSellOrderDetailFrm frm;
    Enter(frm, 1);
    ModalScript script;
    script.Then(Option(0));
    frm.Button4Click();
    const QString id = frm.Edit1->text();
    ASSERT_FALSE(frm.isVisible());

    struct Case {
        int mode;
        const char* title;
        const char* save; // empty: no save button
        bool tools;       // line buttons, quick add, key help, VIP buttons
    };
    // An empty save caption means the save button's picture is hidden. Tools covers the VIP
    // buttons, the code box and the key-help panel.
    const Case cases[] = {
        {0, "增加销售订单", "保存订单", true},   {1, "销售订单修改", "保存订单", true},
        {2, "设置订单状态", "保存状态", false},  {3, "查看订单详情", "", false},
        {4, "保存退换货订单", "商品退换保存", true}, {5, "查看订单详情", "整单退货", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ListView list(id);
        // A new order takes no list view, so mode 0 gets nullptr.
        frm.PrepareOrder(c.mode, c.mode == 0 ? nullptr : &list.view);
        frm.show();
        // Events are processed so that the visibility checks see the window as laid out for this
        // mode.
        QApplication::processEvents();
        EXPECT_EQ(frm.windowTitle(), QString::fromUtf8(c.title));
        const TMyButton1* save = frm.PictureOf(frm.Button4);
        ASSERT_NE(save, nullptr);
        // The first character of the caption tells empty from non-empty.
        EXPECT_EQ(save->Host()->isVisible(), *c.save != 0);
        if (*c.save)
            EXPECT_EQ(save->Caption()->text(), QString::fromUtf8(c.save));
        for (QPushButton* b : {frm.Button7, frm.Button8})
            EXPECT_EQ(frm.PictureOf(b)->Host()->isVisible(), c.tools) << b->text().toStdString();
        EXPECT_EQ(frm.Edit12->isVisible(), c.tools);
        EXPECT_EQ(frm.findChild<QWidget*>(QStringLiteral("Panel9"))->isVisible(), c.tools);
        frm.Button5Click();
        EXPECT_FALSE(frm.isVisible());
    }
}

// The VIP list opens over the right half of the window, under its buttons and above the
// window's own buttons, without the window growing; a client is taken with the mouse.
TEST_F(SellOrderDetailTest, VipListLiesOverTheRightHalfAndIsWorkedWithTheMouse)
{
    Exec(QStringLiteral("INSERT INTO ClientInfo (ClientName, ClientType, ClientLevel, WangWang) VALUES ('老客户', 1, 13, 'old_ww')"));
    TSellOrderDetailFrm frm;
    frm.PrepareOrder(0);
    frm.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frm));
    const QSize before = frm.size();
    // A widget's rectangle is mapped into the window's coordinates, so the panel can be compared
    // with the window and the buttons.
    const auto in = [&frm](const QWidget* w) { return QRect(w->mapTo(&frm, QPoint(0, 0)), w->size()); };

    QTest::mouseClick(frm.PictureOf(frm.Button8)->ClickArea(), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(frm.Panel20->isVisible());
    EXPECT_EQ(frm.size(), before) << "the window keeps its size";
    const QRect panel = in(frm.Panel20);
    EXPECT_TRUE(frm.rect().contains(panel));
    // The panel must start no further left than 150 pixels short of the middle. Its right edge
    // must come within 20 pixels of the window's edge.
    EXPECT_GE(panel.left(), frm.width() / 2 - 150) << "the right half";
    EXPECT_GE(panel.right(), frm.width() - 20);
    // The panel lies between the bottom of the VIP buttons and the top of the save button, so both
    // stay clickable.
    EXPECT_GE(panel.top(), in(frm.PictureOf(frm.Button8)->Host()).bottom()) << "the VIP buttons stay reachable";
    EXPECT_LE(panel.bottom(), in(frm.PictureOf(frm.Button4)->Host()).top()) << "the save button stays reachable";

    ASSERT_GE(frm.DBGrid2->model()->rowCount(), 1);
    const QRect cell = frm.DBGrid2->visualRect(frm.DBGrid2->model()->index(0, 0));
    // The first row is clicked at the centre of its cell, in viewport coordinates, to make it
    // current.
    QTest::mouseClick(frm.DBGrid2->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    auto* take = frm.findChild<QPushButton*>(QStringLiteral("Button10"));
    ASSERT_TRUE(take);
    // Button10 takes the client. The panel closes and the client's name and WangWang fill the
    // fields.
    QTest::mouseClick(frm.PictureOf(take)->ClickArea(), Qt::LeftButton);
    EXPECT_FALSE(frm.Panel20->isVisible());
    EXPECT_EQ(frm.Edit8->text(), QStringLiteral("老客户"));
    EXPECT_EQ(frm.Edit9->text(), QStringLiteral("old_ww"));

    // A second press opens it again; the button closes it as well.
    QTest::mouseClick(frm.PictureOf(frm.Button8)->ClickArea(), Qt::LeftButton);
    EXPECT_TRUE(frm.Panel20->isVisible());
    // A second press of Button8 while the panel is open closes it.
    QTest::mouseClick(frm.PictureOf(frm.Button8)->ClickArea(), Qt::LeftButton);
    EXPECT_FALSE(frm.Panel20->isVisible());
    frm.Button5Click();
}

// An order with a styled product entered with the keyboard alone: the code typed into the
// focused quick-add box, Enter, the style picked in the picker by keys, Enter; the line
// carries the picked values.
TEST_F(SellOrderDetailTest, AStyledProductIsEnteredWithTheKeyboardAlone)
{
    // There are two style groups: colour with Red and Blue, size with S, M and L. The product is
    // linked to both, so the picker shows one box for each.
    Exec(QStringLiteral("INSERT INTO StyleDefine (StyleName) VALUES ('颜色'), ('尺码')"));
    const int colour = Value(QStringLiteral("SELECT Id FROM StyleDefine WHERE StyleName = '颜色'")).toInt();
    const int size = Value(QStringLiteral("SELECT Id FROM StyleDefine WHERE StyleName = '尺码'")).toInt();
    Exec(QStringLiteral("INSERT INTO AllStyle (StyleId, ItemName) VALUES (?, 'Red'), (?, 'Blue'), (?, 'S'), (?, 'M'), (?, 'L')"),
         {colour, colour, size, size, size});
    const int blue = Value(QStringLiteral("SELECT Id FROM AllStyle WHERE ItemName = 'Blue'")).toInt();
    const int m = Value(QStringLiteral("SELECT Id FROM AllStyle WHERE ItemName = 'M'")).toInt();
    Exec(QStringLiteral("INSERT INTO PdtStyle (PdtCode, StyleId) VALUES ('10001', ?), ('10001', ?)"), {colour, size});
    // The lists are reloaded after the style rows are inserted.
    GetCommonInfo()->LoadCommonLists();

    TSellOrderDetailFrm frm;
    frm.PrepareOrder(0);
    frm.show();
    frm.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frm));
    const auto focused = [] { return QApplication::focusWidget(); };
    // A new order opens with the keyboard already in the quick-add box.
    ASSERT_EQ(focused(), frm.Edit12) << "the window opens in the quick-add box";

    ModalScript script;
    script.Then([&focused](QDialog* d) {
        d->show();
        d->activateWindow();
        // A dialog counts as active while its parent is: wait until it has the keyboard.
        EXPECT_TRUE(QTest::qWaitFor([d] { return QApplication::activeWindow() == d; }));
        auto* picker = static_cast<TPdtStyleSelFrm*>(d);
        // Tab is pressed at most 10 times to reach the first style box, so a wrong tab order fails
        // the test rather than looping for ever.
        for (int tabs = 0; tabs < 10 && focused() != picker->QryFrm->StyleCombo(0); ++tabs)
            QTest::keyClick(focused(), Qt::Key_Tab);
        EXPECT_EQ(focused(), picker->QryFrm->StyleCombo(0)) << "the first style box is reached by keys";
        // In a combo box, a letter key picks the first entry that starts with it: B gives Blue and
        // M gives M.
        QTest::keyClick(focused(), Qt::Key_B); // "Blue"
        QTest::keyClick(focused(), Qt::Key_Tab);
        QTest::keyClick(focused(), Qt::Key_M); // "M"
        // Return accepts the picker with the two values shown.
        QTest::keyClick(focused(), Qt::Key_Return);
        d->hide();
        return d->result();
    });
    QTest::keyClicks(focused(), QStringLiteral("10001"));
    QTest::keyClick(focused(), Qt::Key_Return);
    ASSERT_EQ(script.Shown().size(), 1);
    ASSERT_EQ(frm.Lines()->Count(), 1);
    // The pairs follow the group order, colour then size, for example "1:2,2:4".
    EXPECT_EQ(frm.Lines()->Line(0).PdtStyleString, QStringLiteral("%1:%2,%3:%4").arg(colour).arg(blue).arg(size).arg(m));
    EXPECT_TRUE(frm.Lines()->Line(0).PdtStyleStringName.contains(QStringLiteral("Blue")));
    EXPECT_TRUE(frm.Lines()->Line(0).PdtStyleStringName.contains(QStringLiteral("M")));
    // After the add, focus is back in the code box and the box is empty.
    EXPECT_EQ(frm.focusWidget(), frm.Edit12) << "ready for the next code";
    EXPECT_TRUE(frm.Edit12->text().isEmpty());
    frm.Button5Click();
}

// The editor shown twice on two stored orders whose texts are the same (client, lines, date)
// and whose money differs, and twice on a new order: each showing shows its own order's
// money; a new order after them shows nothing of theirs.
TEST_F(SellOrderDetailTest, EachShowingShowsTheMoneyOfItsOwnOrder)
{
    QStringList ids;
    // Two orders are stored with the same client, line and date. They differ only in the money,
    // which is changed by SQL on the second order.
    for (int i = 0; i < 2; ++i) {
        TSellOrderDetailFrm frm;
        Enter(frm, 1);
        frm.Edit8->setText(QStringLiteral("张三"));
        ModalScript script;
        script.Then(Option(0));
        frm.Button4Click();
        ids << frm.Edit1->text();
    }
    Exec(QStringLiteral("UPDATE SellOrders SET Discount = 2, OtherPay = 3, PreIncome = 4, PostFee = 6 WHERE OrderId = ?"),
         {ids[1]});
    struct Money {
        QString discount, other, pre, post;
    };
    const Money expected[] = {{QStringLiteral("5"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")},
                              {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("6")}};
    TSellOrderDetailFrm frm;
    // One editor shows the orders in the order 0, 1, 0, 1. Each showing must show that order's
    // discount, other payment, advance and post fee.
    for (int i : {0, 1, 0, 1}) {
        SCOPED_TRACE(ids[i].toStdString());
        ListView list(ids[i]);
        frm.PrepareOrder(1, &list.view);
        frm.show();
        EXPECT_EQ(frm.Edit8->text(), QStringLiteral("张三"));
        EXPECT_EQ(frm.Edit3->text(), expected[i].discount);
        EXPECT_EQ(frm.Edit4->text(), expected[i].other);
        EXPECT_EQ(frm.Edit6->text(), expected[i].pre);
        EXPECT_EQ(frm.Edit10->text(), expected[i].post);
        frm.Button5Click();
        EXPECT_FALSE(frm.isVisible());
    }

    // A new order after them: nothing of the order shown before, the shop's default
    // warehouse, the next number (given back when left unsaved, so drawn again).
    const int warehouse = WarehouseDao().GetShopDefaultWarehouse()->Id;
    // Each new order draws counter+1. Leaving it with Button5 hands the number back, so the second
    // new order draws the same number again.
    const int counter = Counter();
    for (int i = 0; i < 2; ++i) {
        frm.PrepareOrder(0);
        frm.show();
        EXPECT_EQ(frm.Edit1->text(), CreateOrderNo(counter + 1, 1));
        EXPECT_EQ(GetComboId(frm.ComboBox3), warehouse);
        EXPECT_EQ(frm.Lines()->Count(), 0);
        // A new order shows no lines and a discount of 0, and carries nothing of the order shown
        // before it.
        EXPECT_EQ(frm.Edit3->text(), QStringLiteral("0"));
        EXPECT_EQ(frm.Edit8->text(), QString());
        frm.Button5Click();
        EXPECT_FALSE(frm.isVisible());
        EXPECT_EQ(Counter(), counter);
    }
}
