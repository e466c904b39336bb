// The broker link in virtual time against a fake broker: the bounded queue and what it drops, the
// backoff between attempts, what is sent again after a reconnect, and the clean end of a run.

#include "FakeBroker.h"
#include "MqttLink.h"
#include "platform/TTimer.h"

#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>

using qn::VirtualClock;
using qn::cli::MqttLink;
using qn::test::FakeBroker;

namespace {

struct LinkUnderTest {
    explicit LinkUnderTest(size_t capacity = MqttLink::DefaultCapacity, int qos = 0)
        : link(MqttLink::Deps{clock, [this] { return broker.make(); },
                              [this](const QString &line) { lines << line; }, QStringLiteral("mqtt://b:1883"), qos,
                              capacity, [] { return 1.0; }})
    {
    }
    VirtualClock clock;
    FakeBroker broker;
    QStringList lines;
    MqttLink link;
};

QByteArray n(int i) { return QByteArray::number(i); }

} // namespace

TEST(MqttLink, BackoffGrowsToItsCapWithinItsLastFifth)
{
    struct Case {
        int failures;
        double jitter;
        int ms;
    };
    for (const Case &c : {Case{1, 1.0, 1000}, Case{1, 0.0, 800}, Case{2, 1.0, 2000}, Case{3, 0.5, 3600},
                          Case{5, 1.0, 16000}, Case{6, 1.0, 30000}, Case{6, 0.0, 24000}, Case{40, 1.0, 30000},
                          Case{0, 1.0, 1000}})
        EXPECT_EQ(MqttLink::backoffMs(c.failures, c.jitter), c.ms) << c.failures << " failures, jitter " << c.jitter;
}

TEST(MqttLink, AnUnreachableBrokerIsTriedAgainAfterGrowingPausesAndSaidOnce)
{
    LinkUnderTest t;
    t.link.start(QStringLiteral("fleet/car/status"), "offline");
    EXPECT_EQ(t.broker.willTopic, QStringLiteral("fleet/car/status"));
    EXPECT_EQ(t.broker.will, QByteArray("offline"));
    // Attempts at 0, then 1, 2, 4, 8, 16, 30, 30 s after each failure.
    std::vector<int64_t> attemptTimes{t.clock.nowMs()};
    t.broker.drop();
    for (int i = 0; i < 7; ++i) {
        ASSERT_TRUE(t.clock.step());
        attemptTimes.push_back(t.clock.nowMs());
        t.broker.drop();
    }
    EXPECT_EQ(attemptTimes, (std::vector<int64_t>{0, 1000, 3000, 7000, 15000, 31000, 61000, 91000}));
    ASSERT_EQ(t.lines.size(), 1) << t.lines.join('\n').toStdString();
    EXPECT_TRUE(t.lines[0].startsWith(QStringLiteral("cannot reach the broker mqtt://b:1883: connection refused")))
        << t.lines[0].toStdString();

    // Connected, then lost: the pauses begin again at a second.
    ASSERT_TRUE(t.clock.step());
    t.broker.accept();
    EXPECT_TRUE(t.link.connected());
    EXPECT_EQ(t.link.failures(), 0);
    t.broker.drop(QStringLiteral("connection lost"));
    EXPECT_EQ(t.link.pendingDelayMs(), 1000);
    EXPECT_TRUE(t.lines.last().startsWith(QStringLiteral("lost the broker mqtt://b:1883: connection lost")))
        << t.lines.last().toStdString();
}

TEST(MqttLink, AnAttemptWithoutAnswerIsGivenUp)
{
    LinkUnderTest t;
    t.link.start(QStringLiteral("s"), "offline");
    FakeBroker::Session *hanging = t.broker.current;
    t.clock.advance(MqttLink::AttemptTimeoutMs);
    EXPECT_TRUE(hanging->m_closed);
    EXPECT_EQ(t.link.pendingDelayMs(), 1000);
    EXPECT_TRUE(t.lines.value(0).contains(QStringLiteral("no answer within 15 s"))) << t.lines.join('\n').toStdString();
    t.clock.advance(1000);
    EXPECT_EQ(t.broker.attempts, 2);
}

