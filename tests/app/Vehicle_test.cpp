// The vehicle end to end in virtual time, with the program's rules wired as in the window and the
// simulated ECU in-process: the remote-control panel switching the car between gas and petrol,
// the software level sensor taken through its states from its page's rules, the fuel calculator
// set up by key 8, the labels after a configuration answer, and the data log.

#include "EcuModel.h"
#include "EcuResponder.h"
#include "InProcessEcu.h"
#include "app/AppCore.h"
#include "config/FuelCalc.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>

using namespace qn;

namespace {

using test::NoBluetooth;
using test::SimPorts;

std::string leds(const LedPattern &p)
{
    std::string s;
    for (int i = 0; i < LedCount; ++i)
        if (p[size_t(i)])
            s += char('0' + i);
    return s.empty() ? "-" : s;
}

struct VehicleTest : ::testing::Test {
    QTemporaryDir dir;
    VirtualClock clock;
    FixedClock date{QDateTime(QDate(2021, 6, 10), QTime(14, 5, 0))};
    sim::EcuModel model;
    sim::EcuResponder ecu{model};
    SimPorts ports{clock, ecu};
    NoBluetooth bluetooth;
    std::unique_ptr<AppCore> core;
    std::vector<QString> messages;
    std::vector<std::vector<NameLabel>> labels;

