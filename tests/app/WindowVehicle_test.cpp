// The window end to end against qndiag-sim on a pseudo-terminal, with logging switched on in its
// settings: the remote-control panel runs its light until the ECU answers, shows the gas level,
// switches the simulated car to petrol and back to gas on a click, and the data log writes its
// four files at about one record a second. Screenshots of the panel go into the build tree.

#include "WindowTestSupport.h"
#include "SimProcess.h"
#include "app/AppCore.h"
#include "app/TForm_GEN.h"
#include "data/RemoteControlWidget.h"
#include "link/Unit_Bluetooth.h"
#include "link/Unit_SerialAccess.h"
#include "platform/IniFile.h"
#include "ui/Folders.h"
#include "ui/StyleSheet.h"

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qn;
using qn::test::click;
using qn::test::mouse;

namespace {

bool waitFor(const std::function<bool()> &pred, int ms = 30000)
{
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return pred();
}

std::string leds(const LedPattern &p)
{
    std::string s;
    for (int i = 0; i < LedCount; ++i)
        if (p[size_t(i)])
            s += char('0' + i);
    return s.empty() ? "-" : s;
}

// The level lights: the reserve LED alone, or LEDs 1 up to the level.
bool levelPattern(const std::string &s)
{
    return s == "6" || s == "1" || s == "12" || s == "123" || s == "1234" || s == "12345";
}


QStringList dataFiles(const QString &folder)
{
    QStringList out;
    QDirIterator it(folder, {QStringLiteral("*.osc")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    return out;
}

int records(const QString &file) { return int((QFileInfo(file).size() - 48) / 48); }

void shoot(QWidget *w, const char *name) { w->grab().save(QStringLiteral(QN_BUILD_DIR "/") + QLatin1String(name)); }

} // namespace

TEST(WindowVehicle, PanelSwitchesTheSimulatedCarAndTheLogGrows)
{
    test::SimProcess sim;
    ASSERT_FALSE(sim.path().isEmpty());
    QTemporaryDir dir;
    const Paths paths = computeDevelopmentPaths(dir.filePath("qndiag"), dir.path(), QLatin1Char('/'));
    QDir().mkpath(paths.logFolder);
    QFile::copy(QStringLiteral(QN_RESOURCES "/qndiag.dat"), paths.temperatureFile);
    {
        QFile f(paths.settingsFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[SET]\nRun_App=1\n[CON]\nType=0\nPort=" + sim.path().toUtf8() + "\nAuto=1\n[LOG]\nActive=1\nFrequency=1\n");
    }
    QtTimerHost timers;
    SerialPortAccess ports;
    PlatformBluetooth bluetooth;
    AppCore core(AppCore::Deps{timers, paths, ports, bluetooth, QStringLiteral("en"), 1280, 800, {}});
    Paths shipped = paths;
    shipped.stylesFolder = QStringLiteral(QN_RESOURCES "/Styles");
    qApp->setStyleSheet(loadStyleSheet(shipped, core.settings.sts.Style));
    TForm_GEN window(core, timers);
    window.show();

    ASSERT_TRUE(waitFor([&] { return window.startupComplete(); }));
    RemoteControlWidget *panel = window.remoteControl();
    ASSERT_TRUE(panel && panel->isVisible());
    EXPECT_EQ(panel->width(), core.settings.sts.RC_Width);
    EXPECT_EQ(window.Panel_Bottom->height(), int(core.settings.sts.RC_Width / 1.04));
    EXPECT_EQ(panel->geometry().right(), window.Panel_Bottom->width() - 1);

    // On gas: the level lights from the sender against the five marks.
    ASSERT_TRUE(waitFor([&] { return core.link.ecu.modeByte == 4 && !core.remote.animating(); }, 60000));
    ASSERT_TRUE(waitFor([&] { return core.remote.recording(); }));
    QApplication::processEvents();
    EXPECT_TRUE(levelPattern(leds(core.remote.pattern()))) << leds(core.remote.pattern());
    shoot(panel, "remote-gas.png");
    shoot(&window, "window-remote-gas.png");

    // A click switches the car to petrol, the next one back to gas (through the switch-over).
    click(panel);
    ASSERT_TRUE(waitFor([&] { return core.link.ecu.modeByte == 1; }));
    QApplication::processEvents();
    EXPECT_EQ(leds(core.remote.pattern()), "0");
    shoot(panel, "remote-petrol.png");
    click(panel);
    ASSERT_TRUE(waitFor([&] { return core.link.ecu.modeByte == 4; }));
    ASSERT_TRUE(waitFor([&] { return levelPattern(leds(core.remote.pattern())); }));

    // The log: the four files, about one record a second.
    QStringList files;
    ASSERT_TRUE(waitFor([&] { return (files = dataFiles(paths.logFolder)).size() == 1 && records(files[0]) >= 1; }));
    const int first = records(files[0]);
    QElapsedTimer since;
    since.start();
    ASSERT_TRUE(waitFor([&] { return records(files[0]) >= first + 3; }));
    const double elapsed = since.elapsed() / 1000.0;
    EXPECT_LE(records(files[0]) - first, int(elapsed) + 1) << elapsed;
    EXPECT_TRUE(files[0].startsWith(paths.logFolder + "/QN 2026/")) << files[0].toStdString();
    EXPECT_TRUE(QFileInfo::exists(paths.logFolder + "/qndiag v2.11.cfg"));
    const IniFile catalogue = IniFile::load(paths.logFolder + "/qndiag v2.11.log");
    EXPECT_EQ(catalogue.readString("CFG", "Name_1", ""), "QN 2026");
    EXPECT_EQ(catalogue.readString("QN 2026", "Name_1", ""), QFileInfo(files[0]).fileName());
    const IniFile index = IniFile::load(paths.logFolder + "/QN 2026.log");
    EXPECT_EQ(index.readString("ECU", "Name", ""), "QN-Sim ECU");
    EXPECT_EQ(index.readString("CFG", "GLS_Type", ""), "3");
    QFile data(files[0]);
    ASSERT_TRUE(data.open(QIODevice::ReadOnly));
    EXPECT_EQ(data.read(48).mid(18, 16), "QN-Sim ECU      ");

    // The ECU falls silent: once the link is given up, the running light shows the panel alive.
    sim.command("silent");
    ASSERT_TRUE(waitFor([&] { return core.link.linkLost; }));
    ASSERT_TRUE(waitFor([&] {
        return core.remote.animating() && core.remote.animationMode() == RcAnimation::Running &&
               leds(core.remote.pattern()) == "3";
    }));
    QApplication::processEvents();
    shoot(panel, "remote-running.png");
    shoot(&window, "window-remote-running.png");
    window.close();
}
