// The oscilloscope settings form without widgets: its pages, the switch rows and what a click on a
// row does.

#include "ScopeTestSupport.h"
#include "dashboard/DefaultLayout.h"
#include "dashboard/LayoutFile.h"
#include "platform/Clock.h"
#include "platform/TTimer.h"
#include "records/Config_Record.h"
#include "records/DashboardModel.h"
#include "records/LiveValues.h"
#include "scope/OscForm.h"
#include "scope/Oscilloscopes.h"
#include "ui/Folders.h"
#include "ui/Language.h"
#include "ui/STS_Record.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qn;
using namespace qn::test;

namespace {

// Builds the oscilloscopes over the default layout written to a temporary folder, then the form
// over them. The form's showPage and closeForm hooks are replaced: each records the call, then
// shows or closes the form itself. Tests can then check which pages a click asked for and how
// often the form closed.
struct OscFormTest : ::testing::Test {
    QTemporaryDir dir;
    Paths paths;
    VirtualClock timers;
    // The clock starts at a fixed date and time and moves only when the virtual timers are
    // advanced.
    TimerClock clock{timers, QDateTime(QDate(2021, 3, 5), QTime(14, 7, 9))};
    DashboardModel board;
    LiveTable live;
    Config_Record config;
    STS_Record sts;
    ColourTables colours;
    Language lang{sts, QStringLiteral(QN_RESOURCES "/Language"), QStringLiteral("en")};
    std::unique_ptr<Oscilloscopes> scopes;
    std::unique_ptr<OscForm> form;
    // The tags passed to showPage, in call order; a click that opens no page adds nothing.
    std::vector<int> pagesShown;
    int closes = 0;

    void SetUp() override
    {
        // The expected texts below are the English ones, so the language is set before the form is
        // built.
        sts.Run_App = true;
        sts.Language = QStringLiteral("English");
        paths.oscilloscopeFolder = dir.filePath("Oscilloscope");
        ASSERT_TRUE(QDir().mkpath(paths.oscilloscopeFolder));
        ASSERT_TRUE(writeDefaultLayout(dir.filePath("l.loc"), sts));
        ASSERT_TRUE(loadLayoutFile(board, dir.filePath("l.loc")));
        // These tests check neither messages nor posted events, so those callbacks drop them, and
        // the bool callback always answers false.
        scopes = std::make_unique<Oscilloscopes>(Oscilloscopes::Deps{
            board, live, config, sts, paths, lang, timers, clock, nullptr, [] { return false; },
            [](bool, int, const QString &, MsgColour) {}, [](int, int) {}});
        // Lets the oscilloscopes take up the board just loaded before the form reads them.
        scopes->boardRebuilt();
        form = std::make_unique<OscForm>(*scopes, sts, colours, lang);
        // Records the tag and then really switches, so a later click works on the page that was
        // opened.
        form->showPage = [this](int tag) {
            pagesShown.push_back(tag);
            form->show(tag);
        };
        form->closeForm = [this] {
            ++closes;
            form->close();
        };
    }
};

} // namespace

TEST_F(OscFormTest, PagesAndTheirRows)
{
    // One entry per page tag: the header it shows and how many rows it lists.
    const struct {
        int tag;
        const char *header;
        size_t rows;
    } pages[] = {
        {0, "Oscilloscope", 6}, {1, "General data - Show", 24}, {2, "General data - Color", 25}, {3, "Scale - Color", 12},
    };
    // Pages 1 and 2 describe the selected oscilloscope's traces, so one must be selected before
    // they are shown.
    scopes->selected = 0;
    for (const auto &p : pages) {
        form->show(p.tag);
        EXPECT_EQ(form->header(), QString::fromUtf8(p.header)) << p.tag;
        EXPECT_EQ(form->rows().size(), p.rows) << p.tag;
    }
    form->show(0);
    EXPECT_EQ(form->rows()[1].text, QStringLiteral("Data - Color"));
    EXPECT_EQ(form->rows()[3].detail, QStringLiteral("Turned off")); // grid off by default
    EXPECT_FALSE(form->rows()[3].checked);
    // Row 4 is the cursor switch, which is on by default; clicking it below turns sts.OSC_Meter
    // off.
    EXPECT_TRUE(form->rows()[4].checked);
    EXPECT_EQ(form->rows()[5].text, QStringLiteral("Track bar"));
    // Creating an oscilloscope comes with the object editor: shown disabled until then.
    EXPECT_FALSE(form->rows()[0].enabled);
    form->show(1);
    // The detail reads "unit; state", so a parameter with no unit leaves nothing before the
    // semicolon.
    EXPECT_EQ(form->rows()[0].detail, QStringLiteral("; Turned on")); // engine speed has no unit
    EXPECT_EQ(form->rows()[2].detail, QStringLiteral("Volt; Turned off"));
    // An opaque white in the first scale slot, so row 0 of page 3 names it instead of showing its
    // hex value.
    colours.scale[0] = 0xFFFFFFFF;
    form->show(3);
    EXPECT_EQ(form->rows()[0].text, QStringLiteral("Grid"));
    EXPECT_EQ(form->rows()[4].text, QStringLiteral("\u00B0C"));
    EXPECT_EQ(form->rows()[0].detail, QStringLiteral("White"));
    EXPECT_FALSE(form->rows()[1].enabled); // until the colour picker is there
}

