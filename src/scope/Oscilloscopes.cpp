/*
 * Keeps every oscilloscope on the dashboard in step. The recorder writes samples into each live
 * view, and stopping it or closing the program starts a save question. A file can be loaded into a
 * view and paged through window by window; a touch can be undone; and zoom, range and scale
 * buttons and the global settings take effect here. Each view's state lives in its board
 * OSC_Record, and changes mostly mark its ui flags dirty for the drawing code. m_save runs Idle →
 * Asking → Saving → Idle, and saveAnswered and saveConfirmed do nothing unless called in the
 * matching state.
 */
#include "scope/Oscilloscopes.h"

#include "records/DashboardModel.h"
#include "records/LiveValues.h"
#include "scope/HoverReadout.h"
#include "scope/ScopeFile.h"
#include "scope/TraceGeometry.h"
#include "ui/Folders.h"
#include "ui/Language.h"
#include "ui/STS_Record.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qn {

// The label timer fires once: it turns itself off, clears the window-end label, and releases the
// page hold unless input still holds the diagram.
Oscilloscopes::Oscilloscopes(Deps deps)
    : recorder(Recorder::Deps{deps.clock, deps.config, deps.live}), m_deps(std::move(deps)),
      m_labelTimer(m_deps.timers, LabelMs)
{
    recorder.onWriteError = [this](const QString &error) { reportWriteError(error); };
    recorder.onFileChanged = [this](const Recorder::FileChange &change) {
        // Only a vanished file is news; a name taken before the first block shows at the save.
        if (change.samplesInPrevious > 0 && m_deps.message)
            m_deps.message(false, ErrorKind,
                           m_deps.language.text(QStringLiteral("MSG_OSC_Continued")) + QLatin1Char(' ') + change.current,
                           MsgColour::Warning);
    };
    m_labelTimer.onTimer = [this] {
        m_labelTimer.setEnabled(false);
        Batch batch(*this);
        m_timeLabel = TimeLabel{};
        if (holdPages && !m_input.held())
            holdPages(false);
    };
}

Oscilloscopes::~Oscilloscopes() { m_labelTimer.setEnabled(false); }

// onChanged goes first, so a settings form following the oscilloscopes sees their new state.
void Oscilloscopes::changed()
{
    if (onChanged)
        onChanged();
    if (formFollows)
        formFollows();
}

// ---- lookup ----

int Oscilloscopes::count() const { return int(m_deps.board.scopes.size()); }

// An index out of range gives nullptr, never a record.
OSC_Record *Oscilloscopes::scope(int o)
{
    return o >= 0 && o < count() ? &m_deps.board.scopes[size_t(o)] : nullptr;
}

const OSC_Record *Oscilloscopes::scope(int o) const
{
    return o >= 0 && o < count() ? &m_deps.board.scopes[size_t(o)] : nullptr;
}

// A record counts only while its board object still exists.
bool Oscilloscopes::exists(int o) const
{
    const OSC_Record *rec = scope(o);
    return rec && m_deps.board.object(rec->Box) != nullptr;
}

// A live view reports the standard format, so the channel loops below read the recorder's
// channels.
TraceFormat Oscilloscopes::formatOf(int o) const
{
    const OSC_Record *rec = scope(o);
    return rec && rec->showsFile() ? rec->file : TraceFormat::standard();
}

// An empty QSize when the record has no image, which gives sampleSpacing a zero width.
QSize Oscilloscopes::diagramSize(int o) const
{
    const OSC_Record *rec = scope(o);
    if (!rec || rec->Osc < 0 || size_t(rec->Osc) >= m_deps.board.images.size() ||
        !m_deps.board.images[size_t(rec->Osc)])
        return QSize();
    return m_deps.board.images[size_t(rec->Osc)]->rect.size();
}

double Oscilloscopes::spacing(int o) const
{
    const OSC_Record *rec = scope(o);
    return rec ? sampleSpacing(diagramSize(o).width(), rec->Exp) : 0;
}

