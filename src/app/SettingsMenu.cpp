/*
 * Builds the settings menu's ten rows from the current settings and language, and turns a click on
 * a row into the form that row opens. Row titles come from RowKeys and summaries from a parallel
 * array, both indexed in Row order. Availability is one flag per row in m_available, read by both
 * rows() and click(). A row marked unavailable is shown disabled and its click opens nothing.
 */
#include "app/SettingsMenu.h"

#include "link/Connection.h"
#include "ui/Appearance.h"
#include "ui/ColourText.h"
#include "ui/Language.h"
#include "ui/STS_Record.h"

namespace qn {

namespace {

// Language keys of the row titles in Row order: entry r titles row r.
constexpr const char *RowKeys[SettingsMenu::RowCount] = {
    "Connect_Type", "Language",      "Style",        "Font",  "GEN_Data",
    "Arrangement",  "Optimal_Mode",  "Configuration", "Oscilloscope", "About"};

} // namespace

SettingsMenu::SettingsMenu(Deps deps) : m_deps(std::move(deps)) {}

void SettingsMenu::setRowAvailable(int row, bool available)
{
    // A row outside 0 .. RowCount-1 is ignored, so the flag array is never indexed out of range.
    if (row >= 0 && row < RowCount)
        m_available[size_t(row)] = available;
}

bool SettingsMenu::rowAvailable(int row) const
{
    // Any row outside 0 .. RowCount-1 reads as unavailable; click() relies on this to return
    // Opens::Nothing for it.
    return row >= 0 && row < RowCount && m_available[size_t(row)];
}

QString SettingsMenu::header() const { return m_deps.language.text(QStringLiteral("Settings")); }

QString SettingsMenu::connectionDetail() const
{
    const Language &l = m_deps.language;
    const STS_Record &s = m_deps.settings;
    // Cases in order: a zero CON_Type is a serial link and shows the port. Otherwise it is
    // Bluetooth, and the summary shows one of three things: no adapter, or the stored name and
    // address when that address is non-empty and paired, or "not paired".
    if (!s.CON_Type)
        return l.text(QStringLiteral("ComPort")) + QLatin1Char(' ') + s.CON_Port;
    if (!m_deps.bluetooth.available())
        return l.text(QStringLiteral("Bluetooth")) + QStringLiteral(": ") + l.text(QStringLiteral("BT_No_Adapter_Short"));
    if (!s.CON_Addr.isEmpty() && m_deps.bluetooth.isPaired(s.CON_Addr))
        return QStringLiteral("Bluetooth  ") + s.CON_Name + QLatin1Char(' ') + s.CON_Addr;
    return QStringLiteral("Bluetooth ") + l.text(QStringLiteral("Not_Paired"));
}

std::vector<FormRow> SettingsMenu::rows() const
{
    Language &l = m_deps.language;
    const STS_Record &s = m_deps.settings;
    // The session object lives until rows() returns, so it spans every text lookup below.
    Language::Session texts(l);
    const auto t = [&](const char *key) { return l.text(QLatin1String(key)); };
    const QString comma = QStringLiteral(", ");
    // One summary per row in Row order. For example, the font row joins family, size name, style
    // text and colour text with single spaces.
    const QString details[RowCount] = {
        connectionDetail(),
        s.Language,
        s.Style,
        s.FNT_Family + QLatin1Char(' ') + SizeName(s.FNT_Size, l) + QLatin1Char(' ') + StyleText(s.FNT_Style, l) +
            QLatin1Char(' ') + colourToText(s.FNT_Color),
        t("Form") + comma + t("Page"),
        t("Full_Screen") + comma + t("Default") + comma + t("Save") + comma + t("Load"),
        QStringLiteral("Min, Max"),
        t("Device"),
        t("Addition") + comma + t("Show") + comma + t("Color"),
        m_deps.windowHeader,
    };
    std::vector<FormRow> out;
    for (int r = 0; r < RowCount; ++r)
        out.push_back(FormRow{t(RowKeys[r]), details[r], Accessory::More, m_available[size_t(r)]});
    return out;
}

SettingsMenu::Click SettingsMenu::click(int row) const
{
    if (!rowAvailable(row))
        return Click{};
    // Targets is in Row order, so Targets[row] is what the row opens; row is already known to be
    // in range here.
    static constexpr Opens Targets[RowCount] = {
        Opens::ConnectionForm, Opens::LanguageList, Opens::StyleList,         Opens::FontForm,
        Opens::GeneralData,    Opens::Arrangement,  Opens::OptimalMode,       Opens::ConfigurationList,
        Opens::Oscilloscope,   Opens::About};
    // Only the language, style and general data rows keep the menu open under the form they open.
    return Click{Targets[row], row == RowLanguage || row == RowStyle || row == RowGeneralData};
}

} // namespace qn
