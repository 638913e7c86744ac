#pragma once
#include "core/BaseDao.h"
#include "core/DbTypes.h"
#include "partners/PartnerDaoSupport.h"
#include "partners/SupplierInfo.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Data access of the suppliers (table SupplierInfo).
//
// Every value is bound; every failure throws DbError. A supplier's name is required ("0"
// or blanks are refused); the other texts are stored as given.
class SupplierDao : public BaseDao {
public:
    // Appends every supplier with Id and SupplierName only, by name (the cached list).
    void GetAllSuppliers(QList<SupplierInfo>& list);
    // The whole row, nullopt when there is none.
    std::optional<SupplierInfo> GetSupplierById(int id);
    // The supplier grid. Columns: 0 name, 1 address, 2 source (FullName of its ComeFrom
    // code), 3 level (FullName of its SupplierLevel code), 4 fixed phone, 5 mobile,
    // 6 e-mail, 7 QQ, 8 WangWang, 9 remark, 10 Id; by name. A supplier whose type or level
    // names no code row is not listed. The name filter is matched literally as "contains"
    // with the text as typed (leading and trailing blanks kept); "0" or blanks add
    // nothing. Type and level: -1 is any.
    SqlFragment GetSupplierListSql(const QString& name, int type, int level) const;
    // Inserts the supplier; returns its new Id.
    int AddSupplier(const SupplierInfo& supplier);
    // Rewrites the supplier with the record's Id. Throws when the supplier is gone.
    void UpdateSupplier(const SupplierInfo& supplier);
    // Deletes the supplier unless the books name it (FinanceDao::SupplierCanDelete), the
    // check and the delete in one transaction.
    DeleteResult DeleteSupplier(int id);
    // Appends the e-mail of every supplier (empty ones included), by Id.
    void GetAllSupplierEMails(QStringList& list);

    static QString InUseText() { return QStringLiteral("此供应商有账务往来信息,不能被删除;"); }
    static QString NoNameText() { return QStringLiteral("供应商名称不能为空,请重新输入!"); }
};
