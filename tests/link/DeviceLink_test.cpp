/*
 * Drives DeviceLink on a VirtualClock against a FakeTransport, with the fixture playing the
 * device. Each test advances time until a request is written, then either answers it or lets it
 * time out. untilWrite measures the delay before each write, and answerLast builds an answer from
 * the last command byte. connect runs the four connect exchanges and stops at the first poll
 * request. The tests pin down the transmit delay, the connect order, retry limits on serial and
 * Bluetooth, retried configuration writes, bad, stray or surplus bytes, and link loss.
 */
#include "link/DeviceLink.h"

#include "LinkTestSupport.h"
#include "records/Config_Record.h"
#include "records/LiveValues.h"
#include "ui/STS_Record.h"

#include <gtest/gtest.h>

using namespace qn;
using namespace qn::test;

namespace {

// A link on the virtual clock with a fake transport; the test plays the ECU.
struct LinkFixture : ::testing::Test {
    VirtualClock clock;
    STS_Record sts;
    Config_Record config;
    LiveTable live;
    RecordingMessages messages;
    std::vector<QByteArray> writes;
    std::vector<int64_t> writeTimes;
    bool closed = false;
    FakeTransport *port = nullptr;
    int lost = 0;
    int answers = 0;
    std::unique_ptr<DeviceLink> link;

    void SetUp() override { make(false); }

    // Rebuilds both link and transport, destroying the previous link, so make(true) inside a test
    // replaces the serial link that SetUp made.
    void make(bool bluetooth)
    {
        sts.CON_Type = bluetooth;
        // A temperature lookup that always returns 0 and no decoder hooks object; the simulator
        // test passes real ones.
        link = std::make_unique<DeviceLink>(DeviceLink::Deps{clock, sts, config, live,
                                                              [](uint16_t) { return int16_t(0); },
                                                              &messages, nullptr});
        auto t = std::make_unique<FakeTransport>();
        t->writes = &writes;
        t->closed = &closed;
        // Raw pointer kept for feeding answers and flags while the link owns the transport; after
        // a loss, transport() is null.
        port = t.get();
        link->attach(std::move(t));
        link->onLost = [this] { ++lost; };
        link->onAnswer = [this](uint8_t) { ++answers; };
    }

    // Byte 1 of the last request is its command; 0 before anything is written.
    uint8_t lastCommand() const { return writes.empty() ? 0 : uint8_t(writes.back()[1]); }

    // Advance until the next request is written; returns how long that took.
    int64_t untilWrite(int64_t limit = 5000)
    {
        const size_t before = writes.size();
        const int64_t start = clock.nowMs();
        // Steps of 1 ms make the returned time exact, e.g. TransmitDelayMs for a fresh request;
        // with no write within limit, limit itself comes back.
        while (writes.size() == before && clock.nowMs() - start < limit)
            clock.advance(1);
        return clock.nowMs() - start;
    }

    void answer(uint8_t cmd, const QByteArray &payload = {}) { port->deliver(answerFrame(cmd, payload)); }

    // Payloads have the sizes the link checks: identity length 39, 66 bytes of live data, 139 of
    // configuration; other commands get an empty one.
    void answerLast()
    {
        switch (lastCommand()) {
        case Cmd::IdentityLength: answer(Cmd::IdentityLength, bytes({39, 0})); break;
        case Cmd::Identity: answer(Cmd::Identity, identityPayload()); break;
        case Cmd::CarNumber: answer(Cmd::CarNumber, QByteArray("AB12\0\0\0\0", 8)); break;
        case Cmd::LiveData: answer(Cmd::LiveData, QByteArray(66, '\0')); break;
        case Cmd::Configuration: answer(Cmd::Configuration, QByteArray(139, '\0')); break;
        default: answer(lastCommand()); break;
        }
    }

