#pragma once
// The oscilloscope's pictures, each drawn from scratch into a bitmap of its element's size: the
// diagram (cursor line, yardstick lines, dotted grid, one trace per shown channel), the scale
// images with the value labels of one scale group, and the ruled background. With a pixel ratio
// the bitmap has ratio times the pixels and the same look, drawn at that size (a larger picture
// of an oscilloscope to save), not enlarged.

#include "records/OSC_Record.h"

#include <QImage>
#include <QSize>
#include <cstdint>

namespace qn {

class QtTextMeasure;
struct ColourTables;

class QtTraceDrawing {
public:
    struct DiagramLook {
        bool meter = true;      // OSC_Meter: the cursor line is drawn
        bool grid = false;      // OSC_Grid
        bool yardstick = false; // start and load buttons both down
    };
    // The diagram of rec with its samples in format f.
    static QImage diagram(QSize size, const OSC_Record &rec, const TraceFormat &f, const DiagramLook &look,
                          const ColourTables &colours, int pixelRatio = 1);
    // A scale image of group (1..11) with full-scale value range; labels in colour, font fitted
    // from startSize (the settings' font size). Another group gives an empty picture.
    static QImage scale(QSize size, int group, int32_t range, uint32_t colour, const QtTextMeasure &measure,
                        int startSize, int pixelRatio = 1);
    // The ruled background; frame: the editor's preview with a frame in the accent colour.
    static QImage ruledBackground(QSize size, uint32_t colour, bool frame = false, uint32_t accent = 0,
                                  int pixelRatio = 1);
    // A cleared picture (an idle diagram), size in pixels over the ratio.
    static QImage blank(QSize size, int pixelRatio = 1);
};

} // namespace qn
