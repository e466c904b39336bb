/*
 * Tests the dashboard built from the default layout. The fixture writes that layout into a
 * temporary directory and loads it into a DashboardModel for a chosen active set. A
 * DashboardWidget then builds panels and controls onto 800 x 600 page widgets held by the fixture.
 * Each test checks the built widgets against the model: panel placement and naming, the control
 * class for each element kind, fitted fonts, geometry from the active set or its fallback,
 * clearing and deleting, proportional rescaling, refresh of values, bars and images, fuel timers,
 * and the signals raised by input. The model, live table, settings and language are shared by
 * reference between the fixture and the dashboard, so the fixture's member order sets the order of
 * construction and destruction.
 */
#include "dashboard/DashboardWidget.h"

#include "dashboard/DashButtonWidget.h"
#include "dashboard/DefaultLayout.h"
#include "dashboard/LayoutFile.h"
#include "platform/TTimer.h"
#include "records/LiveValues.h"
#include "ui/FittedTextWidget.h"
#include "ui/Language.h"
#include "ui/QtTextMeasure.h"
#include "ui/STS_Record.h"
#include "ui/TextFit.h"

#include <QApplication>
#include <QFrame>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include <map>

namespace qn {
namespace {

// Returns true at the first pixel with non-zero alpha, scanning row by row; an image with no rows
// or columns gives false. The tests use it to tell a painted bitmap from a fully transparent one.
bool anyPixelSet(const QImage &img)
{
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) != 0)
                return true;
    return false;
}

// Each test gets its own temporary directory, model, pages and dashboard. Members are built in
// declaration order, so dir exists before layoutPath and language use its path, and dash comes
// last because it needs all of them.
class DashboardWidgetTest : public ::testing::Test {
protected:
    // Font family and size are set before the layout is written because writeDefaultLayout
    // receives sts, and later tests compare fonts against FNT_Family and FNT_Size.
    DashboardWidgetTest()
    {
        sts.FNT_Family = QStringLiteral("Sans");
        sts.FNT_Size = 12;
        layoutPath = dir.filePath(QStringLiteral("default.loc"));
        EXPECT_TRUE(writeDefaultLayout(layoutPath, sts));
    }

    // Loads the default layout into the model with the given active set and builds it.
    void buildDefault(int activeSet = 1)
    {
        // Clearing first lets a test call this more than once on the same model. activeSet is set
        // before loading and building, and that value is what the geometry cases vary.
        model.clear();
        model.activeSet = uint8_t(activeSet);
        ASSERT_TRUE(loadLayoutFile(model, layoutPath));
        // A failing ASSERT in a void helper only returns from the helper, so a failed load skips
        // build() while the calling test goes on.
        dash.build();
    }

    // The control of a content-list entry, whatever its class.
    QWidget *controlOf(const ContentEntry &e) const
    {
        // Maps the element kind to its control class, the class to its list, and looks up the
        // entry's index in that list. The result is null where no control exists, as for timers.
        return dash.control(listOf(controlClassOf(e.kind)), e.index);
    }

    // The first element of `kind` in object a: its control.
    QWidget *firstOf(int a, int kind) const
    {
        // findElements gives indices into the list for that kind. The first one is used, and an
        // object without the kind gives null rather than indexing an empty vector.
        const std::vector<int> found = model.findElements(a, kind);
        return found.empty() ? nullptr : dash.control(listOf(controlClassOf(kind)), found.front());
    }

    int panelCount() const
    {
        // Counts only direct children of each page whose names start with BoxP_. Controls nested
        // inside panels are therefore not counted, and an empty page adds zero.
        int n = 0;
        for (const auto &p : pages)
            for (QFrame *f : p->findChildren<QFrame *>(Qt::FindDirectChildrenOnly))
                n += f->objectName().startsWith(QStringLiteral("BoxP_")) ? 1 : 0;
        return n;
    }

