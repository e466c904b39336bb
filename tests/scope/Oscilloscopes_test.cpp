// The oscilloscopes of the default dashboard without a display: recording from the start buttons,
// the live windows, the save question and its answers (also while the program closes), loading and
// viewing files, zoom, ranges, scale groups, the yardstick, the cursor readout and the hover
// readout. Time runs on the virtual clock.

#include "ScopeTestSupport.h"
#include "dashboard/DefaultLayout.h"
#include "dashboard/LayoutFile.h"
#include "platform/Clock.h"
#include "platform/TTimer.h"
#include "records/Config_Record.h"
#include "records/DashboardModel.h"
#include "records/LiveValues.h"
#include "scope/Oscilloscopes.h"
#include "scope/TraceGeometry.h"
#include "ui/Folders.h"
#include "ui/Language.h"
#include "ui/STS_Record.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

using namespace qn;
using namespace qn::test;

namespace {

// One call of the message callback: whether the text is translated, its kind and its text; the
// colour is dropped.
struct Message {
    bool translate;
    int kind;
    QString text;
};

// Same setup as the form fixture, but every message and posted event code is kept. The connection
// answer is switchable and dashboard refreshes are counted, so tests can check what the
// oscilloscopes report and ask for.
struct ScopeTest : ::testing::Test {
    QTemporaryDir dir;
    Paths paths;
    VirtualClock timers;
    TimerClock clock{timers, QDateTime(QDate(2021, 3, 5), QTime(14, 7, 9))};
    DashboardModel board;
    LiveTable live;
    Config_Record config;
    STS_Record sts;
    Language lang{sts, QStringLiteral(QN_RESOURCES "/Language"), QStringLiteral("en")};
    std::vector<Message> messages;
    std::vector<int> events;
    bool connected = false;
    int refreshes = 0;
    std::unique_ptr<Oscilloscopes> scopes;

    void SetUp() override
    {
        sts.Run_App = true;
        sts.Language = QStringLiteral("English");
        paths.oscilloscopeFolder = dir.filePath("Oscilloscope");
        ASSERT_TRUE(QDir().mkpath(paths.oscilloscopeFolder));
        const QString layout = dir.filePath("layout.loc");
        ASSERT_TRUE(writeDefaultLayout(layout, sts));
        ASSERT_TRUE(loadLayoutFile(board, layout));
        ASSERT_EQ(board.scopes.size(), 2u);
        // The saved file's name starts with this car number, followed by the clock's date and
        // time, as in "AB12 2021.03.05 14_07_09.osc".
        config.CAR_Numder = QStringLiteral("AB12");
        // The connection callback answers with the connected flag. Messages and event codes are
        // stored in order; the event's second int is dropped.
        scopes = std::make_unique<Oscilloscopes>(Oscilloscopes::Deps{
            board, live, config, sts, paths, lang, timers, clock, nullptr, [this] { return connected; },
            [this](bool translate, int kind, const QString &text, MsgColour) {
                messages.push_back({translate, kind, text});
            },
            [this](int code, int) { events.push_back(code); }});
        scopes->refreshDashboard = [this] { ++refreshes; };
        scopes->boardRebuilt();
    }

    OSC_Record &rec(int o) { return board.scopes[size_t(o)]; }
    // Clicks the start button with the opposite of its shown pressed state, as a toggle button
    // would.
    void start(int o) { scopes->buttonClick(rec(o).Start, !rec(o).ui.startDown); }
    // Each sample advances time 120 ms and sets live value 1 to first + i before it is taken. With
    // the default first, channel 1 of sample k holds k, which the window checks rely on.
    void samples(int n, int first = 1)
    {
        for (int i = 0; i < n; ++i) {
            timers.advance(120);
            live.setValue(1, first + i);
            scopes->takeSample();
        }
    }
    // 0 when no message has come yet.
    int lastKind() const { return messages.empty() ? 0 : messages.back().kind; }
    // Runs event 19 when it was posted, as the event queue would.
    void runSaveEvent()
    {
        ASSERT_FALSE(events.empty());
        ASSERT_EQ(events.back(), Oscilloscopes::SaveEvent);
        events.pop_back();
        scopes->saveConfirmed();
    }
    // The first element of the given kind in the oscilloscope's box, or -1 if there is none.
    int imageKind(int o, int kind) const
    {
        const auto found = board.findElements(board.scopes[size_t(o)].Box, kind);
        return found.empty() ? -1 : found.front();
    }
    // Writes a standard-format file into the temporary folder; values default to recordNumber and
    // the period field to "125".
    QString standardRecording(const QString &name, int records,
                              const std::function<int16_t(int, int)> &value = recordNumber,
                              const QByteArray &period = "125")
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(writeFile(path, standardFile(period, records, value)));
        return path;
    }
    // loadFile loads into the selected oscilloscope, so the selection is set first.
    bool load(int o, const QString &path)
    {
        scopes->selected = o;
        return scopes->loadFile(path);
    }
};

} // namespace

