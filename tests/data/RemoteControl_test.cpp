// The remote-control panel's rules in virtual time: the refresh by mode byte and level sensor type,
// the level LEDs, every animation and its interval, the key requests and the splitter resizing.

#include "data/RemoteControl.h"
#include "link/ScriptEngine.h"
#include "records/Config_Record.h"
#include "records/EcuState.h"
#include "records/LiveValues.h"
#include "ui/STS_Record.h"

#include <gtest/gtest.h>

namespace qn {
namespace {

// Lists the indices of the lit LEDs as digits, lowest first, so "123" means LEDs 1 to 3; an
// all-dark pattern becomes "-" so the result is never an empty string.
std::string show(const LedPattern &p)
{
    std::string s;
    for (int i = 0; i < LedCount; ++i)
        if (p[size_t(i)])
            s += char('0' + i);
    return s.empty() ? "-" : s;
}

// The panel reads time only from the virtual clock, so animations advance only when a test calls
// advance. Events the panel posts are recorded in posted as code and delay pairs.
struct RemoteControlTest : ::testing::Test {
    VirtualClock clock;
    Config_Record config;
    STS_Record sts;
    LiveTable live;
    EcuState ecu;
    KeyQueue keys;
    std::vector<std::pair<int, int>> posted;
    RemoteControl rc{RemoteControl::Deps{clock, config, sts, live, ecu, keys,
                                         [this](int code, int delay) { posted.push_back({code, delay}); }}};

