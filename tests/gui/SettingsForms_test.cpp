// The settings forms as widgets: the selection form's three lists, the About box's lines, the
// colour form's button, the forms' text colour against the style, the style sheet check and the
// splash window.

#include "app/AboutBox.h"
#include "app/FontColourForms.h"
#include "app/SecondaryFormsWidget.h"
#include "app/TForm_ABT.h"
#include "app/TForm_COL.h"
#include "app/TForm_LOGO.h"
#include "app/TForm_SEL.h"
#include "records/Config_Record.h"
#include "ui/Appearance.h"
#include "ui/Language.h"
#include "ui/Settings.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qn {
namespace {

// Sends a press and then a release at the centre of the row's visual rectangle. Both go to the
// viewport, not the list, because a QListWidget takes item clicks on its viewport. The ASSERT only
// returns from this helper, so a missing row records a failure and the calling test goes on.
void clickItem(QListWidget *list, int row)
{
    QListWidgetItem *item = list->item(row);
    ASSERT_NE(item, nullptr);
    const QPoint at = list->visualItemRect(item).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &press);
    QApplication::sendEvent(list->viewport(), &release);
}

// Sets the font family and size before any form is built, and shows an 800 x 600 main window that
// the forms are parented to and measured against.
struct FormsFixture : ::testing::Test {
    FormsFixture()
    {
        settings.sts.Run_App = true;
        settings.sts.FNT_Family = "DejaVu Sans";
        settings.sts.FNT_Size = 14;
        main.resize(800, 600);
        main.show();
    }
    // The application style sheet is process-wide. Clearing it here keeps a sheet set by one test
    // from reaching the next.
    ~FormsFixture() override { qApp->setStyleSheet(QString()); }
    Settings settings;
    QTemporaryDir dir;
    // Built from dir.path(), so dir must be declared before this member. Members are initialised
    // in declaration order.
    Language language{settings.sts, dir.path(), "en"};
    QWidget main;
    QStringList families;
};

struct SelectionForm : FormsFixture {
    // The families lambda reads the fixture's list each time it is called. A test can therefore
    // fill `families` after construction, as long as it does so before showSelection.
    SelectionModel model{SelectionModel::Deps{language, settings, dir.path(), dir.path(), nullptr, nullptr,
                                              [this] { return families; }, nullptr, nullptr, nullptr}};
    TForm_SEL sel{&main, settings.sts, model};
    std::vector<SelectionModel::Outcome> outcomes;
    SelectionForm()
    {
        // Every outcome is recorded, so tests can count choices and see that filling a list made
        // none.
        sel.onChoice = [this](const SelectionModel::Outcome &o) { outcomes.push_back(o); };
    }
};

// FNT_Size 20 checks the third of five buttons, and clicking the fifth stores 30. The form's right
// edge lies on the main window's right edge.
TEST_F(SelectionForm, RadioListChoosesOnTheButtonThatBecomesSelected)
{
    settings.sts.FNT_Size = 20;
    sel.showSelection(Selector::FontSize);
    ASSERT_EQ(sel.radioButtons().size(), 5u);
    EXPECT_TRUE(sel.radioButtons()[2]->isChecked());
    EXPECT_TRUE(outcomes.empty()); // filling chose nothing
    EXPECT_EQ(sel.x() + sel.width(), main.width());
    sel.radioButtons()[4]->click();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(settings.sts.FNT_Size, 30);
    EXPECT_TRUE(sel.radioButtons()[4]->isChecked());
    EXPECT_FALSE(sel.radioButtons()[2]->isChecked());
    sel.radioButtons()[4]->click(); // already selected: no new choice
    EXPECT_EQ(outcomes.size(), 1u);
    // A button narrower than its size hint would clip its text.
    for (QRadioButton *b : sel.radioButtons())
        EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
}

// With 400 rows the form's natural height is over the main window's 600. The form is capped at
// 600, so the list has to scroll.
TEST_F(SelectionForm, LongFamilyListScrollsInAFormAsHighAsTheMainWindow)
{
    // The width-3, zero-filled argument names the rows "Family 000" to "Family 399", so row 3
    // reads "Family 003".
    for (int i = 0; i < 400; ++i)
        families << QStringLiteral("Family %1").arg(i, 3, 10, QLatin1Char('0'));
    sel.showSelection(Selector::FontFamily);
    // finalFit runs and pending events are handled before any height is read.
    sel.finalFit();
    QApplication::processEvents();
    ASSERT_NE(sel.listWidget(), nullptr);
    EXPECT_EQ(sel.listWidget()->count(), 400);
    EXPECT_EQ(sel.height(), main.height());
    EXPECT_GT(sel.naturalHeight(), main.height());
    clickItem(sel.listWidget(), 3);
    EXPECT_EQ(settings.sts.FNT_Family, "Family 003");
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].has(SelectionModel::FontChanged));
}

// Bold is a toggle. The second click on it clears FNT_Style back to 0, and the row's check state
// follows the stored style.
TEST_F(SelectionForm, StyleListTicksOnEveryClick)
{
    sel.showSelection(Selector::FontStyle);
    QListWidget *list = sel.listWidget();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->item(0)->text(), "Bold");
    clickItem(list, 0);
    EXPECT_EQ(settings.sts.FNT_Style, FontBold);
    EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
    clickItem(list, 0);
    EXPECT_EQ(settings.sts.FNT_Style, 0);
    EXPECT_EQ(list->item(0)->checkState(), Qt::Unchecked);
}

