#pragma once
#include <QFont>
#include <QPixmap>
#include <QString>

// The program's own pictures, kept as Qt resources under ":/images".

// Makes the pictures reachable (the resources sit in a static library); safe to call
// any number of times.
void EnsurePictureResources();
// A picture by its resource path below ":/images/" ("buttons/MyBtn1Left.png"); a null
// pixmap when there is none.
QPixmap LoadPicture(const QString& name);

// The picture pair of a TMyButton1 style: entry 0 holds MyBtn1Left (normal) and
// MyBtn1SelLeft (hover); entries 1 and 2 are not provided (null pixmaps).
QPixmap ButtonPicture(int style);
QPixmap ButtonHotPicture(int style);

// A toolbar picture by name: "add", "modify", "delete", "export", "close", "query",
// "print", "save", "refresh", "setting", "previous", "next", "zoomin", "zoomout", "zoom100".
QPixmap ToolbarPicture(const QString& name);

// A 54 x 54 toolbar tile: the picture `name` with `caption` drawn under it in white, in
// `font` at a size that fits the tile.
QPixmap CaptionedToolbarPicture(const QString& name, const QString& caption, const QFont& font);
