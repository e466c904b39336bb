// What: the configuration form and the optimal-mode range list on the window as qndiag builds it
// (AppCore + TForm_GEN with the default dashboard), under the offscreen platform.
// Figures (median and worst of N runs):
//   - showing each of the five pages, from the call to the window painted again: the rows and
//     controls made, laid out and the form sized (target under 50 ms each);
//   - showing the list of the fourteen ranges (target under 50 ms);
//   - the open software level sensor page after one live-data answer: the level computation, the
//     page's rows and controls brought up to date, and the whole form painted (every control,
//     though an answer only changes the current total's text); the dashboard under and beside
//     the form is not counted: its refresh is bench_dashboard's (target under 1 ms: answers come
//     every 150 ms or so, and the page must not slow the poll cycle);
//   - for comparison, the same answer with the whole window repainted, dashboard included (no
//     target of its own).
// The final fit of a form follows 50 ms later through the event queue, by design; it is not counted.
// Usage: bench_config [RUNS]

#include "BenchWindow.h"
#include "app/AppCore.h"
#include "app/ConfigFormsWidget.h"
#include "app/TForm_GEN.h"
#include "config/TForm_CFG.h"
#include "data/TForm_OMR.h"
#include "link/Unit_Bluetooth.h"
#include "link/Unit_SerialAccess.h"
#include "ui/Folders.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>


using namespace qn::bench;

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(3, atoi(argv[1])) : 20;

    qn::bench::Window w;
    qn::AppCore &core = *w.core;
    qn::TForm_GEN &window = *w.window;
    qn::ConfigForms &forms = *window.configForms();

    const char *names[] = {"", "show page 1, data log", "show page 2, fuel consumption calculator",
                           "show page 3, software level sensor", "show page 4, optimal-mode range (RPM)",
                           "show page 5, gas level sensor"};
    std::vector<std::vector<double>> pages(6);
    std::vector<double> list, live, liveWindow;
    for (int i = 0; i < runs; ++i) {
        for (int page = 1; page <= 5; ++page) {
            pages[size_t(page)].push_back(timed(window, [&] { forms.openPage(page, 1); }));
            settle(60);
        }
        forms.configurationForm()->closeForm();
        list.push_back(timed(window, [&] { forms.openRangeList(); }));
        settle(60);
        forms.rangeList()->closeForm();
    }

    // Live-data answers with the software level sensor working, its page open.
    core.config.GLS_Type = 5;
    core.config.SWL_Etalon = 2000;
    forms.openPage(qn::CfgPage::SoftwareLevel);
    settle(100);
    qn::TForm_CFG &form = *forms.configurationForm();
    QImage painted(form.size(), QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < runs * 20; ++i) {
        core.link.ecu.swlStateByte = 0x80;
        core.link.ecu.swlCounterRaw = uint32_t(1000000 + i * 9973);
        QElapsedTimer t;
        t.start();
        core.level.UpdateGasLevel(false);
        form.render(&painted);
        live.push_back(double(t.nsecsElapsed()) / 1e6);
        QApplication::processEvents();
        core.link.ecu.swlCounterRaw += 4999;
        liveWindow.push_back(timed(window, [&] { core.level.UpdateGasLevel(false); }));
    }
    if (form.texts().empty() || form.texts()[0]->text() == QStringLiteral("0.0000"))
        std::printf("the page did not follow the answers\n");
    form.closeForm();

    for (int page = 1; page <= 5; ++page)
        report(names[page], pages[size_t(page)], 50);
    report("show the list of the fourteen ranges", list, 50);
    report("software level page after one answer: update, form painted", live, 1);
    const double wholeWindow = [&] {
        std::sort(liveWindow.begin(), liveWindow.end());
        return liveWindow[liveWindow.size() / 2];
    }();
    std::printf("%-62s median %7.3f ms (for comparison, no target)\n", "the same with the whole window repainted",
                wholeWindow);
    window.close();
    return 0;
}
