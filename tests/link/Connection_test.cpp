// The connection lifecycle in virtual time: a real device link and event queue, the simulated ECU
// behind fake serial ports and a fake Bluetooth layer, and a message bar that counts down as the
// program's does (its end actions wired as the program's dispatcher wires them).

#include "link/Connection.h"

#include "EcuModel.h"
#include "EcuResponder.h"
#include "LinkTestSupport.h"
#include "SimLoopback.h"
#include "link/DeviceLink.h"
#include "records/Config_Record.h"
#include "records/EventQueue.h"
#include "records/LiveValues.h"
#include "ui/STS_Record.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace qn;

namespace {

// Runs Connection through its lifecycle under a VirtualClock and checks the messages, timings,
// host calls and retries it produces. The fixture builds a DeviceLink and EventQueue over fakes.
// Bar records every message and runs one countdown per message. Host records the window and button
// calls with their times. Ports and Bluetooth hand out NamedPort and Socket transports, each over
// a new SimLoopback to the shared responder. Every event the queue fires is logged with its time
// before it reaches Connection::handleEvent, and the end of a ConnectFailed countdown calls
// failedCountdownEnded. Tests advance the clock in exact steps, or until a condition holds, and
// compare the recorded times with the lifecycle's delays.
const QString PortA = QStringLiteral("/dev/ttyQN0");
const QString DevA = QStringLiteral("00:11:22:33:44:55");
const QString DevB = QStringLiteral("66:77:88:99:AA:BB");
// Message keys the tests look for in Bar::shown, matched by exact string.
const QString StartKey = QStringLiteral("MSG_Connect_Start");
const QString FailedKey = QStringLiteral("MSG_Connect_Failed");
const QString SuccessKey = QStringLiteral("MSG_Connect_Successful");
const QString InterruptKey = QStringLiteral("MSG_Connect_Interrupt");
const QString NotPairedKey = QStringLiteral("MSG_NotPaired_Devices");
const QString NoDeviceKey = QStringLiteral("MSG_Connect_No_Device");

// The message bar: one message at a time; a new one cancels the countdown of the one before.
struct Bar : MessageSink {
    // One entry per showMessage call, stamped with the virtual time it was shown. Entries stay
    // after a later message replaces them, so counts and times cover the whole test.
    struct Msg {
        int kind;
        QString key;
        MsgColour colour;
        int64_t at;
    };
    explicit Bar(VirtualClock &c) : clock(c), countdown(c, 100)
    {
        // A firing countdown first disables itself, so it runs only once. It then clears current,
        // so shownKind reports 0. Only after that does it call onEnd with the kind it saved, so a
        // handler that shows a new message sets current afresh.
        countdown.onTimer = [this] {
            countdown.setEnabled(false);
            const int kind = current;
            current = 0;
            if (onEnd)
                onEnd(kind);
        };
    }
    // Every message, including a kind with no countdown, disables the previous countdown first, so
    // the end action of a replaced message never runs.
    void showMessage(int kind, const QString &key, MsgColour colour) override
    {
        shown.push_back({kind, key, colour, clock.nowMs()});
        current = kind;
        countdown.setEnabled(false);
        // Listed kinds count down (steps + 1) × 100 ms: 10 steps give 1100 ms, 20 give 2100 ms and
        // 200 give 20100 ms. Any other kind has no countdown and stays until it is replaced.
        static const std::map<int, int> steps{{2, 10}, {7, 20}, {22, 200}, {23, 10}, {24, 10}};
        if (auto it = steps.find(kind); it != steps.end()) {
            countdown.setInterval((it->second + 1) * 100);
            countdown.setEnabled(true);
        }
    }
    // 0 when no message has been shown or the last one has finished counting down.
    int shownKind() const override { return current; }

    int count(const QString &key) const
    {
        int n = 0;
        for (const Msg &m : shown)
            n += m.key == key;
        return n;
    }
    // Time of the n-th message with this key, -1 when there is none.
    int64_t at(const QString &key, int n = 0) const
    {
        // n-- == 0 compares before decrementing. With n = 1, the first match leaves n at 0 and the
        // second match is returned.
        for (const Msg &m : shown)
            if (m.key == key && n-- == 0)
                return m.at;
        return -1;
    }
    // Returns the first match. The pointer points into shown, so it is valid only until the next
    // message is appended.
    const Msg *find(const QString &key) const
    {
        for (const Msg &m : shown)
            if (m.key == key)
                return &m;
        return nullptr;
    }

