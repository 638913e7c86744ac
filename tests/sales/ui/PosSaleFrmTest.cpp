// The till, its held-sales list, line change and payment on shown windows, keys sent to
// the controls: holding and restoring, the list's keys, the receipt, and what happens
// when a write fails or a held sale disappears under the till.
#include "core/CommonInfo.h"
#include "core/IniFile.h"
#include "core/SysDao.h"
#include "core/SysRecords.h"
#include "core/Utils.h"
#include "core/ui/kit/MyButton1.h"
#include "products/PdtStockDao.h"
#include "platform/report/ReportDocument.h"
#include "sales/OrderDao.h"
#include "sales/ui/PendingOrdersFrm.h"
#include "sales/ui/PosSaleFrm.h"
#include "sales/ui/PosSaleModifyFrm.h"
#include "sales/ui/PosSalePayFrm.h"
#include "support/CommitCounter.h"
#include "support/PdfReadBack.h"
#include "support/ShownFields.h"
#include "support/ShownWindow.h"
#include "support/HeldTillSale.h"
#include "support/WindowTest.h"
#include "sales/ui/PosKeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSqlQueryModel>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Paint events of the widgets watched, counted from Start() on.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget* w) { w->installEventFilter(this); }
    void Start() { m_on = true; }
    int count = 0;
    QRegion painted; // what those paint events painted

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (m_on && e->type() == QEvent::Paint) {
            ++count;
            painted += static_cast<QPaintEvent*>(e)->region();
        }
        return false;
    }

private:
    bool m_on = false;
};

class PosSaleTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        Exec(QStringLiteral("INSERT INTO ProductDefine (Pdt_Name, Pdt_FullName, ParentCode, PdtCode, SortFlg, Unit, "
                            "QryCode, DefaultPrice, BarCode) VALUES ('毛巾', '毛巾', 'P', '10001', 0, '条', 'P-1', 10, '6901'), "
                            "('香皂', '香皂', 'P', '10002', 0, '块', 'P-2', 4, '')"));
        Exec(QStringLiteral("INSERT INTO PdtCount (PdtCode, PdtStyleString, WarehouseId, PdtCount, PdtPrice) "
                            "VALUES ('10001', '', 1, 20, 6)"));
        LoginInfo info;
        info.UserId = 1;
        info.UserName = QStringLiteral("管理员");
        info.AuthGroupId = 1;
        info.UserIdInGroup = 1;
        info.Rights.fill(true);
        GetCommonInfo()->SetLoginInfo(info);
        GetCommonInfo()->LoadCommonLists();
    }
    void Open(TPosSaleFrm& till)
    {
        ASSERT_TRUE(till.PrepareTill());
        till.show();
        Activate(&till, till.Edit1);
    }
    // A line entered from the keyboard with the quantity typed first.
    void Enter(TPosSaleFrm& till, const QString& code, const QString& quantity = QStringLiteral("1"))
    {
        Type(till.Edit2, quantity);
        till.Edit1->setFocus();
        QTest::keyClicks(till.Edit1, code);
        QTest::keyClick(till.Edit1, Qt::Key_Return);
    }
    // The till open with two lines (10001 twice, 10002) on screen and painted.
    void OpenWithTwoLines(TPosSaleFrm& till)
    {
        Open(till);
        Enter(till, QStringLiteral("10001"), QStringLiteral("2"));
        Enter(till, QStringLiteral("10002"));
        ASSERT_EQ(till.LineCount, 2);
        QTest::qWait(20);
    }
    // The sale paid with F5 in the payment window, the paints of `watched` counted from just
    // before that key; true when the till is in front again (after its paints settled).
    bool PayCountingPaints(TPosSaleFrm& till, std::initializer_list<PaintCount*> watched)
    {
        ModalScript dialogs;
        dialogs.Then([&](QDialog* d) {
            auto* pay = static_cast<TPosSalePayFrm*>(d);
            pay->show();
            Activate(pay, pay->Edit2);
            QTest::qWait(20);
            for (PaintCount* w : watched)
                w->Start();
            QTest::keyClick(pay->Edit2, Qt::Key_F5);
            return pay->result();
        });
        QTest::keyClick(till.Edit1, Qt::Key_F5);
        const bool back = QTest::qWaitFor([&] { return QApplication::activeWindow() == &till; });
        QTest::qWait(50);
        return back;
    }
    QVariant Order(const QString& column, const QString& orderId)
    {
        return Value(QStringLiteral("SELECT %1 FROM SellOrders WHERE OrderId = ?").arg(column), {orderId});
    }
    int Lines(const QString& orderId)
    {
        return Count(QStringLiteral("SELECT COUNT(*) FROM SellOrderItem WHERE OrderId = ?"), {orderId});
    }
    double Towels() { return Value(QStringLiteral("SELECT PdtCount FROM PdtCount WHERE PdtCode = '10001' AND WarehouseId = 1")).toDouble(); }
    int Counter() { return SysDao().GetOrderInt(SysDao::SellOrderKind); }
    // A held sale stored as the till stores one.
    QString Held(const QString& number, int lines) { return StoreHeldTillSale(number, lines); }
    // The held-sales list's step: Enter on the held sale `number`, reached with the arrow
    // keys (none: Esc).
    static ModalScript::Step Pick(const QString& number)
    {
        return [=](QDialog* d) {
            auto* list = static_cast<TPendingOrdersFrm*>(d);
            list->show();
            Activate(list, list->DBGrid1);
            if (number.isEmpty()) {
                QTest::keyClick(list->DBGrid1, Qt::Key_Escape);
                return list->result();
            }
            for (int row = 0; row < list->RowCount(); ++row) {
                if (list->DBGrid1->model()->index(row, 0).data().toString() == number)
                    break;
                QTest::keyClick(list->DBGrid1, Qt::Key_Down);
            }
            QTest::keyClick(list->DBGrid1, Qt::Key_Return);
            return list->result();
        };
    }
    // Lines stored under a number that no order carries.
    int LinesWithoutOrder()
    {
        return Count(QStringLiteral("SELECT COUNT(*) FROM SellOrderItem i WHERE NOT EXISTS "
                                    "(SELECT 1 FROM SellOrders o WHERE o.OrderId = i.OrderId)"));
    }
    // The pay window's step: hand over `paid`, tick the receipt box or not, press F5.
    static ModalScript::Step Pay(const QString& paid, bool print = false,
                                 std::function<void(const ReportProject&, QAbstractItemModel*)> out = {})
    {
        return [=](QDialog* d) {
            auto* pay = static_cast<TPosSalePayFrm*>(d);
            pay->SlipOutput = out;
            pay->show();
            Activate(pay, pay->Edit2);
            Type(pay->Edit2, paid);
            pay->CheckBox1->setChecked(print);
            QTest::keyClick(pay->Edit2, Qt::Key_F5);
            if (pay->isVisible()) // refused: leave with Esc
                QTest::keyClick(pay->Edit2, Qt::Key_Escape);
            return pay->result();
        };
    }
};

