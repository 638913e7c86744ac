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
#include "products/ui/TreeWindowTest.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

namespace {

class StyleEditFrmTest : public TreeWindowTest {
protected:
    QStringList Items(QListWidget* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    void AddGroup(TStyleEditFrm& f, const QString& name)
    {
        f.Edit1->setText(name);
        f.Button1Click();
    }
    void AddValue(TStyleEditFrm& f, const QString& name)
    {
        f.Edit2->setText(name);
        f.Button4Click();
    }
    void SelectGroup(TStyleEditFrm& f, const QString& name)
    {
        f.ListBox1->setCurrentItem(f.ListBox1->findItems(name, Qt::MatchExactly).value(0));
        f.ListBox1Click();
    }
};

TEST_F(StyleEditFrmTest, EveryRefusalOfTheEditor)
{
    TStyleEditFrm f;
    f.FormShow();
    AddGroup(f, QStringLiteral("颜色"));
    AddValue(f, QStringLiteral("红"));
    AddValue(f, QStringLiteral("蓝"));
    ASSERT_TRUE(msgs.Entries().isEmpty()) << msgs.Last().toStdString();
    EXPECT_EQ(Items(f.ListBox2), (QStringList{"红", "蓝"}));

    struct Case {
        const char* what;
        std::function<void()> act;
        const char* message;
    };
    const Case cases[] = {
        {"group name empty", [&] { AddGroup(f, QStringLiteral("  ")); }, "规格组名称不能为空!"},
        {"group name taken", [&] { AddGroup(f, QStringLiteral("颜色")); }, "此规格组名称已经存在!"},
        {"rename group empty", [&] { f.Edit3->setText(QString()); f.Button2Click(); }, "规格组名称不能为空!"},
        {"rename group to its own name", [&] { f.Edit3->setText(QStringLiteral("颜色")); f.Button2Click(); },
         "此规格组名称已经存在!"},
        {"value name empty", [&] { AddValue(f, QStringLiteral(" ")); }, "规格名称不能为空!"},
        {"value name taken", [&] { AddValue(f, QStringLiteral("红")); }, "此规格名称已经存在!"},
        {"rename value empty", [&] { f.Edit4->setText(QString()); f.Button5Click(); }, "规格名称不能为空!"},
        {"rename value to its own name", [&] { f.Edit4->setText(QStringLiteral("红")); f.Button5Click(); },
         "此规格名称已经存在!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        msgs.Clear();
        c.act();
        EXPECT_EQ(msgs.Last(), QString::fromUtf8(c.message));
    }
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM StyleDefine WHERE InUse = 1")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM AllStyle")), 2);

    // Renames that pass.
    msgs.Clear();
    f.Edit3->setText(QStringLiteral("颜色A"));
    f.Button2Click();
    EXPECT_EQ(Items(f.ListBox1), QStringList{"颜色A"});
    f.ListBox2->setCurrentRow(0);
    f.ListBox2Click();
    f.Edit4->setText(QStringLiteral("绿"));
    f.Button5Click();
    EXPECT_EQ(Items(f.ListBox2), (QStringList{"绿", "蓝"}));
    EXPECT_EQ(f.ListBox2->currentItem()->text(), QStringLiteral("绿"));
    EXPECT_TRUE(msgs.Entries().isEmpty());

    // Deleting a value asks; No keeps it.
    msgs.Script({MessageService::No});
    f.Button6Click();
    EXPECT_EQ(f.ListBox2->count(), 2);
    f.Button6Click();
    EXPECT_EQ(Items(f.ListBox2), QStringList{"蓝"});
}

TEST_F(StyleEditFrmTest, ABoundGroupIsKeptUntilUnboundAndSaved)
{
    TStyleEditFrm f;
    f.FormShow();
    AddGroup(f, QStringLiteral("尺码"));
    AddValue(f, QStringLiteral("L"));
    AddGroup(f, QStringLiteral("颜色"));
    // The new group is selected, with an empty value list.
    EXPECT_EQ(f.ListBox1->currentItem()->text(), QStringLiteral("颜色"));
    EXPECT_EQ(f.ListBox2->count(), 0);

    // Bind 尺码 to two products in the tree editor, and save.
    TPdtCtrlFrm editor;
    editor.FormShow();
    TPdtTreeFrm* tree = editor.PdtTreeFrm;
    ModalScript s;
    for (const char* code : {"10003", "10004"}) {
        tree->SelectByPdtCode(QString::fromUtf8(code));
        s.Then([](QDialog* d) {
            auto* e = static_cast<TPdtEditFrm*>(d);
            e->ListBox2->setCurrentItem(e->ListBox2->findItems(QStringLiteral("尺码"), Qt::MatchExactly).value(0));
            e->Button1Click();
            e->Button3Click();
            return e->result();
        });
        editor.Button8Click();
    }
    ASSERT_TRUE(editor.SaveClick());

    SelectGroup(f, QStringLiteral("尺码"));
    msgs.Clear();
    f.Button3Click();
    const QString refused = msgs.Last();
    EXPECT_TRUE(refused == QStringLiteral("此规格组已被商品编号10003商品所绑定,不能被删除!若要删除,请先解除绑定!") ||
                refused == QStringLiteral("此规格组已被商品编号10004商品所绑定,不能被删除!若要删除,请先解除绑定!"))
        << refused.toStdString();
    EXPECT_EQ(Items(f.ListBox1), (QStringList{"尺码", "颜色"}));

    // Unbind both (batch binding with nothing chosen) and save: now it goes, values too.
    tree->Model()->SetChecked(Find(*tree->Tree, QStringLiteral("20001")), true);
    tree->Model()->SetChecked(Find(*tree->Tree, QStringLiteral("20003")), true);
    s.Then([](QDialog* d) {
        static_cast<TPdtEditFrm*>(d)->Button3Click();
        return static_cast<TPdtEditFrm*>(d)->result();
    });
    editor.Button9Click();
    ASSERT_TRUE(editor.SaveClick());
    SelectGroup(f, QStringLiteral("尺码"));
    msgs.Clear();
    f.Button3Click();
    EXPECT_EQ(msgs.Last(), QStringLiteral("确认删除此规格组吗？"));
    EXPECT_EQ(Items(f.ListBox1), QStringList{"颜色"});
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM AllStyle")), 0);

    // Its name may be used again: a new group.
    AddGroup(f, QStringLiteral("尺码"));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM StyleDefine WHERE StyleName = '尺码'")), 2);
    EXPECT_EQ(f.ListBox1->currentItem()->text(), QStringLiteral("尺码"));
}

