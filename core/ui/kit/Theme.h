#pragma once
#include <QColor>

class QWidget;

// The program's shared colours and the text colours that go with them, kept in one place
// so every window dresses its bars and fields alike and every text stays readable
// (a contrast of at least 4.5:1 against what it is printed on).
namespace Theme {

// Background of the main window (dark blue); its menu bar and status bar sit on it.
QColor MainWindowColor();
// Header panels of the windows (blue).
QColor HeaderColor();
// Sky blue: read-only fields and the totals row of the lists.
QColor SkyBlue();

// Relative luminance (0 for black to 1 for white) and the contrast ratio of two colours
// (1 to 21), as the common accessibility guidelines measure them.
double RelativeLuminance(const QColor& colour);
double ContrastRatio(const QColor& a, const QColor& b);
// The smallest contrast a text must have against its background.
constexpr double MinTextContrast = 4.5;
// Black or white, whichever reads better on `background`.
QColor TextColourOn(const QColor& background);

// A bar printed straight on the main window's dark blue (menu bar, status bar and the
// labels in it): its texts become light in every state. Drop-down menus are windows of
// their own and keep the system's look.
void DressBarOnDark(QWidget* bar);

// The look of a field the user cannot change: sky blue with dark text, also while the
// field is disabled (the system's grey disabled text would be unreadable on sky blue).
// `readOnly` false gives the field back its white background.
void SetReadOnlyLook(QWidget* field, bool readOnly = true);

} // namespace Theme