TEST_F(ScopeTest, OneStartButtonStartsThemAllAndEachWindowScrolls)
{
    // Only the first oscilloscope is narrowed to 20 samples; the second keeps the layout's width,
    // which holds all 25 samples here.
    rec(0).Exp = 20;
    start(0);
    EXPECT_TRUE(scopes->recording());
    for (int o = 0; o < 2; ++o) {
        EXPECT_TRUE(rec(o).ui.startDown) << o;
        EXPECT_EQ(rec(o).ui.startCaption, QStringLiteral("Stop"));
    }
    EXPECT_EQ(sts.OSC_Path, paths.oscilloscopeFolder);
    samples(25);
    // Exp 20 with 24 channels: the window holds samples 6 to 25, the newest at the right.
    EXPECT_EQ(rec(0).Seek, 480);
    EXPECT_EQ(rec(0).Data[0], 6);
    EXPECT_EQ(rec(0).Data[19 * 24], 25);
    EXPECT_EQ(rec(1).Seek, 25 * 24);
    EXPECT_TRUE(scopes->anyActive());
}

TEST_F(ScopeTest, ZoomingInWhileRecordingKeepsTheNewestSamples)
{
    start(0);
    samples(100);
    // One expand step narrows the window by 5, from 100 to 95 samples, keeping the newest.
    scopes->buttonClick(board.findElements(rec(1).Box, ElementKind::OscExpand).front(), false);
    EXPECT_EQ(rec(1).Exp, 95);
    samples(1, 101);
    EXPECT_EQ(rec(1).Seek, 95 * 24);
    // After sample 101 the 95-sample window starts at 101 − 95 + 1 = 7.
    EXPECT_EQ(rec(1).Data[0], 7);
    EXPECT_EQ(rec(1).Data[94 * 24], 101);
}

TEST_F(ScopeTest, ZoomStaysBetweenFiveAndOneHundred)
{
    const int expand = board.findElements(rec(0).Box, ElementKind::OscExpand).front();
    const int squeeze = board.findElements(rec(0).Box, ElementKind::OscSqueeze).front();
    scopes->buttonClick(squeeze, false);
    EXPECT_EQ(rec(0).Exp, 100);
    // From 100 down to 5 takes 19 steps of 5; the remaining clicks stay at the floor of 5.
    for (int i = 0; i < 25; ++i)
        scopes->buttonClick(expand, false);
    EXPECT_EQ(rec(0).Exp, 5);
    const int diagram = rec(0).Osc;
    // A wheel step of −120 widens the window by 5 and +120 narrows it back.
    scopes->wheel(diagram, -120);
    EXPECT_EQ(rec(0).Exp, 10);
    scopes->wheel(diagram, 120);
    EXPECT_EQ(rec(0).Exp, 5);
}

TEST_F(ScopeTest, TwelveScaleButtonClicksCycleThroughTheGroups)
{
    rec(0).Num[0] = 11;
    const int button = rec(0).Btn[0];
    std::vector<int> seen;
    for (int i = 0; i < 12; ++i) {
        scopes->buttonClick(button, false);
        seen.push_back(rec(0).Num[0]);
    }
    // After group 11 the button wraps to 1, so twelve clicks from 11 end on 1.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 1}));
    // The scale image keeps its group (saved with the layout); the button shows the unit.
    EXPECT_EQ(readAttributeInt(board.images[rec(0).Img[0]]->attributes, 5), 1);
    EXPECT_EQ(rec(0).ui.scaleCaptions[0], QStringLiteral("rpm"));
    EXPECT_TRUE(rec(0).ui.scaleDirty[0]);
}

TEST_F(ScopeTest, RangeStepsStopAtTheGroupsBounds)
{
    // The third scale image of the first oscilloscope shows group 3 (bar), the first group 1.
    ASSERT_EQ(rec(0).Num[2], 3);
    const int barScale = rec(0).Img[2];
    // 400 is group 3's upper bound: a wheel step up keeps it, a step down lowers it by 10 to 390.
    EXPECT_EQ(rec(0).Range[3], 400);
    scopes->wheel(barScale, 120);
    EXPECT_EQ(rec(0).Range[3], 400);
    scopes->wheel(barScale, -120);
    EXPECT_EQ(rec(0).Range[3], 390);
    rec(0).Range[6] = 10;
    // 10 is the bound downward for group 6, so a step down leaves it.
    scopes->rangeStep(0, 6, false);
    EXPECT_EQ(rec(0).Range[6], 10);
    // Dragging on a scale steps at every move: up above the press, down below it.
    scopes->pointerPress(barScale, QPointF(5, 100));
    scopes->pointerMove(barScale, QPointF(5, 90));
    scopes->pointerMove(barScale, QPointF(5, 80));
    // Each move above the press tries a step up, which the bound of 400 stops; the move below the
    // press then steps down to 390.
    EXPECT_EQ(rec(0).Range[3], 400);
    scopes->pointerMove(barScale, QPointF(5, 120));
    EXPECT_EQ(rec(0).Range[3], 390);
    scopes->pointerRelease(barScale);
}

