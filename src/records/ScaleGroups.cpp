/*
 * Looks groups up in a fixed table where group g sits at entry g-1, and derives bounds, checked
 * full-scale values, range steps, unit texts and labels from it; numbers outside 1..11 get
 * fallbacks instead of reaching the table. The two channel factor functions stand apart from the
 * table.
 */
#include "records/ScaleGroups.h"

#include "ui/Language.h"

#include <algorithm>

namespace qn {

namespace {

// The fields are, in order: unit key, unit literal, divisor, decimals, minimum, maximum and step.
constexpr ScaleGroup Groups[ScaleGroupCount] = {
    {"DIM_RPM", nullptr, 1, 0, 1000, 8000, 1000},
    {"DIM_ms", nullptr, 10, 1, 500, 3200, 100},
    {"DIM_Bar", nullptr, 10, 1, 100, 400, 10},
    {nullptr, "\u00B0C", 10, 0, 100, 1500, 100},
    {"DIM_Volt", nullptr, 10, 1, 100, 2000, 100},
    {nullptr, "%", 1, 0, 10, 100, 10},
    {"DIM_L", nullptr, 100, 0, 1000, 5000, 100},
    {"DIM_L_m3_H", nullptr, 100, 0, 1000, 5000, 100},
    {"DIM_Money", nullptr, 10, 0, 100, 1000, 100},
    {"DIM_km_H", nullptr, 1, 0, 10, 250, 10},
    {"DIM_H", nullptr, 10, 0, 100, 60000, 1000},
};

// Group of parameters 1..24.
constexpr int ParameterGroup[25] = {0, 1, 5, 5, 5, 2, 4, 4, 4, 4, 3, 3, 3, 5, 5, 6, 6, 8, 8, 8, 9, 9, 10, 11, 11};

} // namespace

const ScaleGroup *scaleGroup(int group) { return validScaleGroup(group) ? &Groups[group - 1] : nullptr; }

ScaleBounds scaleBounds(int group)
{
    const ScaleGroup *g = scaleGroup(group);
    return g ? ScaleBounds{g->minimum, g->maximum} : ScaleBounds{1, 1};
}

int saneRange(int group, int value)
{
    const ScaleBounds b = scaleBounds(group);
    // For group 3, with bounds 100..400, 0 gives 400, 50 gives 100 and 500 gives 400.
    if (value <= 0)
        return b.maximum;
    return std::clamp(value, b.minimum, b.maximum);
}

int steppedRange(int group, int value, bool up)
{
    const ScaleGroup *g = scaleGroup(group);
    if (!g)
        return value;
    // Computed in 64 bits so that a value near the int limits cannot overflow; group 2 at 3150
    // stepped up gives 3250, which is cut to 3200.
    const int64_t next = int64_t(value) + (up ? g->step : -g->step);
    return int(std::max<int64_t>(std::min<int64_t>(next, g->maximum), g->minimum));
}

int saneExp(int value) { return std::clamp(value, ExpMinimum, ExpMaximum); }

QString scaleUnitText(int group, const Language &lang)
{
    if (group == 0)
        return lang.text(QStringLiteral("Grid"));
    const ScaleGroup *g = scaleGroup(group);
    if (!g)
        return QString();
    return g->unitKey ? lang.text(QLatin1String(g->unitKey)) : QString::fromUtf8(g->unitLiteral);
}

QString scaleLabel(int group, int64_t v)
{
    const ScaleGroup *g = scaleGroup(group);
    if (!g)
        return QString::number(v);
    // Division truncates before the tenths are taken: group 2 with v 3249 gives q 324 and the
    // label "32.4".
    const int64_t q = v / g->divisor;
    if (g->decimals == 0)
        return QString::number(q);
    return QString::number(double(q) / 10.0, 'f', 1);
}

int scaleGroupOfParameter(int parameter)
{
    return parameter >= 1 && parameter <= 24 ? ParameterGroup[parameter] : 0;
}

double drawFactor(int channel)
{
    switch (channel) {
    case 17: return 10.0;
    // Channels 23 and 24 are the only ones where the drawing and readout factors differ.
    case 20: case 21: return 0.1;
    case 23: case 24: return 10.0;
    default: return 1.0;
    }
}

double readFactor(int channel)
{
    switch (channel) {
    case 17: return 10.0;
    case 20: case 21: case 23: case 24: return 0.1;
    default: return 1.0;
    }
}

} // namespace qn
