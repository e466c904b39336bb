#pragma once
// The gas level (live value 15) from the tank's level sender or from the ECU's software level
// sensor. A sender's raw reading jumps with the gas sloshing in the tank, so it is smoothed over a
// window of answers before the remote-control panel compares it with the five level marks (or, for
// a pressure sender of a compressed-gas cylinder, turns it into bar). A car without a usable sender
// can have its level estimated by the ECU instead: it adds up the gas injectors' opening time and
// the level falls from 100 % to 0 % as that total grows to a reference measured once on a full
// tank. The ECU runs the measurement as a small state machine that the tool mirrors, advances and
// clears through the key queue.
//
// The configuration pages that edit these settings call the page rules at the end of this header.

#include "records/Config_Record.h" // GlsType
#include "records/EcuState.h"     // Swl

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace qn {

struct STS_Record;
class Language;
class LiveTable;
class ScriptEngine;

// ---- smoothing and the level in bar ----

// The smoothing window (samples) of a smoothing level 0..4: 200, 100, 50, 10, 1. Any other level is
// first set back to 1 in the setting itself.
int smoothingWindow(int32_t &sensitivity);
// The text key of a smoothing level's name ("Minimal" .. "Maximal"), with the same repair.
QString sensitivityKey(int32_t &sensitivity);
// The page's "Change" button: 0 -> 1 -> 2 -> 3 -> 4 -> 0.
int32_t nextSensitivity(int32_t counter);
// The sender voltage at 200 bar entered on the page, in volts, as the setting (hundredths,
// truncated: 0.57 is stored as 56, since 0.57 * 100 lies just below 57).
int32_t barVoltFromVolts(double volts);
// The level in bar of a reading R (0..1023 for 0..5 V): 200 bar times the sender voltage R / 204.6
// over the voltage at 200 bar (barVolt hundredths of a volt). An unusable voltage of 0 gives 0.
int32_t levelInBar(int32_t R, int32_t barVolt);
// Whether the dashboard shows the level in bar: a sender (not the software sensor) and the bar
// setting.
bool levelShownInBar(const Config_Record &c, const STS_Record &s);
// The maximum of live value 15: 200 bar, or 100 %.
int32_t gasLevelMaximum(const Config_Record &c, const STS_Record &s);

// ---- the software level sensor's arithmetic ----

// Hours of injector opening of a count total (one count is 32 us).
double injectorHours(uint32_t counter);
// Hours of a reference total (units of 2^21 counts, 0.01864135 hours each).
double referenceHours(uint16_t etalon);
// The level in working mode: 100 minus the used share, rounded half to even, within 0..100;
// nothing when there is no reference.
std::optional<int32_t> softwareLevel(double hours, uint16_t etalon);
// The reference entered in hours on the page: never below the entry when shown again in tenths of
// an hour (37.3 gives 2001, not 2000).
uint16_t etalonFromHours(double value);

class LevelSensor {
public:
    struct Deps {
        Config_Record &config;
        STS_Record &settings;
        LiveTable &live;
        EcuState &ecu;
        const Language &language; // the ready strings: state texts and the hour unit
    };

    explicit LevelSensor(Deps deps);

    // Once per live-data answer, after the live values are set and before the remote-control
    // panel's refresh. With the software sensor in use it mirrors its state and computes the level;
    // otherwise it smooths the sender's reading (kept in the ECU state for the panel's level step;
    // only once smoothing is set, which the window does when its panel exists) and computes the
    // level in bar. Ends with onPageRefresh.
    void UpdateGasLevel(bool smoothing);

    // Whether the level number is meaningful: not while the software sensor waits or measures.
    bool LevelAvailable() const;
    // The text shown in place of the level while it is not available. While the reference is
    // measured on gas the level sweeps up, so that bar displays show the measurement running.
    QString SoftwareLevelText(bool gasOperation);

    uint8_t state() const;
    uint32_t counter() const { return m_counter; }
    double hours() const { return injectorHours(m_counter); }
    const std::vector<uint16_t> &smoothingBuffer() const { return m_buffer; }

    // The software level sensor page refreshes itself here while it is shown.
    std::function<void()> onPageRefresh;

    // ---- the software level sensor page ----
    struct PageView {
        QString current;     // row 0: the injector hours in states 32 and 128, else "000000"
        double reference = 0; // row 1's spin box: the reference in hours (0 when not installed)
        QString state;       // row 3: the state's text
        QString modeButton;  // row 3's button: "Set ?" while not installed, else "Switch_Mode"
    };
    PageView softwareLevelPage() const;
    // The spin box: the reference (sent only by the Set button).
    void setReferenceHours(double value);
    // The page's buttons by tag: 0 clear the current total, 1 clear the reference, 2 set the
    // reference, 3 switch mode (or install the sensor while it is not installed). Commands go
    // through the key queue; all but the first have the configuration read again 2 s later.
    void pageButton(int tag, ScriptEngine &script, const std::function<void(int code, int delayMs)> &postEvent);

private:
    void updateSoftwareLevel();
    void smooth();

    Deps m_d;
    uint32_t m_counter = 0;
    std::vector<uint16_t> m_buffer;
};

} // namespace qn