    VirtualClock &clock;
    TTimer countdown;
    std::vector<Msg> shown;
    int current = 0;
    std::function<void(int kind)> onEnd;
};

// Records each call the connection makes on the program's window. The time vectors keep every call
// with its virtual time. establishedAt holds the times of closeSecondaryForms, which the tests
// read as the moments a link was established.
struct Host : ConnectionHost {
    explicit Host(VirtualClock &c) : clock(c) {}
    void setConnectButtonEnabled(bool on) override { button = on; }
    void closeSecondaryForms() override { establishedAt.push_back(clock.nowMs()); }
    void closeConnectionForm() override { ++formClosed; }
    void raiseWindow() override { raisedAt.push_back(clock.nowMs()); }
    void activateAndLowerWindow() override { loweredAt.push_back(clock.nowMs()); }
    void startWaitIndicator() override { wait = true; }
    void stopWaitIndicator() override { wait = false; }
    void linkStopped() override { ++stopped; }
    void resetFuelMaxima() override { ++fuelReset; }
    void resetRemoteControl() override { ++panelReset; }

    VirtualClock &clock;
    // The button starts enabled. Tests expect it off while a link is up and back on after any
    // failure, cancel or loss.
    bool button = true;
    bool wait = false;
    int formClosed = 0, stopped = 0, fuelReset = 0, panelReset = 0;
    std::vector<int64_t> establishedAt, raisedAt, loweredAt;
};

// A serial port that knows its configured name, over any line.
struct NamedPort : Transport {
    NamedPort(QString n, std::unique_ptr<Transport> l) : name(std::move(n)), line(std::move(l))
    {
        // onRead is read when bytes arrive, not when the lambda is built, so a reader set after
        // construction still gets them. Bytes that arrive with no reader are dropped.
        line->onRead = [this](const QByteArray &b) {
            if (onRead)
                onRead(b);
        };
    }
    bool write(const QByteArray &b) override { return line->write(b); }
    bool inError() const override { return line->inError(); }
    void close() override { line->close(); }
    QString name;
    std::unique_ptr<Transport> line;
};

// Serial access over a fixed list of names. line must be set before the first successful open, as
// SetUp does, because each open builds a new line from it.
struct Ports : PortAccess {
    QStringList list{PortA};
    bool openFails = false;
    int opens = 0;
    std::function<std::unique_ptr<Transport>()> line;

    QStringList ports() override { return list; }
    bool present(const QString &p) override { return list.contains(p); }
    std::unique_ptr<Transport> open(const QString &p, MessageSink *m) override
    {
        // Counts every call, failing ones included. A failing open reports the port error on the
        // given sink itself and returns null.
        ++opens;
        if (openFails) {
            m->showMessage(MsgKind::ComPortError, QStringLiteral("MSG_ERR_ComPort"), MsgColour::PureRed);
            return nullptr;
        }
        return std::make_unique<NamedPort>(p, line());
    }
    QString nameOf(const Transport &t) const override
    {
        // Only ports opened here carry a name; any other transport gives an empty string.
        const auto *n = dynamic_cast<const NamedPort *>(&t);
        return n ? n->name : QString();
    }
};

// A socket whose connect completes after connectMs (at once when 0); received bytes wait for the
// link's receive poll.
struct Socket : BluetoothSocket {
    Socket(VirtualClock &clock, QString a, std::unique_ptr<Transport> l, bool fails, int ms)
        : addr(std::move(a)), line(std::move(l)), failConnect(fails), connectMs(ms), timer(clock, ms > 0 ? ms : 1)
    {
        // Received bytes pile up until poll, even while the connect is still pending.
        line->onRead = [this](const QByteArray &b) { buffer += b; };
        timer.onTimer = [this] {
            timer.setEnabled(false);
            complete();
        };
    }
    QString address() const override { return addr; }
    void connectSocket(std::function<void(bool)> d) override
    {
        done = std::move(d);
        connecting = true;
        if (connectMs > 0)
            timer.setEnabled(true);
        else
            complete();
    }
    // The callback is moved out and cleared before it is called. This lets the callback connect
    // again or close the socket without its own function being overwritten under it. A second
    // complete finds no callback.
    void complete()
    {
        connecting = false;
        connected = !failConnect;
        auto d = std::move(done);
        done = nullptr;
        if (d)
            d(connected);
    }
    bool isConnected() const override { return connected; }
    bool isConnecting() const override { return connecting; }
    bool write(const QByteArray &b) override { return connected && line->write(b); }
    bool inError() const override { return false; }
    bool poll(QByteArray &out) override
    {
        // Hands over everything received since the last poll, together with the current connected
        // state.
        out = buffer;
        buffer.clear();
        return connected;
    }
    // Dropping the callback and stopping the timer means a close during connecting never reports
    // completion. closedCount must already point at a counter, as Bluetooth::createSocket
    // arranges.
    void close() override
    {
        done = nullptr;
        connecting = connected = false;
        timer.setEnabled(false);
        line->close();
        ++*closedCount;
    }

