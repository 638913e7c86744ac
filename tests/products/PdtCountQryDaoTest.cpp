#include "products/PdtCountQryDao.h"

#include "core/BaseDao.h"
#include "support/TestEnv.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Category P-1 holds products A, B, C and the sub-category P-1-2 with D; category P-10
// holds E. A has one style group (id 1) with values 11, 12, 13 named S-1, S-2, S-3.
class PdtCountQryTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        Node(QStringLiteral("K1"), QStringLiteral("一类"), QStringLiteral("P"), QStringLiteral("P-1"), true);
        Node(QStringLiteral("K10"), QStringLiteral("十类"), QStringLiteral("P"), QStringLiteral("P-10"), true);
        Node(QStringLiteral("K12"), QStringLiteral("子类"), QStringLiteral("P-1"), QStringLiteral("P-1-2"), true);
        Node(QStringLiteral("A"), QStringLiteral("nA"), QStringLiteral("P-1"), QStringLiteral("P-1-1"));
        Node(QStringLiteral("B"), QStringLiteral("nB"), QStringLiteral("P-1"), QStringLiteral("P-1-3"));
        Node(QStringLiteral("C"), QStringLiteral("nC"), QStringLiteral("P-1"), QStringLiteral("P-1-4"));
        Node(QStringLiteral("D"), QStringLiteral("nD"), QStringLiteral("P-1-2"), QStringLiteral("P-1-2-1"));
        Node(QStringLiteral("E"), QStringLiteral("nE"), QStringLiteral("P-10"), QStringLiteral("P-10-1"));
        for (const auto& [style, name] : {std::pair{"1:11", "S-1"}, {"1:12", "S-2"}, {"1:13", "S-3"}, {"9:1", "S-0"}})
            Exec(QStringLiteral("INSERT INTO PdtStyleStringMap VALUES (?, ?)"), {QString::fromLatin1(style), QString::fromLatin1(name)});
        for (int w : {2, 3})
            Exec(QStringLiteral("INSERT INTO Warehouse (Id, Name) VALUES (?, ?)"), {w, QStringLiteral("仓%1").arg(w)});

        // Warehouse 2: the sort table's rows r1 .. r5 and E's row.
        r1 = Row("A", "1:11", 2, 5, 6);
        r2 = Row("A", "1:12", 2, 1, 9);
        r5 = Row("A", "1:13", 2, 3, 2);
        r3 = Row("B", "", 2, 7, 1);
        r4 = Row("C", "9:1", 2, 2, 4);
        r6 = Row("E", "", 2, 1, 1);
        // Elsewhere: A S-1 in warehouse 3; D in warehouse 3 and without a warehouse, its
        // counts summing to 0.
        Row("A", "1:11", 3, 5, 2);
        Row("D", "", 3, 4, 3);
        Row("D", "", -1, -4, 5);
    }

    static void Exec(const QString& sql, const QVariantList& params = {})
    {
        BaseDao dao;
        dao.ExecSql(sql, params);
    }
    static void Node(const QString& code, const QString& name, const QString& parent, const QString& qry,
                     bool category = false)
    {
        Exec(QStringLiteral("INSERT INTO ProductDefine (PdtCode, Pdt_Name, ParentCode, QryCode, SortFlg) "
                            "VALUES (?, ?, ?, ?, ?)"),
             {code, name, parent, qry, category ? 1 : 0});
    }
    static qint64 Row(const char* code, const char* style, int warehouse, double count, double cost)
    {
        BaseDao dao;
        dao.ExecSql(QStringLiteral("INSERT INTO PdtCount (PdtCode, PdtStyleString, WarehouseId, PdtCount, PdtPrice) "
                                   "VALUES (?, ?, ?, ?, ?)"),
                    {QString::fromLatin1(code), QString::fromLatin1(style), warehouse, count, cost});
        return dao.Scalar(QStringLiteral("SELECT MAX(Id) FROM PdtCount")).toLongLong();
    }

    static PdtFilterNode Category(const QString& qry)
    {
        PdtFilterNode n;
        n.SortFlg = true;
        n.QryCode = qry;
        return n;
    }
    static PdtFilterNode Product(const QString& code, QList<int> styleIds = {})
    {
        PdtFilterNode n;
        n.PdtCode = code;
        n.StyleIds = styleIds;
        return n;
    }

    // The rows of the statement, each as field name -> value.
    static QList<QVariantMap> Run(const PdtFilterNode& node, const QStringList& styles, qint64 warehouse, int sort,
                                  bool desc)
    {
        const SqlFragment sql = PdtCountQryDao().GetPdtCountQry(node, styles, warehouse, sort, desc);
        BaseDao dao;
        QSqlQuery q = dao.SelectNew(sql.sql, sql.params);
        QList<QVariantMap> rows;
        while (q.next()) {
            QVariantMap m;
            for (int i = 0; i < q.record().count(); ++i)
                m[q.record().fieldName(i)] = q.value(i);
            rows << m;
        }
        return rows;
    }

    qint64 r1 = 0, r2 = 0, r3 = 0, r4 = 0, r5 = 0, r6 = 0;
};

