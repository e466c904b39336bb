#pragma once
// The oscilloscope's scale groups: every live parameter belongs to one of eleven groups that share
// a full-scale value (Range) and one scale of labels. The table gives each group its unit, how its
// labels are written, and the bounds and step of its full-scale value; the drawing and the viewing
// controls both read it.

#include <QString>
#include <cstdint>

namespace qn {

class Language;

constexpr int ScaleGroupCount = 11;

struct ScaleBounds {
    int minimum;
    int maximum;
};

struct ScaleGroup {
    const char *unitKey;     // text key of the unit, or nullptr when unitLiteral is the unit
    const char *unitLiteral; // "°C" and "%" are not translated
    int divisor;             // label = (value div divisor), shown with `decimals` decimals of tenths
    int decimals;            // 0 or 1
    int minimum;
    int maximum; // also the default full-scale value
    int step;    // one range step up or down
};

// Group 1..11; nullptr for any other number.
const ScaleGroup *scaleGroup(int group);
constexpr bool validScaleGroup(int group) { return group >= 1 && group <= ScaleGroupCount; }

// Bounds of group 1..11; {1, 1} for any other number.
ScaleBounds scaleBounds(int group);
// A stored full-scale value made safe to divide by: 0 or less (absent) gives the group maximum,
// anything else is cut into the group's bounds.
int saneRange(int group, int value);
// One step of the full-scale value up or down, cut to the maximum, then raised to the minimum.
int steppedRange(int group, int value, bool up);

// Samples across the diagram: 5..100 in steps of 5, default 100.
constexpr int ExpMinimum = 5;
constexpr int ExpMaximum = 100;
constexpr int ExpStep = 5;
int saneExp(int value);

// The unit text of a group: group 0 is the grid's colour entry and shows the text of "Grid".
QString scaleUnitText(int group, const Language &lang);
// A label of value v in group g: v div divisor as an integer, or that divided by 10 with one
// decimal ("32.0"). Any other group writes v.
QString scaleLabel(int group, int64_t v);

// The scale group of live parameter 1..24; 0 for any other number.
int scaleGroupOfParameter(int parameter);

// Corrections of the pixels per unit by channel number: the drawing multiplies by drawFactor, the
// hover readout by readFactor (channel 17 times 10; 20 and 21 divided by 10; 23 and 24 times 10 in
// the drawing and divided by 10 in the readout, which then formats with the parameter's decimals).
double drawFactor(int channel);
double readFactor(int channel);

} // namespace qn
