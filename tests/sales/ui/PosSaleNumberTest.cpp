// Order numbers and the lines stored under them, between tills and order editors as two
// workstations use them: a sale left unpaid never reaches the sale or order that draws its
// number next, and a held sale changed on one till is never paid as another till shows it.
#include "core/AppError.h"
#include "core/BaseDao.h"
#include "core/CommonInfo.h"
#include "core/DBMgr.h"
#include "core/HolderLock.h"
#include "core/SysDao.h"
#include "core/SysRecords.h"
#include "core/Utils.h"
#include "core/ui/kit/ComboFill.h"
#include "core/ui/kit/QryFrm.h"
#include "products/PdtStockDao.h"
#include "products/ui/PdtStyleSelFrm.h"
#include "sales/OrderDao.h"
#include "sales/ui/PendingOrdersFrm.h"
#include "sales/ui/PosKeys.h"
#include "sales/ui/PosSaleFrm.h"
#include "sales/ui/PosSaleModifyFrm.h"
#include "sales/ui/PosSalePayFrm.h"
#include "sales/ui/BuyOrderDetailFrm.h"
#include "sales/ui/SellOrderDetailFrm.h"
#include "sales/ui/SellOrderSaveOptionFrm.h"
#include "support/DyingChild.h"
#include "support/HeldTillSale.h"
#include "support/HolderElsewhere.h"
#include "support/OtherAccount.h"
#include "support/WindowTest.h"
#include "support/Workstations.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QScopeGuard>
#include <QTest>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Pays the till's sale with the payment window's F5 button; false when it was not paid.
bool PayOnScreen(TPosSaleFrm& till)
{
    ModalScript dialogs;
    dialogs.Then([](QDialog* d) {
        auto* pay = static_cast<TPosSalePayFrm*>(d);
        pay->Button1Click();
        return pay->result();
    });
    till.PaySale();
    return !dialogs.Shown().isEmpty() && static_cast<TPosSalePayFrm*>(dialogs.Shown().first())->Paid;
}

void AddOnScreen(TPosSaleFrm& till, const QString& code)
{
    till.Edit1->setText(code);
    till.AddLine();
}

// Towels (10001, price 10, 20 in stock) are what the workstation under test sells; soap
// (10002, price 4, none in stock) is what the other workstation left unpaid.
const QString kTowel = QStringLiteral("10001");
const QString kSoap = QStringLiteral("10002");

class PosSaleNumberTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        Exec(QStringLiteral("INSERT INTO ProductDefine (Pdt_Name, Pdt_FullName, ParentCode, PdtCode, SortFlg, Unit, "
                            "QryCode, DefaultPrice, BarCode) VALUES ('毛巾', '毛巾', 'P', '10001', 0, '条', 'P-1', 10, ''), "
                            "('香皂', '香皂', 'P', '10002', 0, '块', 'P-2', 4, '')"));
        Exec(QStringLiteral("INSERT INTO PdtCount (PdtCode, PdtStyleString, WarehouseId, PdtCount, PdtPrice) "
                            "VALUES ('10001', '', 1, 20, 6)"));
        LogInAsAdmin();
        GetCommonInfo()->LoadCommonLists();
    }
    // This process's connection to the data file, as a workstation of its own opens it
    // (the children of the workstation tests skip the disk flushes to keep the runs
    // short), logged in as the administrator.
    static void ConnectWorkstation(const QString& file)
    {
        FreeCommonInfo();
        QString why;
        if (!SetDBConnection(DBMgr::OpenDataFile(file, &why)))
            throw AppError(why);
        BaseDao().ExecSql(QStringLiteral("PRAGMA synchronous=OFF"));
        LogInAsAdmin();
        GetCommonInfo()->LoadCommonLists();
    }
    void Open(TPosSaleFrm& till)
    {
        ASSERT_TRUE(till.PrepareTill());
        till.show();
        Activate(&till, till.Edit1);
    }
    void Enter(TPosSaleFrm& till, const QString& code, const QString& quantity = QStringLiteral("1"))
    {
        Activate(&till, till.Edit1);
        Type(till.Edit2, quantity);
        till.Edit1->setFocus();
        QTest::keyClicks(till.Edit1, code);
        QTest::keyClick(till.Edit1, Qt::Key_Return);
    }
    void Key(TPosSaleFrm& till, Qt::Key key)
    {
        Activate(&till, till.Edit1);
        QTest::keyClick(till.Edit1, key);
    }
    // The pay window's step: F5 in it; a refused payment is left with Esc.
    static ModalScript::Step Pay()
    {
        return [](QDialog* d) {
            auto* pay = static_cast<TPosSalePayFrm*>(d);
            pay->show();
            Activate(pay, pay->Edit2);
            QTest::keyClick(pay->Edit2, Qt::Key_F5);
            if (pay->isVisible())
                QTest::keyClick(pay->Edit2, Qt::Key_Escape);
            return pay->result();
        };
    }
    // The held-sales list's step: Enter on its first held sale.
    static ModalScript::Step PickFirstHeld()
    {
        return [](QDialog* d) {
            auto* list = static_cast<TPendingOrdersFrm*>(d);
            list->show();
            Activate(list, list->DBGrid1);
            QTest::keyClick(list->DBGrid1, Qt::Key_Return);
            return list->result();
        };
    }
    // Opens `till` and restores the first held sale with F9 (it must be `held`).
    void OpenOnFirstHeld(TPosSaleFrm& till, ModalScript& dialogs, const QString& held)
    {
        ASSERT_NO_FATAL_FAILURE(Open(till));
        dialogs.Then(PickFirstHeld());
        Key(till, Qt::Key_F9);
        ASSERT_EQ(till.OrderNo, held);
    }
    int Counter() { return SysDao().GetOrderInt(SysDao::SellOrderKind); }
    int Lines(const QString& orderId, const QString& code = QString())
    {
        return code.isEmpty()
            ? Count(QStringLiteral("SELECT COUNT(*) FROM SellOrderItem WHERE OrderId = ?"), {orderId})
            : Count(QStringLiteral("SELECT COUNT(*) FROM SellOrderItem WHERE OrderId = ? AND PdtCode = ?"), {orderId, code});
    }
    QVariant Order(const QString& column, const QString& orderId)
    {
        return Value(QStringLiteral("SELECT %1 FROM SellOrders WHERE OrderId = ?").arg(column), {orderId});
    }
    double LinesTotal(const QString& orderId)
    {
        return Value(QStringLiteral("SELECT COALESCE(SUM(ItemPrice * ItemCount), 0) FROM SellOrderItem WHERE OrderId = ?"),
                     {orderId})
            .toDouble();
    }
    double Towels()
    {
        return Value(QStringLiteral("SELECT PdtCount FROM PdtCount WHERE PdtCode = '10001' AND WarehouseId = 1")).toDouble();
    }
    // A held till sale of `lines` towels (one each).
    QString Held(const QString& number, int lines) { return StoreHeldTillSale(number, lines); }

    // The account a till elsewhere runs as.
    enum class Account {
        Same,   // this one
        Second, // another account of the computer that may write the data file
        // another account that can only read the file, working through the connection
        // the first account opened (no lock can be taken on a file opened for reading)
        SecondOnTheFirstsConnection,
        // this one, on a file system without locks (none taken, none tested)
        SameWithoutLocks,
    };
    static constexpr uid_t kSecondAccount = kOtherAccount;
    static bool BecomeSecondAccount() { return BecomeOtherAccount(); }
    // The program folder, the data file's folder and the file open to the second account.
    void OpenToSecondAccount()
    {
        ASSERT_EQ(chmod(QFile::encodeName(ProgramDir()).constData(), 0755), 0);
        ASSERT_EQ(chmod(QFile::encodeName(QFileInfo(DataFile()).absolutePath()).constData(), 0777), 0);
        ASSERT_EQ(chmod(QFile::encodeName(DataFile()).constData(), 0666), 0);
    }
    // OpenToSecondAccount where it can be; else why a test of the second account is skipped.
    std::string SecondAccountUnready()
    {
        if (geteuid() != 0)
            return "needs root, to run a till as a second account (uid " + std::to_string(kSecondAccount) + ")";
        OpenToSecondAccount();
        if (!OtherAccountReads(DataFile()))
            return "the second account cannot reach " + DataFile().toStdString() + " (a folder above is closed to it)";
        return {};
    }
    // A till opened and closed: this program has locked what it locks before a till
    // elsewhere opens.
    void OpenAndCloseATill()
    {
        TPosSaleFrm first;
        Open(first);
        first.reject();
    }

    // A till open on another workstation: a child process with a connection of its own
    // to `file` (the data file, or a link to it), running as `account`, opens the till and
    // enters `code` `lines` times, then waits with the sale unpaid until it is told to pay
    // it (F5 in the payment window), to close the till (Esc) or is killed (kill -9). A
    // till that does not open tells what it said and ends.
    class TillElsewhere {
    public:
        TillElsewhere(const QString& file, const QString& code, int lines, Account account = Account::Same)
        {
            int ready[2], told[2];
            if (pipe(ready) != 0 || pipe(told) != 0)
                return;
            m_pid = fork();
            if (m_pid == 0) {
                close(ready[0]);
                close(told[1]);
                int status = 0;
                try {
                    if (account == Account::Second && !BecomeSecondAccount())
                        _exit(15);
                    if (account == Account::SameWithoutLocks)
                        HolderLock::SetNoLocksForTests(true);
                    ConnectWorkstation(file);
                    if (account == Account::SecondOnTheFirstsConnection && !BecomeSecondAccount())
                        _exit(15);
                    MessageRecorder said; // what the till says as it opens
                    TPosSaleFrm till;
                    const bool open = till.PrepareTill();
                    for (int i = 0; open && i < lines; ++i)
                        AddOnScreen(till, code);
                    if (open && till.LineCount != lines)
                        _exit(11);
                    const QByteArray texts = said.Texts().join(QLatin1Char('\n')).toUtf8();
                    const int sizes[3] = {open ? till.CounterValue : 0, open ? till.LineCount : 0, int(texts.size())};
                    if (write(ready[1], sizes, sizeof sizes) != sizeof sizes
                        || write(ready[1], texts.constData(), size_t(texts.size())) != texts.size())
                        _exit(12);
                    if (!open)
                        _exit(10);
                    for (char c = 0; read(told[0], &c, 1) == 1;) {
                        if (c != 'p')
                            break;
                        const char paid = PayOnScreen(till) ? 'y' : 'n';
                        if (write(ready[1], &paid, 1) != 1)
                            _exit(12);
                    }
                    till.reject();
                } catch (...) {
                    status = 14;
                }
                _exit(status);
            }
            close(ready[1]);
            close(told[0]);
            m_told = told[1];
            m_answers = ready[0];
            int sizes[3] = {0, 0, 0};
            if (read(m_answers, sizes, sizeof sizes) != sizeof sizes)
                return;
            QByteArray texts(sizes[2], '\0');
            if (sizes[2] > 0 && read(m_answers, texts.data(), size_t(texts.size())) != texts.size())
                return;
            m_counter = sizes[0];
            m_lines = sizes[1];
            m_said = QString::fromUtf8(texts);
        }
        ~TillElsewhere() { Kill(); }
        TillElsewhere(const TillElsewhere&) = delete;
        TillElsewhere& operator=(const TillElsewhere&) = delete;
        // The counter value of the sale on the till (0: the till did not open).
        int Counter() const { return m_counter; }
        QString OrderNo() const { return CreateOrderNo(m_counter, 1); }
        // The lines the till entered (0: the till did not open).
        int LinesEntered() const { return m_lines; }
        // The messages the till showed as it opened, one a line.
        QString Said() const { return m_said; }
        void Kill()
        {
            if (m_pid <= 0)
                return;
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
            Forget();
        }
        // F5 on the till, then F5 in the payment window; whether the sale was paid.
        bool Pay()
        {
            const char c = 'p';
            char paid = 0;
            return m_pid > 0 && write(m_told, &c, 1) == 1 && read(m_answers, &paid, 1) == 1 && paid == 'y';
        }
        // Esc on the till; the child's exit status.
        int Close()
        {
            const char c = 'x';
            if (write(m_told, &c, 1) != 1)
                return -1;
            int status = -1;
            waitpid(m_pid, &status, 0);
            Forget();
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }

    private:
        void Forget()
        {
            close(m_told);
            close(m_answers);
            m_pid = 0;
        }
        pid_t m_pid = 0;
        int m_told = -1;
        int m_answers = -1;
        int m_counter = 0;
        int m_lines = 0;
        QString m_said;
    };
};

} // namespace

