#include "EcuModel.h"
#include "SimTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace qn::sim;
using namespace qn::sim::test;

namespace {

QByteArray liveFrame(const EcuModel &m) { return EcuResponder::frame(Cmd::LiveData, m.livePayload()); }
QByteArray configFrame(const EcuModel &m) { return EcuResponder::frame(Cmd::Configuration, m.configPayload()); }

class DriveCycle : public ::testing::TestWithParam<const char *> {};

// Two whole cycles sampled every 100 ms: every value stays where a running engine puts it, moves
// without jumps, and the cycle passes through warm-up, the switch to gas, cruise and cut-off. At the
// stop where the tank is filled the engine stands: no speed, no fuel, no mode of a moving car.
TEST_P(DriveCycle, ValuesStayPlausibleAndMoveSmoothly)
{
    EcuModel m(3);
    m.setVersion(GetParam());
    const QByteArray cfg = configFrame(m);
    const int firmware = m.firmware();
    Reading prev{};
    bool first = true, sawCruise = false, sawCutOff = false, sawGas = false;
    int rpmMin = 99999, rpmMax = 0, gasAt = -1;
    for (int step = 0; step <= 2 * m.cycleSeconds() * 10; ++step) {
        const Reading r = read(liveFrame(m), cfg, firmware);
        SCOPED_TRACE(step);
        if (!(r.status & Status::EngineOn)) { // standing at the stop while the tank is filled
            EXPECT_EQ(r.status & (Status::Cruise | Status::CutOff | Status::Preheating), 0);
            EXPECT_EQ(r.rpm, 0);
            EXPECT_EQ(r.injectionHundredths, 0);
            EXPECT_EQ(r.consumptionTenths, 0);
            first = true; // the engine starting again is no jump of a running one
            m.advance(100);
            continue;
        }
        ASSERT_TRUE(r.mode == Mode::WaitGas || r.mode == Mode::Gas);
        EXPECT_EQ(r.mask, r.mode == Mode::Gas ? 0x0F : 0x00);
        EXPECT_TRUE(r.status & Status::EngineOn);
        EXPECT_TRUE(r.status & Status::PressureOk);
        EXPECT_GE(r.rpm, 700);
        EXPECT_LE(r.rpm, 3700);
        for (int t : {r.t1, r.t2, r.t3}) {
            EXPECT_GE(t, 0);
            EXPECT_LE(t, 1023);
        }
        EXPECT_GE(r.vaporizerTenths, 190);
        EXPECT_LE(r.vaporizerTenths, 710);
        EXPECT_GE(r.gasTenths, 140);
        EXPECT_LE(r.gasTenths, 410);
        EXPECT_GE(r.insideTenths, 340);
        EXPECT_LE(r.insideTenths, 380);
        EXPECT_GE(r.exhaustC, 200);
        EXPECT_LE(r.exhaustC, 800);
        EXPECT_GE(r.manifoldBar100, 29);
        EXPECT_LE(r.manifoldBar100, 101);
        EXPECT_NEAR(r.vaporizerBar100 - r.manifoldBar100, 120, 6);
        EXPECT_GE(r.batteryHundredths, 1380);
        EXPECT_LE(r.batteryHundredths, 1440);
        EXPECT_GE(r.detonation100, 0);
        EXPECT_LE(r.detonation100, 100);
        EXPECT_GE(r.levelRaw, 100);
        EXPECT_LE(r.levelRaw, 1023);
        if (r.mode == Mode::Gas) {
            sawGas = true;
            if (gasAt < 0)
                gasAt = step;
            if (r.status & Status::CutOff) {
                EXPECT_EQ(r.injectionHundredths, 0);
                EXPECT_EQ(r.consumptionTenths, 0);
            } else {
                EXPECT_GE(r.injectionHundredths, 200);
                EXPECT_LE(r.injectionHundredths, 1500);
                EXPECT_GT(r.consumptionTenths, 0);
                EXPECT_LE(r.consumptionTenths, 300);
            }
        } else {
            EXPECT_EQ(r.consumptionTenths, 0);
        }
        sawCruise = sawCruise || (r.status & Status::Cruise);
        sawCutOff = sawCutOff || (r.status & Status::CutOff);
        rpmMin = std::min(rpmMin, r.rpm);
        rpmMax = std::max(rpmMax, r.rpm);
        if (!first) {
            EXPECT_LE(std::abs(r.rpm - prev.rpm), 60);
            EXPECT_LE(std::abs(r.t1 - prev.t1), 30);
            EXPECT_LE(std::abs(r.vaporizerTenths - prev.vaporizerTenths), 5);
            EXPECT_LE(std::abs(r.gasTenths - prev.gasTenths), 3);
            EXPECT_LE(std::abs(r.exhaustC - prev.exhaustC), 15);
            EXPECT_LE(std::abs(r.manifoldBar100 - prev.manifoldBar100), 4);
            EXPECT_LE(std::abs(r.vaporizerBar100 - prev.vaporizerBar100), 5);
            EXPECT_LE(std::abs(r.batteryHundredths - prev.batteryHundredths), 4);
            EXPECT_LE(std::abs(r.levelRaw - prev.levelRaw), 4);
        }
        prev = r;
        first = false;
        m.advance(100);
    }
    EXPECT_TRUE(sawGas);
    EXPECT_GT(gasAt, 50);           // warm-up on petrol first
    EXPECT_LT(gasAt, 10 * 30);      // and gas within the first half minute
    EXPECT_TRUE(sawCruise);
    EXPECT_TRUE(sawCutOff);
    EXPECT_LE(rpmMin, 850);
    EXPECT_GE(rpmMax, 3300);
    EXPECT_GE(prev.vaporizerTenths, 650); // warm by the end
}

INSTANTIATE_TEST_SUITE_P(Firmware, DriveCycle, ::testing::Values("4.35", "4.30"));

TEST(EcuModel, SameSeedAndTimeGiveTheSameAnswersHoweverTimeIsStepped)
{
    EcuModel fine(11), coarse(11), other(12);
    for (int i = 0; i < 4000; ++i)
        fine.advance(7);
    for (int i = 0; i < 28; ++i)
        coarse.advance(1000);
    other.advance(28000);
    EXPECT_EQ(fine.timeMs(), 28000);
    EXPECT_EQ(fine.livePayload(), coarse.livePayload());
    EXPECT_EQ(fine.identityPayload(), coarse.identityPayload());
    EXPECT_NE(fine.livePayload(), other.livePayload());
}

TEST(EcuModel, CountersAdvanceOnTheFuelInUse)
{
    EcuModel m;
    m.setCycleSeconds(3600); // no stop for the tank within these minutes
    m.setCounters(100, 200);
    m.requestFuelMode(Mode::Gas);
    m.advance(3 * 60000);
    EXPECT_EQ(m.gasMinutes(), 103u);
    EXPECT_EQ(m.petrolMinutes(), 200u);
    m.requestFuelMode(Mode::Petrol);
    m.advance(60000);
    EXPECT_EQ(m.gasMinutes(), 103u);
    EXPECT_EQ(m.petrolMinutes(), 201u);
    m.setCounters(0xFFFFFF, 0);
    m.advance(60000);
    EXPECT_EQ(m.petrolMinutes(), 1u);
}

TEST(EcuModel, GasLevelFallsOnGasAndRefills)
{
    EcuModel m;
    m.requestFuelMode(Mode::Petrol);
    const int start = m.levelRaw();
    m.advance(60000);
    EXPECT_NEAR(m.levelRaw(), start, 6);
    m.requestFuelMode(Mode::Gas);
    m.advance(120000);
    const int after = m.levelRaw();
    EXPECT_LT(after, start - 40);
    // Run the tank down: the driver refuels and the level comes back.
    int lowest = after, highestAfterLow = 0;
    for (int i = 0; i < 3600; ++i) {
        m.advance(1000);
        lowest = std::min(lowest, m.levelRaw());
        if (lowest < 200)
            highestAfterLow = std::max(highestAfterLow, m.levelRaw());
    }
    EXPECT_LT(lowest, 200);
    EXPECT_GT(highestAfterLow, 700);
}

// Half an hour of driving on gas, sampled every 100 ms as the tool polls: the level never rises
// while the engine burns gas; the tank is filled only at a stop, standing at idle, with the engine
// off (and stays off a while with the tank full, so that a smoothed level shows it full), and the
// drive goes on from there with a full tank, never having run dry.
TEST(EcuModel, TheTankIsFilledOnlyAtAStopWithTheEngineOff)
{
    EcuModel m(5);
    const QByteArray cfg = configFrame(m);
    int stops = 0, lowest = 1023, fullWhileStopped = 0;
    bool wasStopped = false;
    Reading before{};
    int risingFrom = -1; // the level reading a second ago while running
    for (int step = 0; step < 30 * 60 * 10; ++step) {
        const Reading r = read(liveFrame(m), cfg, m.firmware());
        SCOPED_TRACE(step);
        lowest = std::min(lowest, r.levelRaw);
        const bool stopped = !(r.status & Status::EngineOn);
        if (stopped && !wasStopped) {
            ++stops;
            EXPECT_LE(before.rpm, 900); // it came to the stop at idle
            EXPECT_TRUE(before.status & Status::EngineOn);
            EXPECT_FALSE(r.status & Status::EngineOn);
        }
        if (stopped)
            fullWhileStopped = r.levelRaw >= 810 ? fullWhileStopped + 1 : 0;
        if (!stopped && wasStopped) {
            EXPECT_GE(r.levelRaw, 810); // full
            EXPECT_GE(fullWhileStopped, 100); // ten seconds and more
            EXPECT_TRUE(r.status & Status::EngineOn);
        }
        if (!stopped && r.consumptionTenths > 0 && step % 10 == 0) {
            if (risingFrom >= 0) {
                EXPECT_LE(r.levelRaw, risingFrom + 6); // the sender's slosh, no more
            }
            risingFrom = r.levelRaw;
        }
        if (stopped)
            risingFrom = -1;
        wasStopped = stopped;
        before = r;
        m.advance(100);
    }
    EXPECT_GE(stops, 2);
    EXPECT_GT(lowest, 50);
}

// Cruise and cut-off follow what the engine does: cruise while it runs steadily at part load, cut-off
// while the car drives the engine with the pedal released; never both at once.
TEST(EcuModel, CruiseAndCutOffFollowTheDriveAndNeverMeet)
{
    EcuModel m(7);
    const QByteArray cfg = configFrame(m);
    int cruise = 0, cutOff = 0;
    std::vector<Reading> lastSecond;
    for (int step = 0; step < 10 * 60 * 10; ++step) {
        const Reading r = read(liveFrame(m), cfg, m.firmware());
        SCOPED_TRACE(step);
        lastSecond.push_back(r);
        if (lastSecond.size() > 11)
            lastSecond.erase(lastSecond.begin());
        const bool isCruise = r.status & Status::Cruise;
        const bool isCutOff = r.status & Status::CutOff;
        EXPECT_FALSE(isCruise && isCutOff);
        if (isCruise) {
            ++cruise;
            EXPECT_GE(r.rpm, 1400);
            EXPECT_LE(std::abs(r.rpm - lastSecond.front().rpm), 60); // steady
            EXPECT_GT(r.t1, 102 + 60); // the pedal held down
        }
        if (isCutOff) {
            ++cutOff;
            EXPECT_GT(r.rpm, 1150);
            EXPECT_LT(r.t1, 102 + 20); // the pedal released
            EXPECT_EQ(r.injectionHundredths, 0);
        }
        m.advance(100);
    }
    EXPECT_GT(cruise, 100);
    EXPECT_GT(cutOff, 50);
}

TEST(EcuModel, PressureReadingsDecodeToTheirTargetOnBothCalibrations)
{
    for (const char *version : {"4.35", "4.30", "3.10"}) {
        SCOPED_TRACE(version);
        EcuModel m;
        m.setVersion(version);
        const QByteArray cfg = configFrame(m);
        for (int target : {30, 55, 100, 150, 220}) {
            for (bool vaporizer : {true, false}) {
                const int raw = m.pressureRaw(target, vaporizer);
                EXPECT_NEAR(pressure(cfg, m.firmware(), raw, vaporizer), target, 1);
            }
        }
    }
}

TEST(EcuModel, EngineSpeedFollowsTheDividerWhenTheSwitchAsksForIt)
{
    EcuModel m;
    m.setConfigByte(Cfg::Switch1, 0x80);
    m.setConfigByte(Cfg::RpmDiv, 60);
    const QByteArray live = liveFrame(m);
    const int r = word(live, 26, 25);
    EXPECT_NEAR(r * 600 / 60, m.engine().rpm, 10);
}

TEST(EcuModel, IdentityTextIsFittedToItsFields)
{
    EcuModel m;
    m.setName("A very long ECU name indeed");
    m.setDate("2026");
    m.setVersion("4.3");
    m.setCarNumber("AB12");
    const QByteArray p = m.identityPayload();
    ASSERT_EQ(p.size(), IdentityLength);
    EXPECT_EQ(p.mid(1, 30), QByteArray("A very long ECU 2026      4.3 "));
    EXPECT_EQ(m.firmware(), 0);
    EXPECT_EQ(m.carNumber(), QByteArray("AB12\0\0\0\0", 8));
}

} // namespace
