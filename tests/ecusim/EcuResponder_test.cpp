/*
 * Drives an EcuResponder over an EcuModel through its byte interface, feeding request frames and
 * checking the raw answers. It covers framing and checksums, finding requests in a byte stream,
 * guarded configuration writes, fuel mode, the software level sensor's states and the fault plan.
 * Each test starts from a fresh model and responder, so no pending enable or sensor state carries
 * over between tests. Model time moves only through advance.
 */
#include "EcuResponder.h"
#include "SimTestSupport.h"

#include <gtest/gtest.h>

using namespace qn::sim;
using namespace qn::sim::test;

namespace {

// Model is declared first because members are built in declaration order and the responder takes
// the model when it is constructed.
struct Ecu : ::testing::Test {
    EcuModel model;
    EcuResponder ecu{model};

    // Returns exactly what one feed produces, which is empty while a request is incomplete,
    // rejected or has its answer dropped.
    QByteArray ask(const QByteArray &req) { return ecu.feed(req); }
    QByteArray live() { return ask(liveRequest()); }
    QByteArray config() { return ask(configRequest()); }
    // Answer byte n of the configuration answer.
    int cfg(int n) { return at(config(), n); }
};

// ---- frames ----

struct FrameCase {
    QByteArray request;
    int length; // expected answer length A
};

TEST_F(Ecu, EveryRequestGetsAFramedAnswerOfItsLength)
{
    // A request is 0x69, a command, two parameters and a checksum that is the low byte of the sum
    // of the bytes before it: 0x69 + 3 × 0x21 = 204 = 0xCC. An answer is its data plus start,
    // command and checksum, so the 0x2D request for 8 bytes gets 11.
    const FrameCase cases[] = {
        {bytes({0x69, 0x21, 0x21, 0x21, 0xCC}), 5},
        {bytes({0x69, 0x22, 0x22, 0x22, 0xCF}), IdentityLength + 3},
        {bytes({0x69, 0x26, 0x26, 0x26, 0xDB}), LiveLength + 3},
        {bytes({0x69, 0x27, 0x27, 0x27, 0xDE}), ConfigLength + 3},
        {bytes({0x69, 0x2D, 0x08, 0x08, 0xA6}), 11},
        {bytes({0x69, 0x25, 0x25, 0x06, 0xB9}), 3},
        {bytes({0x69, 0x23, 0x00, 0x04, 0x90}), 3},
        {request(Cmd::LevelSensor, {0, 2}), 3},
        {writeRequest(68, 0x40, 0), 3},
    };
    for (const FrameCase &c : cases) {
        SCOPED_TRACE(c.request.toHex(' ').toStdString());
        const QByteArray a = ask(c.request);
        ASSERT_EQ(a.size(), c.length);
        // As these assertions read, at counts answer bytes from one: byte 1 is the start byte and
        // byte 2 echoes the command.
        EXPECT_EQ(at(a, 1), 0x69);
        EXPECT_EQ(at(a, 2), uint8_t(c.request[1]));
        EXPECT_TRUE(checksumOk(a));
    }
}

TEST_F(Ecu, ShortAnswersAreByteExact)
{
    // The same sum rule holds for answers: 0x69 + 0x21 + 39 + 0 = 177 = 0xB1, and the bare 0x69
    // 0x23 sums to 0x8C.
    EXPECT_EQ(ask(bytes({0x69, 0x21, 0x21, 0x21, 0xCC})), bytes({0x69, 0x21, 39, 0x00, 0xB1}));
    EXPECT_EQ(ask(bytes({0x69, 0x23, 0x00, 0x04, 0x90})), bytes({0x69, 0x23, 0x8C}));
    EXPECT_EQ(ask(enableRequest()), bytes({0x69, 0x25, 0x8E}));
}

TEST_F(Ecu, IdentityCarriesProtocolTextCountersAndLengths)
{
    model.setProtocol(9);
    model.setVersion("4.30");
    // 0x01022C and 300 = 0x00012C come back as the two three-byte counters 01 02 2C and 00 01 2C.
    model.setCounters(0x01022C, 300);
    const QByteArray a = ask(identityRequest());
    EXPECT_EQ(at(a, 3), 9);
    // The text starts just after the protocol byte: a name padded with blanks to 16 characters, a
    // 10-character date and the 4-character version, 30 bytes in all.
    EXPECT_EQ(a.mid(3, 30), QByteArray("QN-Sim ECU      2026-11-014.30"));
    EXPECT_EQ(a.mid(33, 6), bytes({0x01, 0x02, 0x2C, 0x00, 0x01, 0x2C})); // most significant first
    EXPECT_EQ(at(a, 40), LiveLength);
    EXPECT_EQ(at(a, 41), ConfigLength);
}

TEST_F(Ecu, CarNumberIsPaddedWithZeros)
{
    const QByteArray a = ask(request(Cmd::CarNumber, {8, 8}));
    EXPECT_EQ(a.mid(2, 8), QByteArray("QN 2026\0", 8));
    EXPECT_TRUE(checksumOk(a));
}

// ---- receiving requests ----

TEST_F(Ecu, FindsRequestsBehindGarbageAndAcrossFeeds)
{
    EXPECT_EQ(ask(bytes({0x00, 0xFF, 0x69, 0x21, 0x21, 0x21, 0xCC})).size(), 5);
    // One byte at a time.
    const QByteArray req = liveRequest();
    for (int i = 0; i + 1 < req.size(); ++i)
        EXPECT_TRUE(ask(req.mid(i, 1)).isEmpty());
    EXPECT_EQ(ask(req.right(1)).size(), LiveLength + 3);
    // A false start byte followed by a command byte, then the real request.
    EXPECT_EQ(ask(bytes({0x69, 0x26}) + liveRequest()).size(), LiveLength + 3);
    EXPECT_FALSE(ecu.hasPartial());
}

TEST_F(Ecu, BadChecksumOrUnknownCommandGetsNoAnswer)
{
    EXPECT_TRUE(ask(bytes({0x69, 0x21, 0x21, 0x21, 0xCD})).isEmpty());
    EXPECT_TRUE(ask(request(0x30, {0x30, 0x30})).isEmpty());
    // What follows is still understood.
    EXPECT_EQ(ask(bytes({0x69, 0x21, 0x21, 0x21, 0xCC})).size(), 5);
}

TEST_F(Ecu, TwoRequestsInOneFeedGetTwoAnswers)
{
    // feedFrames gives one entry per answer with the length of the request it answers; the write
    // frame is one byte longer than the mode frame.
    const auto answers = ecu.feedFrames(modeRequest(1) + writeRequest(68, 1, 2));
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].requestLength, 5);
    EXPECT_EQ(answers[1].requestLength, 6);
}