    QTemporaryDir dir;
    QString layoutPath;
    STS_Record sts;
    LiveTable live;
    Language language{sts, dir.path(), QStringLiteral("en")};
    DashboardModel model;
    VirtualClock clock; // outlives the dashboard's fuel timers
    // The pages are declared before dash, so they are destroyed after the panels placed on them.
    // raw is the plain pointer array the dashboard takes; a test may null one entry to model a
    // page with no container.
    std::array<std::unique_ptr<QWidget>, PageCount> pages = [] {
        std::array<std::unique_ptr<QWidget>, PageCount> p;
        for (auto &w : p) {
            w = std::make_unique<QWidget>();
            w->resize(800, 600);
        }
        return p;
    }();
    DashboardWidget::Pages raw = [this] {
        DashboardWidget::Pages r{};
        for (size_t p = 0; p < PageCount; ++p)
            r[p] = pages[p].get();
        return r;
    }();
    // Declared last because it takes references to every member above it.
    DashboardWidget dash{model, live, sts, language, raw};
};

TEST_F(DashboardWidgetTest, EveryDefaultObjectGetsAPanelOnItsPage)
{
    // The default layout has 29 objects. Each must get one panel named BoxP_ plus its index,
    // parented to the page its object names, at the layout rectangle with 4-pixel margins. Index
    // 29, one past the end, has no panel.
    buildDefault();
    const std::vector<DefaultObject> &objects = defaultLayoutObjects();
    ASSERT_EQ(objects.size(), 29u);
    EXPECT_EQ(panelCount(), 29);
    for (size_t a = 0; a < objects.size(); ++a) {
        SCOPED_TRACE(a);
        QFrame *panel = dash.objectPanel(int(a));
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->objectName(), QStringLiteral("BoxP_") + QString::number(a));
        EXPECT_EQ(panel->parentWidget(), raw[objects[a].page]);
        EXPECT_EQ(panel->geometry(), QRect(objects[a].x, objects[a].y, objects[a].width, objects[a].height));
        EXPECT_EQ(panel->contentsMargins(), QMargins(4, 4, 4, 4));
    }
    EXPECT_EQ(dash.objectPanel(29), nullptr);
}

TEST_F(DashboardWidgetTest, EveryElementGetsTheControlOfItsKindNamedByItsIndex)
{
    // Walks every object's content list. Timer entries get no widget and occur only on fuel
    // objects. Every other entry must get a control inside its object's panel, named by
    // controlName for its list and index, and of the concrete class its control class calls for.
    buildDefault();
    std::map<ControlClass, int> built;
    for (size_t a = 0; a < model.objects.size(); ++a) {
        QFrame *panel = dash.objectPanel(int(a));
        for (const ContentEntry &e : parseContentList(model.object(int(a))->content)) {
            SCOPED_TRACE(QStringLiteral("object %1 kind %2 index %3").arg(a).arg(e.kind).arg(e.index).toStdString());
            const ControlClass cls = controlClassOf(e.kind);
            QWidget *w = controlOf(e);
            if (cls == ControlClass::Timer) {
                EXPECT_EQ(w, nullptr);
                EXPECT_EQ(model.object(int(a))->kind, ObjectKind::Fuel);
                continue;
            }
            ASSERT_NE(w, nullptr);
            ++built[cls];
            EXPECT_EQ(w->parentWidget(), panel);
            EXPECT_EQ(w->objectName(), controlName(listOf(cls), e.index));
            switch (cls) {
            case ControlClass::Text:
                EXPECT_NE(dynamic_cast<FittedTextWidget *>(w), nullptr);
                break;
            case ControlClass::Button:
                EXPECT_NE(dynamic_cast<DashButtonWidget *>(w), nullptr);
                break;
            case ControlClass::ProgressBar:
                EXPECT_NE(qobject_cast<QProgressBar *>(w), nullptr);
                break;
            case ControlClass::Image:
                EXPECT_NE(dynamic_cast<DashImageWidget *>(w), nullptr);
                break;
            case ControlClass::TrackBar:
                EXPECT_NE(qobject_cast<QSlider *>(w), nullptr);
                break;
            default:
                ADD_FAILURE() << "unexpected class";
            }
        }
    }
    // Counts the occupied slots of a model list, skipping empty optionals. Each count must equal
    // the controls built for that class, so no element is built twice or left out.
    const auto filled = [](const auto &list) {
        return int(std::count_if(list.begin(), list.end(), [](const auto &e) { return e.has_value(); }));
    };
    EXPECT_EQ(built[ControlClass::Text], filled(model.texts));
    EXPECT_EQ(built[ControlClass::Button], filled(model.buttons));
    EXPECT_EQ(built[ControlClass::ProgressBar], filled(model.bars));
    EXPECT_EQ(built[ControlClass::Image], filled(model.images));
    EXPECT_EQ(built[ControlClass::TrackBar], filled(model.tracks));
    // More text controls than objects: some objects carry more than one text.
    EXPECT_GT(built[ControlClass::Text], 29);
    EXPECT_EQ(built[ControlClass::TrackBar], 2); // one per oscilloscope
}

