/*
 * Loads the program's pictures from the Qt resource tree under ":/images/", registering that
 * resource bundle once on first use. It also paints captioned toolbar tiles: a picture and a
 * caption that shrinks to fit, drawn on a transparent square.
 */
#include "core/ui/kit/Pictures.h"

#include <QFile>
#include <QFontMetrics>
#include <QPainter>

static void InitPictureResources()
{
    Q_INIT_RESOURCE(resources);
}

void EnsurePictureResources()
{
    // The function-local static runs the lambda once, thread-safe under C++11 rules, so every
    // later call costs only a check.
    static const bool done = [] {
        InitPictureResources();
        return true;
    }();
    (void)done;
}

QPixmap LoadPicture(const QString& name)
{
    EnsurePictureResources();
    return QPixmap(QStringLiteral(":/images/") + name);
}

// Only style 0 has a picture; any other style gives a null pixmap, as does a missing resource.
QPixmap ButtonPicture(int style)
{
    return style == 0 ? LoadPicture(QStringLiteral("buttons/MyBtn1Left.png")) : QPixmap();
}

QPixmap ButtonHotPicture(int style)
{
    return style == 0 ? LoadPicture(QStringLiteral("buttons/MyBtn1SelLeft.png")) : QPixmap();
}

QPixmap ToolbarPicture(const QString& name)
{
    return LoadPicture(QStringLiteral("toolbar/%1.png").arg(name));
}

QPixmap CaptionedToolbarPicture(const QString& name, const QString& caption, const QFont& font)
{
    // The glyph is centred at the top, (54 - 34) / 2 = 10 px from the left, and the caption gets
    // the band from y 35 to 54, which is 19 px high.
    constexpr int kSide = 54, kGlyph = 34, kTextTop = 35;
    QPixmap out(kSide, kSide);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPixmap glyph = ToolbarPicture(name);
    if (!glyph.isNull())
        p.drawPixmap(QRect((kSide - kGlyph) / 2, 0, kGlyph, kGlyph), glyph);
    QFont f = font;
    f.setBold(true);
    f.setPixelSize(12);
    // Four Chinese characters fit at 12 px; a longer caption is drawn smaller, never cut.
    while (f.pixelSize() > 7 && QFontMetrics(f).horizontalAdvance(caption) > kSide - 2)
        f.setPixelSize(f.pixelSize() - 1);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, kTextTop, kSide, kSide - kTextTop), Qt::AlignCenter | Qt::TextDontClip, caption);
    return out;
}