// Sends Enter to a control while a guarded message is up, as a user closing the box would.
class EnterInBox : public MessageRecorder {
public:
    QWidget* target = nullptr;
    void Information(QWidget* w, const QString& text, const QString& title) override
    {
        MessageRecorder::Information(w, text, title);
        EXPECT_EQ(ModalMessageFlag(), 1);
        QTest::keyClick(target, Qt::Key_Return);
    }
};

} // namespace

TEST_F(PosSaleTest, HoldRestoreAndPayTheRestoredSaleUnderItsOwnRow)
{
    TPosSaleFrm till;
    Open(till);
    Enter(till, QStringLiteral("10001"), QStringLiteral("3"));
    ASSERT_EQ(till.LineCount, 1);
    ASSERT_EQ(till.Label12->text(), QStringLiteral("30"));
    for (int c = 0; c < 8; ++c) // the large font never cuts a caption
        EXPECT_GE(till.DBGrid1->columnWidth(c), till.DBGrid1->horizontalHeader()->sectionSizeHint(c)) << c;
    const QString held = till.OrderNo;
    const int firstCounter = till.CounterValue;

    // F8 with a code in the box: the Enter that closes "挂单成功!" adds no line.
    {
        EnterInBox box;
        box.target = till.Edit1;
        QTest::keyClicks(till.Edit1, QStringLiteral("10001"));
        QTest::keyClick(till.Edit1, Qt::Key_F8);
        EXPECT_EQ(box.Texts(), QStringList{QStringLiteral("挂单成功!")});
    }
    SetMessageService(&msgs); // the box's recorder is gone: back to the test's own
    EXPECT_EQ(Lines(held), 1);
    EXPECT_EQ(till.LineCount, 0);
    EXPECT_EQ(till.CounterValue, firstCounter + 1);
    EXPECT_EQ(till.Label5->text(), CreateOrderNo(firstCounter + 1, 1));
    const struct {
        const char* column;
        double value;
    } stored[] = {{"OrderPrice", 30}, {"AllIncome", 30}, {"ActuallyIncome", 0}, {"ShouldIncome", 0}, {"State", 99},
                  {"SellState", 88}, {"ClientFromType", 4}, {"ClientId", -1}, {"WarehouseId", 1}, {"ShopId", 1}};
    for (const auto& s : stored)
        EXPECT_DOUBLE_EQ(Order(QString::fromLatin1(s.column), held).toDouble(), s.value) << s.column;
    EXPECT_DOUBLE_EQ(Towels(), 20) << "holding moves no stock";

    // Nothing to hold; keys with nothing to act on do nothing.
    QTest::keyClick(till.Edit1, Qt::Key_F8);
    EXPECT_EQ(msgs.Last(), QStringLiteral("不允许挂空单!"));
    msgs.Clear();
    for (Qt::Key k : {Qt::Key_F5, Qt::Key_F4, Qt::Key_Delete, Qt::Key_PageDown})
        QTest::keyClick(till.Edit1, k);
    QTest::keyClick(till.Edit1, Qt::Key_Slash, Qt::KeypadModifier);
    EXPECT_TRUE(msgs.Texts().isEmpty());
    EXPECT_EQ(till.Edit1->text(), QString()) << "numpad / types nothing";

    // F9: the held sale, picked with Enter in the list.
    ModalScript dialogs;
    dialogs.Then([&](QDialog* d) {
        auto* list = static_cast<TPendingOrdersFrm*>(d);
        list->show();
        Activate(list, list->DBGrid1);
        EXPECT_EQ(list->RowCount(), 1);
        QTest::keyClick(list->DBGrid1, Qt::Key_Return);
        return list->result();
    });
    Type(till.Edit2, QStringLiteral("2"));
    till.Edit1->setFocus();
    QTest::keyClick(till.Edit1, Qt::Key_F9);
    Activate(&till, till.Edit1);
    EXPECT_EQ(till.Kind, 99);
    EXPECT_EQ(till.OrderNo, held);
    EXPECT_EQ(till.Label5->text(), held);
    EXPECT_EQ(till.HeldId, Order(QStringLiteral("Id"), held).toInt());
    EXPECT_EQ(till.Edit2->text(), QStringLiteral("1")) << "a restore starts at quantity 1";
    EXPECT_EQ(till.LineCount, 1);

    // A restored sale is not held again, even with a line added.
    Enter(till, QStringLiteral("10001"));
    ASSERT_EQ(till.LineCount, 2);
    QTest::keyClick(till.Edit1, Qt::Key_F8);
    EXPECT_EQ(msgs.Last(), QStringLiteral("不允许重复挂单!"));

    // Paying it completes the held row.
    const int id = till.HeldId;
    dialogs.Then(Pay(QStringLiteral("50")));
    QTest::keyClick(till.Edit1, Qt::Key_F5);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrders WHERE OrderId = ?"), {held}), 1);
    EXPECT_EQ(Order(QStringLiteral("Id"), held).toInt(), id);
    EXPECT_EQ(Order(QStringLiteral("State"), held).toInt(), 98);
    EXPECT_EQ(Order(QStringLiteral("SellState"), held).toInt(), 91);
    EXPECT_DOUBLE_EQ(Order(QStringLiteral("ActuallyIncome"), held).toDouble(), 40);
    EXPECT_DOUBLE_EQ(Order(QStringLiteral("ShouldIncome"), held).toDouble(), 0);
    EXPECT_DOUBLE_EQ(Towels(), 16);
    EXPECT_EQ(till.Kind, 98);
    EXPECT_NE(till.OrderNo, held);

    // Page Down clears the new sale without a question.
    Activate(&till, till.Edit1);
    Enter(till, QStringLiteral("10002"));
    Enter(till, QStringLiteral("10002"));
    msgs.Clear();
    QTest::keyClick(till.Edit1, Qt::Key_PageDown);
    EXPECT_EQ(till.LineCount, 0);
    EXPECT_EQ(Lines(till.OrderNo), 0);
    EXPECT_TRUE(msgs.Entries().isEmpty());
    QTest::keyClick(till.Edit1, Qt::Key_Escape);
    EXPECT_FALSE(till.isVisible());
}