    // Runs the connect script to the established link (configuration read), then polls once.
    void connect()
    {
        link->startConnectScript();
        // Identity length, identity, car number, configuration; the link is connected after the
        // configuration answer.
        for (int i = 0; i < 4; ++i) {
            untilWrite();
            answerLast();
        }
        ASSERT_TRUE(link->connected);
        untilWrite(); // first poll request (identity)
    }
};

} // namespace

TEST_F(LinkFixture, RequestsGoOutSixtyMillisecondsAfterTheyAreBuilt)
{
    link->startConnectScript();
    EXPECT_EQ(untilWrite(), DeviceLink::TransmitDelayMs);
    EXPECT_EQ(writes.back().toHex(), QByteArray("69212121cc"));
    // The answer comes 7 ms after the request; traffic peaks at TrafficMax, and the next request
    // goes out TransmitDelayMs after the answer, with traffic back at 0.
    clock.advance(7);
    answerLast();
    EXPECT_EQ(link->traffic, DeviceLink::TrafficMax);
    EXPECT_EQ(untilWrite(), DeviceLink::TransmitDelayMs);
    EXPECT_EQ(lastCommand(), Cmd::Identity);
    EXPECT_EQ(link->traffic, 0);
}

TEST_F(LinkFixture, ConnectSequenceEstablishesTheLink)
{
    int established = 0;
    link->onEstablished = [&] { ++established; };
    link->startConnectScript();
    std::vector<int> sent;
    for (int i = 0; i < 6; ++i) {
        untilWrite();
        sent.push_back(lastCommand());
        answerLast();
    }
    EXPECT_EQ(sent, (std::vector<int>{Cmd::IdentityLength, Cmd::Identity, Cmd::CarNumber, Cmd::Configuration,
                                      Cmd::Identity, Cmd::LiveData}));
    EXPECT_EQ(established, 1);
    EXPECT_TRUE(link->connected);
    EXPECT_EQ(link->ecu.liveLength, 66);
}

TEST_F(LinkFixture, SerialLinkIsLostAtTheEleventhTimeout)
{
    connect();
    const QByteArray request = writes.back();
    // Ten timeouts each resend identical bytes after exactly SerialAnswerWaitMs; the eleventh wait
    // ends the link instead.
    for (int retry = 1; retry <= 10; ++retry) {
        EXPECT_EQ(untilWrite(), DeviceLink::SerialAnswerWaitMs) << retry;
        EXPECT_EQ(writes.back(), request);
    }
    EXPECT_EQ(lost, 0);
    clock.advance(DeviceLink::SerialAnswerWaitMs);
    EXPECT_EQ(lost, 1);
    EXPECT_TRUE(link->linkLost);
    EXPECT_FALSE(link->connected);
    // Loss closes and drops the transport, shows the interrupt message and stops all further
    // writes.
    EXPECT_TRUE(closed);
    EXPECT_EQ(link->transport(), nullptr);
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_EQ(messages.shown.back().key, QStringLiteral("MSG_Connect_Interrupt"));
    EXPECT_EQ(messages.shown.back().kind, MsgKind::ConnectInterrupt);
    const size_t n = writes.size();
    clock.advance(10000);
    EXPECT_EQ(writes.size(), n); // idle
}

TEST_F(LinkFixture, AValidAnswerAfterNineTimeoutsKeepsTheLink)
{
    connect();
    // The valid answer after nine timeouts resets the count, so ten more stay below the eleventh
    // that would end the link.
    for (int i = 0; i < 9; ++i)
        untilWrite();
    answerLast();
    EXPECT_EQ(link->unanswered, 0);
    for (int i = 0; i < 10; ++i)
        untilWrite();
    EXPECT_EQ(lost, 0);
}

TEST_F(LinkFixture, BeforeTheLinkIsUpTimeoutsRetryWithoutLimit)
{
    link->startConnectScript();
    for (int i = 0; i < 40; ++i)
        untilWrite();
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(lastCommand(), Cmd::IdentityLength);
}

