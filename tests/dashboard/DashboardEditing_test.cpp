// The editor's rules without a window: entering and leaving (refused while an oscilloscope records
// or shows a file), the toolbars in both modes, every toolbar button, the selector's cycling, the
// press routing, the questions of kind 30 and their answers, the object editor opened and saved
// through the layout file, the arrangement menu's rows and answers (kinds 25 to 29), loading a
// layout file (damaged ones included), and the page gestures in virtual time.

#include "dashboard/LayoutFile.h"
#include "dashboard/edit/DashboardEditing.h"
#include "platform/IniFile.h"
#include "platform/TTimer.h"
#include "ui/Language.h"
#include "ui/STS_Record.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "FileSizeLimit.h"

using namespace qn;

namespace {

// Both slots of the geometry pair get the same rectangle, so the rest of the file need not tell
// them apart.
std::array<Geometry, 2> at(int w, int h, int x, int y)
{
    return {Geometry{w, h, x, y}, Geometry{w, h, x, y}};
}

// One call of the message callback. Kind 30 marks the editor's yes/no questions and kinds 25 to 29
// the arrangement menu's. translate says the text is a language key rather than finished text.
struct Message {
    bool translate;
    int kind;
    QString text;
};

// The editor is built over recording callbacks: scopeActive decides whether an oscilloscope blocks
// entry, events holds posted (code, delay) pairs, and dialogs holds requested file-dialog modes.
struct EditingTest : ::testing::Test {
    QTemporaryDir dir;
    VirtualClock clock;
    DashboardModel board;
    STS_Record sts;
    Language language{sts, dir.path(), QStringLiteral("en")};
    bool scopeActive = false;
    std::vector<Message> messages;
    std::vector<std::pair<int, int>> events;
    std::vector<int> dialogs;
    QString file;
    std::unique_ptr<DashboardEditing> e;
    EditArea area;
    int reloads = 0;
    bool toolbars = false;

