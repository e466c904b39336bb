// What the monitor publishes about its car: the topics, the JSON of each message, the events of
// the status byte and the live values every N seconds, against a fake broker in virtual time.

#include "FakeBroker.h"
#include "Output.h"
#include "Telemetry.h"
#include "app/Version.h"
#include "records/Config_Record.h"
#include "records/LiveValues.h"
#include "ui/Language.h"
#include "ui/STS_Record.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace qn;
using namespace qn::cli;
using qn::test::FakeBroker;

namespace {

// Parses a payload as JSON. A parse error fails the current test and prints the payload, but the
// object is still returned, empty when the payload is not an object, so the later expectations
// report against it.
QJsonObject parse(const QByteArray &json)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json.constData();
    return doc.object();
}

// Builds one Telemetry on an MqttLink whose connections come from the fake broker, with both timed
// by one virtual clock. everySeconds is the live interval handed to Telemetry::Deps, and it is 0
// unless a test passes one. Members are built in declaration order, so clock, broker, settings,
// config and language exist before link and telemetry take references to them.
struct TelemetryUnderTest {
    explicit TelemetryUnderTest(int everySeconds = 0)
        : language(settings, QString(), QStringLiteral("en")),
          link(MqttLink::Deps{clock, [this] { return broker.make(); }, [](const QString &) {}, QStringLiteral("b"), 0,
                              MqttLink::DefaultCapacity, [] { return 1.0; }}),
          telemetry(Telemetry::Deps{clock, link, config, language, QStringLiteral("fleet/east"), everySeconds})
    {
        // Filled in after construction. These record values are what the status and configuration
        // messages are expected to carry in the tests below.
        settings.Run_App = true;
        settings.Language = QStringLiteral("English");
        config.CAR_Numder = QStringLiteral("QN 2026");
        config.ECU_Name = QStringLiteral("QN-Sim ECU");
        config.ECU_Version = QStringLiteral("4.35");
        config.ECU_Date = QStringLiteral("2026-11-01");
        config.Switch_byte_3 = 0x40;
        config.GLS_Options = 0x01;
    }
    // Brings the link up and lets the broker accept it. It then delivers everything queued, so the
    // online status is already received when a test starts checking.
    void up()
    {
        // liveValueNames is called inside a Language session, as it is in the live JSON test.
        const Language::Session session(language);
        // 435 comes back as the "firmware" field of the online status.
        telemetry.linkUp(435, liveValueNames(language));
        broker.accept();
        broker.deliverEverything();
    }
    VirtualClock clock;
    FakeBroker broker;
    STS_Record settings;
    Config_Record config;
    Language language;
    MqttLink link;
    Telemetry telemetry;
};

// A fixed UTC instant with a millisecond part, so the live JSON test can check the ISO text with
// milliseconds and a Z suffix.
const QDateTime At = QDateTime(QDate(2026, 12, 13), QTime(14, 28, 5, 120), Qt::UTC);

} // namespace

TEST(Telemetry, TheCarNumberIsOneSafeTopicLevel)
{
    struct Case {
        const char *car;
        const char *level;
    };
    // Each pair is a car number and its expected topic level. Empty or blank numbers become
    // "Noname". Characters such as '/', '#', '+' and '$' become one underscore each, so "#1+2"
    // gives "_1_2". The escape and bracket of "A\x1b[31m" become two underscores. ".." becomes a
    // single underscore. Non-ASCII letters and the four-byte character pass unchanged.
    for (const Case &c : {Case{"QN 2026", "QN 2026"}, Case{"", "Noname"}, Case{"   ", "Noname"},
                          Case{"AB/12", "AB_12"}, Case{"#1+2", "_1_2"}, Case{"$SYS", "_SYS"},
                          Case{"A\x1b[31m", "A__31m"}, Case{"..", "_"}, Case{"K\xc3\xb6ln", "K\xc3\xb6ln"},
                          Case{"A\xef\xbf\xbe" "1", "A_1"}, Case{"\xf0\x9f\x9a\x95", "\xf0\x9f\x9a\x95"}})
        EXPECT_EQ(topicLevel(QString::fromUtf8(c.car)), QString::fromUtf8(c.level)) << c.car;

    const CarTopics t = carTopics(QStringLiteral("fleet/east"), QStringLiteral("AB/12"));
    EXPECT_EQ(t.status, QStringLiteral("fleet/east/AB_12/status"));
    EXPECT_EQ(t.live, QStringLiteral("fleet/east/AB_12/live"));
    EXPECT_EQ(t.event, QStringLiteral("fleet/east/AB_12/event"));
    EXPECT_EQ(t.config, QStringLiteral("fleet/east/AB_12/config"));
    EXPECT_EQ(carTopics(QString(), QString()).status, QStringLiteral("Noname/status"));
}

