#pragma once
// The rules of the program's look that do not need a display: the names of the font sizes and
// styles, the list of font families, the fall-backs for a font that cannot be used, the colours a
// style gives to the remote-control panel and to the dashboard's maximum markers, and when the
// font colour reads on a style's ground.

#include "ui/ColourText.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

namespace qn {

class Language;
struct STS_Record;

// The text key of a font size's name: 12 "Minimum", 14 "Small", 20 "Medium", 24 "Large",
// 30 "Maximum"; a size that is not offered is named "Small".
QString sizeNameKey(int32_t size);
QString SizeName(int32_t size, const Language &language);

// "Regular" without a style bit; otherwise "Bold", " Italic", " UnderLine", " StrikeOut" run
// together in this order, each of the last three with its leading blank (in the language shown).
QString StyleText(uint8_t styleBits, const Language &language);

// The entries of the font style list: the text key and the bit of each.
struct FontStyleEntry {
    const char *key;
    uint8_t bit;
};
inline constexpr std::array<FontStyleEntry, 4> kFontStyleEntries{
    {{"FNT_Bold", 1}, {"FNT_Italic", 2}, {"FNT_Underline", 4}, {"FNT_StrikeOut", 8}}};

// The font families as the system lists them, a name equal (ignoring case) to the one before it
// left out.
QStringList FontFamilies(const QStringList &systemFamilies);

// The family as it is installed (compared ignoring case), or fallback when it is not installed.
QString resolveFontFamily(const QString &family, const QStringList &installed, const QString &fallback);
// A size of the offered list stays; any other becomes 14, the size it is named and saved as.
int32_t offeredFontSize(int32_t size);

// Makes the font settings usable, value by value: a family that is not installed becomes
// platformFamily, a size that is not offered 14, style bits beyond the four are dropped. Returns
// true when something changed.
bool sanitizeFontSettings(STS_Record &sts, const QStringList &installedFamilies, const QString &platformFamily);

// The remote-control panel's two colours by style: black on white for "Classic" and "Light",
// white on black for every other style.
struct PanelColours {
    uint32_t first = 0xFFFFFFFF;
    uint32_t second = 0xFF000000;
    bool operator==(const PanelColours &) const = default;
};
PanelColours RemoteControlColours(const QString &styleName);

// The accent colour of a style (the default of Max_CurrData): see styleAccentColour.
inline uint32_t StyleAccentColour(const QString &styleName) { return styleAccentColour(styleName); }

// The contrast ratio of two colours as the web accessibility guidelines define it, 1 to 21 (alpha
// is ignored).
double contrastRatio(uint32_t a, uint32_t b);
// Texts this large read at a contrast of 3.
inline constexpr double kReadableContrast = 3.0;
// The font colour where it reads on the ground, otherwise the style's own text colour: a white
// font on a light style stays readable.
uint32_t readableTextColour(uint32_t fontColour, uint32_t ground, uint32_t styleText);

} // namespace qn