// ---- configuration writes ----

struct WriteCase {
    int address, d1, d2;
    int firstByte;     // answer byte that gets d1
    int secondByte;    // answer byte that gets d2
};

TEST_F(Ecu, EnabledWritesLandAtTheirWordAddress)
{
    // For addresses 65 to 133 a word lands at answer bytes 2 × (address − 65) + 3 and the one
    // after: 68 gives 9 and 10, 133 gives 139 and 140. Address 94 is stored low byte first, so its
    // pair is swapped.
    const WriteCase cases[] = {
        {68, 0x41, 0x07, 9, 10},  // switch bytes 3 and 4
        {93, 5, 0x01, 59, 60},    // sensor type and options
        {94, 0x07, 0xD0, 62, 61}, // reference total, high byte first on the wire
        {65, 0x11, 0x22, 3, 4},   // first word of the memory
        {133, 0x33, 0x44, 139, 140},
    };
    for (const WriteCase &c : cases) {
        SCOPED_TRACE(c.address);
        ASSERT_EQ(ask(enableRequest()).size(), 3);
        ASSERT_EQ(ask(writeRequest(c.address, c.d1, c.d2)).size(), 3);
        const QByteArray a = config();
        EXPECT_EQ(at(a, c.firstByte), c.d1);
        EXPECT_EQ(at(a, c.secondByte), c.d2);
    }
}

TEST_F(Ecu, ReferenceTotalReadsBackAsWritten)
{
    // 2001 is 7 × 256 + 209, so 7 goes to byte 62 and 209 to byte 61, and word reads them back
    // high byte first.
    const int etalon = 2001;
    ask(enableRequest());
    ask(writeRequest(94, etalon / 256, etalon % 256));
    EXPECT_EQ(word(config(), 62, 61), etalon);
}

TEST_F(Ecu, WritesWithoutEnableAreAnsweredAndIgnored)
{
    const QByteArray before = config();
    // No enable at all; an enable with the wrong parameters; an enable used up by another request.
    EXPECT_EQ(ask(writeRequest(68, 0x40, 0x01)), bytes({0x69, 0x2F, 0x98}));
    // The enable that works elsewhere carries 0x25 0x06; here the second parameter is 0x07.
    ask(request(Cmd::WriteEnable, {0x25, 0x07}));
    ask(writeRequest(68, 0x40, 0x01));
    ask(enableRequest());
    // The live request in between uses up the enable, so the write after it is refused.
    live();
    ask(writeRequest(68, 0x40, 0x01));
    EXPECT_EQ(config(), before);
    EXPECT_TRUE(at(live(), 5) & Status::NotSaved);
}