// Workstation A leaves a sale of two soap lines unpaid and its number goes back to the
// counter (or F9 holds the sale over a restore, and the number A drew with the hold goes
// back); workstation B then draws that number: with its payment (the next sale's number),
// its hold, a till opened, or the sales order editor. B's sale on that number shows none
// of A's lines, and what B pays or saves there holds B's towel alone.
TEST_F(PosSaleNumberTest, ASaleLeftUnpaidNeverReachesTheSaleThatDrawsItsNumber)
{
    const QString held = Held(QStringLiteral("XS-HELD"), 1);
    enum class Leave { Closed, HeldByRestore };
    enum class Draw { Payment, Hold, Opening, SalesEditor };
    const struct {
        const char* name;
        Leave leave;
        Draw draw;
    } cases[] = {
        {"closed, then B's payment", Leave::Closed, Draw::Payment},
        {"closed, then B's hold", Leave::Closed, Draw::Hold},
        {"closed, then a till opened", Leave::Closed, Draw::Opening},
        {"closed, then the sales editor", Leave::Closed, Draw::SalesEditor},
        {"held by a restore, then B's payment", Leave::HeldByRestore, Draw::Payment},
        {"held by a restore, then B's hold", Leave::HeldByRestore, Draw::Hold},
        {"held by a restore, then a till opened", Leave::HeldByRestore, Draw::Opening},
        {"held by a restore, then the sales editor", Leave::HeldByRestore, Draw::SalesEditor},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        msgs.Clear();
        ModalScript dialogs;
        // B's till is open on its sale before A draws its number.
        TPosSaleFrm b;
        Open(b);
        Enter(b, kTowel);
        const int bCounter = Counter();

        TPosSaleFrm a;
        Open(a);
        QString left = a.OrderNo;
        Enter(a, kSoap);
        Enter(a, kSoap, QStringLiteral("2"));
        ASSERT_EQ(a.LineCount, 2);
        QString heldByA;
        if (c.leave == Leave::HeldByRestore) {
            dialogs.Then(PickFirstHeld());
            Key(a, Qt::Key_F9);
            ASSERT_EQ(a.OrderNo, held);
            heldByA = left;
            left = a.CounterOrderNo; // drawn with the hold
            ASSERT_EQ(Lines(heldByA, kSoap), 2);
        }
        Key(a, Qt::Key_Escape);
        ASSERT_FALSE(a.isVisible());
        ASSERT_EQ(Counter(), bCounter + (heldByA.isEmpty() ? 0 : 1)) << "A's number went back";
        EXPECT_EQ(Lines(left), 0) << "the number went back with its lines";

        TPosSaleFrm opened;
        TPosSaleFrm* next = &b; // the till whose next sale is on A's number
        if (c.draw == Draw::Payment) {
            dialogs.Then(Pay());
            Key(b, Qt::Key_F5);
        } else if (c.draw == Draw::Hold) {
            Key(b, Qt::Key_F8);
            EXPECT_EQ(msgs.Last(), QStringLiteral("挂单成功!"));
        } else if (c.draw == Draw::Opening) {
            Open(opened);
            next = &opened;
        } else {
            TSellOrderDetailFrm editor;
            editor.PrepareOrder(0);
            editor.show();
            ASSERT_EQ(editor.CurOrderId, left) << "the editor drew A's number";
            editor.Edit13->setText(QStringLiteral("1"));
            editor.Edit12->setText(kTowel);
            editor.QuickAddItem();
            dialogs.Then([](QDialog* d) {
                auto* option = static_cast<TSellOrderSaveOptionFrm*>(d);
                option->RadioButton(0)->setChecked(true);
                option->Button1->click();
                return option->result();
            });
            msgs.Script({MessageService::Yes});
            editor.close();
            ASSERT_TRUE(editor.Saved);
            next = nullptr;
        }
        if (next) {
            ASSERT_EQ(next->OrderNo, left) << "B's next sale is on A's number";
            EXPECT_EQ(next->LineCount, 0) << "A's lines show on B's sale";
            EXPECT_EQ(next->Label12->text(), QStringLiteral("0"));
            Enter(*next, kTowel);
            dialogs.Then(Pay());
            Key(*next, Qt::Key_F5);
            ASSERT_EQ(Order(QStringLiteral("State"), left).toInt(), 98);
            EXPECT_EQ(Order(QStringLiteral("SellState"), left).toInt(), 91);
        }
        EXPECT_EQ(Lines(left), 1) << "what B stored on A's number";
        EXPECT_EQ(Lines(left, kTowel), 1);
        EXPECT_DOUBLE_EQ(Order(QStringLiteral("OrderPrice"), left).toDouble(), 10);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrderItem i WHERE PdtCode = ? AND NOT EXISTS "
                                       "(SELECT 1 FROM SellOrders o WHERE o.OrderId = i.OrderId AND o.State = 99)"),
                        {kSoap}),
                  0)
            << "A's soap is stored somewhere but in the sales A held";
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PdtCount WHERE PdtCode = ?"), {kSoap}), 0)
            << "A's soap left stock";
        EXPECT_EQ(Lines(held), 1) << "the held sale keeps its lines";
        opened.reject();
        b.reject();
    }
}

