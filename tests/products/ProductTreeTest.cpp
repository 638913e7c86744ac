/*
 * Checks ProductTree against the test database. It covers how new nodes get their query code,
 * parent code and index, and node texts, paths and folder names. It also covers save and reload of
 * large edited trees, saves that fail without changing anything, and editing copies that share
 * records with the shared tree and refresh after a save. Remaining tests cover move order across
 * reloads, code uniqueness, and the observer calls a view receives. Most checks compare whole
 * trees or tables as text lines through the ptest helpers. The fixture frees the shared common
 * info before the connection goes, because the shared tree queries through it.
 */
#include "ProductTreeSupport.h"

#include "core/BaseDao.h"
#include "core/DbError.h"
#include "products/PdtStyleDao.h"
#include "core/CommonInfo.h"
#include "products/ProductLists.h"
#include "products/ProductTree.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

using namespace ptest;

namespace {

class ProductTreeTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        FreeCommonInfo();
    }
    void TearDown() override
    {
        FreeCommonInfo(); // before the connection goes: the shared tree queries through it
        DbTest::TearDown();
    }
    static QStringList Captions(const PdtTreeNode* parent)
    {
        QStringList out;
        for (int i = 0; i < parent->Count(); ++i)
            out << parent->Child(i)->Text;
        return out;
    }
    // Returns the first node in view order whose PdtCode equals code exactly, or nullptr.
    static PdtTreeNode* Find(const ProductTree& t, const QString& code)
    {
        PdtTreeNode* found = nullptr;
        t.View->ForEach([&](PdtTreeNode* n) {
            if (!found && n->Data->PdtCode == code)
                found = n;
        });
        return found;
    }
    // The name defaults to "p" plus the code, the price is 1, and the product has no groups.
    static PdtTreeNode* AddProduct(ProductTree& t, PdtTreeNode* parent, const QString& code,
                                   const QString& name = QString())
    {
        const QString n = name.isEmpty() ? QStringLiteral("p") + code : name;
        return t.AddChildNodeNoWeb(parent, n, n, code, 1, QString(), QString(), QString(), false, nullptr);
    }
    // The name defaults to "c" plus the code and the price is 0; the true argument makes it a
    // category.
    static PdtTreeNode* AddCategory(ProductTree& t, PdtTreeNode* parent, const QString& code,
                                    const QString& name = QString())
    {
        const QString n = name.isEmpty() ? QStringLiteral("c") + code : name;
        return t.AddChildNodeNoWeb(parent, n, n, code, 0, QString(), QString(), QString(), true, nullptr);
    }
    // Adds two groups to the database and records each new Id, with Index as the position 0 or 1,
    // the way a reload lists them.
    static QList<StyleInfo> TwoGroups()
    {
        PdtStyleDao dao;
        QList<StyleInfo> groups;
        for (const char* name : {"颜色", "尺码"}) {
            StyleInfo s;
            s.StyleName = QString::fromUtf8(name);
            s.StyleCode = QStringLiteral("S") + s.StyleName;
            s.Id = int(dao.AddStyle(s));
            s.Index = int(groups.size());
            groups << s;
        }
        return groups;
    }
};

TEST_F(ProductTreeTest, EmptyTableGivesTheRootAlone)
{
    auto t = LoadedTree();
    ASSERT_NE(t->RootNode, nullptr);
    EXPECT_EQ(t->View->NodeCount(), 1);
    // With no stored rows the root is also the first leaf.
    EXPECT_EQ(t->GetFirstLeaf(), t->RootNode);
    EXPECT_EQ(t->MaxTopCodeInt, 0);
    const PdtDefineInfo& r = *t->RootNode->Data;
    EXPECT_EQ(t->RootNode->Text, QStringLiteral("所有类别"));
    EXPECT_EQ(r.Pdt_FullName, QStringLiteral("所有类别"));
    EXPECT_EQ(r.PdtCode, QStringLiteral("000"));
    EXPECT_EQ(r.QryCode, QStringLiteral("P"));
    EXPECT_EQ(r.ParentCode, QStringLiteral("-1"));
    EXPECT_TRUE(r.SortFlg);
    // Id -1: the root is built in memory, not read from a row.
    EXPECT_EQ(r.Id, -1);
}

