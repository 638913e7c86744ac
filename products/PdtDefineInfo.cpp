/*
 * Builds product-tree records: SetStyles replaces the bound style groups with copies made through
 * StyleInfo::Assign, and MakeRoot fills the record of the unstored root category "所有类别".
 */
#include "products/PdtDefineInfo.h"

void PdtDefineInfo::SetStyles(const QList<StyleInfo>* list)
{
    FreeStyles();
    if (!list)
        return;
    QList<StyleInfo> copy;
    copy.reserve(list->size());
    for (const StyleInfo& s : *list) {
        StyleInfo item;
        item.Assign(s);
        copy.append(item);
    }
    Styles = std::move(copy);
}

PdtDefineInfo PdtDefineInfo::MakeRoot()
{
    PdtDefineInfo r;
    r.Pdt_Name = QStringLiteral("所有类别");
    r.Pdt_FullName = QStringLiteral("所有类别");
    r.PdtCode = QStringLiteral("000");
    r.QryCode = QStringLiteral("P");
    r.ParentCode = QStringLiteral("-1");
    r.SortFlg = true;
    return r;
}
