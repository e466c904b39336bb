#pragma once
// The picture of one element image as plain data: bars, trend graphs, range gauges, split bars and
// picture files, all positions in pixels of the bitmap. QtElementPainter paints it.
// In ui/, not dashboard/: the configuration form's range page shows a range gauge too.

#include <QSize>
#include <QString>
#include <cstdint>
#include <vector>

namespace qn {

constexpr int MarkerThickness = 6; // peak and gauge markers
constexpr int StrokeWidth = 2;

enum class ImageKind { None, FixHorizontal, FixVertical, Trend, Gauge, Split, Picture, FrameOnly };

// What to paint into one image; all positions in pixels of a bitmap of `size`.
struct ImageDrawState {
    bool changed = false;
    ImageKind kind = ImageKind::None;
    QSize size;
    uint32_t stroke = 0xFFFFFFFF; // accent: frame colour
    uint32_t colour = 0xFFFFFFFF; // attribute 1: bar fill, trend line colour
    bool frame = true;            // final frame over the whole bitmap

    // Fixing bars: bar length along the bar (from the left or from the bottom).
    double length = 0;
    bool marker = false;     // peak marker / gauge marker drawn
    double markerPos = 0;    // centre of the marker strip along the bar or gauge
    uint32_t markerColour = 0;

    // Trend graph: samples oldest first, scaled by trendMax (height when 0 or less).
    std::vector<int32_t> samples;
    int32_t trendMax = 0;

    // Range gauge.
    bool vertical = false; // also set for FixVertical
    double bandLow = 0, bandHigh = 0;
    uint32_t background = 0, band = 0;

    // Split bar: left part [0, splitEdge) in petrol colour from petrolTop down, the rest in gas
    // colour from gasTop down (tops 0 .. 90 % of the height); a top of -1 means no bar.
    double splitEdge = 0;
    double petrolTop = -1, gasTop = -1;
    uint32_t petrolColour = 0, gasColour = 0;

    // Picture: the file drawn stretched; when it cannot be read the image keeps its picture.
    QString picturePath;
};

} // namespace qn
