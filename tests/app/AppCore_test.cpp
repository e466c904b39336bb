// The program's rules wired together, in virtual time: start-up, connection through the message
// bar's kinds, the close-program path and shutdown, against the simulated ECU in-process.

#include "EcuModel.h"
#include "EcuResponder.h"
#include "FileSizeLimit.h"
#include "InProcessEcu.h"
#include "app/AppCore.h"
#include "dashboard/LayoutFile.h"
#include "link/LinkFrame.h"
#include "records/LiveValues.h"

#include <QFileInfo>

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

using namespace qn;

namespace {

using test::NoBluetooth;
using test::SimPorts;

struct AppFixture : ::testing::Test {
    QTemporaryDir dir;
    VirtualClock clock;
    sim::EcuModel model;
    sim::EcuResponder ecu{model};
    SimPorts ports{clock, ecu};
    NoBluetooth bluetooth;
    std::unique_ptr<AppCore> core;
    std::vector<std::pair<int64_t, QString>> shown; // time, text of every message shown
    int closed = 0;
    uint64_t lastSerial = 0;

    void start(bool autoConnect, const QString &port = QStringLiteral("/dev/ttySIM"))
    {
        const Paths paths = computeDevelopmentPaths(dir.filePath("qndiag"), dir.path(), QLatin1Char('/'));
        QFile::copy(QStringLiteral(QN_RESOURCES "/qndiag.dat"), paths.temperatureFile);
        core = std::make_unique<AppCore>(AppCore::Deps{clock, paths, ports, bluetooth, QStringLiteral("en"), 1280, 800, {}});
        core->settings.sts.CON_Type = false;
        core->settings.sts.CON_Port = port;
        core->settings.sts.CON_Auto = autoConnect;
        core->messages.onChanged = [this] {
            // Every countdown tick is a change too: record each message once.
            if (core->messages.visible() && core->messages.serial() != lastSerial) {
                lastSerial = core->messages.serial();
                shown.push_back({clock.nowMs(), core->messages.text()});
            }
        };
        core->window.close = [this] { ++closed; };
        core->formShow();
    }
    int64_t firstShown(const QString &text) const
    {
        for (const auto &[t, s] : shown)
            if (s == text)
                return t;
        return -1;
    }
};

} // namespace

TEST_F(AppFixture, WithoutAutomaticConnectionTheProgramStartsDisconnected)
{
    start(false);
    clock.advance(5000);
    EXPECT_TRUE(core->running);
    EXPECT_FALSE(core->link.connected);
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(core->status.view().visible); // the first link stop ran before the running flag
}

TEST_F(AppFixture, AutomaticConnectionStartsOneSecondAfterTheWindowAndSucceeds)
{
    start(true);
    clock.advance(3000);
    EXPECT_EQ(firstShown(QStringLiteral("Connecting to device")), 1000);
    ASSERT_TRUE(core->link.connected);
    EXPECT_GT(firstShown(QStringLiteral("Connection to device successful")), 1000);
    EXPECT_EQ(core->config.ECU_Name, QStringLiteral("QN-Sim ECU"));
    clock.advance(2000);
    EXPECT_FALSE(core->messages.visible()); // kind 2 counted down and was closed by event 3
}

TEST_F(AppFixture, TheDecoderOfTheWindowTakesTheFuelCalculatorsEstimate)
{
    start(false);
    // A live-data answer on diesel while the link is not up: the estimate is the calibrated
    // consumption itself (tenths of a litre per hour in the settings, hundredths in the value).
    for (const int32_t calibrated : {85, 0, 123}) {
        core->settings.sts.FCC_Consump = calibrated;
        std::vector<uint8_t> answer(72, 0); // the live-data answer's length A
        answer[0] = 0x69;
        answer[1] = Cmd::LiveData;
        answer[2] = 1; // byte 3, the mode byte: diesel
        core->link.decoder.dispatch(answer.data(), int(answer.size()), false);
        EXPECT_EQ(core->live.value(LV_DieselOnDiesel), calibrated * 10) << calibrated;
    }
}

TEST_F(AppFixture, MissingPortFailsAndRetriesWithAutomaticConnection)
{
    start(true, QStringLiteral("/dev/ttyGONE"));
    clock.advance(1000 + 300);
    // The port is not there: the message says where to choose one.
    const int64_t failed = firstShown(core->language.text(QStringLiteral("MSG_Connect_No_Device")));
    EXPECT_NEAR(double(failed), 1000 + 200, 20);
    clock.advance(3000);
    // 1.1 s of message, 1 s pause, then the next attempt.
    int attempts = 0;
    int64_t second = -1;
    for (const auto &[t, s] : shown)
        if (s == QStringLiteral("Connecting to device") && ++attempts == 2)
            second = t;
    EXPECT_NEAR(double(second - failed), 2100, 120);
}