// Two tills restore the same held sale (two towels, 20); till B changes it, then till A
// pays it as A shows it. The payment is refused with nothing stored, and A then shows the
// sale as it is stored; paid again, the order's price is what its lines come to.
TEST_F(PosSaleNumberTest, AHeldSaleChangedOnAnotherTillIsNotPaidAsTheFirstTillShowsIt)
{
    enum class Change { AddLine, ChangeLine, DeleteLine, Clear };
    const struct {
        const char* name;
        Change change;
        int lines;    // the held sale's lines after B's change
        double total; // and what they come to
    } cases[] = {
        {"B adds a line", Change::AddLine, 3, 30},
        {"B changes a line's quantity", Change::ChangeLine, 2, 40},
        {"B deletes a line", Change::DeleteLine, 1, 10},
        {"B clears the sale", Change::Clear, 0, 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        msgs.Clear();
        const QString held = Held(QStringLiteral("XS-TWICE%1").arg(++n), 2);
        const double towels = Towels();
        ModalScript dialogs;
        TPosSaleFrm a, b;
        for (TPosSaleFrm* till : {&a, &b}) {
            ASSERT_NO_FATAL_FAILURE(OpenOnFirstHeld(*till, dialogs, held));
            ASSERT_EQ(till->LineCount, 2);
        }
        switch (c.change) {
        case Change::AddLine: Enter(b, kTowel); break;
        case Change::ChangeLine:
            dialogs.Then([](QDialog* d) {
                auto* change = static_cast<TPosSaleModifyFrm*>(d);
                change->show();
                Activate(change, change->Edit1);
                Type(change->Edit1, QStringLiteral("3"));
                QTest::keyClick(change->Edit1, Qt::Key_Return);
                return change->result();
            });
            Key(b, Qt::Key_F4);
            break;
        case Change::DeleteLine: Key(b, Qt::Key_Delete); break;
        case Change::Clear: Key(b, Qt::Key_PageDown); break;
        }
        ASSERT_EQ(Lines(held), c.lines);
        ASSERT_EQ(a.LineCount, 2) << "A still shows the sale as it restored it";

        dialogs.Then(Pay());
        Key(a, Qt::Key_F5);
        EXPECT_EQ(Order(QStringLiteral("State"), held).toInt(), 99) << "paid as A showed it";
        EXPECT_DOUBLE_EQ(Towels(), towels) << "goods left for the sale as A showed it";
        EXPECT_TRUE(msgs.Texts().contains(QStringLiteral("此单的商品已在其他收银台被修改，未能付款。请核对屏幕上的商品后再付款!")))
            << msgs.Texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(a.OrderNo, held);
        EXPECT_EQ(a.LineCount, c.lines) << "A shows the sale as stored";
        EXPECT_EQ(a.Label12->text(), FormatNumber(c.total));

        if (c.lines > 0) {
            dialogs.Then(Pay());
            Key(a, Qt::Key_F5);
            EXPECT_EQ(Order(QStringLiteral("State"), held).toInt(), 98);
            EXPECT_DOUBLE_EQ(Order(QStringLiteral("OrderPrice"), held).toDouble(), c.total);
            EXPECT_DOUBLE_EQ(Order(QStringLiteral("ActuallyIncome"), held).toDouble(), c.total);
            EXPECT_DOUBLE_EQ(LinesTotal(held), c.total);
            EXPECT_DOUBLE_EQ(Towels(), towels - c.total / 10);
        }
        a.reject();
        b.reject();
        Exec(QStringLiteral("DELETE FROM SellOrders WHERE State = 99"));
    }
}

// Three workstations, each a process with its own till selling its own product, pay sales
// one after another and close their till on a sale left unpaid, over and over, all at
// once: every stored sale holds the lines of one till and comes to its price, each till's
// paid lines are all stored, and no line of an unpaid sale is left anywhere.
TEST_F(PosSaleNumberTest, TillsOfSeveralWorkstationsNeverPayEachOthersLines)
{
    constexpr int tills = 3, rounds = 25, salesPerRound = 2;
    for (int w = 0; w < tills; ++w)
        Exec(QStringLiteral("INSERT INTO ProductDefine (Pdt_Name, Pdt_FullName, ParentCode, PdtCode, SortFlg, Unit, "
                            "QryCode, DefaultPrice) VALUES (?, ?, 'P', ?, 0, '件', ?, ?)"),
             {QStringLiteral("商品%1").arg(w), QStringLiteral("商品%1").arg(w), QStringLiteral("2000%1").arg(w),
              QStringLiteral("Q-%1").arg(w), w + 1});
    const QString file = DataFile();
    FreeCommonInfo();
    FreeDBMgr();
    const auto paid = RunWorkstations(tills, [&](int w, int out) {
        ConnectWorkstation(file);
        const QString code = QStringLiteral("2000%1").arg(w);
        TPosSaleFrm till;
        int lines = 0;
        for (int round = 0; round < rounds; ++round) {
            if (!till.PrepareTill())
                return 10;
            for (int sale = 0; sale < salesPerRound; ++sale) {
                for (int i = 0; i <= sale; ++i)
                    AddOnScreen(till, code);
                if (till.LineCount != sale + 1)
                    return 11; // lines of another till on screen
                if (!PayOnScreen(till))
                    return 12;
                lines += sale + 1;
            }
            AddOnScreen(till, code);
            till.reject(); // closed on a sale left unpaid
        }
        Put(out, lines);
        return 0;
    });
    Reconnect();
    ASSERT_EQ(paid.size(), size_t(tills));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM (SELECT OrderId FROM SellOrderItem GROUP BY OrderId "
                                   "HAVING COUNT(DISTINCT PdtCode) > 1)")),
              0)
        << "a sale holds lines of two tills";
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrders o WHERE ABS(o.OrderPrice - (SELECT "
                                   "COALESCE(SUM(ItemPrice * ItemCount), 0) FROM SellOrderItem i WHERE i.OrderId = o.OrderId)) > 1e-9")),
              0)
        << "a sale's price is not what its lines come to";
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrderItem i WHERE NOT EXISTS "
                                   "(SELECT 1 FROM SellOrders o WHERE o.OrderId = i.OrderId)")),
              0)
        << "lines of an unpaid sale are left";
    for (int w = 0; w < tills; ++w) {
        SCOPED_TRACE(w);
        ASSERT_EQ(paid[size_t(w)].size(), 1u);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrderItem i JOIN SellOrders o ON o.OrderId = i.OrderId "
                                       "WHERE i.PdtCode = ? AND o.State = 98 AND o.SellState = 91"),
                        {QStringLiteral("2000%1").arg(w)}),
                  paid[size_t(w)][0]);
    }
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrders")), tills * rounds * salesPerRound);
}

// A workstation dies with a till sale on screen (its lines stored, no payment), or in the
// middle of paying it. Its lines stay under its number only until a till opens: the number
// then goes back with them, so the till opened next is numbered with it, shows none of
// those lines and stores its own alone; the half payment left nothing.
TEST_F(PosSaleNumberTest, ATillThatDiesWithItsSaleUnpaidLeavesItToNoOtherSale)
{
    const struct {
        const char* name;
        bool whilePaying;
    } cases[] = {{"dies with the sale on screen", false}, {"dies while paying", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double towels = Towels();
        const int orders = Count(QStringLiteral("SELECT COUNT(*) FROM SellOrders"));
        const QString file = DataFile();
        FreeCommonInfo();
        const int died = RunInDyingChild(file, [&] {
            LogInAsAdmin();
            GetCommonInfo()->LoadCommonLists();
            TPosSaleFrm till;
            if (!till.PrepareTill())
                return;
            AddOnScreen(till, kSoap);
            AddOnScreen(till, kTowel);
            if (c.whilePaying) {
                // The goods are out, the row is being written: the process ends there.
                BaseDao().ExecSql(QStringLiteral("CREATE TEMP TRIGGER Die BEFORE INSERT ON SellOrders BEGIN SELECT die_now(); END"));
                PayOnScreen(till);
            } else {
                BaseDao().Scalar(QStringLiteral("SELECT die_now()"));
            }
        });
        Reconnect();
        GetCommonInfo()->LoadCommonLists();
        ASSERT_EQ(died, kDiedExitCode);
        const int counter = Counter();
        const QString lost = CreateOrderNo(counter, 1);
        ASSERT_EQ(Lines(lost), 2) << "the dead till's lines stay under its number";
        EXPECT_DOUBLE_EQ(Towels(), towels) << "the half payment moved stock";
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrders")), orders);

        TPosSaleFrm till;
        Open(till);
        EXPECT_EQ(Lines(lost), 0) << "the dead till's lines went with its number";
        EXPECT_EQ(till.OrderNo, lost) << "the number went back";
        EXPECT_EQ(till.CounterValue, counter);
        EXPECT_EQ(till.LineCount, 0);
        Enter(till, kTowel);
        const QString mine = till.OrderNo;
        ModalScript dialogs;
        dialogs.Then(Pay());
        Key(till, Qt::Key_F5);
        EXPECT_EQ(Order(QStringLiteral("State"), mine).toInt(), 98);
        EXPECT_EQ(Lines(mine), 1);
        EXPECT_DOUBLE_EQ(Order(QStringLiteral("OrderPrice"), mine).toDouble(), 10);
        EXPECT_NE(till.OrderNo, lost);
        EXPECT_EQ(till.LineCount, 0);
        till.reject();
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrderItem WHERE PdtCode = ?"), {kSoap}), 0)
            << "the dead till's soap is stored somewhere";
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM OrderNumberHolder")), 0);
    }
}

// Tills on other workstations: one stays open with its sale unpaid (toothbrushes), three
// are killed (kill -9) with theirs unpaid (soap). The killed tills' lines never count as
// records that keep the soap in the product tree; the next till that opens takes them
// away with their numbers, and leaves the open till's sale alone, which stays its own
// until that till closes.
TEST_F(PosSaleNumberTest, TillsKilledLeaveNoLinesButATillOpenElsewhereKeepsItsSale)
{
    const QString brush = QStringLiteral("10003");
    Exec(QStringLiteral("INSERT INTO ProductDefine (Pdt_Name, Pdt_FullName, ParentCode, PdtCode, SortFlg, Unit, "
                        "QryCode, DefaultPrice) VALUES ('牙刷', '牙刷', 'P', ?, 0, '支', 'P-3', 3)"),
             {brush});
    const QString file = DataFile();
    const int before = Counter();
    FreeCommonInfo();
    FreeDBMgr();
    TillElsewhere open(file, brush, 2);
    ASSERT_GT(open.Counter(), 0);
    QStringList killed;
    {
        std::vector<std::unique_ptr<TillElsewhere>> tills;
        for (int k = 0; k < 3; ++k) {
            tills.push_back(std::make_unique<TillElsewhere>(file, kSoap, 1 + k));
            ASSERT_GT(tills.back()->Counter(), 0);
            killed << tills.back()->OrderNo();
        }
        for (auto& t : tills)
            t->Kill();
    }
    Reconnect();
    LogInAsAdmin();
    GetCommonInfo()->LoadCommonLists();
    ASSERT_EQ(Counter(), before + 4);
    EXPECT_EQ(Lines(killed.last()), 3) << "the killed till's lines are there";
    EXPECT_FALSE(PdtStockDao().PdtCodeHasRecords(kSoap)) << "lines of killed tills keep the soap in the tree";
    EXPECT_TRUE(PdtStockDao().PdtCodeHasRecords(brush)) << "the open till's sale";

    TPosSaleFrm till;
    Open(till);
    for (const QString& number : killed)
        EXPECT_EQ(Lines(number), 0) << number.toStdString();
    EXPECT_EQ(Lines(open.OrderNo(), brush), 2) << "the open till's sale is left alone";
    EXPECT_EQ(till.CounterValue, before + 2) << "the killed tills' numbers went back";
    EXPECT_EQ(till.LineCount, 0);
    Enter(till, kTowel);
    ModalScript dialogs;
    dialogs.Then(Pay());
    Key(till, Qt::Key_F5);
    EXPECT_EQ(Order(QStringLiteral("State"), killed.first()).toInt(), 98);
    EXPECT_EQ(Lines(killed.first()), 1);

    EXPECT_EQ(open.Close(), 0);
    EXPECT_EQ(Lines(open.OrderNo()), 0) << "closed, the open till took its lines away";
    till.reject();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrderItem i WHERE NOT EXISTS "
                                   "(SELECT 1 FROM SellOrders o WHERE o.OrderId = i.OrderId)")),
              0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM OrderNumberHolder")), 0);
}

