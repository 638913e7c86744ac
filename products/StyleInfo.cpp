/*
 * Linear scan for the insertion point; equal Index goes after existing items.
 */
#include "products/StyleInfo.h"

int FindStyleInsertIndex(const QList<StyleInfo>& list, const StyleInfo& item)
{
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).Index > item.Index)
            return i;
    }
    return int(list.size());
}