TEST_F(PosSaleTest, HeldSalesListDeletesOneOrAllHeldSalesByKey)
{
    Held(QStringLiteral("XS-H1"), 2);
    Held(QStringLiteral("XS-H2"), 1);
    Held(QStringLiteral("XS-H3"), 1);
    // A saved order keeps its row and lines whatever the list deletes.
    Held(QStringLiteral("XS-PAID"), 1);
    Exec(QStringLiteral("UPDATE SellOrders SET State = 98 WHERE OrderId = 'XS-PAID'"));

    TPendingOrdersFrm list;
    list.show();
    Activate(&list, list.DBGrid1);
    ASSERT_EQ(list.RowCount(), 3);
    EXPECT_EQ(list.GetSelectedOrderId(), QStringLiteral("0"));
    EXPECT_TRUE(list.DBGrid1->model()->index(0, 1).data().toString().startsWith(QStringLiteral("挂单时刻:")));
    EXPECT_TRUE(list.DBGrid1->isColumnHidden(2));

    // Delete: the current held sale with its lines; no question.
    list.DBGrid1->setCurrentIndex(list.DBGrid1->model()->index(0, 0));
    QTest::keyClick(list.DBGrid1, Qt::Key_Delete);
    EXPECT_EQ(list.RowCount(), 2);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrders WHERE OrderId = 'XS-H1'")), 0);
    EXPECT_EQ(Lines(QStringLiteral("XS-H1")), 0);
    EXPECT_EQ(Lines(QStringLiteral("XS-H2")), 1);
    EXPECT_TRUE(msgs.Entries().isEmpty());
    EXPECT_TRUE(list.isVisible()) << "deleting closes nothing";

    // Page Down: every held sale, no saved order.
    QTest::keyClick(list.DBGrid1, Qt::Key_PageDown);
    EXPECT_EQ(list.RowCount(), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrders WHERE State = 99")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrderItem WHERE OrderId LIKE 'XS-H%'")), 0);
    EXPECT_EQ(Order(QStringLiteral("State"), QStringLiteral("XS-PAID")).toInt(), 98);
    EXPECT_EQ(Lines(QStringLiteral("XS-PAID")), 1);
    // Delete and Page Down on the empty list do nothing.
    QTest::keyClick(list.DBGrid1, Qt::Key_Delete);
    QTest::keyClick(list.DBGrid1, Qt::Key_PageDown);
    EXPECT_TRUE(msgs.Entries().isEmpty());

    // Enter on the empty list: the empty choice.
    QTest::keyClick(list.DBGrid1, Qt::Key_Return);
    EXPECT_FALSE(list.isVisible());
    EXPECT_EQ(list.GetSelectedOrderId(), QString());

    // Esc right after showing: "0".
    Held(QStringLiteral("XS-H4"), 1);
    list.show();
    Activate(&list, list.DBGrid1);
    EXPECT_EQ(list.RowCount(), 1);
    QTest::keyClick(list.DBGrid1, Qt::Key_Escape);
    EXPECT_FALSE(list.isVisible());
    EXPECT_EQ(list.GetSelectedOrderId(), QStringLiteral("0"));
}

// The held-sales buttons stand left to right as listed ("删除所选(Delete)", "全删(PageDown)";
// "确定(Enter)", "取消(Esc)") and work when their pictures are pressed.
TEST_F(PosSaleTest, HeldSalesButtonsStandInTheirOrderAndWorkWithTheMouse)
{
    Held(QStringLiteral("XS-H1"), 1);
    Held(QStringLiteral("XS-H2"), 1);
    TPendingOrdersFrm list;
    list.show();
    Activate(&list, list.DBGrid1);
    const auto picture = [&list](const char* name) {
        return list.PictureOf(list.findChild<QPushButton*>(QString::fromLatin1(name)));
    };
    const auto left = [&list](const TMyButton1* b) { return b->Host()->mapTo(&list, QPoint(0, 0)).x(); };
    for (const auto& [a, b] : {std::pair{"Button3", "Button4"}, {"Button1", "Button2"}}) {
        ASSERT_TRUE(picture(a) && picture(b));
        EXPECT_LT(left(picture(a)), left(picture(b))) << a << " before " << b;
    }
    EXPECT_EQ(picture("Button3")->Caption()->text(), QStringLiteral("删除所选(Delete)"));

    list.DBGrid1->setCurrentIndex(list.DBGrid1->model()->index(0, 0));
    QTest::mouseClick(picture("Button3")->ClickArea(), Qt::LeftButton);
    EXPECT_EQ(list.RowCount(), 1);
    QTest::mouseClick(picture("Button1")->ClickArea(), Qt::LeftButton);
    EXPECT_FALSE(list.isVisible());
    EXPECT_EQ(list.GetSelectedOrderId(), QStringLiteral("XS-H2"));
}

TEST_F(PosSaleTest, AHeldSaleThatVanishesUnderTheTillIsNeverPaid)
{
    // The held sale on screen deleted in the list; then gone or paid elsewhere before F5.
    enum How { DeletedInList, RowGone, NoLongerHeld, GoneWhilePaying };
    for (How how : {DeletedInList, RowGone, NoLongerHeld, GoneWhilePaying}) {
        SCOPED_TRACE(int(how));
        msgs.Clear();
        const QString number = Held(QStringLiteral("XS-V%1").arg(int(how)), 1);
        TPosSaleFrm till;
        Open(till);
        ModalScript dialogs;
        dialogs.Then([](QDialog* d) {
            auto* list = static_cast<TPendingOrdersFrm*>(d);
            list->FormShow();
            list->Button1Click();
            return list->result();
        });
        till.RestoreSale();
        ASSERT_EQ(till.OrderNo, number);
        ASSERT_EQ(till.Kind, 99);
        const int id = till.HeldId;

        if (how == DeletedInList) {
            dialogs.Then([](QDialog* d) {
                auto* list = static_cast<TPendingOrdersFrm*>(d);
                list->FormShow();
                list->Button3Click(); // the only held sale: the one on screen
                list->Button2Click();
                return list->result();
            });
            till.RestoreSale();
            EXPECT_EQ(msgs.Last(), QStringLiteral("屏幕上的挂单已被删除，开始新的销售。"));
        } else if (how == GoneWhilePaying) {
            dialogs.Then([&](QDialog* d) {
                auto* pay = static_cast<TPosSalePayFrm*>(d);
                Exec(QStringLiteral("DELETE FROM SellOrders WHERE Id = ?"), {id}); // another workstation
                pay->Button1Click();
                EXPECT_FALSE(pay->Paid);
                pay->Button2Click();
                return pay->result();
            });
            till.PaySale();
            EXPECT_EQ(msgs.Entries().last().kind, QStringLiteral("error"));
            EXPECT_TRUE(msgs.Last().startsWith(QStringLiteral("付款失败: "))) << msgs.Last().toStdString();
            EXPECT_EQ(till.OrderNo, number) << "the refused sale stays on screen";
        } else {
            if (how == RowGone)
                Exec(QStringLiteral("DELETE FROM SellOrders WHERE Id = ?"), {id});
            else
                Exec(QStringLiteral("UPDATE SellOrders SET State = 98 WHERE Id = ?"), {id});
            till.PaySale();
            EXPECT_EQ(msgs.Last(), QStringLiteral("此挂单已被删除或已结算，不能付款! 将开始新的销售。"));
        }
        if (how != GoneWhilePaying) {
            EXPECT_EQ(till.Kind, 98);
            EXPECT_EQ(till.HeldId, -1);
            EXPECT_NE(till.OrderNo, number);
            EXPECT_EQ(till.LineCount, 0);
        }
        EXPECT_DOUBLE_EQ(Towels(), 20) << "no stock moved";
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrders WHERE SellState = 91")), 0);
        till.reject();
    }
}

