// The editor's controls: the toolbar pictures are shipped as drawn and read on the buttons of every
// shipped style, and the selection frame's grips resize while its body lets the mouse through to
// the object beneath (or drags, in the object editor).

#include "dashboard/edit/GripFrameWidget.h"
#include "dashboard/edit/QtToolbarPictures.h"
#include "ui/Folders.h"
#include "ui/StyleSheet.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cmath>

using namespace qn;

namespace {

int luminance(QRgb c)
{
    return (qRed(c) * 299 + qGreen(c) * 587 + qBlue(c) * 114) / 1000;
}

// The contrast ratio of two colours as readability guidelines measure it (1 to 21).
double contrast(QRgb a, QRgb b)
{
    const auto relative = [](QRgb c) {
        const auto channel = [](int v) {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
    };
    const double la = relative(a), lb = relative(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

void mouse(QWidget *w, QEvent::Type type, QPointF local, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, local, w->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

TEST(ToolbarPictures, EveryButtonHasItsPictureShippedAsDrawn)
{
    const QStringList names = {"Center", "LineUp", "Del",   "Add",   "Guide", "Snap", "Edit",
                               "Exit",   "Clear",  "Color", "Save",  "Inc_H", "Dec_H", "Inc_W",
                               "Dec_W",  "Up",     "Down",  "Left",  "Right"};
    EXPECT_EQ(QtToolbarPictures::names(), names);
    EXPECT_TRUE(QtToolbarPictures::picture(QStringLiteral("NoSuchButton")).isNull());
    for (const QString &name : names) {
        const QImage shipped = QImage(QStringLiteral(QN_RESOURCES "/Pictures/") + name + QStringLiteral(".png"))
                                   .convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(shipped.isNull()) << name.toStdString();
        const QImage drawn = QtToolbarPictures::picture(name).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(shipped.size(), drawn.size()) << name.toStdString();
        // The same picture: run mkpictures after changing a drawing.
        int differing = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const QRgb a = shipped.pixel(x, y), b = drawn.pixel(x, y);
                if (std::abs(qAlpha(a) - qAlpha(b)) > 16 || std::abs(luminance(a) - luminance(b)) > 16)
                    ++differing;
            }
        EXPECT_LT(differing, drawn.width() * drawn.height() / 100) << name.toStdString();
    }
}

// Each picture on a toolbar button of each style, up and pressed: its rim, its outline or its shape
// stands out from the button under it with the contrast that large shapes need to be read (3 to 1),
// over at least a sixth of the picture (a picture that vanishes into a style scores nothing).
TEST(ToolbarPictures, EveryPictureReadsOnTheButtonsOfEveryStyle)
{
    Paths paths;
    paths.stylesFolder = QStringLiteral(QN_RESOURCES "/Styles");
    for (const char *style : {"Classic", "Transparent", "Light", "Dark", "Air"}) {
        qApp->setStyleSheet(loadStyleSheet(paths, QLatin1String(style)));
        for (bool pressed : {false, true}) {
            QWidget window;
            window.resize(100, 60);
            auto *layout = new QVBoxLayout(&window);
            layout->setContentsMargins(0, 0, 0, 0);
            auto *button = new QToolButton(&window);
            button->setCheckable(true);
            button->setChecked(pressed);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            layout->addWidget(button);
            window.show();
            QApplication::processEvents();
            const QImage ground = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
            for (const QString &name : QtToolbarPictures::names()) {
                const QImage picture = QtToolbarPictures::picture(name, 40);
                QImage shown = ground;
                const QPoint at((shown.width() - 40) / 2, (shown.height() - 40) / 2);
                {
                    QPainter p(&shown);
                    p.drawImage(at, picture);
                }
                int inked = 0, standingOut = 0;
                for (int y = 0; y < 40; ++y)
                    for (int x = 0; x < 40; ++x) {
                        if (qAlpha(picture.pixel(x, y)) < 128)
                            continue;
                        ++inked;
                        const QPoint p = at + QPoint(x, y);
                        if (contrast(shown.pixel(p), ground.pixel(p)) >= 3.0)
                            ++standingOut;
                    }
                EXPECT_GT(standingOut * 6, inked)
                    << style << (pressed ? " pressed " : " ") << name.toStdString() << ": " << standingOut << " of "
                    << inked << " pixels stand out";
            }
        }
    }
    qApp->setStyleSheet(QString());
}

TEST(GripFrame, GripsResizeAndTheBodyLetsTheMouseThrough)
{
    QWidget page;
    page.resize(300, 200);
    auto *frame = new GripFrameWidget(&page, GripFrameWidget::Body::PassThrough, 5);
    frame->setFrameRect(QRectF(50, 40, 100, 60));
    page.show();
    const int m = frame->margin();
    EXPECT_EQ(frame->geometry(), QRect(50 - m, 40 - m, 100 + 2 * m, 60 + 2 * m));
    // The body is not part of the frame: presses there reach the object under it.
    EXPECT_FALSE(frame->mask().contains(QPoint(m + 50, m + 30)));
    EXPECT_TRUE(frame->mask().contains(frame->gripRect(4).center().toPoint()));
    EXPECT_EQ(frame->gripAt(frame->gripRect(4).center()), 4);
    EXPECT_EQ(frame->gripAt(QPointF(m + 50, m + 30)), -1);

    std::vector<QRectF> asked;
    int ended = 0;
    frame->resizing = [&](const QRectF &r) { asked.push_back(r); };
    frame->resizeEnded = [&] { ++ended; };
    const QPointF corner = frame->gripRect(4).center();
    mouse(frame, QEvent::MouseButtonPress, corner, Qt::LeftButton);
    mouse(frame, QEvent::MouseMove, corner + QPointF(20, 10), Qt::LeftButton);
    mouse(frame, QEvent::MouseMove, corner + QPointF(-150, -90), Qt::LeftButton); // past the opposite corner
    mouse(frame, QEvent::MouseButtonRelease, corner, Qt::NoButton);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], QRectF(50, 40, 120, 70));
    EXPECT_EQ(asked[1], QRectF(50, 40, 1, 1)); // never turned inside out
    EXPECT_EQ(ended, 1);

    // A press on the body is not the frame's.
    QMouseEvent body(QEvent::MouseButtonPress, QPointF(m + 50, m + 30), frame->mapToGlobal(QPointF(m + 50, m + 30)),
                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame, &body);
    EXPECT_FALSE(body.isAccepted());
}

TEST(GripFrame, InTheObjectEditorTheBodyDrags)
{
    QWidget area;
    area.resize(300, 200);
    auto *frame = new GripFrameWidget(&area, GripFrameWidget::Body::Drag, 5);
    frame->setFrameRect(QRectF(20, 20, 60, 40));
    frame->setMinimumFrameSize(4);
    area.show();
    EXPECT_TRUE(frame->mask().isEmpty());
    std::vector<QPointF> presses, drags;
    int released = 0;
    frame->pressed = [&](QPointF p) { presses.push_back(p); };
    frame->dragged = [&](QPointF p) { drags.push_back(p); };
    frame->released = [&] { ++released; };
    const int m = frame->margin();
    mouse(frame, QEvent::MouseButtonPress, QPointF(m + 30, m + 20), Qt::LeftButton);
    mouse(frame, QEvent::MouseMove, QPointF(m + 35, m + 22), Qt::LeftButton);
    mouse(frame, QEvent::MouseButtonRelease, QPointF(m + 35, m + 22), Qt::NoButton);
    EXPECT_EQ(presses, std::vector<QPointF>{QPointF(30, 20)}); // in the frame's own coordinates
    EXPECT_EQ(drags, std::vector<QPointF>{QPointF(35, 22)});
    EXPECT_EQ(released, 1);

    std::vector<QRectF> asked;
    frame->resizing = [&](const QRectF &r) { asked.push_back(r); };
    const QPointF left = frame->gripRect(7).center();
    mouse(frame, QEvent::MouseButtonPress, left, Qt::LeftButton);
    mouse(frame, QEvent::MouseMove, left + QPointF(100, 0), Qt::LeftButton);
    mouse(frame, QEvent::MouseButtonRelease, left, Qt::NoButton);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], QRectF(76, 20, 4, 40)); // the left edge stops 4 short of the right one
}
