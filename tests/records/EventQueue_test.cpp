/*
 * Drives an EventQueue with a VirtualClock, where advancing the clock runs due events at once, and
 * records the code and virtual time of every run. The queue holds distinct codes in order. Only
 * the head waits, and each following event's delay starts when the one before it ran. Posting the
 * head again restarts its wait with the new delay, posting a code already queued behind the head
 * changes nothing, and codes beyond Capacity are dropped. Events posted by a running action queue
 * behind those already waiting.
 */
#include "records/EventQueue.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace qn;

namespace {

// clock is declared before queue because queue's initializer takes it, and members are built in
// declaration order.
struct EventQueueTest : ::testing::Test {
    VirtualClock clock;
    EventQueue queue{clock};
    struct Run {
        uint8_t code;
        int64_t at;
    };
    std::vector<Run> runs;
    // Events an action posts when it runs: code -> (code, delay) list.
    std::map<uint8_t, std::vector<std::pair<uint8_t, int>>> follows;

    // Every run logs its code and the current virtual time, then posts the follow-ups set in
    // follows, imitating an action that posts events while the queue is running; follows[code]
    // adds an empty list for codes that have none.
    void SetUp() override
    {
        queue.onEvent = [this](uint8_t code) {
            runs.push_back({code, clock.nowMs()});
            for (auto [c, d] : follows[code])
                queue.post(c, d);
        };
    }

    std::vector<uint8_t> codesRun() const
    {
        std::vector<uint8_t> out;
        for (const Run &r : runs)
            out.push_back(r.code);
        return out;
    }
    std::vector<int64_t> timesRun() const
    {
        std::vector<int64_t> out;
        for (const Run &r : runs)
            out.push_back(r.at);
        return out;
    }
};

} // namespace

TEST_F(EventQueueTest, AnEventRunsAfterItsDelayAndLeavesTheQueue)
{
    queue.post(8, 100);
    EXPECT_TRUE(queue.running());
    EXPECT_EQ(queue.codes(), std::vector<uint8_t>{8});
    EXPECT_EQ(queue.delays(), std::vector<int>{100});
    clock.advance(99);
    EXPECT_TRUE(runs.empty());
    clock.advance(1);
    EXPECT_EQ(codesRun(), std::vector<uint8_t>{8});
    EXPECT_EQ(queue.count(), 0);
    EXPECT_FALSE(queue.running());
    clock.advance(5000);
    EXPECT_EQ(runs.size(), 1u);
}

TEST_F(EventQueueTest, OnlyTheHeadsDelayRunsAndEventsRunOneAfterAnother)
{
    queue.post(1, 100);
    queue.post(2, 1000);
    queue.post(3, 50);
    EXPECT_EQ(queue.codes(), (std::vector<uint8_t>{1, 2, 3}));
    clock.advance(3000);
    EXPECT_EQ(codesRun(), (std::vector<uint8_t>{1, 2, 3}));
    // Each delay counts from the run before it: 1 runs at 100, 2 at 100 + 1000 = 1100, and 3 at
    // 1100 + 50 = 1150.
    EXPECT_EQ(timesRun(), (std::vector<int64_t>{100, 1100, 1150}));
}

TEST_F(EventQueueTest, AQueuedCodeIsNeverQueuedTwice)
{
    queue.post(1, 100);
    queue.post(2, 300);
    clock.advance(50);
    queue.post(2, 10); // not the head: nothing changes
    EXPECT_EQ(queue.codes(), (std::vector<uint8_t>{1, 2}));
    EXPECT_EQ(queue.delays(), (std::vector<int>{100, 300}));
    clock.advance(1000);
    EXPECT_EQ(codesRun(), (std::vector<uint8_t>{1, 2}));
    // The 300 for code 2 starts only when 1 has run at 100, so 2 runs at 400.
    EXPECT_EQ(timesRun(), (std::vector<int64_t>{100, 400}));
}

TEST_F(EventQueueTest, PostingTheHeadAgainRestartsItsWait)
{
    queue.post(6, 100);
    queue.post(7, 100);
    clock.advance(60);
    queue.post(6, 250);
    EXPECT_EQ(queue.delays(), (std::vector<int>{250, 100}));
    clock.advance(1000);
    EXPECT_EQ(codesRun(), (std::vector<uint8_t>{6, 7}));
    // Posting 6 again at 60 with 250 moves its run to 310, and 7 follows 100 later at 410.
    EXPECT_EQ(timesRun(), (std::vector<int64_t>{310, 410}));
}

TEST_F(EventQueueTest, TheEleventhDistinctEventIsLost)
{
    for (uint8_t c = 1; c <= 10; ++c)
        queue.post(c, 10);
    queue.post(11, 10);
    EXPECT_EQ(queue.count(), EventQueue::Capacity);
    clock.advance(1000);
    EXPECT_EQ(runs.size(), 10u);
    // Code 11 never ran; the last run is code 10.
    EXPECT_EQ(codesRun().back(), 10);
    // Once there is room again the code is accepted.
    queue.post(11, 10);
    clock.advance(10);
    EXPECT_EQ(codesRun().back(), 11);
}

TEST_F(EventQueueTest, EventsPostedByAnActionRunAfterTheQueuedOnes)
{
    follows[1] = {{3, 300}};
    queue.post(1, 100);
    queue.post(2, 500);
    clock.advance(2000);
    EXPECT_EQ(codesRun(), (std::vector<uint8_t>{1, 2, 3}));
    // Code 3, posted when 1 ran at 100, queues behind 2: 2 runs at 600 and 3 at 600 + 300 = 900.
    EXPECT_EQ(timesRun(), (std::vector<int64_t>{100, 600, 900}));
}

TEST_F(EventQueueTest, AnEventPostedByItsOwnActionRunsAgain)
{
    // Alone in the queue and with others behind it: both times it is queued anew, behind them.
    follows[10] = {{10, 50}};
    queue.post(10, 50);
    clock.advance(50);
    EXPECT_EQ(queue.codes(), std::vector<uint8_t>{10});
    follows[10].clear();
    clock.advance(50);
    EXPECT_EQ(timesRun(), (std::vector<int64_t>{50, 100}));

    runs.clear();
    follows[10] = {{10, 50}};
    queue.post(10, 50);
    queue.post(3, 100);
    clock.advance(50);
    follows[10].clear();
    EXPECT_EQ(queue.codes(), (std::vector<uint8_t>{3, 10}));
    clock.advance(1000);
    EXPECT_EQ(codesRun(), (std::vector<uint8_t>{10, 3, 10}));
    // The clock goes on from 100: 10 runs at 150 and posts itself behind 3, 3 runs at 250, and 10
    // runs again at 300.
    EXPECT_EQ(timesRun(), (std::vector<int64_t>{150, 250, 300}));
}

// Code 3's zero delay runs on the next advance, and 4's 100 counts from there.
TEST_F(EventQueueTest, AZeroDelayDoesNotStallTheQueue)
{
    queue.post(3, 0);
    queue.post(4, 100);
    clock.advance(200);
    EXPECT_EQ(codesRun(), (std::vector<uint8_t>{3, 4}));
}
