// The broker link over libmosquitto against a real broker that stops reading (frozen with
// SIGSTOP, as an overloaded broker behaves): messages wait in the link's bounded queue instead of
// the connection's buffers, and the end of a run waits until the last status is written, so that
// the broker keeps it instead of publishing the will.

#include "MosquittoSession.h"
#include "MqttBroker.h"
#include "MqttLink.h"
#include "platform/TTimer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <gtest/gtest.h>

using namespace qn::cli;
using qn::test::MqttBroker;
using qn::test::MqttSubscriber;

namespace {

// Runs the event loop until done holds, at most timeoutMs.
bool serveUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

} // namespace

TEST(MqttSession, ABrokerThatStopsReadingLeavesTheMessagesInTheBoundedQueueAndGetsTheLastStatus)
{
    MqttBroker broker;
    ASSERT_TRUE(broker.running()) << broker.log().toStdString();
    MqttSubscriber subscriber(broker.port(), QStringLiteral("car/#"));
    ASSERT_TRUE(subscriber.waitSubscribed());

    BrokerConfig config;
    config.address.host = QStringLiteral("127.0.0.1");
    config.address.port = broker.port();
    qn::QtTimerHost timers;
    QStringList lines;
    constexpr size_t Capacity = 100;
    MqttLink link(MqttLink::Deps{timers, [&] { return std::make_unique<MosquittoSession>(config); },
                                 [&](const QString &line) { lines << line; }, config.address.display(), 0, Capacity,
                                 [] { return 0.5; }});
    link.setRetained(QStringLiteral("car/status"), "online");
    link.start(QStringLiteral("car/status"), "offline");
    ASSERT_TRUE(serveUntil([&] { return link.connected(); }, 15000)) << lines.join('\n').toStdString();

    // 64 KiB messages into a broker that reads nothing: the socket's buffers fill within a few
    // dozen, and from then on the messages stay in the link's queue, the oldest dropped.
    ASSERT_TRUE(broker.pause());
    const QByteArray big(64 * 1024, 'x');
    int posted = 0;
    while (posted < 2000 && link.dropped() == 0) {
        link.post(QStringLiteral("car/live"), QByteArray::number(++posted) + big);
        QCoreApplication::processEvents();
    }
    EXPECT_GT(link.dropped(), 0u) << "every message went into the connection's buffers";
    EXPECT_EQ(link.queued(), Capacity);

    // The run ends while the broker is frozen: nothing is closed before the last status is written.
    link.post(QStringLiteral("car/live"), "last");
    link.setRetained(QStringLiteral("car/status"), "link-lost");
    bool finished = false;
    link.onFinished = [&] { finished = true; };
    link.finish();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(finished);

    ASSERT_TRUE(broker.resume());
    ASSERT_TRUE(serveUntil([&] { return finished; }, 60000)) << link.queued() << " still queued";
    link.onFinished = nullptr;
    ASSERT_TRUE(subscriber.waitFor(
        [](const std::vector<MqttSubscriber::Message> &all) {
            return std::any_of(all.begin(), all.end(), [](const auto &m) { return m.payload == "last"; });
        },
        30000));

    // A subscriber that comes now finds the last status, not the will.
    MqttSubscriber late(broker.port(), QStringLiteral("car/status"));
    ASSERT_TRUE(late.waitSubscribed());
    ASSERT_TRUE(late.waitFor([](const auto &all) { return !all.empty(); }, 15000));
    const std::vector<MqttSubscriber::Message> status = late.messages();
    ASSERT_EQ(status.size(), 1u);
    EXPECT_TRUE(status[0].retain);
    EXPECT_EQ(status[0].payload, "link-lost");
    MosquittoSession::waitForConnectThreads(1000);
}