    void SetUp() override
    {
        sts.Run_App = true;
        // Every save and reload in these tests goes through this one working file inside the
        // temporary folder.
        file = dir.filePath("work.loc");
        e = std::make_unique<DashboardEditing>(DashboardEditing::Deps{
            board, sts, language, clock, file, [this] { return scopeActive; },
            [this](bool t, int kind, const QString &text, MsgColour) { messages.push_back({t, kind, text}); },
            [this](int code, int delay) { events.push_back({code, delay}); },
            [this](int mode) { dialogs.push_back(mode); }});
        // Page 2 is shown on a 400 x 300 page. The line-up arithmetic in
        // CentreAndLineUpArrangeThePageAndWriteTheLayout depends on these sizes.
        area.page = QSizeF(400, 300);
        area.tabControlWidth = 400;
        area.bottomPanel = QSizeF(600, 120);
        area.currentTab = 2;
        e->area = [this] { return area; };
        e->editor.view.showToolbars = [this](bool on) { toolbars = on; };
        // A reload empties the board and reads the working file back. That way the board after a
        // reload shows exactly what was written, and reloads counts the rebuilds.
        e->view.reload = [this] {
            ++reloads;
            board.clear();
            loadLayoutFile(board, file);
        };
    }
    // Three objects: two on page 2 and one on the bottom panel, written to the working file.
    void threeObjects()
    {
        // x = 10 gives kind 1 and x = 200 gives kind 3. The order puts index 0 on page 2, index 1
        // on the bottom panel (page 0) and index 2 on page 2. Each object gets one Current
        // element.
        for (auto [page, x] : {std::pair{2, 10}, std::pair{0, 10}, std::pair{2, 200}}) {
            const int a = board.addObject(1 + x / 100, page, at(100, 50, x, 10));
            ElementInit t;
            t.kind = ElementKind::Current;
            t.geometry = at(90, 40, 5, 5);
            board.addElement(a, t);
        }
        ASSERT_EQ(saveLayout(board, file), LayoutSaveResult::Saved);
    }
    QByteArray bytes() const
    {
        QFile f(file);
        // An unreadable or missing file reads as empty, so a comparison then fails instead of
        // throwing.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The question is answered by the kind of the last message, just as the message box would hand
    // it back.
    void answerLast(bool yes) { e->answer(messages.back().kind, yes); }
};

TEST_F(EditingTest, EnteringIsRefusedWhileAnOscilloscopeRecordsOrShowsAFile)
{
    threeObjects();
    scopeActive = true;
    // While the scope is active, every way into the editor is refused: enter, a press on an
    // object, and opening the object editor.
    EXPECT_FALSE(e->editor.enter());
    EXPECT_FALSE(e->editor.active());
    EXPECT_FALSE(toolbars);
    EXPECT_FALSE(e->editor.press(DashList::Objects, 0, QPointF(1, 1)));
    EXPECT_FALSE(e->selection.hasSelection());
    EXPECT_FALSE(e->editor.createObject(1));
    EXPECT_FALSE(e->objects.isOpen());

    scopeActive = false;
    EXPECT_TRUE(e->editor.enter());
    EXPECT_TRUE(toolbars);
    EXPECT_EQ(e->editor.selectorTag(), -1);
    EXPECT_EQ(e->editor.selectorText(), QStringLiteral("Select object"));
}

TEST_F(EditingTest, ToolbarsShowTheObjectEditorsOwnButtonsWhileItIsOpen)
{
    sts.GEN_Guide = true;
    sts.GEN_Snap = false;
    const auto names = [](const std::vector<ToolbarButton> &b) {
        QStringList out;
        for (const ToolbarButton &t : b)
            out << t.name;
        return out.join(QLatin1Char(' '));
    };
    e->editor.enter();
    const std::vector<ToolbarButton> top = e->editor.topButtons();
    EXPECT_EQ(names(top), QStringLiteral("Center LineUp Del Add Guide Snap Edit Exit"));
    // Index 4 is Guide and 5 is Snap. Both mirror the STS flags as checkable buttons.
    EXPECT_TRUE(top[4].checkable && top[4].checked);
    EXPECT_TRUE(top[5].checkable && !top[5].checked);
    EXPECT_EQ(names(e->editor.bottomButtons()), QStringLiteral("Inc_H Dec_H Inc_W Dec_W Up Down Left Right"));
    for (const ToolbarButton &b : e->editor.bottomButtons())
        EXPECT_TRUE(b.repeats);
    e->editor.createObject(3);
    // With the object editor open, the Add, Snap and Edit positions become Clear, Color and Save.
    // Later tests press those positions by their dashboard names.
    EXPECT_EQ(names(e->editor.topButtons()), QStringLiteral("Center LineUp Del Clear Guide Color Save Exit"));
}

TEST_F(EditingTest, ASelectorOfThreeCandidatesWrapsToTheFirst)
{
    threeObjects();
    board.addObject(5, 4, at(10, 10, 1, 1)); // on another page: not a candidate
    e->editor.enter();
    std::vector<int> chosen;
    for (int i = 0; i < 4; ++i) {
        e->editor.selectorClick();
        chosen.push_back(e->selection.selected());
        EXPECT_FALSE(e->selection.dragging()); // the frame does not follow the mouse
    }
    // Candidates are the objects on the current tab plus those on the bottom panel, taken in index
    // order. After the last one the selector wraps to the first.
    EXPECT_EQ(chosen, (std::vector<int>{0, 1, 2, 0}));

    // With nothing on the page or the bottom panel the click does nothing.
    area.currentTab = 5;
    board.deleteObject(1);
    e->selection.deselect();
    e->editor.selectorClick();
    EXPECT_FALSE(e->selection.hasSelection());
}

TEST_F(EditingTest, TheSelectorGoesOnFromWhatTheMousePicked)
{
    // On the dashboard: from the object pressed last.
    threeObjects();
    e->editor.enter();
    e->editor.press(DashList::Objects, 1, QPointF(2, 2));
    e->selection.drop();
    e->editor.selectorClick();
    EXPECT_EQ(e->selection.selected(), 2);
    e->editor.press(DashList::Objects, 2, QPointF(2, 2));
    e->selection.drop();
    e->editor.selectorClick();
    // The selector starts from the last pressed object, so after object 2 it wraps to 0.
    EXPECT_EQ(e->selection.selected(), 0); // past the last candidate: the first

    // In the object editor: from the frame pressed last, also after a step that drops the selection.
    e->editor.createObject(2);
    // A new object comes with one frame, so three added elements make frames 0 to 3. Selecting 2
    // moves the selector on to 3, then it wraps to 0.
    for (int k : {ElementKind::LongName, ElementKind::ShortName, ElementKind::Current})
        e->objects.addElement(k);
    e->objects.select(2); // a press on frame 2
    e->editor.selectorClick();
    EXPECT_EQ(e->objects.selected(), 3);
    e->editor.selectorClick();
    EXPECT_EQ(e->objects.selected(), 0);
    e->objects.select(1);
    // Adding an element leaves no frame selected, but the selector still goes on from frame 1, the
    // one pressed last.
    e->objects.addElement(ElementKind::Minimum); // no frame selected after it
    ASSERT_EQ(e->objects.selected(), -1);
    e->editor.selectorClick();
    EXPECT_EQ(e->objects.selected(), 2);
}

TEST_F(EditingTest, PressesOutsideTheEditorSelectOnlyOnTheObjectItself)
{
    threeObjects();
    // Outside the editor only a press on an object itself counts. A press on one enters the editor
    // and selects that object.
    EXPECT_FALSE(e->editor.press(DashList::Texts, 0, QPointF(3, 3)));
    EXPECT_FALSE(e->editor.active());
    EXPECT_TRUE(e->editor.press(DashList::Objects, 2, QPointF(2, 2)));
    EXPECT_TRUE(e->editor.active());
    EXPECT_EQ(e->selection.selected(), 2);
    EXPECT_EQ(e->editor.selectorTag(), 2);
    // In the editor a press on an element selects its object.
    e->selection.drop();
    // Each object in threeObjects has one element, so text 1 belongs to object 1, and pressing it
    // selects and drags that object.
    EXPECT_TRUE(e->editor.press(DashList::Texts, 1, QPointF(3, 3)));
    EXPECT_EQ(e->selection.selected(), 1);
    EXPECT_TRUE(e->selection.dragging());
}

TEST_F(EditingTest, DeleteAsksThenDeletesWritesAndRebuilds)
{
    threeObjects();
    e->editor.enter();
    e->editor.selectorClick(); // object 0
    e->editor.topClick(DashboardEditor::Del);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().kind, 30);
    EXPECT_EQ(messages.back().text, QStringLiteral("Are you sure ?"));
    // Answering no to the kind-30 question keeps everything.
    answerLast(false);
    EXPECT_EQ(board.objectCount(), 3);

