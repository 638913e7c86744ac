/*
 * Reads, selects, fills and sizes combo boxes whose items carry a qint64 record id as their data.
 * An item added without data reads back as -1, both in GetComboId and in ComboHolds. The width
 * helpers measure the items present now and ask the widget's style for the full box width, so
 * FitComboToItems can set a minimum width that the layout respects.
 */
#include "core/ui/kit/ComboFill.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>
#include <cmath>

qint64 GetComboId(const QComboBox* combo)
{
    if (!combo || combo->currentIndex() < 0)
        return -1;
    const QVariant v = combo->currentData();
    bool ok = false;
    const qint64 id = v.toLongLong(&ok);
    // An item added without data gives an invalid QVariant, so it reads as -1 rather than as the 0
    // that toLongLong would return.
    return v.isValid() && ok ? id : -1;
}

bool SelectComboId(QComboBox* combo, qint64 id)
{
    if (!combo)
        return false;
    for (int i = 0; i < combo->count(); ++i) {
        const QVariant v = combo->itemData(i);
        // The first item with a matching id wins. An item without data never matches, not even
        // when id is 0.
        if (v.isValid() && v.toLongLong() == id) {
            combo->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

void AddIdItems(QComboBox* combo, const QList<IdText>& items)
{
    for (const IdText& item : items)
        combo->addItem(item.Text, QVariant::fromValue<qint64>(item.Id));
}

void FillIdCombo(QComboBox* combo, const QList<IdText>& items, const QString& firstItem)
{
    combo->clear();
    if (!firstItem.isEmpty())
        combo->addItem(firstItem);
    AddIdItems(combo, items);
    // Selects the first item, which is firstItem when one was given; an empty box gets -1.
    combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
}

bool ComboHolds(const QComboBox* combo, const QList<IdText>& items)
{
    if (combo->count() != items.size())
        return false;
    for (int i = 0; i < items.size(); ++i) {
        const QVariant v = combo->itemData(i);
        const qint64 id = v.isValid() ? v.toLongLong() : -1;
        if (id != items[i].Id || combo->itemText(i) != items[i].Text)
            return false;
    }
    return true;
}

int ComboWidthForItems(const QComboBox* combo)
{
    // The wider of a text's advance and its ink (the box measures the ink for its own size
    // hint, which can fall short of the advance the text is drawn with).
    const QFontMetrics fm = combo->fontMetrics();
    int text = 0;
    for (int i = 0; i < combo->count(); ++i) {
        const QString t = combo->itemText(i);
        text = std::max({text, fm.horizontalAdvance(t), fm.boundingRect(t).width()});
    }
    QStyleOptionComboBox opt;
    opt.initFrom(combo);
    opt.editable = combo->isEditable();
    opt.frame = combo->hasFrame();
    // The content height is the font's line height rounded up, at least 14, plus 2: a line height
    // of 13.2 gives 14, so 16 in all.
    const QSize contents(text, std::max(int(std::ceil(QFontMetricsF(fm).height())), 14) + 2);
    // The style adds the frame, the drop-down arrow and the margins to the text width, for the box
    // as it is currently configured.
    return combo->style()->sizeFromContents(QStyle::CT_ComboBox, &opt, contents, combo).width();
}

void FitComboToItems(QComboBox* combo, int least)
{
    const int width = std::max(least, ComboWidthForItems(combo));
    if (combo->minimumWidth() != width)
        combo->setMinimumWidth(width);
}
