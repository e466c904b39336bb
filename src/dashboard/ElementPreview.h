#pragma once
// What the object editor shows of an element inside its frame: the text a text element would show
// without data, a button's caption, an image's picture at rest; and which kinds it can show at all.

#include "dashboard/Refresh.h"
#include "ui/ElementImage.h"

#include <QRectF>
#include <QString>

namespace qn {

class Language;

// How the object editor shows an element kind in its preview.
enum class PreviewClass { None, Text, Image, ProgressBar, Button, TrackBar };
PreviewClass previewClass(int elementKind);
// The text key of an element kind's add button ("EDT_Long_Name", "Averaging", ...); empty for a
// kind that cannot be added.
QString elementKindKey(int elementKind);

// The text a text element shows in the preview: names with their unit, "0.00" for values, the
// fuel texts as without data.
QString previewText(int elementKind, int objectKind, const Language &language, const ReadyStrings &texts);
// The caption of a button element.
QString previewCaption(int elementKind, const Language &language);
// What an image element's preview paints in a frame of that size (picture, bars at half, gauge,
// split bar, frames); kind 31 (the ruled background) is drawn by the oscilloscope's own drawing.
// in gives the colours and the live table; no data flows.
ImageDrawState previewImage(int elementKind, const QRectF &frame, const QString &frameAttributes, int objectKind,
                            const RefreshInputs &in, const QString &picturePath);

} // namespace qn
