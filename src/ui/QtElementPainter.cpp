/*
 * Turns an ImageDrawState into a QImage of the state's size, or into a null QImage when nothing is
 * to be drawn. paint checks the state, loads the picture first for the Picture kind so that a
 * failed load returns before a bitmap is made, clears a fresh bitmap to transparent, fills it
 * according to the kind with antialiasing off, and draws the frame last so that it lies over every
 * fill. strip and span turn positions along the bar into rectangles, flipping the axis for
 * vertical bars so that 0 is the bottom edge.
 */
#include "ui/QtElementPainter.h"

#include <QColor>
#include <QFileInfo>
#include <QPainter>
#include <QPen>
#include <QPointF>
#include <QRectF>

namespace qn {

namespace {

QColor argb(uint32_t c)
{
    return QColor::fromRgba(c);
}

// Strip across the bar or gauge, centred on pos along it (measured from the left, or from the
// bottom when vertical).
QRectF strip(const QSizeF &s, bool vertical, double pos)
{
    // For a horizontal bar at pos 50 the strip runs from 50 - half to 50 + half across the full
    // height; when vertical, y is height - pos - half, so the strip is centred at pos counted from
    // the bottom.
    const double half = MarkerThickness / 2.0;
    if (vertical)
        return QRectF(0, s.height() - pos - half, s.width(), MarkerThickness);
    return QRectF(pos - half, 0, MarkerThickness, s.height());
}

// Part along the bar from its start (left, or bottom when vertical) up to length.
QRectF span(const QSizeF &s, bool vertical, double from, double to)
{
    if (vertical)
        return QRectF(QPointF(0, s.height() - to), QPointF(s.width(), s.height() - from)).normalized();
    return QRectF(QPointF(from, 0), QPointF(to, s.height())).normalized();
}

void fill(QPainter &p, const QRectF &r, uint32_t colour)
{
    // Rectangles with no area are skipped, so a length of 0 draws nothing.
    if (r.width() > 0 && r.height() > 0)
        p.fillRect(r, argb(colour));
}

void paintTrend(QPainter &p, const ImageDrawState &st, const QSizeF &s)
{
    const auto &samples = st.samples;
    if (samples.empty())
        return;
    // With trendMax 50 and a height of 100, a sample of 25 lands at y 50; a trendMax of 0 or less
    // scales by the height, so a sample of 1 reaches the top.
    const double scale = st.trendMax > 0 ? s.height() / st.trendMax : s.height();
    const qsizetype k = qsizetype(samples.size());
    // Five samples over 200 pixels give a step of 50, the last one at x 200; a single sample draws
    // no line because the loop never runs.
    const double step = k <= 1 ? s.width() : s.width() / double(k - 1);
    QPen pen(argb(st.colour));
    pen.setWidth(StrokeWidth);
    p.setPen(pen);
    QPointF prev(0, s.height() - scale * samples[0]);
    for (qsizetype i = 1; i < k; ++i) {
        const QPointF next(double(i) * step, s.height() - scale * samples[size_t(i)]);
        p.drawLine(prev, next);
        prev = next;
    }
}

} // namespace

QImage QtElementPainter::paint(const ImageDrawState &st)
{
    if (!st.changed || st.kind == ImageKind::None || st.size.width() <= 0 || st.size.height() <= 0)
        return {};
    QImage source;
    if (st.kind == ImageKind::Picture) {
        if (!QFileInfo::exists(st.picturePath) || !source.load(st.picturePath))
            return {};
    }

    QImage image(st.size, QImage::Format_ARGB32_Premultiplied);
    // Parts that no kind fills stay transparent.
    image.fill(Qt::transparent);
    const QSizeF s(st.size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);

    switch (st.kind) {
    case ImageKind::FixHorizontal:
    case ImageKind::FixVertical: {
        const bool vertical = st.kind == ImageKind::FixVertical;
        // A fixed bar is filled from its start up to length, and the marker goes on top of it.
        fill(p, span(s, vertical, 0, st.length), st.colour);
        if (st.marker)
            fill(p, strip(s, vertical, st.markerPos), st.markerColour);
        break;
    }
    case ImageKind::Trend:
        paintTrend(p, st, s);
        break;
    case ImageKind::Gauge:
        // Background, band and marker are painted in this order, so the marker stays visible over
        // the band.
        fill(p, QRectF(QPointF(0, 0), s), st.background);
        fill(p, span(s, st.vertical, st.bandLow, st.bandHigh), st.band);
        if (st.marker)
            fill(p, strip(s, st.vertical, st.markerPos), st.markerColour);
        break;
    case ImageKind::Split:
        // A negative top leaves that side empty; petrol fills left of splitEdge and gas right of
        // it, each from its top down to the bottom.
        if (st.petrolTop >= 0)
            fill(p, QRectF(QPointF(0, st.petrolTop), QPointF(st.splitEdge, s.height())), st.petrolColour);
        if (st.gasTop >= 0)
            fill(p, QRectF(QPointF(st.splitEdge, st.gasTop), QPointF(s.width(), s.height())), st.gasColour);
        break;
    case ImageKind::Picture:
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        // The picture is stretched to the whole bitmap, whatever its own proportions.
        p.drawImage(QRectF(QPointF(0, 0), s), source);
        break;
    case ImageKind::FrameOnly:
    case ImageKind::None:
        break;
    }

    if (st.frame) {
        QPen pen(argb(st.stroke));
        pen.setWidth(StrokeWidth);
        // Mitred joins keep the frame's corners square.
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // The 2 px stroke sits inside the bitmap's edge.
        p.drawRect(QRectF(1, 1, s.width() - 2, s.height() - 2));
    }
    // The painter is ended before the image is returned.
    p.end();
    return image;
}

} // namespace qn
