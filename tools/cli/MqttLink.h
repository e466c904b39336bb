#pragma once
// The link to the MQTT broker, as the monitor sees it: messages are handed in and never waited
// for. Retained messages (the car's status and configuration) are kept as the latest of each topic
// and sent again on every connection, since a restarted broker may have lost them. Streamed
// messages (live values, events) wait in a bounded queue while the broker is away; past the bound
// the oldest go, counted. A lost broker is tried again after a growing pause (backoff), with the
// monitor's timers, so that tests run it in virtual time against a fake session.

#include "platform/TTimer.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>

namespace qn::cli {

// One connection to the broker, from the attempt to its end; a new one for every attempt, so that
// nothing of a lost connection is carried into the next. Its events come on the owner's thread.
class BrokerSession {
public:
    virtual ~BrokerSession() = default;
    // Begins to connect; the broker publishes will (retained) when the connection ends unclean.
    virtual void open(const QString &willTopic, const QByteArray &will) = 0;
    // What became of a message handed over.
    enum class Handed {
        Refused,  // the session cannot take it (it is closing): it stays in the queue
        Busy,     // the connection has not yet written what it took: it stays in the queue until onDrained
        Rejected, // no connection will ever take it (rejection says why): it is dropped, counted
        Pending,  // onDelivered says when the broker has taken it (at least once)
        Sent,     // gone to the broker as far as it will ever be known (at most once)
    };
    virtual Handed publish(uint64_t id, const QString &topic, const QByteArray &payload, int qos, bool retain) = 0;
    // Whether everything handed over has been written to the connection.
    virtual bool drained() const = 0;
    // Ends the connection cleanly (the will is not published); no event follows.
    virtual void close() = 0;

    std::function<void()> onConnected;
    // The attempt failed or the connection ended; the session is finished.
    std::function<void(const QString &reason)> onClosed;
    // The broker took a message that was Pending.
    std::function<void(uint64_t id)> onDelivered;
    // What was not yet written when a message came back Busy, or when drained() said no, is written now.
    std::function<void()> onDrained;
    // Why the last message came back Rejected.
    QString rejection;
};

class MqttLink {
public:
    static constexpr size_t DefaultCapacity = 10000;
    // Messages handed to the session and not yet delivered, at most; and sent in one turn of the
    // event loop, at most.
    static constexpr int Window = 64;
    static constexpr int FirstDelayMs = 1000;
    static constexpr int MaxDelayMs = 30000;
    // An attempt that has not connected by then is given up and tried again after the backoff.
    static constexpr int AttemptTimeoutMs = 15000;

    struct Deps {
        TimerHost &timers;
        std::function<std::unique_ptr<BrokerSession>()> makeSession;
        std::function<void(const QString &line)> report; // stderr lines: lost, back
        QString broker;                                  // as the lines name it
        int qos = 0;
        size_t capacity = DefaultCapacity;
        // 0 .. 1: where within its last fifth a pause ends, so that a fleet does not knock at a
        // restarted broker all in the same second.
        std::function<double()> jitter;
    };

    explicit MqttLink(Deps deps);
    ~MqttLink();
    MqttLink(const MqttLink &) = delete;
    MqttLink &operator=(const MqttLink &) = delete;

    // Connects for the first time; the broker publishes will on willTopic when the car PC vanishes.
    void start(const QString &willTopic, const QByteArray &will);
    // The latest retained message of topic: sent now when connected, and on every connection.
    void setRetained(const QString &topic, const QByteArray &payload);
    // A streamed message: sent in order; while the broker is away it waits, the oldest dropped
    // past the capacity.
    void post(const QString &topic, const QByteArray &payload);
    // No more messages: once everything is delivered (or at once when the broker is away) the
    // connection is closed cleanly, and onFinished runs.
    void finish();
    std::function<void()> onFinished;

    bool connected() const { return m_connected; }
    bool finished() const { return m_finished; }
    size_t queued() const { return m_queue.size(); }
    uint64_t dropped() const { return m_dropped; }
    // Messages no connection would take (a topic or payload the protocol forbids), dropped.
    uint64_t rejected() const { return m_rejected; }
    int failures() const { return m_failures; }
    // The pause before the next attempt while one is due; -1 otherwise.
    int pendingDelayMs() const { return m_retry.enabled() ? m_retry.interval() : -1; }

    // The pause after the n-th failure in a row (from 1), with jitter r from 0 to 1.
    static int backoffMs(int failures, double r);

private:
    struct Message {
        uint64_t id = 0;
        QString topic;
        QByteArray payload;
        bool handed = false; // given to the current session, not yet delivered
    };
    struct Retained {
        QByteArray payload;
        enum State { Waiting, Handed, Done } state = Waiting; // on the current connection
        uint64_t id = 0; // of the hand-over while Handed
    };

    void attempt();
    void connectedNow();
    void closedNow(const QString &reason);
    void delivered(uint64_t id);
    void pump();
    bool sendRetained();
    void reject(const QString &topic);
    void endSession();
    void checkFinished();

    Deps m_d;
    std::unique_ptr<BrokerSession> m_session;
    std::unique_ptr<BrokerSession> m_ended; // freed on the next event, never inside its own callback
    TTimer m_retry;
    TTimer m_attemptTimeout;
    TTimer m_more; // the next window of a long queue
    QString m_willTopic;
    QByteArray m_will;
    std::deque<Message> m_queue;
    std::map<QString, Retained> m_retained;
    std::set<QString> m_rejectedTopics; // said on stderr once each
    uint64_t m_nextId = 1;
    int m_handed = 0;
    int m_failures = 0;
    uint64_t m_dropped = 0;
    uint64_t m_droppedReported = 0;
    uint64_t m_rejected = 0;
    bool m_started = false;
    bool m_connected = false;
    bool m_everConnected = false;
    bool m_lostReported = false;
    bool m_slowReported = false;
    bool m_finishing = false;
    bool m_finished = false;
};

} // namespace qn::cli
