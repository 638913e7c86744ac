/*
 * Checks the style-group data access object against the test database. Groups are added, renamed
 * and soft-deleted, values are kept per group, and groups are bound to products. A product row
 * survives a write and read-back. The fixture frees the shared common info after the base setup
 * and again before the base teardown, so no cached list or tree outlives the connection DbTest
 * provides. One fixtureless test covers the record helpers and FindStyleInsertIndex. The last test
 * checks that the shared style lists reload into the same list object only when their dirty flag
 * is set.
 */
#include "core/BaseDao.h"
#include "core/DbError.h"
#include "products/PdtDefineInfo.h"
#include "products/PdtStyleDao.h"
#include "core/CommonInfo.h"
#include "products/ProductLists.h"
#include "products/StyleInfo.h"
#include "support/TestEnv.h"

#include <QSqlQuery>

namespace {

class PdtStyleDaoTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Drops lists cached by an earlier test so each test loads from its own database.
        FreeCommonInfo();
    }
    void TearDown() override
    {
        FreeCommonInfo(); // before the connection goes: the shared tree queries through it
        DbTest::TearDown();
    }
    // Only name and code are set; Id, InUse and Index keep their defaults and are passed to the
    // DAO as they are.
    static StyleInfo Group(const QString& name, const QString& code = QString())
    {
        StyleInfo s;
        s.StyleName = name;
        s.StyleCode = code;
        return s;
    }
    // A missing list and an empty one both give an empty QStringList, so tests that need the
    // difference check has_value separately.
    static QStringList Names(const std::optional<QList<StyleAttrInfo>>& list)
    {
        QStringList out;
        if (list)
            for (const StyleAttrInfo& a : *list)
                out << a.ItemName;
        return out;
    }
};

TEST_F(PdtStyleDaoTest, GroupsAreAddedRenamedAndDeletedSoftly)
{
    PdtStyleDao dao;
    // On an empty table the "0" listing is nullopt, not an empty list.
    EXPECT_FALSE(dao.GetStyles(QStringLiteral("0")).has_value()) << "no group: no list";

    const int colour = int(dao.AddStyle(Group(QStringLiteral("颜色"), QStringLiteral("C1"))));
    const int size = int(dao.AddStyle(Group(QStringLiteral("尺码"))));
    EXPECT_EQ(dao.FindStyleIdByName(QStringLiteral("颜色")), colour);
    // An apostrophe in the looked-up name must not break the lookup; an unknown name gives -1.
    EXPECT_EQ(dao.FindStyleIdByName(QStringLiteral("O'Neil")), -1);

    // Renames with an apostrophe and an empty code; afterwards the old name is no longer found.
    dao.UpdateStyle(size, Group(QStringLiteral("尺码'大小"), QString()));
    EXPECT_EQ(dao.FindStyleIdByName(QStringLiteral("尺码'大小")), size);
    EXPECT_EQ(dao.FindStyleIdByName(QStringLiteral("尺码")), -1);

    // The removal is soft: the row still shows in the "0" listing below with InUse 0, but name
    // lookups skip it.
    dao.RemoveStyle(colour);
    EXPECT_EQ(dao.FindStyleIdByName(QStringLiteral("颜色")), -1) << "a deleted group is not found";
    // Its name can be used again: a new group is made.
    const int colour2 = int(dao.AddStyle(Group(QStringLiteral("颜色"))));
    // A re-added name gets a new Id rather than reviving the deleted row.
    EXPECT_NE(colour2, colour);

    // "0" lists every group, deleted ones too, in Id order with their InUse and positions.
    const auto all = dao.GetStyles(QStringLiteral("0"));
    ASSERT_TRUE(all.has_value());
    // Three rows: colour (deleted, InUse 0, still holding C1), size (active, InUse 1, empty code)
    // and colour2, with Index equal to each row's position 0, 1, 2.
    ASSERT_EQ(all->size(), 3);
    EXPECT_EQ(all->at(0).Id, colour);
    EXPECT_EQ(all->at(0).InUse, 0);
    EXPECT_EQ(all->at(0).StyleCode, QStringLiteral("C1"));
    EXPECT_EQ(all->at(1).Id, size);
    EXPECT_EQ(all->at(1).InUse, 1);
    EXPECT_EQ(all->at(1).StyleCode, QString());
    EXPECT_EQ(all->at(2).Id, colour2);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(all->at(i).Index, i);

    // A second active group of the same name is refused by the database.
    EXPECT_THROW(dao.AddStyle(Group(QStringLiteral("颜色"))), DbError);
}

