// The style editor's refusals and writes, the style picker's keys, and a new user's first
// groups, values, category and bound products surviving a restart.
#include "core/CommonInfo.h"
#include "core/DBMgr.h"
#include "core/ui/kit/QryFrm.h"
#include "products/ProductLists.h"
#include "products/ui/PdtCtrlFrm.h"
#include "products/ui/PdtEditFrm.h"
#include "products/ui/PdtStyleSelFrm.h"
#include "products/ui/PdtTreeFrm.h"
#include "products/ui/PdtTreeModel.h"
#include "products/ui/StyleEditFrm.h"
#include "products/ui/SeenWindow.h"
#include "products/ui/TreeWindowTest.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTreeView>

namespace {

// Fixture for the style editor and style picker tests, built on TreeWindowTest so each test starts
// with the small stored product tree. Its helpers drive the editor through its boxes and buttons,
// as a user would.
class StyleEditFrmTest : public TreeWindowTest {
protected:
    // Collects the item texts in display order, so a whole list can be compared at once.
    QStringList Items(QListWidget* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    // Types `name` into a box and presses the button beside it.
    static void TypeAndPress(TStyleEditFrm& f, QLineEdit* box, const QString& name, const char* button)
    {
        TypeInto(box, name);
        EXPECT_TRUE(ClickSeen(ButtonOf(&f, button)));
    }
    // Edit1 with Button1 adds a group. Edit2 with Button4 adds a value. The tests expect ListBox2
    // to show the values of the group selected in ListBox1, so a value lands in that group.
    void AddGroup(TStyleEditFrm& f, const QString& name) { TypeAndPress(f, f.Edit1, name, "Button1"); }
    void AddValue(TStyleEditFrm& f, const QString& name) { TypeAndPress(f, f.Edit2, name, "Button4"); }
    void SelectGroup(TStyleEditFrm& f, const QString& name) { ClickListItem(f.ListBox1, name); }
};

TEST_F(StyleEditFrmTest, EveryRefusalOfTheEditor)
{
    TStyleEditFrm f;
    ShowActive(&f);
    AddGroup(f, QStringLiteral("颜色"));
    AddValue(f, QStringLiteral("红"));
    AddValue(f, QStringLiteral("蓝"));
    // The setup must raise no message. Otherwise the refusal checks below would start from a stale
    // one, so the last message is printed on failure.
    ASSERT_TRUE(msgs.Entries().isEmpty()) << msgs.Last().toStdString();
    EXPECT_EQ(Items(f.ListBox2), (QStringList{"红", "蓝"}));

    // Each case performs one action and expects exactly the refusal text it names. The tests below
    // expect the group 颜色 and its two values to be left unchanged.
    struct Case {
        const char* what;
        std::function<void()> act;
        const char* message;
    };
    const Case cases[] = {
        {"group name empty", [&] { AddGroup(f, QStringLiteral("  ")); }, "规格组名称不能为空!"},
        {"group name taken", [&] { AddGroup(f, QStringLiteral("颜色")); }, "此规格组名称已经存在!"},
        {"rename group empty", [&] { TypeAndPress(f, f.Edit3, QString(), "Button2"); }, "规格组名称不能为空!"},
        {"rename group to its own name", [&] { TypeAndPress(f, f.Edit3, QStringLiteral("颜色"), "Button2"); },
         "此规格组名称已经存在!"},
        {"value name empty", [&] { AddValue(f, QStringLiteral(" ")); }, "规格名称不能为空!"},
        {"value name taken", [&] { AddValue(f, QStringLiteral("红")); }, "此规格名称已经存在!"},
        {"rename value empty", [&] { TypeAndPress(f, f.Edit4, QString(), "Button5"); }, "规格名称不能为空!"},
        {"rename value to its own name", [&] { TypeAndPress(f, f.Edit4, QStringLiteral("红"), "Button5"); },
         "此规格名称已经存在!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing first means that an action which says nothing leaves Last() empty. The check
        // then fails instead of matching an earlier refusal.
        msgs.Clear();
        c.act();
        EXPECT_EQ(msgs.Last(), QString::fromUtf8(c.message));
    }
    // After all eight refusals the store still holds one group in use and two values. None of the
    // refused actions wrote anything.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM StyleDefine WHERE InUse = 1")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM AllStyle")), 2);

    // Renames that pass.
    msgs.Clear();
    // Edit3 with Button2 renames the selected group. Edit4 with Button5 renames the selected
    // value.
    TypeAndPress(f, f.Edit3, QStringLiteral("颜色A"), "Button2");
    EXPECT_EQ(Items(f.ListBox1), QStringList{"颜色A"});
    ClickListItem(f.ListBox2, QStringLiteral("红"));
    TypeAndPress(f, f.Edit4, QStringLiteral("绿"), "Button5");
    EXPECT_EQ(Items(f.ListBox2), (QStringList{"绿", "蓝"}));
    // The renamed value keeps its place, second after nothing, and stays selected. Button6 below
    // therefore acts on 绿.
    EXPECT_EQ(f.ListBox2->currentItem()->text(), QStringLiteral("绿"));
    EXPECT_TRUE(msgs.Entries().isEmpty());

    // Deleting a value asks; No keeps it.
    msgs.Script({MessageService::No});
    EXPECT_TRUE(ClickSeen(ButtonOf(&f, "Button6")));
    EXPECT_EQ(f.ListBox2->count(), 2);
    EXPECT_TRUE(ClickSeen(ButtonOf(&f, "Button6")));
    EXPECT_EQ(Items(f.ListBox2), QStringList{"蓝"});
}

// A group bound to products is refused deletion, naming a bound product. After the bindings are
// cleared and saved, it is deleted with its values, and its name can be reused.
TEST_F(StyleEditFrmTest, ABoundGroupIsKeptUntilUnboundAndSaved)
{
    TStyleEditFrm f;
    ShowActive(&f);
    AddGroup(f, QStringLiteral("尺码"));
    AddValue(f, QStringLiteral("L"));
    AddGroup(f, QStringLiteral("颜色"));
    // The new group is selected, with an empty value list.
    EXPECT_EQ(f.ListBox1->currentItem()->text(), QStringLiteral("颜色"));
    EXPECT_EQ(f.ListBox2->count(), 0);

    // Bind 尺码 to two products in the tree editor, and save.
    TPdtCtrlFrm editor;
    ShowActive(&editor);
    TPdtTreeFrm* tree = editor.PdtTreeFrm;
    ModalScript s;
    // For each product: select it in the tree, queue the dialog step, then press the button that
    // opens the modal edit dialog. The queued step runs inside the dialog's modal loop.
    for (const char* code : {"10003", "10004"}) {
        ClickItem(tree->TreeView, tree->Model()->IndexOf(Find(*tree->Tree, QString::fromUtf8(code))));
        ASSERT_EQ(tree->GetSelectedPdt()->PdtCode, QString::fromUtf8(code));
        // The step chooses 尺码 in the dialog's group list, adds it with Button1 and confirms with
        // Button3. The dialog's result is returned so the modal call can finish.
        s.Then([](QDialog* d) {
            auto* e = static_cast<TPdtEditFrm*>(d);
            ShowActive(e);
            ClickListItem(e->ListBox2, QStringLiteral("尺码"));
            EXPECT_TRUE(ClickSeen(e->Button1));
            EXPECT_TRUE(ClickSeen(e->Button3));
            const int r = e->result();
            e->hide();
            return r;
        });
        // Buttons is indexed from zero, so 8 - 1 is the eighth button.
        ASSERT_TRUE(ClickSeen(editor.Buttons[8 - 1])); // 修改
    }
    msgs.Clear();
    ASSERT_TRUE(ClickSeen(PictureOf(&editor, "Image3"))); // 保存
    ASSERT_EQ(msgs.Last(), QStringLiteral("保存成功!"));
    editor.hide();
    ShowActive(&f);

    SelectGroup(f, QStringLiteral("尺码"));
    msgs.Clear();
    EXPECT_TRUE(ClickSeen(ButtonOf(&f, "Button3")));
    // Both products are bound, and the test does not fix which one the refusal names, so either
    // text passes.
    const QString refused = msgs.Last();
    EXPECT_TRUE(refused == QStringLiteral("此规格组已被商品编号10003商品所绑定,不能被删除!若要删除,请先解除绑定!") ||
                refused == QStringLiteral("此规格组已被商品编号10004商品所绑定,不能被删除!若要删除,请先解除绑定!"))
        << refused.toStdString();
    // The refused delete leaves both groups in the list.
    EXPECT_EQ(Items(f.ListBox1), (QStringList{"尺码", "颜色"}));

    // Unbind both (batch binding with nothing chosen) and save: now it goes, values too.
    // Both categories ticked in the tree editor: each node clicked, then Space on it.
    f.hide();
    ShowActive(&editor);
    // 20001 and 20003 are the two top categories. Ticking both reaches 10003, under 20001, and
    // 10004, under 20003, the two bound products.
    for (const char* code : {"20001", "20003"}) {
        PdtTreeNode* node = Find(*tree->Tree, QString::fromUtf8(code));
        ClickItem(tree->TreeView, tree->Model()->IndexOf(node));
        // Space is sent to the widget with focus. The assertion makes sure that widget is the tree
        // view, so the key toggles the check box of the clicked node.
        ASSERT_EQ(QApplication::focusWidget(), tree->TreeView) << LayoutName(QApplication::focusWidget()).toStdString();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        ASSERT_EQ(tree->Model()->IndexOf(node).data(Qt::CheckStateRole).toInt(), int(Qt::Checked)) << code;
    }
    // The batch-binding dialog is confirmed without choosing any group.
    s.Then([](QDialog* d) {
        auto* e = static_cast<TPdtEditFrm*>(d);
        ShowActive(e);
        EXPECT_TRUE(ClickSeen(e->Button3));
        const int r = e->result();
        e->hide();
        return r;
    });
    ASSERT_TRUE(ClickSeen(editor.Buttons[9 - 1])); // 批量绑定
    msgs.Clear();
    ASSERT_TRUE(ClickSeen(PictureOf(&editor, "Image3")));
    ASSERT_EQ(msgs.Last(), QStringLiteral("保存成功!"));
    editor.hide();
    ShowActive(&f);
    SelectGroup(f, QStringLiteral("尺码"));
    msgs.Clear();
    EXPECT_TRUE(ClickSeen(ButtonOf(&f, "Button3")));
    // This time the editor asks for confirmation instead of refusing, and the unscripted answer
    // goes on to delete.
    EXPECT_EQ(msgs.Last(), QStringLiteral("确认删除此规格组吗？"));
    EXPECT_EQ(Items(f.ListBox1), QStringList{"颜色"});
    // The only value, L, belonged to 尺码 and went with it. 颜色 never had values.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM AllStyle")), 0);

    // Its name may be used again: a new group.
    AddGroup(f, QStringLiteral("尺码"));
    // The name is counted twice: the deleted group's row is still in StyleDefine, next to the new
    // one.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM StyleDefine WHERE StyleName = '尺码'")), 2);
    EXPECT_EQ(f.ListBox1->currentItem()->text(), QStringLiteral("尺码"));
}

// With writes to both tables made to fail, each add reports a message with the failure prefix. The
// lists keep only what was stored before.
TEST_F(StyleEditFrmTest, AFailedWriteIsReportedAndTheListsShowWhatIsStored)
{
    TStyleEditFrm f;
    ShowActive(&f);
    AddGroup(f, QStringLiteral("颜色"));
    FailWrites(QStringLiteral("StyleDefine"));
    FailWrites(QStringLiteral("AllStyle"));
    msgs.Clear();
    AddGroup(f, QStringLiteral("尺码"));
    EXPECT_TRUE(msgs.Last().startsWith(QStringLiteral("增加规格组失败: "))) << msgs.Last().toStdString();
    EXPECT_EQ(Items(f.ListBox1), QStringList{"颜色"});
    msgs.Clear();
    AddValue(f, QStringLiteral("红"));
    EXPECT_TRUE(msgs.Last().startsWith(QStringLiteral("增加规格失败: ")));
    // After the failed group add, 颜色 stays selected, so the failed value would have gone there.
    // Its list stays empty.
    EXPECT_EQ(f.ListBox2->count(), 0);
}

TEST_F(StyleEditFrmTest, PickerEnterConfirmsFromACombo_EscCancels)
{
    // The group is inserted directly and its generated Id is read back, so the two values and the
    // product's StyleInfo can refer to it.
    Exec(QStringLiteral("INSERT INTO StyleDefine (StyleName) VALUES ('颜色')"));
    const int group = Value(QStringLiteral("SELECT Id FROM StyleDefine")).toInt();
    Exec(QStringLiteral("INSERT INTO AllStyle (StyleId, ItemName) VALUES (?, '红'), (?, '蓝')"), {group, group});
    PdtDefineInfo product;
    product.PdtCode = QStringLiteral("10004");
    StyleInfo g;
    g.Id = group;
    g.StyleName = QStringLiteral("颜色");
    g.Index = 0;
    product.Styles = QList<StyleInfo>{g};

    TPdtStyleSelFrm picker;
    ModalScript s;
    // Queues a step that chooses the second entry of the first combo and presses the key there. It
    // then opens the picker with PickStyle, whose modal loop runs the step.
    auto keyIn = [&](Qt::Key key) {
        s.Then([&picker, key](QDialog*) {
            ShowActive(&picker);
            QComboBox* combo = picker.QryFrm->StyleCombo(0);
            combo->setCurrentIndex(1);
            combo->setFocus();
            EXPECT_EQ(QApplication::focusWidget(), combo);
            QTest::keyClick(QApplication::focusWidget(), key);
            const int r = picker.result();
            picker.hide();
            return r;
        });
        picker.PickStyle(product);
    };
    keyIn(Qt::Key_Return);
    // Return accepts: something is picked. The test expects combo index 1 to be 蓝 and the name to
    // contain it.
    EXPECT_EQ(picker.PickedStyleName.trimmed().isEmpty(), false);
    EXPECT_NE(picker.PickedStyleString, QStringLiteral("0"));
    EXPECT_TRUE(picker.PickedStyleName.contains(QStringLiteral("蓝"))) << picker.PickedStyleName.toStdString();
    keyIn(Qt::Key_Escape);
    // Escape cancels. Both outputs fall back to "0", overwriting the earlier pick.
    EXPECT_EQ(picker.PickedStyleString, QStringLiteral("0"));
    EXPECT_EQ(picker.PickedStyleName, QStringLiteral("0"));
}

// A product bound to a group without values: the picker names the group and stays open;
// nothing is picked.
TEST_F(StyleEditFrmTest, PickerRefusesAGroupWithoutValues)
{
    // Fixed Ids let the StyleInfo list below name the groups. Group 802 has no values.
    Exec(QStringLiteral("INSERT INTO StyleDefine (Id, StyleName) VALUES (801, '颜色'), (802, '尺码')"));
    Exec(QStringLiteral("INSERT INTO AllStyle (StyleId, ItemName) VALUES (801, '红')"));
    PdtDefineInfo product;
    product.PdtCode = QStringLiteral("10004");
    QList<StyleInfo> groups;
    for (int i = 0; i < 2; ++i) {
        StyleInfo g;
        g.Id = 801 + i;
        g.StyleName = i == 0 ? QStringLiteral("颜色") : QStringLiteral("尺码");
        g.Index = i;
        groups << g;
    }
    product.Styles = groups;

    TPdtStyleSelFrm picker;
    ModalScript s;
    bool stayedOpen = false;
    s.Then([&](QDialog*) {
        ShowActive(&picker);
        QComboBox* combo = picker.QryFrm->StyleCombo(0);
        combo->setFocus();
        EXPECT_EQ(QApplication::focusWidget(), combo);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Read before hiding: the picker must still be visible and not accepted after Return.
        stayedOpen = picker.isVisible() && picker.result() != QDialog::Accepted;
        picker.hide();
        // The step always rejects, so PickStyle returns once the check is done.
        return int(QDialog::Rejected);
    });
    msgs.Clear();
    picker.PickStyle(product);
    EXPECT_TRUE(stayedOpen);
    // Return was pressed in the 颜色 box, yet the only message names 尺码, the group without values.
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("规格组\"尺码\"中还没有规格,请先在\"商品规格管理\"中为它添加规格!")});
    EXPECT_EQ(picker.PickedStyleString, QStringLiteral("0"));
}

TEST_F(StyleEditFrmTest, PickerStartsUnchosenInTheFirstBoxAndAHurriedOkNamesTheGroupLeft)
{
    Exec(QStringLiteral("INSERT INTO StyleDefine (Id, StyleName) VALUES (1, '颜色'), (2, '尺码')"));
    Exec(QStringLiteral("INSERT INTO AllStyle (StyleId, ItemName) VALUES (1, '红'), (1, '蓝'), (2, 'M'), (2, 'L')"));
    PdtDefineInfo product;
    product.PdtCode = QStringLiteral("10004");
    QList<StyleInfo> groups;
    for (int id : {1, 2}) {
        StyleInfo g;
        g.Id = id;
        g.StyleName = id == 1 ? QStringLiteral("颜色") : QStringLiteral("尺码");
        g.Index = id;
        groups << g;
    }
    product.Styles = groups;

    TPdtStyleSelFrm picker;
    ModalScript s;
    QStringList said;
    s.Then([&](QDialog*) {
        // The picker is shown and activated without the test setting any focus. The assertions
        // below therefore read the focus the picker gives itself.
        picker.show();
        picker.activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &picker; }));
        QComboBox* colour = picker.QryFrm->StyleCombo(0);
        QComboBox* size = picker.QryFrm->StyleCombo(1);
        EXPECT_EQ(QApplication::focusWidget(), colour);
        // Index -1 in both boxes: nothing is preselected.
        EXPECT_EQ(colour->currentIndex(), -1);
        EXPECT_EQ(size->currentIndex(), -1);
        // The panels keep the window's colour; the captions are drawn dark on it.
        EXPECT_NE(picker.QryFrm->Panel4->palette().color(QPalette::Window), QColor(Qt::black));