    e->editor.topClick(DashboardEditor::Del);
    answerLast(true);
    EXPECT_EQ(reloads, 1);
    ASSERT_EQ(board.objectCount(), 2);
    // After the delete, the layout is written and reloaded. Sections are numbered by position, so
    // GEN_3 disappears and the bottom panel's object moves to index 0.
    EXPECT_EQ(board.object(0)->rect, QRect(10, 10, 100, 50)); // the bottom panel's, now first
    EXPECT_EQ(IniFile::load(file).hasSection(QStringLiteral("GEN_3")), false);

    // Without a selection the question comes and nothing is deleted.
    e->editor.topClick(DashboardEditor::Del);
    answerLast(true);
    EXPECT_EQ(board.objectCount(), 2);
}

TEST_F(EditingTest, CentreAndLineUpArrangeThePageAndWriteTheLayout)
{
    threeObjects();
    e->editor.enter();
    std::vector<int> moved;
    e->editor.view.objectRectChanged = [&](int a) { moved.push_back(a); };
    e->editor.topClick(DashboardEditor::LineUp);
    // Two objects of 50 on page 2 in W 400 x (H 300 + 44), gap 4: y = (344 - 100 - 12) / 2 = 116.
    EXPECT_EQ(board.object(0)->rect, QRect(150, 116, 100, 50));
    EXPECT_EQ(board.object(2)->rect, QRect(150, 170, 100, 50));
    EXPECT_EQ(board.object(1)->rect, QRect(10, 10, 100, 50)); // the bottom panel's stays
    EXPECT_EQ(moved, (std::vector<int>{0, 2}));
    DashboardModel written;
    ASSERT_TRUE(loadLayoutFile(written, file));
    EXPECT_EQ(written.object(2)->rect, QRect(150, 170, 100, 50));
}

TEST_F(EditingTest, AddDropsTheSelectionAndOpensTheGeneralDataForm)
{
    threeObjects();
    int forms = 0;
    e->editor.view.openGeneralData = [&] { ++forms; };
    e->editor.press(DashList::Objects, 0, QPointF(2, 2));
    ASSERT_TRUE(e->selection.hasSelection());
    // Add drops the selection and stops any drag before the general data form opens.
    e->editor.topClick(DashboardEditor::Add);
    EXPECT_EQ(forms, 1);
    EXPECT_FALSE(e->selection.hasSelection());
    EXPECT_FALSE(e->selection.dragging());
}

TEST_F(EditingTest, GuideAndSnapFollowTheirButtons)
{
    e->editor.enter();
    sts.GEN_Guide = sts.GEN_Snap = true;
    // The second argument is the button's new checked state, and it is copied into the STS flag.
    e->editor.topClick(DashboardEditor::Guide, false);
    e->editor.topClick(DashboardEditor::Snap, false);
    EXPECT_FALSE(sts.GEN_Guide);
    EXPECT_FALSE(sts.GEN_Snap);
    e->editor.topClick(DashboardEditor::Snap, true);
    EXPECT_TRUE(sts.GEN_Snap);
}

TEST_F(EditingTest, TheBottomToolbarNudgesAndWritesWhenLetGo)
{
    threeObjects();
    e->editor.enter();
    e->editor.selectorClick();
    const QByteArray before = bytes();
    for (int n : {DashboardEditor::Right, DashboardEditor::Right, DashboardEditor::Down, DashboardEditor::IncWidth,
                  DashboardEditor::DecHeight})
        e->editor.bottomClick(n);
    // Two Right steps give x = 12, Down gives y = 11, IncWidth gives width 101 and DecHeight gives
    // height 49. Each step is one pixel.
    EXPECT_EQ(board.object(0)->rect, QRect(12, 11, 101, 49));
    EXPECT_EQ(bytes(), before);
    // The file stays untouched while the button repeats and is written only on release. Object 0
    // is section GEN_1.
    e->editor.bottomReleased();
    EXPECT_EQ(IniFile::load(file).readInteger(QStringLiteral("GEN_1"), QStringLiteral("Pos_X_1"), -1), 12);
    EXPECT_EQ(IniFile::load(file).readInteger(QStringLiteral("GEN_1"), QStringLiteral("Width_1"), -1), 101);
}

TEST_F(EditingTest, ADropThatCannotBeWrittenSaysSoAndKeepsTheOldFile)
{
    threeObjects();
    sts.GEN_Snap = false;
    const QByteArray before = bytes();
    e->editor.press(DashList::Objects, 0, QPointF(5, 5));
    // The drag moves object 0 by (20, 10), so it lands at (30, 20).
    e->selection.dragTo(QPointF(25, 15));
    {
        // The scoped limit makes writing fail during the drop. The board keeps the dropped
        // position, but the file keeps its old bytes and no temporary file is left beside it.
        test::FileSizeLimit full(64);
        ASSERT_TRUE(full.active());
        e->selection.drop();
    }
    EXPECT_EQ(board.object(0)->rect, QRect(30, 20, 100, 50)); // where it was dropped
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, MsgKind::ErrorWithOk);
    EXPECT_TRUE(messages[0].translate);
    EXPECT_EQ(messages[0].text, QStringLiteral("MSG_Cannot_Save_File"));
    EXPECT_EQ(bytes(), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"work.loc"}); // nothing half written
}