// Ids of the rows before the totals row; the totals row must be last and alone.
QList<qint64> Ids(const QList<QVariantMap>& rows)
{
    QList<qint64> ids;
    for (int i = 0; i < rows.size(); ++i) {
        const bool sum = rows[i].value(QStringLiteral("IsSum")).toString() == QLatin1String("1");
        EXPECT_EQ(sum, i == rows.size() - 1) << "row " << i;
        if (!sum)
            ids << rows[i].value(QStringLiteral("Id")).toLongLong();
    }
    return ids;
}

} // namespace

TEST_F(PdtCountQryTest, EachSortAscendingAndDescending)
{
    struct Case {
        int sort;
        bool desc;
        QList<qint64> order;
    };
    const QList<Case> cases = {
        {0, false, {r1, r2, r5, r3, r4}}, {0, true, {r5, r2, r1, r3, r4}}, // name, style (desc: style only)
        {1, false, {r2, r5, r1, r3, r4}}, {1, true, {r1, r5, r2, r3, r4}}, // name, count
        {2, false, {r5, r1, r2, r3, r4}}, {2, true, {r2, r1, r5, r3, r4}}, // name, unit cost
        {3, false, {r3, r4, r1, r2, r5}}, {3, true, {r5, r2, r1, r4, r3}}, // style name
        {4, false, {r2, r4, r5, r1, r3}}, {4, true, {r3, r1, r5, r4, r2}}, // count
        {5, false, {r3, r5, r4, r1, r2}}, {5, true, {r2, r1, r4, r5, r3}}, // unit cost
        {7, false, {r1, r2, r5, r3, r4}}, {-1, true, {r5, r2, r1, r3, r4}}, // out of range: sort 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sort " << c.sort << (c.desc ? " desc" : " asc"));
        // Category P-1 in warehouse 2: E (category P-10) is not listed.
        EXPECT_EQ(Ids(Run(Category(QStringLiteral("P-1")), {}, 2, c.sort, c.desc)), c.order);
    }
}

TEST_F(PdtCountQryTest, PerWarehouseRowsAndTotals)
{
    const QList<QVariantMap> rows = Run(Category(QStringLiteral("P-1")), {}, 2, 0, false);
    ASSERT_EQ(rows.size(), 6);
    const QVariantMap& first = rows.first();
    EXPECT_EQ(first.keys().size(), 10);
    EXPECT_EQ(first.value("PdtCode").toString(), "A");
    EXPECT_EQ(first.value("Pdt_Name").toString(), "nA");
    EXPECT_EQ(first.value("PdtStyleStringName").toString(), "S-1");
    EXPECT_DOUBLE_EQ(first.value("Cost").toDouble(), 30);
    EXPECT_EQ(first.value("PdtStyleString").toString(), "1:11");
    const QVariantMap& sum = rows.last();
    EXPECT_EQ(sum.value("PdtCode").toString(), "合计");
    EXPECT_EQ(sum.value("Id").toLongLong(), -1);
    double count = 0, cost = 0;
    for (int i = 0; i < rows.size() - 1; ++i) {
        count += rows[i].value("PdtCount").toDouble();
        cost += rows[i].value("Cost").toDouble();
    }
    EXPECT_DOUBLE_EQ(sum.value("PdtCount").toDouble(), count);
    EXPECT_DOUBLE_EQ(sum.value("Cost").toDouble(), cost);
    EXPECT_DOUBLE_EQ(count, 18);
    EXPECT_DOUBLE_EQ(cost, 30 + 9 + 6 + 7 + 8);

    // Category P-10 lists E alone; an empty warehouse gives the zero totals row only.
    EXPECT_EQ(Ids(Run(Category(QStringLiteral("P-10")), {}, 2, 0, false)), QList<qint64>{r6});
    const QList<QVariantMap> none = Run(Category(QStringLiteral("P-10")), {}, 3, 0, false);
    ASSERT_EQ(none.size(), 1);
    EXPECT_DOUBLE_EQ(none[0].value("PdtCount").toDouble(), 0);
    EXPECT_DOUBLE_EQ(none[0].value("Cost").toDouble(), 0);
    // The warehouse -1 rows appear only in the summed form.
    EXPECT_EQ(Run(Product(QStringLiteral("D")), {}, -1, 0, false).size(), 2);
    EXPECT_EQ(Run(Product(QStringLiteral("D")), {}, 3, 0, false).size(), 2);
    EXPECT_EQ(Run(Product(QStringLiteral("D")), {}, 2, 0, false).size(), 1);
}

