#pragma once
#include <QString>

// A warehouse (a row of table Warehouse); Id 1 is the default warehouse.
struct WarehouseInfo {
    int Id = -1;
    QString Name;
    QString Addr;
    int ChargeMan = 0;        // SysUser.Id of the person in charge
    int Priority = 0;         // 1..100 as entered
    QString Phone;
    QString Rem;
};
