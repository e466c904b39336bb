/*
 * Checks the window frame's geometry and state functions on plain rectangles, with no real window:
 * which border band a point falls in, the cursor and system edges each band maps to, how a resize
 * or header drag turns the pointer into new bounds, how the maximise and minimise buttons move
 * between states, and how saved or current bounds are fitted onto a list of screen work areas. The
 * frame checks use the fixed window kWin, and the Placing fixture expects placeWindow to write the
 * bounds it settles on back into the settings record.
 */
#include "ui/WindowFrame.h"

#include <gtest/gtest.h>

#include <limits>

using namespace qn;

namespace {

// A window at 100,50 of 400 x 300: right edge at 500, bottom at 350.
const QRect kWin(100, 50, 400, 300);

struct ZoneCase {
    int x, y, zone;
};

TEST(EdgeZone, BandsAreOpenIntervalsInsideTheWindow)
{
    // The bands are three pixels deep and lie strictly inside the window. The top band is y 51 to
    // 53, while 50 (the edge itself) and 54 are outside it. The bottom and right bands count back
    // from 350 and 500, so they are 347 to 349 and 497 to 499. A point that falls in two bands
    // gets the corner zone.
    const ZoneCase cases[] = {
        {300, 50, ZoneNone}, // exactly on the top edge
        {300, 51, ZoneTop},          {300, 53, ZoneTop},     {300, 54, ZoneNone},
        {300, 350, ZoneNone}, // exactly on the bottom coordinate
        {300, 349, ZoneBottom},      {300, 347, ZoneBottom}, {300, 346, ZoneNone},
        {100, 200, ZoneNone},        {101, 200, ZoneLeft},   {103, 200, ZoneLeft},
        {104, 200, ZoneNone},        {500, 200, ZoneNone},   {499, 200, ZoneRight},
        {497, 200, ZoneRight},       {496, 200, ZoneNone},   {101, 51, ZoneTopLeft},
        {103, 349, ZoneBottomLeft},  {499, 53, ZoneTopRight}, {497, 347, ZoneBottomRight},
        {300, 200, ZoneNone},
    };
    for (const ZoneCase &c : cases)
        EXPECT_EQ(edgeZone(QPoint(c.x, c.y), kWin), c.zone) << c.x << "," << c.y;
}

TEST(EdgeZone, OnlyANormalWindowOutsideTheEditorWithoutADragHasZones)
{
    // Zones are on in one combination only: every flag false and the state Normal. Each of the
    // following lines changes exactly one input away from it.
    EXPECT_TRUE(edgeZonesActive(false, false, WindowState::Normal, false));
    EXPECT_FALSE(edgeZonesActive(true, false, WindowState::Normal, false));
    EXPECT_FALSE(edgeZonesActive(false, true, WindowState::Normal, false));
    EXPECT_FALSE(edgeZonesActive(false, false, WindowState::Maximised, false));
    EXPECT_FALSE(edgeZonesActive(false, false, WindowState::Minimised, false));
    EXPECT_FALSE(edgeZonesActive(false, false, WindowState::Normal, true));
}

TEST(EdgeZone, CursorAndSystemEdgesPerZone)
{
    const struct {
        int zone;
        FrameCursor cursor;
        Qt::Edges edges;
    } cases[] = {
        {ZoneNone, FrameCursor::Default, {}},
        {ZoneLeft, FrameCursor::Horizontal, Qt::LeftEdge},
        {ZoneTopLeft, FrameCursor::DiagonalTLBR, Qt::TopEdge | Qt::LeftEdge},
        {ZoneBottomLeft, FrameCursor::DiagonalTRBL, Qt::BottomEdge | Qt::LeftEdge},
        {ZoneRight, FrameCursor::Horizontal, Qt::RightEdge},
        {ZoneTopRight, FrameCursor::DiagonalTRBL, Qt::TopEdge | Qt::RightEdge},
        {ZoneBottomRight, FrameCursor::DiagonalTLBR, Qt::BottomEdge | Qt::RightEdge},
        {ZoneTop, FrameCursor::Vertical, Qt::TopEdge},
        {ZoneBottom, FrameCursor::Vertical, Qt::BottomEdge},
        {9, FrameCursor::Default, {}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(cursorForZone(c.zone), c.cursor) << c.zone;
        EXPECT_EQ(edgesForZone(c.zone), c.edges) << c.zone;
    }
}

TEST(EdgeDrag, EachZoneMovesItsEdges)
{
    const struct {
        int zone;
        QPoint pointer;
        QRect expected;
    } cases[] = {
        {ZoneLeft, {150, 200}, {150, 50, 350, 300}},
        {ZoneTopLeft, {150, 80}, {150, 80, 350, 270}},
        {ZoneBottomLeft, {150, 400}, {150, 50, 350, 352}},
        {ZoneRight, {600, 200}, {100, 50, 502, 300}},
        {ZoneTopRight, {600, 80}, {100, 80, 502, 270}},
        {ZoneBottomRight, {600, 400}, {100, 50, 502, 352}},
        {ZoneTop, {300, 80}, {100, 80, 400, 270}},
        {ZoneBottom, {300, 400}, {100, 50, 400, 352}},
        {ZoneNone, {600, 400}, kWin},
    };
    for (const auto &c : cases)
        EXPECT_EQ(resizeStep(c.zone, c.pointer, kWin), c.expected) << c.zone;
}

TEST(EdgeDrag, BelowTheMinimumTheFarEdgeMovesOn)
{
    // Left edge dragged right until the width would be 250: the left edge stays at the pointer.
    const QRect narrow = applyMinimumSize(resizeStep(ZoneLeft, QPoint(250, 200), kWin));
    // The left edge dragged to 250 would leave width 250. The 300-pixel minimum keeps the left
    // edge at 250 and pushes the right edge out to 550, past the original 500.
    EXPECT_EQ(narrow, QRect(250, 50, 300, 300));
    EXPECT_GT(narrow.left() + narrow.width(), kWin.left() + kWin.width());

    // Top edge dragged down past the minimum height, and past the bottom edge itself.
    EXPECT_EQ(applyMinimumSize(resizeStep(ZoneTop, QPoint(300, 200), kWin)),
              QRect(100, 200, 400, 200));
    // Negative sizes are raised to 300 x 200 in the same way. The top-left corner stays at (700,
    // 500). A bottom-right drag to (20, 10) gives width -78 and height -38, which become 300 x 200
    // under the unmoved corner.
    EXPECT_EQ(applyMinimumSize(resizeStep(ZoneTopLeft, QPoint(700, 500), kWin)),
              QRect(700, 500, 300, 200));
    // Right and bottom edges dragged back past the left and top.
    EXPECT_EQ(applyMinimumSize(resizeStep(ZoneBottomRight, QPoint(20, 10), kWin)),
              QRect(100, 50, 300, 200));
    EXPECT_EQ(applyMinimumSize(kWin), kWin);
}

TEST(HeaderDrag, TheWindowFollowsThePointerAtThePressOffset)
{
    // x is stored as a truncated int but y stays a double, so y is truncated only in moveStep. For
    // example, y 200.2 - 5.5 = 194.7 becomes 194, and 3 - 5.5 = -2.5 becomes -2.
    const MoveOffset off = moveOffset(QPointF(10.7, 5.5));
    EXPECT_EQ(off.x, 10);
    EXPECT_DOUBLE_EQ(off.y, 5.5);
    EXPECT_EQ(moveStep(off, QPointF(300, 200.2), kWin), QRect(290, 194, 400, 300));
    // Truncation goes toward zero left of and above the screen origin.
    EXPECT_EQ(moveStep(off, QPointF(5, 3), kWin), QRect(-5, -2, 400, 300));
}

TEST(FrameStates, MaximiseButtonTogglesFullScreenAndTheTag)
{
    FrameState s;
    // A default FrameState counts as Normal. One click sets the state, the tag, full screen and
    // the button style together, and a second click clears them all.
    s = afterMaximiseClick(s);
    EXPECT_EQ(s.state, WindowState::Maximised);
    EXPECT_EQ(s.tag, kTagMaximised);
    EXPECT_TRUE(s.fullScreen);
    EXPECT_STREQ(maxButtonStyle(s.maxButton), "deleteitembutton");

    s = afterMaximiseClick(s);
    EXPECT_EQ(s.state, WindowState::Normal);
    EXPECT_EQ(s.tag, kTagNormal);
    EXPECT_FALSE(s.fullScreen);
    EXPECT_STREQ(maxButtonStyle(s.maxButton), "addtoolbutton");
}

TEST(FrameStates, MinimiseRestoresTheRememberedState)
{
    FrameState normal;
    FrameState s = afterMinimiseClick(normal);
    EXPECT_EQ(s.state, WindowState::Minimised);
    EXPECT_EQ(afterMinimiseClick(s).state, WindowState::Normal);

    FrameState maximised = afterMaximiseClick(normal);
    // Minimising keeps the tag and fullScreen flag of the maximised window, which is what sends
    // the next click back to Maximised.
    s = afterMinimiseClick(maximised);
    EXPECT_EQ(s.state, WindowState::Minimised);
    EXPECT_EQ(s.tag, kTagMaximised);
    EXPECT_TRUE(s.fullScreen);
    EXPECT_EQ(afterMinimiseClick(s).state, WindowState::Maximised);
}

// The saved position and size go through the settings record so that stored() can read back what
// placeWindow wrote. The second screen lies directly right of the 1920 x 1040 primary work area.
class Placing : public ::testing::Test {
protected:
    Placement place(int x, int y, int w, int h, const QList<QRect> &screens)
    {
        sts.GEN_Pos_X = x;
        sts.GEN_Pos_Y = y;
        sts.GEN_Width = w;
        sts.GEN_Height = h;
        return placeWindow(sts, screens);
    }
    QRect stored() const { return QRect(sts.GEN_Pos_X, sts.GEN_Pos_Y, sts.GEN_Width, sts.GEN_Height); }

    STS_Record sts;
    const QRect primary{0, 0, 1920, 1040};
    const QRect right{1920, 0, 1280, 1024};
};

TEST_F(Placing, BothPositionsZeroCentreInTheWorkAreaAndAreStored)
{
    // A position of 0,0 counts as never placed and is centred: (1920 - 800) / 2 = 560 and (1040 -
    // 600) / 2 = 220.
    Placement p = place(0, 0, 800, 600, {primary});
    EXPECT_EQ(p.bounds, QRect(560, 220, 800, 600));
    EXPECT_EQ(stored(), p.bounds);
    EXPECT_FALSE(p.maximised);
    EXPECT_EQ(p.tag, kTagNormal);
    EXPECT_EQ(p.maxButton, MaxButtonRole::Maximise);

    // A work area that leaves room for a panel on the left: centred within what is left.
    p = place(0, 0, 801, 600, {QRect(64, 0, 1856, 1080)});
    // The odd width shows rounding down: (1856 - 801) / 2 = 527.5 becomes 527, counted from the
    // work area's left edge at 64.
    EXPECT_EQ(p.bounds, QRect(64 + 527, 240, 801, 600));
    EXPECT_EQ(stored(), p.bounds);
}

TEST_F(Placing, FullScreenMaximisesOverTheSavedBounds)
{
    sts.Full_Screen = true;
    const Placement p = place(200, 100, 800, 600, {primary});
    EXPECT_TRUE(p.maximised);
    EXPECT_EQ(p.tag, kTagMaximised);
    EXPECT_EQ(p.maxButton, MaxButtonRole::Restore);
    EXPECT_EQ(p.bounds, QRect(200, 100, 800, 600)); // what the restore button goes back to
}

TEST_F(Placing, SavedBoundsAreBroughtOntoTheScreens)
{
    // Bounds that meet a screen are shifted just enough to fit it. For example, 1500 + 800
    // overshoots 1920, so x becomes 1120, and bounds mostly on the second screen are fitted there
    // at 3200 - 800 = 2400 and 1024 - 600 = 424. Bounds that meet no screen are centred on the
    // first non-empty work area. With no screens, the saved bounds stand.
    const struct {
        const char *name;
        QRect saved;
        QList<QRect> screens;
        QRect expected;
    } cases[] = {
        {"on the primary", {200, 100, 800, 600}, {primary}, {200, 100, 800, 600}},
        {"across two screens", {1500, 100, 800, 600}, {primary, right}, {1500, 100, 800, 600}},
        {"on the second screen", {2000, 50, 800, 600}, {primary, right}, {2000, 50, 800, 600}},
        {"monitor unplugged on the right", {2000, 50, 800, 600}, {primary}, {560, 220, 800, 600}},
        {"monitor unplugged on the left", {-1500, 300, 800, 600}, {primary}, {560, 220, 800, 600}},
        {"larger than the work area", {10, 10, 2500, 1400}, {primary}, {0, 0, 1920, 1040}},
        {"off the right edge", {1500, 100, 800, 600}, {primary}, {1120, 100, 800, 600}},
        {"header above the screen", {100, -50, 800, 600}, {primary}, {100, 0, 800, 600}},
        {"mostly on the second screen", {3000, 900, 800, 600}, {primary, right}, {2400, 424, 800, 600}},
        {"no screen known", {5000, 5000, 800, 600}, {}, {5000, 5000, 800, 600}},
        {"width and height below the minimum", {200, 100, 10, -5}, {primary}, {200, 100, 300, 200}},
        {"empty work areas are no screens", {2000, 50, 800, 600}, {QRect(), primary}, {560, 220, 800, 600}},
    };
    for (const auto &c : cases) {
        const Placement p =
            place(c.saved.left(), c.saved.top(), c.saved.width(), c.saved.height(), c.screens);
        EXPECT_EQ(p.bounds, c.expected) << c.name;
        EXPECT_EQ(stored(), c.expected) << c.name;
    }
}

TEST_F(Placing, ExtremeSavedValuesStayOnTheScreen)
{
    // Position plus size here goes past the int range, and the result must still lie inside the
    // primary work area.
    constexpr int big = std::numeric_limits<int32_t>::max();
    constexpr int small = std::numeric_limits<int32_t>::min();
    EXPECT_TRUE(primary.contains(place(big, small, big, big, {primary}).bounds));
    EXPECT_TRUE(primary.contains(place(small, big, 800, 600, {primary}).bounds));
}

} // namespace

TEST(FrameStates, AMaximisedWindowLeftAtItsSizeFillsItsScreensWorkArea)
{
    // Returns the work area to fill: that of the screen the window is on, or the first one if it
    // is on none. A null rect means no change is needed.
    const QList<QRect> screens{QRect(0, 0, 1280, 776), QRect(1280, 0, 1920, 1080)};
    // Left at 800 x 600 on the second screen: that screen's work area.
    EXPECT_EQ(maximisedFallback(QRect(1400, 100, 800, 600), screens), screens[1]);
    // Off every screen: the first one's.
    EXPECT_EQ(maximisedFallback(QRect(-5000, -5000, 800, 600), screens), screens[0]);
    // Already maximised by the window system (a few pixels less for a panel): nothing to do.
    EXPECT_TRUE(maximisedFallback(QRect(0, 0, 1280, 768), screens).isNull());
    EXPECT_TRUE(maximisedFallback(QRect(0, 0, 800, 600), {}).isNull());
}

TEST(FrameStates, AWindowLargerThanItsScreenIsBroughtInside)
{
    // Only windows larger than their screen are moved. Such a window is cut to the screen size and
    // pulled inside, so width 1500 on the 1366-wide laptop becomes 1366 at x 0. A window that
    // merely hangs over an edge stays where it is.
    const QRect laptop(0, 0, 1366, 768);
    const QRect monitor(1366, 0, 1920, 1080);
    const struct {
        const char *name;
        QRect window;
        QList<QRect> screens;
        QRect expected;
    } cases[] = {
        {"the size of a larger screen", {0, 0, 1920, 1080}, {laptop}, {0, 0, 1366, 768}},
        {"wider only, hanging over the right edge", {300, 100, 1500, 600}, {laptop}, {0, 100, 1366, 600}},
        {"larger than the second screen", {1500, 20, 2500, 1200}, {laptop, monitor}, {1366, 0, 1920, 1080}},
        {"across both screens, wholly on them", {1000, 100, 1500, 600}, {laptop, monitor}, {1000, 100, 1500, 600}},
        {"no larger, hanging over an edge: the user's place", {1000, 100, 800, 600}, {laptop}, {1000, 100, 800, 600}},
        {"inside", {10, 10, 640, 480}, {laptop}, {10, 10, 640, 480}},
        {"no screen known", {0, 0, 5000, 5000}, {}, {0, 0, 5000, 5000}},
        {"off every screen and larger", {-4000, 0, 2000, 900}, {laptop}, {0, 0, 1366, 768}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(withinScreen(c.window, c.screens), c.expected) << c.name;
}
