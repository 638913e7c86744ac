/*
 * Checks the four stock movement lists that FinanceDao builds (stock in, return to supplier, stock
 * out and return from client) against records booked through PdtStockDao. Each ListCase bundles
 * how to book a record, how to ask for the whole list and for its paged form, and the column
 * layout a row must have. A single data-driven test runs the same bookings and queries over all
 * four. The fixture builds on PartnerTest and seeds a small product tree and two partners of each
 * kind, and results are read with FetchAll as tables of QVariant rows.
 */
#include "partners/PartnerFixture.h"

#include "finance/FinanceDao.h"
#include "finance/StatementRows.h"
#include "products/PdtStockDao.h"
#include "support/ReachCheck.h"

#include <cmath>
#include <iostream>
#include <functional>

namespace {

// The listed range. Bookings fall on both ends, one day outside each end and once inside, so both
// bounds are checked as inclusive.
const QDate kFirst(2026, 3, 1);
const QDate kLast(2026, 3, 31);

// One of the four lists: how a record is booked through the stock engine, how the list
// is asked for, and the column layout the windows rely on.
struct ListCase {
    const char* name;
    // Columns in a row, totals row included. The last column is the key that paging follows, the
    // one before it is a flag that is 0 on records and 1 on the totals row, and the one before
    // that is the remark.
    int width;
    int partnerColumn; // 0-based
    // The totals row shows this column as 0, neither summed nor blank.
    int priceColumn;
    // The totals row must hold these columns as sums over the listed records, and every other
    // column except the price is blank there.
    QList<int> sumColumns;
    // Whether the partner argument narrows the list. The two return lists take no partner and show
    // every partner's records.
    bool partnerFilter;
    std::function<void(PdtStockDao&, const QString& code, int partner, const QDate& day)> book;
    std::function<SqlFragment(FinanceDao&, const PdtFilterNode&, int partner)> list;
    // Checks a row's derived amounts against its own columns and against the figure the booking
    // gives.
    std::function<void(const QVariantList& row, const std::string& where)> rowCheck;
    std::function<PagedSql(FinanceDao&, const PdtFilterNode&, int partner)> paged;
};

// Column i of a row as a number, used for every amount check.
double D(const QVariantList& r, int i) { return r.at(i).toDouble(); }

// The column names of a statement.
QStringList Names(const SqlFragment& f)
{
    // Runs the statement with its bound parameters and takes the names from the result's record,
    // so they come from the executed query rather than the SQL text.
    QSqlQuery q = BaseDao().SelectNew(f.sql, f.params);
    QStringList names;
    for (int i = 0; i < q.record().count(); ++i)
        names << q.record().fieldName(i);
    return names;
}

const ListCase kCases[] = {
    {"stock in", 15, 10, 5, {4, 6, 7, 8, 9}, true,
     [](PdtStockDao& d, const QString& code, int partner, const QDate& day) {
         // Books 3 at 10.5 with 2 added, so column 7 comes to 3 × 10.5 + 2 = 33.5.
         d.PdtBuyIn(code, QString(), 3, 10.5, 2, 10, QString(), partner, 1, day, QStringLiteral("备注"));
     },
     [](FinanceDao& f, const PdtFilterNode& n, int partner) { return f.GetPdtIncListSql(n, {}, kFirst, kLast, partner); },
     [](const QVariantList& r, const std::string& w) {
         EXPECT_NEAR(D(r, 7), D(r, 4) * D(r, 5) + D(r, 6), 1e-4) << w;
         EXPECT_NEAR(D(r, 9), D(r, 7) - D(r, 8), 1e-4) << w;
         EXPECT_NEAR(D(r, 7), 33.5, 1e-4) << w;
     },
     [](FinanceDao& f, const PdtFilterNode& n, int partner) { return f.GetPdtIncListPaged(n, {}, kFirst, kLast, partner); }},
    {"return to supplier", 15, 10, 5, {4, 6, 7, 8, 9}, false,
     [](PdtStockDao& d, const QString& code, int partner, const QDate& day) {
         // Same figures as a stock in, but the 2 is taken off: 3 × 10.5 − 2 = 29.5.
         d.PdtBuyReturn(code, QString(), 3, 10.5, 2, 10, partner, 1, day, QStringLiteral("备注"));
     },
     [](FinanceDao& f, const PdtFilterNode& n, int) { return f.GetSupplierReturnListSql(n, {}, kFirst, kLast); },
     [](const QVariantList& r, const std::string& w) {
         EXPECT_NEAR(D(r, 7), D(r, 4) * D(r, 5) - D(r, 6), 1e-4) << w;
         EXPECT_NEAR(D(r, 9), D(r, 7) - D(r, 8), 1e-4) << w;
         EXPECT_NEAR(D(r, 7), 29.5, 1e-4) << w;
     },
     [](FinanceDao& f, const PdtFilterNode& n, int) { return f.GetSupplierReturnListPaged(n, {}, kFirst, kLast); }},
    {"stock out", 17, 11, 5, {4, 6, 7, 8, 9, 10}, true,
     [](PdtStockDao& d, const QString& code, int partner, const QDate& day) {
         // Sells 3 at 2.5, so column 6 is 7.5, and 7.5 less columns 7 and 9 must leave 1.5 in
         // column 10.
         d.PdtSellOut(code, QString(), 3, 2.5, 1, 5, QString(), 1, day, 1, partner, QStringLiteral("备注"));
     },
     [](FinanceDao& f, const PdtFilterNode& n, int partner) { return f.GetPdtDecListSql(n, {}, kFirst, kLast, partner); },
     [](const QVariantList& r, const std::string& w) {
         EXPECT_NEAR(D(r, 6), D(r, 4) * D(r, 5), 1e-4) << w;
         EXPECT_NEAR(D(r, 10), D(r, 6) - D(r, 7) - D(r, 9), 1e-4) << w;
         EXPECT_NEAR(D(r, 10), 1.5, 1e-4) << w;
     },
     [](FinanceDao& f, const PdtFilterNode& n, int partner) { return f.GetPdtDecListPaged(n, {}, kFirst, kLast, partner); }},
    {"return from client", 17, 11, 5, {4, 6, 7, 8, 9, 10}, false,
     [](PdtStockDao& d, const QString& code, int partner, const QDate& day) {
         // Same sale figures returned. Here column 7 is added rather than taken off, so column 10
         // must come to 3.5.
         d.PdtSellReturn(code, QString(), 3, 2.5, 1, 5, 1, day, 1, partner, QStringLiteral("备注"));
     },
     [](FinanceDao& f, const PdtFilterNode& n, int) { return f.GetClientReturnListSql(n, {}, kFirst, kLast); },
     [](const QVariantList& r, const std::string& w) {
         EXPECT_NEAR(D(r, 6), D(r, 4) * D(r, 5), 1e-4) << w;
         EXPECT_NEAR(D(r, 10), D(r, 6) + D(r, 7) - D(r, 9), 1e-4) << w;
         EXPECT_NEAR(D(r, 10), 3.5, 1e-4) << w;
     },
     [](FinanceDao& f, const PdtFilterNode& n, int) { return f.GetClientReturnListPaged(n, {}, kFirst, kLast); }},
};

class MovementListTest : public PartnerTest {
protected:
    void SetUp() override
    {
        PartnerTest::SetUp();
        // The category codes P-1 and P-10 share a prefix, so a category filter matching by plain
        // prefix would let X9 into P-1. A_1 has an underscore where AB1 has B, and SQL LIKE reads
        // an underscore as any single character, so a product filter on A_1 must not also return
        // AB1.
        Exec(QStringLiteral("INSERT INTO ProductDefine (Pdt_Name, ParentCode, PdtCode, SortFlg, QryCode) VALUES "
                            "('类一', 'P', 'C1', 1, 'P-1'), ('甲品', 'P-1', 'A_1', 0, 'P-1-1'), "
                            "('乙品', 'P-1', 'AB1', 0, 'P-1-2'), ('类十', 'P', 'C10', 1, 'P-10'), "
                            "('丙品', 'P-10', 'X9', 0, 'P-10-1')"));
        // Partner 2 of each kind is deleted during the main test, so its records show an empty
        // partner name.
        Exec(QStringLiteral("INSERT INTO SupplierInfo (Id, SupplierName) VALUES (1, '供货甲'), (2, '供货乙')"));
        Exec(QStringLiteral("INSERT INTO ClientInfo (Id, ClientName) VALUES (1, '客户甲'), (2, '客户乙')"));
    }