TEST_F(PdtStyleDaoTest, ValuesAreKeptPerGroup)
{
    PdtStyleDao dao;
    const int colour = int(dao.AddStyle(Group(QStringLiteral("颜色"))));
    const int size = int(dao.AddStyle(Group(QStringLiteral("尺码"))));
    // nullopt both for a group with no values and for -1 (all groups) on an empty table.
    EXPECT_FALSE(dao.GetStyleItems(colour).has_value());
    EXPECT_FALSE(dao.GetStyleItems(-1).has_value());

    const int red = int(dao.AddStyleItem(colour, QStringLiteral("red")));
    dao.AddStyleItem(colour, QStringLiteral("blue"));
    dao.AddStyleItem(size, QStringLiteral("L"));
    dao.AddStyleItem(size, QStringLiteral("50%_x"));

    // One group's values come back sorted by name: "blue" before "red".
    EXPECT_EQ(Names(dao.GetStyleItems(colour)), (QStringList{QStringLiteral("blue"), QStringLiteral("red")}));
    const auto all = dao.GetStyleItems(-1);
    // With -1 the sort ignores the group, and "L" falls between "blue" and "red", so the name
    // comparison ignores case.
    EXPECT_EQ(Names(all), (QStringList{QStringLiteral("50%_x"), QStringLiteral("blue"), QStringLiteral("L"),
                                       QStringLiteral("red")}))
        << "all values, ordered by name only";
    // Each value keeps its group: "L" and the one starting with '5' belong to size, the others to
    // colour.
    for (const StyleAttrInfo& a : *all)
        EXPECT_EQ(a.StyleId, a.ItemName == QLatin1String("L") || a.ItemName.startsWith(QLatin1Char('5')) ? size : colour);
    BaseDao base;
    // Added values are stored with InUse 0; no row has any other value.
    EXPECT_EQ(base.Scalar(QStringLiteral("SELECT COUNT(*) FROM AllStyle WHERE InUse <> 0")).toInt(), 0);

    EXPECT_TRUE(dao.StyleItemExists(colour, QStringLiteral("red")));
    EXPECT_FALSE(dao.StyleItemExists(size, QStringLiteral("red")));
    // "50%" must not match "50%_x": the lookup is exact, and '%' and '_' are not treated as
    // wildcards.
    EXPECT_FALSE(dao.StyleItemExists(size, QStringLiteral("50%")));

    // Renames by value Id; afterwards only the new name exists in the group.
    dao.RenameStyleItem(red, QStringLiteral("深红"));
    EXPECT_FALSE(dao.StyleItemExists(colour, QStringLiteral("red")));
    EXPECT_TRUE(dao.StyleItemExists(colour, QStringLiteral("深红")));

    // DeleteStyleItem removes one value by its Id. DeleteStyleItems removes every value of one
    // group and leaves other groups' values untouched.
    dao.DeleteStyleItem(red);
    EXPECT_EQ(Names(dao.GetStyleItems(colour)), QStringList{QStringLiteral("blue")});

    dao.DeleteStyleItems(size);
    EXPECT_FALSE(dao.GetStyleItems(size).has_value());
    EXPECT_EQ(Names(dao.GetStyleItems(colour)), QStringList{QStringLiteral("blue")});

    // The style editor's delete: values gone for good, the group softly.
    dao.DeleteStyleGroup(colour);
    // The values are gone and the name no longer resolves, but the StyleDefine row still counts 1,
    // so the group itself is deleted softly.
    EXPECT_FALSE(dao.GetStyleItems(colour).has_value());
    EXPECT_EQ(dao.FindStyleIdByName(QStringLiteral("颜色")), -1);
    EXPECT_EQ(base.Scalar(QStringLiteral("SELECT COUNT(*) FROM StyleDefine WHERE Id=?"), {colour}).toInt(), 1);
}

