// The window kit: the handler guard and the application's backstop, the dialog base,
// the list window, the record dialog, the query frames and the year lists.
#include "core/BaseDao.h"
#include "core/CommonInfo.h"
#include "core/DbError.h"
#include "core/IniFile.h"
#include "core/ui/kit/EnterClicks.h"
#include "core/ui/kit/FormRegistry.h"
#include "core/ui/kit/FrmBase.h"
#include "core/ui/kit/GridExport.h"
#include "core/ui/kit/GridUtils.h"
#include "core/ui/kit/HandlerGuard.h"
#include "core/ui/kit/ListFrm.h"
#include "core/ui/kit/MyButton1.h"
#include "core/ui/kit/QryFrm.h"
#include "core/ui/kit/RecordDlg.h"
#include "core/ui/kit/YearList.h"
#include "products/PdtStockDao.h"
#include "support/LayoutCheck.h"
#include "support/SeenInput.h"
#include "support/WorkbookReadBack.h"
#include "support/WindowTest.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <stdexcept>

namespace {

// ---- Windows made for the tests, on the kit ------------------------------------------------

// A dialog whose button, toolbar picture and showing run a handler the test chooses.
class ProbeFrm : public FrmBase {
public:
    // Thrower starts as a no-op, so the picture, Button2 and FormShow do nothing harmful until a
    // test assigns a throwing handler.
    ProbeFrm() : FrmBase(QStringLiteral("ProbeFrm"), QStringLiteral("试验")), Thrower([] {})
    {
        // The lambda calls Thrower when the picture is clicked, not when it is built, so a later
        // assignment to Thrower changes what the picture does without reconnecting anything.
        Image1 = AddToolPicture(QStringLiteral("Image1"), QStringLiteral("add"), QString(), [this] { Thrower(); });
        Edit1 = AddEdit(AddForm(), QStringLiteral("Edit1"), QStringLiteral("名称:"));
        QHBoxLayout* row = AddButtonRow();
        // Button1 is the first button added and the one the tests expect DefaultButton() to
        // return; each run only bumps Saves, which the tests use to prove a handler still runs.
        Button1 = AddButton(row, QStringLiteral("Button1"), QStringLiteral("保存"), [this] { ++Saves; });
        // Button2 and Image1 share the same Thrower, so one error case is raised through two
        // different click routes.
        Button2 = AddButton(row, QStringLiteral("Button2"), QStringLiteral("出错"), [this] { Thrower(); });
    }
    // Each show is counted, and when ThrowOnShow is set the handler throws from inside the showing
    // itself, the third route the guard test covers.
    void FormShow() override
    {
        ++Shows;
        if (ThrowOnShow)
            Thrower();
    }
    // Held by value and called through the lambdas above, so swapping it per error case is enough
    // to change all three routes at once.
    std::function<void()> Thrower;
    // Must be cleared right after the show that should fail; left on, every later show in the same
    // test would add an extra error message.
    bool ThrowOnShow = false;
    int Saves = 0;
    int Shows = 0;
    QLabel* Image1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
};

// The click area of the picture button that stands for a push button.
QWidget* ClickAreaOf(FrmBase& frm, QPushButton* button)
{
    // PictureOf gives null when the push button has no picture; the helper passes that null on,
    // and callers assert it is not null.
    TMyButton1* b = frm.PictureOf(button);
    return b ? b->ClickArea() : nullptr;
}

// Shows a window and waits until it has the keyboard, as a window the user opened does.
void ShowActive(QWidget* w)
{
    w->show();
    w->activateWindow();
    // On a timeout the failure names the window by its layout name, so a run over many windows
    // shows which one never got the keyboard.
    ASSERT_TRUE(QTest::qWaitFor([w] { return QApplication::activeWindow() == w; })) << LayoutName(w).toStdString();
}

// One way for a handler to fail: a label for failure output, the throwing call, and the exact text
// the user must be shown.
struct ErrorCase {
    const char* what;
    std::function<void()> raise;
    // Compared whole, so a message that also carried the raw reason or statement would not match.
    QString shown; // the message (after the failure text, when there is one)
};

// Six kinds of failure. The database error carries a statement text that must never reach the
// message; a unique-key error maps to DuplicateRecordText(); stock and settings errors show their
// own reason; a plain std exception and an out-of-range index both show InternalErrorText().
QList<ErrorCase> ErrorCases()
{
    return {
        {"database error", [] { throw DbError(QStringLiteral("磁盘已满"), QStringLiteral("INSERT INTO Secret")); },
         QStringLiteral("磁盘已满")},
        {"unique key", [] { throw UniqueKeyError(QStringLiteral("UNIQUE constraint failed"), QStringLiteral("INSERT")); },
         DuplicateRecordText()},
        {"stock", [] { throw StockError(QStringLiteral("库存不足")); }, QStringLiteral("库存不足")},
        {"settings", [] { throw IniError(QStringLiteral("无法写入配置文件")); }, QStringLiteral("无法写入配置文件")},
        {"plain exception", [] { throw std::runtime_error("boom"); }, InternalErrorText()},
        {"index out of range", [] { (void)QList<int>().at(0), std::vector<int>().at(3); }, InternalErrorText()},
    };
}

// Adds nothing to WindowTest; it gives the kit tests one name that ListFrmTest and QryFrmTest
// build on.
class KitTest : public WindowTest {};

// ---- The guard ---------------------------------------------------------------------------

TEST_F(KitTest, EveryErrorKindInAHandlerIsShownAndTheWindowKeepsWorking)
{
    ProbeFrm frm;
    frm.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frm));
    // Both click areas are fetched once before the loop; the same frame is reused for every error
    // case, which is the point of checking that it keeps working.
    QWidget* area = ClickAreaOf(frm, frm.Button2);
    ASSERT_NE(area, nullptr);
    QWidget* saveArea = ClickAreaOf(frm, frm.Button1);
    ASSERT_NE(saveArea, nullptr);
    for (const ErrorCase& c : ErrorCases()) {
        frm.Thrower = c.raise;
        // A click on a picture button, a click on a toolbar picture, the window's showing.
        msgs.Clear();
        ClickSeen(frm.Button2);
        ClickSeen(frm.Image1);
        // Set only around this hide and show, so FormShow throws exactly once per case.
        frm.ThrowOnShow = true;
        frm.hide();
        frm.show();
        frm.ThrowOnShow = false;
        // Three entries means one per route: the picture button, the toolbar picture and the
        // showing; a swallowed or doubled report changes the count.
        ASSERT_EQ(msgs.Entries().size(), 3) << c.what;
        for (const auto& e : msgs.Entries()) {
            EXPECT_EQ(e.kind, QStringLiteral("error")) << c.what;
            EXPECT_EQ(e.text, c.shown) << c.what;
            // Guards against the statement text from the database case leaking into any message.
            EXPECT_FALSE(e.text.contains(QStringLiteral("INSERT"))) << "no statement in a message: " << c.what;
        }
        // Still working: the next click runs its handler.
        const int saves = frm.Saves;
        // A working Save after the failures shows that an exception in one handler leaves the
        // window's other handlers running.
        ClickSeen(frm.Button1);
        EXPECT_EQ(frm.Saves, saves + 1) << c.what;
        EXPECT_TRUE(frm.isVisible()) << c.what;
    }
}

