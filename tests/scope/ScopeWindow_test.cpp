// The oscilloscope end to end in the window on the offscreen platform, against qndiag-sim over a
// pseudo-terminal: record from the default dashboard's oscilloscope, save, show the saved file,
// measure with the yardstick, replay an instant on the dashboard with the cursor, read a trace with
// the hover readout, load through the file dialog, and close the program while recording. The
// screenshots land in the build tree.

#include "ScopeTestSupport.h"
#include "SimProcess.h"
#include "WindowTestSupport.h"
#include "app/AppCore.h"
#include "app/TForm_GEN.h"
#include "dashboard/DashButtonWidget.h"
#include "dashboard/DashboardWidget.h"
#include "dashboard/ScopeWidget.h"
#include "link/Unit_Bluetooth.h"
#include "link/Unit_SerialAccess.h"
#include "scope/ScopeFile.h"
#include "scope/TForm_OSC.h"
#include "scope/TraceGeometry.h"
#include "scope/TraceStatistics.h"
#include "ui/FileDialogWidget.h"
#include "ui/Folders.h"
#include "ui/StyleSheet.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace qn;
using qn::test::click;
using qn::test::mouse;

namespace {

constexpr int Bound = 30000; // generous: a busy machine only makes things later

bool waitFor(const std::function<bool()> &pred, int ms = Bound)
{
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return pred();
}



struct ScopeWindowTest : ::testing::Test {
    QTemporaryDir dir;
    Paths paths;
    QtTimerHost timers;
    SerialPortAccess ports;
    PlatformBluetooth bluetooth;
    test::SimProcess sim;
    std::unique_ptr<AppCore> core;
    std::unique_ptr<TForm_GEN> window;