TEST_F(OscFormTest, SwitchRowsChangeTheSettingsAndTheirRow)
{
    form->show(0);
    // Row 3 is the grid switch: it flips sts.OSC_Grid, rewrites its own row and marks the diagram
    // for a redraw.
    form->click(3);
    EXPECT_TRUE(sts.OSC_Grid);
    EXPECT_TRUE(form->rows()[3].checked);
    EXPECT_EQ(form->rows()[3].detail, QStringLiteral("Turned on"));
    EXPECT_TRUE(board.scopes[0].ui.diagramDirty);
    // The cursor switch with no file shown only changes the setting.
    board.scopes[0].Meter = -1;
    form->click(4);
    EXPECT_FALSE(sts.OSC_Meter);
    EXPECT_EQ(board.scopes[0].Meter, -1);
    form->click(5);
    EXPECT_FALSE(sts.OSC_Scroll);
    // Rows 1 and 2 open the colour pages.
    form->click(1);
    // The click on row 1 has left the form on page 2, so this click lands on a row of that page
    // and opens none; only page 2 is recorded.
    form->click(2);
    EXPECT_EQ(pagesShown, (std::vector<int>{2}));
    form->show(0);
    form->click(2);
    EXPECT_EQ(pagesShown, (std::vector<int>{2, 3}));
}

// Row r of page 1 switches View[r + 1] of the selected oscilloscope only. Row 0 turns View[1] off
// on oscilloscope 1 and leaves oscilloscope 0's View[1] on; row 3 turns View[4] on.
TEST_F(OscFormTest, TraceSelectionSwitchesTheSelectedOscilloscopesView)
{
    scopes->selected = 1;
    form->show(1);
    EXPECT_TRUE(form->rows()[0].checked);
    form->click(0);
    EXPECT_FALSE(board.scopes[1].View[1]);
    EXPECT_TRUE(board.scopes[0].View[1]);
    EXPECT_FALSE(form->rows()[0].checked);
    EXPECT_EQ(form->rows()[0].detail, QStringLiteral("; Turned off"));
    form->click(3);
    EXPECT_TRUE(board.scopes[1].View[4]);
}

TEST_F(OscFormTest, ALegacyRecordingListsFourteenParameters)
{
    const QString legacy = dir.filePath("old.osc");
    // 160 zero bytes; the tag file beside it gives the legacy layout its parameters.
    ASSERT_TRUE(writeFile(legacy, QByteArray(16 * 10, '\0')));
    ASSERT_TRUE(writeFile(dir.filePath("old.cp"), "[Tag]\n1=1\n"));
    scopes->selected = 0;
    ASSERT_TRUE(scopes->loadFile(legacy));
    // Page 1 lists the selected oscilloscope's parameters, so the selection is set again right
    // before the page is shown.
    scopes->selected = 0;
    form->show(1);
    EXPECT_EQ(form->rows().size(), 14u);
}

TEST_F(OscFormTest, CreateWhileRecordingOnlyClosesTheForm)
{
    int created = 0;
    form->createOscilloscope = [&] { ++created; };
    form->show(0);
    ASSERT_TRUE(form->rows()[0].enabled);
    // Pressing a start button starts the recording, after which row 0 no longer creates anything.
    scopes->buttonClick(board.scopes[0].Start, true);
    ASSERT_TRUE(scopes->recording());
    form->click(0);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(created, 0);
}

