/*
 * Works out, on each refresh, what every dashboard element should show and writes it into per-list
 * draw states that the widget layer applies. refreshDashboard walks the objects and their parsed
 * content lists. It reads each object's live value once and hands each element, by its kind, to
 * one of the rules below: number formats, held extremes, averaging, fixing bar peaks, trend
 * history, range gauge, fuel texts and the split bar. State that lasts between refreshes is kept
 * only in the elements' attribute and hint strings, which each rule reads, updates and writes
 * back. The out vectors carry only this refresh's result, marked by changed.
 */
#include "dashboard/Refresh.h"

#include "data/OptimalModeRange.h"
#include "records/LiveValues.h"
#include "ui/Language.h"
#include "ui/STS_Record.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace qn {

namespace {

constexpr int GasLevelKind = LV_GasLevel;   // object kind 15
constexpr int FuelShareValue = LV_FuelShare; // v(16): diesel share in a recording

int64_t truncPercent(int64_t value, int percent)
{
    // Example: value -25 at 10 percent gives -250 / 100 = -2. Any magnitude below 10 gives 0, so
    // such a value takes no decay step.
    return value * percent / 100; // integer division truncates toward zero
}

int32_t clamp32(int64_t v)
{
    // Saturates rather than wraps: values outside the 32-bit range become INT32_MIN or INT32_MAX
    // before they are stored in attributes or formatted.
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Parses up to `limit` space-separated integers of the trend history into out; returns false
// when the text holds anything else or more numbers than limit.
bool parseHistory(const QString &text, qsizetype limit, std::vector<int32_t> &out)
{
    out.clear();
    const QChar *p = text.constData();
    const QChar *end = p + text.size();
    while (p < end) {
        while (p < end && *p == QLatin1Char(' '))
            ++p;
        if (p == end)
            break;
        bool negative = false;
        // A lone '-' with no digits after it fails the digits check below.
        if (*p == QLatin1Char('-')) {
            negative = true;
            ++p;
        }
        int64_t v = 0;
        int digits = 0;
        // Only ASCII digits count. The magnitude is checked after each digit against INT32_MAX, so
        // 2147483648 and -2147483648 are both rejected.
        while (p < end && p->isDigit() && p->unicode() < 128) {
            v = v * 10 + (p->unicode() - '0');
            if (v > INT32_MAX)
                return false;
            ++p;
            ++digits;
        }
        // A number must be followed by a space or the end of the text, so "12a" or "1-2" fails.
        if (digits == 0 || (p < end && *p != QLatin1Char(' ')))
            return false;
        // Checked before the push: exactly limit numbers pass, and one more fails.
        if (qsizetype(out.size()) >= limit)
            return false;
        out.push_back(int32_t(negative ? -v : v));
    }
    // Empty or all-space text succeeds with out empty, which trendGraph then treats as a history
    // of the wrong length.
    return true;
}

void writeHistory(QString &hint, int32_t runningMax, const std::vector<int32_t> &samples)
{
    hint.clear();
    // The running maximum comes first, and every number, the last included, is followed by a
    // space: the layout parseHistory reads back.
    hint.reserve(qsizetype(samples.size() + 1) * 7);
    hint += QString::number(runningMax);
    hint += QLatin1Char(' ');
    for (int32_t s : samples) {
        hint += QString::number(s);
        hint += QLatin1Char(' ');
    }
}

int lastIndexOfKind(const std::vector<ContentEntry> &entries, int kind)
{
    // findKind gives a position in entries. The result is that entry's index into the model's
    // matching list (buttons, timers), which is how callers use it.
    const int at = findKind(entries, kind);
    return at < 0 ? -1 : entries[size_t(at)].index;
}

bool buttonIsDown(const RefreshInputs &in, int index)
{
    // An empty buttonDown function counts every button as up, as does -1 for an object without
    // that button.
    return index >= 0 && in.buttonDown && in.buttonDown(index);
}

template <class T>
void prepare(std::vector<T> &states, size_t size)
{
    // resize keeps existing entries, so their buffers persist between refreshes. Only changed is
    // cleared; every other field keeps its last value until a rule overwrites it.
    states.resize(size);
    for (T &s : states)
        s.changed = false;
}

template <class T>
T *stateAt(std::vector<T> &states, int index)
{
    // An index out of range, or -1, gives nullptr, which setText and the callers skip, so such an
    // element is ignored.
    return index >= 0 && size_t(index) < states.size() ? &states[size_t(index)] : nullptr;
}

void setText(TextDrawState *state, const DashElement &e, const QString &text, bool wordWrap = false,
             bool fitFont = false)
{
    if (!state)
        return;
    state->changed = true;
    state->text = text;
    // The colour is taken from the element on every call, so a colour change shows on the next
    // refresh.
    state->colour = e.colour();
    state->wordWrap = wordWrap;
    state->fitFont = fitFont;
}

} // namespace

QString formatObjectValue(int objectKind, int64_t x, const LiveTable &live)
{
    // Clamped first, so a value outside int32 shows as the nearest limit. The gas level ignores
    // the table's decimals.
    const int32_t raw = clamp32(x);
    if (objectKind == GasLevelKind)
        return QString::number(raw);
    return formatValue(raw, 1, live[objectKind].decimals);
}

int trendHistorySize(int32_t scaleMaximum)
{
    // Each entry is written as up to n characters plus a space, keeping the history text near 250
    // characters. Example: maximum 1000 has n = 4, so 250 / 5 = 50 entries: the running maximum
    // and 49 samples.
    const int n = int(QString::number(scaleMaximum).size());
    return 250 / (n + 1);
}

int64_t updateMaximum(QString &attributes, int64_t v)
{
    const int64_t held = readAttributeInt(attributes, DrawAttr::Held);
    // A value at or above the held one takes over at once and restarts the hold.
    if (v >= held) {
        writeAttribute(attributes, DrawAttr::Held, clamp32(v));
        writeAttribute(attributes, DrawAttr::HoldCount, HoldRefreshes);
        return v;
    }
    // The count is written only while it stays positive. Once it reaches 0 the stored count stays
    // at 1, so every later refresh decays again until v catches up. A new maximum therefore stays
    // put for 29 further refreshes.
    const int c = readAttributeInt(attributes, DrawAttr::HoldCount) - 1;
    if (c > 0) {
        writeAttribute(attributes, DrawAttr::HoldCount, c);
        return held;
    }
    // Example: held 1000 decays to 900, then 810. The decayed value is returned even when it falls
    // below v, and the next refresh takes v as the new maximum.
    const int64_t decayed = held - truncPercent(held, DecayPercent);
    writeAttribute(attributes, DrawAttr::Held, clamp32(decayed));
    return decayed;
}

int64_t updateMinimum(QString &attributes, int64_t v)
{
    const int64_t held = readAttributeInt(attributes, DrawAttr::Held);
    // Only a strictly lower value takes over. An equal value goes on to the hold countdown.
    if (held > v) {
        writeAttribute(attributes, DrawAttr::Held, clamp32(v));
        writeAttribute(attributes, DrawAttr::HoldCount, HoldRefreshes);
        return v;
    }
    const int c = readAttributeInt(attributes, DrawAttr::HoldCount) - 1;
    if (c > 0) {
        writeAttribute(attributes, DrawAttr::HoldCount, c);
        return held;
    }
    // The held minimum creeps back toward the value, never past it: a minimum above the current
    // value would be a wrong reading.
    int64_t shown;
    // Example: held 200 with v 500 becomes 220. At 10 or below, 10% of held would hardly move it,
    // and 0 would never move, so the step uses v instead: held 5 with v 500 becomes 55.
    if (held > 10)
        shown = held + truncPercent(std::llabs(held), DecayPercent);
    else
        shown = held + truncPercent(std::llabs(v), DecayPercent);
    shown = std::min(v, shown);
    writeAttribute(attributes, DrawAttr::Held, clamp32(shown));
    return shown;
}

int64_t updateAverage(QString &hint, int64_t v)
{
    // refreshDashboard clears the hint while the button is up, so an empty hint starts a new
    // average with v as its first sample.
    if (hint.isEmpty()) {
        hint = QStringLiteral(" 1: 1 2: ") + QString::number(v);
        return v;
    }
    const double count = readAttribute(hint, 1);
    // A negative count is treated as no earlier samples.
    const double n = count < 0 ? 1 : count + 1;
    const double old = readAttribute(hint, 2);
    // Incremental mean: count 3 with mean 20 and v 40 gives n = 4 and (20 * 3 + 40) / 4 = 25. The
    // fractional mean stays in the hint, and only its integer part is shown.
    const double mean = n > 0 ? (old * (n - 1) + double(v)) / n : double(v);
    writeFractionalAttribute(hint, 1, n);
    writeFractionalAttribute(hint, 2, mean);
    return integerPart(mean);
}

void fixingBar(QString &attributes, QSize size, bool vertical, double x, double m, bool showPeak,
               uint32_t markerColour, ImageDrawState &out)
{
    // Avoids dividing by zero: the length then becomes extent times x.
    if (m == 0)
        m = 1;
    out.changed = true;
    out.kind = vertical ? ImageKind::FixVertical : ImageKind::FixHorizontal;
    out.vertical = vertical;
    out.size = size;
    out.frame = true;
    out.samples.clear();
    const double extent = vertical ? size.height() : size.width();
    // Example: width 200, x 30, m 120 gives 50 pixels. The length is not clamped, so x above m or
    // below 0 gives a length outside the bar.
    const double length = extent * x / m;
    out.length = length;
    out.marker = showPeak;
    out.markerColour = markerColour;
    // Without the peak, the attributes and markerPos keep their earlier values, so the stored peak
    // survives pauses in the data.
    if (!showPeak)
        return;
    // The peak is stored in whole pixels. The clamp keeps the conversion to int defined for huge
    // lengths.
    const int whole = int(std::clamp(std::trunc(length), -2147483647.0, 2147483647.0));
    const int peak = readAttributeInt(attributes, DrawAttr::Peak);
    // A bar past the stored peak puts the marker at the exact length and restarts the hold.
    if (peak < whole) {
        writeAttribute(attributes, DrawAttr::Peak, whole);
        writeAttribute(attributes, DrawAttr::PeakHold, HoldRefreshes);
        out.markerPos = length;
        return;
    }
    const int hold = readAttributeInt(attributes, DrawAttr::PeakHold);
    // The marker stays for 29 refreshes, then falls PeakFallPixels per refresh. Once it drops
    // below the bar, the branch above raises it again.
    if (hold >= 2) {
        out.markerPos = peak;
        writeAttribute(attributes, DrawAttr::PeakHold, hold - 1);
    } else {
        out.markerPos = peak - PeakFallPixels;
        writeAttribute(attributes, DrawAttr::Peak, peak - PeakFallPixels);
    }
}

void trendGraph(QString &hint, int32_t scaleMaximum, int64_t x, bool dataFlows, QSize size,
                ImageDrawState &out)
{
    out.changed = true;
    out.kind = ImageKind::Trend;
    out.size = size;
    out.marker = false;
    out.samples.clear();
    // Without data, the history in the hint is left unchanged and no samples are drawn.
    if (!dataFlows)
        return;
    const int total = trendHistorySize(scaleMaximum);
    const int32_t value = clamp32(x);
    std::vector<int32_t> &h = out.samples; // running maximum first while parsing
    // A history of another length (a different scale, an edited file) starts over at x rather
    // than being read out of place.
    if (hint.isEmpty() || !parseHistory(hint, total, h) || int(h.size()) != total) {
        // All total entries, the running maximum included, get the current value, so the graph
        // starts flat at x.
        h.assign(size_t(total), value);
    } else {
        // Index 0 holds the running maximum, so the oldest sample sits at index 1. Dropping it and
        // appending keeps the length at total. The running maximum only grows while the history
        // lasts.
        h.erase(h.begin() + 1);
        h.push_back(value);
        h[0] = std::max(h[0], value);
    }
    out.trendMax = h[0];
    // The maximum is moved out of the samples, leaving total - 1 of them for the painter, then
    // written back ahead of them.
    h.erase(h.begin());
    writeHistory(hint, out.trendMax, h);
}

void rangeGauge(int objectKind, int64_t x, QSize size, const RefreshInputs &in, ImageDrawState &out)
{
    // When any input is missing, out is left as it is, and its changed flag stays false.
    if (in.sts && in.colours && in.live)
        optimalModeGauge(objectKind, x, size, *in.sts, *in.colours, *in.live, in.dataFlows(), out);
}

FuelAmounts fuelAmounts(const RefreshInputs &in, const QString *fuelHint)
{
    FuelAmounts f;
    const LiveTable &live = *in.live;
    // While connected, gas counts only in gas operation, and diesel readings are divided by 10
    // with integer division.
    if (in.connected) {
        f.gas = in.gasOperation ? live.value(LV_GasConsumption) : 0;
        f.diesel = (in.gasOperation ? live.value(LV_DieselOnGas) : live.value(LV_DieselOnDiesel)) / 10;
        // When attribute 0 of the button's hint is at least 1, the hint's averaged amounts replace
        // the live ones: attributes 2 and 3 in gas operation, attribute 5 otherwise, with gas
        // staying 0.
        if (fuelHint && readAttribute(*fuelHint, 0) >= 1) {
            if (in.gasOperation) {
                f.gas = integerPart(readAttribute(*fuelHint, 2));
                f.diesel = integerPart(readAttribute(*fuelHint, 3));
            } else {
                f.diesel = integerPart(readAttribute(*fuelHint, 5));
            }
        }
    } else if (in.fileView) {
        // In a recording, a share of exactly 100 means diesel only, so the gas amount is 0.
        if (live.value(FuelShareValue) == 100) {
            f.gas = 0;
            f.diesel = live.value(LV_DieselOnDiesel) / 10;
        } else {
            f.gas = live.value(LV_GasConsumption);
            f.diesel = live.value(LV_DieselOnGas) / 10;
        }
    }
    // With neither a link nor a recording, the defaults of 50 and 50 remain.
    return f;
}

namespace {

bool dieselOnly(const RefreshInputs &in)
{
    if (in.connected)
        return !in.gasOperation;
    // Without a link or recording this is false, so both fuels are named.
    return in.fileView && in.live->value(FuelShareValue) == 100;
}

int64_t dieselShare(const FuelAmounts &f)
{
    const int64_t sum = f.gas + f.diesel;
    // Integer diesel percent, truncated: gas 30 and diesel 10 give 1000 / 40 = 25. Both zero gives
    // 0 instead of a division by zero.
    return sum == 0 ? 0 : f.diesel * 100 / sum;
}

QString shareText(int64_t s)
{
    // Diesel's share comes first, matching the label order: 25 gives "25 % / 75 %".
    return QString::number(s) + QStringLiteral(" % / ") + QString::number(100 - s) + QStringLiteral(" %");
}

QString amountText(int64_t amount, const QString &unit)
{
    return formatValue(clamp32(amount), 1, 1) + QLatin1Char(' ') + unit;
}

} // namespace

QString fuelLabel(const RefreshInputs &in)
{
    if (dieselOnly(in))
        return in.texts->Diesel;
    return in.texts->Diesel + QStringLiteral(" / ") + in.texts->Gas;
}

QString fuelShares(const RefreshInputs &in, const FuelAmounts &f)
{
    if (in.connected)
        return in.gasOperation ? shareText(dieselShare(f)) : QStringLiteral("100 %");
    if (in.fileView) {
        // A recording shows its stored share directly instead of deriving it from the amounts.
        const int32_t s = in.live->value(FuelShareValue);
        return s == 100 ? QStringLiteral("100 %") : shareText(s);
    }
    return QStringLiteral("50 % / 50 %");
}

QString fuelAmountsText(const RefreshInputs &in, const FuelAmounts &f)
{
    const QString &unit = in.texts->DIM_L;
    if (!in.dataFlows())
        return QStringLiteral("5 ") + unit + QStringLiteral(" / 5 ") + unit;
    if (dieselOnly(in))
        return amountText(f.diesel, unit);
    return amountText(f.diesel, unit) + QStringLiteral(" / ") + amountText(f.gas, unit);
}

void splitBar(QString &attributes, const FuelAmounts &f, QSize size, const ColourTables &colours,
              ImageDrawState &out)
{
    // top below measures against stored, the value read before this refresh's update.
    const int64_t stored = readAttributeInt(attributes, DrawAttr::SplitMax);
    const int64_t newMax = std::max({stored, f.gas, f.diesel});
    if (newMax != stored)
        writeAttribute(attributes, DrawAttr::SplitMax, clamp32(newMax));

    const double h = size.height();
    // A top coordinate in pixels from the bitmap's top edge, where 0 is full height. Example: h
    // 100, stored 200, y 50 gives 100 - 25 = 75. The 0.9 h cap keeps any nonzero amount at least a
    // tenth of the height tall, and an amount above stored clamps to 0.
    auto top = [&](int64_t y) -> double {
        if (y == 0)
            return -1;
        if (stored == 0)
            return 0;
        // Above the bitmap is the full height; -1 stays reserved for "no bar".
        return std::max(0.0, std::min(h - double(y) * h / double(stored), h * 0.9));
    };
    out.changed = true;
    out.kind = ImageKind::Split;
    out.size = size;
    out.frame = true;
    out.marker = false;
    out.samples.clear();
    // petrolTop carries the diesel amount and is drawn in the petrol colour.
    out.petrolTop = top(f.diesel);
    out.gasTop = top(f.gas);
    // Example: a diesel share of 25 on a width of 200 puts the edge at 50.
    out.splitEdge = double(dieselShare(f)) * size.width() / 100;
    out.petrolColour = colours.general[RC_Petrol];
    out.gasColour = colours.general[RC_Gas];
}

QString fuelAveragingStep(QString &hint, bool down, const RefreshInputs &in, TimerAction &timer)
{
    const FuelAveragingResult step =
        UpdateFuelAveraging(hint, down, in.gasOperation, *in.live, in.fuelTimerSeconds, *in.texts);
    switch (step.timer) {
    case FuelAveragingResult::Timer::None: timer = TimerAction::None; break;
    case FuelAveragingResult::Timer::Start: timer = TimerAction::Start; break;
    case FuelAveragingResult::Timer::Stop: timer = TimerAction::Stop; break;
    }
    return step.text;
}

ImageDrawState pictureImage(QSize size, const QString &path, uint32_t accent)
{
    ImageDrawState s;
    s.changed = true;
    s.kind = ImageKind::Picture;
    s.size = size;
    s.stroke = accent;
    s.frame = false;
    s.picturePath = path;
    return s;
}

ImageDrawState frameOnlyImage(QSize size, uint32_t accent)
{
    ImageDrawState s;
    s.changed = true;
    s.kind = ImageKind::FrameOnly;
    s.size = size;
    s.stroke = accent;
    return s;
}

ImageDrawState scaledImageState(const ImageDrawState &state, QSize size)
{
    ImageDrawState s = state;
    s.size = size;
    // A previous size of 0 on an axis gives a factor of 1, avoiding a division by zero.
    const auto ratio = [](int now, int before) { return before > 0 ? double(now) / before : 1.0; };
    const double fx = ratio(size.width(), state.size.width());
    const double fy = ratio(size.height(), state.size.height());
    switch (state.kind) {
    case ImageKind::FixHorizontal:
    case ImageKind::FixVertical:
    case ImageKind::Gauge: {
        // Bars and gauges scale only along their length axis: a width going from 100 to 150 turns
        // a length of 40 into 60.
        const double f = state.vertical ? fy : fx;
        s.length *= f;
        s.markerPos *= f;
        s.bandLow *= f;
        s.bandHigh *= f;
        break;
    }
    case ImageKind::Split:
        s.splitEdge *= fx;
        // -1 marks no bar and must stay negative, so it is not scaled.
        if (s.petrolTop >= 0)
            s.petrolTop *= fy;
        if (s.gasTop >= 0)
            s.gasTop *= fy;
        break;
    default:
        break; // trend samples are scaled when painted; pictures and frames fill any size
    }
    return s;
}

void resetSplitMaxima(DashboardModel &model)
{
    // Only the FuelSplit elements of fuel objects are reset; entries without an element in the
    // model are skipped.
    for (const auto &obj : model.objects) {
        if (!obj || obj->kind != ObjectKind::Fuel)
            continue;
        for (const ContentEntry &e : parseContentList(obj->content)) {
            if (e.kind != ElementKind::FuelSplit)
                continue;
            if (DashElement *el = model.element(e))
                writeAttribute(el->attributes, DrawAttr::SplitMax, 0);
        }
    }
}

void refreshDashboard(DashboardModel &model, const RefreshInputs &in, DashboardDrawState &out)
{
    // The states are sized and cleared before the input check, so even an early return leaves no
    // stale changed flags.
    prepare(out.texts, model.texts.size());
    prepare(out.bars, model.bars.size());
    prepare(out.images, model.images.size());
    prepare(out.buttons, model.buttons.size());
    prepare(out.timers, model.timers.size());
    if (!in.live || !in.texts)
        return;
    // The logger step runs before any element is read.
    if (in.connected && in.loggerStep)
        in.loggerStep();

    const LiveTable &live = *in.live;
    const bool flows = in.dataFlows();
    // Without colour tables the peak marker is white.
    const uint32_t peakColour = in.colours ? in.colours->general[Max_CurrData] : 0xFFFFFFFF;

    for (auto &slot : model.objects) {
        if (!slot)
            continue;
        const int p = slot->kind;
        const int64_t v = live.value(p);
        const int32_t scaleMax = live[p].maximum;
        // False only for the gas level while its reading is invalid. The min, max and peak rules
        // then leave their state alone.
        const bool levelShown = p != GasLevelKind || in.levelValid;
        // The whole list is kept so that an element can find its object's other elements, such as
        // the averaging button or the fuel timer.
        const std::vector<ContentEntry> entries = parseContentList(slot->content);

        for (const ContentEntry &entry : entries) {
            DashElement *e = model.element(entry);
            if (!e)
                continue;
            const QSize size = e->rect.size();
            switch (entry.kind) {
            case ElementKind::Current: {
                int64_t shown = v;
                const int button = lastIndexOfKind(entries, ElementKind::Averaging);
                // The button index comes from the content entry, so it is range-checked against
                // model.buttons before use.
                if (button >= 0 && size_t(button) < model.buttons.size() && model.buttons[size_t(button)]) {
                    QString &hint = model.buttons[size_t(button)]->hint;
                    // Releasing the button clears the hint, so the next press starts a new
                    // average. Without data the hint is kept and the live value shown.
                    if (!buttonIsDown(in, button))
                        hint.clear();
                    else if (flows)
                        shown = updateAverage(hint, v);
                }
                TextDrawState *t = stateAt(out.texts, entry.index);
                // An invalid gas level shows its status text word-wrapped. The gas level text
                // always asks for a fitted font.
                if (p == GasLevelKind)
                    setText(t, *e, in.levelValid ? formatObjectValue(p, shown, live) : in.levelStatusText,
                            !in.levelValid, true);
                else
                    setText(t, *e, formatObjectValue(p, shown, live));
                break;
            }
            case ElementKind::Minimum:
            case ElementKind::Maximum: {
                const bool isMax = entry.kind == ElementKind::Maximum;
                TextDrawState *t = stateAt(out.texts, entry.index);
                // Without data the texts show their captions and the held values stay stored.
                if (!flows) {
                    setText(t, *e, isMax ? QStringLiteral("Max") : QStringLiteral("Min"));
                    break;
                }
                // An invalid gas level leaves the text as last shown, with changed false.
                if (!levelShown)
                    break;
                const int64_t shown = isMax ? updateMaximum(e->attributes, v) : updateMinimum(e->attributes, v);
                setText(t, *e, formatObjectValue(p, shown, live), false, p == GasLevelKind);
                break;
            }
            case ElementKind::BarHorizontal:
            case ElementKind::BarVertical:
                if (BarDrawState *b = stateAt(out.bars, entry.index)) {
                    b->changed = true;
                    b->value = clamp32(v);
                    b->maximum = scaleMax;
                }
                break;
            case ElementKind::FixHorizontal:
            case ElementKind::FixVertical:
                if (ImageDrawState *img = stateAt(out.images, entry.index)) {
                    // Stroke and colour are set here because fixingBar does not set them.
                    img->stroke = in.accent;
                    img->colour = e->colour();
                    fixingBar(e->attributes, size, entry.kind == ElementKind::FixVertical, double(v),
                              double(scaleMax), flows && levelShown, peakColour, *img);
                }
                break;
            case ElementKind::Trend:
                if (ImageDrawState *img = stateAt(out.images, entry.index)) {
                    img->stroke = in.accent;
                    img->colour = e->colour();
                    // Temperatures, parameters LV_TVaporizer to LV_TInside, enter the history
                    // raised by TemperatureOffset. Their value texts are not offset.
                    const bool temperature = p >= LV_TVaporizer && p <= LV_TInside;
                    trendGraph(e->hint, scaleMax, temperature ? v + TemperatureOffset : v, flows, size, *img);
                    // Set after trendGraph, which leaves frame alone: trend graphs are framed only
                    // while the editor is open.
                    img->frame = in.editorOpen;
                }
                break;
            case ElementKind::OptimalMode:
                if (ImageDrawState *img = stateAt(out.images, entry.index)) {
                    img->stroke = in.accent;
                    // The stroke is set even when rangeGauge fills nothing; changed then stays
                    // false.
                    rangeGauge(p, v, size, in, *img);
                }
                break;
            case ElementKind::FuelLabel:
                setText(stateAt(out.texts, entry.index), *e, fuelLabel(in));
                break;
            case ElementKind::FuelShares:
            case ElementKind::FuelAmounts:
            case ElementKind::FuelSplit: {
                // The amounts are computed anew for each of these elements, all from the same
                // button's hint.
                const int fb = lastIndexOfKind(entries, ElementKind::FuelAveraging);
                const DashElement *fuelButton =
                    fb >= 0 && size_t(fb) < model.buttons.size() && model.buttons[size_t(fb)]
                        ? &*model.buttons[size_t(fb)]
                        : nullptr;
                const FuelAmounts f = fuelAmounts(in, fuelButton ? &fuelButton->hint : nullptr);
                if (entry.kind == ElementKind::FuelShares) {
                    setText(stateAt(out.texts, entry.index), *e, fuelShares(in, f));
                } else if (entry.kind == ElementKind::FuelAmounts) {
                    setText(stateAt(out.texts, entry.index), *e, fuelAmountsText(in, f));
                } else if (ImageDrawState *img = stateAt(out.images, entry.index); img && in.colours) {
                    img->stroke = in.accent;
                    splitBar(e->attributes, f, size, *in.colours, *img);
                }
                break;
            }
            case ElementKind::FuelAveraging: {
                // Without a link, the button and its hint keep their last state.
                if (!in.connected)
                    break;
                TimerAction action = TimerAction::None;
                const QString text = fuelAveragingStep(e->hint, buttonIsDown(in, entry.index), in, action);
                if (ButtonDrawState *b = stateAt(out.buttons, entry.index)) {
                    b->changed = true;
                    b->text = text;
                }
                if (action != TimerAction::None) {
                    // The timer is the object's own FuelTimer entry. An object without one gives
                    // -1, which stateAt turns into nullptr.
                    const int timer = lastIndexOfKind(entries, ElementKind::FuelTimer);
                    if (TimerDrawState *t = stateAt(out.timers, timer)) {
                        t->changed = true;
                        t->action = action;
                    }
                }
                break;
            }
            // Oscilloscope elements are left to the scope code; their states stay unchanged.
            case ElementKind::OscDiagram:
            case ElementKind::OscLine:
            case ElementKind::OscScale:
            case ElementKind::OscButton:
            case ElementKind::OscExpand:
            case ElementKind::OscSqueeze:
            case ElementKind::OscTrack:
            case ElementKind::OscStart:
            case ElementKind::OscLoad:
            case ElementKind::OscShow:
                break;
            default:
                break;
            }
        }
    }
}

} // namespace qn
