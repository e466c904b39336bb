// qndiag: the window of the diagnostic tool.

#include "app/AppCore.h"
#include "app/DemoEcu.h"
#include "app/TForm_GEN.h"
#include "app/TForm_LOGO.h"
#include "app/Version.h"
#include "link/Unit_Bluetooth.h"
#include "link/Unit_SerialAccess.h"
#include "ui/Folders.h"
#include "platform/TerminationSignals.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QMessageBox>
#include <QScreen>

#include <cstdio>

namespace {

// The help of all three programs has one shape: the usage line, one paragraph, the options and
// the exit codes.
const char *const HelpText = R"(Usage: qndiag [options]

The window of QN Diag, the diagnostic and monitoring tool for gas-injection engine control units.
It connects to the ECU named in its settings (the serial port or Bluetooth device chosen in the
window) and shows its live values on the dashboard. Settings, layouts, recordings and logs live in
~/Documents/QN/qndiag/ (in the build tree when run from a build).

Options:
  -h, --help           Show this text and exit.
  -v, --version        Show the version and exit.
  --demo               Start the simulated ECU (qndiag-sim, beside this program) and connect to
                       it, without changing the port in your settings.

Exit codes: 0 the window was closed, 1 the data folder or the demo ECU cannot be used, 2 wrong
usage.
)";

// What the command line asks for; decided before a display is opened, so that --help and
// --version also work on a machine without one.
struct CommandLine {
    bool demo = false;
    int exitCode = -1; // >= 0: nothing more to do
};

CommandLine parseCommandLine(int argc, char **argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // The parser only recognises the options; the help is the text above, which needs no
    // application object (there is none before a display is known to exist).
    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, QString());
    const QCommandLineOption demo(QStringLiteral("demo"), QString());
    parser.addOptions({help, version, demo});
    CommandLine cl;
    if (!parser.parse(args)) {
        std::fprintf(stderr, "qndiag: %s (see --help)\n", qPrintable(parser.errorText()));
        cl.exitCode = 2;
    } else if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "qndiag: unexpected argument %s (see --help)\n",
                     qPrintable(parser.positionalArguments().first()));
        cl.exitCode = 2;
    } else if (parser.isSet(help)) {
        std::fputs(HelpText, stdout);
        cl.exitCode = 0;
    } else if (parser.isSet(version)) {
        std::printf("qndiag %s (%s)\n", qn::ProgramVersion, qn::BuildDate);
        cl.exitCode = 0;
    }
    cl.demo = parser.isSet(demo);
    return cl;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication::setApplicationName(QStringLiteral("qndiag"));
    QCoreApplication::setApplicationVersion(QLatin1String(qn::ProgramVersion));
    const CommandLine cl = parseCommandLine(argc, argv);
    if (cl.exitCode >= 0)
        return cl.exitCode;

    QApplication app(argc, argv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/qndiag.png")));
    // Wayland compositors find the icon and the menu entry by the desktop file's name.
    QGuiApplication::setDesktopFileName(QStringLiteral("qndiag"));

    // Folders first, then the settings (inside AppCore), then the splash.
    const qn::InitPathsResult init = qn::InitPaths();
    if (!init.ok()) {
        QMessageBox::critical(nullptr, QStringLiteral("QN"),
                              QStringLiteral("The data folder cannot be used: %1").arg(init.error));
        return 1;
    }
    const qn::Paths &paths = init.paths;
    QApplication::setApplicationName(paths.programName);
    QApplication::setApplicationDisplayName(paths.programName + QStringLiteral("  V") +
                                            QLatin1String(qn::ProgramVersion));

    const QRect workArea = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                            : QRect(0, 0, 800, 600);
    // Declared before the window: the simulator goes after the window has let go of the line.
    qn::DemoEcu demo;
    if (cl.demo) {
        QString error;
        if (!demo.start(QCoreApplication::applicationDirPath() + QStringLiteral("/qndiag-sim"), &error)) {
            QMessageBox::critical(nullptr, QStringLiteral("QN"),
                                  QStringLiteral("The demo ECU could not be started: %1").arg(error));
            return 1;
        }
    }

    qn::QtTimerHost timers;
    qn::SerialPortAccess ports;
    qn::PlatformBluetooth bluetooth;
    qn::AppCore core(qn::AppCore::Deps{timers, paths, ports, bluetooth, qn::Language::systemLanguageCode(),
                                       workArea.width(), workArea.height(), demo.port()});

    const qn::STS_Record &sts = core.settings.sts;
    auto splash = std::make_unique<qn::TForm_LOGO>(
        paths.splashPicture, QRect(sts.GEN_Pos_X, sts.GEN_Pos_Y, sts.GEN_Width, sts.GEN_Height));
    splash->show();

    qn::TForm_GEN window(core, timers);
    window.onStartupComplete = [&splash] { splash.reset(); };

    // SIGINT and SIGTERM close the window the normal way: link stopped, settings saved.
    qn::routeTerminationSignals(&window, [&window] { window.closeNow(); });

    window.show();
    return app.exec();
}
