/*
 * Tests ScriptEngine alone: the Harness wires its environment to a LinkFrame and records each
 * request built, each established call, posted event and error text. One engine.run() builds at
 * most one request, so next(n) runs it n times and collects command bytes. Covered are
 * connect-then-poll order, keys dispatched between polls, the bounded key queue, fuel-mode
 * cycling, key 8's configuration writes, control words, error reporting, and broken scripts that
 * must stop.
 */
#include "link/ScriptEngine.h"

#include "link/LinkFrame.h"
#include "records/Config_Record.h"
#include "records/EcuState.h"

#include <gtest/gtest.h>

using namespace qn;

namespace {

// Runs the engine and records the requests it builds (command byte and mode or address byte).
struct Harness {
    LinkFrame frame;
    EcuState ecu;
    Config_Record config;
    std::vector<QByteArray> requests;
    std::vector<std::pair<int, int>> events;
    std::vector<QString> errors;
    int established = 0;
    ScriptEngine engine{ScriptEngine::Env{
        frame, ecu, config, [this] { requests.push_back(frame.requestBytes()); },
        [this] { ++established; }, [this](int c, int d) { events.push_back({c, d}); },
        [this](const QString &t) { errors.push_back(t); }}};

    // Lengths a connect would have read, so requests and expected answer sizes can be built
    // without one; modeByte 1 is where key 1's cycle starts.
    Harness()
    {
        ecu.identityLength = 39;
        ecu.liveLength = 66;
        ecu.configLength = 139;
        ecu.modeByte = 1;
    }
    // Command bytes of the next n requests.
    std::vector<int> next(int n)
    {
        // A run that builds nothing gives -1, so a stopped script shows in the list.
        std::vector<int> out;
        for (int i = 0; i < n; ++i) {
            requests.clear();
            engine.run();
            out.push_back(requests.empty() ? -1 : uint8_t(requests.back()[1]));
        }
        return out;
    }
    // byte counts from 1: lastParam(4) reads index 3 of the last request.
    int lastParam(int byte) const { return uint8_t(requests.back()[byte - 1]); }
};

} // namespace

TEST(ScriptEngine, ConnectThenPollSequence)
{
    Harness h;
    h.engine.loadConnectScript();
    EXPECT_EQ(h.next(3), (std::vector<int>{Cmd::IdentityLength, Cmd::Identity, Cmd::CarNumber}));
    EXPECT_EQ(h.established, 0);
    EXPECT_EQ(h.next(1), (std::vector<int>{Cmd::Configuration}));
    EXPECT_EQ(h.established, 1); // word 20 runs between the car number and the configuration
    EXPECT_EQ(h.next(6), (std::vector<int>{Cmd::Identity, Cmd::LiveData, Cmd::Identity, Cmd::LiveData,
                                           Cmd::Identity, Cmd::LiveData}));
    // Expected answer lengths follow the identity answer.
    EXPECT_EQ(h.frame.expected, 69);
}

TEST(ScriptEngine, KeyDispatchBetweenLiveDataRequests)
{
    Harness h;
    // Built-in script 4 from its first word gives the poll loop without connecting.
    h.engine.callScript(4);
    h.engine.setPosition(0);
    EXPECT_EQ(h.next(2), (std::vector<int>{Cmd::Identity, Cmd::LiveData}));
    h.engine.keys().push(3); // petrol
    h.engine.keys().push(2); // gas
    h.engine.keys().push(3); // already queued: dropped
    EXPECT_EQ(h.engine.keys().count(), 2);
    // Keys are taken only after a live-data request: petrol first with parameter 1, then, after
    // another poll pair, gas with 4.
    EXPECT_EQ(h.next(1), (std::vector<int>{Cmd::FuelMode}));
    EXPECT_EQ(h.lastParam(4), 1);
    EXPECT_EQ(h.next(3), (std::vector<int>{Cmd::Identity, Cmd::LiveData, Cmd::FuelMode}));
    EXPECT_EQ(h.lastParam(4), 4);
    // The queue is empty, so plain polling resumes.
    EXPECT_EQ(h.next(3), (std::vector<int>{Cmd::Identity, Cmd::LiveData, Cmd::Identity}));
}

