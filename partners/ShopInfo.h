#pragma once
#include <QString>

// A shop (a row of table Shop); Id 1 is the default shop. In the cached shop list both
// Name and ShortName hold the short name, which is what shop combo boxes show.
struct ShopInfo {
    int Id = -1;
    QString Name;
    QString ShortName;
    QString WangWang;
    QString WebUrl;
    int ManagerId = 0;        // SysUser.Id of the responsible user
    QString Addr;
    QString Phone;
    int DefaultWarehouse = 0; // Warehouse.Id
    QString Rem;
};
