// What: the dashboard editor in the window as qndiag builds it (AppCore + TForm_GEN), offscreen, on
// the default dashboard in the Dark style, not connected.
// Figures:
//   - a drag step: one mouse move on a selected object's text, until the object and its frame have
//     moved and the window has painted them (median and 90th percentile over 2000 steps);
//   - the object editor's save: an object of the default dashboard opened and saved, that is the
//     layout file written (atomically, synced to the disk) and the dashboard cleared, loaded, built
//     and refreshed (median over 40 saves); and the same until the window has painted it.
// Targets: a drag step under 4 ms (a 250 Hz pointer never lags); a save under 50 ms.

#include "BenchWindow.h"
#include "app/AppCore.h"
#include "app/TForm_GEN.h"
#include "dashboard/DashboardWidget.h"
#include "ui/FittedTextWidget.h"
#include "link/Unit_Bluetooth.h"
#include "link/Unit_SerialAccess.h"
#include "ui/Folders.h"
#include "ui/StyleSheet.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTabWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

void mouse(QWidget *w, QEvent::Type type, QPointF local, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, local, w->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(double(v.size()) * p))];
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QTemporaryDir dir;
    qn::Paths paths = qn::bench::firstStartPaths(
        dir, "[SET]\nRun_App=1\nStyle=Dark\nPage_Index=1\n[GEN]\nSnap=0\n[CON]\nType=0\nPort=/dev/null-none\nAuto=0\n");
    paths.stylesFolder = QStringLiteral(QN_RESOURCES "/Styles");
    paths.languageFolder = QStringLiteral(QN_RESOURCES "/Language");
    paths.picturesFolder = QStringLiteral(QN_RESOURCES "/Pictures");

    qn::QtTimerHost timers;
    qn::SerialPortAccess ports;
    qn::PlatformBluetooth bluetooth;
    qn::AppCore core(qn::AppCore::Deps{timers, paths, ports, bluetooth, QStringLiteral("en"), 1280, 800, {}, nullptr});
    app.setStyleSheet(qn::loadStyleSheet(paths, core.settings.sts.Style));
    qn::TForm_GEN window(core, timers);
    window.resize(900, 640);
    window.show();
    QElapsedTimer wait;
    wait.start();
    while (!window.startupComplete() && wait.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    window.TabControl->setCurrentIndex(1);
    QApplication::processEvents();

    // Select the first object of page 2 and drag it by its first text, back and forth.
    const int a = core.board.objectsOnPage(2).front();
    QWidget *text = nullptr;
    for (const qn::ContentEntry &e : qn::parseContentList(core.board.object(a)->content))
        if (qn::controlClassOf(e.kind) == qn::ControlClass::Text && !text)
            text = window.dashboard()->text(e.index);
    mouse(window.dashboard()->objectPanel(a), QEvent::MouseButtonPress, QPointF(2, 2), Qt::LeftButton);
    mouse(window.dashboard()->objectPanel(a), QEvent::MouseButtonRelease, QPointF(2, 2), Qt::NoButton);
    QApplication::processEvents();
    mouse(text, QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton);
    const QPointF start = text->mapToGlobal(QPointF(5, 5));
    std::vector<double> steps;
    QElapsedTimer t;
    for (int i = 0; i < 2000; ++i) {
        // A sweep of 60 pixels right and back, one pixel per step, as a hand moves.
        const int phase = i % 120;
        const QPointF g = start + QPointF(phase < 60 ? phase : 120 - phase, (i / 120) % 2);
        t.start();
        mouse(text, QEvent::MouseMove, text->mapFromGlobal(g), Qt::LeftButton);
        QApplication::processEvents(); // the moved object and frame painted
        steps.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    mouse(text, QEvent::MouseButtonRelease, text->mapFromGlobal(start), Qt::NoButton);
    QApplication::processEvents();

    // The object editor's save of an existing object: written, rebuilt, painted.
    std::vector<double> saves, painted;
    for (int i = 0; i < 40; ++i) {
        const int object = core.board.objectsOnPage(2).front();
        core.editing.editor.selectorClick();
        core.editing.selection.select(object, QPointF(1, 1));
        core.editing.selection.clearDrag();
        core.editing.editor.editSelected();
        QApplication::processEvents();
        t.start();
        core.editing.editor.saveObject();
        saves.push_back(double(t.nsecsElapsed()) / 1e6);
        QApplication::processEvents();
        painted.push_back(double(t.nsecsElapsed()) / 1e6);
    }

    std::printf("drag step on the default dashboard (move, object and frame moved, painted): median %.3f ms, "
                "90th percentile %.3f ms (target < 4 ms)\n",
                percentile(steps, 0.5), percentile(steps, 0.9));
    std::printf("object editor save (layout written, dashboard cleared, loaded, built and refreshed): median %.1f ms, "
                "90th percentile %.1f ms (target < 50 ms), %d objects\n",
                percentile(saves, 0.5), percentile(saves, 0.9), core.board.objectCount());
    std::printf("  the same until the window has painted the new dashboard: median %.1f ms\n", percentile(painted, 0.5));
    window.close();
    return 0;
}