TEST_F(KitTest, GuardPutsTheWindowsFailureTextBeforeTheReason)
{
    ProbeFrm frm;
    for (const ErrorCase& c : ErrorCases()) {
        msgs.Clear();
        // RunGuarded returns false when the call throws and shows the failure text followed by the
        // case's message, e.g. the prefix then DuplicateRecordText() for the unique-key case.
        EXPECT_FALSE(RunGuarded(&frm, c.raise, QStringLiteral("保存失败: "))) << c.what;
        EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("保存失败: ") + c.shown}) << c.what;
    }
    msgs.Clear();
    // With a fourth argument a unique-key error shows that text alone, without the failure prefix.
    EXPECT_FALSE(RunGuarded(&frm, [] { throw UniqueKeyError(QStringLiteral("UNIQUE constraint failed: X.Name")); },
                            QStringLiteral("保存失败: "), QStringLiteral("此名称已经存在!")));
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("此名称已经存在!")});
    msgs.Clear();
    // A call that does not throw returns true and leaves no message.
    EXPECT_TRUE(RunGuarded(&frm, [] {}, QStringLiteral("保存失败: ")));
    EXPECT_TRUE(msgs.Texts().isEmpty());
    // Guarded() makes a handler for connect().
    QPushButton button;
    // Guarded() returns a callable that connect() can take, with the frame as context, so the
    // button's click goes through the same guard and prefix.
    QObject::connect(&button, &QPushButton::clicked, &frm,
                     Guarded(&frm, [] { throw StockError(QStringLiteral("库存不足")); }, QStringLiteral("出库失败: ")));
    button.click();
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("出库失败: 库存不足")});
}

// A slot outside the guard: the application object reports the exception and the
// program goes on (as it must, so the exit backup still runs).
TEST_F(KitTest, ApplicationReportsAnExceptionThatEscapedAHandler)
{
    // The test relies on the program's own application class, which is what reports exceptions
    // escaping a slot outside the guard.
    ASSERT_NE(qobject_cast<VendrelApplication*>(qApp), nullptr);
    QWidget w;
    auto* plain = new QPushButton(QStringLiteral("plain"), &w);
    int clicks = 0;
    // An unguarded slot: the first click throws an out-of-range from std::vector::at, the second a
    // StockError, so both an internal error and a known error escape the handler.
    QObject::connect(plain, &QPushButton::clicked, &w, [&] {
        if (++clicks == 1)
            (void)std::vector<int>().at(5);
        throw StockError(QStringLiteral("库存不足"));
    });
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTest::mouseClick(plain, Qt::LeftButton);
    QTest::mouseClick(plain, Qt::LeftButton);
    // Two counted clicks prove the program went on after the first exception instead of stopping.
    EXPECT_EQ(clicks, 2);
    // The unknown exception shows only the internal-error text; the StockError shows its own
    // reason.
    EXPECT_EQ(msgs.Texts(), QStringList({InternalErrorText(), QStringLiteral("库存不足")}));
}

// A window whose constructor throws at login is left out, reported once; the others are made.
TEST_F(KitTest, AFailingWindowConstructorStopsOnlyThatWindow)
{
    // The factory for TAboutFrm throws instead of returning a window, standing for a constructor
    // failing at login.
    FormRegistry::Register(QStringLiteral("TAboutFrm"), []() -> QWidget* { throw StockError(QStringLiteral("坏了")); });
    FormRegistry::Register(QStringLiteral("THelpFrm"), [] { return new QDialog; });
    // Called twice on purpose: the expected single message shows the failure is reported once, not
    // once per call.
    FormRegistry::CreateAllForms();
    FormRegistry::CreateAllForms();
    // The message joins the window's registered name and the thrown reason.
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("窗口TAboutFrm创建失败: 坏了")});
    // The failed window is not found afterwards, while THelpFrm, registered beside it, is made.
    EXPECT_EQ(FormRegistry::Find(QStringLiteral("TAboutFrm")), nullptr);
    EXPECT_NE(FormRegistry::Find(QStringLiteral("THelpFrm")), nullptr);
}

// ---- The dialog base -----------------------------------------------------------------------

TEST_F(KitTest, EnterClicksTheDefaultButtonBehindItsPicture)
{
    ProbeFrm frm;
    EXPECT_EQ(frm.objectName(), QStringLiteral("ProbeFrm"));
    // Button1 is the default because it is the first button the constructor adds.
    EXPECT_EQ(frm.DefaultButton(), frm.Button1);
    // Checked before the window is shown: the push button is expected to stay hidden while its
    // picture stands in for it.
    EXPECT_FALSE(frm.Button1->isVisible());
    ShowActive(&frm);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frm));
    ASSERT_TRUE(ClickSeen(frm.Edit1));
    ASSERT_EQ(QApplication::focusWidget(), frm.Edit1);
    // Return and keypad Enter are both taken from the edit to the default button, giving two
    // saves.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(frm.Saves, 2);
    // With the default button disabled, Enter must not run its handler through the picture either.
    frm.Button1->setEnabled(false);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(frm.Saves, 2) << "a disabled default button does nothing";
}

// A query row and a button row as windows build them.
class RowsFrm : public FrmBase {
public:
    RowsFrm() : FrmBase(QStringLiteral("RowsFrm"), QStringLiteral("试验"))
    {
        // The query row is built by hand, caption then combo box, and AddButton is then given this
        // row to join.
        auto* query = new QHBoxLayout;
        Outer()->addLayout(query);
        query->addWidget(new QLabel(QStringLiteral("结束日期:"), this));
        Box = new QComboBox(this);
        query->addWidget(Box);
        Query = AddButton(query, QStringLiteral("Button1"), QStringLiteral("查询"), [this] { ++Queries; });
        // The stretch comes after the button here, so this row shows the case where the button
        // lands after the last box.
        query->addStretch(1);
        Filter = new QHBoxLayout;
        Outer()->addLayout(Filter);
        // This row already ends in a stretch before the button is added, the case where AddButton
        // must insert before the closing stretch.
        Filter->addWidget(new QLineEdit(this));
        Filter->addStretch();
        Apply = AddButton(Filter, QStringLiteral("Button2"), QStringLiteral("过滤"), [] {});
        QHBoxLayout* row = AddButtonRow();
        Ok = AddButton(row, QStringLiteral("Button3"), QStringLiteral("确定"), [] {});
        Cancel = AddButton(row, QStringLiteral("Button4"), QStringLiteral("取消"), [] {});
        Name = AddEdit(AddForm(), QStringLiteral("Edit1"), QStringLiteral("名称:"));
        Rename = AddButton(AddButtonRow(), QStringLiteral("Button5"), QStringLiteral("改名"), [this] { ++Renames; });
        // Ties Enter in Name to Rename, unlike the window-wide default, which is Query as the
        // first button added.
        ClickOnEnter(Name, Rename);
    }
    QHBoxLayout* Filter = nullptr;
    QComboBox* Box = nullptr;
    QLineEdit* Name = nullptr;
    QPushButton *Query = nullptr, *Apply = nullptr, *Ok = nullptr, *Cancel = nullptr, *Rename = nullptr;
    int Queries = 0, Renames = 0;
};

TEST_F(KitTest, AButtonJoinsItsRowAfterTheLastBoxOrBeforeTheClosingStretch)
{
    RowsFrm frm;
    frm.resize(500, 300);
    frm.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frm));
    // Maps each widget's origin into window coordinates, so widgets in different layouts can be
    // compared.
    auto left = [&](QWidget* w) { return w->mapTo(&frm, QPoint(0, 0)).x(); };
    EXPECT_GE(left(frm.Query), left(frm.Box) + frm.Box->width()) << "never between a caption and its box";
    // Index 1 means the button sits right after the line edit and before the stretch added first.
    EXPECT_EQ(frm.Filter->indexOf(frm.Apply), 1) << "before the stretch that closes the row";
    // At least 8 pixels between the Ok picture's right edge and the Cancel picture's left edge.
    EXPECT_GE(left(frm.Cancel) - (left(frm.Ok) + frm.Ok->width()), 8) << "the pictures of a button row do not touch";
    EXPECT_TRUE(LayoutProblems(&frm).isEmpty()) << LayoutProblems(&frm).join(QLatin1Char('\n')).toStdString();
}

