// What: the window's CPU use while the remote-control panel's running light animates with no ECU
// connected (automatic connection off), under the offscreen platform, with the default dashboard.
// The window is built exactly as qndiag builds it (AppCore + TForm_GEN).
// Figure: CPU time over N seconds (default 60) after start-up, as a share of one core; and the
// spread of the one-second shares, since on a virtual machine the host can stall the guest in the
// middle of a frame and the guest books the stall to whatever runs: a few seconds far above the
// median show such stalls, not the program's own work. For scale, the same machine's floor first:
// a bare widget that repaints a small square ten times a second.
// Target: under 1 % of one core.
// Usage: bench_remote_idle [SECONDS]

#include "BenchWindow.h"
#include "app/AppCore.h"
#include "app/TForm_GEN.h"
#include "link/Unit_Bluetooth.h"
#include "link/Unit_SerialAccess.h"
#include "ui/Folders.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(5, atoi(argv[1])) : 60;

    {
        // The floor: what ten wakeups and small repaints a second cost on this machine.
        struct Square : QWidget {
            int step = 0;
            void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(step % 7 * 20, 0, 20, 20, Qt::green); }
        } square;
        square.resize(1280, 800);
        square.show();
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, &square, [&square] {
            ++square.step;
            square.update(0, 0, 140, 20);
        });
        tick.start(100);
        qn::bench::settle(1000);
        const double start = qn::bench::cpuMs();
        const int floorSeconds = 10;
        QEventLoop loop;
        QTimer::singleShot(floorSeconds * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        const double used = qn::bench::cpuMs() - start;
        std::printf("for scale, a bare widget repainting a square ten times a second for %d s: %.2f %% of one core\n",
                    floorSeconds, used / (floorSeconds * 10.0));
    }

    QTemporaryDir dir;
    const qn::Paths paths =
        qn::bench::firstStartPaths(dir, "[SET]\nRun_App=1\n[CON]\nType=0\nPort=/dev/null-no-ecu\nAuto=0\n");

    qn::QtTimerHost timers;
    qn::SerialPortAccess ports;
    qn::PlatformBluetooth bluetooth;
    qn::AppCore core(qn::AppCore::Deps{timers, paths, ports, bluetooth, QStringLiteral("en"), 1280, 800, {}});
    qn::TForm_GEN window(core, timers);
    int frames = 0;
    std::vector<double> perSecond; // CPU milliseconds of each second measured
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
            auto *second = new QTimer(&app);
            QObject::connect(second, &QTimer::timeout, &app, [&, last = start]() mutable {
                const double now = qn::bench::cpuMs();
                perSecond.push_back(now - last);
                last = now;
            });
            second->start(1000);
            QTimer::singleShot(seconds * 1000, &app, [&, start] {
                const double used = qn::bench::cpuMs() - start;
                std::printf("CPU while the running light animates without an ECU for %d s: %.1f ms = %.2f %% of one "
                            "core (target < 1 %%), %d frames shown\n",
                            seconds, used, used / (seconds * 10.0), frames);
                std::vector<double> sorted = perSecond;
                std::sort(sorted.begin(), sorted.end());
                const double median = sorted.empty() ? 0 : sorted[sorted.size() / 2];
                int high = 0;
                double inHigh = 0;
                for (double ms : perSecond)
                    if (ms > 3 * median) {
                        ++high;
                        inHigh += ms;
                    }
                std::printf("one-second shares: median %.1f ms = %.2f %% of one core; %d of %zu seconds above three "
                            "times the median, %.1f ms of the total\n",
                            median, median / 10.0, high, perSecond.size(), inHigh);
                // The same steps back to back, with warm caches: the program's own work per step.
                qn::TTimer *animation = core.remote.animationTimer();
                const int steps = 2000;
                const double before = qn::bench::cpuMs();
                for (int i = 0; i < steps && animation; ++i) {
                    animation->fire();
                    QApplication::processEvents();
                }
                std::printf("one step of the running light back to back: %.1f us of CPU\n",
                            (qn::bench::cpuMs() - before) * 1000.0 / steps);
                window.close();
                app.quit();
            });
        });
    };
    window.show();
    return app.exec();
}
