// The object editor's rules: the elements a new fuel or oscilloscope object starts with, opening an
// object of the dashboard (shrunk to fit, without its fuel timer), adding, moving, resizing,
// deleting, clearing, colouring, centring and lining up frames, taking a step back, and the layout
// section the editor writes on save.

#include "dashboard/LayoutFile.h"
#include "dashboard/ObjectEditor.h"
#include "platform/IniFile.h"
#include "records/ScaleGroups.h"
#include "ui/STS_Record.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qn;

namespace {

std::array<Geometry, 2> at(int w, int h, int x, int y)
{
    return {Geometry{w, h, x, y}, Geometry{w, h, x, y}};
}

struct ObjectEditorTest : ::testing::Test {
    DashboardModel board;
    STS_Record sts;
    ObjectEditor oe{ObjectEditor::Deps{board, sts}};
    int changes = 0;

    void SetUp() override
    {
        sts.FNT_Color = 0xFF112233;
        oe.onChanged = [this] { ++changes; };
    }
    std::vector<int> kinds() const
    {
        std::vector<int> out;
        for (const auto &f : oe.frames())
            out.push_back(f.kind);
        return out;
    }
    QRectF rect(int i) const { return oe.frames()[size_t(i)].rect; }
    // Three elements at known places in a new object of kind 1.
    void threeElements(std::initializer_list<QRectF> rects)
    {
        oe.openForKind(1, QSizeF(400, 300), 2);
        for (const QRectF &r : rects) {
            const int i = oe.addElement(ElementKind::Current);
            oe.resizeFrame(i, r);
        }
    }
};

TEST_F(ObjectEditorTest, NewFuelObjectHasItsRowsSplitBarAndButton)
{
    oe.openForKind(ObjectKind::Fuel, QSizeF(400, 300), 3);
    using namespace ElementKind;
    EXPECT_EQ(kinds(), (std::vector<int>{16, LongName, FuelLabel, FuelShares, ElementKind::FuelAmounts, FuelSplit,
                                         FuelAveraging}));
    EXPECT_EQ(rect(0), QRectF(120, 100, 160, 100)); // centred in the area
    const QRectF expected[] = {{0, 0, 160, 15},  {0, 15, 160, 15}, {0, 30, 160, 15},
                               {0, 70, 160, 15}, {0, 45, 160, 25}, {0, 85, 160, 15}};
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(rect(i), expected[i - 1]) << i;
    EXPECT_EQ(readAttributeInt(oe.frames()[1].attributes, 1), int32_t(0xFF112233)); // the font colour
    EXPECT_FALSE(oe.dirty());
    EXPECT_EQ(oe.page(), 3);
}

TEST_F(ObjectEditorTest, NewOscilloscopeHasScalesDiagramAndButtonsInPlace)
{
    oe.openForKind(ObjectKind::Oscilloscope, QSizeF(400, 300), 2);
    using namespace ElementKind;
    ASSERT_EQ(oe.frameCount(), 18);
    EXPECT_EQ(kinds(), (std::vector<int>{25, OscScale, OscButton, OscLine, OscScale, OscButton, OscDiagram, OscTrack,
                                         OscExpand, OscLoad, OscSqueeze, OscShow, OscStart, OscScale, OscButton,
                                         OscLine, OscScale, OscButton}));
    EXPECT_EQ(rect(1), QRectF(1, 1, 11, 88));
    EXPECT_EQ(rect(6), QRectF(26, 1, 107, 88));
    EXPECT_EQ(rect(12), QRectF(69, 89, 22, 10));
    std::vector<int> groups;
    for (const auto &f : oe.frames())
        if (f.kind == OscScale)
            groups.push_back(readAttributeInt(f.attributes, 5));
    EXPECT_EQ(groups, (std::vector<int>{1, 2, 3, 5}));
    EXPECT_EQ(oe.scope().Exp, 100);
    EXPECT_EQ(oe.scope().Range[1], 8000);
    EXPECT_EQ(oe.scope().Range[11], 60000);
    EXPECT_TRUE(oe.scope().View[5]);
    EXPECT_FALSE(oe.scope().View[3]);
    // An oscilloscope is composed of its own parts.
    EXPECT_EQ(oe.addableKinds(), (std::vector<int>{30, 31, 32, 33, 34, 35, 36, 37, 38, 39}));
}

TEST_F(ObjectEditorTest, AWideObjectIsShrunkToTheAreaAndSavedShrunk)
{
    const int a = board.addObject(1, 1, at(1000, 100, 10, 20));
    ElementInit text;
    text.kind = ElementKind::LongName;
    text.geometry = at(500, 50, 100, 10);
    board.addElement(a, text);
    ASSERT_TRUE(oe.openForObject(a, QSizeF(400, 300), 1));
    EXPECT_DOUBLE_EQ(oe.fx(), 0.36);
    EXPECT_DOUBLE_EQ(oe.fy(), 1.0);
    EXPECT_DOUBLE_EQ(rect(0).width(), 360);
    EXPECT_EQ(rect(1), QRectF(36, 10, 180, 50));
    const EditedObject e = oe.edited(QPointF(10, 20));
    EXPECT_EQ(e.frames[0].rect, QRect(10, 20, 360, 100));
    EXPECT_EQ(e.frames[1].rect, QRect(36, 10, 180, 50));
}

TEST_F(ObjectEditorTest, TheFuelTimerGetsNoFrameAndComesBackAfterSaveAndLoad)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("work.loc");
    oe.openForKind(ObjectKind::Fuel, QSizeF(400, 300), 2);
    ASSERT_EQ(saveEditedObject(board, -1, oe.edited(), file), LayoutSaveResult::Saved);
    DashboardModel loaded;
    ASSERT_TRUE(loadLayoutFile(loaded, file));
    ASSERT_EQ(loaded.objectCount(), 1);
    EXPECT_EQ(loaded.findElements(0, ElementKind::FuelTimer).size(), 1u); // beside its button