// Two tills on one data file that they reach by different paths: a symlink beside the
// file, either till on the link (a second name, a hard link, is not opened at all). The
// till that opens second leaves the first one's sale alone: its lines stay, its number
// stays held by it and is not drawn again, and each till pays its own sale with its own
// lines.
TEST_F(PosSaleNumberTest, TillsReachingTheDataFileByTwoPathsKeepTheirOwnSales)
{
    const struct {
        const char* name;
        bool elsewhereOnLink; // the till elsewhere on the link, this one on the file; or the other way round
    } cases[] = {
        {"the till elsewhere on a symlink", true},
        {"this till on a symlink", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = DataFile();
        const QString link = ProgramDir() + QStringLiteral("/link%1/Kestal.mdb").arg(++n);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(link).absolutePath()));
        ASSERT_EQ(symlink(QFile::encodeName(file).constData(), QFile::encodeName(link).constData()), 0);
        const QString mine = c.elsewhereOnLink ? file : link;
        FreeCommonInfo();
        FreeDBMgr();
        TillElsewhere other(c.elsewhereOnLink ? link : file, kSoap, 2);
        ASSERT_GT(other.Counter(), 0);
        ConnectWorkstation(mine);
        const QString theirs = other.OrderNo();
        ASSERT_EQ(Lines(theirs, kSoap), 2);
        ASSERT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM OrderNumberHolder WHERE OrderId = ?"), {theirs}), 1);
        const qint64 holder = Value(QStringLiteral("SELECT Holder FROM OrderNumberHolder WHERE OrderId = ?"), {theirs})
                                  .toLongLong();

        TPosSaleFrm till;
        Open(till);
        EXPECT_EQ(Lines(theirs, kSoap), 2) << "the other till's lines";
        EXPECT_NE(till.OrderNo, theirs) << "the other till's number drawn again";
        EXPECT_EQ(Value(QStringLiteral("SELECT Holder FROM OrderNumberHolder WHERE OrderId = ?"), {theirs}).toLongLong(),
                  holder)
            << "the other till's hold";
        Enter(till, kTowel);
        const QString paidHere = till.OrderNo;
        ModalScript dialogs;
        dialogs.Then(Pay());
        Key(till, Qt::Key_F5);
        EXPECT_EQ(Order(QStringLiteral("State"), paidHere).toInt(), 98);
        EXPECT_EQ(Lines(paidHere, kTowel), 1);
        EXPECT_EQ(Lines(theirs, kSoap), 2) << "the other till's lines after this till's payment";

        EXPECT_TRUE(other.Pay()) << "the other till's payment was refused";
        EXPECT_EQ(Order(QStringLiteral("State"), theirs).toInt(), 98);
        EXPECT_DOUBLE_EQ(Order(QStringLiteral("OrderPrice"), theirs).toDouble(), 8);
        EXPECT_EQ(Lines(theirs), 2);
        EXPECT_EQ(Lines(theirs, kSoap), 2);
        EXPECT_EQ(other.Close(), 0);
        till.reject();
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrders o WHERE ABS(o.OrderPrice - (SELECT "
                                       "COALESCE(SUM(ItemPrice * ItemCount), 0) FROM SellOrderItem i WHERE i.OrderId = "
                                       "o.OrderId)) > 1e-9")),
                  0)
            << "a sale's price is not what its lines come to";
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrderItem i WHERE NOT EXISTS "
                                       "(SELECT 1 FROM SellOrders o WHERE o.OrderId = i.OrderId)")),
                  0);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM OrderNumberHolder")), 0);
        FreeCommonInfo();
        Reconnect();
        LogInAsAdmin();
        GetCommonInfo()->LoadCommonLists();
    }
}

