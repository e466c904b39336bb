// qndiag-cli: poll an ECU on a serial port from a terminal and print, log or record its live
// values; turn a recording or data log file into CSV or a one-page drive report.

#include "BrokerSettings.h"
#include "Monitor.h"
#include "Output.h"
#include "Report.h"
#include "app/Version.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QGuiApplication>
#include "platform/TerminationSignals.h"
#include "scope/ScopeFile.h"
#include "scope/VehicleLog.h"
#include "ui/Language.h"
#include "ui/STS_Record.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

using qn::cli::printErr;

// The help of all three programs has one shape: the usage line, one paragraph, the options and
// the exit codes.
const char *const HelpText = R"(Usage: qndiag-cli --port PATH [options]
       qndiag-cli --export FILE [--csv OUT [--force]]
       qndiag-cli --report FILE --pdf OUT [--png OUT] [--from S] [--to S] [--channels LIST]

The headless monitor of QN Diag. It opens the serial port, runs the connect sequence (identity, car
number, configuration) and polls the ECU's live values as the window does. When the link is up it
prints "connected name=... version=... date=... car=... firmware=...", then a line of the 24 values
with their units once a second, or with --csv a row per answer. It records the live values as the
oscilloscope does (--record), keeps the per-vehicle data log (--log), publishes to an MQTT broker
(--mqtt) and writes a recording or a data log file as CSV (--export) or as a one-page drive report
(--report). Text from the ECU or the system is printed with control characters escaped (\x1b).

Options:
  -h, --help           Show this text and exit.
  -v, --version        Show the version and exit.
  --port PATH          The serial port (device path or name).
  --seconds N          Stop after N seconds.
  --answers N          Stop after N decoded live-data answers.
  --csv FILE           Write a header and a row of the 24 live values per answer to FILE ('-' for
                       standard output); with --export, where the CSV goes. A new file, a device
                       or a pipe; an existing file only with --force, and never the file recorded
                       or exported. An exported table takes the name only when it is whole.
  --force              Let --csv, --pdf or --png replace a file that exists.
  --log [DIR]          Write the per-vehicle data log, as the window does, into the Log folder of
                       the program's data folder, or into DIR; prints "log FILE" when it begins
                       writing to a data file. A folder another program logs into is refused.
  --log-every N        Seconds between two log records (1 to 60, default 1).
  --record DEST        Record the live values to DEST: a new .osc file, or an existing folder in
                       which the file is named as the window names it; prints "recording PATH".
                       A folder another qndiag-cli records into is refused.
  --export FILE        Write a recording or data log FILE as CSV to --csv OUT or standard output.
                       Only a regular file is exported: a pipe or a device is refused. A
                       vehicle's index (<car>.log in the log folder) exports all its data files in
                       time order, an empty row between two files.
  --report FILE        A one-page drive report of a recording or data log FILE: its identity, every
                       channel's minimum, mean and maximum with their times, and the chosen
                       channels drawn with a time axis; prints "report OUT" for each page written.
                       A vehicle's index reports all its data files in time order as one drive:
                       the first file's identity, the values of every file, a gap at each pause.
  --pdf OUT            Where the report goes as PDF (A4); an existing file only with --force.
  --png OUT            Where the report goes as a PNG picture (1240 x 1754).
  --from S, --to S     The report's range in seconds from the start of the file, or of a vehicle's
                       first file (default: all).
  --channels LIST      The channels drawn: numbers or English short names, comma-separated
                       ("1,Gas,12"); default: those the oscilloscope shows at first.
  --mqtt URL           Publish the car's status, live values, events and configuration to an MQTT
                       broker: mqtt://[HOST][:PORT]/PREFIX, or mqtts://... for TLS (HOST
                       localhost, PORT 1883 or 8883 by default). The topics are
                       PREFIX/CAR/status, live, event and config, CAR the car number made safe
                       for a topic ("Noname" for none). Polling, the CSV, the log and the recording
                       never wait for the broker: while it is away up to 10000 messages wait (the
                       oldest dropped past that), it is tried again after 1 to 30 s, and a line
                       on stderr says when it is lost and back.
  --mqtt-credentials FILE
                       The broker's user name (first line of FILE) and password (second line);
                       never on the command line, where ps shows it. Keep FILE at mode 600.
  --mqtt-ca FILE       The CA certificate (PEM) that signed an mqtts:// broker's certificate;
                       without it the system's certificates.
  --mqtt-every S       A live message with the latest values every S seconds (1 to 3600) instead
                       of one per answer.
  --mqtt-qos N         0 (default: at most once) or 1 (at least once, the broker confirms).

