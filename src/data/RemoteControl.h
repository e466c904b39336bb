#pragma once
// The remote-control panel: a picture of the gas system's switch unit at the right end of the
// bottom panel. Like the real unit it has seven LEDs (0 the fuel-mode LED in the petrol colour,
// 1..5 the gas level from the lowest, 6 the reserve) and mirrors what the ECU reports after every
// live-data answer: petrol, the switch-over to gas, the gas level against the sender's five level
// marks, and the software level sensor's states, with steady and animated patterns. A press on the
// picture asks the ECU for the next fuel mode; requests go through the script engine's key queue.
// While no ECU answers, a running light shows the panel is alive. The panel's width is set by
// dragging a splitter at its left edge.
//
// This unit holds the rules and the state; RemoteControlWidget shows them and
// QtRemoteControlPainter draws the picture.

#include "platform/TTimer.h"

#include <QRectF>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace qn {

struct ColourTables;
struct Config_Record;
struct EcuState;
struct STS_Record;
class KeyQueue;
class LiveTable;

constexpr int LedCount = 7;
constexpr int ReserveLed = 6;
using LedPattern = std::array<bool, LedCount>;

// The fixed patterns.
namespace Leds {
LedPattern none();
LedPattern petrol();             // LED 0
LedPattern fullGas();            // LEDs 1..5
LedPattern blinkA(int phase);    // phase 0: LEDs 0 and 5; phase 1: LED 0
LedPattern blinkAll(int phase);  // phase 0: all seven; phase 1: none
LedPattern runningFrame(int frame); // frames 0..6 light LED 0, 5, 4, 3, 2, 1, 6
// The software level sensor's working mode: LED i (1..5) lit when i * 16 is below the level,
// only the reserve LED at 16 % or less.
LedPattern levelPercent(int32_t level);
} // namespace Leds

// Animation modes (the timer's tag) and their intervals.
namespace RcAnimation {
constexpr int Running = 0;  // 100 ms: running light
constexpr int SwitchOver = 1; // 500 ms: blink A (petrol LED steady, LED 5 blinking)
constexpr int WaitSet = 2;  // 500 ms: blink all
constexpr int Collect = 3;  // 300 ms: fill animation
constexpr int WaitJob = 4;  // 500 ms: blink all
int interval(int mode);
} // namespace RcAnimation

// One tick of the fill animation (reference measurement running): a light falls from LED 5 onto
// the LEDs already filled. state is "p n" (p the falling light, n the fill level), empty at first.
LedPattern fillStep(QString &state);

// The level LEDs: LED i lit when the (smoothed) reading R is above mark i, or below it for an
// inverted sender (GLS_Options bit 0x01); the reserve LED alone when none is lit.
struct LevelLeds {
    LedPattern pattern{};
    int lit = 0; // level LEDs lit (1..5)
};
LevelLeds levelLeds(int32_t reading, const Config_Record &c);
// The gas level in percent for a number of lit level LEDs: 15, 30, 45, 60, 80, 100.
int32_t percentForLevelLeds(int lit);

// The picture: width W, height W / 1.04; the gap between LEDs is 5 % of W (truncated) and an LED's
// diameter (W - 6 gaps) / 5. The five level LEDs fill a row across the width; the fuel-mode LED
// sits beside the key above them and the reserve LED beside the recording marker below.
struct RemoteGeometry {
    int width = 0;
    double height = 0;
    int gap = 0;
    double diameter = 0;
    QRectF body;
    QRectF key;
    QRectF marker;
    std::array<QRectF, LedCount> leds{};
};
RemoteGeometry remoteGeometry(int width);
// The bottom panel's height for a panel width.
inline double bottomPanelHeight(double width) { return width / 1.04; }

// Body fill and line colours: white and black, or black and white for the "Classic" and "Light"
// styles.
struct RemoteScheme {
    uint32_t fill = 0xFFFFFFFF;
    uint32_t line = 0xFF000000;
};
RemoteScheme remoteScheme(const QString &style);
// An LED's colour: lit LED 0 petrol, 1..5 gas, 6 low level; any unlit LED the off colour.
uint32_t ledColour(int led, bool lit, const ColourTables &colours);

