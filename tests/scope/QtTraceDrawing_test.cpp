// The oscilloscope's pictures on QImage: where a known trace lands, the grid rows, the cursor and
// yardstick lines, the labels of a scale group and the ruled background.

#include "scope/QtTraceDrawing.h"
#include "records/ScaleGroups.h"
#include "scope/TraceGeometry.h"
#include "ui/QtTextMeasure.h"
#include "ui/STS_Record.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace qn;

namespace {

constexpr uint32_t Cursor = 0xFF6BD2EE;
constexpr uint32_t GridColour = 0xFFFFFFFF;
constexpr uint32_t Rpm = 0xFFADD8E6;
constexpr uint32_t Pressure = 0xFF98FB98;

struct DrawingTest : ::testing::Test {
    ColourTables colours;
    OSC_Record rec = OSC_Record::defaults();
    TraceFormat f = TraceFormat::standard();
    QtTraceDrawing::DiagramLook look;

    DrawingTest()
    {
        colours.trace.fill(0xFF000080);
        colours.trace[0] = Cursor;
        colours.trace[1] = Rpm;
        colours.trace[10] = Pressure;
        colours.scale.fill(0xFF202020);
        colours.scale[0] = GridColour;
        rec.View.fill(false);
    }
    // Channel c holds value(k) at sample k of a window of n samples.
    void fill(int c, int n, const std::function<int16_t(int)> &value)
    {
        rec.Seek = n * 24;
        for (int k = 1; k <= n; ++k)
            rec.Data[size_t((k - 1) * 24 + c - 1)] = value(k);
        rec.View[size_t(c)] = true;
    }
    QImage draw(QSize size = QSize(200, 100)) { return QtTraceDrawing::diagram(size, rec, f, look, colours); }
    static bool colourAt(const QImage &img, int x, int y, uint32_t argb)
    {
        return img.pixel(x, y) == argb;
    }
    static int countColour(const QImage &img, uint32_t argb)
    {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += img.pixel(x, y) == argb;
        return n;
    }
};

} // namespace

TEST_F(DrawingTest, ATraceRunsThroughItsSamples)
{
    // Engine speed at a quarter, then three quarters of the range 8000: y = H - H * v / 8000.
    rec.Exp = 10;
    fill(1, 10, [](int k) { return int16_t(k <= 5 ? 2000 : 6000); });
    const QImage img = draw();
    ASSERT_EQ(img.size(), QSize(200, 100));
    const double g = 20;
    EXPECT_TRUE(colourAt(img, int(3 * g), 75, Rpm));
    EXPECT_TRUE(colourAt(img, int(8 * g), 25, Rpm));
    EXPECT_TRUE(colourAt(img, 0, 75, Rpm)); // the first sample starts at the left edge
    EXPECT_FALSE(colourAt(img, int(3 * g), 25, Rpm));
    // With Exp 10 and 10 samples the last point lies on the right edge.
    EXPECT_TRUE(colourAt(img, 199, 25, Rpm));
    // Nothing but the trace is drawn: no cursor without Meter, no grid.
    EXPECT_EQ(countColour(img, Cursor), 0);
    EXPECT_EQ(countColour(img, GridColour), 0);
}

TEST_F(DrawingTest, ExpFiveLeavesTheSecondPlaceEmpty)
{
    // Samples at x = 0, 2g, 3g, 4g, 5g: from the first to the second sample there is one segment.
    rec.Exp = 5;
    fill(1, 5, [](int k) { return int16_t(k == 1 ? 8000 : 0); });
    const QImage img = draw(QSize(100, 80));
    EXPECT_TRUE(colourAt(img, 20, 40, Rpm)); // half way from (0, 0) to (40, 80)
    EXPECT_EQ(sampleX(1, 20), 0);
    EXPECT_EQ(sampleX(2, 20), 40);
    EXPECT_EQ(sampleX(5, 20), 100);
}