    RemoteControlTest()
    {
        // Level sensor type 3, with marks at 100, 200, 300, 400 and 500, is what every test starts
        // from.
        config.GLS_Type = 3;
        for (int i = 1; i <= 5; ++i)
            config.GLS_Position[size_t(i)] = uint16_t(100 * i);
    }
    // The pattern shown at each of n ticks of interval ms.
    std::vector<std::string> frames(int n, int ms)
    {
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) {
            // The clock moves before each sample, so the first entry is the pattern one interval
            // after the call.
            clock.advance(ms);
            out.push_back(show(rc.pattern()));
        }
        return out;
    }
};

TEST_F(RemoteControlTest, RunningLightOrderEveryHundredMilliseconds)
{
    // Reset before build has no panel to act on.
    rc.Reset(); // no panel yet: nothing runs
    EXPECT_FALSE(rc.animating());
    rc.build(130);
    ASSERT_TRUE(rc.animating());
    EXPECT_EQ(rc.animationMode(), RcAnimation::Running);
    // Once built, the running light shows nothing for 99 ms and lights LED 0 at 100 ms. It then
    // moves every 100 ms through 5, 4, 3, 2, 1, 6 and back to 0, a cycle of seven frames.
    clock.advance(99);
    EXPECT_EQ(show(rc.pattern()), "-");
    clock.advance(1);
    EXPECT_EQ(show(rc.pattern()), "0");
    EXPECT_EQ(frames(8, 100), (std::vector<std::string>{"5", "4", "3", "2", "1", "6", "0", "5"}));
    // Petrol stops it; the link stop starts it again from the first frame.
    ecu.modeByte = 1;
    rc.Refresh();
    EXPECT_FALSE(rc.animating());
    // After the petrol refresh, the pattern reads LED 0 alone. Reset then restarts the running
    // light from its first frame, not from where it stopped.
    EXPECT_EQ(show(rc.pattern()), "0");
    rc.Reset();
    EXPECT_EQ(frames(3, 100), (std::vector<std::string>{"0", "5", "4"}));
}

// The inputs are the mode byte, level sensor type, software sensor state, raw sender reading,
// sender options and the dim setting, plus the gas level before the refresh. The remaining fields
// are the expected animation, pattern and level afterwards.
struct RefreshCase {
    const char *name;
    uint8_t mode, type, swl;
    int32_t reading;
    uint8_t options;
    bool dim;
    int32_t levelBefore;
    int animation;         // -1: none
    const char *pattern;   // shown right after the refresh ("-" none)
    int32_t levelAfter;
};

// gtest prints a case by this name in parameter listings and failure messages.
void PrintTo(const RefreshCase &c, std::ostream *os) { *os << c.name; }

// Marks 100, 200, 300, 400, 500. The pattern before the refresh is the running light's first frame.
const RefreshCase refreshCases[] = {
    {"petrol", 1, 3, 0, 350, 0, false, 77, -1, "0", 60},
    {"switch-over blinks", 2, 3, 0, 350, 0, false, 77, RcAnimation::SwitchOver, "0", 60},
    {"gas, no sender", 4, 1, 0, 0, 0, false, 77, -1, "12345", 100},
    {"gas, no sender, level in bar", 4, 1, 0, 0, 0, true, 77, -1, "12345", 100},
    {"gas, sender at 350", 4, 3, 0, 350, 0, false, 77, -1, "123", 60},
    {"gas, sender at 350 in bar keeps the level", 4, 3, 0, 350, 0, true, 77, -1, "123", 77},
    {"gas, inverted sender at 350", 4, 3, 0, 350, 1, false, 77, -1, "45", 45},
    {"gas, sender below every mark", 4, 3, 0, 50, 0, false, 77, -1, "6", 15},
    {"gas, sender above every mark", 4, 3, 0, 900, 0, false, 77, -1, "12345", 100},
    {"petrol with the software sensor", 1, 5, 0x80, 0, 0, false, 77, -1, "0", 77},
    {"software sensor waiting", 4, 5, 0x10, 0, 0, false, 77, RcAnimation::WaitSet, "0", 77},
    {"software sensor measuring", 4, 5, 0x20, 0, 0, false, 77, RcAnimation::Collect, "0", 77},
    {"software sensor waiting for work", 4, 5, 0x40, 0, 0, false, 77, RcAnimation::WaitJob, "0", 77},
    {"software sensor working at 50 %", 4, 5, 0x80, 0, 0, false, 50, -1, "123", 50},
    {"software sensor working at 81 %", 4, 5, 0x80, 0, 0, false, 81, -1, "12345", 81},
    {"software sensor working at 16 %", 4, 5, 0x80, 0, 0, false, 16, -1, "6", 16},
    {"software sensor not installed", 4, 5, 0x00, 0, 0, false, 77, RcAnimation::Running, "0", 77},
};

class RefreshTable : public RemoteControlTest, public ::testing::WithParamInterface<RefreshCase> {};

// Mode 1 stops any animation and mode 2 starts the switch-over blink. On gas, sensor type 1 lights
// all five level LEDs and sets 100 %. Type 3 lights the marks the reading has passed and sets the
// level from their count, unless dimmed. Type 5 takes its animation from the software sensor state
// bits, or, with bit 0x80, lights LEDs from the stored level.
TEST_P(RefreshTable, ShowsThePatternOfTheModeAndSensor)
{
    const RefreshCase &c = GetParam();
    rc.build(130);
    clock.advance(100); // running light: LED 0
    ecu.modeByte = c.mode;
    ecu.swlState = c.swl;
    ecu.levelRaw = c.reading;
    config.GLS_Type = c.type;
    config.GLS_Options = c.options;
    sts.GLS_Dim = c.dim;
    live.setValue(LV_GasLevel, c.levelBefore);
    rc.Refresh();
    EXPECT_EQ(show(rc.pattern()), c.pattern);
    // -1 stands for no running animation, matching the table's animation column.
    EXPECT_EQ(rc.animating() ? rc.animationMode() : -1, c.animation);
    EXPECT_EQ(live.value(LV_GasLevel), c.levelAfter);
}

INSTANTIATE_TEST_SUITE_P(ByModeAndSensor, RefreshTable, ::testing::ValuesIn(refreshCases));

TEST_F(RemoteControlTest, BlinkPatternsAtTheirIntervals)
{
    rc.build(130);
    ecu.modeByte = 2;
    rc.Refresh();
    // The switch-over blink shows nothing for the first 499 ms.
    clock.advance(499);
    EXPECT_EQ(show(rc.pattern()), "-");
    // Refreshes after every answer do not restart a running animation of the same mode.
    for (int i = 0; i < 4; ++i) {
        clock.advance(i == 0 ? 1 : 250);
        rc.Refresh();
    }
    // Four refreshes fell at 500, 750, 1000 and 1250 ms, yet the patterns at 1250 and 1500 ms
    // still follow the blink that was running, so none of them restarted it.
    EXPECT_EQ(clock.nowMs(), 1250);
    EXPECT_EQ(show(rc.pattern()), "0");
    clock.advance(250);
    EXPECT_EQ(show(rc.pattern()), "05");

    // The software sensor waiting: all seven on and off every 500 ms.
    ecu.modeByte = 4;
    config.GLS_Type = 5;
    ecu.swlState = 0x40;
    rc.Refresh();
    // Bit 0x40 gives the all-on, all-off blink every 500 ms; switching to 0x10 changes the mode to
    // WaitSet but keeps the same frames.
    EXPECT_EQ(frames(3, 500), (std::vector<std::string>{"0123456", "-", "0123456"}));
    ecu.swlState = 0x10;
    rc.Refresh();
    EXPECT_EQ(rc.animationMode(), RcAnimation::WaitSet);
    EXPECT_EQ(frames(2, 500), (std::vector<std::string>{"0123456", "-"}));
}

// fillStep advances the fill animation one tick from a state string and returns its pattern. The
// first number is the position of the falling light and the second is the lowest LED it falls to,
// so the LEDs below the second number stay lit: "5 2" shows the filled LED 1 with the light at 5.
TEST(FillAnimation, FallingLightsFillTheLevelAndStartOver)
{
    QString state;
    std::vector<std::string> states, patterns;
    for (int i = 0; i < 22; ++i) {
        const LedPattern p = fillStep(state);
        states.push_back(state.toStdString());
        patterns.push_back(show(p));
    }
    EXPECT_EQ(std::vector<std::string>(states.begin(), states.begin() + 8),
              (std::vector<std::string>{"5 1", "4 1", "3 1", "2 1", "1 1", "5 2", "4 2", "3 2"}));
    EXPECT_EQ(std::vector<std::string>(patterns.begin(), patterns.begin() + 8),
              (std::vector<std::string>{"5", "4", "3", "2", "1", "15", "14", "13"}));
    // Filled: all five, then one tick without a falling light, then from the start.
    const auto full = std::find(states.begin(), states.end(), "5 5");
    ASSERT_NE(full, states.end());
    const size_t i = size_t(full - states.begin());
    EXPECT_EQ(patterns[i], "12345");
    EXPECT_EQ(states[i + 1], "6 1");
    EXPECT_EQ(patterns[i + 1], "-");
    EXPECT_EQ(states[i + 2], "5 1");
    EXPECT_EQ(patterns[i + 2], "5");
}

TEST_F(RemoteControlTest, FillAnimationRunsEveryThreeHundredMilliseconds)
{
    // Software sensor bit 0x20 runs the fill animation at 300 ms a tick; after seven ticks the
    // state is "4 2" and the frame is "14".
    rc.build(130);
    ecu.modeByte = 4;
    config.GLS_Type = 5;
    ecu.swlState = 0x20;
    rc.Refresh();
    EXPECT_EQ(frames(7, 300), (std::vector<std::string>{"5", "4", "3", "2", "1", "15", "14"}));
    EXPECT_EQ(rc.fillState(), QStringLiteral("4 2"));
}

// A mark is lit when the reading lies strictly above it, so 100 lights none and 101 lights LED 1.
// Option bit 0x01 inverts this and lights the marks strictly above the reading, so 350 lights 400
// and 500. With nothing lit, LED 6 shows alone. The lit count maps to 15, 30, 45, 60, 80 or 100 %.
TEST(LevelLeds, MarksAgainstTheReading)
{
    Config_Record c;
    for (int i = 1; i <= 5; ++i)
        c.GLS_Position[size_t(i)] = uint16_t(100 * i);
    const struct {
        int32_t reading;
        uint8_t options;
        const char *pattern;
        int litCount;
        int32_t percent;
    } cases[] = {
        {350, 0x00, "123", 3, 60}, {350, 0x01, "45", 2, 45}, {100, 0x00, "6", 0, 15},
        {101, 0x00, "1", 1, 30},   {501, 0x00, "12345", 5, 100}, {99, 0x01, "12345", 5, 100},
        {500, 0x01, "6", 0, 15},   {450, 0x03, "5", 1, 30},      {499, 0x02, "1234", 4, 80},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.reading);
        c.GLS_Options = k.options;
        const LevelLeds leds = levelLeds(k.reading, c);
        EXPECT_EQ(show(leds.pattern), k.pattern);
        EXPECT_EQ(leds.lit, k.litCount);
        EXPECT_EQ(percentForLevelLeds(leds.lit), k.percent);
    }
}

