// The window as a user lives with it, offscreen in virtual time against the simulated ECU: it is
// made small, middling and as large as the screen, then closed and started again on a smaller
// screen. After each change of size has settled, every dashboard object lies inside its page, the
// objects of the bottom panel stay clear of the remote-control panel, the dashboard fills the room
// it has, and the page the user was looking at stays in view.

#include "WindowUnderTest.h"

using namespace qn;

namespace {

struct WindowResize : ::testing::Test, test::WindowUnderTest {
    void SetUp() override { writeSettings(); }
};

} // namespace

TEST_F(WindowResize, EverySizeEndsInTheFittedDashboardAlsoAfterARestartOnASmallerScreen)
{
    startWindow(QRect(0, 0, 1920, 1080));
    EXPECT_EQ(window->size(), QSize(800, 600));
    expectFitted("800 x 600 at the first start");

    // The user watches the oscilloscopes of page 4 while the window changes its size.
    window->TabControl->setCurrentIndex(3);
    settle();
    for (const QSize size : {QSize(640, 480), QSize(1100, 700), QSize(1920, 1080)}) {
        resizeTo(size);
        ASSERT_EQ(window->size(), size);
        expectFitted(std::to_string(size.width()) + " x " + std::to_string(size.height()));
        EXPECT_EQ(window->TabControl->currentIndex(), 3) << "the fit took the user away from page 4";
        EXPECT_EQ(core->settings.sts.Page_Index, 3);
    }
    EXPECT_TRUE(core->link.connected);

    // Closed at 1920 x 1080, started again where the screen is 1366 x 768: the window comes back
    // inside the screen, on the page it was closed on, and the dashboard that was laid out for the
    // larger one is fitted to it.
    closeWindow();
    startWindow(QRect(0, 0, 1366, 768));
    EXPECT_TRUE(screen.contains(window->geometry()));
    EXPECT_EQ(window->size(), QSize(1366, 768));
    EXPECT_EQ(window->TabControl->currentIndex(), 3);
    expectFitted("started again on a 1366 x 768 screen");

    // Given the larger size by the window system all the same: brought back inside, and fitted.
    resizeTo(QSize(1920, 1080));
    EXPECT_EQ(window->size(), QSize(1366, 768));
    expectFitted("made larger than its screen");
}