TEST_F(ScopeTest, StopAsksAndYesSavesAndShowsTheRecordingEverywhere)
{
    start(0);
    samples(30);
    start(1); // any start button stops
    EXPECT_FALSE(scopes->recording());
    EXPECT_EQ(lastKind(), Oscilloscopes::SaveQuestionKind);
    EXPECT_EQ(messages.back().text, QStringLiteral("MSG_OSC_Save"));
    for (int o = 0; o < 2; ++o) {
        EXPECT_FALSE(rec(o).ui.loadEnabled);
        EXPECT_FALSE(rec(o).ui.startEnabled); // no new recording over the one to be saved
    }
    // No records reach the file before the first 100 samples, so after 30 the file does not exist
    // yet.
    EXPECT_FALSE(QFileInfo::exists(scopes->recorder.fileName())); // fewer than 100 samples
    scopes->saveAnswered(true);
    runSaveEvent();
    const QString file = dir.filePath("Oscilloscope/AB12 2021.03.05 14_07_09.osc");
    EXPECT_EQ(lastKind(), Oscilloscopes::SavedKind);
    EXPECT_EQ(messages.back().text, QStringLiteral("The oscilloscope data is saved in ") + file);
    // A 48-byte header plus 48 bytes a record (24 channels of two bytes): 48 + 30 × 48.
    EXPECT_EQ(QFileInfo(file).size(), 48 + 30 * 48);
    for (int o = 0; o < 2; ++o) {
        EXPECT_TRUE(rec(o).showsFile()) << o;
        EXPECT_EQ(rec(o).Name, file);
        // With a file shown, the start button is the yardstick switch and is captioned so.
        EXPECT_EQ(rec(o).ui.startCaption, QStringLiteral("Yardstick"));
        EXPECT_FALSE(rec(o).ui.startDown);
        EXPECT_TRUE(rec(o).ui.loadEnabled);
        EXPECT_EQ(rec(o).Seek, 30 * 24);
        EXPECT_EQ(rec(o).Data[29 * 24], 30);
    }
    EXPECT_TRUE(scopes->fileView());
    EXPECT_TRUE(events.empty()); // not closing: no close question
}

TEST_F(ScopeTest, ARecordingWhoseFolderVanishesGoesOnInANewFileAndSaysSo)
{
    start(0);
    // 150 samples: the first block of 100 has reached the file, so it exists before the folder is
    // removed.
    samples(150);
    const QString first = scopes->recorder.fileName();
    ASSERT_TRUE(QFileInfo::exists(first));
    ASSERT_TRUE(QDir(paths.oscilloscopeFolder).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(paths.oscilloscopeFolder));
    samples(100, 151);
    const QString next = scopes->recorder.fileName();
    EXPECT_NE(next, first);
    EXPECT_EQ(lastKind(), Oscilloscopes::ErrorKind);
    EXPECT_EQ(messages.back().text, QStringLiteral("The recording's file is gone; the recording goes on in ") + next);
    start(0);
    scopes->saveAnswered(true);
    runSaveEvent();
    EXPECT_EQ(lastKind(), Oscilloscopes::SavedKind);
    // Of 250 samples, the first 100 went to the vanished file; the new one holds the other 150.
    EXPECT_EQ(QFileInfo(next).size(), 48 + 150 * 48); // every sample after the vanished first block
    EXPECT_EQ(rec(0).Name, next);
}

TEST_F(ScopeTest, AShortRecordingWhoseSaveFailedIsWrittenAtCloseOrSaidWhyNot)
{
    // Thirty samples: no block has reached the file before the save.
    start(0);
    samples(30);
    ASSERT_TRUE(QDir(paths.oscilloscopeFolder).removeRecursively());
    // With a file at the folder's path the save cannot create its file, so it fails.
    ASSERT_TRUE(QFile(paths.oscilloscopeFolder).open(QIODevice::WriteOnly)); // a file where the folder was
    start(0);
    scopes->saveAnswered(true);
    runSaveEvent();
    EXPECT_EQ(lastKind(), Oscilloscopes::ErrorKind);
    // programClosing returns a non-empty text while samples remain unwritten.
    EXPECT_FALSE(scopes->programClosing().isEmpty()) << "the samples that could not be written go unsaid";
    // The folder is back by the time the window closes: the samples are written then.
    ASSERT_TRUE(QFile::remove(paths.oscilloscopeFolder));
    ASSERT_TRUE(QDir().mkpath(paths.oscilloscopeFolder));
    // Once the folder is back, programClosing writes all 30 samples and has nothing to say.
    EXPECT_TRUE(scopes->programClosing().isEmpty());
    EXPECT_EQ(QFileInfo(scopes->recorder.fileName()).size(), 48 + 30 * 48);
}