// A till of a second account of the computer, which may write the data file (the file
// and its folder are open to it) but cannot write what the first account made beside it,
// is killed with its sale unpaid: the next till that opens gives its number back with its
// lines; while it runs its sale stays.
TEST_F(PosSaleNumberTest, ATillOfASecondAccountGivesItsNumberBackOnceItIsGone)
{
    if (const std::string why = SecondAccountUnready(); !why.empty())
        GTEST_SKIP() << why;
    OpenAndCloseATill();
    const int before = Counter();
    const QString file = DataFile();
    FreeCommonInfo();
    FreeDBMgr();
    TillElsewhere other(file, kSoap, 2, Account::Second);
    ASSERT_EQ(other.Counter(), before + 1);
    EXPECT_FALSE(other.Said().contains(QStringLiteral("无法锁定数据文件"))) << other.Said().toStdString();
    Reconnect();
    LogInAsAdmin();
    GetCommonInfo()->LoadCommonLists();
    ASSERT_EQ(Lines(other.OrderNo(), kSoap), 2);
    EXPECT_TRUE(PdtStockDao().PdtCodeHasRecords(kSoap)) << "the other account's open sale";
    {
        TPosSaleFrm till;
        Open(till);
        EXPECT_EQ(Lines(other.OrderNo(), kSoap), 2) << "the sale of the till that runs";
        EXPECT_EQ(till.CounterValue, before + 2);
        till.reject();
    }

    other.Kill();
    EXPECT_FALSE(PdtStockDao().PdtCodeHasRecords(kSoap)) << "lines of a killed till keep the soap in the tree";
    TPosSaleFrm till;
    Open(till);
    EXPECT_EQ(Lines(other.OrderNo()), 0) << "the killed till's lines";
    EXPECT_EQ(till.CounterValue, before + 1) << "the killed till's number went back";
    EXPECT_EQ(till.LineCount, 0);
    till.reject();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM OrderNumberHolder")), 0);
    EXPECT_EQ(Counter(), before);
}

// A program that can take no lock of its own on the data file (a file system without
// locks; an account that can only read the file) cannot show the others that it runs:
// had it sold, they would take its sale for left over and give its number back with the
// lines under it. So its till opens on no sale, saying why, and its order windows start
// no new order: it draws no number, and no line of it is lost to another program.
TEST_F(PosSaleNumberTest, AProgramWithoutItsLockLosesNoLineToAnotherProgram)
{
    const QString noSale = HolderLock::NoLockText(QStringLiteral("不能进行POS销售"));
    const QString noOrder = QStringLiteral("打开订单失败: ") + HolderLock::NoLockText(QStringLiteral("不能新建订单"));
    {
        // This program, on a file system without locks.
        HolderLock::SetNoLocksForTests(true);
        const auto locksBack = qScopeGuard([] { HolderLock::SetNoLocksForTests(false); });
        const int sales = Counter(), purchases = SysDao().GetOrderInt(SysDao::BuyOrderKind);
        msgs.Clear();
        ModalScript dialogs;
        TPosSaleFrm till;
        TSellOrderDetailFrm sell;
        TBuyOrderDetailFrm buy;
        till.ShowTill();
        sell.ShowOrder(0);
        buy.ShowOrder(0);
        EXPECT_TRUE(dialogs.Shown().isEmpty()) << "a till or a new order opened";
        EXPECT_EQ(msgs.Texts(), QStringList({noSale, noOrder, noOrder}));
        EXPECT_EQ(Counter(), sales);
        EXPECT_EQ(SysDao().GetOrderInt(SysDao::BuyOrderKind), purchases);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM OrderNumberHolder")), 0);
    }
    const struct {
        const char* name;
        Account account;
    } cases[] = {
        {"a file system without locks", Account::SameWithoutLocks},
        {"an account that can only read the file", Account::SecondOnTheFirstsConnection},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.account == Account::SecondOnTheFirstsConnection) {
            if (const std::string why = SecondAccountUnready(); !why.empty())
                GTEST_SKIP() << why;
            ASSERT_EQ(chmod(QFile::encodeName(DataFile()).constData(), 0444), 0);
            OpenAndCloseATill();
        }
        const int before = Counter();
        const QString file = DataFile();
        FreeCommonInfo();
        FreeDBMgr();
        TillElsewhere other(file, kSoap, 2, c.account);
        EXPECT_EQ(other.Counter(), 0) << "the till opened on a number";
        EXPECT_TRUE(other.Said().contains(noSale)) << other.Said().toStdString();
        Reconnect();
        LogInAsAdmin();
        GetCommonInfo()->LoadCommonLists();
        // A till opens here while the program without its lock still runs.
        TPosSaleFrm till;
        Open(till);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrderItem WHERE PdtCode = ?"), {kSoap}),
                  other.LinesEntered())
            << "lines of the program without its lock taken away";
        till.reject();
        EXPECT_EQ(Counter(), before);
        other.Kill();
    }
}

// Two tills restore one held sale (two towels); till B pays it, or empties it (Page Down)
// and leaves it, or it is deleted in another held-sales list. Whatever till A then does to
// the sale it still shows (a line typed, Delete, Page Down, F4, F8) stores nothing under
// the held number and changes nothing of the sale paid: A says what became of the sale
// (on F8 not its refusal to hold a held sale again) and goes back to its own new sale.
TEST_F(PosSaleNumberTest, ATillWhoseHeldSaleWasPaidOrLeftElsewhereSaysSoAndStoresNothingUnderIt)
{
    enum class Elsewhere { Paid, EmptiedAndLeft, Deleted };
    enum class Op { AddLine, Delete, Clear, Change, Hold };
    const QString paidThere = QStringLiteral("此挂单已在其他收银台付款，不能再修改! 将开始新的销售。");
    const QString goneThere = QStringLiteral("此挂单已在其他收银台被清空或删除，不能再修改! 将开始新的销售。");
    int n = 0;
    for (const Elsewhere how : {Elsewhere::Paid, Elsewhere::EmptiedAndLeft, Elsewhere::Deleted}) {
        for (const Op op : {Op::AddLine, Op::Delete, Op::Clear, Op::Change, Op::Hold}) {
            SCOPED_TRACE(testing::Message() << "elsewhere " << int(how) << ", op " << int(op));
            msgs.Clear();
            const QString held = Held(QStringLiteral("XS-GONE%1").arg(++n), 2);
            const double towels = Towels();
            ModalScript dialogs;
            TPosSaleFrm a, b;
            for (TPosSaleFrm* till : {&a, &b})
                ASSERT_NO_FATAL_FAILURE(OpenOnFirstHeld(*till, dialogs, held));
            switch (how) {
            case Elsewhere::Paid:
                dialogs.Then(Pay());
                Key(b, Qt::Key_F5);
                ASSERT_EQ(Order(QStringLiteral("State"), held).toInt(), 98);
                break;
            case Elsewhere::EmptiedAndLeft:
                Key(b, Qt::Key_PageDown);
                Key(b, Qt::Key_Escape);
                ASSERT_FALSE(Order(QStringLiteral("Id"), held).isValid()) << "the emptied held sale left";
                break;
            case Elsewhere::Deleted: OrderDao().DeleteSellOrder(a.HeldId, held); break;
            }
            const int lines = Lines(held);
            msgs.Clear();
            switch (op) {
            case Op::AddLine: Enter(a, kTowel); break;
            case Op::Delete: Key(a, Qt::Key_Delete); break;
            case Op::Clear: Key(a, Qt::Key_PageDown); break;
            case Op::Change: Key(a, Qt::Key_F4); break; // no dialog: nothing to change
            case Op::Hold: Key(a, Qt::Key_F8); break;
            }
            EXPECT_EQ(msgs.Texts(), QStringList{how == Elsewhere::Paid ? paidThere : goneThere});
            EXPECT_EQ(Lines(held), lines) << "the held number's lines";
            EXPECT_EQ(a.Kind, 98) << "A back on its own sale";
            EXPECT_EQ(a.OrderNo, a.CounterOrderNo);
            EXPECT_EQ(a.LineCount, 0);
            if (how == Elsewhere::Paid) {
                EXPECT_DOUBLE_EQ(Order(QStringLiteral("OrderPrice"), held).toDouble(), 20);
                EXPECT_DOUBLE_EQ(LinesTotal(held), 20);
                EXPECT_DOUBLE_EQ(Towels(), towels - 2);
            }
            a.reject();
            b.reject();
            Exec(QStringLiteral("DELETE FROM SellOrders WHERE State = 99"));
        }
    }
}

