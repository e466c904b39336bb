// The oscilloscope wired into the program, in virtual time against the simulated ECU in-process:
// one sample per live-data answer, the save question's answers through the message bar and the
// event queue (events 19 and 4 after 100 ms each), the close-while-recording path, a question
// pushed away by another message coming back, and the file dialog closing through event 16.

#include "EcuModel.h"
#include "EcuResponder.h"
#include "InProcessEcu.h"
#include "app/AppCore.h"
#include "scope/ScopeFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qn;

namespace {

using test::NoBluetooth;
using test::SimPorts;

// Members are built in declaration order, so the clock comes before the timer that reads it, and
// the model comes before the responder and ports that use them; reordering these fields breaks
// construction.
struct ScopeProgramTest : ::testing::Test {
    QTemporaryDir dir;
    VirtualClock clock;
    TimerClock wall{clock, QDateTime(QDate(2021, 3, 5), QTime(14, 7, 9))};
    sim::EcuModel model;
    sim::EcuResponder ecu{model};
    SimPorts ports{clock, ecu};
    NoBluetooth bluetooth;
    Paths paths;
    std::unique_ptr<AppCore> core;
    // Counts calls of window.close, so the close tests can tell a deferred close from a finished
    // one.
    int closed = 0;

    void SetUp() override
    {
        paths = computeDevelopmentPaths(dir.filePath("qndiag"), dir.path(), QLatin1Char('/'));
        ASSERT_TRUE(QDir().mkpath(paths.oscilloscopeFolder));
        QFile::copy(QStringLiteral(QN_RESOURCES "/qndiag.dat"), paths.temperatureFile);
        core = std::make_unique<AppCore>(
            AppCore::Deps{clock, paths, ports, bluetooth, QStringLiteral("en"), 1280, 800, {}, &wall});
        // The settings point the link at the simulated port, with automatic connection, before the
        // dashboard starts.
        core->settings.sts.CON_Type = false;
        core->settings.sts.CON_Port = ports.name;
        core->settings.sts.CON_Auto = true;
        core->window.close = [this] { ++closed; };
        core->startupDashboard();
        core->scope.boardRebuilt();
        core->formShow();
        // Polls in 100 ms steps for up to 600 steps, which is 60 s of virtual time, until the link
        // reports a connection.
        for (int i = 0; i < 600 && !core->link.connected; ++i)
            clock.advance(100);
        ASSERT_TRUE(core->link.connected);
    }
    OSC_Record &rec(int o) { return core->board.scopes[size_t(o)]; }
    // Checks the predicate before each 10 ms step, so it returns at most 10 ms after the predicate
    // holds. With the default limit that is at most 6000 steps. It returns silently when the limit
    // is reached, so callers assert afterwards.
    void advanceUntil(const std::function<bool()> &pred, int64_t limitMs = 60000)
    {
        for (int64_t t = 0; t < limitMs && !pred(); t += 10)
            clock.advance(10);
    }
};

} // namespace

