// The window as a user lives with it, offscreen in virtual time against the simulated ECU: it is
// made small, middling and as large as the screen, then closed and started again on a smaller
// screen. After each change of size has settled, every dashboard object lies inside its page, the
// objects of the bottom panel stay clear of the remote-control panel, and the dashboard fills the
// room it has.

#include "EcuModel.h"
#include "EcuResponder.h"
#include "InProcessEcu.h"
#include "WindowTestSupport.h"
#include "app/AppCore.h"
#include "app/TForm_GEN.h"
#include "dashboard/DashboardWidget.h"
#include "dashboard/edit/Fitting.h"
#include "data/RemoteControlWidget.h"
#include "ui/StyleSheet.h"
#include "ui/WindowFrameWidget.h"

#include <QApplication>
#include <QFile>
#include <QScrollArea>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qn;

namespace {

struct WindowResize : ::testing::Test {
    QTemporaryDir dir;
    Paths paths;
    VirtualClock clock;
    sim::EcuModel model{4};
    sim::EcuResponder ecu{model};
    test::SimPorts ports{clock, ecu};
    test::NoBluetooth bluetooth;
    std::unique_ptr<AppCore> core;
    std::unique_ptr<TForm_GEN> window;
    QRect screen;

    void SetUp() override
    {
        paths = test::shippedPaths(dir);
        QFile f(paths.settingsFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[SET]\nRun_App=1\n[CON]\nType=0\nPort=" + ports.name.toUtf8() + "\nAuto=1\n");
    }
    void TearDown() override
    {
        window.reset();
        core.reset();
        qApp->setStyleSheet(QString());
    }
    void startWindow(QRect workArea)
    {
        screen = workArea;
        core = std::make_unique<AppCore>(
            AppCore::Deps{clock, paths, ports, bluetooth, QStringLiteral("en"), screen.width(), screen.height(), {}});
        qApp->setStyleSheet(loadStyleSheet(paths, core->settings.sts.Style));
        window = std::make_unique<TForm_GEN>(*core, clock);
        window->frame()->screenWorkAreas = [this] { return QList<QRect>{screen}; };
        window->show();
        settle(3000); // start-up, the connection, the first answers
        ASSERT_TRUE(window->startupComplete());
    }
    void closeWindow()
    {
        window->close();
        window.reset();
        core.reset();
    }
    void settle(int ms)
    {
        for (int step = 0; step < ms; step += 100) {
            QApplication::processEvents();
            clock.advance(std::min(100, ms - step));
        }
        QApplication::processEvents();
    }
    // Resized from outside (a window manager, a tool) in a few steps, as a drag sends them.
    void resizeTo(QSize size)
    {
        const QSize from = window->size();
        for (int i = 1; i <= 3; ++i) {
            window->resize(from + (size - from) * i / 3);
            settle(50);
        }
        settle(1000); // the size settles, event 2 fits the dashboard
    }

    // Every object inside its page (each page shown in turn, as the user sees it), every object of
    // the bottom panel inside it and clear of the remote control, and each set's objects spread over
    // most of the width the fit gives them in this window: fitted to the room, not left at another
    // size.
    void expectFitted(const std::string &where)
    {
        SCOPED_TRACE(where);
        DashboardWidget &dash = *window->dashboard();
        const DashboardModel &board = core->board;
        const FitGeometry geo = window->fitGeometry();
        const int shown = window->TabControl->currentIndex();
        for (int page = 1; page <= 5; ++page) {
            window->TabControl->setCurrentIndex(page - 1);
            QApplication::processEvents();
            const QScrollArea *box = window->VertScrollBox[size_t(page - 1)];
            const QRect room(QPoint(0, 0), box->viewport()->size());
            QRect extent;
            for (int a : board.objectsOnPage(page)) {
                const QRect r = dash.objectPanel(a)->geometry();
                EXPECT_TRUE(room.contains(r)) << "object " << a << " of page " << page << " at " << r.x() << ","
                                              << r.y() << " " << r.width() << "x" << r.height() << " outside "
                                              << room.width() << "x" << room.height();
                extent |= r;
            }
            if (!extent.isEmpty()) {
                EXPECT_GE(extent.width(), 0.9 * fitTarget(page, geo).width()) << "page " << page << " not fitted";
            }
        }
        window->TabControl->setCurrentIndex(shown);
        QApplication::processEvents();
        const QRect bottom(QPoint(0, 0), window->Panel_Bottom->size());
        const QRect remote = window->remoteControl()->geometry();
        ASSERT_TRUE(window->remoteControl()->isVisible());
        EXPECT_TRUE(bottom.contains(remote));
        QRect extent;
        for (int a : board.objectsOnPage(0)) {
            const QRect r = dash.objectPanel(a)->geometry();
            EXPECT_TRUE(bottom.contains(r)) << "bottom object " << a;
            EXPECT_FALSE(r.intersects(remote)) << "bottom object " << a << " under the remote control";
            extent |= r;
        }
        EXPECT_GE(extent.width(), 0.9 * fitTarget(0, geo).width()) << "the bottom panel's objects not fitted";
    }
};

} // namespace

TEST_F(WindowResize, EverySizeEndsInTheFittedDashboardAlsoAfterARestartOnASmallerScreen)
{
    startWindow(QRect(0, 0, 1920, 1080));
    EXPECT_EQ(window->size(), QSize(800, 600));
    expectFitted("800 x 600 at the first start");

    for (const QSize size : {QSize(640, 480), QSize(1100, 700), QSize(1920, 1080)}) {
        resizeTo(size);
        ASSERT_EQ(window->size(), size);
        expectFitted(std::to_string(size.width()) + " x " + std::to_string(size.height()));
    }
    EXPECT_TRUE(core->link.connected);

    // Closed at 1920 x 1080, started again where the screen is 1366 x 768: the window comes back
    // inside the screen, and the dashboard that was laid out for the larger one is fitted to it.
    closeWindow();
    startWindow(QRect(0, 0, 1366, 768));
    EXPECT_TRUE(screen.contains(window->geometry()));
    EXPECT_EQ(window->size(), QSize(1366, 768));
    expectFitted("started again on a 1366 x 768 screen");

    // Given the larger size by the window system all the same: brought back inside, and fitted.
    resizeTo(QSize(1920, 1080));
    EXPECT_EQ(window->size(), QSize(1366, 768));
    expectFitted("made larger than its screen");
}
