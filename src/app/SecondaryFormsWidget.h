#pragma once
// The main window's secondary forms, created once and shown on demand: the settings menu and the
// forms it leads to (selection, About, connection, font, colours, general data). This unit builds
// them over their models, registers them, leads from one to the next as the rows say, and does the
// toolkit's part of the look: the style sheet (checked by the toolkit's own parser), the program
// font and the font colour on the main window's header and the dashboard.

#include "app/FontColourForms.h"
#include "app/GeneralData.h"
#include "app/Selection.h"
#include "app/SettingsMenu.h"
#include "link/BluetoothScan.h"
#include "link/ConnectionForm.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <set>
#include <vector>

class QLabel;
class QWidget;

namespace qn {

class DashboardWidget;
class DeviceLink;
class EventQueue;
class Language;
class PortAccess;
class Presentation;
class TForm_ABT;
class TForm_COL;
class TForm_CON;
class TForm_FNT;
class TForm_GDS;
class TForm_SEL;
class TForm_SET;
class TForm_Shell;
struct Config_Record;
struct Paths;
struct Settings;

// The toolkit's complaint about a style sheet it cannot parse; empty when it reads it.
QString styleSheetComplaint(const QString &sheet);

class SecondaryForms final : public QObject {
    Q_OBJECT
public:
    struct Deps {
        Language &language;
        Settings &settings;
        const Paths &paths;
        Presentation &presentation;
        DeviceLink &link;
        const Config_Record &config;
        DashboardModel &board;
        BluetoothAccess &bluetooth;
        PortAccess &ports;
        BluetoothScan &scan;
        EventQueue &events;
        QString windowHeader; // the main window's header text, the About row's summary
    };

    // mainWindow: the forms' parent; header: the main window's header label (it takes the
    // program font); dashboard: its texts follow a new language or font.
    SecondaryForms(Deps deps, QWidget *mainWindow, QLabel *header, DashboardWidget *dashboard);
    ~SecondaryForms() override;

    // The settings button.
    void openSettingsMenu();
    // A form built by another part of the program (the oscilloscope form) joins the registry and
    // the final fit; it is released before it is destroyed.
    void adopt(TForm_Shell *form);
    void release(TForm_Shell *form);
    // What the menu's oscilloscope row opens; the row is available once it is set.
    void setOscilloscopeForm(std::function<void()> open);
    // The selection form's colour list of a selector (trace and scale colours of the oscilloscope
    // form) for one entry.
    void pickColour(int selector, int subIndex);
    // What the menu's optimal-mode row opens; with it the configuration row (the selection form's
    // list of configuration pages) becomes available too.
    void setConfigurationForms(std::function<void()> openOptimalMode);
    // The same for the arrangement row.
    void setArrangementForm(std::function<void()> open);
    // The dashboard editor: whether it is active, and what a choice in the general data form asks
    // of it. Its rows can be clicked once this is set.
    void setEditor(std::function<bool()> active, std::function<void(const GeneralData::Click &)> onChoice);
    // The object editor's element: its colour in the selection form (selector 16).
    void setEditedElement(std::function<std::optional<SelectionModel::EditedElement>()> element);
    void openElementColour();
    // Event 10: the final fit of the form of that kind and of every other form sized since.
    void finalFit(int kind);
    TForm_Shell *form(int kind) const;

    TForm_SET *settingsMenu() const { return m_set.get(); }
    TForm_SEL *selection() const { return m_sel.get(); }
    TForm_ABT *about() const { return m_abt.get(); }
    TForm_CON *connection() const { return m_con.get(); }
    TForm_FNT *fontForm() const { return m_fnt.get(); }
    TForm_COL *colourForm() const { return m_col.get(); }
    TForm_GDS *generalData() const { return m_gds.get(); }

    SettingsMenu &menuModel() { return m_menu; }
    GeneralData &generalDataModel() { return m_general; }

    // The program font on the main window's header and the dashboard (the registry's first step
    // of refonting).
    void refontMainWindow();
    // The header's text at the settings' font size, made smaller to fit the header's height and
    // width; where even a readable size is too wide, the date and then the version are left out.
    void fitHeader();
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void retextDashboard();
    void menuClicked(int row);
    void fontRowClicked(int row);
    void colourRowClicked(int row);
    void openSelection(int selector, int subIndex = 0);
    void wireView();

    Deps m_deps;
    QWidget *m_main;
    QLabel *m_header;
    DashboardWidget *m_dashboard;
    SettingsMenu m_menu;
    SelectionModel m_selection;
    ConnectionForm m_connection;
    FontForm m_font;
    ColourForm m_colours;
    GeneralData m_general;
    std::unique_ptr<TForm_SET> m_set;
    std::unique_ptr<TForm_SEL> m_sel;
    std::unique_ptr<TForm_ABT> m_abt;
    std::unique_ptr<TForm_CON> m_con;
    std::unique_ptr<TForm_FNT> m_fnt;
    std::unique_ptr<TForm_COL> m_col;
    std::unique_ptr<TForm_GDS> m_gds;
    std::set<int> m_pendingFits; // kinds sized since the last final fit
    std::vector<TForm_Shell *> m_adopted;
    std::function<void()> m_openOscilloscope;
    std::function<void()> m_openOptimalMode;
    std::function<void()> m_openArrangement;
    std::function<void(const GeneralData::Click &)> m_generalDataChoice;
};

} // namespace qn