Exit codes: 0 after --seconds, --answers or Ctrl-C, 2 wrong usage (an existing --csv file without
--force, a bad --mqtt URL, an unreadable CA or credentials file included), 3 the port cannot be
opened or the connection fails, 4 the link is lost, 5 a file cannot be read or written, or the
recording or log folder is in use.
)";

// --export: a recording or data log file as CSV on OUT or standard output. A new table is written
// beside OUT and takes its name only when whole, so a failed export leaves OUT as it was.
int exportFile(const QString &file, const QString &out, bool force)
{
    // The recording is checked before OUT is touched: a pipe or a file that is no recording
    // never costs the user a file. A vehicle's index stands for all its data files.
    std::vector<qn::VehiclePart> parts;
    // Filled by inspectTraceFile or by the CSV export, and printed after "cannot export FILE:" in
    // both cases; readVehicleFiles is not given it and reports its own failure, so that branch
    // returns FileError with no message printed here.
    QString error;
    // Only a vehicle's index fills parts; for a single recording or data log parts stays empty and
    // the file itself is inspected, so both branches fail before OUT is planned or opened.
    const bool vehicle = qn::isVehicleIndex(file);
    if (vehicle) {
        if (!qn::cli::readVehicleFiles(file, QStringLiteral("export"), parts))
            return qn::cli::FileError;
    } else {
        // The inspection's result is not used afterwards: its only job is to refuse a pipe, a
        // device or a file that is no recording while OUT is still untouched.
        qn::TraceFileInfo info;
        if (!qn::inspectTraceFile(file, info, &error)) {
            printErr(QStringLiteral("cannot export %1: %2").arg(file, error));
            return qn::cli::FileError;
        }
    }
    // planOutput is given every input (the one file, or each part of the index through
    // vehicleInputs) so that OUT can be checked against them; the kind it returns decides below
    // how OUT is opened.
    const qn::cli::OutputPlan plan = qn::cli::planOutput(out, qn::cli::vehicleInputs(file, parts), force);
    // A refused output (an existing file without --force, or one of the inputs) is a usage error,
    // exit 2, not a file error, as the help's exit codes say.
    if (plan.kind == qn::cli::OutputKind::Refused) {
        printErr(plan.error);
        return qn::cli::Usage;
    }
    // The table's texts come from the language files in the program's folder, not from the user's
    // settings, so the CSV header is the same on every machine.
    qn::cli::EnglishTexts english(QCoreApplication::applicationDirPath());
    qn::Language &language = english.language;
    // Constructed for every plan but opened only for a plain file: QSaveFile writes to a temporary
    // file and replaces OUT only on commit, and one destroyed without commit discards what it
    // wrote.
    QSaveFile whole(out);
    QFile stream;
    // Points at whichever device is actually written, so the export, the final flush or commit and
    // the error messages need not know which case was taken.
    QFileDevice *target = &stream;
    bool ok = false;
    switch (plan.kind) {
    case qn::cli::OutputKind::StandardOutput:
        // QFile wraps the C stdout without owning it: the stream stays open for the rest of the
        // program when this QFile is destroyed.
        ok = stream.open(stdout, QIODevice::WriteOnly);
        break;
    case qn::cli::OutputKind::Stream:
        // A device or a pipe: written as it is, never replaced or removed.
        stream.setFileName(out);
        ok = stream.open(QIODevice::WriteOnly);
        break;
    // Every other kind is a file that is new or may be replaced, written through the save file so
    // a failure leaves OUT as it was.
    default:
        target = &whole;
        ok = whole.open(QIODevice::WriteOnly);
        break;
    }
    // errorString is read from target, the device that was opened, so the reason shown matches the
    // case taken.
    if (!ok) {
        printErr(QStringLiteral("cannot write %1: %2").arg(out, target->errorString()));
        return qn::cli::FileError;
    }
    // A negative result from either exporter means failure; the vehicle export writes all parts in
    // time order with an empty row between two files.
    if ((vehicle ? qn::exportVehicleCsv(parts, *target, language, &error)
                 : qn::exportCsv(file, *target, language, &error)) < 0) {
        printErr(QStringLiteral("cannot export %1: %2").arg(file, error));
        return qn::cli::FileError; // an unfinished table never takes OUT's name
    }
    // For the save file, commit renames the finished table onto OUT and may still fail; stdout and
    // a stream have nothing to rename, so only their buffers are flushed and checked.
    if (target == &whole ? !whole.commit() : !stream.flush()) {
        printErr(QStringLiteral("cannot write %1: %2").arg(out, target->errorString()));
        return qn::cli::FileError;
    }
    return qn::cli::Ok;
}