TEST_F(DashboardWidgetTest, ControlsAreSetUpByElementKind)
{
    buildDefault();
    for (size_t a = 0; a < model.objects.size(); ++a) {
        const DashObject *o = model.object(int(a));
        for (const ContentEntry &e : parseContentList(o->content)) {
            SCOPED_TRACE(QStringLiteral("object %1 kind %2").arg(a).arg(e.kind).toStdString());
            QWidget *w = controlOf(e);
            if (auto *label = dynamic_cast<FittedTextWidget *>(w)) {
                // Only the long name wraps. Every label uses the settings' font family and the
                // colour its model element carries.
                EXPECT_EQ(label->wordWrap(), e.kind == ElementKind::LongName);
                EXPECT_EQ(label->font().family(), sts.FNT_Family);
                EXPECT_EQ(label->colour().rgba(), model.element(e)->colour());
                if (e.kind == ElementKind::LongName) {
                    EXPECT_EQ(label->text(), longNameWithUnit(o->kind, language, false));
                }
            } else if (auto *bar = qobject_cast<QProgressBar *>(w)) {
                // Orientation follows the element kind, and the maximum is the full scale of the
                // object's live parameter.
                EXPECT_EQ(bar->orientation(), e.kind == ElementKind::BarVertical ? Qt::Vertical : Qt::Horizontal);
                EXPECT_EQ(bar->maximum(), live[o->kind].maximum);
            } else if (auto *b = dynamic_cast<DashButtonWidget *>(w)) {
                // Expected caption and checkable state for each button kind. A kind missing from
                // this map fails the ASSERT below, so a new button kind needs an entry here.
                static const std::map<int, std::pair<QString, bool>> captions{
                    {ElementKind::Averaging, {QStringLiteral("Averaging"), true}},
                    {ElementKind::FuelAveraging, {QStringLiteral("Averaging"), true}},
                    {ElementKind::OscButton, {QString(), false}}, // the unit of its scale, below
                    {ElementKind::OscExpand, {QStringLiteral("< >"), false}},
                    {ElementKind::OscSqueeze, {QStringLiteral("> <"), false}},
                    {ElementKind::OscStart, {QStringLiteral("Start"), true}},
                    {ElementKind::OscLoad, {QStringLiteral("Load"), false}},
                    {ElementKind::OscShow, {QStringLiteral("Show"), false}},
                };
                ASSERT_EQ(captions.count(e.kind), 1u);
                if (e.kind == ElementKind::OscButton) {
                    // The k-th scale button shows the unit of the group of the k-th scale image.
                    const DashElement *button = model.element(e);
                    // Attribute 6 of the button picks the oscilloscope and attribute 7 the
                    // position k in its image list. Attribute 5 of that image is its scale group,
                    // and the button shows that group's unit.
                    const OSC_Record &scope = model.scopes[size_t(readAttributeInt(button->attributes, 6))];
                    const size_t k = size_t(readAttributeInt(button->attributes, 7));
                    ASSERT_LT(k, scope.Img.size());
                    const int group = readAttributeInt(model.images[scope.Img[k]]->attributes, 5);
                    ASSERT_TRUE(validScaleGroup(group));
                    EXPECT_EQ(b->text(), scaleUnitText(group, language));
                } else {
                    EXPECT_EQ(b->text(), captions.at(e.kind).first);
                }
                EXPECT_EQ(b->isCheckable(), captions.at(e.kind).second);
                // Auto-repeat is expected exactly for kinds numbered from OscButton to OscSqueeze,
                // so the check relies on the ordering of those ElementKind values.
                EXPECT_EQ(b->autoRepeat(), e.kind >= ElementKind::OscButton && e.kind <= ElementKind::OscSqueeze);
            } else if (auto *t = qobject_cast<QSlider *>(w)) {
                EXPECT_TRUE(t->isHidden()); // shown only while a recording is loaded
            } else if (auto *img = dynamic_cast<DashImageWidget *>(w)) {
                // Right after build, an image already holds a bitmap of its widget's size.
                EXPECT_EQ(img->bitmap().size(), img->size());
            }
        }
    }
}

