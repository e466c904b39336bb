/*
 * Maps font sizes and style bits to text keys and makes saved font settings fit what is installed
 * and offered. It picks the remote panel's colours by style name and computes contrast to choose a
 * readable text colour.
 */
#include "ui/Appearance.h"

#include "ui/Language.h"
#include "ui/STS_Record.h"
#include "ui/Settings.h"

#include <algorithm>
#include <cmath>

namespace qn {

QString sizeNameKey(int32_t size)
{
    switch (size) {
    case 12:
        return QStringLiteral("Minimum");
    case 20:
        return QStringLiteral("Medium");
    case 24:
        return QStringLiteral("Large");
    case 30:
        return QStringLiteral("Maximum");
    default:
        // 14 and every size not listed above fall here.
        return QStringLiteral("Small");
    }
}

QString SizeName(int32_t size, const Language &language) { return language.text(sizeNameKey(size)); }

QString StyleText(uint8_t bits, const Language &language)
{
    // Only the four low bits count, so a byte with only high bits reads Regular.
    if ((bits & 0x0F) == 0)
        return language.text(QStringLiteral("FNT_Regular"));
    QString s;
    for (const FontStyleEntry &e : kFontStyleEntries) {
        if (!(bits & e.bit))
            continue;
        // Bold gets no leading blank while the others do: bits 3 give "Bold Italic", and bit 2
        // alone gives " Italic".
        if (e.bit != FontBold)
            s += QLatin1Char(' ');
        s += language.text(e.bit == FontUnderline ? QStringLiteral("FNT_Style_UnderLine") : QLatin1String(e.key));
    }
    return s;
}

QStringList FontFamilies(const QStringList &systemFamilies)
{
    QStringList out;
    for (const QString &f : systemFamilies) {
        // Only a name equal to the one just before it is dropped, so equal names that are not
        // neighbours both stay.
        if (!out.isEmpty() && out.constLast().compare(f, Qt::CaseInsensitive) == 0)
            continue;
        out << f;
    }
    return out;
}

QString resolveFontFamily(const QString &family, const QStringList &installed, const QString &fallback)
{
    for (const QString &f : installed)
        if (f.compare(family, Qt::CaseInsensitive) == 0)
            return f;
    return fallback;
}

int32_t offeredFontSize(int32_t size)
{
    return std::find(kFontSizes.begin(), kFontSizes.end(), size) != kFontSizes.end() ? size : kFontSizes[1];
}

bool sanitizeFontSettings(STS_Record &sts, const QStringList &installedFamilies, const QString &platformFamily)
{
    const QString family = resolveFontFamily(sts.FNT_Family, installedFamilies, platformFamily);
    const int32_t size = offeredFontSize(sts.FNT_Size);
    const uint8_t style = sts.FNT_Style & 0x0F;
    // changed compares against the old values, before anything is written back.
    const bool changed = family != sts.FNT_Family || size != sts.FNT_Size || style != sts.FNT_Style;
    // An empty result (family not installed and an empty fallback) leaves the saved family as it
    // was.
    if (!family.isEmpty())
        sts.FNT_Family = family;
    sts.FNT_Size = size;
    sts.FNT_Style = style;
    return changed;
}

PanelColours RemoteControlColours(const QString &styleName)
{
    if (styleName == QLatin1String("Classic") || styleName == QLatin1String("Light"))
        return PanelColours{0xFF000000, 0xFFFFFFFF};
    return PanelColours{0xFFFFFFFF, 0xFF000000};
}

namespace {

double luminance(uint32_t argb)
{
    auto channel = [](uint32_t v) {
        const double c = double(v & 0xFF) / 255.0;
        // Each 8-bit channel is linearized by the sRGB curve before weighting.
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // Red comes from bits 16 to 23, green from 8 to 15 and blue from 0 to 7; the top byte is never
    // read.
    return 0.2126 * channel(argb >> 16) + 0.7152 * channel(argb >> 8) + 0.0722 * channel(argb);
}

} // namespace

double contrastRatio(uint32_t a, uint32_t b)
{
    const double la = luminance(a), lb = luminance(b);
    // White against black gives (1 + 0.05) / (0 + 0.05) = 21, and equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

uint32_t readableTextColour(uint32_t fontColour, uint32_t ground, uint32_t styleText)
{
    // A see-through font colour shows the ground: never readable.
    if ((fontColour >> 24) >= 0x80 && contrastRatio(fontColour, ground) >= kReadableContrast)
        return fontColour;
    // A font colour below half opacity, or one that is too close to the ground such as white on
    // white (ratio 1), gives way to the style's text colour.
    return styleText;
}

} // namespace qn
