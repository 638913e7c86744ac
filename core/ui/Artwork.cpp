/*
 * Draws the program's pictures with QPainter at run time, using gradients, rounded rectangles,
 * paths and text. Every function except LeftBar wraps its drawing in Cached, keyed by the function
 * name and all of its arguments, so each distinct picture is painted once per process and then
 * returned from a static hash. LeftBar repaints on every call. Module colours come from a fixed
 * table of eleven shades indexed by module number. Module names come from ModuleSlots::ModuleName.
 */
#include "core/ui/Artwork.h"

#include "core/ModuleSlots.h"

#include <QFont>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace Artwork {

namespace {
// Navy is the dark end of most gradients, and sky is the light end.
const QColor kNavy(32, 68, 142);
const QColor kSky(84, 160, 230);

QColor ModuleColour(int module)
{
    static const QColor colours[] = {QColor(52, 120, 200), QColor(214, 96, 60),  QColor(70, 150, 90),
                                     QColor(150, 96, 190), QColor(200, 150, 40), QColor(40, 150, 160),
                                     QColor(120, 120, 60), QColor(190, 80, 130), QColor(80, 100, 170),
                                     QColor(110, 110, 120), QColor(60, 140, 200)};
    // Out-of-range module numbers are clamped into the table. For example, -1 gets the first shade
    // and 15 gets the last, at index 10.
    return colours[qBound(0, module, 10)];
}

// Each picture is drawn once per run and size: a window made again, or a second module
// container, takes the same picture (pixmaps share their data).
template <class Draw> QPixmap Cached(const QString& key, Draw draw)
{
    // Each lambda has its own type, so each call site has its own instantiation and its own static
    // hash. Entries are never removed.
    static QHash<QString, QPixmap> pictures;
    const auto it = pictures.constFind(key);
    if (it != pictures.constEnd())
        return *it;
    // The draw callback runs only on a miss. The hash and the caller then hold the same shared
    // pixmap data.
    const QPixmap pm = draw();
    pictures.insert(key, pm);
    return pm;
}

QFont Font(int pixels, bool bold = true)
{
    QFont f(QStringLiteral("WenQuanYi Micro Hei"));
    // Sizes are given in pixels, not points, so text scales with the pixel dimensions the callers
    // pass.
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}
} // namespace

QPixmap Banner(int width, int height)
{
    // Example: Banner(800, 60) is stored under "Banner|800|60", so another size draws a new
    // picture.
    return Cached(QStringLiteral("Banner") + QStringLiteral("|%1|%2").arg(width).arg(height), [&] {
        // Sizes below 1 are raised to 1 so the pixmap is never empty. The gradients and text below
        // still use the raw width and height.
        QPixmap pm(qMax(1, width), qMax(1, height));
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, width, height);
        g.setColorAt(0, kNavy.darker(120));
        g.setColorAt(0.6, kNavy);
        g.setColorAt(1, kSky);
        p.fillRect(pm.rect(), g);
        // A few soft circles as decoration.
        for (int i = 0; i < 6; ++i) {
            // The circles step right from 55% of the width in 8% steps and alternate between 80%
            // and 20% of the height. With an 800 × 60 banner, the first is centred at (440, 48)
            // and the second at (504, 12), each with a radius of 54.
            QRadialGradient r(width * (0.55 + 0.08 * i), height * (i % 2 ? 0.2 : 0.8), height * 0.9);
            r.setColorAt(0, QColor(255, 255, 255, 40));
            r.setColorAt(1, QColor(255, 255, 255, 0));
            p.fillRect(pm.rect(), r);
        }
        p.setPen(Qt::white);
        // The title font is a third of the height but at least 12 px, so a height of 60 gives 20
        // px. The subtitle font is a seventh of the height but at least 9 px, so 60 gives 9 rather
        // than 8.
        p.setFont(Font(qMax(12, height / 3)));
        p.drawText(QRect(24, 0, width - 48, height), Qt::AlignVCenter | Qt::AlignLeft,
                   QStringLiteral("Brisa电商进销存系统"));
        p.setFont(Font(qMax(9, height / 7), false));
        // The subtitle box is 8 px shorter than the title box, so its bottom-aligned text sits
        // above the lower edge.
        p.drawText(QRect(24, 0, width - 48, height - 8), Qt::AlignBottom | Qt::AlignRight,
                   QStringLiteral("商品 · 销售 · 采购 · 库存 · 财务"));
        return pm;
    });
}