    void SetUp() override
    {
        ASSERT_FALSE(sim.path().isEmpty());
        paths = computeDevelopmentPaths(dir.filePath("qndiag"), dir.path(), QLatin1Char('/'));
        ASSERT_TRUE(QDir().mkpath(paths.oscilloscopeFolder));
        QFile::copy(QStringLiteral(QN_RESOURCES "/qndiag.dat"), paths.temperatureFile);
        QFile f(paths.settingsFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[SET]\nRun_App=1\nPage_Index=3\n[CON]\nType=0\nPort=" + sim.path().toUtf8() + "\nAuto=1\n");
        f.close();
        core = std::make_unique<AppCore>(
            AppCore::Deps{timers, paths, ports, bluetooth, QStringLiteral("en"), 1280, 800, {}, nullptr});
        Paths shipped = paths;
        shipped.stylesFolder = QStringLiteral(QN_RESOURCES "/Styles");
        qApp->setStyleSheet(loadStyleSheet(shipped, core->settings.sts.Style));
        window = std::make_unique<TForm_GEN>(*core, timers);
        window->resize(900, 640);
        window->show();
        ASSERT_TRUE(waitFor([&] { return core->link.connected && window->startupComplete(); }));
        window->TabControl->setCurrentIndex(3); // the page of the first oscilloscope
    }
    void TearDown() override
    {
        if (window)
            window->close();
        window.reset();
        core.reset();
    }

    OSC_Record &rec(int o) { return core->board.scopes[size_t(o)]; }
    QToolButton *button(int index) { return window->dashboard()->button(index); }
    DashImageWidget *diagram(int o) { return window->dashboard()->image(rec(o).Osc); }
    void shot(const char *name)
    {
        QApplication::processEvents();
        window->grab().save(QStringLiteral(QN_BUILD_DIR "/") + QLatin1String(name));
    }
    // Records until the recorder holds n samples.
    void record(int n)
    {
        button(rec(0).Start)->click();
        ASSERT_TRUE(core->scope.recording());
        ASSERT_TRUE(waitFor([&] { return core->scope.recorder.samplesTaken() >= n; }));
    }
};

} // namespace

TEST_F(ScopeWindowTest, RecordSaveShowMeasureAndReplay)
{
    record(12);
    for (int o = 0; o < 2; ++o) {
        EXPECT_TRUE(button(rec(o).Start)->isChecked()) << o;
        EXPECT_EQ(button(rec(o).Start)->text(), QStringLiteral("Stop"));
    }
    EXPECT_GT(rec(0).Seek, 0);
    shot("scope-recording.png");

    // Stop: the question, answered yes; every oscilloscope then shows the saved recording.
    button(rec(0).Start)->click();
    ASSERT_EQ(core->messages.shownKind(), Oscilloscopes::SaveQuestionKind);
    EXPECT_FALSE(button(rec(0).Load)->isEnabled());
    core->messages.press(MsgButton::Yes);
    ASSERT_TRUE(waitFor([&] { return rec(0).showsFile() && rec(1).showsFile(); }));
    const QString file = core->scope.recorder.fileName();
    EXPECT_TRUE(core->messages.text().endsWith(file));
    TraceFileInfo info;
    ASSERT_TRUE(inspectTraceFile(file, info));
    EXPECT_GE(info.records, 12);
    EXPECT_FALSE(info.format.legacy);
    EXPECT_GT(info.format.period, 0);
    EXPECT_TRUE(button(rec(0).Load)->isChecked());
    EXPECT_EQ(button(rec(0).Start)->text(), QStringLiteral("Yardstick"));
    ASSERT_NE(window->scopes()->timeLabel(), nullptr);
    ASSERT_TRUE(waitFor([&] { return core->messages.shownKind() == 0; })); // "saved in" goes by itself

    // Without the ECU the cursor replays the recording on the whole dashboard.
    core->connection.stopAndRelease();
    ASSERT_FALSE(core->link.connected);
    DashImageWidget *d = diagram(0);
    const double g = sampleSpacing(d->width(), rec(0).Exp);
    button(rec(0).Start)->click(); // the yardstick switch
    ASSERT_TRUE(rec(0).ui.startDown);
    click(d, QPointF(2.5 * g, 30));
    click(d, QPointF(9.5 * g, 30));
    ASSERT_GE(rec(0).Line_1, 0);
    ASSERT_GE(rec(0).Line_2, 0);
    QLabel *yardstick = window->scopes()->yardstickLabel(0);
    ASSERT_NE(yardstick, nullptr);
    EXPECT_EQ(yardstick->text(), yardstickLabel(rec(0), rec(0).file, g, QStringLiteral("sec")));
    EXPECT_EQ(yardstick->geometry().bottomRight(), QPoint(d->width() - 1, d->height() - 1));
    // Sample 10 is now in the live-value table and on the dashboard.
    const int k = 10;
    EXPECT_EQ(core->live.value(1), rec(0).Data[size_t((k - 1) * 24)]);
    EXPECT_EQ(core->live.value(13), rec(0).Data[size_t((k - 1) * 24 + 12)]);
    EXPECT_GT(rec(0).Meter, 0);

    // The hover readout over the engine-speed trace.
    const double t = pixelsPerUnit(rec(0), rec(0).file, 1, d->height());
    const QPointF onTrace(sampleX(k, g), sampleY(rec(0).Data[size_t((k - 1) * 24)], t, d->height()));
    mouse(d, QEvent::MouseMove, onTrace, Qt::NoButton);
    ASSERT_EQ(core->scope.popup().scope, 0);
    ASSERT_NE(window->scopes()->popupLabel(), nullptr);
    EXPECT_TRUE(window->scopes()->popupLabel()->text().startsWith(QStringLiteral("R.P.M. ")));
    shot("scope-file-cursor-yardstick.png");

    // The settings form on each of its pages.
    for (int page = 0; page <= 3; ++page) {
        core->scope.selected = 0;
        window->oscilloscopeForm()->showPage(page);
        QApplication::processEvents();
        ASSERT_TRUE(waitFor([&] { return !core->events.contains(Event::FinalFit); }));
        shot(qPrintable(QStringLiteral("scope-settings-page%1.png").arg(page)));
    }
    window->oscilloscopeForm()->closeForm();

    // The load button closes the file; the file dialog loads it again.
    button(rec(0).Load)->click();
    EXPECT_FALSE(rec(0).showsFile());
    button(rec(0).Load)->click();
    ASSERT_TRUE(core->dialog.isOpen());
    EXPECT_EQ(core->dialog.mode(), FileDialog::LoadRecording);
    EXPECT_EQ(core->dialog.currentFolder(), QDir::cleanPath(paths.oscilloscopeFolder));
    int item = -1;
    for (size_t i = 0; i < core->dialog.entries().size(); ++i)
        if (core->dialog.entries()[i].path == file)
            item = int(i);
    ASSERT_GE(item, 0);
    core->dialog.clickItem(item);
    QApplication::processEvents();
    shot("scope-file-dialog.png");
    EXPECT_EQ(core->dialog.act(), FileDialog::Outcome::Loaded);
    EXPECT_TRUE(rec(0).showsFile());
    ASSERT_TRUE(waitFor([&] { return !core->dialog.isOpen(); }));

    // A long recording scrolls with its track bar; the time label tells where the window ends.
    const QString longFile = dir.filePath("long.osc");
    ASSERT_TRUE(test::writeFile(longFile, test::standardFile("250", 2000, [](int r, int c) {
        return int16_t(c == 1 ? 2000 + (r % 400) * 10 : (c == 10 ? 150 + r % 100 : r % 50));
    })));
    core->scope.selected = 0;
    ASSERT_TRUE(core->scope.loadFile(longFile));
    QSlider *track = window->dashboard()->track(rec(0).Track);
    ASSERT_NE(track, nullptr);
    EXPECT_TRUE(track->isVisible());
    EXPECT_EQ(track->maximum(), 1900);
    track->setValue(1000);
    EXPECT_EQ(rec(0).Index, 48 + 1000 * 48);
    ASSERT_NE(window->scopes()->timeLabel(), nullptr);
    EXPECT_EQ(window->scopes()->timeLabel()->text(), QStringLiteral("00:04:35")); // 1100 records of 250 ms
    // Readable: not under the track bar that lies over the top of the diagram.
    const QRect label(window->scopes()->timeLabel()->mapTo(window.get(), QPoint(0, 0)),
                      window->scopes()->timeLabel()->size());
    const QRect bar(track->mapTo(window.get(), QPoint(0, 0)), track->size());
    EXPECT_FALSE(label.intersects(bar));
    shot("scope-long-file-track.png");
}

TEST_F(ScopeWindowTest, ARightClickOnAShownFileGivesItsStatisticsAndItsPicture)
{
    // R.P.M. rises by one a record; the window shows the first 100 records of 250 ms.
    const QString file = dir.filePath("drive.osc");
    ASSERT_TRUE(test::writeFile(file, test::standardFile("250", 300, [](int r, int c) {
        return int16_t(c == 1 ? 800 + r : r % 50 - 20);
    })));
    core->scope.selected = 0;
    ASSERT_TRUE(core->scope.loadFile(file));
    QApplication::processEvents();
    DashImageWidget *d = diagram(0);
    ASSERT_NE(d, nullptr);
    // Without the ECU a press moves the cursor; with the yardstick on it places a line.
    core->connection.stopAndRelease();
    ASSERT_FALSE(core->link.connected);
    button(rec(0).Start)->click();
    ASSERT_TRUE(rec(0).ui.startDown);
    const int meter = rec(0).Meter;
    const int64_t index = rec(0).Index;

    const auto rightClick = [&] {
        const QPointF at(d->width() / 2.0, d->height() / 2.0);
        QMouseEvent press(QEvent::MouseButtonPress, at, d->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                          Qt::NoModifier);
        QApplication::sendEvent(d, &press);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at.toPoint(), d->mapToGlobal(at.toPoint()));
        QApplication::sendEvent(d, &menu);
        QMouseEvent release(QEvent::MouseButtonRelease, at, d->mapToGlobal(at), Qt::RightButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(d, &release);
        return window->scopes()->contextMenu();
    };
    QMenu *menu = rightClick();
    ASSERT_NE(menu, nullptr);
    // The right click is no press: no cursor moved, no yardstick line, the window where it was.
    EXPECT_EQ(rec(0).Meter, meter);
    EXPECT_EQ(rec(0).Line_1, -1);
    EXPECT_EQ(rec(0).Line_2, -1);
    EXPECT_EQ(rec(0).Index, index);
    QStringList entries;
    for (QAction *a : menu->actions())
        entries << a->text();
    EXPECT_EQ(entries, QStringList({"Statistics", "Save picture", "Save picture, twice the size"}));

    // Statistics: on the oscilloscope form, a row per shown trace after the row that explains them.
    menu->actions().at(0)->trigger();
    menu->hide(); // as a click on the entry does
    TForm_OSC *form = window->oscilloscopeForm();
    ASSERT_TRUE(waitFor([&] { return form->isOpen(); }));
    EXPECT_EQ(form->Label_Header->text(), QStringLiteral("Statistics"));
    int shown = 0;
    for (int c = 1; c <= 24; ++c)
        shown += channelShown(rec(0), rec(0).file, c) ? 1 : 0;
    ASSERT_EQ(form->itemCount(), 1 + shown);
    EXPECT_EQ(form->item(0)->text(), QStringLiteral("Minimum / Mean / Maximum"));
    EXPECT_EQ(form->item(0)->detail(), QStringLiteral("00:00:00.000 \u2013 00:00:24.750 (24.750 sec)"));
    EXPECT_EQ(form->item(1)->text(), QStringLiteral("R.P.M.  800 / 850 / 899"));
    EXPECT_EQ(form->item(1)->detail(), QStringLiteral("\u2193 00:00:00.000   \u2191 00:00:24.750"));
    // Whole: no row's text or detail is wider than its label.
    for (int i = 0; i < form->itemCount(); ++i)
        for (QLabel *label : {form->item(i)->textLabel(), form->item(i)->detailLabel()})
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
                << qPrintable(label->text());
    shot("scope-statistics.png");
    form->closeForm();

    // The picture through the file dialog, at the size shown and twice that.
    QWidget *panel = window->dashboard()->objectPanel(rec(0).Box);
    for (int factor : {1, 2}) {
        menu = rightClick();
        ASSERT_NE(menu, nullptr);
        menu->actions().at(factor)->trigger();
        menu->hide();
        ASSERT_TRUE(core->dialog.isOpen());
        EXPECT_EQ(core->dialog.mode(), FileDialog::SavePicture);
        const QString name = QStringLiteral("drive-%1").arg(factor);
        core->dialog.setName(name);
        EXPECT_EQ(core->dialog.act(), FileDialog::Outcome::Saved);
        const QImage picture(QDir(core->settings.sts.OSC_Path).filePath(name + QStringLiteral(".png")));
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.width(), panel->width() * factor);
        EXPECT_GT(picture.height(), panel->height() * factor); // the names' line below the object
        ASSERT_TRUE(waitFor([&] { return !core->dialog.isOpen(); }));
    }
    EXPECT_EQ(rec(0).Line_1, -1) << "a right click placed a yardstick line";

