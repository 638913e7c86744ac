#pragma once
#include <QString>

// A customer-service staff member (a row of table EmployeeInfo). The cached staff list
// holds the active members with Id, EmployeeName and Salary only.
struct EmployeeInfo {
    int Id = -1;
    QString EmployeeName;
    int EmployeeType = 0;     // Codes.Id of category EmployeeType
    QString EMail;
    QString MSN;
    QString QQ;
    QString WangWang;
    QString Phone;
    double Salary = 0;        // monthly base salary
    int Shop = 0;             // Shop.Id
    QString Rem;
};