TEST_F(ScopeTest, AYesAfterTheCloseWasDeclinedAnnouncesNoFile)
{
    // No to keeping the recording at a close that then did not happen; the recording went on.
    start(0);
    samples(120);
    EXPECT_TRUE(scopes->closeWhileRecording());
    scopes->saveAnswered(false);
    samples(50, 121);
    start(0);
    const size_t before = messages.size();
    // The No at the declined close leaves no file, so this Yes must not announce one.
    scopes->saveAnswered(true);
    runSaveEvent();
    for (size_t m = before; m < messages.size(); ++m)
        EXPECT_NE(messages[m].kind, Oscilloscopes::SavedKind) << messages[m].text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(scopes->recorder.fileName()));
}

TEST_F(ScopeTest, NoDeletesTheRecordingsOwnFile)
{
    start(0);
    samples(150);
    const QString file = scopes->recorder.fileName();
    ASSERT_TRUE(QFileInfo::exists(file));
    start(0);
    scopes->saveAnswered(false);
    // The file written after the first block is deleted on No, no event is posted, and load and
    // start are enabled again.
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(rec(0).ui.loadEnabled);
    EXPECT_TRUE(rec(0).ui.startEnabled);
    EXPECT_FALSE(scopes->fileView());
}

TEST_F(ScopeTest, NoEmptiesTheLiveViewsOfTheDeclinedRecordingAndLeavesAShownFile)
{
    start(0);
    samples(8);
    ASSERT_TRUE(load(1, standardRecording("shown.osc", 30)));
    start(0);
    // Cleared so the check below sees that the No itself marks the emptied diagram for a redraw.
    for (int o = 0; o < 2; ++o)
        rec(o).ui.diagramDirty = false;
    scopes->saveAnswered(false);
    EXPECT_EQ(rec(0).Seek, 0);
    EXPECT_TRUE(std::all_of(rec(0).Data.begin(), rec(0).Data.end(), [](int16_t w) { return w == 0; }));
    EXPECT_TRUE(rec(0).ui.diagramDirty);
    EXPECT_TRUE(rec(1).showsFile());
    EXPECT_EQ(rec(1).Seek, 30 * 24);
}

TEST_F(ScopeTest, WhileTheEditorIsOnPressesAndMovesOnAScaleAreTheEditors)
{
    bool editor = true;
    scopes->editorActive = [&] { return editor; };
    const int barScale = rec(0).Img[2];
    ASSERT_EQ(rec(0).Range[3], 400);
    for (bool on : {true, false}) {
        editor = on;
        scopes->pointerPress(barScale, QPointF(5, 100));
        scopes->pointerMove(barScale, QPointF(5, 120));
        scopes->pointerMove(barScale, QPointF(5, 140));
        scopes->pointerRelease(barScale);
        // With the editor on, presses and moves on the scale change nothing. With it off, the two
        // moves below the press step 400 down twice to 380.
        EXPECT_EQ(rec(0).Range[3], on ? 400 : 380) << on;
    }
}