    ObjectEditor again{ObjectEditor::Deps{loaded, sts}};
    ASSERT_TRUE(again.openForObject(0, QSizeF(400, 300), 2));
    EXPECT_EQ(again.frameCount(), 7); // six elements and the object: no frame for the timer
    for (const auto &f : again.frames())
        EXPECT_NE(f.kind, ElementKind::FuelTimer);
}

TEST_F(ObjectEditorTest, DeletingTheSecondOfFourClosesTheGap)
{
    oe.openForKind(1, QSizeF(400, 300), 1);
    for (int k : {1, 2, 3, 4})
        oe.addElement(k);
    oe.select(2);
    EXPECT_TRUE(oe.deleteSelected());
    EXPECT_EQ(kinds(), (std::vector<int>{1, 1, 3, 4}));
    EXPECT_EQ(oe.selected(), -1);
    // Frame 0 is the object: it cannot be deleted, nor can anything without a selection.
    oe.select(0);
    EXPECT_FALSE(oe.deleteSelected());
    oe.select(-1);
    EXPECT_FALSE(oe.deleteSelected());
    EXPECT_EQ(oe.frameCount(), 4);
}

TEST_F(ObjectEditorTest, FitMovesTheElementsToFourAndSizesTheObjectAroundThem)
{
    threeElements({QRectF(10, 20, 20, 10), QRectF(30, 25, 20, 15), QRectF(15, 30, 10, 5)});
    oe.fit();
    EXPECT_EQ(rect(1).topLeft(), QPointF(4, 4));
    EXPECT_EQ(rect(2).topLeft(), QPointF(24, 9));
    EXPECT_EQ(rect(0).size(), QSizeF(48, 28));
    EXPECT_EQ(rect(0).topLeft(), QPointF((400 - 48) / 2.0, (300 - 28) / 2.0)); // centred again
    // With no elements there is nothing to fit around.
    oe.clearElements();
    oe.fit();
    EXPECT_EQ(rect(0).size(), QSizeF(48, 28));
}

TEST_F(ObjectEditorTest, AlignGroupAndLineUpPlaceTheElementsThenFit)
{
    struct Case {
        bool lineUp;
        int v, h;
        std::vector<QPointF> expected; // top-left of elements 1..3 after the fit
    };
    const Case cases[] = {
        // Centred as a group: the arrangement among them stays, the box starts at 4,4.
        {false, 1, 1, {{4, 4}, {24, 9}, {9, 14}}},
        {false, 0, 2, {{4, 4}, {24, 9}, {9, 14}}},
        // Lined up in y order (the first, then the second, the third below), centred across.
        {true, 1, 1, {{4, 4}, {4, 14}, {9, 29}}},
        // From the bottom up, at the right edge.
        {true, 2, 2, {{4, 4}, {4, 14}, {14, 29}}},
    };
    for (const Case &c : cases) {
        threeElements({QRectF(10, 20, 20, 10), QRectF(30, 25, 20, 15), QRectF(15, 30, 10, 5)});
        c.lineUp ? oe.lineUp(c.v, c.h) : oe.alignGroup(c.v, c.h);
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(rect(i).topLeft(), c.expected[size_t(i - 1)]) << c.lineUp << c.v << c.h << " element " << i;
        EXPECT_EQ(oe.selected(), -1);
    }
}

