// What: the window's CPU use while the remote-control panel's running light animates with no ECU
// connected (automatic connection off), under the offscreen platform, with the default dashboard.
// The window is built exactly as qndiag builds it (AppCore + TForm_GEN).
// Figure: CPU time over N seconds (default 60) after start-up, as a share of one core.
// Target: under 1 % of one core.
// Usage: bench_remote_idle [SECONDS]

#include "BenchWindow.h"
#include "app/AppCore.h"
#include "app/TForm_GEN.h"
#include "link/Unit_Bluetooth.h"
#include "link/Unit_SerialAccess.h"
#include "ui/Folders.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(5, atoi(argv[1])) : 60;

    QTemporaryDir dir;
    const qn::Paths paths = qn::computeDevelopmentPaths(dir.filePath("qndiag"), dir.path(), QLatin1Char('/'));
    QFile::copy(QStringLiteral(QN_RESOURCES "/qndiag.dat"), paths.temperatureFile);
    QFile ini(paths.settingsFile);
    ini.open(QIODevice::WriteOnly);
    ini.write("[SET]\nRun_App=1\n[CON]\nType=0\nPort=/dev/null-no-ecu\nAuto=0\n");
    ini.close();

    qn::QtTimerHost timers;
    qn::SerialPortAccess ports;
    qn::PlatformBluetooth bluetooth;
    qn::AppCore core(qn::AppCore::Deps{timers, paths, ports, bluetooth, QStringLiteral("en"), 1280, 800, {}});
    qn::TForm_GEN window(core, timers);
    int frames = 0;
    window.onStartupComplete = [&] {
        // Let the first-run fit and its repaint settle, then measure.
        QTimer::singleShot(2000, &app, [&] {
            if (!core.remote.animating()) {
                std::fprintf(stderr, "the running light is not animating\n");
                app.exit(1);
                return;
            }
            auto previous = core.remote.onChanged;
            core.remote.onChanged = [&, previous] {
                ++frames;
                if (previous)
                    previous();
            };
            const double start = qn::bench::cpuMs();
            QTimer::singleShot(seconds * 1000, &app, [&, start] {
                const double used = qn::bench::cpuMs() - start;
                std::printf("CPU while the running light animates without an ECU for %d s: %.1f ms = %.2f %% of one "
                            "core (target < 1 %%), %d frames shown\n",
                            seconds, used, used / (seconds * 10.0), frames);
                window.close();
                app.quit();
            });
        });
    };
    window.show();
    return app.exec();
}
