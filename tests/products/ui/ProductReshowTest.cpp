// The product and stock windows shown again: each showing shows the node, stock row or
// product it opens and nothing of the showing before but what the window keeps for its
// user (a rule, names typed, a search text, the allocation's product), and a save right
// after writes what was shown.
#include "core/CommonInfo.h"
#include "core/ui/kit/ComboFill.h"
#include "core/ui/kit/QryFrm.h"
#include "products/PdtStockDao.h"
#include "products/ProductLists.h"
#include "products/ui/PdtCountEditFrm.h"
#include "products/ui/PdtCountFrm.h"
#include "products/ui/PdtCreatePdtNameFrm.h"
#include "products/ui/PdtCtrlFrm.h"
#include "products/ui/PdtEditFrm.h"
#include "products/ui/PdtExportFrm.h"
#include "products/ui/PdtImportFrm.h"
#include "products/ui/PdtLossFrm.h"
#include "products/ui/PdtStyleSelFrm.h"
#include "products/ui/PdtTransferFrm.h"
#include "products/ui/PdtTreeFrm.h"
#include "products/ui/PdtTreeModel.h"
#include "products/ui/SeenWindow.h"
#include "products/ui/StyleEditFrm.h"
#include "products/ui/TreeWindowTest.h"
#include "../ProductTreeSupport.h"
#include "support/ShownState.h"
#include "support/ShownWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlQueryModel>
#include <QTableView>

#include <functional>
#include <memory>

