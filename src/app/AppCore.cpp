#include "app/AppCore.h"

#include "app/Version.h"

#include "config/FuelCalc.h"
#include "dashboard/DefaultLayout.h"
#include "dashboard/LayoutFile.h"
#include "platform/OutsideFile.h"
#include "ui/SubFormShell.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>

namespace qn {

AppCore::FolderClaim AppCore::claimDataFolder(const Paths &paths)
{
    FolderClaim claim;
    claim.lock = std::make_unique<QLockFile>(paths.dataFolder + paths.programName + QStringLiteral(".lock"));
    // The lock is held for as long as the window runs: stale only when the process that took it has
    // died, never merely because it is old.
    claim.lock->setStaleLockTime(0);
    if (!claim.lock->tryLock(0)) {
        // A folder where no lock can be made at all (read-only) stays this window's: its saves fail
        // there and say so, as without a lock.
        claim.owned = claim.lock->error() != QLockFile::LockFailedError;
        claim.lock.reset();
    }
    return claim;
}

AppCore::Deps AppCore::withPrivateLayout(Deps d, FolderClaim &claim)
{
    if (claim.owned)
        return d;
    // The editor, the arrangement menu and the first fit write the working layout at once; in a
    // second window they write this copy, which goes with the window.
    claim.privateCopy = std::make_unique<QTemporaryDir>();
    const QString copy = claim.privateCopy->filePath(QFileInfo(d.paths.layoutFile).fileName());
    QByteArray bytes;
    if (readWholeFile(d.paths.layoutFile, MaxLayoutBytes, bytes) == ReadStatus::Read) {
        QFile out(copy);
        if (out.open(QIODevice::WriteOnly))
            out.write(bytes);
    }
    d.paths.layoutFile = copy;
    return d;
}

AppCore::AppCore(Deps d)
    : m_folder(claimDataFolder(d.paths)), deps(withPrivateLayout(std::move(d), m_folder)),
      language(settings.sts, deps.paths.languageFolder, deps.systemLanguage),
      temperatures(deps.paths.temperatureFile),
      events(deps.timers),
      messages(deps.timers, language, settings.colours),
      link(DeviceLink::Deps{deps.timers, settings.sts, config, live,
                            [this](uint16_t reading) { return temperatures.lookup(reading); },
                            &messages, this, dieselEstimate(settings.sts)}),
      status(StatusStrip::Deps{deps.timers, language, settings.sts, settings.colours, config,
                               [this] { return link.connected; }, [this] { return running; }}),
      connection(Connection::Deps{link, events, settings.sts, messages, *this, deps.ports,
                                  deps.bluetooth, deps.timers}),
      remote(RemoteControl::Deps{deps.timers, config, settings.sts, live, link.ecu, link.script.keys(),
                                 [this](int code, int delay) { events.post(uint8_t(code), delay); }}),
      level(LevelSensor::Deps{config, settings.sts, live, link.ecu, language}),
      dataLog(DataLog::Deps{deps.timers, deps.clock ? *deps.clock : systemClock(), settings.sts, config, live,
                            language, deps.paths.logFolder, deps.paths.programName,
                            QString::fromLatin1(ProgramVersion)}),
      configDisplays{config, settings.sts, live, board, language, {}},
      configForm(ConfigForm::Deps{settings.sts, settings.colours, config, live, link.ecu, language, link.script, level,
                                  configDisplays, messages, deps.timers, [this] { return link.connected; },
                                  [this] { return scope.fileView(); },
                                  [this](int code, int delay) { events.post(uint8_t(code), delay); },
                                  [this](const std::vector<NameLabel> &labels) {
                                      if (onNameLabels)
                                          onNameLabels(labels);
                                  }}),
      dialog(settings.sts, deps.paths, language, &messages),
      scope(Oscilloscopes::Deps{board, live, config, settings.sts, deps.paths, language, deps.timers,
                                deps.clock ? *deps.clock : systemClock(), nullptr,
                                [this] { return link.connected; },
                                [this](bool translate, int kind, const QString &text, MsgColour colour) {
                                    messages.show(translate, kind, text, messageColour(colour, settings.colours));
                                },
                                [this](int code, int delay) { events.post(uint8_t(code), delay); }}),
      scan(BluetoothScan::Deps{deps.timers, deps.bluetooth, settings.sts, language, connection}),
      presentation(Presentation::Deps{language, settings, deps.paths, messages, events, board, connection}),
      editing(DashboardEditing::Deps{board, settings.sts, language, deps.timers, deps.paths.layoutFile,
                                     [this] { return scope.anyActive(); },
                                     [this](bool translate, int kind, const QString &text, MsgColour colour) {
                                         messages.show(translate, kind, text, messageColour(colour, settings.colours));
                                     },
                                     [this](int code, int delay) { events.post(uint8_t(code), delay); },
                                     [this](int mode) { dialog.open(mode); }})
{
    const bool firstStart = !QFileInfo::exists(deps.paths.settingsFile);
    m_settingsDamaged = ApplySettingsDefaults(settings, deps.paths, deps.workAreaWidth, deps.workAreaHeight).damaged;
    if (firstStart)
        chooseFirstStartLink(settings.sts, deps.bluetooth, deps.ports);
    if (!deps.demoPort.isEmpty())
        m_demo = applyDemoPort(settings.sts, deps.demoPort);
    // Not a modal box: the table is looked up three times per answer.
    temperatures.setLanguage(&language);
    temperatures.setReporter([this](const QString &text) {
        messages.show(false, MsgKind::ErrorWithOk, text, messageColour(MsgColour::Error, settings.colours));
    });
    // The connection owns the link's lifecycle hooks (established, lost, stopped, events).
    events.onEvent = [this](uint8_t code) { dispatch(code); };
    messages.postEvent = [this](int code, int delay) { events.post(uint8_t(code), delay); };
    messages.onCountdownEnded = [this](int kind) { countdownEnded(kind); };
    messages.onButton = [this](int code, int kind) { buttonPressed(code, kind); };
    link.reportScriptError = [this](const QString &text) {
        if (window.scriptError)
            window.scriptError(text);
    };
    dataLog.onRecording = [this](bool on) { remote.setRecording(on); };
    dataLog.onError = [this](const QString &text) {
        messages.show(false, MsgKind::ErrorWithOk, text, messageColour(MsgColour::Error, settings.colours));
    };
    // The file dialog saves and loads layouts (modes 2 to 5) and loads recordings (mode 6); the
    // window saves an oscilloscope's picture (mode 7).
    dialog.postEvent = [this](int code, int delay) { events.post(uint8_t(code), delay); };
    dialog.save = [this](const QString &path) { return editing.saveLayoutAs(path); };
    dialog.load = [this](const QString &path) {
        if (dialog.mode() == FileDialog::LoadRecording)
            return scope.loadFile(path);
        return dialog.mode() == FileDialog::LoadLayout && editing.loadLayout(path);
    };
    dialog.loadDefaultDashboard = [this] { editing.resetToDefault(); };
    scope.holdPages = [this](bool on) {
        if (on)
            editing.pages.hold(true);
        else
            editing.pages.releaseLater();
    };
    scope.openFileDialog = [this] { dialog.open(FileDialog::LoadRecording); };
    editing.editor.closeGoesOn = [this] { closeAfterEditor(); };
    // A new language reaches the status strip and the message bar with the forms.
    language.onTextsChanged = [this, forms = std::move(language.onTextsChanged)] {
        if (forms)
            forms();
        status.retext();
        messages.retext();
        scope.retext();
    };
}

AppCore::~AppCore() { shutdown(); }

void AppCore::formShow()
{
    language.RefreshReadyStrings();
    // One message for everything the start-up has to say: a style or language that fell back
    // would otherwise replace what was said about the files.
    const QString problems = presentation.takeStartupProblems();
    if (!problems.isEmpty()) {
        m_startupNotes << problems;
        messages.show(false, MsgKind::ErrorWithOk, m_startupNotes.join(QLatin1Char('\n')),
                      messageColour(MsgColour::Warning, settings.colours));
    }
    m_startupNotes.clear();
    connection.linkStop();
    events.post(Event::CompleteStartup, 1000);
}

void AppCore::completeStartup()
{
    if (window.completeStartup)
        window.completeStartup();
    if (settings.sts.CON_Auto)
        connection.start(false);
    running = true;
}

bool AppCore::keepDamaged(const QString &file, QStringList &notes)
{
    QString error;
    const QString backup = keepAside(file, &error);
    if (backup.isEmpty()) {
        notes << language.text(QStringLiteral("MSG_File_Damaged_Left")) + QLatin1Char(' ') + file;
        return false;
    }
    notes << language.text(QStringLiteral("MSG_File_Damaged_Kept")) + QLatin1Char(' ') + backup;
    return true;
}

bool AppCore::startupDashboard()
{
    board.activeSet = 1;
    const QString &layoutFile = deps.paths.layoutFile;
    QStringList notes;
    IniFile layout = readLayoutIni(layoutFile);
    if (layout.damaged()) {
        // Out of the way, so that the default layout takes its place below (one that cannot be
        // moved stays as it is: nothing is built from it, and formClose leaves it alone). A second
        // window's private copy simply goes; the first window keeps the damaged file.
        if (!m_folder.owned)
            QFile::remove(layoutFile);
        else
            keepDamaged(layoutFile, notes);
    }
    const StartupLayoutResult r = startupLayout(deps.paths, settings.sts);
    // Only now: gone before the layout step, it would have counted as a first run, and the user's
    // layout would have been replaced by the default one.
    if (m_settingsDamaged && m_folder.owned && keepDamaged(deps.paths.settingsFile, notes))
        m_settingsDamaged = false;
    bool notice = false; // only the kept layout to say: the message it always had
    if (!m_folder.owned) {
        notes = QStringList{language.text(QStringLiteral("MSG_Folder_In_Use"))};
    } else if (!r.ok()) {
        // Said in the language shown; the reason after it names the files.
        notes << language.text(QStringLiteral("MSG_Cannot_Save_File")) + QLatin1Char(' ') + r.error;
    } else if (!r.backupPath.isEmpty()) {
        // The user's layout was about to be replaced by the default one: it is kept, and where.
        notice = notes.isEmpty();
        notes << language.text(QStringLiteral("MSG_GEN_Saved_Location")) + QLatin1Char(' ') + r.backupPath;
    }
    if (notice)
        messages.show(false, MsgKind::Notice, notes.front(), messageColour(MsgColour::Complete, settings.colours));
    else if (!notes.isEmpty())
        messages.show(false, MsgKind::ErrorWithOk, notes.join(QLatin1Char('\n')),
                      messageColour(r.ok() ? MsgColour::Warning : MsgColour::Error, settings.colours));
    m_startupNotes = notes;

    if (r.defaultWritten)
        layout = readLayoutIni(layoutFile);
    LayoutReadOptions options;
    options.fontColour = settings.sts.FNT_Color;
    readLayout(board, layout, options);
    return !settings.sts.Run_Loc[1];
}

void AppCore::closeRequested()
{
    running = false;
    // Unsaved changes in the object editor are asked about first; the answer goes on from here.
    if (!editing.editor.askBeforeClose())
        closeAfterEditor();
}

void AppCore::closeAfterEditor()
{
    // While recording the save question comes first; its answer posts the close question.
    if (!scope.closeWhileRecording())
        events.post(Event::CloseProgram, 100);
}

SaveResult AppCore::formClose(const WindowValues &bounds)
{
    connection.stopAndRelease();
    // A recording that is still running keeps every sample it took.
    const QString recordingError = scope.programClosing();
    // A second window on the data folder writes neither file: the first one owns them.
    SaveResult result = m_folder.owned ? saveSettingsAndLayout(bounds) : SaveResult{true, {}};
    if (!recordingError.isEmpty() && result.ok) {
        result.ok = false;
        result.error = recordingError;
    }
    return result;
}

SaveResult AppCore::saveSettingsAndLayout(const WindowValues &bounds)
{
    SaveResult result;
    if (m_settingsDamaged) {
        result.error = QStringLiteral("%1 cannot be read and is left as it is").arg(deps.paths.settingsFile);
    } else {
        Settings toSave = settings;
        restoreUserConnection(toSave.sts, m_demo);
        result = SaveSettings(toSave, deps.paths, bounds);
    }
    QString layoutError;
    if (saveWorkingLayout(&layoutError) != LayoutSaveResult::Saved && result.ok) {
        result.ok = false;
        result.error = layoutError;
    }
    return result;
}

LayoutSaveResult AppCore::saveWorkingLayout(QString *error)
{
    // Every way the user empties the dashboard has emptied or removed the file already: an empty
    // dashboard over a file that holds something is one that was never read, and the file stays.
    const QFileInfo file(deps.paths.layoutFile);
    if (board.objectCount() == 0 && (file.exists() || file.isSymLink()) && !(file.isFile() && file.size() == 0))
        return LayoutSaveResult::Saved;
    return saveLayout(board, deps.paths.layoutFile, error);
}

void AppCore::shutdown()
{
    connection.shutdown();
    link.stop();
    events.Timer_Event.setEnabled(false);
    messages.timer().setEnabled(false);
    status.clear();
    // After the link stop, which restarts the panel's running light.
    remote.stopAnimation();
    remote.splitterTimer().setEnabled(false);
    editing.pages.tabControlTimer().setEnabled(false);
    editing.pages.gestureTimer().setEnabled(false);
    editing.pages.longTapTimer().setEnabled(false);
    editing.selection.pagesTimer().setEnabled(false);
}

void AppCore::dispatch(uint8_t code)
{
    switch (code) {
    case Event::CompleteStartup:
        completeStartup();
        break;
    case Event::RefitWindow:
        if (window.refit)
            window.refit();
        break;
    case Event::CloseMessage:
        messages.closeFromEvent();
        scope.messageBarClosed(messages.shownKind());
        break;
    case Event::CloseProgram:
        messages.showMessage(MsgKind::CloseProgram, QStringLiteral("MSG_Close_Program"), MsgColour::Action);
        break;
    case Event::StartScan:
        scan.start();
        break;
    case Event::LeaveEditor:
        editing.editor.leave();
        break;
    case Event::CloseSelection:
        presentation.forms.closeForm(subform::KindSEL);
        break;
    case Event::FinalFit:
        if (window.finalFit)
            window.finalFit(events.tag);
        break;
    case Event::RereadConfiguration:
        link.script.keys().push(7);
        configForm.rereadRequested();
        break;
    case Event::RangePicture:
        configForm.drawRangePicture();
        break;
    case Event::RemoveSplitter:
        remote.removeSplitter();
        break;
    case Event::CloseDialog:
        dialog.close();
        break;
    case Event::ReopenLoadDialog:
        dialog.open(FileDialog::LoadLayout);
        break;
    case Event::SaveRecording:
        scope.saveConfirmed();
        break;
    default:
        connection.handleEvent(code);
        break;
    }
}

void AppCore::countdownEnded(int kind)
{
    switch (kind) {
    case MsgKind::OldVersion:
        events.post(Event::CloseProgram, 100);
        break;
    case MsgKind::CloseProgram:
        if (window.close)
            window.close();
        break;
    case MsgKind::ConnectFailed:
        connection.failedCountdownEnded();
        break;
    default:
        // Kinds 22 and 23: the connection runs its own time-out and loss handling, so that a
        // message replacing them cannot leave an attempt that never ends.
        break;
    }
}

void AppCore::buttonPressed(int code, int kind)
{
    if (code == MsgButton::Cancel && kind == MsgKind::ConnectStart)
        connection.cancel();
    else if (kind == Oscilloscopes::SaveQuestionKind)
        scope.saveAnswered(code == MsgButton::Yes);
    else if (code == MsgButton::Yes || code == MsgButton::No)
        editing.answer(kind, code == MsgButton::Yes);
}

void AppCore::statusIndicators(uint8_t statusByte) { status.processStatus(statusByte); }

void AppCore::identityLine() { status.showIdentity(); }

void AppCore::configurationRefreshed()
{
    const std::vector<NameLabel> labels = configDisplays.RefreshAfterConfiguration(link.ecu.swlState, link.connected);
    if (onNameLabels)
        onNameLabels(labels);
}

ConnectionHost &AppCore::host()
{
    static ConnectionHost none; // every call a no-op, until the window attaches
    return window.host ? *window.host : none;
}

void AppCore::setConnectButtonEnabled(bool on) { host().setConnectButtonEnabled(on); }
void AppCore::closeSecondaryForms() { presentation.forms.CloseOpenForms(); }
void AppCore::closeConnectionForm() { presentation.forms.closeForm(subform::KindCON); }
void AppCore::raiseWindow() { host().raiseWindow(); }
void AppCore::activateAndLowerWindow() { host().activateAndLowerWindow(); }
void AppCore::startWaitIndicator() { host().startWaitIndicator(); }
void AppCore::stopWaitIndicator() { host().stopWaitIndicator(); }
void AppCore::resetFuelMaxima() { host().resetFuelMaxima(); }
void AppCore::resetRemoteControl()
{
    remote.Reset();
    host().resetRemoteControl();
}
void AppCore::linkStopped()
{
    status.linkStopped();
    configForm.linkStopped();
    host().linkStopped();
}

} // namespace qn