TEST_F(KitTest, EnterInAFieldClicksItsOwnButtonOnly)
{
    RowsFrm frm;
    ShowActive(&frm);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frm));
    // Query, not Rename, is the default, so any run of Query below would mean the field's Enter
    // also reached the window default.
    ASSERT_EQ(frm.DefaultButton(), frm.Query);
    ASSERT_TRUE(ClickSeen(frm.Name));
    ASSERT_EQ(QApplication::focusWidget(), frm.Name);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(frm.Renames, 2);
    EXPECT_EQ(frm.Queries, 0) << "the window's default button is not run as well";
    // With its own button disabled, Enter in the field runs nothing at all: the window default is
    // not used as a fallback.
    frm.Rename->setEnabled(false);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(frm.Renames, 2);
    EXPECT_EQ(frm.Queries, 0);
}

TEST_F(KitTest, PictureButtonIsAtRestWhenItsDialogIsShownAgain)
{
    ProbeFrm frm;
    frm.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frm));
    QWidget* area = ClickAreaOf(frm, frm.Button1);
    ASSERT_NE(area, nullptr);
    // The click area's parent holds the pictures as direct QLabel children, the normal and the
    // hover picture.
    QWidget* host = area->parentWidget();
    QEvent enter(QEvent::Enter);
    // Sending Enter straight to the area stands in for the mouse arriving over it, which swaps in
    // the hover picture.
    QCoreApplication::sendEvent(area, &enter);
    QList<QLabel*> pictures = host->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    // Counts pictures that have a pixmap and are visible inside the host; exactly one should show
    // at any time.
    auto visiblePictures = [&] {
        int n = 0;
        for (QLabel* l : pictures)
            if (!l->pixmap().isNull() && l->isVisibleTo(host))
                ++n;
        return n;
    };
    ASSERT_EQ(visiblePictures(), 1);
    QLabel* hover = nullptr;
    // The only visible picture after the Enter event is the hover one, kept to check it after the
    // window is shown again.
    for (QLabel* l : pictures)
        if (!l->pixmap().isNull() && l->isVisibleTo(host))
            hover = l;
    // Closed while the mouse is over the button: no leave event comes.
    frm.hide();
    frm.show();
    // Showing the window again must put the button at rest by itself, since no Leave event arrived
    // after the hide.
    EXPECT_FALSE(hover->isVisibleTo(host)) << "the hover picture is gone";
    EXPECT_EQ(visiblePictures(), 1) << "the normal picture is back";
}

// ---- The list window -----------------------------------------------------------------------

// Items with a totals row; the cost is hidden (no right to see it).
class ItemListFrm : public ListFrm {
public:
    // The paged flag picks which statement the list uses; the export picture is added before
    // ArrangeList lays the window out.
    explicit ItemListFrm(bool paged = false) : ListFrm(QStringLiteral("ItemListFrm"), QStringLiteral("商品")), m_paged(paged)
    {
        AddToolPicture(QStringLiteral("Image1"), QStringLiteral("export"), QString(), [this] { ExportClick(); });
        ArrangeList();
    }
    // The second part adds a totals row with IsSum '1'; ordering by IsSum first puts it after
    // every record whatever the names.
    QString Sql = QStringLiteral("SELECT Id, Name, Qty, Cost, '0' AS IsSum FROM Items "
                                 "UNION ALL SELECT NULL, '合计', SUM(Qty), SUM(Cost), '1' FROM Items "
                                 "ORDER BY IsSum, Name");
    int Opened = 0;

protected:
    SqlFragment ListSql() const override { return {Sql, {}}; }
    // The paged form gives records and totals as two separate statements, so the totals can cover
    // rows that are not loaded yet.
    PagedSql PagedListSql() const override
    {
        return PagedSql::Ordered(
            {QStringLiteral("SELECT Id, Name, Qty, Cost, '0' AS IsSum FROM Items WHERE 1"), {}}, {QStringLiteral("Id")},
            {QStringLiteral("Id")}, false,
            {QStringLiteral("SELECT NULL AS Id, '合计' AS Name, SUM(Qty) AS Qty, SUM(Cost) AS Cost, '1' AS IsSum FROM Items"),
             {}});
    }
    bool Paged() const override { return m_paged; }
    QList<ListColumn> Columns() const override
    {
        return {{QStringLiteral("Name"), QStringLiteral("商品名称"), 120}, {QStringLiteral("Qty"), QStringLiteral("数量"), 60},
                {QStringLiteral("Cost"), QStringLiteral("成本"), 60}};
    }
    // Cost is listed as a column but hidden, standing for a field the user has no right to see.
    QStringList HiddenFields() const override { return {QStringLiteral("Cost")}; }
    QString KeyField() const override { return QStringLiteral("Id"); }
    // Counts openings, so the tests can tell a record row from the totals row.
    void OpenRecord() override { ++Opened; }

private:
    bool m_paged;
};

class ListFrmTest : public KitTest {
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        // Four rows with Ids 10, 20, 30 and 40, quantities 1 to 4 and costs 100 to 400.
        Exec(QStringLiteral("CREATE TABLE Items (Id INTEGER PRIMARY KEY, Name TEXT, Qty REAL, Cost REAL)"));
        for (int i = 1; i <= 4; ++i)
            Exec(QStringLiteral("INSERT INTO Items VALUES (?, ?, ?, ?)"),
                 {i * 10, QStringLiteral("商品%1").arg(i), i, i * 100});
    }
    void TearDown() override
    {
        // Clears the export file hook, so a later test is not handed this test's file path.
        SetExportFileDialog({});
        KitTest::TearDown();
    }
    // Export targets go in this temporary directory, removed with the fixture.
    QTemporaryDir m_out;
};

TEST_F(ListFrmTest, TotalsRowIsLastPaintedAndNeverARecord)
{
    ItemListFrm frm;
    ShowActive(&frm); // reads the list
    QSqlQueryModel* m = frm.Model();
    // Four records plus the totals row.
    ASSERT_EQ(m->rowCount(), 5);
    EXPECT_EQ(FindSumRow(m), 4);
    EXPECT_EQ(frm.Value(4, QStringLiteral("Name")).toString(), QStringLiteral("合计"));
    // Showing the window picks the first record, Id 10.
    EXPECT_EQ(frm.CurrentKey().toInt(), 10) << "the first record is chosen when shown";
    frm.DBGrid1->setCurrentIndex(m->index(4, 1));
    // Choosing the totals row yields no current row and no key, so record actions have nothing to
    // act on.
    EXPECT_EQ(frm.CurrentRow(), -1);
    EXPECT_FALSE(frm.CurrentKey().isValid());
    // A double click on the totals row must not open it; on row 1 it opens once.
    DoubleClickItem(frm.DBGrid1, m->index(4, 1));
    EXPECT_EQ(frm.Opened, 0) << "the totals row opens nothing";
    DoubleClickItem(frm.DBGrid1, m->index(1, 1));
    EXPECT_EQ(frm.Opened, 1);
    // Key, IsSum and the cost are hidden; the captions come by field name.
    for (const char* f : {"Id", "IsSum", "Cost"})
        EXPECT_TRUE(frm.DBGrid1->isColumnHidden(FindColumn(m, QString::fromLatin1(f)))) << f;
    EXPECT_FALSE(frm.DBGrid1->isColumnHidden(FindColumn(m, QStringLiteral("Name"))));
    EXPECT_EQ(m->headerData(FindColumn(m, QStringLiteral("Name")), Qt::Horizontal).toString(), QStringLiteral("商品名称"));
    EXPECT_EQ(frm.DBGrid1->columnWidth(FindColumn(m, QStringLiteral("Name"))), 120);
    // The totals row is painted sky blue.
    QStyleOptionViewItem option;
    option.initFrom(frm.DBGrid1);
    // The delegate is taken from column 1 when it has its own, otherwise from the grid; either way
    // it must be the totals-row delegate.
    auto* delegate = frm.DBGrid1->itemDelegateForColumn(1) ? frm.DBGrid1->itemDelegateForColumn(1) : frm.DBGrid1->itemDelegate();
    ASSERT_NE(dynamic_cast<SumRowDelegate*>(delegate), nullptr);
}