TEST_F(DrawingTest, NegativeSamplesLieOnTheBottomEdgeAndLargeOnesAreClipped)
{
    rec.Exp = 10;
    fill(1, 10, [](int k) { return int16_t(k <= 5 ? -300 : 30000); });
    const QImage img = draw();
    EXPECT_TRUE(colourAt(img, int(3 * 20), 99, Rpm));
    EXPECT_EQ(countColour(img, Rpm) > 0, true);
    EXPECT_FALSE(colourAt(img, int(8 * 20), 50, Rpm)); // above the top: not on the picture
}

TEST_F(DrawingTest, ChannelCorrectionsAndHiddenChannels)
{
    // Channel 10 (vaporizer pressure, range 400) at 100: a quarter of the height.
    rec.Exp = 10;
    fill(10, 10, [](int) { return int16_t(100); });
    fill(1, 10, [](int) { return int16_t(4000); });
    rec.View[1] = false;
    const QImage img = draw();
    EXPECT_TRUE(colourAt(img, 100, 75, Pressure));
    EXPECT_EQ(countColour(img, Rpm), 0);
    EXPECT_DOUBLE_EQ(pixelsPerUnit(rec, f, 17, 100), 100.0 / 5000 * 10);
    EXPECT_DOUBLE_EQ(pixelsPerUnit(rec, f, 20, 100), 100.0 / 1000 / 10);
    EXPECT_DOUBLE_EQ(pixelsPerUnit(rec, f, 23, 100), 100.0 / 60000 * 10);
}

TEST_F(DrawingTest, GridCursorAndYardstickLines)
{
    // Seek 0: only the lines.
    look.grid = true;
    look.meter = true;
    look.yardstick = true;
    rec.Meter = 40;
    rec.Line_1 = 100;
    rec.Line_2 = 150;
    const QImage img = draw();
    EXPECT_TRUE(colourAt(img, 40, 55, Cursor));
    EXPECT_TRUE(colourAt(img, 100, 55, Cursor));
    EXPECT_TRUE(colourAt(img, 150, 55, Cursor));
    // Nine dotted rows at i * H / 10; some pixels of each row, none between them.
    for (int i = 1; i <= 9; ++i) {
        int onRow = 0;
        for (int x = 0; x < 200; ++x)
            onRow += img.pixel(x, i * 10) == GridColour;
        EXPECT_GT(onRow, 20) << i;
        EXPECT_LT(onRow, 190) << i; // dotted, not solid
    }
    for (int x = 0; x < 200; ++x)
        EXPECT_NE(img.pixel(x, 5), GridColour);
    // Meter 0 draws no cursor; without the yardstick switch no yardstick lines.
    rec.Meter = 0;
    look.yardstick = false;
    const QImage plain = draw();
    EXPECT_EQ(countColour(plain, Cursor), 0);
}

TEST_F(DrawingTest, ScaleOfGroupTwoLabelsThreePointTwoUpToTwentyEightPointEight)
{
    QStringList labels;
    for (int i = 1; i <= 9; ++i)
        labels << scaleLabel(2, int64_t(3200 / 10) * i);
    EXPECT_EQ(labels, QStringList({"3.2", "6.4", "9.6", "12.8", "16.0", "19.2", "22.4", "25.6", "28.8"}));
    EXPECT_EQ(scaleLabel(2, 3200), QStringLiteral("32.0"));
    EXPECT_EQ(scaleLabel(1, 8000), QStringLiteral("8000"));
    EXPECT_EQ(scaleLabel(7, 4999), QStringLiteral("49"));

    const QtTextMeasure measure(QStringLiteral("DejaVu Sans"), 0);
    const QImage img = QtTraceDrawing::scale(QSize(30, 300), 2, 3200, 0xFF00FF00, measure, 20);
    // Text around each of the nine rows, nothing at the bottom and top lines.
    const auto inkIn = [&](int y0, int y1) {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(img.height(), y1); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += qAlpha(img.pixel(x, y)) > 0;
        return n;
    };
    for (int i = 1; i <= 9; ++i)
        EXPECT_GT(inkIn(300 - i * 30 - 5, 300 - i * 30 + 5), 0) << i;
    EXPECT_EQ(inkIn(0, 12), 0);
    EXPECT_EQ(inkIn(290, 300), 0);
    // A scale without a group draws nothing.
    EXPECT_EQ(QtTraceDrawing::scale(QSize(30, 300), 0, 3200, 0xFF00FF00, measure, 20).pixel(15, 150), 0u);
}

