#pragma once
// The oscilloscopes of the dashboard: recording from every start button, the live window each
// oscilloscope scrolls while samples arrive, the save question and its answers (also when the
// program closes during a recording), loading a recording or data log file into an oscilloscope
// and viewing it (window reads, zoom, ranges, scale groups, the cursor readout into the live-value
// table, the hover readout and the yardstick). ScopeInput turns the user's clicks, drags, wheel
// and track bar into these operations; HoverReadout says what the hover box shows.
//
// The records live in the dashboard model's oscilloscope list. This unit changes them and says
// so through onChanged; ScopeWidget then brings the buttons, track bars, labels and pictures in
// line. Every rule runs without a display.

#include "platform/TTimer.h"
#include "records/LiveValues.h"
#include "records/OSC_Record.h"
#include "scope/HoverReadout.h"
#include "scope/Recorder.h"
#include "scope/ScopeInput.h"
#include "ui/MessageSink.h"

#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace qn {

class DashboardModel;
class Language;
class LiveTable;
class TextMeasure;
class Clock;
struct Config_Record;
struct DashElement;
struct Paths;
struct STS_Record;
enum class DashList;

class Oscilloscopes {
public:
    // Event codes and the message kind of this subsystem.
    static constexpr int SaveEvent = 19;
    static constexpr int CloseProgramEvent = 4;
    static constexpr int EventDelayMs = 100;
    static constexpr int SaveQuestionKind = 31;
    static constexpr int SavedKind = 7;
    static constexpr int ErrorKind = 5;
    // The time label goes this long after the user lets go of an oscilloscope.
    static constexpr int LabelMs = 1000;
    // Offsets of the hover readout from the pointer, and of the time label from the top.
    static constexpr int PopupDx = HoverOffsetX;
    static constexpr int PopupDy = HoverOffsetY;
    static constexpr int TimeLabelTop = 15;

    struct Deps {
        DashboardModel &board;
        LiveTable &live;
        Config_Record &config;
        STS_Record &sts;
        const Paths &paths;
        Language &language;
        TimerHost &timers;
        const Clock &clock;
        // Sizes of the hover readout's text; without one a character counts 8 by 16 pixels.
        const TextMeasure *measure = nullptr;
        std::function<bool()> connected;
        // Shows a message: text translated as a key when translate is set.
        std::function<void(bool translate, int kind, const QString &text, MsgColour colour)> message;
        std::function<void(int code, int delayMs)> postEvent;
    };

    enum class SaveState {
        Idle,   // no question pending
        Asking, // the save question is shown (or waits to be shown again)
        Saving, // answered yes; event 19 follows
    };

    explicit Oscilloscopes(Deps deps);
    ~Oscilloscopes();
    Oscilloscopes(const Oscilloscopes &) = delete;
    Oscilloscopes &operator=(const Oscilloscopes &) = delete;

    // ---- what the window provides (each may be left empty) ----
    std::function<void()> onChanged;          // records changed: the controls follow
    std::function<void()> refreshDashboard;   // the cursor put a recorded instant into the live table
    std::function<void(bool on)> holdPages;   // swipes and page panning held while working a diagram
    std::function<void()> openFileDialog;     // the file dialog for recordings (mode 6)
    std::function<void()> openTraceSelection; // the settings form on its trace page
    std::function<void()> settingsFormChanged; // the settings form, if open, shows itself again
    // After every change, once the controls follow: the oscilloscope form, if it shows a file's
    // statistics, follows too.
    std::function<void()> formFollows;
    // Whether the dashboard editor is on: presses and moves then belong to the editor alone.
    std::function<bool()> editorActive;

    // ---- control events, by the element's index in its list (see ScopeInput) ----
    void buttonClick(int button, bool down) { m_input.buttonClick(button, down); }
    void trackChange(int track, int value) { m_input.trackChange(track, value); }
    void pointerPress(int image, QPointF pos) { m_input.pointerPress(image, pos); }
    void pointerMove(int image, QPointF pos) { m_input.pointerMove(image, pos); }
    void pointerRelease(int image) { m_input.pointerRelease(image); }
    void pointerLeave(int image) { m_input.pointerLeave(image); }
    void wheel(int image, int delta) { m_input.wheel(image, delta); }

    // The start button's caption in the language shown (empty while not set).
    QString startCaptionText(const OSC_Record &rec) const;

    // ---- from the rest of the program ----
    // One sample for the recording and every live oscilloscope (after each live-data answer).
    void takeSample();
    // The close button: while recording, asks the save question and returns true (the close
    // question follows the answer); otherwise false.
    bool closeWhileRecording();
    // The save question was answered (yes: save, no: discard).
    void saveAnswered(bool yes);
    // Event 19.
    void saveConfirmed();
    // The message bar closed a message: a save question that another message pushed away is
    // asked again.
    void messageBarClosed(int shownKind);
    // The main window closes: whatever is buffered goes to the file (unless the recording was
    // declined). Returns the reason when that fails.
    QString programClosing();