TEST_F(DashboardWidgetTest, TextFontsAreFittedToTheirBoxes)
{
    buildDefault();
    const QtTextMeasure m(sts.FNT_Family, sts.FNT_Style);
    // Object 4: the vaporizer temperature, a long name 122 x 40 and a value 122 x 55. The value is
    // sized for the widest text it can show: full scale with its decimal, or that below zero.
    auto *name = dynamic_cast<FittedTextWidget *>(firstOf(4, ElementKind::LongName));
    auto *value = dynamic_cast<FittedTextWidget *>(firstOf(4, ElementKind::Current));
    ASSERT_NE(name, nullptr);
    ASSERT_NE(value, nullptr);
    // Both are measured in their text boxes, which keep 2 pixels free at each side.
    EXPECT_EQ(value->textBox().size(), QSizeF(118, 55));
    // The value takes the smaller of the two fits, so both 150.0 and -150.0 fit. Each fit starts
    // from FNT_Size.
    EXPECT_EQ(value->font().pointSize(), std::min(boxFit(QStringLiteral("150.0"), 118, 55, sts.FNT_Size, m),
                                                  boxFit(QStringLiteral("-150.0"), 118, 55, sts.FNT_Size, m)));
    EXPECT_EQ(name->font().pointSize(), textFit(name->text(), 118, 40, sts.FNT_Size, m, true));
    // 12 points does not fit the value box, so the font must differ; a fit that is computed but
    // never applied fails here.
    EXPECT_NE(value->font().pointSize(), sts.FNT_Size);
}

// One parameter row: the set to load, the object, the control within it, and the rectangle
// expected relative to that control's parent.
struct GeometryCase {
    int activeSet;
    int object;
    int kind; // first element of this kind in the object; -1 for the panel itself
    QRect expected;
};

// Reuses the whole fixture, so each parameter row gets a fresh model, pages and dashboard.
class DashboardGeometryTest : public DashboardWidgetTest, public ::testing::WithParamInterface<GeometryCase> {};

TEST_P(DashboardGeometryTest, ControlsTakeTheActiveSetOrItsFallback)
{
    const GeometryCase c = GetParam();
    buildDefault(c.activeSet);
    QWidget *w = c.kind < 0 ? dash.objectPanel(c.object) : firstOf(c.object, c.kind);
    ASSERT_NE(w, nullptr);
    // For set 2, object 0: 30 % of 160 is 48 and 20 % of 100 is 20, giving 48 x 20 at 4,4. Its
    // elements take 30 % of 48, which is 14.4 shown as 14, and 20 % of 20, which is 4.
    EXPECT_EQ(w->geometry(), c.expected);
}

// Set 1 is written by the default layout; set 2 is absent and falls back to 30 % by 20 % of the
// new panel (160 x 100) at 4,4 for the object, and 30 % by 20 % of that object for its elements.
INSTANTIATE_TEST_SUITE_P(DefaultLayout, DashboardGeometryTest,
                         ::testing::Values(GeometryCase{1, 0, -1, QRect(1, 2, 100, 28)},
                                           GeometryCase{1, 0, ElementKind::BarVertical, QRect(81, 2, 15, 26)},
                                           GeometryCase{1, 5, -1, QRect(138, 4, 150, 136)},
                                           GeometryCase{1, 5, ElementKind::Current, QRect(4, 40, 142, 55)},
                                           GeometryCase{1, 13, ElementKind::OptimalMode, QRect(4, 49, 72, 211)},
                                           GeometryCase{2, 0, -1, QRect(4, 4, 48, 20)},
                                           GeometryCase{2, 0, ElementKind::LongName, QRect(4, 4, 14, 4)},
                                           GeometryCase{2, 5, ElementKind::Current, QRect(4, 4, 14, 4)}));

TEST_F(DashboardWidgetTest, ClearFreesEveryControlAndEmptiesTheModel)
{
    buildDefault();
    ASSERT_EQ(panelCount(), 29);
    QPointer<QWidget> someText = dash.text(0);
    ASSERT_TRUE(someText);
    // Clearing the dashboard also empties the model. The QPointer turning null shows the widget
    // was deleted, not just hidden, and every page is left with no child widget at all.
    dash.clear();
    EXPECT_EQ(panelCount(), 0);
    EXPECT_TRUE(someText.isNull());
    EXPECT_EQ(model.objectCount(), 0);
    EXPECT_TRUE(model.texts.empty());
    EXPECT_EQ(dash.objectPanel(0), nullptr);
    EXPECT_EQ(dash.text(0), nullptr);
    for (const auto &p : pages)
        EXPECT_TRUE(p->findChildren<QWidget *>().isEmpty());
}