namespace {

// The small tree of TreeWindowTest; the style group 颜色 (红, 蓝) is bound to 衬衫 (Ab1),
// which has two stock rows that read the same but for the colour; warehouses 1 and 2.
class ProductReshowTest : public TreeWindowTest {
protected:
    void SetUp() override
    {
        TreeWindowTest::SetUp();
        Exec(QStringLiteral("INSERT INTO Warehouse (Id, Name) VALUES (2, '二号仓')"));
        Exec(QStringLiteral("INSERT INTO StyleDefine (Id, StyleCode, StyleName) VALUES (901, '901', '颜色')"));
        Exec(QStringLiteral("INSERT INTO AllStyle (Id, StyleId, ItemName) VALUES (9011, 901, '红'), (9012, 901, '蓝')"));
        Exec(QStringLiteral("INSERT INTO PdtStyle (PdtCode, StyleCode, StyleId) VALUES ('Ab1', '901', 901)"));
        Exec(QStringLiteral("INSERT INTO PdtCount (PdtCode, PdtStyleString, WarehouseId, PdtCount, PdtPrice) "
                            "VALUES ('Ab1', '901:9011', 1, 5, 2.5), ('Ab1', '901:9012', 1, 5, 2.5)"));
        LoginInfo login;
        login.UserId = 1;
        login.UserName = QStringLiteral("admin");
        login.Rights.fill(true);
        GetCommonInfo()->SetLoginInfo(login);
    }
    static QStringList StockRows()
    {
        QStringList rows;
        for (int id = 1; id <= 10; ++id)
            rows << RowText(QStringLiteral("PdtCount"), id);
        return rows;
    }
    // The record of the node `code` in a tree, field by field.
    static QStringList NodeText(ProductTree& tree, const QString& code)
    {
        PdtTreeNode* n = Find(tree, code);
        if (!n || !n->Data)
            return {};
        const PdtDefineInfo& r = *n->Data;
        QStringList groups;
        if (r.Styles)
            for (const StyleInfo& s : *r.Styles)
                groups << QString::number(s.Id);
        return {r.Pdt_Name, r.Pdt_FullName, r.PdtCode, QString::number(r.DefaultPrice), r.BarCode, r.Unit, r.Rem,
                groups.join(u',')};
    }
};

// The stock-row editor opened from the stock list on each of two rows of one product
// that read the same but for the colour.
TEST_F(ProductReshowTest, StockRowEditorShowsItsOwnRowAndSavesItUnchanged)
{
    const qint64 red = Value(QStringLiteral("SELECT Id FROM PdtCount WHERE PdtStyleString = '901:9011'")).toLongLong();
    const qint64 blue = Value(QStringLiteral("SELECT Id FROM PdtCount WHERE PdtStyleString = '901:9012'")).toLongLong();
    const QStringList stored = StockRows();
    const auto open = [&](TPdtCountFrm& list, qint64 id, bool save) {
        return OpenDialog(
            [&] {
                if (!list.isVisible()) {
                    ShowActive(&list);
                    list.QryFrm->SetProduct(nullptr, true);
                    list.QryFrm->ComboBox2->setCurrentIndex(1);
                    EXPECT_TRUE(ClickSeen(PictureOf(&list, "Image1"))); // 查询
                }
                EXPECT_TRUE(list.SelectKey(id)) << id;
                EXPECT_TRUE(ClickSeen(PictureOf(&list, "Image2"))); // 修改
            },
            save ? PressSave(QStringLiteral("Button1")) : LeaveUnsaved());
    };
    TPdtCountFrm freshRed, freshBlue, list;
    const Opening redFresh = open(freshRed, red, false);
    const Opening blueFresh = open(freshBlue, blue, false);
    EXPECT_EQ(redFresh.ids, QList<qint64>{9011});
    EXPECT_EQ(blueFresh.ids, QList<qint64>{9012});

    open(list, red, false);
    const Opening b = open(list, blue, true);
    EXPECT_TRUE(SameShown(blueFresh.shown, b.shown));
    const Opening a = open(list, red, true);
    EXPECT_TRUE(SameShown(redFresh.shown, a.shown));
    EXPECT_EQ(a.result, int(QDialog::Accepted));
    EXPECT_EQ(StockRows(), stored);
    EXPECT_EQ(msgs.Texts(), QStringList({QStringLiteral("修改成功!"), QStringLiteral("修改成功!")}));
    for (TPdtCountFrm* w : {&freshRed, &freshBlue, &list})
        w->hide();
}

// The node editor of the tree editor: a product opened after another shows its own
// fields and groups and is confirmed unchanged; the batch binding after adding a category
// shows the window and confirm captions that edit left, the rest as at a first opening.
TEST_F(ProductReshowTest, NodeEditorShowsTheNodeItOpensAndTheBatchBindingTheLastCaptions)
{
    // 衬衫 (Ab1, bound to 颜色) and 帽子 (10003, no groups) share the barcode 690002.
    TPdtCtrlFrm freshAb1, fresh10003, freshBatch, editor;
    for (TPdtCtrlFrm* w : {&freshAb1, &fresh10003, &freshBatch, &editor})
        ShowActive(w);
    // "自动生成" keeps the choice of its last use on purpose: it changes no value (the code
    // shown is the code kept). The user's changes leave it as it was.
    const auto scribbleButTheCodeChoice = [](QWidget* d) {
        auto* e = static_cast<TPdtEditFrm*>(d);
        const bool automatic = e->CheckBox1->isChecked();
        ScribbleOver(d);
        e->CheckBox1->setChecked(automatic);
        e->CheckBox1Click();
    };
    const auto openNode = [&](TPdtCtrlFrm& w, const QString& code, bool save) {
        return OpenDialog(
            [&] {
                w.PdtTreeFrm->SelectByPdtCode(code);
                EXPECT_TRUE(ClickSeen(w.Buttons[7])); // 修改选择节点
            },
            save ? PressSave(QStringLiteral("Button3")) : LeaveUnsaved(scribbleButTheCodeChoice));
    };
    const Opening ab1 = openNode(freshAb1, QStringLiteral("Ab1"), false);
    const Opening hat = openNode(fresh10003, QStringLiteral("10003"), false);
    const QStringList hatBefore = NodeText(*editor.PdtTreeFrm->Tree, QStringLiteral("10003"));
    const QStringList ab1Before = NodeText(*editor.PdtTreeFrm->Tree, QStringLiteral("Ab1"));

    openNode(editor, QStringLiteral("Ab1"), false);
    const Opening b = openNode(editor, QStringLiteral("10003"), true);
    EXPECT_TRUE(SameShown(hat.shown, b.shown));
    EXPECT_EQ(NodeText(*editor.PdtTreeFrm->Tree, QStringLiteral("10003")), hatBefore);
    const Opening a = openNode(editor, QStringLiteral("Ab1"), true);
    EXPECT_TRUE(SameShown(ab1.shown, a.shown));
    EXPECT_EQ(NodeText(*editor.PdtTreeFrm->Tree, QStringLiteral("Ab1")), ab1Before);

    // A category added (the editor in its add mode) and called off, then the batch binding.
    editor.PdtTreeFrm->SelectByPdtCode(QStringLiteral("20001"));
    OpenDialog([&] { EXPECT_TRUE(ClickSeen(editor.Buttons[5])); }, LeaveUnsaved(scribbleButTheCodeChoice)); // 新增下级类别
    const auto openBatch = [](TPdtCtrlFrm& w) {
        return OpenDialog([&] { EXPECT_TRUE(ClickSeen(w.Buttons[8])); }, LeaveUnsaved()); // 批量绑定规格
    };
    const Opening batchFresh = openBatch(freshBatch);
    const Opening batch = openBatch(editor);
    const QStringList captions{QStringLiteral("(title)"), QStringLiteral("Button3")};
    EXPECT_TRUE(SameShown(LinesBesides(batchFresh.shown, captions), LinesBesides(batch.shown, captions)));
    EXPECT_TRUE(SameLines({QStringLiteral("(title) 类别信息")}, LinesOf(batch.shown, {QStringLiteral("(title)")})));
    EXPECT_TRUE(LinesOf(batch.shown, {QStringLiteral("Button3")}).join(u'|').contains(QStringLiteral("\"确认添加\"")))
        << LinesOf(batch.shown, {QStringLiteral("Button3")}).join(u'|').toStdString();
    for (TPdtCtrlFrm* w : {&freshAb1, &fresh10003, &freshBatch, &editor})
        w->hide(); // hidden, not closed: nothing is saved
}

// The batch short names: the rule given at one opening (separator, part, removal text)
// is offered again at the next, called off or not.
TEST_F(ProductReshowTest, ShortNameRuleStaysFromTheLastOpening)
{
    TPdtCtrlFrm fresh, editor;
    for (TPdtCtrlFrm* w : {&fresh, &editor})
        ShowActive(w);
    const QStringList rule{QStringLiteral("Edit1"), QStringLiteral("Edit2"), QStringLiteral("Edit3"),
                           QStringLiteral("RadioButton1"), QStringLiteral("RadioButton2"), QStringLiteral("RadioButton3")};
    const auto open = [](TPdtCtrlFrm& w, const std::function<void(QWidget*)>& work) {
        return OpenDialog([&] { EXPECT_TRUE(ClickSeen(w.Buttons[9])); }, LeaveUnsaved(work)); // 批量生成简称
    };
    const Opening first = open(fresh, [](QWidget*) {});
    QStringList left;
    open(editor, [&](QWidget* d) {
        auto* f = static_cast<TPdtCreatePdtNameFrm*>(d);
        TypeInto(f->Edit2, QStringLiteral("-"));
        TypeInto(f->Edit1, QStringLiteral("2"));
        TypeInto(f->Edit3, QStringLiteral("款"));
        left = ShownState(d);
    });
    const Opening again = open(editor, [](QWidget*) {});
    EXPECT_TRUE(SameShown(LinesBesides(first.shown, rule), LinesBesides(again.shown, rule)));
    EXPECT_TRUE(SameLines(LinesOf(left, rule), LinesOf(again.shown, rule)));
    EXPECT_FALSE(SameLines(LinesOf(first.shown, rule), LinesOf(again.shown, rule)));
    // The rule kept is the one applied: the second part of "夏-衬衫款" without "款".
    EXPECT_EQ(TPdtCreatePdtNameFrm::NewName(QStringLiteral("夏-衬衫款"), QStringLiteral("-"), 1, QStringLiteral("款")),
              QStringLiteral("衬衫"));
    for (TPdtCtrlFrm* w : {&fresh, &editor})
        w->hide();
}

// The style picker of the order windows: a product picked after another starts with no
// value chosen in any group.
TEST_F(ProductReshowTest, StylePickerStartsWithoutAChoiceForEachProduct)
{
    const auto product = [](const QString& code) {
        PdtDefineInfo p;
        p.PdtCode = code;
        p.Pdt_Name = QStringLiteral("衬衫");
        QList<StyleInfo> groups;
        for (const StyleInfo& s : GetCommonInfo()->GetStyleList())
            if (s.Id == 901)
                groups << s;
        p.Styles = groups;
        return p;
    };
    TPdtStyleSelFrm fresh, picker;
    const Opening first = OpenDialog([&] { fresh.PickStyle(product(QStringLiteral("Ab2"))); }, LeaveUnsaved());
    EXPECT_EQ(fresh.PickedStyleString, QStringLiteral("0"));
    // 蓝 picked for Ab1; then the picker opened for Ab2 and called off.
    {
        ModalScript dialogs;
        dialogs.Then([](QDialog* d) {
            auto* f = static_cast<TPdtStyleSelFrm*>(d);
            ShowActive(f);
            QComboBox* colour = f->QryFrm->StyleCombo(0);
            EXPECT_NE(colour, nullptr);
            if (colour)
                colour->setCurrentIndex(colour->findText(QStringLiteral("蓝")));
            EXPECT_TRUE(PressShown(f->Button1));
            f->hide();
            return f->result();
        });
        picker.PickStyle(product(QStringLiteral("Ab1")));
    }
    EXPECT_EQ(picker.PickedStyleString, QStringLiteral("901:9012"));
    const Opening again = OpenDialog([&] { picker.PickStyle(product(QStringLiteral("Ab2"))); }, LeaveUnsaved());
    EXPECT_TRUE(SameShown(first.shown, again.shown));
    EXPECT_EQ(again.ids, QList<qint64>{-1});
    EXPECT_EQ(picker.PickedStyleString, QStringLiteral("0")) << "called off: nothing picked";
}

// The style editor: names typed for a new group or value and not added stay for the
// next showing, as they stay after an add; the lists and the selected names show what is
// stored.
TEST_F(ProductReshowTest, StyleEditorKeepsTheNamesTypedBefore)
{
    const QStringList typed{QStringLiteral("Edit1"), QStringLiteral("Edit2")};
    TStyleEditFrm fresh, editor;
    ShowActive(&editor);
    ScribbleOver(&editor);
    TypeInto(editor.Edit1, QStringLiteral("尺码"));
    TypeInto(editor.Edit2, QStringLiteral("加大"));
    editor.hide();
    ShowWindow(&editor);
    ShowWindow(&fresh);
    const QStringList shown = ShownState(&editor);
    EXPECT_TRUE(SameShown(LinesBesides(ShownState(&fresh), typed), LinesBesides(shown, typed)));
    EXPECT_EQ(editor.Edit1->text(), QStringLiteral("尺码"));
    EXPECT_EQ(editor.Edit2->text(), QStringLiteral("加大"));
    editor.hide();
    fresh.hide();
}

// The four stock entry windows: loss and transfers start each showing on the root with
// the stock fields of what is chosen, whatever product, style, count or warehouse the
// showing before had; the allocation starts on the product chosen before with its stock
// fields empty (nothing booked for it until its stock is shown again). The tree's search
// box keeps a text typed and not found. The total follows the unit cost the window shows.
TEST_F(ProductReshowTest, StockEntryWindowsShownAgainAndTheTotalFollowsTheCost)
{
    PdtStockDao dao;
    dao.PdtChange(QStringLiteral("10001"), QString(), QString(), 1, 10, 2, QDate::currentDate(), 1, QString());
    dao.PdtChange(QStringLiteral("10001"), QString(), QString(), 2, 10, 3, QDate::currentDate(), 1, QString());
    struct Case {
        const char* what;
        std::function<StockEntryFrm*()> make;
        bool costFromStock; // the unit cost is the stock row's, not typed
        bool keepsProduct;  // the allocation
    };
    const Case cases[] = {
        {"loss", [] { return new TPdtLossFrm; }, true, false},
        {"transfer-in", [] { return new TPdtImportFrm; }, false, false},
        {"transfer-out", [] { return new TPdtExportFrm; }, true, false},
        {"allocation", [] { return new TPdtTransferFrm; }, true, true},
    };
    const QStringList search{QStringLiteral("PdtTreeFrm/Edit1")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<StockEntryFrm> frm(c.make());
        ShowWindow(frm.get());
        frm->PdtTreeFrm->SelectByPdtCode(QStringLiteral("10001"));
        frm->Edit3->setText(QStringLiteral("4"));
        if (!c.costFromStock)
            frm->Edit4->setText(QStringLiteral("2"));
        EXPECT_EQ(frm->Edit11->text(), QStringLiteral("8"));
        // Another warehouse, another unit cost: the total follows.
        frm->ComboBox2->setCurrentIndex(frm->ComboBox2->findData(2));
        frm->ComboBox2Select();
        EXPECT_EQ(frm->Edit4->text(), c.costFromStock ? QStringLiteral("3") : QStringLiteral("2"));
        EXPECT_EQ(frm->Edit11->text(), c.costFromStock ? QStringLiteral("12") : QStringLiteral("8"));
        ScribbleOver(frm.get());
        frm->PdtTreeFrm->SelectByPdtCode(QStringLiteral("10001"));
        const QStringList left = ShownState(frm.get());
        frm->hide();

        ShowWindow(frm.get());
        const std::unique_ptr<StockEntryFrm> fresh(c.make());
        ShowWindow(fresh.get());
        const QStringList shown = ShownState(frm.get());
        EXPECT_TRUE(SameLines(LinesOf(left, search), LinesOf(shown, search)));
        EXPECT_FALSE(SameLines(LinesOf(ShownState(fresh.get()), search), LinesOf(shown, search)));
        EXPECT_FALSE(frm->Saved());
        if (c.keepsProduct) {
            EXPECT_EQ(frm->PdtTreeFrm->GetSelectedPdt()->PdtCode, QStringLiteral("10001"));
            for (QLineEdit* e : {frm->Edit1, frm->Edit2, frm->Edit3, frm->Edit4, frm->Edit11})
                EXPECT_TRUE(e->text().isEmpty()) << e->objectName().toStdString();
            // Its source warehouse picked: the stock of the product kept, in that warehouse.
            ChooseSeen(frm->ComboBox2, frm->ComboBox2->itemText(frm->ComboBox2->findData(1)));
            EXPECT_EQ(frm->Edit1->text(), QStringLiteral("10"));
            EXPECT_EQ(frm->Edit4->text(), QStringLiteral("2"));
        } else {
            EXPECT_TRUE(SameShown(LinesBesides(ShownState(fresh.get()), search), LinesBesides(shown, search)));
            EXPECT_EQ(frm->PdtTreeFrm->GetSelectedPdt()->PdtCode, fresh->PdtTreeFrm->GetSelectedPdt()->PdtCode);
        }
        frm->hide();
        fresh->hide();
    }
}

// The allocation shown again starts on the product and style chosen at the showing before,
// as the user left them. Its stock fields stay empty, so a count typed at once is refused
// for want of a cost; a style value picked again shows that style's stock, and the
// allocation then books it.
TEST_F(ProductReshowTest, AllocationStartsOnTheProductAndStyleChosenBefore)
{
    TPdtTransferFrm frm;
    ShowActive(&frm);
    EXPECT_TRUE(frm.PdtTreeFrm->GetSelectedPdt()->SortFlg) << "the first showing starts on the root";
    EXPECT_TRUE(frm.Edit1->text().isEmpty()) << "no stock shown before a product is picked";
    frm.PdtTreeFrm->SelectByPdtCode(QStringLiteral("Ab1"));
    QComboBox* colour = frm.QryFrm->StyleCombo(0);
    ASSERT_NE(colour, nullptr);
    ChooseSeen(colour, QStringLiteral("蓝"));
    EXPECT_EQ(frm.Edit1->text(), QStringLiteral("5"));
    frm.hide();

    ShowActive(&frm);
    EXPECT_EQ(frm.PdtTreeFrm->GetSelectedPdt()->PdtCode, QStringLiteral("Ab1"));
    ASSERT_EQ(frm.QryFrm->StyleCombo(0), colour);
    EXPECT_EQ(colour->currentText(), QStringLiteral("蓝"));
    EXPECT_TRUE(frm.Edit1->text().isEmpty());
    TypeInto(frm.Edit3, QStringLiteral("2"));
    msgs.Clear();
    EXPECT_FALSE(frm.SaveEntry());
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("调拨数量和成本不能为空!")});

    ChooseSeen(colour, QStringLiteral("红"));
    ChooseSeen(colour, QStringLiteral("蓝"));
    EXPECT_EQ(frm.Edit1->text(), QStringLiteral("5"));
    EXPECT_EQ(frm.Edit4->text(), QStringLiteral("2.5"));
    TypeInto(frm.Edit3, QStringLiteral("2"));
    ChooseSeen(frm.ComboBox3, frm.ComboBox3->itemText(frm.ComboBox3->findData(2)));
    msgs.Clear();
    EXPECT_TRUE(frm.SaveEntry()) << msgs.Texts().join(u'|').toStdString();
    EXPECT_EQ(Value(QStringLiteral("SELECT PdtCount FROM PdtCount WHERE PdtCode = 'Ab1' AND PdtStyleString = "
                                   "'901:9012' AND WarehouseId = 2"))
                  .toDouble(),
              2);
    frm.hide();
}

} // namespace

