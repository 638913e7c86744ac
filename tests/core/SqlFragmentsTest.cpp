/*
 * Runs the SQL fragment builders against a real database. SetUp adds products to ProductDefine as
 * a tree whose QryCode paths are separated by dashes, and gives every product node one row in a
 * temporary Stock table. Each test builds a SqlFragment, splices its sql and binds its params into
 * a SELECT over Stock aliased a, then compares the values returned. The tests cover category
 * subtrees, literal matching of codes and LIKE texts, narrowing by style values, inclusive date
 * ranges, and the dialect helpers for dates, concatenation, null sums and LIMIT.
 */
#include "core/BaseDao.h"
#include "core/DbError.h"
#include "core/SqlFragments.h"
#include "support/TestEnv.h"

#include <QSqlQuery>

namespace {

// A small product tree in the shipped ProductDefine table and a stock-like table with
// names and dates.
class SqlFragmentsTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        BaseDao dao;
        dao.ExecSql(QStringLiteral("CREATE TEMP TABLE Stock(Id INTEGER PRIMARY KEY, PdtCode TEXT, PdtStyleString TEXT, "
                                   "Name TEXT, OrderDate TEXT)"));
        // Nodes with sort 1 are categories and nodes with 0 are products. The siblings P-1, P-10
        // and P-11 share a text prefix, so a subtree test must not treat P-1 as the start of P-10
        // or P-11.
        const struct {
            const char* code;
            const char* parent;
            const char* qry;
            int sort;
        } tree[] = {
            {"C1", "P", "P-1", 1},          {"C15", "P-1", "P-1-5", 1},   {"C10", "P", "P-10", 1},
            {"C11", "P", "P-11", 1},        {"C113", "P-11", "P-11-3", 1}, {"C2", "P", "P-2", 1},
            {"A1", "P-1", "P-1-1", 0},      {"A15", "P-1-5", "P-1-5-1", 0}, {"B10", "P-10", "P-10-1", 0},
            {"D113", "P-11-3", "P-11-3-1", 0}, {"E2", "P-2", "P-2-1", 0},
            {"O'Neil", "P-2", "P-2-2", 0},  {"50%", "P-2", "P-2-3", 0},   {"中文码", "P-2", "P-2-4", 0},
        };
        for (const auto& n : tree) {
            dao.InsertRecord(QStringLiteral("ProductDefine"),
                             {QStringLiteral("PdtCode"), QStringLiteral("ParentCode"), QStringLiteral("QryCode"), QStringLiteral("SortFlg")},
                             {QString::fromUtf8(n.code), QString::fromUtf8(n.parent), QString::fromUtf8(n.qry), n.sort});
            // Only products get a Stock row, eight in all, each dated 2024-02-10 10:00:00 for the
            // date-range test.
            if (!n.sort)
                AddStock(QString::fromUtf8(n.code), QString(), QString(), QStringLiteral("2024-02-10 10:00:00"));
        }
    }

    void AddStock(const QString& code, const QString& styles, const QString& name, const QString& date)
    {
        BaseDao dao;
        dao.InsertRecord(QStringLiteral("Stock"),
                         {QStringLiteral("PdtCode"), QStringLiteral("PdtStyleString"), QStringLiteral("Name"), QStringLiteral("OrderDate")},
                         {code, styles, name, date});
    }

    // The values of `column` of the Stock rows (alias a) that pass the fragment.
    QStringList Select(const QString& column, const SqlFragment& where)
    {
        BaseDao dao;
        // The fragment's sql is spliced in as text and its params bind to its placeholders. ORDER
        // BY a.Id keeps rows in insertion order, so list comparisons are stable.
        QSqlQuery& q = dao.Select(QStringLiteral("SELECT %1 FROM Stock a WHERE %2 ORDER BY a.Id").arg(column, where.sql), where.params);
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    // A category is matched by its QryCode, so PdtCode stays empty.
    static PdtFilterNode Category(const QString& qry)
    {
        PdtFilterNode n;
        n.SortFlg = true;
        n.QryCode = qry;
        return n;
    }
    // A product is matched by PdtCode; StyleIds pairs position by position with the style values
    // passed as BuildPdtFilterSql's second argument.
    static PdtFilterNode Product(const QString& code, QList<int> styles = {})
    {
        PdtFilterNode n;
        n.PdtCode = code;
        n.StyleIds = std::move(styles);
        return n;
    }
};

