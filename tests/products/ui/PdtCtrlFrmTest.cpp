// The tree editor, the node editor and the batch short names, shown and worked with the
// mouse on their buttons and pictures, with scripted dialogs and messages.
#include "core/CommonInfo.h"
#include "core/SysDao.h"
#include "products/ProductLists.h"
#include "products/ui/PdtCreatePdtNameFrm.h"
#include "products/ui/PdtCtrlFrm.h"
#include "products/ui/PdtEditFrm.h"
#include "products/ui/PdtTreeFrm.h"
#include "products/ui/TreeWindowTest.h"
#include "../ProductTreeSupport.h"
#include "support/HolderElsewhere.h"
#include "support/LayoutCheck.h"
#include "support/SeenInput.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include "core/ModuleSlots.h"
#include "core/ui/kit/FormRegistry.h"
#include "products/ui/PdtStyleSelFrm.h"
#include "products/ui/ProductForms.h"
#include "products/ui/PdtTreeModel.h"

namespace {

class PdtCtrlFrmTest : public TreeWindowTest {
protected:
    void SetUp() override
    {
        TreeWindowTest::SetUp();
        editor = std::make_unique<TPdtCtrlFrm>();
        ShowNow(editor.get()); // reads the tree
        tree = editor->PdtTreeFrm;
        edit = editor->findChild<TPdtEditFrm*>();
    }
    void TearDown() override
    {
        editor.reset(); // before the database and the program folder go
        TreeWindowTest::TearDown();
    }
    // Shows a window as the program opens it, at its own size, so that its controls are
    // pressed where the user sees them.
    static void ShowNow(QWidget* w)
    {
        w->show();
        w->activateWindow();
        QApplication::processEvents();
    }
    // Clicks a radio button on its caption, where the user clicks it (the middle of a
    // button stretched over its row is empty space that takes no click).
    static void ClickCaption(QRadioButton* button)
    {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QPoint at = button->style()->subElementRect(QStyle::SE_RadioButtonClickRect, &option, button).center();
        QWidget* window = button->window();
        ASSERT_TRUE(button->isVisible()) << LayoutName(button).toStdString();
        ASSERT_EQ(window->childAt(button->mapTo(window, at)), button) << LayoutName(button).toStdString();
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, at);
    }
    // Presses the tree editor's button `n` (1 .. 10) on its picture.
    void Press(int n) { ClickSeen(editor->Buttons[n - 1]); }
    // Presses a picture of the tree editor's header.
    void PressPicture(const char* name)
    {
        auto* picture = editor->findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_NE(picture, nullptr) << name;
        ClickSeen(picture);
    }
    // Presses the save picture; whether the tree was stored (the window says so).
    bool PressSave()
    {
        const qsizetype before = msgs.Entries().size();
        PressPicture("Image3");
        const auto after = msgs.Entries();
        return after.size() > before && after.last().text == QStringLiteral("保存成功!");
    }
    // Presses the close picture (a closing after a change saves first).
    void PressClose() { PressPicture("Image2"); }
    // Sets "自动生成" of the node editor by clicking it where it is not set so already.
    static void SetAutoCode(TPdtEditFrm* e, bool on)
    {
        if (e->CheckBox1->isChecked() != on)
            ClickSeen(e->CheckBox1);
        EXPECT_EQ(e->CheckBox1->isChecked(), on);
        EXPECT_EQ(e->Edit2->isEnabled(), !on);
    }
    // The node editor the tree editor opened (its own, no registry in these tests).
    TPdtEditFrm* Dialog() { return editor->findChild<TPdtEditFrm*>(); }
    // Scripts the next node editor: fill, then confirm (or cancel).
    void NextEdit(ModalScript& s, std::function<void(TPdtEditFrm*)> fill, bool confirm = true)
    {
        s.Then([fill, confirm](QDialog* d) {
            auto* e = static_cast<TPdtEditFrm*>(d);
            ShowNow(e);
            if (fill)
                fill(e);
            if (confirm)
                ClickSeen(e->Button3);
            const int r = e->result();
            e->hide();
            return r;
        });
    }
    int Counter(bool category) { return SysDao().GetPdtCodeInt(category); }
    // A style group with one value (`withValue`) or none.
    int Group(const QString& name, bool withValue = true)
    {
        Exec(QStringLiteral("INSERT INTO StyleDefine (StyleName) VALUES (?)"), {name});
        GetCommonInfo()->StyleListDirty = true;
        const int id = Value(QStringLiteral("SELECT Id FROM StyleDefine WHERE StyleName = ? AND InUse = 1"), {name}).toInt();
        if (withValue)
            Exec(QStringLiteral("INSERT INTO AllStyle (StyleId, ItemName) VALUES (?, '值')"), {id});
        return id;
    }
    void Bind(TPdtEditFrm* e, const QString& name)
    {
        QListWidgetItem* item = e->ListBox2->findItems(name, Qt::MatchExactly).value(0);
        ASSERT_NE(item, nullptr) << name.toStdString();
        ClickItem(e->ListBox2, e->ListBox2->indexFromItem(item));
        ClickSeen(e->Button1);
    }

