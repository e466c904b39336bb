// The configuration form's pages as data: their rows, limits and the values they write back, the
// busy flag while filling, the commands they queue (and refuse while the link is down), the live
// and configuration refreshes, and the row layout rule.

#include "config/ConfigDisplays.h"
#include "config/ConfigForm.h"
#include "config/LevelSensor.h"
#include "link/LinkFrame.h"
#include "link/ScriptEngine.h"
#include "records/Config_Record.h"
#include "records/DashboardModel.h"
#include "records/EcuState.h"
#include "records/LiveValues.h"
#include "ui/Language.h"
#include "ui/MessageBar.h"
#include "ui/STS_Record.h"

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace qn {
namespace {

using Kind = CfgControl::Kind;

struct ConfigFormTest : ::testing::Test {
    QTemporaryDir dir;
    VirtualClock clock;
    STS_Record sts;
    ColourTables colours;
    Config_Record config;
    LiveTable live;
    EcuState ecu;
    Language language{sts, dir.path(), QStringLiteral("en")};
    LinkFrame frame;
    ScriptEngine script{ScriptEngine::Env{frame, ecu, config, {}, {}, {}, {}}};
    LevelSensor level{LevelSensor::Deps{config, sts, live, ecu, language}};
    DashboardModel board;
    ConfigDisplays displays{config, sts, live, board, language, {}};
    MessageBar messages{clock, language, colours};
    bool connected = true;
    bool fileView = false;
    std::vector<std::pair<int, int>> posted;
    int labelCalls = 0;
    ConfigForm form{ConfigForm::Deps{sts, colours, config, live, ecu, language, script, level, displays, messages,
                                     clock, [this] { return connected; }, [this] { return fileView; },
                                     [this](int code, int delay) { posted.push_back({code, delay}); },
                                     [this](const std::vector<NameLabel> &) { ++labelCalls; }}};
    int changes = 0;

    ConfigFormTest()
    {
        sts.Run_App = true;
        config.GLS_Type = 3;
        form.onChanged = [this] { ++changes; };
    }
    void open(int page, int tag = 0)
    {
        form.setPage(page, tag);
        form.show();
        form.endFill();
    }
    const CfgControl &ctl(Kind kind, int tag = 0) const
    {
        for (const CfgRow &r : form.view().rows)
            for (const CfgControl &c : r.controls)
                if (c.kind == kind && c.tag == tag)
                    return c;
        static const CfgControl none;
        ADD_FAILURE() << "no control " << int(kind) << "/" << tag;
        return none;
    }
    const CfgRow &row(int i) const { return form.view().rows.at(size_t(i)); }
    QString t(const char *key) const { return language.text(QLatin1String(key)); }
    // One live-data answer of the software level sensor (state byte and injector total).
    void liveAnswer(uint8_t state, uint32_t counter)
    {
        ecu.swlStateByte = state;
        ecu.swlCounterRaw = counter;
        level.UpdateGasLevel(false);
    }
    void configAnswer() { displays.RefreshAfterConfiguration(level.state(), connected); }
};

TEST_F(ConfigFormTest, LogPageSwitchesLoggingAndTakesTheFrequency)
{
    sts.LOG_Active = false;
    sts.LOG_Frequency = 5;
    open(CfgPage::Log);
    EXPECT_EQ(form.view().header, t("CFG_LOG_file"));
    ASSERT_EQ(form.view().rows.size(), 2u);
    EXPECT_EQ(row(0).label, QStringLiteral("Writing to file [Turned off]"));
    EXPECT_FALSE(ctl(Kind::Switch).checked);
    EXPECT_EQ(row(1).label, QStringLiteral("File recording frequency, sec"));
    const CfgSpin &f = ctl(Kind::SpinBox).spin;
    EXPECT_EQ(f.value, 5);
    EXPECT_EQ(f.minimum, 1);
    EXPECT_EQ(f.maximum, 60);
    EXPECT_EQ(f.step, 1);
    EXPECT_EQ(f.decimals, 0);

    form.switchChanged(0, true);
    EXPECT_TRUE(sts.LOG_Active);
    EXPECT_EQ(row(0).label, QStringLiteral("Writing to file [Turned on]"));
    form.spinChanged(0, 30);
    EXPECT_EQ(sts.LOG_Frequency, 30);
    // Past the limits (typed or pasted around the box): nothing is taken.
    for (double bad : {0.0, 61.0, std::nan("")}) {
        form.spinChanged(0, bad);
        EXPECT_EQ(sts.LOG_Frequency, 30) << bad;
    }
}

TEST_F(ConfigFormTest, EventsWhileTheFormFillsItselfChangeNothing)
{
    sts.LOG_Active = false;
    sts.LOG_Frequency = 5;
    form.setPage(CfgPage::Log);
    form.show(); // busy until endFill
    form.switchChanged(0, true);
    form.spinChanged(0, 20);
    EXPECT_FALSE(sts.LOG_Active);
    EXPECT_EQ(sts.LOG_Frequency, 5);
    form.endFill();
    form.spinChanged(0, 20);
    EXPECT_EQ(sts.LOG_Frequency, 20);
    form.close();
    form.spinChanged(0, 40); // a closed form takes nothing
    EXPECT_EQ(sts.LOG_Frequency, 20);
}

TEST_F(ConfigFormTest, FuelPageRowsLimitsAndValuesWrittenBackToTheNearest)
{
    sts.FCC_Consump = 70;
    sts.FCC_Speed = 300;
    sts.FCC_RPM = 0;
    sts.FCC_CostD = 110;
    sts.FCC_CostG = 60;
    open(CfgPage::Fuel);
    EXPECT_EQ(form.view().header, t("CFG_Fuel_Calc"));
    ASSERT_EQ(form.view().rows.size(), 8u);
    EXPECT_TRUE(row(0).title);
    EXPECT_EQ(row(0).label, t("Diesel"));
    EXPECT_EQ(row(1).label, t("Fuel_Consumption") + ", " + t("DIM_L_m3_100km"));
    EXPECT_TRUE(row(5).title);
    EXPECT_EQ(row(5).label, t("Gas"));
    EXPECT_EQ(row(6).label, t("CFG_FCC_Cost"));

    const struct {
        double value, maximum, step;
        int decimals;
        double entered;
        int32_t STS_Record::*field;
        int32_t stored;
    } boxes[] = {
        {7.0, 1000, 0.1, 1, 6.25, &STS_Record::FCC_Consump, 62},    // 62.5 goes to the even 62
        {3.0, 500, 0.01, 2, 0.375, &STS_Record::FCC_Speed, 38},     // 37.5 goes to the even 38
        {0, 8000, 100, 0, 2400, &STS_Record::FCC_RPM, 2400},
        {1.1, 1000, 0.01, 2, 0.125, &STS_Record::FCC_CostD, 12},    // 12.5 goes to 12
        {0.6, 1000, 0.01, 2, 1.5, &STS_Record::FCC_CostG, 150},
    };
    for (int tag = 0; tag < 5; ++tag) {
        const auto &b = boxes[tag];
        const CfgSpin &s = ctl(Kind::SpinBox, tag).spin;
        EXPECT_DOUBLE_EQ(s.value, b.value) << tag;
        EXPECT_EQ(s.minimum, 0) << tag;
        EXPECT_EQ(s.maximum, b.maximum) << tag;
        EXPECT_EQ(s.step, b.step) << tag;
        EXPECT_EQ(s.decimals, b.decimals) << tag;
        form.spinChanged(tag, b.entered);
        EXPECT_EQ(sts.*b.field, b.stored) << tag;
        form.spinChanged(tag, b.maximum + 1); // past the limit: refused
        EXPECT_EQ(sts.*b.field, b.stored) << tag;
    }
}

TEST_F(ConfigFormTest, FuelStatusButtonOffersToSetTheCalculatorUpOnlyWhileConnected)
{
    connected = false;
    open(CfgPage::Fuel);
    const CfgControl &status = ctl(Kind::Button);
    EXPECT_TRUE(status.wordWrap);
    EXPECT_EQ(status.topMargin, 8);
    EXPECT_EQ(status.text, t("CFG_FCC_Not_Defined"));
    form.buttonClicked(0);
    EXPECT_EQ(script.keys().count(), 0);

    connected = true;
    configAnswer();
    EXPECT_EQ(ctl(Kind::Button).text, t("CFG_FCC_Not_Active"));
    form.buttonClicked(0);
    EXPECT_EQ(script.keys().pop(), 8);
    EXPECT_TRUE(form.commands().pending());

    // The ECU reports the calculator set up: the page says so and the button does nothing more.
    config.GLS_Type = 5;
    config.Switch_byte_3 = 0x40;
    liveAnswer(0x20, 0);
    configAnswer();
    EXPECT_TRUE(config.CNP_Fuel_Calc);
    EXPECT_EQ(ctl(Kind::Button).text, t("CFG_FCC_Active"));
    EXPECT_FALSE(form.commands().pending());
    form.buttonClicked(0);
    EXPECT_EQ(script.keys().count(), 0);
}

TEST_F(ConfigFormTest, FuelPageThrottleInputVariant)
{
    config.Cut_Off_Flags = 0x10;
    // Disconnected: the ordinary labels, the calibration boxes disabled, the status not defined.
    connected = false;
    open(CfgPage::Fuel);
    EXPECT_EQ(row(1).label, t("Fuel_Consumption") + ", " + t("DIM_L_m3_100km"));
    EXPECT_EQ(row(2).label, t("CFG_FCC_Speed"));
    EXPECT_EQ(row(3).label, t("CFG_FCC_RPM"));
    EXPECT_FALSE(row(3).labelBig);
    for (int tag = 0; tag < 3; ++tag)
        EXPECT_FALSE(ctl(Kind::SpinBox, tag).enabled) << tag;
    EXPECT_TRUE(ctl(Kind::SpinBox, 3).enabled);
    for (int r = 1; r <= 3; ++r)
        EXPECT_TRUE(row(r).labelFills) << r;
    EXPECT_EQ(ctl(Kind::Button).text, t("CFG_FCC_Not_Defined"));
    const int32_t consumption = sts.FCC_Consump;
    form.spinChanged(0, 9.0); // a disabled box takes nothing
    EXPECT_EQ(sts.FCC_Consump, consumption);
    form.close();

    // Connected: the unit's quantity takes row 3 and follows every live-data answer.
    connected = true;
    open(CfgPage::Fuel);
    EXPECT_EQ(row(1).label, t("CFG_FCC_CNP_Diesel_M4_1") + " QN-M4,");
    EXPECT_EQ(row(2).label, t("CFG_FCC_CNP_Diesel_M4_2") + ", " + t("DIM_L_m3_H"));
    EXPECT_EQ(row(3).label, QStringLiteral("100.00"));
    EXPECT_TRUE(row(3).labelBig);
    ecu.dieselThrottle = 1234;
    liveAnswer(0, 0);
    EXPECT_EQ(row(3).label, QStringLiteral("12.34"));
}

TEST_F(ConfigFormTest, SoftwareLevelPageWithASenderShowsNotInstalled)
{
    open(CfgPage::SoftwareLevel);
    EXPECT_EQ(form.view().header, t("CFG_SWL_Sensor"));
    ASSERT_EQ(form.view().rows.size(), 4u);
    // Before the first answer: the build's texts.
    EXPECT_EQ(ctl(Kind::Value).text, QStringLiteral("0.0000"));
    EXPECT_EQ(row(3).label, t("Current") + " " + t("Condition"));
    EXPECT_EQ(row(0).label, t("Current") + ". " + t("CFG_SWL_Time"));
    EXPECT_EQ(row(1).label, t("Reference") + ". " + t("CFG_SWL_Time"));
    EXPECT_FALSE(row(2).hasLabel);
    const CfgSpin &ref = ctl(Kind::SpinBox).spin;
    EXPECT_EQ(ref.minimum, 0);
    EXPECT_EQ(ref.maximum, 1000);
    EXPECT_EQ(ref.step, 0.1);

    config.SWL_Etalon = 2000; // left from earlier: not shown without the sensor
    liveAnswer(0x20, 5000);   // a sender: the state and counter read 0
    EXPECT_EQ(row(3).label, QStringLiteral("Software level sensor not installed"));
    EXPECT_EQ(ctl(Kind::Button, 3).text, t("Set") + " ?");
    EXPECT_EQ(ctl(Kind::Value).text, QStringLiteral("000000"));
    EXPECT_EQ(ctl(Kind::SpinBox).spin.value, 0.0);
}

TEST_F(ConfigFormTest, ReferenceEnteredIsHeldUntilSetSendsIt)
{
    config.GLS_Type = 5;
    config.SWL_Etalon = 100;
    liveAnswer(0x80, 112500000);
    open(CfgPage::SoftwareLevel);
    liveAnswer(0x80, 112500000);
    EXPECT_EQ(ctl(Kind::Value).text, QStringLiteral("1.0000"));

    form.spinChanged(0, 37.3);
    // Not in the record yet: the level is still computed from what the ECU holds.
    EXPECT_EQ(config.SWL_Etalon, 100);
    EXPECT_NEAR(ctl(Kind::SpinBox).spin.value, 2001 * 0.01864135, 1e-9);
    liveAnswer(0x80, 112500000); // a refresh keeps what was entered
    EXPECT_NEAR(ctl(Kind::SpinBox).spin.value, 2001 * 0.01864135, 1e-9);
    form.spinChanged(0, 1000.5); // past the limit
    EXPECT_NEAR(ctl(Kind::SpinBox).spin.value, 2001 * 0.01864135, 1e-9);

    form.buttonClicked(2);
    // Sent, but the record keeps the ECU's reference until the ECU reports the new one; the box
    // keeps the entry meanwhile.
    EXPECT_EQ(config.SWL_Etalon, 100);
    EXPECT_NEAR(ctl(Kind::SpinBox).spin.value, 2001 * 0.01864135, 1e-9);
    EXPECT_EQ(script.prepared.address, 94);
    EXPECT_EQ(script.prepared.first, 2001 >> 8);
    EXPECT_EQ(script.prepared.second, 2001 & 0xFF);
    EXPECT_EQ(script.keys().count(), 1);
    EXPECT_TRUE(script.keys().contains(5));
    ASSERT_EQ(posted.size(), 1u); // the configuration is read again 2 s later
    EXPECT_EQ(posted.back(), std::make_pair(14, 2000));
    script.keys().pop();
    form.rereadRequested();
    config.SWL_Etalon = 2001; // the re-read
    configAnswer();
    EXPECT_FALSE(form.commands().pending());
    EXPECT_TRUE(form.note().isEmpty());
    EXPECT_NEAR(ctl(Kind::SpinBox).spin.value, 2001 * 0.01864135, 1e-9);

    // Installing (with a sender): the write asks for type 5, the record keeps the sender.
    config.GLS_Type = 3;
    liveAnswer(0, 0);
    form.buttonClicked(3);
    EXPECT_EQ(config.GLS_Type, 3);
    EXPECT_EQ(script.prepared.address, 93);
    EXPECT_EQ(script.prepared.first, 5);
}

TEST_F(ConfigFormTest, NoCommandIsQueuedWhileTheLinkIsDown)
{
    connected = false;
    config.GLS_Type = 5;
    open(CfgPage::SoftwareLevel);
    form.spinChanged(0, 10.0);
    for (int tag = 0; tag < 4; ++tag) {
        form.buttonClicked(tag);
        EXPECT_EQ(script.keys().count(), 0) << tag;
        EXPECT_TRUE(messages.visible());
        EXPECT_EQ(messages.text(), t("Not_Connect"));
    }
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(config.GLS_Type, 5);
    EXPECT_EQ(config.SWL_Etalon, 0);
    EXPECT_FALSE(form.commands().pending());
}

TEST_F(ConfigFormTest, CommandMessagesAreInTheUsersLanguage)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(QN_RESOURCES "/Language/Deutsch.lng"), dir.filePath("Deutsch.lng")));
    sts.Language = QStringLiteral("Deutsch");
    config.GLS_Type = 5;
    config.SWL_Etalon = 100;
    connected = false;
    open(CfgPage::SoftwareLevel);
    form.buttonClicked(2);
    EXPECT_EQ(messages.text(), QStringLiteral("Keine Verbindung"));
    messages.close();

    // Set, and the re-read still shows the old reference.
    connected = true;
    liveAnswer(0x80, 112500000);
    form.spinChanged(0, 12.0);
    form.buttonClicked(2);
    script.keys().pop();
    form.rereadRequested();
    configAnswer();
    EXPECT_EQ(form.note(), QStringLiteral("Vom Steuerger\u00e4t nicht best\u00e4tigt: ") + t("Set") + " (" + t("Reference") + ")");
    EXPECT_EQ(messages.text(), form.note());
}