TEST_F(EditingTest, ExitClosesTheObjectEditorFirstThenTheEditorAndSaves)
{
    threeObjects();
    e->editor.enter();
    e->editor.selectorClick();
    EXPECT_TRUE(e->editor.editSelected());
    EXPECT_TRUE(e->objects.isOpen());
    EXPECT_EQ(e->objects.editedObject(), 0);
    e->editor.topClick(DashboardEditor::Exit); // nothing changed: no question
    ASSERT_EQ(events.size(), 1u);
    // Exit does not close anything at once: it posts event 12 with a 100 ms delay. Here the
    // leave() call plays that event and closes only the object editor.
    EXPECT_EQ(events.back(), (std::pair<int, int>{12, 100}));
    e->editor.leave(); // event 12
    EXPECT_FALSE(e->objects.isOpen());
    EXPECT_TRUE(e->editor.active());

    // A rectangle changed without being saved is written by Exit before event 12 is posted.
    board.object(0)->rect.moveTo(30, 30); // a drag that was not written yet
    e->editor.topClick(DashboardEditor::Exit);
    EXPECT_EQ(events.size(), 2u);
    EXPECT_EQ(IniFile::load(file).readInteger(QStringLiteral("GEN_1"), QStringLiteral("Pos_X_1"), -1), 30);
    e->editor.leave();
    EXPECT_FALSE(e->editor.active());
    EXPECT_FALSE(toolbars);
    EXPECT_FALSE(e->selection.hasSelection());
}

TEST_F(EditingTest, LeavingTheObjectEditorWithChangesAsksWhetherToSaveThem)
{
    threeObjects();
    e->editor.enter();
    e->editor.createObject(1);
    e->objects.addElement(ElementKind::LongName);
    e->editor.topClick(DashboardEditor::Exit);
    // With unsaved object changes, Exit asks first and posts nothing. pending() records which
    // question is open, so the answer can be matched to it.
    EXPECT_TRUE(events.empty());
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().kind, 30);
    EXPECT_EQ(messages.back().text, QStringLiteral("The changes to this object are not saved. Save them?"));
    EXPECT_EQ(e->editor.pending(), DashboardEditor::Pending::UnsavedObject);
    // No: event 12 closes the object editor and the changes go with it.
    answerLast(false);
    EXPECT_EQ(events, (std::vector<std::pair<int, int>>{{12, 100}}));
    e->editor.leave();
    EXPECT_FALSE(e->objects.isOpen());
    EXPECT_EQ(board.objectCount(), 3);

    // Yes: the object is saved as "Save" saves it, and the editor stays.
    e->editor.createObject(1);
    e->objects.addElement(ElementKind::LongName);
    e->editor.topClick(DashboardEditor::Exit);
    answerLast(true);
    EXPECT_FALSE(e->objects.isOpen());
    EXPECT_TRUE(e->editor.active());
    EXPECT_EQ(board.objectCount(), 4);
    EXPECT_EQ(reloads, 1);
}

