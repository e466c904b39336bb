#pragma once
// The main window: a borderless window with its own header (traffic bar, program name, connect,
// settings, minimise, maximise and close buttons), five dashboard pages, the bottom panel, and the
// message bar, wait indicator and status strip laid over its content. It shows an AppCore and
// does for it what needs a window.

#include "app/AppCore.h"
#include "dashboard/edit/Fitting.h"

#include <QWidget>
#include <array>
#include <memory>
#include <vector>

class QFrame;
class QLabel;
class QProgressBar;
class QScrollArea;
class QTabWidget;
class QToolButton;

namespace qn {

class ConfigForms;
class DashboardWidget;
class EditorWidget;
class FileDialogWidget;
class RemoteControlWidget;
class OscForm;
class ScopeWidget;
class TForm_OSC;
class MessageBarWidget;
class SecondaryForms;
class StatusStripWidget;
class WaitIndicator;
class WindowFrameWidget;

class TForm_GEN final : public QWidget, public ConnectionHost {
    Q_OBJECT
public:
    TForm_GEN(AppCore &core, TimerHost &timers);
    ~TForm_GEN() override;

    // Components, named as the rest of the program refers to them.
    QFrame *Panel;
    QFrame *Panel_Header;
    QToolButton *Button_Close;
    QFrame *Panel_Bottom;
    QLabel *Label_Header;
    QToolButton *Button_Max;
    QToolButton *Button_Min;
    QToolButton *Button_Settings;
    QToolButton *Button_Connect;
    QTabWidget *TabControl;
    std::array<QScrollArea *, 5> VertScrollBox{};
    QProgressBar *ProgressBar_Connect;

    // The header text: program name, " v ", version, a blank, the build date.
    static QString headerText(const QString &programName);
    bool startupComplete() const { return m_startupComplete; }
    WindowFrameWidget *frame() const { return m_frame.get(); }
    DashboardWidget *dashboard() const { return m_dashboard.get(); }
    ScopeWidget *scopes() const { return m_scopes.get(); }
    FileDialogWidget *fileDialog() const { return m_fileDialog.get(); }
    TForm_OSC *oscilloscopeForm() const { return m_oscForm.get(); }
    // One dashboard refresh with the current live values (after every live-data answer).
    void refreshDashboard();
    // A fresh dashboard: the default layout written over the current one, loaded and fitted to
    // the window (the arrangement menu asks about saving the current layout first).
    void resetToDefault();
    // The dashboard built again from the working layout file (after the editor rewrote it).
    void reloadDashboard();
    // The window's areas as the fitting rules need them.
    FitGeometry fitGeometry() const;
    // The dashboard editor's controls.
    EditorWidget *editor() const { return m_editor.get(); }

    // The remote-control panel at the right end of the bottom panel.
    RemoteControlWidget *remoteControl() const { return m_remote; }
    // Ask the ECU for gas (key 2) or petrol (key 3).
    void onClick_GAS_Btn();
    void onClick_PET_Btn();
    // The secondary forms (settings menu and the forms it leads to).
    SecondaryForms *forms() const { return m_forms.get(); }
    // The configuration form and the optimal-mode range list.
    ConfigForms *configForms() const { return m_configForms.get(); }

    // ConnectionHost
    void setConnectButtonEnabled(bool on) override;
    void raiseWindow() override;
    void activateAndLowerWindow() override;
    void resetFuelMaxima() override;
    void startWaitIndicator() override;
    void stopWaitIndicator() override;

    // Called once start-up has finished (splash freed, tab selected).
    std::function<void()> onStartupComplete;
    // Closes at once, without the questions a close from the window system asks (the program's
    // own close after its questions, SIGINT and SIGTERM).
    void closeNow();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QToolButton *headerButton(const QString &caption, const QString &styleName, const QString &glyph);
    void buildLayout();
    void completeStartup();
    WindowSizes currentSizes() const;
    QSizeF pageViewportSize() const;
    void firstRunFit();
    // Default and the first run show page 2 afterwards; a refit after a size change keeps the
    // page the user is on (the oscilloscopes of pages 4 and 5 stay in view).
    enum class AfterFit { ShowPage2, KeepPage };
    void fitAllPagesAndSave(AfterFit after);
    std::vector<Box> dashboardBoxes() const;
    void buildEditor();
    void setBottomPanelHeight(double remoteWidth);
    void showNameLabels(const std::vector<NameLabel> &labels);

    AppCore &m_core;
    std::unique_ptr<MessageBarWidget> m_messageBar;
    std::unique_ptr<WaitIndicator> m_wait;
    StatusStripWidget *m_status = nullptr;
    std::unique_ptr<WindowFrameWidget> m_frame;
    std::unique_ptr<DashboardWidget> m_dashboard;
    RemoteControlWidget *m_remote = nullptr; // a child of Panel_Bottom
    std::unique_ptr<ScopeWidget> m_scopes;
    std::unique_ptr<FileDialogWidget> m_fileDialog;
    std::unique_ptr<OscForm> m_oscModel;
    std::unique_ptr<TForm_OSC> m_oscForm;
    std::unique_ptr<SecondaryForms> m_forms;
    std::unique_ptr<ConfigForms> m_configForms;
    std::unique_ptr<EditorWidget> m_editor;
    WindowSizes m_sizes;
    WindowSizes m_fittedSizes; // the dashboard's room when it was last fitted (or found fitting)
    bool m_fitPending = false;
    bool m_shown = false;
    bool m_closeNow = false;
    bool m_startupComplete = false;
    // The oscilloscope and the size factor of the picture the file dialog saves next.
    int m_pictureScope = -1;
    int m_pictureFactor = 1;
};

} // namespace qn
