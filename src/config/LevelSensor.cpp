/*
 * Turns the ECU's gas level readings into the level shown on the dashboard, either from a hardware
 * sensor or from the software level sensor. For a hardware sensor, UpdateGasLevel smooths the raw
 * reading over a window chosen by the sensitivity setting and may convert it to bar. For the
 * software sensor, it copies the ECU's state and injector counter and derives the level from the
 * counted hours against the reference hours (SWL_Etalon). The page helpers build the sensor page's
 * texts, and pageButton prepares script commands and queues a configuration re-read two seconds
 * later.
 */
#include "config/LevelSensor.h"
#include "platform/Numbers.h"

#include "link/ScriptEngine.h"
#include "records/Config_Record.h"
#include "records/EcuState.h"
#include "records/LiveValues.h"
#include "ui/Language.h"
#include "ui/STS_Record.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace qn {

namespace {

constexpr int Windows[5] = {200, 100, 50, 10, 1};
const char *const SensitivityKeys[5] = {"Minimal", "Low", "Middle", "High", "Maximal"};

constexpr double HoursPerCount = 8.888888888888889e-9; // 32 us
constexpr double HoursPerEtalon = 0.01864135;          // 2^21 counts
constexpr int LevelSensorEvent = 14;                   // configuration read again
constexpr int RereadDelayMs = 2000;



// An out-of-range sensitivity is written back as 1 in the settings themselves, so the bad value
// does not come back.
int validSensitivity(int32_t &sensitivity)
{
    if (sensitivity < 0 || sensitivity > 4)
        sensitivity = 1;
    return sensitivity;
}

// Fixed notation with five decimals after rounding to seven significant digits.
QString collectHours(double h)
{
    // The value is first rounded to seven significant digits, then printed with five decimals.
    return QString::number(QString::number(h, 'g', 7).toDouble(), 'f', 5);
}

} // namespace

int smoothingWindow(int32_t &sensitivity) { return Windows[validSensitivity(sensitivity)]; }

QString sensitivityKey(int32_t &sensitivity)
{
    return QString::fromLatin1(SensitivityKeys[validSensitivity(sensitivity)]);
}

int32_t nextSensitivity(int32_t counter)
{
    const int32_t next = counter + 1;
    // Steps through 0..4 and wraps, so 4 becomes 0 and any invalid counter also restarts at 0.
    return next > 4 || next < 0 ? 0 : next;
}

int32_t barVoltFromVolts(double volts) { return truncateToInt32(volts * 100); }

int32_t levelInBar(int32_t R, int32_t barVolt)
{
    if (barVolt <= 0)
        return 0;
    // barVolt is in hundredths of a volt. For example, at 5.00 V (500), a raw reading of 1023
    // gives 1023*200/(500*2.046) = 200.
    return truncateToInt32(double(R) * 200 / (double(barVolt) * 2.046));
}

bool levelShownInBar(const Config_Record &c, const STS_Record &s)
{
    return c.GLS_Type != GlsType::Software && s.GLS_Dim;
}

int32_t gasLevelMaximum(const Config_Record &c, const STS_Record &s)
{
    return levelShownInBar(c, s) ? 200 : 100;
}

double injectorHours(uint32_t counter) { return double(counter) * HoursPerCount; }

double referenceHours(uint16_t etalon) { return double(etalon) * HoursPerEtalon; }

std::optional<int32_t> softwareLevel(double hours, uint16_t etalon)
{
    if (etalon == 0)
        return std::nullopt;
    // Gives the share of the reference already used, in percent, clamped so that the level stays
    // within 0..100. For example, etalon 54 is about 1.0066 h, and 0.5 h used gives 49.67, so 50,
    // and the level is 50. A zero reference gives no level at all.
    const int64_t used = std::clamp<int64_t>(nearestEven(hours * 100 / referenceHours(etalon)), 0, 100);
    return int32_t(100 - used);
}

uint16_t etalonFromHours(double value)
{
    if (!(value > 0))
        return 0;
    // The starting estimate is hours/HoursPerEtalon. The loop then raises the etalon until its
    // truncated tenths of an hour reach the wanted tenths. For example, 1.0 h starts at 53, which
    // gives 9 tenths, so 54 is returned.
    const double start = std::min(value * 53.644, 65535.0);
    uint32_t etalon = uint32_t(start);
    const int64_t wanted = int64_t(std::min(value * 10, 1.0e9));
    while (etalon < 0xFFFF && int64_t(etalon * 0.1864135) < wanted)
        ++etalon;
    return uint16_t(etalon);
}

LevelSensor::LevelSensor(Deps deps) : m_d(deps) {}

uint8_t LevelSensor::state() const { return m_d.ecu.swlState; }

void LevelSensor::UpdateGasLevel(bool smoothing)
{
    if (m_d.config.GLS_Type == GlsType::Software) {
        updateSoftwareLevel();
    } else {
        // With a hardware sensor, the software sensor's state and counter are reset.
        m_d.ecu.swlState = Swl::Off;
        m_counter = 0;
        if (smoothing)
            smooth();
        // The bar conversion replaces the live value only when the settings ask for bar.
        if (m_d.settings.GLS_Dim)
            m_d.live.setValue(LV_GasLevel, levelInBar(m_d.ecu.levelRaw, m_d.settings.GLS_BarVolt));
    }
    if (onPageRefresh)
        onPageRefresh();
}