    std::unique_ptr<TPdtCtrlFrm> editor;
    TPdtTreeFrm* tree = nullptr;
    TPdtEditFrm* edit = nullptr;
};

TEST_F(PdtCtrlFrmTest, TheFourAddsTheirRefusalsAndTheCodeCounter)
{
    Exec(QStringLiteral("UPDATE SysSetting SET SettingValue = '1' WHERE SettingType = 'PdtCodeInt'"));
    ModalScript s;
    // Beside the root: refused. Below a product: refused. No counter drawn for either.
    tree->SelectByPdtCode(QStringLiteral("000"));
    Press(1);
    EXPECT_EQ(msgs.Last(), QStringLiteral("您未选择指定节点，或您选择了根节点，此情况下不能建立同级类目!"));
    tree->SelectByPdtCode(QStringLiteral("10003"));
    Press(5);
    EXPECT_EQ(msgs.Last(), QStringLiteral("此节点为商品节点，不能添加下级项目!"));
    Press(6);
    EXPECT_EQ(msgs.Last(), QStringLiteral("此节点为商品节点，不能添加下级项目!"));
    EXPECT_EQ(Counter(false), 1);

    // Counter 1: the first product gets 10002; a cancel gives the number back.
    tree->SelectByPdtCode(QStringLiteral("20003"));
    QString shown;
    NextEdit(s, [&](TPdtEditFrm* e) { shown = e->Edit2->text(); }, false);
    Press(5);
    EXPECT_EQ(shown, QStringLiteral("10002"));
    EXPECT_EQ(Counter(false), 1);
    EXPECT_FALSE(editor->TreeChanged);
    NextEdit(s, [&](TPdtEditFrm* e) {
        shown = e->Edit2->text();
        EXPECT_EQ(e->Edit1->text(), QStringLiteral("新商品名称全称"));
        EXPECT_EQ(e->Edit3->text(), QStringLiteral("新商品名称简称"));
        e->Edit3->setText(QStringLiteral("靴子"));
    });
    Press(5);
    EXPECT_EQ(shown, QStringLiteral("10002"));
    EXPECT_EQ(Counter(false), 2);
    EXPECT_TRUE(editor->TreeChanged);
    EXPECT_EQ(tree->GetSelectedPdt()->PdtCode, QStringLiteral("10002"));
    EXPECT_EQ(tree->SelectedTreeNode()->Parent()->Data->PdtCode, QStringLiteral("20003"));

    // A product beside it: the drawn code 10003 is stored already, so the dialog refuses
    // it and stays; cancelled, the number goes back.
    NextEdit(s, nullptr);
    Press(1);
    EXPECT_EQ(msgs.Last(), QStringLiteral("此商品编码已经存在,请输入不同的商品编码!"));
    EXPECT_EQ(Counter(false), 2);
    EXPECT_EQ(tree->GetSelectedPdt()->PdtCode, QStringLiteral("10002"));

    // A category beside, and one below the root (top level).
    Exec(QStringLiteral("UPDATE SysSetting SET SettingValue = '5' WHERE SettingType = 'PdtSortCodeInt'"));
    NextEdit(s, [](TPdtEditFrm* e) { EXPECT_EQ(e->Edit1->text(), QStringLiteral("新类别名称全称")); });
    Press(2);
    EXPECT_EQ(tree->GetSelectedPdt()->PdtCode, QStringLiteral("20006"));
    EXPECT_EQ(tree->SelectedTreeNode()->Parent()->Data->PdtCode, QStringLiteral("20003"));
    tree->SelectByPdtCode(QStringLiteral("000"));
    NextEdit(s, nullptr);
    Press(6);
    EXPECT_EQ(tree->GetSelectedPdt()->PdtCode, QStringLiteral("20007"));
    EXPECT_EQ(tree->SelectedTreeNode()->Level(), 1);
    EXPECT_TRUE(tree->GetSelectedPdt()->SortFlg);

    // Saved: the stored tree has the new nodes; the counters were stored as drawn.
    ASSERT_TRUE(PressSave());
    EXPECT_EQ(msgs.Last(), QStringLiteral("保存成功!"));
    EXPECT_FALSE(editor->TreeChanged);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM ProductDefine WHERE PdtCode IN ('10002','20006','20007')")), 3);
    EXPECT_EQ(Counter(true), 7);
}

