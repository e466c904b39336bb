// qndiag-cli: poll an ECU on a serial port from a terminal and print, log or record its live
// values; turn a recording or data log file into CSV.

#include "Monitor.h"
#include "Output.h"
#include "app/Version.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include "platform/TerminationSignals.h"
#include "scope/ScopeFile.h"
#include "ui/Language.h"
#include "ui/STS_Record.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdio>

namespace {

using qn::cli::printErr;

// --export: a recording or data log file as CSV on OUT or standard output. A new table is written
// beside OUT and takes its name only when whole, so a failed export leaves OUT as it was.
int exportFile(const QString &file, const QString &out, bool force)
{
    // The recording is checked before OUT is touched: a pipe or a file that is no recording
    // never costs the user a file.
    qn::TraceFileInfo info;
    QString error;
    if (!qn::inspectTraceFile(file, info, &error)) {
        printErr(QStringLiteral("cannot export %1: %2").arg(file, error));
        return qn::cli::FileError;
    }
    const qn::cli::OutputPlan plan = qn::cli::planOutput(out, file, force);
    if (plan.kind == qn::cli::OutputKind::Refused) {
        printErr(plan.error);
        return qn::cli::Usage;
    }
    // The names are the English short names, whatever language the window uses.
    qn::STS_Record settings;
    settings.Run_App = true;
    settings.Language = QStringLiteral("English");
    qn::Language language(settings, QCoreApplication::applicationDirPath() + QStringLiteral("/Language"),
                          QStringLiteral("en"));
    QSaveFile whole(out);
    QFile stream;
    QFileDevice *target = &stream;
    bool ok = false;
    switch (plan.kind) {
    case qn::cli::OutputKind::StandardOutput:
        ok = stream.open(stdout, QIODevice::WriteOnly);
        break;
    case qn::cli::OutputKind::Stream:
        // A device or a pipe: written as it is, never replaced or removed.
        stream.setFileName(out);
        ok = stream.open(QIODevice::WriteOnly);
        break;
    default:
        target = &whole;
        ok = whole.open(QIODevice::WriteOnly);
        break;
    }
    if (!ok) {
        printErr(QStringLiteral("cannot write %1: %2").arg(out, target->errorString()));
        return qn::cli::FileError;
    }
    if (qn::exportCsv(file, *target, language, &error) < 0) {
        printErr(QStringLiteral("cannot export %1: %2").arg(file, error));
        return qn::cli::FileError; // an unfinished table never takes OUT's name
    }
    if (target == &whole ? !whole.commit() : !stream.flush()) {
        printErr(QStringLiteral("cannot write %1: %2").arg(out, target->errorString()));
        return qn::cli::FileError;
    }
    return qn::cli::Ok;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qndiag-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral("%1 (%2)").arg(QLatin1String(qn::ProgramVersion),
                                                                          QLatin1String(qn::BuildDate)));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Connects to a gas-injection ECU on a serial port, runs the connect sequence and polls its "
        "live values.\n"
        "Prints 'connected name=... version=... date=... car=... firmware=...' when the link is up.\n"
        "With --record DEST it records the live values to an oscilloscope file (DEST a new file, or an "
        "existing folder where the file is named as the window names it) and prints 'recording PATH'.\n"
        "With --export FILE it writes a recording or data log file as CSV (--csv OUT, or standard output); "
        "OUT takes the table only when it is whole.\n"
        "--csv never replaces a file that exists unless --force is given, and never the file recorded or "
        "exported. Only a regular file is exported: a pipe or a device is refused. A folder that another "
        "qndiag-cli records into is refused.\n"
        "Text from the ECU or the system is printed with control characters escaped (\\x1b).\n"
        "Exit codes: 0 after --seconds or --answers, 2 bad usage (an existing --csv file without --force "
        "included), 3 port or connection failed, 4 link lost, 5 a file could not be read or written (or "
        "the recording folder is in use)."));
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption portOpt(QStringLiteral("port"), QStringLiteral("Serial port (device path or name)."),
                               QStringLiteral("PATH"));
    QCommandLineOption secondsOpt(QStringLiteral("seconds"), QStringLiteral("Stop after N seconds."),
                                  QStringLiteral("N"));
    QCommandLineOption answersOpt(QStringLiteral("answers"),
                                  QStringLiteral("Stop after N decoded live-data answers (exit code 0)."),
                                  QStringLiteral("N"));
    QCommandLineOption csvOpt(QStringLiteral("csv"),
                              QStringLiteral("Write a row of the 24 live values per answer to FILE ('-' for standard output). "
                                             "A new file, a device or a pipe; an existing file only with --force, and "
                                             "never the file recorded or exported."),
                              QStringLiteral("FILE"));
    QCommandLineOption forceOpt(QStringLiteral("force"),
                                QStringLiteral("Let --csv replace a file that exists (a recording is never replaced by "
                                               "its own export)."));
    QCommandLineOption recordOpt(QStringLiteral("record"),
                                 QStringLiteral("Record the live values to DEST (a new .osc file or an existing folder)."),
                                 QStringLiteral("DEST"));
    QCommandLineOption exportOpt(QStringLiteral("export"),
                                 QStringLiteral("Write a recording or data log FILE as CSV to --csv OUT or standard output."),
                                 QStringLiteral("FILE"));
    QCommandLineOption logOpt(QStringLiteral("log"),
                              QStringLiteral("Write the per-vehicle data log, as the window does, into the Log folder "
                                             "of the program's data folder, or into DIR when '--log DIR' is given. Prints "
                                             "'log FILE' when it begins writing to a data file."));
    QCommandLineOption logEveryOpt(QStringLiteral("log-every"),
                                   QStringLiteral("Seconds between two log records (1 to 60, default 1)."),
                                   QStringLiteral("N"));
    parser.addOptions({portOpt, secondsOpt, answersOpt, csvOpt, forceOpt, logOpt, logEveryOpt, recordOpt, exportOpt});
    // --log takes an optional folder, which the parser cannot express: it is taken out first.
    QStringList arguments = app.arguments();
    bool log = false;
    QString logDir;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (a == QLatin1String("--log") || a == QLatin1String("-log")) {
            log = true;
            if (i + 1 < arguments.size() && !arguments.at(i + 1).startsWith(QLatin1Char('-')))
                logDir = arguments.takeAt(i + 1);
            arguments.removeAt(i--);
        } else if (a.startsWith(QLatin1String("--log="))) {
            log = true;
            logDir = a.mid(6);
            arguments.removeAt(i--);
        }
    }
    parser.process(arguments);

    if (parser.isSet(exportOpt)) {
        if (parser.isSet(portOpt) || parser.isSet(recordOpt)) {
            printErr(QStringLiteral("--export reads a file; it takes no --port or --record"));
            return qn::cli::Usage;
        }
        return exportFile(parser.value(exportOpt), parser.value(csvOpt), parser.isSet(forceOpt));
    }

    qn::cli::Options options;
    options.port = parser.value(portOpt);
    options.record = parser.value(recordOpt);
    if (parser.isSet(recordOpt)) {
        const QFileInfo dest(options.record);
        if (options.record.isEmpty()) {
            printErr(QStringLiteral("--record wants a file or a folder"));
            return qn::cli::Usage;
        }
        if (!dest.isDir()) {
            // A file the user names is never written over.
            if (dest.exists() || dest.isSymLink()) {
                printErr(QStringLiteral("%1 exists; choose a new file or a folder").arg(options.record));
                return qn::cli::Usage;
            }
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
        if (!ok || options.logEvery < 1 || options.logEvery > 60) {
            printErr(QStringLiteral("--log-every wants 1 to 60 seconds"));
            return qn::cli::Usage;
        }
    }
    if (options.port.isEmpty()) {
        printErr(QStringLiteral("--port is required (see --help)"));
        return qn::cli::Usage;
    }
    if (parser.isSet(secondsOpt)) {
        bool ok = false;
        options.seconds = parser.value(secondsOpt).toInt(&ok);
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

    qn::cli::Monitor monitor(options);
    int exitCode = 0;
    bool finished = false;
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
    if (!monitor.start())
        return exitCode;
    const int code = app.exec();
    return finished ? exitCode : code;
}
