/*
 * Builds one selection list at a time and turns a pick in it into settings changes. show stores
 * the selector and sub-index, and build fills the header, the entries and the preselected entry,
 * keeping the port and device lists for the pick. choose handles plain and check lists: it writes
 * the settings record and returns effect flags, the configuration page and whether the form should
 * close. chooseColour does the same for colour lists. Both read the list, selector and sub-index
 * left by the last show, so show must come first.
 */
#include "app/Selection.h"

#include "records/LiveValues.h"
#include "ui/Appearance.h"
#include "ui/Language.h"
#include "ui/Settings.h"

namespace qn {

namespace {

const QString LanguageSuffix = QStringLiteral(".lng");
const QString StyleSuffix = QStringLiteral(".style");

// A linear search over the entries; choose uses it to refuse a tag that the current list does not
// contain.
bool hasEntryTag(const SelectionList &l, int tag)
{
    for (const ListEntry &e : l.entries)
        if (e.tag == tag)
            return true;
    return false;
}

const ListEntry *entryByTag(const SelectionList &l, int tag)
{
    for (const ListEntry &e : l.entries)
        if (e.tag == tag)
            return &e;
    return nullptr;
}

} // namespace

SelectionModel::SelectionModel(Deps deps) : m_deps(std::move(deps)) {}

void SelectionModel::show(int selector, int subIndex)
{
    m_selector = selector;
    m_subIndex = subIndex;
    build();
}

void SelectionModel::build()
{
    // Everything is reset first, so a selector whose sub-index is out of range, a missing edited
    // element or an unknown selector leaves an empty header and a list with no entries.
    m_header.clear();
    m_list = SelectionList{};
    m_devices.clear();
    m_ports.clear();
    Language &lang = m_deps.language;
    Settings &set = m_deps.settings;
    const STS_Record &s = set.sts;
    Language::Session texts(lang);
    const auto colourHeader = [&](const char *key) {
        return lang.text(QStringLiteral("Color")) + QStringLiteral(" - ") + lang.text(QLatin1String(key));
    };

    switch (m_selector) {
    case Selector::Language:
        m_list = radioList(fileNameList(QStringLiteral("English"), m_deps.languageFolder, LanguageSuffix));
        preselect(m_list, s.Language);
        m_header = lang.text(QStringLiteral("Language"));
        break;
    case Selector::Style:
        m_list = radioList(fileNameList(QStringLiteral("Classic"), m_deps.stylesFolder, StyleSuffix));
        preselect(m_list, s.Style);
        m_header = lang.text(QStringLiteral("Style"));
        break;
    case Selector::Configuration: {
        // Missing callbacks count as not connected and as a type other than 5.
        const bool connected = m_deps.connected && m_deps.connected();
        // The third entry reads as the software sensor when no ECU is connected or when the ECU's
        // type is 5; otherwise it reads as the physical sensor.
        const bool software = !connected || (m_deps.glsType && m_deps.glsType() == 5);
        m_list = listBox({lang.text(QStringLiteral("CFG_LOG_file")), lang.text(QStringLiteral("CFG_Fuel_Calc")),
                          lang.text(software ? QStringLiteral("CFG_SWL_Sensor") : QStringLiteral("CFG_PHL_Sensor"))},
                         true);
        m_header = lang.text(QStringLiteral("Configuration"));
        break;
    }
    case Selector::ComPort:
        m_ports = m_deps.ports ? m_deps.ports() : QStringList();
        m_list = radioList(m_ports);
        // The port is preselected only when the settings record a port connection; a Bluetooth
        // connection preselects nothing here.
        if (!s.CON_Type)
            preselect(m_list, s.CON_Port);
        m_header = lang.text(QStringLiteral("ComPort"));
        break;
    case Selector::BluetoothDevice: {
        m_devices = m_deps.pairedDevices ? m_deps.pairedDevices() : std::vector<BluetoothDevice>{};
        QStringList names;
        for (const BluetoothDevice &d : m_devices)
            names << (d.name.isEmpty() ? d.address : d.name);
        m_list = radioList(names);
        // By address: two devices may carry the same name.
        if (s.CON_Type)
            for (size_t i = 0; i < m_devices.size(); ++i)
                if (m_devices[i].address.compare(s.CON_Addr, Qt::CaseInsensitive) == 0)
                    m_list.selected = int(i);
        m_header = lang.text(QStringLiteral("Bluetooth"));
        break;
    }
    case Selector::FontFamily:
        m_list = listBox(FontFamilies(m_deps.fontFamilies ? m_deps.fontFamilies() : QStringList()));
        m_header = lang.text(QStringLiteral("Font"));
        break;
    case Selector::FontSize: {
        QStringList names;
        for (int32_t size : kFontSizes)
            names << SizeName(size, lang);
        m_list = radioList(names);
        // The sizes are matched by their displayed names, because the entries carry only names.
        preselect(m_list, SizeName(s.FNT_Size, lang));
        m_header = lang.text(QStringLiteral("Size"));
        break;
    }
    case Selector::FontStyle: {
        QStringList names;
        for (const FontStyleEntry &e : kFontStyleEntries)
            names << lang.text(QLatin1String(e.key));
        m_list = listBox(names);
        m_list.checks = true;
        for (ListEntry &e : m_list.entries)
            e.checked = (s.FNT_Style & kFontStyleEntries[size_t(e.tag)].bit) != 0;
        m_header = lang.text(QStringLiteral("Style"));
        break;
    }
    case Selector::GeneralColour:
        // Sub-index 0 is the font colour, and 1 to N map to general[sub − 1]. For example,
        // sub-index 3 edits general[2] under the header "COL_" followed by key 2.
        if (m_subIndex < 0 || m_subIndex > int(kGeneralColourKeys.size()))
            break;
        m_list = colourList(m_subIndex == 0 ? s.FNT_Color : set.colours.general[size_t(m_subIndex - 1)]);
        m_header = m_subIndex == 0
                       ? lang.text(QStringLiteral("General"))
                       : lang.text(QStringLiteral("COL_") + QLatin1String(kGeneralColourKeys[size_t(m_subIndex - 1)]));
        break;
    case Selector::ElementColour: {
        const std::optional<EditedElement> e = m_deps.editedElement ? m_deps.editedElement() : std::nullopt;
        if (!e)
            break;
        m_list = colourList(e->colour);
        m_header = longNameWithUnit(e->objectKind, lang, false);
        break;
    }
    case Selector::TraceColour:
        if (m_subIndex < 0 || m_subIndex >= int(set.colours.trace.size()))
            break;
        m_list = colourList(set.colours.trace[size_t(m_subIndex)]);
        m_header = colourHeader("GEN_Data");
        break;
    case Selector::ScaleColour:
        if (m_subIndex < 0 || m_subIndex >= int(set.colours.scale.size()))
            break;
        m_list = colourList(set.colours.scale[size_t(m_subIndex)]);
        m_header = colourHeader("Scale");
        break;
    default:
        break;
    }
}

SelectionModel::Outcome SelectionModel::choose(int tag)
{
    Outcome o;
    // Colour lists are refused here because they go through chooseColour. A tag that is not in the
    // list returns an empty outcome with no effects.
    if (m_list.kind == ListKind::None || m_list.kind == ListKind::Colour || !hasEntryTag(m_list, tag))
        return o;
    STS_Record &s = m_deps.settings.sts;
    // The dereference is safe because hasEntryTag has already confirmed that the tag exists.
    const QString text = entryByTag(m_list, tag)->text;
    switch (m_selector) {
    case Selector::Language:
        s.Language = text;
        o.effects = LanguageChanged;
        break;
    case Selector::Style:
        s.Style = text;
        o.effects = StyleChanged;
        break;
    case Selector::Configuration: {
        // For example, tag 2 gives page 3. With an ECU connected whose type is not 5, it becomes
        // page 5, matching the physical-sensor entry that build showed.
        o.page = tag + 1;
        // The third page is the software level sensor only when the connected ECU has one.
        if (o.page == 3 && m_deps.connected && m_deps.connected() && !(m_deps.glsType && m_deps.glsType() == 5))
            o.page = 5;
        o.effects = ConfigurationPage;
        o.close = true;
        break;
    }
    case Selector::ComPort:
        s.CON_Type = false;
        // The tag indexes the list kept at build time; QStringList::value gives an empty name for
        // an index outside it.
        s.CON_Port = m_ports.value(tag);
        o.effects = ConnectionChanged;
        o.close = true;
        break;
    case Selector::BluetoothDevice: {
        // The tag is the index into m_devices, which lists the devices in the same order as the
        // names built in build.
        const BluetoothDevice &d = m_devices[size_t(tag)];
        s.CON_Type = true;
        s.CON_Name = d.name.isEmpty() ? d.address : d.name;
        s.CON_Addr = d.address;
        o.effects = ConnectionChanged | DeviceChosen;
        o.close = true;
        break;
    }
    case Selector::FontFamily:
        s.FNT_Family = text;
        o.effects = FontChanged;
        break;
    case Selector::FontSize:
        s.FNT_Size = kFontSizes[size_t(tag)];
        // The old selection is cleared and the picked size selected again by its name.
        m_list.selected = -1;
        preselect(m_list, text);
        o.effects = FontChanged | Resized;
        break;
    case Selector::FontStyle:
        // XOR toggles the picked style's bit, so picking Bold twice sets it and then clears it.
        // The checks are then derived again from the settings.
        s.FNT_Style ^= kFontStyleEntries[size_t(tag)].bit;
        for (ListEntry &e : m_list.entries)
            e.checked = (s.FNT_Style & kFontStyleEntries[size_t(e.tag)].bit) != 0;
        o.effects = FontChanged | Resized;
        break;
    default:
        break;
    }
    return o;
}

SelectionModel::Outcome SelectionModel::chooseColour(uint32_t colour)
{
    Outcome o;
    if (m_list.kind != ListKind::Colour)
        return o;
    Settings &set = m_deps.settings;
    o.colour = colour;
    // Colour picks close the form by default; an unknown selector cancels that below.
    o.close = true;
    switch (m_selector) {
    case Selector::GeneralColour:
        if (m_subIndex == 0)
            set.sts.FNT_Color = colour;
        else
            set.colours.general[size_t(m_subIndex - 1)] = colour;
        o.effects = ColoursChanged;
        break;
    case Selector::ElementColour:
        o.effects = ElementColour;
        break;
    case Selector::TraceColour:
        set.colours.trace[size_t(m_subIndex)] = colour;
        o.effects = TraceColour;
        break;
    case Selector::ScaleColour:
        set.colours.scale[size_t(m_subIndex)] = colour;
        o.effects = ScaleColour;
        break;
    default:
        o.close = false;
        break;
    }
    // The last entry with the picked colour is selected; when no entry has it, the previous
    // selection stays.
    for (size_t i = 0; i < m_list.entries.size(); ++i)
        if (m_list.entries[i].colour == colour)
            m_list.selected = int(i);
    return o;
}

} // namespace qn
