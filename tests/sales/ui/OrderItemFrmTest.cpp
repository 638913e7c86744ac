// The order line editor on a shown window: products from the tree, stock and cost of the
// order's warehouse, the checks of a line, and adding, changing and deleting lines of an
// order held in memory (nothing is written to the data file).
#include "core/CommonInfo.h"
#include "core/SysRecords.h"
#include "core/ui/kit/MyButton1.h"
#include "core/ui/kit/QryFrm.h"
#include "products/ProductLists.h"
#include "products/ui/PdtTreeFrm.h"
#include "products/ui/TreeWindowTest.h"
#include "sales/ui/OrderItemFrm.h"
#include "support/ShownFields.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <functional>

namespace {

// Fixture on the tree window test. It adds one style group with two values, bound to product 10001
// at price 12.5, and two warehouses. Stock rows exist for the red value only: 5 at cost 3.2 in
// m_wh and 9 at cost 7 in the other warehouse, so reading the wrong warehouse would show 9 and 7.
// It logs in with no rights, so the cost field starts hidden.
class OrderItemFrmTest : public TreeWindowTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first; every insert below goes through its Exec and Value.
        TreeWindowTest::SetUp();
        Exec(QStringLiteral("INSERT INTO StyleDefine (StyleName) VALUES ('颜色')"));
        // Only one StyleDefine row exists at this point, so the unfiltered select returns its Id;
        // the test that adds a second group selects by name instead.
        m_colour = Value(QStringLiteral("SELECT Id FROM StyleDefine")).toInt();
        Exec(QStringLiteral("INSERT INTO AllStyle (StyleId, ItemName) VALUES (?, '红'), (?, '蓝')"), {m_colour, m_colour});
        m_red = Value(QStringLiteral("SELECT Id FROM AllStyle WHERE ItemName = '红'")).toInt();
        m_blue = Value(QStringLiteral("SELECT Id FROM AllStyle WHERE ItemName = '蓝'")).toInt();
        // Gives 10001 the style box that the tests read as StyleCombo(0).
        Exec(QStringLiteral("INSERT INTO PdtStyle (PdtCode, StyleId) VALUES ('10001', ?)"), {m_colour});
        Exec(QStringLiteral("UPDATE ProductDefine SET DefaultPrice = 12.5, Unit = '件' WHERE PdtCode = '10001'"));
        Exec(QStringLiteral("INSERT INTO Warehouse (Name) VALUES ('一号仓'), ('二号仓')"));
        m_wh = Value(QStringLiteral("SELECT Id FROM Warehouse WHERE Name = '一号仓'")).toInt();
        const int other = Value(QStringLiteral("SELECT Id FROM Warehouse WHERE Name = '二号仓'")).toInt();
        // The blue value gets no stock row, which the first test relies on for stock and cost 0.
        StockRow(QStringLiteral("10001"), Red(), m_wh, 5, 3.2);
        StockRow(QStringLiteral("10001"), Red(), other, 9, 7);
        // No rights are granted here; tests that need the cost right call Login again, which
        // replaces this login.
        Login({});
    }
    // Builds the style key that the lines store: group id, then value id, joined by a colon, so
    // group 3 and value 4 give "3:4".
    QString Red() const { return QStringLiteral("%1:%2").arg(m_colour).arg(m_red); }
    void StockRow(const QString& code, const QString& style, int wh, double count, double cost)
    {
        Exec(QStringLiteral("INSERT INTO PdtCount (PdtCode, PdtStyleString, WarehouseId, PdtCount, PdtPrice) "
                            "VALUES (?, ?, ?, ?, ?)"),
             {code, style, wh, count, cost});
    }
    // Sets the logged-in user as user 1 with only the listed rights on, indexing Rights by right
    // number; rights not listed keep their LoginInfo default.
    void Login(std::initializer_list<int> rights)
    {
        LoginInfo info;
        info.UserId = 1;
        for (int k : rights)
            info.Rights[size_t(k)] = true;
        GetCommonInfo()->SetLoginInfo(info);
    }
    // Shows the editor as ShowItem would, without its modal loop.
    template <class Model> void Open(TOrderItemFrm& frm, Model* lines, int row)
    {
        // Row -1 opens the editor in add mode and a row number opens that line for change, as the
        // tests use it; the warehouse id picks which stock row fills the stock and cost fields.
        frm.PrepareItem(lines, row, m_wh);
        frm.show();
        // A failing ASSERT here returns from Open only; the test body goes on with a window that
        // was never exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frm));
    }
    // Filled in SetUp from the generated ids; zero until then.
    int m_colour = 0, m_red = 0, m_blue = 0, m_wh = 0;
};

} // namespace