    // A node for a whole category, matched by its query code with SortFlg set.
    static PdtFilterNode Category(const char* qry)
    {
        PdtFilterNode n;
        n.SortFlg = true;
        n.QryCode = QString::fromLatin1(qry);
        return n;
    }
    // A node for one product, matched by its code alone.
    static PdtFilterNode Product(const char* code)
    {
        PdtFilterNode n;
        n.PdtCode = QString::fromLatin1(code);
        return n;
    }
};

// Books the same set of records for each list and reads them back by node, dates and
// partner: first and last day in, the days around out, another category out, a deleted
// partner listed with an empty name, newest first, the totals row last with the sums; and
// the same read a page at a time.
TEST_F(MovementListTest, ListsShowTheBookedRecordsWithTheirTotalsLast)
{
    // Every case starts from empty record tables, so rows booked for an earlier list cannot show
    // up in a later one.
    for (const ListCase& c : kCases) {
        SCOPED_TRACE(c.name);
        for (const char* t : {"PdtIncRecord", "SupplierPdtReturn", "PdtDecRecord", "ClientPdtReturn"})
            Exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        // Partner 2 was deleted at the end of the previous case. INSERT OR IGNORE puts it back
        // without failing on the first pass, where SetUp's row is still there.
        Exec(QStringLiteral("INSERT OR IGNORE INTO SupplierInfo (Id, SupplierName) VALUES (2, '供货乙')"));
        Exec(QStringLiteral("INSERT OR IGNORE INTO ClientInfo (Id, ClientName) VALUES (2, '客户乙')"));
        PdtStockDao stock;
        // Five bookings: two inside the range in P-1 with different partners, one the day before
        // and one the day after to test the bounds, and X9 in the other category. AB1 is booked
        // later both by date and by insertion, so newest first puts it before A_1.
        c.book(stock, QStringLiteral("A_1"), 1, kFirst);
        c.book(stock, QStringLiteral("AB1"), 2, kLast);
        c.book(stock, QStringLiteral("A_1"), 1, kFirst.addDays(-1));
        c.book(stock, QStringLiteral("A_1"), 1, kLast.addDays(1));
        c.book(stock, QStringLiteral("X9"), 1, kFirst.addDays(3));
        // Removing partner 2 after booking leaves its AB1 record pointing at no partner, and the
        // list must still show that record with an empty name.
        Exec(QStringLiteral("DELETE FROM SupplierInfo WHERE Id = 2"));
        Exec(QStringLiteral("DELETE FROM ClientInfo WHERE Id = 2"));
        FinanceDao fin;

        struct Query {
            const char* what;
            PdtFilterNode node;
            int partner;
            QStringList codes; // expected, newest first
        };
        QList<Query> queries{{"category", Category("P-1"), -1, {"AB1", "A_1"}},
                             {"one product", Product("A_1"), -1, {"A_1"}},
                             {"other category", Category("P-10"), -1, {"X9"}},
                             {"empty category", Category("P-7"), -1, {}}};
        // Lists with partnerFilter drop AB1, which was booked for partner 2.
        queries << Query{"partner 1", Category("P-1"), 1,
                         c.partnerFilter ? QStringList{"A_1"} : QStringList{"AB1", "A_1"}};

        for (const Query& q : queries) {
            const std::string where = std::string(c.name) + " / " + q.what;
            const Table rows = FetchAll(c.list(fin, q.node, q.partner));
            // Read a page at a time (one record a page, so every page follows a key), with
            // its totals row from its own statement, the list is the same, with the same
            // column names.
            const PagedSql paged = c.paged(fin, q.node, q.partner);
            // Paging follows Id, which is why the loop below takes the last column of a page's
            // last row as the next starting key.
            EXPECT_EQ(paged.keyFields, QStringList{QStringLiteral("Id")}) << where;
            Table pages;
            // An empty key starts from the first record. Each pass asks for one row after the
            // previous key and stops on the first empty page.
            for (QVariantList after;;) {
                const Table page = FetchAll(paged.Page(after, 1));
                if (page.isEmpty())
                    break;
                pages << page;
                after = {page.last().last()};
            }
            // The totals row read on its own ends with the count of the records.
            Table totals = FetchAll(paged.totals);
            ASSERT_EQ(totals.size(), 1) << where;
            // takeLast strips the count so the rest matches the full list's totals row. With one
            // record a page, the number of pages is the record count.
            EXPECT_EQ(totals[0].takeLast().toInt(), pages.size()) << where;
            pages << totals;
            // The pages with the totals row appended must equal the full list row for row, order
            // included.
            EXPECT_EQ(pages, rows) << where;
            EXPECT_EQ(Names(paged.totals), Names(paged.rows) + QStringList{paged.countField}) << where;
            EXPECT_TRUE(ReachesAsListed(paged)) << where;
            EXPECT_EQ(Names(paged.rows), Names(c.list(fin, q.node, q.partner))) << where;
            // One row per expected record plus the totals row, so the empty category still yields
            // a single totals row.
            ASSERT_EQ(rows.size(), q.codes.size() + 1) << where;
            QList<double> sums(c.width, 0.0);
            for (qsizetype i = 0; i < q.codes.size(); ++i) {
                const QVariantList& r = rows[i];
                ASSERT_EQ(r.size(), c.width) << where;
                EXPECT_EQ(r.at(1).toString(), q.codes[i]) << where;
                // The flag column before the key is 0 on every record row.
                EXPECT_EQ(r.at(c.width - 2).toString(), QStringLiteral("0")) << where;
                c.rowCheck(r, where);
                for (int col : c.sumColumns)
                    sums[col] += D(r, col);
                if (r.at(1).toString() == QStringLiteral("AB1")) {
                    EXPECT_EQ(r.at(0).toDate(), kLast) << where;
                    EXPECT_EQ(r.at(2).toString(), QStringLiteral("乙品")) << where;
                    EXPECT_TRUE(r.at(c.partnerColumn).toString().isEmpty()) << where << " deleted partner";
                } else if (r.at(1).toString() == QStringLiteral("A_1")) {
                    EXPECT_EQ(r.at(0).toDate(), kFirst) << where;
                    // Lists of width 15 show supplier names, and those of width 17 show client
                    // names.
                    EXPECT_EQ(r.at(c.partnerColumn).toString(), c.width == 15 ? QStringLiteral("供货甲") : QStringLiteral("客户甲")) << where;
                }
                EXPECT_EQ(r.at(c.width - 3).toString(), QStringLiteral("备注")) << where;
                // Keys must fall strictly from row to row, which checks newest first alongside the
                // dates.
                if (i > 0)
                    EXPECT_LT(r.last().toInt(), rows[i - 1].last().toInt()) << where;
            }
            const QVariantList& t = rows.last();
            ASSERT_EQ(t.size(), c.width) << where;
            EXPECT_EQ(t.at(0).toString(), QStringLiteral("合计")) << where;
            // The totals row carries flag 1 and key 0.
            EXPECT_EQ(t.at(c.width - 2).toString(), QStringLiteral("1")) << where;
            EXPECT_EQ(t.last().toInt(), 0) << where;
            EXPECT_EQ(D(t, c.priceColumn), 0.0) << where;
            // Covers columns 1 through width − 3, the remark included. A sum column is matched
            // within 1e-3, and any other column except the price must be blank. Messages give
            // 1-based column numbers.
            for (int col = 1; col < c.width - 2; ++col) {
                if (c.sumColumns.contains(col))
                    EXPECT_NEAR(D(t, col), sums[col], 1e-3) << where << " column " << col + 1;
                else if (col != c.priceColumn)
                    EXPECT_TRUE(t.at(col).toString().isEmpty()) << where << " column " << col + 1;
            }
        }
    }
}

// The partner id and the node's codes travel as bound values, never as SQL text.
TEST_F(MovementListTest, OutsideTextIsBoundNotSpliced)
{
    FinanceDao fin;
    // Both the code, which holds quotes and SQL operators, and partner 42 must stay out of the
    // statement text.
    PdtFilterNode n = Product("x' OR '1'='1");
    const SqlFragment f = fin.GetPdtDecListSql(n, {}, kFirst, kLast, 42);
    EXPECT_FALSE(f.sql.contains(QStringLiteral("x' OR"))) << f.sql.toStdString();
    EXPECT_FALSE(f.sql.contains(QStringLiteral("42"))) << f.sql.toStdString();
    // No record carries that code, so only the totals row comes back.
    EXPECT_EQ(FetchAll(f).size(), 1);
}

} // namespace
