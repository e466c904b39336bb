// The dashboard editor end to end in the offscreen window, in virtual time, with synthesised mouse
// events against the simulated ECU: enter the editor with a press on an object, switch snapping off,
// drag an object to another place and to the next page, resize it by its grip, add a new object
// from the general data form, compose it in the object editor and save it, leave the editor,
// restart, and find the dashboard exactly as it was left. Swipes and long taps on the pages, the
// refusal while an oscilloscope records, and screenshots of the editor, the object editor and the
// arrangement menu in every style, saved into the build tree.

#include "EcuModel.h"
#include "EcuResponder.h"
#include "InProcessEcu.h"
#include "WindowTestSupport.h"
#include "app/AppCore.h"
#include "app/SecondaryFormsWidget.h"
#include "app/TForm_GDS.h"
#include "app/TForm_GEN.h"
#include "app/TForm_SEL.h"
#include "app/TForm_SET.h"
#include "dashboard/DashButtonWidget.h"
#include "dashboard/DashboardWidget.h"
#include "dashboard/LayoutFile.h"
#include "dashboard/ObjectEditorWidget.h"
#include "dashboard/ScopeWidget.h"
#include "dashboard/edit/EditorWidget.h"
#include "dashboard/edit/GripFrameWidget.h"
#include "dashboard/edit/TForm_GDP.h"
#include "data/RemoteControlWidget.h"
#include "platform/IniFile.h"
#include "scope/OscForm.h"
#include "scope/TForm_OSC.h"
#include "ui/Appearance.h"
#include "ui/FittedTextWidget.h"
#include "ui/Folders.h"
#include "ui/StyleSheet.h"

#include <QApplication>
#include <QLabel>
#include <QDir>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace qn;
using qn::test::click;
using qn::test::mouse;

namespace {


// Press on w at `from`, move in steps to `to` (both in w's coordinates at the press), release.
void drag(QWidget *w, QPointF from, QPointF to, int steps = 4)
{
    const QPointF globalFrom = w->mapToGlobal(from);
    const QPointF globalTo = w->mapToGlobal(to);
    mouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int i = 1; i <= steps; ++i) {
        // The widget may move under the pointer: positions go by the screen.
        const QPointF g = globalFrom + (globalTo - globalFrom) * (double(i) / steps);
        mouse(w, QEvent::MouseMove, w->mapFromGlobal(g), Qt::LeftButton);
    }
    mouse(w, QEvent::MouseButtonRelease, w->mapFromGlobal(globalTo), Qt::NoButton);
}


// What the restart must find again: each object's kind, page, place and elements.
struct ObjectState {
    int kind;
    int page;
    QRect rect;
    std::vector<int> kinds;
    std::vector<QRect> rects;
    bool operator==(const ObjectState &) const = default;
};

std::vector<ObjectState> stateOf(const DashboardModel &board)
{
    std::vector<ObjectState> out;
    for (size_t a = 0; a < board.objects.size(); ++a) {
        const DashObject *o = board.object(int(a));
        if (!o)
            continue;
        ObjectState s{o->kind, o->page(), o->rect, {}, {}};
        for (const ContentEntry &e : parseContentList(o->content)) {
            s.kinds.push_back(e.kind);
            if (const DashElement *el = board.element(e))
                s.rects.push_back(el->rect);
        }
        out.push_back(s);
    }
    return out;
}

struct EditorWindow : ::testing::Test {
    QTemporaryDir dir;
    Paths paths;
    VirtualClock clock;
    sim::EcuModel model{3};
    sim::EcuResponder ecu{model};
    test::SimPorts ports{clock, ecu};
    test::NoBluetooth bluetooth;
    std::unique_ptr<AppCore> core;
    std::unique_ptr<TForm_GEN> window;
    std::vector<std::string> faults;

