#pragma once
#include <QString>

// A client (a row of table ClientInfo). The cached client list holds Id and ClientName
// only.
struct ClientInfo {
    int Id = -1;
    int ClientType = 0;       // Codes.Id of category ComeFrom (the client's source)
    QString ClientName;
    QString Phone;
    QString EMail;
    QString QQ;
    QString MSN;
    QString WangWang;
    int ClientLevel = 0;      // Codes.Id of category ClientLevel
    QString Addr;
    QString Rem;
};