const DashElement *Oscilloscopes::element(DashList list, int index) const
{
    const auto &items = m_deps.board.elements(list);
    if (index < 0 || size_t(index) >= items.size() || !items[size_t(index)])
        return nullptr;
    return &*items[size_t(index)];
}

// Attribute 6 of an oscilloscope element holds its record index. The result is −1 when the element
// is something else or the record no longer exists.
int Oscilloscopes::scopeOfElement(DashList list, int index) const
{
    const DashElement *e = element(list, index);
    if (!e || e->objectKind != ObjectKind::Oscilloscope)
        return -1;
    const int o = readAttributeInt(e->attributes, 6);
    return exists(o) ? o : -1;
}

bool Oscilloscopes::fileView() const
{
    return std::any_of(m_deps.board.scopes.begin(), m_deps.board.scopes.end(),
                       [](const OSC_Record &r) { return r.showsFile(); });
}

// ---- small steps ----

void Oscilloscopes::markAllScales(OSC_Record &rec)
{
    // Every scale image is marked for redrawing, and the button captions are rebuilt in the
    // current language, one per button.
    rec.ui.scaleDirty.assign(rec.Img.size(), true);
    Language::Session session(m_deps.language);
    rec.ui.scaleCaptions.resize(rec.Btn.size());
    for (size_t p = 0; p < rec.Btn.size(); ++p)
        rec.ui.scaleCaptions[p] = scaleButtonCaption(rec, p, m_deps.language);
}

void Oscilloscopes::captionStart(OSC_Record &rec)
{
    // With a file shown the start button is the yardstick switch; otherwise it offers whichever of
    // start or stop the recorder's state calls for.
    const char *startKey = rec.showsFile() ? "Yardstick" : recording() ? "Stop" : "Start";
    // The key, not its text: the button takes the text in the language shown when it is drawn.
    rec.ui.startCaption = QLatin1String(startKey);
}

QString Oscilloscopes::startCaptionText(const OSC_Record &rec) const
{
    // From the ready strings: asked on every live-data answer while recording.
    const QString *ready = m_deps.language.ready().field(rec.ui.startCaption);
    return ready ? *ready : QString();
}

void Oscilloscopes::clearLiveView(OSC_Record &rec)
{
    // Meter −1 hides the measurer until a new readout places it.
    rec.Seek = 0;
    rec.Meter = -1;
    rec.Data.fill(0);
    rec.ui.diagramDirty = true;
}

void Oscilloscopes::clearYardstick(OSC_Record &rec)
{
    rec.Line_1 = -1;
    rec.Line_2 = -1;
    rec.Line.clear();
}

void Oscilloscopes::removeOverlays()
{
    m_popup = Popup{};
    m_timeLabel = TimeLabel{};
}

void Oscilloscopes::reportWriteError(const QString &error)
{
    if (m_deps.message)
        m_deps.message(false, ErrorKind,
                       m_deps.language.text(QStringLiteral("MSG_Cannot_Save_File")) + QLatin1Char(' ') +
                           recorder.fileName() + QStringLiteral(": ") + error,
                       MsgColour::Error);
}

void Oscilloscopes::reportReadError(const QString &path, const QString &error)
{
    if (m_deps.message)
        m_deps.message(false, ErrorKind, m_deps.language.text(QStringLiteral("MSG_OSC_Cannot_Show")).arg(path, error),
                       MsgColour::Error);
}

// A file view keeps its start button, which is its yardstick switch. Re-applying the current
// state, as boardRebuilt does, restores the flags after a reset.
void Oscilloscopes::setSaveState(SaveState s)
{
    m_save = s;
    // While the question waits, no new recording may start over the one to be saved, and no file
    // is loaded over the live views.
    const bool free = s == SaveState::Idle;
    for (OSC_Record &rec : m_deps.board.scopes) {
        rec.ui.loadEnabled = free;
        rec.ui.startEnabled = free || rec.showsFile();
    }
}

void Oscilloscopes::askSaveQuestion()
{
    if (m_deps.message)
        m_deps.message(true, SaveQuestionKind, QStringLiteral("MSG_OSC_Save"), MsgColour::Warning);
}