TEST_F(LinkFixture, BluetoothLinkIsLostAtTheSecondTimeout)
{
    make(true);
    link->startConnectScript();
    for (int i = 0; i < 4; ++i) {
        untilWrite();
        // Bluetooth answers are left in port->ready and taken by the link's receive poll on the
        // next 1 ms tick.
        port->ready = answerFrame(lastCommand() == Cmd::IdentityLength ? Cmd::IdentityLength : lastCommand(),
                                  lastCommand() == Cmd::IdentityLength ? bytes({39, 0})
                                  : lastCommand() == Cmd::Identity    ? identityPayload()
                                  : lastCommand() == Cmd::CarNumber   ? QByteArray(8, '\0')
                                                                      : QByteArray(139, '\0'));
        clock.advance(1);
    }
    ASSERT_TRUE(link->connected);
    untilWrite();
    // The previous wait caught the first poll request; this is its single repeat, and the next
    // timeout ends the link.
    EXPECT_EQ(untilWrite(), DeviceLink::BluetoothAnswerWaitMs); // one repeat
    EXPECT_EQ(lost, 0);
    clock.advance(DeviceLink::BluetoothAnswerWaitMs);
    EXPECT_EQ(lost, 1);
}

TEST_F(LinkFixture, BluetoothReceivePollFiltersAndCompletesInChunks)
{
    make(true);
    link->startConnectScript();
    untilWrite();
    // The two leading 0x0F bytes are filtered, so only 0x69 0x21 count; the next chunk ends with
    // their sum plus 39: 0x69 + 0x21 + 39 = 177.
    port->ready = bytes({0x0F, 0x0F, 0x69, 0x21});
    clock.advance(1);
    EXPECT_EQ(link->frame.rxCount, 2);
    port->ready = bytes({39, 0, uint8_t(0x69 + 0x21 + 39)});
    clock.advance(1);
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(link->ecu.identityLength, 39);
}

TEST_F(LinkFixture, TimedOutWritesRestartFromThePreparingWord)
{
    connect();
    answerLast(); // identity
    untilWrite(); // live data
    // Key 5: write-enable, configuration write, dispatched after the live-data answer.
    link->script.prepared = {94, 0x12, 0x34};
    // prepared holds configuration address 94 and two data bytes; key 5 is taken up only after the
    // live-data answer.
    link->script.keys().push(5);
    answerLast();
    untilWrite();
    ASSERT_EQ(lastCommand(), Cmd::WriteEnable);
    answerLast();
    EXPECT_EQ(link->unanswered, 0);
    untilWrite();
    ASSERT_EQ(lastCommand(), Cmd::ConfigWrite);
    // The write is lost: after the wait, the write-enable goes out again, then the write.
    untilWrite();
    // The write timed out, so the script steps back and sends write-enable again, with the timeout
    // counted.
    EXPECT_EQ(lastCommand(), Cmd::WriteEnable);
    EXPECT_EQ(link->unanswered, 1);
    answerLast(); // write-enable answers leave the count alone
    EXPECT_EQ(link->unanswered, 1);
    untilWrite();
    EXPECT_EQ(lastCommand(), Cmd::ConfigWrite);
    // Worked closing byte: 0x69 + 0x2F + 94 + 0x12 + 0x34 = 316, minus 256 is 60, hex 3c.
    EXPECT_EQ(writes.back().toHex(), QByteArray("692f5e1234") + QByteArray::number(0x69 + 0x2F + 94 + 0x12 + 0x34 - 256, 16));
    // A lost write-enable is sent again after its preparing word.
    untilWrite();
    // Each wait here passes unanswered, and each resend is the write-enable again.
    EXPECT_EQ(lastCommand(), Cmd::WriteEnable);
    untilWrite();
    EXPECT_EQ(lastCommand(), Cmd::WriteEnable);
}