TEST_F(OrderItemFrmTest, SaleLinesAreAddedWithStockCostAndNumbersAndRefusedWhenWrong)
{
    SellOrderLinesModel lines;
    TOrderItemFrm frm;
    // An empty sale list in add mode, still with no rights from SetUp.
    Open(frm, &lines, -1);
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("销售订单商品添加"));
    EXPECT_EQ(frm.Label16->text(), QStringLiteral("销售数量"));
    EXPECT_FALSE(frm.Edit2->isVisible()) << "cost only with right 32";
    EXPECT_FALSE(frm.Label8->isVisible());

    // The root is a category.
    frm.Button1Click();
    // With no product chosen yet, confirming is refused with the category message.
    EXPECT_EQ(msgs.Last(), QStringLiteral("不能对商品类别进行操作!"));

    ASSERT_TRUE(frm.PdtTreeFrm->SelectByPdtCode(QStringLiteral("10001")));
    EXPECT_EQ(frm.QryFrm->StyleCombo(0)->currentText(), QStringLiteral("红")) << "first value, no 不限";
    // 5 and 3.2 come from the m_wh row, not from the other warehouse's 9 and 7.
    EXPECT_EQ(frm.Edit1->text(), QStringLiteral("5")) << "stock of the order's warehouse";
    EXPECT_EQ(frm.Edit2->text(), QStringLiteral("3.2"));
    // The product's default price, set in SetUp.
    EXPECT_EQ(frm.Edit3->text(), QStringLiteral("12.5"));
    // A sale line starts at quantity 1.
    EXPECT_EQ(frm.Edit4->text(), QStringLiteral("1"));
    frm.Edit4->setText(QStringLiteral("2"));
    // The amount follows the typed quantity at once: 2 × 12.5 = 25.
    EXPECT_EQ(frm.Edit5->text(), QStringLiteral("25"));
    frm.Edit6->setText(QStringLiteral("加急"));
    frm.Button1Click();
    ASSERT_EQ(lines.Count(), 1);
    const SellOrderItemInfo first = lines.Line(0);
    // The first line of the list is numbered 1.
    EXPECT_EQ(first.Idd, 1);
    EXPECT_EQ(first.PdtCode, QStringLiteral("10001"));
    EXPECT_EQ(first.PdtStyleString, Red());
    EXPECT_EQ(first.PdtStyleStringName, frm.QryFrm->GetStyleStringName());
    EXPECT_DOUBLE_EQ(first.ItemCount, 2);
    EXPECT_DOUBLE_EQ(first.ItemCost, 3.2) << "hidden cost still stored";
    // Profit is per unit, price minus cost: 12.5 − 3.2 = 9.3, not multiplied by the quantity 2.
    EXPECT_DOUBLE_EQ(first.ItemProfit, 12.5 - 3.2);
    EXPECT_EQ(first.Rem, QStringLiteral("加急"));
    EXPECT_TRUE(frm.Modified);
    EXPECT_TRUE(frm.isVisible()) << "add mode stays open";

    // A style without a stock row: stock and cost 0, profit = price.
    QComboBox* colour = frm.QryFrm->StyleCombo(0);
    colour->setCurrentIndex(colour->findText(QStringLiteral("蓝")));
    // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice, so
    // the test emits it to make the editor read the blue value's stock again.
    emit colour->activated(colour->currentIndex()); // as a user's choice
    EXPECT_EQ(frm.Edit1->text(), QStringLiteral("0"));
    EXPECT_EQ(frm.Edit2->text(), QStringLiteral("0"));
    frm.Button1Click();
    ASSERT_EQ(lines.Count(), 2);
    EXPECT_EQ(lines.Line(1).Idd, 2);
    // With cost 0 the profit equals the price, 12.5.
    EXPECT_DOUBLE_EQ(lines.Line(1).ItemProfit, lines.Line(1).ItemPrice);

    // Refusals: nothing is added.
    struct Case {
        QString count, price, message;
    };
    // Quantity cases carry a valid price 5 and price cases a valid quantity 1, so each row trips
    // one check only; a blank " " counts as empty like "0", and a lone "-" or "." is not a number.
    const Case refused[] = {
        {QStringLiteral("0"), QStringLiteral("5"), QStringLiteral("数量不能为空!")},
        {QStringLiteral(" "), QStringLiteral("5"), QStringLiteral("数量不能为空!")},
        {QStringLiteral("-"), QStringLiteral("5"), QStringLiteral("数量必须是一个数字!")},
        {QStringLiteral("."), QStringLiteral("5"), QStringLiteral("数量必须是一个数字!")},
        {QStringLiteral("-2"), QStringLiteral("5"), QStringLiteral("数量不能为负数!")},
        {QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("价格不能为空!")},
        {QStringLiteral("1"), QString(), QStringLiteral("价格不能为空!")},
        {QStringLiteral("1"), QStringLiteral("-"), QStringLiteral("价格必须是一个数字!")},
    };
    for (const Case& c : refused) {
        frm.Edit4->setText(c.count);
        frm.Edit3->setText(c.price);
        frm.Button1Click();
        EXPECT_EQ(msgs.Last(), c.message) << c.count.toStdString() << " " << c.price.toStdString();
        // After each refusal the list still holds only the two lines added above.
        EXPECT_EQ(lines.Count(), 2);
    }
    // Only the exact "0" is refused; zero written otherwise, and a negative price passes.
    frm.Edit4->setText(QStringLiteral("0.0"));
    frm.Edit3->setText(QStringLiteral("-1"));
    frm.Button1Click();
    ASSERT_EQ(lines.Count(), 3);
    // "0.0" passes the empty check and is stored as quantity 0.
    EXPECT_DOUBLE_EQ(lines.Line(2).ItemCount, 0);
    EXPECT_DOUBLE_EQ(lines.Line(2).ItemPrice, -1);

    // Delete the first line: the others move up.
    frm.DBGrid1->setCurrentIndex(lines.index(0, 0));
    frm.Button3Click();
    ASSERT_EQ(lines.Count(), 2);
    // The former second and third lines are renumbered 1 and 2, and the line with quantity 0 is
    // now second.
    EXPECT_EQ(lines.Line(0).Idd, 1);
    EXPECT_EQ(lines.Line(1).Idd, 2);
    EXPECT_DOUBLE_EQ(lines.Line(1).ItemCount, 0);
    frm.DBGrid1->setCurrentIndex(lines.index(0, 0));
    frm.Button3Click();
    frm.DBGrid1->setCurrentIndex(lines.index(0, 0));
    frm.Button3Click();
    // The list is empty after the two deletes above, so this press reports that there is nothing
    // to delete.
    frm.Button3Click();
    EXPECT_EQ(msgs.Last(), QStringLiteral("无可删除项!"));
    // Lines live only in the model; the SellOrderItem table stays empty throughout.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrderItem")), 0) << "nothing written";
    frm.hide();
}