TEST_F(ConfigFormTest, RangePageRpmDefaults)
{
    sts.OMR_Min[1] = 1000;
    sts.OMR_Max[1] = 2000;
    open(CfgPage::Range, 1);
    EXPECT_EQ(form.view().header, t("RPM"));
    ASSERT_EQ(form.view().rows.size(), 3u);
    EXPECT_EQ(row(0).controls.at(0).text, QStringLiteral("Min"));
    EXPECT_EQ(row(0).controls.at(1).text, QStringLiteral("Max"));
    EXPECT_EQ(row(1).controls.at(0).kind, Kind::Image);
    const CfgSpin &min = ctl(Kind::SpinBox, 0).spin;
    const CfgSpin &max = ctl(Kind::SpinBox, 1).spin;
    EXPECT_EQ(min.decimals, 0);
    EXPECT_EQ(min.step, 100);
    EXPECT_EQ(min.value, 1000);
    EXPECT_EQ(min.minimum, 100);
    EXPECT_EQ(min.maximum, 1900);
    EXPECT_EQ(max.value, 2000);
    EXPECT_EQ(max.minimum, 1100);
    EXPECT_EQ(max.maximum, 7900);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], std::make_pair(18, 100));

    // A new minimum moves the maximum's lower limit; the other way round likewise.
    int pictures = 0;
    form.onRangePicture = [&] { ++pictures; };
    form.spinChanged(0, 1500);
    EXPECT_EQ(sts.OMR_Min[1], 1500);
    EXPECT_EQ(ctl(Kind::SpinBox, 1).spin.minimum, 1600);
    EXPECT_EQ(pictures, 1);
    form.spinChanged(1, 1600);
    EXPECT_EQ(sts.OMR_Max[1], 1600);
    EXPECT_EQ(ctl(Kind::SpinBox, 0).spin.maximum, 1500);
    // Whatever the order, the minimum never passes the maximum.
    form.spinChanged(0, 1700);
    form.spinChanged(1, 1400);
    EXPECT_EQ(sts.OMR_Min[1], 1500);
    EXPECT_EQ(sts.OMR_Max[1], 1600);
}