// A press that matches the recorder's state is ignored. A start clears every live view and
// remembers the recording folder in the settings. A stop moves the state to Asking and puts the
// save question up.
void Oscilloscopes::startOrStop(int o, bool down)
{
    OSC_Record *clicked = scope(o);
    if (!clicked)
        return;
    Batch batch(*this);
    if (clicked->showsFile()) {
        // With a file shown the start button is the yardstick switch.
        clicked->ui.startDown = down;
        if (!down)
            clearYardstick(*clicked);
        clicked->ui.diagramDirty = true;
        return;
    }
    if (!clicked->ui.startEnabled || down == recording())
        return; // the buttons show the state as it is
    if (down) {
        recorder.startInFolder(m_deps.paths.oscilloscopeFolder);
        m_unsavedAfterFailure = false;
        m_deps.sts.OSC_Path = m_deps.paths.oscilloscopeFolder;
        removeOverlays();
    } else {
        recorder.stop();
    }
    // Records without a start button (Start < 0) and views showing a file stay out of the
    // recording.
    for (OSC_Record &rec : m_deps.board.scopes) {
        if (rec.Start < 0 || rec.showsFile())
            continue;
        rec.ui.startDown = down;
        captionStart(rec);
        if (down)
            clearLiveView(rec);
    }
    if (!down) {
        setSaveState(SaveState::Asking);
        askSaveQuestion();
    }
}

// ---- recording ----

void Oscilloscopes::takeSample()
{
    if (!recording())
        return;
    Batch batch(*this);
    const std::array<int16_t, StandardChannels> s = recorder.takeSample();
    constexpr int N = StandardChannels;
    for (OSC_Record &rec : m_deps.board.scopes) {
        if (rec.Start < 0 || rec.Osc < 0 || rec.showsFile() || !m_deps.board.object(rec.Box))
            continue;
        // W words hold Exp samples of N channels. When full, the oldest sample goes. Example: Exp
        // 4 and N 2 give W 8; with Seek at 8, keep is 6, words 2..7 move to 0..5, and the new
        // sample fills 6..7, so Seek is 8 again.
        const int W = saneExp(rec.Exp) * N;
        rec.Seek = std::clamp(rec.Seek, 0, TraceWords);
        if (rec.Seek >= W) {
            // Scroll: keep the newest W - N words (after a zoom in, Seek can exceed W).
            const int keep = W - N;
            std::memmove(rec.Data.data(), rec.Data.data() + (rec.Seek - keep), size_t(keep) * sizeof(int16_t));
            rec.Seek = keep;
        }
        std::copy(s.begin(), s.end(), rec.Data.begin() + rec.Seek);
        rec.Seek += N;
        rec.ui.diagramDirty = true;
    }
}

// True tells the caller to hold the close. m_closing makes both answers end by posting the close
// event.
bool Oscilloscopes::closeWhileRecording()
{
    if (!recording())
        return false;
    Batch batch(*this);
    m_closing = true;
    setSaveState(SaveState::Asking);
    askSaveQuestion();
    return true;
}

void Oscilloscopes::saveAnswered(bool yes)
{
    if (m_save != SaveState::Asking)
        return;
    Batch batch(*this);
    // Yes moves to Saving and posts SaveEvent, so the write happens in saveConfirmed. No drops the
    // recording and its traces, then posts the pending close, if any.
    if (yes) {
        setSaveState(SaveState::Saving);
        if (m_deps.postEvent)
            m_deps.postEvent(SaveEvent, EventDelayMs);
    } else {
        recorder.discard();
        // The declined recording's traces go with its file.
        for (OSC_Record &rec : m_deps.board.scopes)
            if (rec.Start >= 0 && !rec.showsFile())
                clearLiveView(rec);
        setSaveState(SaveState::Idle);
        if (m_closing && m_deps.postEvent)
            m_deps.postEvent(CloseProgramEvent, EventDelayMs);
    }
}

