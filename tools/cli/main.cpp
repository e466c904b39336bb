// qndiag-cli: poll an ECU on a serial port from a terminal and print or log its live values.

#include "Monitor.h"
#include "app/Version.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include "platform/TerminationSignals.h"

#include <cstdio>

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
        "Exit codes: 0 after --seconds, 2 bad usage, 3 port or connection failed, 4 link lost."));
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
                              QStringLiteral("Write a row of the 24 live values per answer to FILE ('-' for standard output)."),
                              QStringLiteral("FILE"));
    QCommandLineOption logOpt(QStringLiteral("log"),
                              QStringLiteral("Write the per-vehicle data log, as the window does, into the Log folder "
                                             "of the program's data folder, or into DIR when '--log DIR' is given. Prints "
                                             "'log FILE' when it begins writing to a data file."));
    QCommandLineOption logEveryOpt(QStringLiteral("log-every"),
                                   QStringLiteral("Seconds between two log records (1 to 60, default 1)."),
                                   QStringLiteral("N"));
    parser.addOptions({portOpt, secondsOpt, answersOpt, csvOpt, logOpt, logEveryOpt});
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

    qn::cli::Options options;
    options.port = parser.value(portOpt);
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
        if (!finished) {
            finished = true;
            QCoreApplication::exit(qn::cli::Ok);
        }
    });
    if (!monitor.start())
        return exitCode;
    const int code = app.exec();
    return finished ? exitCode : code;
}
