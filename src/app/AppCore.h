#pragma once
// The program's state and the rules that tie its parts together, without any widget: settings,
// texts, the device link, the event queue with its dispatcher, the connection lifecycle, the
// message bar and the status strip. The main window owns one and shows it; tests build their own
// on a virtual clock with fake ports.

#include "app/DemoEcu.h"
#include "app/Presentation.h"
#include "config/ConfigDisplays.h"
#include "config/ConfigForm.h"
#include "config/DataLog.h"
#include "config/LevelSensor.h"
#include "dashboard/LayoutFile.h"
#include "dashboard/edit/DashboardEditing.h"
#include "data/RemoteControl.h"
#include "data/StatusStrip.h"
#include "data/TemperatureTable.h"
#include "link/BluetoothScan.h"
#include "link/Connection.h"
#include "link/DeviceLink.h"
#include "link/LinkHooks.h"
#include "platform/Clock.h"
#include "records/Config_Record.h"
#include "records/DashboardModel.h"
#include "records/EventQueue.h"
#include "records/LiveValues.h"
#include "scope/Oscilloscopes.h"
#include "ui/FileDialog.h"
#include "ui/Folders.h"
#include "ui/Language.h"
#include "ui/MessageBar.h"
#include "ui/Settings.h"

#include <functional>
#include <memory>

class QLockFile;
class QTemporaryDir;

namespace qn {

// Event codes the dispatcher knows besides the connection's own (5 to 9).
namespace Event {
constexpr uint8_t CompleteStartup = 1;
constexpr uint8_t RefitWindow = 2;
constexpr uint8_t CloseMessage = 3;
constexpr uint8_t CloseProgram = 4;
constexpr uint8_t StartScan = 9;
constexpr uint8_t FinalFit = 10;
constexpr uint8_t LeaveEditor = 12;
constexpr uint8_t CloseSelection = 13;
constexpr uint8_t RereadConfiguration = 14;
constexpr uint8_t RemoveSplitter = 15;
constexpr uint8_t CloseDialog = 16;
constexpr uint8_t ReopenLoadDialog = 17;
constexpr uint8_t RangePicture = 18;
constexpr uint8_t SaveRecording = 19;
} // namespace Event

class AppCore final : public DecoderHooks, public ConnectionHost {
    // Whether this window owns the data folder, decided first of all (hence declared first): only
    // the owner writes the settings, the working layout and the data log. A second window on the
    // same folder works on a private copy of the layout and saves nothing the first one owns.
    struct FolderClaim {
        std::unique_ptr<QLockFile> lock; // held while the window runs
        bool owned = true;               // false: another running window holds the lock
        std::unique_ptr<QTemporaryDir> privateCopy; // a second window's working layout
    };
    FolderClaim m_folder;

public:
    struct Deps {
        TimerHost &timers;
        Paths paths;
        PortAccess &ports;
        BluetoothAccess &bluetooth;
        QString systemLanguage; // two-letter code of the user interface language
        int workAreaWidth = 800;
        int workAreaHeight = 600;
        QString demoPort; // this run talks to the demo ECU on this port; never saved
        const Clock *clock = nullptr; // date and time of day (log files); the system's when empty
    };

    explicit AppCore(Deps deps);
    ~AppCore() override;
    AppCore(const AppCore &) = delete;
    AppCore &operator=(const AppCore &) = delete;

    // What the window does for the rules. All may be left empty (tests).
    struct Window {
        ConnectionHost *host = nullptr;            // raise/lower, wait indicator, buttons, forms
        std::function<void()> completeStartup;      // event 1: fonts, tab, frame, splash
        std::function<void()> refit;                // event 2
        std::function<void()> close;                // the close-program message has run out
        std::function<void(int kind)> finalFit;     // event 10
        std::function<void(const QString &)> scriptError; // the one-time modal report
    } window;

    // False when another window of the program already runs on the same data folder: this one then
    // saves nothing there.
    bool ownsDataFolder() const { return m_folder.owned; }