TEST_F(ObjectEditorTest, FramesMoveResizeAndNudgeWithinTheirRules)
{
    oe.openForKind(1, QSizeF(400, 300), 1);
    const int i = oe.addElement(ElementKind::Current);
    EXPECT_EQ(rect(i), QRectF(0, 0, 50, 50)); // the default size at 0,0
    oe.moveFrame(i, QPointF(30, 12));
    EXPECT_EQ(rect(i).topLeft(), QPointF(30, 12));
    // Frame 0 is not moved: it stays in the middle.
    oe.moveFrame(0, QPointF(3, 3));
    EXPECT_EQ(rect(0).topLeft(), QPointF(120, 100));
    // Nothing gets smaller than 4 pixels.
    oe.resizeFrame(i, QRectF(30, 12, 1, -5));
    EXPECT_EQ(rect(i).size(), QSizeF(4, 4));
    oe.resizeFrame(0, QRectF(0, 0, 200, 50));
    EXPECT_EQ(rect(0), QRectF(100, 125, 200, 50));

    // The bottom toolbar: elements move, any frame grows; frame 0 only grows.
    oe.select(i);
    EXPECT_TRUE(oe.nudge(1, -1));
    EXPECT_TRUE(oe.grow(2, 0));
    EXPECT_EQ(rect(i), QRectF(31, 11, 6, 4));
    oe.select(0);
    EXPECT_FALSE(oe.nudge(1, 0));
    EXPECT_TRUE(oe.grow(0, 2));
    EXPECT_EQ(rect(0).size(), QSizeF(200, 52));
    EXPECT_TRUE(oe.dirty());
}

TEST_F(ObjectEditorTest, ColoursGoToTheSelectedElementOnly)
{
    oe.openForKind(1, QSizeF(400, 300), 1);
    const int i = oe.addElement(ElementKind::Trend);
    oe.select(0);
    EXPECT_FALSE(oe.colourSelected(0xFF00FF00));
    uint32_t c = 0;
    EXPECT_FALSE(oe.selectedColour(c));
    oe.select(i);
    EXPECT_TRUE(oe.colourSelected(0xFF00FF00));
    ASSERT_TRUE(oe.selectedColour(c));
    EXPECT_EQ(c, 0xFF00FF00u);
    EXPECT_EQ(oe.edited().frames[size_t(i)].attributes.contains(QStringLiteral(" 1: -16711936")), true);
}

TEST_F(ObjectEditorTest, TheRangeGaugeIsOfferedForParametersWithARangeOnly)
{
    oe.openForKind(14, QSizeF(400, 300), 1);
    EXPECT_TRUE(oe.kindEnabled(ElementKind::OptimalMode));
    EXPECT_EQ(oe.addableKinds().size(), 12u);
    oe.openForKind(15, QSizeF(400, 300), 1);
    EXPECT_FALSE(oe.kindEnabled(ElementKind::OptimalMode));
    EXPECT_TRUE(oe.kindEnabled(ElementKind::Trend));
    EXPECT_EQ(oe.addElement(ElementKind::FuelTimer), -1); // no control of its own
    EXPECT_EQ(oe.addElement(25), -1);
}

TEST_F(ObjectEditorTest, UndoTakesBackEachChangeInTurn)
{
    oe.openForKind(1, QSizeF(400, 300), 1);
    EXPECT_FALSE(oe.undo());
    const int i = oe.addElement(ElementKind::Current);
    oe.moveFrame(i, QPointF(20, 20));
    oe.select(i);
    oe.deleteSelected();
    ASSERT_EQ(oe.frameCount(), 1);
    EXPECT_TRUE(oe.undo());
    ASSERT_EQ(oe.frameCount(), 2);
    EXPECT_EQ(rect(1).topLeft(), QPointF(20, 20));
    EXPECT_TRUE(oe.undo());
    EXPECT_EQ(rect(1).topLeft(), QPointF(0, 0));
    EXPECT_TRUE(oe.undo());
    EXPECT_EQ(oe.frameCount(), 1);
    EXPECT_FALSE(oe.undo());
}

