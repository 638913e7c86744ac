#pragma once
#include "products/StyleInfo.h"

#include <QList>
#include <QString>

#include <optional>

// One category or product of the product tree: a row of ProductDefine plus the style
// groups bound to it. Tree nodes share these records (see ProductTree).
struct PdtDefineInfo {
    int Id = -1;                      // ProductDefine.Id; -1 when not read from the table
    QString Pdt_Name = QStringLiteral("0");
    QString Pdt_FullName = QStringLiteral("0");
    QString PdtCode = QStringLiteral("0");
    QString QryCode = QStringLiteral("0");
    QString ParentCode = QStringLiteral("0");
    QString Rem;
    QString BarCode;
    QString Unit;
    bool SortFlg = false;             // true = category
    QString WebId;
    QString WebUrl;
    int PdtIndex = 0;                 // position among siblings
    int PdtCodeInt = 0;               // sequence number among siblings (last part of QryCode)
    int MaxChildCodeInt = 0;          // run time: base for numbering a new child
    double DefaultPrice = 0;
    // Style groups bound to the product in ascending group Id; no value when none are
    // bound (an empty list is kept apart from no list).
    std::optional<QList<StyleInfo>> Styles;

    // Drops the bound groups (Styles becomes no list).
    void FreeStyles() { Styles.reset(); }
    // Replaces the bound groups by copies of `list` (StyleInfo::Assign, so InUse stays -1);
    // null drops them, an empty list gives an empty list.
    void SetStyles(const QList<StyleInfo>* list);
    void SetStyles(const std::optional<QList<StyleInfo>>& list) { SetStyles(list ? &*list : nullptr); }

    // The record of the unstored root node "所有类别".
    static PdtDefineInfo MakeRoot();
};