TEST_F(Ecu, WritesOutsideTheMemoryChangeNothing)
{
    const QByteArray before = config();
    // 0 and 64 lie below the memory and 134 and 255 above it; each write is still acknowledged.
    for (int address : {0, 64, 134, 255}) {
        ask(enableRequest());
        EXPECT_EQ(ask(writeRequest(address, 1, 2)).size(), 3);
    }
    EXPECT_EQ(config(), before);
}

// ---- fuel mode ----

TEST_F(Ecu, FuelModeRequestsSetTheModeByte)
{
    const struct {
        int requested, expected;
    } cases[] = {{1, 1}, {4, 4}, {2, 2}, {3, 2}, {0, 2}, {8, 2}};
    // Cases run in order on one responder, and 3, 0 and 8 each come after 2 has been set, so each
    // reads back 2.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.requested);
        ask(modeRequest(c.requested));
        EXPECT_EQ(at(live(), 3), c.expected);
    }
}

TEST_F(Ecu, WaitingForGasSwitchesOnceTheVaporizerIsWarm)
{
    EXPECT_EQ(at(live(), 3), Mode::WaitGas);
    EXPECT_EQ(at(live(), 4), 0x00);
    EXPECT_TRUE(at(live(), 5) & Status::Preheating);
    // Forty seconds of model time warm the vaporizer; the mask byte then reads 0x0F, as it does in
    // gas mode.
    model.advance(40000);
    EXPECT_EQ(at(live(), 3), Mode::Gas);
    EXPECT_EQ(at(live(), 4), 0x0F);
    EXPECT_FALSE(at(live(), 5) & Status::Preheating);
}

TEST_F(Ecu, PetrolChosenByTheToolStaysWhenWarm)
{
    ask(modeRequest(1));
    model.advance(60000);
    EXPECT_EQ(at(live(), 3), Mode::Petrol);
    EXPECT_EQ(at(live(), 4), 0x00);
}

// ---- software level sensor ----

TEST_F(Ecu, SoftwareLevelSensorRunsThroughItsStates)
{
    // The state is the high nibble of live byte 60; the total is a 32-bit count made of two words,
    // bytes 62/61 high and 64/63 low.
    auto state = [&] { return at(live(), 60) & 0xF0; };
    auto counter = [&] {
        const QByteArray a = live();
        return uint32_t(word(a, 62, 61)) * 65536 + uint32_t(word(a, 64, 63));
    };
    EXPECT_EQ(state(), Swl::Off);
    ask(levelCommand(2)); // not installed: ignored
    EXPECT_EQ(state(), Swl::Off);

    ask(enableRequest());
    ask(writeRequest(93, 5, 0));
    EXPECT_EQ(state(), Swl::WaitSet);
    ask(modeRequest(4));
    ask(levelCommand(2));
    EXPECT_EQ(state(), Swl::Collect);
    model.advance(300000); // five minutes of driving on gas
    const uint32_t collected = counter();
    // A total of at least 2^21 counts; its top bits, collected >> 21, become the reference total
    // read back below.
    EXPECT_GE(collected >> 21, 1u);
    ask(levelCommand(2));
    EXPECT_EQ(state(), Swl::WaitJob);
    EXPECT_EQ(word(config(), 62, 61), int(collected >> 21)); // the reference is the measured total

    ask(levelCommand(2));
    EXPECT_EQ(state(), Swl::Working);
    EXPECT_EQ(counter(), 0u);
    model.advance(10000);
    EXPECT_GT(counter(), 0u);
    ask(levelCommand(4)); // clear the current total
    EXPECT_EQ(counter(), 0u);
    EXPECT_EQ(state(), Swl::Working);

    ask(enableRequest());
    ask(writeRequest(93, 3, 0)); // back to a sender
    EXPECT_EQ(state(), Swl::Off);
    EXPECT_EQ(counter(), 0u);
}

TEST_F(Ecu, SoftwareLevelSensorCountsOnlyOnGas)
{
    ask(enableRequest());
    ask(writeRequest(93, 5, 0));
    ask(levelCommand(2));
    ask(modeRequest(1));
    model.advance(60000);
    const QByteArray a = live();
    EXPECT_EQ(at(a, 60) & 0xF0, Swl::Collect);
    EXPECT_EQ(word(a, 62, 61) + word(a, 64, 63), 0);
}

TEST_F(Ecu, TheCalculatorSignalComesOnceSwitchByte3EnablesTheCalculator)
{
    EXPECT_EQ(word(live(), 46, 45), 0);
    ask(enableRequest());
    ask(writeRequest(68, 0x40, 0x00)); // switch bytes 3 and 4
    EXPECT_EQ(cfg(9), 0x40);
    EXPECT_GT(word(live(), 46, 45), 0);
    EXPECT_EQ(word(live(), 46, 45), word(live(), 48, 47)); // the pedal, as throttle input 1
}

// ---- faults ----

