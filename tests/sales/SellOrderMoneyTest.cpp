// The money fields of the sales order editor per state, and the columns of the list row
// the editor and the list windows share.
#include "core/DBMgr.h"
#include "core/SqlFragments.h"
#include "sales/OrderDao.h"
#include "sales/SellOrderListColumns.h"
#include "sales/SellOrderMoney.h"
#include "support/TestEnv.h"

#include <QSqlQuery>
#include <QSqlRecord>

using namespace SellOrderMoney;

// Total subtracts its second and third arguments from the first and prints the result with at most
// two decimals, dropping trailing zeros: 100 - 10 - 5 gives 85.
TEST(SellOrderMoneyTest, TotalReceivedAndReceivablePerState)
{
    EXPECT_EQ(Total(QStringLiteral("100"), QStringLiteral("10"), QStringLiteral("5")), QStringLiteral("85"));
    // Both "-" and the empty string count as zero, and 85.555 rounds up to 85.56.
    EXPECT_EQ(Total(QStringLiteral("85.555"), QStringLiteral("-"), QStringLiteral("")), QStringLiteral("85.56"));
    // The result is not floored at zero: 10 - 12.5 gives -2.5.
    EXPECT_EQ(Total(QStringLiteral("10"), QStringLiteral("12.5"), QStringLiteral("0")), QStringLiteral("-2.5"));
    // Large amounts keep their cents (through 4-byte floats: 131072.02 and 1234567.88).
    EXPECT_EQ(Total(QStringLiteral("131072.01"), QStringLiteral("0"), QStringLiteral("0")), QStringLiteral("131072.01"));
    EXPECT_EQ(Total(QStringLiteral("1234568.89"), QStringLiteral("1"), QStringLiteral("0")), QStringLiteral("1234567.89"));

    struct Case {
        int state;
        QString received;
        QString wantReceived, wantReceivable;
    };
    // Each case runs Apply with a total of 85. States 90 and 110 keep the received text and owe
    // the rest: 85 - 60 = 25, or -15 when 100 was received. An unreadable "." is kept as typed and
    // counts as 0, so 85 is owed. State 91 sets received to the total and 92 sets it to 0; both
    // owe 0. States 88 and 89 keep received but owe 0.
    const Case cases[] = {
        {90, QStringLiteral("60"), QStringLiteral("60"), QStringLiteral("25")},
        {110, QStringLiteral("100"), QStringLiteral("100"), QStringLiteral("-15")},
        {110, QStringLiteral("."), QStringLiteral("."), QStringLiteral("85")},
        {91, QStringLiteral("3"), QStringLiteral("85"), QStringLiteral("0")},
        {92, QStringLiteral("60"), QStringLiteral("0"), QStringLiteral("0")},
        {88, QStringLiteral("20"), QStringLiteral("20"), QStringLiteral("0")},
        {89, QStringLiteral("85"), QStringLiteral("85"), QStringLiteral("0")},
    };
    for (const Case& c : cases) {
        const Income i = Apply(c.state, QStringLiteral("85"), c.received);
        // Streaming the state into the message names the failing case.
        EXPECT_EQ(i.received, c.wantReceived) << c.state;
        EXPECT_EQ(i.receivable, c.wantReceivable) << c.state;
    }
}

