#pragma once
// A real mosquitto broker for an end-to-end test, on a free loopback port with a configuration of
// its own in a temporary folder, and a subscriber that collects what the broker delivers. Waits
// are on conditions with deadlines.

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <csignal>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mosquitto.h>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace qn::test {

// A TCP port on 127.0.0.1 that nothing listens on now (0 when none could be had).
inline int freeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

// Runs a program to its end (bounded) and says whether it exited with 0.
inline bool runTool(const QString &program, const QStringList &args, const QString &dir, QByteArray *output = nullptr)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    const bool done = p.waitForFinished(60000);
    if (output)
        *output = p.readAll();
    return done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

class MqttBroker {
public:
    // lines: the configuration; "PORT" in them stands for the port of the first listener (a
    // second listener may use "PORT2").
    explicit MqttBroker(const QStringList &lines = {QStringLiteral("listener PORT 127.0.0.1"),
                                                    QStringLiteral("allow_anonymous true")})
    {
        m_port = freeLoopbackPort();
        do
            m_port2 = freeLoopbackPort();
        while (m_port2 == m_port && m_port != 0);
        QStringList conf = lines;
        // As root, mosquitto would become the user "mosquitto", who cannot read the test's folder.
        if (::getuid() == 0)
            conf << QStringLiteral("user root");
        conf << QStringLiteral("log_dest stderr") << QStringLiteral("log_type error")
             << QStringLiteral("log_type warning") << QStringLiteral("log_type notice")
             << QStringLiteral("log_type information");
        {
            QFile f(m_dir.filePath(QStringLiteral("mosquitto.conf")));
            if (f.open(QIODevice::WriteOnly))
                f.write(conf.join(QLatin1Char('\n'))
                        .replace(QLatin1String("PORT2"), QString::number(m_port2))
                        .replace(QLatin1String("PORT"), QString::number(m_port))
                        .replace(QLatin1String("DIR"), m_dir.path())
                        .toUtf8() +
                    '\n');
        }
        start();
    }
    ~MqttBroker() { stop(); }

    int port() const { return m_port; }
    int port2() const { return m_port2; }
    QString dir() const { return m_dir.path(); }
    bool running() const { return m_proc.state() == QProcess::Running && m_ready; }
    QByteArray log()
    {
        m_log += m_proc.readAll();
        return m_log;
    }

    // Starts the broker and waits until it says it runs (false when it does not within 15 s).
    bool start()
    {
        m_ready = false;
        m_proc.setProcessChannelMode(QProcess::MergedChannels);
        m_proc.setWorkingDirectory(m_dir.path());
        m_proc.start(QStringLiteral("mosquitto"), {QStringLiteral("-c"), m_dir.filePath(QStringLiteral("mosquitto.conf"))});
        if (!m_proc.waitForStarted(10000))
            return false;
        // What this start says, not what an earlier one said.
        const qsizetype from = m_log.size();
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 15000 && m_proc.state() == QProcess::Running) {
            m_proc.waitForReadyRead(100);
            m_log += m_proc.readAll();
            if (m_log.indexOf(" running", from) >= 0) {
                m_ready = true;
                return true;
            }
        }
        return false;
    }
    // Freezes it (SIGSTOP): its connections stay open and nothing is read from them, as with a
    // broker that is overloaded; resume() lets it go on.
    bool pause() { return m_proc.state() == QProcess::Running && ::kill(pid_t(m_proc.processId()), SIGSTOP) == 0; }
    bool resume() { return m_proc.state() == QProcess::Running && ::kill(pid_t(m_proc.processId()), SIGCONT) == 0; }
    // Stops it as an operator does (SIGTERM), its session data saved when persistence is on.
    void stop()
    {
        if (m_proc.state() == QProcess::NotRunning)
            return;
        resume();
        m_proc.terminate();
        if (!m_proc.waitForFinished(10000)) {
            m_proc.kill();
            m_proc.waitForFinished(5000);
        }
        m_log += m_proc.readAll();
        m_ready = false;
    }

private:
    QTemporaryDir m_dir;
    QProcess m_proc;
    QByteArray m_log;
    int m_port = 0;
    int m_port2 = 0;
    bool m_ready = false;
};

// A subscriber on its own network thread (libmosquitto's), reconnecting by itself every second.
class MqttSubscriber {
public:
    struct Message {
        QString topic;
        QByteArray payload;
        bool retain = false;
    };

    // clientId and a kept session (clean false): the broker queues what comes while it is away.
    MqttSubscriber(int port, const QString &topic, const QString &clientId = QString())
        : m_topic(topic.toUtf8())
    {
        mosquitto_lib_init();
        const QByteArray id = clientId.toUtf8();
        m_mosq = mosquitto_new(clientId.isEmpty() ? nullptr : id.constData(), clientId.isEmpty(), this);
        mosquitto_connect_callback_set(m_mosq, [](mosquitto *m, void *obj, int rc) {
            auto *self = static_cast<MqttSubscriber *>(obj);
            if (rc == 0)
                mosquitto_subscribe(m, nullptr, self->m_topic.constData(), 1);
        });
        mosquitto_subscribe_callback_set(m_mosq, [](mosquitto *, void *obj, int, int, const int *) {
            auto *self = static_cast<MqttSubscriber *>(obj);
            const std::lock_guard<std::mutex> lock(self->m_mutex);
            ++self->m_subscriptions;
            self->m_changed.notify_all();
        });
        mosquitto_message_callback_set(m_mosq, [](mosquitto *, void *obj, const mosquitto_message *msg) {
            auto *self = static_cast<MqttSubscriber *>(obj);
            const std::lock_guard<std::mutex> lock(self->m_mutex);
            self->m_messages.push_back({QString::fromUtf8(msg->topic),
                                        QByteArray(static_cast<const char *>(msg->payload), msg->payloadlen),
                                        msg->retain});
            self->m_changed.notify_all();
        });
        mosquitto_reconnect_delay_set(m_mosq, 1, 1, false);
        mosquitto_connect_async(m_mosq, "127.0.0.1", port, 30);
        mosquitto_loop_start(m_mosq);
    }
    ~MqttSubscriber()
    {
        mosquitto_disconnect(m_mosq);
        mosquitto_loop_stop(m_mosq, false);
        mosquitto_destroy(m_mosq);
    }

    // Waits until the subscriptions made reach count (one per connection).
    bool waitSubscribed(int count = 1, int timeoutMs = 15000)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_subscriptions >= count; });
    }
    // Waits until the messages so far satisfy done.
    bool waitFor(const std::function<bool(const std::vector<Message> &)> &done, int timeoutMs = 30000)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return done(m_messages); });
    }
    std::vector<Message> messages() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_messages;
    }
    std::vector<Message> on(const QString &topic) const
    {
        std::vector<Message> out;
        for (const Message &m : messages())
            if (m.topic == topic)
                out.push_back(m);
        return out;
    }

private:
    QByteArray m_topic;
    mosquitto *m_mosq = nullptr;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Message> m_messages;
    int m_subscriptions = 0;
};

} // namespace qn::test