namespace {

// A second T恤 (10005) beside 10001, same name and barcode, at another price and with
// other stock: 10001 sells at 20 and has 10 at 2 in warehouse 1; 10005 sells at 30 and has
// 4 at 7 there.
class LikeProductsReshowTest : public ProductReshowTest {
protected:
    void SetUp() override
    {
        ProductReshowTest::SetUp();
        Row(QStringLiteral("T恤"), QStringLiteral("10005"), QStringLiteral("P-1-1"), QStringLiteral("P-1-1-3"), 3, false,
            QStringLiteral("690001"));
        Exec(QStringLiteral("UPDATE ProductDefine SET DefaultPrice = 20 WHERE PdtCode = '10001'"));
        Exec(QStringLiteral("UPDATE ProductDefine SET DefaultPrice = 30 WHERE PdtCode = '10005'"));
        PdtStockDao dao;
        dao.PdtChange(QStringLiteral("10001"), QString(), QString(), 1, 10, 2, QDate::currentDate(), 1, QString());
        dao.PdtChange(QStringLiteral("10005"), QString(), QString(), 1, 4, 7, QDate::currentDate(), 1, QString());
    }
};

} // namespace

// The node editor opened from the tree on one T恤 and then on the other: each shows its
// own price, and a save right after keeps it.
TEST_F(LikeProductsReshowTest, TheNodeEditorShowsThePriceOfTheProductItOpens)
{
    TPdtCtrlFrm editor;
    ShowActive(&editor);
    const auto open = [&](const QString& code, bool save) {
        QString price, name;
        OpenDialog(
            [&] {
                editor.PdtTreeFrm->SelectByPdtCode(code);
                EXPECT_TRUE(ClickSeen(editor.Buttons[7])); // 修改选择节点
            },
            [&](QDialog* d) {
                auto* e = static_cast<TPdtEditFrm*>(d);
                price = e->Edit4->text();
                name = e->Edit3->text();
                if (save)
                    PressSave(QStringLiteral("Button3"))(d);
                else
                    LeaveUnsaved()(d);
            });
        EXPECT_EQ(name, QStringLiteral("T恤"));
        return price;
    };
    EXPECT_EQ(open(QStringLiteral("10001"), false), QStringLiteral("20"));
    EXPECT_EQ(open(QStringLiteral("10005"), true), QStringLiteral("30"));
    EXPECT_EQ(open(QStringLiteral("10001"), true), QStringLiteral("20"));
    EXPECT_EQ(Value(QStringLiteral("SELECT DefaultPrice FROM ProductDefine WHERE PdtCode = '10005'")).toDouble(), 30);
    EXPECT_EQ(Value(QStringLiteral("SELECT DefaultPrice FROM ProductDefine WHERE PdtCode = '10001'")).toDouble(), 20);
    editor.hide();
}