TEST_F(ConfigFormTest, RangePageDecimalParameters)
{
    sts.OMR_Min[6] = 300;
    sts.OMR_Max[6] = 1200;
    open(CfgPage::Range, 6);
    const CfgSpin &min = ctl(Kind::SpinBox, 0).spin;
    const CfgSpin &max = ctl(Kind::SpinBox, 1).spin;
    EXPECT_EQ(min.decimals, 1);
    EXPECT_DOUBLE_EQ(min.step, 0.1);
    EXPECT_DOUBLE_EQ(min.value, 30.0);
    EXPECT_DOUBLE_EQ(max.value, 120.0);
    EXPECT_DOUBLE_EQ(min.minimum, 0.1);
    EXPECT_DOUBLE_EQ(min.maximum, 120.0);
    EXPECT_DOUBLE_EQ(max.minimum, 31.0);
    EXPECT_DOUBLE_EQ(max.maximum, 150.0);
    form.close();

    // Two decimals: 2.3 is stored truncated (2.3 * 100 lies just below 230).
    sts.OMR_Min[2] = 150;
    sts.OMR_Max[2] = 250;
    open(CfgPage::Range, 2);
    EXPECT_EQ(ctl(Kind::SpinBox, 1).spin.decimals, 2);
    form.spinChanged(1, 2.3);
    EXPECT_EQ(sts.OMR_Max[2], 229);
    EXPECT_EQ(sts.OMR_Max[2], int32_t(2.3 * 100));
}

