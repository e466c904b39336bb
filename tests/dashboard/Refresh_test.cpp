/*
 * Checks the dashboard refresh in two ways: free rule functions called directly with a hand-made
 * attribute string or draw state, and a fixture that builds a DashboardModel, sets one live value
 * and runs refreshDashboard once per simulated answer. Each element's result lands in the
 * DashboardDrawState vector of its control class (images, texts, bars, buttons, timers), at the
 * element's own index. Values that must survive between refreshes, such as held extremes, trend
 * history and averaging means, are written back into the element's attributes or hint strings as "
 * key: value" pairs. Several tests therefore depend on call order: they count refreshes to reach
 * the end of a hold, or read a value one refresh late.
 */
#include "dashboard/Refresh.h"

#include "dashboard/DefaultLayout.h"
#include "dashboard/LayoutFile.h"

#include "records/LiveValues.h"
#include "ui/Language.h"
#include "ui/STS_Record.h"

#include <gtest/gtest.h>

namespace qn {
namespace {

// One object with chosen elements, refreshed the way the decoder does after each answer.
class RefreshTest : public ::testing::Test {
protected:
    // Only the texts and colours asserted below are filled in. The inputs point at the fixture's
    // own members, so a test may change live values, ranges or flags after construction and the
    // next refresh sees them. buttonDown reports only the element index in downButton as pressed,
    // and -1 means no button is down.
    RefreshTest()
    {
        texts.Diesel = QStringLiteral("Diesel");
        texts.Gas = QStringLiteral("Gas");
        texts.DIM_L = QStringLiteral("L");
        texts.Averaging = QStringLiteral("Averaging");
        texts.Averaging_Short = QStringLiteral("Avg");
        colours.general[Max_CurrData] = 0xFFFF0000;
        colours.general[OMR_Optimal] = 0xFF00FF00;
        colours.general[OMR_Over] = 0xFF404040;
        colours.general[OMR_CurrOptim] = 0xFF0000FF;
        colours.general[OMR_CurrOver] = 0xFFFFFF00;
        colours.general[RC_Petrol] = 0xFF800000;
        colours.general[RC_Gas] = 0xFF008000;
        in.live = &live;
        in.sts = &sts;
        in.colours = &colours;
        in.texts = &texts;
        in.connected = true;
        in.buttonDown = [this](int i) { return i == downButton; };
    }

    // Both layout geometries are the same 200 × 100, so results do not depend on which one is
    // used; the return value is the object index passed to element.
    int object(int kind) { return model.addObject(kind, 1, {Geometry{200, 100, 0, 0}, Geometry{200, 100, 0, 0}}); }
    int element(int obj, int kind, int w = 100, int h = 50)
    {
        // Every element gets colour 0xFF112233, which MinMaxTextsWithoutData expects back as the
        // text colour in file view.
        return model.addElement(obj, {kind, {Geometry{w, h, 0, 0}, Geometry{w, h, 0, 0}}, 0xFF112233, 0});
    }
    // Mirrors one decoder answer: a single parameter changes, then the whole dashboard is
    // refreshed once.
    void refresh(int32_t v, int param)
    {
        live.setValue(param, v);
        refreshDashboard(model, in, state);
    }
    // The model's element at index i; the same index selects its entry in state.images or
    // state.texts.
    DashElement &image(int i) { return *model.images[size_t(i)]; }
    DashElement &text(int i) { return *model.texts[size_t(i)]; }