TEST_F(ProductTreeTest, TreeCodesOfNewNodes)
{
    auto t = LoadedTree();
    // A query code is the parent's query code, then '-', then the next child number; the first
    // top-level node gets "P-1".
    EXPECT_EQ(t->NewQryCode(nullptr), QStringLiteral("P-1"));
    PdtTreeNode* top = AddCategory(*t, nullptr, QStringLiteral("20001"));
    EXPECT_EQ(t->View->Selected(), top);
    EXPECT_EQ(top->Data->QryCode, QStringLiteral("P-1"));
    EXPECT_EQ(top->Data->PdtCodeInt, 1);
    EXPECT_EQ(top->Data->PdtIndex, 1);
    // ParentCode holds the parent's query code ("P"), not its PdtCode, and the new node becomes
    // the selection.
    EXPECT_EQ(top->Data->ParentCode, QStringLiteral("P"));
    EXPECT_EQ(top->Data->WebId, QStringLiteral("-999"));
    EXPECT_EQ(top->ImageIndex, kImgCategory);
    PdtTreeNode* child = AddProduct(*t, top, QStringLiteral("10001"));
    EXPECT_EQ(child->Data->QryCode, QStringLiteral("P-1-1"));
    EXPECT_EQ(child->Data->ParentCode, QStringLiteral("P-1"));
    EXPECT_EQ(child->ImageIndex, kImgProduct);
    // Next to a child: below the same parent. Next to a top node: top level.
    EXPECT_EQ(t->AddSiblingNodeNoWeb(child, QStringLiteral("f"), QStringLiteral("s"), QStringLiteral("10002"), 0,
                                     QString(), QString(), QString(), false, nullptr)
                  ->Data->QryCode,
              QStringLiteral("P-1-2"));
    // A sibling of a top node is a top node: after P-1 comes P-2, whether or not the add carries a
    // marketplace link.
    EXPECT_EQ(t->AddSiblingNode(top, QStringLiteral("f"), QStringLiteral("s"), QStringLiteral("W1"), 0, QString(),
                                QString(), QString(), false, QStringLiteral("web9"), QStringLiteral("http://x"),
                                nullptr)
                  ->Data->QryCode,
              QStringLiteral("P-2"));

    // Deleting every child starts the numbering at 1 again; deleting some does not.
    EXPECT_EQ(top->Data->MaxChildCodeInt, 2);
    // MaxChildCodeInt stays 2 after deleting one of two children, so the next code is P-1-3. Once
    // no child is left, numbering restarts at 1.
    t->DeleteNode(top->Child(1));
    EXPECT_EQ(t->NewQryCode(top), QStringLiteral("P-1-3"));
    t->DeleteNode(top->Child(0));
    EXPECT_EQ(AddProduct(*t, top, QStringLiteral("10003"))->Data->QryCode, QStringLiteral("P-1-1"));

    // Loaded numbering: top-level 1, 2 and 5 give 6; children 2 and 9 give 10.
    t.reset();
    InsertRow(QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("P"), QStringLiteral("P-1"), 1, 1, true);
    InsertRow(QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("P"), QStringLiteral("P-2"), 2, 2, true);
    InsertRow(QStringLiteral("e"), QStringLiteral("E"), QStringLiteral("P"), QStringLiteral("P-5"), 5, 5, true);
    InsertRow(QStringLiteral("x"), QStringLiteral("X"), QStringLiteral("P-2"), QStringLiteral("P-2-9"), 9, 9, false);
    InsertRow(QStringLiteral("y"), QStringLiteral("Y"), QStringLiteral("P-2"), QStringLiteral("P-2-2"), 2, 2, false);
    t = LoadedTree();
    // The highest stored top-level number is 5, so the next is P-6; the gaps at 3 and 4 are not
    // refilled.
    EXPECT_EQ(t->MaxTopCodeInt, 5);
    EXPECT_EQ(t->NewQryCode(t->RootNode), QStringLiteral("P-6"));
    PdtTreeNode* b = Find(*t, QStringLiteral("B"));
    // Children are ordered by PdtIndex, so y (2) comes before x (9). The next child number is 9+1
    // = 10.
    EXPECT_EQ(Captions(b), (QStringList{QStringLiteral("y"), QStringLiteral("x")}));
    EXPECT_EQ(AddProduct(*t, b, QStringLiteral("Z"))->Data->QryCode, QStringLiteral("P-2-10"));
    EXPECT_EQ(t->GetFirstLeaf()->Data->PdtCode, QStringLiteral("A"));
}

