// A new user's first products as the user makes them: style groups and values in the style
// editor, a category and a product bound to two groups in the tree editor, all with the
// mouse on the pictures where they are seen (names typed into the box that has the
// keyboard); then an order line of that product entered with the keyboard alone through
// the style picker.
#include "core/CommonInfo.h"
#include "core/ui/kit/FormRegistry.h"
#include "core/ui/kit/MyButton1.h"
#include "core/ui/kit/QryFrm.h"
#include "products/ui/PdtCtrlFrm.h"
#include "products/ui/PdtEditFrm.h"
#include "products/ui/PdtStyleSelFrm.h"
#include "products/ui/PdtTreeFrm.h"
#include "products/ui/PdtTreeModel.h"
#include "products/ui/StyleEditFrm.h"
#include "sales/ui/OrderLinesModel.h"
#include "sales/ui/SellOrderDetailFrm.h"
#include "core/DBMgr.h"
#include "support/LayoutCheck.h"
#include "support/ProgramTest.h"
#include "support/SeenInput.h"
#include "products/ui/SeenWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// Every test runs on a started program logged in as admin, and reads the database directly through
// Value to check what the windows wrote.
class SeenScenarioTest : public StartedProgramTest {
protected:
    void SetUp() override
    {
        StartedProgramTest::SetUp();
        // A failed login is fatal in SetUp, so gtest skips the test body instead of driving the
        // windows with no user.
        ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin")));
    }

    // Binds params positionally in list order, runs the query and returns the first column of the
    // first row. It returns an invalid QVariant when no row comes back. A failed exec is only a
    // non-fatal expectation that prints the SQL, so the caller then sees that invalid value. For
    // example, COUNT(*) always yields a row, so toInt gives the count, while a SELECT that matches
    // nothing gives QVariant(), whose toString is empty.
    static QVariant Value(const QString& sql, const QVariantList& params = {})
    {
        QSqlQuery q(GetDBMgr()->GetConnection());
        q.prepare(sql);
        for (const QVariant& p : params)
            q.addBindValue(p);
        EXPECT_TRUE(q.exec()) << sql.toStdString();
        return q.next() ? q.value(0) : QVariant();
    }