// The node editor opens with the keyboard where the user starts: a new node in its first
// field, the code (what is typed replaces the drawn code), or the first field after it
// that takes typing while the code is generated; a product opened for a change in its
// barcode.
TEST_F(PdtCtrlFrmTest, TheNodeEditorOpensWithTheKeyboardWhereTheUserStarts)
{
    struct Case {
        const char* what;
        const char* node; // selected first
        int button;       // of the tree editor
        bool autoCode;    // "自动生成" as its last use left it
        QLineEdit* TPdtEditFrm::*field;
    };
    const Case cases[] = {
        {"new product below a category", "20003", 5, false, &TPdtEditFrm::Edit2},
        {"new product beside a product", "10003", 1, false, &TPdtEditFrm::Edit2},
        {"new category beside a category", "20003", 2, false, &TPdtEditFrm::Edit2},
        {"new product, code generated", "20003", 5, true, &TPdtEditFrm::Edit4},
        {"new category, code generated", "20003", 6, true, &TPdtEditFrm::Edit1},
        {"product changed", "10003", 8, false, &TPdtEditFrm::Edit5},
        {"product changed, code generated", "10003", 8, true, &TPdtEditFrm::Edit5},
    };
    ModalScript s;
    tree->SelectByPdtCode(QStringLiteral("10003"));
    NextEdit(s, nullptr, false);
    Press(8); // the dialog made
    TPdtEditFrm* e = Dialog();
    ASSERT_NE(e, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(tree->SelectByPdtCode(QString::fromUtf8(c.node)), nullptr);
        e->CheckBox1->setChecked(c.autoCode);
        QWidget* focused = nullptr;
        QString selected;
        NextEdit(s, [&](TPdtEditFrm*) {
            focused = e->focusWidget(); // what takes the keys typed into the dialog
            selected = e->Edit2->selectedText();
        }, false);
        Press(c.button);
        ASSERT_EQ(s.Shown().size(), &c - cases + 2);
        EXPECT_EQ(focused, e->*c.field) << (focused ? LayoutName(focused).toStdString() : "nothing");
        if (c.field == &TPdtEditFrm::Edit2)
            EXPECT_EQ(selected, e->Edit2->text()) << "the drawn code is selected, so typing replaces it";
    }

    // Typed as it opens, the code is the new product's.
    e->CheckBox1->setChecked(false);
    tree->SelectByPdtCode(QStringLiteral("20003"));
    NextEdit(s, [e](TPdtEditFrm*) { QTest::keyClicks(e->focusWidget(), QStringLiteral("P77")); });
    Press(5);
    ASSERT_NE(tree->GetSelectedPdt(), nullptr);
    EXPECT_EQ(tree->GetSelectedPdt()->PdtCode, QStringLiteral("P77"));
}

TEST_F(PdtCtrlFrmTest, AddsBesideNeedANodeOtherThanTheRoot)
{
    Exec(QStringLiteral("DELETE FROM ProductDefine"));
    ReloadProductTree();
    editor->FormShow();
    for (int button : {1, 2}) {
        msgs.Clear();
        Press(button);
        EXPECT_EQ(msgs.Last(), QStringLiteral("您还未建立任何类目或商品，请先在\"所有类别\"节点上建立下级类目或商品!"));
    }
    EXPECT_EQ(Counter(false), 0);
    EXPECT_EQ(Counter(true), 0);
}

