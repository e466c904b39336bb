// Every text of the window is fully visible: the default dashboard, the status strip and the
// message bar, rendered offscreen at three window sizes and after a rescale from one to another,
// with the values the simulated ECU sends and with the widest values each parameter can show. For
// each text the ink is painted into an image larger than its box, exactly as the widget paints it,
// and no inked pixel may lie outside the box, nor outside what its parents leave visible.

#include "EcuModel.h"
#include "EcuResponder.h"
#include "InProcessEcu.h"
#include "app/AppCore.h"
#include "app/MessageBarWidget.h"
#include "app/TForm_GEN.h"
#include "dashboard/DashButtonWidget.h"
#include "dashboard/DashboardWidget.h"
#include "data/LiveValues.h"
#include "data/StatusStripWidget.h"
#include "ui/FittedTextWidget.h"
#include "ui/StyleSheet.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QFrame>
#include <QPainter>
#include <QScrollArea>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace qn;

namespace {

// Pixels of ink around a box that the check looks at: more than any glyph overhangs.
constexpr int Spill = 40;
// Anti-aliased fringe lighter than this is not ink a reader sees.
constexpr int InkAlpha = 96;
// The bottom panel is read at a glance while driving: capitals at least this many pixels high.
constexpr double MinBottomCapHeight = 9;

struct Ink {
    QRect box;  // the text's box, in the widget
    QRect ink;  // the painted pixels, in the widget; empty for an empty text
};

Ink inkOf(QWidget *w, const std::function<void(QPainter &, const QRectF &)> &paint, const QRectF &box)
{
    QImage img(w->width() + 2 * Spill, w->height() + 2 * Spill, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.translate(Spill, Spill);
        paint(p, box);
    }
    int left = img.width(), top = img.height(), right = -1, bottom = -1;
    for (int y = 0; y < img.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(line[x]) >= InkAlpha) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    Ink r;
    r.box = box.toAlignedRect();
    if (right >= 0)
        r.ink = QRect(QPoint(left - Spill, top - Spill), QPoint(right - Spill, bottom - Spill));
    return r;
}

// The part of w that its parents leave on screen, in w's coordinates.
QRect visiblePart(QWidget *w, QWidget *window)
{
    QRect visible = w->rect();
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        const QRect parentInW(w->mapFrom(p, QPoint(0, 0)), p->size());
        visible &= parentInW;
        if (p == window)
            break;
    }
    return visible;
}

class Legibility : public ::testing::Test {
protected:
    QTemporaryDir dir;
    VirtualClock clock;
    sim::EcuModel model;
    sim::EcuResponder ecu{model};
    test::SimPorts ports{clock, ecu};
    test::NoBluetooth bluetooth;
    std::unique_ptr<AppCore> core;
    std::unique_ptr<TForm_GEN> window;
    std::vector<std::string> faults;

    void TearDown() override
    {
        window.reset();
        core.reset();
    }

    // A first start at the given window size, connected to the simulated ECU and polling.
    void start(int width, int height)
    {
        const Paths paths = computeDevelopmentPaths(dir.filePath("qndiag"), dir.path(), QLatin1Char('/'));
        QFile::copy(QStringLiteral(QN_RESOURCES "/qndiag.dat"), paths.temperatureFile);
        core = std::make_unique<AppCore>(AppCore::Deps{clock, paths, ports, bluetooth, QStringLiteral("en"), 1280, 800, {}});
        STS_Record &sts = core->settings.sts;
        sts.CON_Type = false;
        sts.CON_Port = ports.name;
        sts.CON_Auto = true;
        Paths shipped = paths;
        shipped.stylesFolder = QStringLiteral(QN_RESOURCES "/Styles");
        qApp->setStyleSheet(loadStyleSheet(shipped, sts.Style));
        window = std::make_unique<TForm_GEN>(*core, clock);
        window->resize(width, height);
        window->show();
        QApplication::processEvents();
        resizeTo(width, height);
        clock.advance(4000); // start-up, automatic connection, the first answers
        ASSERT_TRUE(core->link.connected);
        QApplication::processEvents();
    }

    // The window gets a new size the way an edge drag or the maximise button gives it one: the
    // after-size-change steps, then event 2 a little later.
    void resizeTo(int width, int height)
    {
        window->resize(width, height);
        QApplication::processEvents();
        core->events.post(Event::RefitWindow, 100);
        clock.advance(200);
        QApplication::processEvents();
    }