void Oscilloscopes::saveConfirmed()
{
    if (m_save != SaveState::Saving)
        return;
    Batch batch(*this);
    setSaveState(SaveState::Idle);
    if (recorder.discarded()) {
        // Declined before (at a close that did not happen): there is no file to announce.
        if (m_closing && m_deps.postEvent)
            m_deps.postEvent(CloseProgramEvent, EventDelayMs);
        return;
    }
    QString error;
    // On a failed write the state is already Idle, so recording may go on. m_unsavedAfterFailure
    // makes programClosing try the write again.
    if (!recorder.flush(&error)) {
        reportWriteError(error);
        m_unsavedAfterFailure = true;
        return; // the samples stay in memory; closing waits for the user, and tries once more
    }
    m_unsavedAfterFailure = false;
    const QString file = recorder.fileName();
    if (m_deps.message)
        m_deps.message(false, SavedKind,
                       m_deps.language.text(QStringLiteral("MSG_OSC_Saved")) + QLatin1Char(' ') + file,
                       MsgColour::Complete);
    // Each oscilloscope in turn is made the selected one and offered the new file. loadFileInto
    // passes over records without a load button or board object, and selected ends at the last
    // index.
    for (int o = 0; o < count(); ++o) {
        selected = o;
        loadFileInto(o, file);
    }
    if (m_closing && m_deps.postEvent)
        m_deps.postEvent(CloseProgramEvent, EventDelayMs);
}

// A closed message bar of kind 0 while the question is still open puts the question up again.
void Oscilloscopes::messageBarClosed(int shownKind)
{
    if (m_save == SaveState::Asking && shownKind == 0)
        askSaveQuestion();
}

// Empty text means nothing needed writing or the write succeeded; otherwise the text names the
// file and the error.
QString Oscilloscopes::programClosing()
{
    if (recorder.discarded() || recorder.bufferedWords() == 0 || recorder.fileName().isEmpty())
        return QString();
    if (!recording() && m_save == SaveState::Idle && !recorder.fileCreated() && !m_unsavedAfterFailure)
        return QString(); // nothing was recorded since the last save or discard
    QString error;
    if (!recorder.flush(&error))
        return recorder.fileName() + QStringLiteral(": ") + error;
    return QString();
}

// ---- files ----

bool Oscilloscopes::loadFile(const QString &path) { return loadFileInto(selected, path); }

// A view needs a load button (Load ≥ 0) and a board object. Both inspecting the file and reading
// its first window come before any state changes.
bool Oscilloscopes::loadFileInto(int o, const QString &path)
{
    OSC_Record *rec = scope(o);
    if (!rec || !exists(o) || rec->Load < 0)
        return false;
    TraceFileInfo info;
    QString error;
    if (!inspectTraceFile(path, info, &error)) {
        reportReadError(path, error);
        return false;
    }
    // Read the first window before anything changes, so that a refused file leaves the
    // oscilloscope as it was.
    std::array<int16_t, TraceWords> words{};
    WindowPlan plan;
    if (!readWindow(path, info.format.headerSize, 0, rec->Exp, info.format, words.data(), plan, &error)) {
        reportReadError(path, error);
        return false;
    }
    Batch batch(*this);
    rec->file = info.format;
    clearYardstick(*rec);
    rec->Index = info.format.headerSize;
    rec->ui.loadDown = true;
    // A file loaded during a save question keeps its load button disabled until the state is Idle
    // again.
    rec->ui.loadEnabled = m_save == SaveState::Idle;
    // A live view becomes the file's view: its start button turns into the yardstick switch, off.
    rec->ui.startDown = false;
    rec->ui.startEnabled = true;
    captionStart(*rec);
    rec->Name = path;
    showWindow(o, 0);
    return true;
}

