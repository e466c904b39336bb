#pragma once
// The headless monitor: the very same device link and poll cycle as the window, on Qt's event
// loop, with the results printed instead of shown. A fitter can log a car from a terminal with it.

#include "MosquittoSession.h"
#include "MqttLink.h"
#include "Output.h"
#include "Telemetry.h"
#include "config/DataLog.h"
#include "config/LevelSensor.h"
#include "data/RemoteControl.h"
#include "data/TemperatureTable.h"
#include "link/DeviceLink.h"
#include "link/LinkHooks.h"
#include "platform/Clock.h"
#include "platform/FolderLock.h"
#include "platform/TTimer.h"
#include "records/Config_Record.h"
#include "records/LiveValues.h"
#include "scope/Recorder.h"
#include "ui/Language.h"
#include "ui/STS_Record.h"

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <memory>

namespace qn::cli {

struct Options {
    QString port;
    int seconds = -1;    // run until interrupted when negative
    int answers = -1;    // end after this many decoded live-data answers; no limit when negative
    QString csv;         // file path, "-" for standard output, empty for the readable summary
    bool force = false;  // the CSV may replace a file that exists
    QString record;      // recording file, or an existing folder for a file named as the window names it
    QString programDir;  // where qndiag.dat and Language/ live
    bool log = false;    // write the per-vehicle data log
    QString logDir;      // its folder; empty: the Log folder of the program's data folder
    int logEvery = 1;    // seconds between two log records
    // Telemetry to an MQTT broker (--mqtt): off when the broker has no host.
    bool mqtt = false;
    BrokerConfig broker;
    int mqttEvery = 0; // seconds between two live messages; 0: one per answer
    int mqttQos = 0;
};

class Monitor final : public MessageSink, public DecoderHooks {
public:
    explicit Monitor(Options options);
    ~Monitor() override;

    // Opens the port and starts the connect script; the event loop does the rest. Returns false
    // (with the exit code set) when the monitor cannot even start.
    bool start();
    // Ends the run as the time limit does (a termination signal): the recording is written out.
    void stop() { finish(Ok); }
    // Set when the monitor has finished; the caller quits the event loop with it.
    std::function<void(int exitCode)> onFinished;

    // MessageSink
    void showMessage(int kind, const QString &key, MsgColour colour) override;
    int shownKind() const override { return m_shownKind; }

    // DecoderHooks: the gas level as the window computes it, and the data log.
    void gasLevel() override;
    void remoteControl() override;
    void dashboard() override;
    void configurationRefreshed() override;
    void oscilloscope() override;
    void statusIndicators(uint8_t statusByte) override;

    int answersDecoded() const { return m_liveAnswers; }

    // After the event loop has ended: the broker gets the last messages and the car's last status,
    // for at most ms milliseconds.
    void flushTelemetry(int ms);

private:
    void finish(int code);
    bool openCsv();
    void established();
    bool writeCsvHeader();
    void writeCsvRow(qint64 ms, const QStringList &values);
    bool writeCsvLine(const QByteArray &line);
    // Ends the run with code (unless one is set already) on the next turn of the event loop.
    void endSoon(int code);
    void printSummary();

    Options m_options;
    QtTimerHost m_timers;
    STS_Record m_settings;
    Config_Record m_config;
    LiveTable m_live;
    Language m_language;
    TemperatureTable m_temperatures;
    std::unique_ptr<DeviceLink> m_link;
    std::unique_ptr<RemoteControl> m_remote; // its level step, without a picture
    std::unique_ptr<LevelSensor> m_level;
    std::unique_ptr<DataLog> m_log;
    TTimer m_connectTimeout;
    TTimer m_runTime;
    TTimer m_event14;
    TTimer m_summary;
    QFile m_csv;
    QElapsedTimer m_sinceEstablished;
    SystemClock m_clock;
    std::unique_ptr<Recorder> m_recorder;
    std::unique_ptr<FolderLock> m_recordLock; // no second recorder in the same folder
    std::unique_ptr<MqttLink> m_mqtt;
    std::unique_ptr<Telemetry> m_telemetry;
    qint64 m_answerMs = 0;   // of the answer being decoded
    QDateTime m_answerUtc;
    int m_shownKind = 0;
    int m_liveAnswers = 0;
    int m_endCode = 0; // what the run time's end reports
    bool m_finished = false;
    bool m_answerCounted = false;
};

} // namespace qn::cli