TEST_F(SelectionForm, ColourListChoosesTheClickedColourAndTheListGoesWithTheForm)
{
    // With Msg_Action set to pure green, the list opens with "Lime" as its current row.
    settings.colours.general[Msg_Action] = 0xFF00FF00;
    sel.showSelection(Selector::GeneralColour, 1);
    QListWidget *list = sel.listWidget();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->currentItem()->text(), "Lime");
    int yellow = -1;
    // Yellow is looked up by text, since its row is not fixed. If it is not found, yellow stays -1
    // and clickItem's assertion fails.
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == "Yellow")
            yellow = i;
    clickItem(list, yellow);
    EXPECT_EQ(settings.colours.general[Msg_Action], 0xFFFFFF00u);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].close);

    // The QPointer turns null once the list widget is destroyed. closeForm clears listWidget() at
    // once, and the list object counts as gone only after deferred deletions are flushed.
    QPointer<QListWidget> gone(list);
    sel.closeForm();
    EXPECT_EQ(sel.listWidget(), nullptr);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
}

TEST_F(FormsFixture, AboutBoxShowsEveryLineWhole)
{
    Config_Record ecu;
    ecu.ECU_Name = "QN-Sim ECU";
    bool connected = false;
    // The lambda captures `connected` by reference, so flipping it before each showForm changes
    // the lines. That gives 13 lines offline and 17 connected, and row 5 differs between the two.
    TForm_ABT about(&main, settings.sts, [&] { return aboutLines(language, "qndiag", connected, ecu); },
                    [] { return QStringLiteral("About"); });
    for (bool on : {false, true}) {
        connected = on;
        about.showForm();
        about.finalFit();
        QApplication::processEvents();
        EXPECT_EQ(about.lineLabels().size(), on ? 17u : 13u);
        for (QLabel *l : about.lineLabels())
            EXPECT_GE(l->width(), l->sizeHint().width()) << l->text().toStdString();
        EXPECT_EQ(about.lineLabels()[5]->text(), on ? "Name : QN-Sim ECU" : "Free software, GNU GPL 3 or later");
        about.closeForm();
        // closeForm drops the line labels, so each pass starts from none.
        EXPECT_TRUE(about.lineLabels().empty());
    }
}

TEST_F(FormsFixture, ColourFormFollowsTheMainWindowWithItsButtonInTheFirstRow)
{
    ColourForm model(language, settings);
    TForm_COL col(&main, settings.sts, model);
    col.showForm();
    col.finalFit();
    QApplication::processEvents();
    const QRect button = col.Button_SetAll->geometry();
    // Row 0's rectangle is mapped into ListBox coordinates, the frame in which the button's
    // geometry is compared.
    const QRect row0(col.item(0)->mapTo(col.ListBox, QPoint(0, 0)), col.item(0)->size());
    EXPECT_TRUE(col.Button_SetAll->isVisible());
    EXPECT_TRUE(row0.contains(button)) << button.x() << "," << button.y();
    EXPECT_EQ(col.Button_SetAll->text(), "Set to all");

    // After each resize the form keeps its right edge on the main window's right edge and its top
    // at 0.
    for (const QSize &size : {QSize(640, 480), QSize(1000, 700)}) {
        main.resize(size);
        QApplication::processEvents();
        EXPECT_EQ(col.x() + col.width(), size.width());
        EXPECT_EQ(col.y(), 0);
    }
}

TEST_F(FormsFixture, FormTextsTakeTheFontColourOnlyWhereItReads)
{
    // Each case changes only the style sheet against a white FNT_Color. On the dark sheet the
    // white font colour is kept. On the light sheet the sheet's own #17212b text is used instead.
    settings.sts.FNT_Color = 0xFFFFFFFF;
    ColourForm model(language, settings);
    TForm_COL col(&main, settings.sts, model);
    const struct {
        const char *sheet;
        uint32_t want;
    } cases[] = {
        {"QWidget { background-color: #141c24; color: #c0c0c0; }", 0xFFFFFFFF}, // white reads on dark
        {"QWidget { background-color: #f8fafc; color: #17212b; }", 0xFF17212B}, // the style's own text
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sheet);
        qApp->setStyleSheet(QLatin1String(c.sheet));
        // restyle runs before showForm, so the new sheet's colours reach both textColour() and
        // item 1's label palette.
        col.restyle();
        col.showForm();
        QApplication::processEvents();
        EXPECT_EQ(col.textColour().rgba(), c.want);
        EXPECT_EQ(col.item(1)->textLabel()->palette().color(QPalette::WindowText).rgba(), c.want);
        col.closeForm();
    }
}

TEST(StyleSheetCheck, TheToolkitsOwnParserDecides)
{
    // Both a valid sheet and an empty sheet give an empty complaint.
    EXPECT_TRUE(styleSheetComplaint("QWidget { color: red; }").isEmpty());
    EXPECT_TRUE(styleSheetComplaint("").isEmpty());
    // Both pass the plain checks; the toolkit cannot read them.
    for (const char *bad : {"QWidget[ { }", "12 { }"}) {
        const QString complaint = styleSheetComplaint(QLatin1String(bad));
        EXPECT_TRUE(complaint.startsWith("Could not parse")) << bad;
    }
}

TEST(Splash, CoversTheSavedWindowAreaWithOrWithoutItsPicture)
{
    // The second path names no file, and the splash must still take the saved rectangle and show.
    for (const QString &picture : {QStringLiteral(QN_RESOURCES "/qndiag.jpg"), QStringLiteral("/nonexistent/qndiag.jpg")}) {
        TForm_LOGO splash(picture, QRect(120, 80, 800, 600));
        splash.show();
        QApplication::processEvents();
        EXPECT_EQ(splash.geometry(), QRect(120, 80, 800, 600));
        EXPECT_TRUE(splash.isVisible());
    }
}

} // namespace
} // namespace qn