TEST_F(ObjectEditorTest, AGestureIsOneStepToTakeBackHoweverManyMovesItMakes)
{
    oe.openForKind(1, QSizeF(400, 300), 1);
    const int i = oe.addElement(ElementKind::Current);
    // A frame dragged through 150 mouse moves, as the frame's press and release frame it.
    oe.beginGesture();
    oe.select(i);
    for (int x = 1; x <= 150; ++x)
        oe.moveFrame(i, QPointF(x, x / 2));
    oe.endGesture();
    // A grip dragged wider, then a nudge button held through ten repeats.
    oe.beginGesture();
    for (int w = 51; w <= 80; ++w)
        oe.resizeFrame(i, QRectF(150, 75, w, 50));
    oe.endGesture();
    oe.beginGesture();
    for (int n = 0; n < 10; ++n)
        oe.nudge(1, 0);
    oe.endGesture();
    // A press that moves nothing is no step.
    oe.beginGesture();
    oe.select(i);
    oe.endGesture();
    EXPECT_EQ(oe.undoSteps(), 4u); // the add and three gestures: the add was not pushed off

    const QRectF steps[] = {QRectF(150, 75, 80, 50), QRectF(150, 75, 50, 50), QRectF(0, 0, 50, 50)};
    EXPECT_EQ(rect(i), QRectF(160, 75, 80, 50));
    for (const QRectF &r : steps) {
        EXPECT_TRUE(oe.undo());
        EXPECT_EQ(rect(i), r);
    }
    EXPECT_TRUE(oe.undo());
    EXPECT_EQ(oe.frameCount(), 1);
    EXPECT_FALSE(oe.undo());

    // Outside a gesture every move is a step, and an add inside a gesture is one of its own.
    const int j = oe.addElement(ElementKind::Current);
    oe.moveFrame(j, QPointF(5, 5));
    oe.moveFrame(j, QPointF(6, 6));
    EXPECT_EQ(oe.undoSteps(), 3u);
    oe.beginGesture();
    oe.moveFrame(j, QPointF(7, 7));
    oe.addElement(ElementKind::Minimum);
    oe.moveFrame(j, QPointF(8, 8));
    oe.moveFrame(j, QPointF(9, 9));
    oe.endGesture();
    EXPECT_EQ(oe.undoSteps(), 6u);
    EXPECT_TRUE(oe.undo());
    EXPECT_EQ(rect(j).topLeft(), QPointF(7, 7));
    EXPECT_EQ(oe.frameCount(), 3);
}

// ---- the layout written on save ----