    void SetUp() override
    {
        paths = test::shippedPaths(dir);
        ASSERT_TRUE(QDir().mkpath(paths.oscilloscopeFolder));
        ASSERT_TRUE(QDir().mkpath(paths.locationFolder));
        QFile f(paths.settingsFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[SET]\nRun_App=1\nPage_Index=1\n[CON]\nType=0\nPort=" + ports.name.toUtf8() + "\nAuto=1\n");
        f.close();
        startWindow();
    }
    void TearDown() override
    {
        window.reset();
        core.reset();
        qApp->setStyleSheet(QString());
    }
    void startWindow()
    {
        core = std::make_unique<AppCore>(AppCore::Deps{clock, paths, ports, bluetooth, QStringLiteral("en"), 1280, 800, {}});
        qApp->setStyleSheet(loadStyleSheet(paths, core->settings.sts.Style));
        window = std::make_unique<TForm_GEN>(*core, clock);
        window->resize(900, 640);
        window->show();
        settle(3000); // start-up, the connection, the first answers
        ASSERT_TRUE(window->startupComplete());
        ASSERT_TRUE(core->link.connected);
    }
    void restart()
    {
        window->close();
        window.reset();
        core.reset();
        startWindow();
    }
    void settle(int ms = 200)
    {
        QApplication::processEvents();
        clock.advance(ms);
        QApplication::processEvents();
    }
    EditorWidget &editor() { return *window->editor(); }
    DashboardWidget &dash() { return *window->dashboard(); }
    DashboardEditing &editing() { return core->editing; }
    QWidget *page(int p) { return window->VertScrollBox[size_t(p - 1)]->widget(); }
    QWidget *firstText(int object)
    {
        for (const ContentEntry &e : parseContentList(core->board.object(object)->content))
            if (controlClassOf(e.kind) == ControlClass::Text)
                return dash().text(e.index);
        return nullptr;
    }
    IniFile layout() { return IniFile::load(paths.layoutFile); }
    int layoutValue(int object, const char *key)
    {
        return layout().readInteger(QStringLiteral("GEN_%1").arg(object + 1), QLatin1String(key), -1);
    }
    void shot(const QString &name)
    {
        settle(100);
        window->grab().save(QStringLiteral(QN_BUILD_DIR "/%1.png").arg(name));
    }
    // No text of the editor drawn outside its box.
    void checkTexts(const QString &where)
    {
        QApplication::processEvents();
        const auto check = [&](QWidget *w, const QRectF &box, const QString &text,
                               const std::function<void(QPainter &, const QRectF &)> &paint) {
            if (text.isEmpty() || !w->isVisibleTo(window.get()))
                return;
            constexpr int Spill = 40;
            QImage img(w->width() + 2 * Spill, w->height() + 2 * Spill, QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::transparent);
            QPainter p(&img);
            p.translate(Spill, Spill);
            paint(p, box);
            p.end();
            QRect ink;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    if (qAlpha(img.pixel(x, y)) >= 96)
                        ink |= QRect(x - Spill, y - Spill, 1, 1);
            if (ink.isEmpty() || !box.toAlignedRect().contains(ink))
                faults.push_back(QStringLiteral("%1: \"%2\" in %3 cut").arg(where, text, w->objectName()).toStdString());
        };
        for (FittedTextWidget *t : window->findChildren<FittedTextWidget *>())
            check(t, t->textBox(), t->text(), [t](QPainter &p, const QRectF &b) { t->paintText(p, b); });
        for (DashButtonWidget *b : window->findChildren<DashButtonWidget *>())
            check(b, b->textBox(), b->text(), [b](QPainter &p, const QRectF &r) { b->paintCaption(p, r); });
        // The add buttons are as wide as their captions.
        if (ObjectEditorWidget *oe = editor().objectEditor())
            for (QToolButton *b : oe->addButtons())
                if (b->width() < b->fontMetrics().horizontalAdvance(b->text()))
                    faults.push_back(QStringLiteral("%1: add button \"%2\" narrower than its caption").arg(where, b->text()).toStdString());
    }
    void expectNoFaults()
    {
        std::string all;
        for (const std::string &f : faults)
            all += f + "\n";
        EXPECT_TRUE(faults.empty()) << all;
        faults.clear();
    }
};

} // namespace