TEST_F(PdtStyleDaoTest, BindingsOfProducts)
{
    PdtStyleDao dao;
    StyleInfo a = Group(QStringLiteral("A"), QStringLiteral("ca"));
    // The returned Ids are written back because the bindings and the later comparisons use them.
    a.Id = int(dao.AddStyle(a));
    StyleInfo b = Group(QStringLiteral("B"));
    b.Id = int(dao.AddStyle(b));
    const int unused = int(dao.AddStyle(Group(QStringLiteral("C"))));

    // Binding lookups for a product with no bindings give nullopt.
    EXPECT_FALSE(dao.GetStyles(QStringLiteral("10001")).has_value()) << "no binding: no list, not an empty one";
    // Saving nullptr or an empty list writes nothing, so the lookup stays nullopt.
    dao.SavePdtStyles(QStringLiteral("10001"), nullptr);
    dao.SavePdtStyles(QStringLiteral("10001"), std::optional<QList<StyleInfo>>(QList<StyleInfo>{}));
    EXPECT_FALSE(dao.GetStyles(QStringLiteral("10001")).has_value());

    // Stored in the given order, read back in ascending group Id.
    dao.SavePdtStyles(QStringLiteral("10001"), std::optional<QList<StyleInfo>>(QList<StyleInfo>{b, a}));
    // A product code containing an apostrophe must be stored and read back like any other.
    dao.SavePdtStyles(QStringLiteral("it's"), std::optional<QList<StyleInfo>>(QList<StyleInfo>{b}));
    const auto bound = dao.GetStyles(QStringLiteral("10001"));
    ASSERT_TRUE(bound.has_value());
    ASSERT_EQ(bound->size(), 2);
    // Saved as b, a but read back with a first because a has the lower Id. Code and name come from
    // the group, InUse is -1 and Index is the position in the returned list.
    EXPECT_EQ(bound->at(0).Id, a.Id);
    EXPECT_EQ(bound->at(0).StyleCode, QStringLiteral("ca"));
    EXPECT_EQ(bound->at(0).StyleName, QStringLiteral("A"));
    EXPECT_EQ(bound->at(0).InUse, -1);
    EXPECT_EQ(bound->at(0).Index, 0);
    EXPECT_EQ(bound->at(1).Id, b.Id);
    EXPECT_EQ(bound->at(1).Index, 1);
    ASSERT_TRUE(dao.GetStyles(QStringLiteral("it's")).has_value());

    // Returns a product code bound to the group, or "0" when none is.
    EXPECT_EQ(dao.FirstPdtUsingStyle(a.Id), QStringLiteral("10001"));
    EXPECT_EQ(dao.FirstPdtUsingStyle(unused), QStringLiteral("0"));
    // A group bound twice to one product is refused.
    EXPECT_THROW(dao.SavePdtStyles(QStringLiteral("10001"), std::optional<QList<StyleInfo>>(QList<StyleInfo>{a})),
                 DbError);
}

TEST_F(PdtStyleDaoTest, ProductRowRoundTrip)
{
    PdtStyleDao dao;
    // Quotes, a semicolon and comment text in the fields check that every value is stored
    // verbatim.
    PdtDefineInfo p;
    p.Pdt_Name = QStringLiteral("T恤 'O' \"x\"");
    p.Pdt_FullName = QStringLiteral("全称; DROP TABLE ProductDefine;--");
    p.ParentCode = QStringLiteral("P-2");
    p.PdtCode = QStringLiteral("10007");
    p.QryCode = QStringLiteral("P-2-4");
    p.PdtCodeInt = 4;
    p.PdtIndex = 9;
    p.SortFlg = true;
    p.WebId = QStringLiteral("-999");
    p.Rem = QStringLiteral("rem");
    p.BarCode = QStringLiteral("690");
    p.Unit = QStringLiteral("件");
    p.DefaultPrice = 12.34;
    const qint64 id = dao.AddPdtDefine(p);

    QSqlQuery q = dao.SelectNew(QStringLiteral("SELECT * FROM ProductDefine WHERE Id=?"), {id});
    ASSERT_TRUE(q.next());
    // ReadPdtDefine maps a whole record. Comparing PdtDefineValues of the read row and of the
    // original shows that every written field comes back unchanged.
    const PdtDefineInfo r = PdtStyleDao::ReadPdtDefine(q.record());
    EXPECT_EQ(r.Id, id);
    EXPECT_EQ(PdtStyleDao::PdtDefineValues(r), PdtStyleDao::PdtDefineValues(p));
    // MaxChildCodeInt is not read back from the row (it comes back 0), and the group list is not
    // loaded here.
    EXPECT_EQ(r.MaxChildCodeInt, 0);
    EXPECT_FALSE(r.Styles.has_value());
}