TEST(MqttLink, WhileTheBrokerIsAwayTheNewestMessagesWaitAndTheOldestAreDroppedAndCounted)
{
    LinkUnderTest t;
    t.link.start(QStringLiteral("car/status"), "offline");
    t.link.setRetained(QStringLiteral("car/status"), "online");
    t.broker.drop();
    const int posted = int(MqttLink::DefaultCapacity) + 250;
    for (int i = 1; i <= posted; ++i) {
        t.link.post(QStringLiteral("car/live"), n(i));
        ASSERT_LE(t.link.queued(), MqttLink::DefaultCapacity);
    }
    EXPECT_EQ(t.link.queued(), MqttLink::DefaultCapacity);
    EXPECT_EQ(t.link.dropped(), 250u);

    // Back: the status first, then the kept messages in order, a window at a time.
    t.clock.advance(1000);
    t.broker.accept();
    EXPECT_LE(t.broker.handed.size(), size_t(MqttLink::Window) + 1);
    t.broker.deliverEverything();
    ASSERT_FALSE(t.broker.received.empty());
    EXPECT_EQ(t.broker.received.front().topic, QStringLiteral("car/status"));
    EXPECT_TRUE(t.broker.received.front().retain);
    const std::vector<QByteArray> live = t.broker.receivedOn(QStringLiteral("car/live"));
    ASSERT_EQ(live.size(), MqttLink::DefaultCapacity);
    for (size_t i = 0; i < live.size(); ++i)
        ASSERT_EQ(live[i], n(int(i) + 251)) << i;
    EXPECT_EQ(t.link.queued(), 0u);
    EXPECT_TRUE(t.lines.last().contains(QStringLiteral("is back; 250 messages were dropped while it was away")))
        << t.lines.last().toStdString();
}

TEST(MqttLink, ALostConnectionLosesNothingThatWasNotDelivered)
{
    LinkUnderTest t(MqttLink::DefaultCapacity, 1);
    t.link.start(QStringLiteral("car/status"), "offline");
    t.broker.accept();
    t.link.setRetained(QStringLiteral("car/status"), "online");
    t.link.setRetained(QStringLiteral("car/config"), "cfg 1");
    for (int i = 1; i <= 100; ++i)
        t.link.post(QStringLiteral("car/live"), n(i));
    t.broker.deliver(10); // the two retained and live 1 .. 8
    t.broker.drop(QStringLiteral("connection lost"));
    t.link.setRetained(QStringLiteral("car/config"), "cfg 2");
    for (int i = 101; i <= 120; ++i)
        t.link.post(QStringLiteral("car/live"), n(i));

    t.clock.advance(1000);
    t.broker.accept();
    t.broker.deliverEverything();
    // The car's state again for a broker that may have lost it, the latest configuration only.
    EXPECT_EQ(t.broker.receivedOn(QStringLiteral("car/status")), (std::vector<QByteArray>{"online", "online"}));
    EXPECT_EQ(t.broker.receivedOn(QStringLiteral("car/config")), (std::vector<QByteArray>{"cfg 1", "cfg 2"}));
    const std::vector<QByteArray> live = t.broker.receivedOn(QStringLiteral("car/live"));
    ASSERT_EQ(live.size(), 120u);
    for (int i = 0; i < 120; ++i)
        EXPECT_EQ(live[size_t(i)], n(i + 1));
    for (const FakeBroker::Message &m : t.broker.received)
        EXPECT_EQ(m.qos, 1);
    EXPECT_EQ(t.link.dropped(), 0u);
    EXPECT_TRUE(t.lines.last().contains(QStringLiteral("is back; no queued message was dropped"))) << t.lines.last().toStdString();
}

