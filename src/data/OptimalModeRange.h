#pragma once
// Optimal-mode ranges: for each of the first fourteen live parameters (engine speed, the throttle
// inputs, injection time, temperatures, pressures, battery and detonation) a minimum and a maximum
// that the dashboard's range gauges show the current value against. The ranges are the settings
// OMR_Min and OMR_Max, in the parameter's raw units. This unit holds the list of the fourteen
// ranges (TForm_OMR) and the rules of the editor page for one parameter (the configuration form's
// page 4): the kind of spin boxes, their limits and how an entry is stored.

#include "ui/ElementImage.h"
#include "ui/FormRow.h"

#include <QSize>
#include <QString>
#include <cstdint>
#include <vector>

namespace qn {

class Language;
class LiveTable;
struct ColourTables;
struct STS_Record;

constexpr int RangeCount = 14; // parameters 1 .. 14 have a range

// The range of a value in raw units as the list shows it: the integer with 0 decimals, otherwise
// the parameter's decimals with "." (at most five significant digits).
QString formatRangeValue(int32_t raw, int decimals);
// "Min: 1000; Max: 2000" for parameter p (1 .. 14).
QString rangeDetail(int p, const STS_Record &s, const LiveTable &live);

// One spin box of the editor page.
struct RangeBox {
    double value = 0;
    double minimum = 0;
    double maximum = 0;
    double step = 1;
    int decimals = 0;
};

// The editor page of parameter p: engine speed and the thermocouple are edited in whole units
// (steps of 100 and 1), every other parameter in its decimal unit with steps of 0.1. Each box is
// limited by the other's value, so the minimum never passes the maximum, and its limits always
// take in its own stored value, so that the box shows what is stored.
struct RangeEditor {
    bool integer = false;
    double increment = 0.1;
    RangeBox min;
    RangeBox max;
};
RangeEditor rangeEditor(int p, const STS_Record &s, const LiveTable &live);

// A changed box (0: minimum, 1: maximum): the value times 10^decimals, truncated toward zero,
// becomes OMR_Min(p) or OMR_Max(p). A value outside the box's limits (typed past them, or a box
// that was not brought up to date) stores nothing and returns false, so that the minimum can never
// end up above the maximum.
bool storeRange(int p, int box, double value, STS_Record &s, const LiveTable &live);

// The range gauge of parameter p (1..14) showing value x in a bitmap of `size`: the optimal band of
// the settings in its colours across the parameter's full scale, and the value's marker, in the
// band's middle while no data flows. Nothing (out.changed false) for any other parameter. The
// dashboard's gauges and the configuration form's range page show it.
void optimalModeGauge(int p, int64_t x, QSize size, const STS_Record &s, const ColourTables &colours,
                      const LiveTable &live, bool dataFlows, ImageDrawState &out);

// The list form TForm_OMR: fourteen rows, each the parameter's short name with its unit and the
// range as its detail; a click on row k opens the editor page of parameter k + 1.
class OptimalModeList {
public:
    OptimalModeList(Language &language, const STS_Record &settings, const LiveTable &live);

    // The settings menu's row of the ranges names the form.
    QString header() const;
    // The item texts and details now.
    std::vector<FormRow> rows() const;
    // Parameter p's item text (also the editor page's header).
    QString itemText(int p) const;

private:
    Language &m_language;
    const STS_Record &m_settings;
    const LiveTable &m_live;
};

} // namespace qn