// Till A types the code of a product in colours on a restored held sale, and while the
// cashier picks the colour till B pays the held sale, or empties it and leaves it. A says
// what became of the sale (not the order editor's refusal of a line under goods gone out),
// stores no line under the held number and goes back to its own new sale.
TEST_F(PosSaleNumberTest, ATillWhoseHeldSaleWasPaidOrLeftWhileAColourWasPickedSaysSo)
{
    Exec(QStringLiteral("INSERT INTO ProductDefine (Pdt_Name, Pdt_FullName, ParentCode, PdtCode, SortFlg, Unit, "
                        "QryCode, DefaultPrice, BarCode) VALUES ('水杯', '水杯', 'P', '10003', 0, '个', 'P-3', 3, '')"));
    Exec(QStringLiteral("INSERT INTO StyleDefine (StyleName) VALUES ('颜色')"));
    const int colour = Value(QStringLiteral("SELECT Id FROM StyleDefine WHERE StyleName = '颜色'")).toInt();
    Exec(QStringLiteral("INSERT INTO AllStyle (StyleId, ItemName) VALUES (?, '红'), (?, '蓝')"), {colour, colour});
    Exec(QStringLiteral("INSERT INTO PdtStyle (PdtCode, StyleId) VALUES ('10003', ?)"), {colour});
    const struct {
        const char* name;
        bool paid; // else emptied and left
        QString said;
    } cases[] = {
        {"paid at till B", true, QStringLiteral("此挂单已在其他收银台付款，不能再修改! 将开始新的销售。")},
        {"emptied and left at till B", false, QStringLiteral("此挂单已在其他收银台被清空或删除，不能再修改! 将开始新的销售。")},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString held = Held(QStringLiteral("XS-PICK%1").arg(++n), 2);
        ModalScript dialogs;
        TPosSaleFrm a, b;
        for (TPosSaleFrm* till : {&a, &b})
            ASSERT_NO_FATAL_FAILURE(OpenOnFirstHeld(*till, dialogs, held));
        bool picked = false;
        dialogs.Then([&](QDialog* d) {
            picked = true;
            if (c.paid) {
                dialogs.Then(Pay());
                Key(b, Qt::Key_F5);
            } else {
                Key(b, Qt::Key_PageDown);
                Key(b, Qt::Key_Escape);
            }
            auto* picker = static_cast<TPdtStyleSelFrm*>(d);
            picker->FormShow();
            QComboBox* box = picker->QryFrm->StyleCombo(0);
            box->setCurrentIndex(box->findText(QStringLiteral("蓝")));
            picker->Button1Click();
            return int(QDialog::Accepted);
        });
        msgs.Clear();
        Enter(a, QStringLiteral("10003"));
        ASSERT_TRUE(picked);
        ASSERT_EQ(Order(QStringLiteral("State"), held).toInt(), c.paid ? 98 : 0);
        EXPECT_EQ(msgs.Texts(), QStringList{c.said});
        EXPECT_EQ(Lines(held), c.paid ? 2 : 0) << "the held number's lines";
        EXPECT_EQ(a.Kind, 98) << "A back on its own sale";
        EXPECT_EQ(a.OrderNo, a.CounterOrderNo);
        EXPECT_EQ(a.LineCount, 0);
        if (c.paid)
            EXPECT_DOUBLE_EQ(LinesTotal(held), Order(QStringLiteral("OrderPrice"), held).toDouble());
        a.reject();
        b.reject();
    }
}

// Till A opens the line change (F4) on a restored held sale, and while the dialog is open
// till B pays the held sale, or empties it and leaves it, or it is deleted in a held-sales
// list. Enter in the dialog changes nothing: the dialog closes without the order editor's
// refusal or its own, and A says what became of the sale and goes back to its own new sale,
// as after the colour picker.
TEST_F(PosSaleNumberTest, ATillWhoseHeldSaleWasPaidOrLeftWhileItsLineChangeWasOpenSaysSo)
{
    enum class Elsewhere { Paid, EmptiedAndLeft, Deleted };
    const QString paidThere = QStringLiteral("此挂单已在其他收银台付款，不能再修改! 将开始新的销售。");
    const QString goneThere = QStringLiteral("此挂单已在其他收银台被清空或删除，不能再修改! 将开始新的销售。");
    int n = 0;
    for (const Elsewhere how : {Elsewhere::Paid, Elsewhere::EmptiedAndLeft, Elsewhere::Deleted}) {
        SCOPED_TRACE(testing::Message() << "elsewhere " << int(how));
        const QString held = Held(QStringLiteral("XS-F4GONE%1").arg(++n), 2);
        ModalScript dialogs;
        TPosSaleFrm a, b;
        for (TPosSaleFrm* till : {&a, &b})
            ASSERT_NO_FATAL_FAILURE(OpenOnFirstHeld(*till, dialogs, held));
        bool changeOpen = false, closedByEnter = false;
        dialogs.Then([&](QDialog* d) {
            auto* change = static_cast<TPosSaleModifyFrm*>(d);
            change->show();
            changeOpen = true;
            switch (how) {
            case Elsewhere::Paid:
                dialogs.Then(Pay());
                Key(b, Qt::Key_F5);
                break;
            case Elsewhere::EmptiedAndLeft:
                Key(b, Qt::Key_PageDown);
                Key(b, Qt::Key_Escape);
                break;
            case Elsewhere::Deleted: OrderDao().DeleteSellOrder(a.HeldId, held); break;
            }
            msgs.Clear();
            Activate(change, change->Edit1);
            Type(change->Edit1, QStringLiteral("3"));
            QTest::keyClick(change->Edit1, Qt::Key_Return);
            closedByEnter = !change->isVisible();
            change->hide();
            return change->result();
        });
        const int lines = Lines(held);
        Key(a, Qt::Key_F4);
        ASSERT_TRUE(changeOpen);
        EXPECT_TRUE(closedByEnter) << "the dialog closed by Enter";
        EXPECT_EQ(msgs.Texts(), QStringList{how == Elsewhere::Paid ? paidThere : goneThere});
        EXPECT_EQ(Lines(held), how == Elsewhere::Paid ? lines : 0) << "the held number's lines";
        EXPECT_EQ(a.Kind, 98) << "A back on its own sale";
        EXPECT_EQ(a.OrderNo, a.CounterOrderNo);
        EXPECT_EQ(a.LineCount, 0);
        if (how == Elsewhere::Paid)
            EXPECT_DOUBLE_EQ(LinesTotal(held), Order(QStringLiteral("OrderPrice"), held).toDouble()) << "paid as B showed it";
        a.reject();
        b.reject();
    }
}