// Each stock entry window shown on one T恤, hidden, then shown on the other: the stock
// count, unit cost and total are the second's; the allocation, which keeps the first as
// its product, shows nothing until the other is picked, then the other's stock.
TEST_F(LikeProductsReshowTest, StockEntryWindowsShowTheStockOfTheProductPicked)
{
    const struct {
        const char* what;
        std::function<StockEntryFrm*()> make;
        bool costFromStock;
        bool keepsProduct; // the allocation
    } cases[] = {
        {"loss", [] { return new TPdtLossFrm; }, true, false},
        {"transfer-in", [] { return new TPdtImportFrm; }, false, false},
        {"transfer-out", [] { return new TPdtExportFrm; }, true, false},
        {"allocation", [] { return new TPdtTransferFrm; }, true, true},
    };
    const auto pick = [](StockEntryFrm& frm, const QString& code) {
        frm.PdtTreeFrm->SelectByPdtCode(code);
        frm.ComboBox2->setCurrentIndex(frm.ComboBox2->findData(1));
        frm.ComboBox2Select();
        // Typed into the field, as keys reach it.
        for (auto [edit, text] : {std::pair{frm.Edit3, "3"}, {frm.Edit4, "5"}}) {
            if (edit == frm.Edit4 && !edit->text().isEmpty())
                continue;
            edit->setFocus();
            QTest::keyClicks(edit, QString::fromLatin1(text));
        }
        return QStringList{frm.PdtTreeFrm->GetSelectedPdt()->Pdt_Name, frm.Edit1->text(), frm.Edit4->text(),
                           frm.Edit11->text()};
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<StockEntryFrm> frm(c.make());
        ShowWindow(frm.get());
        EXPECT_EQ(pick(*frm, QStringLiteral("10001")),
                  (QStringList{"T恤", "10", c.costFromStock ? "2" : "5", c.costFromStock ? "6" : "15"}));
        frm->hide();

        ShowWindow(frm.get());
        EXPECT_TRUE(frm->Edit3->text().isEmpty());
        EXPECT_NE(frm->Edit1->text(), QStringLiteral("10"));
        if (c.keepsProduct)
            for (QLineEdit* e : {frm->Edit1, frm->Edit2, frm->Edit4, frm->Edit11})
                EXPECT_TRUE(e->text().isEmpty()) << e->objectName().toStdString();
        EXPECT_EQ(pick(*frm, QStringLiteral("10005")),
                  (QStringList{"T恤", "4", c.costFromStock ? "7" : "5", c.costFromStock ? "21" : "15"}));
        EXPECT_EQ(frm->Edit2->text(), QStringLiteral("7"));
        frm->hide();
    }
}