TEST_F(PdtCtrlFrmTest, DeleteIsRefusedForStockAnywhereBelow)
{
    // A till's sale on another workstation: its lines are stored under its number before
    // any order carries them; the till runs, or was killed with the sale unpaid.
    HolderElsewhere running(DataFile(), 7001);
    HolderElsewhere killed(DataFile(), 7002);
    ASSERT_TRUE(running.Locked() && killed.Locked());
    killed.Kill();
    const char* line = "INSERT INTO SellOrderItem (OrderId, PdtCode) VALUES ('XS1', '10004')";
    struct Case {
        const char* what;
        const char* stockCode; // stock row added first (empty: none)
        const char* node;
        bool deleted;
        const char* record = ""; // a statement adding another row that names a product
        const char* more = "";   // and one more
    };
    const Case cases[] = {
        {"category with stock two levels down", "Ab1", "20001", false},
        {"category whose own code prefixes a stock row", "20001X", "20001", false},
        {"product with stock", "10004", "10004", false},
        {"product without stock", "", "10004", true},
        {"category without stock below", "10001", "20003", true},
        {"product on a line of a held sale", "", "10004", false, line,
         "INSERT INTO SellOrders (OrderId, OrderDate, State, SellState) VALUES ('XS1', '2024-01-02 00:00:00', 99, 88)"},
        {"product on the unpaid sale of a till running elsewhere", "", "10004", false, line,
         "INSERT INTO OrderNumberHolder (Sales, OrderId, Counter, Holder) VALUES (1, 'XS1', 1, 7001)"},
        {"product on the lines a killed till left", "", "10004", true, line,
         "INSERT INTO OrderNumberHolder (Sales, OrderId, Counter, Holder) VALUES (1, 'XS1', 1, 7002)"},
        {"product on lines no order carries and no till holds", "", "10004", true, line},
        {"product below a category with a single-entry record only", "", "20003", false,
         "INSERT INTO PdtDecRecord (PdtCode, DecDate) VALUES ('10004', '2024-01-02 00:00:00')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* table : {"PdtCount", "SellOrderItem", "SellOrders", "OrderNumberHolder", "PdtDecRecord"})
            Exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        if (*c.stockCode)
            Stock(QString::fromUtf8(c.stockCode), 1);
        for (const char* record : {c.record, c.more})
            if (*record)
                Exec(QString::fromUtf8(record));
        tree->RetakeShared();
        editor->TreeChanged = false;
        ASSERT_NE(tree->SelectByPdtCode(QString::fromUtf8(c.node)), nullptr);
        msgs.Clear();
        Press(4);
        EXPECT_EQ(Find(*tree->Tree, QString::fromUtf8(c.node)) == nullptr, c.deleted);
        EXPECT_EQ(editor->TreeChanged, c.deleted);
        if (!c.deleted)
            EXPECT_EQ(msgs.Last(), QStringLiteral("此节点信息已经在库存中使用,不能被删除!"));
    }
    // No to the question deletes nothing.
    tree->SelectByPdtCode(QStringLiteral("10003"));
    msgs.Script({MessageService::No});
    Press(4);
    EXPECT_NE(Find(*tree->Tree, QStringLiteral("10003")), nullptr);
}

// The delete was allowed when pressed; before the save another workstation received the
// product: the save is refused naming it, nothing is written, the edits stay.
TEST_F(PdtCtrlFrmTest, SaveIsRefusedForAProductUsedSinceTheDelete)
{
    tree->SelectByPdtCode(QStringLiteral("10003"));
    Press(4);
    ASSERT_EQ(Find(*tree->Tree, QStringLiteral("10003")), nullptr);
    ExecAsOtherWorkstation(DataFile(), QStringLiteral("INSERT INTO PdtCount (PdtCode, PdtStyleString, WarehouseId, "
                                                      "PdtCount, PdtPrice) VALUES ('10003', '', 1, 5, 2)"));
    const QStringList tables = ptest::DumpTables();
    msgs.Clear();
    EXPECT_FALSE(PressSave());
    ASSERT_EQ(msgs.Entries().size(), 1);
    EXPECT_EQ(msgs.Entries().first().kind, QStringLiteral("warning"));
    EXPECT_TRUE(msgs.Last().contains(QStringLiteral("[10003]帽子"))) << msgs.Last().toStdString();
    EXPECT_FALSE(msgs.Last().contains(QStringLiteral("没有对数据库进行写的权限")));
    EXPECT_EQ(ptest::DumpTables(), tables);
    EXPECT_TRUE(editor->TreeChanged);
    EXPECT_NE(Find(GetCommonInfo()->GetProductTree(), QStringLiteral("10003")), nullptr);
}

// A till killed with a sale of the product unpaid left its lines: the product is deleted
// and saved all the same, and the lines left over go with it; a held sale keeps its lines
// and its product.
TEST_F(PdtCtrlFrmTest, SavingADeleteTakesTheLinesATillLeftWithTheProduct)
{
    HolderElsewhere killed(DataFile(), 7002);
    ASSERT_TRUE(killed.Locked());
    killed.Kill();
    for (const char* statement :
         {"INSERT INTO SellOrderItem (OrderId, PdtCode) VALUES ('XS1', '10003'), ('XS1', '10003'), ('XS0', '10003')",
          "INSERT INTO OrderNumberHolder (Sales, OrderId, Counter, Holder) VALUES (1, 'XS1', 1, 7002)",
          "INSERT INTO SellOrderItem (OrderId, PdtCode) VALUES ('XS2', '10004')",
          "INSERT INTO SellOrders (OrderId, OrderDate, State, SellState) VALUES ('XS2', '2024-01-02 00:00:00', 99, 88)"})
        Exec(QString::fromUtf8(statement));
    tree->RetakeShared();
    tree->SelectByPdtCode(QStringLiteral("10003"));
    Press(4);
    ASSERT_EQ(Find(*tree->Tree, QStringLiteral("10003")), nullptr);
    EXPECT_TRUE(PressSave()) << msgs.Last().toStdString();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM ProductDefine WHERE PdtCode = '10003'")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrderItem WHERE PdtCode = '10003'")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrderItem WHERE OrderId = 'XS2'")), 1);

    tree->SelectByPdtCode(QStringLiteral("10004"));
    Press(4);
    EXPECT_NE(Find(*tree->Tree, QStringLiteral("10004")), nullptr);
    EXPECT_EQ(msgs.Last(), QStringLiteral("此节点信息已经在库存中使用,不能被删除!"));
}

