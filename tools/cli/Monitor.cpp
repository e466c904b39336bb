#include "Monitor.h"

#include "app/Version.h"
#include "config/FuelCalc.h"
#include "link/Unit_ComPort.h"
#include "platform/Clock.h"
#include "ui/Folders.h"

#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QStandardPaths>
#include <QFileInfo>
#include <cstdio>

namespace qn::cli {

namespace {
// The connect attempt ends when the connecting message's countdown would: 200 steps of 100 ms.
constexpr int ConnectTimeoutMs = 200 * 100;
} // namespace

Monitor::Monitor(Options options)
    : m_options(std::move(options)),
      m_language(m_settings, m_options.programDir + QStringLiteral("/Language"), QStringLiteral("en")),
      m_temperatures(m_options.programDir + QStringLiteral("/qndiag.dat"), [](const QString &t) { printErr(t); }),
      m_connectTimeout(m_timers, ConnectTimeoutMs),
      m_runTime(m_timers, 1000),
      m_event14(m_timers, 2000),
      m_summary(m_timers, 1000)
{
    // The monitor speaks English and talks to a serial port.
    m_settings.Run_App = true;
    m_settings.Language = QStringLiteral("English");
    m_settings.CON_Type = false;
    m_settings.CON_Port = m_options.port;

    m_link = std::make_unique<DeviceLink>(DeviceLink::Deps{
        m_timers, m_settings, m_config, m_live,
        [this](uint16_t reading) { return m_temperatures.lookup(reading); }, this, this,
        dieselEstimate(m_settings)});
    m_remote = std::make_unique<RemoteControl>(RemoteControl::Deps{
        m_timers, m_config, m_settings, m_live, m_link->ecu, m_link->script.keys(), {}});
    m_level = std::make_unique<LevelSensor>(LevelSensor::Deps{m_config, m_settings, m_live, m_link->ecu, m_language});
    m_link->onEstablished = [this] { established(); };
    m_link->onLost = [this] { finish(LinkLost); };
    m_link->reportScriptError = [](const QString &text) { printErr(QString(text).replace(QLatin1String("\n\r"), QLatin1String("; "))); };
    // Event 14 re-reads the configuration two seconds later (key 7).
    m_link->postEvent = [this](int code, int delay) {
        if (code != 14)
            return;
        m_event14.setEnabled(false);
        m_event14.setInterval(delay);
        m_event14.setEnabled(true);
    };
    m_event14.onTimer = [this] {
        m_event14.setEnabled(false);
        m_link->script.keys().push(7);
    };
    m_connectTimeout.onTimer = [this] {
        m_connectTimeout.setEnabled(false);
        showMessage(MsgKind::ConnectFailed, QStringLiteral("MSG_Connect_Failed"), MsgColour::Warning);
        finish(ConnectFailed);
    };
    m_runTime.onTimer = [this] {
        m_runTime.setEnabled(false);
        finish(m_endCode);
    };
    m_summary.onTimer = [this] { printSummary(); };
    if (m_options.mqtt) {
        const BrokerConfig broker = m_options.broker;
        m_mqtt = std::make_unique<MqttLink>(MqttLink::Deps{
            m_timers, [broker] { return std::make_unique<MosquittoSession>(broker); },
            [](const QString &line) { printErr(line); }, broker.address.display(), m_options.mqttQos,
            MqttLink::DefaultCapacity, {}});
        m_telemetry = std::make_unique<Telemetry>(Telemetry::Deps{m_timers, *m_mqtt, m_config, m_language,
                                                                  broker.address.prefix, m_options.mqttEvery});
    }
    if (!m_options.record.isEmpty()) {
        m_recorder = std::make_unique<Recorder>(Recorder::Deps{m_clock, m_config, m_live});
        m_recorder->onWriteError = [this](const QString &error) {
            printErr(QStringLiteral("cannot write %1: %2 (the samples are kept and written later)")
                         .arg(m_recorder->fileName(), error));
        };
        m_recorder->onFileChanged = [](const Recorder::FileChange &change) {
            if (change.samplesInPrevious > 0)
                printErr(QStringLiteral("%1 is no longer there (with the %2 samples written to it); the recording "
                                        "goes on in %3")
                             .arg(change.previous, QString::number(change.samplesInPrevious), change.current));
            else
                printErr(QStringLiteral("%1 was taken by another file; the recording goes in %2")
                             .arg(change.previous, change.current));
            printOut(QStringLiteral("recording %1").arg(change.current));
        };
    }
}

Monitor::~Monitor()
{
    if (m_link)
        m_link->stopAndRelease();
}

bool Monitor::start()
{
    if (m_options.log) {
        // The same files as the window's, in the window's data folder unless told otherwise.
        QString folder = m_options.logDir;
        if (folder.isEmpty()) {
            const InitPathsResult paths =
                InitPaths(m_options.programDir + QStringLiteral("/qndiag"),
                          QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
            if (!paths.ok()) {
                printErr(paths.error);
                finish(Usage);
                return false;
            }
            folder = paths.paths.logFolder;
        }
        m_settings.LOG_Active = true;
        m_settings.LOG_Frequency = m_options.logEvery;
        m_log = std::make_unique<DataLog>(DataLog::Deps{m_timers, systemClock(), m_settings, m_config, m_live,
                                                        m_language, QDir::cleanPath(folder),
                                                        QStringLiteral("qndiag"), QLatin1String(ProgramVersion)});
        // One logger per Log folder: refused before the port is opened. A folder that cannot be
        // written yet is not refused; the logger reports it and tries again every period.
        QString reason;
        if (!m_log->claimFolder(&reason) && m_log->folderHolder() > 0) {
            printErr(QStringLiteral("cannot log: %1").arg(reason));
            finish(FileError);
            return false;
        }
        // Held from the first record on: a logger started on an adapter where no ECU answers (a
        // modem, a GPS receiver) must not keep the car's logger out of the folder while it waits.
        m_log->releaseFolder();
        m_log->onError = [](const QString &text) { printErr(text); };
        m_log->onRecording = [this](bool on) {
            if (on)
                printOut(QStringLiteral("log %1").arg(m_log->currentFile()));
        };
    }
    if (m_recorder) {
        // One recorder per folder: two in the same second would pick the same file name.
        const QFileInfo dest(m_options.record);
        const QString folder = dest.isDir() ? dest.absoluteFilePath() : dest.absolutePath();
        m_recordLock = std::make_unique<FolderLock>(folder, QLatin1String(Recorder::FolderLockName));
        if (!m_recordLock->locked()) {
            printErr(QStringLiteral("cannot record: %1").arg(m_recordLock->reason()));
            finish(FileError);
            return false;
        }
    }
    if (!m_options.csv.isEmpty() && !openCsv())
        return false;
    if (m_options.seconds >= 0) {
        m_runTime.setInterval(qMax(1, m_options.seconds * 1000));
        m_runTime.setEnabled(true);
    }
    if (!portPresent(m_options.port)) {
        showMessage(MsgKind::ConnectFailed, QStringLiteral("MSG_Connect_Failed"), MsgColour::Warning);
        finish(ConnectFailed);
        return false;
    }
    auto port = openLinkPort(m_options.port, this);
    if (!port) {
        showMessage(MsgKind::ConnectFailed, QStringLiteral("MSG_Connect_Failed"), MsgColour::Warning);
        finish(ConnectFailed);
        return false;
    }
    m_link->attach(std::move(port));
    m_connectTimeout.setEnabled(true);
    m_link->startConnectScript();
    return true;
}

bool Monitor::openCsv()
{
    // The recording file is the input here: a CSV over it would break the recording.
    const QString recordFile = m_recorder && !QFileInfo(m_options.record).isDir() ? m_options.record : QString();
    const OutputPlan plan = planOutput(m_options.csv, recordFile, m_options.force);
    bool ok = false;
    switch (plan.kind) {
    case OutputKind::Refused:
        printErr(plan.error);
        finish(Usage);
        return false;
    case OutputKind::StandardOutput:
        ok = m_csv.open(stdout, QIODevice::WriteOnly);
        break;
    case OutputKind::Stream:
        // A device or a pipe: written as it is.
        m_csv.setFileName(m_options.csv);
        ok = m_csv.open(QIODevice::WriteOnly);
        break;
    case OutputKind::NewFile:
        // Rows go out as they come, for hours, and stay on kill -9: the file itself is written. It
        // is made here and nowhere else, so nothing that was already there is lost.
        m_csv.setFileName(m_options.csv);
        ok = m_csv.open(QIODevice::WriteOnly | QIODevice::NewOnly);
        break;
    case OutputKind::Replace:
        m_csv.setFileName(m_options.csv);
        ok = m_csv.open(QIODevice::WriteOnly | QIODevice::Truncate);
        break;
    }
    if (!ok) {
        printErr(QStringLiteral("cannot write %1: %2").arg(m_options.csv, m_csv.errorString()));
        finish(FileError);
        return false;
    }
    if (!writeCsvHeader()) {
        finish(FileError);
        return false;
    }
    return true;
}

void Monitor::finish(int code)
{
    if (m_finished)
        return;
    m_finished = true;
    m_runTime.setEnabled(false);
    m_connectTimeout.setEnabled(false);
    m_summary.setEnabled(false);
    m_event14.setEnabled(false);
    m_link->stopAndRelease();
    if (m_csv.isOpen())
        m_csv.flush();
    if (m_telemetry)
        m_telemetry->end(code == LinkLost ? QStringLiteral("link-lost") : QStringLiteral("offline"));
    if (m_recorder && m_recorder->recording()) {
        // Every sample taken reaches the file, whatever ended the run.
        m_recorder->stop();
        QString error;
        if (!m_recorder->flush(&error)) {
            printErr(QStringLiteral("cannot write %1: %2; %3 of the %4 samples taken could not be written")
                         .arg(m_recorder->fileName(), error, QString::number(m_recorder->bufferedSamples()),
                              QString::number(m_recorder->samplesTaken())));
            if (code == Ok)
                code = FileError;
        } else {
            printOut(QStringLiteral("recorded %1 samples").arg(m_recorder->samplesTaken()));
        }
    }
    if (onFinished)
        onFinished(code);
}

void Monitor::showMessage(int kind, const QString &key, MsgColour)
{
    m_shownKind = kind;
    printErr(m_language.text(key));
    // An unsupported device: the program would show the message and close.
    if (kind == MsgKind::OldVersion)
        finish(ConnectFailed);
}

void Monitor::established()
{
    m_connectTimeout.setEnabled(false);
    m_sinceEstablished.start();
    printOut(QStringLiteral("connected name=%1 version=%2 date=%3 car=%4 firmware=%5")
                 .arg(m_config.ECU_Name, m_config.ECU_Version, m_config.ECU_Date, m_config.CAR_Numder,
                      QString::number(unsigned(m_link->ecu.firmware))));
    if (m_options.csv.isEmpty() && !m_recorder)
        m_summary.setEnabled(true);
    if (m_telemetry) {
        Language::Session session(m_language);
        m_telemetry->linkUp(unsigned(m_link->ecu.firmware), liveValueNames(m_language));
    }
    if (m_recorder) {
        if (QFileInfo(m_options.record).isDir())
            m_recorder->startInFolder(m_options.record);
        else
            m_recorder->startInFile(m_options.record);
        printOut(QStringLiteral("recording %1").arg(m_recorder->fileName()));
    }
}

void Monitor::oscilloscope()
{
    // Runs after dashboard() for the same answer: an answer past --answers is not recorded either.
    if (m_recorder && m_recorder->recording() && m_answerCounted)
        m_recorder->takeSample();
}

void Monitor::gasLevel() { m_level->UpdateGasLevel(true); }

void Monitor::remoteControl() { m_remote->Refresh(); }

void Monitor::configurationRefreshed()
{
    m_live[LV_GasLevel].maximum = gasLevelMaximum(m_config, m_settings);
    if (m_telemetry)
        m_telemetry->configuration();
}

void Monitor::statusIndicators(uint8_t statusByte)
{
    // The same answer as dashboard(): one past --answers tells nothing either.
    if (m_telemetry && m_answerCounted)
        m_telemetry->statusByte(statusByte, m_answerMs, m_answerUtc);
}

void Monitor::flushTelemetry(int ms)
{
    if (!m_mqtt)
        return;
    if (!m_mqtt->finished()) {
        QEventLoop loop;
        m_mqtt->onFinished = [&loop] { loop.quit(); };
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
        m_mqtt->onFinished = nullptr;
    }
    if (!m_mqtt->finished())
        printErr(QStringLiteral("the broker has not taken the last %1 messages").arg(m_mqtt->queued()));
    if (m_mqtt->dropped() + m_mqtt->rejected() > 0)
        printErr(QStringLiteral("%1 messages for the broker were dropped in this run")
                     .arg(m_mqtt->dropped() + m_mqtt->rejected()));
    m_telemetry.reset();
    m_mqtt.reset();
    MosquittoSession::waitForConnectThreads(1000);
}

void Monitor::dashboard()
{
    // Runs once per decoded live-data answer, where the window refreshes its dashboard.
    m_answerCounted = false;
    if (m_options.answers >= 0 && m_liveAnswers >= m_options.answers)
        return; // the run is ending
    m_answerCounted = true;
    if (m_log && m_link->connected)
        m_log->LogStep();
    ++m_liveAnswers;
    m_answerMs = m_sinceEstablished.isValid() ? m_sinceEstablished.elapsed() : 0;
    if (m_csv.isOpen() || m_telemetry) {
        // One text per value for the CSV row and the live message alike.
        const QStringList values = liveValueTexts(m_live);
        if (m_csv.isOpen())
            writeCsvRow(m_answerMs, values);
        if (m_telemetry) {
            m_answerUtc = QDateTime::currentDateTimeUtc();
            m_telemetry->answer(m_answerMs, m_answerUtc, values);
        }
    }
    if (m_options.answers >= 0 && m_liveAnswers >= m_options.answers)
        endSoon(Ok);
}

bool Monitor::writeCsvHeader()
{
    Language::Session session(m_language);
    QByteArray line = "ms";
    for (const QString &name : liveValueNames(m_language))
        line += ',' + name.toUtf8();
    line += '\n';
    return writeCsvLine(line);
}

bool Monitor::writeCsvLine(const QByteArray &line)
{
    if (m_csv.write(line) == line.size() && m_csv.flush())
        return true;
    // A full disk, or a reader at the other end of a pipe that has gone (the broker link keeps
    // SIGPIPE from ending the program): the table is lost from here on, and the run ends as a
    // failed file instead of polling on for nobody.
    printErr(QStringLiteral("cannot write %1: %2").arg(m_options.csv, m_csv.errorString()));
    m_csv.close();
    endSoon(FileError);
    return false;
}

void Monitor::endSoon(int code)
{
    if (m_endCode == Ok)
        m_endCode = code;
    // Ended from the event loop, not from inside the link's own answer handling.
    m_runTime.setEnabled(false);
    m_runTime.setInterval(1);
    m_runTime.setEnabled(true);
}

void Monitor::writeCsvRow(qint64 ms, const QStringList &values)
{
    QByteArray line = QByteArray::number(ms);
    for (const QString &value : values) {
        line += ',';
        line += value.toLatin1();
    }
    line += '\n';
    writeCsvLine(line);
}

void Monitor::printSummary()
{
    Language::Session session(m_language);
    const bool perHundredKm = m_link->connected && hasBits(m_config.Cut_Off_Flags, 0x20);
    QString text;
    for (int i = 1; i <= LiveCount; ++i) {
        if (!text.isEmpty())
            text += QStringLiteral("  ");
        const QString unit = unitText(i, m_language, perHundredKm);
        text += shortName(i, m_language) + QLatin1Char('=') + formatValue(m_live[i].value, 1, m_live[i].decimals);
        if (!unit.isEmpty())
            text += QLatin1Char(' ') + unit;
    }
    printOut(text);
}

} // namespace qn::cli
