#pragma once
// The oscilloscope record: one per oscilloscope object, in the oscilloscope list (the dashboard
// model's `scopes`, in object creation order). Exp, View and Range persist with the layout; the
// element indexes are linked when the object's elements are created; the rest is the state of
// the trace on display. Beside the record's own fields it carries the format of the file it shows
// and what its start, load and track controls show, so that the whole oscilloscope is one value.

#include "records/ScaleGroups.h"
#include "records/TraceFormat.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace qn {

class Language;

constexpr int TraceWords = 2400; // 100 standard records

// What an oscilloscope's controls show; the widgets mirror it.
struct ScopeControls {
    bool startDown = false; // recording, or the yardstick switch while a file is shown
    bool startEnabled = true;
    QString startCaption;   // text key: "Start", "Stop" or "Yardstick"; empty: not set yet
    bool loadDown = false;  // staying pressed: a file is shown
    bool loadEnabled = true;
    bool trackVisible = false;
    int trackMax = 0;
    int trackPos = 0;
    // While a file is shown: where its window ends, from the start of the file ("hh:nn:ss"), as
    // the time label says it while the user scrolls and as a picture of the oscilloscope always
    // shows it.
    QString windowEnd;
    // Pictures and captions that need drawing again.
    bool diagramDirty = false;
    std::vector<bool> scaleDirty;  // by position in Img
    std::vector<QString> scaleCaptions; // scale button captions (unit texts), by position in Btn
};

struct OSC_Record {
    uint8_t Exp = 100;
    int32_t Box = -1;
    int32_t Start = -1;
    int32_t Load = -1;
    int32_t Show = -1;
    int32_t Track = -1;
    int32_t Osc = -1;
    QString Name; // full path of the file shown, empty if none
    std::vector<uint8_t> Num; // scale group per scale image
    std::vector<uint8_t> Img; // image index per scale image
    std::vector<uint8_t> Btn; // button index per scale button
    std::array<int32_t, ScaleGroupCount + 1> Range{}; // 1..11
    std::array<bool, 25> View{};                      // 1..24
    int32_t Meter = -1;  // x of the cursor line; -1 or 0: none
    QString Line;        // the yardstick label's text; empty: no label
    int32_t Line_1 = -1;
    int32_t Line_2 = -1;
    int32_t Seek = 0;    // samples held in Data
    int64_t Index = 0;   // byte offset in the shown file of the first record in Data
    std::array<int16_t, TraceWords> Data{}; // sample k of channel c at (k-1)*N + c - 1

    TraceFormat file; // format of the file shown (meaningful while Name is set)
    ScopeControls ui;

    // Exp 100, every range at its group maximum, the usual parameters shown.
    static OSC_Record defaults();
    // Range entry of group g, or 0 outside 1..11.
    int32_t range(int group) const { return group >= 1 && group <= ScaleGroupCount ? Range[size_t(group)] : 0; }
    bool view(int parameter) const { return parameter >= 1 && parameter <= 24 && View[size_t(parameter)]; }
    bool showsFile() const { return ui.loadDown; }
};

// The caption of the scale button at position p of Btn: the unit of the scale group of the scale
// image it works on (the k-th button works on the k-th image), or the text of "Scale" while that
// image has no group yet.
QString scaleButtonCaption(const OSC_Record &rec, size_t position, const Language &lang);

} // namespace qn