TEST_F(OscFormTest, APickedColourTakesItsPlaceAndItsRow)
{
    // A picker hook is set, since colour rows stay disabled without one.
    form->pickColour = [](int, int) {};
    form->show(2);
    // The arguments are page, row and colour: page 2 row 1 writes trace colour 1. A colour with a
    // name shows that name ("Lime"); one without shows its hex value with alpha, as "#FF123456"
    // below.
    form->colourPicked(2, 1, 0xFF00FF00);
    EXPECT_EQ(colours.trace[1], 0xFF00FF00u);
    EXPECT_EQ(form->rows()[1].detail, QStringLiteral("Lime"));
    form->show(3);
    form->colourPicked(3, 0, 0xFF123456);
    EXPECT_EQ(colours.scale[0], 0xFF123456u);
    EXPECT_EQ(form->rows()[0].detail, QStringLiteral("#FF123456"));
    EXPECT_TRUE(board.scopes[1].ui.diagramDirty);
}

// The statistics page stays with the oscilloscope it was opened for and follows it: rebuilt when
// its rows change (its window scrolled, its file closed), left alone when they do not, whatever
// oscilloscope is selected meanwhile.
TEST_F(OscFormTest, TheStatisticsFollowTheirOscilloscopeAlone)
{
    const QString file = dir.filePath("drive.osc");
    // 300 records of 250 ms; channel 1 counts up from 800, so the statistics have an engine speed
    // row to show.
    ASSERT_TRUE(writeFile(file, standardFile("250", 300, [](int r, int c) { return int16_t(c == 1 ? 800 + r : 0); })));
    ASSERT_TRUE(scopes->loadFileInto(0, file));
    int rebuilt = 0;
    form->onRebuilt = [&] { ++rebuilt; };
    scopes->formFollows = [&] { form->follow(); };
    // Opened for its oscilloscope from the diagram's menu: the selected one (the load and show
    // buttons' own) stays as it was.
    scopes->selected = 1;
    // The second argument picks the oscilloscope the page is opened for, without touching the
    // selection.
    form->show(OscForm::Statistics, 0);
    EXPECT_EQ(scopes->selected, 1);
    ASSERT_GT(form->rows().size(), 1u);
    EXPECT_EQ(form->rows()[1].text.left(6), QStringLiteral("R.P.M."));
    form->close();
    scopes->selected = 0;
    form->show(OscForm::Statistics);
    ASSERT_GT(form->rows().size(), 1u);
    const std::vector<OscForm::Row> opened = form->rows();
    // The first window's 100 records at 250 ms run from 0 to 99 × 0.25 = 24.750 s.
    EXPECT_EQ(opened[0].detail, QStringLiteral("00:00:00.000 \u2013 00:00:24.750 (24.750 sec)"));

    // Another oscilloscope selected, a change that leaves the statistics as they are.
    scopes->selected = 1;
    // Changing the grid does not touch the statistics' rows, so the page is neither rebuilt nor
    // changed.
    scopes->setGrid(!sts.OSC_Grid);
    EXPECT_EQ(rebuilt, 0);
    EXPECT_EQ(form->rows(), opened);

    // A window starting at record 100 spans 100 × 0.25 = 25.000 s to 199 × 0.25 = 49.750 s, and
    // the page is rebuilt once.
    scopes->showWindow(0, 100);
    EXPECT_EQ(rebuilt, 1);
    EXPECT_EQ(form->rows()[0].detail, QStringLiteral("00:00:25.000 \u2013 00:00:49.750 (24.750 sec)"));

    scopes->closeFile(0);
    EXPECT_EQ(rebuilt, 2);
    ASSERT_EQ(form->rows().size(), 1u);
    EXPECT_EQ(form->rows()[0].text, QStringLiteral("Load a recording to see its statistics"));

    // Another page does not follow.
    form->show(OscForm::Menu);
    ASSERT_TRUE(scopes->loadFileInto(0, file));
    EXPECT_EQ(rebuilt, 2);
    // The hook captures the form by reference; clearing it leaves the oscilloscopes with no call
    // into the form after the test.
    scopes->formFollows = nullptr;
}