    // The main window has been shown: texts fetched, link stopped, event 1 in a second.
    void formShow();
    // The dashboard at start-up: a settings or layout file that cannot be read at all is kept aside
    // as a backup (and said so); the default layout written when the settings or the layout file is
    // missing (a user's layout kept as a backup first, and said so), then the layout loaded.
    // Returns true when the layout has not been fitted to a window yet (the first-run fit).
    bool startupDashboard();
    // The close button: running flag cleared, the close-program message follows (after the
    // object editor's question about unsaved changes, and the save question while a recording
    // runs).
    void closeRequested();
    // The main window closes: the link stops, the settings and then the layout are written (by
    // the window that owns the data folder; never over a settings file that could not be read, nor
    // an empty dashboard over a layout file that holds something).
    SaveResult formClose(const WindowValues &bounds);
    // The dashboard written to the working layout file (at close, after the first-run fit), except
    // an empty dashboard over a file that holds something: that one was never read.
    LayoutSaveResult saveWorkingLayout(QString *error = nullptr);
    // Every timer off (before the window is destroyed).
    void shutdown();

    void dispatch(uint8_t code);

    bool running = false;

    Deps deps;
    Settings settings;
    Config_Record config;
    LiveTable live;
    Language language;
    TemperatureTable temperatures;
    EventQueue events;
    MessageBar messages;
    DeviceLink link;
    StatusStrip status;
    Connection connection;
    DashboardModel board; // the dashboard lists
    // The vehicle: remote-control panel, gas level, data log and the displays that follow the
    // ECU's configuration.
    RemoteControl remote;
    LevelSensor level;
    DataLog dataLog;
    ConfigDisplays configDisplays;
    ConfigForm configForm; // the configuration form's pages and the commands they send
    FileDialog dialog;
    Oscilloscopes scope;
    BluetoothScan scan;
    Presentation presentation; // style, fonts, language and the secondary forms
    DashboardEditing editing;  // the editor, the object editor, the pages and the arrangement menu

    // DecoderHooks
    void statusIndicators(uint8_t statusByte) override;
    void identityLine() override;
    void gasLevel() override { level.UpdateGasLevel(remote.shown()); }
    void remoteControl() override { remote.Refresh(); }
    std::function<void()> onLiveData; // the dashboard refresh
    void dashboard() override
    {
        // The data logger runs at the start of the refresh, while the link is up, in the window
        // that owns the data folder.
        if (link.connected && m_folder.owned)
            dataLog.LogStep();
        if (onLiveData)
            onLiveData();
    }
    void configurationRefreshed() override;
    // The window shows new texts of the dashboard's names (after every configuration answer).
    std::function<void(const std::vector<NameLabel> &)> onNameLabels;
    void oscilloscope() override { scope.takeSample(); }

    // ConnectionHost: forwarded to the window, the status strip takes the link stop.
    void setConnectButtonEnabled(bool on) override;
    void closeSecondaryForms() override;
    void closeConnectionForm() override;
    void raiseWindow() override;
    void activateAndLowerWindow() override;
    void startWaitIndicator() override;
    void stopWaitIndicator() override;
    void linkStopped() override;
    void resetFuelMaxima() override;
    void resetRemoteControl() override;

private:
    static FolderClaim claimDataFolder(const Paths &paths);
    static Deps withPrivateLayout(Deps deps, FolderClaim &claim);
    // Moves a file that cannot be read aside and adds what became of it to the start-up notes;
    // false when it stays where it is.
    bool keepDamaged(const QString &file, QStringList &notes);
    SaveResult saveSettingsAndLayout(const WindowValues &bounds);

    DemoOverride m_demo;
    bool m_settingsDamaged = false; // the settings file is there, unread, and not kept aside yet
    QStringList m_startupNotes;     // what the start-up said about the files, for formShow
    ConnectionHost &host();
    void completeStartup();
    void closeAfterEditor();
    void countdownEnded(int kind);
    void buttonPressed(int code, int kind);
};

} // namespace qn