TEST_F(ListFrmTest, SelectionIsKeptByKeyAcrossARefreshAndAFailedQueryKeepsTheRows)
{
    ItemListFrm frm;
    frm.FormShow();
    // Key 30 is the third record, row 2.
    ASSERT_TRUE(frm.SelectKey(30));
    // Name '商品0' sorts before '商品1', pushing every record down a row.
    Exec(QStringLiteral("INSERT INTO Items VALUES (5, '商品0', 1, 1)")); // sorts first
    EXPECT_TRUE(frm.RefreshList());
    EXPECT_EQ(frm.Model()->rowCount(), 6);
    EXPECT_EQ(frm.CurrentKey().toInt(), 30);
    // Key 30 kept across the refresh, now on row 3 because of the row inserted above it.
    EXPECT_EQ(frm.CurrentRow(), 3);

    // A statement on a missing table makes the next refresh fail.
    frm.Sql = QStringLiteral("SELECT Id, Name FROM NoSuchTable");
    msgs.Clear();
    EXPECT_FALSE(frm.RefreshList());
    ASSERT_EQ(msgs.Entries().size(), 1);
    EXPECT_EQ(msgs.Entries().first().kind, QStringLiteral("error"));
    // The failure is one error message that starts with the list's failure prefix and holds no
    // statement text.
    EXPECT_TRUE(msgs.Last().startsWith(QStringLiteral("读取列表失败: "))) << msgs.Last().toStdString();
    EXPECT_FALSE(msgs.Last().contains(QStringLiteral("SELECT"))) << "no statement in the message";
    // After the failed query the grid still shows the last good rows and keeps the selected key.
    EXPECT_EQ(frm.Model()->rowCount(), 6) << "the grid keeps its rows";
    EXPECT_EQ(frm.CurrentKey().toInt(), 30);
}

// A window whose statement changes its columns (another mode, another kind of partner)
// hides and captions by the new statement's fields, not the earlier one's.
TEST_F(ListFrmTest, ColumnsFollowAStatementWhoseColumnsMoved)
{
    ItemListFrm frm;
    frm.FormShow();
    // Reorders the fields so every column sits somewhere new; hiding and captions must follow
    // names, not positions.
    frm.Sql = QStringLiteral("SELECT Cost, Qty, Name, Id, '0' AS IsSum FROM Items ORDER BY Name");
    ASSERT_TRUE(frm.RefreshList());
    const QAbstractItemModel* m = frm.Model();
    const QStringList fields = {QStringLiteral("Cost"), QStringLiteral("Qty"), QStringLiteral("Name"), QStringLiteral("Id"),
                                QStringLiteral("IsSum")};
    for (int c = 0; c < fields.size(); ++c) {
        SCOPED_TRACE(fields.at(c).toStdString());
        EXPECT_EQ(ColumnFieldName(m, c), fields.at(c));
        // Only Qty and Name are shown: Id is the key, IsSum marks the totals and Cost is hidden by
        // right.
        const bool shown = fields.at(c) == QStringLiteral("Qty") || fields.at(c) == QStringLiteral("Name");
        EXPECT_EQ(frm.DBGrid1->isColumnHidden(c), !shown);
    }
    // Captions follow their field to column 2 (Name) and column 1 (Qty).
    EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), QStringLiteral("商品名称"));
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("数量"));
}

TEST_F(ListFrmTest, ExportWritesTheShownColumnsOnly)
{
    // ReadBack needs python3-openpyxl, so the test is skipped rather than failed without it.
    if (!HaveOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    const QString file = m_out.filePath(QStringLiteral("items.xlsx"));
    // The export asks this hook for a path instead of opening a file dialog.
    SetExportFileDialog([&](QWidget*) { return file; });
    ItemListFrm frm;
    ShowActive(&frm);
    ASSERT_TRUE(ClickSeen(frm.findChild<QLabel*>(QStringLiteral("Image1"))));
    ASSERT_TRUE(QFileInfo::exists(file)) << msgs.Texts().join(QLatin1Char('|')).toStdString();
    const QJsonArray rows = ReadBack(file);
    // A caption row, four records and the totals row make six.
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows.at(0).toArray(), QJsonArray({QStringLiteral("商品名称"), QStringLiteral("数量")}));
    EXPECT_EQ(rows.at(1).toArray().at(0).toString(), QStringLiteral("商品1"));
    EXPECT_EQ(rows.at(5).toArray().at(0).toString(), QStringLiteral("合计"));
    for (const QJsonValue& r : rows)
        EXPECT_EQ(r.toArray().size(), 2) << "no key, IsSum or cost column";
}

TEST_F(ListFrmTest, PagedListLoadsOnDemandButTotalsExportAndBatchCoverEveryRow)
{
    Exec(QStringLiteral("DELETE FROM Items"));
    // A recursive CTE makes 3000 rows with Ids 1 to 3000, each with Qty 1 and Cost 2.
    Exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                        "INSERT INTO Items SELECT i, '商品' || i, 1, 2 FROM n"));
    ItemListFrm frm(true);
    ShowActive(&frm);
    // The paged list loads a first batch only and can fetch more on demand.
    EXPECT_LT(frm.Model()->rowCount(), 3000) << "first rows at once";
    EXPECT_TRUE(frm.Model()->canFetchMore());
    ASSERT_NE(frm.SumModel(), nullptr);
    // The separate totals model sums every row, loaded or not: 3000 times quantity 1.
    EXPECT_EQ(frm.SumModel()->data(frm.SumModel()->index(0, FindColumn(frm.SumModel(), QStringLiteral("Qty")))).toInt(), 3000);
    EXPECT_TRUE(frm.SumGrid->isColumnHidden(FindColumn(frm.SumModel(), QStringLiteral("Cost"))));
    EXPECT_EQ(frm.AllKeys().size(), 3000);
    // SelectKey finds a key that is not among the loaded rows yet.
    ASSERT_TRUE(frm.SelectKey(2999)) << "a key beyond the loaded rows is found";
    EXPECT_EQ(frm.CurrentKey().toInt(), 2999);
    // The export part runs only where openpyxl exists; the rest of the test has run by then.
    if (!HaveOpenpyxl())
        return;
    const QString file = m_out.filePath(QStringLiteral("all.xlsx"));
    SetExportFileDialog([&](QWidget*) { return file; });
    ASSERT_TRUE(ClickSeen(frm.findChild<QLabel*>(QStringLiteral("Image1"))));
    ASSERT_TRUE(QFileInfo::exists(file)) << msgs.Texts().join(QLatin1Char('|')).toStdString();
    const QJsonArray rows = ReadBack(file);
    // A caption row, all 3000 records and the totals row: the export reads every row, not just the
    // loaded ones.
    ASSERT_EQ(rows.size(), 3002);
    EXPECT_EQ(rows.at(3001).toArray().at(0).toString(), QStringLiteral("合计"));
    EXPECT_EQ(rows.at(3001).toArray().at(1).toString().toDouble(), 3000.0);
}

