#pragma once
#include "core/BaseDao.h"
#include "core/DbTypes.h"
#include "partners/ClientInfo.h"
#include "partners/PartnerDaoSupport.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Data access of the clients (table ClientInfo).
//
// Every value is bound; every failure throws DbError. A client's name is required ("0" or
// blanks are refused); the other texts are stored as given (the windows trim them).
class ClientDao : public BaseDao {
public:
    // Appends every client with Id and ClientName only, by name (the cached client list).
    void GetAllClients(QList<ClientInfo>& list);
    // The largest client Id, 0 when there is none.
    int GetMaxClientId();
    // The whole row, nullopt when there is none.
    std::optional<ClientInfo> GetClientById(int id);
    // The client grid. Columns: 0 name, 1 source (FullName of its ComeFrom code),
    // 2 phone, 3 e-mail, 4 QQ, 5 MSN, 6 WangWang, 7 level (FullName of its ClientLevel
    // code), 8 address, 9 remark, 10 Id; by name. A client whose source or level names no
    // code row is not listed (the cached list still holds it). The name filter is trimmed
    // and matched literally as "contains"; "0" or blanks add nothing. Type and level: -1
    // is any.
    SqlFragment GetClientListSql(const QString& name, int type, int level) const;
    // Inserts the client; returns its new Id.
    int AddClient(const ClientInfo& client);
    // Rewrites the client with the record's Id and gives every sales order of the client
    // (any state) its new name, in one transaction. Throws when the client is gone.
    void UpdateClient(const ClientInfo& client);
    // Deletes the client unless the books name it (FinanceDao::ClientCanDelete); the check
    // and the delete run in one transaction, so nothing can name it in between.
    DeleteResult DeleteClient(int id);
    // Appends the e-mail of every client (empty ones included), by Id.
    void GetAllClientEMails(QStringList& list);

    static QString InUseText() { return QStringLiteral("此客户有账务往来信息,不能被删除;"); }
    static QString NoNameText() { return QStringLiteral("客户名称不能为空,请重新输入!"); }
};