TEST_F(EditingTest, TheObjectEditorsButtonsActOnItsElements)
{
    e->editor.enter();
    e->editor.createObject(2);
    bool colourPicker = false;
    e->editor.view.openColourPicker = [&] { colourPicker = true; };
    const int t = e->objects.addElement(ElementKind::Current);
    // The Snap position acts as Color and does nothing unless an element frame is selected. The
    // two selector clicks step from frame 0 to the added frame t.
    e->editor.topClick(DashboardEditor::Snap); // "Color" without a selected element: nothing
    EXPECT_FALSE(colourPicker);
    e->editor.selectorClick();
    e->editor.selectorClick();
    EXPECT_EQ(e->objects.selected(), t);
    e->editor.topClick(DashboardEditor::Snap);
    EXPECT_TRUE(colourPicker);
    e->editor.elementColour(0xFF0000FF);
    uint32_t c = 0;
    ASSERT_TRUE(e->objects.selectedColour(c));
    EXPECT_EQ(c, 0xFF0000FFu);
    e->editor.bottomClick(DashboardEditor::Right);
    e->editor.bottomReleased();
    EXPECT_EQ(e->objects.frames()[size_t(t)].rect.x(), 1);
    // A button held through its repeats is one step to take back.
    for (int n = 0; n < 5; ++n)
        e->editor.bottomClick(DashboardEditor::Right);
    e->editor.bottomReleased();
    EXPECT_EQ(e->objects.frames()[size_t(t)].rect.x(), 6);
    EXPECT_TRUE(e->editor.undo());
    EXPECT_EQ(e->objects.frames()[size_t(t)].rect.x(), 1);
    // Deleting a frame also asks the kind-30 question, and the delete can be undone. The Add
    // position ("Clear") then leaves one frame.
    e->editor.topClick(DashboardEditor::Del);
    answerLast(true);
    EXPECT_EQ(e->objects.frameCount(), 1);
    EXPECT_TRUE(e->editor.undo());
    EXPECT_EQ(e->objects.frameCount(), 2);
    e->editor.topClick(DashboardEditor::Add); // "Clear"
    EXPECT_EQ(e->objects.frameCount(), 1);
    // The selector wraps over the frames.
    e->editor.selectorClick();
    EXPECT_EQ(e->objects.selected(), 0);
}

TEST_F(EditingTest, SavingANewObjectWritesItAndRebuildsTheDashboard)
{
    threeObjects();
    // createObject also enters the editor when it is not yet active. The saved object is placed on
    // the current tab (2) and holds the one added element.
    EXPECT_TRUE(e->editor.createObject(9));
    EXPECT_TRUE(e->editor.active());
    e->objects.addElement(ElementKind::LongName);
    e->editor.topClick(DashboardEditor::Edit); // "Save"
    EXPECT_FALSE(e->objects.isOpen());
    EXPECT_TRUE(e->editor.active());
    EXPECT_EQ(reloads, 1);
    ASSERT_EQ(board.objectCount(), 4);
    EXPECT_EQ(board.object(3)->kind, 9);
    EXPECT_EQ(board.object(3)->page(), 2);
    EXPECT_EQ(parseContentList(board.object(3)->content).size(), 1u);
}

TEST_F(EditingTest, AnObjectThatCannotBeWrittenStaysInTheObjectEditor)
{
    threeObjects();
    e->editor.createObject(9);
    ASSERT_TRUE(QFile::remove(file));
    // A folder under the file's name makes the write fail. The object editor stays open with the
    // work in it, and a translated error is shown.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("work.loc"))); // the file cannot be replaced
    EXPECT_FALSE(e->editor.saveObject());
    EXPECT_TRUE(e->objects.isOpen());
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().text, QStringLiteral("MSG_Cannot_Save_File"));
    EXPECT_TRUE(messages.back().translate);
}

