/*
 * Tests the stock-list window by driving it with the mouse over a small seeded database. The
 * fixture adds a second warehouse and stock rows, then logs in with both rights; its helpers pick
 * a tree node, click a list row or a stock record, and run a query through the "Image1" picture.
 * The tests cover five things: the stored sort and warehouse choice, which is read at show and
 * written back at close; listing per warehouse against summed, with the cost column tied to a
 * right; the order in which modify and delete are refused; the editor's checks and the delete
 * question; and the editor refusing another row's style key.
 */
#include "core/CommonInfo.h"
#include "core/IniFile.h"
#include "core/ui/kit/GridUtils.h"
#include "core/ui/kit/QryFrm.h"
#include "products/PdtStockDao.h"
#include "products/ui/PdtCountEditFrm.h"
#include "products/ui/PdtCountFrm.h"
#include "products/ui/PdtTreeFrm.h"
#include "products/ui/PdtTreeModel.h"
#include "products/ui/TreeWindowTest.h"
#include "products/ui/SeenWindow.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTreeView>

namespace {

// The small tree of TreeWindowTest (first leaf: 10001 T恤) with stock of 10001 in
// warehouses 1 and 2 and of Ab1 in warehouse 1.
class PdtCountFrmTest : public TreeWindowTest {
protected:
    void SetUp() override
    {
        // The base setup comes first because the tree, warehouse 1 and the products must exist
        // before stock can name them.
        TreeWindowTest::SetUp();
        // Warehouse 2 lets 10001 hold stock in two warehouses, so a summed query differs from a
        // per-warehouse one.
        Exec(QStringLiteral("INSERT INTO Warehouse (Id, Name) VALUES (2, '二号仓')"));
        Stock(QStringLiteral("10001"), 1);
        Stock(QStringLiteral("10001"), 2);
        Stock(QStringLiteral("Ab1"), 1);
        // Login comes after the seeding, so each test starts with both the stock and the cost
        // right.
        Login(true, true);
    }
    // Every right is granted, then index 13 takes `stockRight` and index 32 takes `costRight`. The
    // window reads the stored login later, so a call in the middle of a test affects the next
    // query (see the cost test).
    static void Login(bool stockRight, bool costRight)
    {
        LoginInfo login;
        login.UserId = 1;
        login.UserName = QStringLiteral("admin");
        login.Rights.fill(true);
        login.Rights[13] = stockRight;
        login.Rights[32] = costRight;
        GetCommonInfo()->SetLoginInfo(login);
    }
    // The toolbar pictures: "Image1" query, "Image2" modify, "Image3" delete.
    // Clicks the node of `code` in the product tree.
    static void PickNode(TPdtCountFrm& frm, const QString& code)
    {
        // The click goes through the tree view at the model index of the node found by code, as a
        // user would make it, and the asserts confirm the selection took.
        TPdtTreeFrm* tree = frm.PdtTreeFrm;
        ClickItem(tree->TreeView, tree->Model()->IndexOf(Find(*tree->Tree, code)));
        ASSERT_NE(tree->GetSelectedPdt(), nullptr);
        ASSERT_EQ(tree->GetSelectedPdt()->PdtCode, code);
    }
    // Clicks row `row` of the list.
    static void ClickRow(TPdtCountFrm& frm, int row)
    {
        // The click lands on the row's PdtCode cell, a column that is always shown, so the click
        // reaches the grid.
        ClickItem(frm.DBGrid1, frm.Model()->index(row, FindColumn(frm.Model(), QStringLiteral("PdtCode"))));
        ASSERT_EQ(frm.DBGrid1->currentIndex().row(), row);
    }
    // Clicks the row of the stock record `id`.
    static void ClickRecord(TPdtCountFrm& frm, const QVariant& id)
    {
        // A null `id` never matches any row, so the loop falls through to FAIL.
        for (int r = 0; r < frm.Model()->rowCount(); ++r)
            if (!id.isNull() && frm.Value(r, QStringLiteral("Id")).toLongLong() == id.toLongLong()) {
                ClickRow(frm, r);
                ASSERT_EQ(frm.CurrentKey().toLongLong(), id.toLongLong());
                return;
            }
        FAIL() << "no row of record " << id.toString().toStdString();
    }
    // Shows the list on warehouse item `item` (0 = all) with the root chosen.
    static void ShowOn(TPdtCountFrm& frm, int item)
    {
        // Node 10001 is picked before the query, so the list holds its rows; `item` then chooses
        // the warehouse before "Image1" runs the query, and row 0 is selected.
        ShowActive(&frm);
        PickNode(frm, QStringLiteral("10001"));
        frm.QryFrm->ComboBox2->setCurrentIndex(item);
        ASSERT_TRUE(ClickSeen(PictureOf(&frm, "Image1")));
        ClickRow(frm, 0);
    }
    static double StockOf(const QString& code, int warehouse)
    {
        // Only the count is returned; the cost is filled and dropped, and the empty style string
        // selects the row without a style.
        double count = 0, cost = 0;
        PdtStockDao().GetPdtCountAndCost(code, QString(), warehouse, count, cost);
        return count;
    }
};

} // namespace

