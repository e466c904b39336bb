#include "MosquittoSession.h"

#include <QFile>
#include <QMetaObject>
#include <algorithm>
#include <atomic>
#include <list>
#include <chrono>
#include <condition_variable>
#include <cerrno>
#include <cstring>
#include <mosquitto.h>
#include <mutex>
#include <thread>

namespace qn::cli {

// What the session and its network thread share. The thread owns the libmosquitto handle and frees
// it when it ends; the session touches the handle only while it is alive, under handleMutex. The
// thread posts events only while the session is there to receive them, under postMutex.
struct MosquittoSession::Shared {
    std::mutex handleMutex;
    mosquitto *mosq = nullptr;
    bool alive = false;
    std::atomic<bool> stop{false};

    std::mutex postMutex;
    MosquittoSession *receiver = nullptr;

    QString failure; // why the broker refused or dropped the connection (network thread only)

    template <typename F> void post(F f)
    {
        const std::lock_guard<std::mutex> lock(postMutex);
        if (receiver)
            QMetaObject::invokeMethod(receiver, [r = receiver, f] { f(r); }, Qt::QueuedConnection);
    }
};

namespace {

// The network threads. One that has ended is joined when the next begins, so that a broker away
// for days leaves no threads behind; at the end the program waits for them (a little), so that
// none is inside the TLS library while the process takes it down, and each frees its own state.
struct Worker {
    std::thread thread;
    bool done = false;
};
std::mutex threadsMutex;
std::condition_variable threadsChanged;
// Never destroyed: a thread still hanging in a name lookup at the end must find its entry.
std::list<Worker> &workers = *new std::list<Worker>;

// Joins the workers that have ended; called with threadsMutex held.
void joinEnded()
{
    for (auto it = workers.begin(); it != workers.end();) {
        if (it->done) {
            it->thread.join();
            it = workers.erase(it);
        } else {
            ++it;
        }
    }
}

QString errorText(int rc, int savedErrno)
{
    if (rc == MOSQ_ERR_ERRNO)
        return QString::fromLocal8Bit(std::strerror(savedErrno));
    QString text = QString::fromUtf8(mosquitto_strerror(rc));
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

void networkThread(std::shared_ptr<MosquittoSession::Shared> s, BrokerConfig config, Worker *self)
{
    mosquitto *m = s->mosq;
    const QByteArray host = config.address.host.toUtf8();
    errno = 0;
    int rc = mosquitto_connect(m, host.constData(), config.address.port, config.keepAliveSeconds);
    if (rc != MOSQ_ERR_SUCCESS) {
        const QString reason = errorText(rc, errno);
        if (!s->stop)
            s->post([reason](MosquittoSession *r) {
                if (r->onClosed)
                    r->onClosed(reason);
            });
    } else {
        while (!s->stop) {
            errno = 0;
            rc = mosquitto_loop(m, 1000, 1);
            if (rc != MOSQ_ERR_SUCCESS) {
                const QString reason = s->failure.isEmpty() ? errorText(rc, errno) : s->failure;
                if (!s->stop)
                    s->post([reason](MosquittoSession *r) {
                        if (r->onClosed)
                            r->onClosed(reason);
                    });
                break;
            }
        }
        // A clean close: the DISCONNECT goes out, so that the broker keeps the will to itself.
        if (s->stop)
            mosquitto_disconnect(m);
        for (int i = 0; i < 20 && mosquitto_loop(m, 100, 1) == MOSQ_ERR_SUCCESS; ++i) {
        }
    }
    {
        const std::lock_guard<std::mutex> lock(s->handleMutex);
        s->alive = false;
        s->mosq = nullptr;
    }
    mosquitto_destroy(m);
    const std::lock_guard<std::mutex> lock(threadsMutex);
    self->done = true;
    threadsChanged.notify_all();
}

} // namespace

bool MosquittoSession::waitForNetworkThreads(int ms)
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
    Shared &s = *m_shared;
    // A random client id and a clean session: nothing of an earlier connection is resent by the
    // library; the link resends what was not delivered.
    mosquitto *m = mosquitto_new(nullptr, true, m_shared.get());
    const auto fail = [this](const QString &reason) {
        m_shared->post([reason](MosquittoSession *r) {
            if (r->onClosed)
                r->onClosed(reason);
        });
    };
    if (!m) {
        fail(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    mosquitto_threaded_set(m, true);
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
        mosquitto_destroy(m);
        fail(errorText(rc, errno));
        return;
    }
    mosquitto_connect_callback_set(m, [](mosquitto *, void *obj, int code) {
        auto *sh = static_cast<Shared *>(obj);
        if (code == 0)
            sh->post([](MosquittoSession *r) {
                if (r->onConnected)
                    r->onConnected();
            });
        else
            sh->failure = QStringLiteral("refused: %1").arg(QString::fromUtf8(mosquitto_connack_string(code)));
    });
    mosquitto_disconnect_callback_set(m, [](mosquitto *, void *obj, int code) {
        auto *sh = static_cast<Shared *>(obj);
        if (code != 0 && sh->failure.isEmpty())
            sh->failure = errorText(code, errno);
    });
    mosquitto_publish_callback_set(m, [](mosquitto *, void *obj, int mid) {
        static_cast<Shared *>(obj)->post([mid](MosquittoSession *r) { r->deliveredMid(mid); });
    });
    {
        const std::lock_guard<std::mutex> lock(s.postMutex);
        s.receiver = this;
    }
    {
        const std::lock_guard<std::mutex> lock(s.handleMutex);
        s.mosq = m;
        s.alive = true;
    }
    const std::lock_guard<std::mutex> lock(threadsMutex);
    joinEnded();
    Worker &w = workers.emplace_back();
    w.thread = std::thread(networkThread, m_shared, m_config, &w);
}

bool MosquittoSession::publish(uint64_t id, const QString &topic, const QByteArray &payload, int qos, bool retain)
{
    if (m_closed)
        return false;
    const QByteArray t = topic.toUtf8();
    int mid = 0;
    int rc = MOSQ_ERR_NO_CONN;
    {
        const std::lock_guard<std::mutex> lock(m_shared->handleMutex);
        if (m_shared->alive && !m_shared->stop)
            rc = mosquitto_publish(m_shared->mosq, &mid, t.constData(), int(payload.size()), payload.constData(), qos,
                                   retain);
    }
    if (rc != MOSQ_ERR_SUCCESS)
        return false;
    m_ids[mid] = id;
    return true;
}

void MosquittoSession::deliveredMid(int mid)
{
    const auto it = m_ids.find(mid);
    if (it == m_ids.end())
        return;
    const uint64_t id = it->second;
    m_ids.erase(it);
    if (onDelivered)
        onDelivered(id);
}

void MosquittoSession::close()
{
    if (m_closed)
        return;
    m_closed = true;
    {
        const std::lock_guard<std::mutex> lock(m_shared->postMutex);
        m_shared->receiver = nullptr;
    }
    const std::lock_guard<std::mutex> lock(m_shared->handleMutex);
    m_shared->stop = true;
    if (m_shared->alive)
        mosquitto_disconnect(m_shared->mosq);
}

} // namespace qn::cli