TEST_F(PosSaleTest, APaymentIsOneCommitThatAlsoNumbersTheNextSale)
{
    Held(QStringLiteral("XS-HELD"), 2);
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "restored held sale" : "new sale");
        TPosSaleFrm till;
        Open(till);
        ModalScript dialogs;
        if (held) {
            dialogs.Then([&](QDialog* d) {
                auto* list = static_cast<TPendingOrdersFrm*>(d);
                list->show();
                Activate(list, list->DBGrid1);
                QTest::keyClick(list->DBGrid1, Qt::Key_Return);
                return list->result();
            });
            QTest::keyClick(till.Edit1, Qt::Key_F9);
            Activate(&till, till.Edit1);
            ASSERT_EQ(till.Kind, 99);
        } else {
            Enter(till, QStringLiteral("10001"), QStringLiteral("2"));
        }
        const QString paid = till.OrderNo;
        const int counter = Counter();
        dialogs.Then(Pay(QStringLiteral("50")));
        {
            CommitCounter commits;
            QTest::keyClick(till.Edit1, Qt::Key_F5);
            EXPECT_EQ(commits.Count(), 1);
        }
        EXPECT_EQ(Order(QStringLiteral("State"), paid).toInt(), 98);
        EXPECT_EQ(Order(QStringLiteral("SellState"), paid).toInt(), 91);
        // A new sale's payment drew the next sale's number; a restored held sale's leads
        // back to the till's own new sale, whose number the till holds already.
        const int next = held ? counter : counter + 1;
        EXPECT_EQ(Counter(), next);
        EXPECT_EQ(till.CounterValue, next);
        EXPECT_EQ(till.OrderNo, CreateOrderNo(next, 1));
        EXPECT_EQ(till.Label5->text(), till.OrderNo);
        EXPECT_EQ(till.Kind, 98);
        EXPECT_EQ(till.LineCount, 0);
        till.reject(); // the unused number goes back
        EXPECT_EQ(Counter(), next - 1);
    }
}

// The till shows the next sale after a payment with its list painted once: laid out at
// once with its new lines, not again by a layout left to the event loop, nor when the till
// is in front again after the payment window (its look is the same either way), nor for
// column widths set again to what they were.
TEST_F(PosSaleTest, APaymentPaintsTheTillsListOnce)
{
    TPosSaleFrm till;
    OpenWithTwoLines(till);
    PaintCount list(till.DBGrid1->viewport());
    PaintCount header(till.DBGrid1->horizontalHeader()->viewport());
    ASSERT_TRUE(PayCountingPaints(till, {&list, &header}));
    EXPECT_EQ(till.LineCount, 0);
    EXPECT_EQ(QApplication::focusWidget(), till.Edit1);
    EXPECT_EQ(list.count, 1);
    EXPECT_LE(header.count, 1);
    till.reject();
}

// After a payment the till's list paints again only where the paid sale's lines were,
// not the whole list: what is on the screen is then what a whole repaint shows.
TEST_F(PosSaleTest, APaymentPaintsOnlyWhereThePaidLinesWere)
{
    TPosSaleFrm till;
    OpenWithTwoLines(till);
    QTableView* grid = till.DBGrid1;
    const int linesBottom = grid->rowViewportPosition(1) + grid->rowHeight(1) + 1;
    ASSERT_LT(linesBottom, grid->viewport()->height() / 2);
    PaintCount list(grid->viewport());
    ASSERT_TRUE(PayCountingPaints(till, {&list}));
    ASSERT_EQ(till.LineCount, 0);
    EXPECT_EQ(list.count, 1);
    EXPECT_EQ(list.painted.boundingRect(), QRect(0, 0, grid->viewport()->width(), linesBottom));
    const auto screen = [&] { return till.screen()->grabWindow(till.winId()).toImage(); };
    const QImage shown = screen();
    grid->viewport()->repaint();
    EXPECT_EQ(shown, screen()) << "no paid line is left on the screen";
    till.reject();
}

TEST_F(PosSaleTest, AFailedPaymentStoresNothingAndKeepsTheSale)
{
    QTemporaryDir dir;
    TPosSaleFrm till;
    Open(till);
    Enter(till, QStringLiteral("10001"), QStringLiteral("2"));
    const QString number = till.OrderNo;
    const int counter = Counter();
    FailWrites(QStringLiteral("SellOrders")); // the row write fails after the goods left
    int receipts = 0;
    ModalScript dialogs;
    dialogs.Then(Pay(QStringLiteral("20"), true, [&](const ReportProject&, QAbstractItemModel*) { ++receipts; }));
    QTest::keyClick(till.Edit1, Qt::Key_F5);
    ASSERT_EQ(dialogs.Shown().size(), 1);
    auto* pay = static_cast<TPosSalePayFrm*>(dialogs.Shown().first());
    EXPECT_FALSE(pay->Paid);
    ASSERT_FALSE(msgs.Entries().isEmpty());
    EXPECT_EQ(msgs.Entries().last().kind, QStringLiteral("error"));
    EXPECT_TRUE(msgs.Last().startsWith(QStringLiteral("付款失败: "))) << msgs.Last().toStdString();
    EXPECT_EQ(receipts, 0);
    EXPECT_DOUBLE_EQ(Towels(), 20) << "the stock move went back with the failed write";
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrders")), 0);
    EXPECT_EQ(till.OrderNo, number);
    EXPECT_EQ(till.LineCount, 1);
    EXPECT_EQ(Lines(number), 1);
    EXPECT_EQ(Counter(), counter) << "no number drawn by a payment that failed";
    till.reject();
}

TEST_F(PosSaleTest, LineChangeRefusesBadValuesAndFailedWritesAreReported)
{
    TPosSaleFrm till;
    Open(till);
    Enter(till, QStringLiteral("10001"));
    Enter(till, QStringLiteral("10002"));
    ASSERT_EQ(till.LineCount, 2);

    const struct {
        const char* count;
        const char* price;
        const char* message;
    } bad[] = {{"0", "9.9", "数量不合法!"}, {"-1", "-1", "数量不合法!"}, {"", "3", "数量不合法!"},
               {"2", "0", "价格不合法!"},  {"2", "", "价格不合法!"},   {"-", "5", "数量不合法!"}};
    ModalScript dialogs;
    dialogs.Then([&](QDialog* d) {
        auto* change = static_cast<TPosSaleModifyFrm*>(d);
        change->show();
        Activate(change, change->Edit1);
        for (const auto& b : bad) {
            change->Edit1->setText(QString::fromUtf8(b.count));
            change->Edit2->setText(QString::fromUtf8(b.price));
            msgs.Clear();
            // Enter where the keyboard is (the dialog puts it into the refused box).
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            EXPECT_EQ(msgs.Last(), QString::fromUtf8(b.message))
                << b.count << " " << b.price << ": " << msgs.Last().toStdString();
            EXPECT_TRUE(change->isVisible());
            const bool count = QString::fromUtf8(b.message) == QStringLiteral("数量不合法!");
            EXPECT_EQ(QApplication::focusWidget(), count ? change->Edit1 : change->Edit2);
        }
        // A third decimal is not typed.
        Type(change->Edit2, QStringLiteral("1.234"));
        EXPECT_EQ(change->Edit2->text(), QStringLiteral("1.23"));
        QTest::keyClick(change->Edit1, Qt::Key_Escape);
        EXPECT_FALSE(change->Changed);
        return change->result();
    });
    QTest::keyClick(till.Edit1, Qt::Key_F4);
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT SUM(ItemCount * ItemPrice) FROM SellOrderItem")).toDouble(), 14);

    // Line writes fail: the delete and the change are reported, nothing changes.
    FailWrites(QStringLiteral("SellOrderItem"));
    msgs.Clear();
    Activate(&till, till.Edit1);
    QTest::keyClick(till.Edit1, Qt::Key_Delete);
    ASSERT_FALSE(msgs.Entries().isEmpty());
    EXPECT_TRUE(msgs.Last().startsWith(QStringLiteral("删除商品失败: "))) << msgs.Last().toStdString();
    EXPECT_EQ(till.LineCount, 2);
    QTest::keyClick(till.Edit1, Qt::Key_PageDown);
    EXPECT_TRUE(msgs.Last().startsWith(QStringLiteral("清除商品失败: "))) << msgs.Last().toStdString();
    EXPECT_EQ(till.LineCount, 2);
    dialogs.Then([&](QDialog* d) {
        auto* change = static_cast<TPosSaleModifyFrm*>(d);
        change->show();
        Activate(change, change->Edit1);
        Type(change->Edit1, QStringLiteral("3"));
        QTest::keyClick(change->Edit1, Qt::Key_Return);
        EXPECT_TRUE(msgs.Last().startsWith(QStringLiteral("修改商品失败: "))) << msgs.Last().toStdString();
        EXPECT_TRUE(change->isVisible());
        EXPECT_EQ(change->Edit1->text(), QStringLiteral("3")) << "what was typed stays";
        QTest::keyClick(change->Edit1, Qt::Key_Escape);
        return change->result();
    });
    Activate(&till, till.Edit1);
    QTest::keyClick(till.Edit1, Qt::Key_F4);
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT SUM(ItemCount * ItemPrice) FROM SellOrderItem")).toDouble(), 14);
    till.reject();
}