TEST_F(ConfigFormTest, RangeBoxesAlwaysShowWhatIsStored)
{
    // The minimum brought up to the maximum: the maximum's box still takes in 120.0 (ten raw units
    // above the minimum would be 121.0, where a spin box would show a maximum that is not stored).
    sts.OMR_Min[6] = 300;
    sts.OMR_Max[6] = 1200;
    open(CfgPage::Range, 6);
    form.spinChanged(0, 120.0);
    EXPECT_EQ(sts.OMR_Min[6], 1200);
    EXPECT_EQ(sts.OMR_Max[6], 1200);
    EXPECT_DOUBLE_EQ(ctl(Kind::SpinBox, 0).spin.value, 120.0);
    EXPECT_DOUBLE_EQ(ctl(Kind::SpinBox, 1).spin.value, 120.0);
    EXPECT_DOUBLE_EQ(ctl(Kind::SpinBox, 1).spin.minimum, 120.0);
    EXPECT_DOUBLE_EQ(ctl(Kind::SpinBox, 0).spin.maximum, 120.0);
    form.spinChanged(1, 119.9); // still never below the minimum
    EXPECT_EQ(sts.OMR_Max[6], 1200);
    form.spinChanged(0, 100.0); // and the maximum's lowest follows the minimum down again
    EXPECT_DOUBLE_EQ(ctl(Kind::SpinBox, 1).spin.minimum, 101.0);
    form.close();

    // Ranges from qndiag.ini past the limits, or upside down: shown as stored, and what the boxes
    // then take keeps the minimum from rising further above the maximum.
    const struct {
        int p;
        int32_t lo, hi;
    } stored[] = {{1, 0, 8000}, {1, 1950, 2000}, {8, 0, 1000}, {6, -50, 2000}, {13, 1500, 1000}, {2, 250, 250}};
    for (const auto &c : stored) {
        SCOPED_TRACE(::testing::Message() << "p " << c.p << " " << c.lo << " .. " << c.hi);
        sts.OMR_Min[size_t(c.p)] = c.lo;
        sts.OMR_Max[size_t(c.p)] = c.hi;
        open(CfgPage::Range, c.p);
        const double d = std::pow(10.0, live[c.p].decimals);
        const CfgSpin &min = ctl(Kind::SpinBox, 0).spin;
        const CfgSpin &max = ctl(Kind::SpinBox, 1).spin;
        EXPECT_DOUBLE_EQ(min.value, c.lo / d);
        EXPECT_DOUBLE_EQ(max.value, c.hi / d);
        EXPECT_LE(min.minimum, min.value);
        EXPECT_GE(min.maximum, min.value);
        EXPECT_LE(max.minimum, max.value);
        EXPECT_GE(max.maximum, max.value);
        EXPECT_LE(min.maximum, std::max(c.lo, c.hi) / d);
        EXPECT_GE(max.minimum, std::min(c.lo, c.hi) / d);
        form.close();
    }
}