// Going back to a live view also drops the selection and every overlay.
void Oscilloscopes::closeFile(int o)
{
    OSC_Record *rec = scope(o);
    if (!rec || !rec->showsFile())
        return;
    Batch batch(*this);
    rec->file = TraceFormat::standard();
    rec->ui.loadDown = false;
    rec->ui.trackVisible = false;
    rec->Name.clear();
    rec->ui.windowEnd.clear();
    clearLiveView(*rec);
    clearYardstick(*rec);
    // While a recording runs the oscilloscope joins it again.
    rec->ui.startDown = recording();
    rec->ui.startEnabled = m_save == SaveState::Idle;
    captionStart(*rec);
    selected = -1;
    removeOverlays();
}

// step moves the window from rec->Index through readWindow. plan.bytes counts bytes, so the view
// holds plan.bytes/2 words.
void Oscilloscopes::showWindow(int o, int step)
{
    OSC_Record *rec = scope(o);
    if (!rec || !rec->showsFile())
        return;
    Batch batch(*this);
    WindowPlan plan;
    QString error;
    std::array<int16_t, TraceWords> words{};
    if (!readWindow(rec->Name, rec->Index, step, rec->Exp, rec->file, words.data(), plan, &error)) {
        // The file went away or cannot be read any more: the view closes, consistently.
        const QString path = rec->Name;
        closeFile(o);
        reportReadError(path, error);
        return;
    }
    rec->Index = plan.index;
    std::copy(words.begin(), words.begin() + plan.bytes / 2, rec->Data.begin());
    rec->Seek = int(plan.bytes / 2);
    rec->ui.trackVisible = m_deps.sts.OSC_Scroll && !plan.shortWindow && rec->Track >= 0;
    rec->ui.trackMax = plan.trackMax;
    rec->ui.trackPos = plan.trackPos;
    rec->ui.windowEnd = windowEndTime(plan, rec->file);
    m_timeLabel = TimeLabel{o, rec->ui.windowEnd};
    // Restarting the timer gives the window-end label its full LabelMs. While input holds the
    // diagram, the timer is left as it is.
    if (!m_input.held()) {
        m_labelTimer.setEnabled(false);
        m_labelTimer.setEnabled(true);
    }
    rec->ui.diagramDirty = true;
}

// ---- a touch on a diagram ----

void Oscilloscopes::touchBegan(int o)
{
    const OSC_Record *rec = scope(o);
    if (!rec || !rec->showsFile()) {
        m_touch.reset();
        return;
    }
    // The snapshot copies the record, the overlays, the live table and the readout counter, so
    // undoTouch can restore them exactly.
    m_touch = std::make_unique<TouchStart>(TouchStart{o, *rec, m_timeLabel, m_popup, m_deps.live, m_readouts});
}

void Oscilloscopes::undoTouch(int o)
{
    // Moving the snapshot out makes each touch undoable once.
    const std::unique_ptr<TouchStart> touch = std::move(m_touch);
    OSC_Record *rec = scope(o);
    // Only the same file in the same oscilloscope: a window of another file is never put back.
    if (!touch || touch->scope != o || !rec || !rec->showsFile() || rec->Name != touch->rec.Name ||
        rec->file.recordSize != touch->rec.file.recordSize)
        return;
    Batch batch(*this);
    const OSC_Record &was = touch->rec;
    rec->Index = was.Index;
    rec->Seek = was.Seek;
    rec->Data = was.Data;
    rec->Meter = was.Meter;
    rec->Line = was.Line;
    rec->Line_1 = was.Line_1;
    rec->Line_2 = was.Line_2;
    rec->ui.trackVisible = was.ui.trackVisible;
    rec->ui.trackMax = was.ui.trackMax;
    rec->ui.trackPos = was.ui.trackPos;
    rec->ui.windowEnd = was.ui.windowEnd;
    rec->ui.diagramDirty = true;
    m_timeLabel = touch->timeLabel;
    m_popup = touch->popup;
    // A changed readout counter means cursorReadout wrote the live table after the touch began, so
    // the saved live values are restored.
    if (m_readouts != touch->readouts) {
        // The cursor put the tapped instant on the dashboard: the instant shown before comes back.
        const TraceFormat f = formatOf(o);
        for (int c = 1; c <= f.channels; ++c) {
            const int p = f.parameterOf(c);
            m_deps.live.setValue(p, touch->live.value(p));
        }
        if (refreshDashboard)
            refreshDashboard();
    }
}