    // Searches recursively from the first top-level index for the first node whose displayed text
    // equals caption exactly, then clicks it where it is drawn. A missing caption fails the test
    // but only returns from this helper.
    static void ClickTreeNode(TPdtTreeFrm* tree, const QString& caption)
    {
        const QModelIndexList found = tree->Model()->match(tree->Model()->index(0, 0), Qt::DisplayRole, caption, 1,
                                                           Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_FALSE(found.isEmpty()) << caption.toStdString();
        ClickItem(tree->TreeView, found.first());
    }
};

TEST_F(SeenScenarioTest, GroupsValuesCategoryAndStyledProductMadeWithTheMouse)
{
    // Style editor: two groups and their values; Enter in a box runs that box's own button.
    auto* styles = FormRegistry::Get<TStyleEditFrm>(QStringLiteral("TStyleEditFrm"));
    ASSERT_NE(styles, nullptr);
    ShowActive(styles);
    struct Group {
        const char* name;
        QStringList values;
    };
    // Each group is added with Button1, and the list must then select it. Its values are then
    // added with Button4, so they go to the group that is current in ListBox1.
    const Group groups[] = {{"颜色", {"红色", "蓝色"}}, {"尺码", {"M", "XL"}}};
    for (const Group& g : groups) {
        TypeInto(styles->Edit1, QString::fromUtf8(g.name));
        ASSERT_TRUE(ClickSeen(ButtonOf(styles, "Button1")));
        ASSERT_NE(styles->ListBox1->currentItem(), nullptr);
        ASSERT_EQ(styles->ListBox1->currentItem()->text(), QString::fromUtf8(g.name));
        for (const QString& v : g.values) {
            TypeInto(styles->Edit2, v);
            ASSERT_TRUE(ClickSeen(ButtonOf(styles, "Button4")));
        }
    }
    TypeInto(styles->Edit2, QStringLiteral("XXL"));
    // Enter in the value box gets its own checks: no message, still two groups, and the last group
    // gets a third value.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(msgs.Entries().isEmpty()) << msgs.Last().toStdString();
    EXPECT_EQ(styles->ListBox1->count(), 2) << "Enter in the value box adds no group";
    // Three values are expected: M and XL from the loop plus XXL from Enter. This also shows that
    // Enter added the value to the group selected last.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM AllStyle a JOIN StyleDefine s ON s.Id = a.StyleId "
                                   "WHERE s.StyleName = '尺码'"))
                  .toInt(),
              3);
    styles->hide();

    // Tree editor: a category below the root, a product below it bound to both groups.
    auto* editor = FormRegistry::Get<TPdtCtrlFrm>(QStringLiteral("TPdtCtrlFrm"));
    ASSERT_NE(editor, nullptr);
    ShowActive(editor);
    // The root is selected first, so the new category is created as its child.
    ClickTreeNode(editor->PdtTreeFrm, QStringLiteral("所有类别"));
    // One handler is registered with Then before each of the two button clicks that open the
    // product edit dialog. Shown must then hold exactly two dialogs.
    ModalScript s;
    QStringList confirmCaptions;
    // shortName, fullName and bind are captured by value because the handler runs after node has
    // returned. s and confirmCaptions are captured by reference since they outlive every handler.
    // Each handler records the confirm button's caption, types both names, moves each group in
    // bind out of ListBox2 with Button1, and confirms with Button3.
    auto node = [&](const QString& shortName, const QString& fullName, const QStringList& bind) {
        s.Then([&, shortName, fullName, bind](QDialog* d) {
            auto* e = static_cast<TPdtEditFrm*>(d);
            ShowActive(e);
            confirmCaptions << e->PictureOf(e->Button3)->Caption()->text();
            TypeInto(e->Edit3, shortName);
            TypeInto(e->Edit1, fullName);
            for (const QString& g : bind) {
                ClickListItem(e->ListBox2, g);
                ClickSeen(e->Button1);
            }
            ClickSeen(e->Button3);
            // The dialog's result is read before hiding it and is returned as the dialog's
            // outcome.
            const int r = e->result();
            e->hide();
            return r;
        });
    };
    node(QStringLiteral("服装"), QStringLiteral("服装类"), {});
    // Buttons is indexed from zero, so 6 - 1 is the sixth button. After it the new category must
    // be the selected node, which puts the product below it.
    ASSERT_TRUE(ClickSeen(editor->Buttons[6 - 1])); // 新增下级类别
    ASSERT_EQ(editor->PdtTreeFrm->GetSelectedPdt()->Pdt_Name, QStringLiteral("服装"));
    node(QStringLiteral("衬衫"), QStringLiteral("长袖衬衫"), {QStringLiteral("颜色"), QStringLiteral("尺码")});
    ASSERT_TRUE(ClickSeen(editor->Buttons[5 - 1])); // 新增下级商品
    EXPECT_EQ(s.Shown().size(), 2);
    // Both dialogs open for adding, so both show the same caption on Button3.
    EXPECT_EQ(confirmCaptions, (QStringList{"确认添加", "确认添加"}));
    EXPECT_EQ(editor->ListBox2->count(), 2) << "the new product shows its two groups";

    // The header picture named Image3 is the save action. The database checks below come only
    // after it reports success.
    auto* save = editor->findChild<QLabel*>(QStringLiteral("Image3"));
    ASSERT_NE(save, nullptr);
    ASSERT_TRUE(ClickSeen(save));
    EXPECT_EQ(msgs.Last(), QStringLiteral("保存成功!"));
    editor->hide();

    // The product's code is looked up by its short name. It is then used to check the parent,
    // where ParentCode matches the parent's QryCode, and the two bound groups.
    const QString code = Value(QStringLiteral("SELECT PdtCode FROM ProductDefine WHERE Pdt_Name = '衬衫'")).toString();
    ASSERT_FALSE(code.isEmpty());
    EXPECT_EQ(Value(QStringLiteral("SELECT p.Pdt_Name FROM ProductDefine c JOIN ProductDefine p ON c.ParentCode = "
                                   "p.QryCode WHERE c.PdtCode = ?"),
                    {code})
                  .toString(),
              QStringLiteral("服装"));
    EXPECT_EQ(Value(QStringLiteral("SELECT group_concat(s.StyleName, ',') FROM PdtStyle b JOIN StyleDefine s ON "
                                   "s.Id = b.StyleId WHERE b.PdtCode = ? ORDER BY s.Id"),
                    {code})
                  .toString(),
              QStringLiteral("颜色,尺码"));
}