TEST_F(ConfigFormTest, RangePictureIsTheGaugeWithTheCurrentValue)
{
    sts.OMR_Min[1] = 1000;
    sts.OMR_Max[1] = 2000;
    live.setValue(1, 4000);
    colours.general[OMR_Over] = 0xFFFFFF00;
    colours.general[OMR_Optimal] = 0xFF00FF00;
    colours.general[OMR_CurrOver] = 0xFFFF0000;
    open(CfgPage::Range, 1);
    const ImageDrawState g = form.rangePicture(QSize(200, 40));
    EXPECT_TRUE(g.changed);
    EXPECT_EQ(g.kind, ImageKind::Gauge);
    EXPECT_DOUBLE_EQ(g.bandLow, 25.0);
    EXPECT_DOUBLE_EQ(g.bandHigh, 50.0);
    EXPECT_DOUBLE_EQ(g.markerPos, 100.0); // connected: 200 * 4000 / 8000
    EXPECT_EQ(g.markerColour, 0xFFFF0000u);
    connected = false; // no data: the marker sits in the band's middle
    EXPECT_DOUBLE_EQ(form.rangePicture(QSize(200, 40)).markerPos, 37.5);

    int closed = 0;
    form.onRangeClosed = [&] { ++closed; };
    form.close();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(form.rangePicture(QSize(200, 40)).changed);
    open(CfgPage::Log);
    form.close();
    EXPECT_EQ(closed, 1); // only the range page tells the list
}

