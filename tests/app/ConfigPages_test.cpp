// The configuration pages against the simulated ECU in-process, in virtual time: every command
// of the pages makes its round trip (key, write or level-sensor command, re-read 2 s later) and
// the page shows what the ECU reports back; an ECU that ignores a command, or a link lost before
// the re-read, leaves the page on the ECU's state and says that the change was not confirmed.

#include "EcuModel.h"
#include "EcuResponder.h"
#include "InProcessEcu.h"
#include "app/AppCore.h"
#include "config/FuelCalc.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qn;

namespace {

using Kind = CfgControl::Kind;
using test::NoBluetooth;
using test::SimPorts;

struct ConfigPagesTest : ::testing::Test {
    QTemporaryDir dir;
    VirtualClock clock;
    sim::EcuModel model;
    sim::EcuResponder ecu{model};
    SimPorts ports{clock, ecu};
    NoBluetooth bluetooth;
    std::unique_ptr<AppCore> core;
    std::vector<QString> messages;

    void start()
    {
        const Paths paths = computeDevelopmentPaths(dir.filePath("qndiag"), dir.path(), QLatin1Char('/'));
        QFile::copy(QStringLiteral(QN_RESOURCES "/qndiag.dat"), paths.temperatureFile);
        core = std::make_unique<AppCore>(AppCore::Deps{clock, paths, ports, bluetooth, QStringLiteral("en"), 1280, 800, {}});
        core->settings.sts.CON_Type = false;
        core->settings.sts.CON_Port = ports.name;
        core->settings.sts.CON_Auto = true;
        core->startupDashboard();
        uint64_t serial = 0;
        core->messages.onChanged = [this, serial]() mutable {
            if (core->messages.visible() && core->messages.serial() != serial) {
                serial = core->messages.serial();
                messages.push_back(core->messages.text());
            }
        };
        core->window.completeStartup = [this] { core->remote.build(core->settings.sts.RC_Width); };
        core->formShow();
        ASSERT_TRUE(runUntil([&] { return core->link.connected; }, 5000));
        run(1000); // the configuration has been read
    }
    bool runUntil(const std::function<bool()> &pred, int ms)
    {
        for (int t = 0; t < ms && !pred(); t += 50)
            clock.advance(50);
        return pred();
    }
    void run(int ms)
    {
        runUntil([] { return false; }, ms);
    }
    ConfigForm &form() { return core->configForm; }
    void open(int page, int tag = 0)
    {
        form().close();
        form().setPage(page, tag);
        form().show();
        form().endFill();
    }
    const CfgControl &ctl(Kind kind, int tag = 0)
    {
        for (const CfgRow &r : form().view().rows)
            for (const CfgControl &c : r.controls)
                if (c.kind == kind && c.tag == tag)
                    return c;
        static const CfgControl none;
        ADD_FAILURE() << "no control";
        return none;
    }
    QString stateText() { return form().view().rows.at(3).label; }
    QString t(const char *key) { return core->language.text(QLatin1String(key)); }
    bool shown(const QString &prefix) const
    {
        return std::any_of(messages.begin(), messages.end(), [&](const QString &m) { return m.startsWith(prefix); });
    }
    // Nothing waits for the ECU any more, and nothing was reported as not confirmed.
    bool settled() { return !form().commands().pending(); }
};

TEST_F(ConfigPagesTest, CalculatorThenTheSoftwareSensorThroughItsStatesToWorkingMode)
{
    start();
    ASSERT_TRUE(runUntil([&] { return core->link.ecu.modeByte == 4; }, 60000)); // warm, on gas
    EXPECT_EQ(core->link.ecu.calculatorSignal, 0); // the ECU's calculator is off

    open(CfgPage::Fuel);
    EXPECT_EQ(ctl(Kind::Button).text, t("CFG_FCC_Not_Active"));
    form().buttonClicked(0); // key 8: the sensor installed, the calculator enabled, measuring
    ASSERT_TRUE(runUntil([&] { return settled(); }, 10000));
    EXPECT_TRUE(form().note().isEmpty());
    EXPECT_EQ(ctl(Kind::Button).text, t("CFG_FCC_Active"));
    EXPECT_EQ(model.configByte(sim::Cfg::GlsType), 5);
    EXPECT_EQ(model.configByte(sim::Cfg::Switch3) & 0x40, 0x40);
    EXPECT_EQ(model.swlState(), sim::Swl::Collect);
    run(500);
    EXPECT_GT(core->link.ecu.calculatorSignal, 0);

    open(CfgPage::SoftwareLevel);
    run(300);
    EXPECT_EQ(stateText(), t("CFG_SWL_Collect"));
    run(10 * 60 * 1000); // ten minutes of driving while the reference is measured
    EXPECT_EQ(ctl(Kind::Value).text, QString::number(core->level.hours(), 'f', 4));
    EXPECT_GT(core->level.hours(), 0.0);

    form().buttonClicked(3); // the measured total becomes the reference
    ASSERT_TRUE(runUntil([&] { return settled(); }, 10000));
    EXPECT_EQ(stateText(), t("CFG_SWL_WaitJob"));
    EXPECT_GT(core->config.SWL_Etalon, 0);
    EXPECT_EQ(core->config.SWL_Etalon, model.configByte(sim::Cfg::SwlEtalon) | model.configByte(sim::Cfg::SwlEtalon + 1) << 8);
    EXPECT_NEAR(ctl(Kind::SpinBox).spin.value, core->config.SWL_Etalon * 0.01864135, 1e-9);

    form().buttonClicked(3); // working mode
    ASSERT_TRUE(runUntil([&] { return settled(); }, 10000));
    EXPECT_EQ(stateText(), t("CFG_SWL_Working"));
    EXPECT_EQ(model.swlState(), sim::Swl::Working);

    form().spinChanged(0, 37.3);
    form().buttonClicked(2); // set the reference by hand
    ASSERT_TRUE(runUntil([&] { return settled(); }, 10000));
    EXPECT_EQ(model.configByte(sim::Cfg::SwlEtalon) | model.configByte(sim::Cfg::SwlEtalon + 1) << 8, 2001);
    EXPECT_EQ(core->config.SWL_Etalon, 2001);
    EXPECT_NEAR(ctl(Kind::SpinBox).spin.value, 37.3013, 1e-4);

    run(5 * 60 * 1000);
    EXPECT_GT(core->level.counter(), ConfigForm::ClearedCounter);
    form().buttonClicked(0); // clear the current total
    ASSERT_TRUE(runUntil([&] { return settled(); }, 10000));
    EXPECT_LT(core->level.counter(), ConfigForm::ClearedCounter);

    form().buttonClicked(1); // clear the reference
    ASSERT_TRUE(runUntil([&] { return settled(); }, 10000));
    EXPECT_EQ(core->config.SWL_Etalon, 0);
    EXPECT_EQ(model.configByte(sim::Cfg::SwlEtalon), 0);
    EXPECT_EQ(ctl(Kind::SpinBox).spin.value, 0.0);
    EXPECT_TRUE(form().note().isEmpty());
    EXPECT_FALSE(shown(QStringLiteral("Not confirmed")));
}

TEST_F(ConfigPagesTest, InstalledFromItsPageWhileConnectedToASender)
{
    start();
    open(CfgPage::SoftwareLevel);
    run(300);
    EXPECT_EQ(stateText(), t("CFG_SWL_Off"));
    EXPECT_EQ(ctl(Kind::Button, 3).text, t("Set") + " ?");
    form().buttonClicked(3);
    ASSERT_TRUE(runUntil([&] { return settled(); }, 10000));
    EXPECT_EQ(model.configByte(sim::Cfg::GlsType), 5);
    EXPECT_EQ(core->config.GLS_Type, 5);
    run(500); // the next live-data answer brings the state
    EXPECT_EQ(stateText(), t("CFG_SWL_WaitSet"));
    EXPECT_EQ(ctl(Kind::Button, 3).text, t("Switch_Mode"));
    EXPECT_TRUE(form().note().isEmpty());
}

TEST_F(ConfigPagesTest, AnEcuThatIgnoresTheCommandsIsReportedAndThePageKeepsItsState)
{
    model.setConfigByte(sim::Cfg::GlsType, 5); // the software sensor waits for its measurement
    start();
    open(CfgPage::SoftwareLevel);
    run(300);
    EXPECT_EQ(stateText(), t("CFG_SWL_WaitSet"));
    sim::FaultPlan plan;
    plan.ignoreCommands = true;
    ecu.setFaults(plan);

    form().spinChanged(0, 37.3);
    form().buttonClicked(2);
    EXPECT_EQ(core->config.SWL_Etalon, 0); // sent; the record waits for the ECU
    ASSERT_TRUE(runUntil([&] { return settled(); }, 10000));
    EXPECT_EQ(core->config.SWL_Etalon, 0); // what the ECU holds
    EXPECT_EQ(ctl(Kind::SpinBox).spin.value, 0.0);
    EXPECT_EQ(form().note(), QStringLiteral("Not confirmed by the ECU: Set (Reference)"));
    EXPECT_TRUE(shown(form().note()));

    form().buttonClicked(3); // switch mode: the state stays
    ASSERT_TRUE(runUntil([&] { return settled(); }, 10000));
    EXPECT_EQ(stateText(), t("CFG_SWL_WaitSet"));
    EXPECT_EQ(form().note(), QStringLiteral("Not confirmed by the ECU: ") + t("Switch_Mode"));

    form().close(); // the calculator page: the same for its set-up
    open(CfgPage::Fuel);
    form().buttonClicked(0);
    ASSERT_TRUE(runUntil([&] { return settled(); }, 10000));
    EXPECT_FALSE(core->config.CNP_Fuel_Calc);
    EXPECT_FALSE(hasBits(core->config.Switch_byte_3, 0x40));
    EXPECT_EQ(ctl(Kind::Button).text, t("CFG_FCC_Not_Active"));
    EXPECT_EQ(form().note(), QStringLiteral("Not confirmed by the ECU: ") + t("CFG_Fuel_Calc"));

    // Taken again: the next command is confirmed and the note goes.
    ecu.setFaults(sim::FaultPlan{});
    open(CfgPage::SoftwareLevel);
    form().buttonClicked(3);
    ASSERT_TRUE(runUntil([&] { return settled(); }, 10000));
    EXPECT_EQ(stateText(), t("CFG_SWL_Collect"));
    EXPECT_TRUE(form().note().isEmpty());
}

TEST_F(ConfigPagesTest, ALinkLostBeforeTheReReadLeavesTheReportedStateAndSaysSo)
{
    model.setConfigByte(sim::Cfg::GlsType, 5);
    start();
    open(CfgPage::SoftwareLevel);
    form().spinChanged(0, 37.3);
    form().buttonClicked(2);
    // The write reaches the ECU; then it falls silent before the configuration is read again.
    ASSERT_TRUE(runUntil([&] { return model.configByte(sim::Cfg::SwlEtalon) != 0; }, 5000));
    ecu.goSilent();
    ASSERT_TRUE(runUntil([&] { return !core->link.connected; }, 10000));
    EXPECT_TRUE(settled());
    EXPECT_EQ(core->config.SWL_Etalon, 0); // the last report, not the request
    EXPECT_EQ(ctl(Kind::SpinBox).spin.value, 0.0);
    EXPECT_EQ(form().note(), QStringLiteral("Not confirmed by the ECU: Set (Reference)"));
    // No command goes out while the link is down; the queue holds none for the next ECU.
    form().buttonClicked(1);
    for (uint8_t key : {5, 6, 8})
        EXPECT_FALSE(core->link.script.keys().contains(key)) << int(key);
}

TEST_F(ConfigPagesTest, ACommandStillQueuedWhenTheLinkIsLostIsNotSentToTheNextEcu)
{
    model.setConfigByte(sim::Cfg::GlsType, 5);
    start();
    open(CfgPage::SoftwareLevel);
    ecu.goSilent(); // the key cannot go out: the poll cycle waits for answers that do not come
    run(100);
    form().spinChanged(0, 37.3);
    form().buttonClicked(2);
    ASSERT_TRUE(runUntil([&] { return !core->link.connected; }, 10000));
    EXPECT_FALSE(core->link.script.keys().contains(5));
    EXPECT_EQ(form().note(), QStringLiteral("Not confirmed by the ECU: Set (Reference)"));
    // The ECU answers again and the link comes back: nothing is written.
    ecu.resume();
    ASSERT_TRUE(runUntil([&] { return core->link.connected; }, 30000));
    run(5000);
    EXPECT_EQ(model.configByte(sim::Cfg::SwlEtalon), 0);
    EXPECT_EQ(core->config.SWL_Etalon, 0);
}

TEST_F(ConfigPagesTest, TheRangeGaugeIsDrawnAfterBuildingAndFollowsTheValue)
{
    start();
    int pictures = 0;
    form().onRangePicture = [&] { ++pictures; };
    form().setPage(CfgPage::Range, 1);
    form().show();
    form().endFill();
    core->link.stop(); // no answers: only event 18 draws
    clock.advance(99);
    EXPECT_EQ(pictures, 0);
    clock.advance(1);
    EXPECT_EQ(pictures, 1);
    form().close();
    core->events.post(Event::RangePicture, 0);
    clock.advance(10);
    EXPECT_EQ(pictures, 1); // a closed page draws nothing
}

} // namespace
