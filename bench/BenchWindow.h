#pragma once
// The window as qndiag builds it (AppCore + TForm_GEN with the default dashboard) under the
// offscreen platform, not connected, for the benchmarks of the forms; and the timing helpers they
// share.

#include "app/AppCore.h"
#include "app/TForm_GEN.h"
#include "dashboard/DashboardWidget.h"
#include "link/Unit_Bluetooth.h"
#include "link/Unit_SerialAccess.h"
#include "ui/Folders.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace qn::bench {

// A left click in the middle of the widget.
inline void click(QWidget *w)
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}

// Runs action, then lets the toolkit lay out and paint the window; returns milliseconds.
inline double timed(QWidget &window, const std::function<void()> &action)
{
    QElapsedTimer t;
    t.start();
    action();
    QApplication::processEvents();
    window.repaint();
    return double(t.nsecsElapsed()) / 1e6;
}

// Median and worst against the target, in milliseconds.
inline void report(const char *what, std::vector<double> ms, double target)
{
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    std::printf("%-62s median %7.3f ms, worst %7.3f ms (target < %g ms) %s\n", what, median, ms.back(), target,
                median < target ? "ok" : "MISSED");
}

// Lets the real timers and queued events run for about ms milliseconds.
inline void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// CPU time this process (all its threads) has used, in milliseconds.
inline double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The bottom panel and five pages of an 800 x 600 dashboard without the window around them; the
// bottom panel and page `shown` are visible.
struct PageHolders {
    DashboardWidget::Pages pages{};
    std::vector<std::unique_ptr<QWidget>> holders;

    PageHolders(QWidget &window, size_t shown)
    {
        for (size_t i = 0; i < pages.size(); ++i) {
            holders.push_back(std::make_unique<QWidget>(&window));
            holders.back()->setGeometry(0, 0, 800, i == 0 ? 44 : 480);
            holders.back()->setVisible(i == 0 || i == shown);
            pages[i] = holders.back().get();
        }
    }
};

// The folders of a first start in `dir`: the shipped temperature table copied in and the settings
// file written with `settings`, so the window starts as on a machine that has run it once.
inline Paths firstStartPaths(const QTemporaryDir &dir, const QByteArray &settings)
{
    Paths paths = computeDevelopmentPaths(dir.filePath("qndiag"), dir.path(), QLatin1Char('/'));
    QFile::copy(QStringLiteral(QN_RESOURCES "/qndiag.dat"), paths.temperatureFile);
    QFile ini(paths.settingsFile);
    ini.open(QIODevice::WriteOnly);
    ini.write(settings);
    return paths;
}

struct Window {
    QTemporaryDir dir;
    Paths paths;
    QtTimerHost timers;
    SerialPortAccess ports;
    PlatformBluetooth bluetooth;
    std::unique_ptr<AppCore> core;
    std::unique_ptr<TForm_GEN> window;

    Window()
    {
        paths = firstStartPaths(dir, "[SET]\nRun_App=1\n[CON]\nType=0\nPort=/dev/null\nAuto=0\n");
        paths.languageFolder = QStringLiteral(QN_RESOURCES "/Language");
        paths.stylesFolder = QStringLiteral(QN_RESOURCES "/Styles");
        core = std::make_unique<AppCore>(AppCore::Deps{timers, paths, ports, bluetooth, QStringLiteral("en"), 1280, 800, {}});
        window = std::make_unique<TForm_GEN>(*core, timers);
        window->show();
        QElapsedTimer startup;
        startup.start();
        while (!window->startupComplete() && startup.elapsed() < 30000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
};

} // namespace qn::bench
