/*
 * Builds the hover readout for one oscilloscope diagram. It finds the trace under the pointer,
 * reads that trace's value at the pointer's height, writes its short name and its value with unit
 * as two lines, and sizes a box offset from the pointer that is moved back inside the diagram.
 */
#include "scope/HoverReadout.h"

#include "records/LiveValues.h"
#include "records/OSC_Record.h"
#include "scope/TraceGeometry.h"
#include "ui/Language.h"
#include "ui/TextFit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qn {

std::optional<HoverReadout> hoverReadout(const OSC_Record &rec, QSize diagram, double x, double y,
                                         Language &language, const LiveTable &live, const TextMeasure *measure,
                                         int fontSize)
{
    const TraceFormat &f = rec.file;
    // Nothing is shown unless a trace runs under the point. All text is formed inside a
    // Language::Session on the given language.
    const std::optional<int> c = traceUnder(rec, f, diagram.width(), diagram.height(), x, y);
    if (!c)
        return std::nullopt;
    const int p = f.parameterOf(*c);
    const int64_t v = readoutValue(rec, f, *c, diagram.height(), y);
    Language::Session session(language);
    const QString unit = unitText(p, language, false);
    const QString first = shortName(p, language);
    // The temperatures read below the sensor's range as "< 0".
    const QString second = (p >= 6 && p <= 9 && v < 50)
                               ? QStringLiteral("< 0 ") + unit
                               : formatValue(int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)), 1,
                                             live[p].decimals) + QLatin1Char(' ') + unit;
    const auto width = [&](const QString &t) { return measure ? measure->width(t, fontSize) : 8.0 * t.size(); };
    const double textHeight = (measure ? measure->height(first, fontSize) : 16.0) + 2;
    QRectF r(x + HoverOffsetX, y + HoverOffsetY, std::ceil(std::max(width(first), width(second))) + 4,
             2 * textHeight);
    // A box that would pass the right edge is moved left so that its right edge meets the
    // diagram's.
    if (r.right() > diagram.width())
        r.moveLeft(diagram.width() - r.width());
    // A box that would pass the bottom is put above the pointer instead. Example: a diagram 300 px
    // high with y = 290 and a 36 px box gives bottom 341, so the top becomes 254.
    if (r.bottom() > diagram.height())
        r.moveTop(y - r.height());
    return HoverReadout{first + QLatin1Char(' ') + second, r};
}

} // namespace qn
