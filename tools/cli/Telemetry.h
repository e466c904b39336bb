#pragma once
// What qndiag-cli tells a fleet's broker about its car, under PREFIX/<car>/:
//   status  (retained) {"state":"online"|"offline"|"link-lost","ecu","version","date","firmware",
//           "car","program"}; the broker itself publishes "offline" (the last will) when the car PC
//           vanishes without a word;
//   live    the 24 live values by their English short names, in real units as the CSV row of the
//           same answer, with "ms" since the link came up and "time" (UTC); per answer, or the
//           latest every N seconds;
//   event   the status strip's conditions as they begin and end, and its one-off events;
//   config  (retained) the ECU identity and configuration as the data log's vehicle index holds them.

#include "MqttLink.h"
#include "data/StatusStrip.h"
#include "platform/TTimer.h"

#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

namespace qn {
class Language;
struct Config_Record;
} // namespace qn

namespace qn::cli {

inline constexpr const char *ProgramName = "qndiag-cli";

// The car number as one topic level: the data log's vehicle name (no separator, no control
// character, "Noname" for none) without the subscribers' wildcards and a leading "$".
QString topicLevel(const QString &carNumber);

struct CarTopics {
    QString status, live, event, config;
};
CarTopics carTopics(const QString &prefix, const QString &carNumber);

QByteArray statusJson(const QString &state, const Config_Record &c, unsigned firmware);
// names and values as the CSV's header and row.
QByteArray liveJson(qint64 ms, const QDateTime &utc, const QStringList &names, const QStringList &values);
QByteArray eventJson(const QString &key, const QString &text, const QString &state, qint64 ms, const QDateTime &utc);
QByteArray configJson(const Config_Record &c);

class Telemetry {
public:
    struct Deps {
        TimerHost &timers;
        MqttLink &link;
        const Config_Record &config;
        Language &language; // the events' English texts
        QString prefix;
        int everySeconds = 0; // 0: a live message per answer
    };

    explicit Telemetry(Deps deps);

    // The ECU link is up: the car's topics are fixed by its number, and the broker is reached.
    void linkUp(unsigned firmware, const QStringList &names);
    // A decoded answer, with the values as its CSV row.
    void answer(qint64 ms, const QDateTime &utc, const QStringList &values);
    // The status byte of the same answer.
    void statusByte(uint8_t status, qint64 ms, const QDateTime &utc);
    // A configuration answer was decoded (while connecting, and whenever it is read again).
    void configuration();
    // The run ends: the last status ("offline" or "link-lost"), then the link closes.
    void end(const QString &state);

    const CarTopics &topics() const { return m_topics; }

private:
    void publishLatest();

    Deps m_d;
    TTimer m_every;
    CarTopics m_topics;
    QStringList m_names;
    unsigned m_firmware = 0;
    bool m_up = false;
    bool m_ended = false;
    uint8_t m_status = 0;
    bool m_statusSeen = false;
    QSet<QString> m_active; // conditions that have begun and not ended
    bool m_configRead = false;
    QByteArray m_config;
    // The latest answer, for --mqtt-every.
    qint64 m_lastMs = 0;
    QDateTime m_lastUtc;
    QStringList m_lastValues;
    bool m_fresh = false;
};

} // namespace qn::cli