    void checkWidget(QWidget *w, const std::function<void(QPainter &, const QRectF &)> &paint, const QRectF &box,
                     const QString &text, const QString &where)
    {
        if (text.isEmpty())
            return;
        const Ink ink = inkOf(w, paint, box);
        const QString what = QStringLiteral("%1 \"%2\" (%3, box %4x%5 at %6,%7, ink %8x%9 at %10,%11, %12 pt)")
                                 .arg(where, text, w->objectName())
                                 .arg(ink.box.width())
                                 .arg(ink.box.height())
                                 .arg(ink.box.x())
                                 .arg(ink.box.y())
                                 .arg(ink.ink.width())
                                 .arg(ink.ink.height())
                                 .arg(ink.ink.x())
                                 .arg(ink.ink.y())
                                 .arg(w->font().pointSize());
        if (ink.ink.isEmpty()) {
            faults.push_back(("no ink: " + what).toStdString());
            return;
        }
        if (window->Panel_Bottom->isAncestorOf(w) && QFontMetricsF(w->font()).capHeight() < MinBottomCapHeight)
            faults.push_back(("too small to read on the bottom panel: " + what).toStdString());
        if (!ink.box.contains(ink.ink))
            faults.push_back(("cut by its box: " + what).toStdString());
        else if (!visiblePart(w, window.get()).contains(ink.ink))
            faults.push_back(("cut by a parent: " + what).toStdString());
    }

    // Every text and caption the window shows on the current page, the bottom panel, the status
    // strip and the message bar.
    void checkShownTexts(const QString &where)
    {
        QApplication::processEvents();
        for (FittedTextWidget *t : window->findChildren<FittedTextWidget *>()) {
            if (!t->isVisibleTo(window.get()))
                continue;
            checkWidget(
                t, [t](QPainter &p, const QRectF &box) { t->paintText(p, box); }, t->textBox(), t->text(), where);
        }
        for (DashButtonWidget *b : window->findChildren<DashButtonWidget *>()) {
            if (!b->isVisibleTo(window.get()))
                continue;
            checkWidget(
                b, [b](QPainter &p, const QRectF &box) { b->paintCaption(p, box); }, b->textBox(), b->text(), where);
        }
    }

    void checkEveryPage(const QString &where)
    {
        for (int page = 0; page < window->TabControl->count(); ++page) {
            window->TabControl->setCurrentIndex(page);
            checkShownTexts(QStringLiteral("%1, page %2").arg(where).arg(page + 1));
        }
    }

    // The link keeps polling in virtual time only when the clock moves: these refreshes show the
    // given values until then.
    void showValues(const std::function<int32_t(int index, const LiveEntry &)> &valueOf, int refreshes)
    {
        for (int i = 1; i <= LiveCount; ++i)
            core->live.setValue(i, valueOf(i, core->live[i]));
        for (int n = 0; n < refreshes; ++n)
            core->dashboard();
        QApplication::processEvents();
    }

    void screenshots(const QString &size)
    {
        for (int page = 0; page < window->TabControl->count(); ++page) {
            window->TabControl->setCurrentIndex(page);
            QApplication::processEvents();
            window->grab().save(QStringLiteral(QN_BUILD_DIR "/legibility-%1-page%2.png").arg(size).arg(page + 1));
        }
    }

    void expectNoFaults()
    {
        std::string all;
        for (const std::string &f : faults)
            all += f + "\n";
        EXPECT_TRUE(faults.empty()) << faults.size() << " texts cut:\n" << all;
        faults.clear();
    }

    // The checks of one size: the simulator's values, the widest values, the identity line of the
    // status strip and a message on the bar.
    void checkAtThisSize(const QString &size)
    {
        checkEveryPage(size + QStringLiteral(", simulator values"));
        screenshots(size);
        showValues([](int, const LiveEntry &e) { return e.maximum; }, 40);
        checkEveryPage(size + QStringLiteral(", every value at full scale"));
        showValues([](int i, const LiveEntry &e) { return canBeNegative(i) ? -e.maximum : e.maximum; }, 1);
        checkEveryPage(size + QStringLiteral(", below zero where a value can be"));
        core->status.showIdentity();
        checkShownTexts(size + QStringLiteral(", identity line"));
        core->messages.showMessage(MsgKind::Notice, QStringLiteral("MSG_Connect_Interrupt"), MsgColour::Error);
        checkShownTexts(size + QStringLiteral(", message bar"));
        expectNoFaults();
        clock.advance(3000); // the bar counts down; the link polls on
    }
};

} // namespace

TEST_F(Legibility, EveryTextIsWholeAtEachWindowSize)
{
    for (const QSize size : {QSize(800, 600), QSize(1366, 768), QSize(1920, 1080)}) {
        SCOPED_TRACE(size.width());
        TearDown();
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        start(size.width(), size.height());
        checkAtThisSize(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()));
    }
}

TEST_F(Legibility, EveryTextIsWholeAfterTheWindowIsResized)
{
    start(800, 600);
    resizeTo(1920, 1080);
    checkAtThisSize(QStringLiteral("800x600 to 1920x1080"));
    resizeTo(1366, 768);
    checkAtThisSize(QStringLiteral("1920x1080 to 1366x768"));
}