// A report measures and draws text: that wants the GUI library, without a display.
bool wantsReport(int argc, char **argv)
{
    // argv is scanned before any Qt object exists because the choice between QGuiApplication and
    // QCoreApplication depends on it; strncmp with 9 matches the 9 characters of "--report=", so
    // the joined form "--report=FILE" counts too.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--report") == 0 || std::strncmp(argv[i], "--report=", 9) == 0)
            return true;
    return false;
}

// --mqtt and its companions: checked whole before the port is opened.
int brokerOptions(const QCommandLineParser &parser, const std::array<QCommandLineOption, 5> &opts,
                  qn::cli::Options &options)
{
    // The binding fixes the order of opts as mqtt, CA, credentials, every, qos; the call in main
    // must pass them in exactly that order.
    const auto &[mqttOpt, caOpt, credentialsOpt, everyOpt, qosOpt] = opts;
    // Without --mqtt a companion option is refused rather than ignored: for example --mqtt-qos 1
    // alone prints "--mqtt-qos goes with --mqtt" and exits with Usage.
    if (!parser.isSet(mqttOpt)) {
        for (const QCommandLineOption &o : {caOpt, credentialsOpt, everyOpt, qosOpt})
            if (parser.isSet(o)) {
                printErr(QStringLiteral("--%1 goes with --mqtt").arg(o.names().constFirst()));
                return qn::cli::Usage;
            }
        return qn::cli::Ok;
    }
    // The URL is parsed whole first; the CA check below needs its tls flag, and nothing else is
    // read from the command line until it passes.
    const qn::cli::BrokerUrl url = qn::cli::parseBrokerUrl(parser.value(mqttOpt));
    if (!url.ok()) {
        printErr(url.error);
        return qn::cli::Usage;
    }
    // Options are filled while checking proceeds; any later failure returns Usage and main stops
    // on that code, so a half-filled broker setting is never used.
    options.mqtt = true;
    options.broker.address = url.address;
    if (parser.isSet(caOpt)) {
        if (!url.address.tls) {
            printErr(QStringLiteral("--mqtt-ca is for a TLS broker (mqtts://)"));
            return qn::cli::Usage;
        }
        options.broker.caFile = parser.value(caOpt);
        // checkCaFile returns an empty text when the file is usable; the initialiser keeps error
        // scoped to this check.
        if (const QString error = qn::cli::checkCaFile(options.broker.caFile); !error.isEmpty()) {
            printErr(error);
            return qn::cli::Usage;
        }
    }
    if (parser.isSet(credentialsOpt)) {
        const qn::cli::CredentialsFile file = qn::cli::readCredentials(parser.value(credentialsOpt));
        if (!file.ok()) {
            printErr(file.error);
            return qn::cli::Usage;
        }
        // A warning does not stop the run: it is printed and the credentials are still used.
        if (!file.warning.isEmpty())
            printErr(file.warning);
        options.broker.credentials = file.credentials;
    }
    if (parser.isSet(everyOpt)) {
        bool ok = false;
        // toInt refuses anything but a whole number: "2.5" or "ten" fail, and "0" parses but falls
        // below the range, so all three exit with Usage.
        options.mqttEvery = parser.value(everyOpt).toInt(&ok);
        if (!ok || options.mqttEvery < 1 || options.mqttEvery > 3600) {
            printErr(QStringLiteral("--mqtt-every wants 1 to 3600 seconds"));
            return qn::cli::Usage;
        }
    }
    if (parser.isSet(qosOpt)) {
        const QString qos = parser.value(qosOpt);
        // Only the exact texts "0" and "1" pass, so "01" or " 1" are refused and the toInt below
        // cannot fail.
        if (qos != QLatin1String("0") && qos != QLatin1String("1")) {
            printErr(QStringLiteral("--mqtt-qos wants 0 or 1"));
            return qn::cli::Usage;
        }
        options.mqttQos = qos.toInt();
    }
    return qn::cli::Ok;
}

} // namespace