// A product bound to a group that has no values gets no line: no value of it can be
// chosen, and the line's stock key would stay open.
TEST_F(OrderItemFrmTest, AGroupWithoutValuesIsNamedAndNoLineIsAdded)
{
    Exec(QStringLiteral("INSERT INTO StyleDefine (StyleName) VALUES ('尺码')"));
    const int size = Value(QStringLiteral("SELECT Id FROM StyleDefine WHERE StyleName = '尺码'")).toInt();
    // The second group is bound to 10001 but has no AllStyle rows.
    Exec(QStringLiteral("INSERT INTO PdtStyle (PdtCode, StyleId) VALUES ('10001', ?)"), {size});
    // The binding is added after set-up, so the tree is reloaded before the editor is made.
    ReloadProductTree();
    SellOrderLinesModel lines;
    TOrderItemFrm frm;
    Open(frm, &lines, -1);
    ASSERT_TRUE(frm.PdtTreeFrm->SelectByPdtCode(QStringLiteral("10001")));
    // Both groups get a box, the empty one included.
    ASSERT_EQ(frm.QryFrm->StyleCount(), 2);
    // A valid quantity, so the refusal can only come from the empty group.
    frm.Edit4->setText(QStringLiteral("1"));
    frm.Button1Click();
    // The message names the empty group by its StyleName.
    EXPECT_EQ(msgs.Last(), QStringLiteral("规格组\"尺码\"中还没有规格,请先在\"商品规格管理\"中为它添加规格!"));
    EXPECT_EQ(lines.Count(), 0);
}

