/*
 * Holds the remote-control panel's rules and state. Free functions turn ECU readings, config and
 * style into LED patterns, geometry, colours and resize limits. RemoteControl ties them together:
 * Refresh either shows a steady pattern or starts a TTimer animation whose ticks call show. Every
 * visible change ends in changed(), which calls onChanged. Resizing has a fixed order: offerResize
 * shows the splitter, then beginResize, any number of resizeMove calls, endResize, and finally
 * removeSplitter.
 */
#include "data/RemoteControl.h"

#include "link/ScriptEngine.h"
#include "records/Config_Record.h"
#include "records/EcuState.h"
#include "records/LiveValues.h"
#include "ui/STS_Record.h"

#include <algorithm>
#include <cmath>

namespace qn {

namespace {

// Maps frame to LED: the light runs down from LED 0 through 5..1 and ends on the reserve LED.
constexpr int RunningOrder[LedCount] = {0, 5, 4, 3, 2, 1, 6};
// Indexed by the lit-LED count clamped to 0..5, so two lit LEDs give 45 and none gives 15.
constexpr int32_t LevelPercent[6] = {15, 30, 45, 60, 80, 100};

// Past the end or on a non-digit this yields 0, so an empty or malformed fill state reads as
// zeros.
int digitAt(const QString &s, int i)
{
    if (i >= s.size())
        return 0;
    const QChar c = s.at(i);
    return c >= QLatin1Char('0') && c <= QLatin1Char('9') ? c.unicode() - '0' : 0;
}

LedPattern only(std::initializer_list<int> leds)
{
    LedPattern p{};
    for (int i : leds)
        p[size_t(i)] = true;
    return p;
}

} // namespace

namespace Leds {
LedPattern none() { return LedPattern{}; }
LedPattern petrol() { return only({0}); }
LedPattern fullGas() { return only({1, 2, 3, 4, 5}); }
LedPattern blinkA(int phase) { return phase % 2 == 0 ? only({0, 5}) : only({0}); }
LedPattern blinkAll(int phase)
{
    LedPattern p{};
    if (phase % 2 == 0)
        p.fill(true);
    return p;
}
// The double modulo keeps negative frames in range: -1 gives ((-1 % 7) + 7) % 7 = 6, the reserve
// LED.
LedPattern runningFrame(int frame) { return only({RunningOrder[((frame % LedCount) + LedCount) % LedCount]}); }
LedPattern levelPercent(int32_t level)
{
    // Level 16 lights only the reserve LED; level 17 lights LED 1 alone (16 < 17); level 50 lights
    // LEDs 1..3 (16, 32, 48).
    if (level <= 16)
        return only({ReserveLed});
    LedPattern p{};
    for (int i = 1; i <= 5; ++i)
        p[size_t(i)] = i * 16 < level;
    return p;
}
} // namespace Leds

int RcAnimation::interval(int mode)
{
    switch (mode) {
    case Running: return 100;
    case Collect: return 300;
    // SwitchOver, WaitSet, WaitJob and any unknown mode all run at 500 ms.
    default: return 500;
    }
}

LedPattern fillStep(QString &state)
{
    LedPattern p{};
    if (state.isEmpty()) {
        state = QStringLiteral("5 1");
        p[5] = true;
        return p;
    }
    // State "p n" is read as single digits at indexes 0 and 2. This works because both values stay
    // at or below 6. Starting from "5 1", the light lands on 4, 3, 2 and 1. State "1 1" then fails
    // n <= pos, so n becomes 2 and the light restarts at LED 5 with LED 1 held lit. The falling
    // light stops just above the lit LEDs 1..n-1.
    int pos = digitAt(state, 0) - 1;
    int n = digitAt(state, 2);
    if (n <= pos) {
        if (pos >= 0 && pos < LedCount)
            p[size_t(pos)] = true;
    } else {
        n = n + 1;
        pos = 5;
        // After LED 5 has filled, state "6 1" lights nothing. Its next step reads pos 5 and starts
        // over.
        if (n > 5) {
            n = 1;
            pos = 6; // the tank is full: one tick without a falling light
        } else {
            p[5] = true;
        }
    }
    state = QString::number(pos) + QLatin1Char(' ') + QString::number(n);
    for (int i = 1; i < n && i < LedCount; ++i)
        p[size_t(i)] = true;
    return p;
}

LevelLeds levelLeds(int32_t reading, const Config_Record &c)
{
    LevelLeds out;
    const bool inverted = hasBits(c.GLS_Options, 0x01);
    for (int i = 1; i <= 5; ++i) {
        // GLS_Position is read at indexes 1..5 only; a reading equal to a mark never lights it.
        const int32_t mark = c.GLS_Position[size_t(i)];
        const bool lit = inverted ? reading < mark : mark < reading;
        out.pattern[size_t(i)] = lit;
        out.lit += lit;
    }
    if (out.lit == 0)
        out.pattern[ReserveLed] = true;
    return out;
}

int32_t percentForLevelLeds(int lit) { return LevelPercent[std::clamp(lit, 0, 5)]; }

RemoteGeometry remoteGeometry(int width)
{
    RemoteGeometry g;
    // Widths below 1 are treated as 1. For W = 100: gap 5, diameter 14, height ≈ 96.15 and key
    // height ≈ 48.15. The level row sits at y ≈ 58.15 with LEDs at x = 5, 24, 43, 62, 81, and the
    // bottom row at y ≈ 77.15.
    const int W = std::max(1, width);
    g.width = W;
    g.height = bottomPanelHeight(W);
    // Integer division truncates the gap: W = 90 gives 4.
    g.gap = W * 5 / 100;
    g.diameter = (W - 6.0 * g.gap) / 5;
    const double gap = g.gap, d = g.diameter;
    g.body = QRectF(0, 0, W, g.height);
    // Top: the fuel-mode LED beside the key; middle: the level row; bottom: marker and reserve.
    const double keyHeight = std::max(d, g.height - 4 * gap - 2 * d);
    g.key = QRectF(2 * gap + d, gap, std::max(1.0, W - 3 * gap - d), keyHeight);
    g.leds[0] = QRectF(gap, gap + (keyHeight - d) / 2, d, d);
    const double row = 2 * gap + keyHeight;
    for (int i = 1; i <= 5; ++i)
        g.leds[size_t(i)] = QRectF(gap + (i - 1) * (d + gap), row, d, d);
    const double bottom = row + d + gap;
    g.leds[ReserveLed] = QRectF(W - gap - d, bottom, d, d);
    g.marker = QRectF(gap, bottom, 2 * d + gap, d);
    return g;
}

RemoteScheme remoteScheme(const QString &style)
{
    // Exact, case-sensitive match; any other style, empty included, gets white fill and black
    // lines.
    if (style == QLatin1String("Classic") || style == QLatin1String("Light"))
        return RemoteScheme{0xFF000000, 0xFFFFFFFF};
    return RemoteScheme{0xFFFFFFFF, 0xFF000000};
}

uint32_t ledColour(int led, bool lit, const ColourTables &colours)
{
    if (!lit)
        return colours.general[RC_Led_Off];
    if (led == 0)
        return colours.general[RC_Petrol];
    if (led == ReserveLed)
        return colours.general[RC_LowLevel];
    return colours.general[RC_Gas];
}

double resizeStep(double width, bool narrower, const ResizeRoom &room)
{
    // Only the first limit that applies is used. For example, with bottomWidth 800 and
    // objectsRight 700, widening to 101 fails 700 > 699, so the width drops back to 100. The value
    // 72.8 / 1.04 is exactly 70 pixels high. The half-width test truncates: 401 of 800 gives 50
    // and passes, 408 gives 51 and is cut to 400. A bottomWidth of 0 skips that test.
    width += narrower ? -1 : 1;
    if (room.objectsRight > room.bottomWidth - width)
        width = room.bottomWidth - room.objectsRight;
    else if (room.objectsBottom > bottomPanelHeight(width))
        width = room.objectsBottom * 1.04;
    else if (bottomPanelHeight(width) < 70)
        width = 72.8;
    else if (room.bottomWidth > 0 && std::trunc(width * 100 / room.bottomWidth) > 50)
        width = room.bottomWidth * 0.5;
    return width;
}

// ---- the panel ----

RemoteControl::RemoteControl(Deps deps) : m_d(std::move(deps)), m_offer(m_d.timers, SplitterOfferMs)
{
    // A single expiry: the timer is switched off before the splitter goes.
    m_offer.onTimer = [this] {
        m_offer.setEnabled(false);
        removeSplitter();
    };
}

RemoteControl::~RemoteControl()
{
    m_offer.setEnabled(false);
    m_timer.reset();
}

void RemoteControl::changed()
{
    if (onChanged)
        onChanged();
}

void RemoteControl::build(int width)
{
    m_shown = true;
    // Narrower than a resize can make it (a hand-edited RC_Width of 0): the panel and its splitter
    // would be out of reach for good.
    m_width = std::max(MinimumWidth, width);
    // A resize starts from the built integer width.
    m_exact = m_width;
    // The recording marker follows the data logger: a rebuild after a resize keeps it.
    if (!m_resizing)
        startAnimation(RcAnimation::Running, RcAnimation::interval(RcAnimation::Running));
    changed();
}

void RemoteControl::show(const LedPattern &p)
{
    // An unchanged pattern does not notify, so a tick repeating the last frame causes no repaint.
    if (p == m_pattern)
        return;
    m_pattern = p;
    changed();
}

void RemoteControl::startAnimation(int mode, int intervalMs)
{
    if (!m_shown)
        return;
    // Refresh calls this after every answer; the same mode keeps running with its phase and fill
    // state, and only a new mode resets them.
    if (m_timer && m_mode == mode)
        return;
    m_timer = std::make_unique<TTimer>(m_d.timers, intervalMs);
    m_mode = mode;
    m_phase = 0;
    m_fill.clear();
    m_timer->onTimer = [this] {
        // The timer is off during the tick and re-enabled only if m_timer still holds the same
        // timer.
        m_timer->setEnabled(false);
        TTimer *self = m_timer.get();
        tick();
        // The tick may not replace the timer, but stay on the safe side.
        if (self == m_timer.get())
            m_timer->setEnabled(true);
    };
    m_timer->setEnabled(true);
}

void RemoteControl::stopAnimation()
{
    m_timer.reset();
    m_mode = -1;
}

void RemoteControl::tick()
{
    if (m_resizing)
        return;
    switch (m_mode) {
    case RcAnimation::Running:
        show(Leds::runningFrame(m_phase));
        m_phase = m_phase >= LedCount - 1 ? 0 : m_phase + 1;
        break;
    case RcAnimation::SwitchOver:
        show(Leds::blinkA(m_phase));
        m_phase ^= 1;
        break;
    case RcAnimation::WaitSet:
    case RcAnimation::WaitJob:
        show(Leds::blinkAll(m_phase));
        m_phase ^= 1;
        break;
    case RcAnimation::Collect:
        show(fillStep(m_fill));
        break;
    default:
        break;
    }
}

void RemoteControl::Refresh()
{
    const uint8_t mode = m_d.ecu.modeByte;
    const uint8_t type = m_d.config.GLS_Type;
    // Mode 1 is petrol, 2 the switch-over, and 4 with the software sensor follows its state. Other
    // modes leave the current pattern and animation in place.
    if (mode == 1) {
        stopAnimation();
        show(Leds::petrol());
    } else if (mode == 2) {
        startAnimation(RcAnimation::SwitchOver, RcAnimation::interval(RcAnimation::SwitchOver));
    } else if (mode == 4 && type == GlsType::Software) {
        switch (m_d.ecu.swlState) {
        case Swl::WaitSet: startAnimation(RcAnimation::WaitSet, RcAnimation::interval(RcAnimation::WaitSet)); break;
        case Swl::Collect: startAnimation(RcAnimation::Collect, RcAnimation::interval(RcAnimation::Collect)); break;
        case Swl::WaitJob: startAnimation(RcAnimation::WaitJob, RcAnimation::interval(RcAnimation::WaitJob)); break;
        case Swl::Working:
            stopAnimation();
            show(Leds::levelPercent(m_d.live.value(LV_GasLevel)));
            break;
        default:
            break;
        }
    }
    // Any other sender type updates the level LEDs and live value on every refresh, whatever the
    // mode.
    if (type != GlsType::Software)
        levelLedsStep();
}

void RemoteControl::levelLedsStep()
{
    const bool gas = m_d.ecu.modeByte == 4;
    // Outside gas mode the pattern is not touched, but the live value is still written.
    if (gas)
        stopAnimation();
    if (m_d.config.GLS_Type == GlsType::AlwaysFull) {
        m_d.live.setValue(LV_GasLevel, 100);
        if (gas)
            show(Leds::fullGas());
        return;
    }
    const LevelLeds leds = levelLeds(m_d.ecu.levelRaw, m_d.config);
    if (gas)
        show(leds.pattern);
    // With GLS_Dim set the live value keeps what was computed elsewhere.
    if (!m_d.settings.GLS_Dim)
        m_d.live.setValue(LV_GasLevel, percentForLevelLeds(leds.lit));
}

void RemoteControl::Reset()
{
    if (m_shown)
        startAnimation(RcAnimation::Running, RcAnimation::interval(RcAnimation::Running));
}

std::array<uint32_t, LedCount> RemoteControl::ledColours(const ColourTables &colours) const
{
    std::array<uint32_t, LedCount> out{};
    for (int i = 0; i < LedCount; ++i)
        out[size_t(i)] = ledColour(i, m_pattern[size_t(i)], colours);
    return out;
}

void RemoteControl::setRecording(bool on)
{
    if (on == m_recording)
        return;
    m_recording = on;
    changed();
}

void RemoteControl::pressPicture() { m_d.keys.push(1); }
void RemoteControl::requestGas() { m_d.keys.push(2); }
void RemoteControl::requestPetrol() { m_d.keys.push(3); }

bool RemoteControl::offerResize(int activeSet, bool editorActive, const ResizeRoom &room)
{
    if (activeSet != 1 || editorActive || m_resizing || !m_shown)
        return false;
    m_room = room;
    m_splitter = true;
    m_offer.setEnabled(false);
    m_offer.setEnabled(true);
    changed();
    return true;
}

void RemoteControl::beginResize()
{
    // Only after an offer, and a second press while dragging is ignored.
    if (!m_splitter || m_resizing)
        return;
    // The splitter stays while it is held.
    m_offer.setEnabled(false);
    m_resizing = true;
    m_exact = m_width;
    changed();
}

void RemoteControl::resizeMove(bool pointerRightOfSplitter, double bottomWidth)
{
    if (!m_resizing)
        return;
    m_room.bottomWidth = bottomWidth;
    // Each move is one pixel, however far the pointer went.
    m_exact = resizeStep(m_exact, pointerRightOfSplitter, m_room);
    changed();
}

void RemoteControl::endResize(bool pointerRightOfSplitter, double bottomWidth)
{
    if (!m_resizing)
        return;
    m_room.bottomWidth = bottomWidth;
    m_exact = resizeStep(m_exact, pointerRightOfSplitter, m_room);
    m_resizing = false;
    // The width is truncated and kept at 1 or more; build then raises anything below 72 to
    // MinimumWidth.
    const int width = std::max(1, int(m_exact));
    m_d.settings.RC_Width = width;
    build(width);
    // Without postEvent the splitter stays shown, since the offer timer is off after beginResize.
    if (m_d.postEvent)
        m_d.postEvent(SplitterRemoveEvent, SplitterRemoveDelayMs);
}

void RemoteControl::removeSplitter()
{
    // A pending removal does nothing while the splitter is being dragged.
    if (!m_splitter || m_resizing)
        return;
    m_offer.setEnabled(false);
    m_splitter = false;
    changed();
}

} // namespace qn
