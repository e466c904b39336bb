/*
 * Draws the toolbar pictures by name. Each name maps to a painter function that draws on a 64 x 64
 * grid through the helpers line, shape and arrow. picture() scales that grid to the requested size
 * and calls the same painter three times, setting the file-wide g_pass to rims, then edges, then
 * fills before each call. Each helper reads g_pass and draws only its part for that pass. names()
 * lists the table's keys, and picture() returns a null image for an unknown name or a size of zero
 * or less.
 */
#include "dashboard/edit/QtToolbarPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <functional>
#include <map>

namespace qn {

namespace {

// Everything is drawn on a 64 x 64 grid and scaled.
constexpr double Grid = 64;
const QColor Ink(0xf4, 0xf4, 0xf4);      // the light shapes
const QColor Edge(0x16, 0x16, 0x16);     // their outline
const QColor Green(0x3c, 0xc8, 0x5a);
const QColor Red(0xff, 0x4a, 0x40);
const QColor Blue(0x46, 0x9c, 0xf0);
const QColor Amber(0xf2, 0xb0, 0x2c);
// Each outline reaches this far outside a shape. shape() strokes with twice this width because the
// inner half of the stroke is covered by the later fill pass.
constexpr double EdgeWidth = 3.5;
// A light rim outside the dark outline: on the mid-dark ground of a pressed button neither the
// outline nor a coloured shape would stand out.
const QColor Rim(0xff, 0xff, 0xff, 0xd0);
// For a line of width 4, the rim pen is 4 + 2 * (3.5 + 2.5) = 16, the edge pen is 4 + 7 = 11 and
// the fill pen is 4. So 2.5 units of rim show outside 3.5 units of outline.
constexpr double RimWidth = 2.5;

// Every picture is painted three times: first the light rims of all its shapes, then their dark
// outlines, then the shapes themselves, so that no rim or outline is drawn over a shape.
enum class Pass { Rims, Edges, Fills };
// picture() sets this before each call of a painter, and the helpers below read it. It rests at
// Fills between pictures.
Pass g_pass = Pass::Fills;

// Joins are always round, so corners of the widened rim and edge strokes stay smooth.
QPen pen(const QColor &colour, double width, Qt::PenCapStyle cap = Qt::RoundCap, Qt::PenStyle style = Qt::SolidLine)
{
    return QPen(colour, width, style, cap, Qt::RoundJoin);
}

// A line drawn light over a dark line that is wider, so that it shows on any ground.
void line(QPainter &p, const QPainterPath &path, double width, const QColor &colour = Ink, bool dashed = false)
{
    // Rim and edge strokes ignore `dashed`, so a dashed line sits on a continuous dark and light
    // band.
    switch (g_pass) {
    case Pass::Rims: p.strokePath(path, pen(Rim, width + 2 * (EdgeWidth + RimWidth))); break;
    case Pass::Edges: p.strokePath(path, pen(Edge, width + 2 * EdgeWidth)); break;
    case Pass::Fills:
        // Dashes get flat caps because round caps would stretch every dash by half the width at
        // each end and fill the gaps.
        p.strokePath(path, pen(colour, width, dashed ? Qt::FlatCap : Qt::RoundCap, dashed ? Qt::DashLine : Qt::SolidLine));
        break;
    }
}

// A filled shape with a dark outline.
void shape(QPainter &p, const QPainterPath &path, const QColor &fill = Ink)
{
    switch (g_pass) {
    // Half of this stroke lies inside the path and is painted over by fillPath in the Fills pass.
    // Only the outer 3.5 + 2.5 units stay visible.
    case Pass::Rims: p.strokePath(path, pen(Rim, 2 * (EdgeWidth + RimWidth))); break;
    case Pass::Edges: p.strokePath(path, pen(Edge, 2 * EdgeWidth)); break;
    case Pass::Fills: p.fillPath(path, fill); break;
    }
}

QPainterPath polyline(std::initializer_list<QPointF> points, bool closed = false)
{
    // The first point starts the path and each later point adds a segment to it. An empty list
    // gives an empty path.
    QPainterPath path;
    bool first = true;
    for (const QPointF &pt : points) {
        if (first)
            path.moveTo(pt);
        else
            path.lineTo(pt);
        first = false;
    }
    // Closing adds the segment back to the first point, so a shape's outline has no gap.
    if (closed)
        path.closeSubpath();
    return path;
}

QPainterPath rect(double x, double y, double w, double h)
{
    QPainterPath path;
    path.addRect(x, y, w, h);
    return path;
}

// An arrow from `from` to `to` with a filled head.
void arrow(QPainter &p, QPointF from, QPointF to, const QColor &colour = Ink, double width = 6, double head = 14)
{
    const QLineF l(from, to);
    // d is the unit direction of the arrow and n is perpendicular to it. base lies `head` units
    // back from the tip. For (6,32) to (58,32) with head 22, d = (1,0), n = (0,1), base = (36,32),
    // and the triangle is (58,32), (36,47.4), (36,16.6).
    const QLineF unit = l.unitVector();
    const QPointF d(unit.dx(), unit.dy());
    const QPointF n(-d.y(), d.x());
    const QPointF base = to - d * head;
    QPainterPath shaft;
    shaft.moveTo(from);
    shaft.lineTo(base);
    const QPainterPath tip = polyline({to, base + n * (head * 0.7), base - n * (head * 0.7)}, true);
    switch (g_pass) {
    case Pass::Rims:
        // The shaft has flat caps so that it stops at the head's base instead of rounding out past
        // it. The tip's outline is stroked separately around the triangle.
        p.strokePath(shaft, pen(Rim, width + 2 * (EdgeWidth + RimWidth), Qt::FlatCap));
        p.strokePath(tip, pen(Rim, 2 * (EdgeWidth + RimWidth)));
        break;
    case Pass::Edges:
        p.strokePath(shaft, pen(Edge, width + 2 * EdgeWidth, Qt::FlatCap));
        p.strokePath(tip, pen(Edge, 2 * EdgeWidth));
        break;
    case Pass::Fills:
        p.strokePath(shaft, pen(colour, width, Qt::FlatCap));
        p.fillPath(tip, colour);
        break;
    }
}

// Two arrows pointing apart (grow) or towards each other (shrink) along one axis, with a bar
// across the middle for the side that moves.
void sizeArrows(QPainter &p, bool horizontal, bool grow)
{
    // `along` is x and `across` is y when horizontal, and the other way round otherwise. One
    // drawing therefore serves both axes.
    const auto at = [&](double along, double across) {
        return horizontal ? QPointF(along, across) : QPointF(across, along);
    };
    // This is the amber bar across the middle of the moving axis, from 12 to 52.
    line(p, polyline({at(32, 12), at(32, 52)}), 4, Amber);
    if (grow) {
        // Grow arrows start 5 units either side of the bar and run out to 5 and 59. Shrink arrows
        // run from 3 and 61 in towards 24 and 40.
        arrow(p, at(27, 32), at(5, 32));
        arrow(p, at(37, 32), at(59, 32));
    } else {
        arrow(p, at(3, 32), at(24, 32));
        arrow(p, at(61, 32), at(40, 32));
    }
}

using Painter = std::function<void(QPainter &)>;

const std::map<QString, Painter> &painters()
{
    // The table is built on the first call and reused afterwards. Its keys are the same nineteen
    // names that names() returns.
    static const std::map<QString, Painter> table = {
        {QStringLiteral("Center"),
         [](QPainter &p) {
             line(p, rect(6, 6, 52, 52), 3, Ink, true);
             shape(p, rect(22, 22, 20, 20), Blue);
             line(p, polyline({QPointF(32, 8), QPointF(32, 18)}), 3);
             line(p, polyline({QPointF(32, 46), QPointF(32, 56)}), 3);
             line(p, polyline({QPointF(8, 32), QPointF(18, 32)}), 3);
             line(p, polyline({QPointF(46, 32), QPointF(56, 32)}), 3);
         }},
        {QStringLiteral("LineUp"),
         [](QPainter &p) {
             shape(p, rect(18, 6, 28, 12), Blue);
             shape(p, rect(10, 26, 44, 12), Blue);
             shape(p, rect(22, 46, 20, 12), Blue);
             line(p, polyline({QPointF(32, 2), QPointF(32, 62)}), 2, Ink, true);
         }},
        {QStringLiteral("Del"),
         [](QPainter &p) {
             line(p, polyline({QPointF(14, 14), QPointF(50, 50)}), 7, Red);
             line(p, polyline({QPointF(50, 14), QPointF(14, 50)}), 7, Red);
         }},
        {QStringLiteral("Add"),
         [](QPainter &p) {
             QPainterPath plus = rect(27, 8, 10, 48);
             plus.addRect(8, 27, 48, 10);
             // The two rectangles are merged into one outline. Without simplified() the edge pass
             // would also stroke the crossing edges inside the plus.
             shape(p, plus.simplified(), Green);
         }},
        {QStringLiteral("Guide"),
         [](QPainter &p) {
             line(p, polyline({QPointF(20, 2), QPointF(20, 62)}), 2, Ink, true);
             line(p, polyline({QPointF(44, 2), QPointF(44, 62)}), 2, Ink, true);
             line(p, polyline({QPointF(2, 22), QPointF(62, 22)}), 2, Ink, true);
             line(p, polyline({QPointF(2, 42), QPointF(62, 42)}), 2, Ink, true);
             shape(p, rect(20, 22, 24, 20), Blue);
         }},
        {QStringLiteral("Snap"),
         [](QPainter &p) {
             // A horseshoe magnet, poles down.
             QPainterPath magnet;
             magnet.moveTo(10, 44);
             magnet.lineTo(10, 28);
             // Starting at the left (180 degrees) and sweeping -180 runs the outer arc over the
             // top to (54,28). The inner arc at 365 runs from (42,28) back over the top to
             // (22,28).
             magnet.arcTo(QRectF(10, 6, 44, 44), 180, -180);
             magnet.lineTo(54, 44);
             magnet.lineTo(42, 44);
             magnet.lineTo(42, 28);
             magnet.arcTo(QRectF(22, 18, 20, 20), 0, 180);
             magnet.lineTo(22, 44);
             magnet.closeSubpath();
             shape(p, magnet, Red);
             // These are the light pole tips under the two arms.
             shape(p, rect(10, 44, 12, 12));
             shape(p, rect(42, 44, 12, 12));
         }},
        {QStringLiteral("Edit"),
         [](QPainter &p) {
             // A pencil from the top right to the bottom left.
             QPainterPath pencil = polyline({QPointF(44, 6), QPointF(58, 20), QPointF(22, 56), QPointF(8, 42)}, true);
             shape(p, pencil, Amber);
             // This is the light tip at the pencil's lower left end.
             shape(p, polyline({QPointF(8, 42), QPointF(22, 56), QPointF(4, 60)}, true));
             line(p, polyline({QPointF(38, 12), QPointF(52, 26)}), 2);
         }},
        {QStringLiteral("Exit"),
         [](QPainter &p) {
             // A door frame and an arrow leaving it.
             line(p, polyline({QPointF(30, 8), QPointF(8, 8), QPointF(8, 56), QPointF(30, 56)}), 5);
             arrow(p, QPointF(20, 32), QPointF(60, 32), Ink, 7, 16);
         }},
        {QStringLiteral("Clear"),
         [](QPainter &p) {
             // An eraser over a wiped line.
             line(p, polyline({QPointF(6, 56), QPointF(58, 56)}), 3);
             QPainterPath eraser = polyline({QPointF(36, 6), QPointF(58, 28), QPointF(32, 54), QPointF(10, 32)}, true);
             shape(p, eraser, Red);
             // This light quadrilateral covers the lower half of the red eraser.
             shape(p, polyline({QPointF(21, 21), QPointF(43, 43), QPointF(32, 54), QPointF(10, 32)}, true));
         }},
        {QStringLiteral("Color"),
         [](QPainter &p) {
             QPainterPath palette;
             palette.addEllipse(QRectF(6, 8, 52, 48));
             QPainterPath hole;
             hole.addEllipse(QRectF(36, 36, 10, 10));
             // The small ellipse cut out of the palette is its thumb hole.
             shape(p, palette.subtracted(hole));
             const QColor dots[4] = {Red, Green, Blue, Amber};
             const QPointF at[4] = {QPointF(20, 22), QPointF(34, 18), QPointF(46, 26), QPointF(18, 38)};
             // The paint dots are filled and outlined only in the Fills pass, with a thin pen and
             // no rim. Returning early keeps them out of the rim and edge passes.
             if (g_pass != Pass::Fills)
                 return;
             for (int i = 0; i < 4; ++i) {
                 QPainterPath dot;
                 dot.addEllipse(at[i], 6, 6);
                 p.fillPath(dot, dots[i]);
                 p.strokePath(dot, QPen(Edge, 1.5));
             }
         }},
        {QStringLiteral("Save"),
         [](QPainter &p) {
             // A floppy disk.
             QPainterPath disk = polyline({QPointF(8, 8), QPointF(48, 8), QPointF(56, 16), QPointF(56, 56), QPointF(8, 56)}, true);
             shape(p, disk, Blue);
             shape(p, rect(18, 8, 24, 16));
             shape(p, rect(16, 36, 32, 20));
             // The dark slot is drawn only once, over the shutter, after the light shapes.
             if (g_pass == Pass::Fills)
                 p.fillRect(QRectF(33, 11, 5, 10), Edge);
         }},
        {QStringLiteral("Inc_H"), [](QPainter &p) { sizeArrows(p, true, true); }},
        {QStringLiteral("Dec_H"), [](QPainter &p) { sizeArrows(p, true, false); }},
        {QStringLiteral("Inc_W"), [](QPainter &p) { sizeArrows(p, false, true); }},
        {QStringLiteral("Dec_W"), [](QPainter &p) { sizeArrows(p, false, false); }},
        {QStringLiteral("Up"), [](QPainter &p) { arrow(p, QPointF(32, 58), QPointF(32, 6), Ink, 9, 22); }},
        {QStringLiteral("Down"), [](QPainter &p) { arrow(p, QPointF(32, 6), QPointF(32, 58), Ink, 9, 22); }},
        {QStringLiteral("Left"), [](QPainter &p) { arrow(p, QPointF(58, 32), QPointF(6, 32), Ink, 9, 22); }},
        {QStringLiteral("Right"), [](QPainter &p) { arrow(p, QPointF(6, 32), QPointF(58, 32), Ink, 9, 22); }},
    };
    return table;
}

} // namespace

// The names come in toolbar order. Each name must also be a key of painters(), or picture()
// returns a null image for it.
QStringList QtToolbarPictures::names()
{
    return {QStringLiteral("Center"), QStringLiteral("LineUp"), QStringLiteral("Del"),   QStringLiteral("Add"),
            QStringLiteral("Guide"),  QStringLiteral("Snap"),   QStringLiteral("Edit"),  QStringLiteral("Exit"),
            QStringLiteral("Clear"),  QStringLiteral("Color"),  QStringLiteral("Save"),  QStringLiteral("Inc_H"),
            QStringLiteral("Dec_H"),  QStringLiteral("Inc_W"),  QStringLiteral("Dec_W"), QStringLiteral("Up"),
            QStringLiteral("Down"),   QStringLiteral("Left"),   QStringLiteral("Right")};
}

QImage QtToolbarPictures::picture(const QString &name, int size)
{
    const auto it = painters().find(name);
    // An unknown name or a size of zero or less gives a null image, which callers can test with
    // isNull().
    if (it == painters().end() || size <= 0)
        return QImage();
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    // The image is premultiplied ARGB cleared to transparent, so only the drawn shapes are opaque.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // With size 32 the scale is 0.5: every grid unit, pen widths included, becomes half a pixel.
    p.scale(size / Grid, size / Grid);
    // The same painter runs once per pass, so all rims lie below all outlines and all outlines lie
    // below all fills.
    for (Pass pass : {Pass::Rims, Pass::Edges, Pass::Fills}) {
        g_pass = pass;
        it->second(p);
    }
    // g_pass is put back to Fills so a helper called outside picture() draws plain fills.
    g_pass = Pass::Fills;
    p.end();
    return img;
}

} // namespace qn
