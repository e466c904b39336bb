// The selection and its drag, in virtual time: the grabbed point stays under the pointer, the frame
// stays inside its page, a drop snaps and writes the geometry once, holding the frame at a page
// edge for a second carries the object to the neighbouring page or to and from the bottom panel,
// and a full page refuses it.

#include "dashboard/edit/DragSelection.h"
#include "platform/TTimer.h"
#include "ui/STS_Record.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace qn;

namespace {

std::array<Geometry, 2> at(int w, int h, int x, int y)
{
    return {Geometry{w, h, x, y}, Geometry{w, h, x, y}};
}

struct DragTest : ::testing::Test {
    VirtualClock clock;
    DashboardModel board;
    STS_Record sts;
    EditArea area;
    DragSelection s{DragSelection::Deps{board, sts, clock, [this] { return area; }}};
    std::vector<int> written;
    std::vector<int> slides;
    bool held = false;
    QStringList refusals;

    void SetUp() override
    {
        area.page = QSizeF(400, 300);
        area.tabControlWidth = 400;
        area.bottomPanel = QSizeF(600, 120);
        area.remoteControl = QRectF(470, 0, 130, 120);
        area.currentTab = 2;
        sts.GEN_Snap = false;
        sts.GEN_Guide = true;
        s.writeGeometry = [this](int o) {
            written.push_back(o);
            return true;
        };
        s.slideToTab = [this](int tab) {
            if (tab < 1 || tab > 5)
                return false;
            slides.push_back(tab);
            area.currentTab = tab;
            return true;
        };
        s.hold = [this](bool on) { held = on; };
        s.releaseHoldLater = [this] { held = false; };
        s.refused = [this](const QString &text) { refusals << text; };
    }
    int object(int page, QRect r)
    {
        return board.addObject(1, page, at(r.width(), r.height(), r.x(), r.y()));
    }
    // The pointer moved to an absolute place on the page, the grab at (10, 10) of the object.
    void pointerAt(QPointF pagePos) { s.dragTo(pagePos - s.frame().topLeft()); }
};

TEST_F(DragTest, TheGrabbedPointStaysUnderThePointerAndTheObjectFollows)
{
    const int a = object(2, QRect(50, 40, 100, 60));
    ASSERT_TRUE(s.select(a, QPointF(10, 10)));
    EXPECT_TRUE(s.dragging());
    EXPECT_TRUE(held); // no swipe while an object is held
    pointerAt(QPointF(90, 70));
    EXPECT_EQ(s.frame(), QRectF(80, 60, 100, 60));
    EXPECT_EQ(board.object(a)->rect, QRect(80, 60, 100, 60));
    pointerAt(QPointF(95, 71));
    EXPECT_EQ(s.frame().topLeft(), QPointF(85, 61));
    EXPECT_TRUE(written.empty()); // nothing is written before the drop
    s.drop();
    EXPECT_FALSE(s.dragging());
    EXPECT_EQ(written, std::vector<int>{a});
    EXPECT_FALSE(held);
    EXPECT_FALSE(s.select(99, QPointF()));
}

TEST_F(DragTest, ADropSnapsOnAPageButNotOnTheBottomPanel)
{
    sts.GEN_Snap = true;
    sts.GEN_SnapG = 10;
    sts.GEN_Offset = true;
    sts.GEN_OffsetD = 5;
    const int below = object(2, QRect(50, 200, 100, 50));
    const int a = object(2, QRect(50, 40, 100, 60));
    s.select(a, QPointF(0, 0));
    pointerAt(QPointF(52, 137)); // bottom at 197: 3 pixels above the neighbour
    s.drop();
    EXPECT_EQ(s.frame(), QRectF(50, 135, 100, 60)); // 5 pixels above it, left edges aligned
    EXPECT_EQ(board.object(a)->rect.topLeft(), QPoint(50, 135));
    EXPECT_NE(below, a);

    const int b1 = object(0, QRect(10, 5, 100, 50));
    const int b2 = object(0, QRect(113, 8, 100, 50));
    s.select(b2, QPointF(0, 0));
    pointerAt(QPointF(114, 8));
    s.drop();
    EXPECT_EQ(s.frame().topLeft(), QPointF(114, 8)); // no snap on the bottom panel
    EXPECT_NE(b1, b2);
}

TEST_F(DragTest, TheFrameStaysInsideItsPage)
{
    struct Case {
        int page;
        QRectF asked;
        QRectF kept;
    };
    const Case cases[] = {
        {2, QRectF(-20, -5, 100, 60), QRectF(0, 0, 100, 60)},      // left and top edges
        {2, QRectF(350, 10, 100, 60), QRectF(300, 10, 100, 60)},   // the page's right edge
        {2, QRectF(10, 280, 100, 60), QRectF(10, 240, 100, 60)},   // never lost below the page
        {0, QRectF(420, 10, 100, 60), QRectF(370, 10, 100, 60)},   // not over the remote control
        {0, QRectF(10, 90, 100, 60), QRectF(10, 60, 100, 60)},     // the bottom panel's height
        {0, QRectF(10, -30, 100, 60), QRectF(10, 0, 100, 60)},     // its top
        {2, QRectF(10, 10, 0.2, -3), QRectF(10, 10, 1, 1)},        // never below one pixel
    };
    for (const Case &c : cases)
        EXPECT_EQ(s.keptInside(c.asked, c.page), c.kept) << c.page << " " << c.asked.x() << "," << c.asked.y();
}

TEST_F(DragTest, NudgesAndResizesStayOnThePageAndAreWrittenWhenLetGo)
{
    const int a = object(2, QRect(0, 0, 30, 30));
    s.select(a, QPointF(1, 1));
    s.clearDrag();
    EXPECT_FALSE(held);
    s.moveBy(-1, -1);
    EXPECT_EQ(s.frame().topLeft(), QPointF(0, 0));
    s.resizeBy(-29, 0);
    s.resizeBy(-1, 0);
    EXPECT_EQ(s.frame().size(), QSizeF(1, 30));
    s.moveBy(1, 0);
    EXPECT_EQ(board.object(a)->rect, QRect(1, 0, 1, 30));
    EXPECT_TRUE(written.empty());
    s.nudgeEnded();
    EXPECT_EQ(written, std::vector<int>{a});
}

TEST_F(DragTest, HeldAtTheRightEdgeForASecondTheObjectGoesToTheNextPage)
{
    const int a = object(2, QRect(100, 40, 100, 60));
    s.select(a, QPointF(10, 10));
    pointerAt(QPointF(420, 50)); // pushed past the right edge
    EXPECT_EQ(s.frame().right(), 400);
    EXPECT_TRUE(s.pagesTimer().enabled());
    clock.advance(999);
    EXPECT_EQ(board.object(a)->page(), 2);
    clock.advance(1);
    EXPECT_EQ(slides, std::vector<int>{3});
    EXPECT_EQ(board.object(a)->page(), 3);
    EXPECT_EQ(s.framePage(), 3);
    EXPECT_FALSE(s.dragging()); // the drag ends with a drop on the new page
    EXPECT_EQ(written, std::vector<int>{a});
    EXPECT_FALSE(s.pagesTimer().enabled());
}

TEST_F(DragTest, HeldAtTheLeftEdgeTheObjectGoesToThePreviousPage)
{
    const int a = object(2, QRect(100, 40, 100, 60));
    s.select(a, QPointF(10, 10));
    pointerAt(QPointF(-30, 50));
    clock.advance(1000);
    EXPECT_EQ(slides, std::vector<int>{1});
    EXPECT_EQ(board.object(a)->page(), 1);
}

TEST_F(DragTest, LetGoBeforeTheSecondIsOverNothingIsCarried)
{
    const int a = object(2, QRect(100, 40, 100, 60));
    s.select(a, QPointF(10, 10));
    pointerAt(QPointF(420, 50));
    clock.advance(500);
    s.drop();
    clock.advance(2000);
    EXPECT_TRUE(slides.empty());
    EXPECT_EQ(board.object(a)->page(), 2);
}

TEST_F(DragTest, BelowThePageTheObjectGoesToTheBottomPanelAndBackUp)
{
    const int a = object(2, QRect(100, 40, 100, 60));
    writeAttribute(board.object(a)->attributes, attributeOfSet(2, 0), 80);
    s.select(a, QPointF(10, 10));
    pointerAt(QPointF(110, 300)); // bottom edge pushed below the page
    EXPECT_GT(s.frame().bottom(), 300);
    clock.advance(1000);
    EXPECT_EQ(board.object(a)->page(), 0);
    EXPECT_EQ(s.framePage(), 0);
    EXPECT_EQ(s.frame().top(), 0);
    EXPECT_EQ(readAttributeInt(board.object(a)->attributes, attributeOfSet(2, 2)), 0);
    EXPECT_EQ(readAttributeInt(board.object(a)->attributes, attributeOfSet(2, 3)), 0);
    EXPECT_TRUE(s.dragging()); // still held: it may go back up

    pointerAt(QPointF(110, -5)); // pushed against the bottom panel's top
    EXPECT_TRUE(s.pagesTimer().enabled());
    clock.advance(1000);
    EXPECT_EQ(board.object(a)->page(), 2);
    EXPECT_EQ(s.frame().top(), 300 - 60 - 4); // at the bottom of the page
    // Its set-2 x: the page width less the bottom panel's height, its set-2 width and 4.
    EXPECT_EQ(readAttributeInt(board.object(a)->attributes, attributeOfSet(2, 2)), 400 - 120 - 80 - 4);
    EXPECT_FALSE(s.dragging());
}

TEST_F(DragTest, InLayoutSet2TheRightEdgeHoldsExceptForTheCarryToTheBottomPanel)
{
    area.layoutSet = 2;
    area.remoteControl = QRectF(0, 90, 600, 30);
    // Not held, the frame stays inside the page's right edge.
    EXPECT_EQ(s.keptInside(QRectF(350, 10, 100, 60), 2), QRectF(300, 10, 100, 60));

    // Held, it reaches 8 pixels past the edge and no further, and is carried there.
    const int a = object(2, QRect(100, 40, 100, 60));
    s.select(a, QPointF(10, 10));
    pointerAt(QPointF(900, 50));
    EXPECT_EQ(s.frame().right(), 408);
    clock.advance(1000);
    EXPECT_EQ(board.object(a)->page(), 0);
    EXPECT_EQ(s.frame().left(), 0);
    s.drop();

    // Let go before the second is over: back inside the page.
    const int b = object(2, QRect(100, 40, 100, 60));
    s.select(b, QPointF(10, 10));
    pointerAt(QPointF(900, 50));
    s.drop();
    EXPECT_EQ(board.object(b)->rect, QRect(300, 40, 100, 60));
    EXPECT_EQ(board.object(b)->page(), 2);
}

TEST_F(DragTest, AFullPageRefusesTheObject)
{
    for (int n = 0; n < DragSelection::PageCapacity; ++n)
        object(3, QRect(1, 1, 5, 5));
    const int a = object(2, QRect(100, 40, 100, 60));
    s.select(a, QPointF(10, 10));
    pointerAt(QPointF(420, 50));
    clock.advance(1000);
    EXPECT_EQ(board.object(a)->page(), 2);
    EXPECT_EQ(slides, (std::vector<int>{3, 2})); // and the page it stays on is shown again
    EXPECT_EQ(refusals, QStringList{"MSG_EDT_Page_Full"});
    EXPECT_FALSE(s.dragging());
    EXPECT_EQ(written, std::vector<int>{a}); // dropped where it was
}

TEST_F(DragTest, GuidesMarkTheFrameAcrossItsPage)
{
    const int a = object(2, QRect(100, 40, 100, 60));
    s.select(a, QPointF(0, 0));
    ASSERT_TRUE(s.guidesShown());
    const GuideLines g = s.guides();
    EXPECT_EQ(g.left, QRectF(100, 0, 1, 300));
    EXPECT_EQ(g.bottom, QRectF(0, 100, 400, 1));

    // On the bottom panel they stop short of the selector button, where the remote control was.
    const int b = object(0, QRect(10, 5, 100, 50));
    s.select(b, QPointF(0, 0));
    EXPECT_EQ(s.guides().top, QRectF(0, 5, 470, 1));
    EXPECT_EQ(s.guides().left, QRectF(10, 0, 1, 120));

    sts.GEN_Guide = false;
    EXPECT_FALSE(s.guidesShown());
    s.deselect();
    EXPECT_FALSE(s.hasSelection());
}

} // namespace
