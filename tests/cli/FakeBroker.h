#pragma once
// A broker in the test's hands for the broker link: every attempt makes a session that the test
// connects, refuses or drops, and every message handed over waits until the test delivers it
// (or, at most once, counts as sent at once).

#include "MqttLink.h"

#include <QByteArray>
#include <QString>
#include <deque>
#include <memory>
#include <vector>

namespace qn::test {

struct FakeBroker {
    struct Message {
        uint64_t id = 0;
        QString topic;
        QByteArray payload;
        int qos = 0;
        bool retain = false;
    };

    class Session final : public cli::BrokerSession {
    public:
        explicit Session(FakeBroker &b) : m_b(b) {}
        ~Session() override
        {
            if (m_b.current == this)
                m_b.current = nullptr;
        }
        void open(const QString &willTopic, const QByteArray &will) override
        {
            m_b.current = this;
            m_b.willTopic = willTopic;
            m_b.will = will;
        }
        Handed publish(uint64_t id, const QString &topic, const QByteArray &payload, int qos, bool retain) override
        {
            if (m_closed || m_b.current != this || !m_up)
                return Handed::Refused;
            if (m_b.busy)
                return Handed::Busy;
            if (topic == m_b.forbiddenTopic) {
                rejection = QStringLiteral("the topic is not valid");
                return Handed::Rejected;
            }
            if (m_b.atMostOnce) {
                m_b.received.push_back({id, topic, payload, qos, retain});
                return Handed::Sent;
            }
            m_b.handed.push_back({id, topic, payload, qos, retain});
            return Handed::Pending;
        }
        bool drained() const override { return !m_b.busy && !m_b.unwritten; }
        void close() override
        {
            m_closed = true;
            ++m_b.cleanCloses;
            if (m_b.current == this)
                m_b.current = nullptr;
        }
        bool m_up = false;
        bool m_closed = false;

    private:
        FakeBroker &m_b;
    };

    std::unique_ptr<cli::BrokerSession> make()
    {
        ++attempts;
        return std::make_unique<Session>(*this);
    }

    // The attempt in progress connects.
    void accept()
    {
        current->m_up = true;
        current->onConnected();
    }
    // The attempt fails, or the connection ends unclean: what was handed over and not delivered
    // never arrives.
    void drop(const QString &reason = QStringLiteral("connection refused"))
    {
        Session *s = current;
        current = nullptr;
        handed.clear();
        s->m_up = false;
        s->onClosed(reason);
    }
    // The connection has written everything it took.
    void writable()
    {
        busy = false;
        unwritten = false;
        if (current)
            current->onDrained();
    }
    // Delivers what was handed over, oldest first, at most n (all when negative).
    void deliver(int n = -1)
    {
        while (n-- != 0 && !handed.empty() && current) {
            const Message m = handed.front();
            handed.pop_front();
            received.push_back(m);
            current->onDelivered(m.id);
        }
    }
    void deliverEverything()
    {
        while (!handed.empty() && current)
            deliver();
    }
    std::vector<QByteArray> receivedOn(const QString &topic) const
    {
        std::vector<QByteArray> out;
        for (const Message &m : received)
            if (m.topic == topic)
                out.push_back(m.payload);
        return out;
    }

    // Messages count as sent when handed over, with no word from the broker.
    bool atMostOnce = false;
    // The connection's buffers are full: nothing more is taken until writable().
    bool busy = false;
    // The connection still holds something it has not written (until writable()).
    bool unwritten = false;
    // Messages on this topic are refused by every connection.
    QString forbiddenTopic;
    Session *current = nullptr;
    int attempts = 0;
    int cleanCloses = 0;
    QString willTopic;
    QByteArray will;
    std::deque<Message> handed;
    std::vector<Message> received;
};

} // namespace qn::test