TEST_F(RemoteControlTest, KeysAreQueuedOnceEach)
{
    // Picture, gas and petrol requests queue codes 1, 2 and 3; the repeated picture press adds
    // nothing.
    rc.pressPicture();
    rc.pressPicture();
    rc.requestGas();
    rc.requestPetrol();
    EXPECT_EQ(keys.count(), 3);
    EXPECT_EQ(keys.pop(), 1);
    EXPECT_EQ(keys.pop(), 2);
    EXPECT_EQ(keys.pop(), 3);
}

// Height is width / 1.04, and the gap is 5 % of the width, truncated. The five level LEDs and six
// gaps fill the width, so at 130 the gap is 6 and each diameter is (130 - 36) / 5 = 18.8. All
// seven LEDs, the key and the marker lie inside the body, and no LED overlaps another LED, the key
// or the marker.
TEST(RemoteGeometry, LevelRowFillsTheWidth)
{
    for (int w : {72, 130, 131, 400}) {
        SCOPED_TRACE(w);
        const RemoteGeometry g = remoteGeometry(w);
        EXPECT_DOUBLE_EQ(g.height, w / 1.04);
        EXPECT_EQ(g.gap, w * 5 / 100);
        EXPECT_DOUBLE_EQ(g.diameter, (w - 6.0 * g.gap) / 5);
        EXPECT_DOUBLE_EQ(g.leds[1].left(), g.gap);
        EXPECT_NEAR(g.leds[5].right(), w - g.gap, 1e-9);
        for (int i = 0; i < LedCount; ++i) {
            EXPECT_TRUE(g.body.contains(g.leds[size_t(i)])) << i;
            for (int j = i + 1; j < LedCount; ++j)
                EXPECT_FALSE(g.leds[size_t(i)].intersects(g.leds[size_t(j)])) << i << " " << j;
            EXPECT_FALSE(g.leds[size_t(i)].intersects(g.key)) << i;
            EXPECT_FALSE(g.leds[size_t(i)].intersects(g.marker)) << i;
        }
        EXPECT_TRUE(g.body.contains(g.key));
        EXPECT_TRUE(g.body.contains(g.marker));
    }
    EXPECT_DOUBLE_EQ(remoteGeometry(130).height, 125.0);
}

