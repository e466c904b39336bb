#include "MqttLink.h"

#include <QRandomGenerator>
#include <algorithm>

namespace qn::cli {

MqttLink::MqttLink(Deps deps)
    : m_d(std::move(deps)), m_retry(m_d.timers, FirstDelayMs), m_attemptTimeout(m_d.timers, AttemptTimeoutMs),
      m_more(m_d.timers, 1)
{
    m_more.onTimer = [this] {
        m_more.setEnabled(false);
        pump();
        checkFinished();
    };
    if (!m_d.jitter)
        m_d.jitter = [] { return QRandomGenerator::global()->generateDouble(); };
    m_d.capacity = std::max<size_t>(1, m_d.capacity);
    m_retry.onTimer = [this] {
        m_retry.setEnabled(false);
        attempt();
    };
    m_attemptTimeout.onTimer = [this] {
        m_attemptTimeout.setEnabled(false);
        if (m_session)
            m_session->close();
        closedNow(QStringLiteral("no answer within %1 s").arg(AttemptTimeoutMs / 1000));
    };
}

MqttLink::~MqttLink()
{
    if (m_session)
        m_session->close();
}

int MqttLink::backoffMs(int failures, double r)
{
    const int doublings = std::clamp(failures - 1, 0, 5);
    const int base = std::min(MaxDelayMs, FirstDelayMs << doublings);
    return int(base * (0.8 + 0.2 * std::clamp(r, 0.0, 1.0)));
}

void MqttLink::start(const QString &willTopic, const QByteArray &will)
{
    if (m_started)
        return;
    m_started = true;
    m_willTopic = willTopic;
    m_will = will;
    attempt();
}

void MqttLink::attempt()
{
    m_ended.reset();
    if (m_finishing)
        return;
    m_session = m_d.makeSession();
    m_session->onConnected = [this] { connectedNow(); };
    m_session->onClosed = [this](const QString &reason) { closedNow(reason); };
    m_session->onDelivered = [this](uint64_t id) { delivered(id); };
    m_session->onDrained = [this] {
        pump();
        checkFinished();
    };
    m_attemptTimeout.setEnabled(true);
    m_session->open(m_willTopic, m_will);
}

void MqttLink::connectedNow()
{
    m_attemptTimeout.setEnabled(false);
    m_connected = true;
    m_failures = 0;
    if (!m_everConnected) {
        m_everConnected = true;
        if (!m_lostReported)
            m_d.report(QStringLiteral("publishing to %1").arg(m_d.broker));
    }
    if (m_lostReported) {
        const uint64_t lost = m_dropped - m_droppedReported;
        m_droppedReported = m_dropped;
        m_lostReported = false;
        m_d.report(lost == 0 ? QStringLiteral("broker %1 is back; no queued message was dropped").arg(m_d.broker)
                             : QStringLiteral("broker %1 is back; %2 messages were dropped while it was away "
                                              "(%3 in all)")
                                   .arg(m_d.broker, QString::number(lost), QString::number(m_dropped)));
    }
    // A restarted broker may have lost the car's state: it goes again on every connection.
    for (auto &entry : m_retained)
        entry.second.state = Retained::Waiting;
    pump();
    checkFinished();
}

void MqttLink::closedNow(const QString &reason)
{
    m_attemptTimeout.setEnabled(false);
    const bool wasConnected = m_connected;
    m_connected = false;
    endSession();
    if (m_finishing) {
        checkFinished();
        return;
    }
    ++m_failures;
    m_slowReported = false; // the line of its return says what was dropped
    if (!m_lostReported) {
        m_lostReported = true;
        m_d.report(QStringLiteral("%1 broker %2: %3; polling and logging go on, up to %4 messages wait for it")
                       .arg(wasConnected ? QStringLiteral("lost the") : QStringLiteral("cannot reach the"), m_d.broker,
                            reason, QString::number(m_d.capacity)));
    }
    m_retry.setEnabled(false);
    m_retry.setInterval(backoffMs(m_failures, m_d.jitter()));
    m_retry.setEnabled(true);
}

void MqttLink::endSession()
{
    for (size_t i = 0; i < size_t(m_handed) && i < m_queue.size(); ++i)
        m_queue[i].handed = false;
    m_handed = 0;
    m_ended = std::move(m_session);
}

void MqttLink::setRetained(const QString &topic, const QByteArray &payload)
{
    Retained &r = m_retained[topic];
    r.payload = payload;
    r.state = Retained::Waiting;
    pump();
}

bool MqttLink::sendRetained()
{
    for (auto &[topic, r] : m_retained) {
        if (r.state != Retained::Waiting)
            continue;
        r.id = m_nextId++;
        switch (m_session->publish(r.id, topic, r.payload, m_d.qos, true)) {
        case BrokerSession::Handed::Refused: // closing: the next connection sends it again
        case BrokerSession::Handed::Busy:    // onDrained pumps again
            return false;
        case BrokerSession::Handed::Rejected:
            reject(topic);
            r.state = Retained::Done;
            break;
        case BrokerSession::Handed::Sent:
            r.state = Retained::Done;
            break;
        case BrokerSession::Handed::Pending:
            r.state = Retained::Handed;
            break;
        }
    }
    return true;
}

void MqttLink::reject(const QString &topic)
{
    ++m_rejected;
    if (!m_rejectedTopics.contains(topic)) {
        m_rejectedTopics.insert(topic);
        m_d.report(QStringLiteral("the broker link cannot publish on %1: %2; such messages are dropped")
                       .arg(topic, m_session->rejection));
    }
}

void MqttLink::post(const QString &topic, const QByteArray &payload)
{
    if (m_finishing)
        return;
    m_queue.push_back(Message{m_nextId++, topic, payload, false});
    while (m_queue.size() > m_d.capacity) {
        if (m_queue.front().handed)
            --m_handed;
        m_queue.pop_front();
        ++m_dropped;
        if (m_connected && !m_slowReported) {
            // Connected, yet the queue overflows: said once, and again when the broker has caught up.
            m_slowReported = true;
            m_d.report(QStringLiteral("broker %1 takes the messages slower than they come; the oldest of the %2 "
                                      "waiting are dropped")
                           .arg(m_d.broker, QString::number(m_d.capacity)));
        }
    }
    pump();
}

void MqttLink::pump()
{
    // The car's state first, then the stream. A long queue after a long absence goes a window at a
    // time, one turn of the event loop each, so that the poll cycle is never held up by it; and no
    // further than the connection writes, so that a slow broker leaves the messages in the bounded
    // queue rather than in the session's buffers.
    // At the end the car's last status goes last, after the messages it closes.
    if (!m_connected || (!m_finishing && !sendRetained()))
        return;
    int sent = 0;
    while (m_connected && m_handed < Window && size_t(m_handed) < m_queue.size()) {
        if (sent == Window) {
            m_more.setEnabled(true);
            return;
        }
        Message &m = m_queue[size_t(m_handed)];
        switch (m_session->publish(m.id, m.topic, m.payload, m_d.qos, false)) {
        case BrokerSession::Handed::Refused:
            return; // the session is closing: its closed event follows
        case BrokerSession::Handed::Busy:
            return; // onDrained pumps again
        case BrokerSession::Handed::Rejected:
            reject(m.topic);
            m_queue.erase(m_queue.begin() + m_handed);
            ++sent;
            break;
        case BrokerSession::Handed::Sent:
            m_queue.erase(m_queue.begin() + m_handed);
            ++sent;
            break;
        case BrokerSession::Handed::Pending:
            m.handed = true;
            ++m_handed;
            break;
        }
    }
    if (m_finishing && size_t(m_handed) == m_queue.size() && !sendRetained())
        return;
    if (m_slowReported && m_queue.empty()) {
        m_slowReported = false;
        const uint64_t lost = m_dropped - m_droppedReported;
        m_droppedReported = m_dropped;
        m_d.report(QStringLiteral("broker %1 has caught up; %2 messages were dropped (%3 in all)")
                       .arg(m_d.broker, QString::number(lost), QString::number(m_dropped)));
    }
}

void MqttLink::delivered(uint64_t id)
{
    for (auto &[topic, r] : m_retained) {
        if (r.state == Retained::Handed && r.id == id) {
            r.state = Retained::Done;
            pump();
            checkFinished();
            return;
        }
    }
    // Handed messages are the front of the queue, delivered almost always in order.
    for (size_t i = 0; i < size_t(m_handed) && i < m_queue.size(); ++i) {
        if (m_queue[i].id == id) {
            m_queue.erase(m_queue.begin() + qsizetype(i));
            --m_handed;
            break;
        }
    }
    pump();
    checkFinished();
}

void MqttLink::finish()
{
    if (m_finishing)
        return;
    m_finishing = true;
    m_retry.setEnabled(false);
    if (!m_connected) {
        // The broker is away: nothing is waited for.
        m_attemptTimeout.setEnabled(false);
        if (m_session)
            m_session->close();
        endSession();
    }
    checkFinished();
}

void MqttLink::checkFinished()
{
    if (!m_finishing || m_finished)
        return;
    if (m_connected) {
        if (!m_queue.empty())
            return;
        for (const auto &[topic, r] : m_retained)
            if (r.state != Retained::Done)
                return;
        // Written to the connection before it closes: a last status still in a buffer would be
        // lost with the connection, and the broker would publish the will in its place.
        if (!m_session->drained())
            return;
        m_connected = false;
        m_session->close();
        endSession();
    }
    m_finished = true;
    if (onFinished)
        onFinished();
}

} // namespace qn::cli
