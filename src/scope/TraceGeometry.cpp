/*
 * Gives the pixel positions of a trace's samples and the values the measuring tools read back from
 * pixels. traceUnder rebuilds the same polyline from sampleX and sampleY and tests each segment
 * against the pointer.
 */
#include "scope/TraceGeometry.h"

#include <algorithm>
#include <cmath>

namespace qn {

namespace {

constexpr double PenReach = 1.5; // half the 2-pixel pen, plus the pixel's own half

double distanceToSegment(QPointF p, QPointF a, QPointF b)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double len2 = dx * dx + dy * dy;
    // t is the projection of p onto ab, held to [0, 1]. A zero-length segment uses a. For example,
    // a (0,0), b (10,0) and p (15,3) give t 1.5 → 1 and a distance of sqrt(25 + 9) ≈ 5.83.
    double t = len2 > 0 ? ((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double qx = a.x() + t * dx - p.x(), qy = a.y() + t * dy - p.y();
    return std::sqrt(qx * qx + qy * qy);
}

} // namespace

// An Exp below 1 counts as 1, so the division never uses zero.
double sampleSpacing(double width, int exp) { return width / double(std::max(1, exp)); }

int samplesPresent(const OSC_Record &rec, const TraceFormat &format)
{
    if (format.channels <= 0)
        return 0;
    // Only whole samples count: Seek 100 with 8 channels gives 12.
    return std::clamp(rec.Seek, 0, TraceWords) / format.channels;
}

// The second sample lies at 2g, so the first segment spans 2g while the others span g.
double sampleX(int k, double g) { return k <= 1 ? 0.0 : k * g; }

double pixelsPerUnit(const OSC_Record &rec, const TraceFormat &format, int channel, double height)
{
    const int range = rec.range(scaleGroupOfParameter(format.parameterOf(channel)));
    if (range <= 0)
        return 0;
    // For example, height 200, range 100 and drawFactor 1 give 2 pixels per unit.
    return height / range * drawFactor(channel);
}

int16_t sampleAt(const OSC_Record &rec, const TraceFormat &format, int channel, int k)
{
    // The words are interleaved by channel. For example, channel 2 of sample 3 with 8 channels is
    // word (3 - 1) * 8 + 1 = 17.
    const int i = (k - 1) * format.channels + channel - 1;
    return i >= 0 && i < TraceWords ? rec.Data[size_t(i)] : int16_t(0);
}

double sampleY(int16_t value, double t, double height) { return height - t * std::max<int16_t>(0, value); }

bool channelShown(const OSC_Record &rec, const TraceFormat &format, int channel)
{
    return rec.view(format.parameterOf(channel));
}

int cursorSample(double x, double g, int present)
{
    if (present <= 0 || !(g > 0))
        return 0;
    // For example, x 25 and g 10 give trunc(2.5) + 1 = 3. A g that is not positive, including NaN,
    // gives 0.
    const double k = std::trunc(x / g) + 1;
    return int(std::clamp(k, 1.0, double(present)));
}

int yardstickSnap(double x, double g)
{
    if (!(g > 0))
        return 0;
    // For example, x 25 and g 10 give (2 + 1) * 10 = 30, the x of sample 3.
    return int(std::trunc((std::trunc(x / g) + 1) * g));
}

void placeYardstickLine(OSC_Record &rec, int line)
{
    // A value of -1 marks an unset line.
    if (rec.Line_1 == -1)
        rec.Line_1 = line;
    else if (rec.Line_2 == -1)
        rec.Line_2 = line;
    else {
        rec.Line_1 = rec.Line_2;
        rec.Line_2 = line;
    }
}

int64_t yardstickTime(const OSC_Record &rec, const TraceFormat &format, int line, double g)
{
    if (!(g > 0))
        return 0;
    const int64_t d = int64_t(std::trunc(line / g - 1));
    const int64_t bytes = rec.Index + d * format.channels * 2 - format.headerSize;
    return bytes * int64_t(format.period) / std::max(1, format.recordSize);
}

QString yardstickLabel(const OSC_Record &rec, const TraceFormat &format, double g, const QString &secondsUnit)
{
    const int64_t t1 = yardstickTime(rec, format, rec.Line_1, g);
    const int64_t t2 = yardstickTime(rec, format, rec.Line_2, g);
    // For example, 500 and 1750 ms give "1.250".
    return QString::number(double(std::llabs(t2 - t1)) / 1000.0, 'f', 3) + QLatin1Char(' ') + secondsUnit;
}

std::optional<int> traceUnder(const OSC_Record &rec, const TraceFormat &format, double width, double height,
                              double x, double y)
{
    const double g = sampleSpacing(width, rec.Exp);
    const int present = samplesPresent(rec, format);
    // The pointer is taken at the centre of its pixel.
    const QPointF p(std::trunc(x) + 0.5, std::trunc(y) + 0.5);
    // Channels are tried in order, so where traces overlap, the lowest channel wins.
    for (int c = 1; c <= format.channels; ++c) {
        if (!channelShown(rec, format, c))
            continue;
        const double t = pixelsPerUnit(rec, format, c, height);
        QPointF prev(sampleX(1, g), sampleY(sampleAt(rec, format, c, 1), t, height));
        for (int k = 2; k <= present; ++k) {
            const QPointF next(sampleX(k, g), sampleY(sampleAt(rec, format, c, k), t, height));
            if (distanceToSegment(p, prev, next) <= PenReach)
                return c;
            prev = next;
        }
    }
    return std::nullopt;
}

int64_t readoutValue(const OSC_Record &rec, const TraceFormat &format, int channel, double height, double y)
{
    const int range = rec.range(scaleGroupOfParameter(format.parameterOf(channel)));
    if (range <= 0 || !(height > 0))
        return 0;
    // (H - y) / b with b = H / range * factor, multiplied out so that a pointer on a whole value
    // reads that value and not the one below it.
    const double factor = readFactor(channel);
    double v = (height - y) * range / height;
    // For example, height 200, y 50 and range 100 give 75. A factor of 0.1 multiplies this by 10
    // to give 750.
    v = factor < 1 ? v * std::round(1 / factor) : v / factor;
    return int64_t(std::trunc(v));
}

} // namespace qn
