#pragma once
#include "core/BaseDao.h"
#include "products/PdtDefineInfo.h"
#include "products/StockKey.h"
#include "products/StyleInfo.h"

#include <QList>
#include <QSqlRecord>
#include <QString>

#include <optional>

// Data access of the style groups (StyleDefine), their values (AllStyle), the groups bound
// to each product (PdtStyle), and the rows of the product tree (ProductDefine).
// Every value is bound; every failure throws DbError.
class PdtStyleDao : public BaseDao {
public:
    // --- rows of the product tree
    // A record filled from a ProductDefine row (MaxChildCodeInt 0, no Styles).
    static PdtDefineInfo ReadPdtDefine(const QSqlRecord& row);
    // Inserts the record as a ProductDefine row (the database gives the Id) and raises the
    // stored tree's version, in one transaction; returns the Id.
    qint64 AddPdtDefine(const PdtDefineInfo& info);
    // The stored product tree's version ("PdtTreeVersion" setting; 0 when the row is
    // missing). Every write of product rows or bindings raises it (the row is made when
    // missing), so a whole-tree save from nodes read before is refused (ProductTree).
    qint64 GetTreeVersion();
    void RaiseTreeVersion();
    // The ProductDefine columns the program writes, in order, and a record's values for them.
    static const QStringList& PdtDefineColumns();
    static QVariantList PdtDefineValues(const PdtDefineInfo& info);

    // --- groups
    // "0": every group, active and deleted, with InUse. Any other code: the groups bound
    // to that product (InUse -1). Both in ascending group Id, Index = position in the
    // result; no value when no row comes back.
    std::optional<QList<StyleInfo>> GetStyles(const QString& pdtCode);
    // Binds the groups of `styles` to the product, one PdtStyle row each, and raises the
    // stored tree's version, all in one transaction; nothing for no list or an empty one.
    void SavePdtStyles(const QString& pdtCode, const QList<StyleInfo>* styles);
    void SavePdtStyles(const QString& pdtCode, const std::optional<QList<StyleInfo>>& styles)
    {
        SavePdtStyles(pdtCode, styles ? &*styles : nullptr);
    }
    // A new active group with the record's code and name; returns its Id.
    qint64 AddStyle(const StyleInfo& style);
    // Rewrites code and name of group `id`.
    void UpdateStyle(int id, const StyleInfo& style);
    // Deletes group `id` softly (InUse 0).
    void RemoveStyle(int id);
    // The Id of the active group named `name`, or -1.
    int FindStyleIdByName(const QString& name);
    // The code of a product bound to group `id`, or "0" when none is.
    QString FirstPdtUsingStyle(int id);

    // --- stock keys
    // The style key of a stock row or order line of product `pdtCode` in its one form:
    // one existing value of each group the product is bound to, in the product's group
    // order (as BuildStyleIdValueString builds it from GetStyles(pdtCode) and the value
    // ids), the empty key for a product without style groups. The same pairs in another
    // order ("5:40,3:12") are brought to that form ("3:12,5:40"); anything else throws
    // StyleKeyError (a StockError) whose Chinese message names the product and what is
    // wrong, and whose members name the fault, the group and the value. A code that
    // names no product or a category throws StockError. See products/StockKey.h; a
    // caller with many lines keeps one StockKeyForm for them instead.
    QString NormalizeStockKey(const QString& pdtCode, const QString& styleString);

    // --- values
    // The values of group `styleId` (-1: of every group), ordered by name; no value when
    // there is none.
    std::optional<QList<StyleAttrInfo>> GetStyleItems(int styleId);
    // A new value of group `styleId`; returns its Id.
    qint64 AddStyleItem(int styleId, const QString& name);
    void RenameStyleItem(int id, const QString& name);
    bool StyleItemExists(int styleId, const QString& name);
    void DeleteStyleItem(int id);
    // Deletes every value of group `styleId`.
    void DeleteStyleItems(int styleId);

    // Deletes group `id` the way the style editor does: its values for good, the group
    // softly, both or neither; only while no product is bound to the group, checked in
    // the same statement that deletes it (a binding saved meanwhile keeps the group).
    // Says which case happened.
    DeleteOutcome DeleteStyleGroup(int id);
};