TEST_F(OrderItemFrmTest, ChangingALineKeepsItsNumberAndAGoneProductOpensReadOnly)
{
    // Right 32 makes the cost field visible in change mode.
    Login({32});
    SellOrderLinesModel lines;
    // Line a is only a neighbour; line b, copied from it, is the line that is edited, with the
    // blue value, quantity 3, price 9 and stored id 41.
    SellOrderItemInfo a;
    a.PdtCode = QStringLiteral("Ab1");
    a.ItemCount = 1;
    a.ItemPrice = 4;
    a.Id = 40;
    SellOrderItemInfo b = a;
    b.PdtCode = QStringLiteral("10001");
    b.PdtStyleString = QStringLiteral("%1:%2").arg(m_colour).arg(m_blue);
    b.ItemCount = 3;
    b.ItemPrice = 9;
    b.Rem = QStringLiteral("旧");
    b.Id = 41;
    lines.SetLines({a, b});

    TOrderItemFrm frm;
    // Row 1 opens line b for change.
    Open(frm, &lines, 1);
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("销售订单商品修改"));
    EXPECT_TRUE(frm.Edit2->isVisible());
    // Change mode hides the delete button and the line grid.
    EXPECT_FALSE(frm.Button3->isVisible());
    EXPECT_FALSE(frm.DBGrid1->isVisible());
    EXPECT_EQ(frm.QryFrm->SelectedPdtCode(), QStringLiteral("10001"));
    EXPECT_EQ(frm.QryFrm->StyleCombo(0)->currentText(), QStringLiteral("蓝")) << "the line's value preselected";
    // The fields come from the line rather than from defaults: price 9, not 12.5.
    EXPECT_EQ(frm.Edit4->text(), QStringLiteral("3"));
    EXPECT_EQ(frm.Edit3->text(), QStringLiteral("9"));
    EXPECT_EQ(frm.Edit6->text(), QStringLiteral("旧"));
    frm.Edit4->setText(QStringLiteral("4"));
    // Only the quantity changes, from 3 to 4.
    frm.Button1Click();
    EXPECT_EQ(msgs.Last(), QStringLiteral("修改成功!"));
    EXPECT_TRUE(frm.Modified);
    // Unlike add mode, a successful change accepts the dialog.
    EXPECT_EQ(frm.result(), int(QDialog::Accepted));
    // The line keeps its number 2 and its stored id 41.
    EXPECT_EQ(lines.Line(1).Idd, 2);
    EXPECT_EQ(lines.Line(1).Id, 41);
    EXPECT_DOUBLE_EQ(lines.Line(1).ItemCount, 4);
    frm.hide();

    // A line whose product left the tree is shown, not changed.
    SellOrderItemInfo gone = a;
    // A code with no product in the tree.
    gone.PdtCode = QStringLiteral("删掉的");
    // SetLines replaces both earlier lines with this one.
    lines.SetLines({gone});
    // Cleared so that the count below holds only the messages of this opening.
    msgs.Clear();
    Open(frm, &lines, 0);
    EXPECT_TRUE(frm.ReadOnlyLine());
    EXPECT_FALSE(frm.Button1->isEnabled());
    // Opening a read-only line shows exactly one message.
    EXPECT_EQ(msgs.Texts().size(), 1);
    frm.Button1Click();
    // Modified was true after the change above and reads false here, so each opening starts it
    // afresh; calling the handler of the disabled button changes nothing.
    EXPECT_FALSE(frm.Modified);
    EXPECT_EQ(lines.Line(0).PdtCode, QStringLiteral("删掉的"));
    frm.hide();

    // The next showing in add mode can change lines again.
    Open(frm, &lines, -1);
    // The read-only state of the previous opening is not carried over.
    EXPECT_TRUE(frm.Button1->isEnabled());
    EXPECT_TRUE(frm.DBGrid1->isVisible());
    frm.hide();
}

