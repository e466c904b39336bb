// Every text of the window is fully visible and big enough to read, in every language: the default
// dashboard, the status strip and the message bar, rendered offscreen at three window sizes and
// after a rescale from one to another, with the values the simulated ECU sends and with the widest
// values each parameter can show. For each text the ink is painted into an image larger than its
// box, exactly as the widget paints it, and no inked pixel may lie outside the box, nor outside
// what its parents leave visible (ScreenTexts.h).

#include "EcuModel.h"
#include "EcuResponder.h"
#include "InProcessEcu.h"
#include "ScreenTexts.h"
#include "app/AppCore.h"
#include "app/TForm_GEN.h"
#include "dashboard/DashButtonWidget.h"
#include "dashboard/DashboardWidget.h"
#include "data/StatusStripWidget.h"
#include "records/LiveValues.h"
#include "ui/FittedTextWidget.h"
#include "ui/MessageBarWidget.h"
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
    test::Legibility legible;
    QString language = QStringLiteral("English");

    void TearDown() override
    {
        window.reset();
        core.reset();
    }

    // A first start at the given window size, connected to the simulated ECU and polling.
    void start(int width, int height)
    {
        Paths paths = computeDevelopmentPaths(dir.filePath("qndiag"), dir.path(), QLatin1Char('/'));
        paths.languageFolder = QStringLiteral(QN_RESOURCES "/Language");
        QFile::copy(QStringLiteral(QN_RESOURCES "/qndiag.dat"), paths.temperatureFile);
        core = std::make_unique<AppCore>(AppCore::Deps{clock, paths, ports, bluetooth, QStringLiteral("en"), 1280, 800, {}});
        STS_Record &sts = core->settings.sts;
        sts.Run_App = true;
        sts.Language = language;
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

    // Every text and caption the window shows on the current page, the bottom panel, the status
    // strip and the message bar.
    void checkShownTexts(const QString &where)
    {
        QApplication::processEvents();
        legible.window = window.get();
        legible.bottomPanel = window->Panel_Bottom;
        const size_t before = legible.faults.size();
        legible.check(window.get());
        for (size_t i = before; i < legible.faults.size(); ++i)
            legible.faults[i] = where.toStdString() + ": " + legible.faults[i];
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
            window->grab().save(QStringLiteral(QN_BUILD_DIR "/legibility-%1-page%2.png")
                                    .arg(QString(size).replace(QLatin1String(", "), QLatin1String("-")).replace(' ', '-'))
                                    .arg(page + 1));
        }
    }

    void expectNoFaults()
    {
        const size_t n = legible.faults.size();
        EXPECT_EQ(n, 0u) << n << " texts cut or too small:\n" << legible.report();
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

TEST_F(Legibility, EveryTextIsWholeAtEachWindowSizeInEachLanguage)
{
    for (const char *name : {"English", "Deutsch", "Russian"}) {
        language = QLatin1String(name);
        for (const QSize size : {QSize(800, 600), QSize(1366, 768), QSize(1920, 1080)}) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(size.width()));
            TearDown();
            QDir(dir.path()).removeRecursively();
            QDir().mkpath(dir.path());
            start(size.width(), size.height());
            checkAtThisSize(QStringLiteral("%1, %2x%3").arg(language).arg(size.width()).arg(size.height()));
        }
    }
}

TEST_F(Legibility, EveryTextIsWholeAfterTheWindowIsResizedInEachLanguage)
{
    for (const char *name : {"English", "Deutsch", "Russian"}) {
        SCOPED_TRACE(name);
        language = QLatin1String(name);
        TearDown();
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        start(800, 600);
        resizeTo(1920, 1080);
        checkAtThisSize(QStringLiteral("%1, 800x600 to 1920x1080").arg(language));
        resizeTo(1366, 768);
        checkAtThisSize(QStringLiteral("%1, 1920x1080 to 1366x768").arg(language));
    }
}