TEST(ScriptEngine, KeyQueueHoldsTenDistinctCodes)
{
    KeyQueue q;
    // Codes 11 and 12 meet a full queue and are dropped; an empty queue pops 0.
    for (int code = 1; code <= 12; ++code)
        q.push(uint8_t(code));
    EXPECT_EQ(q.count(), 10);
    for (int code = 1; code <= 10; ++code)
        EXPECT_EQ(q.pop(), code);
    EXPECT_EQ(q.pop(), 0);

    // A code taken out leaves the others in their order; one not queued changes nothing.
    for (uint8_t code : {2, 5, 7, 5})
        q.push(code);
    q.remove(5);
    q.remove(9);
    EXPECT_EQ(q.count(), 2);
    EXPECT_EQ(q.pop(), 2);
    EXPECT_EQ(q.pop(), 7);
}

TEST(ScriptEngine, CyclingFuelMode)
{
    struct Case {
        uint8_t mode;
        int sent; // -1: no fuel-mode request, the poll script follows
    } cases[] = {{1, 2}, {2, 4}, {4, 1}, {0, -1}, {3, -1}, {0x84, -1}};
    // Key 1 maps 1 to 2, 2 to 4, 4 to 1; mode bytes 0, 3 and 0x84 send nothing, and the run
    // reaches the poll script's identity request.
    for (const auto &c : cases) {
        Harness h;
        h.ecu.modeByte = c.mode;
        h.engine.keys().push(1);
        // The key is queued beforehand, so the first run dispatches it.
        h.engine.load({200, 43}, 0);
        h.next(1);
        if (c.sent < 0) {
            EXPECT_EQ(uint8_t(h.requests.back()[1]), Cmd::Identity) << int(c.mode);
        } else {
            EXPECT_EQ(uint8_t(h.requests.back()[1]), Cmd::FuelMode);
            EXPECT_EQ(h.lastParam(4), c.sent) << int(c.mode);
        }
    }
}

TEST(ScriptEngine, Key8SkipsWhatIsAlreadySet)
{
    Harness h;
    h.config.GLS_Type = 5;
    h.config.Switch_byte_3 = 0x40;
    h.ecu.swlState = 0;
    h.engine.keys().push(8);
    h.engine.load({200}, 0);
    // Sensor type 5, bit 0x40 and sensor state 0 already match, so nothing is written; event 14
    // with 2000 ms is posted only after the next poll pair.
    EXPECT_EQ(h.next(2), (std::vector<int>{Cmd::Identity, Cmd::LiveData}));
    EXPECT_TRUE(h.events.empty());
    EXPECT_EQ(h.next(1), (std::vector<int>{Cmd::Identity})); // poll script after event 14
    EXPECT_EQ(h.events, (std::vector<std::pair<int, int>>{{14, 2000}}));
}

TEST(ScriptEngine, Key8WritesWhatIsMissing)
{
    struct Case {
        const char *what;
        uint8_t glsType, switch3, swlState;
        std::vector<int> expect;
    } cases[] = {
        // Making the software sensor the level sensor resets its state, so no command follows.
        {"sensor type and switch byte", 3, 0x02, 0x10,
         {Cmd::WriteEnable, Cmd::ConfigWrite, Cmd::WriteEnable, Cmd::ConfigWrite, Cmd::Identity, Cmd::LiveData,
          Cmd::Identity}},
        {"switch byte, sensor waiting", 5, 0x02, 0x40,
         {Cmd::WriteEnable, Cmd::ConfigWrite, Cmd::Identity, Cmd::LiveData, Cmd::LevelSensor, Cmd::Identity}},
    };
    for (const auto &c : cases) {
        Harness h;
        h.config.GLS_Type = c.glsType;
        h.config.GLS_Options = 0x01;
        h.config.Switch_byte_3 = c.switch3;
        h.config.Switch_byte_4 = 0x77;
        h.ecu.swlState = c.swlState;
        h.engine.keys().push(8);
        h.engine.load({200}, 0);
        std::vector<QByteArray> all;
        std::vector<int> cmds;
        for (size_t i = 0; i < c.expect.size(); ++i) {
            cmds.push_back(h.next(1)[0]);
            all.push_back(h.requests.back());
        }
        EXPECT_EQ(cmds, c.expect) << c.what;
        // The harness's config ends with the written values.
        EXPECT_EQ(h.config.GLS_Type, 5) << c.what;
        EXPECT_EQ(h.config.Switch_byte_3, c.switch3 | 0x40) << c.what;
        EXPECT_EQ(h.events, (std::vector<std::pair<int, int>>{{14, 2000}})) << c.what;
        // Address 93 gets type 5 then GLS_Options 0x01; address 68 gets Switch_byte_3 with 0x40
        // added (0x02 to 0x42) then Switch_byte_4 0x77; the level-sensor command carries 00 02.
        for (const QByteArray &r : all) {
            if (uint8_t(r[1]) == Cmd::ConfigWrite && uint8_t(r[2]) == 93) {
                EXPECT_EQ(r.mid(2, 3).toHex(), QByteArray("5d0501"));
            }
            if (uint8_t(r[1]) == Cmd::ConfigWrite && uint8_t(r[2]) == 68) {
                EXPECT_EQ(r.mid(2, 3).toHex(), QByteArray("444277"));
            }
            if (uint8_t(r[1]) == Cmd::LevelSensor) {
                EXPECT_EQ(r.mid(2, 2).toHex(), QByteArray("0002"));
            }
        }
    }
}

