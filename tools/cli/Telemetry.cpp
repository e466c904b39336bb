#include "Telemetry.h"

#include "app/Version.h"
#include "config/DataLog.h"
#include "platform/IniFile.h"
#include "records/Config_Record.h"
#include "ui/Language.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <mosquitto.h>

namespace qn::cli {

namespace {

QString timeText(const QDateTime &utc) { return utc.toUTC().toString(Qt::ISODateWithMs); }

QByteArray compact(const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

} // namespace

QString topicLevel(const QString &carNumber)
{
    QString level = DataLog::vehicleName(carNumber);
    level.replace(QLatin1Char('+'), QLatin1Char('_')).replace(QLatin1Char('#'), QLatin1Char('_'));
    // Topics that begin with $ are the broker's own; the car's level is the first without a prefix.
    if (level.startsWith(QLatin1Char('$')))
        level[0] = QLatin1Char('_');
    // Characters that a topic may not hold (noncharacters such as U+FFFE) would make the broker
    // link refuse every message of the car.
    QString out;
    for (qsizetype i = 0; i < level.size();) {
        const qsizetype len =
            level[i].isHighSurrogate() && i + 1 < level.size() && level[i + 1].isLowSurrogate() ? 2 : 1;
        const QString one = level.mid(i, len);
        const QByteArray bytes = one.toUtf8();
        out += mosquitto_validate_utf8(bytes.constData(), int(bytes.size())) == MOSQ_ERR_SUCCESS ? one
                                                                                                  : QStringLiteral("_");
        i += len;
    }
    return out;
}

CarTopics carTopics(const QString &prefix, const QString &carNumber)
{
    const QString base = (prefix.isEmpty() ? QString() : prefix + QLatin1Char('/')) + topicLevel(carNumber) +
                         QLatin1Char('/');
    return {base + QStringLiteral("status"), base + QStringLiteral("live"), base + QStringLiteral("event"),
            base + QStringLiteral("config")};
}

QByteArray statusJson(const QString &state, const Config_Record &c, unsigned firmware)
{
    QJsonObject o;
    o.insert(QStringLiteral("state"), state);
    o.insert(QStringLiteral("ecu"), c.ECU_Name);
    o.insert(QStringLiteral("version"), c.ECU_Version);
    o.insert(QStringLiteral("date"), c.ECU_Date);
    o.insert(QStringLiteral("firmware"), qint64(firmware));
    o.insert(QStringLiteral("car"), c.CAR_Numder);
    o.insert(QStringLiteral("program"), QStringLiteral("%1 %2").arg(QLatin1String(ProgramName),
                                                                       QLatin1String(ProgramVersion)));
    return compact(o);
}

QByteArray liveJson(qint64 ms, const QDateTime &utc, const QStringList &names, const QStringList &values)
{
    QJsonObject o;
    o.insert(QStringLiteral("ms"), ms);
    o.insert(QStringLiteral("time"), timeText(utc));
    for (qsizetype i = 0; i < names.size() && i < values.size(); ++i) {
        // The CSV's text, as a number: "12.50" and 12.5 are the same value.
        bool ok = false;
        const double v = values[i].toDouble(&ok);
        o.insert(names[i], ok ? QJsonValue(v) : QJsonValue(values[i]));
    }
    return compact(o);
}

QByteArray eventJson(const QString &key, const QString &text, const QString &state, qint64 ms, const QDateTime &utc)
{
    QJsonObject o;
    o.insert(QStringLiteral("event"), key);
    o.insert(QStringLiteral("text"), text);
    o.insert(QStringLiteral("state"), state);
    o.insert(QStringLiteral("ms"), ms);
    o.insert(QStringLiteral("time"), timeText(utc));
    return compact(o);
}

QByteArray configJson(const Config_Record &c)
{
    // The sections of the vehicle index, written by the same functions as the index.
    IniFile ini;
    writeEcuSection(ini, c);
    writeConfigSection(ini, c);
    QJsonObject o;
    for (const QString &section : ini.sections()) {
        QJsonObject s;
        for (const auto &[key, value] : ini.entries(section)) {
            bool isNumber = false;
            const qint64 n = value.toLongLong(&isNumber);
            s.insert(key, isNumber && section != QLatin1String("ECU") ? QJsonValue(n) : QJsonValue(value));
        }
        o.insert(section, s);
    }
    return compact(o);
}

Telemetry::Telemetry(Deps deps) : m_d(std::move(deps)), m_every(m_d.timers, 1000)
{
    m_every.onTimer = [this] {
        m_every.setEnabled(false);
        publishLatest();
        m_every.setEnabled(true);
    };
}

void Telemetry::linkUp(unsigned firmware, const QStringList &names)
{
    if (m_up || m_ended)
        return;
    m_up = true;
    m_firmware = firmware;
    m_names = names;
    m_topics = carTopics(m_d.prefix, m_d.config.CAR_Numder);
    m_d.link.setRetained(m_topics.status, statusJson(QStringLiteral("online"), m_d.config, firmware));
    if (m_configRead)
        configuration();
    m_d.link.start(m_topics.status, statusJson(QStringLiteral("offline"), m_d.config, firmware));
    if (m_d.everySeconds > 0) {
        m_every.setInterval(m_d.everySeconds * 1000);
        m_every.setEnabled(true);
    }
}

void Telemetry::answer(qint64 ms, const QDateTime &utc, const QStringList &values)
{
    if (!m_up || m_ended)
        return;
    if (m_d.everySeconds <= 0) {
        m_d.link.post(m_topics.live, liveJson(ms, utc, m_names, values));
        return;
    }
    m_lastMs = ms;
    m_lastUtc = utc;
    m_lastValues = values;
    m_fresh = true;
}

void Telemetry::publishLatest()
{
    // An ECU that has stopped answering sends no values again: a dashboard sees them age.
    if (!m_fresh)
        return;
    m_fresh = false;
    m_d.link.post(m_topics.live, liveJson(m_lastMs, m_lastUtc, m_names, m_lastValues));
}

void Telemetry::statusByte(uint8_t status, qint64 ms, const QDateTime &utc)
{
    if (!m_up || m_ended || (m_statusSeen && status == m_status))
        return;
    const Language::Session session(m_d.language);
    // The first byte is measured against one where every bit differs: a car that comes online
    // parked says that its engine is off, since events are not retained for a late subscriber.
    const uint8_t before = m_statusSeen ? m_status : uint8_t(~status);
    m_statusSeen = true;
    for (const StatusStrip::Change &c : StatusStrip::changes(before, status)) {
        const QString key = QString::fromLatin1(c.key);
        QString state;
        switch (c.kind) {
        case StatusStrip::Change::Begin:
            if (m_active.contains(key))
                continue;
            m_active.insert(key);
            state = QStringLiteral("begin");
            break;
        case StatusStrip::Change::End:
            // Only what was said to begin is said to end.
            if (!m_active.remove(key))
                continue;
            state = QStringLiteral("end");
            break;
        case StatusStrip::Change::Once:
            state = QStringLiteral("once");
            break;
        }
        m_d.link.post(m_topics.event, eventJson(key, m_d.language.text(key), state, ms, utc));
    }
    m_status = status;
}

void Telemetry::configuration()
{
    // The link comes up before the configuration is read: no summary of a configuration not read.
    m_configRead = true;
    if (!m_up || m_ended)
        return;
    QByteArray config = configJson(m_d.config);
    if (config == m_config)
        return;
    m_config = config;
    m_d.link.setRetained(m_topics.config, m_config);
}

void Telemetry::end(const QString &state)
{
    if (m_ended)
        return;
    m_ended = true;
    m_every.setEnabled(false);
    if (m_up) {
        if (m_fresh)
            publishLatest();
        m_d.link.setRetained(m_topics.status, statusJson(state, m_d.config, m_firmware));
    }
    m_d.link.finish();
}

} // namespace qn::cli