TEST_F(PdtCountQryTest, SummedOverWarehouses)
{
    PdtFilterNode root = Category(QStringLiteral("P"));
    const QList<QVariantMap> rows = Run(root, {}, -1, 0, false);
    // A S-1 (two warehouses), A S-2, A S-3, B, C, D (warehouse 3 and none), E, totals.
    ASSERT_EQ(rows.size(), 8);
    auto find = [&](const QString& code, const QString& style) {
        for (const QVariantMap& r : rows)
            if (r.value("PdtCode").toString() == code && r.value("PdtStyleString").toString() == style)
                return r;
        ADD_FAILURE() << code.toStdString() << " " << style.toStdString() << " not listed";
        return QVariantMap();
    };
    const QVariantMap a = find("A", "1:11");
    EXPECT_DOUBLE_EQ(a.value("PdtCount").toDouble(), 10);
    EXPECT_DOUBLE_EQ(a.value("PdtPrice").toDouble(), 4); // (5*6 + 5*2) / 10, value-weighted
    EXPECT_DOUBLE_EQ(a.value("Cost").toDouble(), 40);
    const QVariantMap d = find("D", "");
    EXPECT_DOUBLE_EQ(d.value("PdtCount").toDouble(), 0);
    EXPECT_DOUBLE_EQ(d.value("PdtPrice").toDouble(), 4); // counts sum to 0: (3 + 5) / 2
    EXPECT_DOUBLE_EQ(d.value("Cost").toDouble(), 12 - 20);
    EXPECT_FALSE(rows.first().contains("Id"));

    const QVariantMap& sum = rows.last();
    EXPECT_EQ(sum.value("IsSum").toString(), "1");
    EXPECT_EQ(sum.value("PdtCode").toString(), "合计");
    double count = 0, cost = 0;
    for (int i = 0; i < rows.size() - 1; ++i) {
        count += rows[i].value("PdtCount").toDouble();
        cost += rows[i].value("Cost").toDouble();
    }
    EXPECT_DOUBLE_EQ(sum.value("PdtCount").toDouble(), count);
    EXPECT_DOUBLE_EQ(sum.value("Cost").toDouble(), cost);

    // Sorted by the summed count, descending: B (7) first, D (0) last before the totals.
    const QList<QVariantMap> byCount = Run(root, {}, -1, 4, true);
    EXPECT_EQ(byCount.first().value("PdtCode").toString(), "A"); // A S-1: 10
    EXPECT_EQ(byCount[1].value("PdtCode").toString(), "B");
    EXPECT_EQ(byCount[byCount.size() - 2].value("PdtCode").toString(), "D");
    // By the weighted cost: A S-2 (9) first when descending.
    const QList<QVariantMap> byCost = Run(root, {}, -1, 5, true);
    EXPECT_EQ(byCost.first().value("PdtStyleString").toString(), "1:12");
}

TEST_F(PdtCountQryTest, ProductAndStyleValues)
{
    const PdtFilterNode a = Product(QStringLiteral("A"), {1});
    EXPECT_EQ(Ids(Run(a, {QStringLiteral("12")}, 2, 0, false)), QList<qint64>{r2});
    EXPECT_EQ(Ids(Run(a, {QStringLiteral("-1")}, 2, 0, false)), (QList<qint64>{r1, r2, r5}));
    EXPECT_EQ(Ids(Run(a, {QStringLiteral("1%")}, 2, 0, false)), QList<qint64>{}); // matched literally
    // Summed: the chosen value over both warehouses.
    const QList<QVariantMap> s = Run(a, {QStringLiteral("11")}, -1, 0, false);
    ASSERT_EQ(s.size(), 2);
    EXPECT_DOUBLE_EQ(s[0].value("PdtCount").toDouble(), 10);
}