    QString addr;
    std::unique_ptr<Transport> line;
    bool failConnect;
    int connectMs;
    TTimer timer;
    QByteArray buffer;
    bool connecting = false, connected = false;
    std::function<void(bool)> done;
    int *closedCount = nullptr;
};

// Radio, pairing and socket outcomes are plain flags that tests set before starting. createSocket
// reads connectFails and connectMs when it builds a socket, so later changes affect only later
// sockets.
struct Bluetooth : BluetoothAccess {
    explicit Bluetooth(VirtualClock &c) : clock(c) {}
    bool available() override { return radio; }
    bool isPaired(const QString &a) override { return paired.contains(a); }
    std::unique_ptr<BluetoothSocket> createSocket(const QString &a) override
    {
        // A failed creation is not recorded in created.
        if (createFails)
            return nullptr;
        created.push_back(a);
        auto s = std::make_unique<Socket>(clock, a, line(), connectFails, connectMs);
        s->closedCount = &closed;
        return s;
    }

    std::vector<BluetoothDevice> pairedDevices() override
    {
        std::vector<BluetoothDevice> out;
        for (const QString &a : paired)
            out.push_back({QStringLiteral("ECU ") + a.right(2), a});
        return out;
    }
    // Discovery and pairing here always fail or find nothing.
    bool startDiscovery(int) override { return false; }
    void stopDiscovery() override {}
    std::vector<BluetoothDevice> discoveredDevices() override { return {}; }
    bool requestPairing(const QString &) override { return false; }

    VirtualClock &clock;
    bool radio = true;
    QStringList paired{DevA, DevB};
    bool createFails = false;
    bool connectFails = false;
    int connectMs = 0;
    int closed = 0;
    std::vector<QString> created;
    std::function<std::unique_ptr<Transport>()> line;
};

// Members are built in declaration order. clock, the records and bar exist before link, and
// connection, built last from all of them, is destroyed first.
struct ConnectionTest : ::testing::Test {
    VirtualClock clock;
    sim::EcuModel model{3};
    sim::EcuResponder responder{model};
    STS_Record sts;
    Config_Record config;
    LiveTable live;
    Bar bar{clock};
    DeviceLink link{DeviceLink::Deps{clock, sts, config, live, [](uint16_t) { return int16_t(0); }, &bar, nullptr}};
    EventQueue queue{clock};
    Host host{clock};
    Ports ports;
    Bluetooth bt{clock};
    Connection connection{Connection::Deps{link, queue, sts, bar, host, ports, bt, clock}};
    std::vector<std::pair<uint8_t, int64_t>> events;

    void SetUp() override
    {
        // Each test starts on the serial link to PortA with DevA as the Bluetooth address. Tests
        // change CON_Type, the lists or the address to leave that path.
        sts.CON_Type = false;
        sts.CON_Port = PortA;
        sts.CON_Addr = DevA;
        // Every open and every socket gets a new SimLoopback onto the same responder, so goSilent
        // and resume reach whichever line is current.
        ports.line = [this] { return std::make_unique<sim::SimLoopback>(clock, responder); };
        bt.line = ports.line;
        queue.onEvent = [this](uint8_t code) {
            // Logging before dispatch gives each event the time it fired, which eventAt then
            // compares with the delays.
            events.emplace_back(code, clock.nowMs());
            connection.handleEvent(code);
        };
        // The program's dispatcher: the connecting and interrupted messages end without an action,
        // the lifecycle's own timers handle them.
        bar.onEnd = [this](int kind) {
            if (kind == MsgKind::ConnectFailed)
                connection.failedCountdownEnded();
        };
    }

    // Steps the clock 1 ms at a time, so the stop time is exact to the millisecond. Returns false
    // if the condition still fails at the limit: from t = 100 with a limit of 5000, the last check
    // is at t = 5100.
    bool advanceUntil(const std::function<bool()> &done, int64_t limitMs = 30000)
    {
        const int64_t end = clock.nowMs() + limitMs;
        while (!done() && clock.nowMs() < end)
            clock.advance(1);
        return done();
    }
    int eventCount(uint8_t code) const
    {
        int n = 0;
        for (const auto &e : events)
            n += e.first == code;
        return n;
    }
    // Same n-th match rule as Bar::at, applied to dispatched events.
    int64_t eventAt(uint8_t code, int n = 0) const
    {
        for (const auto &e : events)
            if (e.first == code && n-- == 0)
                return e.second;
        return -1;
    }
    // Connects and returns the time the link was declared lost after the ECU went silent.
    int64_t connectThenLose()
    {
        connection.start(true);
        EXPECT_TRUE(advanceUntil([&] { return link.connected; }));
        clock.advance(500);
        responder.goSilent();
        EXPECT_TRUE(advanceUntil([&] { return bar.count(InterruptKey) > 0; }));
        // The ECU resumes only after the loss is reported, so later attempts in a test can connect
        // again.
        responder.resume();
        return bar.at(InterruptKey);
    }
};

} // namespace