TEST_F(SqlFragmentsTest, CategoryCoversItsOwnSubtreeOnly)
{
    const QString col = QStringLiteral("a.PdtCode");
    // P-1 yields A1 and A15 but not B10 or D113, which shows that P-10 and P-11 are not taken as
    // part of the P-1 subtree.
    EXPECT_EQ(Select(col, BuildPdtFilterSql(Category(QStringLiteral("P-1")), {})), (QStringList{QStringLiteral("A1"), QStringLiteral("A15")}));
    EXPECT_EQ(Select(col, BuildPdtFilterSql(Category(QStringLiteral("P-1-5")), {})), QStringList{QStringLiteral("A15")});
    EXPECT_EQ(Select(col, BuildPdtFilterSql(Category(QStringLiteral("P-10")), {})), QStringList{QStringLiteral("B10")});
    EXPECT_EQ(Select(col, BuildPdtFilterSql(Category(QStringLiteral("P-11")), {})), QStringList{QStringLiteral("D113")});
    // The root category covers all eight Stock rows.
    EXPECT_EQ(Select(col, BuildPdtFilterSql(Category(QStringLiteral("P")), {})).size(), 8); // the root: every product

    // A record type of the tree (any struct with the members) and a null node.
    struct Node {
        bool SortFlg;
        QString QryCode, PdtCode;
        QList<int>* Styles;
    } node{true, QStringLiteral("P-1-5"), QStringLiteral("C15"), nullptr};
    // BuildPdtFilterSql also takes any record type with these members, or a pointer to one; a null
    // pointer adds no restriction, so all eight rows return.
    EXPECT_EQ(Select(col, BuildPdtFilterSql(node, {})), QStringList{QStringLiteral("A15")});
    const Node* none = nullptr;
    EXPECT_EQ(Select(col, BuildPdtFilterSql(none, {})).size(), 8);
}

TEST_F(SqlFragmentsTest, ProductCodesAndTextsMatchLiterally)
{
    const QString col = QStringLiteral("a.PdtCode");
    // Codes with a quote, a percent sign or non-ASCII text each match only their own row.
    for (const QString& code : {QStringLiteral("O'Neil"), QStringLiteral("50%"), QStringLiteral("中文码")})
        EXPECT_EQ(Select(col, BuildPdtFilterSql(Product(code), {})), QStringList{code});
    // Read as LIKE wildcards, 5_% would match 50%; finding nothing shows that codes are compared
    // literally.
    EXPECT_TRUE(Select(col, BuildPdtFilterSql(Product(QStringLiteral("5_%")), {})).isEmpty());

    const QStringList names{QStringLiteral("50% off"), QStringLiteral("500 off"), QStringLiteral("a_b"), QStringLiteral("axb"),
                            QStringLiteral("O'Brien"), QStringLiteral("中文「测试」"), QStringLiteral("back\\slash"), QStringLiteral("backslash")};
    for (const QString& n : names)
        AddStock(QStringLiteral("N"), QString(), n, QString());
    const QString name = QStringLiteral("a.Name");
    // 0% finds '50% off' but not '500 off', so a % in the search text is matched as a character.
    EXPECT_EQ(Select(name, LikeContains(name, QStringLiteral("0%"))), QStringList{QStringLiteral("50% off")});
    // _ finds a_b but not axb, so the underscore is matched literally too.
    EXPECT_EQ(Select(name, LikeContains(name, QStringLiteral("_"))), QStringList{QStringLiteral("a_b")});
    EXPECT_EQ(Select(name, LikeContains(name, QStringLiteral("'"))), QStringList{QStringLiteral("O'Brien")});
    EXPECT_EQ(Select(name, LikeContains(name, QStringLiteral("「测"))), QStringList{QStringLiteral("中文「测试」")});
    // A backslash in the search text is also matched as itself.
    EXPECT_EQ(Select(name, LikeContains(name, QStringLiteral("\\"))), QStringList{QStringLiteral("back\\slash")});
    // LikePrefix anchors at the start: 50 matches both rows that begin with it, in Id order.
    EXPECT_EQ(Select(name, LikePrefix(name, QStringLiteral("50"))), (QStringList{QStringLiteral("50% off"), QStringLiteral("500 off")}));
    EXPECT_EQ(Select(name, LikePrefix(name, QStringLiteral("a_"))), QStringList{QStringLiteral("a_b")});
}

