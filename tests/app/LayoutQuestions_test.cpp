// The arrangement menu's and the editor's questions answered on the message bar, in virtual time,
// with the program's rules wired together: "Load" asks whether to save first and leads through the
// file dialog (saving in mode 5, which opens the loading dialog again by event 17, then loading in
// mode 4), "Default" saves under a name before the default layout comes back, and the editor's
// delete question deletes only on yes; the editor leaves through event 12.

#include "AppTestSupport.h"
#include "dashboard/LayoutFile.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace qn;

namespace {

struct LayoutQuestions : ::testing::Test {
    test::AppHarness app;
    AppCore *core = nullptr;

    void SetUp() override
    {
        core = &app.start();
        ASSERT_TRUE(QDir().mkpath(app.paths.locationFolder));
        core->settings.sts.GEN_Path = app.paths.locationFolder;
        core->startupDashboard(); // the default layout, 29 objects
        ASSERT_EQ(core->board.objectCount(), 29);
        core->editing.area = [] {
            EditArea a;
            a.page = QSizeF(400, 300);
            a.tabControlWidth = 400;
            a.bottomPanel = QSizeF(600, 120);
            a.currentTab = 2;
            return a;
        };
    }
    void press(int button)
    {
        ASSERT_TRUE(core->messages.visible());
        core->messages.press(button);
        app.clock.advance(200); // the bar closes; queued events run
    }
};

TEST_F(LayoutQuestions, LoadSavesUnderANameFirstThenLoadsTheChosenFile)
{
    // A layout of one object to load later.
    DashboardModel one;
    one.addObject(3, 1, {Geometry{100, 50, 10, 10}, Geometry{100, 50, 10, 10}});
    ASSERT_EQ(saveLayout(one, QDir(app.paths.locationFolder).filePath("one.loc")), LayoutSaveResult::Saved);

    core->editing.arrangement.click(ArrangementMenu::Load);
    EXPECT_EQ(core->messages.shownKind(), 29);
    EXPECT_EQ(core->messages.text(), QStringLiteral("Save the current general data location?"));
    press(MsgButton::Yes);
    ASSERT_TRUE(core->dialog.isOpen());
    EXPECT_EQ(core->dialog.mode(), FileDialog::SaveThenLoad);
    core->dialog.setName(QStringLiteral("before"));
    EXPECT_EQ(core->dialog.act(), FileDialog::Outcome::Saved);
    app.clock.advance(200); // event 16 closes, event 17 opens the loading dialog
    ASSERT_TRUE(core->dialog.isOpen());
    EXPECT_EQ(core->dialog.mode(), FileDialog::LoadLayout);
    DashboardModel saved;
    ASSERT_TRUE(loadLayoutFile(saved, QDir(app.paths.locationFolder).filePath("before.loc")));
    EXPECT_EQ(saved.objectCount(), 29);

    core->dialog.setName(QStringLiteral("one"));
    EXPECT_EQ(core->dialog.act(), FileDialog::Outcome::Loaded);
    app.clock.advance(300);
    EXPECT_FALSE(core->dialog.isOpen());
    ASSERT_EQ(core->board.objectCount(), 1);
    EXPECT_EQ(core->board.object(0)->kind, 3);
    EXPECT_EQ(IniFile::load(app.paths.layoutFile).readInteger(QStringLiteral("GEN_1"), QStringLiteral("Tag"), -1), 3);
}

TEST_F(LayoutQuestions, LoadWithoutSavingOpensTheLoadingDialogAtOnce)
{
    core->editing.arrangement.click(ArrangementMenu::Load);
    press(MsgButton::No);
    ASSERT_TRUE(core->dialog.isOpen());
    EXPECT_EQ(core->dialog.mode(), FileDialog::LoadLayout);
}

TEST_F(LayoutQuestions, DefaultAfterSavingUnderANameBringsTheDefaultLayoutBack)
{
    core->board.deleteObject(0);
    ASSERT_EQ(saveLayout(core->board, app.paths.layoutFile), LayoutSaveResult::Saved);
    core->editing.arrangement.click(ArrangementMenu::Default);
    EXPECT_EQ(core->messages.shownKind(), 27);
    press(MsgButton::Yes);
    ASSERT_TRUE(core->dialog.isOpen());
    EXPECT_EQ(core->dialog.mode(), FileDialog::SaveBeforeDefault);
    core->dialog.setName(QStringLiteral("mine"));
    EXPECT_EQ(core->dialog.act(), FileDialog::Outcome::Saved);
    EXPECT_EQ(core->board.objectCount(), 29);
    DashboardModel mine;
    ASSERT_TRUE(loadLayoutFile(mine, QDir(app.paths.locationFolder).filePath("mine.loc")));
    EXPECT_EQ(mine.objectCount(), 28);
}

TEST_F(LayoutQuestions, TheEditorsDeleteQuestionDeletesOnlyOnYes)
{
    ASSERT_TRUE(core->editing.editor.enter());
    core->editing.editor.selectorClick();
    const int selected = core->editing.selection.selected();
    ASSERT_GE(selected, 0);
    core->editing.editor.topClick(DashboardEditor::Del);
    EXPECT_EQ(core->messages.shownKind(), 30);
    EXPECT_EQ(core->messages.text(), QStringLiteral("Are you sure ?"));
    press(MsgButton::No);
    EXPECT_EQ(core->board.objectCount(), 29);
    core->editing.editor.topClick(DashboardEditor::Del);
    press(MsgButton::Yes);
    EXPECT_EQ(core->board.objectCount(), 28);

    // Exit: event 12 a tenth of a second later leaves the editor.
    core->editing.editor.topClick(DashboardEditor::Exit);
    EXPECT_TRUE(core->editing.editor.active());
    app.clock.advance(100);
    EXPECT_FALSE(core->editing.editor.active());
}

TEST_F(LayoutQuestions, ClearAndFitScreenActOnlyOnYes)
{
    int fits = 0;
    core->editing.view.fitScreen = [&] { ++fits; };
    core->editing.arrangement.click(ArrangementMenu::FitScreen);
    EXPECT_EQ(core->messages.shownKind(), 25);
    press(MsgButton::No);
    EXPECT_EQ(fits, 0);
    core->editing.arrangement.click(ArrangementMenu::FitScreen);
    press(MsgButton::Yes);
    EXPECT_EQ(fits, 1);

    core->editing.arrangement.click(ArrangementMenu::Clear);
    EXPECT_EQ(core->messages.shownKind(), 26);
    press(MsgButton::No);
    EXPECT_EQ(core->board.objectCount(), 29);
    core->editing.arrangement.click(ArrangementMenu::Clear);
    press(MsgButton::Yes);
    EXPECT_EQ(core->board.objectCount(), 0);
    EXPECT_FALSE(QFile::exists(app.paths.layoutFile));
}

} // namespace