QPixmap LeftBarHighlight(int width, int height, const QString& text)
{
    // The text is part of the key, so each label gets its own cached highlight.
    return Cached(QStringLiteral("LeftBarHighlight") + QStringLiteral("|%1|%2|%3").arg(width).arg(height).arg(text), [&] {
        QPixmap pm(qMax(1, width), qMax(1, height));
        // Filled transparent first, because a new QPixmap's content is undefined and the rounded
        // corners leave pixels unpainted.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, 0, height);
        g.setColorAt(0, QColor(255, 214, 120));
        g.setColorAt(1, QColor(236, 150, 40));
        p.setBrush(g);
        p.setPen(QColor(180, 100, 20));
        // Inset by half a pixel so the one-pixel antialiased border lands on whole pixels.
        p.drawRoundedRect(QRectF(0.5, 0.5, width - 1, height - 1), 6, 6);
        p.setPen(Qt::white);
        p.setFont(Font(16));
        p.drawText(pm.rect(), Qt::AlignCenter, text);
        return pm;
    });
}

QPixmap LeftBar(int width, int height, int)
{
    // This picture is drawn afresh on each call and is not stored in the cache.
    QPixmap pm(qMax(1, width), qMax(1, height));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, width, 0);
    g.setColorAt(0, kNavy.darker(130));
    g.setColorAt(1, kNavy);
    p.fillRect(pm.rect(), g);
    p.setPen(QColor(255, 255, 255, 200));
    p.setFont(Font(14));
    p.drawText(QRect(9, 8, 207, 30), Qt::AlignCenter, QStringLiteral("功 能 模 块"));
    // Ten buttons, 43 pixels apart, starting below a 43-pixel head.
    for (int i = 0; i < 10; ++i) {
        // Button i spans y = 46 + 43·i with a height of 37, which leaves 6 px between buttons.
        // Button 0 covers 46 to 83, and button 9 covers 433 to 470.
        const QRectF r(9, 43 + 43 * i + 3, 207, 37);
        QLinearGradient bg(r.topLeft(), r.bottomLeft());
        bg.setColorAt(0, QColor(255, 255, 255, 60));
        bg.setColorAt(1, QColor(255, 255, 255, 20));
        p.setBrush(bg);
        p.setPen(QColor(255, 255, 255, 90));
        p.drawRoundedRect(r, 6, 6);
        p.setPen(Qt::white);
        p.drawText(r, Qt::AlignCenter, ModuleSlots::ModuleName(i));
    }
    return pm;
}

QPixmap ModulePicture(int module, int width, int height)
{
    return Cached(QStringLiteral("ModulePicture") + QStringLiteral("|%1|%2|%3").arg(module).arg(width).arg(height), [&] {
        QPixmap pm(qMax(1, width), qMax(1, height));
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor c = ModuleColour(module);
        QLinearGradient g(0, 0, width, height);
        g.setColorAt(0, c.lighter(130));
        g.setColorAt(1, c.darker(130));
        p.setBrush(g);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(0, 0, width, height), 18, 18);
        p.setPen(Qt::white);
        // The font grows with the width but is at least 14 px, so a width of 160 gives 20 px.
        p.setFont(Font(qMax(14, width / 8)));
        QString name = ModuleSlots::ModuleName(module);
        QString vertical;
        // A newline after each character stacks the name vertically, and trimmed() drops the last
        // newline: "商品" becomes "商\n品".
        for (const QChar ch : name)
            vertical += ch + QStringLiteral("\n");
        p.drawText(pm.rect(), Qt::AlignCenter, vertical.trimmed());
        return pm;
    });
}

QPixmap SlotIcon(int module, int slot, int size)
{
    return Cached(QStringLiteral("SlotIcon") + QStringLiteral("|%1|%2|%3").arg(module).arg(slot).arg(size), [&] {
        QPixmap pm(qMax(1, size), qMax(1, size));
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor c = ModuleColour(module);
        // The gradient centre sits up and to the left of the middle, at 35% and 30% of the size,
        // so the highlight falls toward the top-left.
        QRadialGradient g(size * 0.35, size * 0.3, size * 0.7);
        g.setColorAt(0, c.lighter(160));
        g.setColorAt(1, c.darker(110));
        p.setBrush(g);
        p.setPen(QPen(Qt::white, 2));
        // The 2 px inset leaves room for the 2 px white pen.
        p.drawEllipse(QRectF(2, 2, size - 4, size - 4));
        // The number is a third of the icon size, so a 48 px icon gets 16 px text.
        p.setFont(Font(size / 3));
        // Slots are shown counting from 1: slot 0 is labelled "1".
        p.drawText(pm.rect(), Qt::AlignCenter, QString::number(slot + 1));
        return pm;
    });
}