TEST_F(PosSaleTest, WithoutTheShopsDefaultWarehouseTheTillDoesNotOpen)
{
    Exec(QStringLiteral("UPDATE Shop SET DefaultWarehouse = 99"));
    const int before = Counter();
    ModalScript dialogs;
    TPosSaleFrm till;
    till.ShowTill();
    EXPECT_TRUE(dialogs.Shown().isEmpty());
    EXPECT_EQ(msgs.Last(), QStringLiteral("您所在店铺的默认出库仓库不存在，请先在店铺信息中设置默认仓库，再进行POS销售!"));
    EXPECT_EQ(Counter(), before);
}

TEST_F(PosSaleTest, ReceiptPdfHasTheFormulasHeightAndEveryText)
{
    ASSERT_TRUE(InstallShippedReport(ProgramDir(), QStringLiteral("PosOrder")));
    QTemporaryDir dir;
    const struct {
        QStringList quantities;
        const char* count;
        const char* total;
        const char* change;
    } cases[] = {
        {{"2"}, "共计2件商品", "20", "80"},
        {{"2.5", "1.7", "0.4"}, "共计3件商品", "46", "54"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        TPosSaleFrm till;
        Open(till);
        for (const QString& q : c.quantities)
            Enter(till, QStringLiteral("10001"), q);
        ASSERT_EQ(till.Label12->text(), QString::fromUtf8(c.total));
        const QString number = till.OrderNo;
        const QString pdf = dir.filePath(number + QStringLiteral(".pdf"));
        ModalScript dialogs;
        dialogs.Then(Pay(QStringLiteral("100"), true, [&](const ReportProject& project, QAbstractItemModel* lines) {
            ReportDocument(project, QStringLiteral("PosOrder"), lines).WritePdf(pdf);
        }));
        QTest::keyClick(till.Edit1, Qt::Key_F5);
        EXPECT_EQ(Order(QStringLiteral("State"), number).toInt(), 98);
        EXPECT_EQ(GetPrintPosOrder(), 1) << "the ticked box is remembered";
        ASSERT_TRUE(QFile::exists(pdf));

        const PdfInfo size = ReadPdfInfo(pdf);
        ASSERT_GT(size.heightPt, 0);
        const double region = c.quantities.size() * 0.178 + 1.998;
        EXPECT_NEAR(size.heightPt, (region + 1.0) * 72, 1.0);
        EXPECT_NEAR(size.widthPt, 3.15 * 72, 1.0);

        const QString printed = PdfTextWithoutBlanks(pdf);
        const QString date = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        for (const QString& want : {QStringLiteral("默认店铺"), number, QString::fromUtf8(c.count), QStringLiteral("毛巾"),
                                    QStringLiteral("合计：") + QString::fromUtf8(c.total), QStringLiteral("现金：100"),
                                    QStringLiteral("找零：") + QString::fromUtf8(c.change)})
            EXPECT_TRUE(printed.contains(want)) << want.toStdString() << "\n" << printed.toStdString();
        EXPECT_TRUE(printed.contains(QRegularExpression(QRegularExpression::escape(date) + QStringLiteral("\\d\\d:\\d\\d"))))
            << printed.toStdString();
        for (const QString& q : c.quantities)
            EXPECT_TRUE(printed.contains(q)) << q.toStdString();
        till.reject();
    }
}

TEST_F(PosSaleTest, PaymentWindowCancelStoresNothingAndRemembersTheBox)
{
    TPosSaleFrm till;
    Open(till);
    Enter(till, QStringLiteral("10001"));
    for (bool ticked : {true, false}) {
        SCOPED_TRACE(ticked);
        ModalScript dialogs;
        bool startedTicked = !ticked;
        dialogs.Then([&](QDialog* d) {
            auto* pay = static_cast<TPosSalePayFrm*>(d);
            pay->show();
            Activate(pay, pay->Edit2);
            startedTicked = pay->CheckBox1->isChecked();
            Type(pay->Edit2, QStringLiteral("8"));
            EXPECT_EQ(pay->Edit3->text(), QStringLiteral("-2")) << "less than due is accepted";
            pay->CheckBox1->setChecked(ticked);
            QTest::keyClick(pay->Edit2, Qt::Key_Escape);
            EXPECT_FALSE(pay->Paid);
            return pay->result();
        });
        QTest::keyClick(till.Edit1, Qt::Key_F5);
        ASSERT_EQ(dialogs.Shown().size(), 1);
        EXPECT_EQ(GetPrintPosOrder(), ticked ? 1 : 0);
        if (!ticked) {
            EXPECT_TRUE(startedTicked) << "the box starts as it was left";
        }
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrders")), 0);
        EXPECT_EQ(till.LineCount, 1) << "the sale stays on screen";
        Activate(&till, till.Edit1);
    }
    till.reject();
}

TEST_F(PosSaleTest, PaymentWindowGivesTheChangeToTheCentOnLargeSales)
{
    // Through 4-byte floats 140000 handed over for 131072.01 gave 8927.98 back.
    SellOrderInfo sale;
    sale.OrderPrice = 131072.01;
    TPosSalePayFrm pay;
    pay.PreparePay(sale, 98, nullptr);
    EXPECT_EQ(pay.Edit1->text(), QStringLiteral("131072.01"));
    EXPECT_EQ(pay.Edit3->text(), QStringLiteral("0"));
    pay.show();
    Activate(&pay, pay.Edit2);
    Type(pay.Edit2, QStringLiteral("140000"));
    EXPECT_EQ(pay.Edit3->text(), QStringLiteral("8927.99"));
}

// The till's dialogs are made once and opened on one sale or line after another: each
// opening shows what it is opened on, as a dialog made afresh shows it, whatever was typed
// or chosen in the opening before, and what it stores is what it showed.
TEST_F(PosSaleTest, ThePaymentShowsEachSaleAfreshAndStoresNoRemarkOfTheSaleBefore)
{
    // Sale A, new and unpaid, and the held sale B: the same amount due.
    OrderDao dao;
    SellOrderItemInfo line;
    line.OrderId = QStringLiteral("XS-A");
    line.Idd = 1;
    line.PdtCode = QStringLiteral("10001");
    line.ItemCount = 2;
    line.ItemPrice = 10;
    dao.AddSellOrderItem(line);
    const QString b = Held(QStringLiteral("XS-B"), 2);
    SellOrderInfo saleA;
    saleA.OrderId = QStringLiteral("XS-A");
    saleA.OrderDate = QDateTime::currentDateTime();
    saleA.ClientFromType = 4;
    saleA.WarehouseId = 1;
    saleA.State = 98;
    saleA.SellState = 91;
    saleA.OrderPrice = saleA.AllIncome = saleA.ActuallyIncome = 20;
    SellOrderInfo saleB = *dao.GetSellOrder(Order(QStringLiteral("Id"), b).toInt());
    saleB.State = 98;
    saleB.SellState = 91;
    saleB.ActuallyIncome = 20;

    TPosSalePayFrm reused;
    reused.PreparePay(saleA, 98, nullptr);
    reused.show();
    Activate(&reused, reused.Edit2);
    Type(reused.Edit2, QStringLiteral("50"));
    reused.Memo1->setPlainText(QStringLiteral("甲的备注"));
    QTest::keyClick(reused.Edit2, Qt::Key_Escape);
    ASSERT_FALSE(reused.isVisible());

    reused.PreparePay(saleB, 99, nullptr);
    reused.show();
    TPosSalePayFrm fresh;
    fresh.PreparePay(saleB, 99, nullptr);
    fresh.show();
    EXPECT_TRUE(ShowSameFields(&reused, &fresh));
    EXPECT_EQ(reused.Edit2->text(), QStringLiteral("20"));
    EXPECT_EQ(reused.Edit3->text(), QStringLiteral("0"));
    fresh.reject();

    Activate(&reused, reused.Edit2);
    QTest::keyClick(reused.Edit2, Qt::Key_F5);
    EXPECT_TRUE(reused.Paid);
    EXPECT_EQ(Order(QStringLiteral("State"), b).toInt(), 98);
    EXPECT_EQ(Order(QStringLiteral("Rem"), b).toString(), QString()) << "no remark of the sale before";
    EXPECT_DOUBLE_EQ(Order(QStringLiteral("ActuallyIncome"), b).toDouble(), 20);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrders WHERE OrderId = 'XS-A'")), 0);
}

TEST_F(PosSaleTest, TheLineChangeShowsEachLineAfresh)
{
    const QString held = Held(QStringLiteral("XS-H"), 2);
    QList<SellOrderItemInfo> lines = OrderDao().GetSellOrderItems(held);
    ASSERT_EQ(lines.size(), 2);

    TPosSaleModifyFrm reused;
    reused.PrepareLine(lines[0]);
    reused.show();
    Activate(&reused, reused.Edit1);
    Type(reused.Edit1, QStringLiteral("5"));
    QTest::keyClick(reused.Edit1, Qt::Key_Escape);
    ASSERT_FALSE(reused.Changed);

    reused.PrepareLine(lines[1]);
    reused.show();
    TPosSaleModifyFrm fresh;
    fresh.PrepareLine(lines[1]);
    fresh.show();
    EXPECT_TRUE(ShowSameFields(&reused, &fresh));
    EXPECT_EQ(reused.Edit1->text(), QStringLiteral("1"));
    fresh.reject();

    Activate(&reused, reused.Edit2);
    Type(reused.Edit2, QStringLiteral("12"));
    QTest::keyClick(reused.Edit2, Qt::Key_Return);
    EXPECT_TRUE(reused.Changed);
    const QList<SellOrderItemInfo> after = OrderDao().GetSellOrderItems(held);
    ASSERT_EQ(after.size(), 2);
    EXPECT_DOUBLE_EQ(after[0].ItemCount, 1) << "the line changed before was cancelled";
    EXPECT_DOUBLE_EQ(after[1].ItemCount, 1);
    EXPECT_DOUBLE_EQ(after[1].ItemPrice, 12);
}

// The held sales open on the first sale every time, never on the row picked last time.
TEST_F(PosSaleTest, TheHeldSalesListOpensOnTheFirstSaleEachTime)
{
    Held(QStringLiteral("XS-H1"), 1);
    Held(QStringLiteral("XS-H2"), 1);
    Held(QStringLiteral("XS-H3"), 1);
    TPendingOrdersFrm reused;
    reused.show();
    Activate(&reused, reused.DBGrid1);
    ASSERT_EQ(reused.RowCount(), 3);
    const QString first = reused.DBGrid1->model()->index(0, 0).data().toString();
    const QString last = reused.DBGrid1->model()->index(2, 0).data().toString();
    QTest::keyClick(reused.DBGrid1, Qt::Key_Down);
    QTest::keyClick(reused.DBGrid1, Qt::Key_Down);
    QTest::keyClick(reused.DBGrid1, Qt::Key_Return);
    ASSERT_EQ(reused.GetSelectedOrderId(), last);

    reused.show();
    TPendingOrdersFrm fresh;
    fresh.show();
    EXPECT_TRUE(ShowSameFields(&reused, &fresh));
    fresh.reject();
    EXPECT_EQ(reused.GetSelectedOrderId(), QStringLiteral("0"));
    Activate(&reused, reused.DBGrid1);
    QTest::keyClick(reused.DBGrid1, Qt::Key_Return);
    EXPECT_EQ(reused.GetSelectedOrderId(), first);
}

// The till opened again starts a new sale as a till made afresh does; a held sale restored
// over a sale on screen starts on its own first line.
TEST_F(PosSaleTest, TheTillStartsEverySaleAfresh)
{
    const QString held = Held(QStringLiteral("XS-H"), 2);
    TPosSaleFrm reused;
    Open(reused);
    Enter(reused, QStringLiteral("10001"), QStringLiteral("3"));
    Enter(reused, QStringLiteral("10001"));
    Enter(reused, QStringLiteral("10001"));
    ASSERT_EQ(reused.LineCount, 3);
    reused.DBGrid1->selectRow(2);
    Type(reused.Edit2, QStringLiteral("4"));
    ModalScript dialogs;
    dialogs.Then([&](QDialog* d) {
        auto* list = static_cast<TPendingOrdersFrm*>(d);
        list->show();
        Activate(list, list->DBGrid1);
        QTest::keyClick(list->DBGrid1, Qt::Key_Return);
        return list->result();
    });
    Activate(&reused, reused.Edit1);
    QTest::keyClick(reused.Edit1, Qt::Key_F9);
    ASSERT_EQ(reused.OrderNo, held);
    EXPECT_EQ(reused.DBGrid1->currentIndex().row(), 0) << "the restored sale starts on its first line";
    EXPECT_EQ(reused.Edit2->text(), QStringLiteral("1"));
    reused.reject();

    Open(reused);
    TPosSaleFrm fresh;
    Open(fresh);
    // Each till draws its own number.
    const QStringList skip{QStringLiteral("Label5")};
    EXPECT_TRUE(ShowSameFields(&reused, &fresh, skip));
    EXPECT_EQ(reused.Kind, 98);
    EXPECT_EQ(reused.HeldId, -1);
    EXPECT_EQ(reused.LineCount, 0);
    EXPECT_EQ(reused.Label12->text(), QStringLiteral("0"));
    fresh.reject();
    reused.reject();
}

// The cashier holds sale A (towel), rings up sale B (soap), restores A over B with F9 and
// Enter, pays A (F5, 100, Enter) and closes the till (Esc). B is not dropped: restoring
// over it holds it, with a word; no line is left without its order and no number is lost.
// Deleted from the held list, B's product is free to leave the product tree.
TEST_F(PosSaleTest, RestoringOverAnUnpaidSaleHoldsItAndLeavesNoLineWithoutItsOrder)
{
    const int before = Counter();
    TPosSaleFrm till;
    Open(till);
    Enter(till, QStringLiteral("10001"));
    const QString a = till.OrderNo;
    QTest::keyClick(till.Edit1, Qt::Key_F8);
    ASSERT_EQ(msgs.Last(), QStringLiteral("挂单成功!"));
    Activate(&till, till.Edit1);
    Enter(till, QStringLiteral("10002"));
    const QString b = till.OrderNo;
    ASSERT_NE(a, b);
    ModalScript dialogs;
    dialogs.Then(Pick(a));
    msgs.Clear();
    QTest::keyClick(till.Edit1, Qt::Key_F9);
    Activate(&till, till.Edit1);
    ASSERT_EQ(till.OrderNo, a);
    EXPECT_EQ(till.Kind, 99);
    EXPECT_EQ(till.LineCount, 1);
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("未付款的销售%1已挂单，可按F9解挂。").arg(b)});
    EXPECT_EQ(Order(QStringLiteral("State"), b).toInt(), 99);
    EXPECT_DOUBLE_EQ(Order(QStringLiteral("OrderPrice"), b).toDouble(), 4);

    dialogs.Then([](QDialog* d) {
        auto* pay = static_cast<TPosSalePayFrm*>(d);
        pay->show();
        Activate(pay, pay->Edit2);
        Type(pay->Edit2, QStringLiteral("100"));
        QTest::keyClick(pay->Edit2, Qt::Key_Return);
        return pay->result();
    });
    QTest::keyClick(till.Edit1, Qt::Key_F5);
    EXPECT_EQ(Order(QStringLiteral("State"), a).toInt(), 98);
    EXPECT_EQ(till.Kind, 98);
    EXPECT_EQ(till.LineCount, 0);
    Activate(&till, till.Edit1);
    QTest::keyClick(till.Edit1, Qt::Key_Escape);
    ASSERT_FALSE(till.isVisible());

    EXPECT_EQ(LinesWithoutOrder(), 0);
    EXPECT_EQ(Lines(b), 1) << "B held with its line";
    EXPECT_EQ(Counter(), before + 2) << "A's and B's numbers are taken, the till's next one went back";
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM OrderNumberHolder")), 0);
    EXPECT_TRUE(PdtStockDao().PdtCodeHasRecords(QStringLiteral("10002"))) << "the held sale names the soap";

    TPendingOrdersFrm list;
    list.show();
    Activate(&list, list.DBGrid1);
    ASSERT_EQ(list.RowCount(), 1);
    QTest::keyClick(list.DBGrid1, Qt::Key_Delete);
    EXPECT_FALSE(PdtStockDao().PdtCodeHasRecords(QStringLiteral("10002")));
}