TEST_F(DrawingTest, RuledBackground)
{
    const QImage img = QtTraceDrawing::ruledBackground(QSize(20, 100), 0xFFFFFFFF);
    EXPECT_EQ(img.pixel(10, 55), 0xFFFFFFFFu); // the middle line
    for (int y : {1, 10, 50, 90, 99})
        EXPECT_EQ(img.pixel(3, y), 0xFFFFFFFFu) << y;
    EXPECT_EQ(img.pixel(3, 5), 0u);
    const QImage framed = QtTraceDrawing::ruledBackground(QSize(20, 100), 0xFFFFFFFF, true, 0xFFFF0000);
    EXPECT_EQ(framed.pixel(0, 5), 0xFFFF0000u);
}

// With a pixel ratio of two each picture has twice the pixels each way and the same look: lines
// where the element's coordinates put them, twice as wide; traces and labels drawn at that size,
// finer than the picture of the element's size enlarged.
TEST_F(DrawingTest, TwiceThePixelsDrawnAtThatSize)
{
    const QtTextMeasure measure(QStringLiteral("DejaVu Sans"), 0);
    look.meter = true;
    rec.Meter = 40;
    fill(1, 100, [](int k) { return int16_t(800 + 370 * (k % 20)); });
    struct Case {
        const char *name;
        QSize size;
        std::function<QImage(int ratio)> draw;
    };
    const Case cases[] = {
        {"diagram", QSize(200, 100), [&](int ratio) { return QtTraceDrawing::diagram(QSize(200, 100), rec, f, look, colours, ratio); }},
        {"scale", QSize(30, 300), [&](int ratio) { return QtTraceDrawing::scale(QSize(30, 300), 2, 3200, 0xFF00FF00, measure, 20, ratio); }},
        {"ruled", QSize(20, 100), [&](int ratio) { return QtTraceDrawing::ruledBackground(QSize(20, 100), 0xFFFFFFFF, false, 0, ratio); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage one = c.draw(1);
        const QImage two = c.draw(2);
        ASSERT_EQ(one.size(), c.size);
        ASSERT_EQ(two.size(), c.size * 2);
        EXPECT_EQ(two.devicePixelRatio(), 2.0);
        // Enlarged, the element's picture would be blocks of two by two pixels; drawn at the size,
        // the same ink in the same places, with finer edges.
        int differ = 0, inkOne = 0, inkTwo = 0;
        for (int y = 0; y < two.height(); ++y)
            for (int x = 0; x < two.width(); ++x) {
                differ += two.pixel(x, y) != one.pixel(x / 2, y / 2);
                inkTwo += qAlpha(two.pixel(x, y)) > 0;
                if (x % 2 == 0 && y % 2 == 0)
                    inkOne += qAlpha(one.pixel(x / 2, y / 2)) > 0;
            }
        EXPECT_GT(inkOne, 0);
        EXPECT_NEAR(double(inkTwo) / 4, inkOne, inkOne * 0.35) << "not the same picture";
        if (std::string(c.name) != "ruled") { // straight lines only: the same blocks at either size
            EXPECT_GT(differ, 0) << "the picture enlarged";
        }
    }
    // The cursor line at x 40, two pixels wide; at twice the size at 80, four pixels wide.
    const QImage one = cases[0].draw(1), two = cases[0].draw(2);
    for (int x = 0; x < 200; ++x)
        for (int dx : {0, 1})
            EXPECT_EQ(two.pixel(2 * x + dx, 2) == Cursor, one.pixel(x, 1) == Cursor) << x;
}