TEST_F(ProductTreeTest, NodeTextsAndPaths)
{
    auto t = LoadedTree();
    PdtTreeNode* c = AddCategory(*t, nullptr, QStringLiteral("C"), QStringLiteral("上衣"));
    PdtTreeNode* p = AddProduct(*t, c, QStringLiteral("P"), QStringLiteral("T恤"));
    // A node's text is "[code]name". Its path joins the texts from the root down with '/', and
    // nullptr gives "0".
    EXPECT_EQ(ProductTree::GetNodeText(*p->Data), QStringLiteral("[P]T恤"));
    EXPECT_EQ(ProductTree::GetNodePath(p), QStringLiteral("[000]所有类别/[C]上衣/[P]T恤"));
    EXPECT_EQ(ProductTree::GetNodePath(nullptr), QStringLiteral("0"));
    EXPECT_EQ(t->GetSelectedPath(), ProductTree::GetNodePath(p));

    // Rewriting a node changes its record and caption, not its kind, codes or marketplace link.
    QList<StyleInfo> groups = TwoGroups();
    // UpdateNode rewrites names, code, price, barcode, unit, note and groups; the query code and
    // WebId stay as they were.
    t->UpdateNode(p, QStringLiteral("全"), QStringLiteral("短"), QStringLiteral("P2"), 9.5, QStringLiteral("bc"),
                  QStringLiteral("u"), QStringLiteral("r"), &groups);
    EXPECT_EQ(p->Text, QStringLiteral("短"));
    EXPECT_EQ(p->Data->PdtCode, QStringLiteral("P2"));
    EXPECT_DOUBLE_EQ(p->Data->DefaultPrice, 9.5);
    EXPECT_EQ(p->Data->QryCode, QStringLiteral("P-1-1"));
    EXPECT_EQ(p->Data->WebId, QStringLiteral("-999"));
    ASSERT_TRUE(p->Data->Styles.has_value());
    EXPECT_EQ(p->Data->Styles->size(), 2);
    t->UpdateNode(t->RootNode, QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("x"), 0, QString(),
                  QString(), QString(), nullptr);
    EXPECT_EQ(t->RootNode->Data->PdtCode, QStringLiteral("000")) << "the root is never rewritten";
}

// A tree of 20,000 nodes survives save and reload exactly, also after edits of every kind.
TEST_F(ProductTreeTest, BigTreeSavesWholeAndReloadsIdentically)
{
    const QList<StyleInfo> groups = TwoGroups();
    auto t = LoadedTree();
    // 1364 categories plus 18636 products, and the root makes 20001.
    BuildBigTree(*t, 20000, groups);
    ASSERT_EQ(t->View->NodeCount(), 20001);
    t->SaveTree();
    const QStringList saved = DumpTree(*t);

    BaseDao dao;
    EXPECT_EQ(dao.Scalar(QStringLiteral("SELECT COUNT(*) FROM ProductDefine")).toInt(), 20000);
    // The root has no row. Each product is bound to two groups: 2*(20000-1364) = 37272 binding
    // rows.
    EXPECT_EQ(dao.Scalar(QStringLiteral("SELECT COUNT(*) FROM PdtStyle")).toInt(), 2 * (20000 - 1364));

    auto r = LoadedTree();
    EXPECT_EQ(Diff(DumpTree(*r), saved), "") << "reload equals the saved tree, Ids included";
    // Four top-level categories give a highest top-level number of 4.
    EXPECT_EQ(r->MaxTopCodeInt, 4);

    // Edits: rewrite, rebind, move, delete a branch, add nodes at several levels.
    PdtTreeNode* top = r->RootNode->Child(1);
    PdtTreeNode* deep = top->Child(2)->Child(3)->Child(0)->Child(1); // a level-5 category
    ASSERT_EQ(deep->Level(), 5);
    QList<StyleInfo> one{groups.at(1)};
    one[0].Index = 0; // a position in the product's own list, as a reload gives it
    // Every third child of deep is rewritten. Odd positions get one group and even ones none, so 0
    // and 6 lose their groups and 3 keeps one. New codes look like "900003".
    for (int i = 0; i < deep->Count(); i += 3)
        r->UpdateNode(deep->Child(i), QStringLiteral("新全称%1").arg(i), QStringLiteral("新%1").arg(i),
                      QStringLiteral("9%1").arg(i, 5, 10, QLatin1Char('0')), 1.25 * i, QStringLiteral("b"),
                      QStringLiteral("箱"), QString(), i % 2 ? &one : nullptr);
    r->MoveNodeDown(deep->Child(0));
    r->MoveNodeUp(deep->GetLastChild());
    // A top-level category moves up, and a level-2 branch is deleted with everything below it.
    r->MoveNodeUp(r->RootNode->Child(3));
    r->DeleteNode(r->RootNode->Child(0)->Child(1));      // a level-2 branch with everything below
    r->DeleteNode(deep->Child(4));
    AddProduct(*r, deep, QStringLiteral("N1"));
    AddCategory(*r, top->Child(0), QStringLiteral("N2"));
    // A fifth top-level category, which raises the highest top-level number to 5 after the reload.
    AddCategory(*r, nullptr, QStringLiteral("N3"));
    AddProduct(*r, Find(*r, QStringLiteral("N3")), QStringLiteral("N4"));
    const int nodes = r->View->NodeCount();
    r->SaveTree();
    const QStringList edited = DumpTree(*r);
    EXPECT_NE(Diff(edited, saved), "");

    auto again = LoadedTree();
    // The reload must give the same node count and the same dump as the edited tree, Ids included.
    EXPECT_EQ(again->View->NodeCount(), nodes);
    EXPECT_EQ(Diff(DumpTree(*again), edited), "");
    EXPECT_EQ(again->MaxTopCodeInt, 5);
}