// The allocation shown again after the product tree was changed elsewhere (the tree read
// again, which starts it on the root): it shows no stock of the product picked before,
// a save refuses the category instead of booking the stock shown before, and the product
// picked again shows its own stock.
TEST_F(LikeProductsReshowTest, AllocationShownAgainAfterTheTreeChangedShowsNoStockOfBefore)
{
    TPdtTransferFrm frm;
    ShowWindow(&frm);
    frm.PdtTreeFrm->SelectByPdtCode(QStringLiteral("10005"));
    frm.ComboBox2->setCurrentIndex(frm.ComboBox2->findData(1));
    frm.ComboBox2Select();
    ASSERT_EQ(frm.Edit1->text(), QStringLiteral("4"));
    frm.hide();
    ReloadProductTree(); // as the tree editor leaves it after a change
    ShowWindow(&frm);
    const PdtDefineInfo* shown = frm.PdtTreeFrm->GetSelectedPdt();
    ASSERT_NE(shown, nullptr);
    if (shown->PdtCode != QStringLiteral("10005")) {
        EXPECT_NE(frm.Edit1->text(), QStringLiteral("4"));
        EXPECT_NE(frm.Edit4->text(), QStringLiteral("7"));
    }
    frm.Edit3->setFocus();
    QTest::keyClicks(frm.Edit3, QStringLiteral("1"));
    frm.ComboBox3->setCurrentIndex(frm.ComboBox3->findData(2));
    msgs.Clear();
    if (shown->SortFlg) {
        EXPECT_FALSE(frm.SaveEntry());
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PdtCount WHERE WarehouseId = 2")), 0);
    }
    frm.PdtTreeFrm->SelectByPdtCode(QStringLiteral("10005"));
    EXPECT_EQ((QStringList{frm.Edit1->text(), frm.Edit4->text()}), (QStringList{"4", "7"}));
    frm.hide();
}