TEST_F(AppFixture, CloseButtonShowsTheClosingMessageThenClosesTheWindow)
{
    start(false);
    clock.advance(1500);
    core->closeRequested();
    EXPECT_FALSE(core->running);
    clock.advance(150);
    EXPECT_EQ(core->messages.shownKind(), MsgKind::CloseProgram);
    EXPECT_EQ(closed, 0);
    clock.advance(1100);
    EXPECT_EQ(closed, 1);
}

// Closing with unsaved changes in the object editor asks first: yes saves the object, no discards
// it; either way the close goes on. A save that fails keeps the program open with the object.
TEST_F(AppFixture, CloseWithAnUnsavedObjectAsksWhetherToSaveIt)
{
    struct Case {
        const char *what;
        int button;
        bool writable;
        int objectsAfter; // in the layout file once answered
        bool closes;
    };
    const Case cases[] = {
        {"yes", MsgButton::Yes, true, 30, true},
        {"no", MsgButton::No, true, 29, true},
        {"yes, but the file cannot be written", MsgButton::Yes, false, 29, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        closed = 0;
        start(false);
        ASSERT_TRUE(core->startupDashboard()); // the default layout, 29 objects
        clock.advance(1500);
        const QString file = core->deps.paths.layoutFile;
        ASSERT_TRUE(core->editing.editor.createObject(7));
        core->editing.objects.addElement(ElementKind::LongName);

        core->closeRequested();
        EXPECT_FALSE(core->running);
        EXPECT_EQ(core->messages.shownKind(), DashboardEditor::QuestionKind);
        EXPECT_EQ(core->messages.text(), QStringLiteral("The changes to this object are not saved. Save them?"));
        clock.advance(5000);
        EXPECT_EQ(closed, 0); // the question waits for its answer
        {
            std::optional<test::FileSizeLimit> full;
            if (!c.writable)
                full.emplace(64); // the disk is full
            core->messages.press(c.button);
        }
        clock.advance(100);
        DashboardModel written;
        loadLayoutFile(written, file);
        EXPECT_EQ(written.objectCount(), c.objectsAfter);
        EXPECT_EQ(core->editing.objects.isOpen(), !c.closes);
        clock.advance(1200);
        EXPECT_EQ(closed, c.closes ? 1 : 0);
        if (!c.closes) {
            EXPECT_EQ(core->messages.text(), QStringLiteral("Cannot save file !"));
        }
        core.reset();
        QFile::remove(file);
    }
}

TEST_F(AppFixture, UnsupportedDeviceRestsThePollAndClosesTheProgram)
{
    model.setProtocol(9);
    start(true);
    clock.advance(1500);
    EXPECT_EQ(core->messages.shownKind(), MsgKind::OldVersion);
    clock.advance(3100 + 200);
    EXPECT_EQ(core->messages.shownKind(), MsgKind::CloseProgram);
    clock.advance(1200);
    EXPECT_EQ(closed, 1);
}

TEST_F(AppFixture, ShutdownLeavesNoTimerRunning)
{
    start(true);
    clock.advance(4000);
    ASSERT_TRUE(core->link.connected);
    core->shutdown();
    EXPECT_FALSE(clock.step());
}

TEST_F(AppFixture, FirstStartWritesTheDefaultLayoutAndLaterStartsKeepIt)
{
    start(false);
    EXPECT_TRUE(core->startupDashboard()); // not fitted to a window yet
    EXPECT_EQ(core->board.objectCount(), 29);
    const QString layout = core->deps.paths.layoutFile;
    ASSERT_TRUE(QFileInfo::exists(layout));
    core->settings.sts.Run_Loc[1] = true;
    ASSERT_TRUE(core->formClose(WindowValues::fromRecord(core->settings.sts)).ok);

    // Both files present: nothing is rewritten, nothing to fit.
    core.reset();
    start(false);
    EXPECT_FALSE(core->startupDashboard());
    EXPECT_EQ(core->board.objectCount(), 29);
    EXPECT_TRUE(shown.empty());
}

TEST_F(AppFixture, MissingSettingsKeepTheUsersLayoutAsABackup)
{
    start(false);
    core->startupDashboard();
    core->board.deleteObject(0); // the user's own layout: 28 objects
    ASSERT_TRUE(core->formClose(WindowValues::fromRecord(core->settings.sts)).ok);
    QFile::remove(core->deps.paths.settingsFile);

    core.reset();
    start(false);
    core->startupDashboard();
    EXPECT_EQ(core->board.objectCount(), 29); // the default again
    ASSERT_FALSE(shown.empty());
    const QString backup = core->deps.paths.layoutFile + QStringLiteral(".bak");
    EXPECT_TRUE(shown.back().second.endsWith(backup)) << shown.back().second.toStdString();
    DashboardModel kept;
    ASSERT_TRUE(loadLayoutFile(kept, backup));
    EXPECT_EQ(kept.objectCount(), 28);
}

TEST_F(AppFixture, DemoRunConnectsToTheDemoEcuAndSavesTheUsersOwnPort)
{
    // The user's own settings: Bluetooth, no automatic connection.
    start(false, QStringLiteral("/dev/ttyUSB0"));
    core->settings.sts.CON_Type = true;
    ASSERT_TRUE(core->formClose(WindowValues::fromRecord(core->settings.sts)).ok);
    const Paths paths = core->deps.paths;
    core.reset();

    auto demoRun = [&](const std::function<void(STS_Record &)> &duringRun) {
        core = std::make_unique<AppCore>(
            AppCore::Deps{clock, paths, ports, bluetooth, QStringLiteral("en"), 1280, 800, ports.name});
        core->formShow();
        clock.advance(3000);
        EXPECT_TRUE(core->link.connected);
        duringRun(core->settings.sts);
        EXPECT_TRUE(core->formClose(WindowValues::fromRecord(core->settings.sts)).ok);
        core.reset();
        Settings saved;
        ApplySettingsDefaults(saved, paths, 1280, 800);
        return saved.sts;
    };
    STS_Record saved = demoRun([](STS_Record &) {});
    EXPECT_EQ(saved.CON_Port, QStringLiteral("/dev/ttyUSB0"));
    EXPECT_TRUE(saved.CON_Type);
    EXPECT_FALSE(saved.CON_Auto);

    // A port the user chose during the demo run is theirs to keep.
    saved = demoRun([](STS_Record &sts) { sts.CON_Port = QStringLiteral("/dev/ttyACM0"); });
    EXPECT_EQ(saved.CON_Port, QStringLiteral("/dev/ttyACM0"));
    EXPECT_FALSE(saved.CON_Type);
}

// A first start (no settings file yet) on a machine without a Bluetooth adapter: the serial link on
// the USB serial adapter that is there, which the connect button then reaches. Without any such
// adapter the failure says where to choose a device, and stays until it has been read.
TEST_F(AppFixture, AFirstStartWithoutBluetoothTakesTheUsbSerialAdapter)
{
    const Paths paths = computeDevelopmentPaths(dir.filePath("qndiag"), dir.path(), QLatin1Char('/'));
    QFile::copy(QStringLiteral(QN_RESOURCES "/qndiag.dat"), paths.temperatureFile);
    ASSERT_FALSE(QFileInfo::exists(paths.settingsFile));
    ports.name = QStringLiteral("/dev/ttyUSB0");
    core = std::make_unique<AppCore>(AppCore::Deps{clock, paths, ports, bluetooth, QStringLiteral("en"), 1280, 800, {}});
    EXPECT_FALSE(core->settings.sts.CON_Type);
    EXPECT_EQ(core->settings.sts.CON_Port, QStringLiteral("/dev/ttyUSB0"));
    core->formShow();
    clock.advance(1500);
    core->connection.start(true);
    clock.advance(3000);
    EXPECT_TRUE(core->link.connected);
    ASSERT_TRUE(core->formClose(WindowValues::fromRecord(core->settings.sts)).ok);
    core.reset();

    // The choice is the user's from now on: a later start keeps it, adapter or not.
    ports.name = QStringLiteral("/dev/ttyACM0");
    core = std::make_unique<AppCore>(AppCore::Deps{clock, paths, ports, bluetooth, QStringLiteral("en"), 1280, 800, {}});
    EXPECT_EQ(core->settings.sts.CON_Port, QStringLiteral("/dev/ttyUSB0"));
    core.reset();

    // No settings file and no USB adapter either: the serial link fails at once and says where to
    // choose a device, until the user has read it.
    QFile::remove(paths.settingsFile);
    ports.name = QStringLiteral("/dev/ttyS7");
    core = std::make_unique<AppCore>(AppCore::Deps{clock, paths, ports, bluetooth, QStringLiteral("en"), 1280, 800, {}});
    core->messages.onChanged = [this] {
        if (core->messages.visible() && core->messages.serial() != lastSerial) {
            lastSerial = core->messages.serial();
            shown.push_back({clock.nowMs(), core->messages.text()});
        }
    };
    EXPECT_FALSE(core->settings.sts.CON_Type);
    core->formShow();
    clock.advance(1500);
    core->connection.start(true);
    clock.advance(30000);
    EXPECT_FALSE(core->link.connected);
    ASSERT_TRUE(core->messages.visible());
    EXPECT_EQ(core->messages.text(), QStringLiteral("Failed to connect: no device found. Choose the port or the device in "
                                                    "Settings (\u2261) \u2192 Connection."));
}