TEST_F(PdtCountFrmTest, SortAndWarehouseComeFromTheSettingsAndGoBackAtClose)
{
    // `stored` is the setting before showing; `sort` and `desc` are what the window applies;
    // `written` is the setting after closing.
    struct Case {
        int stored;
        bool costRight;
        int sort;
        bool desc;
        int checked; // index of the checked sort button, -1 none
        int item;    // warehouse combo item after showing
        int written;
    };
    // In these cases the stored number splits as hundreds = warehouse item, tens = descending,
    // units = sort. For example, 115 gives sort 5, descending, item 1. Without the cost right,
    // sorts 2 and 5 fall back to 0 (2 → 0, 15 → 10). Sort 7 has no button, so none is checked.
    const QList<Case> cases = {
        {0, true, 0, false, 0, 0, 0},      {10, true, 0, true, 0, 0, 10},
        {115, true, 5, true, 5, 1, 115},  {7, true, 7, false, -1, 0, 7},
        {2, false, 0, false, 0, 0, 0},     {15, false, 0, true, 0, 0, 10},
        {902, true, 2, false, 2, 0, 2},   // item 9 is beyond the combo: its selection stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stored " << c.stored);
        Login(true, c.costRight);
        // The setting is stored before the window exists, because FormShow reads it.
        SetPdtCountOrderBy(c.stored);
        TPdtCountFrm frm;
        frm.FormShow();
        EXPECT_EQ(frm.SortIndex(), c.sort);
        EXPECT_EQ(frm.Descending(), c.desc);
        EXPECT_EQ(frm.RadioButton8->isChecked(), c.desc);
        EXPECT_EQ(frm.RadioButton7->isChecked(), !c.desc);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(frm.SortButtons[i]->isChecked(), i == c.checked) << "button " << i + 1;
        // Buttons 3 and 6 (indices 2 and 5) are shown only with the cost right.
        EXPECT_EQ(frm.SortButtons[2]->isVisibleTo(&frm), c.costRight);
        EXPECT_EQ(frm.SortButtons[5]->isVisibleTo(&frm), c.costRight);
        EXPECT_EQ(frm.QryFrm->ComboBox2->currentIndex(), c.item);
        // Closing writes the current sort back, which the next line reads.
        frm.done(0);
        EXPECT_EQ(GetPdtCountOrderBy(), c.written);
    }
    // A click on a sort button changes what is written.
    SetPdtCountOrderBy(7);
    TPdtCountFrm frm;
    ShowActive(&frm);
    EXPECT_TRUE(ClickSeen(frm.SortButtons[3]));
    EXPECT_TRUE(ClickSeen(frm.RadioButton8));
    EXPECT_TRUE(ClickSeen(PictureOf(&frm, "Image5"))); // 退出
    EXPECT_FALSE(frm.isVisible());
    // The fourth button (index 3) with descending gives 13, replacing the stored 7.
    EXPECT_EQ(GetPdtCountOrderBy(), 13);
    EXPECT_TRUE(msgs.Texts().isEmpty()) << msgs.Texts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(PdtCountFrmTest, ListsPerWarehouseAndSummedWithCostOnlyWithTheRight)
{
    TPdtCountFrm frm;
    // Item 1 lists warehouse 1 only: 10001's single row plus the totals row.
    ShowOn(frm, 1);
    PickNode(frm, QStringLiteral("10001"));
    QSqlQueryModel* m = frm.Model();
    ASSERT_EQ(m->rowCount(), 2); // 10001 in warehouse 1, totals
    EXPECT_EQ(frm.Value(0, QStringLiteral("PdtCode")).toString(), QStringLiteral("10001"));
    EXPECT_EQ(frm.Value(1, QStringLiteral("PdtCode")).toString(), QStringLiteral("合计"));
    frm.QryFrm->ComboBox2->setCurrentIndex(0);
    ASSERT_TRUE(ClickSeen(PictureOf(&frm, "Image1")));
    // Item 0 sums 10001 over warehouses 1 and 2, one each from SetUp, giving 2.
    EXPECT_DOUBLE_EQ(frm.Value(0, QStringLiteral("PdtCount")).toDouble(), 2); // summed over 1 and 2
    EXPECT_FALSE(frm.DBGrid1->isColumnHidden(4));

    // Only the cost right is dropped, and the next query hides the average-cost column, so rights
    // are read at query time.
    Login(true, false);
    ASSERT_TRUE(ClickSeen(PictureOf(&frm, "Image1")));
    for (int c = 0; c < m->columnCount(); ++c) {
        if (!frm.DBGrid1->isColumnHidden(c))
            EXPECT_NE(m->headerData(c, Qt::Horizontal).toString(), QStringLiteral("平均成本"));
    }
}

TEST_F(PdtCountFrmTest, ModifyAndDeleteAreRefusedInOrder)
{
    // A line of a counted sales order uses 10001; Ab1 is in an order that does not count.
    Exec(QStringLiteral("INSERT INTO SellOrders (OrderId, OrderDate, State, SellState) VALUES ('XS1', '2026-01-01', 98, 91)"));
    Exec(QStringLiteral("INSERT INTO SellOrderItem (OrderId, PdtCode, PdtStyleString) VALUES ('XS1', '10001', '')"));
    Exec(QStringLiteral("INSERT INTO SellOrders (OrderId, OrderDate, State, SellState) VALUES ('XS2', '2026-01-01', 98, 88)"));
    Exec(QStringLiteral("INSERT INTO SellOrderItem (OrderId, PdtCode, PdtStyleString) VALUES ('XS2', 'Ab1', '')"));
    // This only confirms the counted order row was stored before the cases rely on it.
    const bool counted = Value("SELECT COUNT(*) FROM SellOrders WHERE OrderId='XS1'").toInt() == 1;
    ASSERT_TRUE(counted);

    struct Case {
        const char* name;
        int item;       // warehouse combo item
        bool stockRight;
        QString code;   // row to select; empty: the totals row
        QString modifyText, deleteText;
    };
    // This is the shared prefix of the "used in a counted order" refusals; the cases add the
    // modify or delete ending.
    const QString used = QStringLiteral("包含此规格型号的商品已经在销售中实际使用,所以不能直接");
    // The cases show the check order. A summed view is refused even with every right, then a
    // missing stock right, then the totals row, then use in a counted order. Each case expects the
    // same refusal from both pictures.
    const QList<Case> cases = {
        {"summed", 0, true, "10001", "不能修改合计值,只能修改某一仓库的库存,请先选择某个仓库进行查询!",
         "不能删除合计值,只能删除某一仓库的库存,请先选择某个仓库进行查询!"},
        {"no right 13", 1, false, "10001", "您所在的用户组没有权限访修改库存!", "您所在的用户组没有权限访删除库存!"},
        {"totals row", 1, true, "", "请先选择某一条库存记录!", "请先选择某一条库存记录!"},
        {"counted order", 1, true, "10001", used + "修改此项库存!", used + "删除此项库存!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Login(c.stockRight, true);
        TPdtCountFrm frm;
        ShowActive(&frm);
        frm.QryFrm->SetProduct(nullptr, true); // every product
        frm.QryFrm->ComboBox2->setCurrentIndex(c.item);
        ASSERT_TRUE(ClickSeen(PictureOf(&frm, "Image1")));
        int row = -1;
        // When several rows match, the last match wins; for the totals row that is the last row.
        for (int r = 0; r < frm.Model()->rowCount(); ++r)
            if (frm.Value(r, QStringLiteral("PdtCode")).toString() == (c.code.isEmpty() ? QStringLiteral("合计") : c.code))
                row = r;
        ASSERT_GE(row, 0);
        ClickRow(frm, row);
        // The PdtCost row count is compared after the clicks to show that no refused action
        // recomputed costs.
        const double monthBefore = Value("SELECT COUNT(*) FROM PdtCost").toDouble();
        msgs.Clear();
        ModalScript editor; // an editor that opened would be cancelled
        EXPECT_TRUE(ClickSeen(PictureOf(&frm, "Image2")));
        EXPECT_TRUE(ClickSeen(PictureOf(&frm, "Image3")));
        EXPECT_EQ(msgs.Texts(), (QStringList{c.modifyText, c.deleteText}));
        EXPECT_TRUE(editor.Shown().isEmpty());
        EXPECT_DOUBLE_EQ(Value("SELECT COUNT(*) FROM PdtCost").toDouble(), monthBefore) << "nothing recomputed";
        // The three rows are SetUp's; a refused delete removes none.
        EXPECT_EQ(Count("SELECT COUNT(*) FROM PdtCount"), 3);
    }
}

TEST_F(PdtCountFrmTest, EditorAndDeleteOnAFreeRow)
{
    // Ab1 is used only by a sales order in state 88 and a purchase order in state 93
    // (neither counted): it may change.
    Exec(QStringLiteral("INSERT INTO SellOrders (OrderId, OrderDate, State, SellState) VALUES ('XS2', '2026-01-01', 98, 88)"));
    Exec(QStringLiteral("INSERT INTO SellOrderItem (OrderId, PdtCode, PdtStyleString) VALUES ('XS2', 'Ab1', '')"));
    Exec(QStringLiteral("INSERT INTO BuyOrders (OrderId, OrderDate, BuyState) VALUES ('CG2', '2026-01-01', 93)"));
    Exec(QStringLiteral("INSERT INTO BuyOrderItem (OrderId, PdtCode, PdtStyleString) VALUES ('CG2', 'Ab1', '')"));
    TPdtCountFrm frm;
    ShowActive(&frm);
    frm.QryFrm->SetProduct(nullptr, true);
    frm.QryFrm->ComboBox2->setCurrentIndex(1);
    ASSERT_TRUE(ClickSeen(PictureOf(&frm, "Image1")));
    // Only XS2 (sales state 88) and CG2 (state 93) name Ab1, so its warehouse-1 row passes every
    // refusal and the editor opens.
    ClickRecord(frm, Value("SELECT Id FROM PdtCount WHERE PdtCode='Ab1'"));

    // The editor, opened by the modify picture: a count that is no number is refused and
    // nothing changes; then a save.
    ModalScript editor;
    editor.Then([&](QDialog* d) {
        auto* ed = qobject_cast<TPdtCountEditFrm*>(d);
        EXPECT_NE(ed, nullptr);
        if (!ed)
            return int(QDialog::Rejected);
        ShowActive(ed);
        EXPECT_EQ(ed->Edit1->text(), QStringLiteral("1"));
        // An empty count and "-" are each refused with their own message, the dialog stays open,
        // and the stored count stays 1.
        for (const auto& [count, text] : {std::pair{"", "库存数量不能为空!"}, {"-", "库存数量不是有效的数字!"}}) {
            msgs.Clear();
            TypeInto(ed->Edit1, QString::fromUtf8(count));
            EXPECT_TRUE(ClickSeen(ed->Button1));
            EXPECT_NE(ed->result(), QDialog::Accepted);
            EXPECT_EQ(msgs.Last(), QString::fromUtf8(text));
            EXPECT_DOUBLE_EQ(StockOf(QStringLiteral("Ab1"), 1), 1);
        }
        // A valid count of 7 with cost "." is refused on the cost, so nothing is written until
        // both fields parse.
        TypeInto(ed->Edit2, QStringLiteral("."));
        TypeInto(ed->Edit1, QStringLiteral("7"));
        EXPECT_TRUE(ClickSeen(ed->Button1));
        EXPECT_NE(ed->result(), QDialog::Accepted);
        EXPECT_EQ(msgs.Last(), QStringLiteral("成本不是有效的数字!"));
        TypeInto(ed->Edit2, QStringLiteral("2.5"));
        msgs.Clear();
        EXPECT_TRUE(ClickSeen(ed->Button1));
        EXPECT_EQ(ed->result(), QDialog::Accepted) << "written, the editor closes";
        EXPECT_FALSE(ed->isVisible());
        EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("修改成功!")});
        EXPECT_DOUBLE_EQ(StockOf(QStringLiteral("Ab1"), 1), 7);
        // The dialog is hidden before returning so the modal script can end its loop with the
        // result.
        ed->hide();
        return ed->result();
    });
    EXPECT_TRUE(ClickSeen(PictureOf(&frm, "Image2")));
    ASSERT_EQ(editor.Shown().size(), 1);
    EXPECT_DOUBLE_EQ(StockOf(QStringLiteral("Ab1"), 1), 7);
    // The last row is the totals row: 10001's count of 1 in warehouse 1 plus Ab1's new 7.
    EXPECT_DOUBLE_EQ(frm.Value(frm.Model()->rowCount() - 1, QStringLiteral("PdtCount")).toDouble(), 7 + 1)
        << "the list shows the new count in its totals";

    // Delete after the question: no keeps the row, yes removes it.
    ASSERT_TRUE(ClickSeen(PictureOf(&frm, "Image1")));
    ClickRecord(frm, Value("SELECT Id FROM PdtCount WHERE PdtCode='Ab1'"));
    msgs.Clear();
    // The scripted No answers only the first question; the second click removes the row.
    msgs.Script({MessageService::No});
    EXPECT_TRUE(ClickSeen(PictureOf(&frm, "Image3")));
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("确认删除此库存信息吗？")});
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PdtCount WHERE PdtCode='Ab1'"), 1);
    EXPECT_TRUE(ClickSeen(PictureOf(&frm, "Image3")));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PdtCount WHERE PdtCode='Ab1'"), 0);
    // Only 10001 and the totals row remain in warehouse 1.
    EXPECT_EQ(frm.Model()->rowCount(), 2); // 10001 and the totals
}