// A group without values cannot be bound: no style of it could ever be chosen.
TEST_F(PdtCtrlFrmTest, BindingAGroupWithoutValuesIsRefused)
{
    Group(QStringLiteral("颜色"));
    Group(QStringLiteral("空组"), false);
    TPdtEditFrm* e = new TPdtEditFrm(editor.get());
    ModalScript s;
    tree->SelectByPdtCode(QStringLiteral("10003"));
    QStringList bound;
    s.Then([&](QDialog*) {
        ShowNow(e);
        Bind(e, QStringLiteral("空组"));
        EXPECT_TRUE(msgs.Last().contains(QStringLiteral("规格组\"空组\"中还没有规格"))) << msgs.Last().toStdString();
        Bind(e, QStringLiteral("颜色"));
        for (int i = 0; i < e->ListBox1->count(); ++i)
            bound << e->ListBox1->item(i)->text();
        ClickSeen(e->Button3);
        return e->result();
    });
    ASSERT_TRUE(e->ShowNodeEdit(tree, *tree->SelectedTreeNode()->Data, false, false));
    EXPECT_EQ(bound, QStringList{QStringLiteral("颜色")});
    ASSERT_TRUE(tree->GetSelectedPdt()->Styles.has_value());
    EXPECT_EQ(tree->GetSelectedPdt()->Styles->size(), 1);
}

TEST_F(PdtCtrlFrmTest, MovesSurviveAReloadAndCloseWithoutChangeWritesNothing)
{
    const QStringList before = ptest::DumpTables();
    PressClose();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(msgs.Entries().isEmpty());
    EXPECT_EQ(ptest::DumpTables(), before);

    ShowNow(editor.get()); // opened again: reads the tree
    tree->SelectByPdtCode(QStringLiteral("10001"));
    Press(3); // first already: nothing moves, but the tree counts as changed
    EXPECT_TRUE(editor->TreeChanged);
    Press(7);
    tree->SelectByPdtCode(QStringLiteral("20003"));
    Press(3);
    PressClose(); // saves
    EXPECT_EQ(msgs.Last(), QStringLiteral("保存成功!"));
    auto loaded = ptest::LoadedTree();
    PdtTreeNode* root = loaded->RootNode;
    EXPECT_EQ(root->Child(0)->Data->PdtCode, QStringLiteral("20003"));
    EXPECT_EQ(Find(*loaded, QStringLiteral("10001"))->Index(), 1);
    EXPECT_EQ(Find(*loaded, QStringLiteral("Ab1"))->Index(), 0);
}

TEST_F(PdtCtrlFrmTest, AFailedSaveChangesNothingElsewhereAndClosingAsks)
{
    TPdtTreeFrm other;
    other.Init(true);
    const QStringList tables = ptest::DumpTables();
    const QStringList shared = ptest::DumpTree(GetCommonInfo()->GetProductTree());
    tree->SelectByPdtCode(QStringLiteral("10004"));
    ModalScript s;
    NextEdit(s, [](TPdtEditFrm* e) { e->Edit3->setText(QStringLiteral("改名")); });
    Press(8);
    ASSERT_TRUE(editor->TreeChanged);
    const int counter = Counter(false);

    FailWrites(QStringLiteral("ProductDefine"));
    msgs.Clear();
    EXPECT_FALSE(PressSave());
    ASSERT_EQ(msgs.Entries().size(), 1);
    EXPECT_TRUE(msgs.Last().startsWith(QStringLiteral("您没有对数据库进行写的权限")));
    EXPECT_TRUE(msgs.Last().contains(QStringLiteral("disk full"))) << msgs.Last().toStdString();
    EXPECT_TRUE(editor->TreeChanged);
    EXPECT_EQ(ptest::DumpTables(), tables);
    EXPECT_EQ(ptest::DumpTree(GetCommonInfo()->GetProductTree()), shared);
    EXPECT_FALSE(other.Refresh());
    EXPECT_EQ(Find(*other.Tree, QStringLiteral("10004"))->Data->Pdt_Name, QStringLiteral("球鞋"));
    EXPECT_EQ(Counter(false), counter);

    // Closing: the save fails again; No stays with the edits, Yes drops them and closes.
    msgs.Clear();
    msgs.Script({MessageService::No});
    PressClose();
    EXPECT_EQ(msgs.Last(), QStringLiteral("修改未能保存,是否放弃修改并关闭?"));
    EXPECT_TRUE(editor->isVisible()) << "No stays in the window";
    EXPECT_TRUE(editor->TreeChanged);
    EXPECT_EQ(Find(*tree->Tree, QStringLiteral("10004"))->Data->Pdt_Name, QStringLiteral("改名"));
    msgs.Script({MessageService::Yes});
    PressClose();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_FALSE(editor->TreeChanged);
    EXPECT_EQ(Find(*tree->Tree, QStringLiteral("10004"))->Data->Pdt_Name, QStringLiteral("球鞋"));
    EXPECT_FALSE(msgs.Texts().contains(QStringLiteral("保存成功!")));
}

