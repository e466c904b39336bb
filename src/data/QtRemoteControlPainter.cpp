/*
 * Paints the remote-control panel picture from a RemotePicture. paintBody draws the rounded body
 * and, unless the picture is plain, the switch key with its symbol and the optional camcorder
 * marker. paintLed copies the body under one LED's square and paints onto it that LED and every
 * LED whose square overlaps, so the square can be redrawn alone when one LED changes. paint builds
 * the whole picture by pasting every LED square over a copy of the body.
 */
#include "data/QtRemoteControlPainter.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace qn {

namespace {

QColor colour(uint32_t argb) { return QColor::fromRgba(argb); }

// Two arrows, one above the other pointing apart: the switch between the two fuels.
void drawSwitchSymbol(QPainter &p, const QRectF &key, const QColor &line, double width)
{
    const double w = key.width() * 0.5, h = key.height() * 0.36;
    const QPointF c = key.center();
    // For example, a key 40 high gives h = 14.4 and a head of 5.04. The arrow heads never shrink
    // below 2 pixels.
    const double head = std::max(2.0, h * 0.35);
    p.setPen(QPen(line, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const double yTop = c.y() - h / 2, yBottom = c.y() + h / 2;
    const double left = c.x() - w / 2, right = c.x() + w / 2;
    p.drawLine(QPointF(left, yTop), QPointF(right, yTop));
    p.drawLine(QPointF(right, yTop), QPointF(right - head, yTop - head));
    p.drawLine(QPointF(right, yTop), QPointF(right - head, yTop + head));
    p.drawLine(QPointF(left, yBottom), QPointF(right, yBottom));
    p.drawLine(QPointF(left, yBottom), QPointF(left + head, yBottom - head));
    p.drawLine(QPointF(left, yBottom), QPointF(left + head, yBottom + head));
}

// The stroke is one pixel per 65 pixels of panel width and never below 1. A 130-pixel panel gets
// 2, and a 100-pixel panel gets 1.
double strokeWidth(const RemoteGeometry &g) { return std::max(1.0, std::max(1, g.width) / 65.0); }

} // namespace

QImage QtRemoteControlPainter::paintBody(const RemotePicture &pic)
{
    const RemoteGeometry &g = pic.geometry;
    const int w = std::max(1, g.width);
    // The height is fractional and is rounded up so the image holds all of it. A width or height
    // of zero still gives a 1-pixel image.
    const int h = std::max(1, int(std::ceil(g.height)));
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = colour(pic.scheme.fill), line = colour(pic.scheme.line);
    const double stroke = strokeWidth(g);
    const double radius = std::max(2.0, g.gap * 1.5);

    p.setPen(QPen(line, stroke));
    p.setBrush(fill);
    // The body is inset by half the stroke so the whole outline lies inside the image.
    p.drawRoundedRect(g.body.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2), radius, radius);
    if (pic.plain)
        return img;

    p.drawRoundedRect(g.key, radius, radius);
    drawSwitchSymbol(p, g.key, line, stroke);

    if (pic.marker) {
        // A camcorder: the body and, at its front, the lens (a red ring round a dark centre).
        const QRectF m = g.marker;
        const double d = m.height();
        const QRectF lens(m.left() + 1.1 * d, m.top(), d, d);
        const QColor red(255, 0, 0);
        p.setPen(Qt::NoPen);
        p.setBrush(red);
        p.drawRect(QRectF(m.left(), m.top() + 0.1 * d, 1.4 * d, 0.8 * d));
        p.drawEllipse(lens);
        p.setBrush(line);
        p.drawEllipse(QRectF(lens.left() + d * 0.25, lens.top() + d * 0.25, d * 0.5, d * 0.5));
    }
    return img;
}

QRect QtRemoteControlPainter::ledBounds(const RemoteGeometry &g, int led)
{
    // The LED's square with the antialiased rim of its outline, within the picture.
    const QRect picture(0, 0, std::max(1, g.width), std::max(1, int(std::ceil(g.height))));
    // The aligned square is widened by 2 pixels on each side and clipped to the picture.
    return g.leds[size_t(led)].toAlignedRect().adjusted(-2, -2, 2, 2) & picture;
}

unsigned QtRemoteControlPainter::ledsTouching(const RemoteGeometry &g, int led)
{
    unsigned mask = 0;
    const QRect bounds = ledBounds(g, led);
    // Bit i is set for each LED whose bounds meet this one's, including the LED itself.
    for (int i = 0; i < LedCount; ++i)
        if (ledBounds(g, i).intersects(bounds))
            mask |= 1u << i;
    return mask;
}

QImage QtRemoteControlPainter::paintLed(const QImage &body, const RemotePicture &pic, int led)
{
    const QRect bounds = ledBounds(pic.geometry, led);
    // Copying the body wipes whatever colour the LED had before it is painted again.
    QImage img = body.copy(bounds);
    if (pic.plain)
        return img;
    QPainter p(&img);
    // This translation lets the LED ellipses be drawn in whole-picture coordinates.
    p.translate(-bounds.topLeft());
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour(pic.scheme.line), strokeWidth(pic.geometry)));
    // On a small panel the rims of neighbouring LEDs reach into this square too.
    const unsigned touching = ledsTouching(pic.geometry, led);
    for (int i = 0; i < LedCount; ++i) {
        if (!(touching & (1u << i)))
            continue;
        p.setBrush(colour(pic.leds[size_t(i)]));
        p.drawEllipse(pic.geometry.leds[size_t(i)]);
    }
    return img;
}

QImage QtRemoteControlPainter::paint(const RemotePicture &pic)
{
    const QImage body = paintBody(pic);
    QImage img = body.copy();
    QPainter p(&img);
    // Source mode makes each pasted square replace the pixels beneath it, translucent ones
    // included. Blending over the copy of the body would not do that.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (int i = 0; i < LedCount; ++i)
        p.drawImage(ledBounds(pic.geometry, i).topLeft(), paintLed(body, pic, i));
    return img;
}

} // namespace qn