// Splitter resizing: one pointer move makes the panel one pixel narrower (pointer right of the
// splitter's left edge) or wider, then the first applicable limit holds: the dashboard objects on
// the bottom panel keep their room, the panel is not lower than they are, not lower than 70 pixels,
// and not wider than half the bottom panel.
struct ResizeRoom {
    double bottomWidth = 0; // the bottom panel's width
    double objectsRight = 0;  // greatest right edge of the objects on the bottom panel
    double objectsBottom = 0; // greatest bottom edge
};
double resizeStep(double width, bool narrower, const ResizeRoom &room);

class RemoteControl {
public:
    static constexpr int SplitterWidth = 10;
    static constexpr int MinimumWidth = 72; // 70 pixels high, as the resize allows at least
    static constexpr int SplitterOfferMs = 5000;
    static constexpr int SplitterRemoveEvent = 15;
    static constexpr int SplitterRemoveDelayMs = 100;

    struct Deps {
        TimerHost &timers;
        const Config_Record &config;
        STS_Record &settings; // RC_Width; the level settings
        LiveTable &live;      // live value 15 follows the level LEDs
        const EcuState &ecu;  // mode byte, level reading, software level sensor state
        KeyQueue &keys;
        std::function<void(int code, int delayMs)> postEvent;
    };

    explicit RemoteControl(Deps deps);
    ~RemoteControl();
    RemoteControl(const RemoteControl &) = delete;
    RemoteControl &operator=(const RemoteControl &) = delete;

    // Builds the picture at width W and, unless a resize is in progress, starts the running light.
    // The recording marker starts hidden and then follows the data logger.
    void build(int width);
    bool shown() const { return m_shown; }
    int width() const { return m_width; }
    RemoteGeometry geometry() const { return remoteGeometry(m_width); }

    // After every live-data answer, after the gas level computation.
    void Refresh();
    // Part of the refresh: the level LEDs and live value 15.
    void levelLedsStep();
    // Link stop: the running light, if the panel is shown.
    void Reset();

    void startAnimation(int mode, int intervalMs);
    void stopAnimation();
    bool animating() const { return m_timer != nullptr; }
    int animationMode() const { return m_mode; }
    const QString &fillState() const { return m_fill; }
    TTimer *animationTimer() const { return m_timer.get(); }

    const LedPattern &pattern() const { return m_pattern; }
    std::array<uint32_t, LedCount> ledColours(const ColourTables &colours) const;

    // The recording marker (the data logger shows it while it writes a log).
    void setRecording(bool on);
    bool recording() const { return m_recording; }

    // Key requests: a press on the picture cycles the fuel mode (key 1); the window's
    // onClick_GAS_Btn and onClick_PET_Btn ask for gas (key 2) and petrol (key 3).
    void pressPicture();
    void requestGas();
    void requestPetrol();

    // ---- resizing ----
    // A press on the bottom panel offers the splitter for 5 s (only on layout set 1, outside the
    // editor, not during a resize); room is noted for the limits. Returns whether it was offered.
    bool offerResize(int activeSet, bool editorActive, const ResizeRoom &room);
    bool splitterShown() const { return m_splitter; }
    bool resizing() const { return m_resizing; }
    double exactWidth() const { return m_exact; }
    // The splitter is pressed: the picture gives way to a plain panel.
    void beginResize();
    // A pointer move over the splitter while resizing (bottomWidth: the bottom panel's width now).
    void resizeMove(bool pointerRightOfSplitter, double bottomWidth);
    // The splitter is released: one more step, the picture rebuilt at the new width (kept as
    // RC_Width), and the splitter removed 100 ms later (event 15).
    void endResize(bool pointerRightOfSplitter, double bottomWidth);
    // Event 15, or the offer running out.
    void removeSplitter();
    TTimer &splitterTimer() { return m_offer; }

    // Called after every change of what the panel shows (pattern, marker, size, splitter, resize).
    std::function<void()> onChanged;

private:
    void show(const LedPattern &p);
    void tick();
    void changed();

    Deps m_d;
    bool m_shown = false;
    int m_width = 0;
    double m_exact = 0;
    LedPattern m_pattern{};
    bool m_recording = false;

    std::unique_ptr<TTimer> m_timer;
    int m_mode = -1;
    int m_phase = 0;
    QString m_fill;

    TTimer m_offer;
    bool m_splitter = false;
    bool m_resizing = false;
    ResizeRoom m_room;
};

} // namespace qn
