#pragma once
#include <QPixmap>
#include <QString>

// The program's own pictures, drawn at run time: banner, left bar, module pictures, slot
// icons and the hover marker of the module container, and the login picture.
namespace Artwork {
QPixmap Banner(int width, int height);
QPixmap LeftBar(int width, int height, int hovered = -1);
QPixmap LeftBarHighlight(int width, int height, const QString& text);
QPixmap ModulePicture(int module, int width, int height);
QPixmap SlotIcon(int module, int slot, int size);
QPixmap Marker(int width, int height);
QPixmap LoginPicture(int size);
QPixmap ContainerBackground(int width, int height);
}
