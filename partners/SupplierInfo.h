#pragma once
#include <QString>

// A supplier (a row of table SupplierInfo). The cached supplier list holds Id and
// SupplierName only.
struct SupplierInfo {
    int Id = -1;
    QString SupplierName;
    QString Addr;
    int SupplierType = 0;     // Codes.Id of category ComeFrom
    int SupplierLevel = 0;    // Codes.Id of category SupplierLevel
    QString Phone;
    QString MobilePhone;
    QString EMail;
    QString QQ;
    QString WangWang;
    QString Rem;
};