TEST_F(EditorWindow, RebuildTheDashboardFromTheWindowAndFindItAsLeftAfterARestart)
{
    DashboardModel &board = core->board;
    window->TabControl->setCurrentIndex(1);
    settle();
    const int a = board.objectsOnPage(2).front();

    // A press on the object (its margin, beside its elements) opens the editor with it selected.
    mouse(dash().objectPanel(a), QEvent::MouseButtonPress, QPointF(2, 2), Qt::LeftButton);
    mouse(dash().objectPanel(a), QEvent::MouseButtonRelease, QPointF(2, 2), Qt::NoButton);
    ASSERT_TRUE(editing().editor.active());
    EXPECT_EQ(editing().selection.selected(), a);
    ASSERT_NE(editor().topToolbar(), nullptr);
    EXPECT_TRUE(editor().topToolbar()->isVisible());
    EXPECT_FALSE(window->Panel_Header->isVisible());
    EXPECT_TRUE(editor().bottomToolbar()->isVisible());
    EXPECT_FALSE(window->remoteControl()->isVisible());
    ASSERT_NE(editor().selectorButton(), nullptr);
    EXPECT_TRUE(editor().selectorButton()->isVisible());
    ASSERT_NE(editor().selectionFrame(), nullptr);
    EXPECT_EQ(editor().guides().size(), 4u);
    EXPECT_EQ(editor().topButton(1)->objectName(), QStringLiteral("Center"));
    EXPECT_EQ(editor().topButton(8)->objectName(), QStringLiteral("Exit"));

    // Snapping off with its button, so that the drops land exactly where they are dropped.
    ASSERT_TRUE(editor().topButton(6)->isChecked());
    editor().topButton(6)->click();
    EXPECT_FALSE(core->settings.sts.GEN_Snap);
    shot(QStringLiteral("editor"));
    checkTexts(QStringLiteral("editor"));

    // Drag it 30 right and 20 down by one of its texts: the geometry is written at once.
    const QRect before = board.object(a)->rect;
    drag(firstText(a), QPointF(5, 5), QPointF(35, 25));
    EXPECT_EQ(board.object(a)->rect, before.translated(30, 20));
    EXPECT_EQ(dash().objectPanel(a)->geometry(), before.translated(30, 20));
    EXPECT_EQ(layoutValue(a, "Pos_X_1"), before.x() + 30);
    EXPECT_EQ(layoutValue(a, "Pos_Y_1"), before.y() + 20);
    // One click on "Right" of the bottom toolbar: a pixel further, written as it is let go.
    click(editor().bottomButton(DashboardEditor::Right));
    settle();
    EXPECT_EQ(board.object(a)->rect, before.translated(31, 20));
    EXPECT_EQ(layoutValue(a, "Pos_X_1"), before.x() + 31);

    // Held past the right edge for a second: it goes to the next page, which is shown.
    QWidget *text = firstText(a);
    mouse(text, QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton);
    const QPointF beyond = page(2)->mapToGlobal(QPointF(page(2)->width() + 60, 60));
    mouse(text, QEvent::MouseMove, text->mapFromGlobal(beyond), Qt::LeftButton);
    settle(1000);
    EXPECT_EQ(board.object(a)->page(), 3);
    EXPECT_EQ(window->TabControl->currentIndex(), 2);
    EXPECT_EQ(dash().objectPanel(a)->parentWidget(), page(3));
    mouse(text, QEvent::MouseButtonRelease, text->mapFromGlobal(beyond), Qt::NoButton);
    settle();
    EXPECT_EQ(window->TabControl->currentIndex(), 2); // no swipe while the object was held
    EXPECT_EQ(layoutValue(a, "Page"), 3);
    EXPECT_EQ(editor().selectionFrame()->parentWidget(), page(3));

    // The bottom-right grip makes it 20 wider and 10 higher.
    const QRect placed = board.object(a)->rect;
    GripFrameWidget *frame = editor().selectionFrame();
    const QPointF grip = frame->gripRect(4).center();
    drag(frame, grip, grip + QPointF(20, 10));
    EXPECT_EQ(board.object(a)->rect.size(), placed.size() + QSize(20, 10));
    EXPECT_EQ(dash().objectPanel(a)->size(), placed.size() + QSize(20, 10));
    EXPECT_EQ(layoutValue(a, "Width_1"), placed.width() + 20);

    // A new object from the general data form: "Add", then "Gas temperature" (kind 7).
    editor().topButton(4)->click();
    settle();
    ASSERT_TRUE(window->forms()->generalData()->isOpen());
    click(window->forms()->generalData()->item(7));
    settle();
    ASSERT_TRUE(editing().objects.isOpen());
    EXPECT_EQ(editing().objects.objectKind(), 7);
    ObjectEditorWidget *oe = editor().objectEditor();
    ASSERT_NE(oe, nullptr);
    EXPECT_TRUE(oe->isVisible());
    EXPECT_FALSE(window->TabControl->isVisible());
    EXPECT_EQ(editor().topButton(4)->objectName(), QStringLiteral("Clear"));
    EXPECT_EQ(editor().topButton(7)->objectName(), QStringLiteral("Save"));

    // Composed of a long name and the value below it, the name in another colour.
    click(oe->addButton(ElementKind::LongName));
    click(oe->addButton(ElementKind::Current));
    settle();
    ASSERT_EQ(editing().objects.frameCount(), 3);
    GripFrameWidget *valueFrame = oe->frame(2);
    ASSERT_NE(valueFrame, nullptr);
    drag(valueFrame, QPointF(20, 20), QPointF(20, 70), 10); // the value below the name
    EXPECT_EQ(editing().objects.frames()[2].rect.topLeft(), QPointF(0, 50));
    // The drag, all ten moves of it, is one step: Ctrl+Z puts the value back, and it is dragged again.
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editing().objects.frames()[2].rect.topLeft(), QPointF(0, 0));
    EXPECT_EQ(editing().objects.frameCount(), 3);
    drag(oe->frame(2), QPointF(20, 20), QPointF(20, 70));
    EXPECT_EQ(editing().objects.frames()[2].rect.topLeft(), QPointF(0, 50));
    GripFrameWidget *nameFrame = oe->frame(1);
    const QPointF right = nameFrame->gripRect(3).center();
    drag(nameFrame, right, right + QPointF(100, 0)); // the name as wide as the object
    EXPECT_EQ(editing().objects.frames()[1].rect.size(), QSizeF(150, 50));
    EXPECT_EQ(editing().objects.selected(), 1);
    editor().topButton(6)->click(); // "Color"
    settle();
    ASSERT_TRUE(window->forms()->selection()->isOpen());
    QListWidget *colours = window->forms()->selection()->listWidget();
    ASSERT_NE(colours, nullptr);
    QListWidgetItem *red = nullptr;
    for (int i = 0; i < colours->count() && !red; ++i)
        if (colours->item(i)->text() == QStringLiteral("Red"))
            red = colours->item(i);
    ASSERT_NE(red, nullptr);
    emit colours->itemClicked(red);
    settle();
    uint32_t chosen = 0;
    ASSERT_TRUE(editing().objects.selectedColour(chosen));
    EXPECT_EQ(chosen, 0xFFFF0000u);
    shot(QStringLiteral("object-editor"));
    checkTexts(QStringLiteral("object editor"));

    // Save: the object is written and the dashboard built again with it on the page shown.
    const int count = board.objectCount();
    editor().topButton(7)->click();
    settle();
    EXPECT_FALSE(editing().objects.isOpen());
    EXPECT_EQ(editor().objectEditor(), nullptr);
    EXPECT_TRUE(window->TabControl->isVisible());
    ASSERT_EQ(board.objectCount(), count + 1);
    const DashObject &added = *board.object(int(board.objects.size()) - 1);
    EXPECT_EQ(added.kind, 7);
    EXPECT_EQ(added.page(), 3);
    EXPECT_EQ(parseContentList(added.content).size(), 2u);
    EXPECT_NE(dash().objectPanel(int(board.objects.size()) - 1), nullptr);

    // Exit: the editor goes 100 ms later, the header and the remote-control panel come back.
    editor().topButton(8)->click();
    settle(200);
    EXPECT_FALSE(editing().editor.active());
    EXPECT_EQ(editor().topToolbar(), nullptr);
    EXPECT_TRUE(window->Panel_Header->isVisible());
    EXPECT_TRUE(window->remoteControl()->isVisible());
    expectNoFaults();

    const std::vector<ObjectState> left = stateOf(board);
    restart();
    EXPECT_EQ(stateOf(core->board), left);
}

