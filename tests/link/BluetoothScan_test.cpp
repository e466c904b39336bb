// Scanning for and pairing Bluetooth devices, in virtual time, on the fake Bluetooth layer: the
// devices a scan finds, the countdown texts, pairing that succeeds, is refused, fails or times
// out, and a newly paired device that is connected at once.

#include "AppTestSupport.h"
#include "link/BluetoothScan.h"
#include "link/ConnectionForm.h"

#include <gtest/gtest.h>

namespace qn {
namespace {

const QString EcuAddr = QStringLiteral("00:11:22:33:44:55");
// EcuAddr is paired from the start; NewAddr is the unpaired unit that the pairing tests target.
const QString NewAddr = QStringLiteral("AA:BB:CC:00:00:02");

// Joins a gtest fixture with the app harness, whose clock, Bluetooth layer and core the tests
// drive.
struct ScanTest : ::testing::Test, test::AppHarness {
    BluetoothScan *scan = nullptr;
    // Counts onChanged calls; countdown updates raise it as well as found devices.
    int changes = 0;

    void SetUp() override
    {
        // The Bluetooth layer is set up before start(), and the core's scan is taken only after
        // it.
        bluetooth.paired = {{"QN ECU", EcuAddr}};
        // Each entry is reported that many milliseconds into a discovery. The last entry repeats
        // the first address in lower case and the found list still holds it once, so addresses are
        // matched ignoring case; the paired ECU is left out too.
        bluetooth.nearby = {{1500, {"Car radio", "AA:BB:CC:00:00:01"}},
                            {2500, {"QN ECU 2", NewAddr}},
                            {3000, {"QN ECU", EcuAddr}}, // paired already: not listed
                            {3500, {"Car radio", "aa:bb:cc:00:00:01"}}}; // seen already
        start();
        scan = &core->scan;
        scan->onChanged = [this] { ++changes; };
    }
    QStringList found() const
    {
        QStringList out;
        for (const BluetoothDevice &d : scan->found())
            out << d.name;
        return out;
    }
};

TEST_F(ScanTest, FindsTheDevicesThatAreNotPairedAndCountsDown)
{
    scan->start();
    EXPECT_TRUE(scan->busy());
    EXPECT_EQ(scan->statusText(), "Scanning ...");
    // The countdown shows tenths cut down rather than rounded: 100 ms in it reads 17.5, and 4500
    // ms in it reads 13.1.
    clock.advance(100);
    EXPECT_EQ(scan->statusText(), "Scanning ... 17.5 sec");
    clock.advance(1400);
    EXPECT_EQ(found(), QStringList{"Car radio"});
    clock.advance(3000);
    EXPECT_EQ(found(), (QStringList{"Car radio", "QN ECU 2"}));
    EXPECT_EQ(scan->statusText(), "Scanning ... 13.1 sec");
    clock.advance(15000 - 4500); // the platform ends its discovery
    EXPECT_FALSE(scan->busy());
    EXPECT_FALSE(scan->scanning());
    EXPECT_EQ(scan->statusText(), "Scan complete");
    EXPECT_EQ(found(), (QStringList{"Car radio", "QN ECU 2"}));
    // Two found devices cannot account for a hundred changes, so countdown updates notify too.
    EXPECT_GT(changes, 100);
}

TEST_F(ScanTest, AScanStartedTwiceRunsOnce)
{
    scan->start();
    clock.advance(2000);
    // A second start during discovery neither starts another nor clears the list; once the scan
    // has ended, start begins a new discovery.
    scan->start();
    clock.advance(100);
    EXPECT_EQ(bluetooth.discoveries, 1);
    EXPECT_EQ(found(), QStringList{"Car radio"}); // the scan went on, its devices stay
    clock.advance(20000);
    scan->start(); // after the end, a new scan
    EXPECT_EQ(bluetooth.discoveries, 2);
}

TEST_F(ScanTest, ADiscoveryThePlatformNeverEndsIsEndedHere)
{
    // -1 keeps the platform from ever ending discovery, so the scan stops it at timeout plus grace
    // and calls stop on the platform once.
    bluetooth.endsAfterMs = -1;
    scan->start();
    clock.advance(BluetoothScan::DiscoveryTimeoutMs + BluetoothScan::DiscoveryGraceMs - 100);
    EXPECT_TRUE(scan->busy());
    EXPECT_EQ(scan->statusText(), "Scanning ... 0.0 sec");
    clock.advance(100);
    EXPECT_FALSE(scan->busy());
    EXPECT_EQ(scan->statusText(), "Scan complete");
    EXPECT_EQ(bluetooth.stops, 1);
}

TEST_F(ScanTest, NothingWithoutARadioAndAClearWordWhenSearchingIsRefused)
{
    // Without a radio, start does nothing and leaves the status empty; when the platform refuses
    // discovery, the scan is idle and its status mentions permissions.
    bluetooth.radio = false;
    scan->start();
    EXPECT_FALSE(scan->busy());
    EXPECT_EQ(bluetooth.discoveries, 0);
    EXPECT_TRUE(scan->statusText().isEmpty());

    bluetooth.radio = true;
    bluetooth.discoveryFails = true;
    scan->start();
    EXPECT_FALSE(scan->busy());
    EXPECT_TRUE(scan->statusText().contains("permissions")) << scan->statusText().toStdString();
}

// One outcome of a pairing request: the answer given, how long after pair() the result lands, the
// final status, and whether the settings switch to the new device.
struct PairingCase {
    const char *name;
    test::FakeBluetooth::Answer answer;
    int endsAfterMs;   // the pairing's outcome is shown this long after the click
    const char *status;
    bool paired;
};
// Names each case in gtest output by its name field.
void PrintTo(const PairingCase &c, std::ostream *os) { *os << c.name; }

struct PairingTest : ScanTest, ::testing::WithParamInterface<PairingCase> {};

TEST_P(PairingTest, EndsInAClearStatusAndAUsableForm)
{
    const PairingCase c = GetParam();
    // Set before scanning so the Bluetooth layer gives this answer to the pair() request.
    bluetooth.answer = c.answer;
    scan->start();
    clock.advance(3000);
    ASSERT_EQ(found(), (QStringList{"Car radio", "QN ECU 2"}));
    scan->pair(NewAddr);
    EXPECT_EQ(bluetooth.pairingRequests, std::vector<QString>{NewAddr});
    // A request that fails at once ends inside pair(), so only the other answers go through the
    // countdown. They stay busy until just before endsAfterMs and are done 100 ms later.
    if (c.answer != test::FakeBluetooth::Answer::RequestFails) {
        EXPECT_TRUE(scan->busy());
        EXPECT_EQ(scan->statusText(), "Pairing ...");
        clock.advance(100);
        EXPECT_EQ(scan->statusText(), "Pairing ... 19.9 sec");
        clock.advance(c.endsAfterMs - 200);
        EXPECT_TRUE(scan->busy());
        clock.advance(100);
    }
    EXPECT_FALSE(scan->busy());
    EXPECT_FALSE(scan->pairing());
    EXPECT_EQ(scan->statusText(), QLatin1String(c.status));
    const STS_Record &s = core->settings.sts;
    // Success stores the device as the Bluetooth connection, drops it from the found list and
    // connects within 3 s.
    if (c.paired) {
        EXPECT_TRUE(s.CON_Type);
        EXPECT_EQ(s.CON_Addr, NewAddr);
        EXPECT_EQ(s.CON_Name, "QN ECU 2");
        EXPECT_EQ(found(), QStringList{"Car radio"});
        EXPECT_TRUE(shown("Connecting to device"));
        clock.advance(3000);
        EXPECT_TRUE(core->link.connected);
        EXPECT_EQ(bluetooth.created, std::vector<QString>{NewAddr});
    } else {
        EXPECT_TRUE(s.CON_Addr.isEmpty());
        EXPECT_FALSE(shown("Connecting to device"));
        clock.advance(20000); // the discovery's end no longer changes anything
        EXPECT_EQ(scan->statusText(), QLatin1String(c.status));
    }
}

// The last argument names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Scan, PairingTest,
    ::testing::Values(PairingCase{"Accepted", test::FakeBluetooth::Answer::Accept, 3000, "Pairing completed", true},
                      PairingCase{"Refused", test::FakeBluetooth::Answer::Refuse, 3000, "Pairing error", false},
                      PairingCase{"NeverAnswered", test::FakeBluetooth::Answer::Silent, 20100, "Pairing error", false},
                      PairingCase{"RequestFails", test::FakeBluetooth::Answer::RequestFails, 0, "Pairing error", false}),
    [](const ::testing::TestParamInfo<PairingCase> &p) { return std::string(p.param.name); });

TEST_F(ScanTest, DeviceThatShowsUpPairedIsTakenWithoutThePlatformSayingSo)
{
    // No answer ever comes, yet the device is added to the paired list a second in, and within 100
    // ms the scan treats the pairing as done.
    bluetooth.answer = test::FakeBluetooth::Answer::Silent;
    scan->start();
    clock.advance(3000);
    scan->pair(NewAddr);
    clock.advance(1000);
    bluetooth.paired.push_back({"QN ECU 2", NewAddr}); // confirmed on the platform's own prompt
    clock.advance(100);
    EXPECT_EQ(scan->statusText(), "Pairing completed");
    EXPECT_EQ(core->settings.sts.CON_Addr, NewAddr);
}

TEST_F(ScanTest, PairingWhileConnectedSwitchesAtTheNextAnswer)
{
    // A serial link is up first. Pairing changes the settings at once, but the link moves to the
    // new device only after the next valid answer.
    core->settings.sts.CON_Type = false;
    core->settings.sts.CON_Port = "/dev/ttySIM";
    core->connection.start(true);
    clock.advance(3000);
    ASSERT_TRUE(core->link.connected);
    scan->start();
    clock.advance(3000);
    scan->pair(NewAddr);
    clock.advance(3000);
    EXPECT_EQ(core->settings.sts.CON_Addr, NewAddr);
    EXPECT_TRUE(core->settings.sts.CON_Type);
    // The link goes over to the new device after the next valid answer.
    clock.advance(5000);
    EXPECT_TRUE(core->link.connected);
    EXPECT_EQ(bluetooth.created, std::vector<QString>{NewAddr});
}

struct ConnectionFormTest : ScanTest {
    std::unique_ptr<ConnectionForm> form;
    void SetUp() override
    {
        ScanTest::SetUp();
        // The form is built after the harness has started, over the core's language, settings,
        // scan, link and events and the Bluetooth layer.
        form = std::make_unique<ConnectionForm>(ConnectionForm::Deps{core->language, core->settings.sts, bluetooth,
                                                                     core->scan, core->link, core->events});
    }
    QStringList texts() const
    {
        // Each row flattened to "text / detail" for comparison.
        QStringList out;
        for (const FormRow &r : form->rows())
            out << r.text + " / " + r.detail;
        return out;
    }
};

TEST_F(ConnectionFormTest, FiveRowsFromTheSettings)
{
    STS_Record &s = core->settings.sts;
    s.CON_Port = "/dev/ttyUSB0";
    s.CON_Name = "QN ECU";
    s.CON_Addr = EcuAddr;
    s.CON_Auto = true;
    form->fill();
    EXPECT_EQ(form->header(), "Connection type");
    // Five fixed rows: auto connect, background, port, Bluetooth device and scan.
    EXPECT_EQ(texts(), (QStringList{"Connect automatically / Turned on",
                                    "Move to background when the link is lost / Turned off", "COM port / /dev/ttyUSB0",
                                    "Bluetooth / QN ECU 00:11:22:33:44:55", "Start scanning / "}));
    EXPECT_EQ(form->rows()[0].accessory, Accessory::Check);
    EXPECT_EQ(form->rows()[1].accessory, Accessory::None);

    // An address missing from the paired list shows as not paired once the form refreshes.
    s.CON_Addr = "00:11:22:33:44:99"; // no longer paired
    form->refresh();
    EXPECT_EQ(form->rows()[3].detail, "No paired");

    // Toggling twice gives the first value back, and the row with it.
    EXPECT_EQ(form->click(ConnectionForm::RowAuto), ConnectionForm::Click::Toggled);
    EXPECT_FALSE(s.CON_Auto);
    EXPECT_EQ(form->rows()[0].detail, "Turned off");
    form->click(ConnectionForm::RowAuto);
    EXPECT_TRUE(s.CON_Auto);
    EXPECT_EQ(form->rows()[0].detail, "Turned on");
    form->click(ConnectionForm::RowBGnd);
    EXPECT_TRUE(s.CON_BGnd);
    EXPECT_EQ(form->click(ConnectionForm::RowPort), ConnectionForm::Click::PortPicker);
    EXPECT_EQ(form->click(ConnectionForm::RowBluetooth), ConnectionForm::Click::DevicePicker);
}

TEST_F(ConnectionFormTest, WithoutARadioTheBluetoothRowsSaySoAndDoNothing)
{
    // Without a radio both Bluetooth rows are disabled and say why, and clicks on them return None
    // without starting any discovery.
    bluetooth.radio = false;
    form->fill();
    ASSERT_EQ(form->rows().size(), 5u);
    for (int r : {ConnectionForm::RowBluetooth, ConnectionForm::RowScan}) {
        EXPECT_FALSE(form->rows()[size_t(r)].enabled);
        EXPECT_EQ(form->rows()[size_t(r)].detail, QStringLiteral("Not available: no Bluetooth adapter"));
        EXPECT_EQ(form->click(r), ConnectionForm::Click::None);
    }
    clock.advance(1000);
    EXPECT_EQ(bluetooth.discoveries, 0);
}

TEST_F(ConnectionFormTest, ScanRowStartsTheScanAndFoundDevicesPairOnAClick)
{
    form->fill();
    // The scan row only queues the start; discovery begins 100 ms later.
    EXPECT_EQ(form->click(ConnectionForm::RowScan), ConnectionForm::Click::ScanQueued);
    clock.advance(99);
    EXPECT_EQ(bluetooth.discoveries, 0);
    clock.advance(1); // event 9, 100 ms later
    EXPECT_EQ(bluetooth.discoveries, 1);
    clock.advance(3000);
    form->refresh();
    // Found devices follow the five fixed rows, so with two found the new ECU is row 6.
    ASSERT_EQ(form->rows().size(), 7u);
    EXPECT_EQ(form->rows()[ConnectionForm::RowScan].accessory, Accessory::None); // busy
    EXPECT_TRUE(form->rows()[ConnectionForm::RowScan].text.startsWith("Scanning ... "));
    EXPECT_EQ(form->rows()[6].text, "QN ECU 2");
    EXPECT_EQ(form->rows()[6].detail, NewAddr);
    EXPECT_EQ(form->click(6), ConnectionForm::Click::Pairing);
    EXPECT_EQ(bluetooth.pairingRequests, std::vector<QString>{NewAddr});

    // Shown again, the form starts without the devices of the earlier scan.
    clock.advance(30000);
    form->fill();
    EXPECT_EQ(form->rows().size(), 5u);
    EXPECT_EQ(form->rows()[ConnectionForm::RowScan].text, "Start scanning");
}

TEST_F(ConnectionFormTest, ScanWhileConnectedWaitsForTheNextAnswer)
{
    core->settings.sts.CON_Type = false;
    core->settings.sts.CON_Port = "/dev/ttySIM";
    core->connection.start(true);
    clock.advance(3000);
    ASSERT_TRUE(core->link.connected);
    form->fill();
    form->click(ConnectionForm::RowScan);
    // While connected the scan waits: pendingScan is set, and discovery starts only once the link
    // has been stopped.
    EXPECT_TRUE(core->link.pendingScan);
    EXPECT_EQ(bluetooth.discoveries, 0); // nothing at once
    clock.advance(2000);
    EXPECT_FALSE(core->link.connected); // the link was stopped for the scan
    EXPECT_EQ(bluetooth.discoveries, 1);
}

} // namespace
} // namespace qn