TEST_F(SqlFragmentsTest, StyleValuesNarrowAProduct)
{
    // Style strings are group:value pairs. The 1:55 row checks that value 5 of group 1 does not
    // also match 55.
    for (const QString& s : {QStringLiteral("1:5,2:8"), QStringLiteral("1:5,2:9"), QStringLiteral("1:6,2:8"), QStringLiteral("1:55,2:8")})
        AddStock(QStringLiteral("X"), s, QString(), QString());
    const QString col = QStringLiteral("a.PdtStyleString");
    const PdtFilterNode x = Product(QStringLiteral("X"), {1, 2});
    // -1 leaves a group unrestricted: value 5 in group 1 with group 2 free gives the first two
    // rows, and 1:55 stays out.
    EXPECT_EQ(Select(col, BuildPdtFilterSql(x, {QStringLiteral("5"), QStringLiteral("-1")})),
              (QStringList{QStringLiteral("1:5,2:8"), QStringLiteral("1:5,2:9")}));
    EXPECT_EQ(Select(col, BuildPdtFilterSql(x, {QStringLiteral("-1"), QStringLiteral("8")})),
              (QStringList{QStringLiteral("1:5,2:8"), QStringLiteral("1:6,2:8"), QStringLiteral("1:55,2:8")}));
    // With both groups fixed, only the row holding both values passes.
    EXPECT_EQ(Select(col, BuildPdtFilterSql(x, {QStringLiteral("5"), QStringLiteral("8")})), QStringList{QStringLiteral("1:5,2:8")});
    // Both groups set to -1 impose no style restriction, so all four X rows pass.
    EXPECT_EQ(Select(col, BuildPdtFilterSql(x, {QStringLiteral("-1"), QStringLiteral("-1")})).size(), 4);
    // A product without style groups ends at its code.
    EXPECT_EQ(BuildPdtFilterSql(Product(QStringLiteral("X")), {}).sql.trimmed(), QStringLiteral("a.PdtCode = ?"));
}

TEST_F(SqlFragmentsTest, DateRangeIncludesBothDaysWhateverTheTime)
{
    // These dates sit on both edges: the last second of January and the first of March must fall
    // outside, while the first and last instants of February fall inside.
    for (const char* d : {"2024-01-31 23:59:59", "2024-02-01 00:00:00", "2024-02-15 12:00:00", "2024-02-29 23:59:59",
                          "2024-03-01 00:00:00"})
        AddStock(QStringLiteral("T"), QString(), QString::fromLatin1(d), QString::fromLatin1(d));
    // A row without an order date must never be selected by a range.
    AddStock(QStringLiteral("T"), QString(), QStringLiteral("null"), QString());
    const QStringList feb{QStringLiteral("2024-02-01 00:00:00"), QStringLiteral("2024-02-15 12:00:00"), QStringLiteral("2024-02-29 23:59:59")};
    // A hand-written fragment appended with + keeps only the T rows; it carries no params.
    const SqlFragment code{QStringLiteral(" and a.PdtCode = 'T'"), {}};
    EXPECT_EQ(Select(QStringLiteral("a.Name"), BuildDateRangeSql(QDate(2024, 2, 1), QDate(2024, 2, 29), QStringLiteral("a.OrderDate")) + code), feb);
    // Times on the bounds are ignored: 18:00 on the first day and 01:00 on the last still include
    // both whole days. The column also works without the alias.
    EXPECT_EQ(Select(QStringLiteral("a.Name"), BuildDateRangeSql(QDateTime(QDate(2024, 2, 1), QTime(18, 0)),
                                                                 QDateTime(QDate(2024, 2, 29), QTime(1, 0)), QStringLiteral("OrderDate")) + code),
              feb);
    // A start after the end selects nothing; the bounds are not swapped.
    EXPECT_TRUE(Select(QStringLiteral("a.Name"), BuildDateRangeSql(QDate(2024, 3, 2), QDate(2024, 3, 1), QStringLiteral("a.OrderDate")) + code).isEmpty());

    // With a product filter: category P-1 on 2024-02-10.
    EXPECT_EQ(Select(QStringLiteral("a.PdtCode"), BuildDateRangePdtFilterSql(Category(QStringLiteral("P-1")), {}, QDate(2024, 2, 10),
                                                                             QDate(2024, 2, 10), QStringLiteral("a.OrderDate"))),
              (QStringList{QStringLiteral("A1"), QStringLiteral("A15")}));
    // A column text that is not a plain column reference throws DbError instead of being spliced
    // into the SQL.
    EXPECT_THROW(BuildDateRangeSql(QDate(2024, 1, 1), QDate(2024, 1, 2), QStringLiteral("OrderDate) or (1=1")), DbError);
}