    DashboardModel model;
    LiveTable live;
    STS_Record sts;
    ColourTables colours;
    ReadyStrings texts;
    RefreshInputs in;
    DashboardDrawState state;
    int downButton = -1;
};

// The cases fit 250 divided by one more than the number of decimal digits of the maximum,
// truncated: 8000 has four digits, so 250 / 5 = 50, while 500 and 100 both give 250 / 4 = 62.
TEST(RefreshRules, TrendHistorySizeFollowsScaleDigits)
{
    struct Case {
        int32_t maximum;
        int size;
    } const cases[] = {{8000, 50}, {500, 62}, {60000, 41}, {1, 125}, {100, 62}};
    for (const Case &c : cases)
        EXPECT_EQ(trendHistorySize(c.maximum), c.size) << c.maximum;
}

// The stored integer is divided by ten to the parameter's decimals. Battery 138 with one decimal
// reads 13.8 and -5 reads -0.5, while 7 with two decimals is padded to 0.07.
TEST(RefreshRules, NumberFormatsPerObjectKind)
{
    LiveTable live;
    live[LV_RPM].decimals = 0;
    live[LV_Battery].decimals = 1;
    live[LV_PCollector].decimals = 2;
    live[LV_GasLevel].decimals = 2; // the gas level is always a plain integer
    struct Case {
        int kind;
        int64_t x;
        const char *text;
    } const cases[] = {
        {LV_RPM, 2500, "2500"},  {LV_Battery, 138, "13.8"},   {LV_Battery, -5, "-0.5"},
        {LV_PCollector, 105, "1.05"}, {LV_PCollector, 7, "0.07"}, {LV_GasLevel, 57, "57"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatObjectValue(c.kind, c.x, live), QString::fromLatin1(c.text)) << c.kind << " " << c.x;
}

// Key 6 of the attributes holds 30 right after a new maximum. The maximum stands through the next
// 29 refreshes, then loses a tenth each refresh, truncated: 1000, 900, 810, 729. A value above the
// decayed maximum (800 > 729) takes over and starts a new hold.
TEST(RefreshRules, MaximumHoldsThirtyRefreshesThenFallsTenPercent)
{
    QString attrs;
    EXPECT_EQ(updateMaximum(attrs, 1000), 1000);
    for (int i = 0; i < 29; ++i)
        ASSERT_EQ(updateMaximum(attrs, 0), 1000) << "refresh " << i;
    EXPECT_EQ(updateMaximum(attrs, 0), 900);
    EXPECT_EQ(updateMaximum(attrs, 0), 810);
    EXPECT_EQ(updateMaximum(attrs, 0), 729);
    EXPECT_EQ(updateMaximum(attrs, 800), 800); // reached again: new hold
    EXPECT_EQ(readAttributeInt(attrs, 6), 30);
}

// The hold count of 1 is already near its end, yet a maximum of 9 stays at 9 over five refreshes.
TEST(RefreshRules, MaximumBelowTenDoesNotFall)
{
    QString attrs = QStringLiteral(" 5: 9 6: 1");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(updateMaximum(attrs, 0), 9);
}

// 65000 in key 5 acts as no minimum yet, so the first value, 5, is taken as it is. After the same
// 29-refresh hold the minimum climbs toward the value 100: 5 jumps to 15, then it rises by a
// tenth, truncated (15 to 16, 20 to 22, 30 to 33).
TEST(RefreshRules, MinimumRisesAfterHold)
{
    QString attrs = QStringLiteral(" 5: 65000");
    EXPECT_EQ(updateMinimum(attrs, 5), 5);
    for (int i = 0; i < 29; ++i)
        ASSERT_EQ(updateMinimum(attrs, 100), 5) << "refresh " << i;
    const int64_t expected[] = {15, 16, 17, 18, 19, 20, 22, 24, 26, 28, 30, 33};
    for (int64_t e : expected)
        EXPECT_EQ(updateMinimum(attrs, 100), e);
}

// The rise is capped at the current value: 95 plus its tenth would reach 104, so 100 is returned.
TEST(RefreshRules, MinimumNeverRisesAboveTheValue)
{
    QString small = QStringLiteral(" 5: 10 6: 1");
    EXPECT_EQ(updateMinimum(small, 10), 10); // 10 + 1 would pass the value
    QString large = QStringLiteral(" 5: 95 6: 1");
    EXPECT_EQ(updateMinimum(large, 100), 100);
}

// The hint keeps the running mean and, under key 1, the number of samples; the return value is the
// integer part of the mean.
TEST(RefreshRules, AveragingMeans)
{
    QString hint;
    EXPECT_EQ(updateAverage(hint, 10), 10);
    EXPECT_EQ(updateAverage(hint, 20), 15);
    EXPECT_EQ(updateAverage(hint, 30), 20);
    EXPECT_DOUBLE_EQ(readAttribute(hint, 1), 3);
    EXPECT_EQ(updateAverage(hint, 1), 15); // (20*3+1)/4 = 15.25, integer part
}

// The arguments are attributes, bitmap size, vertical flag, value, maximum, data flag, colour and
// output state. Value 50 of maximum 100 on a 200-pixel bar gives length 100, and the marker holds
// that peak. After the 29-refresh hold the marker falls 3 pixels per refresh here, and its current
// position is kept in key 6.
TEST(RefreshRules, FixingBarPeakHoldThenFall)
{
    QString attrs;
    ImageDrawState img;
    fixingBar(attrs, QSize(200, 20), false, 50, 100, true, 0xFFFF0000, img);
    EXPECT_DOUBLE_EQ(img.length, 100);
    EXPECT_DOUBLE_EQ(img.markerPos, 100);
    for (int i = 0; i < 29; ++i) {
        fixingBar(attrs, QSize(200, 20), false, 0, 100, true, 0xFFFF0000, img);
        ASSERT_DOUBLE_EQ(img.markerPos, 100) << "refresh " << i;
    }
    fixingBar(attrs, QSize(200, 20), false, 0, 100, true, 0xFFFF0000, img);
    EXPECT_DOUBLE_EQ(img.markerPos, 97);
    fixingBar(attrs, QSize(200, 20), false, 0, 100, true, 0xFFFF0000, img);
    EXPECT_DOUBLE_EQ(img.markerPos, 94);
    EXPECT_EQ(readAttributeInt(attrs, 6), 94);
}

// Maximum 0 is treated as 1, so value 0.5 fills half of the 80-pixel height: 40. Without data no
// marker is drawn, and the stored peak and key 7 are left untouched.
TEST(RefreshRules, FixingBarWithoutDataKeepsPeakAndZeroMaximumCountsAsOne)
{
    QString attrs = QStringLiteral(" 6: 40 7: 5");
    ImageDrawState img;
    fixingBar(attrs, QSize(10, 80), true, 0.5, 0, false, 0, img);
    EXPECT_FALSE(img.marker);
    EXPECT_DOUBLE_EQ(img.length, 40);
    EXPECT_EQ(attrs, QStringLiteral(" 6: 40 7: 5"));
}

// A maximum of 8000 gives a history of 50 entries in the hint, one more than the 49 samples drawn.
// On the first refresh every entry is the current value, so the trend starts flat, and the hint
// ends with a space after its last number.
TEST_F(RefreshTest, FirstTrendRefreshIsFlatAndHistoryShifts)
{
    live[LV_RPM].maximum = 8000;
    const int a = object(LV_RPM);
    const int t = element(a, ElementKind::Trend);
    refresh(1200, LV_RPM);
    const ImageDrawState &img = state.images[size_t(t)];
    ASSERT_TRUE(img.changed);
    EXPECT_EQ(img.kind, ImageKind::Trend);
    ASSERT_EQ(img.samples.size(), 49u);
    for (int32_t s : img.samples)
        EXPECT_EQ(s, 1200);
    EXPECT_EQ(img.trendMax, 1200);
    EXPECT_EQ(image(t).hint.split(QLatin1Char(' '), Qt::SkipEmptyParts).size(), 50);
    EXPECT_TRUE(image(t).hint.endsWith(QLatin1Char(' ')));

    // The newest value is appended at the back while the front still holds the flat start.
    // trendMax is the largest value seen across refreshes, not the largest one currently drawn.
    refresh(3000, LV_RPM);
    EXPECT_EQ(state.images[size_t(t)].samples.back(), 3000);
    EXPECT_EQ(state.images[size_t(t)].samples.front(), 1200);
    EXPECT_EQ(state.images[size_t(t)].trendMax, 3000);
    refresh(100, LV_RPM);
    EXPECT_EQ(state.images[size_t(t)].trendMax, 3000); // running maximum kept
    EXPECT_FALSE(state.images[size_t(t)].frame);
}

// Maximum 500 gives a history of 62, so the four-entry hint does not match and is discarded, and
// the history restarts flat. A temperature of -40 is held as 510 in the samples.
TEST_F(RefreshTest, TrendOfTemperatureStoresOffsetAndBrokenHistoryRestarts)
{
    live[LV_TGas].maximum = 500;
    const int a = object(LV_TGas);
    const int t = element(a, ElementKind::Trend);
    image(t).hint = QStringLiteral("9 1 2 3 ");
    refresh(-40, LV_TGas);
    ASSERT_EQ(state.images[size_t(t)].samples.size(), 61u);
    EXPECT_EQ(state.images[size_t(t)].samples.front(), 510);
    // Without a connection nothing is drawn, but the hint keeps the stored history.
    in.connected = false;
    refresh(20, LV_TGas);
    EXPECT_TRUE(state.images[size_t(t)].samples.empty()); // nothing drawn without data
    EXPECT_TRUE(image(t).hint.startsWith(QStringLiteral("510 510 ")));
}

// When disconnected and outside file view, the texts show the labels "Min" and "Max" and the
// stored minimum goes back to 65000. In file view the value is shown even without a connection, in
// the element's own colour.
TEST_F(RefreshTest, MinMaxTextsWithoutData)
{
    const int a = object(LV_RPM);
    const int mn = element(a, ElementKind::Minimum);
    const int mx = element(a, ElementKind::Maximum);
    in.connected = false;
    refresh(2000, LV_RPM);
    EXPECT_EQ(state.texts[size_t(mn)].text, QStringLiteral("Min"));
    EXPECT_EQ(state.texts[size_t(mx)].text, QStringLiteral("Max"));
    EXPECT_EQ(readAttributeInt(text(mn).attributes, 5), 65000);
    in.fileView = true;
    refresh(2000, LV_RPM);
    EXPECT_EQ(state.texts[size_t(mn)].text, QStringLiteral("2000"));
    EXPECT_EQ(state.texts[size_t(mx)].text, QStringLiteral("2000"));
    EXPECT_EQ(state.texts[size_t(mx)].colour, 0xFF112233u);
}

// While the level reading is invalid, the current-value text shows the status text, wrapped and
// fitted to its box. The maximum text is not redrawn, and its stored extreme is set to -1.
TEST_F(RefreshTest, GasLevelExtremesHiddenWhileReadingInvalid)
{
    const int a = object(LV_GasLevel);
    const int cur = element(a, ElementKind::Current);
    const int mx = element(a, ElementKind::Maximum);
    in.levelValid = false;
    in.levelStatusText = QStringLiteral("Collecting");
    refresh(40, LV_GasLevel);
    EXPECT_EQ(state.texts[size_t(cur)].text, QStringLiteral("Collecting"));
    EXPECT_TRUE(state.texts[size_t(cur)].wordWrap);
    EXPECT_TRUE(state.texts[size_t(cur)].fitFont);
    EXPECT_FALSE(state.texts[size_t(mx)].changed);
    EXPECT_EQ(readAttributeInt(text(mx).attributes, 5), -1);
}

// While the averaging button is down, the current text shows the mean of the values seen since the
// press: 10, then (10 + 20) / 2 = 15, then 20. Releasing the button shows the plain value again
// and clears the button's hint, so the next press starts a new mean.
TEST_F(RefreshTest, ValueTextAveragesWhileButtonDown)
{
    live[LV_RPM].decimals = 0;
    const int a = object(LV_RPM);
    const int cur = element(a, ElementKind::Current);
    const int b = element(a, ElementKind::Averaging);
    downButton = b;
    const char *expected[] = {"10", "15", "20"};
    const int values[] = {10, 20, 30};
    for (int i = 0; i < 3; ++i) {
        refresh(values[i], LV_RPM);
        EXPECT_EQ(state.texts[size_t(cur)].text, QString::fromLatin1(expected[i]));
    }
    downButton = -1;
    refresh(40, LV_RPM);
    EXPECT_EQ(state.texts[size_t(cur)].text, QStringLiteral("40"));
    EXPECT_TRUE(model.buttons[size_t(b)]->hint.isEmpty());
}

// Each kind gets its own model but shares the fixture's draw state; an optimal-mode element under
// any of these kinds leaves its image unchanged.
TEST_F(RefreshTest, GaugeOnlyForParametersOneToFourteen)
{
    const int kinds[] = {LV_GasLevel, LV_FuelShare, LV_Speed, ObjectKind::Picture};
    for (int k : kinds) {
        DashboardModel m;
        const int a = m.addObject(k, 1, {Geometry{200, 100, 0, 0}, Geometry{200, 100, 0, 0}});
        const int g = m.addElement(a, {ElementKind::OptimalMode, {Geometry{100, 20, 0, 0}, Geometry{100, 20, 0, 0}}, 0, 0});
        ASSERT_GE(g, 0);
        refreshDashboard(m, in, state);
        EXPECT_FALSE(state.images[size_t(g)].changed) << k;
    }
}

// Positions are in pixels along the 200-pixel width. The range 2000–4000 of maximum 8000 gives a
// band from 50 to 100, and 3000 puts the marker at 75 in the in-band colour. 6000 lies above the
// band and switches the marker to the over colour. Without data the marker sits in the middle of
// the band, (50 + 100) / 2 = 75.
TEST_F(RefreshTest, GaugeBandAndMarker)
{
    live[LV_RPM].maximum = 8000;
    sts.OMR_Min[LV_RPM] = 2000;
    sts.OMR_Max[LV_RPM] = 4000;
    const int a = object(LV_RPM);
    const int g = element(a, ElementKind::OptimalMode, 200, 20);
    refresh(3000, LV_RPM);
    const ImageDrawState &img = state.images[size_t(g)];
    EXPECT_FALSE(img.vertical);
    EXPECT_DOUBLE_EQ(img.bandLow, 50);
    EXPECT_DOUBLE_EQ(img.bandHigh, 100);
    EXPECT_DOUBLE_EQ(img.markerPos, 75);
    EXPECT_EQ(img.markerColour, colours.general[OMR_CurrOptim]);
    refresh(6000, LV_RPM);
    EXPECT_EQ(state.images[size_t(g)].markerColour, colours.general[OMR_CurrOver]);
    in.connected = false;
    refresh(6000, LV_RPM);
    EXPECT_DOUBLE_EQ(state.images[size_t(g)].markerPos, 75); // middle of the band
}

// Parameter 17 is the gas amount in tenths of a litre and 19 the diesel amount in hundredths. 18
// is the amount shown when not on gas, and 16 is the diesel share used in file view. With 5.0 L
// diesel against 3.0 L gas the share is 5 / 8 = 62.5 %, shown as 62 and 38; with both amounts zero
// it is 0 %. When disconnected outside file view, fixed texts are shown whatever the values are.
TEST_F(RefreshTest, FuelTextsTable)
{
    struct Case {
        bool connected, fileView, gas;
        int32_t v16, v17, v18, v19;
        const char *label, *shares, *amounts;
    } const cases[] = {
        {true, false, true, 0, 0, 0, 0, "Diesel / Gas", "0 % / 100 %", "0.0 L / 0.0 L"},
        {true, false, true, 0, 30, 0, 500, "Diesel / Gas", "62 % / 38 %", "5.0 L / 3.0 L"},
        {true, false, false, 0, 30, 120, 500, "Diesel", "100 %", "1.2 L"},
        {false, true, false, 100, 30, 120, 500, "Diesel", "100 %", "1.2 L"},
        {false, true, false, 40, 30, 120, 500, "Diesel / Gas", "40 % / 60 %", "5.0 L / 3.0 L"},
        {false, false, false, 40, 30, 120, 500, "Diesel / Gas", "50 % / 50 %", "5 L / 5 L"},
    };
    const int a = object(ObjectKind::Fuel);
    const int lab = element(a, ElementKind::FuelLabel);
    const int sh = element(a, ElementKind::FuelShares);
    const int am = element(a, ElementKind::FuelAmounts);
    for (const Case &c : cases) {
        in.connected = c.connected;
        in.fileView = c.fileView;
        in.gasOperation = c.gas;
        live.setValue(16, c.v16);
        live.setValue(17, c.v17);
        live.setValue(18, c.v18);
        live.setValue(19, c.v19);
        refreshDashboard(model, in, state);
        EXPECT_EQ(state.texts[size_t(lab)].text, QString::fromLatin1(c.label)) << c.label;
        EXPECT_EQ(state.texts[size_t(sh)].text, QString::fromLatin1(c.shares)) << c.shares;
        EXPECT_EQ(state.texts[size_t(am)].text, QString::fromLatin1(c.amounts)) << c.amounts;
    }
}

// Key 6 starts at 10 and becomes 50 for 5.0 L diesel against 3.0 L gas. The split edge is the
// diesel share of the 100-pixel width: 62.
TEST_F(RefreshTest, SplitBarRunningMaximum)
{
    in.gasOperation = true;
    const int a = object(ObjectKind::Fuel);
    const int sb = element(a, ElementKind::FuelSplit, 100, 100);
    writeAttribute(image(sb).attributes, 6, 10);
    live.setValue(17, 30);  // gas amount
    live.setValue(19, 500); // diesel amount 50
    refreshDashboard(model, in, state);
    EXPECT_EQ(readAttributeInt(image(sb).attributes, 6), 50);
    const ImageDrawState &img = state.images[size_t(sb)];
    EXPECT_DOUBLE_EQ(img.splitEdge, 62); // diesel share 62 %
    // Drawn with the maximum read before this refresh: both tops clipped to the full height.
    EXPECT_DOUBLE_EQ(img.petrolTop, 0);
    EXPECT_DOUBLE_EQ(img.gasTop, 0);
    // This refresh is drawn against 50: diesel fills the full height (top 0), and gas at 30 of 50
    // fills 60 pixels, so its top is at 40.
    refreshDashboard(model, in, state);
    EXPECT_DOUBLE_EQ(state.images[size_t(sb)].petrolTop, 0);
    EXPECT_DOUBLE_EQ(state.images[size_t(sb)].gasTop, 40);

    // resetSplitMaxima sets the split bar's stored maximum back to 0.
    resetSplitMaxima(model);
    EXPECT_EQ(readAttributeInt(image(sb).attributes, 6), 0);
}

// Each position is scaled along its own axis by the new size over the old. The bar's width goes
// from 100 to 300, which triples length 50 and marker 80. The vertical gauge's height goes from
// 200 to 100, which halves its band and marker. The split bar doubles both its edge and its top,
// while -1 still means no bar.
TEST(RefreshRules, ScaledImageStateFollowsEachAxis)
{
    ImageDrawState bar;
    bar.kind = ImageKind::FixHorizontal;
    bar.size = QSize(100, 20);
    bar.length = 50;
    bar.markerPos = 80;
    ImageDrawState s = scaledImageState(bar, QSize(300, 10));
    EXPECT_EQ(s.size, QSize(300, 10));
    EXPECT_DOUBLE_EQ(s.length, 150);
    EXPECT_DOUBLE_EQ(s.markerPos, 240);

    ImageDrawState gauge;
    gauge.kind = ImageKind::Gauge;
    gauge.vertical = true;
    gauge.size = QSize(20, 200);
    gauge.bandLow = 50;
    gauge.bandHigh = 100;
    gauge.markerPos = 75;
    s = scaledImageState(gauge, QSize(40, 100));
    EXPECT_DOUBLE_EQ(s.bandLow, 25);
    EXPECT_DOUBLE_EQ(s.bandHigh, 50);
    EXPECT_DOUBLE_EQ(s.markerPos, 37.5);

    ImageDrawState split;
    split.kind = ImageKind::Split;
    split.size = QSize(100, 50);
    split.splitEdge = 40;
    split.petrolTop = 10;
    split.gasTop = -1; // no gas bar stays no bar
    s = scaledImageState(split, QSize(200, 100));
    EXPECT_DOUBLE_EQ(s.splitEdge, 80);
    EXPECT_DOUBLE_EQ(s.petrolTop, 20);
    EXPECT_DOUBLE_EQ(s.gasTop, -1);

    // A state drawn for a bitmap of nothing keeps its positions.
    bar.size = QSize(0, 0);
    // A zero source size gives no ratio to scale by, so positions are returned unchanged.
    EXPECT_DOUBLE_EQ(scaledImageState(bar, QSize(10, 10)).length, 50);
}

// The amount pair is gas first, then diesel. Without a stored maximum the diesel bar is drawn at
// the 10 % minimum, top at 90 of 100, and a gas amount of 0 draws no bar (-1). A stored maximum of
// 0 is replaced by the larger amount, 40, and the diesel bar then fills the full height.
TEST(RefreshRules, SplitBarTopEdges)
{
    ColourTables colours;
    ImageDrawState img;
    QString absent;
    splitBar(absent, {0, 40}, QSize(100, 100), colours, img);
    EXPECT_DOUBLE_EQ(img.petrolTop, 90); // no stored maximum: the 10 % minimum bar
    EXPECT_DOUBLE_EQ(img.gasTop, -1);    // amount 0: no bar
    QString zero = QStringLiteral(" 6: 0");
    splitBar(zero, {5, 40}, QSize(100, 100), colours, img);
    EXPECT_DOUBLE_EQ(img.petrolTop, 0);
    EXPECT_EQ(readAttributeInt(zero, 6), 40);
}

// Adding the averaging button also gives the object exactly one timer element. While the button is
// pressed, the hint keeps the sample count in key 1, the gas mean in key 2 and the diesel mean in
// key 3, all in the units of parameter 17: diesel 300 becomes 30, and gas stays 20. The first
// pressed refresh starts the timer, and the button shows the elapsed time.
TEST_F(RefreshTest, FuelAveragingStepAndAveragedAmounts)
{
    in.gasOperation = true;
    const int a = object(ObjectKind::Fuel);
    const int am = element(a, ElementKind::FuelAmounts);
    const int fb = element(a, ElementKind::FuelAveraging);
    ASSERT_GE(fb, 0);
    const std::vector<int> timers = model.findElements(a, ElementKind::FuelTimer);
    ASSERT_EQ(timers.size(), 1u);
    downButton = fb;
    live.setValue(17, 20);
    live.setValue(19, 300);
    refreshDashboard(model, in, state);
    const QString &hint = model.buttons[size_t(fb)]->hint;
    EXPECT_DOUBLE_EQ(readAttribute(hint, 1), 1);
    EXPECT_DOUBLE_EQ(readAttribute(hint, 3), 30);
    EXPECT_EQ(state.timers[size_t(timers[0])].action, TimerAction::Start);
    EXPECT_EQ(state.buttons[size_t(fb)].text, QStringLiteral("Avg ... 00:00:00"));

    // For the second sample, diesel 400 becomes 40, so its mean is (30 + 40) / 2 = 35, and the gas
    // mean is (20 + 40) / 2 = 30. The timer is already running, so its state is not changed again,
    // and 65 seconds show as 00:01:05.
    live.setValue(19, 400);
    live.setValue(17, 40);
    in.fuelTimerSeconds = 65;
    refreshDashboard(model, in, state);
    EXPECT_DOUBLE_EQ(readAttribute(hint, 1), 2);
    EXPECT_DOUBLE_EQ(readAttribute(hint, 3), 35);
    EXPECT_DOUBLE_EQ(readAttribute(hint, 2), 30);
    EXPECT_FALSE(state.timers[size_t(timers[0])].changed);
    EXPECT_EQ(state.buttons[size_t(fb)].text, QStringLiteral("Avg ... 00:01:05"));
    // The amounts text, refreshed before the button in this object, used the first means.
    EXPECT_EQ(state.texts[size_t(am)].text, QStringLiteral("3.0 L / 2.0 L"));
    refreshDashboard(model, in, state);
    EXPECT_EQ(state.texts[size_t(am)].text, QStringLiteral("3.5 L / 3.0 L"));

    // Releasing the button clears the means, restores the button label and stops the timer.
    downButton = -1;
    refreshDashboard(model, in, state);
    EXPECT_TRUE(model.buttons[size_t(fb)]->hint.isEmpty());
    EXPECT_EQ(state.buttons[size_t(fb)].text, QStringLiteral("Averaging"));
    EXPECT_EQ(state.timers[size_t(timers[0])].action, TimerAction::Stop);
}

// The value and maximum pass straight to the progress bar. loggerStep runs once per refresh, and
// only while connected.
TEST_F(RefreshTest, ProgressBarsAndLoggerStep)
{
    live[LV_Speed].maximum = 250;
    const int a = object(LV_Speed);
    const int b = element(a, ElementKind::BarHorizontal);
    int steps = 0;
    in.loggerStep = [&steps] { ++steps; };
    refresh(88, LV_Speed);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(state.bars[size_t(b)].value, 88);
    EXPECT_EQ(state.bars[size_t(b)].maximum, 250);
    in.connected = false;
    refresh(88, LV_Speed);
    EXPECT_EQ(steps, 1); // the logger runs only while connected
}

// The built-in layout is parsed and refreshed a hundred times with a rising engine speed. Every
// current-value text must have been redrawn, while image elements of scope kinds, from OscDiagram
// on, must never be touched by this refresh.
TEST_F(RefreshTest, DefaultDashboardRefreshesValuesAndLeavesScopesAlone)
{
    readLayout(model, defaultLayoutIni());
    ASSERT_GT(model.objectCount(), 0);
    for (int answer = 0; answer < 100; ++answer) {
        live.setValue(LV_RPM, 800 + answer * 10);
        refreshDashboard(model, in, state);
    }
    int values = 0;
    for (const auto &obj : model.objects) {
        if (!obj)
            continue;
        // parseContentList gives each element's kind and its index into the matching draw-state
        // vector.
        for (const ContentEntry &e : parseContentList(obj->content)) {
            if (e.kind == ElementKind::Current) {
                ++values;
                EXPECT_TRUE(state.texts[e.index].changed);
            }
            if (e.kind >= ElementKind::OscDiagram && controlClassOf(e.kind) == ControlClass::Image) {
                EXPECT_FALSE(state.images[e.index].changed);
            }
        }
    }
    EXPECT_GT(values, 0);
}

} // namespace
} // namespace qn