TEST_F(Ecu, AnEcuThatIgnoresCommandsAcknowledgesThemAndChangesNothing)
{
    // The sensor is first brought to WaitSet so that an ignored level command has a state it could
    // have changed.
    ask(enableRequest());
    ask(writeRequest(93, 5, 0));
    EXPECT_EQ(at(live(), 60) & 0xF0, Swl::WaitSet);
    ecu.setFaults(FaultPlan{.ignoreCommands = true});
    ask(enableRequest());
    // The acknowledgement matches an accepted write's, so only the read-back shows the write was
    // ignored.
    EXPECT_EQ(ask(writeRequest(94, 0x07, 0xD1)), bytes({0x69, 0x2F, 0x98}));
    EXPECT_EQ(word(config(), 62, 61), 0);
    EXPECT_EQ(ask(levelCommand(2)).size(), 3);
    EXPECT_EQ(at(live(), 60) & 0xF0, Swl::WaitSet);
    ecu.setFaults(FaultPlan{});
    // With the plan cleared, one command is enough to reach Collect, so the ignored one left no
    // trace.
    ask(levelCommand(2));
    EXPECT_EQ(at(live(), 60) & 0xF0, Swl::Collect);
}

TEST_F(Ecu, DroppedAnswersStillActOnTheRequest)
{
    // The next two answers, to the mode request and the first live request, are lost, yet the mode
    // still changes.
    ecu.setFaults(FaultPlan{.dropAnswers = 2});
    EXPECT_TRUE(ask(modeRequest(1)).isEmpty());
    EXPECT_TRUE(live().isEmpty());
    EXPECT_EQ(at(live(), 3), Mode::Petrol);
}

TEST_F(Ecu, CorruptAnswersHaveAWrongChecksumOnly)
{
    ecu.setFaults(FaultPlan{.corruptAnswers = 1});
    const QByteArray bad = live();
    const QByteArray good = live();
    ASSERT_EQ(bad.size(), LiveLength + 3);
    EXPECT_FALSE(checksumOk(bad));
    EXPECT_TRUE(checksumOk(good));
    EXPECT_EQ(bad.left(bad.size() - 1), good.left(good.size() - 1));
}

TEST_F(Ecu, SilentAfterLiveAnswersUntilResumed)
{
    // Two live answers go out, then nothing until resume; identity answers do not count toward the
    // two.
    ecu.setFaults(FaultPlan{.silentAfterLive = 2});
    EXPECT_FALSE(live().isEmpty());
    EXPECT_FALSE(ask(identityRequest()).isEmpty()); // only live answers count
    EXPECT_FALSE(live().isEmpty());
    EXPECT_TRUE(ecu.silent());
    EXPECT_TRUE(live().isEmpty());
    EXPECT_TRUE(ask(identityRequest()).isEmpty());
    ecu.resume();
    EXPECT_FALSE(live().isEmpty());
    EXPECT_FALSE(live().isEmpty()); // the plan was used up
}

TEST_F(Ecu, HangupComesAfterTheLastLiveAnswer)
{
    // hangupDue turns true only once the live answer has been sent, and from then on no request is
    // answered.
    ecu.setFaults(FaultPlan{.hangupAfterLive = 1});
    EXPECT_FALSE(ecu.hangupDue());
    EXPECT_FALSE(live().isEmpty());
    EXPECT_TRUE(ecu.hangupDue());
    EXPECT_TRUE(ask(identityRequest()).isEmpty());
}

TEST(EcuNoise, PutsSeededBytesAheadOfIntactFrames)
{
    // Feeds twenty mode requests to a responder seeded with seed; each answer is the 3-byte
    // acknowledgement with at most 4 noise bytes ahead.
    auto run = [](uint32_t seed, double p) {
        EcuModel model;
        EcuResponder ecu(model, seed);
        ecu.setFaults(FaultPlan{.noiseProbability = p});
        QByteArray all;
        for (int i = 0; i < 20; ++i) {
            const QByteArray a = ecu.feed(modeRequest(4));
            EXPECT_TRUE(a.endsWith(bytes({0x69, 0x23, 0x8C})));
            EXPECT_LE(a.size(), 3 + 4);
            all += a;
        }
        return all;
    };
    // Without noise, 20 answers make 60 bytes; with noise on every answer at least 80. The same
    // seed repeats the bytes, another seed changes them, and probability 0.5 lands in between.
    EXPECT_EQ(run(7, 0.0).size(), 60);
    const QByteArray noisy = run(7, 1.0);
    EXPECT_GE(noisy.size(), 80);
    EXPECT_EQ(noisy, run(7, 1.0));
    EXPECT_NE(noisy, run(8, 1.0));
    const int someNoise = int(run(7, 0.5).size());
    EXPECT_GT(someNoise, 60);
    EXPECT_LT(someNoise, int(noisy.size()));
}

} // namespace
