// qndiag-cli --mqtt against qndiag-sim and a real mosquitto broker on a loopback port: every answer
// arrives as a live message equal to its CSV row, the status is retained and the broker's last will
// says "offline" when the car PC dies, a broker that is away for ten seconds costs the CSV and the
// data log nothing, and TLS with a test CA and credentials from a file.

#include "MqttBroker.h"
#include "SimProcess.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>

using namespace qn::test;

namespace {

const QString Status = QStringLiteral("fleet/QN 2026/status");
const QString Live = QStringLiteral("fleet/QN 2026/live");
const QString Event = QStringLiteral("fleet/QN 2026/event");
const QString Config = QStringLiteral("fleet/QN 2026/config");

QJsonObject json(const QByteArray &bytes) { return QJsonDocument::fromJson(bytes).object(); }

QString stateOf(const MqttSubscriber::Message &m) { return json(m.payload).value("state").toString(); }

// The CSV's header names and its rows' fields.
struct Csv {
    QList<QByteArray> names;
    QList<QList<QByteArray>> rows;
};

Csv readCsv(const QString &path)
{
    Csv csv;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return csv;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("ms,"))
            csv.names = line.split(',');
        else if (!line.isEmpty())
            csv.rows << line.split(',');
    }
    return csv;
}

// Every row has its live message, value for value, in order. At least once (QoS 1), a message the
// broker took just before it went away may come again after the reconnect: one of each is kept.
enum class Delivery { Once, AtLeastOnce };
void expectLiveEqualsCsv(std::vector<MqttSubscriber::Message> live, const Csv &csv, Delivery delivery = Delivery::Once)
{
    if (delivery == Delivery::AtLeastOnce) {
        std::vector<MqttSubscriber::Message> once;
        QSet<qint64> seen;
        for (const MqttSubscriber::Message &m : live)
            if (!seen.contains(json(m.payload).value("ms").toInteger())) {
                seen.insert(json(m.payload).value("ms").toInteger());
                once.push_back(m);
            }
        live = once;
    }
    ASSERT_EQ(qsizetype(live.size()), csv.rows.size());
    for (qsizetype r = 0; r < csv.rows.size(); ++r) {
        const QJsonObject o = json(live[size_t(r)].payload);
        const QList<QByteArray> &row = csv.rows[r];
        ASSERT_EQ(row.size(), csv.names.size());
        EXPECT_EQ(o.value("ms").toInteger(), row[0].toLongLong()) << "row " << r;
        EXPECT_TRUE(o.value("time").toString().endsWith(QLatin1Char('Z'))) << "row " << r;
        for (qsizetype i = 1; i < row.size(); ++i)
            EXPECT_EQ(o.value(QString::fromUtf8(csv.names[i])).toDouble(), row[i].toDouble())
                << "row " << r << " " << csv.names[i].constData();
    }
}

// qndiag-cli running on its own, read while it runs.
class Cli {
public:
    explicit Cli(const QStringList &args)
    {
        m_proc.start(QStringLiteral(QN_CLI_EXE), args);
        m_proc.waitForStarted(10000);
    }
    ~Cli()
    {
        if (m_proc.state() != QProcess::NotRunning) {
            m_proc.kill();
            m_proc.waitForFinished(5000);
        }
    }
    // Waits until standard error holds text.
    bool waitForErr(const QByteArray &text, int timeoutMs = 60000)
    {
        QElapsedTimer t;
        t.start();
        while (!err().contains(text) && t.elapsed() < timeoutMs && m_proc.state() == QProcess::Running)
            m_proc.waitForReadyRead(100);
        return err().contains(text);
    }
    void signal(int sig) { ::kill(pid_t(m_proc.processId()), sig); }
    int finish(int timeoutMs = 60000)
    {
        m_proc.waitForFinished(timeoutMs);
        err();
        return m_proc.exitStatus() == QProcess::NormalExit ? m_proc.exitCode() : -1;
    }
    QByteArray err()
    {
        m_err += m_proc.readAllStandardError();
        return m_err;
    }

private:
    QProcess m_proc;
    QByteArray m_err;
};

// Waits until done holds, looking every 50 ms, at most timeoutMs.
bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QThread::msleep(50);
    }
    return true;
}

QString url(int port, const char *scheme = "mqtt") { return QStringLiteral("%1://127.0.0.1:%2/fleet").arg(QLatin1String(scheme)).arg(port); }

} // namespace

