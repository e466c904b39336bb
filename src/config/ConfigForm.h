#pragma once
// The configuration form as data: one of five pages (the data log, the fuel consumption
// calculator, the software level sensor, the optimal-mode range of one parameter, the gas level
// sender), each a column of rows holding a label and controls. The model builds the rows at every
// showing, takes the controls' events (ignored while the form fills itself), writes the settings
// or the ECU's configuration record, sends the commands to the ECU through the key queue, and
// keeps the open page current after every live-data and configuration answer. TForm_CFG builds
// its controls from the rows and forwards their events.
//
// What the ECU is asked to do shows as done only once the ECU's answers show it: a command the ECU
// does not confirm puts the record back to the ECU's last report and says so (EcuCommands), and no
// command is queued while the link is down, since the queue outlives the link and would hand the
// write to whatever ECU connects next.

#include "config/ConfigPage.h"
#include "config/EcuCommands.h"
#include "ui/ElementImage.h"

#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace qn {

struct ConfigDisplays;
class Language;
class LevelSensor;
class LiveTable;
class MessageBar;
class ScriptEngine;
class TextMeasure;
struct ColourTables;
struct Config_Record;
struct EcuState;
struct NameLabel;
struct STS_Record;


class ConfigForm {
public:
    static constexpr int FormWidth = 299;       // client width of the form
    static constexpr int FormHeight = 480;
    static constexpr int RangePictureEvent = 18; // draws the range gauge 100 ms after building
    static constexpr int RangePictureDelayMs = 100;
    static constexpr int RereadEvent = 14;
    // A current total below this many injector counts (about 0.01 hours) reads as cleared.
    static constexpr uint32_t ClearedCounter = 1125000;
    // Text keys: the message when a command is asked for while the link is down, and the start
    // of the note and message when the ECU did not confirm a command (followed by ": " and the
    // command's name).
    static constexpr const char *NotConnectedKey = "Not_Connect";
    static constexpr const char *NotConfirmedKey = "MSG_CFG_Not_Confirmed";

    struct Deps {
        STS_Record &settings;
        const ColourTables &colours;
        Config_Record &config;
        LiveTable &live;
        EcuState &ecu;
        Language &language;
        ScriptEngine &script;
        LevelSensor &level;
        ConfigDisplays &displays;
        MessageBar &messages;
        TimerHost &timers;
        std::function<bool()> connected;
        std::function<bool()> fileView; // a loaded recording's values are shown
        std::function<void(int code, int delayMs)> postEvent;
        // New names for the dashboard's gas level objects (the display unit changed).
        std::function<void(const std::vector<NameLabel> &)> showLabels;
    };

    // Joins the live-data and configuration refreshes of the level sensor and the displays.
    explicit ConfigForm(Deps deps);
    ~ConfigForm();
    ConfigForm(const ConfigForm &) = delete;
    ConfigForm &operator=(const ConfigForm &) = delete;

    // ---- page selection and lifecycle ----
    // The page shown at the next showing, and the parameter of page 4.
    void setPage(int page, int tag = 0);
    int page() const { return m_page; }
    int tag() const { return m_tag; }
    // Showing: the busy and open flags set, the page's rows built from scratch. The form builds
    // its controls and then calls endFill().
    void show();
    void endFill();
    // The open page's rows again in the current language (what was entered stays).
    void retext();
    // Closing: the rows freed; closing page 4 lets the range list show the new ranges.
    void close();
    bool isOpen() const { return m_open; }
    // Set while the form fills or updates its controls: their events change nothing.
    bool busy = false;

    const CfgPageView &view() const { return m_view; }

    // ---- control events (TForm_CFG_OnSwitch_Switch, _OnChange_SpinBox, _OnClick_Button,
    // _OnChange_RadioButton), by the control's tag ----
    void switchChanged(int tag, bool on);
    void spinChanged(int tag, double value);
    void buttonClicked(int tag);
    void radioChanged(int tag, bool selected);

    // ---- refreshes ----
    // After every configuration answer (RefreshAfterConfiguration's page step).
    void afterConfiguration();
    // After every live-data answer, at the end of the gas level computation.
    void afterLiveData();
    // Event 14 has queued the configuration re-read.
    void rereadRequested();
    // The link has stopped.
    void linkStopped();
    // Event 18: the range gauge of page 4 is drawn again.
    void drawRangePicture();
    // The range gauge of page 4 in a picture of that size, with the parameter's current value.
    ImageDrawState rangePicture(QSize size) const;

    // What the last command's result says ("" when it was confirmed or none is known).
    const QString &note() const { return m_note; }
    EcuCommands &commands() { return m_commands; }

    // ---- what the form does ----
    std::function<void()> onChanged;       // rows changed in place: texts, values, limits
    std::function<void()> onRangePicture;  // the gauge is to be drawn again
    std::function<void()> onRangeClosed;   // page 4 closed: the range list shows the new ranges

private:
    void build();
    void buildLog();
    void buildFuel();
    void buildSoftwareLevel();
    void buildRange();
    void buildGasLevel();
    void refreshFuel();
    void refreshSoftwareLevel();
    void refreshRange();
    void afterConfigurationPage();
    void changed();
    CfgControl *control(CfgControl::Kind kind, int tag);
    CfgRow *rowOf(CfgControl::Kind kind, int tag);
    QString text(const char *key) const;
    QString logSwitchLabel() const;
    bool commandsAllowed();
    void sendCommand(const QString &name, uint8_t key, bool byLiveData, std::function<bool()> done,
                     const std::function<void()> &queue);
    void softwareLevelButton(int tag);
    void commandResult(const QString &name, bool confirmed);

    Deps m_d;
    EcuCommands m_commands;
    int m_page = CfgPage::Log;
    int m_tag = 0;
    bool m_open = false;
    bool m_throttleVariant = false;
    int32_t m_sensitivityStep = 0;
    // The reference entered on the software level page, sent by its Set button.
    std::optional<uint16_t> m_enteredEtalon;
    std::optional<uint16_t> m_sentEtalon; // the reference of the Set command not yet decided
    CfgPageView m_view;
    QString m_note;
};

} // namespace qn
