// The gas level: smoothing of the sender's reading, the level in bar, the software level sensor's
// state, level and texts, and the rules its configuration page calls.

#include "config/LevelSensor.h"
#include "data/RemoteControl.h"
#include "link/LinkFrame.h"
#include "link/ScriptEngine.h"
#include "records/Config_Record.h"
#include "records/EcuState.h"
#include "records/LiveValues.h"
#include "ui/Language.h"
#include "ui/STS_Record.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qn {
namespace {

// The fixture starts with the application running and GLS_Type 3, so the sender reading path is
// used unless a test sets type 5 or 1.
struct LevelSensorTest : ::testing::Test {
    QTemporaryDir dir;
    Config_Record config;
    STS_Record sts;
    LiveTable live;
    EcuState ecu;
    Language language{sts, dir.path(), QStringLiteral("en")};
    LevelSensor level{LevelSensor::Deps{config, sts, live, ecu, language}};
    // The panel's level step, which runs next after every answer.
    VirtualClock clock;
    KeyQueue keys;
    // RemoteControl is given the same records, so its Refresh sees what UpdateGasLevel left in ecu
    // and live.
    RemoteControl rc{RemoteControl::Deps{clock, config, sts, live, ecu, keys, {}}};

    LevelSensorTest()
    {
        sts.Run_App = true;
        config.GLS_Type = 3;
    }
    // One answer with a sender reading: returns the reading the panel then compares.
    int32_t answer(int32_t reading)
    {
        // UpdateGasLevel(true) replaces ecu.levelRaw with the smoothed value, which is why the
        // smoothed value is read back from the same field.
        ecu.levelRaw = reading;
        level.UpdateGasLevel(true);
        return ecu.levelRaw;
    }
    void softwareAnswer(uint8_t state, uint32_t counter)
    {
        // These two fields feed the software level sensor. They take effect only when GLS_Type is
        // 5; the last part of StatesWithoutALevelShowTheirText shows them read as 0 otherwise.
        ecu.swlStateByte = state;
        ecu.swlCounterRaw = counter;
        level.UpdateGasLevel(true);
    }
};

// Settings 0 to 4 map to windows 200, 100, 50, 10 and 1. Any other setting is corrected to 1
// ("Low") in place, both by smoothingWindow and by sensitivityKey.
TEST(Smoothing, WindowsAndNamesBySensitivity)
{
    const struct {
        int32_t setting;
        int window;
        const char *key;
        int32_t after;
    } cases[] = {{0, 200, "Minimal", 0}, {1, 100, "Low", 1},     {2, 50, "Middle", 2}, {3, 10, "High", 3},
                 {4, 1, "Maximal", 4},   {9, 100, "Low", 1},     {-1, 100, "Low", 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.setting);
        int32_t s = c.setting;
        EXPECT_EQ(smoothingWindow(s), c.window);
        EXPECT_EQ(s, c.after);
        s = c.setting;
        EXPECT_EQ(sensitivityKey(s), QString::fromLatin1(c.key));
        EXPECT_EQ(s, c.after);
    }
    std::vector<int32_t> steps;
    // nextSensitivity steps up to 4 and wraps to 0, so six presses from 0 give 1, 2, 3, 4, 0, 1.
    for (int32_t counter = 0, i = 0; i < 6; ++i)
        steps.push_back(counter = nextSensitivity(counter));
    EXPECT_EQ(steps, (std::vector<int32_t>{1, 2, 3, 4, 0, 1}));
}

TEST_F(LevelSensorTest, SmoothsOverTheWindowAndRebuildsWhenTheWindowChanges)
{
    // Window 1 averages the last two readings: (100+200)/2 = 150, then (200+300)/2 = 250.
    sts.GLS_Sensitiv = 4; // two samples
    EXPECT_EQ(answer(100), 100);
    EXPECT_EQ(answer(200), 150);
    EXPECT_EQ(answer(300), 250);

    // A changed window refills the buffer (window + 1 = 11 slots) with the new reading. The next
    // reading then gives (10*500 + 610)/11 = 510.
    sts.GLS_Sensitiv = 3; // eleven samples: rebuilt with the reading, shown unsmoothed
    EXPECT_EQ(answer(500), 500);
    EXPECT_EQ(level.smoothingBuffer(), std::vector<uint16_t>(11, 500));
    EXPECT_EQ(answer(610), 510);
    EXPECT_EQ(level.smoothingBuffer().size(), 11u);

    // Before the panel exists the reading is taken as it is.
    LevelSensor fresh{LevelSensor::Deps{config, sts, live, ecu, language}};
    ecu.levelRaw = 321;
    // With false, the reading passes through untouched and no buffer is built.
    fresh.UpdateGasLevel(false);
    EXPECT_EQ(ecu.levelRaw, 321);
    EXPECT_TRUE(fresh.smoothingBuffer().empty());
}

TEST_F(LevelSensorTest, TheLevelLightsCompareTheSmoothedReading)
{
    for (int i = 1; i <= 5; ++i)
        config.GLS_Position[size_t(i)] = uint16_t(40 * i + 20); // 60, 100, 140, 180, 220
    sts.GLS_Sensitiv = 4;
    ecu.modeByte = 4;
    answer(100);
    rc.Refresh();
    EXPECT_EQ(live.value(LV_GasLevel), 30); // 100 is above the first mark only
    answer(200);
    rc.Refresh();
    EXPECT_EQ(live.value(LV_GasLevel), 60); // compared as 150, not 200
}

TEST(LevelInBar, SenderVoltageAgainstTheVoltageAt200Bar)
{
    // A reading of 350 against a 200-bar setting of 171 yields 200 bar, and half the reading
    // yields 100. A setting of 0 returns 0 instead of dividing. 0.57 V converts to 56, not rounded
    // up to 57.
    EXPECT_EQ(levelInBar(350, 171), 200);
    EXPECT_EQ(levelInBar(175, 171), 100);
    EXPECT_EQ(levelInBar(0, 171), 0);
    EXPECT_EQ(levelInBar(1023, 0), 0); // an unusable setting, no division by zero
    EXPECT_EQ(barVoltFromVolts(0.57), 56);
    EXPECT_EQ(barVoltFromVolts(1.71), 171);
}

TEST_F(LevelSensorTest, LevelInBarAndItsMaximum)
{
    // With GLS_Dim set, UpdateGasLevel writes the bar value into LV_GasLevel itself. The maximum
    // is 200 for a sender but stays 100 for the software sensor (type 5) and in percent.
    sts.GLS_Dim = true;
    live.setValue(LV_GasLevel, 5);
    answer(350);
    EXPECT_EQ(live.value(LV_GasLevel), 200);
    EXPECT_EQ(gasLevelMaximum(config, sts), 200);
    config.GLS_Type = 5;
    EXPECT_EQ(gasLevelMaximum(config, sts), 100);
    config.GLS_Type = 3;
    sts.GLS_Dim = false;
    EXPECT_EQ(gasLevelMaximum(config, sts), 100);
    live.setValue(LV_GasLevel, 5);
    answer(350);
    EXPECT_EQ(live.value(LV_GasLevel), 5); // in percent the panel's level step sets it
}

TEST_F(LevelSensorTest, NoSenderShowsFullEvenInBar)
{
    // For type 1 the answer still writes the bar value, even above 100. The panel's Refresh then
    // forces the level to 100.
    config.GLS_Type = 1;
    sts.GLS_Dim = true;
    ecu.modeByte = 4;
    answer(175);
    EXPECT_EQ(live.value(LV_GasLevel), 100); // the bar value of 175
    answer(700);
    EXPECT_GT(live.value(LV_GasLevel), 100);
    rc.Refresh();
    EXPECT_EQ(live.value(LV_GasLevel), 100);
}

TEST(SoftwareLevel, HoursReferenceAndLevel)
{
    // The counter converts to hours at 8.888…e-9 h per count, so 112500000 counts is 1 h. The
    // reference is etalon*0.01864135 h, so 2000 gives 37.2827.
    EXPECT_DOUBLE_EQ(injectorHours(112500000), 1.0);
    EXPECT_NEAR(referenceHours(2000), 37.2827, 1e-9);
    // The level is 100 minus the used share: 9.32/37.2827 is 25 %, giving 75. Anything at or past
    // the reference clamps to 0, and etalon 0 gives no value.
    EXPECT_EQ(softwareLevel(9.32, 2000), 75);
    EXPECT_EQ(softwareLevel(0, 2000), 100);
    EXPECT_EQ(softwareLevel(40, 2000), 0); // beyond the reference
    EXPECT_FALSE(softwareLevel(5, 0).has_value());
    // Halves go to the even neighbour: 12.5 % used gives 12.
    EXPECT_EQ(softwareLevel(referenceHours(2000) * 0.125, 2000), 88);
    // etalonFromHours picks the smallest etalon whose tenths reach the entry: 373/0.1864135 =
    // 2000.9, so 2001; 1000 h gives 53645. Zero and negative entries give 0.
    EXPECT_EQ(etalonFromHours(37.3), 2001);
    EXPECT_EQ(etalonFromHours(0), 0);
    EXPECT_EQ(etalonFromHours(-4), 0);
    EXPECT_EQ(etalonFromHours(1000), 53645);
    for (double h : {0.1, 1.0, 12.3, 37.3, 99.9, 500.0}) {
        const uint16_t e = etalonFromHours(h);
        EXPECT_GE(int(e * 0.1864135), int(h * 10)) << h; // never below the entry in tenths
        EXPECT_LT(int((e - 1) * 0.1864135), int(h * 10)) << h;
    }
}

TEST_F(LevelSensorTest, WorkingModeComputesTheLevel)
{
    config.GLS_Type = 5;
    config.SWL_Etalon = 2000;
    live.setValue(LV_GasLevel, 33);
    // Dividing 9.32 h by the hours-per-count factor gives the counter for 25 % used, so working
    // state 0x80 shows 75.
    softwareAnswer(0x80, uint32_t(9.32 / 8.888888888888889e-9));
    EXPECT_EQ(level.state(), 0x80);
    EXPECT_EQ(live.value(LV_GasLevel), 75);
    EXPECT_TRUE(level.LevelAvailable());
    // With no reference (etalon 0), softwareLevel has no value and the level already shown is left
    // as it was.
    config.SWL_Etalon = 0;
    live.setValue(LV_GasLevel, 33);
    softwareAnswer(0x80, 1000);
    EXPECT_EQ(live.value(LV_GasLevel), 33);
}

TEST_F(LevelSensorTest, StatesWithoutALevelShowTheirText)
{
    config.GLS_Type = 5;
    // The maximum of 3 bounds the sweep that SoftwareLevelText(true) draws while collecting.
    live[LV_GasLevel].maximum = 3;
    const ReadyStrings &r = language.ready();

    softwareAnswer(0x10, 0);
    EXPECT_FALSE(level.LevelAvailable());
    live.setValue(LV_GasLevel, 40);
    // For the waiting states the text is fixed and the level is forced to 0.
    EXPECT_EQ(level.SoftwareLevelText(true), r.CFG_SWL_WaitSet);
    EXPECT_EQ(live.value(LV_GasLevel), 0);

    softwareAnswer(0x20, 112500000);
    EXPECT_FALSE(level.LevelAvailable());
    std::vector<int32_t> sweep;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(level.SoftwareLevelText(true), r.CFG_SWL_Collect + QStringLiteral(" 1.00000, ") + r.DIM_H);
        sweep.push_back(live.value(LV_GasLevel));
    }
    // Each call while collecting moves the bar one step and wraps past the maximum of 3. Calling
    // with false sets it to 0. The hours are printed to five decimals, so 123456789 counts gives
    // 1.09739.
    EXPECT_EQ(sweep, (std::vector<int32_t>{1, 2, 3, 0, 1}));
    level.SoftwareLevelText(false);
    EXPECT_EQ(live.value(LV_GasLevel), 0);
    softwareAnswer(0x20, 123456789);
    EXPECT_EQ(level.SoftwareLevelText(false), r.CFG_SWL_Collect + QStringLiteral(" 1.09739, ") + r.DIM_H);

