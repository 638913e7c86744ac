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
// Node pictures of the product trees: 0 category, 1 open category, 2 product.
QPixmap TreeImage(int kind, int size = 16);
// The picture every product-tree frame shows above its tree (97 x 34).
QPixmap TreeFramePicture();
}