TEST_F(DashboardWidgetTest, RebuildReplacesTheControls)
{
    buildDefault();
    // A second build must replace the first: still 29 panels and a single Name_0 on page 0.
    dash.build();
    EXPECT_EQ(panelCount(), 29);
    EXPECT_EQ(raw[0]->findChildren<QWidget *>(QStringLiteral("Name_0")).size(), 1);
}

TEST_F(DashboardWidgetTest, DeleteObjectFreesOnlyThatObject)
{
    buildDefault();
    const std::vector<ContentEntry> entries = parseContentList(model.object(2)->content);
    std::vector<QPointer<QWidget>> gone;
    for (const ContentEntry &e : entries)
        if (QWidget *w = controlOf(e))
            gone.emplace_back(w);
    ASSERT_FALSE(gone.empty());
    QPointer<QFrame> panel = dash.objectPanel(2);
    // Deleting object 2 removes its panel, its controls and its model slot. Object 3 keeps its
    // index and controls, so indices are not compacted.
    dash.deleteObject(2);
    EXPECT_TRUE(panel.isNull());
    for (const auto &w : gone)
        EXPECT_TRUE(w.isNull());
    EXPECT_EQ(model.object(2), nullptr);
    EXPECT_EQ(panelCount(), 28);
    EXPECT_NE(dash.objectPanel(3), nullptr);
    EXPECT_NE(firstOf(3, ElementKind::LongName), nullptr);
    // Deleting an emptied slot or an index far past the end changes nothing, and the count stays
    // at 28.
    dash.deleteObject(2); // already gone: nothing happens
    dash.deleteObject(200);
    EXPECT_EQ(panelCount(), 28);
}

TEST_F(DashboardWidgetTest, RescaleFollowsTheWindowProportionally)
{
    buildDefault();
    WindowSizes remembered{QSizeF(400, 300), QSizeF(600, 50)};
    const RescaleFactors f = dash.rescale(remembered, WindowSizes{QSizeF(800, 450), QSizeF(600, 100)});
    // Each factor is the new size over the remembered one: page 800/400 = 2 and 450/300 = 1.5,
    // bottom panel 600/600 = 1 and 100/50 = 2. remembered.page then holds the new size, so the
    // next rescale starts from it.
    EXPECT_DOUBLE_EQ(f.fx, 2.0);
    EXPECT_DOUBLE_EQ(f.fy, 1.5);
    EXPECT_DOUBLE_EQ(f.bx, 1.0);
    EXPECT_DOUBLE_EQ(f.by, 2.0);
    EXPECT_EQ(remembered.page, QSizeF(800, 450));

    // Object 5 (page 1) at 138,4 with 150 x 136: x scaled, y at the edge kept.
    EXPECT_EQ(dash.objectPanel(5)->geometry(), QRect(276, 4, 300, 204));
    // Object 5's value control goes from 4,40,142,55 to 8,60,284,83; 55 x 1.5 = 82.5, shown as 83.
    // The panel above is 138 x 2 = 276, width 300, height 136 x 1.5 = 204.
    EXPECT_EQ(firstOf(5, ElementKind::Current)->geometry(), QRect(8, 60, 284, 83));
    EXPECT_EQ(model.object(5)->rect, QRect(276, 4, 300, 204));
    // Object 0 (bottom panel) at 1,2: both at the edge, only the height doubles.
    EXPECT_EQ(dash.objectPanel(0)->geometry(), QRect(1, 2, 100, 56));
    // Inside the bottom panel the bar's y is scaled, 2 x 2 = 4, unlike the panel's own y of 2,
    // which stays at the edge.
    EXPECT_EQ(firstOf(0, ElementKind::BarVertical)->geometry(), QRect(81, 4, 15, 52));
    // The refresh measures in the controls' pixels: the model follows the controls.
    const int bar = model.findElements(0, ElementKind::BarVertical).front();
    EXPECT_EQ(model.bars[size_t(bar)]->rect, QRect(81, 4, 15, 52));

    // And back again: no drift from rounding.
    dash.rescale(remembered, WindowSizes{QSizeF(400, 300), QSizeF(600, 50)});
    EXPECT_EQ(dash.objectPanel(5)->geometry(), QRect(138, 4, 150, 136));
    EXPECT_EQ(firstOf(5, ElementKind::Current)->geometry(), QRect(4, 40, 142, 55));
}

