// Draws the button and toolbar pictures kept beside this file. Not part of the build;
// run it again after changing a picture:
//   g++ -std=c++20 -fPIC draw_images.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw_images
//   QT_QPA_PLATFORM=offscreen /tmp/draw_images <this folder>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QString>

#include <cmath>
#include <functional>

namespace {

// Output folder, set once by main before any Save. Every picture name is joined to it with a
// slash, so names such as "buttons/MyBtn1Left.png" land in subfolders of it.
QString g_dir;

// For PNG the quality value only trades file size against saving time, since the pixels are stored
// losslessly. Qt turns a low value like 9 into strong compression.
void Save(const QImage& img, const QString& name) { img.save(g_dir + QLatin1Char('/') + name, "PNG", 9); }

// Button face: a rounded bar with a vertical gradient and a thin light edge.
QImage Button(QColor top, QColor bottom, QColor edge)
{
    // The image memory is not cleared by the constructor, so the transparent fill is what keeps
    // the corners outside the rounded bar see-through.
    QImage img(96, 28, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient spans the full height, 0 to 28, so `top` sits at the top edge and `bottom` at
    // the bottom edge.
    QLinearGradient g(0, 0, 0, 28);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(QPen(edge, 1));
    p.setBrush(g);
    // The rectangle runs from 0.5 to 95.5 across and 0.5 to 27.5 down. The 1-pixel pen, centred on
    // that outline, then covers whole pixels and stays inside the 96x28 image.
    p.drawRoundedRect(QRectF(0.5, 0.5, 95, 27), 5, 5);
    // The highlight is white at alpha 70 of 255, drawn 2.5 pixels down. It runs from x=5 to x=91,
    // kept inside by the 5-pixel corner radius so it never crosses the rounded corners.
    p.setPen(QPen(QColor(255, 255, 255, 70), 1));
    p.drawLine(QPointF(5, 2.5), QPointF(91, 2.5));
    return img;
}

// Toolbar tile: a soft rounded square with a glyph drawn in it.
QImage Tile(QColor colour, const std::function<void(QPainter&)>& glyph)
{
    // Tiles use the same transparent-fill rule as the buttons, on a 40x40 canvas.
    QImage img(40, 40, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 40);
    // The top is 35% lighter than `colour` and fades to `colour` itself at the bottom.
    g.setColorAt(0, colour.lighter(135));
    g.setColorAt(1, colour);
    p.setPen(QPen(colour.darker(130), 1));
    p.setBrush(g);
    // The square spans 2.5 to 37.5 in both directions, so with its 1-pixel edge a 2-pixel
    // transparent margin is left around the tile.
    p.drawRoundedRect(QRectF(2.5, 2.5, 35, 35), 7, 7);
    // This is the default glyph stroke: white, 3.2 wide, with round ends and joins. A glyph that
    // calls setPen changes only this painter, and every tile starts from this pen again.
    p.setPen(QPen(Qt::white, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Clearing the brush keeps ellipses, rectangles and paths drawn by a glyph hollow, unless the
    // glyph sets its own brush.
    p.setBrush(Qt::NoBrush);
    // The glyph draws in the tile's own 40x40 coordinates, whose centre is (20, 20).
    glyph(p);
    return img;
}

} // namespace

int main(int argc, char** argv)
{
    // A QGuiApplication must exist before fonts and text drawing can be used, and the zoom100 tile
    // draws text.
    QGuiApplication app(argc, argv);
    // The first argument is the folder. Without one, the pictures go to the current directory.
    g_dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");

    // Both button faces share one shape and differ only in their three colours.
    Save(Button(QColor(70, 125, 200), QColor(30, 74, 140), QColor(20, 52, 104)), QStringLiteral("buttons/MyBtn1Left.png"));
    Save(Button(QColor(255, 176, 82), QColor(222, 114, 22), QColor(170, 84, 12)), QStringLiteral("buttons/MyBtn1SelLeft.png"));

    // This is the base palette. Many tiles use variants of it, such as grey.darker(115), instead
    // of new colours.
    const QColor green(46, 150, 80), blue(40, 110, 190), red(200, 60, 50), teal(20, 140, 140), grey(110, 118, 130),
        purple(120, 80, 170), orange(215, 125, 30);
    // Two 18-pixel strokes crossing at the tile centre (20, 20).
    Save(Tile(green, [](QPainter& p) {
             p.drawLine(QPointF(20, 11), QPointF(20, 29));
             p.drawLine(QPointF(11, 20), QPointF(29, 20));
         }),
         QStringLiteral("toolbar/add.png"));
    Save(Tile(blue, [](QPainter& p) {
             p.drawLine(QPointF(12, 28), QPointF(27, 13));
             p.drawLine(QPointF(12, 28), QPointF(11, 30));
             // The thinner 1.6 pen applies only to the line along the bottom, y=31.
             p.setPen(QPen(Qt::white, 1.6));
             p.drawLine(QPointF(10, 31), QPointF(30, 31));
         }),
         QStringLiteral("toolbar/modify.png"));
    Save(Tile(red, [](QPainter& p) {
             p.drawLine(QPointF(13, 13), QPointF(27, 27));
             p.drawLine(QPointF(27, 13), QPointF(13, 27));
         }),
         QStringLiteral("toolbar/delete.png"));
    // A 2-wide pen draws the rectangle and its two lines, then the 3-wide round pen draws the
    // arrow, whose head is the polyline meeting at (31, 25).
    Save(Tile(teal, [](QPainter& p) {
             p.setPen(QPen(Qt::white, 2));
             p.drawRect(QRectF(10, 10, 14, 20));
             p.drawLine(QPointF(13, 16), QPointF(21, 16));
             p.drawLine(QPointF(13, 21), QPointF(21, 21));
             p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
             p.drawLine(QPointF(22, 25), QPointF(31, 25));
             p.drawPolyline(QPolygonF({QPointF(27, 21), QPointF(31, 25), QPointF(27, 29)}));
         }),
         QStringLiteral("toolbar/export.png"));
    Save(Tile(grey, [](QPainter& p) {
             // Qt arc angles are in sixteenths of a degree, counted anticlockwise from three
             // o'clock. Starting at 120° and spanning 300° leaves a gap from 60° to 120°, centred
             // at the top, where the vertical line from y=9 to y=19 sits.
             p.drawArc(QRectF(11, 12, 18, 18), 120 * 16, 300 * 16);
             p.drawLine(QPointF(20, 9), QPointF(20, 19));
         }),
         QStringLiteral("toolbar/close.png"));
    Save(Tile(purple, [](QPainter& p) {
             p.drawEllipse(QRectF(10, 10, 14, 14));
             p.drawLine(QPointF(22, 22), QPointF(30, 30));
         }),
         QStringLiteral("toolbar/query.png"));
    Save(Tile(grey.darker(115), [](QPainter& p) {
             p.setPen(QPen(Qt::white, 2));
             p.drawRect(QRectF(14, 9, 12, 7));
             p.drawRoundedRect(QRectF(9, 16, 22, 10), 2, 2);
             p.drawRect(QRectF(14, 23, 12, 8));
         }),
         QStringLiteral("toolbar/print.png"));
    Save(Tile(blue.darker(120), [](QPainter& p) {
             p.setPen(QPen(Qt::white, 2));
             p.drawRoundedRect(QRectF(10, 10, 20, 20), 2, 2);
             p.drawRect(QRectF(14, 10, 11, 7));
             p.drawRect(QRectF(13, 22, 14, 8));
         }),
         QStringLiteral("toolbar/save.png"));
    Save(Tile(orange, [](QPainter& p) {
             // Starting at 40° and spanning 280° leaves a gap from 320° to 40° on the right. The
             // corner polyline at the top right ends the open stroke.
             p.drawArc(QRectF(11, 11, 18, 18), 40 * 16, 280 * 16);
             p.drawPolyline(QPolygonF({QPointF(28, 9), QPointF(28, 15), QPointF(22, 15)}));
         }),
         QStringLiteral("toolbar/refresh.png"));
    // Picture viewer: previous, next, zoom in, zoom out, actual size.
    Save(Tile(teal.darker(110), [](QPainter& p) {
             // This chevron and the next mirror each other about x=20 (24 and 16, 15 and 25).
             p.drawPolyline(QPolygonF({QPointF(24, 11), QPointF(15, 20), QPointF(24, 29)}));
         }),
         QStringLiteral("toolbar/previous.png"));
    Save(Tile(teal.darker(110), [](QPainter& p) {
             p.drawPolyline(QPolygonF({QPointF(16, 11), QPointF(25, 20), QPointF(16, 29)}));
         }),
         QStringLiteral("toolbar/next.png"));
    Save(Tile(purple.darker(110), [](QPainter& p) {
             p.drawEllipse(QRectF(9, 9, 16, 16));
             p.drawLine(QPointF(23, 23), QPointF(30, 30));
             // The cross is centred on the ellipse centre (17, 17). The zoomout tile below draws
             // only its horizontal bar.
             p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(17, 13), QPointF(17, 21));
             p.drawLine(QPointF(13, 17), QPointF(21, 17));
         }),
         QStringLiteral("toolbar/zoomin.png"));
    Save(Tile(purple.darker(110), [](QPainter& p) {
             p.drawEllipse(QRectF(9, 9, 16, 16));
             p.drawLine(QPointF(23, 23), QPointF(30, 30));
             p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(13, 17), QPointF(21, 17));
         }),
         QStringLiteral("toolbar/zoomout.png"));
    Save(Tile(purple.darker(110), [](QPainter& p) {
             p.setPen(QPen(Qt::white, 2));
             p.drawRect(QRectF(10, 12, 20, 16));
             // The default font family is used at 9 pixels and bold, and the text is centred in
             // the same rectangle as the frame.
             QFont f;
             f.setPixelSize(9);
             f.setBold(true);
             p.setFont(f);
             p.drawText(QRectF(10, 12, 20, 16), Qt::AlignCenter, QStringLiteral("1:1"));
         }),
         QStringLiteral("toolbar/zoom100.png"));
    // Order lists: one picture per action.
    Save(Tile(blue.lighter(110), [](QPainter& p) {
             p.setPen(QPen(Qt::white, 2));
             p.drawRoundedRect(QRectF(11, 8, 18, 24), 2, 2);
             p.drawLine(QPointF(15, 15), QPointF(25, 15));
             p.drawLine(QPointF(15, 20), QPointF(25, 20));
             p.drawLine(QPointF(15, 25), QPointF(22, 25));
         }),
         QStringLiteral("toolbar/view.png"));
    Save(Tile(orange.darker(115), [](QPainter& p) {
             p.drawLine(QPointF(13, 9), QPointF(13, 31));
             // The white brush fills the triangle. The thinner 1.5 pen keeps its outline from
             // swelling it.
             p.setBrush(Qt::white);
             p.setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
             p.drawPolygon(QPolygonF({QPointF(14, 10), QPointF(29, 14.5), QPointF(14, 19)}));
         }),
         QStringLiteral("toolbar/state.png"));
    Save(Tile(red.darker(110), [](QPainter& p) {
             // The path climbs from (28, 30) to (28, 20), curves over to (14, 20) and drops to
             // y=23. The polyline adds a head whose tip is at (14, 24).
             QPainterPath path;
             path.moveTo(28, 30);
             path.lineTo(28, 20);
             path.cubicTo(28, 11, 14, 11, 14, 20);
             path.lineTo(14, 23);
             p.drawPath(path);
             p.drawPolyline(QPolygonF({QPointF(9.5, 18.5), QPointF(14, 24), QPointF(18.5, 18.5)}));
         }),
         QStringLiteral("toolbar/return.png"));
    Save(Tile(teal.darker(105), [](QPainter& p) {
             p.drawLine(QPointF(10, 15), QPointF(29, 15));
             p.drawPolyline(QPolygonF({QPointF(25, 11), QPointF(29, 15), QPointF(25, 19)}));
             p.drawLine(QPointF(11, 26), QPointF(30, 26));
             p.drawPolyline(QPolygonF({QPointF(15, 22), QPointF(11, 26), QPointF(15, 30)}));
         }),
         QStringLiteral("toolbar/exchange.png"));
    // One glyph is shared by two tiles that differ only in colour. Each Tile call wraps it in its
    // own std::function.
    const auto yuan = [](QPainter& p) {
        p.drawPolyline(QPolygonF({QPointF(13, 10), QPointF(20, 19), QPointF(27, 10)}));
        p.drawLine(QPointF(20, 19), QPointF(20, 31));
        p.drawLine(QPointF(14, 21), QPointF(26, 21));
        p.drawLine(QPointF(14, 26), QPointF(26, 26));
    };
    Save(Tile(green.darker(110), yuan), QStringLiteral("toolbar/collect.png"));
    Save(Tile(orange, yuan), QStringLiteral("toolbar/pay.png"));
    Save(Tile(purple, [](QPainter& p) {
             p.setPen(QPen(Qt::white, 2));
             // The fill matches the purple tile's base colour, so each later square hides the part
             // of the earlier one beneath it.
             p.setBrush(QColor(120, 80, 170));
             p.drawRoundedRect(QRectF(16, 8, 15, 15), 2, 2);
             p.drawRoundedRect(QRectF(12.5, 12.5, 15, 15), 2, 2);
             p.drawRoundedRect(QRectF(9, 17, 15, 15), 2, 2);
         }),
         QStringLiteral("toolbar/batch.png"));
    // No event loop is started. The application object only serves the painting and fonts above.
    return 0;
}