// ---- The record dialog ---------------------------------------------------------------------

struct NameRecord {
    // Stays -1 until WriteRecord stores the new Id, so Id > 0 tells whether a write happened.
    int Id = -1;
    QString Name;
};

class NameDlg : public RecordDlg<NameRecord> {
public:
    NameDlg() : RecordDlg(QStringLiteral("NameDlg"), QStringLiteral("名称"))
    {
        Edit1 = AddEdit(AddForm(), QStringLiteral("Edit1"), QStringLiteral("名称:"));
        // Made with no form row and no caption; it serves as the widget the second check puts the
        // focus on.
        Edit2 = AddEdit(nullptr, QStringLiteral("Edit2"), QString());
        AddButton(AddButtonRow(), QStringLiteral("Button1"), QStringLiteral("保存"), [this] { SaveClick(); });
    }
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    std::function<void()> Extra;

protected:
    void LoadFields(const NameRecord& r) override { Edit1->setText(r.Name); }
    // Starts from the held record so fields the dialog does not edit keep their values; the
    // trimmed text turns a lone space into an empty name.
    NameRecord ReadFields(const NameRecord& held) const override
    {
        NameRecord r = held;
        r.Name = Edit1->text().trimmed();
        return r;
    }
    // The checks run in the order they are chained; the first that fails shows its message and
    // focuses its widget.
    void Checks(CheckList& c, const NameRecord& r) override
    {
        c.Need([&] { return !r.Name.isEmpty(); }, QStringLiteral("名称不能为空!"), Edit1)
            .Need([&] { return r.Name.size() < 10; }, QStringLiteral("名称太长!"), Edit2);
    }
    // Extra runs before the insert so a test can make the write fail before any row is stored.
    void WriteRecord(NameRecord& r) override
    {
        if (Extra)
            Extra();
        BaseDao dao;
        r.Id = int(dao.InsertRecord(QStringLiteral("Names"), {QStringLiteral("Name")}, {r.Name}));
    }
    // The prefix put before the reason of a failed write.
    QString FailureText() const override { return QStringLiteral("保存名称失败: "); }
    // Shown alone in place of the prefix when the insert breaks the unique name.
    QString DuplicateText() const override { return QStringLiteral("此名称已经存在,请换个名称!"); }
};

TEST_F(KitTest, RecordDialogChecksInOrderWritesGuardedAndClosesOnlyAfterSuccess)
{
    // Name is UNIQUE and '甲' already stored, so saving '甲' hits a unique-key error.
    Exec(QStringLiteral("CREATE TABLE Names (Id INTEGER PRIMARY KEY, Name TEXT UNIQUE)"));
    Exec(QStringLiteral("INSERT INTO Names (Name) VALUES ('甲')"));
    NameDlg dlg;
    ShowActive(&dlg);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    auto* save = dlg.findChild<QPushButton*>(QStringLiteral("Button1"));
    ASSERT_NE(save, nullptr);
    // Each case gives a name, an optional throwing hook, the one expected message, the widget that
    // should get focus, and whether the dialog closes.
    const struct {
        const char* what;
        const char* name;
        std::function<void()> extra;
        const char* message;
        QLineEdit* focus;
        bool closes;
    } cases[] = {
        {"empty", " ", nullptr, "名称不能为空!", dlg.Edit1, false},
        {"too long", "一二三四五六七八九十", nullptr, "名称太长!", dlg.Edit2, false},
        {"unique key", "甲", nullptr, "此名称已经存在,请换个名称!", nullptr, false},
        {"stock error", "乙", [] { throw StockError(QStringLiteral("库存不足")); }, "保存名称失败: 库存不足", nullptr, false},
        {"saved", "乙", nullptr, "保存成功!", nullptr, true},
    };
    for (const auto& c : cases) {
        // A fresh start record (Id -1) per case, so a case is not judged by the record an earlier
        // one held.
        NameRecord start;
        start.Name = QStringLiteral("初始");
        dlg.PrepareRecord(start);
        dlg.Edit1->setText(QString::fromUtf8(c.name));
        dlg.Extra = c.extra;
        msgs.Clear();
        ClickSeen(save);
        // Exactly one message per click, in the dialog's own words; for the stock case that is the
        // failure prefix plus the reason.
        EXPECT_EQ(msgs.Texts(), QStringList{QString::fromUtf8(c.message)}) << c.what;
        EXPECT_FALSE(msgs.Last().contains(QStringLiteral("UNIQUE"))) << c.what;
        if (c.focus)
            EXPECT_TRUE(c.focus->hasFocus()) << c.what;
        EXPECT_EQ(dlg.result() == QDialog::Accepted, c.closes) << c.what;
        // Only the saved case writes, so only it changes the held record's Id and accepts the
        // dialog.
        EXPECT_EQ(dlg.GetRecord().Id > 0, c.closes) << "the held record changes only after a write: " << c.what;
        if (!c.closes)
            EXPECT_EQ(dlg.Edit1->text(), QString::fromUtf8(c.name)) << "the input is kept: " << c.what;
    }
    EXPECT_EQ(dlg.GetRecord().Name, QStringLiteral("乙"));
    // '甲' from set-up and '乙' from the saved case; the stock case threw before its insert.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Names")), 2);
}

// ---- Query frames --------------------------------------------------------------------------

class QryFrmTest : public KitTest {
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        // Two clients, one supplier, one warehouse and three style groups with five items; ids are
        // read back by name since the database assigns them.
        Exec(QStringLiteral("INSERT INTO ClientInfo (ClientName) VALUES ('客户甲'), ('客户乙')"));
        Exec(QStringLiteral("INSERT INTO SupplierInfo (SupplierName) VALUES ('供应商甲')"));
        Exec(QStringLiteral("INSERT INTO Warehouse (Name) VALUES ('二号仓')"));
        Exec(QStringLiteral("INSERT INTO StyleDefine (StyleName) VALUES ('颜色'), ('尺码'), ('款式')"));
        m_colour = Value(QStringLiteral("SELECT Id FROM StyleDefine WHERE StyleName = '颜色'")).toInt();
        m_size = Value(QStringLiteral("SELECT Id FROM StyleDefine WHERE StyleName = '尺码'")).toInt();
        m_cut = Value(QStringLiteral("SELECT Id FROM StyleDefine WHERE StyleName = '款式'")).toInt();
        Exec(QStringLiteral("INSERT INTO AllStyle (StyleId, ItemName) VALUES (?, '红'), (?, '蓝'), (?, 'L'), (?, 'XL'), (?, '长')"),
             {m_colour, m_colour, m_size, m_size, m_cut});
        m_red = Value(QStringLiteral("SELECT Id FROM AllStyle WHERE ItemName = '红'")).toInt();
        m_blue = Value(QStringLiteral("SELECT Id FROM AllStyle WHERE ItemName = '蓝'")).toInt();
        m_xl = Value(QStringLiteral("SELECT Id FROM AllStyle WHERE ItemName = 'XL'")).toInt();
        m_shirt.Pdt_Name = QStringLiteral("衬衫");
        m_shirt.PdtCode = QStringLiteral("P-1-1");
        m_shirt.QryCode = QStringLiteral("P-1-1");
        QList<StyleInfo> styles;
        for (int id : {m_colour, m_size, m_cut}) {
            StyleInfo s;
            s.Id = id;
            styles << s;
        }
        // The shirt names its three style groups by Id only; the frame finds their names and items
        // itself.
        m_shirt.Styles = styles;
    }
    int m_colour = 0, m_size = 0, m_cut = 0, m_red = 0, m_blue = 0, m_xl = 0;
    PdtDefineInfo m_shirt;
};