// A save that fails part way leaves both tables and the shared tree as they were.
TEST_F(ProductTreeTest, FailedSaveChangesNothing)
{
    const QList<StyleInfo> groups = TwoGroups();
    {
        auto t = LoadedTree();
        // 1364 categories and 36 products, coded 1000000 to 1000035.
        BuildBigTree(*t, 1400, groups);
        t->SaveTree();
    }
    CommonInfo& lists = *GetCommonInfo();
    ProductTree& shared = lists.SetProductTree();
    const QStringList sharedBefore = DumpTree(shared);
    const QStringList tablesBefore = DumpTables();

    struct Case {
        const char* what;
        const char* trigger; // made before the save, dropped after
        const char* error;   // part of the error the save reports
    };
    // The triggers fail the save at product 1000020's row, at the group binding of product
    // 1000010, or at the frame's new last node "LAST". The fourth case adds "1000007", a code
    // already stored, and expects the duplicate-code message.
    const Case cases[] = {
        {"row insert fails half way",
         "CREATE TRIGGER Boom BEFORE INSERT ON ProductDefine WHEN NEW.PdtCode = '1000020' "
         "BEGIN SELECT RAISE(ABORT, 'injected'); END", "injected"},
        {"group binding fails half way",
         "CREATE TRIGGER Boom BEFORE INSERT ON PdtStyle WHEN NEW.PdtCode = '1000010' "
         "BEGIN SELECT RAISE(ABORT, 'injected'); END", "injected"},
        {"last row fails",
         "CREATE TRIGGER Boom BEFORE INSERT ON ProductDefine WHEN NEW.PdtCode = 'LAST' "
         "BEGIN SELECT RAISE(ABORT, 'injected'); END", "injected"},
        {"a duplicate code", nullptr, "此商品编码已经存在"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BaseDao dao;
        if (c.trigger)
            dao.ExecSql(QString::fromLatin1(c.trigger));

        // An editing frame: copies the shared nodes, edits them (moves, rewrites, adds).
        ProductTree frame;
        frame.CreateTreeView();
        // The frame starts as a copy of the shared tree's nodes; the edits below change the frame
        // only.
        frame.CopyNodesFrom(shared);
        PdtTreeNode* cat = frame.RootNode->Child(0)->Child(0);
        frame.MoveNodeDown(cat);
        PdtTreeNode* prod = Find(frame, QStringLiteral("1000005"));
        frame.UpdateNode(prod, QStringLiteral("改"), QStringLiteral("改"), QStringLiteral("X5"), 3, QString(),
                         QString(), QString(), nullptr);
        AddProduct(frame, frame.RootNode->GetLastChild(),
                   c.trigger ? QStringLiteral("LAST") : QStringLiteral("1000007"));
        const QStringList frameBefore = DumpTree(frame);

        try {
            // SaveProductTree must throw here. Afterwards the tables, the shared tree (still at
            // Version 0) and the frame's own dump must all be unchanged.
            SaveProductTree(frame);
            ADD_FAILURE() << "the save did not fail";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.error))) << e.Text().toStdString();
        }
        EXPECT_EQ(Diff(DumpTables(), tablesBefore), "");
        EXPECT_EQ(Diff(DumpTree(shared), sharedBefore), "") << "the shared tree still shows what the database holds";
        EXPECT_EQ(shared.Version, 0);
        EXPECT_EQ(Diff(DumpTree(frame), frameBefore), "") << "the frame keeps its edits and its records their Ids";
        if (c.trigger)
            dao.ExecSql(QStringLiteral("DROP TRIGGER Boom"));
    }
    // A fresh load after all the failed saves still matches the shared tree as it was.
    EXPECT_EQ(Diff(DumpTree(*LoadedTree()), sharedBefore), "");

    // With the cause gone the same kind of edit saves, and the shared tree takes it.
    ProductTree frame;
    frame.CreateTreeView();
    frame.CopyNodesFrom(shared);
    frame.MoveNodeDown(frame.RootNode->Child(0)->Child(0));
    // A successful save moves the shared tree to Version 1 and makes it, and a fresh load, match
    // the frame.
    SaveProductTree(frame);
    EXPECT_EQ(shared.Version, 1);
    EXPECT_EQ(Diff(DumpTree(shared), DumpTree(frame)), "");
    EXPECT_EQ(Diff(DumpTree(*LoadedTree()), DumpTree(frame)), "");
}

