#include "MosquittoSession.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <list>
#include <mosquitto.h>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>

namespace qn::cli {

// What the session and its connecting thread share. The thread owns the handle until it hands it
// over (whatever the outcome of the connect); a session that gives the attempt up first leaves
// the handle to the thread, which frees it.
struct MosquittoSession::Shared {
    std::mutex mutex;
    mosquitto *mosq = nullptr;
    MosquittoSession *receiver = nullptr;
    bool handedOver = false;
    bool abandoned = false;
};

namespace {

// The connecting threads. One that has ended is joined when the next begins, so that a broker
// away for days leaves no threads behind; at the end the program waits for them (a little), so
// that none is inside the TLS library while the process takes it down.
struct Worker {
    std::thread thread;
    bool done = false;
};
// Never destroyed: a thread still hanging in a name lookup at the end must find its entry, and
// the lock and the signal around it.
std::mutex &threadsMutex = *new std::mutex;
std::condition_variable &threadsChanged = *new std::condition_variable;
std::list<Worker> &workers = *new std::list<Worker>;

// Joins the workers that have ended; called with threadsMutex held.
void joinEnded()
{
    for (auto it = workers.begin(); it != workers.end();) {
        if (it->done) {
            if (it->thread.joinable()) // not one let go at the end of a run
                it->thread.join();
            it = workers.erase(it);
        } else {
            ++it;
        }
    }
}

// The seconds between two looks at the connection when the broker says nothing: pings are due
// every keep-alive period, and a silent broker is noticed after one and a half.
constexpr int MiscIntervalMs = 5000;
// At most this long for the goodbye of a connection that ends.
constexpr qint64 DisconnectFlushMs = 500;

QString errorText(int rc, int savedErrno)
{
    if (rc == MOSQ_ERR_ERRNO)
        return QString::fromLocal8Bit(std::strerror(savedErrno));
    QString text = QString::fromUtf8(mosquitto_strerror(rc));
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

void connectThread(std::shared_ptr<MosquittoSession::Shared> s, BrokerConfig config, Worker *self)
{
    mosquitto *m = s->mosq;
    const QByteArray host = config.address.host.toUtf8();
    errno = 0;
    const int rc = mosquitto_connect(m, host.constData(), config.address.port, config.keepAliveSeconds);
    const QString reason = rc == MOSQ_ERR_SUCCESS ? QString() : errorText(rc, errno);
    bool abandoned = false;
    {
        const std::lock_guard<std::mutex> lock(s->mutex);
        abandoned = s->abandoned;
        if (!abandoned) {
            s->handedOver = true;
            QMetaObject::invokeMethod(
                s->receiver, [r = s->receiver, rc, reason] { r->connectDone(rc, reason); }, Qt::QueuedConnection);
        }
    }
    if (abandoned) {
        mosquitto_user_data_set(m, nullptr);
        mosquitto_destroy(m);
    }
    const std::lock_guard<std::mutex> lock(threadsMutex);
    self->done = true;
    threadsChanged.notify_all();
}

} // namespace

bool MosquittoSession::waitForConnectThreads(int ms)
{
    std::unique_lock<std::mutex> lock(threadsMutex);
    const bool all = threadsChanged.wait_for(lock, std::chrono::milliseconds(ms), [] {
        return std::all_of(workers.begin(), workers.end(), [](const Worker &w) { return w.done; });
    });
    joinEnded();
    for (Worker &w : workers)
        if (w.thread.joinable())
            w.thread.detach();
    return all;
}

MosquittoSession::MosquittoSession(const BrokerConfig &config) : m_config(config), m_shared(std::make_shared<Shared>())
{
    static std::once_flag init;
    std::call_once(init, [] { mosquitto_lib_init(); });
}

MosquittoSession::~MosquittoSession()
{
    close();
}

void MosquittoSession::open(const QString &willTopic, const QByteArray &will)
{
    const auto refuse = [this](const QString &reason) {
        m_failed = true;
        QMetaObject::invokeMethod(
            this,
            [this, reason] {
                if (onClosed)
                    onClosed(reason);
            },
            Qt::QueuedConnection);
    };
    // A random client id and a clean session: nothing of an earlier connection is sent again by
    // the library; the link sends again what was not delivered.
    mosquitto *m = mosquitto_new(nullptr, true, this);
    if (!m) {
        refuse(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    const QByteArray topic = willTopic.toUtf8();
    int rc = mosquitto_will_set(m, topic.constData(), int(will.size()), will.constData(), 1, true);
    if (rc == MOSQ_ERR_SUCCESS && !m_config.credentials.user.isEmpty()) {
        const QByteArray user = m_config.credentials.user.toUtf8();
        const QByteArray password = m_config.credentials.password.toUtf8();
        rc = mosquitto_username_pw_set(m, user.constData(), password.isEmpty() ? nullptr : password.constData());
    }
    if (rc == MOSQ_ERR_SUCCESS && m_config.address.tls) {
        if (m_config.caFile.isEmpty()) {
            rc = mosquitto_int_option(m, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
        } else {
            const QByteArray ca = QFile::encodeName(m_config.caFile);
            rc = mosquitto_tls_set(m, ca.constData(), nullptr, nullptr, nullptr, nullptr);
        }
    }
    if (rc != MOSQ_ERR_SUCCESS) {
        const QString reason = errorText(rc, errno);
        mosquitto_destroy(m);
        refuse(reason);
        return;
    }
    // The callbacks run inside mosquitto_loop on this thread; what they say is taken up after it.
    mosquitto_connect_callback_set(m, [](mosquitto *, void *obj, int code) {
        auto *self = static_cast<MosquittoSession *>(obj);
        if (!self)
            return;
        if (code != 0) {
            self->m_failure = QStringLiteral("refused: %1").arg(QString::fromUtf8(mosquitto_connack_string(code)));
            return;
        }
        QMetaObject::invokeMethod(
            self,
            [self] {
                if (!self->m_closed && !self->m_failed && self->onConnected)
                    self->onConnected();
            },
            Qt::QueuedConnection);
    });
    mosquitto_disconnect_callback_set(m, [](mosquitto *, void *obj, int code) {
        auto *self = static_cast<MosquittoSession *>(obj);
        if (self && code != 0 && self->m_failure.isEmpty())
            self->m_failure = errorText(code, errno);
    });
    mosquitto_publish_callback_set(m, [](mosquitto *, void *obj, int mid) {
        auto *self = static_cast<MosquittoSession *>(obj);
        if (!self)
            return;
        const auto it = self->m_ids.find(mid);
        if (it == self->m_ids.end())
            return; // an at-most-once message, counted as sent when it was handed over
        const uint64_t id = it->second;
        self->m_ids.erase(it);
        QMetaObject::invokeMethod(
            self,
            [self, id] {
                if (!self->m_closed && self->onDelivered)
                    self->onDelivered(id);
            },
            Qt::QueuedConnection);
    });
    m_shared->mosq = m;
    m_shared->receiver = this;
    const std::lock_guard<std::mutex> lock(threadsMutex);
    joinEnded();
    Worker &w = workers.emplace_back();
    w.thread = std::thread(connectThread, m_shared, m_config, &w);
}

void MosquittoSession::connectDone(int rc, const QString &reason)
{
    if (m_closed)
        return; // close() has freed the handle
    m_mosq = m_shared->mosq;
    if (rc != MOSQ_ERR_SUCCESS) {
        fail(reason);
        return;
    }
    const int fd = mosquitto_socket(m_mosq);
    // Small messages several times a second: the kernel joins them into fewer segments, holding
    // none back longer than 200 ms, which costs the broker's side of the link less and the poll
    // cycle nothing.
    const int cork = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_CORK, &cork, sizeof cork);
    m_read = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    m_write = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
    m_write->setEnabled(false);
    m_misc = std::make_unique<QTimer>();
    m_misc->setInterval(MiscIntervalMs);
    QObject::connect(m_read.get(), &QSocketNotifier::activated, this, [this] { serve(); });
    QObject::connect(m_write.get(), &QSocketNotifier::activated, this, [this] { serve(); });
    QObject::connect(m_misc.get(), &QTimer::timeout, this, [this] { serve(); });
    m_misc->start();
    serve(); // the TLS handshake, the CONNECT packet: whatever is still to go
}

void MosquittoSession::serve()
{
    if (!m_mosq || m_failed || m_closed)
        return;
    errno = 0;
    // Never waits: reads what has come, writes what the socket takes, sends a ping when due.
    const int rc = mosquitto_loop(m_mosq, 0, 1);
    if (rc != MOSQ_ERR_SUCCESS) {
        fail(m_failure.isEmpty() ? errorText(rc, errno) : m_failure);
        return;
    }
    const bool unwritten = mosquitto_want_write(m_mosq);
    m_write->setEnabled(unwritten);
    if (m_waitingForDrain && !unwritten) {
        m_waitingForDrain = false;
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!m_closed && !m_failed && onDrained)
                    onDrained();
            },
            Qt::QueuedConnection);
    }
}

bool MosquittoSession::drained() const
{
    if (!m_mosq || m_failed || m_closed || !mosquitto_want_write(m_mosq))
        return true;
    m_waitingForDrain = true;
    return false;
}

void MosquittoSession::fail(const QString &reason)
{
    if (m_failed)
        return;
    m_failed = true;
    stopServing();
    QMetaObject::invokeMethod(
        this,
        [this, reason] {
            if (!m_closed && onClosed)
                onClosed(reason);
        },
        Qt::QueuedConnection);
}

void MosquittoSession::stopServing()
{
    // Switched off, not deleted: this may run inside one of their own signals.
    if (m_read)
        m_read->setEnabled(false);
    if (m_write)
        m_write->setEnabled(false);
    if (m_misc)
        m_misc->stop();
}

BrokerSession::Handed MosquittoSession::publish(uint64_t id, const QString &topic, const QByteArray &payload,
                                                          int qos, bool retain)
{
    if (m_closed || m_failed || !m_mosq)
        return Handed::Refused;
    // What the socket did not take of the last message waits in the library: the next one waits in
    // the link's bounded queue instead, so that a broker that reads slowly costs no more memory
    // than one that is away, and a lost connection loses at most what its buffers held.
    if (mosquitto_want_write(m_mosq)) {
        m_waitingForDrain = true;
        return Handed::Busy;
    }
    const QByteArray t = topic.toUtf8();
    int mid = 0;
    // Written at once as far as the socket takes it; the rest when it is writable again.
    const int rc = mosquitto_publish(m_mosq, &mid, t.constData(), int(payload.size()), payload.constData(), qos, retain);
    switch (rc) {
    case MOSQ_ERR_SUCCESS:
        break;
    case MOSQ_ERR_INVAL:
    case MOSQ_ERR_MALFORMED_UTF8:
    case MOSQ_ERR_PAYLOAD_SIZE:
    case MOSQ_ERR_OVERSIZE_PACKET:
    case MOSQ_ERR_QOS_NOT_SUPPORTED:
        // The same message would be refused on any connection: it must not hold up the queue.
        rejection = errorText(rc, errno);
        return Handed::Rejected;
    default:
        return Handed::Refused;
    }
    if (m_write && mosquitto_want_write(m_mosq))
        m_write->setEnabled(true);
    if (qos == 0)
        return Handed::Sent;
    m_ids[mid] = id;
    return Handed::Pending;
}

void MosquittoSession::flushDisconnect(mosquitto *m)
{
    // Only an end that the link has waited for (everything written) sends a goodbye worth waiting
    // for, and it is small: the socket takes it at once. Should it not, it is given a short while,
    // since a connection closed without it makes the broker publish the will.
    const int fd = mosquitto_socket(m);
    if (fd < 0)
        return;
    QElapsedTimer waited;
    waited.start();
    while (mosquitto_want_write(m) && waited.elapsed() < DisconnectFlushMs) {
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, int(DisconnectFlushMs - waited.elapsed())) <= 0)
            break;
        if (mosquitto_loop_write(m, 1) != MOSQ_ERR_SUCCESS)
            break;
    }
}

void MosquittoSession::close()
{
    if (m_closed)
        return;
    m_closed = true;
    stopServing();
    bool ours = false;
    {
        const std::lock_guard<std::mutex> lock(m_shared->mutex);
        ours = m_shared->handedOver;
        if (!ours) {
            m_shared->abandoned = true;
            m_shared->receiver = nullptr;
        }
    }
    if (!ours || !m_shared->mosq)
        return; // the connecting thread frees the handle
    // Handed over, though perhaps not yet taken up: the handle is this thread's to free.
    mosquitto *m = m_shared->mosq;
    m_shared->mosq = nullptr;
    m_mosq = nullptr;
    if (!m_failed) {
        mosquitto_disconnect(m); // the broker keeps the will to itself
        flushDisconnect(m);
    }
    mosquitto_user_data_set(m, nullptr);
    mosquitto_destroy(m);
}

} // namespace qn::cli