TEST_F(QryFrmTest, GettersForPartnersWarehouseStylesAndScope)
{
    TQryFrm frm;
    frm.Init({}, {}, true, true, false, -1, QColor(), true, false, true);
    // Item 0 is '所有的', which reads as client -1.
    EXPECT_EQ(frm.ComboBox1->itemText(0), QStringLiteral("所有的"));
    EXPECT_EQ(frm.GetSelClientId(), -1) << "所有的";
    EXPECT_EQ(frm.GetSelSupplierId(), -1) << "no supplier combo";
    frm.ComboBox1->setCurrentIndex(frm.ComboBox1->findText(QStringLiteral("客户乙")));
    EXPECT_EQ(frm.GetSelClientId(), Value(QStringLiteral("SELECT Id FROM ClientInfo WHERE ClientName = '客户乙'")).toInt());
    // No choice at all reads as -1 too, the same as '所有的'.
    frm.ComboBox1->setCurrentIndex(-1);
    EXPECT_EQ(frm.GetSelClientId(), -1) << "no choice";
    frm.ComboBox2->setCurrentIndex(frm.ComboBox2->findText(QStringLiteral("二号仓")));
    EXPECT_EQ(frm.GetSelWarehouseId(), Value(QStringLiteral("SELECT Id FROM Warehouse WHERE Name = '二号仓'")).toInt());

    TQryFrm suppliers;
    // This frame has a supplier combo instead of a client one, so the client getter reads -1 and
    // the warehouse getter reads -1 without a warehouse combo.
    suppliers.Init({}, {}, true, true, false, -1, QColor(), false, true, false);
    EXPECT_EQ(suppliers.Label7->text(), QStringLiteral("供应商:"));
    // The longer caption is shown whole and the box does not cover it or the period.
    EXPECT_GE(suppliers.Label7->width(), suppliers.Label7->sizeHint().width());
    // The caption ends left of the combo, and the combo ends before Label3 begins.
    EXPECT_LE(suppliers.Label7->geometry().right(), suppliers.ComboBox1->x());
    EXPECT_LT(suppliers.ComboBox1->geometry().right(), suppliers.Label3->x());
    EXPECT_EQ(suppliers.GetSelWarehouseId(), -1);
    suppliers.ComboBox1->setCurrentIndex(1);
    EXPECT_EQ(suppliers.GetSelSupplierId(), Value(QStringLiteral("SELECT Id FROM SupplierInfo")).toInt());
    EXPECT_EQ(suppliers.GetSelClientId(), -1);

    // With "不限" and no preselection every combo shows it, and reads "-1".
    frm.SetProduct(&m_shirt, true);
    ASSERT_EQ(frm.StyleCount(), 3);
    EXPECT_EQ(frm.StyleLabel(0)->text(), QStringLiteral("颜色:"));
    EXPECT_EQ(frm.StyleCombo(1)->currentText(), QStringLiteral("不限"));
    // Each '不限' choice reads as "-1".
    EXPECT_EQ(frm.GetStyleIds(), QStringList({QStringLiteral("-1"), QStringLiteral("-1"), QStringLiteral("-1")}));
    // In Chinese, whatever the machine's own locale: "2024/5/3".
    const QString today = QStringLiteral("%1/%2/%3")
                              .arg(QDate::currentDate().year())
                              .arg(QDate::currentDate().month())
                              .arg(QDate::currentDate().day());
    EXPECT_EQ(frm.Edit3->text(), QStringLiteral(" 商品选择范围[衬衫] 时间段[%1至%1] 商品规格[颜色:不限 尺码:不限 款式:不限 ]").arg(today));
    EXPECT_EQ(frm.SelectedPdtCode(), QStringLiteral("P-1-1"));

    // Preselection that does not name a group leaves that group unchosen.
    TQryFrm pick;
    pick.Init({}, {}, false, true, false);
    // Preselects groups colour and size only; the cut group is not named, so its combo stays
    // empty.
    pick.SetProduct(&m_shirt, false, {m_colour, m_size}, {m_blue, m_xl}, 2);
    EXPECT_EQ(pick.StyleCombo(0)->currentText(), QStringLiteral("蓝"));
    EXPECT_EQ(pick.StyleCombo(1)->currentText(), QStringLiteral("XL"));
    EXPECT_EQ(pick.StyleCombo(2)->currentIndex(), -1);
    EXPECT_TRUE(pick.IsStyleIncomplete());
    // Pairs of group Id and item Id, comma-joined; the unchosen cut group ends in '%' instead of
    // an item Id.
    EXPECT_EQ(pick.GetStyleString(), QStringLiteral("%1:%2,%3:%4,%5:%").arg(m_colour).arg(m_blue).arg(m_size).arg(m_xl).arg(m_cut));
    pick.StyleCombo(2)->setCurrentIndex(0);
    EXPECT_FALSE(pick.IsStyleIncomplete());
    // Item names in group order, each after a dash, once all three are chosen.
    EXPECT_EQ(pick.GetStyleStringNameAll(), QStringLiteral("-蓝-XL-长"));

    // A product without style groups, and a category.
    PdtDefineInfo plain = m_shirt;
    // With no style groups there are no combos, the style string is empty and the summary says
    // '不限'.
    plain.Styles = QList<StyleInfo>();
    pick.SetProduct(&plain, false);
    EXPECT_EQ(pick.StyleCount(), 0);
    EXPECT_TRUE(pick.GetStyleString().isEmpty());
    EXPECT_TRUE(pick.Edit3->text().endsWith(QStringLiteral(" 商品规格[不限]")));
    PdtDefineInfo category;
    category.Pdt_Name = QStringLiteral("上衣");
    // A category shows its name with the ' 类' mark; this frame has no date row, so no period
    // appears.
    category.SortFlg = true;
    pick.SetProduct(&category, true);
    EXPECT_EQ(pick.Edit3->text(), QStringLiteral(" 商品选择范围[上衣 类] 商品规格[不限]"));
    // No node at all stands for every category and gives a filter that matches anything.
    pick.SetProduct(nullptr, true);
    EXPECT_EQ(pick.Edit3->text(), QStringLiteral(" 商品选择范围[所有分类] 商品规格[不限]"));
    EXPECT_TRUE(pick.FilterNode().Any);
}

TEST_F(QryFrmTest, NarrowStyleRowPutsEachPairOnItsOwnLineAndTheFrameGrows)
{
    TQryFrm frm;
    frm.Init({}, {}, false, false, true);
    frm.SetProduct(nullptr, false);
    // The height with no product is the baseline for the growth check below.
    const int before = frm.height();
    frm.SetProduct(&m_shirt, false);
    ASSERT_EQ(frm.StyleCount(), 3);
    EXPECT_LT(frm.StyleCombo(0)->y(), frm.StyleCombo(1)->y());
    EXPECT_LT(frm.StyleCombo(1)->y(), frm.StyleCombo(2)->y());
    // Each group gets its own line, all starting at the same x.
    EXPECT_EQ(frm.StyleCombo(0)->x(), frm.StyleCombo(2)->x());
    EXPECT_GT(frm.height(), before);
    TQryFrm wide;
    wide.Init({}, {}, true, true, false);
    wide.SetProduct(&m_shirt, false);
    // The wider frame keeps all three groups on one line.
    EXPECT_EQ(wide.StyleCombo(0)->y(), wide.StyleCombo(2)->y()) << "a wide row holds all three";
}