TEST_F(ConfigFormTest, GasLevelPageUnitVoltageAndSensitivity)
{
    sts.GLS_Dim = false;
    sts.GLS_BarVolt = 171;
    sts.GLS_Sensitiv = 9; // unusable in the settings file: shown and kept as Low
    open(CfgPage::GasLevel);
    EXPECT_EQ(form.view().header, t("CFG_PHL_Sensor"));
    ASSERT_EQ(form.view().rows.size(), 5u);
    EXPECT_EQ(row(0).label, t("CFG_PHL_Show_Dim"));
    EXPECT_EQ(ctl(Kind::RadioButton, 0).text, t("DIM_Bar") + " 200 = " + t("DIM_Volt"));
    EXPECT_FALSE(ctl(Kind::RadioButton, 0).checked);
    EXPECT_EQ(ctl(Kind::RadioButton, 1).text, QStringLiteral("%"));
    EXPECT_TRUE(ctl(Kind::RadioButton, 1).checked);
    const CfgSpin &volt = ctl(Kind::SpinBox).spin;
    EXPECT_DOUBLE_EQ(volt.value, 1.71);
    EXPECT_EQ(volt.maximum, 5);
    EXPECT_DOUBLE_EQ(volt.step, 0.01);
    EXPECT_EQ(row(3).label, t("Sensitivity"));
    EXPECT_EQ(row(4).label, t("Low"));
    EXPECT_TRUE(row(4).labelLeading);
    EXPECT_EQ(sts.GLS_Sensitiv, 1);

    // In bar: the setting, the level's scale and the dashboard's names follow at once.
    form.radioChanged(1, false); // a button becoming unselected does nothing
    EXPECT_EQ(labelCalls, 0);
    form.radioChanged(0, true);
    EXPECT_TRUE(sts.GLS_Dim);
    EXPECT_EQ(live[LV_GasLevel].maximum, 200);
    EXPECT_EQ(labelCalls, 1);
    form.radioChanged(1, true);
    EXPECT_FALSE(sts.GLS_Dim);
    EXPECT_EQ(live[LV_GasLevel].maximum, 100);

    form.spinChanged(0, 0.57); // 0.57 * 100 lies just below 57: truncated
    EXPECT_EQ(sts.GLS_BarVolt, 56);

    const char *names[] = {"Middle", "High", "Maximal", "Minimal", "Low"};
    const int32_t levels[] = {2, 3, 4, 0, 1};
    for (int i = 0; i < 5; ++i) {
        form.buttonClicked(0);
        EXPECT_EQ(sts.GLS_Sensitiv, levels[i]);
        EXPECT_EQ(row(4).label, t(names[i]));
    }
}

