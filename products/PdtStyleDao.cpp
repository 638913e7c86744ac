/*
 * Reads and writes product definitions (ProductDefine), style groups (StyleDefine), their items
 * (AllStyle) and the links from products to groups (PdtStyle) through the BaseDao helpers. Adding
 * a product definition or linking styles to a product runs in a Transaction and raises the
 * PdtTreeVersion counter in SysSetting before the commit, so a reader can compare GetTreeVersion
 * with a value it saw earlier to tell whether the product tree has changed. The list reads walk
 * the selected rows, then finish Query, and return nullopt rather than an empty list when nothing
 * matched. Style groups are retired by clearing InUse instead of being deleted.
 */
#include "products/PdtStyleDao.h"

#include "core/Transaction.h"

#include <QSqlField>

namespace {
// Reads a column by name; a NULL or unknown column gives an empty string or 0, as QVariant
// converts an invalid value.
QString Text(const QSqlRecord& r, const char* name) { return r.value(QLatin1String(name)).toString(); }
int Int(const QSqlRecord& r, const char* name) { return r.value(QLatin1String(name)).toInt(); }
} // namespace

// Maps one ProductDefine row by column name, so the column order of the select does not matter;
// any nonzero SortFlg reads as true, and MaxChildCodeInt is set to 0 rather than read from the
// row.
PdtDefineInfo PdtStyleDao::ReadPdtDefine(const QSqlRecord& r)
{
    PdtDefineInfo p;
    p.Id = Int(r, "Id");
    p.PdtIndex = Int(r, "PdtIndex");
    p.PdtCodeInt = Int(r, "PdtCodeInt");
    p.Pdt_Name = Text(r, "Pdt_Name");
    p.Pdt_FullName = Text(r, "Pdt_FullName");
    p.ParentCode = Text(r, "ParentCode");
    p.PdtCode = Text(r, "PdtCode");
    p.QryCode = Text(r, "QryCode");
    p.WebId = Text(r, "WebId");
    p.WebUrl = Text(r, "WebUrl");
    p.Rem = Text(r, "Rem");
    p.BarCode = Text(r, "BarCode");
    p.Unit = Text(r, "Unit");
    p.SortFlg = Int(r, "SortFlg") != 0;
    p.DefaultPrice = r.value(QStringLiteral("DefaultPrice")).toDouble();
    p.MaxChildCodeInt = 0;
    return p;
}

// InsertRecord pairs columns with PdtDefineValues by position, so the two lists must stay in the
// same order; the static list is built on the first call.
const QStringList& PdtStyleDao::PdtDefineColumns()
{
    static const QStringList cols = {
        QStringLiteral("Pdt_Name"), QStringLiteral("Pdt_FullName"), QStringLiteral("ParentCode"),
        QStringLiteral("PdtCode"),  QStringLiteral("PdtCodeInt"),   QStringLiteral("PdtIndex"),
        QStringLiteral("SortFlg"),  QStringLiteral("WebId"),        QStringLiteral("WebUrl"),
        QStringLiteral("Rem"),      QStringLiteral("DefaultPrice"), QStringLiteral("BarCode"),
        QStringLiteral("Unit"),     QStringLiteral("QryCode")};
    return cols;
}

// SortFlg is stored as 1 or 0; each value sits at the position of its column in PdtDefineColumns.
QVariantList PdtStyleDao::PdtDefineValues(const PdtDefineInfo& p)
{
    return {p.Pdt_Name, p.Pdt_FullName, p.ParentCode, p.PdtCode, p.PdtCodeInt, p.PdtIndex,
            p.SortFlg ? 1 : 0, p.WebId, p.WebUrl, p.Rem, p.DefaultPrice, p.BarCode, p.Unit, p.QryCode};
}

qint64 PdtStyleDao::AddPdtDefine(const PdtDefineInfo& info)
{
    // The insert and the version raise are committed together, so a new product is never visible
    // without the counter having moved.
    Transaction tx;
    const qint64 id = InsertRecord(QStringLiteral("ProductDefine"), PdtDefineColumns(), PdtDefineValues(info));
    RaiseTreeVersion();
    tx.Commit();
    return id;
}

namespace {
const QString kTreeVersionKey = QStringLiteral("PdtTreeVersion");
}