    // A touch began on the diagram of oscilloscope o: what a press and drag of it may change is
    // kept, so that a touch that proves to be a tap with two fingers (the diagram's menu, as a
    // right click) leaves the oscilloscope as it was. Qt makes a mouse press of its first finger
    // before the second comes, and a small wobble of that finger drags the window.
    void touchBegan(int o);
    // The touch that began last on o's diagram was that tap: o as it was when the touch began
    // (window, cursor and the live values it put on the dashboard, yardstick, time label).
    void undoTouch(int o);

    // The file dialog's load: into the selected oscilloscope. False (and nothing changed) when
    // there is none, or the file is refused; the reason is shown on the message bar.
    bool loadFile(const QString &path);
    bool loadFileInto(int scope, const QString &path);
    void closeFile(int scope);
    void showWindow(int scope, int step);
    void zoom(int scope, bool in);
    void rangeStep(int scope, int group, bool up);
    void scaleButton(int scope, int position);
    void cursorReadout(int scope, double x);
    void hover(int scope, double x, double y);
    void startOrStop(int scope, bool down);

    // Settings of the oscilloscope settings form.
    void setView(int scope, int parameter, bool on);
    void setGrid(bool on);
    void setMeter(bool on);
    void setScroll(bool on);
    // After a colour change: diagrams that record or show a file, every diagram (the grid), or
    // every scale image.
    void redrawTraces();
    void redrawDiagrams();
    void redrawScales();

    // The dashboard was built anew: the new records get their controls' state.
    void boardRebuilt();
    // The dashboard took a new language, font, style or colour (its texts were set and fitted
    // anew): the captions and the yardstick in the current language, every picture drawn again.
    void retext();
    // Text sizes for the hover readout (the window's program font).
    void setMeasure(const TextMeasure *measure) { m_deps.measure = measure; }
    // The time the oscilloscopes run in (virtual in tests): a touch on the diagram is measured in it.
    const TimerHost &timers() const { return m_deps.timers; }

    // ---- state ----
    bool recording() const { return recorder.recording(); }
    bool fileView() const;
    // Recording or showing a file: the editor stays closed and objects stay where they are.
    bool anyActive() const { return recording() || fileView(); }
    SaveState saveState() const { return m_save; }
    bool closing() const { return m_closing; }
    int count() const;
    OSC_Record *scope(int o);
    const OSC_Record *scope(int o) const;
    // The format an oscilloscope's Data follow: its file's, or the recording's while live.
    TraceFormat formatOf(int o) const;
    // Size of the diagram element in whole pixels; empty without one.
    QSize diagramSize(int o) const;
    // The diagram's sample spacing in pixels: its width over Exp.
    double spacing(int o) const;
    // Oscilloscope number of an element (attribute 6), -1 when it has none or it does not exist.
    int scopeOfElement(DashList list, int index) const;

    int selected = -1;
    bool busy = false;
    Recorder recorder;

    struct TimeLabel {
        int scope = -1; // -1: none
        QString text;
    };
    struct Popup {
        int scope = -1; // -1: none
        QString text;   // two lines joined by a blank, wrapped at the popup's width
        QRectF rect;    // in diagram coordinates
    };
    const TimeLabel &timeLabel() const { return m_timeLabel; }
    const Popup &popup() const { return m_popup; }
    TTimer &labelTimer() { return m_labelTimer; }

private:
    // Runs one operation with the busy flag set and reports the change once at its end, however many
    // steps it takes; nested operations join the outer one.
    class Batch {
    public:
        explicit Batch(Oscilloscopes &s) : m_s(s), m_wasBusy(s.busy)
        {
            ++m_s.m_batch;
            m_s.busy = true;
        }
        ~Batch()
        {
            m_s.busy = m_wasBusy;
            if (--m_s.m_batch == 0)
                m_s.changed();
        }
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

    private:
        Oscilloscopes &m_s;
        bool m_wasBusy;
    };
    friend class ScopeInput;

    const DashElement *element(DashList list, int index) const;
    bool exists(int o) const;
    void markAllScales(OSC_Record &rec);
    // The start button's caption as the oscilloscope's state names it: "Yardstick" while it shows
    // a file, "Stop" while recording, "Start" otherwise.
    void captionStart(OSC_Record &rec);
    // The live view emptied: no samples, no cursor.
    static void clearLiveView(OSC_Record &rec);
    void clearYardstick(OSC_Record &rec);
    void removeOverlays();
    void setSaveState(SaveState s);
    void askSaveQuestion();
    void reportWriteError(const QString &error);
    void reportReadError(const QString &path, const QString &error);
    void changed();

    Deps m_deps;
    SaveState m_save = SaveState::Idle;
    bool m_closing = false;
    // A save that failed keeps its samples in memory: the close writes them (or says why not).
    bool m_unsavedAfterFailure = false;
    TimeLabel m_timeLabel;
    Popup m_popup;
    // The oscilloscope, the labels and the live table when the latest touch on a diagram began.
    struct TouchStart {
        int scope = -1;
        OSC_Record rec;
        TimeLabel timeLabel;
        Popup popup;
        LiveTable live;
        int64_t readouts = 0;
    };
    std::unique_ptr<TouchStart> m_touch;
    int64_t m_readouts = 0; // cursor readouts into the live table so far
    TTimer m_labelTimer;
    int m_batch = 0;
    ScopeInput m_input{*this};
};

} // namespace qn