TEST_F(EditorWindow, EditAnObjectOfTheDashboardAndFindItChangedThere)
{
    DashboardModel &board = core->board;
    window->TabControl->setCurrentIndex(1);
    settle();
    const int a = board.objectsOnPage(2).front();
    const int kind = board.object(a)->kind;
    const QRect place = board.object(a)->rect;
    const size_t elements = parseContentList(board.object(a)->content).size();
    mouse(dash().objectPanel(a), QEvent::MouseButtonPress, QPointF(2, 2), Qt::LeftButton);
    mouse(dash().objectPanel(a), QEvent::MouseButtonRelease, QPointF(2, 2), Qt::NoButton);
    ASSERT_EQ(editing().selection.selected(), a);

    // "Edit": the object's elements as frames in the object editor.
    editor().topButton(DashboardEditor::Edit)->click();
    settle();
    ASSERT_TRUE(editing().objects.isOpen());
    EXPECT_EQ(editing().objects.editedObject(), a);
    EXPECT_EQ(size_t(editing().objects.frameCount()), elements + 1);
    ObjectEditorWidget *oe = editor().objectEditor();
    ASSERT_NE(oe, nullptr);
    shot(QStringLiteral("object-editor-edit"));
    checkTexts(QStringLiteral("object editor on an object"));

    // A maximum value added and dragged 20 right and 30 down, then saved.
    click(oe->addButton(ElementKind::Maximum));
    settle();
    const int added = editing().objects.frameCount() - 1;
    drag(oe->frame(added), QPointF(12, 12), QPointF(32, 42));
    EXPECT_EQ(editing().objects.frames()[size_t(added)].rect, QRectF(20, 30, 50, 50));
    editor().topButton(DashboardEditor::Edit)->click(); // "Save"
    settle();
    EXPECT_FALSE(editing().objects.isOpen());
    EXPECT_TRUE(editing().editor.active());
    EXPECT_TRUE(window->TabControl->isVisible());

    // The dashboard shows it where it was, last in the list, with the new value in its place.
    const int saved = int(board.objects.size()) - 1;
    const DashObject &o = *board.object(saved);
    EXPECT_EQ(o.kind, kind);
    EXPECT_EQ(o.rect, place);
    EXPECT_EQ(o.page(), 2);
    const std::vector<ContentEntry> content = parseContentList(o.content);
    ASSERT_EQ(content.size(), elements + 1);
    EXPECT_EQ(content.back().kind, ElementKind::Maximum);
    QWidget *value = dash().text(content.back().index);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->parentWidget(), dash().objectPanel(saved));
    EXPECT_EQ(value->geometry(), QRect(20, 30, 50, 50));
    EXPECT_TRUE(value->isVisible());
    EXPECT_EQ(layoutValue(saved, "Obj"), int(elements + 1));
    expectNoFaults();
}