qint64 PdtStyleDao::GetTreeVersion()
{
    // A missing row gives 0, so a tree that has never been changed reads as version 0.
    return Scalar(QStringLiteral("SELECT CAST(SettingValue AS INTEGER) FROM SysSetting WHERE SettingType = ?"),
                  {kTreeVersionKey}, 0)
        .toLongLong();
}

void PdtStyleDao::RaiseTreeVersion()
{
    // An upsert: the first raise creates the row with '1', and later ones add 1 to the stored
    // number, with NULL counted as 0 ('7' becomes '8'); ON CONFLICT needs SettingType to be
    // unique.
    ExecSql(QStringLiteral("INSERT INTO SysSetting(SettingType, SettingValue) VALUES(?, '1') "
                           "ON CONFLICT(SettingType) DO UPDATE SET "
                           "SettingValue = CAST(COALESCE(CAST(SettingValue AS INTEGER), 0) + 1 AS TEXT)"),
            {kTreeVersionKey});
}

std::optional<QList<StyleInfo>> PdtStyleDao::GetStyles(const QString& pdtCode)
{
    QList<StyleInfo> list;
    // The code "0" lists every group, retired ones included, together with InUse; any other code
    // lists only the groups linked to that product and leaves InUse at its default. Index is the
    // position in the list.
    if (pdtCode == QLatin1String("0")) {
        QSqlQuery& q = Select(QStringLiteral("SELECT Id, StyleCode, StyleName, InUse FROM StyleDefine ORDER BY Id"));
        while (q.next()) {
            StyleInfo s;
            s.Id = q.value(0).toInt();
            s.StyleCode = q.value(1).toString();
            s.StyleName = q.value(2).toString();
            s.InUse = q.value(3).toInt();
            s.Index = int(list.size());
            list.append(s);
        }
    } else {
        QSqlQuery& q = Select(QStringLiteral("SELECT StyleDefine.Id, StyleDefine.StyleCode, StyleDefine.StyleName "
                                             "FROM PdtStyle JOIN StyleDefine ON PdtStyle.StyleId = StyleDefine.Id "
                                             "WHERE PdtStyle.PdtCode = ? ORDER BY StyleDefine.Id"),
                              {pdtCode});
        while (q.next()) {
            StyleInfo s;
            s.Id = q.value(0).toInt();
            s.StyleCode = q.value(1).toString();
            s.StyleName = q.value(2).toString();
            s.Index = int(list.size());
            list.append(s);
        }
    }
    Query.finish();
    if (list.isEmpty())
        return std::nullopt;
    return list;
}

void PdtStyleDao::SavePdtStyles(const QString& pdtCode, const QList<StyleInfo>* styles)
{
    // A null or empty list writes nothing and leaves the tree version unchanged.
    if (!styles || styles->isEmpty())
        return;
    Transaction tx;
    {
        // One query object is reused for every link; links the product already has are left in
        // place.
        QSqlQuery q(Connection);
        const QString sql = QStringLiteral("INSERT INTO PdtStyle(PdtCode, StyleCode, StyleId) VALUES(?, ?, ?)");
        for (const StyleInfo& s : *styles)
            Run(q, sql, {pdtCode, s.StyleCode, s.Id});
    }
    RaiseTreeVersion();
    tx.Commit();
}

qint64 PdtStyleDao::AddStyle(const StyleInfo& style)
{
    return InsertRecord(QStringLiteral("StyleDefine"),
                        {QStringLiteral("StyleCode"), QStringLiteral("StyleName"), QStringLiteral("InUse")},
                        {style.StyleCode, style.StyleName, 1});
}

void PdtStyleDao::UpdateStyle(int id, const StyleInfo& style)
{
    UpdateRecordById(QStringLiteral("StyleDefine"), {QStringLiteral("StyleCode"), QStringLiteral("StyleName")},
                     {style.StyleCode, style.StyleName}, QStringLiteral("Id"), id);
}

// Only retires the group; its items and product links stay.
void PdtStyleDao::RemoveStyle(int id)
{
    ExecSql(QStringLiteral("UPDATE StyleDefine SET InUse=0 WHERE Id=?"), {id});
}

