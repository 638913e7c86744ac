/*
 * Reads and writes suppliers in table SupplierInfo through BaseDao's query helpers, with a
 * FinanceDao check guarding deletes. Columns and Values give insert and update one shared column
 * order, and the grid query is built as an SqlFragment whose placeholders and params grow
 * together.
 */
#include "partners/SupplierDao.h"

#include "finance/FinanceDao.h"

#include <QSqlQuery>

using namespace partners_detail;

namespace {

// Column names for insert and update. Values must list the fields in this same order, since the
// two lists are passed side by side and paired by position.
const QStringList& Columns()
{
    static const QStringList columns{
        QStringLiteral("SupplierName"), QStringLiteral("Addr"),        QStringLiteral("SupplierType"),
        QStringLiteral("SupplierLevel"), QStringLiteral("Phone"),      QStringLiteral("MobilePhone"),
        QStringLiteral("EMail"),        QStringLiteral("QQ"),          QStringLiteral("WangWang"),
        QStringLiteral("Rem")};
    return columns;
}

QVariantList Values(const SupplierInfo& s)
{
    return {Text(s.SupplierName), Text(s.Addr),  s.SupplierType, s.SupplierLevel, Text(s.Phone),
            Text(s.MobilePhone),  Text(s.EMail), Text(s.QQ),     Text(s.WangWang), Text(s.Rem)};
}

} // namespace

// Only Id and SupplierName are filled; every other field keeps its default. Ordering by Id after
// the name keeps suppliers with equal names in a fixed order.
void SupplierDao::GetAllSuppliers(QList<SupplierInfo>& list)
{
    QSqlQuery& q = Select(QStringLiteral("SELECT Id, SupplierName FROM SupplierInfo ORDER BY SupplierName, Id"));
    while (q.next()) {
        SupplierInfo s;
        s.Id = q.value(0).toInt();
        s.SupplierName = q.value(1).toString();
        list.append(std::move(s));
    }
    q.finish();
}

std::optional<SupplierInfo> SupplierDao::GetSupplierById(int id)
{
    // The value indexes read below follow this column list, so adding or moving a column means
    // shifting them.
    QSqlQuery& q = Select(QStringLiteral("SELECT Id, SupplierName, Addr, SupplierType, SupplierLevel, Phone, "
                                         "MobilePhone, EMail, QQ, WangWang, Rem FROM SupplierInfo WHERE Id = ?"),
                          {id});
    std::optional<SupplierInfo> found;
    if (q.next()) {
        SupplierInfo s;
        s.Id = q.value(0).toInt();
        s.SupplierName = q.value(1).toString();
        s.Addr = q.value(2).toString();
        s.SupplierType = q.value(3).toInt();
        s.SupplierLevel = q.value(4).toInt();
        s.Phone = q.value(5).toString();
        s.MobilePhone = q.value(6).toString();
        s.EMail = q.value(7).toString();
        s.QQ = q.value(8).toString();
        s.WangWang = q.value(9).toString();
        s.Rem = q.value(10).toString();
        found = std::move(s);
    }
    q.finish();
    return found;
}

SqlFragment SupplierDao::GetSupplierListSql(const QString& name, int type, int level) const
{
    SqlFragment f;
    // The inner joins with Codes drop any supplier whose type or level has no code row. WHERE 1=1
    // lets every filter be appended as " and ...".
    f.sql = QStringLiteral("SELECT a.SupplierName, a.Addr, b.FullName AS SourceName, c.FullName AS LevelName, a.Phone, "
                           "a.MobilePhone, a.EMail, "
                           "a.QQ, a.WangWang, a.Rem, a.Id FROM SupplierInfo a "
                           "JOIN Codes b ON a.SupplierType = b.Id JOIN Codes c ON a.SupplierLevel = c.Id WHERE 1=1");
    // The name filter comes first, so any parameter it adds precedes the type and level values, in
    // the same order as the placeholders.
    AppendNameFilter(f, QStringLiteral("a.SupplierName"), name, false);
    // -1 skips a filter. For example, type 3 with level -1 adds only " and a.SupplierType = ?",
    // with 3 as its parameter.
    if (type != -1) {
        f.sql += QStringLiteral(" and a.SupplierType = ?");
        f.params << type;
    }
    if (level != -1) {
        f.sql += QStringLiteral(" and a.SupplierLevel = ?");
        f.params << level;
    }
    f.sql += QStringLiteral(" ORDER BY a.SupplierName, a.Id");
    return f;
}

int SupplierDao::AddSupplier(const SupplierInfo& supplier)
{
    // The name is checked before anything is written, so a refused name leaves the table
    // untouched.
    RequireName(supplier.SupplierName, NoNameText());
    return int(InsertRecord(QStringLiteral("SupplierInfo"), Columns(), Values(supplier)));
}

void SupplierDao::UpdateSupplier(const SupplierInfo& supplier)
{
    RequireName(supplier.SupplierName, NoNameText());
    // RequireRowChanged throws with the given text when the update touched no row, as happens for
    // a deleted supplier.
    RequireRowChanged(UpdateRecordById(QStringLiteral("SupplierInfo"), Columns(), Values(supplier),
                                       QStringLiteral("Id"), supplier.Id),
                      QStringLiteral("要修改的供应商已不存在"));
}

DeleteResult SupplierDao::DeleteSupplier(int id)
{
    // The guard lambda builds its own FinanceDao each time it runs; InUseText is the refusal
    // message.
    return GuardedDelete(*this, QStringLiteral("SupplierInfo"), id,
                         [id] { return FinanceDao().SupplierCanDelete(id); }, InUseText());
}

void SupplierDao::GetAllSupplierEMails(QStringList& list)
{
    QSqlQuery& q = Select(QStringLiteral("SELECT EMail FROM SupplierInfo ORDER BY Id"));
    // Every row adds one entry, empty addresses included, so the list follows Id order row for
    // row.
    while (q.next())
        list << Text(q.value(0).toString());
    q.finish();
}
