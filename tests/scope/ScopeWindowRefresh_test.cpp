// The oscilloscopes of pages 4 and 5 as a user lives with them, in the offscreen window and in
// virtual time against the simulated ECU: record, switch the language to Deutsch, Russian and back
// to English, switch the style, change the font's family and style, keep the recording, and start
// again on the same folders. After every step each scale image is drawn as its group and range
// give it in the current font, and every scale button shows its unit.
// Also: the oscilloscope form shows its texts the first time it opens, in the editor a drag on a
// scale moves the object without touching the scale's range, and a declined recording leaves no
// traces behind.

#include "WindowUnderTest.h"
#include "app/TForm_FNT.h"
#include "platform/IniFile.h"
#include "records/LiveValues.h"
#include "scope/OscForm.h"
#include "scope/TForm_OSC.h"
#include "ui/Appearance.h"

#include <QLabel>
#include <QListWidget>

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