// Transparent draws a white fill with black lines, and the other styles the reverse. Lit LED 0
// takes the petrol colour, 1 to 5 the gas colour and 6 the low-level colour; any unlit LED takes
// the off colour.
TEST(RemoteColours, SchemeByStyleAndLedColours)
{
    EXPECT_EQ(remoteScheme(QStringLiteral("Transparent")).fill, 0xFFFFFFFFu);
    EXPECT_EQ(remoteScheme(QStringLiteral("Transparent")).line, 0xFF000000u);
    for (const char *style : {"Classic", "Light"}) {
        EXPECT_EQ(remoteScheme(QString::fromLatin1(style)).fill, 0xFF000000u);
        EXPECT_EQ(remoteScheme(QString::fromLatin1(style)).line, 0xFFFFFFFFu);
    }
    ColourTables c;
    c.general[RC_Petrol] = 1;
    c.general[RC_Gas] = 2;
    c.general[RC_LowLevel] = 3;
    c.general[RC_Led_Off] = 4;
    const uint32_t expected[LedCount] = {1, 2, 2, 2, 2, 2, 3};
    for (int i = 0; i < LedCount; ++i) {
        EXPECT_EQ(ledColour(i, true, c), expected[i]);
        EXPECT_EQ(ledColour(i, false, c), 4u);
    }
}