void LevelSensor::smooth()
{
    const size_t n = size_t(smoothingWindow(m_d.settings.GLS_Sensitiv)) + 1;
    const uint16_t r = uint16_t(std::clamp(m_d.ecu.levelRaw, 0, 0xFFFF));
    // The window holds the new reading plus the last n-1 readings.
    if (m_buffer.size() != n) {
        // First answer, or the smoothing level has changed: the window starts full of this reading.
        m_buffer.assign(n, r);
        return;
    }
    m_buffer.erase(m_buffer.begin());
    // The oldest reading is dropped before the sum is taken. Even 201 readings of 0xFFFF fit in 32
    // bits.
    const uint32_t sum = std::accumulate(m_buffer.begin(), m_buffer.end(), uint32_t(0));
    m_buffer.push_back(r);
    m_d.ecu.levelRaw = int32_t((sum + r) / n);
}

void LevelSensor::updateSoftwareLevel()
{
    m_d.ecu.swlState = m_d.ecu.swlStateByte;
    m_counter = m_d.ecu.swlCounterRaw;
    // A level exists only while the sensor works. In the other states, the live value stays as it
    // was or is set by SoftwareLevelText.
    if (m_d.ecu.swlState != Swl::Working)
        return;
    if (const auto level = softwareLevel(hours(), m_d.config.SWL_Etalon))
        m_d.live.setValue(LV_GasLevel, *level);
}

bool LevelSensor::LevelAvailable() const
{
    if (m_d.config.GLS_Type != GlsType::Software)
        return true;
    const uint8_t s = state();
    return s != Swl::WaitSet && s != Swl::Collect && s != Swl::WaitJob;
}

QString LevelSensor::SoftwareLevelText(bool gasOperation)
{
    const ReadyStrings &r = m_d.language.ready();
    LiveTable &live = m_d.live;
    switch (state()) {
    case Swl::WaitSet:
        live.setValue(LV_GasLevel, 0);
        return r.CFG_SWL_WaitSet;
    case Swl::Collect:
        if (gasOperation) {
            const int32_t next = live.value(LV_GasLevel) + 1;
            // While collecting on gas, the level counts up by one per call and wraps to 0 past its
            // maximum. On diesel it stays at 0.
            live.setValue(LV_GasLevel, next > live[LV_GasLevel].maximum ? 0 : next);
        } else {
            live.setValue(LV_GasLevel, 0);
        }
        return r.CFG_SWL_Collect + QLatin1Char(' ') + collectHours(hours()) + QStringLiteral(", ") + r.DIM_H;
    case Swl::WaitJob:
        live.setValue(LV_GasLevel, 0);
        return r.CFG_SWL_WaitJob;
    default:
        return QString();
    }
}

LevelSensor::PageView LevelSensor::softwareLevelPage() const
{
    const ReadyStrings &r = m_d.language.ready();
    PageView v;
    v.current = QStringLiteral("000000");
    const uint8_t s = state();
    // The reference shows as 0 unless the software sensor is installed and not off.
    v.reference = m_d.config.GLS_Type != GlsType::Software || s == Swl::Off ? 0.0
                                                                             : referenceHours(m_d.config.SWL_Etalon);
    const QString h = QString::number(hours(), 'f', 4);
    switch (s) {
    case Swl::Off:
        v.state = r.CFG_SWL_Off;
        v.modeButton = r.Set + QStringLiteral(" ?");
        return v;
    case Swl::WaitSet: v.state = r.CFG_SWL_WaitSet; break;
    case Swl::Collect:
        v.state = r.CFG_SWL_Collect;
        v.current = h;
        break;
    case Swl::WaitJob: v.state = r.CFG_SWL_WaitJob; break;
    case Swl::Working:
        v.state = r.CFG_SWL_Working;
        v.current = h;
        break;
    default:
        // A state the tool does not know: the row keeps its heading.
        v.state = m_d.language.text(QStringLiteral("Current")) + QLatin1Char(' ') +
                  m_d.language.text(QStringLiteral("Condition"));
        break;
    }
    v.modeButton = r.Switch_Mode;
    return v;
}

void LevelSensor::setReferenceHours(double value) { m_d.config.SWL_Etalon = etalonFromHours(value); }

void LevelSensor::pageButton(int tag, ScriptEngine &script, const std::function<void(int, int)> &postEvent)
{
    Config_Record &c = m_d.config;
    auto reread = [&postEvent] {
        if (postEvent)
            postEvent(LevelSensorEvent, RereadDelayMs);
    };
    switch (tag) {
    // Tag 0 does not queue a re-read. Tags 1 to 3 post event 14 to read the configuration again
    // after two seconds.
    case 0: // clear the current total
        script.levelCommand = 4;
        script.keys().push(6);
        break;
    case 1: // clear the reference
        c.SWL_Etalon = 0;
        script.prepared = {94, 0, 0};
        script.keys().push(5);
        reread();
        break;
    case 2: // send the reference
        // The 16-bit reference is sent high byte first.
        script.prepared = {94, uint8_t(c.SWL_Etalon >> 8), uint8_t(c.SWL_Etalon & 0xFF)};
        script.keys().push(5);
        reread();
        break;
    case 3:
        // Once the sensor is installed, this button switches its mode. While the sensor is off, it
        // installs it instead.
        if (state() != Swl::Off) {
            script.levelCommand = 2;
            script.keys().push(6);
        } else {
            // Install: the ECU's level sensor type becomes the software one.
            m_d.ecu.swlState = Swl::Off;
            c.GLS_Type = GlsType::Software;
            script.prepared = {93, GlsType::Software, c.GLS_Options};
            script.keys().push(5);
        }
        reread();
        break;
    default:
        break;
    }
}

} // namespace qn