TEST_F(PdtCountFrmTest, EditorKeepsTheRowsStyleAndRefusesAnotherRowsKey)
{
    Exec(QStringLiteral("INSERT INTO StyleDefine (Id, StyleCode, StyleName) VALUES (901, '901', '测试颜色')"));
    Exec(QStringLiteral("INSERT INTO AllStyle (Id, StyleId, ItemName) VALUES (9011, 901, '红'), (9012, 901, '蓝')"));
    Exec(QStringLiteral("INSERT INTO PdtStyle (PdtCode, StyleCode, StyleId) VALUES ('Ab1', '901', 901)"));
    // Ab1 gets two warehouse-1 rows that differ only in style value, 红 (count 4) and 蓝 (count 6).
    Exec(QStringLiteral("INSERT INTO PdtCount (PdtCode, PdtStyleString, WarehouseId, PdtCount, PdtPrice) "
                        "VALUES ('Ab1', '901:9011', 1, 4, 2), ('Ab1', '901:9012', 1, 6, 3)"));
    TPdtCountFrm frm;
    ShowActive(&frm);
    frm.QryFrm->SetProduct(nullptr, true);
    frm.QryFrm->ComboBox2->setCurrentIndex(1);
    ASSERT_TRUE(ClickSeen(PictureOf(&frm, "Image1")));
    ClickRecord(frm, Value("SELECT Id FROM PdtCount WHERE PdtStyleString='901:9011'"));

    ModalScript editor;
    bool stayedOpen = false;
    editor.Then([&](QDialog* d) {
        auto* ed = qobject_cast<TPdtCountEditFrm*>(d);
        EXPECT_NE(ed, nullptr);
        if (!ed)
            return int(QDialog::Rejected);
        ShowActive(ed);
        // The product has one style group, so the editor shows a single combo, holding the row's
        // value rather than 不限.
        EXPECT_EQ(ed->QryFrm->StyleCount(), 1);
        QComboBox* style = ed->QryFrm->StyleCombo(0);
        EXPECT_NE(style, nullptr);
        if (!style)
            return int(QDialog::Rejected);
        EXPECT_EQ(style->currentText(), QStringLiteral("红")) << "the row's value, no 不限";
        EXPECT_EQ(style->findText(QStringLiteral("不限")), -1);
        EXPECT_EQ(ed->Edit1->text(), QStringLiteral("4"));
        // Choosing 蓝 would give this row the key of the other row.
        style->setCurrentIndex(style->findText(QStringLiteral("蓝")));
        msgs.Clear();
        EXPECT_TRUE(ClickSeen(ed->Button1));
        EXPECT_EQ(msgs.Texts().size(), 1);
        // The save is refused with one message other than success, and the dialog stays open.
        EXPECT_NE(msgs.Last(), QStringLiteral("修改成功!"));
        EXPECT_NE(ed->result(), QDialog::Accepted) << "the editor stays open";
        stayedOpen = ed->isVisible();
        EXPECT_TRUE(ClickSeen(ed->Button2)); // 取消
        ed->hide();
        return ed->result();
    });
    EXPECT_TRUE(ClickSeen(PictureOf(&frm, "Image2")));
    ASSERT_EQ(editor.Shown().size(), 1);
    EXPECT_TRUE(stayedOpen);
    // Both rows keep their style and count, so the refused edit wrote nothing.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PdtCount WHERE PdtCode='Ab1' AND PdtStyleString='901:9011' AND PdtCount=4"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PdtCount WHERE PdtCode='Ab1' AND PdtStyleString='901:9012' AND PdtCount=6"), 1);
}