TEST(ResizeLimits, FirstApplicableLimitHolds)
{
    const struct {
        const char *name;
        double width;
        bool narrower;
        ResizeRoom room;
        double expected;
    } cases[] = {
        {"one pixel wider", 130, false, {800, 300, 50}, 131},
        {"one pixel narrower", 130, true, {800, 300, 50}, 129},
        {"objects keep their room", 130, false, {800, 700, 50}, 100},
        {"not lower than the objects", 100, true, {800, 300, 120}, 124.8},
        {"not lower than 70", 73, true, {800, 300, 20}, 72.8},
        {"half the panel", 399, false, {800, 300, 20}, 400},
        {"truncated percentage", 406, false, {800, 300, 20}, 407},
        {"beyond half the panel", 407, false, {800, 300, 20}, 400},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(resizeStep(c.width, c.narrower, c.room), c.expected, 1e-9);
    }
}

// The splitter is offered only for layout set 1 with the editor closed, and it disappears after
// 5000 ms. While a resize is held it cannot be offered again, it does not run out, and the
// animation does not advance. Five wider moves reach 135 and one narrower move gives 134. The
// release then adds one more step, back to 135, which is stored in RC_Width; the panel is rebuilt
// and event 15 is posted with a 100 ms delay.
TEST_F(RemoteControlTest, SplitterOfferedForFiveSecondsThenResizesAndSaves)
{
    rc.build(130);
    const ResizeRoom room{800, 300, 50};
    EXPECT_FALSE(rc.offerResize(2, false, room)); // the second layout set
    EXPECT_FALSE(rc.offerResize(1, true, room));  // the editor is open
    ASSERT_TRUE(rc.offerResize(1, false, room));
    EXPECT_TRUE(rc.splitterShown());
    clock.advance(4999);
    EXPECT_TRUE(rc.splitterShown());
    clock.advance(1);
    EXPECT_FALSE(rc.splitterShown());

    ASSERT_TRUE(rc.offerResize(1, false, room));
    rc.beginResize();
    EXPECT_TRUE(rc.resizing());
    EXPECT_FALSE(rc.offerResize(1, false, room));
    const LedPattern before = rc.pattern();
    clock.advance(10000); // held: the offer does not run out, the animation rests
    EXPECT_TRUE(rc.splitterShown());
    EXPECT_EQ(rc.pattern(), before);
    for (int i = 0; i < 5; ++i)
        rc.resizeMove(false, 800);
    EXPECT_DOUBLE_EQ(rc.exactWidth(), 135);
    rc.resizeMove(true, 800);
    rc.endResize(false, 800); // one more step on release
    EXPECT_FALSE(rc.resizing());
    EXPECT_EQ(rc.width(), 135);
    EXPECT_EQ(sts.RC_Width, 135);
    EXPECT_TRUE(rc.animating()); // rebuilt: running light
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], std::make_pair(15, 100));
    EXPECT_TRUE(rc.splitterShown());
    rc.removeSplitter(); // event 15
    EXPECT_FALSE(rc.splitterShown());
}

TEST_F(RemoteControlTest, AWidthBelowWhatAResizeAllowsIsRaisedToIt)
{
    // Widths under 72 are raised to 72, while wider ones are kept.
    for (int w : {0, -5, 71}) {
        rc.build(w);
        EXPECT_EQ(rc.width(), 72) << w;
    }
    rc.build(200);
    EXPECT_EQ(rc.width(), 200);
}

TEST_F(RemoteControlTest, RecordingMarkerFollowsTheLoggerAcrossARebuild)
{
    // The recording marker survives a rebuild, and onChanged fires at least four times over the
    // two builds and two recording changes.
    int changes = 0;
    rc.onChanged = [&] { ++changes; };
    rc.build(130);
    EXPECT_FALSE(rc.recording());
    rc.setRecording(true);
    EXPECT_TRUE(rc.recording());
    rc.build(140);
    EXPECT_TRUE(rc.recording());
    rc.setRecording(false);
    EXPECT_FALSE(rc.recording());
    EXPECT_GE(changes, 4);
}

} // namespace
} // namespace qn