TEST_F(ConnectionTest, SerialStartEstablishesTheLinkAndReportsSuccess)
{
    connection.start(true);
    ASSERT_EQ(bar.shown.size(), 1u);
    EXPECT_EQ(bar.shown[0].kind, MsgKind::ConnectStart);
    EXPECT_EQ(bar.shown[0].key, StartKey);
    EXPECT_EQ(bar.shown[0].colour, MsgColour::Action);
    EXPECT_EQ(host.formClosed, 1);
    host.wait = true; // as left by start-up

    // Opening waits for the Connect event, which fires 100 ms after start: nothing at 99 ms, one
    // open at 100 ms.
    clock.advance(99);
    EXPECT_EQ(ports.opens, 0);
    clock.advance(1);
    EXPECT_EQ(ports.opens, 1);
    EXPECT_EQ(eventAt(Connection::EvConnect), 100);

    ASSERT_TRUE(advanceUntil([&] { return link.connected; }, 5000));
    ASSERT_EQ(host.establishedAt.size(), 1u);
    EXPECT_FALSE(host.button);
    EXPECT_EQ(host.fuelReset, 1);
    // The success message follows establishment by exactly 100 ms.
    clock.advance(100);
    const Bar::Msg *ok = bar.find(SuccessKey);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->kind, Connection::KindConnectSuccessful);
    EXPECT_EQ(ok->colour, MsgColour::Complete);
    EXPECT_EQ(ok->at, host.establishedAt[0] + 100);
    EXPECT_FALSE(host.wait);

    // The attempt's time-out was cancelled: the link stays up long after it.
    clock.advance(40000);
    EXPECT_TRUE(link.connected);
    EXPECT_EQ(bar.count(FailedKey), 0);
    EXPECT_EQ(bar.count(StartKey), 1);
    EXPECT_FALSE(connection.attemptRunning());
}

TEST_F(ConnectionTest, CancelAndShutdownEndTheAttemptWithoutFailure)
{
    // Both passes share one fixture. Clearing shown and counting from opensBefore keep each pass's
    // checks to its own attempt.
    for (const bool shutdown : {false, true}) {
        SCOPED_TRACE(shutdown ? "shutdown" : "cancel");
        // A silent ECU keeps the attempt running, so the transport is still open after a second.
        responder.goSilent();
        bar.shown.clear();
        const int opensBefore = ports.opens;
        connection.start(true);
        clock.advance(1000);
        ASSERT_NE(link.transport(), nullptr);
        if (shutdown)
            connection.shutdown();
        else
            connection.cancel();
        EXPECT_EQ(link.transport(), nullptr);
        EXPECT_FALSE(connection.attemptRunning());
        EXPECT_TRUE(host.button);
        // 40 s is past the 20.1 s time-out, so a time-out left armed would show a failure here.
        clock.advance(40000);
        EXPECT_EQ(bar.count(FailedKey), 0);
        EXPECT_EQ(bar.count(StartKey), 1);
        EXPECT_EQ(ports.opens, opensBefore + 1);
        EXPECT_FALSE(link.connected);
    }
}

struct SerialFailure {
    const char *name;
    bool present;
    bool openFails;
    bool autoConnect;
    const char *key; // what the bar says: a port that is not there says where to choose one
    int kind;        // without automatic connection that stays until it has been read
};
// Lets gtest print a case by its name rather than as raw bytes.
void PrintTo(const SerialFailure &c, std::ostream *os) { *os << c.name; }
struct SerialFailureTest : ConnectionTest, ::testing::WithParamInterface<SerialFailure> {};