// A till restores a held sale, empties it with Page Down and is killed: the held sale,
// without a line, is not listed among the held sales; one with its lines still is.
TEST_F(PosSaleNumberTest, AHeldSaleEmptiedOnATillThatWasKilledIsNotListed)
{
    const QString emptied = Held(QStringLiteral("XS-EMPTIED"), 2);
    const QString file = DataFile();
    FreeCommonInfo();
    const int died = RunInDyingChild(file, [&] {
        LogInAsAdmin();
        GetCommonInfo()->LoadCommonLists();
        TPosSaleFrm till;
        if (!till.PrepareTill())
            return;
        ModalScript dialogs;
        dialogs.Then(PickFirstHeld());
        till.RestoreSale();
        if (till.OrderNo != emptied)
            return;
        till.ClearLines();
        BaseDao().Scalar(QStringLiteral("SELECT die_now()"));
    });
    Reconnect();
    GetCommonInfo()->LoadCommonLists();
    ASSERT_EQ(died, kDiedExitCode);
    ASSERT_EQ(Lines(emptied), 0);
    const QString kept = Held(QStringLiteral("XS-KEPT"), 1);
    TPendingOrdersFrm list;
    list.FormShow();
    ASSERT_EQ(list.RowCount(), 1);
    EXPECT_EQ(list.DBGrid1->model()->index(0, 0).data().toString(), kept);
}

// An order window on another workstation dies with a new order unsaved (its number drawn,
// a line stored under it). The next order window that starts a new order gives that
// number back first, with the line: it is numbered with it, and nothing of the dead
// window's order is left.
TEST_F(PosSaleNumberTest, AnOrderWindowThatDiesGivesItsNumberBackWhenTheNextOneStarts)
{
    for (const bool sales : {true, false}) {
        SCOPED_TRACE(sales ? "sales order" : "purchase order");
        const int kind = sales ? SysDao::SellOrderKind : SysDao::BuyOrderKind;
        const QString items = sales ? QStringLiteral("SellOrderItem") : QStringLiteral("BuyOrderItem");
        const QString file = DataFile();
        FreeCommonInfo();
        const int died = RunInDyingChild(file, [&] {
            OrderDao dao;
            const DrawnOrderNumber drawn = dao.DrawOrderNumber(sales);
            if (sales) {
                SellOrderItemInfo line;
                line.OrderId = drawn.OrderId;
                line.PdtCode = kSoap;
                line.ItemCount = 1;
                dao.AddSellOrderItem(line);
            } else {
                BuyOrderItemInfo line;
                line.OrderId = drawn.OrderId;
                line.PdtCode = kSoap;
                line.ItemCount = 1;
                dao.AddBuyOrderItem(line);
            }
            BaseDao().Scalar(QStringLiteral("SELECT die_now()"));
        });
        Reconnect();
        LogInAsAdmin();
        GetCommonInfo()->LoadCommonLists();
        ASSERT_EQ(died, kDiedExitCode);
        const int counter = SysDao().GetOrderInt(kind);
        const QString left = CreateOrderNo(counter, sales ? 1 : 0);
        ASSERT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE OrderId = ?").arg(items), {left}), 1);

        std::unique_ptr<TOrderEditFrmBase> editor;
        if (sales)
            editor = std::make_unique<TSellOrderDetailFrm>();
        else
            editor = std::make_unique<TBuyOrderDetailFrm>();
        editor->PrepareOrder(0);
        editor->show();
        EXPECT_EQ(editor->CurOrderId, left) << "the dead window's number went back";
        EXPECT_EQ(editor->OrderKey, counter);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE OrderId = ?").arg(items), {left}), 0);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM OrderNumberHolder")), 1) << "the new order's hold alone";
        msgs.Script({MessageService::No});
        editor->close();
        EXPECT_EQ(SysDao().GetOrderInt(kind), counter - 1);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM OrderNumberHolder")), 0);
    }
}

// The number of the till's own sale has passed to a program that runs elsewhere (as when
// that program took this one for gone): a code typed then stores no line under it, F8
// holds no sale under it, the other program's hold stays, and the till says so and goes
// on with a new sale of its own.
TEST_F(PosSaleNumberTest, ATillWhoseNumberPassedToAnotherProgramStoresNoLineUnderIt)
{
    const qint64 mine = HolderLock::Mine();
    HolderElsewhere elsewhere(DataFile(), mine == 5150 ? 5151 : 5150);
    ASSERT_TRUE(elsewhere.Locked());
    const struct {
        const char* name;
        Qt::Key key; // after a code typed
        QString said;
    } cases[] = {
        {"a code typed", Qt::Key_Return, QStringLiteral("此单已被其他程序清除，未能添加商品! 将开始新的销售。")},
        {"F8", Qt::Key_F8, QStringLiteral("此单已被其他程序清除，未能挂单! 将开始新的销售。")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TPosSaleFrm till;
        Open(till);
        Enter(till, kTowel);
        const QString number = till.OrderNo;
        Exec(QStringLiteral("UPDATE OrderNumberHolder SET Holder = ? WHERE OrderId = ?"), {elsewhere.Holder(), number});
        msgs.Clear();
        if (c.key == Qt::Key_Return)
            Enter(till, kSoap);
        else
            Key(till, c.key);
        EXPECT_EQ(msgs.Texts(), QStringList{c.said});
        EXPECT_EQ(Lines(number, kSoap), 0) << "a line under another program's number";
        EXPECT_FALSE(Order(QStringLiteral("Id"), number).isValid()) << "a sale held under another program's number";
        EXPECT_EQ(Value(QStringLiteral("SELECT Holder FROM OrderNumberHolder WHERE OrderId = ?"), {number}).toLongLong(),
                  elsewhere.Holder());
        EXPECT_NE(till.OrderNo, number);
        EXPECT_EQ(till.LineCount, 0);
        Enter(till, kSoap);
        EXPECT_EQ(Lines(till.OrderNo, kSoap), 1) << "the new sale takes lines";
        const QString next = till.OrderNo;
        till.reject();
        EXPECT_EQ(Lines(number), 1) << "the other program's sale, as it stands";
        EXPECT_EQ(Lines(next), 0);
        Exec(QStringLiteral("DELETE FROM OrderNumberHolder"));
    }
}