// Groups, values and the product are seeded with fixed ids, so the expected style keys follow from
// them. Group 1's first value is 11 and group 2's second value is 22, which is XL.
TEST_F(SeenScenarioTest, AnOrderLineOfAStyledProductByKeyboardThroughThePicker)
{
    QSqlQuery q(GetDBMgr()->GetConnection());
    for (const char* sql :
         {"INSERT INTO StyleDefine (Id, StyleName) VALUES (1, '颜色'), (2, '尺码')",
          "INSERT INTO AllStyle (Id, StyleId, ItemName) VALUES (11, 1, '红色'), (12, 1, '蓝色'), (21, 2, 'M'), "
          "(22, 2, 'XL')",
          "INSERT INTO ProductDefine (Pdt_Name, Pdt_FullName, ParentCode, PdtCode, SortFlg, QryCode, DefaultPrice) "
          "VALUES ('衬衫', '长袖衬衫', 'P', '10001', 0, 'P-1', 99)",
          "INSERT INTO PdtStyle (PdtCode, StyleId) VALUES ('10001', 1), ('10001', 2)"})
        ASSERT_TRUE(q.exec(QString::fromUtf8(sql))) << sql;
    // The inserts bypass the windows, so both style lists held by the common info are marked dirty
    // before the order window reads them.
    GetCommonInfo()->StyleListDirty = true;
    GetCommonInfo()->StyleAttrListDirty = true;

    auto* order = FormRegistry::Get<TSellOrderDetailFrm>(QStringLiteral("TSellOrderDetailFrm"));
    ASSERT_NE(order, nullptr);
    order->PrepareOrder(0);
    order->show();
    order->activateWindow();
    // Keys are only sent once the order window has the keyboard; otherwise the typed code would
    // land elsewhere.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == order; }));
    order->Edit12->setFocus();
    // After setFocus, Edit12 is the focus widget, so the product code is typed into it.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("10001"));

    ModalScript s;
    s.Then([](QDialog* d) {
        auto* picker = static_cast<TPdtStyleSelFrm*>(d);
        picker->show();
        picker->activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == picker; }));
        // When the picker opens, the first group's combo must hold the keyboard, or the key
        // sequence below would go to the wrong box.
        EXPECT_EQ(QApplication::focusWidget(), picker->QryFrm->StyleCombo(0));
        // Down picks the first colour, Tab goes on to the size, Down Down picks XL.
        for (Qt::Key key : {Qt::Key_Down, Qt::Key_Tab, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return})
            QTest::keyClick(QApplication::focusWidget(), key);
        const int r = picker->result();
        picker->hide();
        return r;
    });
    // Return in the code box must open exactly one picker, and its result must produce exactly one
    // order line.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(s.Shown().size(), 1);
    ASSERT_EQ(order->Lines()->Count(), 1) << msgs.Last().toStdString();
    const auto& line = order->Lines()->Line(0);
    EXPECT_EQ(line.PdtCode, QStringLiteral("10001"));
    // The expected keys trace back to the picker's keys: Down chose value 11 in group 1, and Down
    // Down chose value 22 in group 2.
    EXPECT_TRUE(line.PdtStyleString.contains(QStringLiteral("1:11"))) << line.PdtStyleString.toStdString();
    EXPECT_TRUE(line.PdtStyleString.contains(QStringLiteral("2:22"))) << line.PdtStyleString.toStdString();
    EXPECT_TRUE(line.PdtStyleStringName.contains(QStringLiteral("红色")));
    EXPECT_TRUE(line.PdtStyleStringName.contains(QStringLiteral("XL")));
    order->Changed = false;
    order->hide();
}

} // namespace