TEST_F(EditingTest, AFullLayoutTakesNoMoreObjectsAndSaysSo)
{
    // Filling the layout to MaxObjects makes both a picture and a new object be refused with the
    // same translated message. The file is not written and no reload happens.
    for (int n = 0; n < DashboardModel::MaxObjects; ++n)
        board.addObject(1, 2, at(10, 10, n, 1));
    ASSERT_EQ(saveLayout(board, file), LayoutSaveResult::Saved);
    const QByteArray before = bytes();
    e->editor.enter();
    e->editor.addPicture();
    e->editor.createObject(3);
    e->objects.addElement(ElementKind::LongName);
    EXPECT_FALSE(e->editor.saveObject());
    EXPECT_TRUE(e->objects.isOpen()); // nothing the user made is lost
    ASSERT_EQ(messages.size(), 2u);
    for (const Message &m : messages) {
        EXPECT_TRUE(m.translate);
        EXPECT_EQ(m.text, QStringLiteral("MSG_Layout_Full"));
    }
    EXPECT_EQ(language.text(QStringLiteral("MSG_Layout_Full")),
              QStringLiteral("The layout holds 50 objects, as many as it can: no object can be added."));
    EXPECT_EQ(bytes(), before);
    EXPECT_EQ(reloads, 0);
}

TEST_F(EditingTest, APictureObjectIsAddedWhileTheEditorIsActive)
{
    threeObjects();
    e->editor.enter();
    // A picture object is appended and written straight away, as the single reload shows.
    e->editor.addPicture();
    EXPECT_EQ(reloads, 1);
    ASSERT_EQ(board.objectCount(), 4);
    EXPECT_EQ(board.object(3)->kind, ObjectKind::Picture);
}

// ---- the arrangement menu ----

TEST_F(EditingTest, ArrangementRowsAndTheirQuestions)
{
    const std::vector<FormRow> rows = e->arrangement.rows();
    QStringList texts;
    for (const FormRow &r : rows)
        texts << r.text;
    EXPECT_EQ(texts, (QStringList{"Full screen", "Clear", "Default", "Save", "Load"}));
    EXPECT_EQ(e->arrangement.header(), QStringLiteral("Arrangement"));

    struct Case {
        int row;
        int kind; // 0: no question
        QString key;
        std::vector<int> dialogs;
    };
    threeObjects();
    // The kind and key of each row's question. Save asks nothing and opens the file dialog in mode
    // 3. Default and Load use the same key with different kinds.
    const Case cases[] = {
        {ArrangementMenu::FitScreen, 25, "MSG_GEN_FitScreen", {}},
        {ArrangementMenu::Clear, 26, "MSG_GEN_Cleaning", {}},
        {ArrangementMenu::Default, 27, "MSG_GEN_Save_Location", {}},
        {ArrangementMenu::Save, 0, QString(), {3}},
        {ArrangementMenu::Load, 29, "MSG_GEN_Save_Location", {}},
    };
    for (const Case &c : cases) {
        messages.clear();
        dialogs.clear();
        e->arrangement.click(c.row);
        if (c.kind) {
            ASSERT_EQ(messages.size(), 1u) << c.row;
            EXPECT_EQ(messages[0].kind, c.kind);
            EXPECT_EQ(messages[0].text, c.key);
            EXPECT_TRUE(messages[0].translate);
        } else {
            EXPECT_TRUE(messages.empty());
        }
        EXPECT_EQ(dialogs, c.dialogs) << c.row;
    }
}

