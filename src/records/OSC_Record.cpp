/*
 * Builds the default oscilloscope record and the caption of a scale button.
 */
#include "records/OSC_Record.h"

#include "ui/Language.h"

namespace qn {

OSC_Record OSC_Record::defaults()
{
    OSC_Record r;
    for (int g = 1; g <= ScaleGroupCount; ++g)
        r.Range[size_t(g)] = scaleBounds(g).maximum;
    for (int n : {1, 2, 5, 6, 7, 8, 10, 11, 12, 13, 14})
        r.View[size_t(n)] = true;
    return r;
}

QString scaleButtonCaption(const OSC_Record &rec, size_t position, const Language &lang)
{
    // A position beyond Num, or a group outside 1..11, falls back to the "Scale" text.
    if (position < rec.Num.size() && validScaleGroup(rec.Num[position]))
        return scaleUnitText(rec.Num[position], lang);
    return lang.text(QStringLiteral("Scale"));
}

} // namespace qn
