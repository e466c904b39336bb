/*
 * Builds the rows of the font and colour forms from the current settings, and maps a clicked row
 * to what the selection form should open. Each rows() call holds a Language::Session while it
 * looks up several texts. ColourForm::setAll writes the font colour into the settings, and into
 * the dashboard's texts when a board is given.
 */
#include "app/FontColourForms.h"

#include "app/Selection.h"
#include "records/DashboardModel.h"
#include "ui/Appearance.h"
#include "ui/ColourText.h"
#include "ui/Language.h"
#include "ui/Settings.h"

namespace qn {

FontForm::FontForm(Language &language, const Settings &settings) : m_language(language), m_settings(settings) {}

QString FontForm::header() const { return m_language.text(QStringLiteral("Settings")); }

std::vector<FormRow> FontForm::rows() const
{
    Language::Session texts(m_language);
    const STS_Record &s = m_settings.sts;
    const auto t = [&](const char *key) { return m_language.text(QLatin1String(key)); };
    return {
        FormRow{t("Font"), s.FNT_Family},
        FormRow{t("Size"), SizeName(s.FNT_Size, m_language)},
        FormRow{t("Style"), StyleText(s.FNT_Style, m_language)},
        FormRow{t("Color"), colourToText(s.FNT_Color)},
    };
}

// The colour row gives 0 rather than a selector, so the caller can tell the colour form apart from
// a selector; any row outside the four gives -1.
int FontForm::selectorOf(int row)
{
    switch (row) {
    case RowFamily:
        return Selector::FontFamily;
    case RowSize:
        return Selector::FontSize;
    case RowStyle:
        return Selector::FontStyle;
    case RowColour:
        return 0;
    default:
        return -1;
    }
}

ColourForm::ColourForm(Language &language, Settings &settings) : m_language(language), m_settings(settings) {}

QString ColourForm::header() const { return m_language.text(QStringLiteral("Color")); }

QString ColourForm::setAllText() const { return m_language.text(QStringLiteral("Set_All")); }

std::vector<FormRow> ColourForm::rows() const
{
    Language::Session texts(m_language);
    std::vector<FormRow> out;
    // Row 0 is the font colour, and rows 1 onward follow kGeneralColourKeys in order, so row k+1
    // shows general[k]. For example, row 1 shows general[0].
    out.push_back(FormRow{m_language.text(QStringLiteral("General")), colourToText(m_settings.sts.FNT_Color)});
    for (size_t k = 0; k < kGeneralColourKeys.size(); ++k)
        out.push_back(FormRow{m_language.text(QStringLiteral("COL_") + QLatin1String(kGeneralColourKeys[k])),
                              colourToText(m_settings.colours.general[k])});
    return out;
}

int ColourForm::subIndexOf(int row) { return row >= 0 && row < RowCount ? row : -1; }

void ColourForm::setAll(DashboardModel *board)
{
    const uint32_t c = m_settings.sts.FNT_Color;
    m_settings.colours.general.fill(c);
    // Without a board only the settings change.
    if (!board)
        return;
    // Null entries are skipped; attribute 1 of every other text is written with the colour as an
    // int.
    for (auto &e : board->texts)
        if (e)
            writeAttribute(e->attributes, 1, int(c));
}

} // namespace qn