TEST(Telemetry, StatusIsRetainedOnlineWithTheOfflineWillAndEndsWithTheRunsLastState)
{
    // Run once for each last state, so end() is shown to publish whatever state it is given, not
    // only the will's "offline".
    for (const char *last : {"offline", "link-lost"}) {
        TelemetryUnderTest t;
        t.up();
        EXPECT_EQ(t.broker.willTopic, QStringLiteral("fleet/east/QN 2026/status"));
        const QJsonObject will = parse(t.broker.will);
        EXPECT_EQ(will.value("state").toString(), QStringLiteral("offline"));
        const std::vector<QByteArray> status = t.broker.receivedOn(t.telemetry.topics().status);
        // Exactly one status message after up(): the online announcement and nothing before it.
        ASSERT_EQ(status.size(), 1u);
        const QJsonObject online = parse(status[0]);
        EXPECT_EQ(online.value("state").toString(), QStringLiteral("online"));
        EXPECT_EQ(online.value("ecu").toString(), QStringLiteral("QN-Sim ECU"));
        EXPECT_EQ(online.value("version").toString(), QStringLiteral("4.35"));
        EXPECT_EQ(online.value("date").toString(), QStringLiteral("2026-11-01"));
        EXPECT_EQ(online.value("firmware").toInt(), 435);
        EXPECT_EQ(online.value("car").toString(), QStringLiteral("QN 2026"));
        EXPECT_EQ(online.value("program").toString(), QStringLiteral("qndiag-cli ") + QLatin1String(ProgramVersion));
        // Seven keys pin the field set, so an extra or missing field fails here.
        EXPECT_EQ(online.keys().size(), 7);
        // Every message on a status or config topic must carry the retain flag.
        for (const FakeBroker::Message &m : t.broker.received) {
            if (m.topic.endsWith(QLatin1String("/status")) || m.topic.endsWith(QLatin1String("/config"))) {
                EXPECT_TRUE(m.retain) << m.topic.toStdString();
            }
        }

        t.telemetry.end(QString::fromLatin1(last));
        t.broker.deliverEverything();
        // After end() and delivery the link reports itself finished, and the last status is the
        // state passed to end().
        EXPECT_TRUE(t.link.finished());
        EXPECT_EQ(parse(t.broker.receivedOn(t.telemetry.topics().status).back()).value("state").toString(),
                  QString::fromLatin1(last));
    }
}

TEST(Telemetry, ConfigHoldsTheVehicleIndexSectionsOnceReadAndIsSentAgainOnlyWhenItChanges)
{
    TelemetryUnderTest t;
    t.up();
    // The link comes up before the configuration answer: nothing of a configuration not read.
    EXPECT_TRUE(t.broker.receivedOn(t.telemetry.topics().config).empty());
    t.telemetry.configuration();
    t.broker.deliverEverything();
    std::vector<QByteArray> config = t.broker.receivedOn(t.telemetry.topics().config);
    ASSERT_EQ(config.size(), 1u);
    const QJsonObject o = parse(config[0]);
    EXPECT_EQ(o.value("ECU").toObject().value("Name").toString(), QStringLiteral("QN-Sim ECU"));
    EXPECT_EQ(o.value("ECU").toObject().value("Version").toString(), QStringLiteral("4.35"));
    const QJsonObject cfg = o.value("CFG").toObject();
    EXPECT_EQ(cfg.value("Switch_byte_3").toInt(), 0x40);
    // GLS_Invert is 1 here, following GLS_Options = 0x01 set in the fixture.
    EXPECT_EQ(cfg.value("GLS_Invert").toInt(), 1);
    EXPECT_EQ(cfg.value("CNP_Km_Hour_On").toInt(), 0);
    EXPECT_TRUE(cfg.contains("GLS_Pos_5"));

    // An unchanged record publishes nothing, so the count stays at one.
    t.telemetry.configuration();
    t.broker.deliverEverything();
    EXPECT_EQ(t.broker.receivedOn(t.telemetry.topics().config).size(), 1u);
    // With Cut_Off_Flags = 0x20 the derived CNP_Km_Hour_On turns from 0 to 1. The changed content
    // makes a second message.
    t.config.Cut_Off_Flags = 0x20;
    t.telemetry.configuration();
    t.broker.deliverEverything();
    config = t.broker.receivedOn(t.telemetry.topics().config);
    ASSERT_EQ(config.size(), 2u);
    EXPECT_EQ(parse(config[1]).value("CFG").toObject().value("CNP_Km_Hour_On").toInt(), 1);
}