TEST_F(LinkFixture, InvalidAnswerRestartsTheSerialWait)
{
    connect();
    clock.advance(200);
    QByteArray bad = answerFrame(Cmd::Identity, identityPayload());
    bad[bad.size() - 1] = char(bad[bad.size() - 1] + 1);
    port->deliver(bad);
    EXPECT_EQ(answers, 4); // the connect sequence's answers only
    // The corrupt answer is not counted and restarts the wait: the resend comes a full
    // SerialAnswerWaitMs later, not 200 ms sooner, as the first timeout.
    EXPECT_EQ(untilWrite(), DeviceLink::SerialAnswerWaitMs);
    EXPECT_EQ(link->unanswered, 1);
}

TEST_F(LinkFixture, StrayBytesAfterAnAnswerAreNotDecodedAgain)
{
    connect();
    answerLast();
    EXPECT_EQ(answers, 5);
    // After an answer is taken, later bytes are not decoded, even a well-formed identity frame;
    // the live-data request still follows TransmitDelayMs after the answer.
    port->deliver(bytes({0x01, 0x02}));
    port->deliver(answerFrame(Cmd::Identity, identityPayload()));
    EXPECT_EQ(answers, 5);
    EXPECT_EQ(untilWrite(), DeviceLink::TransmitDelayMs);
    EXPECT_EQ(lastCommand(), Cmd::LiveData);
}

TEST_F(LinkFixture, ChunkCompletingAnAnswerWithExtraBytesRunsTheReceiveStepOnce)
{
    connect();
    // Surplus bytes on the completing chunk neither add an answer nor delay the next request.
    port->deliver(answerFrame(Cmd::Identity, identityPayload()) + bytes({0x69, 0x69}));
    EXPECT_EQ(answers, 5);
    EXPECT_EQ(untilWrite(), DeviceLink::TransmitDelayMs);
}

TEST_F(LinkFixture, PollingRestsWhileTheOldFirmwareMessageIsShown)
{
    link->startConnectScript();
    untilWrite();
    answerLast();
    untilWrite();
    answer(Cmd::Identity, identityPayload(9)); // protocol byte 9: unsupported device
    EXPECT_EQ(messages.count(MsgKind::OldVersion), 1);
    // While the old-version message is up, no request is written for five seconds.
    const size_t n = writes.size();
    clock.advance(5000);
    EXPECT_EQ(writes.size(), n);
}

TEST_F(LinkFixture, FailingSendsEndInLinkLoss)
{
    connect();
    port->failWrites = true;
    // Failed sends are reported as port errors, at least ten, before a single loss.
    clock.advance(10000);
    EXPECT_EQ(lost, 1);
    EXPECT_GE(messages.count(MsgKind::ComPortError), 10);
}

TEST_F(LinkFixture, SerialErrorStateIsReportedAtTheSend)
{
    connect();
    port->error = true;
    // The answer is dropped, the count stays at the connect sequence's four, and the error shows
    // in pure red.
    answerLast(); // handed over while in error: ignored and reported
    EXPECT_EQ(answers, 4);
    EXPECT_EQ(messages.shown.back().kind, MsgKind::ComPortError);
    EXPECT_EQ(messages.shown.back().colour, MsgColour::PureRed);
}

TEST_F(LinkFixture, PendingReconnectActsAtTheNextValidAnswer)
{
    connect();
    int reconnects = 0;
    link->onPending = [&](bool reconnect) { reconnects += reconnect; };
    // The flag waits for the next valid answer; then onPending gets true, the link disconnects,
    // the flag clears and nothing more is sent.
    link->pendingReconnect = true;
    answerLast();
    EXPECT_EQ(reconnects, 1);
    EXPECT_FALSE(link->connected);
    EXPECT_FALSE(link->pendingReconnect);
    const size_t n = writes.size();
    clock.advance(1000);
    EXPECT_EQ(writes.size(), n);
}
