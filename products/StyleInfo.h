#pragma once
#include <QList>
#include <QString>

// A style group (a colour or size dimension, for example). `Index` is the item's 0-based
// position in the list it was read into; lists of groups bound to a product are held in
// ascending `Index`.
struct StyleInfo {
    QString StyleCode;
    QString StyleName;
    int Id = -1;
    int InUse = -1;
    int Index = -1;

    // Copies code, name, id and position; `InUse` is left as it is.
    void Assign(const StyleInfo& source)
    {
        StyleCode = source.StyleCode;
        StyleName = source.StyleName;
        Id = source.Id;
        Index = source.Index;
    }
};

// A style value of a group.
struct StyleAttrInfo {
    int StyleId = -1;
    int Id = -1;
    QString ItemName;
};

// The position at which `item` is to be inserted into `list` (held in ascending `Index`)
// so that the list stays in that order: before the first item whose `Index` is larger,
// else at the end. Items with equal `Index` keep their insertion order.
int FindStyleInsertIndex(const QList<StyleInfo>& list, const StyleInfo& item);
