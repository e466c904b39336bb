#pragma once
// Diesel consumption estimate of a dual-fuel engine. The ECU does not measure the diesel flow, so
// the consumption Q is scaled from the user's calibration at a steady 100 km/h (consumption,
// calculator signal and engine speed at that moment) by the current signal and engine speed, or,
// on a QN-M4 diesel unit, taken from the throttle quantity P that the unit puts on a throttle input.

#include "link/LinkHooks.h" // FuelCalcInputs

#include <QString>
#include <cstdint>

namespace qn {

struct Config_Record;
struct ReadyStrings;
struct STS_Record;
class KeyQueue;
class LiveTable;

// Q in hundredths of a litre (or m3) per hour, or per 100 km with bit 0x20, from the throttle
// quantity P (hundredths). A calibration signal of 0 in the settings is replaced by 10 in the
// settings themselves, so that the next save stores the usable value. While the link is down the
// result is the calibrated consumption itself. The program hands it to the answer decoder as its
// DieselConsumption.
int32_t CalcDieselConsumption(int32_t P, const FuelCalcInputs &in, STS_Record &sts);
// CalcDieselConsumption over these settings, as the answer decoder's DieselConsumption.
DieselConsumption dieselEstimate(STS_Record &sts);

// ---- status and enabling ----

// The calculator is set up in the ECU: the software level sensor is the level sensor, it measures
// or works (state 32 or 128), and the ECU's switch byte 3 enables the calculator (bit 0x40).
bool fuelCalcConfigured(const Config_Record &c, uint8_t swlState);
// Recomputes CNP_Fuel_Calc (after every configuration answer and when the page is built) and
// returns the text key of the page's status button.
QString UpdateFccStatus(Config_Record &c, uint8_t swlState, bool connected);
// The status button: while connected and not set up, queues key 8, whose script sets the ECU up.
// Returns whether the key was queued.
bool fccStatusClicked(bool connected, const Config_Record &c, KeyQueue &keys);
// A spin box value of the page as its setting: nearest(value x scale), halves to even (scale 10
// for the consumption, 100 for the signal and the prices, 1 for the engine speed).
int32_t fccSetting(double value, int scale);

// ---- consumption labels ----

// Consumption is shown per 100 km when the ECU's Cut_Off_Flags has bit 0x20, else per hour.
bool consumptionPerHundredKm(const Config_Record &c);
// The unit of the consumption values 17..19.
QString consumptionUnit(const Config_Record &c, const ReadyStrings &texts);

// ---- the fuel averaging button ----

// Initial state of the button's hint when averaging begins: attribute 1 samples on gas, 2 mean
// gas consumption, 3 mean diesel consumption on gas, 4 samples on diesel, 5 mean diesel
// consumption on diesel.
inline constexpr const char *FuelAveragingStart = " 0: 1 1: 0 2: 0 3: 0 4: 0 5: 0";

struct FuelAveragingResult {
    enum class Timer { None, Start, Stop };
    QString text;           // the button's caption
    Timer timer = Timer::None; // what happens to the fuel timer element
};
// One averaging step of the fuel averaging button (while connected): its running means live in
// the button's hint; releasing the button clears them. timerSeconds: the fuel timer's count.
FuelAveragingResult UpdateFuelAveraging(QString &hint, bool down, bool gasOperation, const LiveTable &live,
                                  int timerSeconds, const ReadyStrings &texts);

} // namespace qn