TEST_F(PdtCtrlFrmTest, ASaveRefusedForANewerStoredTreeKeepsTheEditsAndOffersToReload)
{
    tree->SelectByPdtCode(QStringLiteral("10004"));
    ModalScript s;
    NextEdit(s, [](TPdtEditFrm* e) { e->Edit3->setText(QStringLiteral("改名")); });
    Press(8);
    ExecAsOtherWorkstation(DataFile(),
                           QStringLiteral("UPDATE SysSetting SET SettingValue = '99' WHERE SettingType = 'PdtTreeVersion'"));
    msgs.Script({MessageService::No});
    EXPECT_FALSE(PressSave());
    EXPECT_TRUE(msgs.Last().startsWith(StaleTreeError::UserMessage()));
    EXPECT_TRUE(editor->TreeChanged);
    EXPECT_EQ(Find(*tree->Tree, QStringLiteral("10004"))->Data->Pdt_Name, QStringLiteral("改名"));
    msgs.Script({MessageService::Yes});
    EXPECT_FALSE(PressSave());
    EXPECT_FALSE(editor->TreeChanged);
    EXPECT_EQ(Find(*tree->Tree, QStringLiteral("10004"))->Data->Pdt_Name, QStringLiteral("球鞋"));
    EXPECT_TRUE(PressSave()); // now on the stored version
}