TEST(Telemetry, LiveCarriesTheCsvRowsValuesByName)
{
    STS_Record settings;
    settings.Run_App = true;
    settings.Language = QStringLiteral("English");
    Language english(settings, QString(), QStringLiteral("en"));
    const Language::Session session(english);
    LiveTable live;
    live.setValue(LV_RPM, 2450);
    // Two decimals make the raw 1387 render as 13.87 in the text row, and it comes back as that
    // number in the JSON.
    live[LV_Battery].decimals = 2;
    live.setValue(LV_Battery, 1387);
    live.setValue(LV_TVaporizer, -12);
    const QStringList names = liveValueNames(english);
    const QStringList row = liveValueTexts(live);
    // liveJson is called directly, with no link or broker involved.
    const QJsonObject o = parse(liveJson(1234, At, names, row));
    EXPECT_EQ(o.value("ms").toInteger(), 1234);
    EXPECT_EQ(o.value("time").toString(), QStringLiteral("2026-12-13T14:28:05.120Z"));
    // "ms", "time" and one key per name. Two equal names would merge into one key and fail this
    // count.
    ASSERT_EQ(o.keys().size(), LiveCount + 2);
    for (int i = 0; i < LiveCount; ++i)
        EXPECT_EQ(o.value(names[i]).toDouble(), row[i].toDouble()) << names[i].toStdString();
    // Live ids start at 1 while the name list starts at 0, hence the "- 1".
    EXPECT_EQ(o.value(names[LV_RPM - 1]).toDouble(), 2450);
    EXPECT_EQ(o.value(names[LV_Battery - 1]).toDouble(), 13.87);
}

TEST(Telemetry, EventsBeginEndAndHappenAsTheStatusStripSaysAndOnlyWhatBeganEnds)
{
    struct Case {
        std::vector<uint8_t> bytes;
        QStringList events;
    };
    // Each case is a run of status bytes and the events expected from it, in order. "once" marks a
    // momentary event, while "begin" and "end" bracket a lasting state. An "end" appears only
    // after its own "begin".
    const Case cases[] = {
        // Engine on with good pressure, the pressure drops and comes back, cruise, the engine stops.
        {{0x03, 0x01, 0x03, 0x23, 0x23, 0x03, 0x02},
         {"IND_Engine_on once", "IND_Normal_pressure once", "IND_Low_pressure begin", "IND_Low_pressure end",
          "IND_Normal_pressure once", "IND_Cruise begin", "IND_Cruise end", "IND_Engine_off begin"}},
        // A car that comes online parked says so from its first byte, then starts.
        {{0x00, 0x00, 0x03},
         {"IND_Engine_off begin", "IND_Low_pressure begin", "IND_Engine_off end", "IND_Engine_on once",
          "IND_Low_pressure end", "IND_Normal_pressure once"}},
    };
    for (const Case &c : cases) {
        TelemetryUnderTest t;
        t.up();
        // Every byte gets ms 100 and the same time, which is why each event must carry ms 100.
        for (uint8_t status : c.bytes)
            t.telemetry.statusByte(status, 100, At);
        t.broker.deliverEverything();
        QStringList seen;
        for (const QByteArray &json : t.broker.receivedOn(t.telemetry.topics().event)) {
            const QJsonObject o = parse(json);
            seen << o.value("event").toString() + QLatin1Char(' ') + o.value("state").toString();
            EXPECT_FALSE(o.value("text").toString().isEmpty());
            EXPECT_EQ(o.value("ms").toInteger(), 100);
        }
        // The comparison is on the whole list, so both order and count matter.
        EXPECT_EQ(seen, c.events);
    }
}

TEST(Telemetry, EveryNSecondsTheLatestAnswerGoesOutOnceAndAStalledEcuSendsNothingAgain)
{
    // A live interval of 5 seconds.
    TelemetryUnderTest t(5);
    t.up();
    QStringList row(LiveCount, QStringLiteral("1"));
    // Four answers arrive inside the first period. Only the latest one, at 4900, may be published
    // when the clock reaches 5000.
    for (int ms : {100, 1100, 2100, 4900}) {
        row[0] = QString::number(ms);
        t.telemetry.answer(ms, At, row);
    }
    // Nothing goes out before the period ends, however many answers came in.
    EXPECT_TRUE(t.broker.receivedOn(t.telemetry.topics().live).empty());
    t.clock.advance(5000);
    t.broker.deliverEverything();
    std::vector<QByteArray> live = t.broker.receivedOn(t.telemetry.topics().live);
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(parse(live[0]).value("ms").toInteger(), 4900);
    // Two whole periods without an answer: the last message is not repeated.
    t.clock.advance(10000); // no answer meanwhile
    t.broker.deliverEverything();
    EXPECT_EQ(t.broker.receivedOn(t.telemetry.topics().live).size(), 1u);
    t.telemetry.answer(15500, At, row);
    // end() publishes the answer still held for the next period before the link closes.
    t.telemetry.end(QStringLiteral("offline")); // the last values are not kept back
    t.broker.deliverEverything();
    live = t.broker.receivedOn(t.telemetry.topics().live);
    ASSERT_EQ(live.size(), 2u);
    EXPECT_EQ(parse(live[1]).value("ms").toInteger(), 15500);
}
