#pragma once
// The hover readout of a shown file: the short name of the trace under the pointer and its value
// there, in real units, in a box beside the pointer that stays inside the diagram.

#include <QRectF>
#include <QSize>
#include <QString>
#include <optional>

namespace qn {

class Language;
class LiveTable;
class TextMeasure;
struct OSC_Record;

// The box's offset from the pointer.
constexpr int HoverOffsetX = 10;
constexpr int HoverOffsetY = 15;

struct HoverReadout {
    QString text; // two lines joined by a blank, wrapped at the box's width
    QRectF rect;  // in diagram coordinates
};

// Nothing when no trace runs under (x, y). Without a measure a character counts 8 by 16 pixels.
std::optional<HoverReadout> hoverReadout(const OSC_Record &rec, QSize diagram, double x, double y,
                                         Language &language, const LiveTable &live, const TextMeasure *measure,
                                         int fontSize);

} // namespace qn
