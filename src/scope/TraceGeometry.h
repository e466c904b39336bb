#pragma once
// Where the samples of a trace lie on a diagram of W x H pixels, and what the measuring tools read
// from those places. The drawing and the viewing share these rules, so that the cursor, the
// yardstick and the hover readout find exactly what was drawn.

#include "records/OSC_Record.h"

#include <QPointF>
#include <QString>
#include <optional>

namespace qn {

// Sample spacing g = W / Exp.
double sampleSpacing(double width, int exp);
// Samples present: Seek div N.
int samplesPresent(const OSC_Record &rec, const TraceFormat &format);
// x of sample k (1-based): 0 for the first sample, k * g for the others.
double sampleX(int k, double g);
// Pixels per unit of channel c on a diagram of height H: H over the Range of its parameter's group,
// corrected by channel (drawFactor); 0 when the channel has no usable range.
double pixelsPerUnit(const OSC_Record &rec, const TraceFormat &format, int channel, double height);
// The sample of channel c at k as stored (sign-extended); 0 outside what Data holds.
int16_t sampleAt(const OSC_Record &rec, const TraceFormat &format, int channel, int k);
// y of a sample: H - t * value, negative values on the bottom edge.
double sampleY(int16_t value, double t, double height);
// The channels drawn: those whose parameter's View entry is set.
bool channelShown(const OSC_Record &rec, const TraceFormat &format, int channel);

// The sample under x for the cursor: trunc(x / g) + 1, held to the samples present; 0 when none.
int cursorSample(double x, double g, int present);
// The yardstick line for a press at x: trunc((trunc(x / g) + 1) * g).
int yardstickSnap(double x, double g);
// Places a new yardstick line: the first free line, otherwise the older one is replaced.
void placeYardstickLine(OSC_Record &rec, int line);
// Milliseconds from the start of the file to the sample under a yardstick line.
int64_t yardstickTime(const OSC_Record &rec, const TraceFormat &format, int line, double g);
// "|t2 - t1| / 1000" with three decimals, a blank and the unit of seconds.
QString yardstickLabel(const OSC_Record &rec, const TraceFormat &format, double g, const QString &secondsUnit);

// The first shown channel (in channel order) whose drawn trace passes under the pixel (x, y):
// within the 2-pixel pen of one of its segments. Empty when none does.
std::optional<int> traceUnder(const OSC_Record &rec, const TraceFormat &format, double width, double height,
                              double x, double y);
// The value the hover readout shows for a pointer at height y over channel c:
// trunc((H - y) / b), b the pixels per unit with the readout's correction.
int64_t readoutValue(const OSC_Record &rec, const TraceFormat &format, int channel, double height, double y);

} // namespace qn