// ---- viewing ----

void Oscilloscopes::zoom(int o, bool in)
{
    OSC_Record *rec = scope(o);
    if (!rec)
        return;
    Batch batch(*this);
    // Zooming in lowers Exp, which means fewer samples in the same width; saneExp keeps it within
    // bounds. The yardstick label is recomputed at the new spacing before the window is read
    // again.
    rec->Exp = uint8_t(saneExp(int(rec->Exp) + (in ? -ExpStep : ExpStep)));
    if (rec->showsFile()) {
        if (rec->ui.startDown && rec->Line_1 >= 0 && rec->Line_2 >= 0)
            rec->Line = yardstickLabel(*rec, rec->file, spacing(o), m_deps.language.ready().DIM_sec);
        showWindow(o, 0);
    }
}

void Oscilloscopes::rangeStep(int o, int group, bool up)
{
    OSC_Record *rec = scope(o);
    if (!rec || !validScaleGroup(group))
        return;
    Batch batch(*this);
    // Only the scale images that show this group are marked for redrawing; a file view also
    // redraws its diagram at the new range.
    rec->Range[size_t(group)] = steppedRange(group, rec->Range[size_t(group)], up);
    rec->ui.scaleDirty.resize(rec->Img.size(), false);
    for (size_t i = 0; i < rec->Num.size(); ++i)
        if (rec->Num[i] == group)
            rec->ui.scaleDirty[i] = true;
    if (rec->showsFile())
        rec->ui.diagramDirty = true;
}

void Oscilloscopes::scaleButton(int o, int position)
{
    OSC_Record *rec = scope(o);
    if (!rec || position < 0 || size_t(position) >= rec->Num.size() || size_t(position) >= rec->Img.size())
        return;
    Batch batch(*this);
    // Cycles the image's group through 1..ScaleGroupCount and wraps round to 1; an out-of-range
    // stored value also goes to 1.
    int group = rec->Num[size_t(position)] + 1;
    if (group > ScaleGroupCount || group < 1)
        group = 1;
    rec->Num[size_t(position)] = uint8_t(group);
    // The group is the scale image's own setting (saved with the layout) and the button's.
    if (size_t(position) < rec->Btn.size()) {
        auto &buttons = m_deps.board.buttons;
        const size_t b = rec->Btn[size_t(position)];
        if (b < buttons.size() && buttons[b])
            writeAttribute(buttons[b]->attributes, 5, group);
        rec->ui.scaleCaptions.resize(rec->Btn.size());
        rec->ui.scaleCaptions[size_t(position)] = scaleUnitText(group, m_deps.language);
    }
    auto &images = m_deps.board.images;
    const size_t img = rec->Img[size_t(position)];
    if (img < images.size() && images[img])
        writeAttribute(images[img]->attributes, 5, group);
    rec->ui.scaleDirty.resize(rec->Img.size(), false);
    rec->ui.scaleDirty[size_t(position)] = true;
    if (rec->showsFile())
        rec->ui.diagramDirty = true;
    if (settingsFormChanged)
        settingsFormChanged();
}

// Does nothing while the meter is off or a connection feeds live values. Example: spacing 2.5 and
// sample k = 7 put the measurer at pixel 17.
void Oscilloscopes::cursorReadout(int o, double x)
{
    OSC_Record *rec = scope(o);
    if (!rec || !m_deps.sts.OSC_Meter || (m_deps.connected && m_deps.connected()))
        return;
    const TraceFormat f = formatOf(o);
    const double g = spacing(o);
    const int k = cursorSample(x, g, samplesPresent(*rec, f));
    if (k < 1)
        return;
    Batch batch(*this);
    // The counter tells undoTouch that the dashboard now shows a read-out instant.
    ++m_readouts;
    rec->Meter = int(std::trunc(k * g));
    for (int c = 1; c <= f.channels; ++c) {
        const int p = f.parameterOf(c);
        m_deps.live.setValue(p, int32_t(f.valueOf(c, sampleAt(*rec, f, c, k))));
    }
    rec->ui.diagramDirty = true;
    if (refreshDashboard)
        refreshDashboard();
}

