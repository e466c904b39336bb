/*
 * Exercises the diesel fuel calculator through its free functions, with no window or link
 * involved. A table of hand-worked rows feeds one parameterised test. Each row fills the
 * calibration in an STS_Record and the FuelCalcInputs, then compares CalcDieselConsumption with
 * the expected Q. Separate tests cover the zero calibration signal, saturation, the status text
 * and its set-up button, the spin-box rounding and the unit choice. The last test covers the
 * running means that UpdateFuelAveraging keeps inside a hint string, which readAttribute reads
 * back.
 */
#include "config/FuelCalc.h"
#include "link/ScriptEngine.h"
#include "records/Config_Record.h"
#include "records/DashboardModel.h"
#include "records/LiveValues.h"
#include "ui/Language.h"
#include "ui/STS_Record.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

namespace qn {
namespace {

// One table row. It holds the three calibration settings, the link state, the cut-off flags, the
// live signal, rpm, speed, the throttle quantity P and the Q expected for them.
struct FuelCase {
    const char *name;
    int32_t consump, speedCal, rpmCal; // FCC_Consump, FCC_Speed, FCC_RPM
    bool connected;
    uint8_t flags;
    int32_t signal, rpm, speed, P;
    int32_t expectedQ;
};

// Lets gtest print a failing row by its name instead of dumping the struct's bytes.
void PrintTo(const FuelCase &c, std::ostream *os) { *os << c.name; }

// Expected values worked out by hand: x = C*S/V or C*S*rpm/(N*V), x/10 for the throttle quantity,
// x*10/speed per 100 km, all held in single precision, then Q = trunc(x*10 + 5).
const FuelCase fuelCases[] = {
    {"defaults", 70, 300, 0, true, 0x00, 150, 0, 0, 0, 355},
    {"engine speed scaling", 70, 300, 2000, true, 0x00, 300, 3000, 0, 0, 1055},
    {"per 100 km while standing", 70, 300, 0, true, 0x20, 150, 0, 0, 0, 5},
    {"per 100 km, negative speed", 70, 300, 0, true, 0x20, 150, 0, -3, 0, 5},
    {"per 100 km at 50 km/h", 70, 300, 0, true, 0x20, 150, 0, 50, 0, 75},
    {"per 100 km at 250 km/h", 70, 300, 0, true, 0x20, 150, 0, 250, 0, 18}, // 1.4f < 1.4
    {"throttle quantity", 70, 300, 0, true, 0x10, 150, 3000, 0, 1234, 1239},
    {"throttle quantity in single precision", 70, 300, 0, true, 0x10, 0, 0, 0, 638, 642},
    {"throttle quantity per 100 km", 70, 300, 0, true, 0x30, 0, 0, 100, 1000, 105},
    {"not connected", 70, 300, 0, false, 0x00, 150, 3000, 50, 1234, 700},
    {"not connected ignores the flags", 85, 300, 0, false, 0x30, 150, 3000, 0, 1234, 850},
    {"products beyond 32 bits", 1000, 500, 5000, true, 0x00, 500, 5000, 0, 0, 10005},
    {"zero signal", 70, 300, 2000, true, 0x00, 0, 3000, 0, 0, 5},
};

class FuelCalcCases : public ::testing::TestWithParam<FuelCase> {};

// Traced rows: "defaults" gives 70*150/300 = 35, and trunc(35*10 + 5) = 355. "Engine speed
// scaling" gives 70*300*3000/(2000*300) = 105, so 1055. "Per 100 km at 50 km/h" gives 35*10/50 =
// 7, so 75. "Not connected" skips the formula: 70*10 = 700, with no +5.
TEST_P(FuelCalcCases, GivesHandComputedConsumption)
{
    const FuelCase &c = GetParam();
    STS_Record sts;
    sts.FCC_Consump = c.consump;
    sts.FCC_Speed = c.speedCal;
    sts.FCC_RPM = c.rpmCal;
    FuelCalcInputs in;
    in.connected = c.connected;
    in.cutOffFlags = c.flags;
    in.signal = c.signal;
    in.rpm = c.rpm;
    in.speed = c.speed;
    EXPECT_EQ(CalcDieselConsumption(c.P, in, sts), c.expectedQ) << c.name;
    // Every table row has a non-zero FCC_Speed, so the settings must come out unchanged.
    EXPECT_EQ(sts.FCC_Speed, c.speedCal) << "a usable calibration is left alone";
}

INSTANTIATE_TEST_SUITE_P(Table, FuelCalcCases, ::testing::ValuesIn(fuelCases));

// A zero divisor in the settings is replaced by 10 and written back into the STS_Record, and the
// result is then computed with it.
TEST(FuelCalc, ZeroCalibrationSignalBecomesTenInTheSettings)
{
    STS_Record sts;
    sts.FCC_Speed = 0;
    FuelCalcInputs in;
    in.connected = true;
    in.signal = 150;
    // 70 * 150 / 10 = 1050.
    EXPECT_EQ(CalcDieselConsumption(0, in, sts), 10505);
    EXPECT_EQ(sts.FCC_Speed, 10);
}

// Neither the offline path nor the throttle quantity path divides by FCC_Speed, so the zero stays.
// Offline gives 70*10 = 700. The throttle path gives 500/10 = 50, so 505.
TEST(FuelCalc, ZeroCalibrationSignalKeptWhenNotUsed)
{
    FuelCalcInputs in;
    in.signal = 150;

    STS_Record offline;
    offline.FCC_Speed = 0;
    in.connected = false;
    EXPECT_EQ(CalcDieselConsumption(0, in, offline), 700);
    EXPECT_EQ(offline.FCC_Speed, 0);

    STS_Record throttle;
    throttle.FCC_Speed = 0;
    in.connected = true;
    in.cutOffFlags = 0x10;
    EXPECT_EQ(CalcDieselConsumption(500, in, throttle), 505);
    EXPECT_EQ(throttle.FCC_Speed, 0);
}

// Here 2e9 * 2e9 * 2e9 cannot fit in 32 bits. The result must clamp to INT32_MAX rather than wrap
// to a negative or small value.
TEST(FuelCalc, AbsurdSettingsSaturateInsteadOfWrapping)
{
    STS_Record sts;
    sts.FCC_Consump = 2000000000;
    sts.FCC_Speed = 1;
    sts.FCC_RPM = 1;
    FuelCalcInputs in;
    in.connected = true;
    in.signal = 2000000000;
    in.rpm = 2000000000;
    EXPECT_EQ(CalcDieselConsumption(0, in, sts), INT32_MAX);

    in.connected = false;
    EXPECT_EQ(CalcDieselConsumption(0, in, sts), INT32_MAX); // 2e9 * 10 does not fit
}

// The calculator counts as set up only when GLS_Type is 5, the state byte has 0x80 or 0x20, and
// Switch_byte_3 has bit 0x40. While the link is down the status is "Not_Defined" and CNP_Fuel_Calc
// reads true.
TEST(FuelCalcStatus, SetUpOnlyWithTheSoftwareSensorMeasuringOrWorkingAndTheEnableBit)
{
    const struct {
        uint8_t type, state, switch3;
        bool connected;
        bool configured;
        const char *status;
    } cases[] = {
        {5, 0x40, 0x40, true, false, "CFG_FCC_Not_Active"}, {5, 0x20, 0x40, true, true, "CFG_FCC_Active"},
        {5, 0x80, 0x40, true, true, "CFG_FCC_Active"},      {5, 0x80, 0x00, true, false, "CFG_FCC_Not_Active"},
        {3, 0x80, 0x40, true, false, "CFG_FCC_Not_Active"}, {5, 0x10, 0xFF, true, false, "CFG_FCC_Not_Active"},
        {5, 0x80, 0x40, false, true, "CFG_FCC_Not_Defined"},
    };
    for (const auto &c : cases) {
        Config_Record cfg;
        cfg.GLS_Type = c.type;
        cfg.Switch_byte_3 = c.switch3;
        // CNP_Fuel_Calc is seeded with the opposite of the expected value, so the check below
        // proves that UpdateFccStatus writes it.
        cfg.CNP_Fuel_Calc = !c.configured;
        EXPECT_EQ(UpdateFccStatus(cfg, c.state, c.connected), QString::fromLatin1(c.status));
        EXPECT_EQ(cfg.CNP_Fuel_Calc, c.configured);

        // The status button sets the calculator up only while connected and not set up.
        KeyQueue keys;
        EXPECT_EQ(fccStatusClicked(c.connected, cfg, keys), c.connected && !c.configured);
        // Popping an empty KeyQueue yields 0, so this checks both that key 8 was queued and that
        // nothing was queued when the button is refused.
        EXPECT_EQ(keys.pop(), c.connected && !c.configured ? 8 : 0);
    }
}

// fccSetting multiplies the spin-box value by the scale and rounds halves to even: 0.125*100 =
// 12.5 gives 12, 0.375*100 = 37.5 gives 38, and 2500.5 gives 2500.
TEST(FuelCalcPage, SpinBoxValuesRoundHalvesToEven)
{
    EXPECT_EQ(fccSetting(7.0, 10), 70);
    EXPECT_EQ(fccSetting(3.0, 100), 300);
    EXPECT_EQ(fccSetting(0.125, 100), 12); // 12.5
    EXPECT_EQ(fccSetting(0.375, 100), 38); // 37.5
    EXPECT_EQ(fccSetting(2500.5, 1), 2500);
}

TEST(ConsumptionUnit, PerHundredKmWithBit0x20)
{
    // Language needs a folder for its files, and the temporary one keeps the run from touching
    // real settings.
    QTemporaryDir dir;
    STS_Record sts;
    Language lang(sts, dir.path(), QStringLiteral("en"));
    Config_Record c;
    EXPECT_FALSE(consumptionPerHundredKm(c));
    EXPECT_EQ(consumptionUnit(c, lang.ready()), lang.ready().DIM_L_m3_H);
    // Only bit 0x20 of Cut_Off_Flags selects litres per 100 km. A default record has it clear and
    // shows the per-hour unit.
    c.Cut_Off_Flags = 0x20;
    EXPECT_TRUE(consumptionPerHundredKm(c));
    EXPECT_EQ(consumptionUnit(c, lang.ready()), lang.ready().DIM_L_m3_100km);
}

TEST(FuelAveraging, RunningMeansPerFuelAndTheButtonText)
{
    ReadyStrings texts;
    texts.Averaging = QStringLiteral("Averaging");
    texts.Averaging_Short = QStringLiteral("Avg");
    LiveTable live;
    QString hint;

    // Attribute 1 is the sample count, 2 the mean of LV_GasConsumption, and 3 the mean of
    // LV_DieselOnGas/10. The first call starts the timer and shows 00:00:00 even with 99 seconds
    // passed.
    live.setValue(LV_DieselOnGas, 300); // a = 30
    live.setValue(LV_GasConsumption, 20);
    FuelAveragingResult r = UpdateFuelAveraging(hint, true, true, live, 99, texts);
    EXPECT_EQ(r.timer, FuelAveragingResult::Timer::Start);
    EXPECT_EQ(r.text, QStringLiteral("Avg ... 00:00:00"));
    EXPECT_DOUBLE_EQ(readAttribute(hint, 1), 1);
    EXPECT_DOUBLE_EQ(readAttribute(hint, 2), 20);
    EXPECT_DOUBLE_EQ(readAttribute(hint, 3), 30);

    live.setValue(LV_DieselOnGas, 409); // a = 40 (integer division)
    live.setValue(LV_GasConsumption, 40);
    // 3725 s = 1 h 2 min 5 s. The means become (20+40)/2 = 30 and (30+40)/2 = 35, with a sample
    // count of 2.
    r = UpdateFuelAveraging(hint, true, true, live, 3725, texts);
    EXPECT_EQ(r.timer, FuelAveragingResult::Timer::None);
    EXPECT_EQ(r.text, QStringLiteral("Avg ... 01:02:05"));
    EXPECT_DOUBLE_EQ(readAttribute(hint, 1), 2);
    EXPECT_DOUBLE_EQ(readAttribute(hint, 2), 30);
    EXPECT_DOUBLE_EQ(readAttribute(hint, 3), 35);

    // On diesel the diesel means go on separately.
    live.setValue(LV_DieselOnDiesel, 500);
    // On diesel (third argument false), attributes 4 and 5 count and average LV_DieselOnDiesel/10:
    // (50+60)/2 = 55. The gas means are left as they were.
    UpdateFuelAveraging(hint, true, false, live, 4, texts);
    live.setValue(LV_DieselOnDiesel, 600);
    UpdateFuelAveraging(hint, true, false, live, 5, texts);
    EXPECT_DOUBLE_EQ(readAttribute(hint, 4), 2);
    EXPECT_DOUBLE_EQ(readAttribute(hint, 5), 55);
    EXPECT_DOUBLE_EQ(readAttribute(hint, 3), 35);

    // Turning averaging off clears the whole hint, stops the timer and restores the plain button
    // text.
    r = UpdateFuelAveraging(hint, false, true, live, 6, texts);
    EXPECT_TRUE(hint.isEmpty());
    EXPECT_EQ(r.timer, FuelAveragingResult::Timer::Stop);
    EXPECT_EQ(r.text, QStringLiteral("Averaging"));
}

} // namespace
} // namespace qn