TEST_F(EditorWindow, AWindowSystemCloseWithAnUnsavedObjectAsksFirst)
{
    DashboardModel &board = core->board;
    const int before = int(board.objects.size());
    window->TabControl->setCurrentIndex(1);
    settle();
    const int a = board.objectsOnPage(2).front();
    mouse(dash().objectPanel(a), QEvent::MouseButtonPress, QPointF(2, 2), Qt::LeftButton);
    mouse(dash().objectPanel(a), QEvent::MouseButtonRelease, QPointF(2, 2), Qt::NoButton);
    editor().topButton(DashboardEditor::Edit)->click();
    settle();
    ASSERT_TRUE(editing().objects.isOpen());
    click(editor().objectEditor()->addButton(ElementKind::Maximum));
    settle();
    ASSERT_TRUE(editing().objects.dirty());

    // Alt+F4 or the task bar: the window stays and asks, as the close button does.
    window->close();
    settle();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(core->messages.shownKind(), DashboardEditor::QuestionKind);
    EXPECT_EQ(core->messages.text(), QStringLiteral("The changes to this object are not saved. Save them?"));

    // Yes saves the object, then the program closes by its own way.
    core->messages.press(MsgButton::Yes);
    for (int i = 0; i < 100 && window->isVisible(); ++i)
        settle(100);
    EXPECT_FALSE(window->isVisible());
    DashboardModel written;
    ASSERT_TRUE(loadLayoutFile(written, paths.layoutFile));
    EXPECT_EQ(written.objectCount(), before);
    const std::vector<ContentEntry> content = parseContentList(written.object(before - 1)->content);
    ASSERT_FALSE(content.empty());
    EXPECT_EQ(content.back().kind, ElementKind::Maximum);
}