TEST_F(DashboardWidgetTest, RescaledImagesArePaintedAnewAtTheirSize)
{
    buildDefault();
    const ReadyStrings &ready = language.ready();
    ColourTables colours;
    RefreshInputs in;
    in.live = &live;
    in.sts = &sts;
    in.colours = &colours;
    in.texts = &ready;
    in.connected = true;
    live.setValue(LV_RPM, 4000); // half of full scale
    // The refresh runs before the resize, so the fill already exists at the old size when the
    // object is resized.
    dash.refresh(in);
    // Object 10: engine speed with a horizontal fixing bar, 162 x 27 in the layout.
    auto *bar = dynamic_cast<DashImageWidget *>(firstOf(10, ElementKind::FixHorizontal));
    ASSERT_NE(bar, nullptr);
    dash.setObjectRect(10, QRect(4, 4, 340, 96));
    ASSERT_EQ(bar->width(), 324);
    // A bitmap of the new size, its fill reaching half of the new width: drawn, not stretched.
    EXPECT_EQ(bar->bitmap().size(), bar->size());
    const QImage &img = bar->bitmap();
    // Pixels 6 either side of the middle allow for the edge of the fill, which should end near 162
    // of the new 324.
    const int y = img.height() / 2;
    EXPECT_NE(qAlpha(img.pixel(img.width() / 2 - 6, y)), 0);
    EXPECT_EQ(qAlpha(img.pixel(img.width() / 2 + 6, y)), 0);
}