TEST(CliMqtt, EveryAnswerArrivesAsALiveMessageEqualToItsCsvRow)
{
    MqttBroker broker;
    ASSERT_TRUE(broker.running()) << broker.log().constData();
    MqttSubscriber sub(broker.port(), QStringLiteral("fleet/#"));
    ASSERT_TRUE(sub.waitSubscribed()) << broker.log().constData();
    SimProcess sim;
    ASSERT_FALSE(sim.path().isEmpty());
    QTemporaryDir dir;
    const QString csvPath = dir.filePath("live.csv");
    const CliRun r = runCli({"--port", sim.path(), "--answers", "25", "--seconds", "120", "--csv", csvPath, "--mqtt",
                             url(broker.port())});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_TRUE(r.err.contains("publishing to mqtt://127.0.0.1:" + QByteArray::number(broker.port())))
        << r.err.constData();
    ASSERT_TRUE(sub.waitFor([](const auto &ms) {
        return std::any_of(ms.begin(), ms.end(), [](const auto &m) { return m.topic == Status && stateOf(m) == "offline"; });
    })) << r.err.constData();

    const Csv csv = readCsv(csvPath);
    ASSERT_EQ(csv.rows.size(), 25);
    expectLiveEqualsCsv(sub.on(Live), csv);

    // online first, offline at the end of the run; both retained by the broker.
    const auto status = sub.on(Status);
    ASSERT_EQ(status.size(), 2u);
    EXPECT_EQ(stateOf(status.front()), "online");
    EXPECT_EQ(json(status.front().payload).value("car").toString(), "QN 2026");
    EXPECT_EQ(json(status.front().payload).value("ecu").toString(), "QN-Sim ECU");
    EXPECT_EQ(json(status.front().payload).value("firmware").toInt(), 435);
    const auto config = sub.on(Config);
    ASSERT_EQ(config.size(), 1u);
    EXPECT_EQ(json(config[0].payload).value("CFG").toObject().value("GLS_Pos_5").toInt(), 680);
    // The simulated engine runs with good pressure from the first answer.
    QStringList events;
    for (const auto &m : sub.on(Event))
        events << json(m.payload).value("event").toString() + ' ' + json(m.payload).value("state").toString();
    EXPECT_TRUE(events.contains("IND_Engine_on once")) << events.join(", ").toStdString();
    EXPECT_TRUE(events.contains("IND_Normal_pressure once")) << events.join(", ").toStdString();

    MqttSubscriber late(broker.port(), QStringLiteral("fleet/+/+"));
    ASSERT_TRUE(late.waitFor([](const auto &ms) { return ms.size() >= 2; }));
    for (const auto &m : late.messages()) {
        EXPECT_TRUE(m.retain) << m.topic.toStdString();
        EXPECT_TRUE(m.topic == Status || m.topic == Config) << m.topic.toStdString();
    }
    EXPECT_EQ(stateOf(late.on(Status).at(0)), "offline");
}

TEST(CliMqtt, TheStatusIsRetainedAndTheLastWillSaysOfflineWhenTheCarPcIsKilled)
{
    MqttBroker broker;
    ASSERT_TRUE(broker.running()) << broker.log().constData();
    SimProcess sim;
    ASSERT_FALSE(sim.path().isEmpty());
    MqttSubscriber sub(broker.port(), Status);
    ASSERT_TRUE(sub.waitSubscribed()) << broker.log().constData();
    Cli cli({"--port", sim.path(), "--seconds", "300", "--mqtt", url(broker.port())});
    ASSERT_TRUE(sub.waitFor([](const auto &ms) { return !ms.empty(); })) << cli.err().constData();
    EXPECT_EQ(stateOf(sub.messages()[0]), "online");
    {
        // A subscriber that comes later is told at once that the car is online.
        MqttSubscriber later(broker.port(), Status);
        ASSERT_TRUE(later.waitFor([](const auto &ms) { return !ms.empty(); })) << cli.err().constData();
        EXPECT_TRUE(later.messages()[0].retain);
        EXPECT_EQ(stateOf(later.messages()[0]), "online");
    }
    cli.signal(SIGKILL);
    cli.finish();
    ASSERT_TRUE(sub.waitFor([](const auto &ms) { return ms.size() >= 2; })) << broker.log().constData();
    const QJsonObject will = json(sub.messages()[1].payload);
    EXPECT_EQ(will.value("state").toString(), "offline");
    EXPECT_EQ(will.value("car").toString(), "QN 2026");
    MqttSubscriber late(broker.port(), Status);
    ASSERT_TRUE(late.waitFor([](const auto &ms) { return !ms.empty(); }));
    EXPECT_TRUE(late.messages()[0].retain);
    EXPECT_EQ(stateOf(late.messages()[0]), "offline");
}