// Carried to the next page, the object is dropped there and a second later the pages may be swiped
// again; the user who lets go only after that stays with the object on its new page.
TEST_F(EditorWindow, AnObjectCarriedToTheNextPageStaysInViewWhenLetGoLate)
{
    DashboardModel &board = core->board;
    window->TabControl->setCurrentIndex(1);
    settle();
    const int a = board.objectsOnPage(2).front();
    // Into the editor with a press on the object, then held by one of its texts.
    click(dash().objectPanel(a), QPointF(2, 2));
    ASSERT_TRUE(editing().editor.active());
    settle(1500);
    QWidget *text = firstText(a);
    mouse(text, QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton);
    ASSERT_TRUE(editing().selection.dragging());
    const QPointF beyond = page(2)->mapToGlobal(QPointF(page(2)->width() + 60, 60));
    mouse(text, QEvent::MouseMove, text->mapFromGlobal(beyond), Qt::LeftButton);
    settle(1000);
    ASSERT_EQ(board.object(a)->page(), 3);
    ASSERT_EQ(window->TabControl->currentIndex(), 2);
    for (int held = 0; held < 3; ++held) // the button stays down, the hold runs out
        settle(500);
    EXPECT_FALSE(editing().pages.held());
    mouse(text, QEvent::MouseButtonRelease, text->mapFromGlobal(beyond), Qt::NoButton);
    settle();
    EXPECT_EQ(window->TabControl->currentIndex(), 2);
    EXPECT_EQ(board.object(a)->page(), 3);
    EXPECT_EQ(dash().objectPanel(a)->parentWidget(), page(3));
    // A swipe of its own still changes the page.
    drag(page(3), QPointF(100, 100), QPointF(300, 100));
    EXPECT_EQ(window->TabControl->currentIndex(), 1);
}