TEST_F(ConfigFormTest, ThePageReadsTheSettingsAtEveryShowing)
{
    sts.LOG_Frequency = 5;
    open(CfgPage::Log);
    form.close();
    sts.LOG_Frequency = 9;
    open(CfgPage::Log);
    EXPECT_EQ(ctl(Kind::SpinBox).spin.value, 9);
    // The configuration refresh updates the open calculator page in place.
    form.close();
    open(CfgPage::Fuel);
    const int before = changes;
    configAnswer();
    EXPECT_GT(changes, before);
}

// ---- row layout ----

// Ten pixels a character, lines of 20 pixels: a text wraps at the width given (less 8).
double fakeWrapped(const QString &text, double width)
{
    const double inner = std::max(1.0, width - 8);
    const double lines = std::max(1.0, std::ceil(text.size() * 10.0 / inner));
    return 20 * lines + 8;
}

TEST(ConfigLayout, LabelsAboveControlsTitlesAndLabelsBesideControls)
{
    CfgPageView v;
    v.page = CfgPage::Fuel;
    CfgRow title;
    title.hasLabel = true;
    title.title = true;
    title.label = QStringLiteral("Diesel");
    CfgRow labelled;
    labelled.hasLabel = true;
    labelled.label = QString(40, QLatin1Char('x')); // 400 pixels: two lines at 291
    CfgControl spin;
    spin.kind = CfgControl::Kind::SpinBox;
    labelled.controls.push_back(spin);
    CfgRow buttonOnly;
    CfgControl b;
    b.kind = CfgControl::Kind::Button;
    b.place = CfgControl::Place::Fill;
    buttonOnly.controls.push_back(b);
    CfgRow beside = labelled;
    beside.labelFills = true;
    beside.label = QString(20, QLatin1Char('y')); // 200 pixels beside a box of 116: two lines
    CfgRow big = beside;
    big.labelBig = true;
    v.rows = {title, labelled, buttonOnly, beside, big};

    const CfgLayout l = layoutConfigPage(v, 291, fakeWrapped);
    EXPECT_EQ(l.controlHeight, 28); // "0000" in 116 pixels: one line
    ASSERT_EQ(l.rows.size(), 5u);
    EXPECT_EQ(l.rows[0], 28);      // a title is B high
    EXPECT_EQ(l.rows[1], 48 + 28); // its label plus B
    EXPECT_EQ(l.rows[2], 28);
    EXPECT_EQ(l.rows[3], 48);      // the label's two lines beside the box
    EXPECT_EQ(l.rows[4], 44);
    EXPECT_EQ(l.clientHeight, 28 + 76 + 28 + 48 + 44 + 5 + 52);
}

