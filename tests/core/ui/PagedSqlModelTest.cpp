// The paged model of long lists: the values a query model would give, pages on demand,
// bound values of every kind, and a failing statement that leaves the rows shown.
#include "core/BaseDao.h"
#include "core/DBMgr.h"
#include "core/DbError.h"
#include "core/ui/kit/GridUtils.h"
#include "core/ui/kit/PagedSqlModel.h"
#include "support/WindowTest.h"

#include <QSqlQuery>
#include <QSqlQueryModel>

namespace {

class PagedSqlModelTest : public WindowTest {};

TEST_F(PagedSqlModelTest, GivesTheValuesOfAQueryModelPageByPage)
{
    Exec(QStringLiteral("CREATE TABLE T (Id INTEGER PRIMARY KEY, Name TEXT, Amount REAL, Note TEXT, Data BLOB)"));
    Exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
                        "INSERT INTO T SELECT i, '名' || i, i / 4.0, CASE WHEN i % 3 = 0 THEN NULL ELSE '' END, "
                        "CASE WHEN i % 5 = 0 THEN x'00ff10' END FROM n"));
    const SqlFragment sql{QStringLiteral("SELECT Id, Name, Amount, Note, Data, Id * 2 AS Twice, '0' AS IsSum FROM T "
                                         "WHERE Id > ? AND Name <> ? AND Amount < ? ORDER BY Id DESC"),
                          {qint64(0), QStringLiteral("x"), 1000.5}};
    PagedSqlModel paged;
    paged.SetStatement(sql);
    EXPECT_EQ(paged.rowCount(), PagedSqlModel::kPage);
    EXPECT_TRUE(paged.canFetchMore());
    paged.fetchMore();
    EXPECT_EQ(paged.rowCount(), 2 * PagedSqlModel::kPage);
    FetchAllRows(&paged);
    EXPECT_EQ(paged.rowCount(), 600);
    EXPECT_FALSE(paged.canFetchMore());

    QSqlQueryModel plain;
    QSqlQuery q(GetDBMgr()->GetConnection());
    BaseDao::Run(q, sql.sql, sql.params);
    plain.setQuery(std::move(q));
    FetchAllRows(&plain);
    ASSERT_EQ(plain.rowCount(), 600);
    ASSERT_EQ(paged.columnCount(), plain.columnCount());
    EXPECT_EQ(FindColumn(&paged, QStringLiteral("Twice")), 5) << "field names as a query model has them";
    for (int r = 0; r < 600; ++r)
        for (int c = 0; c < plain.columnCount(); ++c) {
            const QVariant want = plain.data(plain.index(r, c));
            const QVariant got = paged.data(paged.index(r, c));
            if (want.isNull()) {
                EXPECT_TRUE(got.isNull()) << r << "," << c;
                continue;
            }
            ASSERT_EQ(got.typeId(), want.typeId()) << r << "," << c;
            ASSERT_EQ(got, want) << r << "," << c;
        }
    EXPECT_FALSE(paged.data(paged.index(0, 0), Qt::DecorationRole).isValid());
}

TEST_F(PagedSqlModelTest, AFailingStatementIsReportedAndTheRowsStay)
{
    PagedSqlModel paged;
    paged.SetStatement({QStringLiteral("SELECT 1 AS A UNION ALL SELECT 2"), {}});
    ASSERT_EQ(paged.rowCount(), 2);
    EXPECT_THROW(paged.SetStatement({QStringLiteral("SELECT Nope FROM Nowhere"), {}}), DbError);
    EXPECT_EQ(paged.rowCount(), 2);
    EXPECT_EQ(paged.data(paged.index(1, 0)).toInt(), 2);
    // An empty result still names its fields.
    paged.SetStatement({QStringLiteral("SELECT 1 AS A, 'x' AS B WHERE 0"), {}});
    EXPECT_EQ(paged.rowCount(), 0);
    EXPECT_EQ(paged.columnCount(), 2);
    EXPECT_FALSE(paged.canFetchMore());
}

} // namespace