TEST_F(QryFrmTest, EveryRowFitsInTheFrameWidthAndWrapsWhatDoesNot)
{
    struct Case {
        const char* what;
        bool dateRow, scopeRow, client, warehouse;
        int width;
    };
    // Each case turns rows on or off as a window of the program does; a width of -1 leaves the
    // frame at its default width.
    const Case cases[] = {
        {"stock list: scope row and warehouse, default width", false, true, false, true, -1},
        {"stock list on a wide window", false, true, false, true, 830},
        {"purchase details: dates, supplier, warehouse", true, true, false, true, 689},
        {"sales details: dates, client, warehouse, wide", true, true, true, true, 980},
        {"dates without a partner, narrow", true, true, false, false, 574},
        {"stock row editor: product row only, 420", false, false, false, false, 420},
    };
    for (const Case& c : cases) {
        TQryFrm frm;
        // A supplier combo is given only when there is a date row and no client combo.
        frm.Init({}, {}, c.dateRow, c.scopeRow, false, c.width, QColor(), c.client, !c.client && c.dateRow,
                 c.warehouse);
        frm.SetProduct(&m_shirt, true);
        frm.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frm));
        if (c.width > 0)
            EXPECT_LE(frm.width(), c.width + 5) << c.what;
        const QStringList problems = LayoutProblems(&frm);
        EXPECT_TRUE(problems.isEmpty()) << c.what << ":\n" << problems.join(QLatin1Char('\n')).toStdString();
        // Every visible panel must end inside the frame's height, or it would be cut off.
        for (QWidget* p : {frm.Panel1, frm.Panel2, frm.Panel3, frm.Panel4})
            if (p->isVisibleTo(&frm))
                EXPECT_LE(p->y() + p->height(), frm.height()) << c.what << " " << p->objectName().toStdString();
    }
}

// A warehouse added while the program runs, with a long name: the window refills the frame's
// boxes when it is shown again, and the warehouse box, grown to the name, still fits its row
// (on a line of its own when needed) instead of reaching past the frame.
TEST_F(QryFrmTest, AWarehouseBoxGrownByARefillStillFitsItsRow)
{
    // As wide as the stock list's grid area: the box stands on the product row at first.
    TQryFrm frm;
    frm.Init({}, {}, false, true, false, 830, QColor(), false, false, true);
    frm.SetProduct(&m_shirt, true);
    frm.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frm));
    ASSERT_TRUE(LayoutProblems(&frm).isEmpty());
    // At width 830 the warehouse box starts on the same row as Edit1.
    ASSERT_EQ(frm.ComboBox2->y(), frm.Edit1->y());
    const int width = frm.width();

    Exec(QStringLiteral("INSERT INTO Warehouse (Name) VALUES ('华东地区第三号中转配送中心备用仓库（临时存放退换货商品专用）')"));
    // Marks the warehouse list stale so FillCombos rereads it and picks up the new name.
    GetCommonInfo()->MarkInfoListDirty(InfoListIndex::Warehouse);
    frm.FillCombos();
    // The new long name is the last item.
    frm.ComboBox2->setCurrentIndex(frm.ComboBox2->count() - 1);
    QApplication::processEvents();
    // The frame keeps its width; the grown box must wrap instead of widening the frame.
    EXPECT_EQ(frm.width(), width);
    const QStringList problems = LayoutProblems(&frm);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    // Panel1 must end above Panel4, so the wrapped box does not overlap the row below.
    EXPECT_LE(frm.Panel1->y() + frm.Panel1->height(), frm.Panel4->y());
}

TEST_F(QryFrmTest, QuickRangesOnMonthEnds)
{
    TQryFrm frm;
    frm.Init({}, {}, true, true, false);
    const QDate march31(2023, 3, 31);
    // Quick range 2 goes back a month and adds a day: 31 March becomes 28 February, then 1 March.
    frm.ApplyQuickRange(2, march31);
    EXPECT_EQ(frm.StartDate(), QDate(2023, 3, 1)) << "back one month is 28 February, then a day on";
    EXPECT_EQ(frm.EndDate(), march31);
    frm.ApplyQuickRange(2, QDate(2024, 3, 31));
    EXPECT_EQ(frm.StartDate(), QDate(2024, 3, 1)) << "29 February in a leap year";
    frm.ApplyQuickRange(2, QDate(2023, 5, 15));
    // 15 May back a month is 15 April, plus a day is 16 April.
    EXPECT_EQ(frm.StartDate(), QDate(2023, 4, 16));
    const struct {
        int radio;
        int back;
    } days[] = {{3, 9}, {4, 6}, {5, 2}, {6, 0}};
    for (const auto& d : days) {
        frm.ApplyQuickRange(d.radio, march31);
        EXPECT_EQ(frm.StartDate(), march31.addDays(-d.back)) << d.radio;
    }

    TQryFrm3 frm3;
    frm3.Init({});
    // With no shop chosen the shop id reads -1, and the mode starts at 0.
    EXPECT_EQ(frm3.GetSelShopId(), -1);
    EXPECT_EQ(frm3.Mode(), 0);
    const struct {
        int radio;
        QDate start, end;
        int mode;
    } ranges[] = {
        {5, march31, march31, 0},
        {6, QDate(2023, 3, 29), march31, 1},
        {7, QDate(2023, 3, 25), march31, 1},
        {8, QDate(2023, 3, 22), march31, 1},
        {9, QDate(2023, 2, 28), march31, 1}, // no day added here
        {10, QDate(2023, 1, 1), QDate(2023, 12, 31), 2},
        {11, QDate(2022, 1, 1), QDate(2022, 12, 31), 2},
        {12, QDate(1900, 1, 1), QDate(2100, 12, 31), 3},
    };
    for (const auto& r : ranges) {
        frm3.ApplyQuickRange(r.radio, march31);
        EXPECT_EQ(frm3.DateTimePicker1->date(), r.start) << r.radio;
        EXPECT_EQ(frm3.DateTimePicker2->date(), r.end) << r.radio;
        EXPECT_EQ(frm3.Mode(), r.mode) << r.radio;
    }
    // Item 0 is the no-shop choice, so item 1 maps to the first shop in the shared list.
    frm3.ComboBox1->setCurrentIndex(1);
    EXPECT_EQ(frm3.GetSelShopId(), GetCommonInfo()->GetInfoList<ShopInfo>().first().Id);
}

// ---- Layouts ------------------------------------------------------------------------------

// The product-tree frame comes with the stock windows; the layouts need only this much.
class FakeTree : public IPdtTreeFrame {
public:
    // Placed by the layout, the frame's widget belongs to the window from then on.
    QWidget* Widget() override { return widget; }
    // Returns a copy of the node, so the frame never points into the fake.
    std::optional<PdtDefineInfo> SelectedNode() const override { return node; }
    // Counts calls, so a test can see the layout refit the tree after a change.
    void FitTree() override { ++fits; }
    void ShowSearchBar(bool shown) override { searchBar = shown; }
    // Made with no parent; the layout places it in the window, which owns it from then on.
    QWidget* widget = new QWidget;
    std::optional<PdtDefineInfo> node;
    int fits = 0;
    bool searchBar = false;
};