TEST_F(EditorWindow, SwipesComeBackASecondAfterTheMouseLeavesAnOscilloscope)
{
    window->TabControl->setCurrentIndex(3);
    settle();
    OSC_Record &rec = core->board.scopes.front();
    dash().button(rec.Start)->click();
    settle(1000);
    dash().button(rec.Start)->click(); // stop: the save question, answered yes
    ASSERT_EQ(core->messages.shownKind(), Oscilloscopes::SaveQuestionKind);
    core->messages.press(MsgButton::Yes);
    settle(200);
    ASSERT_TRUE(rec.showsFile());

    // The recording dragged along on its diagram: the pages are held, the time label shows.
    QWidget *diagram = dash().image(rec.Osc);
    mouse(diagram, QEvent::MouseButtonPress, QPointF(60, 20), Qt::LeftButton);
    mouse(diagram, QEvent::MouseMove, QPointF(50, 20), Qt::LeftButton);
    mouse(diagram, QEvent::MouseButtonRelease, QPointF(50, 20), Qt::NoButton);
    QApplication::processEvents();
    EXPECT_TRUE(editing().pages.held());
    ASSERT_NE(window->scopes()->timeLabel(), nullptr);
    EXPECT_TRUE(window->scopes()->timeLabel()->isVisible());
    clock.advance(999);
    QApplication::processEvents();
    drag(page(4), QPointF(300, 100), QPointF(150, 110));
    EXPECT_EQ(window->TabControl->currentIndex(), 3); // still held
    EXPECT_TRUE(window->scopes()->timeLabel() && window->scopes()->timeLabel()->isVisible());

    // A second after the release: the hold is gone, and with it the time label.
    clock.advance(1);
    QApplication::processEvents();
    EXPECT_FALSE(editing().pages.held());
    EXPECT_TRUE(!window->scopes()->timeLabel() || !window->scopes()->timeLabel()->isVisible());
    drag(page(4), QPointF(300, 100), QPointF(150, 110));
    EXPECT_EQ(window->TabControl->currentIndex(), 4);
}

TEST_F(EditorWindow, SwipesAndLongTapsOnThePages)
{
    window->TabControl->setCurrentIndex(1);
    settle();
    drag(page(2), QPointF(300, 100), QPointF(150, 110));
    EXPECT_EQ(window->TabControl->currentIndex(), 2);
    EXPECT_EQ(core->settings.sts.Page_Index, 2);
    drag(page(3), QPointF(100, 100), QPointF(300, 100));
    EXPECT_EQ(window->TabControl->currentIndex(), 1);
    EXPECT_FALSE(editing().editor.active());

    // A long tap on an element opens the editor.
    QWidget *text = firstText(core->board.objectsOnPage(2).front());
    mouse(text, QEvent::MouseButtonPress, QPointF(4, 4), Qt::LeftButton);
    settle(800);
    mouse(text, QEvent::MouseButtonRelease, QPointF(4, 4), Qt::NoButton);
    EXPECT_TRUE(editing().editor.active());
    // In the editor a click on the page's background drops the selection.
    editing().editor.selectorClick();
    ASSERT_TRUE(editing().selection.hasSelection());
    click(page(2));
    EXPECT_FALSE(editing().selection.hasSelection());
}

// A finger does what the mouse does: Qt hands an untaken touch to the widgets as mouse presses,
// moves and releases, and the gestures are recognised from those.
TEST_F(EditorWindow, AFingerSwipesAndLongTapsAsTheMouseDoes)
{
    window->TabControl->setCurrentIndex(1);
    settle();
    // Deleting the device takes it off the window system's list again.
    const std::unique_ptr<QPointingDevice> finger(QTest::createTouchDevice());
    // Across a free spot of page 2 to the left: page 3.
    QWidget *ground = page(2);
    QPoint from;
    for (int y = ground->height() - 3; y > 0 && from.isNull(); y -= 3)
        if (!ground->childAt(QPoint(ground->width() / 2, y)))
            from = QPoint(ground->width() / 2, y);
    ASSERT_FALSE(from.isNull()) << "no free spot on the page";
    QTest::touchEvent(window.get(), finger.get()).press(0, from, ground);
    for (int dx = 30; dx <= 150; dx += 30)
        QTest::touchEvent(window.get(), finger.get()).move(0, from - QPoint(dx, 0), ground);
    QTest::touchEvent(window.get(), finger.get()).release(0, from - QPoint(150, 0), ground);
    settle();
    EXPECT_EQ(window->TabControl->currentIndex(), 2);
    EXPECT_FALSE(editing().editor.active());

    // Held still on an element for longer than a long tap: the editor.
    const int a = core->board.objectsOnPage(3).front();
    QWidget *text = firstText(a);
    ASSERT_NE(text, nullptr);
    QTest::touchEvent(window.get(), finger.get()).press(0, QPoint(4, 4), text);
    settle(PageSwitcher::LongTapMs + 100);
    QTest::touchEvent(window.get(), finger.get()).release(0, QPoint(4, 4), text);
    settle();
    EXPECT_TRUE(editing().editor.active());
    EXPECT_EQ(window->TabControl->currentIndex(), 2);
}