// Copies share records; an edit in one copy reaches the others only through a save.
TEST_F(ProductTreeTest, FramesShareRecordsAndRefreshAfterASave)
{
    {
        auto t = LoadedTree();
        PdtTreeNode* c = AddCategory(*t, nullptr, QStringLiteral("C1"));
        AddProduct(*t, c, QStringLiteral("P1"));
        AddProduct(*t, c, QStringLiteral("P2"));
        t->SaveTree();
    }
    CommonInfo& lists = *GetCommonInfo();
    ProductTree& shared = lists.SetProductTree();
    // A second call returns the same object rather than loading again.
    EXPECT_EQ(&lists.SetProductTree(), &shared) << "loaded once";

    auto frame = [&] {
        auto f = std::make_unique<ProductTree>();
        f->CreateTreeView();
        f->CopyNodesFrom(shared); // Version stays 0
        return f;
    };
    auto viewer = frame();
    auto editor = frame();
    // Both trees hold the same record object.
    EXPECT_EQ(Find(*viewer, QStringLiteral("P1"))->Data, Find(shared, QStringLiteral("P1"))->Data)
        << "copies point at the same record";
    EXPECT_EQ(viewer->View->Selected(), viewer->RootNode);
    // RefreshFrom returns false while the shared tree's Version equals the copy's.
    EXPECT_FALSE(viewer->RefreshFrom(shared)) << "nothing saved since the copy";

    PdtTreeNode* p1 = Find(*editor, QStringLiteral("P1"));
    // The editor's rewrite and move must not show in the shared tree or the viewer until saved.
    editor->UpdateNode(p1, QStringLiteral("新"), QStringLiteral("新"), QStringLiteral("P1"), 2, QString(), QString(),
                       QString(), nullptr);
    editor->MoveNodeDown(p1);
    EXPECT_EQ(Find(shared, QStringLiteral("P1"))->Data->Pdt_Name, QStringLiteral("pP1"));
    EXPECT_EQ(Find(*viewer, QStringLiteral("P1"))->Data->PdtIndex, 1);

    // A node deleted in the editor keeps its record alive for the copies that show it.
    std::weak_ptr<PdtDefineInfo> p2 = Find(shared, QStringLiteral("P2"))->Data;
    editor->DeleteNode(Find(*editor, QStringLiteral("P2")));
    EXPECT_FALSE(p2.expired());

    SaveProductTree(*editor);
    EXPECT_EQ(shared.Version, 1);
    EXPECT_EQ(Diff(DumpTree(shared), DumpTree(*editor)), "");
    // After the save the viewer takes the new content and Version 1. A second refresh finds
    // nothing newer and returns false.
    EXPECT_TRUE(viewer->RefreshFrom(shared));
    EXPECT_EQ(viewer->Version, 1);
    EXPECT_EQ(Diff(DumpTree(*viewer), DumpTree(*editor)), "");
    EXPECT_FALSE(viewer->RefreshFrom(shared));
    EXPECT_EQ(Find(*viewer, QStringLiteral("P2")), nullptr);
    // Once the viewer drops P2, no tree holds its record and it is freed.
    EXPECT_TRUE(p2.expired()) << "freed once no copy shows it";

    // Freeing the shared tree leaves the frames' records intact.
    FreeCommonInfo();
    EXPECT_EQ(Find(*viewer, QStringLiteral("P1"))->Data->Pdt_Name, QStringLiteral("新"));
}

