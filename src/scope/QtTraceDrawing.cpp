/*
 * Draws the oscilloscope's pictures into transparent bitmaps made by blank, where each painter
 * works in the element's own coordinates, so a higher pixel ratio gives more pixels with the same
 * layout. diagram puts the cursor, yardstick lines and dotted grid under the traces, then collects
 * each shown channel's segments and draws them in one call in that channel's colour. scale writes
 * nine labels at the same heights that ruledBackground rules. Every painter is ended before its
 * image is returned.
 */
#include "scope/QtTraceDrawing.h"

#include "scope/TraceGeometry.h"
#include "ui/QtTextMeasure.h"
#include "ui/STS_Record.h"
#include "ui/TextFit.h"

#include <QLineF>
#include <QPainter>
#include <QVarLengthArray>

#include <algorithm>

namespace qn {

namespace {

constexpr int PenWidth = 2;

// Width 2 for every line; the alpha byte is forced to FF, so a table colour with any alpha draws
// opaque.
QPen solidPen(uint32_t argb)
{
    // Every line at full opacity.
    QPen pen(QColor::fromRgba(argb | 0xFF000000u), PenWidth, Qt::SolidLine);
    return pen;
}

} // namespace

QImage QtTraceDrawing::blank(QSize size, int pixelRatio)
{
    // Zero or negative sizes and ratios become 1, so the image is never null: 300x200 at ratio 2
    // gives 600x400 pixels with a device-independent size of 300x200.
    const int ratio = std::max(1, pixelRatio);
    QImage img(std::max(1, size.width()) * ratio, std::max(1, size.height()) * ratio,
               QImage::Format_ARGB32_Premultiplied);
    // A painter on it draws in the element's coordinates, at the bitmap's pixels.
    img.setDevicePixelRatio(ratio);
    img.fill(Qt::transparent);
    return img;
}

QImage QtTraceDrawing::diagram(QSize size, const OSC_Record &rec, const TraceFormat &f, const DiagramLook &look,
                               const ColourTables &colours, int pixelRatio)
{
    QImage img = blank(size, pixelRatio);
    const double W = img.deviceIndependentSize().width();
    const double H = img.deviceIndependentSize().height();
    QPainter p(&img);
    p.setPen(solidPen(colours.trace[0]));

    // The cursor stands at x = Meter in the first trace colour; 0 or less means no cursor.
    if (look.meter && rec.Meter > 0)
        p.drawLine(QLineF(rec.Meter, 0, rec.Meter, H));
    if (look.yardstick) {
        for (int line : {rec.Line_1, rec.Line_2})
            if (line >= 0)
                p.drawLine(QLineF(line, 0, line, H));
    }
    if (look.grid) {
        QPen dotted = solidPen(colours.scale[0]);
        dotted.setStyle(Qt::DotLine);
        p.setPen(dotted);
        // Nine dotted lines at the tenths, with no edges: for H = 200 they are at y = 20, 40 ...
        // 180.
        for (int i = 1; i <= 9; ++i)
            p.drawLine(QLineF(0, i * H / 10, W, i * H / 10));
    }

    const double g = sampleSpacing(W, rec.Exp);
    const int present = samplesPresent(rec, f);
    QVarLengthArray<QLineF, 128> lines;
    // Trace colour c belongs to channel c and colour 0 to the cursor, so channels past the colour
    // table are not drawn.
    for (int c = 1; c <= f.channels && c < int(colours.trace.size()); ++c) {
        if (!channelShown(rec, f, c))
            continue;
        const double t = pixelsPerUnit(rec, f, c, H);
        lines.clear();
        // Each sample joins the one before it; with fewer than two samples present, no segment is
        // made and the channel is skipped.
        QPointF prev(sampleX(1, g), sampleY(sampleAt(rec, f, c, 1), t, H));
        for (int k = 2; k <= present; ++k) {
            const QPointF next(sampleX(k, g), sampleY(sampleAt(rec, f, c, k), t, H));
            // A segment wholly above the top (a value beyond the range) is clipped away anyway.
            if (prev.y() >= -PenWidth || next.y() >= -PenWidth)
                lines.append(QLineF(prev, next));
            prev = next;
        }
        if (lines.isEmpty())
            continue;
        p.setPen(solidPen(colours.trace[size_t(c)]));
        p.drawLines(lines.constData(), int(lines.size()));
    }
    p.end();
    return img;
}

QImage QtTraceDrawing::scale(QSize size, int group, int32_t range, uint32_t colour, const QtTextMeasure &measure,
                             int startSize, int pixelRatio)
{
    QImage img = blank(size, pixelRatio);
    if (!validScaleGroup(group) || range <= 0)
        return img;
    const double W = img.deviceIndependentSize().width();
    const double H = img.deviceIndependentSize().height();
    const double h = H / 10;
    // The size boxFit gives for the full-range label in a box one tenth high, plus 2; m is half
    // the label's height plus 2.
    const int fontSize = boxFit(scaleLabel(group, range), W, h, startSize, measure) + 2;
    const double m = (measure.height(QString::number(range), fontSize) + 2 + 2) / 2;

    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(measure.font(fontSize));
    p.setPen(QColor::fromRgba(colour | 0xFF000000u));
    for (int i = 1; i <= 9; ++i) {
        const QRectF box(0, H - i * h - m, W, 2 * m);
        // The step is range / 10 in integer division, so range 1005 gives labels 100, 200 ... 900;
        // widening to 64 bits keeps the product from overflowing.
        p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, scaleLabel(group, int64_t(range / 10) * i));
    }
    p.end();
    return img;
}

QImage QtTraceDrawing::ruledBackground(QSize size, uint32_t colour, bool frame, uint32_t accent, int pixelRatio)
{
    QImage img = blank(size, pixelRatio);
    const double W = img.deviceIndependentSize().width();
    const double H = img.deviceIndependentSize().height();
    QPainter p(&img);
    if (frame) {
        p.setPen(solidPen(accent));
        p.drawRect(QRectF(1, 1, W - 2, H - 2));
    }
    p.setPen(solidPen(colour));
    p.drawLine(QLineF(W / 2, 0, W / 2, H));
    p.drawLine(QLineF(0, 1, W, 1));
    for (int i = 1; i <= 9; ++i)
        p.drawLine(QLineF(0, i * H / 10, W, i * H / 10));
    p.drawLine(QLineF(0, H - 1, W, H - 1));
    p.end();
    return img;
}

} // namespace qn