TEST_F(OrderItemFrmTest, PurchaseLinesStartEmptyAndHidePricesWithoutTheCostRight)
{
    // A purchase list, still with no rights from SetUp.
    BuyOrderLinesModel lines;
    TOrderItemFrm frm;
    Open(frm, &lines, -1);
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("采购订单商品添加"));
    EXPECT_EQ(frm.Panel9->text(), QStringLiteral("采购信息"));
    EXPECT_EQ(frm.Label20->text(), QStringLiteral("采购单价"));
    ASSERT_TRUE(frm.PdtTreeFrm->SelectByPdtCode(QStringLiteral("10001")));
    // Unlike a sale line, price and quantity start empty rather than at 12.5 and 1.
    EXPECT_TRUE(frm.Edit3->text().isEmpty());
    EXPECT_TRUE(frm.Edit4->text().isEmpty());
    frm.Edit4->setText(QStringLiteral("6"));
    frm.Edit3->setText(QStringLiteral("2.5"));
    frm.Button1Click();
    ASSERT_EQ(lines.Count(), 1);
    // The total is quantity times price: 6 × 2.5 = 15.
    EXPECT_DOUBLE_EQ(lines.Total(), 15);
    // Without right 32 the grid hides the price and total but keeps the quantity; the Id column is
    // hidden too.
    EXPECT_TRUE(frm.DBGrid1->isColumnHidden(OrderLineCol::Price));
    EXPECT_TRUE(frm.DBGrid1->isColumnHidden(OrderLineCol::Total));
    EXPECT_FALSE(frm.DBGrid1->isColumnHidden(OrderLineCol::Count));
    EXPECT_TRUE(frm.DBGrid1->isColumnHidden(OrderLineCol::Id));
    frm.hide();
}

// The buttons as the user sees them: adding shows "添加" and "删除" with the line list;
// changing a line shows "修改" and neither "删除" nor the list; and back again. A push
// button is only ever seen through its picture.
TEST_F(OrderItemFrmTest, ButtonsShowTheModeAsSeen)
{
    SellOrderLinesModel lines;
    SellOrderItemInfo line;
    line.PdtCode = QStringLiteral("10001");
    line.PdtStyleString = Red();
    line.ItemCount = 1;
    line.ItemPrice = 12.5;
    // One line, so that row 0 can be opened for change.
    lines.SetLines({line});
    struct Case {
        int row;
        const char* confirm;
        bool deleteAndList;
    };
    // Add, change, then add again on the same editor, so each mode must undo what the previous one
    // showed.
    const Case cases[] = {{-1, "添加", true}, {0, "修改", false}, {-1, "添加", true}};
    TOrderItemFrm frm;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        Open(frm, &lines, c.row);
        // Lets pending layout and show events run before the pictures are measured.
        QApplication::processEvents();
        // The caption drawn on Button1's picture names the mode.
        EXPECT_EQ(frm.PictureOf(frm.Button1)->Caption()->text(), QString::fromUtf8(c.confirm));
        EXPECT_EQ(frm.PictureOf(frm.Button3)->Host()->isVisible(), c.deleteAndList);
        EXPECT_EQ(frm.Button3->isVisible(), c.deleteAndList);
        EXPECT_EQ(frm.DBGrid1->isVisible(), c.deleteAndList);
        // Every visible push button must have a picture whose host is shown.
        for (QPushButton* b : frm.findChildren<QPushButton*>())
            if (b->isVisible()) {
                ASSERT_NE(frm.PictureOf(b), nullptr) << b->text().toStdString();
                EXPECT_TRUE(frm.PictureOf(b)->Host()->isVisible()) << b->text().toStdString();
                // The host's geometry is in its parent's coordinates while rect() starts at 0,0,
                // so equality means the host sits at its parent's origin with the button's exact
                // size.
                EXPECT_EQ(frm.PictureOf(b)->Host()->geometry(), b->rect()) << b->text().toStdString();
            }
        frm.hide();
    }
}