TEST_P(SerialFailureTest, IsReportedAndRetriedOnlyWithAutoConnect)
{
    const SerialFailure c = GetParam();
    // An empty list makes present false for PortA.
    if (!c.present)
        ports.list.clear();
    ports.openFails = c.openFails;
    sts.CON_Auto = c.autoConnect;
    connection.start(true);
    // The failure is shown 100 ms after the Connect event at 100 ms.
    clock.advance(200);
    const QString key = QLatin1String(c.key);
    ASSERT_NE(bar.find(key), nullptr);
    const Bar::Msg failed = *bar.find(key);
    EXPECT_EQ(failed.at, 200);
    EXPECT_EQ(failed.kind, c.kind);
    EXPECT_EQ(failed.colour, MsgColour::Warning);
    EXPECT_EQ(bar.count(c.present ? NoDeviceKey : FailedKey), 0);
    EXPECT_EQ(bar.count(QStringLiteral("MSG_ERR_ComPort")), c.openFails ? 1 : 0);
    EXPECT_EQ(link.transport(), nullptr);
    EXPECT_FALSE(connection.attemptRunning());
    EXPECT_TRUE(host.button);

    // This brings the clock to 2600. With auto-connect, the failure at 200 is followed by a start
    // at 2300 and the next failure at 2500.
    clock.advance(2400);
    if (c.autoConnect) {
        // 1.1 s of message, 1 s pause, then the next attempt, failing the same way.
        EXPECT_EQ(bar.at(StartKey, 1) - failed.at, 2100);
        EXPECT_EQ(bar.at(key, 1) - bar.at(StartKey, 1), 200);
    } else {
        // Without auto-connect nothing follows, even well past the 20.1 s time-out.
        clock.advance(30000);
        EXPECT_EQ(bar.count(StartKey), 1);
        EXPECT_EQ(bar.count(key), 1);
    }
}

// Only the missing port with CON_Auto off is shown as ErrorWithOk; the other three cases use
// ConnectFailed.
INSTANTIATE_TEST_SUITE_P(
    Connection, SerialFailureTest,
    ::testing::Values(SerialFailure{"PortMissing", false, false, false, "MSG_Connect_No_Device", MsgKind::ErrorWithOk},
                      SerialFailure{"PortMissingAuto", false, false, true, "MSG_Connect_No_Device", MsgKind::ConnectFailed},
                      SerialFailure{"OpenFails", true, true, false, "MSG_Connect_Failed", MsgKind::ConnectFailed},
                      SerialFailure{"OpenFailsAuto", true, true, true, "MSG_Connect_Failed", MsgKind::ConnectFailed}),
    [](const auto &p) { return std::string(p.param.name); });

// The parameter is true when another message replaces the connecting one during the attempt.
struct TimeoutTest : ConnectionTest, ::testing::WithParamInterface<bool> {};

TEST_P(TimeoutTest, AnAttemptThatNeverEstablishesEndsAfterTwentyPointOneSeconds)
{
    // Another message replacing the connecting message must not keep the attempt alive.
    const bool replaced = GetParam();
    // A silent ECU never lets the link establish, so only the time-out can end the attempt.
    responder.goSilent();
    connection.start(true);
    clock.advance(5000);
    if (replaced)
        bar.showMessage(MsgKind::ComPortError, QStringLiteral("MSG_ERR_ComPort"), MsgColour::PureRed);
    // The time-out falls 20100 ms after start: the port is still open at 20099 and closed at
    // 20100. The failure event and message follow at 20200. The same timing with replaced set
    // shows the time-out does not depend on the bar's countdown.
    clock.advance(20099 - 5000);
    EXPECT_NE(link.transport(), nullptr);
    EXPECT_FALSE(link.connected);
    clock.advance(1);
    EXPECT_EQ(link.transport(), nullptr);
    clock.advance(100);
    EXPECT_EQ(eventAt(Connection::EvFailed), 20200);
    EXPECT_EQ(bar.at(FailedKey), 20200);
    // No second start follows with CON_Auto as the fixture leaves it.
    clock.advance(40000);
    EXPECT_EQ(bar.count(FailedKey), 1);
    EXPECT_EQ(bar.count(StartKey), 1);
}

INSTANTIATE_TEST_SUITE_P(Connection, TimeoutTest, ::testing::Values(false, true),
                         [](const auto &p) { return p.param ? "MessageReplaced" : "MessageShown"; });

// The CON_Auto and CON_BGnd settings for one loss case.
struct LossCase {
    const char *name;
    bool autoConnect;
    bool background;
};
void PrintTo(const LossCase &c, std::ostream *os) { *os << c.name; }
struct LossTest : ConnectionTest, ::testing::WithParamInterface<LossCase> {};