TEST(CliMqtt, ABrokerAwayForTenSecondsCostsTheCsvTheLogAndTheMessagesNothing)
{
    // The broker keeps the subscriber's session and what comes for it across its restart, so that
    // every message the car PC sends after it is back reaches the test, whoever reconnects first.
    MqttBroker broker({QStringLiteral("listener PORT 127.0.0.1"), QStringLiteral("allow_anonymous true"),
                       QStringLiteral("persistence true"), QStringLiteral("persistence_location DIR/"),
                       QStringLiteral("queue_qos0_messages true"), QStringLiteral("max_queued_messages 0")});
    ASSERT_TRUE(broker.running()) << broker.log().constData();
    MqttSubscriber sub(broker.port(), QStringLiteral("fleet/#"), QStringLiteral("qndiag-test-fleet"));
    ASSERT_TRUE(sub.waitSubscribed()) << broker.log().constData();
    SimProcess sim;
    ASSERT_FALSE(sim.path().isEmpty());
    QTemporaryDir dir;
    const QString csvPath = dir.filePath("live.csv");
    const QString log = dir.filePath("Log");
    // At least once: what was written to the broker as it stopped is sent again, not taken as sent.
    Cli cli({"--port", sim.path(), "--seconds", "600", "--csv", csvPath, "--log", log, "--mqtt", url(broker.port()),
             "--mqtt-qos", "1"});
    ASSERT_TRUE(cli.waitForErr("publishing to")) << cli.err().constData();
    ASSERT_TRUE(sub.waitFor([](const auto &ms) {
        return std::count_if(ms.begin(), ms.end(), [](const auto &m) { return m.topic == Live; }) >= 5;
    }));

    broker.stop();
    ASSERT_TRUE(cli.waitForErr("lost the broker")) << cli.err().constData();
    // Ten seconds away, counted in the answers the ECU gives meanwhile (8 a second): polling goes on.
    const qsizetype rowsBefore = readCsv(csvPath).rows.size();
    ASSERT_TRUE(waitUntil([&] { return readCsv(csvPath).rows.size() >= rowsBefore + 80; }, 120000))
        << "polling stopped while the broker was away: " << cli.err().constData();
    ASSERT_TRUE(broker.start()) << broker.log().constData();
    ASSERT_TRUE(cli.waitForErr("is back", 60000)) << cli.err().constData();
    // A few answers after the reconnect, then the run ends as systemd ends it.
    const qsizetype rowsBack = readCsv(csvPath).rows.size();
    ASSERT_TRUE(sub.waitFor([&](const auto &ms) {
        return std::count_if(ms.begin(), ms.end(), [](const auto &m) { return m.topic == Live; }) >= rowsBack + 5;
    }, 60000));
    cli.signal(SIGTERM);
    EXPECT_EQ(cli.finish(), 0) << cli.err().constData();
    EXPECT_TRUE(cli.err().contains("no queued message was dropped")) << cli.err().constData();

    // The CSV: a row for every answer, none held up by the broker.
    const Csv csv = readCsv(csvPath);
    ASSERT_GT(csv.rows.size(), 100);
    qint64 longestGap = 0;
    for (qsizetype i = 1; i < csv.rows.size(); ++i)
        longestGap = std::max(longestGap, csv.rows[i][0].toLongLong() - csv.rows[i - 1][0].toLongLong());
    // Generous for a busy machine, and far below the 15 s of a connect attempt or the backoff's pauses.
    EXPECT_LT(longestGap, 5000);
    // The data log: a record a second for the whole run.
    QStringList files;
    QDirIterator it(log, {QStringLiteral("*.osc")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    ASSERT_EQ(files.size(), 1);
    const qint64 records = (QFileInfo(files[0]).size() - 48) / 48;
    const qint64 seconds = csv.rows.last()[0].toLongLong() / 1000;
    EXPECT_GE(records, seconds - 1);
    EXPECT_LE(records, seconds + 2);
    // Every answer's live message, after the broker's return as before.
    ASSERT_TRUE(sub.waitFor([&](const auto &ms) {
        return std::any_of(ms.begin(), ms.end(), [](const auto &m) { return m.topic == Status && stateOf(m) == "offline"; });
    })) << cli.err().constData();
    expectLiveEqualsCsv(sub.on(Live), csv, Delivery::AtLeastOnce);
}

TEST(CliMqtt, TlsWithATestCaAndCredentialsFromAFile)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    const QString openssl = QStringLiteral("openssl");
    QByteArray out;
    // A CA, a broker certificate it signs for 127.0.0.1, and a CA that signed nothing.
    for (const char *ca : {"ca", "other"})
        ASSERT_TRUE(runTool(openssl, {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                      "-nodes", "-keyout", QString("%1.key").arg(ca), "-out", QString("%1.crt").arg(ca),
                                      "-days", "2", "-subj", QString("/CN=qndiag test %1").arg(ca)},
                            d, &out)) << out.constData();
    ASSERT_TRUE(runTool(openssl, {"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                                  "-keyout", "broker.key", "-out", "broker.csr", "-subj", "/CN=127.0.0.1"},
                        d, &out)) << out.constData();
    {
        QFile ext(dir.filePath("ext"));
        ASSERT_TRUE(ext.open(QIODevice::WriteOnly));
        ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n");
    }
    ASSERT_TRUE(runTool(openssl, {"x509", "-req", "-in", "broker.csr", "-CA", "ca.crt", "-CAkey", "ca.key",
                                  "-CAcreateserial", "-out", "broker.crt", "-days", "2", "-extfile", "ext"},
                        d, &out)) << out.constData();
    ASSERT_TRUE(runTool(QStringLiteral("mosquitto_passwd"), {"-b", "-c", "passwords", "car-pc", "s3cret pass"}, d, &out))
        << out.constData();
    for (const char *f : {"broker.key", "passwords"})
        QFile::setPermissions(dir.filePath(f), QFile::ReadOwner | QFile::WriteOwner);
    const QString credentials = dir.filePath("credentials");
    {
        QFile f(credentials);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("car-pc\ns3cret pass\n");
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    const QString wrong = dir.filePath("wrong");
    {
        QFile f(wrong);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("car-pc\nguess\n");
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }

    // The cars speak TLS with a password; the test listens in plain on a second port.
    MqttBroker broker({QStringLiteral("per_listener_settings true"), QStringLiteral("listener PORT 127.0.0.1"),
                       QStringLiteral("cafile %1/ca.crt").arg(d), QStringLiteral("certfile %1/broker.crt").arg(d),
                       QStringLiteral("keyfile %1/broker.key").arg(d), QStringLiteral("allow_anonymous false"),
                       QStringLiteral("password_file %1/passwords").arg(d), QStringLiteral("listener PORT2 127.0.0.1"),
                       QStringLiteral("allow_anonymous true")});
    ASSERT_TRUE(broker.running()) << broker.log().constData();
    MqttSubscriber sub(broker.port2(), QStringLiteral("fleet/#"));
    ASSERT_TRUE(sub.waitSubscribed()) << broker.log().constData();
    SimProcess sim;
    ASSERT_FALSE(sim.path().isEmpty());

    // Each run lasts until what it is checked for has happened, however long the handshake takes.
    const QString csvPath = dir.filePath("live.csv");
    {
        Cli cli({"--port", sim.path(), "--seconds", "600", "--csv", csvPath, "--mqtt", url(broker.port(), "mqtts"),
                 "--mqtt-ca", dir.filePath("ca.crt"), "--mqtt-credentials", credentials, "--mqtt-qos", "1"});
        ASSERT_TRUE(cli.waitForErr("publishing to")) << cli.err().constData() << broker.log().constData();
        ASSERT_TRUE(sub.waitFor([](const auto &ms) {
            return std::count_if(ms.begin(), ms.end(), [](const auto &m) { return m.topic == Live; }) >= 4;
        })) << cli.err().constData();
        cli.signal(SIGTERM);
        EXPECT_EQ(cli.finish(), 0) << cli.err().constData();
        EXPECT_FALSE(cli.err().contains("s3cret")) << cli.err().constData();
    }
    ASSERT_TRUE(sub.waitFor([](const auto &ms) {
        return std::any_of(ms.begin(), ms.end(), [](const auto &m) { return m.topic == Status && stateOf(m) == "offline"; });
    })) << broker.log().constData();
    expectLiveEqualsCsv(sub.on(Live), readCsv(csvPath));

    // A broker the CA does not vouch for, a wrong password: said on stderr, and the run goes on.
    struct Case {
        QString ca, credentials;
        QByteArray said;
    };
    for (const Case &c : {Case{dir.filePath("other.crt"), credentials, "TLS"}, Case{dir.filePath("ca.crt"), wrong, "refused"}}) {
        const QString other = dir.filePath("other.csv");
        QFile::remove(other);
        Cli bad({"--port", sim.path(), "--seconds", "600", "--csv", other, "--mqtt", url(broker.port(), "mqtts"),
                 "--mqtt-ca", c.ca, "--mqtt-credentials", c.credentials});
        EXPECT_TRUE(bad.waitForErr("cannot reach the broker mqtts://127.0.0.1:" + QByteArray::number(broker.port())))
            << bad.err().constData();
        ASSERT_TRUE(waitUntil([&] { return readCsv(other).rows.size() >= 4; }, 60000)) << bad.err().constData();
        bad.signal(SIGTERM);
        EXPECT_EQ(bad.finish(), 0) << bad.err().constData();
        EXPECT_TRUE(bad.err().contains(c.said)) << bad.err().constData();
        EXPECT_FALSE(bad.err().contains("s3cret") || bad.err().contains("guess")) << bad.err().constData();
    }
}

TEST(CliMqtt, WrongBrokerOptionsEndTheRunAtOnceWithOneLine)
{
    QTemporaryDir dir;
    const QString ca = dir.filePath("ca.pem");
    {
        QFile f(ca);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n");
    }
    const QString notPem = dir.filePath("notes.txt");
    {
        QFile f(notPem);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("just notes\n");
    }
    struct Case {
        QStringList args;
        QByteArray said;
    };
    const QString missing = dir.filePath("missing");
    for (const Case &c : {Case{{"--mqtt", "http://broker/fleet"}, "mqtt:// or mqtts://"},
                          Case{{"--mqtt", "mqtt://user:pw@broker/fleet"}, "--mqtt-credentials"},
                          Case{{"--mqtt", "mqtt://broker:99999/fleet"}, "port"},
                          Case{{"--mqtt", "mqtt://broker/fleet/#"}, "wildcards"},
                          Case{{"--mqtt", "mqtts://broker/fleet", "--mqtt-ca", missing}, "cannot read the CA file"},
                          Case{{"--mqtt", "mqtts://broker/fleet", "--mqtt-ca", notPem}, "no PEM certificate"},
                          Case{{"--mqtt", "mqtt://broker/fleet", "--mqtt-ca", ca}, "mqtts://"},
                          Case{{"--mqtt", "mqtt://broker/fleet", "--mqtt-credentials", missing}, "cannot read the credentials file"},
                          Case{{"--mqtt", "mqtt://broker/fleet", "--mqtt-credentials", dir.path()}, "cannot read the credentials file"},
                          Case{{"--mqtt", "mqtt://broker/fleet", "--mqtt-qos", "2"}, "0 or 1"},
                          Case{{"--mqtt", "mqtt://broker/fleet", "--mqtt-every", "0"}, "1 to 3600"},
                          Case{{"--mqtt-qos", "1"}, "goes with --mqtt"}}) {
        const CliRun r = runCli(QStringList{"--port", "/dev/qndiag-no-such-port"} + c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args.join(' ').toStdString() << ": " << r.err.constData();
        EXPECT_TRUE(r.err.contains(c.said)) << c.args.join(' ').toStdString() << ": " << r.err.constData();
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.constData();
    }
}

TEST(CliMqtt, AReaderOfTheCsvThatGoesAwayEndsTheRunAsAFailedFile)
{
    // libmosquitto keeps SIGPIPE from ending the program: the closed pipe is seen at the write.
    SimProcess sim;
    ASSERT_FALSE(sim.path().isEmpty());
    QProcess shell;
    shell.start(QStringLiteral("bash"),
                {"-c", R"("$0" "$@" | head -n 2 > /dev/null; exit "${PIPESTATUS[0]}")", QStringLiteral(QN_CLI_EXE),
                 "--port", sim.path(), "--seconds", "120", "--csv", "-", "--mqtt", url(qn::test::freeLoopbackPort())});
    ASSERT_TRUE(shell.waitForFinished(60000));
    const QByteArray err = shell.readAllStandardError();
    EXPECT_EQ(shell.exitCode(), 5) << err.constData();
    EXPECT_TRUE(err.contains("cannot write -")) << err.constData();
}
