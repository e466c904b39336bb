// qndiag-cli: poll an ECU on a serial port from a terminal and print, log or record its live
// values; turn a recording or data log file into CSV.

#include "Monitor.h"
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
#include <cstdio>

namespace {

// The help of all three programs has one shape: the usage line, one paragraph, the options and
// the exit codes.
const char *const HelpText = R"(Usage: qndiag-cli --port PATH [options]
       qndiag-cli --export FILE [--csv OUT]

The headless monitor of QN Diag. It opens the serial port, runs the connect sequence (identity, car
number, configuration) and polls the ECU's live values as the window does. When the link is up it
prints "connected name=... version=... date=... car=... firmware=...", then a line of the 24 values
with their units once a second, or with --csv a row per answer. It records the live values as the
oscilloscope does (--record), keeps the per-vehicle data log (--log) and writes a recording or a
data log file as CSV (--export).

Options:
  -h, --help           Show this text and exit.
  -v, --version        Show the version and exit.
  --port PATH          The serial port (device path or name).
  --seconds N          Stop after N seconds.
  --answers N          Stop after N decoded live-data answers.
  --csv FILE           Write a header and a row of the 24 live values per answer to FILE ('-' for
                       standard output); with --export, where the CSV goes.
  --log [DIR]          Write the per-vehicle data log, as the window does, into the Log folder of
                       the program's data folder, or into DIR; prints "log FILE" when it begins
                       writing to a data file.
  --log-every N        Seconds between two log records (1 to 60, default 1).
  --record DEST        Record the live values to DEST: a new .osc file, or an existing folder in
                       which the file is named as the window names it; prints "recording PATH".
  --export FILE        Write a recording or data log FILE as CSV to --csv OUT or standard output.

Exit codes: 0 after --seconds, --answers or Ctrl-C, 2 wrong usage, 3 the port cannot be opened or
the connection fails, 4 the link is lost, 5 a file cannot be read or written.
)";

// --export: a recording or data log file as CSV on OUT or standard output.
int exportFile(const QString &file, const QString &out)
{
    QFile target;
    bool ok = false;
    if (out.isEmpty() || out == QLatin1String("-")) {
        ok = target.open(stdout, QIODevice::WriteOnly);
    } else {
        target.setFileName(out);
        ok = target.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    if (!ok) {
        std::fprintf(stderr, "qndiag-cli: cannot write %s: %s\n", qPrintable(out), qPrintable(target.errorString()));
        return qn::cli::FileError;
    }
    // The names are the English short names, whatever language the window uses.
    qn::STS_Record settings;
    settings.Run_App = true;
    settings.Language = QStringLiteral("English");
    qn::Language language(settings, QCoreApplication::applicationDirPath() + QStringLiteral("/Language"),
                          QStringLiteral("en"));
    QString error;
    if (qn::exportCsv(file, target, language, &error) < 0) {
        std::fprintf(stderr, "qndiag-cli: cannot export %s: %s\n", qPrintable(file), qPrintable(error));
        if (!target.fileName().isEmpty())
            target.remove(); // no half-written table is left behind
        return qn::cli::FileError;
    }
    target.flush();
    return qn::cli::Ok;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qndiag-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral("%1 (%2)").arg(QLatin1String(qn::ProgramVersion),
                                                                          QLatin1String(qn::BuildDate)));

    // The parser only recognises the options; the help is the text above.
    QCommandLineParser parser;
    const QCommandLineOption helpOpt({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption versionOpt({QStringLiteral("v"), QStringLiteral("version")}, QString());
    parser.addOptions({helpOpt, versionOpt});
    const QCommandLineOption portOpt(QStringLiteral("port"), QString(), QStringLiteral("PATH"));
    const QCommandLineOption secondsOpt(QStringLiteral("seconds"), QString(), QStringLiteral("N"));
    const QCommandLineOption answersOpt(QStringLiteral("answers"), QString(), QStringLiteral("N"));
    const QCommandLineOption csvOpt(QStringLiteral("csv"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption recordOpt(QStringLiteral("record"), QString(), QStringLiteral("DEST"));
    const QCommandLineOption exportOpt(QStringLiteral("export"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption logOpt(QStringLiteral("log"), QString());
    const QCommandLineOption logEveryOpt(QStringLiteral("log-every"), QString(), QStringLiteral("N"));
    parser.addOptions({portOpt, secondsOpt, answersOpt, csvOpt, logOpt, logEveryOpt, recordOpt, exportOpt});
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
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "qndiag-cli: %s (see --help)\n", qPrintable(parser.errorText()));
        return qn::cli::Usage;
    }
    if (parser.isSet(helpOpt)) {
        std::fputs(HelpText, stdout);
        return qn::cli::Ok;
    }
    if (parser.isSet(versionOpt)) {
        std::printf("qndiag-cli %s\n", qPrintable(QCoreApplication::applicationVersion()));
        return qn::cli::Ok;
    }

    if (parser.isSet(exportOpt)) {
        if (parser.isSet(portOpt) || parser.isSet(recordOpt)) {
            std::fprintf(stderr, "qndiag-cli: --export reads a file; it takes no --port or --record\n");
            return qn::cli::Usage;
        }
        return exportFile(parser.value(exportOpt), parser.value(csvOpt));
    }

    qn::cli::Options options;
    options.port = parser.value(portOpt);
    options.record = parser.value(recordOpt);
    if (parser.isSet(recordOpt)) {
        const QFileInfo dest(options.record);
        if (options.record.isEmpty()) {
            std::fprintf(stderr, "qndiag-cli: --record wants a file or a folder\n");
            return qn::cli::Usage;
        }
        if (!dest.isDir()) {
            // A file the user names is never written over.
            if (dest.exists() || dest.isSymLink()) {
                std::fprintf(stderr, "qndiag-cli: %s exists; choose a new file or a folder\n", qPrintable(options.record));
                return qn::cli::Usage;
            }
            if (!dest.absoluteDir().exists()) {
                std::fprintf(stderr, "qndiag-cli: the folder of %s does not exist\n", qPrintable(options.record));
                return qn::cli::Usage;
            }
        }
    }
    options.csv = parser.value(csvOpt);
    options.programDir = QCoreApplication::applicationDirPath();
    options.log = log;
    options.logDir = logDir;
    if (parser.isSet(logEveryOpt)) {
        bool ok = false;
        options.logEvery = parser.value(logEveryOpt).toInt(&ok);
        if (!ok || options.logEvery < 1 || options.logEvery > 60) {
            std::fprintf(stderr, "qndiag-cli: --log-every wants 1 to 60 seconds\n");
            return qn::cli::Usage;
        }
    }
    if (options.port.isEmpty()) {
        std::fprintf(stderr, "qndiag-cli: --port is required (see --help)\n");
        return qn::cli::Usage;
    }
    if (parser.isSet(secondsOpt)) {
        bool ok = false;
        options.seconds = parser.value(secondsOpt).toInt(&ok);
        if (!ok || options.seconds < 0) {
            std::fprintf(stderr, "qndiag-cli: --seconds wants a whole number of seconds\n");
            return qn::cli::Usage;
        }
    }

    if (parser.isSet(answersOpt)) {
        bool ok = false;
        options.answers = parser.value(answersOpt).toInt(&ok);
        if (!ok || options.answers < 1) {
            std::fprintf(stderr, "qndiag-cli: --answers wants a count of at least 1\n");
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