TEST_P(LossTest, LostLinkIsRetriedOnlyWithAutoConnectOrBackground)
{
    const LossCase c = GetParam();
    sts.CON_Auto = c.autoConnect;
    sts.CON_BGnd = c.background;
    const int64_t lost = connectThenLose();
    const Bar::Msg *msg = bar.find(InterruptKey);
    ASSERT_NE(msg, nullptr);
    EXPECT_EQ(msg->kind, MsgKind::ConnectInterrupt);
    EXPECT_FALSE(link.connected);
    EXPECT_TRUE(link.linkLost);
    EXPECT_TRUE(host.button);
    EXPECT_GT(host.stopped, 0);
    EXPECT_TRUE(connection.lossHandlingPending());

    // Loss handling stays pending until 1100 ms after the loss. By then a background connection
    // has lowered the window, exactly once, at lost + 1100.
    clock.advance(1100);
    EXPECT_FALSE(connection.lossHandlingPending());
    EXPECT_EQ(host.loweredAt, c.background ? std::vector<int64_t>{lost + 1100} : std::vector<int64_t>{});
    EXPECT_EQ(connection.background(), c.background);
    // With neither setting the link stays down: no restart and no Reconnect event, even after 40
    // s.
    if (!c.autoConnect && !c.background) {
        clock.advance(40000);
        EXPECT_EQ(bar.count(StartKey), 1);
        EXPECT_FALSE(link.connected);
        EXPECT_EQ(eventCount(Connection::EvReconnect), 0);
        return;
    }
    // The restart comes 1 s after loss handling ends, so the start message appears at lost + 2100.
    clock.advance(1000);
    EXPECT_EQ(bar.at(StartKey, 1) - lost, 2100);
    const int64_t restarted = clock.nowMs();
    ASSERT_TRUE(advanceUntil([&] { return link.connected; }, 5000));
    clock.advance(100);
    EXPECT_GT(bar.at(SuccessKey, 1), restarted);
    EXPECT_FALSE(link.linkLost);
    EXPECT_FALSE(connection.background());
    // Only a background connection raises the window again after reconnecting.
    EXPECT_EQ(host.raisedAt.size(), c.background ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Connection, LossTest,
                         ::testing::Values(LossCase{"Neither", false, false}, LossCase{"Auto", true, false},
                                           LossCase{"Background", false, true}, LossCase{"Both", true, true}),
                         [](const auto &p) { return std::string(p.param.name); });

TEST_F(ConnectionTest, LossHandlingRunsWhenAnotherMessageReplacesTheInterruption)
{
    sts.CON_Auto = true;
    const int64_t lost = connectThenLose();
    // At lost + 300 another message replaces the interruption and cancels its bar countdown, yet
    // the restart still comes at lost + 2100.
    clock.advance(300);
    bar.showMessage(MsgKind::ComPortError, QStringLiteral("MSG_ERR_ComPort"), MsgColour::PureRed);
    clock.advance(1800);
    EXPECT_EQ(bar.at(StartKey, 1) - lost, 2100);
    EXPECT_TRUE(advanceUntil([&] { return link.connected; }, 5000));
}

TEST_F(ConnectionTest, AUserStartAfterALossReportsItsOwnFailure)
{
    const int64_t lost = connectThenLose();
    clock.advance(3000);
    // With the port gone, the user's start fails 200 ms later with the no-device message, and
    // starting clears the loss flag.
    ports.list.clear();
    const int64_t t0 = clock.nowMs();
    connection.start(true);
    clock.advance(200);
    EXPECT_EQ(bar.at(NoDeviceKey) - t0, 200);
    EXPECT_GT(t0, lost);
    EXPECT_FALSE(link.linkLost);
}

TEST_F(ConnectionTest, AutomaticReconnectsAfterALossFailSilentlyAndRetryAtTheTimeOut)
{
    sts.CON_Auto = true;
    const int64_t lost = connectThenLose();
    // Removing the port before the restart makes the automatic attempt fail.
    ports.list.clear();
    clock.advance(2100);
    const int64_t retry = bar.at(StartKey, 1);
    EXPECT_EQ(retry - lost, 2100);
    // The attempt fails at once, silently; its time-out, 20.1 s after it started, schedules the
    // next one a second later.
    clock.advance(20100 + 1000 - 1);
    EXPECT_EQ(bar.count(StartKey), 2);
    clock.advance(1);
    EXPECT_EQ(bar.at(StartKey, 2) - retry, 21100);
    EXPECT_EQ(bar.count(FailedKey), 0);
    // The ECU's port is back: the next attempt connects.
    ports.list = QStringList{PortA};
    EXPECT_TRUE(advanceUntil([&] { return link.connected; }, 30000));
}

TEST_F(ConnectionTest, ConnectEventPostedTwiceWithinItsDelayConnectsOnce)
{
    connection.start(true);
    clock.advance(60);
    // The second start, at 60 ms, supersedes the first post. The port opens at 160 ms, 100 ms
    // after it, and only one Connect event is dispatched.
    connection.start(true);
    clock.advance(99);
    EXPECT_EQ(ports.opens, 0);
    clock.advance(1);
    EXPECT_EQ(ports.opens, 1);
    EXPECT_EQ(eventCount(Connection::EvConnect), 1);
    // Connect again while the attempt on that port is under way: nothing.
    clock.advance(50);
    connection.handleEvent(Connection::EvConnect);
    EXPECT_EQ(ports.opens, 1);
    EXPECT_TRUE(advanceUntil([&] { return link.connected; }, 5000));
}

TEST_F(ConnectionTest, AStaleReconnectEventLeavesAWorkingLinkAlone)
{
    connection.start(true);
    ASSERT_TRUE(advanceUntil([&] { return link.connected; }, 5000));
    // A Reconnect due 1 s later finds the link up and changes nothing: no new start message and no
    // second open.
    queue.post(Connection::EvReconnect, 1000);
    clock.advance(40000);
    EXPECT_TRUE(link.connected);
    EXPECT_EQ(bar.count(StartKey), 1);
    EXPECT_EQ(ports.opens, 1);
}

TEST_F(ConnectionTest, PendingScanStopsTheLinkAndPostsTheScanEvent)
{
    connection.start(true);
    ASSERT_TRUE(advanceUntil([&] { return link.connected; }, 5000));
    // Setting pendingScan makes the running link stop by itself within 2 s.
    link.pendingScan = true;
    ASSERT_TRUE(advanceUntil([&] { return !link.connected; }, 2000));
    const int64_t stopped = clock.nowMs();
    EXPECT_TRUE(host.button);
    clock.advance(100);
    // EvScan is dispatched 100 ms after the stop, and handleEvent returns false for it.
    EXPECT_EQ(eventAt(Connection::EvScan) - stopped, 100);
    EXPECT_FALSE(connection.handleEvent(Connection::EvScan));
}

// One Bluetooth failure path, run with CON_Auto on; the flags choose which layer fails.
struct BluetoothFailure {
    const char *name;
    bool radio;
    bool paired;
    bool createFails;
    bool connectFails;
    const char *key; // the message that follows the connecting one
    int64_t at;      // when, after the start
    bool retried;    // with auto-connect on, another attempt follows
};
void PrintTo(const BluetoothFailure &c, std::ostream *os) { *os << c.name; }
struct BluetoothFailureTest : ConnectionTest, ::testing::WithParamInterface<BluetoothFailure> {};

TEST_P(BluetoothFailureTest, EndsTheAttempt)
{
    const BluetoothFailure c = GetParam();
    sts.CON_Type = true;
    sts.CON_Auto = true;
    bt.radio = c.radio;
    // The paired list holds either DevA, the fixture's address, or nothing.
    bt.paired = c.paired ? QStringList{DevA} : QStringList{};
    bt.createFails = c.createFails;
    bt.connectFails = c.connectFails;
    connection.start(true);
    clock.advance(c.at);
    // shown[0] is the connecting message; shown[1] is the first message after it.
    ASSERT_GE(bar.shown.size(), 2u);
    EXPECT_EQ(bar.shown[1].key, QLatin1String(c.key));
    EXPECT_EQ(bar.shown[1].at, c.at);
    if (bar.shown[1].key == NotPairedKey) {
        EXPECT_EQ(bar.shown[1].kind, Connection::KindNotPaired);
        EXPECT_EQ(bar.shown[1].colour, MsgColour::Warning);
    }
    // A socket is created only when the radio is present, DevA is paired and creation succeeds.
    EXPECT_EQ(bt.created.size(), c.radio && c.paired && !c.createFails ? 1u : 0u);
    clock.advance(25000);
    // 25 s after the failure is past the 20.1 s time-out, so any retry has started by then.
    EXPECT_EQ(bar.count(StartKey) > 1, c.retried);
    EXPECT_FALSE(link.connected);
    EXPECT_EQ(bar.count(FailedKey) > 0, bar.shown[1].key == FailedKey);
}

// Without a radio the failure shows only at 20200, after the time-out. An unpaired device shows at
// 100 and is not retried despite CON_Auto. Socket failures show at 200 and are retried.
INSTANTIATE_TEST_SUITE_P(
    Connection, BluetoothFailureTest,
    ::testing::Values(BluetoothFailure{"NoRadio", false, true, false, false, "MSG_Connect_No_Device", 20200, true},
                      BluetoothFailure{"NotPaired", true, false, false, false, "MSG_NotPaired_Devices", 100, false},
                      BluetoothFailure{"SocketNotCreated", true, true, true, false, "MSG_Connect_Failed", 200, true},
                      BluetoothFailure{"SocketDoesNotConnect", true, true, false, true, "MSG_Connect_Failed", 200, true}),
    [](const auto &p) { return std::string(p.param.name); });

TEST_F(ConnectionTest, ChosenBluetoothDeviceConnectsWithTheWaitIndicator)
{
    sts.CON_Type = true;
    bt.connectMs = 300;
    // deviceChosen shows the connecting message at once and starts the wait indicator.
    connection.deviceChosen();
    EXPECT_TRUE(host.wait);
    EXPECT_EQ(bar.count(StartKey), 1);
    // The socket is created 100 ms later and needs 300 ms to connect, so at 200 ms it is still
    // connecting.
    clock.advance(100);
    ASSERT_EQ(bt.created, std::vector<QString>{DevA});
    // A second Connect while the socket is still connecting starts nothing new.
    clock.advance(100);
    connection.handleEvent(Connection::EvConnect);
    EXPECT_EQ(bt.created.size(), 1u);
    ASSERT_TRUE(advanceUntil([&] { return link.connected; }, 5000));
    clock.advance(100);
    EXPECT_EQ(bar.count(SuccessKey), 1);
    EXPECT_FALSE(host.wait);
}

TEST_F(ConnectionTest, ChoosingAnotherDeviceWhileConnectedSwitchesTheLinkToIt)
{
    sts.CON_Type = true;
    connection.start(true);
    ASSERT_TRUE(advanceUntil([&] { return link.connected; }, 5000));
    sts.CON_Addr = DevB;
    // Choosing DevB while the link is up marks the link for reconnection instead of starting a new
    // attempt, so the wait indicator stays off. The link then drops and comes back on DevB,
    // closing DevA's socket once.
    connection.deviceChosen();
    EXPECT_TRUE(link.pendingReconnect);
    EXPECT_FALSE(host.wait);
    ASSERT_TRUE(advanceUntil([&] { return !link.connected; }, 2000));
    ASSERT_TRUE(advanceUntil([&] { return link.connected; }, 5000));
    EXPECT_EQ(bt.created, (std::vector<QString>{DevA, DevB}));
    EXPECT_EQ(bt.closed, 1);
    // The live transport must be the new socket, checked by its address.
    const auto *socket = dynamic_cast<const BluetoothSocket *>(link.transport());
    ASSERT_NE(socket, nullptr);
    EXPECT_EQ(socket->address(), DevB);
}

TEST_F(ConnectionTest, NoBluetoothDeviceChosenSaysWhereToChooseOne)
{
    sts.CON_Type = true;
    // An empty address with CON_Auto on.
    sts.CON_Addr.clear();
    sts.CON_Auto = true;
    connection.deviceChosen(); // with the wait indicator
    clock.advance(100);
    ASSERT_EQ(bar.shown.size(), 2u);
    EXPECT_EQ(bar.shown[1].key, NoDeviceKey);
    EXPECT_EQ(bar.shown[1].kind, MsgKind::ErrorWithOk); // only the user can choose: it stays
    EXPECT_FALSE(host.wait);
    EXPECT_TRUE(bt.created.empty());
    // No retry follows, even though CON_Auto is on.
    clock.advance(25000);
    EXPECT_EQ(bar.count(StartKey), 1);
}

// A first start without a Bluetooth adapter takes the serial link, on the first USB serial adapter.
TEST(FirstStartLink, WithoutAnAdapterTheSerialLinkOnTheFirstUsbAdapter)
{
    // Bluetooth needs a clock; the cases share this one and nothing advances it.
    VirtualClock clock;
    const struct {
        const char *name;
        bool radio;
        QStringList ports;
        bool bluetooth; // CON_Type afterwards
        const char *port;
    } cases[] = {
        {"an adapter: the built-in Bluetooth link", true, {"/dev/ttyUSB0"}, true, "COM1"},
        {"USB before ACM, in name order", false, {"/dev/ttyS0", "/dev/ttyACM0", "/dev/ttyUSB1", "/dev/ttyUSB0"}, false, "/dev/ttyUSB0"},
        {"an ACM adapter", false, {"/dev/ttyS0", "/dev/ttyACM0"}, false, "/dev/ttyACM0"},
        {"no USB adapter: the serial link, the built-in port", false, {"/dev/ttyS0"}, false, "COM1"},
    };
    for (const auto &c : cases) {
        // Each case starts from a record set to Bluetooth on COM1, so a port left unchanged reads
        // COM1.
        STS_Record sts;
        sts.CON_Type = true;
        sts.CON_Port = QStringLiteral("COM1");
        Bluetooth bt{clock};
        bt.radio = c.radio;
        Ports ports;
        ports.list = c.ports;
        // With a radio, the Bluetooth link and port are kept even when a USB port is listed.
        // Without one, the serial link is taken on the lowest-named ttyUSB port, else a ttyACM
        // port, else the port stays COM1.
        chooseFirstStartLink(sts, bt, ports);
        EXPECT_EQ(sts.CON_Type, c.bluetooth) << c.name;
        EXPECT_EQ(sts.CON_Port, QLatin1String(c.port)) << c.name;
    }
}