// What F9 leaves of the sale on screen, as the cashier leaves it: an unpaid new sale is
// held when another sale is restored over it and stays on screen when the list is left
// with Esc; an empty new sale leaves nothing; a restored held sale stays held with its
// lines, and one the cashier emptied with Page Down leaves the held list, when another is
// restored and when the till is closed. The till's own new sale keeps its number all along.
TEST_F(PosSaleTest, WhatRestoringLeavesOfTheSaleOnScreen)
{
    enum class OnScreen { NewWithLines, NewEmpty, RestoredWithLines, RestoredEmptied };
    enum class Then { RestoreOther, LeaveList, Close };
    const struct {
        const char* name;
        OnScreen screen;
        Then then;
        bool stillOnScreen; // the sale is on screen afterwards
        bool held;          // afterwards the sale is a held sale
        int lines;          // stored under its number afterwards
    } cases[] = {
        {"new sale with lines, another restored", OnScreen::NewWithLines, Then::RestoreOther, false, true, 1},
        {"new sale with lines, list left with Esc", OnScreen::NewWithLines, Then::LeaveList, true, false, 1},
        {"empty new sale, another restored", OnScreen::NewEmpty, Then::RestoreOther, false, false, 0},
        {"restored sale, another restored", OnScreen::RestoredWithLines, Then::RestoreOther, false, true, 2},
        {"restored sale emptied, another restored", OnScreen::RestoredEmptied, Then::RestoreOther, false, false, 0},
        {"restored sale emptied, list left with Esc", OnScreen::RestoredEmptied, Then::LeaveList, true, true, 0},
        {"restored sale emptied, till closed", OnScreen::RestoredEmptied, Then::Close, false, false, 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        Exec(QStringLiteral("DELETE FROM SellOrders"));
        Exec(QStringLiteral("DELETE FROM SellOrderItem"));
        const QString other = Held(QStringLiteral("XS-OTHER%1").arg(n), 1);
        const QString first = Held(QStringLiteral("XS-FIRST%1").arg(n), 2);
        const int before = Counter();
        TPosSaleFrm till;
        Open(till);
        const QString own = till.OrderNo;
        ModalScript dialogs;
        if (c.screen == OnScreen::NewWithLines) {
            Enter(till, QStringLiteral("10002"));
        } else if (c.screen != OnScreen::NewEmpty) {
            dialogs.Then(Pick(first));
            QTest::keyClick(till.Edit1, Qt::Key_F9);
            Activate(&till, till.Edit1);
            ASSERT_EQ(till.OrderNo, first);
            if (c.screen == OnScreen::RestoredEmptied) {
                QTest::keyClick(till.Edit1, Qt::Key_PageDown);
                ASSERT_EQ(till.LineCount, 0);
            }
        }
        const QString onScreen = till.OrderNo;
        msgs.Clear();
        if (c.then == Then::Close) {
            QTest::keyClick(till.Edit1, Qt::Key_Escape);
            ASSERT_FALSE(till.isVisible());
        } else {
            dialogs.Then(Pick(c.then == Then::RestoreOther ? other : QString()));
            QTest::keyClick(till.Edit1, Qt::Key_F9);
            Activate(&till, till.Edit1);
            EXPECT_EQ(till.OrderNo, c.stillOnScreen ? onScreen : other);
        }
        const bool heldNow = c.screen == OnScreen::NewWithLines && c.held;
        EXPECT_EQ(msgs.Texts().isEmpty(), !heldNow) << msgs.Texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrders WHERE OrderId = ? AND State = 99"), {onScreen}),
                  c.held ? 1 : 0);
        EXPECT_EQ(Lines(onScreen), c.lines);
        EXPECT_EQ(Lines(other), 1) << "the other held sale";
        EXPECT_EQ(LinesWithoutOrder(), c.stillOnScreen && !c.held ? c.lines : 0);
        if (c.then != Then::Close) {
            // Paying the sale restored (or the one kept) leads back to the till's own new
            // sale, under the number it drew (a new one when its sale was held).
            dialogs.Then([](QDialog* d) {
                auto* pay = static_cast<TPosSalePayFrm*>(d);
                EXPECT_TRUE(PressShown(pay->Button1));
                return pay->result();
            });
            if (till.LineCount > 0) {
                const bool restored = till.Kind == 99;
                QTest::keyClick(till.Edit1, Qt::Key_F5);
                Activate(&till, till.Edit1);
                EXPECT_EQ(till.Kind, 98);
                EXPECT_EQ(till.LineCount, 0);
                EXPECT_EQ(till.OrderNo == own, restored && !heldNow);
                EXPECT_EQ(till.OrderNo, till.CounterOrderNo);
            }
            till.reject();
        }
        EXPECT_EQ(LinesWithoutOrder(), 0);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM OrderNumberHolder")), 0);
        // Every number the till drew is taken by a sale or went back.
        EXPECT_EQ(Counter(), before + Count(QStringLiteral("SELECT COUNT(*) FROM SellOrders WHERE OrderId NOT LIKE 'XS-%'")));
    }
}

