#pragma once
// A connection to the broker through libmosquitto. What can take long, the name lookup and the
// TCP connect, runs on a thread of its own, so that the poll cycle never waits for a broker that
// does not answer; a thread whose attempt was given up ends by itself. Once connected, the socket
// is served on the monitor's event loop without blocking: a message is written while the answer
// that made it is handled, and the loop wakes only when the broker says something (an
// acknowledgement, a ping, the end). No thread per message, no wakeup per message.

#include "BrokerSettings.h"
#include "MqttLink.h"

#include <QObject>
#include <QString>
#include <memory>
#include <unordered_map>

class QSocketNotifier;
class QTimer;
struct mosquitto;

namespace qn::cli {

struct BrokerConfig {
    BrokerAddress address;
    QString caFile;          // a TLS broker's CA; empty: the system's certificates
    Credentials credentials; // no user name: none
    int keepAliveSeconds = 30;
};

class MosquittoSession final : public QObject, public BrokerSession {
public:
    explicit MosquittoSession(const BrokerConfig &config);
    ~MosquittoSession() override;

    void open(const QString &willTopic, const QByteArray &will) override;
    Handed publish(uint64_t id, const QString &topic, const QByteArray &payload, int qos, bool retain) override;
    bool drained() const override;
    void close() override;

    // Waits until every connecting thread has ended, at most ms milliseconds.
    static bool waitForConnectThreads(int ms);

    struct Shared; // with the connecting thread
    // The connecting thread's word, on this thread: the handle is this session's from now on.
    void connectDone(int rc, const QString &reason);

private:
    void serve();
    void fail(const QString &reason);
    void stopServing();
    static void flushDisconnect(mosquitto *m);

    BrokerConfig m_config;
    std::shared_ptr<Shared> m_shared;
    mosquitto *m_mosq = nullptr; // ours once the connecting thread has handed it over
    std::unique_ptr<QSocketNotifier> m_read;
    std::unique_ptr<QSocketNotifier> m_write;
    std::unique_ptr<QTimer> m_misc;
    std::unordered_map<int, uint64_t> m_ids; // libmosquitto's ids of the messages waiting for the broker
    QString m_failure; // why the broker refused or dropped the connection
    bool m_closed = false;
    bool m_failed = false;
    mutable bool m_waitingForDrain = false; // the link waits for onDrained
};

} // namespace qn::cli
