// The oscilloscopes of pages 4 and 5 as a user lives with them, in the offscreen window and in
// virtual time against the simulated ECU: record, switch the language to Deutsch, Russian and back
// to English, switch the style, change the font's family and style, keep the recording, and start
// again on the same folders. After every step each scale image is drawn as its group and range
// give it in the current font, and every scale button shows its unit.
// Also: the oscilloscope form shows its texts the first time it opens, in the editor a drag on a
// scale moves the object without touching the scale's range, a declined recording leaves no
// traces behind, and on a touch screen a quick tap with two fingers on a shown file's diagram opens
// its menu, and leaves the oscilloscope as it was, while one finger still works the diagram as the
// mouse does. A picture of an oscilloscope is the oscilloscope as shown, with its time label; its
// statistics follow their file while they are open.

#include "ScopeTestSupport.h"
#include "WindowUnderTest.h"
#include "dashboard/ScopeWidget.h"
#include "dashboard/edit/PageSwitcher.h"
#include "app/TForm_FNT.h"
#include "platform/IniFile.h"
#include "records/LiveValues.h"
#include "scope/OscForm.h"
#include "scope/TForm_OSC.h"
#include "scope/TraceGeometry.h"
#include "ui/Appearance.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointingDevice>
#include <QTest>

using namespace qn;
using qn::test::click;
using qn::test::mouse;

namespace {

struct ScopeRefreshWindow : ::testing::Test, test::WindowUnderTest {
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(paths.oscilloscopeFolder));
        writeSettings("Page_Index=3\n");
        start();
    }
    void start()
    {
        startWindow(QRect(0, 0, 1280, 800), QSize(1000, 700));
        ASSERT_TRUE(core->link.connected);
        ASSERT_EQ(core->board.scopes.size(), 2u);
    }
    void restart()
    {
        closeWindow();
        start();
    }
    OSC_Record &rec(int o) { return core->board.scopes[size_t(o)]; }
    QToolButton *button(int index) { return dash().button(index); }
    // A row of the font form, then the entry of that name in the selection form's list.
    void chooseFont(int row, const char *entry)
    {
        menuRow(3);
        TForm_FNT *font = forms().fontForm();
        ASSERT_TRUE(font->isOpen());
        click(font->item(row));
        settle();
        QListWidget *list = forms().selection()->listWidget();
        ASSERT_NE(list, nullptr);
        const QList<QListWidgetItem *> found = list->findItems(QLatin1String(entry), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << entry;
        list->scrollToItem(found[0]);
        settle();
        click(list->viewport(), list->visualItemRect(found[0]).center());
        settle();
        forms().selection()->closeForm();
        font->closeForm();
        settle();
    }
    // The page of the first oscilloscope (4) or of the second (5).
    void shot(const QString &name, int page = 4)
    {
        window->TabControl->setCurrentIndex(page - 1);
        settle(100);
        window->grab().save(QStringLiteral(QN_BUILD_DIR "/scope-refresh-%1.png").arg(name));
    }

    void expectStartCaption(const char *key)
    {
        for (int o = 0; o < 2; ++o)
            EXPECT_EQ(button(rec(o).Start)->text(), core->language.text(QLatin1String(key))) << o;
    }
};

} // namespace