TEST_F(ScopeProgramTest, EveryLiveAnswerIsOneSampleAndYesSavesAfterEventNineteen)
{
    ASSERT_EQ(core->board.scopes.size(), 2u);
    int answers = 0;
    // Counts only live-data answers, since other commands produce no sample.
    core->link.onAnswer = [&](uint8_t cmd) { answers += cmd == Cmd::LiveData; };
    core->scope.buttonClick(rec(0).Start, true);
    advanceUntil([&] { return answers >= 20; });
    EXPECT_EQ(core->scope.recorder.samplesTaken(), answers);
    // Each sample moves Seek on by 24, so 20 answers give 480.
    EXPECT_EQ(rec(1).Seek, 24 * answers);

    core->scope.buttonClick(rec(0).Start, false);
    ASSERT_EQ(core->messages.shownKind(), Oscilloscopes::SaveQuestionKind);
    core->messages.press(MsgButton::Yes);
    // Advancing 99 ms and then 1 ms shows the file appears after exactly 100 ms and not before.
    clock.advance(99);
    EXPECT_FALSE(rec(0).showsFile()); // event 19 waits its 100 ms
    clock.advance(1);
    EXPECT_TRUE(rec(0).showsFile());
    EXPECT_EQ(core->messages.shownKind(), MsgKind::Notice);
    TraceFileInfo info;
    ASSERT_TRUE(inspectTraceFile(core->scope.recorder.fileName(), info));
    EXPECT_EQ(info.records, answers);
    // The expected name is rebuilt from the recorder's own start time, so it does not depend on
    // the wall clock's start value.
    EXPECT_EQ(QFileInfo(core->scope.recorder.fileName()).fileName(),
              QStringLiteral("QN 2026 ") + core->scope.recorder.startTime().toString(QStringLiteral("yyyy.MM.dd hh_mm_ss")) +
                  QStringLiteral(".osc"));
}

TEST_F(ScopeProgramTest, CloseWhileRecordingAsksThenClosesAfterTheAnswer)
{
    core->scope.buttonClick(rec(0).Start, true);
    clock.advance(3000);
    // Closing while recording stops the program but holds back window.close until the save
    // question is answered.
    core->closeRequested();
    EXPECT_FALSE(core->running);
    ASSERT_EQ(core->messages.shownKind(), Oscilloscopes::SaveQuestionKind);
    clock.advance(5000);
    EXPECT_EQ(closed, 0); // the question waits for its answer
    core->messages.press(MsgButton::No);
    // After the answer, 100 ms passes for event 4, then 1100 ms more passes before the close
    // callback fires once.
    clock.advance(100); // event 4
    EXPECT_EQ(core->messages.shownKind(), MsgKind::CloseProgram);
    clock.advance(1100);
    EXPECT_EQ(closed, 1);
    // Answering No leaves the oscilloscope folder without any file.
    EXPECT_TRUE(QDir(paths.oscilloscopeFolder).entryList(QDir::Files).isEmpty());
}

TEST_F(ScopeProgramTest, AQuestionPushedAwayComesBackWhenTheOtherMessageHasGone)
{
    core->scope.buttonClick(rec(0).Start, true);
    clock.advance(2000);
    core->scope.buttonClick(rec(0).Start, false);
    ASSERT_EQ(core->messages.shownKind(), Oscilloscopes::SaveQuestionKind);
    // The new message covers the question. After its 1500 ms the question is shown again, and
    // Start stays disabled until the question is answered.
    core->messages.showMessage(2, QStringLiteral("MSG_Connect_Successful"), MsgColour::Complete);
    clock.advance(1500); // its countdown and event 3
    EXPECT_EQ(core->messages.shownKind(), Oscilloscopes::SaveQuestionKind);
    EXPECT_FALSE(rec(0).ui.startEnabled);
    core->messages.press(MsgButton::No);
    clock.advance(200);
    // A kind of 0 means no message is shown.
    EXPECT_EQ(core->messages.shownKind(), 0);
    EXPECT_TRUE(rec(0).ui.startEnabled);
}

TEST_F(ScopeProgramTest, TheFileDialogClosesThroughEventSixteen)
{
    core->scope.buttonClick(rec(0).Load, false);
    ASSERT_TRUE(core->dialog.isOpen());
    EXPECT_EQ(core->dialog.mode(), FileDialog::LoadRecording);
    EXPECT_EQ(core->scope.selected, 0);
    // exit only queues the close event, so the dialog is still open until the queue runs it within
    // 3000 ms.
    core->dialog.exit();
    EXPECT_TRUE(core->dialog.isOpen());
    EXPECT_TRUE(core->events.contains(FileDialog::CloseEvent));
    advanceUntil([&] { return !core->dialog.isOpen(); }, 3000);
    EXPECT_FALSE(core->dialog.isOpen());
}
