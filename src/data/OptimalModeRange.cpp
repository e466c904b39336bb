#include "data/OptimalModeRange.h"
#include "platform/Numbers.h"

#include "records/LiveValues.h"
#include "ui/Language.h"
#include "ui/STS_Record.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qn {

namespace {

bool validParameter(int p) { return p >= 1 && p <= RangeCount; }

// Engine speed and the thermocouple are whole numbers on the dashboard: their ranges are too.
bool integerParameter(int p) { return p == LV_RPM || p == LV_TCouple; }

// A spin box value in raw units, truncated toward zero (2.3 with two decimals is 229: the product
// lies just below 230).
int32_t rawFromBox(double value, int scale) { return truncateToInt32(value * scale); }

bool within(double value, const RangeBox &box)
{
    // The boxes round to their decimals; a value equal to a limit in the box's own precision is in.
    const double eps = 0.5 * std::pow(10.0, -box.decimals - 2);
    return value == value && value >= box.minimum - eps && value <= box.maximum + eps;
}

} // namespace

QString formatRangeValue(int32_t raw, int decimals) { return formatValue(raw, 1, decimals); }

QString rangeDetail(int p, const STS_Record &s, const LiveTable &live)
{
    if (!validParameter(p))
        return QString();
    const int decimals = live[p].decimals;
    return QStringLiteral("Min: ") + formatRangeValue(s.OMR_Min[size_t(p)], decimals) + QStringLiteral("; Max: ") +
           formatRangeValue(s.OMR_Max[size_t(p)], decimals);
}

RangeEditor rangeEditor(int p, const STS_Record &s, const LiveTable &live)
{
    RangeEditor e;
    if (!validParameter(p))
        return e;
    const int32_t lo = s.OMR_Min[size_t(p)];
    const int32_t hi = s.OMR_Max[size_t(p)];
    const double M = live[p].maximum;
    e.integer = integerParameter(p);
    if (e.integer) {
        const double i = p == LV_RPM ? 100 : 1;
        e.increment = i;
        e.min = RangeBox{double(lo), i, hi - i, i, 0};
        e.max = RangeBox{double(hi), lo + i, M - i, i, 0};
    } else {
        const int decimals = live[p].decimals;
        const double d = powerOfTen(decimals);
        e.increment = 0.1;
        // The maximum keeps ten raw units above the minimum (0.1 with one decimal, 0.10 with two).
        e.min = RangeBox{lo / d, 0.1, hi / d, 0.1, decimals};
        e.max = RangeBox{hi / d, (lo + 10) / d, M / d, 0.1, decimals};
    }
    // A box's limits always take in the value it stands for, or the spin box would show that
    // value clamped, which is not what is stored: the minimum may be brought up to the maximum
    // (the maximum's lowest, ten raw units above it, then lies past the maximum), and qndiag.ini
    // may hold any range. Widened so, the limits still keep an edited minimum at or below the
    // maximum: the minimum's highest stays at the maximum and the maximum's lowest at the minimum
    // whenever the stored minimum is not above the stored maximum.
    for (RangeBox *b : {&e.min, &e.max}) {
        b->minimum = std::min(b->minimum, b->value);
        b->maximum = std::max(b->maximum, b->value);
    }
    return e;
}

bool storeRange(int p, int box, double value, STS_Record &s, const LiveTable &live)
{
    if (!validParameter(p) || (box != 0 && box != 1))
        return false;
    const RangeEditor e = rangeEditor(p, s, live);
    if (!within(value, box == 0 ? e.min : e.max))
        return false;
    const int32_t v = rawFromBox(value, e.integer ? 1 : powerOfTen(live[p].decimals));
    (box == 0 ? s.OMR_Min : s.OMR_Max)[size_t(p)] = v;
    return true;
}

void optimalModeGauge(int p, int64_t x, QSize size, const STS_Record &s, const ColourTables &colours,
                      const LiveTable &live, bool dataFlows, ImageDrawState &out)
{
    if (!validParameter(p))
        return;
    const auto &c = colours.general;
    double m = live[p].maximum;
    if (m == 0)
        m = 1;
    out.changed = true;
    out.kind = ImageKind::Gauge;
    out.size = size;
    out.frame = true;
    out.samples.clear();
    out.vertical = size.height() > size.width();
    const double extent = out.vertical ? size.height() : size.width();
    out.background = c[OMR_Over];
    out.band = c[OMR_Optimal];
    out.bandLow = extent * s.OMR_Min[size_t(p)] / m;
    out.bandHigh = extent * s.OMR_Max[size_t(p)] / m;
    out.markerPos = dataFlows ? extent * double(x) / m : out.bandLow + (out.bandHigh - out.bandLow) / 2;
    out.marker = true;
    const bool inside = out.bandLow < out.markerPos && out.markerPos < out.bandHigh;
    out.markerColour = inside ? c[OMR_CurrOptim] : c[OMR_CurrOver];
}

OptimalModeList::OptimalModeList(Language &language, const STS_Record &settings, const LiveTable &live)
    : m_language(language), m_settings(settings), m_live(live)
{
}

QString OptimalModeList::header() const { return m_language.text(QStringLiteral("Optimal_Mode")); }

QString OptimalModeList::itemText(int p) const
{
    return validParameter(p) ? shortNameWithUnit(p, m_language, false) : QString();
}

std::vector<FormRow> OptimalModeList::rows() const
{
    Language::Session texts(m_language);
    std::vector<FormRow> out;
    out.reserve(RangeCount);
    for (int p = 1; p <= RangeCount; ++p)
        out.push_back(FormRow{itemText(p), rangeDetail(p, m_settings, m_live), Accessory::More, true});
    return out;
}

} // namespace qn