    // Without a file shown there are no statistics to give: no menu.
    core->scope.closeFile(0);
    QApplication::processEvents();
    EXPECT_EQ(rightClick(), nullptr);
}

TEST_F(ScopeWindowTest, ClosingWhileRecordingKeepsEverySampleTaken)
{
    record(5);
    window->Button_Close->click();
    ASSERT_EQ(core->messages.shownKind(), Oscilloscopes::SaveQuestionKind);
    core->messages.press(MsgButton::Yes);
    // Saved, shown, then the close message; the window closes by itself.
    ASSERT_TRUE(waitFor([&] { return core->messages.shownKind() == MsgKind::CloseProgram; }));
    const QString file = core->scope.recorder.fileName();
    EXPECT_TRUE(QFileInfo::exists(file));
    ASSERT_TRUE(waitFor([&] { return !window->isVisible(); }));
    const int64_t taken = core->scope.recorder.samplesTaken();
    TraceFileInfo info;
    ASSERT_TRUE(inspectTraceFile(file, info));
    EXPECT_EQ(info.records, taken);
}

TEST_F(ScopeWindowTest, ClosingWhileRecordingAndDecliningLeavesNoFile)
{
    record(5);
    window->Button_Close->click();
    ASSERT_EQ(core->messages.shownKind(), Oscilloscopes::SaveQuestionKind);
    const QString file = core->scope.recorder.fileName();
    core->messages.press(MsgButton::No);
    ASSERT_TRUE(waitFor([&] { return !window->isVisible(); }));
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(QDir(paths.oscilloscopeFolder).entryList(QDir::Files).isEmpty());
}