TEST(MqttLink, AtMostOnceAMessageLeavesTheQueueWhenHandedOverAndWaitsOnlyWhileTheBrokerIsAway)
{
    LinkUnderTest t;
    t.broker.atMostOnce = true;
    t.link.start(QStringLiteral("car/status"), "offline");
    t.broker.drop();
    const int away = 3 * MqttLink::Window + 10;
    for (int i = 1; i <= away; ++i)
        t.link.post(QStringLiteral("car/live"), n(i));
    EXPECT_EQ(t.link.queued(), size_t(away));
    t.clock.advance(1000);
    t.broker.accept();
    // Back: a window at a time, one turn of the event loop each.
    EXPECT_EQ(t.link.queued(), size_t(away - MqttLink::Window));
    t.clock.advance(3);
    EXPECT_EQ(t.link.queued(), 0u);
    t.link.post(QStringLiteral("car/live"), n(away + 1));
    EXPECT_EQ(t.link.queued(), 0u);
    const std::vector<QByteArray> live = t.broker.receivedOn(QStringLiteral("car/live"));
    ASSERT_EQ(live.size(), size_t(away + 1));
    for (int i = 0; i <= away; ++i)
        EXPECT_EQ(live[size_t(i)], n(i + 1));
    bool finished = false;
    t.link.onFinished = [&] { finished = true; };
    t.link.setRetained(QStringLiteral("car/status"), "offline");
    t.link.finish();
    EXPECT_TRUE(finished);
    EXPECT_EQ(t.broker.cleanCloses, 1);
}

TEST(MqttLink, TheEndWaitsForDeliveryThenClosesCleanlyAndNotForABrokerThatIsAway)
{
    {
        LinkUnderTest t;
        bool finished = false;
        t.link.onFinished = [&] { finished = true; };
        t.link.start(QStringLiteral("car/status"), "offline");
        t.broker.accept();
        t.link.post(QStringLiteral("car/live"), "last");
        t.link.setRetained(QStringLiteral("car/status"), "offline");
        t.link.finish();
        t.link.post(QStringLiteral("car/live"), "after the end");
        EXPECT_FALSE(finished);
        t.broker.deliverEverything();
        EXPECT_TRUE(finished);
        EXPECT_EQ(t.broker.cleanCloses, 1);
        EXPECT_EQ(t.broker.receivedOn(QStringLiteral("car/live")), (std::vector<QByteArray>{"last"}));
        EXPECT_EQ(t.broker.receivedOn(QStringLiteral("car/status")), (std::vector<QByteArray>{"offline"}));
    }
    {
        LinkUnderTest t;
        bool finished = false;
        t.link.onFinished = [&] { finished = true; };
        t.link.start(QStringLiteral("car/status"), "offline");
        t.broker.drop();
        t.link.post(QStringLiteral("car/live"), "kept");
        t.link.finish();
        EXPECT_TRUE(finished);
        EXPECT_EQ(t.link.pendingDelayMs(), -1);
        t.clock.advance(100000);
        EXPECT_EQ(t.broker.attempts, 1);
    }
}

TEST(MqttLink, AConnectionThatWritesSlowlyLeavesTheRestInTheBoundedQueue)
{
    for (const bool atMostOnce : {true, false}) {
        SCOPED_TRACE(atMostOnce ? "at most once" : "at least once");
        LinkUnderTest t(100, atMostOnce ? 0 : 1);
        t.broker.atMostOnce = atMostOnce;
        t.link.start(QStringLiteral("car/status"), "offline");
        t.broker.accept();
        t.link.post(QStringLiteral("car/live"), n(0));
        t.broker.busy = true;
        for (int i = 1; i <= 150; ++i)
            t.link.post(QStringLiteral("car/live"), n(i));
        t.link.setRetained(QStringLiteral("car/status"), "online");
        t.clock.advance(10);
        // Nothing more went into the connection's buffers: the queue holds the newest, the oldest
        // were dropped and counted.
        EXPECT_EQ(t.link.queued(), 100u);
        EXPECT_EQ(t.lines.filter(QStringLiteral("slower than they come")).size(), 1) << t.lines.join('\n').toStdString();
        // At least once, the first message counts among the dropped though the broker still has it.
        EXPECT_EQ(t.link.dropped(), atMostOnce ? 50u : 51u);
        t.broker.writable();
        t.clock.advance(10);
        t.broker.deliverEverything();
        EXPECT_EQ(t.link.queued(), 0u);
        EXPECT_TRUE(t.lines.last().contains(atMostOnce ? "has caught up; 50 messages were dropped (50 in all)"
                                                       : "has caught up; 51 messages were dropped (51 in all)"))
            << t.lines.join('\n').toStdString();
        // The car's state went first, then the stream in order.
        ASSERT_FALSE(t.broker.received.empty());
        const auto first = std::find_if(t.broker.received.begin(), t.broker.received.end(),
                                        [](const FakeBroker::Message &m) { return m.topic == "car/status"; });
        const auto live = t.broker.receivedOn(QStringLiteral("car/live"));
        ASSERT_EQ(live.size(), 101u);
        EXPECT_EQ(live[0], n(0));
        for (int i = 1; i <= 100; ++i)
            EXPECT_EQ(live[size_t(i)], n(50 + i));
        ASSERT_NE(first, t.broker.received.end());
        EXPECT_EQ(first->payload, "online");
        EXPECT_EQ(first - t.broker.received.begin(), 1);
    }
}