int main(int argc, char **argv)
{
    // Decided before the application exists: the platform variable is read when QGuiApplication is
    // built, and offscreen lets a report measure and draw text on a machine with no display.
    const bool report = wantsReport(argc, argv);
    if (report)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Held through the base type so the rest of main works the same whichever application was
    // made; only report runs pay for the GUI library.
    std::unique_ptr<QCoreApplication> application =
        report ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication &app = *application;
    QCoreApplication::setApplicationName(QStringLiteral("qndiag-cli"));
    // The version text is "ProgramVersion (BuildDate)", printed by --version after "qndiag-cli".
    QCoreApplication::setApplicationVersion(QStringLiteral("%1 (%2)").arg(QLatin1String(qn::ProgramVersion),
                                                                          QLatin1String(qn::BuildDate)));

    // The parser only recognises the options; the help is the text above.
    QCommandLineParser parser;
    // Every description is empty because the parser's own help is never shown; --help prints
    // HelpText instead.
    const QCommandLineOption helpOpt({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption versionOpt({QStringLiteral("v"), QStringLiteral("version")}, QString());
    parser.addOptions({helpOpt, versionOpt});
    const QCommandLineOption portOpt(QStringLiteral("port"), QString(), QStringLiteral("PATH"));
    const QCommandLineOption secondsOpt(QStringLiteral("seconds"), QString(), QStringLiteral("N"));
    const QCommandLineOption answersOpt(QStringLiteral("answers"), QString(), QStringLiteral("N"));
    const QCommandLineOption csvOpt(QStringLiteral("csv"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption forceOpt(QStringLiteral("force"), QString());
    const QCommandLineOption recordOpt(QStringLiteral("record"), QString(), QStringLiteral("DEST"));
    const QCommandLineOption exportOpt(QStringLiteral("export"), QString(), QStringLiteral("FILE"));
    // Registered as a plain flag; the folder form is taken out of the arguments before parsing, so
    // the parser only ever sees it as a name.
    const QCommandLineOption logOpt(QStringLiteral("log"), QString());
    const QCommandLineOption logEveryOpt(QStringLiteral("log-every"), QString(), QStringLiteral("N"));
    parser.addOptions({portOpt, secondsOpt, answersOpt, csvOpt, forceOpt, logOpt, logEveryOpt, recordOpt, exportOpt});
    const QCommandLineOption reportOpt(QStringLiteral("report"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption pdfOpt(QStringLiteral("pdf"), QString(), QStringLiteral("OUT"));
    const QCommandLineOption pngOpt(QStringLiteral("png"), QString(), QStringLiteral("OUT"));
    const QCommandLineOption fromOpt(QStringLiteral("from"), QString(), QStringLiteral("S"));
    const QCommandLineOption toOpt(QStringLiteral("to"), QString(), QStringLiteral("S"));
    const QCommandLineOption channelsOpt(QStringLiteral("channels"), QString(), QStringLiteral("LIST"));
    parser.addOptions({reportOpt, pdfOpt, pngOpt, fromOpt, toOpt, channelsOpt});
    const QCommandLineOption mqttOpt(QStringLiteral("mqtt"), QString(), QStringLiteral("URL"));
    const QCommandLineOption mqttCaOpt(QStringLiteral("mqtt-ca"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption mqttCredentialsOpt(QStringLiteral("mqtt-credentials"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption mqttEveryOpt(QStringLiteral("mqtt-every"), QString(), QStringLiteral("S"));
    const QCommandLineOption mqttQosOpt(QStringLiteral("mqtt-qos"), QString(), QStringLiteral("N"));
    parser.addOptions({mqttOpt, mqttCaOpt, mqttCredentialsOpt, mqttEveryOpt, mqttQosOpt});
    // --log takes an optional folder, which the parser cannot express: it is taken out first.
    QStringList arguments = app.arguments();
    bool log = false;
    QString logDir;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (a == QLatin1String("--log") || a == QLatin1String("-log")) {
            log = true;
            // The next argument is the folder only when it does not start with '-': "--log /data
            // --seconds 5" gives logDir "/data", "--log --seconds 5" gives none; a folder
            // beginning with '-' needs "--log=".
            if (i + 1 < arguments.size() && !arguments.at(i + 1).startsWith(QLatin1Char('-')))
                logDir = arguments.takeAt(i + 1);
            // The folder is taken first, at i + 1, then the option itself; stepping i back makes
            // the loop look next at the argument that moved into its place.
            arguments.removeAt(i--);
        } else if (a.startsWith(QLatin1String("--log="))) {
            log = true;
            // mid(6) skips the six characters of "--log="; "--log=" with nothing after it gives an
            // empty logDir, the same as --log without a folder.
            logDir = a.mid(6);
            arguments.removeAt(i--);
        }
    }
    // parse rather than process, so an unknown option exits with Usage and this message instead of
    // Qt's own handling.
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "qndiag-cli: %s (see --help)\n", qPrintable(parser.errorText()));
        return qn::cli::Usage;
    }
    // Help and version are answered before any combination of options is checked, so they work
    // alongside options that would otherwise be refused.
    if (parser.isSet(helpOpt)) {
        std::fputs(HelpText, stdout);
        return qn::cli::Ok;
    }
    if (parser.isSet(versionOpt)) {
        std::printf("qndiag-cli %s\n", qPrintable(QCoreApplication::applicationVersion()));
        return qn::cli::Ok;
    }

    // --report is checked before --export, and the options that name another source or sink are
    // refused rather than ignored.
    if (parser.isSet(reportOpt)) {
        if (parser.isSet(portOpt) || parser.isSet(recordOpt) || parser.isSet(exportOpt) || parser.isSet(csvOpt) ||
            parser.isSet(mqttOpt)) {
            printErr(QStringLiteral("--report reads a file; it takes no --port, --record, --export, --csv or --mqtt"));
            return qn::cli::Usage;
        }
        // --from, --to and --channels are passed as typed; writeReport interprets them and its
        // exit code becomes the program's.
        qn::cli::ReportRequest request;
        request.file = parser.value(reportOpt);
        request.pdf = parser.value(pdfOpt);
        request.png = parser.value(pngOpt);
        request.from = parser.value(fromOpt);
        request.to = parser.value(toOpt);
        request.channels = parser.value(channelsOpt);
        request.force = parser.isSet(forceOpt);
        request.programDir = QCoreApplication::applicationDirPath();
        return qn::cli::writeReport(request);
    }
    // Outside a report these options would have no effect, so they are refused instead.
    if (parser.isSet(pdfOpt) || parser.isSet(pngOpt) || parser.isSet(fromOpt) || parser.isSet(toOpt) ||
        parser.isSet(channelsOpt)) {
        printErr(QStringLiteral("--pdf, --png, --from, --to and --channels go with --report"));
        return qn::cli::Usage;
    }
    if (parser.isSet(exportOpt)) {
        if (parser.isSet(portOpt) || parser.isSet(recordOpt) || parser.isSet(mqttOpt)) {
            printErr(QStringLiteral("--export reads a file; it takes no --port, --record or --mqtt"));
            return qn::cli::Usage;
        }
        // An absent --csv gives an empty OUT, which the export writes to standard output as the
        // help says.
        return exportFile(parser.value(exportOpt), parser.value(csvOpt), parser.isSet(forceOpt));
    }

    qn::cli::Options options;
    options.port = parser.value(portOpt);
    options.record = parser.value(recordOpt);
    if (parser.isSet(recordOpt)) {
        const QFileInfo dest(options.record);
        // "--record=" with nothing after it is set but empty, and refused here before anything
        // else is checked.
        if (options.record.isEmpty()) {
            printErr(QStringLiteral("--record wants a file or a folder"));
            return qn::cli::Usage;
        }
        // A folder is accepted as it is; the file inside it is named later, and a folder already
        // recorded into is refused then.
        if (!dest.isDir()) {
            // A file the user names is never written over.
            if (dest.exists() || dest.isSymLink()) {
                printErr(QStringLiteral("%1 exists; choose a new file or a folder").arg(options.record));
                return qn::cli::Usage;
            }
            // absoluteDir resolves a relative name against the working folder, so "runs/a.osc"
            // needs "runs" to exist there.
            if (!dest.absoluteDir().exists()) {
                printErr(QStringLiteral("the folder of %1 does not exist").arg(options.record));
                return qn::cli::Usage;
            }
        }
    }
    options.csv = parser.value(csvOpt);
    options.force = parser.isSet(forceOpt);
    options.programDir = QCoreApplication::applicationDirPath();
    options.log = log;
    options.logDir = logDir;
    if (parser.isSet(logEveryOpt)) {
        bool ok = false;
        options.logEvery = parser.value(logEveryOpt).toInt(&ok);
        // Outside 1 to 60 seconds, or not a whole number, is a usage error; without the option
        // logEvery keeps its default.
        if (!ok || options.logEvery < 1 || options.logEvery > 60) {
            printErr(QStringLiteral("--log-every wants 1 to 60 seconds"));
            return qn::cli::Usage;
        }
    }
    // The port is required only here, once report and export have been handled, since those modes
    // read a file instead.
    if (options.port.isEmpty()) {
        printErr(QStringLiteral("--port is required (see --help)"));
        return qn::cli::Usage;
    }
    if (parser.isSet(secondsOpt)) {
        bool ok = false;
        options.seconds = parser.value(secondsOpt).toInt(&ok);
        // Zero is accepted, only negative numbers and non-numbers are refused.
        if (!ok || options.seconds < 0) {
            printErr(QStringLiteral("--seconds wants a whole number of seconds"));
            return qn::cli::Usage;
        }
    }

    if (parser.isSet(answersOpt)) {
        bool ok = false;
        options.answers = parser.value(answersOpt).toInt(&ok);
        if (!ok || options.answers < 1) {
            printErr(QStringLiteral("--answers wants a count of at least 1"));
            return qn::cli::Usage;
        }
    }

    // Broker options are checked last but before the Monitor exists, so a usage error never opens
    // the serial port.
    if (const int code = brokerOptions(parser, {mqttOpt, mqttCaOpt, mqttCredentialsOpt, mqttEveryOpt, mqttQosOpt},
                                       options);
        code != qn::cli::Ok)
        return code;

    qn::cli::Monitor monitor(options);
    int exitCode = 0;
    bool finished = false;
    // finished records that the monitor ended by itself: the signal handler then does not stop it
    // again, and the final return prefers the code it reported.
    monitor.onFinished = [&](int code) {
        exitCode = code;
        finished = true;
        QCoreApplication::exit(code);
    };
    // SIGINT and SIGTERM end the run like the time limit does.
    qn::routeTerminationSignals(&app, [&] {
        if (!finished)
            monitor.stop();
    });
    // When start fails, exitCode holds the code that onFinished reported during start, or 0 if it
    // was never called.
    if (!monitor.start())
        return exitCode;
    // exec returns the code given to QCoreApplication::exit, normally the monitor's own.
    const int code = app.exec();
    // The broker gets the last messages and the car's last status; a broker that is away costs
    // the end of the run nothing, one that is slow at most 3 s: this, and half a second for the
    // goodbye of a connection that could not write everything.
    monitor.flushTelemetry(2500);
    // The monitor's code wins when it finished; otherwise the event loop's code is returned.
    return finished ? exitCode : code;
}