class EntryFrm : public FrmBase {
public:
    EntryFrm(IPdtTreeFrame* tree) : FrmBase(QStringLiteral("EntryFrm"), QStringLiteral("录入"))
    {
        Qry = new TQryFrm(this);
        Content = new QWidget(this);
        // A fixed size makes the content's move down easy to measure when the query frame grows.
        Content->setFixedSize(600, 200);
        // The callback counts every change the query frame reports to its host.
        ArrangeEntry(tree, Qry, nullptr, Content, [this](QObject*) { ++Changes; });
    }
    TQryFrm* Qry;
    QWidget* Content;
    int Changes = 0;
};

TEST_F(QryFrmTest, EntryLayoutFollowsTheQueryFrameAndTheTreeNodeIsHeldByValue)
{
    FakeTree tree;
    // The tree holds the shirt before the window is built, so the layout hands that node to the
    // query frame.
    tree.node = m_shirt;
    EntryFrm frm(&tree);
    frm.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frm));
    EXPECT_EQ(frm.Qry->SelectedPdtCode(), QStringLiteral("P-1-1"));
    EXPECT_EQ(frm.Qry->StyleCombo(0)->currentText(), QStringLiteral("不限"));
    EXPECT_FALSE(frm.Qry->Panel2->isVisibleTo(frm.Qry)) << "no date row";
    // Clearing the tree's node afterwards shows that the frame works on its own copy.
    tree.node.reset(); // a later save replaces the tree: the frame keeps its own copy
    EXPECT_EQ(frm.Qry->Node()->Pdt_Name, QStringLiteral("衬衫"));
    // The layout sets the tree to 250 pixels wide and turns its search bar on.
    EXPECT_EQ(tree.widget->width(), 250);
    EXPECT_TRUE(tree.searchBar) << "the tree is laid out with its code and barcode search";
    QCoreApplication::processEvents();
    const int contentTop = frm.Content->y();
    const int height = frm.height();
    // A narrower product: the frame grows (one line per pair), the content moves down.
    frm.Qry->Panel4->resize(230, frm.Qry->Panel4->height());
    const int fits = tree.fits;
    frm.Qry->SetProduct(&m_shirt, true);
    frm.layout()->activate();
    QCoreApplication::processEvents();
    EXPECT_GT(frm.Content->y(), contentTop);
    EXPECT_GT(frm.height(), height);
    // The layout refits the tree after the frame grows.
    EXPECT_GT(tree.fits, fits);
    // At least 8 pixels between the bottom of the query frame and the content.
    EXPECT_GE(frm.Content->y(), frm.Qry->y() + frm.Qry->height() + 8);
    // A style change reaches the host: the list opened with the mouse, the next value
    // taken with the keyboard.
    QComboBox* style = frm.Qry->StyleCombo(0);
    frm.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&frm] { return QApplication::activeWindow() == &frm; }));
    // A click opens the combo's popup; Down then Return takes item 1, which must reach the host's
    // callback once.
    ASSERT_TRUE(ClickSeen(style));
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(style->currentIndex(), 1);
    EXPECT_EQ(frm.Changes, 1);
}

class TreeListFrm : public ListFrm {
public:
    explicit TreeListFrm(IPdtTreeFrame* tree) : ListFrm(QStringLiteral("TreeListFrm"), QStringLiteral("查询"))
    {
        Qry = new TQryFrm(this);
        // The grid layout gets the tree, the query frame and the callback that the query button
        // runs.
        ArrangeTreeGrid(tree, Qry, [this] { ++Queries; }, true, true, false);
    }
    TQryFrm* Qry;
    int Queries = 0;

protected:
    // One record row is enough for a grid that is only measured.
    SqlFragment ListSql() const override { return {QStringLiteral("SELECT 1 AS Id, '0' AS IsSum"), {}}; }
};

TEST_F(QryFrmTest, TreeBesideGridLayoutShowsTheQueryFrameOverTheGrid)
{
    auto* tree = new FakeTree;
    // Declared before the window, the fake outlives it, since locals are destroyed in reverse
    // order.
    std::unique_ptr<FakeTree> own(tree);
    tree->node = m_shirt;
    TreeListFrm frm(tree);
    frm.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frm));
    EXPECT_TRUE(frm.Qry->ComboBox1->isVisibleTo(&frm)) << "client combo";
    EXPECT_TRUE(frm.Qry->ComboBox2->isVisibleTo(&frm)) << "warehouse combo";
    EXPECT_TRUE(frm.Qry->Panel2->isVisibleTo(&frm)) << "date row";
    EXPECT_EQ(frm.Qry->SelectedPdtCode(), QStringLiteral("P-1-1"));
    const QPoint gridTop = frm.DBGrid1->mapTo(&frm, QPoint(0, 0));
    const QPoint qryBottom = frm.Qry->mapTo(&frm, QPoint(0, frm.Qry->height()));
    // The grid starts below the query frame and right of the tree's right edge.
    EXPECT_GE(gridTop.y(), qryBottom.y());
    EXPECT_GE(gridTop.x(), tree->widget->mapTo(&frm, QPoint(tree->widget->width(), 0)).x());
    EXPECT_TRUE(tree->searchBar);
    // The query frame's button runs the callback given to the layout, once per click.
    ClickSeen(frm.Qry->Button1);
    EXPECT_EQ(frm.Queries, 1);
}

// ---- Year lists ----------------------------------------------------------------------------

TEST(YearListTest, FromTheFirstYearWithDataToNextYearThisYearChosen)
{
    const QDate today(2026, 12, 14);
    // From the first year with data through the year after today.
    EXPECT_EQ(YearList(2021, today), QList<int>({2021, 2022, 2023, 2024, 2025, 2026, 2027}));
    // Without a first year, or with one after today, the list starts at 1990.
    EXPECT_EQ(YearList(0, today).first(), 1990) << "no data";
    EXPECT_EQ(YearList(0, today).last(), 2027);
    EXPECT_EQ(YearList(2030, today).first(), 1990) << "a date in the future is no first year";
    QComboBox combo;
    FillYearCombo(&combo, 2024, today);
    // 2024 to 2027 is four years, with the current year, 2026, chosen.
    EXPECT_EQ(combo.count(), 4);
    EXPECT_EQ(SelectedYear(&combo), 2026);
    combo.setCurrentIndex(-1);
    EXPECT_EQ(SelectedYear(&combo), -1) << "no choice is no year";
}

TEST_F(KitTest, FirstDataYearReadsTheEarliestDate)
{
    Exec(QStringLiteral("CREATE TABLE Dated (Id INTEGER PRIMARY KEY, At TEXT)"));
    // An empty table gives 0, the value YearList treats as no data.
    EXPECT_EQ(FirstDataYear(QStringLiteral("Dated"), QStringLiteral("At")), 0);
    Exec(QStringLiteral("INSERT INTO Dated (At) VALUES ('2019-05-01 10:00:00'), ('2017-02-03 00:00:00'), (NULL)"));
    // The earliest date wins and NULL dates are passed over: 2017, not 2019.
    EXPECT_EQ(FirstDataYear(QStringLiteral("Dated"), QStringLiteral("At")), 2017);
    // A table name carrying a second statement is turned away with a DbError instead of being run.
    EXPECT_THROW(FirstDataYear(QStringLiteral("Dated; DROP TABLE Dated"), QStringLiteral("At")), DbError);
}

} // namespace