TEST(ScriptEngine, ControlWords)
{
    struct Case {
        const char *what;
        std::vector<int32_t> words;
        std::vector<int> expect;
    } cases[] = {
        // jump over a request: 0 -> word 4
        {"jump", {0, 4, 40, 42}, {Cmd::CarNumber}},
        // relative jump from word 1 by 3 lands on word 4
        {"relative jump", {1, 3, 40, 42}, {Cmd::CarNumber}},
        // loop twice back to word 1 (the request), then fall through to word 6
        {"counted loop", {40, 2, 1, 2, 0, 42}, {Cmd::IdentityLength, Cmd::IdentityLength, Cmd::IdentityLength, Cmd::CarNumber}},
        // condition false with count 4 resumes 5 words after the condition word
        {"false condition skips", {203, 4, 40, 40, 40, 42}, {Cmd::CarNumber}},
        {"true condition runs on", {201, 4, 40, 40, 40, 42}, {Cmd::IdentityLength}},
        {"call script", {3, 2}, {Cmd::FuelMode, Cmd::Identity}},
    };
    for (const auto &c : cases) {
        Harness h;
        h.config.Switch_byte_3 = 0x40; // 203 false
        h.config.GLS_Type = 1;         // 201 true
        h.engine.load(c.words, 0);
        // Each case builds exactly its listed requests with no error.
        EXPECT_EQ(h.next(int(c.expect.size())), c.expect) << c.what;
        EXPECT_TRUE(h.errors.empty()) << c.what;
    }
}

TEST(ScriptEngine, ErrorsAreReportedOnceAndSkipped)
{
    Harness h;
    // The bad word is reported once and skipped, and the run reaches the car-number request.
    h.engine.load({5, 99, 204, 1, 42}, 0);
    h.next(1);
    EXPECT_EQ(uint8_t(h.requests.back()[1]), Cmd::CarNumber); // the run went on
    ASSERT_EQ(h.errors.size(), 1u);
    // The text names script number 1 and word 5, lines separated by \n\r.
    EXPECT_EQ(h.errors[0], QStringLiteral("Error Script\n\rScript number : 1\n\rScript : 5"));
}

TEST(ScriptEngine, BrokenScriptsStopInsteadOfHanging)
{
    struct Case {
        const char *what;
        std::vector<int32_t> words;
    } cases[] = {
        {"endless side effects", {45, 0, 1}},
        {"jump outside the buffer", {0, 500}},
        {"negative relative jump", {1, -10}},
        {"running off the end", {}},
        {"unknown built-in script", {3, 9}},
    };
    // Each broken script ends the run with no request and exactly one error, rather than looping
    // or reading outside the buffer.
    for (const auto &c : cases) {
        Harness h;
        std::vector<int32_t> words = c.words;
        if (words.empty()) {
            words.assign(ScriptEngine::Size, 54); // side effect only, all the way to the end
        }
        h.engine.load(words, 0);
        // One run must return by itself; a hang would stall the test.
        h.engine.run();
        EXPECT_TRUE(h.requests.empty()) << c.what;
        EXPECT_EQ(h.errors.size(), 1u) << c.what;
    }
}
