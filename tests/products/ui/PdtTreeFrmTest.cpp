// The product-tree frame on real (offscreen) windows: search, refresh after a save,
// the search kind in the settings file, and the item model under every kind of change.
#include "core/CommonInfo.h"
#include "core/IniFile.h"
#include "products/ProductLists.h"
#include "products/ui/PdtTreeFrm.h"
#include "products/ui/PdtTreeModel.h"
#include "products/ui/TreeWindowTest.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>

#include <memory>

namespace {

class PdtTreeFrmTest : public TreeWindowTest {};

// A host window: the frame and another edit box.
struct Host {
    Host()
    {
        auto* l = new QVBoxLayout(&dlg);
        frame = new TPdtTreeFrm(&dlg);
        other = new QLineEdit(&dlg);
        l->addWidget(frame);
        l->addWidget(other);
        frame->Init(true);
        dlg.show();
        frame->Edit1->setFocus();
    }
    QString Selected() const { return frame->GetSelectedPdt()->PdtCode; }
    QDialog dlg;
    TPdtTreeFrm* frame;
    QLineEdit* other;
};

TEST_F(PdtTreeFrmTest, SearchByCodeAndBarcodeWithEnterInTheSearchBoxOnly)
{
    struct Case {
        const char* what;
        int kind;          // 0 code, 1 barcode
        const char* text;
        const char* found; // selected code afterwards ("000": the root stays)
        bool cleared;      // search box emptied
    };
    const Case cases[] = {
        {"code", 0, "10004", "10004", true},
        {"code with blanks around", 0, "  10003 ", "10003", true},
        {"code is case-sensitive", 0, "ab1", "000", false},
        {"code, exact case", 0, "Ab1", "Ab1", true},
        {"root", 0, "000", "000", true},
        {"only blanks do nothing", 0, "   ", "000", false},
        {"barcode kind does not read codes", 1, "10004", "000", false},
        {"barcode used twice: the first depth first", 1, "690002", "Ab1", true},
        {"barcode", 1, "690004", "10004", true},
        {"unknown code", 0, "99999", "000", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Host h;
        ASSERT_EQ(h.Selected(), QStringLiteral("000"));
        h.frame->ComboBox1->setCurrentIndex(c.kind);
        h.frame->Edit1->setText(QString::fromUtf8(c.text));
        int selections = 0;
        QObject::connect(h.frame, &TPdtTreeFrm::NodeSelected, [&] { ++selections; });
        QTest::keyClick(h.frame->Edit1, Qt::Key_Return);
        EXPECT_EQ(h.Selected(), QString::fromUtf8(c.found));
        EXPECT_EQ(h.frame->Edit1->text().isEmpty(), c.cleared);
        if (QString::fromUtf8(c.found) != QStringLiteral("000") || QString::fromUtf8(c.text) == QStringLiteral("000")) {
            // The view shows the node found, and the host heard about it.
            EXPECT_EQ(PdtTreeModel::NodeOf(h.frame->TreeView->currentIndex())->Data->PdtCode,
                      QString::fromUtf8(c.found));
        }
        if (c.cleared && QString::fromUtf8(c.found) != QStringLiteral("000"))
            EXPECT_EQ(selections, 1);
    }

    // Enter elsewhere in the host (the other edit, the kind combo) is no search.
    Host h;
    h.frame->Edit1->setText(QStringLiteral("10004"));
    h.other->setFocus();
    QTest::keyClick(h.other, Qt::Key_Return);
    QTest::keyClick(h.frame->ComboBox1, Qt::Key_Return);
    EXPECT_EQ(h.Selected(), QStringLiteral("000"));
    EXPECT_EQ(h.frame->Edit1->text(), QStringLiteral("10004"));
}

// A code typed and not found stays in the search box when the window is closed and shown
// again, so the user can correct it; a code found empties the box.
TEST_F(PdtTreeFrmTest, TheSearchTextNotFoundStaysWhenTheWindowIsShownAgain)
{
    Host h;
    h.frame->ComboBox1->setCurrentIndex(0);
    QTest::keyClicks(h.frame->Edit1, QStringLiteral("1000"));
    QTest::keyClick(h.frame->Edit1, Qt::Key_Return);
    EXPECT_EQ(h.Selected(), QStringLiteral("000"));
    h.dlg.hide();
    h.dlg.show();
    EXPECT_EQ(h.frame->Edit1->text(), QStringLiteral("1000"));
    h.frame->Edit1->setFocus();
    h.frame->Edit1->end(false);
    QTest::keyClicks(h.frame->Edit1, QStringLiteral("4"));
    QTest::keyClick(h.frame->Edit1, Qt::Key_Return);
    EXPECT_EQ(h.Selected(), QStringLiteral("10004"));
    EXPECT_TRUE(h.frame->Edit1->text().isEmpty());
}

TEST_F(PdtTreeFrmTest, SelectByCodeAndTheSelectedRecord)
{
    Host h;
    EXPECT_EQ(h.Selected(), QStringLiteral("000"));
    const PdtDefineInfo* r = h.frame->SelectByPdtCode(QStringLiteral("10003"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Pdt_Name, QStringLiteral("帽子"));
    EXPECT_EQ(h.frame->SelectedNode()->PdtCode, QStringLiteral("10003"));
    EXPECT_EQ(h.frame->SelectByPdtCode(QStringLiteral("nothing")), nullptr);
    EXPECT_EQ(h.Selected(), QStringLiteral("10003"));
    EXPECT_NE(h.frame->SelectByPdtCode(QStringLiteral("000")), nullptr);
    EXPECT_EQ(h.Selected(), QStringLiteral("000"));
}

TEST_F(PdtTreeFrmTest, RefreshTakesTheSavedTreeWithTheRootSelectedElseKeepsTheSelection)
{
    Host reader;
    reader.frame->SelectByPdtCode(QStringLiteral("10004"));
    EXPECT_FALSE(reader.frame->Refresh()); // the shared tree was not saved since login
    EXPECT_EQ(reader.Selected(), QStringLiteral("10004"));

    TPdtTreeFrm editor;
    editor.Init(false);
    editor.SelectByPdtCode(QStringLiteral("20003"));
    editor.AddChildPdtNode(QStringLiteral("靴子全称"), QStringLiteral("靴子"), QStringLiteral("10009"), 12.5,
                           QString(), QString(), QString(), false, nullptr);
    ASSERT_EQ(editor.SaveTree(), TPdtTreeFrm::SaveResult::Saved);
    EXPECT_FALSE(editor.Refresh()); // the editor holds what it saved

    EXPECT_TRUE(reader.frame->Refresh());
    EXPECT_EQ(reader.Selected(), QStringLiteral("000"));
    EXPECT_NE(reader.frame->SelectByPdtCode(QStringLiteral("10009")), nullptr);
    EXPECT_FALSE(reader.frame->Refresh());
    EXPECT_EQ(reader.Selected(), QStringLiteral("10009"));
    // A frame made after the save starts on the new nodes.
    Host late;
    EXPECT_NE(late.frame->SelectByPdtCode(QStringLiteral("10009")), nullptr);
}

TEST_F(PdtTreeFrmTest, TheKindChosenLastIsStoredWhicheverFrameFinishesLast)
{
    // Two windows with the frame; the user switches the second one to barcodes with the
    // keyboard. Whichever window is destroyed last, barcodes stay chosen.
    for (bool firstGoesFirst : {true, false}) {
        SCOPED_TRACE(firstGoesFirst ? "first frame finished first" : "second frame finished first");
        SetInputMode(0, 3);
        auto a = std::make_unique<Host>();
        auto b = std::make_unique<Host>();
        ASSERT_EQ(b->frame->ComboBox1->currentIndex(), 0);
        b->dlg.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&b->dlg));
        b->frame->ComboBox1->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        EXPECT_EQ(b->frame->ComboBox1->currentIndex(), 1);
        EXPECT_EQ(GetInputMode(3), 1) << "stored as soon as it is chosen";
        // The other frame takes it when its window is shown again.
        a->dlg.hide();
        a->dlg.show();
        EXPECT_EQ(a->frame->ComboBox1->currentIndex(), 1);
        a->frame->Edit1->setText(QStringLiteral("690004"));
        QTest::keyClick(a->frame->Edit1, Qt::Key_Return);
        EXPECT_EQ(a->Selected(), QStringLiteral("10004")) << "found by barcode";
        if (firstGoesFirst)
            a.reset();
        b.reset();
        a.reset();
        EXPECT_EQ(GetInputMode(3), 1);
        TPdtTreeFrm c;
        c.Init(true);
        EXPECT_EQ(c.ComboBox1->currentIndex(), 1);
    }
}

TEST_F(PdtTreeFrmTest, ModelStaysConsistentThroughEveryChange)
{
    Host h;
    TPdtTreeFrm& f = *h.frame;
    QAbstractItemModelTester tester(f.Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    f.SetCheckBoxes(true);
    PdtTreeModel* m = f.Model();
    ASSERT_EQ(m->rowCount(), 1);
    const QModelIndex root = m->index(0, 0);
    EXPECT_EQ(m->rowCount(root), 2);

    // Adds below and beside, into a closed category and at the top level.
    f.SelectByPdtCode(QStringLiteral("20002"));
    f.AddChildPdtNode(QStringLiteral("n1"), QStringLiteral("n1"), QStringLiteral("N1"), 0, {}, {}, {}, false, nullptr);
    EXPECT_EQ(f.GetSelectedPdt()->PdtCode, QStringLiteral("N1"));
    f.AddSiblingPdtNode(QStringLiteral("n2"), QStringLiteral("n2"), QStringLiteral("N2"), 0, {}, {}, {}, false, nullptr);
    f.SelectByPdtCode(QStringLiteral("000"));
    f.AddChildPdtNode(QStringLiteral("t"), QStringLiteral("t"), QStringLiteral("T"), 0, {}, {}, {}, true, nullptr);
    EXPECT_EQ(m->rowCount(root), 3);
    // The view follows the tree's selection.
    EXPECT_EQ(PdtTreeModel::NodeOf(f.TreeView->currentIndex())->Data->PdtCode, QStringLiteral("T"));

    // Renames and check boxes over a subtree.
    f.SelectByPdtCode(QStringLiteral("N1"));
    f.UpdatePdtNode(QStringLiteral("新名全称"), QStringLiteral("新名"), QStringLiteral("N1"), 1, {}, {}, {}, nullptr);
    EXPECT_EQ(m->data(m->IndexOf(f.SelectedTreeNode())).toString(), QStringLiteral("新名"));
    PdtTreeNode* clothes = Find(*f.Tree, QStringLiteral("20001"));
    EXPECT_TRUE(m->setData(m->IndexOf(clothes), Qt::Checked, Qt::CheckStateRole));
    QStringList checked;
    for (PdtTreeNode* n : f.CheckedNodes())
        checked << n->Data->PdtCode;
    EXPECT_EQ(checked, (QStringList{"20001", "20002", "10001", "Ab1", "N1", "N2", "10003"}));
    EXPECT_EQ(m->data(m->IndexOf(Find(*f.Tree, QStringLiteral("N2"))), Qt::CheckStateRole).toInt(), Qt::Checked);
    m->setData(m->IndexOf(clothes), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_TRUE(f.CheckedNodes().isEmpty());

    // Moves, the first one up being a no-op, and deletes of a subtree and of a leaf.
    f.SelectByPdtCode(QStringLiteral("10001"));
    f.MoveNodeUp();
    f.MoveNodeDown();
    f.MoveNodeDown();
    PdtTreeNode* shirt = Find(*f.Tree, QStringLiteral("10001"));
    EXPECT_EQ(shirt->Index(), 2);
    f.MoveNodeUp();
    EXPECT_EQ(shirt->Index(), 1);
    f.SelectByPdtCode(QStringLiteral("000"));
    f.MoveNodeUp(); // the root does not move
    f.SelectByPdtCode(QStringLiteral("20002"));
    f.DeleteSelectedNode();
    EXPECT_EQ(Find(*f.Tree, QStringLiteral("N1")), nullptr);
    f.SelectByPdtCode(QStringLiteral("10004"));
    f.DeleteSelectedNode();
    f.DeleteSelectedNode(); // whatever is selected now (never the root)
    EXPECT_EQ(m->rowCount(), 1);

    // Expanding and collapsing switch the folder picture.
    PdtTreeNode* shoes = Find(*f.Tree, QStringLiteral("20003"));
    if (shoes && shoes->HasChildren()) {
        f.TreeView->expand(m->IndexOf(shoes));
        EXPECT_EQ(shoes->ImageIndex, kImgCategoryOpen);
        f.TreeView->collapse(m->IndexOf(shoes));
        EXPECT_EQ(shoes->ImageIndex, kImgCategory);
    }

    // Save and refreshes: a new copy replaces the nodes.
    ASSERT_EQ(f.SaveTree(), TPdtTreeFrm::SaveResult::Saved);
    ReloadProductTree();
    EXPECT_TRUE(f.Refresh());
    f.RetakeShared();
    EXPECT_EQ(f.GetSelectedPdt()->PdtCode, QStringLiteral("000"));
    EXPECT_EQ(Find(*f.Tree, QStringLiteral("N1")), nullptr);
    EXPECT_NE(Find(*f.Tree, QStringLiteral("T")), nullptr);
    f.Done();
    EXPECT_EQ(m->rowCount(), 0);
}

} // namespace
