/*
 * Maps element kinds to what the object editor shows of them, and produces that content without
 * live data. It gives a preview class from the element's control class, a text key for the kind's
 * add button, a text or caption, or an image state. The text and image paths reuse the refresh
 * helpers with inputs that carry no data, so previews follow the same drawing rules as the running
 * dashboard.
 */
#include "dashboard/ElementPreview.h"

#include "records/DashboardModel.h"
#include "records/LiveValues.h"
#include "ui/Language.h"

#include <QSize>

#include <algorithm>
#include <cmath>

namespace qn {

namespace {
// The element's colour in its frame's attributes.
constexpr int ColourAttribute = 1;
} // namespace

PreviewClass previewClass(int k)
{
    // Timer elements fall to None along with kinds that have no control, so they get no preview.
    switch (controlClassOf(k)) {
    case ControlClass::Text: return PreviewClass::Text;
    case ControlClass::Image: return PreviewClass::Image;
    case ControlClass::ProgressBar: return PreviewClass::ProgressBar;
    case ControlClass::Button: return PreviewClass::Button;
    case ControlClass::TrackBar: return PreviewClass::TrackBar;
    case ControlClass::Timer:
    case ControlClass::None: break;
    }
    return PreviewClass::None;
}

QString elementKindKey(int k)
{
    // The table is indexed by the kind value itself, so each entry must sit at its kind's
    // position. Entry 0 is never read, because the range check starts at LongName.
    static const char *const keys[] = {
        nullptr, "EDT_Long_Name", "EDT_Short_Name", "EDT_Current_Data", "EDT_Min_Data", "EDT_Max_Data",
        "Averaging", "EDT_Bar_Horizontal", "EDT_Bar_Vertical", "EDT_Rect_Horizontal", "EDT_Rect_Vertical",
        "EDT_Oscilloscope", "EDT_Optimal_Mode"};
    static const char *const scopeKeys[] = {"EDT_Osc_Diagram", "EDT_Osc_Line",    "EDT_Osc_Scale", "EDT_Osc_Btn",
                                            "EDT_Osc_Expand",  "EDT_Osc_Squeeze", "EDT_Osc_Track", "EDT_Osc_Start",
                                            "EDT_Osc_Load",    "EDT_Osc_Show"};
    if (k >= ElementKind::LongName && k <= ElementKind::OptimalMode)
        return QString::fromLatin1(keys[k]);
    // Oscilloscope kinds use their own table, offset by OscDiagram. Any kind outside both ranges
    // has no add button and gets an empty key.
    if (k >= ElementKind::OscDiagram && k <= ElementKind::OscShow)
        return QString::fromLatin1(scopeKeys[k - ElementKind::OscDiagram]);
    return QString();
}

QString previewText(int k, int objectKind, const Language &language, const ReadyStrings &texts)
{
    namespace E = ElementKind;
    // Only texts is set, so the fuel helpers build their without-data texts; FuelAmounts{}
    // supplies zero amounts.
    RefreshInputs none; // no data flows in the editor
    none.texts = &texts;
    switch (k) {
    case E::LongName: return longNameWithUnit(objectKind, language, false);
    case E::ShortName: return shortNameWithUnit(objectKind, language, false);
    case E::Current:
    case E::Minimum:
    case E::Maximum: return QStringLiteral("0.00");
    case E::FuelLabel: return fuelLabel(none);
    case E::FuelShares: return fuelShares(none, FuelAmounts{});
    case E::FuelAmounts: return fuelAmountsText(none, FuelAmounts{});
    default: return QString();
    }
}

QString previewCaption(int k, const Language &language)
{
    using namespace ElementKind;
    switch (k) {
    case Averaging:
    case FuelAveraging: return language.text(QStringLiteral("Averaging"));
    case OscButton: return language.text(QStringLiteral("Scale"));
    case OscExpand: return QStringLiteral("< >");
    case OscSqueeze: return QStringLiteral("> <");
    case OscStart: return language.text(QStringLiteral("Start"));
    case OscLoad: return language.text(QStringLiteral("Load"));
    case OscShow: return language.text(QStringLiteral("Show"));
    default: return QString();
    }
}

ImageDrawState previewImage(int kind, const QRectF &frame, const QString &frameAttributes, int objectKind,
                            const RefreshInputs &in, const QString &picturePath)
{
    namespace E = ElementKind;
    // Rounded to whole pixels and kept at least 1 by 1: a 0.4 by 20.6 frame gives 1 by 21.
    const QSize size(std::max(1, int(std::lround(frame.width()))), std::max(1, int(std::lround(frame.height()))));
    ImageDrawState out;
    QString attributes = frameAttributes;
    // Works on a copy, so frameAttributes stays as passed. The attribute is read as an int and
    // reinterpreted through int32_t, so a stored -1 becomes 0xFFFFFFFF.
    const uint32_t colour = uint32_t(int32_t(readAttributeInt(attributes, ColourAttribute)));
    // The trend graph's scale: the live table's maximum for the object's kind when a table is
    // given and the kind is in range, and 100 otherwise.
    const int32_t maximum = in.live && LiveTable::inRange(objectKind) ? (*in.live)[objectKind].maximum : 100;
    switch (kind) {
    case E::Picture:
        return pictureImage(size, picturePath, in.accent);
    case E::FixHorizontal:
    case E::FixVertical:
        // Drawn at 50 out of 100, so the bar shows half full.
        fixingBar(attributes, size, kind == E::FixVertical, 50, 100, false, 0, out);
        out.colour = colour;
        break;
    case E::Trend: {
        QString history;
        trendGraph(history, maximum, 50, true, size, out);
        out.colour = colour;
        out.frame = true;
        break;
    }
    case E::OptimalMode:
        rangeGauge(objectKind, 0, size, in, out);
        break;
    case E::FuelSplit:
        // Without a colour table the split bar stays empty, but it still gets the stroke below.
        if (in.colours)
            splitBar(attributes, FuelAmounts{}, size, *in.colours, out);
        break;
    case E::OscDiagram:
    case E::OscScale:
        // Picture, diagram and scale frames return their own state directly and skip the stroke;
        // any other unlisted kind returns an empty state.
        return frameOnlyImage(size, in.accent);
    default:
        return out;
    }
    out.stroke = in.accent;
    return out;
}

} // namespace qn