QPixmap Marker(int width, int height)
{
    return Cached(QStringLiteral("Marker") + QStringLiteral("|%1|%2").arg(width).arg(height), [&] {
        QPixmap pm(qMax(1, width), qMax(1, height));
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(255, 255, 255, 70));
        p.setPen(QPen(QColor(255, 220, 120), 2));
        // The translucent fill lets the picture underneath show through the hover frame.
        p.drawRoundedRect(QRectF(1, 1, width - 2, height - 2), 8, 8);
        return pm;
    });
}

QPixmap LoginPicture(int size)
{
    return Cached(QStringLiteral("LoginPicture") + QStringLiteral("|%1").arg(size), [&] {
        QPixmap pm(qMax(1, size), qMax(1, size));
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, 0, size);
        g.setColorAt(0, kSky);
        g.setColorAt(1, kNavy);
        p.fillRect(pm.rect(), g);
        // A stylised shopping bag.
        QPainterPath bag;
        const qreal s = size;
        // The bag body spans 25% to 75% across and 38% to 80% down. At size 100 it is a 50 × 42
        // rectangle at (25, 38).
        bag.addRoundedRect(QRectF(s * 0.25, s * 0.38, s * 0.5, s * 0.42), 6, 6);
        p.setBrush(QColor(255, 255, 255, 230));
        p.setPen(Qt::NoPen);
        p.drawPath(bag);
        p.setPen(QPen(QColor(255, 255, 255, 230), s * 0.04));
        p.setBrush(Qt::NoBrush);
        // Angles are in sixteenths of a degree, so 0 to 180·16 draws the upper half of the ellipse
        // as the handle.
        p.drawArc(QRectF(s * 0.36, s * 0.22, s * 0.28, s * 0.3), 0, 180 * 16);
        p.setPen(kNavy);
        p.setFont(Font(int(s * 0.12)));
        // Uses the same rectangle as the bag body, so the text is centred on the bag.
        p.drawText(QRectF(s * 0.25, s * 0.38, s * 0.5, s * 0.42), Qt::AlignCenter, QStringLiteral("进销存"));
        return pm;
    });
}

QPixmap ContainerBackground(int width, int height)
{
    return Cached(QStringLiteral("ContainerBackground") + QStringLiteral("|%1|%2").arg(width).arg(height), [&] {
        QPixmap pm(qMax(1, width), qMax(1, height));
        QPainter p(&pm);
        QLinearGradient g(0, 0, 0, height);
        g.setColorAt(0, QColor(46, 92, 170));
        g.setColorAt(1, QColor(20, 44, 100));
        p.fillRect(pm.rect(), g);
        return pm;
    });
}

QPixmap TreeImage(int kind, int size)
{
    return Cached(QStringLiteral("TreeImage") + QStringLiteral("|%1|%2").arg(kind).arg(size), [&] {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal s = size;
        // Kind 2 draws a parcel. Any other value, 0 and 1 included, draws a folder, and only 1
        // gets the lighter fill.
        if (kind == 2) {
            // A product: a small parcel.
            p.setBrush(QColor(214, 160, 90));
            p.setPen(QColor(140, 96, 40));
            p.drawRect(QRectF(s * 0.15, s * 0.25, s * 0.7, s * 0.6));
            // A vertical line down the middle divides the parcel.
            p.drawLine(QPointF(s * 0.5, s * 0.25), QPointF(s * 0.5, s * 0.85));
        } else {
            // A category: a folder, lighter when open.
            p.setPen(QColor(170, 130, 20));
            p.setBrush(kind == 1 ? QColor(255, 226, 130) : QColor(240, 196, 60));
            QPainterPath folder;
            // The path rises to a tab at the top left, from 40% to 48% across, and then runs along
            // the lower top edge at 35% height.
            folder.moveTo(s * 0.08, s * 0.25);
            folder.lineTo(s * 0.4, s * 0.25);
            folder.lineTo(s * 0.48, s * 0.35);
            folder.lineTo(s * 0.92, s * 0.35);
            folder.lineTo(s * 0.92, s * 0.85);
            folder.lineTo(s * 0.08, s * 0.85);
            folder.closeSubpath();
            p.drawPath(folder);
        }
        return pm;
    });
}

QPixmap TreeFramePicture()
{
    return Cached(QStringLiteral("TreeFramePicture"), [&] {
        // The size is fixed and the key carries no arguments, so one cache entry serves every tree
        // frame.
        QPixmap pm(97, 34);
        QPainter p(&pm);
        QLinearGradient g(0, 0, 0, 34);
        g.setColorAt(0, kSky);
        g.setColorAt(1, kNavy);
        p.fillRect(pm.rect(), g);
        p.setPen(Qt::white);
        p.setFont(Font(14));
        p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("商品列表"));
        return pm;
    });
}

} // namespace Artwork