TEST_F(EditingTest, ArrangementAnswersLeadToTheirActions)
{
    threeObjects();
    int fits = 0, resets = 0;
    e->view.fitScreen = [&] { ++fits; };
    e->view.resetToDefault = [&] { ++resets; };
    struct Case {
        int kind;
        bool yes;
        int fits, resets;
        std::vector<int> dialogs;
    };
    // For 27, yes opens dialog mode 2 and no resets to the default. For 29, yes opens mode 5 and
    // no mode 4. For 25, only yes fits the screen.
    const Case cases[] = {
        {25, true, 1, 0, {}}, {25, false, 0, 0, {}}, {27, true, 0, 0, {2}}, {27, false, 0, 1, {}},
        {29, true, 0, 0, {5}}, {29, false, 0, 0, {4}},
    };
    for (const Case &c : cases) {
        fits = resets = 0;
        dialogs.clear();
        EXPECT_TRUE(e->answer(c.kind, c.yes));
        EXPECT_EQ(fits, c.fits) << c.kind << c.yes;
        EXPECT_EQ(resets, c.resets) << c.kind << c.yes;
        EXPECT_EQ(dialogs, c.dialogs) << c.kind << c.yes;
    }
    // answer returns false for a kind the editor does not own, so the caller can pass it on.
    EXPECT_FALSE(e->answer(31, true)); // not the editor's

    e->answer(26, false);
    EXPECT_EQ(board.objectCount(), 3);
    // A yes to kind 26 empties the board and removes the working file.
    e->answer(26, true);
    EXPECT_EQ(board.objectCount(), 0);
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(EditingTest, DefaultOnAnEmptyDashboardResetsWithoutAsking)
{
    // With no objects there is nothing to lose, so Default skips the question. It reloads the
    // 29-object default layout and clears Run_Loc[1].
    e->arrangement.click(ArrangementMenu::Default);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(board.objectCount(), 29); // the default layout
    EXPECT_FALSE(sts.Run_Loc[1]);       // to be fitted to the window
}

// ---- layout files from the file dialog ----

TEST_F(EditingTest, ALoadedLayoutReplacesTheDashboard)
{
    threeObjects();
    const QString other = dir.filePath("other.loc");
    QFile f(other);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A damaged file: a section with a broken value, one with an unknown kind; what can be read is.
    f.write("[GEN_1]\nTag=4\nPage=1\nWidth_1=120\nHeight_1=x\nObj=1\nObj1_Type=3\n[GEN_2]\nTag=300\nPage=77\n"
            "junk line\n");
    f.close();
    // The sections that can be read are kept: object 0 keeps Tag 4 and Width 120 despite the
    // broken height. Page 77 is shown on page 2. Event 14 is posted 200 ms later, and the working
    // file becomes a byte copy of the loaded one.
    ASSERT_TRUE(e->loadLayout(other));
    EXPECT_EQ(reloads, 1);
    ASSERT_EQ(board.objectCount(), 2);
    EXPECT_EQ(board.object(0)->kind, 4);
    EXPECT_EQ(board.object(0)->rect.width(), 120);
    EXPECT_EQ(board.object(1)->shownPage(), 2);
    EXPECT_EQ(events.back(), (std::pair<int, int>{14, 200}));
    QFile copied(other);
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(bytes(), copied.readAll()); // the working file is now a copy of the loaded one
}

TEST_F(EditingTest, AFileWithoutAnyObjectIsRefusedAndTheDashboardKept)
{
    threeObjects();
    const QByteArray before = bytes();
    // Both an empty file and garbage whose only section gives no object are refused. The message
    // names only the file, and the board, the working file and the reload count are all left
    // alone.
    for (const QByteArray &content : {QByteArray(), QByteArray("\x01\x02 not a layout\n[GEN_99]\nTag=1\n")}) {
        const QString other = dir.filePath("broken.loc");
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        messages.clear();
        EXPECT_FALSE(e->loadLayout(other));
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, QStringLiteral("The current layout is kept: no dashboard object can be read from broken.loc"));
        EXPECT_EQ(board.objectCount(), 3);
        EXPECT_EQ(bytes(), before);
        EXPECT_EQ(reloads, 0);
    }
}

TEST_F(EditingTest, SaveAsWritesTheWholeLayoutUnderThatName)
{
    threeObjects();
    const QString named = dir.filePath("mine.loc");
    EXPECT_TRUE(e->saveLayoutAs(named));
    DashboardModel copy;
    ASSERT_TRUE(loadLayoutFile(copy, named));
    EXPECT_EQ(copy.objectCount(), 3);
    // A path into a folder that does not exist makes saveLayoutAs return false.
    EXPECT_FALSE(e->saveLayoutAs(dir.filePath("no/such/folder/x.loc")));
}

// ---- pages and gestures ----

struct PagesTest : ::testing::Test {
    // The tab is kept in the fixture through the callbacks, so every page change shows up in tab.
    VirtualClock clock;
    STS_Record sts;
    PageSwitcher pages{clock, sts};
    int tab = 1;
    int splitterRemoved = 0;
    int longTaps = 0;
    void SetUp() override
    {
        pages.currentTab = [this] { return tab; };
        pages.showTab = [this](int i) { tab = i; };
        pages.removeSplitter = [this] { ++splitterRemoved; };
        pages.longTapped = [this] { ++longTaps; };
    }
};