TEST_F(PdtCtrlFrmTest, SubtreeCheckBoxesAndBatchShortNames)
{
    tree->Model()->SetChecked(Find(*tree->Tree, QStringLiteral("20002")), true);
    ModalScript s;
    s.Then([](QDialog* d) {
        auto* n = static_cast<TPdtCreatePdtNameFrm*>(d);
        ShowNow(n);
        n->Edit2->setText(QStringLiteral("恤"));
        ClickCaption(n->RadioButton1);
        EXPECT_TRUE(n->RadioButton1->isChecked());
        ClickSeen(n->Button1);
        return n->result();
    });
    Press(10);
    EXPECT_TRUE(editor->TreeChanged);
    EXPECT_EQ(Find(*tree->Tree, QStringLiteral("10001"))->Data->Pdt_Name, QStringLiteral("T"));
    EXPECT_EQ(Find(*tree->Tree, QStringLiteral("10001"))->Text, QStringLiteral("T"));
    // The shared tree still shows the stored name.
    EXPECT_EQ(Find(GetCommonInfo()->GetProductTree(), QStringLiteral("10001"))->Data->Pdt_Name, QStringLiteral("T恤"));

    struct Case {
        const char* name;
        const char* sep;
        int part;
        const char* remove;
        const char* result;
    };
    const Case cases[] = {
        {"A-B-C", "-", 0, "", "A"},    {"A-B-C", "-", 5, "", "C"},   {"A-B-C", "-", 1, "", "B"},
        {"AB-CB", "-", 999, "B", "C"}, {"ABC", "-", 1, "", "ABC"}, {"A--B", "--", 1, "", "B"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TPdtCreatePdtNameFrm::NewName(QString::fromUtf8(c.name), QString::fromUtf8(c.sep), c.part,
                                                QString::fromUtf8(c.remove)),
                  QString::fromUtf8(c.result))
            << c.name << " " << c.part;
}

TEST_F(PdtCtrlFrmTest, NodeEditorChecksInOrderAndCodeRules)
{
    TPdtEditFrm* e = new TPdtEditFrm(editor.get());
    ModalScript s;
    struct Case {
        const char* what;
        const char* full;
        const char* shortName;
        const char* code;
        const char* message;
    };
    const Case cases[] = {
        {"full name first", " ", " ", " ", "商品全称不能为空!"},
        {"then short name", "全", " ", " ", "商品简称不能为空!"},
        {"then the code", "全", "简", " ", "商品编码不能为空!"},
        {"a stored code", "全", "简", "10003", "此商品编码已经存在,请输入不同的商品编码!"},
        {"stored code, other case", "全", "简", "ab1", "此商品编码已经存在,请输入不同的商品编码!"},
        {"code with stock", "全", "简", "NEW1", "此商品已有库存或订单记录,不能修改商品编码!"},
    };
    Stock(QStringLiteral("10004"), -1);
    PdtTreeNode* shoe = Find(*tree->Tree, QStringLiteral("10004"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tree->SelectByPdtCode(QStringLiteral("10004"));
        s.Then([&](QDialog*) {
            ShowNow(e);
            SetAutoCode(e, false);
            e->Edit1->setText(QString::fromUtf8(c.full));
            e->Edit3->setText(QString::fromUtf8(c.shortName));
            e->Edit2->setText(QString::fromUtf8(c.code));
            ClickSeen(e->Button3);
            return e->result();
        });
        msgs.Clear();
        EXPECT_FALSE(e->ShowNodeEdit(tree, *shoe->Data, false, false));
        EXPECT_EQ(msgs.Last(), QString::fromUtf8(c.message));
    }
    // Only a line of an order: still refused.
    Exec(QStringLiteral("DELETE FROM PdtCount"));
    Exec(QStringLiteral("INSERT INTO SellOrderItem (OrderId, PdtCode) VALUES ('S1', '10004')"));
    Exec(QStringLiteral("INSERT INTO SellOrders (OrderId, OrderDate, State, SellState) "
                        "VALUES ('S1', '2024-01-02 00:00:00', 98, 88)"));
    s.Then([&](QDialog*) {
        ShowNow(e);
        e->Edit2->setText(QStringLiteral("NEW1"));
        ClickSeen(e->Button3);
        return e->result();
    });
    msgs.Clear();
    EXPECT_FALSE(e->ShowNodeEdit(tree, *shoe->Data, false, false));
    EXPECT_EQ(msgs.Last(), QStringLiteral("此商品已有库存或订单记录,不能修改商品编码!"));

    // A code given to a node earlier in this run is taken.
    tree->SelectByPdtCode(QStringLiteral("20003"));
    tree->AddChildPdtNode(QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("RUN1"), 0, {}, {}, {}, false, nullptr);
    tree->SelectByPdtCode(QStringLiteral("10003"));
    s.Then([&](QDialog*) {
        ShowNow(e);
        e->Edit2->setText(QStringLiteral("RUN1"));
        ClickSeen(e->Button3);
        return e->result();
    });
    msgs.Clear();
    EXPECT_FALSE(e->ShowNodeEdit(tree, *Find(*tree->Tree, QStringLiteral("10003"))->Data, false, false));
    EXPECT_EQ(msgs.Last(), QStringLiteral("此商品编码已经存在,请输入不同的商品编码!"));

    // Keeping its own code passes, for a stored node and for one added in this run.
    for (const char* code : {"10003", "RUN1"}) {
        SCOPED_TRACE(code);
        tree->SelectByPdtCode(QString::fromUtf8(code));
        s.Then([&](QDialog*) {
            ShowNow(e);
            SetAutoCode(e, false);
            e->Edit3->setText(QStringLiteral("改名"));
            ClickSeen(e->Button3);
            return e->result();
        });
        msgs.Clear();
        EXPECT_TRUE(e->ShowNodeEdit(tree, *tree->SelectedTreeNode()->Data, false, false)) << msgs.Last().toStdString();
        EXPECT_EQ(tree->GetSelectedPdt()->Pdt_Name, QStringLiteral("改名"));
    }

    // "自动生成" keeps its state for the next use.
    s.Then([&](QDialog*) {
        ShowNow(e);
        SetAutoCode(e, true);
        ClickSeen(e->Button3);
        return e->result();
    });
    EXPECT_TRUE(e->ShowNodeEdit(tree, *Find(*tree->Tree, QStringLiteral("10003"))->Data, false, false));
    EXPECT_EQ(tree->GetSelectedPdt()->PdtCode, QStringLiteral("10003"));
    s.Then([&](QDialog*) {
        ShowNow(e);
        EXPECT_TRUE(e->CheckBox1->isChecked());
        EXPECT_FALSE(e->Edit2->isEnabled());
        return 0;
    });
    e->ShowNodeEdit(tree, *Find(*tree->Tree, QStringLiteral("10003"))->Data, false, false);
}

TEST_F(PdtCtrlFrmTest, BindingOrderStockQuestionAndEmptyBatch)
{
    Group(QStringLiteral("A"));
    Group(QStringLiteral("B"));
    Group(QStringLiteral("C"));
    TPdtEditFrm* e = new TPdtEditFrm(editor.get());
    ModalScript s;
    tree->SelectByPdtCode(QStringLiteral("10003"));
    s.Then([&](QDialog*) {
        ShowNow(e);
        Bind(e, QStringLiteral("C"));
        Bind(e, QStringLiteral("A"));
        Bind(e, QStringLiteral("B"));
        Bind(e, QStringLiteral("A"));
        EXPECT_EQ(msgs.Last(), QStringLiteral("该规格已经存在!"));
        ClickSeen(e->Button3);
        return e->result();
    });
    ASSERT_TRUE(e->ShowNodeEdit(tree, *tree->SelectedTreeNode()->Data, false, false));
    QStringList names;
    for (const StyleInfo& g : *tree->GetSelectedPdt()->Styles)
        names << g.StyleName;
    EXPECT_EQ(names, (QStringList{"A", "B", "C"}));

    // A product with stock: changing its groups asks; No returns to the dialog.
    Stock(QStringLiteral("10004"));
    tree->SelectByPdtCode(QStringLiteral("10004"));
    msgs.Script({MessageService::No});
    s.Then([&](QDialog*) {
        ShowNow(e);
        Bind(e, QStringLiteral("A"));
        ClickSeen(e->Button3);
        return e->result();
    });
    EXPECT_FALSE(e->ShowNodeEdit(tree, *tree->SelectedTreeNode()->Data, false, false));
    EXPECT_EQ(msgs.Last(), QStringLiteral("此商品已有库存,修改规格组后原有库存将不能按新规格选择,是否继续?"));
    EXPECT_FALSE(tree->GetSelectedPdt()->Styles.has_value());

    // Batch with nothing bound: checked products lose their groups, categories keep theirs.
    PdtTreeNode* cat = Find(*tree->Tree, QStringLiteral("20001"));
    QList<StyleInfo> catGroups{StyleInfo{}};
    tree->Tree->SetNodeStyles(cat, &catGroups);
    tree->Model()->SetChecked(cat, true);
    s.Then([&](QDialog*) {
        ShowNow(e);
        ClickSeen(e->Button3);
        return e->result();
    });
    EXPECT_TRUE(e->ShowBatchStyleBind(tree, tree->CheckedNodes()));
    EXPECT_FALSE(Find(*tree->Tree, QStringLiteral("10003"))->Data->Styles.has_value());
    EXPECT_TRUE(cat->Data->Styles.has_value());
}

} // namespace

namespace {

TEST_F(PdtCtrlFrmTest, NameBoxesDropFolderUnsafeKeys)
{
    TPdtEditFrm* e = new TPdtEditFrm(editor.get());
    ModalScript s;
    s.Then([&](QDialog*) {
        ShowNow(e);
        for (QLineEdit* box : {e->Edit1, e->Edit3}) {
            box->setText(QString());
            ClickSeen(box);
            EXPECT_EQ(QApplication::focusWidget(), box);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("a/b|c"));
            EXPECT_EQ(box->text(), QStringLiteral("abc"));
        }
        return 0;
    });
    tree->SelectByPdtCode(QStringLiteral("10004"));
    e->ShowNodeEdit(tree, *tree->SelectedTreeNode()->Data, false, false);
    EXPECT_EQ(msgs.Entries().size(), 4);
    EXPECT_TRUE(msgs.Last().startsWith(QStringLiteral("抱歉,商品名称中不能包含/:*?\"<>|这些字符")));
}

TEST_F(PdtCtrlFrmTest, TreeAndStyleEditorsOpenFromSlotsZeroAndOne)
{
    editor.reset();
    RegisterProductForms();
    FormRegistry::CreateAllForms();
    for (int slot : {0, 1}) {
        const QString cls = ModuleSlots::SlotAt(ModuleSlots::SlotId(0, slot)).window;
        EXPECT_NE(FormRegistry::Find(cls), nullptr) << cls.toStdString();
    }
    EXPECT_NE(FormRegistry::Get<TPdtEditFrm>(QStringLiteral("TPdtEditFrm")), nullptr);
    EXPECT_NE(FormRegistry::Get<TPdtStyleSelFrm>(QStringLiteral("TPdtStyleSelFrm")), nullptr);
    EXPECT_NE(FormRegistry::Get<TPdtCreatePdtNameFrm>(QStringLiteral("TPdtCreatePdtNameFrm")), nullptr);
    FormRegistry::DestroyAllForms();
}

} // namespace