// Moves exchange the two indexes, so the order survives a reload even with gaps.
TEST_F(ProductTreeTest, MovesSurviveReloadWithGaps)
{
    // Siblings whose indexes have gaps (nodes between them were deleted) and two with equal
    // indexes, as older data may hold.
    InsertRow(QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("P"), QStringLiteral("P-1"), 1, 1, true);
    InsertRow(QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("P"), QStringLiteral("P-3"), 3, 3, true);
    InsertRow(QStringLiteral("c"), QStringLiteral("C"), QStringLiteral("P"), QStringLiteral("P-7"), 7, 7, true);
    // d has code number 8 but index 9, the same index as e.
    InsertRow(QStringLiteral("d"), QStringLiteral("D"), QStringLiteral("P"), QStringLiteral("P-8"), 8, 9, true);
    InsertRow(QStringLiteral("e"), QStringLiteral("E"), QStringLiteral("P"), QStringLiteral("P-9"), 9, 9, true);

    struct Case {
        const char* moves; // "U<code>" up, "D<code>" down, applied in order
        const char* order; // after save and reload
    };
    // A case lists the moves and the order after save and reload. "UB" exchanges the indexes of A
    // (1) and B (3), giving "bacde". "UE" must hold even though d and e both start at index 9.
    const Case cases[] = {
        {"UB", "bacde"},         // siblings 1 and 3: they exchange, they do not both become 2
        {"UC", "acbde"},
        {"UC UC", "cabde"},
        {"DA DA DA", "bcdae"},
        {"UA", "abcde"},         // the first up: nothing
        {"DE", "abcde"},         // the last down: nothing
        {"UE", "abced"},         // equal indexes still keep the moved order
        {"DD UA DB", "acbed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moves);
        auto t = LoadedTree();
        for (const QString& m : QString::fromLatin1(c.moves).split(QLatin1Char(' '))) {
            PdtTreeNode* n = Find(*t, m.mid(1));
            // A first character of 'U' moves the node up, anything else moves it down; the rest of
            // the token is the code.
            m.startsWith(QLatin1Char('U')) ? t->MoveNodeUp(n) : t->MoveNodeDown(n);
        }
        const QString expected = QString::fromLatin1(c.order);
        EXPECT_EQ(Captions(t->RootNode).join(QString()), expected);
        t->SaveTree();
        // Adding a node after a reload still puts it last.
        auto r = LoadedTree();
        EXPECT_EQ(Captions(r->RootNode).join(QString()), expected);
        // After a reload, a new top category must still land after every existing one, whatever
        // the stored indexes.
        AddCategory(*r, nullptr, QStringLiteral("F"), QStringLiteral("f"));
        r->SaveTree();
        EXPECT_EQ(Captions(LoadedTree()->RootNode).join(QString()), expected + QStringLiteral("f"));

        // Back to the starting rows for the next case.
        BaseDao dao;
        // Restores the five starting rows so each case starts from the same data.
        dao.ExecSql(QStringLiteral("DELETE FROM ProductDefine"));
        InsertRow(QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("P"), QStringLiteral("P-1"), 1, 1, true);
        InsertRow(QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("P"), QStringLiteral("P-3"), 3, 3, true);
        InsertRow(QStringLiteral("c"), QStringLiteral("C"), QStringLiteral("P"), QStringLiteral("P-7"), 7, 7, true);
        InsertRow(QStringLiteral("d"), QStringLiteral("D"), QStringLiteral("P"), QStringLiteral("P-8"), 8, 9, true);
        InsertRow(QStringLiteral("e"), QStringLiteral("E"), QStringLiteral("P"), QStringLiteral("P-9"), 9, 9, true);
    }
}

// Product and category codes stay unique while a tree is edited and across saves.
TEST_F(ProductTreeTest, CodesStayUniqueAcrossARunAndSaves)
{
    {
        auto t = LoadedTree();
        PdtTreeNode* c = AddCategory(*t, nullptr, QStringLiteral("20001"));
        AddProduct(*t, c, QStringLiteral("10001"));
        AddProduct(*t, c, QStringLiteral("10002"));
        t->SaveTree();
    }
    auto t = LoadedTree();
    PdtTreeNode* c = Find(*t, QStringLiteral("20001"));
    PdtTreeNode* p1 = Find(*t, QStringLiteral("10001"));
    PdtDefineInfo fresh; // a node being added

    struct Case {
        const char* code;
        const PdtDefineInfo* record;
        bool taken;
    };
    // One code space covers products, categories and the root's "000". A record is free to keep
    // its own stored code, but a new record may not take any stored code.
    const Case stored[] = {
        {"10001", p1->Data.get(), false},   // its own stored code
        {"10002", p1->Data.get(), true},    // another product's
        {"20001", p1->Data.get(), true},    // a category's: one code space
        {"10001", &fresh, true},            // a new node may not take a stored code
        {"10009", &fresh, false},
        {"000", &fresh, true},              // the root's code
    };
    for (const Case& k : stored)
        EXPECT_EQ(t->IsPdtCodeTaken(QString::fromLatin1(k.code), *k.record), k.taken) << k.code;

    // Codes given in this editing run count at once, without a save.
    AddProduct(*t, c, QStringLiteral("10003"));
    // A code given in this run counts as taken at once, before any save.
    EXPECT_TRUE(t->IsPdtCodeTaken(QStringLiteral("10003"), fresh));
    EXPECT_TRUE(t->IsPdtCodeTaken(QStringLiteral("abc"), fresh) == false);
    // After p1 takes "AbC", "abc" counts as taken because codes compare without case. p1 itself
    // may still use its old stored code or its new one.
    t->UpdateNode(p1, QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("AbC"), 0, QString(), QString(),
                  QString(), nullptr);
    EXPECT_TRUE(t->IsPdtCodeTaken(QStringLiteral("abc"), fresh)) << "codes compare without case, like the database";
    EXPECT_FALSE(t->IsPdtCodeTaken(QStringLiteral("10001"), *p1->Data)) << "its own old stored code";
    EXPECT_FALSE(t->IsPdtCodeTaken(QStringLiteral("ABC"), *p1->Data)) << "its own new code";

    t->SaveTree();
    auto r = LoadedTree();
    PdtTreeNode* p = Find(*r, QStringLiteral("AbC"));
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(r->IsPdtCodeTaken(QStringLiteral("AbC"), *p->Data));
    // After the save, "10001" is held by no row and is free again.
    EXPECT_FALSE(r->IsPdtCodeTaken(QStringLiteral("10001"), fresh)) << "given up and saved: free again";
    EXPECT_TRUE(r->IsPdtCodeTaken(QStringLiteral("10003"), *p->Data));

    // A duplicate that gets past the check anyway is refused by the save, which then
    // changes nothing.
    const QStringList before = DumpTables();
    // AddProduct bypasses the check, so the duplicate "10002" reaches the save, which throws and
    // leaves both tables unchanged.
    AddProduct(*r, nullptr, QStringLiteral("10002"));
    EXPECT_THROW(r->SaveTree(), DbError);
    EXPECT_EQ(Diff(DumpTables(), before), "");
}

// Folder names made from node texts never leave the picture root.
TEST_F(ProductTreeTest, PictureFoldersStayInsideTheRoot)
{
    QTemporaryDir outer;
    ASSERT_TRUE(outer.isValid());
    const QString root = outer.path() + QStringLiteral("/pics/");
    const QString rootDir = QDir::cleanPath(root);

    auto t = LoadedTree();
    PdtTreeNode* c = AddCategory(*t, nullptr, QStringLiteral("C"), QStringLiteral("上衣"));
    struct Case {
        QString code;
        QString name;
        QString folder;
    };
    // A folder name is "[code]name" with '/', '\\', control characters and : * ? " < > | each
    // replaced by '_'. ".." in the name stays, but the bracketed prefix keeps the whole name from
    // being a parent reference.
    const QList<Case> cases = {
        {QStringLiteral("P"), QStringLiteral("T恤"), QStringLiteral("[P]T恤")},
        {QStringLiteral("a/b"), QStringLiteral("x/../../../escape"), QStringLiteral("[a_b]x_.._.._.._escape")},
        {QStringLiteral(".."), QStringLiteral(".."), QStringLiteral("[..]..")},
        {QStringLiteral("../.."), QStringLiteral("\\..\\..\\win"), QStringLiteral("[.._..]_.._.._win")},
        {QStringLiteral("ctl"), QStringLiteral("a\nb\tc\x01" "d\x7f"), QStringLiteral("[ctl]a_b_c_d_")},
        {QStringLiteral("w"), QStringLiteral("a:b*c?d\"e<f>g|h"), QStringLiteral("[w]a_b_c_d_e_f_g_h")},
        {QStringLiteral("/abs"), QStringLiteral("/etc"), QStringLiteral("[_abs]_etc")},
    };
    for (const Case& k : cases) {
        PdtTreeNode* n = AddProduct(*t, c, k.code, k.name);
        EXPECT_EQ(ProductTree::GetNodeFolderName(*n->Data), k.folder);
        // Node paths use the same cleaned names, so slashes in a name add no levels.
        EXPECT_EQ(ProductTree::GetNodePath(n).count(QLatin1Char('/')), 2) << "root, category, node";
    }
    // A category with an unsafe name gets children too.
    PdtTreeNode* bad = AddCategory(*t, nullptr, QStringLiteral(".."), QStringLiteral("/../"));
    AddProduct(*t, bad, QStringLiteral("in"), QStringLiteral("in"));

    // CreateFolderTree returns the folders it could not make; an empty list means all were made.
    EXPECT_TRUE(t->CreateFolderTree(root).isEmpty()) << "every folder made";
    int folders = 0;
    // Walks every folder, hidden ones included, below the temporary directory; each one other than
    // the root must lie under it.
    QDirIterator it(outer.path(), QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = QDir::cleanPath(it.next());
        if (path == rootDir)
            continue;
        ++folders;
        EXPECT_TRUE(path.startsWith(rootDir + QLatin1Char('/'))) << path.toStdString();
    }
    // Every node, the root node included, gets exactly one folder.
    EXPECT_EQ(folders, t->View->NodeCount()) << "one folder per node, all below the root";
    for (const Case& k : cases)
        EXPECT_TRUE(QDir(rootDir + QStringLiteral("/[000]所有类别/[C]上衣/") + k.folder).exists())
            << k.folder.toStdString();
    EXPECT_TRUE(QDir(rootDir + QStringLiteral("/[000]所有类别/[..]_.._/[in]in")).exists());

    // Existing folders and their files are left alone on a rebuild; a node's folders can
    // be made under its parent's.
    QFile f(rootDir + QStringLiteral("/[000]所有类别/[C]上衣/[P]T恤/pic.jpg"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    PdtTreeNode* late = AddProduct(*t, c, QStringLiteral("L"), QStringLiteral("late"));
    // CreateNodeFolders makes the late node's folders under the path of its parent's folder.
    t->CreateNodeFolders(late, rootDir + QLatin1Char('/') + ProductTree::GetNodePath(c));
    t->CreateFolderTree(root);
    EXPECT_TRUE(f.exists());
    // A file where a folder belongs: that folder is reported and nothing below it tried;
    // the others are made.
    ASSERT_TRUE(QDir(rootDir + QStringLiteral("/[000]所有类别/[..]_.._")).removeRecursively());
    QFile blocker(rootDir + QStringLiteral("/[000]所有类别/[..]_.._"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ASSERT_TRUE(QDir(rootDir + QStringLiteral("/[000]所有类别/[C]上衣/[L]late")).removeRecursively());
    // Only that folder is reported and nothing below it is tried, while the late node's removed
    // folder is made again.
    EXPECT_EQ(t->CreateFolderTree(root), QStringList{rootDir + QStringLiteral("/[000]所有类别/[..]_.._")});
    EXPECT_TRUE(QDir(rootDir + QStringLiteral("/[000]所有类别/[C]上衣/[L]late")).exists());
    EXPECT_TRUE(QDir(rootDir + QStringLiteral("/[000]所有类别/[C]上衣/[L]late")).exists());
}

// A window's item model follows the node set through its observer.
TEST_F(ProductTreeTest, ObserverSeesEveryStructuralChange)
{
    // Records each callback as a short line; a null node prints as "top".
    struct Log : PdtTreeViewObserver {
        QStringList lines;
        static QString Name(PdtTreeNode* n) { return n ? n->Text : QStringLiteral("top"); }
        void BeforeInsert(PdtTreeNode* p, int row) override { lines << QStringLiteral("ins %1 %2").arg(Name(p)).arg(row); }
        void AfterInsert(PdtTreeNode* n) override { lines << QStringLiteral("ins-done %1").arg(Name(n)); }
        void BeforeRemove(PdtTreeNode* p, int row) override { lines << QStringLiteral("rm %1 %2").arg(Name(p)).arg(row); }
        void AfterRemove() override { lines << QStringLiteral("rm-done"); }
        void BeforeMove(PdtTreeNode* p, int from, int to) override
        {
            lines << QStringLiteral("mv %1 %2>%3").arg(Name(p)).arg(from).arg(to);
        }
        void AfterMove() override { lines << QStringLiteral("mv-done"); }
        void BeforeReset() override { lines << QStringLiteral("reset"); }
        void AfterReset() override { lines << QStringLiteral("reset-done"); }
        void NodeChanged(PdtTreeNode* n) override { lines << QStringLiteral("chg %1").arg(Name(n)); }
        void SelectionChanged(PdtTreeNode* n) override { lines << QStringLiteral("sel %1").arg(Name(n)); }
    } log;

    auto t = std::make_unique<ProductTree>();
    t->CreateTreeView();
    t->View->SetObserver(&log);
    // The observer is set before the load, so the load's reset pair is recorded first.
    t->LoadTree();
    PdtTreeNode* a = AddCategory(*t, nullptr, QStringLiteral("A"), QStringLiteral("a"));
    AddProduct(*t, a, QStringLiteral("B"), QStringLiteral("b"));
    PdtTreeNode* c = AddProduct(*t, a, QStringLiteral("C"), QStringLiteral("c"));
    t->MoveNodeUp(c);
    t->UpdateNode(c, QStringLiteral("C"), QStringLiteral("cc"), QStringLiteral("C"), 0, QString(), QString(),
                  QString(), nullptr);
    t->OnNodeExpanded(a);
    t->DeleteNode(a); // the selection (c) goes with it
    EXPECT_EQ(t->View->Selected(), nullptr);
    EXPECT_EQ(t->RootNode->ImageIndex, kImgCategory);
    // Each add gives an insert at its row and then a selection change. Moving c up gives a move in
    // a from row 1 to 0, and the update and the expand each give one change. Deleting a gives one
    // removal at row 0 of the root and no selection callback, although the selection becomes
    // nullptr.
    EXPECT_EQ(log.lines, (QStringList{
        QStringLiteral("reset"), QStringLiteral("reset-done"),
        QStringLiteral("ins 所有类别 0"), QStringLiteral("ins-done a"), QStringLiteral("sel a"),
        QStringLiteral("ins a 0"), QStringLiteral("ins-done b"), QStringLiteral("sel b"),
        QStringLiteral("ins a 1"), QStringLiteral("ins-done c"), QStringLiteral("sel c"),
        QStringLiteral("mv a 1>0"), QStringLiteral("mv-done"),
        QStringLiteral("chg cc"), QStringLiteral("chg a"),
        QStringLiteral("rm 所有类别 0"), QStringLiteral("rm-done")}));
}

} // namespace