int PdtStyleDao::FindStyleIdByName(const QString& name)
{
    // Only groups in use are searched; for duplicate names the lowest Id wins, and -1 means none.
    return Scalar(QStringLiteral("SELECT Id FROM StyleDefine WHERE InUse = 1 AND StyleName = ? ORDER BY Id LIMIT 1"),
                  {name}, -1)
        .toInt();
}

QString PdtStyleDao::FirstPdtUsingStyle(int id)
{
    // Returns "0" when no product links to the group.
    return Scalar(QStringLiteral("SELECT PdtCode FROM PdtStyle WHERE StyleId = ? ORDER BY Id LIMIT 1"), {id},
                  QStringLiteral("0"))
        .toString();
}

std::optional<QList<StyleAttrInfo>> PdtStyleDao::GetStyleItems(int styleId)
{
    QList<StyleAttrInfo> list;
    // styleId -1 lists the items of every group, each with its own StyleId; otherwise only that
    // group's items, sorted by name, then Id.
    QSqlQuery& q = styleId == -1
        ? Select(QStringLiteral("SELECT StyleId, Id, ItemName FROM AllStyle ORDER BY ItemName, Id"))
        : Select(QStringLiteral("SELECT StyleId, Id, ItemName FROM AllStyle WHERE StyleId = ? ORDER BY ItemName, Id"),
                 {styleId});
    while (q.next()) {
        StyleAttrInfo a;
        a.StyleId = styleId == -1 ? q.value(0).toInt() : styleId;
        a.Id = q.value(1).toInt();
        a.ItemName = q.value(2).toString();
        list.append(a);
    }
    Query.finish();
    if (list.isEmpty())
        return std::nullopt;
    return list;
}

qint64 PdtStyleDao::AddStyleItem(int styleId, const QString& name)
{
    // New items start with InUse 0.
    return InsertRecord(QStringLiteral("AllStyle"),
                        {QStringLiteral("ItemName"), QStringLiteral("StyleId"), QStringLiteral("InUse")},
                        {name, styleId, 0});
}

void PdtStyleDao::RenameStyleItem(int id, const QString& name)
{
    UpdateRecordById(QStringLiteral("AllStyle"), {QStringLiteral("ItemName")}, {name}, QStringLiteral("Id"), id);
}

bool PdtStyleDao::StyleItemExists(int styleId, const QString& name)
{
    // With no default, Scalar gives an invalid value when no row matches, which isValid turns into
    // false.
    return Scalar(QStringLiteral("SELECT 1 FROM AllStyle WHERE ItemName = ? AND StyleId = ? LIMIT 1"),
                  {name, styleId})
        .isValid();
}

void PdtStyleDao::DeleteStyleItem(int id)
{
    DeleteRecordById(QStringLiteral("AllStyle"), QStringLiteral("Id"), id);
}

void PdtStyleDao::DeleteStyleItems(int styleId)
{
    DeleteRecordById(QStringLiteral("AllStyle"), QStringLiteral("StyleId"), styleId);
}

DeleteOutcome PdtStyleDao::DeleteStyleGroup(int id)
{
    Transaction tx;
    // Retires the group only when no product links to it, in one statement, so a link added
    // between a check and the update cannot be missed.
    const int rows = ExecSql(QStringLiteral("UPDATE StyleDefine SET InUse=0 WHERE Id=? "
                                            "AND NOT EXISTS(SELECT 1 FROM PdtStyle WHERE StyleId=?)"),
                             {id, id});
    // No row changed means the group is either missing or still linked; the lookup tells the two
    // apart.
    if (rows == 0) {
        const bool exists = Scalar(QStringLiteral("SELECT 1 FROM StyleDefine WHERE Id=?"), {id}).isValid();
        tx.Commit();
        return exists ? DeleteOutcome::InUse : DeleteOutcome::Missing;
    }
    // Items are removed only after the group has been retired.
    DeleteStyleItems(id);
    tx.Commit();
    return DeleteOutcome::Deleted;
}

QString PdtStyleDao::NormalizeStockKey(const QString& pdtCode, const QString& styleString)
{
    // Delegates to StockKeyForm on the same connection, so a key is normalized the same way here
    // as when stock rows are written.
    return StockKeyForm(Connection).Normalize(pdtCode, styleString);
}
