// Following a command until the ECU's answers show it: confirmed by the re-read, not confirmed by
// a re-read that shows otherwise, by the link stopping first, or by no answer in time; the fields
// the page prepared go back to the ECU's last report.

#include "config/EcuCommands.h"
#include "link/ScriptEngine.h"
#include "records/Config_Record.h"

#include <gtest/gtest.h>

namespace qn {
namespace {

struct EcuCommandsTest : ::testing::Test {
    VirtualClock clock;
    KeyQueue keys;
    Config_Record config;
    EcuCommands commands{EcuCommands::Deps{clock, keys, config}};
    std::vector<std::pair<QString, bool>> results;
    int restored = 0;

    EcuCommandsTest()
    {
        commands.onResult = [this](const QString &name, bool ok) { results.push_back({name, ok}); };
        commands.onRestored = [this] { ++restored; };
        // The ECU's report before the command.
        config.GLS_Type = 3;
        config.Switch_byte_3 = 0x01;
        config.SWL_Etalon = 500;
        commands.configurationAnswered();
    }
    // The install command of the software level page: the record is prepared, key 5 queued.
    void install()
    {
        config.GLS_Type = 5;
        keys.push(5);
        commands.sent({QStringLiteral("install"), 5, false, [this] { return config.GLS_Type == 5; }});
    }
    // What the ECU answers to the configuration request.
    void answer(uint8_t glsType)
    {
        config.GLS_Type = glsType;
        config.Switch_byte_3 = 0x01;
        config.SWL_Etalon = 500;
        commands.configurationAnswered();
    }
};

TEST_F(EcuCommandsTest, ConfirmedWhenTheReReadShowsTheChange)
{
    install();
    keys.pop(); // the write goes out
    answer(5);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], std::make_pair(QStringLiteral("install"), true));
    EXPECT_FALSE(commands.pending());
}

TEST_F(EcuCommandsTest, AnOlderAnswerDecidesNothingTheReReadThatDisagreesDoes)
{
    install();
    answer(3); // a configuration answer that was on its way: event 14 has not run
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(commands.pending());
    keys.pop();
    commands.rereadRequested(); // event 14 queues key 7
    keys.push(7);
    answer(3); // key 7 still queued: the answer to an older request
    EXPECT_TRUE(results.empty());
    keys.pop();
    answer(3); // the re-read: the ECU kept its sender
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].second);
    EXPECT_EQ(config.GLS_Type, 3);
}

TEST_F(EcuCommandsTest, LinkStoppedFirstPutsTheRecordBackToTheEcusReport)
{
    install();
    config.SWL_Etalon = 2001;
    config.Switch_byte_3 = 0x41;
    commands.linkStopped();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].second);
    EXPECT_EQ(restored, 1);
    EXPECT_EQ(config.GLS_Type, 3);
    EXPECT_EQ(config.Switch_byte_3, 0x01);
    EXPECT_EQ(config.SWL_Etalon, 500);
    commands.linkStopped(); // nothing open: nothing more
    EXPECT_EQ(results.size(), 1u);
    EXPECT_EQ(restored, 1);
}

TEST_F(EcuCommandsTest, NoAnswerInTimeIsNotConfirmed)
{
    install();
    clock.advance(EcuCommands::DeadlineMs - 1000);
    EXPECT_TRUE(results.empty());
    clock.advance(1000);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].second);
    EXPECT_EQ(config.GLS_Type, 3);
}

TEST_F(EcuCommandsTest, ALiveDataCommandIsDecidedByTheFirstAnswerAfterItsKeyLeft)
{
    uint32_t counter = 90000000;
    keys.push(6);
    commands.sent({QStringLiteral("clear"), 6, true, [&] { return counter < 1000; }});
    commands.configurationAnswered(); // not by the configuration
    commands.liveDataAnswered();      // the key is still queued
    EXPECT_TRUE(results.empty());
    keys.pop();
    counter = 50;
    commands.liveDataAnswered();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].second);

    keys.push(6);
    commands.sent({QStringLiteral("clear"), 6, true, [&] { return counter < 10; }});
    keys.pop();
    commands.liveDataAnswered();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_FALSE(results[1].second);
}

TEST_F(EcuCommandsTest, PressedAgainBeforeItsKeyWentOutOnlyTheLastCounts)
{
    install();
    const bool queued = keys.contains(5);
    commands.sent({QStringLiteral("set"), 5, false, [this] { return config.SWL_Etalon == 700; }}, queued);
    keys.pop();
    commands.rereadRequested();
    config.SWL_Etalon = 700;
    commands.configurationAnswered();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], std::make_pair(QStringLiteral("set"), true));
}

} // namespace
} // namespace qn