TEST_F(SqlFragmentsTest, DialectPiecesMeanWhatTheySay)
{
    BaseDao dao;
    const QString t = QStringLiteral("'2017-01-09 08:05:09'");
    // Each helper returns an SQL expression, evaluated here over a quoted literal with a bare
    // SELECT.
    EXPECT_EQ(dao.Scalar(QStringLiteral("SELECT ") + SqlChineseDate(t)).toString(), QStringLiteral("2017年1月9日"));
    EXPECT_EQ(dao.Scalar(QStringLiteral("SELECT ") + SqlChineseTime(t)).toString(), QStringLiteral("08时05分09秒"));
    EXPECT_EQ(dao.Scalar(QStringLiteral("SELECT ") + SqlYear(t)).toInt(), 2017);
    EXPECT_EQ(dao.Scalar(QStringLiteral("SELECT ") + SqlMonth(t)).toInt(), 1);
    EXPECT_EQ(dao.Scalar(QStringLiteral("SELECT ") + SqlDay(t)).toInt(), 9);
    EXPECT_EQ(dao.Scalar(QStringLiteral("SELECT ") + SqlDateOf(t)).toString(), QStringLiteral("2017-01-09"));
    // SqlDayDiff counts calendar days and ignores the time. 02-28 23:00 to 03-01 01:00 gives 2 in
    // leap year 2024, although the two are only 26 hours apart; the reversed order gives a
    // negative count.
    EXPECT_EQ(dao.Scalar(QStringLiteral("SELECT ") + SqlDayDiff(QStringLiteral("'2024-02-28 23:00:00'"), QStringLiteral("'2024-03-01 01:00:00'"))).toInt(), 2);
    EXPECT_EQ(dao.Scalar(QStringLiteral("SELECT ") + SqlDayDiff(QStringLiteral("'2024-03-01'"), QStringLiteral("'2024-02-28 08:00:00'"))).toInt(), -2);
    EXPECT_EQ(dao.Scalar(QStringLiteral("SELECT ") + SqlConcat({QStringLiteral("'a'"), QStringLiteral("1"), QStringLiteral("'中'")})).toString(), QStringLiteral("a1中"));
    // WHERE 0 makes the sum run over no rows, where plain SUM yields NULL; the null-safe form
    // yields 0.
    EXPECT_EQ(dao.Scalar(QStringLiteral("SELECT ") + SqlNullSafeSum(QStringLiteral("x")) + QStringLiteral(" FROM (SELECT 1 AS x) WHERE 0")).toDouble(), 0);
    EXPECT_EQ(dao.Scalar(QStringLiteral("SELECT ") + SqlIfNull(QStringLiteral("NULL"))).toInt(), 0);
    // The inner SELECT has no trailing space, so SqlLimit's text must bring its own; 2 of the 8
    // rows are counted.
    EXPECT_EQ(dao.Scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT Id FROM Stock") + SqlLimit(2) + QStringLiteral(")")).toInt(), 2);
}

} // namespace
