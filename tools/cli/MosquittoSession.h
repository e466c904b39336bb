#pragma once
// A connection to the broker through libmosquitto. The network (name lookup, connect, TLS
// handshake, writes, keep-alive) runs on a thread of its own, so that the poll cycle never waits
// for the broker; its events come back on the thread that made the session. A session that is
// closed or dropped lets its thread end by itself: nothing waits for a broker that does not answer.

#include "BrokerSettings.h"
#include "MqttLink.h"

#include <QObject>
#include <memory>
#include <unordered_map>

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
    bool publish(uint64_t id, const QString &topic, const QByteArray &payload, int qos, bool retain) override;
    void close() override;

    // Waits until every session's network thread has ended, at most ms milliseconds.
    static bool waitForNetworkThreads(int ms);

    struct Shared; // with the network thread

private:
    void deliveredMid(int mid);

    BrokerConfig m_config;
    std::shared_ptr<Shared> m_shared;
    std::unordered_map<int, uint64_t> m_ids; // libmosquitto's message ids of the messages handed over
    bool m_closed = false;
};

} // namespace qn::cli