TEST(StyleRecords, AssignSetStylesAndInsertIndex)
{
    StyleInfo src;
    src.StyleCode = QStringLiteral("c");
    src.StyleName = QStringLiteral("n");
    src.Id = 5;
    src.InUse = 1;
    src.Index = 2;
    StyleInfo dst;
    dst.InUse = 7;
    // Assign copies code, name, Id and Index but keeps dst's InUse of 7.
    dst.Assign(src);
    EXPECT_EQ(dst.StyleCode, QStringLiteral("c"));
    EXPECT_EQ(dst.Id, 5);
    EXPECT_EQ(dst.Index, 2);
    EXPECT_EQ(dst.InUse, 7) << "Assign leaves InUse alone";

    PdtDefineInfo p;
    EXPECT_EQ(p.Id, -1);
    EXPECT_EQ(p.PdtCode, QStringLiteral("0"));
    EXPECT_TRUE(p.WebId.isEmpty());
    // A null pointer leaves no list, while an empty list gives a present, empty one.
    p.SetStyles(static_cast<const QList<StyleInfo>*>(nullptr));
    EXPECT_FALSE(p.Styles.has_value());
    const QList<StyleInfo> empty;
    p.SetStyles(&empty);
    ASSERT_TRUE(p.Styles.has_value());
    EXPECT_TRUE(p.Styles->isEmpty());
    const QList<StyleInfo> one{src};
    p.SetStyles(&one);
    ASSERT_EQ(p.Styles->size(), 1);
    // SetStyles copies the groups with InUse reset to -1.
    EXPECT_EQ(p.Styles->at(0).InUse, -1) << "copies are fresh: InUse not carried";
    p.FreeStyles();
    EXPECT_FALSE(p.Styles.has_value());

    auto withIndexes = [](std::initializer_list<int> idx) {
        QList<StyleInfo> l;
        for (int i : idx) {
            StyleInfo s;
            s.Index = i;
            l << s;
        }
        return l;
    };
    struct Case {
        QList<int> list;
        int index;
        int expected;
    };
    // FindStyleInsertIndex gives the position that keeps the list ordered by Index, after any
    // equal indexes. Inserting 3 into 1,2,5 gives 2 and 9 gives 3 (the end). Inserting 0 gives 0,
    // inserting 2 into 1,2,2,5 gives 3 (after both 2s), and any insert into an empty list gives 0.
    const Case cases[] = {{{}, 3, 0}, {{1, 2, 5}, 0, 0}, {{1, 2, 5}, 3, 2}, {{1, 2, 5}, 9, 3}, {{1, 2, 2, 5}, 2, 3}};
    for (const Case& c : cases) {
        QList<StyleInfo> l;
        for (int i : c.list)
            l << withIndexes({i});
        StyleInfo item;
        item.Index = c.index;
        EXPECT_EQ(FindStyleInsertIndex(l, item), c.expected) << c.index;
    }
}

TEST_F(PdtStyleDaoTest, CommonInfoStyleListsReloadInPlaceOnlyWhenStale)
{
    PdtStyleDao dao;
    const int colour = int(dao.AddStyle(Group(QStringLiteral("颜色"))));
    CommonInfo& lists = *GetCommonInfo();

    // The login loads the lists once; later GetStyleList calls reuse them, so the load count stays
    // 1.
    lists.LoadCommonLists(); // the login
    const QList<StyleInfo>* first = &lists.GetStyleList();
    EXPECT_EQ(lists.StyleListLoads(), 1) << "no second query after the login's load";
    ASSERT_EQ(first->size(), 1);

    // Another workstation adds a group: not stale here, no reload.
    ExecAsOtherWorkstation(DataFile(), QStringLiteral("INSERT INTO StyleDefine(StyleCode, StyleName, InUse) VALUES('', '尺码', 1)"));
    EXPECT_EQ(lists.GetStyleList().size(), 1) << "not stale: no reload";
    // Setting the flag makes the next get refill the same object: same address, two rows, a second
    // load and the flag cleared.
    lists.StyleListDirty = true;
    EXPECT_EQ(&lists.GetStyleList(), first) << "the same list object, refilled";
    EXPECT_EQ(first->size(), 2);
    EXPECT_EQ(lists.StyleListLoads(), 2);
    EXPECT_FALSE(lists.StyleListDirty);

    // Values: stale from the start; an empty result stays empty without a new query.
    EXPECT_TRUE(lists.GetStyleAttrList().isEmpty());
    EXPECT_TRUE(lists.GetStyleAttrList().isEmpty());
    EXPECT_EQ(lists.StyleAttrListLoads(), 1);
    // The value added elsewhere stays invisible until the dirty flag is set.
    ExecAsOtherWorkstation(DataFile(), QStringLiteral("INSERT INTO AllStyle(ItemName, StyleId, InUse) VALUES('red', %1, 0)").arg(colour));
    EXPECT_TRUE(lists.GetStyleAttrList().isEmpty());
    lists.StyleAttrListDirty = true;
    ASSERT_EQ(lists.GetStyleAttrList().size(), 1);
    EXPECT_EQ(lists.GetStyleAttrList().at(0).StyleId, colour);
    EXPECT_EQ(lists.StyleAttrListLoads(), 2);
}

} // namespace