TEST_F(ScopeRefreshWindow, ScalesAndCaptionsStayThroughLanguagesStylesFontsAndARestart)
{
    expectScalesShown("start-up");
    expectStartCaption("Start");

    button(rec(0).Start)->click();
    settle(2000);
    ASSERT_TRUE(core->scope.recording());
    ASSERT_GT(core->scope.recorder.samplesTaken(), 3);
    expectScalesShown("recording");

    choose(1, "Deutsch");
    ASSERT_EQ(core->settings.sts.Language, QStringLiteral("Deutsch"));
    expectScalesShown("Deutsch");
    expectStartCaption("Stop");
    EXPECT_EQ(button(rec(0).Start)->text(), QStringLiteral("Stopp"));
    EXPECT_EQ(button(rec(0).Btn[0])->text(), QStringLiteral("U/min"));
    shot(QStringLiteral("deutsch"));

    choose(1, "Russian");
    expectScalesShown("Russian");
    EXPECT_EQ(button(rec(0).Start)->text(), QStringLiteral("Стоп"));
    shot(QStringLiteral("russian-page5"), 5);

    choose(1, "English");
    expectScalesShown("English");
    expectStartCaption("Stop");

    choose(2, "Light");
    ASSERT_EQ(core->settings.sts.Style, QStringLiteral("Light"));
    expectScalesShown("style Light");

    chooseFont(0, "DejaVu Serif");
    ASSERT_EQ(core->settings.sts.FNT_Family, QStringLiteral("DejaVu Serif"));
    expectScalesShown("DejaVu Serif");
    chooseFont(2, "Bold");
    ASSERT_EQ(core->settings.sts.FNT_Style & 1, 1);
    expectScalesShown("bold");
    shot(QStringLiteral("font"));

    // Kept: both oscilloscopes show the recording, readable against their scales in any language.
    button(rec(0).Start)->click();
    ASSERT_EQ(core->messages.shownKind(), Oscilloscopes::SaveQuestionKind);
    core->messages.press(MsgButton::Yes);
    settle();
    ASSERT_TRUE(rec(0).showsFile());
    choose(1, "Deutsch");
    expectScalesShown("file shown, Deutsch");
    expectStartCaption("Yardstick");
    for (int o = 0; o < 2; ++o)
        EXPECT_TRUE(hasInk(dash().image(rec(o).Osc)->bitmap())) << "the traces of " << o << " are gone";
    shot(QStringLiteral("file-deutsch"));
    button(rec(0).Load)->click(); // the file closes
    button(rec(1).Load)->click();
    settle();
    ASSERT_FALSE(core->scope.fileView());

    restart();
    EXPECT_EQ(core->settings.sts.FNT_Family, QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(core->settings.sts.Language, QStringLiteral("Deutsch"));
    expectScalesShown("restart");
    expectStartCaption("Start");
    shot(QStringLiteral("restart"));
}

TEST_F(ScopeRefreshWindow, DecliningARecordingClearsItsTraces)
{
    button(rec(0).Start)->click();
    settle(2000);
    ASSERT_GT(rec(0).Seek, 0);
    button(rec(0).Start)->click();
    ASSERT_EQ(core->messages.shownKind(), Oscilloscopes::SaveQuestionKind);
    core->messages.press(MsgButton::No);
    settle();
    for (int o = 0; o < 2; ++o) {
        DashImageWidget *d = dash().image(rec(o).Osc);
        OSC_Record empty = rec(o);
        empty.Seek = 0;
        QtTraceDrawing::DiagramLook look;
        look.meter = core->settings.sts.OSC_Meter;
        look.grid = core->settings.sts.OSC_Grid;
        EXPECT_EQ(d->bitmap(), QtTraceDrawing::diagram(d->size(), empty, TraceFormat::standard(), look,
                                                       core->settings.colours))
            << "the declined traces stay on oscilloscope " << o;
    }
}

TEST_F(ScopeRefreshWindow, TheOscilloscopeFormShowsItsTextsTheFirstTimeItOpens)
{
    // From the settings menu: its menu page.
    menuRow(8);
    TForm_OSC *form = window->oscilloscopeForm();
    ASSERT_TRUE(form->isOpen());
    EXPECT_EQ(form->Label_Header->text(), QStringLiteral("Oscilloscope"));
    ASSERT_EQ(form->itemCount(), 6);
    EXPECT_EQ(form->item(0)->text(), QStringLiteral("Create"));
    EXPECT_EQ(form->item(3)->text(), QStringLiteral("Grid"));
    EXPECT_FALSE(form->item(3)->detail().isEmpty());
    // Wide enough for its rows.
    EXPECT_GE(form->item(1)->textLabel()->width(),
              form->item(1)->textLabel()->fontMetrics().horizontalAdvance(form->item(1)->text()));
    form->closeForm();
    forms().settingsMenu()->closeForm();

    // From an oscilloscope's Show button: the trace selection of that oscilloscope.
    button(rec(1).Show)->click();
    settle();
    ASSERT_TRUE(form->isOpen());
    EXPECT_EQ(form->Label_Header->text(), QStringLiteral("General data - Show"));
    ASSERT_EQ(form->itemCount(), 24);
    for (int p = 1; p <= 24; ++p)
        EXPECT_EQ(form->item(p - 1)->text(), longName(p, core->language)) << p;
}

TEST_F(ScopeRefreshWindow, InTheEditorADragOnAScaleMovesTheOscilloscopeAndLeavesItsRange)
{
    const std::array<int32_t, ScaleGroupCount + 1> ranges = rec(0).Range;
    const QRect before = core->board.object(rec(0).Box)->rect;
    ASSERT_TRUE(core->editing.editor.enter());
    settle();
    // Down and to the right, by the screen: the scale moves along under the pointer.
    DashImageWidget *scale = dash().image(rec(0).Img[0]);
    const QPointF from = scale->mapToGlobal(QPointF(5, 60));
    mouse(scale, QEvent::MouseButtonPress, QPointF(5, 60), Qt::LeftButton);
    for (int d = 15; d <= 60; d += 15)
        mouse(scale, QEvent::MouseMove, scale->mapFromGlobal(from + QPointF(d, d)), Qt::LeftButton);
    mouse(scale, QEvent::MouseButtonRelease, scale->mapFromGlobal(from + QPointF(60, 60)), Qt::NoButton);
    settle();
    EXPECT_EQ(core->editing.selection.selected(), rec(0).Box); // the press was the editor's
    EXPECT_NE(core->board.object(rec(0).Box)->rect, before);
    EXPECT_EQ(rec(0).Range, ranges);
    const QString section = QStringLiteral("GEN_%1").arg(rec(0).Box + 1);
    const IniFile layout = IniFile::load(paths.layoutFile);
    for (int g = 1; g <= ScaleGroupCount; ++g)
        EXPECT_EQ(layout.readInteger(section, QStringLiteral("Range_%1").arg(g), -1), ranges[size_t(g)]) << g;
}

TEST_F(ScopeRefreshWindow, ATwoFingerTapOnAShownFilesDiagramOpensItsMenu)
{
    const QString file = dir.filePath("drive.osc");
    ASSERT_TRUE(test::writeFile(file, test::standardFile("250", 600, [](int r, int c) {
        return int16_t(c == 1 ? 800 + r : r % 50);
    })));
    window->TabControl->setCurrentIndex(3);
    settle();
    DashImageWidget *d = dash().image(rec(0).Osc);
    ASSERT_NE(d, nullptr);
    const std::unique_ptr<QPointingDevice> fingers(QTest::createTouchDevice());
    const auto touch = [&] { return QTest::touchEvent(window.get(), fingers.get()); };
    const QPoint a(d->width() / 3, d->height() / 2), b(d->width() * 2 / 3, d->height() / 2);
    const auto menu = [&] { return window->scopes()->contextMenu(); };
    const auto closeMenu = [&] {
        if (menu())
            menu()->hide();
        settle();
    };
    // Two fingers down together and up again after ms.
    const auto tap = [&](int ms, QPoint moveBy = QPoint()) {
        QTest::QTouchEventWidgetSequence two = QTest::touchEvent(window.get(), fingers.get(), false);
        two.press(0, a, d).press(1, b, d).commit();
        if (!moveBy.isNull())
            two.move(0, a + moveBy, d).stationary(1).commit();
        settle(ms);
        two.release(0, a + moveBy, d).release(1, b, d).commit();
        settle();
    };

    // No file shown: the diagram has no menu.
    tap(100);
    EXPECT_EQ(menu(), nullptr);

    core->scope.selected = 0;
    ASSERT_TRUE(core->scope.loadFile(file));
    settle();
    ASSERT_TRUE(rec(0).showsFile());

    // A quick tap: the right click's menu, where the first finger touched.
    tap(100);
    ASSERT_NE(menu(), nullptr);
    QStringList entries;
    for (QAction *action : menu()->actions())
        entries << action->text();
    EXPECT_EQ(entries, QStringList({"Statistics", "Save picture", "Save picture, twice the size"}));
    EXPECT_LE((menu()->pos() - d->mapToGlobal(a)).manhattanLength(), 2);
    closeMenu();
    // The second finger a moment after the first, lifted one after the other: a tap still.
    QTest::QTouchEventWidgetSequence staggered = QTest::touchEvent(window.get(), fingers.get(), false);
    staggered.press(0, a, d).commit();
    settle(100);
    staggered.stationary(0).press(1, b, d).commit();
    settle(100);
    staggered.release(0, a, d).stationary(1).commit();
    staggered.release(1, b, d).commit();
    settle();
    EXPECT_NE(menu(), nullptr);
    closeMenu();

    // What is no tap opens nothing: fingers that move far, that stay long, a third finger.
    tap(100, QPoint(60, 0));
    EXPECT_EQ(menu(), nullptr) << "moved";
    tap(ScopeWidget::TwoFingerTapMs + 100);
    EXPECT_EQ(menu(), nullptr) << "stayed";
    tap(1500);
    EXPECT_EQ(menu(), nullptr) << "held";
    touch().press(0, a, d).press(1, b, d).press(2, b + QPoint(0, 20), d);
    settle(100);
    touch().release(0, a, d).release(1, b, d).release(2, b + QPoint(0, 20), d);
    settle();
    EXPECT_EQ(menu(), nullptr) << "three fingers";

    // One finger works the diagram as the mouse does: a drag to the left goes on through the file,
    // one record a pixel, also when it comes right after a tap at the same spot (a double click
    // to Qt).
    for (const QPoint at : {b, b}) {
        const int64_t index = rec(0).Index;
        touch().press(0, at, d);
        for (int dx = 20; dx <= 100; dx += 20)
            touch().move(0, at - QPoint(dx, 0), d);
        touch().release(0, at - QPoint(100, 0), d);
        settle();
        EXPECT_EQ(rec(0).Index, index + 100 * 48);
    }
    EXPECT_EQ(menu(), nullptr);

    // Without a file shown, one finger held on the diagram is the long press that opens the
    // editor; there a tap belongs to the editor: no menu.
    core->scope.closeFile(0);
    settle();
    touch().press(0, a, d);
    settle(PageSwitcher::LongTapMs + 100);
    touch().release(0, a, d);
    settle();
    ASSERT_TRUE(core->editing.editor.active());
    tap(100);
    EXPECT_EQ(menu(), nullptr) << "editor";
}

// A picture of a shown file's oscilloscope is the object as shown with its time label, also once
// the label has gone from the screen a second after the last scroll; twice the size, its scales and
// traces are drawn at that size, not enlarged.
TEST_F(ScopeRefreshWindow, APictureShowsTheWindowsEndAndIsDrawnAtItsSize)
{
    const QString file = dir.filePath("drive.osc");
    ASSERT_TRUE(test::writeFile(file, test::standardFile("250", 600, [](int r, int c) {
        return int16_t(c == 1 ? 800 + 7 * (r % 90) : (r * c) % 50);
    })));
    window->TabControl->setCurrentIndex(3);
    settle();
    core->scope.selected = 0;
    ASSERT_TRUE(core->scope.loadFile(file));
    core->scope.showWindow(0, 150);
    settle();
    DashImageWidget *d = dash().image(rec(0).Osc);
    QWidget *panel = dash().objectPanel(rec(0).Box);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(window->scopes()->timeLabel(), nullptr);
    EXPECT_EQ(window->scopes()->timeLabel()->text(), QStringLiteral("00:01:02")); // 250 records of 250 ms
    const QImage shown = panel->grab().toImage().convertToFormat(QImage::Format_RGB32);
    settle(Oscilloscopes::LabelMs + 200);
    ASSERT_EQ(window->scopes()->timeLabel(), nullptr);

    const QImage picture = window->scopes()->picture(0, 1);
    ASSERT_FALSE(picture.isNull());
    picture.save(QStringLiteral(QN_BUILD_DIR "/scope-refresh-picture.png"));
    EXPECT_TRUE(picture.copy(QRect(QPoint(), panel->size())).convertToFormat(QImage::Format_RGB32) == shown)
        << "the picture is not the oscilloscope as shown with its time label";

    const QImage large = window->scopes()->picture(0, 2);
    ASSERT_FALSE(large.isNull());
    large.save(QStringLiteral(QN_BUILD_DIR "/scope-refresh-picture-large.png"));
    ASSERT_EQ(large.width(), picture.width() * 2);
    // Every pixel of the traces as the diagram draws them at twice the size, where nothing lies over
    // them (the buttons and the track bar above it, the time label at its top).
    QRegion open(QRect(0, d->height() / 4, d->width(), d->height()));
    bool above = false;
    for (QObject *child : panel->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (above && w && w->isVisibleTo(panel))
            open -= w->geometry().translated(-d->pos());
        above = above || w == d;
    }
    QtTraceDrawing::DiagramLook look;
    look.meter = core->settings.sts.OSC_Meter;
    look.grid = core->settings.sts.OSC_Grid;
    const QImage traces = QtTraceDrawing::diagram(d->size(), rec(0), rec(0).file, look, core->settings.colours, 2)
                              .convertToFormat(QImage::Format_ARGB32);
    const QImage flat = large.convertToFormat(QImage::Format_ARGB32);
    const QPoint at = d->mapTo(panel, QPoint()) * 2;
    int ink = 0, wrong = 0;
    for (int y = 0; y < traces.height(); ++y)
        for (int x = 0; x < traces.width(); ++x) {
            const QRgb t = traces.pixel(x, y);
            if (qAlpha(t) != 255 || !open.contains(QPoint(x / 2, y / 2)))
                continue;
            ++ink;
            wrong += (flat.pixel(at + QPoint(x, y)) & 0xFFFFFF) != (t & 0xFFFFFF) ? 1 : 0;
        }
    EXPECT_GT(ink, 1000);
    EXPECT_EQ(wrong, 0) << "of " << ink << " pixels of the traces";
}

// A tap with two fingers is the diagram's menu and no press: what the mouse Qt makes of its first
// finger did is undone before the menu opens: the yardstick line it placed, the cursor it moved with
// the instant the cursor puts on the dashboard, the window a wobble within the tap's slop dragged
// on, the time label that came with it. With the yardstick on and off.
TEST_F(ScopeRefreshWindow, ATwoFingerTapLeavesTheOscilloscopeAsItWas)
{
    const QString file = dir.filePath("drive.osc");
    ASSERT_TRUE(test::writeFile(file, test::standardFile("250", 600, [](int r, int c) {
        return int16_t(c == 1 ? 800 + r : r % 50 + c);
    })));
    window->TabControl->setCurrentIndex(3);
    settle();
    core->scope.selected = 0;
    ASSERT_TRUE(core->scope.loadFile(file));
    // Without the ECU a press puts the recorded instant under it on the dashboard.
    core->connection.stopAndRelease();
    settle();
    ASSERT_FALSE(core->link.connected);
    DashImageWidget *d = dash().image(rec(0).Osc);
    ASSERT_NE(d, nullptr);
    const double g = core->scope.spacing(0);
    const std::unique_ptr<QPointingDevice> fingers(QTest::createTouchDevice());
    const QPoint a(d->width() / 3, d->height() / 2), b(d->width() * 2 / 3, d->height() / 2);
    const auto menu = [&] { return window->scopes()->contextMenu(); };

    for (const bool yardstick : {false, true}) {
        SCOPED_TRACE(yardstick ? "yardstick on" : "yardstick off");
        if (rec(0).ui.startDown != yardstick)
            button(rec(0).Start)->click();
        ASSERT_EQ(rec(0).ui.startDown, yardstick);
        // The cursor at an instant, and with the yardstick on both of its lines; the time label gone.
        click(d, QPointF(20.5 * g, 30));
        if (yardstick) {
            click(d, QPointF(10.5 * g, 30));
            click(d, QPointF(40.5 * g, 30));
            ASSERT_GE(rec(0).Line_1, 0);
            ASSERT_GE(rec(0).Line_2, 0);
        }
        settle(Oscilloscopes::LabelMs + 200);
        ASSERT_EQ(core->scope.timeLabel().scope, -1);
        const OSC_Record before = rec(0);
        const QImage drawn = d->bitmap();
        std::array<int32_t, 25> live{};
        for (int p = 1; p <= 24; ++p)
            live[size_t(p)] = core->live.value(p);

        // Two fingers down, the first wobbling to the left within the slop, both up again quickly.
        QTest::QTouchEventWidgetSequence two = QTest::touchEvent(window.get(), fingers.get(), false);
        two.press(0, a, d).press(1, b, d).commit();
        two.move(0, a - QPoint(12, 0), d).stationary(1).commit();
        settle(100);
        two.release(0, a - QPoint(12, 0), d).release(1, b, d).commit();
        settle();

        ASSERT_NE(menu(), nullptr);
        EXPECT_EQ(rec(0).Index, before.Index);
        EXPECT_TRUE(rec(0).Data == before.Data);
        EXPECT_EQ(rec(0).ui.trackPos, before.ui.trackPos);
        EXPECT_EQ(rec(0).ui.windowEnd, before.ui.windowEnd);
        EXPECT_EQ(rec(0).Meter, before.Meter);
        EXPECT_EQ(rec(0).Line_1, before.Line_1);
        EXPECT_EQ(rec(0).Line_2, before.Line_2);
        EXPECT_EQ(rec(0).Line, before.Line);
        for (int p = 1; p <= 24; ++p)
            EXPECT_EQ(core->live.value(p), live[size_t(p)]) << "parameter " << p;
        EXPECT_EQ(core->scope.timeLabel().scope, -1);
        EXPECT_EQ(window->scopes()->timeLabel(), nullptr);
        EXPECT_EQ(d->bitmap(), drawn);
        menu()->hide();
        settle();
    }
}

// The statistics page follows its file while it is open: the window scrolled, the yardstick's lines
// placed, a trace shown no more, the file closed. After every step it shows what it shows when it
// is opened anew, every text whole.
TEST_F(ScopeRefreshWindow, TheStatisticsFollowTheirFile)
{
    const QString file = dir.filePath("drive.osc");
    ASSERT_TRUE(test::writeFile(file, test::standardFile("250", 600, [](int r, int c) {
        return int16_t(c == 1 ? 800 + r : r % 50 - 20);
    })));
    window->TabControl->setCurrentIndex(3);
    settle();
    core->scope.selected = 0;
    ASSERT_TRUE(core->scope.loadFile(file));
    settle();
    DashImageWidget *d = dash().image(rec(0).Osc);
    ASSERT_NE(d, nullptr);
    const double g = core->scope.spacing(0);
    window->scopes()->openStatistics(0);
    settle();
    TForm_OSC *form = window->oscilloscopeForm();
    ASSERT_TRUE(form->isOpen());

    const auto expectFollowing = [&](const QString &step) {
        SCOPED_TRACE(qPrintable(step));
        ASSERT_TRUE(form->isOpen());
        OscForm fresh(core->scope, core->settings.sts, core->settings.colours, core->language);
        const int selected = core->scope.selected;
        core->scope.selected = rec(0).showsFile() ? 0 : -1;
        fresh.show(OscForm::Statistics);
        core->scope.selected = selected;
        EXPECT_EQ(form->Label_Header->text(), fresh.header());
        ASSERT_EQ(form->itemCount(), int(fresh.rows().size()));
        for (int i = 0; i < form->itemCount(); ++i) {
            EXPECT_EQ(form->item(i)->text(), fresh.rows()[size_t(i)].text) << i;
            EXPECT_EQ(form->item(i)->detail(), fresh.rows()[size_t(i)].detail) << i;
            for (QLabel *label : {form->item(i)->textLabel(), form->item(i)->detailLabel()})
                EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
                    << qPrintable(label->text());
        }
    };
    const auto stretch = [&] { return form->item(0)->detail(); };
    expectFollowing(QStringLiteral("opened"));
    EXPECT_EQ(stretch(), QStringLiteral("00:00:00.000 \u2013 00:00:24.750 (24.750 sec)"));
    const int rows = form->itemCount();

    // A drag to the left: 100 records on.
    const QPointF from(d->width() * 0.75, 40);
    mouse(d, QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int dx = 25; dx <= 100; dx += 25)
        mouse(d, QEvent::MouseMove, from - QPointF(dx, 0), Qt::LeftButton);
    mouse(d, QEvent::MouseButtonRelease, from - QPointF(100, 0), Qt::NoButton);
    settle();
    expectFollowing(QStringLiteral("scrolled"));
    EXPECT_EQ(stretch(), QStringLiteral("00:00:25.000 \u2013 00:00:49.750 (24.750 sec)"));

    // The yardstick's lines 30 records apart: the stretch between them.
    button(rec(0).Start)->click();
    settle();
    expectFollowing(QStringLiteral("yardstick on"));
    click(d, QPointF(10.5 * g, 30));
    settle();
    expectFollowing(QStringLiteral("one line"));
    click(d, QPointF(40.5 * g, 30));
    settle();
    expectFollowing(QStringLiteral("two lines"));
    EXPECT_TRUE(stretch().endsWith(QStringLiteral("(7.500 sec)"))) << qPrintable(stretch());
    // The yardstick off again: its lines go, the window counts again.
    button(rec(0).Start)->click();
    settle();
    expectFollowing(QStringLiteral("yardstick off"));
    EXPECT_EQ(stretch(), QStringLiteral("00:00:25.000 \u2013 00:00:49.750 (24.750 sec)"));

    // A trace shown no more, as the trace selection hides it.
    int hidden = 0;
    for (int c = 1; c <= rec(0).file.channels && !hidden; ++c)
        if (channelShown(rec(0), rec(0).file, c))
            hidden = rec(0).file.parameterOf(c);
    ASSERT_GT(hidden, 0);
    core->scope.setView(0, hidden, false);
    settle();
    expectFollowing(QStringLiteral("a trace fewer"));
    EXPECT_EQ(form->itemCount(), rows - 1);

    // The file closed by its load button: no statistics to give.
    button(rec(0).Load)->click();
    settle();
    ASSERT_FALSE(rec(0).showsFile());
    expectFollowing(QStringLiteral("closed"));
    ASSERT_EQ(form->itemCount(), 1);
    EXPECT_EQ(form->item(0)->text(), core->language.text(QStringLiteral("OSC_No_File_Shown")));
    // Another file shown there: its statistics.
    ASSERT_TRUE(core->scope.loadFileInto(0, file));
    settle();
    expectFollowing(QStringLiteral("loaded again"));
    EXPECT_EQ(form->itemCount(), rows - 1);
}
