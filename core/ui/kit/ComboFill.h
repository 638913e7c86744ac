#pragma once
#include "core/Utils.h"

#include <QComboBox>
#include <QList>
#include <QString>
#include <QVariant>

// Combo boxes of reference data carry the row id of each record as the item's data
// (never a pointer to a cached record). An item without id ("所有的", "不限", "未分配")
// stands for no filter or for none and reads back as -1.
//
// The fillers take a list of (id, text) pairs, or any list of records (values or
// pointers; the list itself by value or by pointer) with an `Id` member and the
// member named for the filler.

struct IdText {
    qint64 Id = -1;
    QString Text;
};

// The id of the selected item; -1 when nothing is selected or the item has no id.
qint64 GetComboId(const QComboBox* combo);
// Selects the item carrying `id`; returns false (selection unchanged) when none does.
bool SelectComboId(QComboBox* combo, qint64 id);
// Appends one item per pair.
void AddIdItems(QComboBox* combo, const QList<IdText>& items);
// Clears, adds `firstItem` without id when it is not empty, then the pairs; selects item 0.
void FillIdCombo(QComboBox* combo, const QList<IdText>& items, const QString& firstItem = QString());
// True when the box lists exactly these items (text and id; -1 for an item without id), in
// this order. A box shown again need not be cleared and filled when it does: that would
// change its size twice and have the window laid out and painted a second time.
bool ComboHolds(const QComboBox* combo, const QList<IdText>& items);
// The width a box needs to show its longest item whole, measured now (the box's own size
// hint is worked out once, at its first showing, and then keeps the items of that time).
int ComboWidthForItems(const QComboBox* combo);
// Makes the box at least as wide as its longest item (and `least`), as its layout then lays
// it out. Boxes whose items change use this, not QComboBox::AdjustToContents: that policy
// resizes the box itself a moment after its items change, outside the layout, so a box
// shown in front of the user jumps between its own width and the layout's.
void FitComboToItems(QComboBox* combo, int least = 0);

namespace combo_detail {
template <class List, class Fn>
void ForEachRecord(const List& list, Fn&& fn)
{
    if constexpr (utils_detail::Iterable<List>) {
        for (const auto& item : list) {
            if constexpr (utils_detail::HasIdMember<std::decay_t<decltype(item)>>) {
                fn(item);
            } else {
                if (item)
                    fn(*item);
            }
        }
    } else {
        if (list)
            ForEachRecord(*list, fn);
    }
}
} // namespace combo_detail

// Appends one item per record: text = textOf(record), id = record.Id. Returns the list.
template <class List, class TextFn>
const List& AddRecordsToComboBox(QComboBox* combo, const List& list, TextFn textOf)
{
    combo_detail::ForEachRecord(list, [&](const auto& rec) {
        combo->addItem(textOf(rec), QVariant::fromValue<qint64>(static_cast<qint64>(rec.Id)));
    });
    return list;
}

// The (id, text) pairs of a list of records: text = textOf(record), id = record.Id.
template <class List, class TextFn>
QList<IdText> RecordItems(const List& list, TextFn textOf)
{
    QList<IdText> items;
    combo_detail::ForEachRecord(list, [&](const auto& rec) { items.append({static_cast<qint64>(rec.Id), textOf(rec)}); });
    return items;
}

// Append functions of the partner lists (they do not clear).
template <class List>
const List& AddWarehousesToComboBox(QComboBox* combo, const List& warehouses)
{
    return AddRecordsToComboBox(combo, warehouses, [](const auto& r) { return r.Name; });
}
// Shops: the record's Name as text (the cached shop list holds the short name there).
template <class List>
const List& AddItemsToComboBox(QComboBox* combo, const List& shops)
{
    return AddRecordsToComboBox(combo, shops, [](const auto& r) { return r.Name; });
}
template <class List>
const List& AddClientsToComboBox(QComboBox* combo, const List& clients)
{
    return AddRecordsToComboBox(combo, clients, [](const auto& r) { return r.ClientName; });
}
template <class List>
const List& AddSuppliersToComboBox(QComboBox* combo, const List& suppliers)
{
    return AddRecordsToComboBox(combo, suppliers, [](const auto& r) { return r.SupplierName; });
}

// System users: clears; "不限" first when `withAll`; the users by UserName. Selects
// "不限" with `withAll`, else the logged-in user (item 0 when not listed).
template <class List>
void FillSysUserCombo(QComboBox* combo, const List& users, bool withAll, qint64 loggedInUserId)
{
    combo->clear();
    if (withAll)
        combo->addItem(QStringLiteral("不限"));
    AddRecordsToComboBox(combo, users, [](const auto& r) { return r.UserName; });
    if (withAll || !SelectComboId(combo, loggedInUserId))
        combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
}

// Rights groups: clears; "未分配" first; the groups by AuthGroupName. Selects the group
// `groupId`, "未分配" when none matches.
template <class List>
void FillAuthGroupCombo(QComboBox* combo, const List& groups, qint64 groupId)
{
    combo->clear();
    combo->addItem(QStringLiteral("未分配"));
    AddRecordsToComboBox(combo, groups, [](const auto& r) { return r.AuthGroupName; });
    if (groupId < 0 || !SelectComboId(combo, groupId))
        combo->setCurrentIndex(0);
}

// Codes of one category: clears; "不限" first when `withAll`; the codes by FullName;
// selects item 0.
template <class List>
void FillCodeCombo(QComboBox* combo, const List& codes, bool withAll)
{
    combo->clear();
    if (withAll)
        combo->addItem(QStringLiteral("不限"));
    AddRecordsToComboBox(combo, codes, [](const auto& r) { return r.FullName; });
    combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
}