    softwareAnswer(0x40, 0);
    live.setValue(LV_GasLevel, 40);
    EXPECT_EQ(level.SoftwareLevelText(true), r.CFG_SWL_WaitJob);
    EXPECT_EQ(live.value(LV_GasLevel), 0);

    // Another sensor type: the state and counter read 0 whatever the answer carries.
    config.GLS_Type = 3;
    softwareAnswer(0x20, 5000);
    EXPECT_EQ(level.state(), 0);
    EXPECT_EQ(level.counter(), 0u);
    EXPECT_TRUE(level.LevelAvailable());
}

TEST_F(LevelSensorTest, PageViewByState)
{
    const ReadyStrings &r = language.ready();
    int refreshed = 0;
    // onPageRefresh runs once for each answer handled, which is why one softwareAnswer gives
    // exactly 1.
    level.onPageRefresh = [&] { ++refreshed; };
    softwareAnswer(0x20, 5000); // a sender: not installed
    EXPECT_EQ(refreshed, 1);
    // When the sensor type is not 5, the page shows "not installed", offers set-up on the mode
    // button and shows zero values.
    LevelSensor::PageView v = level.softwareLevelPage();
    EXPECT_EQ(v.state, r.CFG_SWL_Off);
    EXPECT_EQ(v.state, QStringLiteral("Software level sensor not installed"));
    EXPECT_EQ(v.modeButton, r.Set + QStringLiteral(" ?"));
    EXPECT_EQ(v.current, QStringLiteral("000000"));
    EXPECT_EQ(v.reference, 0.0);

    config.GLS_Type = 5;
    config.SWL_Etalon = 2000;
    const struct {
        uint8_t state;
        QString text;
        QString current;
    } cases[] = {{0x10, r.CFG_SWL_WaitSet, QStringLiteral("000000")},
                 {0x20, r.CFG_SWL_Collect, QStringLiteral("1.0000")},
                 {0x40, r.CFG_SWL_WaitJob, QStringLiteral("000000")},
                 {0x80, r.CFG_SWL_Working, QStringLiteral("1.0000")}};
    // Hours are shown to four decimals only while collecting (0x20) or working (0x80); the waiting
    // states show "000000". The reference always comes from SWL_Etalon.
    for (const auto &c : cases) {
        softwareAnswer(c.state, 112500000);
        v = level.softwareLevelPage();
        EXPECT_EQ(v.state, c.text);
        EXPECT_EQ(v.current, c.current);
        EXPECT_EQ(v.modeButton, r.Switch_Mode);
        EXPECT_NEAR(v.reference, 37.2827, 1e-9);
    }
}

