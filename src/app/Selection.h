#pragma once
// The selection form's rules: for a selector number (and a sub-index) the header, the list and
// its pre-selection, and what choosing an entry changes. The settings change here; what else the
// choice asks of the program (texts again, a new style or font, a connection) is returned as an
// outcome for the program to carry out. TForm_SEL shows the list and forwards the choice.
// In app/, not ui/: its lists come from several subsystems (ports, devices, ECU, dashboard).

#include "link/Connection.h"
#include "ui/SelectionLists.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace qn {

class Language;
struct Settings;

namespace Selector {
constexpr int Language = 1;
constexpr int Style = 2;
constexpr int Configuration = 7;
constexpr int ComPort = 10;
constexpr int BluetoothDevice = 11;
constexpr int FontFamily = 12;
constexpr int FontSize = 13;
constexpr int FontStyle = 14;
constexpr int GeneralColour = 15; // sub-index 0: the font colour, 1 .. 13: general colour
constexpr int ElementColour = 16; // the element selected in the object editor
constexpr int TraceColour = 17;   // sub-index 0 .. 24
constexpr int ScaleColour = 18;   // sub-index 0 .. 11
} // namespace Selector

class SelectionModel {
public:
    // The element the object editor has selected: its object kind and colour.
    struct EditedElement {
        int objectKind = 0;
        uint32_t colour = 0;
    };

    struct Deps {
        Language &language;
        Settings &settings;
        QString languageFolder;
        QString stylesFolder;
        std::function<QStringList()> ports;                         // present serial ports
        std::function<std::vector<BluetoothDevice>()> pairedDevices;
        std::function<QStringList()> fontFamilies;                  // as the system lists them
        std::function<bool()> connected;
        std::function<uint8_t()> glsType;                           // the ECU's level sensor type
        std::function<std::optional<EditedElement>()> editedElement; // none until an editor exists
    };

    explicit SelectionModel(Deps deps);
    // The object editor's selected element, once the editor exists.
    void setEditedElement(std::function<std::optional<EditedElement>()> element)
    {
        m_deps.editedElement = std::move(element);
    }

    // Builds the header and the list for the selector; a selector (or sub-index) that names
    // nothing builds no list and no header.
    void show(int selector, int subIndex = 0);
    int selector() const { return m_selector; }
    int subIndex() const { return m_subIndex; }
    const QString &header() const { return m_header; }
    const SelectionList &list() const { return m_list; }
    // The Bluetooth devices behind the entries of selector 11, by tag.
    const std::vector<BluetoothDevice> &devices() const { return m_devices; }

    enum Effect : uint32_t {
        LanguageChanged = 1 << 0,   // texts again everywhere
        StyleChanged = 1 << 1,      // the style again
        FontChanged = 1 << 2,       // the font again on every form and the dashboard
        ColoursChanged = 1 << 3,    // the font again, the dashboard redrawn
        ConnectionChanged = 1 << 4, // the connection form and the menu show the new link
        DeviceChosen = 1 << 5,      // connect to the chosen device (or switch at the next answer)
        ConfigurationPage = 1 << 6, // open the configuration form at Outcome::page
        ElementColour = 1 << 7,     // the object editor's element takes Outcome::colour
        TraceColour = 1 << 8,       // the oscilloscope form redraws (trace colour stored)
        ScaleColour = 1 << 9,       // the oscilloscope form redraws that scale (scale colour stored)
        Resized = 1 << 10,          // this form's list changed size (sizes, styles)
    };
    struct Outcome {
        uint32_t effects = 0;
        bool close = false; // the form closes 100 ms later (event 13)
        int page = 0;
        uint32_t colour = 0;
        bool has(Effect e) const { return (effects & e) != 0; }
    };

    // A radio button that became selected or a list entry clicked, by the entry's tag. Taken only
    // for a tag of the list shown.
    Outcome choose(int tag);
    // A colour clicked in the colour list.
    Outcome chooseColour(uint32_t colour);

private:
    void build();

    Deps m_deps;
    int m_selector = 0;
    int m_subIndex = 0;
    QString m_header;
    SelectionList m_list;
    std::vector<BluetoothDevice> m_devices;
    QStringList m_ports;
};

} // namespace qn
