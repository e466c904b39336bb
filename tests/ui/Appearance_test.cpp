/*
 * Checks the appearance helpers against fixed tables of cases: size names, font style texts in
 * English and in the shipped languages, font family lists, the repair of unusable font settings,
 * accent and remote-control colours by style name, and the contrast-based choice of a text colour.
 * Each test loops over its table under SCOPED_TRACE, so a failure names the case that broke. The
 * language tests build a Language from an STS_Record with Run_App set, either with no folder
 * (English) or with the shipped Language folder.
 */
#include "ui/Appearance.h"

#include "ui/Language.h"
#include "ui/STS_Record.h"

#include <gtest/gtest.h>

namespace qn {
namespace {

TEST(Appearance, SizeNames)
{
    STS_Record sts;
    sts.Run_App = true;
    Language lang(sts, QString(), "en");
    // Only 12, 14, 20, 24 and 30 have their own names; any other size, such as 16, 0 or 500, is
    // named "Small".
    const std::pair<int, const char *> cases[] = {{12, "Minimum"}, {14, "Small"}, {20, "Medium"}, {24, "Large"},
                                                  {30, "Maximum"}, {16, "Small"}, {0, "Small"},   {500, "Small"}};
    for (const auto &[size, name] : cases) {
        SCOPED_TRACE(size);
        EXPECT_EQ(SizeName(size, lang), QLatin1String(name));
    }
}

TEST(Appearance, StyleTextKeepsTheLeadingBlanks)
{
    STS_Record sts;
    sts.Run_App = true;
    Language lang(sts, QString(), "en");
    // The cases read bit 1 as Bold, 2 as Italic, 4 as UnderLine and 8 as StrikeOut, so 6 gives
    // Italic and UnderLine. A style without Bold but with another bit keeps a leading blank, and
    // bits above the low four count as none.
    const std::pair<int, const char *> cases[] = {
        {0, "Regular"},
        {1, "Bold"},
        {2, " Italic"},
        {6, " Italic UnderLine"},
        {8, " StrikeOut"},
        {15, "Bold Italic UnderLine StrikeOut"},
        {0xF0, "Regular"}, // no bit of the four
    };
    for (const auto &[bits, text] : cases) {
        SCOPED_TRACE(bits);
        EXPECT_EQ(StyleText(uint8_t(bits), lang), QLatin1String(text));
    }
}

TEST(Appearance, StyleTextSpeaksTheLanguageShown)
{
    STS_Record sts;
    sts.Run_App = true;
    const std::pair<const char *, std::pair<const char *, const char *>> cases[] = {
        {"Deutsch", {"Normal", " Kursiv Unterstrichen"}},
        {"Russian", {"Обычный", " Курсив Подчёркнутый"}},
    };
    for (const auto &[language, texts] : cases) {
        SCOPED_TRACE(language);
        sts.Language = QString::fromLatin1(language);
        // The translated words come from the shipped Language folder, picked by sts.Language, so
        // Deutsch and Russian texts keep the same leading blank as English.
        Language lang(sts, QStringLiteral(QN_RESOURCES "/Language"), "en");
        EXPECT_EQ(StyleText(0, lang), QString::fromUtf8(texts.first));
        EXPECT_EQ(StyleText(6, lang), QString::fromUtf8(texts.second));
    }
}

TEST(Appearance, FontFamiliesSkipANameEqualToTheOneBefore)
{
    // A name is dropped only when it matches the name just before it, ignoring case. The last
    // "Arial" stays because "DejaVu Sans" comes before it.
    EXPECT_EQ(FontFamilies({"Arial", "arial", "ARIAL", "DejaVu Sans", "Arial"}),
              (QStringList{"Arial", "DejaVu Sans", "Arial"}));
    EXPECT_TRUE(FontFamilies({}).isEmpty());
}

TEST(Appearance, UnusableFontValuesFallBackOneByOne)
{
    const QStringList installed{"DejaVu Sans", "DejaVu Serif"};
    struct Case {
        const char *family;
        int size;
        int style;
        const char *wantFamily;
        int wantSize;
        int wantStyle;
        bool changed;
    } cases[] = {
        {"DejaVu Serif", 24, 3, "DejaVu Serif", 24, 3, false},
        {"dejavu serif", 24, 3, "DejaVu Serif", 24, 3, true}, // the installed spelling
        {"Time New Roman", 20, 0, "Sans Serif", 20, 0, true},  // not installed
        {"DejaVu Sans", 0, 0, "DejaVu Sans", 14, 0, true},
        {"DejaVu Sans", 500, 0, "DejaVu Sans", 14, 0, true},
        {"DejaVu Sans", 16, 0, "DejaVu Sans", 14, 0, true},    // named and saved as "Small"
        {"DejaVu Sans", 12, 0xF5, "DejaVu Sans", 12, 5, true},
    };
    // Family, size and style are repaired one at a time. The call returns true when any of them
    // changed. A wrong-case family takes the installed spelling, and an unknown family takes the
    // given fallback. Sizes 0, 500 and 16 become 14, and style 0xF5 keeps only its low four bits,
    // giving 5.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.family);
        STS_Record sts;
        sts.FNT_Family = QLatin1String(c.family);
        sts.FNT_Size = c.size;
        sts.FNT_Style = uint8_t(c.style);
        EXPECT_EQ(sanitizeFontSettings(sts, installed, "Sans Serif"), c.changed);
        EXPECT_EQ(sts.FNT_Family, QLatin1String(c.wantFamily));
        EXPECT_EQ(sts.FNT_Size, c.wantSize);
        EXPECT_EQ(sts.FNT_Style, c.wantStyle);
    }
}

TEST(Appearance, ColoursByStyleName)
{
    const struct {
        const char *style;
        uint32_t accent;
        bool darkOnLight; // the remote control's first colour black, second white
    } cases[] = {
        {"Air", 0xFF65C8E0, false},         {"Amakrits", 0xFF66F8E3, false}, {"Aqua", 0xFF009DFA, false},
        {"Blend", 0xFFF69E2D, false},       {"Dark", 0xFFF69E2D, false},     {"Golden", 0xFFFAA800, false},
        {"Light", 0xFF2080E0, true},        {"Ruby", 0xFFFA0300, false},     {"RubyGraphite", 0xFFFA0300, false},
        {"Transparent", 0xFF6BD2EE, false}, {"Classic", 0xFF6BD2EE, true},   {"Mine", 0xFF6BD2EE, false},
        {"dark", 0xFF6BD2EE, false}, // the names compare exactly
        {"light", 0xFF6BD2EE, false},
    };
    // The names must match exactly. "dark", "light" and unlisted names get 0xFF6BD2EE and
    // white-then-black remote colours. Only Light and Classic get black then white.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.style);
        EXPECT_EQ(StyleAccentColour(QLatin1String(c.style)), c.accent);
        const PanelColours p = RemoteControlColours(QLatin1String(c.style));
        EXPECT_EQ(p, c.darkOnLight ? (PanelColours{0xFF000000, 0xFFFFFFFF}) : (PanelColours{0xFFFFFFFF, 0xFF000000}));
    }
}

TEST(Appearance, FontColourOnlyWhereItReads)
{
    EXPECT_NEAR(contrastRatio(0xFFFFFFFF, 0xFF000000), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(0xFF777777, 0xFF777777), 1.0, 1e-9);
    const uint32_t styleText = 0xFF17212B;
    // The font colour is kept only where it reads against the background. Otherwise the style's
    // text colour is returned, as it is for white or yellow on light and for a colour with alpha
    // 0x20.
    EXPECT_EQ(readableTextColour(0xFFFFFFFF, 0xFF141C24, styleText), 0xFFFFFFFFu); // white on dark
    EXPECT_EQ(readableTextColour(0xFFFFFFFF, 0xFFF8FAFC, styleText), styleText);   // white on light
    EXPECT_EQ(readableTextColour(0xFFFFFF00, 0xFFEEF2F6, styleText), styleText);   // yellow on light
    EXPECT_EQ(readableTextColour(0xFF0000FF, 0xFFF8FAFC, styleText), 0xFF0000FFu); // blue on light
    EXPECT_EQ(readableTextColour(0x20FFFFFF, 0xFF000000, styleText), styleText);   // see-through
}

} // namespace
} // namespace qn