TEST_F(PagesTest, SwipesChangeThePageUnlessHeld)
{
    // pointerUp without a pointerDown first recognises nothing.
    EXPECT_EQ(pages.pointerUp(QPointF()), PageSwitcher::Swipe::None); // no press
    pages.pointerDown(QPointF(300, 100), false);
    // A 100 px move to the left goes to the next tab and stores it in Page_Index as well.
    EXPECT_EQ(pages.pointerUp(QPointF(200, 110)), PageSwitcher::Swipe::Left);
    EXPECT_EQ(tab, 2);
    EXPECT_EQ(sts.Page_Index, 2);
    pages.pointerDown(QPointF(100, 100), false);
    EXPECT_EQ(pages.pointerUp(QPointF(200, 100)), PageSwitcher::Swipe::Right);
    EXPECT_EQ(tab, 1);

    pages.hold(true);
    pages.pointerDown(QPointF(300, 100), false);
    pages.pointerUp(QPointF(100, 100));
    EXPECT_EQ(tab, 1);
    // releaseLater lifts the hold after 1000 ms of virtual time. While held, a swipe changes
    // nothing.
    pages.releaseLater();
    clock.advance(999);
    EXPECT_TRUE(pages.held());
    clock.advance(1);
    EXPECT_FALSE(pages.held());
    pages.pointerDown(QPointF(300, 100), false);
    pages.pointerUp(QPointF(100, 100));
    EXPECT_EQ(tab, 2);

    // The ends of the row of pages.
    tab = 4;
    // Tab 4 is the end of the row here, so a further Left swipe stays put.
    pages.swipe(PageSwitcher::Swipe::Left);
    EXPECT_EQ(tab, 4);
}

// An object carried to the next page is dropped there and the hold goes a second later, while the
// button may still be down: letting go then, however far the pointer came, is no swipe back.
TEST_F(PagesTest, APressThatPickedUpAnObjectIsNoSwipeHoweverLateItIsLetGo)
{
    tab = 2;
    pages.pointerDown(QPointF(100, 100), true);
    pages.hold(true); // the press selected an object
    pages.releaseLater(); // carried to the next page: dropped there
    clock.advance(PageSwitcher::GestureMs + 1500);
    EXPECT_FALSE(pages.held());
    // A press that began on an object is no swipe even after the hold has gone and the pointer
    // moved 600 px. The flag lasts only for that press.
    EXPECT_EQ(pages.pointerUp(QPointF(700, 100)), PageSwitcher::Swipe::None);
    EXPECT_EQ(tab, 2);
    // The next press is a swipe again.
    pages.pointerDown(QPointF(100, 100), false);
    EXPECT_EQ(pages.pointerUp(QPointF(300, 100)), PageSwitcher::Swipe::Right);
    EXPECT_EQ(tab, 1);
}

TEST_F(PagesTest, ShortOrSteepDragsAreNoSwipes)
{
    using S = PageSwitcher::Swipe;
    // A swipe needs at least 80 px horizontally, and the vertical move must stay below half of it:
    // 50 of 100 fails, 49 passes.
    EXPECT_EQ(PageSwitcher::recognise(QPointF(0, 0), QPointF(79, 0)), S::None);
    EXPECT_EQ(PageSwitcher::recognise(QPointF(0, 0), QPointF(-80, 0)), S::Left);
    EXPECT_EQ(PageSwitcher::recognise(QPointF(0, 0), QPointF(100, 50)), S::None);
    EXPECT_EQ(PageSwitcher::recognise(QPointF(0, 0), QPointF(100, 49)), S::Right);
}

TEST_F(PagesTest, TheSplitterGoesFiveSecondsAfterASwipe)
{
    // The splitter is removed exactly 5000 ms after the swipe, and only once.
    pages.swipe(PageSwitcher::Swipe::Left);
    clock.advance(4999);
    EXPECT_EQ(splitterRemoved, 0);
    clock.advance(1);
    EXPECT_EQ(splitterRemoved, 1);
    clock.advance(10000);
    EXPECT_EQ(splitterRemoved, 1);
}

TEST_F(PagesTest, ALongTapOnAnObjectOpensTheEditorUnlessThePointerWanders)
{
    // Only a press on an object held in place for LongTapMs fires. Moving 20 px or letting go at
    // 300 ms cancels it, and a press on the page never starts it.
    pages.pointerDown(QPointF(50, 50), true);
    clock.advance(PageSwitcher::LongTapMs);
    EXPECT_EQ(longTaps, 1);
    pages.pointerUp(QPointF(50, 50));

    pages.pointerDown(QPointF(50, 50), true);
    pages.pointerMove(QPointF(70, 50));
    clock.advance(2000);
    EXPECT_EQ(longTaps, 1);
    pages.pointerUp(QPointF(70, 50));

    pages.pointerDown(QPointF(50, 50), true);
    clock.advance(300);
    pages.pointerUp(QPointF(50, 50));
    clock.advance(2000);
    EXPECT_EQ(longTaps, 1);

    pages.pointerDown(QPointF(50, 50), false); // on the page: no long tap
    clock.advance(2000);
    EXPECT_EQ(longTaps, 1);
}

TEST_F(EditingTest, ALongTapEntersTheEditor)
{
    // The editor wires the long tap through its own PageSwitcher so that it enters the editor.
    e->pages.pointerDown(QPointF(5, 5), true);
    clock.advance(PageSwitcher::LongTapMs);
    EXPECT_TRUE(e->editor.active());
}

} // namespace
