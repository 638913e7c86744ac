#pragma once
#include <QString>
#include <QStringList>

class QWidget;

// What a user cannot see or use in a shown window, as short texts (empty when the window
// is fine). The window must be shown and laid out (process events first). It checks, at
// the font in use:
// - every visible control, caption and grid lies inside the window and inside each of its
//   parents (Qt cuts a widget off at its parent's border); a panel of width or height 0
//   holding visible things is named;
// - no two visible controls overlap, nor a control and a caption or a grid;
// - no caption, check or radio box, push button, picture-button caption, combo or spin
//   box text is cut, and no one-line field cuts the text it shows;
// - a picture button stands exactly over its control and shows its caption;
// - a grid's column headers and the texts of its first screen are not cut short;
// - no caption is drawn in its background's colour.
// Overlaps and overhangs of up to 3 px are not counted. A panel marked as an overlay
// (property "vendrelOverlay", FrmBase::AddOverlayPanel) lies over the window on purpose: what
// it covers wholly is out of sight and not checked, and its controls may overlap the
// window's others.
QStringList LayoutProblems(QWidget* window);

// A name for a widget in the problem texts: its kind, caption or object name.
QString LayoutName(const QWidget* w);

// Saves what the window shows as <name>.png in the folder VENDREL_SCREENSHOT_DIR names
// (scripts/screenshots.sh sets it); does nothing without it.
void SaveShot(QWidget* window, const QString& name);

// The shop the layout checks open windows on, written into the open data file: a week of
// the busy shop's history ending today (six sales a day, twelve clients), so lists and
// grids have rows.
void FillLayoutWeek();
