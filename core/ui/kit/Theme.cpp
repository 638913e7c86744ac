/*
 * Holds the program's fixed colours and chooses black or white text by measured contrast.
 * RelativeLuminance linearises each channel and weights the three, ContrastRatio compares two
 * luminances, and TextColourOn picks the better text colour. The two dressing functions copy a
 * widget's palette, set roles in all three colour groups and hand the palette back.
 */
#include "core/ui/kit/Theme.h"

#include <QPalette>
#include <QWidget>

#include <cmath>

namespace Theme {

QColor MainWindowColor() { return QColor(32, 68, 142); }
QColor HeaderColor() { return QColor(34, 82, 151); }
QColor SkyBlue() { return QColor(166, 202, 240); }

namespace {
double Channel(int value)
{
    const double c = value / 255.0;
    // Maps 0..255 to linear light: 255 gives 1 and 0 gives 0, while 10 (0.039, below the
    // threshold) takes the straight part, about 0.003.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Sets one role to one colour in every colour group (active, inactive, disabled).
void SetEverywhere(QPalette& pal, QPalette::ColorRole role, const QColor& colour)
{
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(g, role, colour);
}
} // namespace

double RelativeLuminance(const QColor& colour)
{
    const QColor c = colour.toRgb();
    return 0.2126 * Channel(c.red()) + 0.7152 * Channel(c.green()) + 0.0722 * Channel(c.blue());
}

double ContrastRatio(const QColor& a, const QColor& b)
{
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    // Either order gives the same ratio; white against black is 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor TextColourOn(const QColor& background)
{
    // A tie goes to white. On MainWindowColor (luminance about 0.064), white reaches about 9.2 and
    // black about 2.3.
    return ContrastRatio(Qt::white, background) >= ContrastRatio(Qt::black, background) ? QColor(Qt::white)
                                                                                         : QColor(Qt::black);
}

void DressBarOnDark(QWidget* bar)
{
    if (!bar)
        return;
    QPalette pal = bar->palette();
    const QColor text = TextColourOn(MainWindowColor());
    SetEverywhere(pal, QPalette::Window, MainWindowColor());
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        SetEverywhere(pal, role, text);
    bar->setPalette(pal);
}

void SetReadOnlyLook(QWidget* field, bool readOnly)
{
    if (!field)
        return;
    QPalette pal = field->palette();
    const QColor base = readOnly ? SkyBlue() : QColor(Qt::white);
    SetEverywhere(pal, QPalette::Base, base);
    SetEverywhere(pal, QPalette::Text, TextColourOn(base));
    field->setPalette(pal);
}

} // namespace Theme