TEST_F(ScopeTest, RetextPutsEveryCaptionOfItsStateIntoTheNewLanguage)
{
    // The second oscilloscope shows a file with the yardstick on, the first records.
    ASSERT_TRUE(load(1, standardRecording("m.osc", 300)));
    scopes->buttonClick(rec(1).Start, true);
    // Two presses with the yardstick on set both lines, so the measured time is shown in Line.
    for (double x : {50.0, 90.0}) {
        scopes->pointerPress(rec(1).Osc, QPointF(x, 40));
        scopes->pointerRelease(rec(1).Osc);
    }
    ASSERT_TRUE(rec(1).Line.endsWith(QStringLiteral(" sec")));
    start(0);
    samples(3);

    // The ready strings change first; the captions are then cleared, so only retext can have
    // filled them again.
    sts.Language = QStringLiteral("Deutsch");
    lang.RefreshReadyStrings();
    for (int o = 0; o < 2; ++o) {
        ScopeControls &ui = rec(o).ui;
        ui.startCaption.clear();
        ui.scaleCaptions.clear();
        ui.scaleDirty.clear();
        ui.diagramDirty = false;
    }
    scopes->retext();
    EXPECT_EQ(scopes->startCaptionText(rec(0)), QStringLiteral("Stopp"));
    EXPECT_EQ(scopes->startCaptionText(rec(1)), QStringLiteral("Messlineal"));
    // The yardstick's time text is rebuilt too, with the new language's unit.
    EXPECT_TRUE(rec(1).Line.endsWith(QStringLiteral(" s"))) << rec(1).Line.toStdString();
    for (int o = 0; o < 2; ++o) {
        ASSERT_EQ(rec(o).ui.scaleCaptions.size(), rec(o).Btn.size());
        for (size_t p = 0; p < rec(o).Btn.size(); ++p)
            EXPECT_EQ(rec(o).ui.scaleCaptions[p], scaleUnitText(rec(o).Num[p], lang)) << o << p;
        EXPECT_EQ(rec(o).ui.scaleDirty, std::vector<bool>(rec(o).Img.size(), true));
        EXPECT_TRUE(rec(o).ui.diagramDirty);
    }
    EXPECT_EQ(rec(0).ui.scaleCaptions[0], QStringLiteral("U/min"));
}

TEST_F(ScopeTest, ClosingWhileRecordingAsksFirstAndKeepsEverySampleOnYes)
{
    start(0);
    samples(120);
    EXPECT_TRUE(scopes->closeWhileRecording());
    // The close is held back: the save question is asked first.
    EXPECT_EQ(lastKind(), Oscilloscopes::SaveQuestionKind);
    scopes->saveAnswered(true);
    runSaveEvent();
    // After the save, the close is posted as its own event.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), Oscilloscopes::CloseProgramEvent);
    // The recording goes on until the window closes; what it takes then is kept too.
    EXPECT_TRUE(scopes->recording());
    samples(5, 121);
    EXPECT_TRUE(scopes->programClosing().isEmpty());
    // The 120 samples before the answer and the 5 after it: 48 + 125 × 48.
    EXPECT_EQ(QFileInfo(scopes->recorder.fileName()).size(), 48 + 125 * 48);
}