// The line editor is made once and opened on one line after another: each opening shows
// its line (product, style, quantity, price, amount, remark, stock) as an editor made
// afresh shows it, whatever was typed or chosen before, and "修改" writes that line only.
TEST_F(OrderItemFrmTest, EachOpeningShowsItsOwnLine)
{
    // Right 32, so the cost field takes part in the comparison as well.
    Login({32});
    SellOrderLinesModel lines;
    SellOrderItemInfo red;
    red.PdtCode = QStringLiteral("10001");
    red.PdtStyleString = Red();
    // Both lines share quantity 2 and price 12.5, so their amounts are alike (25); only style,
    // remark and stock tell them apart.
    red.ItemCount = 2;
    red.ItemPrice = 12.5;
    red.Rem = QStringLiteral("红的");
    red.Id = 50;
    SellOrderItemInfo blue = red;
    blue.PdtStyleString = QStringLiteral("%1:%2").arg(m_colour).arg(m_blue);
    blue.Rem = QString();
    blue.Id = 51;
    lines.SetLines({red, blue});

    struct Case {
        const char* name;
        int firstRow;
        std::function<void(TOrderItemFrm&)> firstUse;
        int secondRow;
    };
    // Types over the quantity and remark without confirming, so nothing may be written and nothing
    // may show at the next opening.
    const auto typeOver = [](TOrderItemFrm& f) {
        f.Edit4->setText(QStringLiteral("7"));
        f.Edit6->setText(QStringLiteral("没保存"));
    };
    const Case cases[] = {
        {"a line after the other line of the same amount", 0, typeOver, 1},
        {"a line after the same line", 1, typeOver, 1},
        {"a line after adding another product",
         -1,
         [](TOrderItemFrm& f) {
             // The result of this selection is not checked.
             f.PdtTreeFrm->SelectByPdtCode(QStringLiteral("10003"));
             f.Edit4->setText(QStringLiteral("2"));
             f.Edit3->setText(QStringLiteral("12.5"));
         },
         0},
        {"adding after a line", 1, typeOver, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case makes its own reused editor, so one case cannot leak into the next.
        TOrderItemFrm reused;
        Open(reused, &lines, c.firstRow);
        c.firstUse(reused);
        reused.hide();
        Open(reused, &lines, c.secondRow);
        // An editor opened straight on the same row is the reference for what the reused one must
        // show.
        TOrderItemFrm fresh;
        Open(fresh, &lines, c.secondRow);
        EXPECT_TRUE(ShowSameFields(&reused, &fresh));
        fresh.hide();
        // A second opening in add mode has no line to write back, so only the comparison applies.
        if (c.secondRow < 0) {
            reused.hide();
            continue;
        }
        // 2 × 12.5 from the line, not the 7 typed before.
        EXPECT_EQ(reused.Edit5->text(), QStringLiteral("25"));
        const SellOrderItemInfo before = lines.Line(c.secondRow);
        // Confirming with no edits must write the line back as it was, which shows the typed-over
        // values never reached it.
        reused.Button1Click();
        EXPECT_EQ(msgs.Last(), QStringLiteral("修改成功!"));
        const SellOrderItemInfo after = lines.Line(c.secondRow);
        EXPECT_EQ(after.PdtStyleString, before.PdtStyleString);
        EXPECT_DOUBLE_EQ(after.ItemCount, before.ItemCount);
        EXPECT_DOUBLE_EQ(after.ItemPrice, before.ItemPrice);
        EXPECT_EQ(after.Rem, before.Rem);
        // The other row is 1 when row 0 was written and 0 otherwise; its stored id, 51 or 50,
        // shows it was not replaced.
        EXPECT_EQ(lines.Line(c.secondRow == 0 ? 1 : 0).Id, c.secondRow == 0 ? 51 : 50) << "the other line untouched";
    }
}