// Two tills restore the same held sale of two lines and each adds one: the new lines are
// numbered 3 and 4, and deleting line 3 on one till leaves 1, 2, 3.
TEST_F(PosSaleTest, LinesAddedOnTwoTillsToOneHeldSaleKeepTheirOwnNumbers)
{
    const QString held = Held(QStringLiteral("XS-TWO"), 2);
    ModalScript dialogs;
    TPosSaleFrm a, b;
    for (TPosSaleFrm* till : {&a, &b}) {
        Open(*till);
        dialogs.Then(Pick(held));
        QTest::keyClick(till->Edit1, Qt::Key_F9);
        Activate(till, till->Edit1);
        ASSERT_EQ(till->OrderNo, held);
    }
    for (TPosSaleFrm* till : {&a, &b}) {
        Activate(till, till->Edit1);
        Enter(*till, QStringLiteral("10002"));
    }
    auto numbers = [&] {
        QList<int> out;
        for (const SellOrderItemInfo& l : OrderDao().GetSellOrderItems(held))
            out << l.Idd;
        return out;
    };
    EXPECT_EQ(numbers(), (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(b.LineCount, 4);
    EXPECT_EQ(b.DBGrid1->model()->index(3, 0).data().toString(), QStringLiteral("4"));
    b.DBGrid1->selectRow(2);
    Activate(&b, b.Edit1);
    QTest::keyClick(b.Edit1, Qt::Key_Delete);
    EXPECT_EQ(numbers(), (QList<int>{1, 2, 3}));
    a.reject();
    b.reject();
}

// Two held sales whose lines read alike (one towel each) but whose prices differ, restored
// one over the other with F9 as the cashier does: the till's total, its line and the
// payment's amount due are those of the sale restored last, the change is worked out from
// it and the order is stored at its own amount; the screen shows nothing of the sale
// before. The till's own new sale on screen (a towel at the product's price) restored
// over the same way.
TEST_F(PosSaleTest, ARestoredHeldSaleShowsItsOwnMoneyOverASaleOfLikeLines)
{
    const struct {
        const char* name;
        bool ownSaleFirst; // the till's own new sale on screen, else held sale A restored
    } cases[] = {{"held sale over held sale", false}, {"held sale over the till's own sale", true}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        const QString a = Held(QStringLiteral("XS-A%1").arg(n), 1);
        const QString b = Held(QStringLiteral("XS-B%1").arg(n), 1);
        Exec(QStringLiteral("UPDATE SellOrderItem SET ItemPrice = 12.5 WHERE OrderId = ?"), {b});
        Exec(QStringLiteral("UPDATE SellOrders SET OrderPrice = 12.5, AllIncome = 12.5 WHERE OrderId = ?"), {b});
        TPosSaleFrm till;
        Open(till);
        ModalScript dialogs;
        if (c.ownSaleFirst) {
            Enter(till, QStringLiteral("10001"));
        } else {
            dialogs.Then(Pick(a));
            QTest::keyClick(till.Edit1, Qt::Key_F9);
            Activate(&till, till.Edit1);
            ASSERT_EQ(till.OrderNo, a);
        }
        ASSERT_EQ(till.Label12->text(), QStringLiteral("10"));
        const QString shownBefore = till.DBGrid1->model()->index(0, 2).data().toString();

        dialogs.Then(Pick(b));
        QTest::keyClick(till.Edit1, Qt::Key_F9);
        Activate(&till, till.Edit1);
        ASSERT_EQ(till.OrderNo, b);
        EXPECT_EQ(till.LineCount, 1);
        EXPECT_EQ(till.DBGrid1->model()->index(0, 2).data().toString(), shownBefore) << "the lines read alike";
        EXPECT_EQ(till.Label12->text(), QStringLiteral("12.5"));
        // On the screen too: nothing of the sale before is left where its line and total were.
        QTest::qWait(50);
        const auto screen = [&] { return till.screen()->grabWindow(till.winId()).toImage(); };
        const QImage shown = screen();
        till.DBGrid1->viewport()->repaint();
        till.Label12->repaint();
        EXPECT_EQ(shown, screen()) << "the restored sale's price and total are what the screen shows";
        QStringList due;
        dialogs.Then([&](QDialog* d) {
            auto* pay = static_cast<TPosSalePayFrm*>(d);
            pay->show();
            Activate(pay, pay->Edit2);
            due << pay->Edit1->text() << pay->Edit2->text();
            Type(pay->Edit2, QStringLiteral("20"));
            due << pay->Edit3->text();
            QTest::keyClick(pay->Edit2, Qt::Key_F5);
            return pay->result();
        });
        QTest::keyClick(till.Edit1, Qt::Key_F5);
        Activate(&till, till.Edit1);
        EXPECT_EQ(due, (QStringList{QStringLiteral("12.5"), QStringLiteral("12.5"), QStringLiteral("7.5")}));
        EXPECT_EQ(Order(QStringLiteral("State"), b).toInt(), 98);
        EXPECT_DOUBLE_EQ(Order(QStringLiteral("ActuallyIncome"), b).toDouble(), 12.5);
        EXPECT_DOUBLE_EQ(Order(QStringLiteral("OrderPrice"), a).toDouble(), 10) << "A stays held at its own amount";
        EXPECT_EQ(Order(QStringLiteral("State"), a).toInt(), 99);
        EXPECT_EQ(till.Label12->text(), QStringLiteral("0"));
        till.reject();
        Exec(QStringLiteral("DELETE FROM SellOrders"));
        Exec(QStringLiteral("DELETE FROM SellOrderItem"));
    }
}