TEST_F(StyleEditFrmTest, AFailedWriteIsReportedAndTheListsShowWhatIsStored)
{
    TStyleEditFrm f;
    f.FormShow();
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
    EXPECT_EQ(f.ListBox2->count(), 0);
}

TEST_F(StyleEditFrmTest, PickerEnterConfirmsFromACombo_EscCancels)
{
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
    auto keyIn = [&](Qt::Key key) {
        s.Then([&picker, key](QDialog*) {
            picker.show();
            QComboBox* combo = picker.QryFrm->StyleCombo(0);
            combo->setCurrentIndex(1);
            combo->setFocus();
            QTest::keyClick(combo, key);
            const int r = picker.result();
            picker.hide();
            return r;
        });
        picker.PickStyle(product);
    };
    keyIn(Qt::Key_Return);
    EXPECT_EQ(picker.PickedStyleName.trimmed().isEmpty(), false);
    EXPECT_NE(picker.PickedStyleString, QStringLiteral("0"));
    EXPECT_TRUE(picker.PickedStyleName.contains(QStringLiteral("蓝"))) << picker.PickedStyleName.toStdString();
    keyIn(Qt::Key_Escape);
    EXPECT_EQ(picker.PickedStyleString, QStringLiteral("0"));
    EXPECT_EQ(picker.PickedStyleName, QStringLiteral("0"));
}

// A product bound to a group without values: the picker names the group and stays open;
// nothing is picked.
TEST_F(StyleEditFrmTest, PickerRefusesAGroupWithoutValues)
{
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
        picker.show();
        QComboBox* combo = picker.QryFrm->StyleCombo(0);
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Return);
        stayedOpen = picker.isVisible() && picker.result() != QDialog::Accepted;
        picker.hide();
        return int(QDialog::Rejected);
    });
    msgs.Clear();
    picker.PickStyle(product);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("规格组\"尺码\"中还没有规格,请先在\"商品规格管理\"中为它添加规格!")});
    EXPECT_EQ(picker.PickedStyleString, QStringLiteral("0"));
}

TEST_F(StyleEditFrmTest, ANewUsersProductsSurviveARestart)
{
    Exec(QStringLiteral("DELETE FROM ProductDefine"));
    ReloadProductTree();
    TStyleEditFrm styles;
    styles.FormShow();
    AddGroup(styles, QStringLiteral("颜色"));
    AddValue(styles, QStringLiteral("红"));
    AddGroup(styles, QStringLiteral("尺码"));
    AddValue(styles, QStringLiteral("XL"));
    ASSERT_TRUE(msgs.Entries().isEmpty());

    {
        TPdtCtrlFrm editor;
        editor.FormShow();
        ModalScript s;
        auto next = [&](const QString& name, bool bind) {
            s.Then([name, bind](QDialog* d) {
                auto* e = static_cast<TPdtEditFrm*>(d);
                e->Edit1->setText(name + QStringLiteral("全称"));
                e->Edit3->setText(name);
                if (bind)
                    for (const char* g : {"尺码", "颜色"}) {
                        e->ListBox2->setCurrentItem(
                            e->ListBox2->findItems(QString::fromUtf8(g), Qt::MatchExactly).value(0));
                        e->Button1Click();
                    }
                e->Button3Click();
                return e->result();
            });
        };
        next(QStringLiteral("服装"), false);
        editor.Button6Click(); // category below the root
        next(QStringLiteral("衬衫"), true);
        editor.Button5Click(); // product below the category
        next(QStringLiteral("外套"), true);
        editor.Button1Click(); // product beside it
        editor.reject();       // closing saves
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
        EXPECT_EQ(frame.SelectedTreeNode()->Parent()->Data->PdtCode, QStringLiteral("20001"));
    }
    TStyleEditFrm again;
    again.FormShow();
    EXPECT_EQ(Items(again.ListBox1), (QStringList{"颜色", "尺码"}));
    EXPECT_EQ(Items(again.ListBox2), QStringList{"红"});
}

} // namespace