TEST_F(ScopeTest, ClosingWhileRecordingAndNoLeavesNoFile)
{
    start(0);
    samples(120);
    const QString file = scopes->recorder.fileName();
    EXPECT_TRUE(scopes->closeWhileRecording());
    scopes->saveAnswered(false);
    // On No only the close is posted; no save event comes.
    ASSERT_EQ(events, std::vector<int>{Oscilloscopes::CloseProgramEvent});
    samples(200, 121);
    EXPECT_TRUE(scopes->programClosing().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(ScopeTest, AQuestionPushedAwayByAnotherMessageIsAskedAgain)
{
    start(0);
    samples(3);
    start(0);
    // Counts the save questions sent so far.
    const auto asked = [this] {
        return std::count_if(messages.begin(), messages.end(),
                             [](const Message &m) { return m.kind == Oscilloscopes::SaveQuestionKind; });
    };
    EXPECT_EQ(asked(), 1);
    scopes->messageBarClosed(23); // the link-loss message is still shown
    EXPECT_EQ(asked(), 1);
    scopes->messageBarClosed(0); // it is gone: the question comes back
    EXPECT_EQ(asked(), 2);
    scopes->saveAnswered(false);
    scopes->messageBarClosed(0);
    EXPECT_EQ(asked(), 2);
}

TEST_F(ScopeTest, LoadingWhileRecordingChangesNothingThatIsRecorded)
{
    const QString legacy = dir.filePath("old.osc");
    // 640 bytes of a legacy recording: 40 records of 8 channels of two bytes, so Seek is 40 × 8.
    ASSERT_TRUE(writeFile(legacy, QByteArray(16 * 40, '\x02')));
    ASSERT_TRUE(writeFile(dir.filePath("old.cp"), "[Tag]\n1=2\n"));
    start(0);
    samples(60);
    ASSERT_TRUE(load(1, legacy));
    EXPECT_TRUE(scopes->formatOf(1).legacy);
    EXPECT_FALSE(scopes->formatOf(0).legacy);
    EXPECT_FALSE(rec(1).ui.startDown); // its start button is the yardstick switch now
    EXPECT_EQ(rec(1).Seek, 40 * 8);
    samples(60, 61);
    EXPECT_EQ(rec(1).Seek, 40 * 8); // the file view takes no live samples
    // The recording's 100-sample live window is full after 120 samples, so Seek is 100 × 24.
    EXPECT_EQ(rec(0).Seek, 100 * 24);
    start(0);
    scopes->saveAnswered(true);
    runSaveEvent();
    // The file load took nothing from the recording: all 120 samples are saved.
    EXPECT_EQ(QFileInfo(scopes->recorder.fileName()).size(), 48 + 120 * 48);
    // Closing the file while a recording runs brings the oscilloscope back to the live view.
    ASSERT_TRUE(rec(0).showsFile()); // the saved recording is shown everywhere
    // The load button on a shown file closes it, which frees the start button to start recording
    // again.
    scopes->buttonClick(rec(0).Load, false);
    start(0);
    ASSERT_TRUE(scopes->recording());
    ASSERT_TRUE(rec(1).showsFile());
    scopes->buttonClick(rec(1).Load, false);
    EXPECT_FALSE(rec(1).showsFile());
    EXPECT_TRUE(rec(1).ui.startDown);
    EXPECT_EQ(rec(1).ui.startCaption, QStringLiteral("Stop"));
}

TEST_F(ScopeTest, ARefusedFileLeavesTheOscilloscopeAsItWas)
{
    const QString good = standardRecording("good.osc", 500);
    ASSERT_TRUE(load(0, good));
    const int64_t index = rec(0).Index;
    // A two-byte file and a standard file with a period field of "ab " are both refused.
    for (const QByteArray &bad : {QByteArray("12"), standardFile("ab ", 10, recordNumber)}) {
        const QString path = dir.filePath("bad.osc");
        ASSERT_TRUE(writeFile(path, bad));
        messages.clear();
        EXPECT_FALSE(load(0, path));
        ASSERT_EQ(lastKind(), Oscilloscopes::ErrorKind);
        EXPECT_TRUE(messages.back().text.contains(path));
        EXPECT_EQ(rec(0).Name, good);
        EXPECT_TRUE(rec(0).showsFile());
        EXPECT_TRUE(rec(0).ui.trackVisible);
        // The failed load leaves the old file's read position as it was.
        EXPECT_EQ(rec(0).Index, index);
        EXPECT_FALSE(rec(0).file.legacy);
    }
    // Without a selected oscilloscope nothing is loaded.
    scopes->selected = -1;
    EXPECT_FALSE(scopes->loadFile(good));
}

TEST_F(ScopeTest, TheStartButtonsCaptionFollowsALanguageChange)
{
    // As the program changes the language: the ready strings first, then the retext.
    sts.Language = QStringLiteral("Russian");
    lang.RefreshReadyStrings();
    start(0);
    ASSERT_TRUE(scopes->recording());
    EXPECT_EQ(scopes->startCaptionText(rec(0)), QStringLiteral("Стоп"));
    int changes = 0;
    scopes->onChanged = [&] { ++changes; };
    sts.Language = QStringLiteral("English");
    lang.RefreshReadyStrings();
    scopes->retext();
    // retext calls onChanged once, so the buttons are drawn again.
    EXPECT_EQ(changes, 1); // the buttons are shown again
    EXPECT_EQ(scopes->startCaptionText(rec(0)), QStringLiteral("Stop"));
    EXPECT_EQ(scopes->startCaptionText(rec(1)), QStringLiteral("Stop"));
}

TEST_F(ScopeTest, AFileThatCannotBeShownIsReportedInTheLanguageShown)
{
    const QString path = dir.filePath("bad.osc");
    ASSERT_TRUE(writeFile(path, "12"));
    sts.Language = QStringLiteral("Russian");
    EXPECT_FALSE(load(0, path));
    ASSERT_EQ(lastKind(), Oscilloscopes::ErrorKind);
    // The error text is in the language set in sts.Language, even though the ready strings were
    // not refreshed.
    EXPECT_TRUE(messages.back().text.startsWith(QStringLiteral("Не удаётся показать ") + path + QStringLiteral(": ")))
        << messages.back().text.toStdString();
}

TEST_F(ScopeTest, AFileThatGoesAwayClosesItsViewConsistently)
{
    const QString path = standardRecording("gone.osc", 500);
    ASSERT_TRUE(load(0, path));
    ASSERT_TRUE(QFile::remove(path));
    // The zoom has to read the file again, finds it gone and closes the view.
    scopes->zoom(0, true);
    EXPECT_FALSE(rec(0).showsFile());
    EXPECT_TRUE(rec(0).Name.isEmpty());
    EXPECT_FALSE(rec(0).ui.trackVisible);
    EXPECT_EQ(rec(0).ui.startCaption, QStringLiteral("Start"));
    EXPECT_EQ(lastKind(), Oscilloscopes::ErrorKind);
}

TEST_F(ScopeTest, ShortFilesHideTheTrackBarAndLongOnesScroll)
{
    ASSERT_TRUE(load(0, standardRecording("short.osc", 50)));
    // Reading starts after the 48-byte header; 50 records of 24 channels fill 1200 words.
    EXPECT_EQ(rec(0).Index, 48);
    EXPECT_EQ(rec(0).Seek, 1200);
    EXPECT_FALSE(rec(0).ui.trackVisible);
    EXPECT_EQ(scopes->timeLabel().scope, 0);
    // 50 × 0.125 s = 6.25 s, shown as whole seconds.
    EXPECT_EQ(scopes->timeLabel().text, QStringLiteral("00:00:06")); // 50 records of 125 ms

    ASSERT_TRUE(load(0, standardRecording("long.osc", 1000)));
    EXPECT_TRUE(rec(0).ui.trackVisible);
    // 1000 records less the window's 100 leaves 900 starting positions for the track bar.
    EXPECT_EQ(rec(0).ui.trackMax, 900);
    scopes->trackChange(rec(0).Track, 900);
    EXPECT_EQ(rec(0).Index, 48 + 900 * 48);
    EXPECT_EQ(rec(0).ui.trackPos, 900);
    EXPECT_EQ(rec(0).Data[0], 900);
    // Dragging to the left moves forward, one record per pixel.
    scopes->trackChange(rec(0).Track, 100);
    scopes->pointerPress(rec(0).Osc, QPointF(200, 50));
    scopes->pointerMove(rec(0).Osc, QPointF(150, 50));
    // From track position 100, dragging 50 pixels left moves 50 records forward to record 150.
    EXPECT_EQ(rec(0).Index, 48 + 150 * 48);
    scopes->pointerRelease(rec(0).Osc);
    // The time label goes a second after the user lets go.
    EXPECT_EQ(scopes->timeLabel().scope, 0);
    timers.advance(Oscilloscopes::LabelMs);
    EXPECT_EQ(scopes->timeLabel().scope, -1);
    // Scrolling off: the track bar stays hidden.
    scopes->setScroll(false);
    EXPECT_FALSE(rec(0).ui.trackVisible);
}

TEST_F(ScopeTest, YardstickLinesSnapAndMeasureTheTimeBetweenThem)
{
    ASSERT_TRUE(load(0, standardRecording("y.osc", 500)));
    scopes->buttonClick(rec(0).Start, true); // the yardstick switch
    ASSERT_TRUE(rec(0).ui.startDown);
    // g is the width of one of the window's 100 sample places.
    const double g = scopes->diagramSize(0).width() / 100.0;
    for (double x : {10.0, 50.0, 90.0}) {
        scopes->pointerPress(rec(0).Osc, QPointF(x, 40));
        scopes->pointerRelease(rec(0).Osc);
    }
    // A third press moves the lines on: the last two presses are kept, each snapped to a sample
    // place.
    EXPECT_EQ(rec(0).Line_1, yardstickSnap(50, g));
    EXPECT_EQ(rec(0).Line_2, yardstickSnap(90, g));
    const int d1 = int(rec(0).Line_1 / g - 1), d2 = int(rec(0).Line_2 / g - 1);
    // A line at x stands for sample x / g − 1. The gap in samples times 125 ms, in seconds with
    // three decimals, is the measured time.
    EXPECT_EQ(rec(0).Line, QString::number((d2 - d1) * 125 / 1000.0, 'f', 3) + QStringLiteral(" sec"));
    // Presses do not scroll while the yardstick is on.
    scopes->pointerPress(rec(0).Osc, QPointF(200, 40));
    scopes->pointerMove(rec(0).Osc, QPointF(100, 40));
    scopes->pointerRelease(rec(0).Osc);
    // Index 48 is still the first record after the header.
    EXPECT_EQ(rec(0).Index, 48);
    scopes->buttonClick(rec(0).Start, false);
    // Switching the yardstick off clears both lines and the text; with a file shown, the start
    // button does not start recording.
    EXPECT_EQ(rec(0).Line_1, -1);
    EXPECT_EQ(rec(0).Line_2, -1);
    EXPECT_TRUE(rec(0).Line.isEmpty());
    EXPECT_FALSE(scopes->recording());
}

TEST_F(ScopeTest, TheCursorPutsTheRecordedInstantIntoTheLiveTable)
{
    ASSERT_TRUE(load(0, standardRecording("c.osc", 500, [](int r, int c) {
        // Channel 23 stores 1234 and channel 24 stores −7; all others hold the record number.
        return c == 23 ? int16_t(1234) : (c == 24 ? int16_t(-7) : int16_t(r));
    })));
    scopes->trackChange(rec(0).Track, 200);
    const double g = scopes->diagramSize(0).width() / 100.0;
    refreshes = 0;
    scopes->pointerPress(rec(0).Osc, QPointF(10.5 * g, 40));
    scopes->pointerRelease(rec(0).Osc);
    // Sample 11 of the window: record 210.
    EXPECT_EQ(live.value(1), 210);
    // Channels 1 and 22 go to the live table unchanged, while channels 23 and 24 come back
    // multiplied by 100.
    EXPECT_EQ(live.value(22), 210);
    EXPECT_EQ(live.value(23), 123400);
    EXPECT_EQ(live.value(24), -700);
    // The cursor sits on the sample place it snapped to, 11 × g.
    EXPECT_EQ(rec(0).Meter, int(11 * g));
    EXPECT_EQ(refreshes, 1);

    // Past the last sample of a short window the cursor holds the last one.
    ASSERT_TRUE(load(0, standardRecording("s.osc", 20)));
    scopes->pointerPress(rec(0).Osc, QPointF(90 * g, 40));
    scopes->pointerRelease(rec(0).Osc);
    // The short file has records 0 to 19; a press at 90 × g is past them and holds record 19.
    EXPECT_EQ(live.value(1), 19);

    // Switched off, or with the ECU connected, the live values stay the ECU's.
    live.setValue(1, 4242);
    sts.OSC_Meter = false;
    scopes->pointerPress(rec(0).Osc, QPointF(3 * g, 40));
    scopes->pointerRelease(rec(0).Osc);
    sts.OSC_Meter = true;
    connected = true;
    scopes->pointerPress(rec(0).Osc, QPointF(3 * g, 40));
    scopes->pointerRelease(rec(0).Osc);
    EXPECT_EQ(live.value(1), 4242);
    // Neither press changes the live value or refreshes, so the count stays at the two cursor
    // moves above.
    EXPECT_EQ(refreshes, 2);
}

TEST_F(ScopeTest, HoverReadsTheFirstShownTraceUnderThePointer)
{
    // Engine speed at half its range and the vaporizer pressure at half of its: both traces run
    // along the middle of the diagram.
    ASSERT_TRUE(load(0, standardRecording("h.osc", 100, [](int, int c) {
        return c == 1 ? int16_t(4000) : (c == 10 ? int16_t(200) : int16_t(0));
    })));
    const QSize size = scopes->diagramSize(0);
    const double mid = size.height() / 2.0;
    // With the link up the hover still shows a popup but leaves the cursor and the live table
    // alone.
    connected = true; // the popup shows, the cursor does not move
    live.setValue(1, 1);
    scopes->pointerMove(rec(0).Osc, QPointF(100, mid));
    ASSERT_EQ(scopes->popup().scope, 0);
    EXPECT_EQ(scopes->popup().text, QStringLiteral("R.P.M. 4000 "));
    // The popup sits at the pointer, moved by the fixed offsets.
    EXPECT_EQ(scopes->popup().rect.topLeft(), QPointF(100 + Oscilloscopes::PopupDx, mid + Oscilloscopes::PopupDy));
    EXPECT_EQ(live.value(1), 1);
    EXPECT_EQ(rec(0).Meter, -1);
    // Channel 1 hidden: the pressure trace is found.
    rec(0).View[1] = false;
    scopes->pointerMove(rec(0).Osc, QPointF(100, mid));
    // The raw 200 of channel 10 shows as 2.00 Bar.
    EXPECT_TRUE(scopes->popup().text.startsWith(QStringLiteral("P vaporizer 2.00 Bar"))) << scopes->popup().text.toStdString();
    // Where no trace runs the popup goes.
    scopes->pointerMove(rec(0).Osc, QPointF(100, mid - 40));
    EXPECT_EQ(scopes->popup().scope, -1);
    // Near the right and bottom edges the popup stays on the diagram.
    rec(0).View[1] = true;
    scopes->pointerMove(rec(0).Osc, QPointF(size.width() - 2, mid));
    // The popup is kept on the diagram even near its right edge.
    EXPECT_LE(scopes->popup().rect.right(), size.width());
}

TEST_F(ScopeTest, TheLoadButtonClosesTheFileItShows)
{
    int dialogs = 0;
    scopes->openFileDialog = [&] { ++dialogs; };
    // With no file shown the load button selects its oscilloscope and opens the file dialog.
    scopes->buttonClick(rec(1).Load, true);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(scopes->selected, 1);
    ASSERT_TRUE(scopes->loadFile(standardRecording("l.osc", 300)));
    EXPECT_TRUE(rec(1).showsFile());
    scopes->buttonClick(rec(1).Load, false);
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(rec(1).showsFile());
    EXPECT_EQ(rec(1).ui.startCaption, QStringLiteral("Start"));
    EXPECT_FALSE(rec(1).ui.trackVisible);
    // Closing the file also clears the selection and the time label.
    EXPECT_EQ(scopes->selected, -1);
    EXPECT_EQ(scopes->timeLabel().scope, -1);
    EXPECT_FALSE(scopes->fileView());
}