TEST(MqttLink, TheEndWaitsUntilTheLastStatusIsWrittenBeforeItSaysGoodbye)
{
    LinkUnderTest t;
    t.broker.atMostOnce = true;
    bool finished = false;
    t.link.onFinished = [&] { finished = true; };
    t.link.start(QStringLiteral("car/status"), "offline");
    t.broker.accept();
    t.broker.busy = true;
    for (int i = 1; i <= 3; ++i)
        t.link.post(QStringLiteral("car/live"), n(i));
    t.link.setRetained(QStringLiteral("car/status"), "link-lost");
    t.link.finish();
    t.clock.advance(100);
    EXPECT_FALSE(finished);
    // The queue goes, and the last status after it; the connection has not yet written it all.
    t.broker.busy = false;
    t.broker.unwritten = true;
    t.broker.current->onDrained();
    t.clock.advance(100);
    EXPECT_FALSE(finished);
    EXPECT_EQ(t.broker.cleanCloses, 0);
    t.broker.writable();
    EXPECT_TRUE(finished);
    EXPECT_EQ(t.broker.cleanCloses, 1);
    QStringList order;
    for (const FakeBroker::Message &m : t.broker.received)
        order << m.topic + QLatin1Char(' ') + QString::fromUtf8(m.payload);
    EXPECT_EQ(order, (QStringList{"car/live 1", "car/live 2", "car/live 3", "car/status link-lost"}));
}

TEST(MqttLink, AMessageNoConnectionWouldTakeIsDroppedAndSaidOnceWithoutHoldingUpTheRest)
{
    for (const int qos : {0, 1}) {
        SCOPED_TRACE(qos);
        LinkUnderTest t(MqttLink::DefaultCapacity, qos);
        t.broker.atMostOnce = qos == 0;
        t.broker.forbiddenTopic = QStringLiteral("car/event");
        bool finished = false;
        t.link.onFinished = [&] { finished = true; };
        t.link.start(QStringLiteral("car/status"), "offline");
        t.broker.accept();
        t.link.setRetained(QStringLiteral("car/event"), "retained and forbidden");
        t.link.post(QStringLiteral("car/event"), "a");
        t.link.post(QStringLiteral("car/live"), "1");
        t.link.post(QStringLiteral("car/event"), "b");
        t.link.post(QStringLiteral("car/live"), "2");
        t.broker.deliverEverything();
        EXPECT_EQ(t.broker.receivedOn(QStringLiteral("car/live")), (std::vector<QByteArray>{"1", "2"}));
        EXPECT_EQ(t.link.rejected(), 3u);
        EXPECT_EQ(t.link.queued(), 0u);
        EXPECT_EQ(t.lines.filter(QStringLiteral("car/event")).size(), 1) << t.lines.join('\n').toStdString();
        t.link.finish();
        EXPECT_TRUE(finished);
    }
}