    void start(bool logging = false)
    {
        const Paths paths = computeDevelopmentPaths(dir.filePath("qndiag"), dir.path(), QLatin1Char('/'));
        QDir().mkpath(paths.logFolder);
        QFile::copy(QStringLiteral(QN_RESOURCES "/qndiag.dat"), paths.temperatureFile);
        AppCore::Deps deps{clock, paths, ports, bluetooth, QStringLiteral("en"), 1280, 800, {}};
        deps.clock = &date;
        core = std::make_unique<AppCore>(deps);
        core->settings.sts.CON_Type = false;
        core->settings.sts.CON_Port = ports.name;
        core->settings.sts.CON_Auto = true;
        core->settings.sts.LOG_Active = logging;
        core->startupDashboard();
        core->onNameLabels = [this](const std::vector<NameLabel> &l) { labels.push_back(l); };
        uint64_t serial = 0;
        core->messages.onChanged = [this, serial]() mutable {
            if (core->messages.visible() && core->messages.serial() != serial) {
                serial = core->messages.serial();
                messages.push_back(core->messages.text());
            }
        };
        // Event 1 of the window builds the panel.
        core->window.completeStartup = [this] { core->remote.build(core->settings.sts.RC_Width); };
        core->formShow();
    }
    // Advances virtual time (and with it the ECU and the date) until pred holds, at most ms.
    bool runUntil(const std::function<bool()> &pred, int ms)
    {
        for (int t = 0; t < ms && !pred(); t += 50) {
            clock.advance(50);
            if (clock.nowMs() % 1000 == 0)
                date.addSecs(1);
        }
        return pred();
    }
    void run(int ms)
    {
        runUntil([] { return false; }, ms);
    }
};

TEST_F(VehicleTest, ThePanelSwitchesTheCarBetweenGasAndPetrolAndFollowsIt)
{
    start();
    ASSERT_TRUE(runUntil([&] { return core->link.connected; }, 5000));
    EXPECT_TRUE(core->remote.shown());
    // The ECU starts cold in the switch-over state: the petrol LED steady, LED 5 blinking.
    run(600);
    EXPECT_EQ(core->link.ecu.modeByte, 2);
    EXPECT_EQ(core->remote.animationMode(), RcAnimation::SwitchOver);
    ASSERT_TRUE(runUntil([&] { return core->link.ecu.modeByte == 4; }, 60000)); // warm: on gas
    run(300);
    EXPECT_FALSE(core->remote.animating());
    EXPECT_EQ(leds(core->remote.pattern()), "12345"); // a full tank against the five marks
    EXPECT_EQ(core->live.value(LV_GasLevel), 100);

    core->remote.pressPicture();
    ASSERT_TRUE(runUntil([&] { return core->link.ecu.modeByte == 1; }, 5000));
    EXPECT_EQ(model.fuelMode(), sim::Mode::Petrol);
    EXPECT_EQ(leds(core->remote.pattern()), "0");

    core->remote.pressPicture(); // next mode: the switch-over, and the warm ECU goes on gas
    ASSERT_TRUE(runUntil([&] { return core->link.ecu.modeByte == 4; }, 5000));
    EXPECT_EQ(leds(core->remote.pattern()), "12345");

    core->remote.requestPetrol();
    ASSERT_TRUE(runUntil([&] { return model.fuelMode() == sim::Mode::Petrol; }, 5000));
    core->remote.requestGas();
    ASSERT_TRUE(runUntil([&] { return model.fuelMode() == sim::Mode::Gas; }, 5000));

    // The tank drains on gas: the level lights go out one by one.
    std::set<std::string> seen;
    for (int i = 0; i < 60 * 60 && seen.size() < 4; ++i) {
        run(1000);
        seen.insert(leds(core->remote.pattern()));
    }
    EXPECT_GE(seen.size(), 4u);
}

TEST_F(VehicleTest, ConfigurationAnswerSetsTheLevelMaximumAndTheLabels)
{
    start();
    core->settings.sts.GLS_Dim = true;
    ASSERT_TRUE(runUntil([&] { return !labels.empty(); }, 5000)); // the configuration answer
    EXPECT_EQ(core->live[LV_GasLevel].maximum, 200);
    bool bar = false;
    for (const NameLabel &l : labels.back())
        bar |= l.label.endsWith(QStringLiteral(", ") + core->language.ready().DIM_Bar);
    EXPECT_TRUE(bar);
    // In bar the sender's reading gives the pressure: a full tank reads about 4 V, which is about
    // 468 bar for a sender that gives 1.71 V at 200 bar; the panel leaves the bar value alone.
    ASSERT_TRUE(runUntil([&] { return core->link.ecu.modeByte == 4; }, 60000));
    run(500);
    EXPECT_GE(core->live.value(LV_GasLevel), 400);
    EXPECT_LE(core->live.value(LV_GasLevel), 470);
    EXPECT_EQ(leds(core->remote.pattern()), "12345");
}

TEST_F(VehicleTest, SoftwareLevelSensorThroughItsStatesFromItsPage)
{
    start();
    ASSERT_TRUE(runUntil([&] { return core->link.ecu.modeByte == 4; }, 60000));
    auto post = [&](int code, int delay) { core->events.post(uint8_t(code), delay); };
    auto press = [&](int tag) { core->level.pageButton(tag, core->link.script, post); };

    press(3); // install
    ASSERT_TRUE(runUntil([&] { return core->level.state() == 0x10; }, 5000));
    run(2500); // the configuration is read again
    EXPECT_EQ(core->config.GLS_Type, 5);
    EXPECT_FALSE(core->level.LevelAvailable());
    EXPECT_EQ(core->remote.animationMode(), RcAnimation::WaitSet);

    press(3); // measure the reference
    ASSERT_TRUE(runUntil([&] { return core->level.state() == 0x20; }, 5000));
    EXPECT_EQ(core->remote.animationMode(), RcAnimation::Collect);
    run(10 * 60 * 1000); // ten minutes of driving on gas
    EXPECT_GT(core->level.hours(), 0.0);

    press(3); // the measured total becomes the reference
    ASSERT_TRUE(runUntil([&] { return core->level.state() == 0x40; }, 5000));
    run(2500);
    const uint16_t etalon = core->config.SWL_Etalon;
    EXPECT_GT(etalon, 0);
    EXPECT_EQ(core->remote.animationMode(), RcAnimation::WaitJob);

    press(3); // working mode: the level follows the injector total
    ASSERT_TRUE(runUntil([&] { return core->level.state() == 0x80; }, 5000));
    run(300);
    EXPECT_TRUE(core->level.LevelAvailable());
    EXPECT_EQ(core->live.value(LV_GasLevel), 100);
    run(5 * 60 * 1000);
    const int32_t level = core->live.value(LV_GasLevel);
    EXPECT_LT(level, 100);
    EXPECT_EQ(level, *softwareLevel(core->level.hours(), etalon));
    EXPECT_FALSE(core->remote.animating());
    EXPECT_EQ(core->remote.pattern(), Leds::levelPercent(level));

    press(1); // clear the reference: sent, and read back as 0
    run(3000);
    EXPECT_EQ(core->config.SWL_Etalon, 0);
    EXPECT_EQ(model.configByte(sim::Cfg::SwlEtalon), 0);
}

TEST_F(VehicleTest, TheCalculatorsStatusButtonSetsItUp)
{
    start();
    ASSERT_TRUE(runUntil([&] { return core->link.connected; }, 5000));
    run(1000);
    EXPECT_FALSE(core->config.CNP_Fuel_Calc);
    EXPECT_TRUE(fccStatusClicked(core->link.connected, core->config, core->link.script.keys()));
    // Key 8: sensor type 5 and the enable bit written, the measurement started, the configuration
    // read again two seconds later.
    ASSERT_TRUE(runUntil([&] { return core->config.CNP_Fuel_Calc; }, 10000));
    EXPECT_EQ(core->config.GLS_Type, 5);
    EXPECT_TRUE(hasBits(core->config.Switch_byte_3, 0x40));
    EXPECT_EQ(core->level.state(), 0x20);
    EXPECT_EQ(model.configByte(sim::Cfg::Switch3) & 0x40, 0x40);
}

TEST_F(VehicleTest, LogsWhileConnectedAndReportsAFileErrorOnce)
{
    start(true);
    ASSERT_TRUE(runUntil([&] { return core->link.connected; }, 5000));
    run(10000);
    const QString log = core->deps.paths.logFolder;
    const QString data = log + "/QN 2026/2021.06/QN 2026 2021.06.10 14_05.osc";
    ASSERT_TRUE(QFileInfo::exists(data));
    EXPECT_TRUE(QFileInfo::exists(log + "/qndiag v2.11.cfg"));
    EXPECT_TRUE(QFileInfo::exists(log + "/qndiag v2.11.log"));
    EXPECT_TRUE(QFileInfo::exists(log + "/QN 2026.log"));
    // One record a period: the period's end plus the wait for the next live-data answer.
    const int records = int((QFileInfo(data).size() - 48) / 48);
    EXPECT_GE(records, 8);
    EXPECT_LE(records, 10);
    EXPECT_EQ(records, core->dataLog.recordsWritten());
    EXPECT_TRUE(core->remote.recording());
    EXPECT_EQ(IniFile::load(log + "/QN 2026.log").readString("ECU", "Name", ""), "QN-Sim ECU");

    // The index cannot be written: the message bar says so once, the link goes on.
    QFile::remove(log + "/QN 2026.log");
    QDir().mkpath(log + "/QN 2026.log");
    run(5000);
    int shown = 0;
    for (const QString &m : messages)
        shown += m.startsWith(core->language.text(QStringLiteral("MSG_Cannot_Save_File")));
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(core->link.connected);
    EXPECT_FALSE(core->remote.recording());
    const int during = core->dataLog.recordsWritten();
    QDir(log + "/QN 2026.log").removeRecursively();
    run(3000);
    EXPECT_GT(core->dataLog.recordsWritten(), during);
    EXPECT_TRUE(core->remote.recording());
}

} // namespace