TEST(SellOrderMoneyTest, PickedStateAndStoredAmounts)
{
    struct Case {
        int state;
        QString label, received, receivable;
    };
    // ForPickedState gets a total of 100 and a stored amount of 30. States 90 and 110 show 30
    // received and 70 owed. State 91 shows the whole 100 and state 92 shows nothing. State 89
    // shows the 30 under the advance label, with nothing owed.
    const Case cases[] = {
        {90, QStringLiteral("实收"), QStringLiteral("30"), QStringLiteral("70")},
        {110, QStringLiteral("实收"), QStringLiteral("30"), QStringLiteral("70")},
        {91, QStringLiteral("实收"), QStringLiteral("100"), QStringLiteral("0")},
        {92, QStringLiteral("实收"), QStringLiteral("0"), QStringLiteral("0")},
        {89, QStringLiteral("预收"), QStringLiteral("30"), QStringLiteral("0")},
    };
    for (const Case& c : cases) {
        const Pick p = ForPickedState(c.state, QStringLiteral("100"), 30);
        EXPECT_EQ(p.label, c.label) << c.state;
        EXPECT_EQ(p.income.received, c.received) << c.state;
        EXPECT_EQ(p.income.receivable, c.receivable) << c.state;
    }
    EXPECT_EQ(ReceivedLabel(88), QStringLiteral("预收"));
    EXPECT_EQ(ReceivedLabel(110), QStringLiteral("实收"));

    // Advance states store the field as advance; the others as received, keeping the row's advance.
    const Stored advance = StoredIncome(89, QStringLiteral("40"), 30);
    // StoredIncome(89, "40", 30) stores the typed 40 as advance and zero as received.
    EXPECT_DOUBLE_EQ(advance.preIncome, 40);
    EXPECT_DOUBLE_EQ(advance.actuallyIncome, 0);
    const Stored received = StoredIncome(90, QStringLiteral("40"), 30);
    // State 90 keeps the row's 30 as advance and stores the typed 40 as received.
    EXPECT_DOUBLE_EQ(received.preIncome, 30);
    EXPECT_DOUBLE_EQ(received.actuallyIncome, 40);
}

// The fixture gives a database connection, so the list statement is prepared against the program's
// schema.
class SellOrderListColumnsTest : public DbTest {};

TEST_F(SellOrderListColumnsTest, NamedColumnsMatchTheListStatement)
{
    OrderDao dao;
    // Only the statement's columns are checked here. Every filter therefore gets an empty string,
    // -1 or a null date-time.
    const SqlFragment f = dao.GetSellOrderListSql(QString(), QString(), QString(), QString(), -1, -1, -1, -1, -1,
                                                  QDateTime(), QDateTime());
    QSqlQuery q(GetDBMgr()->GetConnection());
    q.prepare(f.sql);
    // The fragment's values are bound by position, in the order the statement's placeholders take
    // them.
    for (const QVariant& v : f.params)
        q.addBindValue(v);
    ASSERT_TRUE(q.exec());
    // After exec, the record lists the result columns whether or not any row matched.
    const QSqlRecord r = q.record();
    // Each list index is checked against the statement's column name at that position. A column
    // that is inserted or moved in the statement makes this check fail.
    const std::pair<int, const char*> named[] = {
        {SellOrderListCol::OrderId, "OrderId"},         {SellOrderListCol::OrderDate, "OrderDate"},
        {SellOrderListCol::ClientFrom, "ClientFrom"},   {SellOrderListCol::WarehouseName, "WarehouseName"},
        {SellOrderListCol::OrderPrice, "OrderPrice"},   {SellOrderListCol::PreIncome, "PreIncome"},
        {SellOrderListCol::ActuallyIncome, "ActuallyIncome"}, {SellOrderListCol::StateName, "StateName"},
        {SellOrderListCol::PostFee, "PostFee"},         {SellOrderListCol::ChargeName, "ChargeName"},
        {SellOrderListCol::OperatorName, "OperatorName"}, {SellOrderListCol::InitOrderId, "InitOrderId"},
        {SellOrderListCol::Rem, "Rem"},                 {SellOrderListCol::Id, "Id"},
        {SellOrderListCol::SellState, "SellState"},     {SellOrderListCol::OrderCost, "OrderCost"},
        {SellOrderListCol::ClientId, "ClientId"},       {SellOrderListCol::WarehouseId, "WarehouseId"},
    };
    for (const auto& [index, name] : named)
        EXPECT_EQ(r.fieldName(index), QString::fromLatin1(name)) << index;
    // WarehouseId is the highest index, so equal counts prove that the statement has no columns
    // after it.
    EXPECT_EQ(r.count(), SellOrderListCol::WarehouseId + 1);
}