TEST_F(LevelSensorTest, PageButtonsPrepareTheCommandsAndQueueThem)
{
    LinkFrame frame;
    // With type 3 installed, button 3 installs the sensor: type 5 is written into the record and
    // prepared at address 93 with the options byte. Key 5 is queued, and event 14 is posted 2000
    // ms later to re-read.
    ScriptEngine script{ScriptEngine::Env{frame, ecu, config, {}, {}, {}, {}}};
    std::vector<std::pair<int, int>> posted;
    auto post = [&](int code, int delay) { posted.push_back({code, delay}); };
    config.GLS_Type = 3;
    config.GLS_Options = 0x01;
    softwareAnswer(0, 0);

    level.pageButton(3, script, post); // install
    EXPECT_EQ(config.GLS_Type, 5);
    EXPECT_EQ(script.prepared.address, 93);
    EXPECT_EQ(script.prepared.first, 5);
    EXPECT_EQ(script.prepared.second, 0x01);
    EXPECT_EQ(script.keys().pop(), 5);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted.back(), std::make_pair(14, 2000));

    softwareAnswer(0x10, 0);
    // Once installed, button 3 switches mode instead (command 2, key 6). Button 0 clears the total
    // with command 4 and posts nothing.
    level.pageButton(3, script, post); // switch mode
    EXPECT_EQ(script.levelCommand, 2);
    EXPECT_EQ(script.keys().pop(), 6);
    EXPECT_EQ(posted.size(), 2u);

    level.pageButton(0, script, post); // clear the current total: no re-read
    EXPECT_EQ(script.levelCommand, 4);
    EXPECT_EQ(script.keys().pop(), 6);
    EXPECT_EQ(posted.size(), 2u);

    level.setReferenceHours(37.3);
    EXPECT_EQ(config.SWL_Etalon, 2001);
    // A second press before key 5 is served queues no second key, but every set press and the
    // clear still post. That is three more posts, five in all.
    level.pageButton(2, script, post); // set, twice before the key is served: sent once
    level.pageButton(2, script, post);
    EXPECT_EQ(script.keys().count(), 1);
    EXPECT_EQ(script.prepared.address, 94);
    EXPECT_EQ(script.prepared.first, 2001 >> 8);
    EXPECT_EQ(script.prepared.second, 2001 & 0xFF);
    EXPECT_EQ(script.keys().pop(), 5);

    level.pageButton(1, script, post); // clear the reference
    EXPECT_EQ(config.SWL_Etalon, 0);
    EXPECT_EQ(script.prepared.address, 94);
    EXPECT_EQ(script.prepared.first, 0);
    EXPECT_EQ(script.prepared.second, 0);
    EXPECT_EQ(script.keys().pop(), 5);
    EXPECT_EQ(posted.size(), 5u);
}

} // namespace
} // namespace qn