TEST(ConfigLayout, RangePageAndAWrappedStatusButton)
{
    CfgPageView range;
    range.page = CfgPage::Range;
    CfgRow captions, picture, boxes;
    CfgControl image;
    image.kind = CfgControl::Kind::Image;
    image.place = CfgControl::Place::Fill;
    picture.controls.push_back(image);
    CfgControl box;
    box.kind = CfgControl::Kind::SpinBox;
    captions.controls = {box, box};
    boxes.controls = {box, box};
    range.rows = {captions, picture, boxes};
    EXPECT_EQ(layoutConfigPage(range, 291, fakeWrapped).rows, (std::vector<int>{28, 56, 28}));

    CfgPageView fuel;
    fuel.page = CfgPage::Fuel;
    CfgRow status;
    CfgControl b;
    b.kind = CfgControl::Kind::Button;
    b.place = CfgControl::Place::Fill;
    b.wordWrap = true;
    b.topMargin = 8;
    b.text = QString(55, QLatin1Char('z')); // 550 pixels in 267: three lines
    status.controls.push_back(b);
    fuel.rows = {status};
    EXPECT_EQ(layoutConfigPage(fuel, 291, fakeWrapped).rows, (std::vector<int>{68 + 8 + 8}));
}

} // namespace
} // namespace qn