void Oscilloscopes::hover(int o, double x, double y)
{
    OSC_Record *rec = scope(o);
    if (!rec || !rec->showsFile())
        return;
    Batch batch(*this);
    const std::optional<HoverReadout> readout =
        hoverReadout(*rec, diagramSize(o), x, y, m_deps.language, m_deps.live, m_deps.measure, m_deps.sts.FNT_Size);
    m_popup = readout ? Popup{o, readout->text, readout->rect} : Popup{};
    cursorReadout(o, x);
}

// ---- settings ----

void Oscilloscopes::setView(int o, int parameter, bool on)
{
    // Parameters 1..24 only. A file view reads its window again, while a live view just redraws if
    // recording.
    OSC_Record *rec = scope(o);
    if (!rec || parameter < 1 || parameter > 24)
        return;
    Batch batch(*this);
    rec->View[size_t(parameter)] = on;
    if (rec->showsFile())
        showWindow(o, 0);
    else if (recording())
        rec->ui.diagramDirty = true;
}

void Oscilloscopes::setGrid(bool on)
{
    Batch batch(*this);
    m_deps.sts.OSC_Grid = on;
    redrawDiagrams();
}

void Oscilloscopes::setMeter(bool on)
{
    Batch batch(*this);
    m_deps.sts.OSC_Meter = on;
    for (OSC_Record &rec : m_deps.board.scopes)
        if (rec.showsFile()) {
            // File views place the measurer at pixel 10.
            rec.Meter = 10;
            rec.ui.diagramDirty = true;
        }
}

void Oscilloscopes::setScroll(bool on)
{
    Batch batch(*this);
    m_deps.sts.OSC_Scroll = on;
    // Reading each file window again makes trackVisible follow the new setting.
    for (int o = 0; o < count(); ++o)
        if (scope(o)->showsFile())
            showWindow(o, 0);
}

void Oscilloscopes::redrawTraces()
{
    Batch batch(*this);
    for (OSC_Record &rec : m_deps.board.scopes)
        if (rec.showsFile() || (recording() && rec.Start >= 0))
            rec.ui.diagramDirty = true;
}

void Oscilloscopes::redrawDiagrams()
{
    Batch batch(*this);
    for (OSC_Record &rec : m_deps.board.scopes)
        rec.ui.diagramDirty = true;
}

void Oscilloscopes::redrawScales()
{
    Batch batch(*this);
    for (OSC_Record &rec : m_deps.board.scopes)
        rec.ui.scaleDirty.assign(rec.Img.size(), true);
}

void Oscilloscopes::boardRebuilt()
{
    Batch batch(*this);
    selected = -1;
    m_input.reset();
    m_touch.reset();
    removeOverlays();
    for (OSC_Record &rec : m_deps.board.scopes) {
        // Every ui state goes back to its defaults, and the start and save-related enable flags
        // are rebuilt from the recorder's state and m_save.
        rec.ui = ScopeControls{};
        rec.ui.startDown = recording();
        captionStart(rec);
        rec.ui.diagramDirty = true;
        markAllScales(rec);
    }
    setSaveState(m_save);
}

void Oscilloscopes::retext()
{
    Batch batch(*this);
    // The hover readout names its trace in the old language: it comes back at the next move.
    m_popup = Popup{};
    for (int o = 0; o < count(); ++o) {
        OSC_Record &rec = *scope(o);
        captionStart(rec);
        markAllScales(rec);
        // An active yardstick label is rebuilt, so its seconds unit appears in the new language.
        if (rec.showsFile() && rec.ui.startDown && rec.Line_1 >= 0 && rec.Line_2 >= 0)
            rec.Line = yardstickLabel(rec, rec.file, spacing(o), m_deps.language.ready().DIM_sec);
        rec.ui.diagramDirty = true;
    }
}

} // namespace qn