TEST_F(EditorWindow, WhileAnOscilloscopeRecordsTheEditorStaysClosed)
{
    window->TabControl->setCurrentIndex(3);
    settle();
    OSC_Record &rec = core->board.scopes.front();
    dash().button(rec.Start)->click();
    settle();
    ASSERT_TRUE(core->scope.recording());
    const int a = core->board.objectsOnPage(4).front();
    mouse(dash().objectPanel(a), QEvent::MouseButtonPress, QPointF(1, 1), Qt::LeftButton);
    mouse(dash().objectPanel(a), QEvent::MouseButtonRelease, QPointF(1, 1), Qt::NoButton);
    EXPECT_FALSE(editing().editor.active());
    EXPECT_EQ(editor().topToolbar(), nullptr);
    EXPECT_FALSE(editing().selection.hasSelection());
    dash().button(rec.Start)->click(); // stop
    settle();
}

TEST_F(EditorWindow, ScreenshotsOfTheEditorTheObjectEditorAndTheArrangementMenuInEveryStyle)
{
    for (const char *style : {"Transparent", "Light", "Dark", "Air", "Classic"}) {
        const QString s = QLatin1String(style);
        core->settings.sts.Style = s;
        core->presentation.ApplyStyle();
        settle();

        // The arrangement menu from the settings menu's row 5.
        window->Button_Settings->click();
        settle();
        click(window->forms()->settingsMenu()->item(5));
        settle();
        TForm_GDP *gdp = editor().arrangementForm();
        ASSERT_TRUE(gdp->isOpen());
        EXPECT_EQ(gdp->itemCount(), 5);
        shot(QStringLiteral("editor-%1-arrangement").arg(s));
        gdp->closeForm();
        settle();

        // The editor on page 2 with an object selected and its guides.
        window->TabControl->setCurrentIndex(1);
        settle();
        editing().editor.enter();
        editing().editor.selectorClick();
        editing().editor.selectorClick();
        shot(QStringLiteral("editor-%1-page").arg(s));
        checkTexts(s + QStringLiteral(" editor"));

        // The object editor on a new oscilloscope, from the oscilloscope form's "Create".
        editing().editor.leave();
        settle();
        window->oscilloscopeForm()->showPage(OscForm::Menu);
        settle();
        click(window->oscilloscopeForm()->item(0));
        settle();
        ASSERT_TRUE(editing().objects.isOpen());
        EXPECT_EQ(editing().objects.objectKind(), ObjectKind::Oscilloscope);
        editing().objects.select(6); // the diagram
        shot(QStringLiteral("editor-%1-object-editor").arg(s));
        // The preview stands on the ground of the dashboard's objects, on which the captions in the
        // font colour read as they will on the dashboard.
        QWidget *preview = editor().objectEditor()->findChild<QWidget *>(QStringLiteral("BoxP_Preview"));
        ASSERT_NE(preview, nullptr);
        const QImage ground = preview->grab().toImage();
        const QImage object = dash().objectPanel(core->board.objectsOnPage(0).front())->grab().toImage();
        const QRgb previewGround = ground.pixel(ground.width() / 2, 0);
        EXPECT_EQ(previewGround, object.pixel(object.width() / 2, 0)) << style;
        EXPECT_GE(contrastRatio(previewGround, core->settings.sts.FNT_Color), 4.5) << style;
        checkTexts(s + QStringLiteral(" object editor"));
        editing().editor.leave(); // closes the object editor
        editing().editor.leave(); // and the editor
        settle();
        EXPECT_FALSE(editing().editor.active());
    }
    expectNoFaults();
}