        // Enter at once: the first group is named, nothing is booked.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        said << msgs.Last();
        EXPECT_TRUE(picker.isVisible());
        // Down on the unchosen box picks its first entry, 红.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        EXPECT_EQ(colour->currentText(), QStringLiteral("红"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        said << msgs.Last();
        // The second refusal moves the keyboard from the chosen colour box to the size box.
        EXPECT_EQ(QApplication::focusWidget(), size) << "the box still to choose has the keyboard";
        // Down picks the first size and Return now accepts, since both boxes hold a value.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        const int r = picker.result();
        picker.hide();
        return r;
    });
    picker.PickStyle(product);
    EXPECT_EQ(said, (QStringList{"请选择颜色!", "请选择尺码!"}));
    EXPECT_EQ(picker.result(), int(QDialog::Accepted));
    EXPECT_TRUE(picker.PickedStyleName.contains(QStringLiteral("红"))) << picker.PickedStyleName.toStdString();
    EXPECT_NE(picker.PickedStyleString, QStringLiteral("0"));
    // No unchosen box, index -1, found its way into the stored style string.
    EXPECT_FALSE(picker.PickedStyleString.contains(QStringLiteral("-1"))) << picker.PickedStyleString.toStdString();
}

TEST_F(StyleEditFrmTest, ANewUsersProductsSurviveARestart)
{
    // Deleting every product and reloading the shared tree makes the first new category and
    // products take the first codes, 20001 then 10001 and 10002, as checked after the restart.
    Exec(QStringLiteral("DELETE FROM ProductDefine"));
    ReloadProductTree();
    TStyleEditFrm styles;
    ShowActive(&styles);
    AddGroup(styles, QStringLiteral("颜色"));
    AddValue(styles, QStringLiteral("红"));
    AddGroup(styles, QStringLiteral("尺码"));
    AddValue(styles, QStringLiteral("XL"));
    // Adding two groups with one value each raised no message.
    ASSERT_TRUE(msgs.Entries().isEmpty());

    {
        styles.hide();
        TPdtCtrlFrm editor;
        ShowActive(&editor);
        ModalScript s;
        // Queues one edit dialog step: full name in Edit1, name in Edit3. When binding, it adds 尺码
        // then 颜色; after the restart the stored order is checked as 颜色 then 尺码.
        auto next = [&](const QString& name, bool bind) {
            s.Then([name, bind](QDialog* d) {
                auto* e = static_cast<TPdtEditFrm*>(d);
                ShowActive(e);
                TypeInto(e->Edit1, name + QStringLiteral("全称"));
                TypeInto(e->Edit3, name);
                if (bind)
                    for (const char* g : {"尺码", "颜色"}) {
                        ClickListItem(e->ListBox2, QString::fromUtf8(g));
                        EXPECT_TRUE(ClickSeen(e->Button1));
                    }
                EXPECT_TRUE(ClickSeen(e->Button3));
                const int r = e->result();
                e->hide();
                return r;
            });
        };
        next(QStringLiteral("服装"), false);
        // The new category 服装 is selected afterwards. Button 5 therefore puts 衬衫 below it, and
        // Button 1 puts 外套 beside 衬衫, also under 服装.
        ASSERT_TRUE(ClickSeen(editor.Buttons[6 - 1])); // category below the root
        next(QStringLiteral("衬衫"), true);
        ASSERT_TRUE(ClickSeen(editor.Buttons[5 - 1])); // product below the category
        next(QStringLiteral("外套"), true);
        ASSERT_TRUE(ClickSeen(editor.Buttons[1 - 1])); // product beside it
        ASSERT_TRUE(ClickSeen(PictureOf(&editor, "Image2"))); // 关闭: closing saves
        EXPECT_FALSE(editor.isVisible());
        EXPECT_EQ(msgs.Last(), QStringLiteral("保存成功!"));
    }

    // Restart: a new run reads everything from the data file.
    FreeCommonInfo();
    Reconnect();
    TPdtTreeFrm frame;
    frame.Init(true);
    ASSERT_NE(frame.SelectByPdtCode(QStringLiteral("20001")), nullptr);
    EXPECT_EQ(frame.GetSelectedPdt()->Pdt_Name, QStringLiteral("服装"));
    for (const char* code : {"10001", "10002"}) {
        const PdtDefineInfo* p = frame.SelectByPdtCode(QString::fromUtf8(code));
        ASSERT_NE(p, nullptr) << code;
        ASSERT_TRUE(p->Styles.has_value());
        QStringList names;
        for (const StyleInfo& g : *p->Styles)
            names << g.StyleName;
        EXPECT_EQ(names, (QStringList{"颜色", "尺码"}));
        // SelectByPdtCode also selects the product's node, whose parent must be the category
        // 20001.
        EXPECT_EQ(frame.SelectedTreeNode()->Parent()->Data->PdtCode, QStringLiteral("20001"));
    }
    TStyleEditFrm again;
    // FormShow is called without showing the window. It fills both lists, and ListBox2 holds 红,
    // the values of the first group.
    again.FormShow();
    EXPECT_EQ(Items(again.ListBox1), (QStringList{"颜色", "尺码"}));
    EXPECT_EQ(Items(again.ListBox2), QStringList{"红"});
}

} // namespace