struct ObjectEditorSave : ObjectEditorTest {
    QTemporaryDir dir;
    QString file;
    void SetUp() override
    {
        ObjectEditorTest::SetUp();
        file = dir.filePath("work.loc");
        for (int k : {1, 2, 3}) {
            const int a = board.addObject(k, 1, at(100, 50, 10 * k, 10));
            ElementInit e;
            e.kind = ElementKind::Current;
            e.geometry = at(90, 40, 5, 5);
            board.addElement(a, e);
        }
        ASSERT_EQ(saveLayout(board, file), LayoutSaveResult::Saved);
    }
    QByteArray bytes() const
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(ObjectEditorSave, AnEditedObjectMovesToTheEndWithItsNewElements)
{
    ASSERT_TRUE(oe.openForObject(0, QSizeF(400, 300), 1));
    oe.addElement(ElementKind::Trend);
    ASSERT_EQ(saveEditedObject(board, 0, oe.edited(QPointF(10, 10)), file), LayoutSaveResult::Saved);
    DashboardModel loaded;
    ASSERT_TRUE(loadLayoutFile(loaded, file));
    ASSERT_EQ(loaded.objectCount(), 3);
    EXPECT_EQ(loaded.object(0)->kind, 2);
    EXPECT_EQ(loaded.object(1)->kind, 3);
    EXPECT_EQ(loaded.object(2)->kind, 1);
    EXPECT_EQ(loaded.object(2)->rect, QRect(10, 10, 100, 50));
    EXPECT_EQ(parseContentList(loaded.object(2)->content).size(), 2u);
    EXPECT_EQ(loaded.images.size(), 1u);
    // Only the edited object changed: the others read back as they were.
    EXPECT_EQ(loaded.object(0)->rect, board.object(1)->rect);
    EXPECT_EQ(loaded.texts[1]->rect, board.texts[2]->rect);
}

TEST_F(ObjectEditorSave, ANewObjectIsAppendedOnItsPage)
{
    oe.openForKind(7, QSizeF(400, 300), 4);
    oe.addElement(ElementKind::LongName);
    ASSERT_EQ(saveEditedObject(board, -1, oe.edited(), file), LayoutSaveResult::Saved);
    const IniFile ini = IniFile::load(file);
    EXPECT_EQ(ini.readInteger(QStringLiteral("GEN_4"), QStringLiteral("Tag"), -1), 7);
    EXPECT_EQ(ini.readInteger(QStringLiteral("GEN_4"), QStringLiteral("Page"), -1), 4);
    EXPECT_EQ(ini.readInteger(QStringLiteral("GEN_4"), QStringLiteral("Obj"), -1), 1);
    EXPECT_EQ(ini.readInteger(QStringLiteral("GEN_4"), QStringLiteral("Pos_X_1"), -1), 120);
    EXPECT_EQ(ini.readString(QStringLiteral("GEN_4"), QStringLiteral("Obj1_Color"), QString()), QStringLiteral("#FF112233"));
}

TEST_F(ObjectEditorSave, AnOscilloscopeKeepsItsSettingsAndScaleGroupsThroughTheEditor)
{
    // An oscilloscope with settings of its own and two scales of groups 3 and 5, as a layout file.
    ScopePart settings = ScopePart::defaults();
    settings.Exp = 40;
    settings.View.fill(false);
    settings.View[3] = settings.View[24] = true;
    settings.Range[2] = steppedRange(2, settings.Range[2], false);
    settings.Range[11] = steppedRange(11, settings.Range[11], false);
    ASSERT_NE(settings.Range[2], ScopePart::defaults().Range[2]);
    const int a = board.addObject(ObjectKind::Oscilloscope, 4, at(300, 200, 10, 10), settings);
    for (auto [kind, group, x] : {std::tuple{ElementKind::OscScale, 3, 1}, std::tuple{ElementKind::OscDiagram, 0, 30},
                                  std::tuple{ElementKind::OscScale, 5, 250}, std::tuple{ElementKind::OscButton, 0, 1}}) {
        ElementInit e;
        e.kind = kind;
        e.scale = group;
        e.geometry = at(20, 150, x, 5);
        board.addElement(a, e);
    }
    ASSERT_EQ(saveLayout(board, file), LayoutSaveResult::Saved);
    DashboardModel loaded;
    ASSERT_TRUE(loadLayoutFile(loaded, file));
    const int scope = loaded.objectsOnPage(4).front();

    // Opened, changed (a start button added), saved and read back.
    ObjectEditor editor{ObjectEditor::Deps{loaded, sts}};
    ASSERT_TRUE(editor.openForObject(scope, QSizeF(400, 300), 4));
    EXPECT_EQ(editor.scope().Exp, 40);
    editor.addElement(ElementKind::OscStart);
    ASSERT_EQ(saveEditedObject(loaded, scope, editor.edited(QPointF(10, 10)), file), LayoutSaveResult::Saved);
    DashboardModel again;
    ASSERT_TRUE(loadLayoutFile(again, file));
    const int saved = again.objectsOnPage(4).front();
    const ScopePart *part = again.scopeOf(saved);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->Exp, settings.Exp);
    EXPECT_EQ(part->View, settings.View);
    EXPECT_EQ(part->Range, settings.Range);
    std::vector<int> groups;
    for (int i : again.findElements(saved, ElementKind::OscScale))
        groups.push_back(readAttributeInt(again.images[size_t(i)]->attributes, 5));
    EXPECT_EQ(groups, (std::vector<int>{3, 5}));
    EXPECT_EQ(again.findElements(saved, ElementKind::OscStart).size(), 1u);
}

TEST_F(ObjectEditorSave, AFullLayoutAndAFailedWriteKeepTheOldFile)
{
    const QByteArray before = bytes();
    DashboardModel full;
    for (int n = 0; n < DashboardModel::MaxObjects; ++n)
        full.addObject(1, 1, at(10, 10, 1, 1));
    oe.openForKind(1, QSizeF(400, 300), 1);
    EXPECT_EQ(saveEditedObject(full, -1, oe.edited(), file), LayoutSaveResult::Full);
    // Replacing one of fifty leaves fifty: that is allowed.
    EXPECT_EQ(saveEditedObject(full, 3, oe.edited(), dir.filePath("other.loc")), LayoutSaveResult::Saved);
    EXPECT_EQ(bytes(), before);

    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("taken.loc")));
    EXPECT_EQ(saveEditedObject(board, 0, oe.edited(), dir.filePath("taken.loc")), LayoutSaveResult::Failed);
    EXPECT_EQ(bytes(), before);
}

} // namespace