// The picture object shows the program's picture stretched over its box; made much smaller, every
// line of the picture still counts (a word in it keeps its top), not one line in a dozen.
TEST_F(DashboardWidgetTest, APictureMadeSmallerKeepsEveryLineOfIt)
{
    // Lines one pixel high, black and white by turns: made smaller they are an even grey.
    QImage stripes(800, 600, QImage::Format_RGB32);
    // Alternating black and white rows, one pixel each.
    for (int y = 0; y < stripes.height(); ++y)
        for (int x = 0; x < stripes.width(); ++x)
            stripes.setPixel(x, y, y % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    const QString path = dir.filePath(QStringLiteral("qndiag.jpg"));
    ASSERT_TRUE(stripes.save(path, "PNG")); // the name is the program's; the bytes stay exact
    // The picture path is given before buildDefault, which builds the picture control.
    dash.setPicturePath(path);
    buildDefault();
    // Object 1 is the picture on the bottom panel.
    auto *picture = dynamic_cast<DashImageWidget *>(firstOf(1, ElementKind::Picture));
    ASSERT_NE(picture, nullptr);
    // 600 rows go into a few dozen. Averaged, every pixel lands near grey 128; sampling one row in
    // many would leave pure black or white.
    dash.setObjectRect(1, QRect(0, 0, 200, 44));
    const QImage &img = picture->bitmap();
    ASSERT_FALSE(img.isNull());
    ASSERT_EQ(img.size(), picture->size());
    int far = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            far += std::abs(qGray(img.pixel(x, y)) - 128) > 40 ? 1 : 0;
    EXPECT_EQ(far, 0) << "of " << img.width() * img.height() << " pixels, lines of the picture left out";
}

TEST_F(DashboardWidgetTest, SetObjectRectScalesItsElementsFromTheDesign)
{
    buildDefault();
    // Half the design size of 150 x 136 halves the value control: 4,40,142,55 becomes 2,20,71,28,
    // with 27.5 shown as 28.
    dash.setObjectRect(5, QRect(10, 20, 75, 68));
    EXPECT_EQ(dash.objectPanel(5)->geometry(), QRect(10, 20, 75, 68));
    EXPECT_EQ(firstOf(5, ElementKind::Current)->geometry(), QRect(2, 20, 71, 28));
    // A size of nothing still leaves every control at least one pixel.
    dash.setObjectRect(5, QRect(10, 20, 0, 0));
    EXPECT_EQ(dash.objectPanel(5)->size(), QSize(1, 1));
    QWidget *value = firstOf(5, ElementKind::Current);
    EXPECT_GE(value->width(), 1);
    EXPECT_GE(value->height(), 1);
}

// A model that never came from a file: sizes of nothing, no design geometry, a progress bar on an
// object without a parameter, a page that has no container.
TEST_F(DashboardWidgetTest, BadModelValuesStillBuildEveryObjectTheyCan)
{
    model.clear();
    // The second argument is the page, as page() confirms for c below: 3 for a, 4 for b, whose
    // container is removed before the build, and 9 for c.
    const int a = model.addObject(ObjectKind::Picture, 3, {Geometry{0, 0, 5, 5}, Geometry{}});
    ASSERT_GE(a, 0);
    ElementInit bar;
    bar.kind = ElementKind::BarHorizontal;
    bar.geometry = {Geometry{0, -3, 2, 2}, Geometry{}};
    const int barIndex = model.addElement(a, bar);
    ASSERT_GE(barIndex, 0);
    model.object(a)->attributes.clear(); // no page, no design size
    const int b = model.addObject(ObjectKind::FirstParameter, 4, {Geometry{50, 40, 0, 0}, Geometry{}});
    const int c = model.addObject(ObjectKind::Picture, 9, {Geometry{20, 20, 1, 1}, Geometry{}});
    // A separate dashboard d is built over the same model with this changed page array.
    raw[4] = nullptr;
    DashboardWidget d(model, live, sts, language, raw);
    d.build();

    QFrame *panel = d.objectPanel(a);
    ASSERT_NE(panel, nullptr);
    EXPECT_GE(panel->width(), 1);
    EXPECT_GE(panel->height(), 1);
    QProgressBar *pb = d.bar(barIndex);
    ASSERT_NE(pb, nullptr);
    EXPECT_GE(pb->width(), 1);
    EXPECT_GE(pb->height(), 1);
    EXPECT_EQ(pb->maximum(), 1); // not the busy indicator a range of 0..0 gives
    EXPECT_EQ(d.objectPanel(b), nullptr); // its page has no container
    ASSERT_NE(d.objectPanel(c), nullptr);
    EXPECT_EQ(d.objectPanel(c)->parentWidget(), raw[2]); // page 9 shows on page 2 ...
    EXPECT_EQ(model.object(c)->page(), 9);                // ... and keeps its number

    // A third argument of 0 still leaves a 0..1 range, so 500 is shown as 1. With 100 as the third
    // argument, -7 is held at 0.
    d.setBarValue(barIndex, 500, 0);
    EXPECT_EQ(pb->value(), 1);
    d.setBarValue(barIndex, -7, 100);
    EXPECT_EQ(pb->value(), 0);
    WindowSizes nothing{QSizeF(0, 0), QSizeF(0, 0)};
    // Rescaling from remembered sizes of zero must still leave the bar at least one pixel wide.
    d.rescale(nothing, WindowSizes{QSizeF(100, 100), QSizeF(0, 0)});
    EXPECT_GE(pb->width(), 1);
}

TEST_F(DashboardWidgetTest, RefreshShowsValuesBarsAndImages)
{
    buildDefault();
    live.setValue(LV_GasLevel, 37);
    // RefreshInputs holds pointers only, so the live table, settings, colours and strings must
    // outlive each refresh call.
    const ReadyStrings &ready = language.ready();
    ColourTables colours;
    RefreshInputs in;
    in.live = &live;
    in.sts = &sts;
    in.colours = &colours;
    in.texts = &ready;
    in.connected = true;
    dash.refresh(in);

    // Object 0: gas level, value text and vertical bar.
    auto *value = dynamic_cast<FittedTextWidget *>(firstOf(0, ElementKind::Current));
    auto *bar = qobject_cast<QProgressBar *>(firstOf(0, ElementKind::BarVertical));
    ASSERT_NE(value, nullptr);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(value->text(), QStringLiteral("37"));
    EXPECT_EQ(bar->value(), 37);
    // Object 3: trend graph painted at its size.
    auto *trend = dynamic_cast<DashImageWidget *>(firstOf(3, ElementKind::Trend));
    ASSERT_NE(trend, nullptr);
    // The trend control is 100 x 24. After one sample its bitmap already shows a line.
    EXPECT_EQ(trend->bitmap().size(), QSize(100, 24));
    EXPECT_TRUE(anyPixelSet(trend->bitmap())); // the flat line of the first sample

    // A second refresh updates the same widgets, so pointers taken after build stay valid across
    // refreshes.
    live.setValue(LV_GasLevel, 38);
    dash.refresh(in);
    EXPECT_EQ(value->text(), QStringLiteral("38"));
    EXPECT_EQ(bar->value(), 38);
}

TEST_F(DashboardWidgetTest, ApplyRefreshTouchesOnlyChangedStates)
{
    buildDefault();
    DashboardDrawState s;
    // States are indexed like the model lists. A state whose first field is false leaves its
    // control unchanged, as text 2 shows.
    s.texts.resize(model.texts.size());
    s.bars.resize(model.bars.size());
    s.texts[1] = TextDrawState{true, QStringLiteral("<b>12</b>"), 0xFF00FF00, false, false};
    s.texts[2] = TextDrawState{false, QStringLiteral("not shown"), 0xFF00FF00, false, false};
    s.bars[0] = BarDrawState{true, 9000, 50};
    const QString before = dash.text(2)->text();
    dash.applyRefresh(s);
    EXPECT_EQ(dash.text(1)->text(), QStringLiteral("<b>12</b>"));
    EXPECT_EQ(dash.text(1)->colour().rgba(), 0xFF00FF00u);
    EXPECT_EQ(dash.text(2)->text(), before);
    // Bar 0 takes maximum 50, and the value 9000 ends at 50.
    EXPECT_EQ(dash.bar(0)->maximum(), 50);
    EXPECT_EQ(dash.bar(0)->value(), 50);
    // States for more elements than the dashboard has are ignored.
    s.texts.resize(model.texts.size() + 10, TextDrawState{true, QStringLiteral("x"), 0, false, false});
    dash.applyRefresh(s);
}

TEST_F(DashboardWidgetTest, FuelTimerCountsSecondsBetweenStartAndStop)
{
    // The virtual clock is set as host before build, so the built fuel timers move only when the
    // test advances it.
    dash.setTimerHost(&clock);
    buildDefault();
    int timer = -1;
    // Picks the first occupied timer slot; the default layout must have at least one.
    for (size_t i = 0; i < model.timers.size(); ++i)
        if (model.timers[i]) {
            timer = int(i);
            break;
        }
    ASSERT_GE(timer, 0);
    DashboardDrawState s;
    s.timers.resize(model.timers.size());
    s.timers[size_t(timer)] = TimerDrawState{true, TimerAction::Start};
    dash.applyRefresh(s);
    EXPECT_TRUE(dash.fuelTimerRunning(timer));
    clock.advance(3500);
    // 3500 ms reads as 3 whole seconds. After Stop, 5000 more ms leave it at 3, and a new Start
    // resets it to 0.
    EXPECT_EQ(dash.fuelTimerSeconds(timer), 3);
    s.timers[size_t(timer)] = TimerDrawState{true, TimerAction::Stop};
    dash.applyRefresh(s);
    EXPECT_FALSE(dash.fuelTimerRunning(timer));
    clock.advance(5000);
    EXPECT_EQ(dash.fuelTimerSeconds(timer), 3);
    s.timers[size_t(timer)] = TimerDrawState{true, TimerAction::Start};
    dash.applyRefresh(s);
    EXPECT_EQ(dash.fuelTimerSeconds(timer), 0);
}

TEST_F(DashboardWidgetTest, EventsNameTheElementThatRaisedThem)
{
    buildDefault();
    std::vector<std::pair<DashList, int>> pressed;
    std::vector<std::pair<int, bool>> clicked;
    QObject::connect(&dash, &DashboardWidget::pointerPressed,
                     [&](DashList l, int i, QPointF) { pressed.emplace_back(l, i); });
    QObject::connect(&dash, &DashboardWidget::buttonClicked, [&](int i, bool d) { clicked.emplace_back(i, d); });

    QWidget *label = dash.text(4);
    // A press at 2,2 inside text 4 must be reported once with its list and index, even though the
    // panel lies beneath it.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), label->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(label, &press);
    ASSERT_EQ(pressed.size(), 1u); // the panel under the text does not report it again
    EXPECT_EQ(pressed[0], std::make_pair(DashList::Texts, 4));

    // Object 16's Averaging button is checkable, so the first click reports its index with down
    // true, and buttonDown agrees.
    const int averaging = model.findElements(16, ElementKind::Averaging).front();
    dash.button(averaging)->click();
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0], std::make_pair(averaging, true));
    EXPECT_TRUE(dash.buttonDown(averaging));
}

} // namespace
} // namespace qn
