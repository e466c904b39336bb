// The remote-control panel on screen: its place at the right end of the bottom panel, the picture
// in the colours of the LEDs' states, a press queueing the fuel-mode key, and the splitter drag.

#include "data/QtRemoteControlPainter.h"
#include "data/RemoteControlWidget.h"
#include "link/ScriptEngine.h"
#include "records/Config_Record.h"
#include "records/EcuState.h"
#include "records/LiveValues.h"
#include "ui/STS_Record.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

namespace qn {
namespace {

void mouse(QWidget *w, QEvent::Type type, QPointF pos, Qt::MouseButtons buttons = Qt::LeftButton)
{
    QMouseEvent e(type, pos, w->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

struct RemoteControlWidgetTest : ::testing::Test {
    VirtualClock clock;
    Config_Record config;
    STS_Record sts;
    ColourTables colours;
    LiveTable live;
    EcuState ecu;
    KeyQueue keys;
    std::vector<std::pair<int, int>> posted;
    RemoteControl rc{RemoteControl::Deps{clock, config, sts, live, ecu, keys,
                                         [this](int code, int delay) { posted.push_back({code, delay}); }}};
    QWidget bottom;
    std::vector<double> widths;

    RemoteControlWidgetTest()
    {
        colours.general[RC_Gas] = 0xFF00FF00;
        colours.general[RC_Petrol] = 0xFFFFFF00;
        colours.general[RC_LowLevel] = 0xFFFF0000;
        colours.general[RC_Led_Off] = 0xFF808080;
        bottom.resize(600, 125);
        bottom.show();
    }
};

QRgb at(const QImage &img, QPointF p) { return img.pixel(p.toPoint()); }

TEST(RemotePicture, LedsInTheColoursOfTheirStatesAndTheMarker)
{
    RemotePicture pic;
    pic.geometry = remoteGeometry(130);
    pic.leds = {0xFFFFFF00, 0xFF00FF00, 0xFF00FF00, 0xFF808080, 0xFF808080, 0xFF808080, 0xFFFF0000};
    pic.scheme = remoteScheme(QStringLiteral("Transparent"));
    QImage img = QtRemoteControlPainter::paint(pic);
    ASSERT_EQ(img.size(), QSize(130, 125));
    for (int i = 0; i < LedCount; ++i)
        EXPECT_EQ(at(img, pic.geometry.leds[size_t(i)].center()), pic.leds[size_t(i)]) << i;
    EXPECT_EQ(at(img, pic.geometry.key.topLeft() + QPointF(6, 6)), 0xFFFFFFFF); // the key, in the fill colour
    EXPECT_EQ(at(img, pic.geometry.marker.center()), 0xFFFFFFFF);               // no marker

    pic.marker = true;
    img = QtRemoteControlPainter::paint(pic);
    const QRectF m = pic.geometry.marker;
    const double d = m.height();
    EXPECT_EQ(at(img, QPointF(m.left() + 2, m.center().y())), 0xFFFF0000);          // the body
    EXPECT_EQ(at(img, QPointF(m.left() + 1.6 * d, m.center().y())), 0xFF000000);    // the lens's dark centre
    EXPECT_EQ(at(img, QPointF(m.left() + 1.95 * d, m.center().y())), 0xFFFF0000);   // its red ring
    EXPECT_EQ(at(img, QPointF(m.left() + 2, m.top() + 1)), 0xFFFFFFFF);             // nothing above the body

    // While resized the picture gives way to a plain panel.
    pic.plain = true;
    img = QtRemoteControlPainter::paint(pic);
    EXPECT_EQ(at(img, pic.geometry.leds[1].center()), 0xFFFFFFFF);
    EXPECT_EQ(at(img, m.center()), 0xFFFFFFFF);
}

// Each LED's square holds the neighbours' rims that reach into it, so laying the squares over the
// body in any order gives the same picture, on a small panel where the squares overlap too.
TEST(RemotePicture, LedSquaresAgreeWhereTheyOverlap)
{
    for (int width : {72, 90, 130, 260}) {
        RemotePicture pic;
        pic.geometry = remoteGeometry(width);
        pic.leds = {0xFFFFFF00, 0xFF00FF00, 0xFF808080, 0xFF00FF00, 0xFF808080, 0xFF00FF00, 0xFFFF0000};
        pic.scheme = remoteScheme(QStringLiteral("Transparent"));
        const QImage body = QtRemoteControlPainter::paintBody(pic);
        QImage reversed = body.copy();
        QPainter p(&reversed);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        for (int i = LedCount - 1; i >= 0; --i)
            p.drawImage(QtRemoteControlPainter::ledBounds(pic.geometry, i).topLeft(),
                        QtRemoteControlPainter::paintLed(body, pic, i));
        p.end();
        const QImage picture = QtRemoteControlPainter::paint(pic);
        EXPECT_EQ(picture, reversed) << width;
        for (int i = 0; i < LedCount; ++i) // and every LED is there, with its outline
            EXPECT_EQ(at(picture, pic.geometry.leds[size_t(i)].center()), pic.leds[size_t(i)]) << width << " " << i;
        EXPECT_NE(picture, body) << width;
    }
}

TEST_F(RemoteControlWidgetTest, SitsAtTheRightEndAndFollowsTheBottomPanel)
{
    RemoteControlWidget w(rc, sts, colours, &bottom);
    w.onWidthChanged = [&](double width) { widths.push_back(width); };
    EXPECT_TRUE(w.isHidden()); // not built yet
    rc.build(130);
    EXPECT_FALSE(w.isHidden());
    EXPECT_EQ(w.geometry(), QRect(470, 0, 130, 125));
    EXPECT_EQ(widths, std::vector<double>{130});
    bottom.resize(800, 125);
    EXPECT_EQ(w.geometry(), QRect(670, 0, 130, 125));

    // The LEDs as the rules show them.
    ecu.modeByte = 1;
    rc.Refresh();
    const QImage pic = w.render();
    EXPECT_EQ(pic.pixel(rc.geometry().leds[0].center().toPoint()), 0xFFFFFF00u);
    EXPECT_EQ(pic.pixel(rc.geometry().leds[3].center().toPoint()), 0xFF808080u);
    EXPECT_EQ(w.grab().toImage().pixel(rc.geometry().leds[0].center().toPoint()), 0xFFFFFF00u);

    // Another style and another petrol colour: the picture follows.
    sts.Style = QStringLiteral("Light");
    colours.general[RC_Petrol] = 0xFFFF8000;
    w.applyColourScheme();
    const QImage light = w.grab().toImage();
    EXPECT_EQ(light.pixel(rc.geometry().leds[0].center().toPoint()), 0xFFFF8000u);
    EXPECT_EQ(light.pixel(rc.geometry().key.center().toPoint() + QPoint(0, 2)), 0xFF000000u); // black fill
}

TEST_F(RemoteControlWidgetTest, APressQueuesTheFuelModeKey)
{
    RemoteControlWidget w(rc, sts, colours, &bottom);
    rc.build(130);
    mouse(&w, QEvent::MouseButtonPress, QPointF(5, 100));
    mouse(&w, QEvent::MouseButtonRelease, QPointF(5, 100), Qt::NoButton);
    EXPECT_EQ(keys.count(), 1);
    EXPECT_EQ(keys.pop(), 1);
}

TEST_F(RemoteControlWidgetTest, TheSplitterResizesThePanelAndIsRemovedAfterwards)
{
    RemoteControlWidget w(rc, sts, colours, &bottom);
    w.onWidthChanged = [&](double width) { widths.push_back(width); };
    w.offerContext = [] {
        RemoteControlWidget::Offer o;
        o.room.objectsRight = 200;
        o.room.objectsBottom = 60;
        return o;
    };
    rc.build(130);
    EXPECT_TRUE(w.splitter()->isHidden());
    mouse(&bottom, QEvent::MouseButtonPress, QPointF(300, 50)); // a press on the bottom panel
    ASSERT_FALSE(w.splitter()->isHidden());
    EXPECT_EQ(w.splitter()->geometry(), QRect(460, 0, 10, 125));

    mouse(w.splitter(), QEvent::MouseButtonPress, QPointF(5, 50));
    EXPECT_TRUE(rc.resizing());
    for (int i = 0; i < 20; ++i)
        mouse(w.splitter(), QEvent::MouseMove, QPointF(-3, 50)); // left of the grip: wider
    EXPECT_DOUBLE_EQ(rc.exactWidth(), 150);
    EXPECT_EQ(w.geometry(), QRect(450, 0, 150, int(std::ceil(150 / 1.04))));
    EXPECT_EQ(w.splitter()->geometry().right(), 449);
    mouse(w.splitter(), QEvent::MouseButtonRelease, QPointF(-3, 50), Qt::NoButton);
    EXPECT_FALSE(rc.resizing());
    EXPECT_EQ(sts.RC_Width, 151);
    EXPECT_EQ(widths.back(), 151);
    ASSERT_EQ(posted.size(), 1u);
    rc.removeSplitter(); // event 15
    EXPECT_TRUE(w.splitter()->isHidden());

    // The offer runs out by itself after five seconds.
    mouse(&bottom, QEvent::MouseButtonPress, QPointF(100, 50));
    EXPECT_FALSE(w.splitter()->isHidden());
    clock.advance(5000);
    EXPECT_TRUE(w.splitter()->isHidden());
}

// What the screen shows of the panel: the bottom panel's background with the picture over it.
QImage onScreen(QWidget &bottom, const QRect &r)
{
    return bottom.screen()->grabWindow(bottom.winId()).toImage().copy(r).convertToFormat(QImage::Format_RGB32);
}

QImage expected(QWidget &bottom, const QImage &picture)
{
    QImage img(picture.size(), QImage::Format_RGB32);
    img.fill(bottom.palette().color(QPalette::Window));
    QPainter p(&img);
    p.drawImage(0, 0, picture);
    return img;
}

struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        paints += e->type() == QEvent::Paint;
        return false;
    }
};

// A step of the running light repaints the squares of the LEDs that changed and nothing under
// them; the screen shows the same as the whole picture would, on a small panel too.
TEST_F(RemoteControlWidgetTest, AnimationStepsRepaintOnlyTheLedsThatChanged)
{
    for (int width : {130, 72}) {
        RemoteControl panel{RemoteControl::Deps{clock, config, sts, live, ecu, keys, [](int, int) {}}};
        RemoteControlWidget w(panel, sts, colours, &bottom);
        panel.build(width);
        ASSERT_TRUE(panel.animating());
        QApplication::processEvents();
        PaintCounter underneath;
        bottom.installEventFilter(&underneath);
        for (int step = 0; step < 9; ++step) {
            const auto before = panel.ledColours(colours);
            clock.advance(100);
            QApplication::processEvents();
            ASSERT_NE(panel.ledColours(colours), before) << width << " " << step; // the light moved
            EXPECT_EQ(onScreen(bottom, w.geometry()), expected(bottom, w.render())) << width << " " << step;
        }
        if (width == 130) { // squares inside the body: the bottom panel is left alone
            EXPECT_EQ(underneath.paints, 0);
        }

        // A new background of the bottom panel in the same pass as a step: it shows in the
        // picture's corners too.
        clock.advance(100);
        QPalette palette = bottom.palette();
        palette.setColor(QPalette::Window, width == 130 ? QColor(0, 0, 160) : QColor(200, 40, 40));
        bottom.setPalette(palette);
        // The paint that finds out asks for another, which Qt defers by one more pass.
        for (int pass = 0; pass < 3; ++pass)
            QApplication::processEvents();
        EXPECT_EQ(onScreen(bottom, w.geometry()), expected(bottom, w.render())) << width;
        bottom.removeEventFilter(&underneath);
    }
}

} // namespace
} // namespace qn
