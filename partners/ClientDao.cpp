/*
 * Reads and writes the ClientInfo table. Columns and Values list the ten writable fields in one
 * matching order, and both insert and update use them. Reads map result columns by position into
 * ClientInfo. Updating a client also rewrites the client's name on its sell orders, both in one
 * transaction. Deletion goes through GuardedDelete with the finance check.
 */
#include "partners/ClientDao.h"

#include "core/Transaction.h"
#include "finance/FinanceDao.h"

#include <QSqlQuery>

using namespace partners_detail;

namespace {

// Must stay in step with Values: the nth column takes the nth value, so a new field goes into both
// at the same position. Id is not among them.
const QStringList& Columns()
{
    static const QStringList columns{QStringLiteral("ClientName"), QStringLiteral("ClientType"), QStringLiteral("Phone"),
                                     QStringLiteral("EMail"),      QStringLiteral("QQ"),         QStringLiteral("MSN"),
                                     QStringLiteral("WangWang"),   QStringLiteral("ClientLevel"), QStringLiteral("Addr"),
                                     QStringLiteral("Rem")};
    return columns;
}

QVariantList Values(const ClientInfo& c)
{
    // The two code ids go in as plain ints; the text fields pass through Text.
    return {Text(c.ClientName), c.ClientType, Text(c.Phone), Text(c.EMail), Text(c.QQ),
            Text(c.MSN),        Text(c.WangWang), c.ClientLevel, Text(c.Addr), Text(c.Rem)};
}

} // namespace

void ClientDao::GetAllClients(QList<ClientInfo>& list)
{
    // Ordered by name, with Id breaking ties so that equal names keep a fixed order. Rows are
    // appended to list without clearing it.
    QSqlQuery& q = Select(QStringLiteral("SELECT Id, ClientName FROM ClientInfo ORDER BY ClientName, Id"));
    while (q.next()) {
        ClientInfo c;
        c.Id = q.value(0).toInt();
        c.ClientName = q.value(1).toString();
        list.append(std::move(c));
    }
    // Ends the active result of the query Select returned before that query is used again.
    q.finish();
}

int ClientDao::GetMaxClientId()
{
    // COALESCE gives 0 on an empty table instead of null.
    return Scalar(QStringLiteral("SELECT COALESCE(MAX(Id), 0) FROM ClientInfo")).toInt();
}

std::optional<ClientInfo> ClientDao::GetClientById(int id)
{
    QSqlQuery& q = Select(QStringLiteral("SELECT Id, ClientType, ClientName, Phone, EMail, QQ, MSN, WangWang, "
                                         "ClientLevel, Addr, Rem FROM ClientInfo WHERE Id = ?"),
                          {id});
    // Stays empty when no row has the id.
    std::optional<ClientInfo> found;
    if (q.next()) {
        ClientInfo c;
        c.Id = q.value(0).toInt();
        c.ClientType = q.value(1).toInt();
        // Positions follow this SELECT list, where ClientType comes before ClientName, unlike the
        // order in Columns.
        c.ClientName = q.value(2).toString();
        c.Phone = q.value(3).toString();
        c.EMail = q.value(4).toString();
        c.QQ = q.value(5).toString();
        c.MSN = q.value(6).toString();
        c.WangWang = q.value(7).toString();
        c.ClientLevel = q.value(8).toInt();
        c.Addr = q.value(9).toString();
        c.Rem = q.value(10).toString();
        found = std::move(c);
    }
    q.finish();
    return found;
}

SqlFragment ClientDao::GetClientListSql(const QString& name, int type, int level) const
{
    SqlFragment f;
    // Inner joins: a client whose type or level id has no Codes row is not listed.
    f.sql = QStringLiteral("SELECT a.ClientName, b.FullName AS SourceName, a.Phone, a.EMail, a.QQ, a.MSN, a.WangWang, "
                           "c.FullName AS LevelName, "
                           "a.Addr, a.Rem, a.Id FROM ClientInfo a "
                           "JOIN Codes b ON a.ClientType = b.Id JOIN Codes c ON a.ClientLevel = c.Id WHERE 1=1");
    // WHERE 1=1 lets this and every later filter be appended as " and ...".
    AppendNameFilter(f, QStringLiteral("a.ClientName"), name, true);
    // -1 means no filter on type (and below, on level); any other value adds a bound parameter.
    if (type != -1) {
        f.sql += QStringLiteral(" and a.ClientType = ?");
        f.params << type;
    }
    if (level != -1) {
        f.sql += QStringLiteral(" and a.ClientLevel = ?");
        f.params << level;
    }
    f.sql += QStringLiteral(" ORDER BY a.ClientName, a.Id");
    return f;
}

int ClientDao::AddClient(const ClientInfo& client)
{
    RequireName(client.ClientName, NoNameText());
    return int(InsertRecord(QStringLiteral("ClientInfo"), Columns(), Values(client)));
}

void ClientDao::UpdateClient(const ClientInfo& client)
{
    RequireName(client.ClientName, NoNameText());
    // The ClientInfo update and the SellOrders update are committed together by tx.Commit at the
    // end.
    Transaction tx;
    // Zero rows changed means the client no longer exists; the message is raised before any sell
    // order is touched.
    RequireRowChanged(UpdateRecordById(QStringLiteral("ClientInfo"), Columns(), Values(client), QStringLiteral("Id"),
                                       client.Id),
                      QStringLiteral("要修改的客户已不存在"));
    // Sell orders hold a copy of the client name in UserName, so it is rewritten here to match.
    ExecSql(QStringLiteral("UPDATE SellOrders SET UserName = ? WHERE ClientId = ?"), {Text(client.ClientName), client.Id});
    tx.Commit();
}

DeleteResult ClientDao::DeleteClient(int id)
{
    // The lambda hands FinanceDao's check to GuardedDelete, which decides whether the row may go.
    return GuardedDelete(*this, QStringLiteral("ClientInfo"), id, [id] { return FinanceDao().ClientCanDelete(id); },
                         InUseText());
}

void ClientDao::GetAllClientEMails(QStringList& list)
{
    QSqlQuery& q = Select(QStringLiteral("SELECT EMail FROM ClientInfo ORDER BY Id"));
    // One entry per client in Id order, appended to list without clearing it.
    while (q.next())
        list << Text(q.value(0).toString());
    q.finish();
}
