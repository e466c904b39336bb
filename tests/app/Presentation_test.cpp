// The program-wide part of the look and of every choice: style loading with its fall-back, the
// font rules, a new language, and what a choice in the selection form sets going.

#include "AppTestSupport.h"
#include "app/Presentation.h"
#include "ui/StyleSheet.h"
#include "ui/SubFormShell.h"

#include <gtest/gtest.h>

namespace qn {
namespace {

// Counts each retext, restyle and refont call so a test can check how often the presentation
// reaches a registered form; closing only clears open, and following the main window does nothing.
struct Form : RegisteredForm {
    explicit Form(int k) : kind(k) {}
    int formKind() const override { return kind; }
    bool isOpen() const override { return open; }
    void retext() override { ++retexts; }
    void restyle() override { ++restyles; }
    void refont() override { ++refonts; }
    void closeForm() override { open = false; }
    void followMainWindow() override {}
    int kind;
    bool open = true;
    int retexts = 0, restyles = 0, refonts = 0;
};

// sheets records every stylesheet handed to the view, in order; complaint is what that setter
// returns, and a non-empty complaint makes the style fall back just as a missing or empty file
// does.
struct PresentationTest : ::testing::Test, test::AppHarness {
    std::vector<QString> sheets;
    QString complaint;
    int dashboardTexts = 0, dashboardRefreshes = 0;
    Form selection{subform::KindSEL};

    // Paths are redirected and the style and language files written before start(), so the core
    // finds them from its first look; Empty.style is zero bytes and Broken.lng has no language
    // section.
    void SetUp() override
    {
        paths.stylesFolder = dir.filePath("Styles");
        paths.languageFolder = dir.filePath("Language");
        write("Styles/Good.style", "QWidget { color: red; }");
        write("Styles/Empty.style", "");
        write("Language/Deutsch.lng", "[LNG]\nSettings=Einstellungen\n");
        write("Language/Broken.lng", "not a language file");
        start();
        Presentation &p = core->presentation;
        // The returned complaint is the view's verdict on the sheet: empty means it was taken.
        p.view.setStyleSheet = [this](const QString &s) {
            sheets.push_back(s);
            return complaint;
        };
        p.view.installedFamilies = [] { return QStringList{"DejaVu Sans", "DejaVu Serif"}; };
        p.view.platformFamily = [] { return QStringLiteral("DejaVu Sans"); };
        p.view.refreshDashboard = [this] { ++dashboardRefreshes; };
        p.forms.retextDashboard = [this] { ++dashboardTexts; };
        // The selection form is registered under KindSEL, so every retext, restyle, refont and
        // delayed close the presentation sends arrives here; TearDown unregisters it because it
        // dies with the fixture.
        p.forms.add(&selection);
    }
    void TearDown() override { core->presentation.forms.remove(&selection); }
};

TEST_F(PresentationTest, StyleFileOrThePlatformLookWithOneMessage)
{
    // Classic gives the platform look without counting as a fall-back (no message, empty problem);
    // Empty, Gone and a rejected Good each fall back with one message, and in every case the
    // chosen name stays in the settings.
    const struct {
        const char *style;
        const char *complaint;
        bool fallsBack;
    } cases[] = {
        {"Good", "", false},
        {"Classic", "", false},
        {"Empty", "", true},
        {"Gone", "", true},
        {"Good", "Could not parse application stylesheet", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.style);
        sheets.clear();
        messages.clear();
        complaint = QLatin1String(c.complaint);
        core->settings.sts.Style = QLatin1String(c.style);
        std::string styleApplied;
        // The name reported is the style that was chosen, even when the platform look is what
        // actually gets applied.
        core->presentation.view.styleApplied = [&](const QString &s) { styleApplied = s.toStdString(); };
        const QString problem = core->presentation.ApplyStyle();
        EXPECT_EQ(styleApplied, c.style);
        ASSERT_FALSE(sheets.empty());
        EXPECT_EQ(sheets.back(), c.fallsBack || QLatin1String(c.style) == "Classic"
                                     ? platformLookSheet()
                                     : QStringLiteral("QWidget { color: red; }"));
        EXPECT_EQ(messages.size(), c.fallsBack ? 1u : 0u);
        EXPECT_EQ(problem.isEmpty(), !c.fallsBack);
        if (c.fallsBack) {
            EXPECT_EQ(messages.front(), problem);
            EXPECT_EQ(core->messages.shownKind(), MsgKind::ErrorWithOk); // stays until read
        }
        EXPECT_EQ(core->settings.sts.Style, QLatin1String(c.style)); // the choice is kept
    }
    // Each of the five cases restyles the registered form at least once.
    EXPECT_GE(selection.restyles, 5);
}

TEST_F(PresentationTest, StartupProblemsAreShownOnceTheWindowShowsInOneMessage)
{
    core->settings.sts.Style = "Gone";
    core->settings.sts.Language = "Broken";
    // With false, the problem is kept back until formShow; there the style and language faults are
    // joined into one message, the language returns to English, and five more seconds bring no
    // second message.
    core->presentation.ApplyStyle(false); // the window is being built
    EXPECT_TRUE(messages.empty());
    core->formShow();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains("Style \"Gone\"")) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains("Language \"Broken\"")) << messages[0].toStdString();
    EXPECT_EQ(core->settings.sts.Language, "English");
    clock.advance(5000);
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(PresentationTest, FontRulesAndAllFormsTakeTheFont)
{
    int mainWindow = 0;
    core->presentation.forms.refontMainWindow = [&] { ++mainWindow; };
    selection.open = false; // closed forms take the font as well
    // The family is not among the installed ones, so the platform family replaces it; the size 500
    // comes back as 14. Both the main window and the closed form are refonted once.
    core->settings.sts.FNT_Family = "Time New Roman";
    core->settings.sts.FNT_Size = 500;
    core->presentation.ApplyFonts();
    EXPECT_EQ(core->settings.sts.FNT_Family, "DejaVu Sans");
    EXPECT_EQ(core->settings.sts.FNT_Size, 14);
    EXPECT_EQ(mainWindow, 1);
    EXPECT_EQ(selection.refonts, 1);
}

TEST_F(PresentationTest, LanguageReachesTheDashboardAndEveryOpenForm)
{
    Language &lang = core->language;
    core->settings.sts.Language = "Deutsch";
    // Deutsch.lng is read, so the key Settings maps to Einstellungen; the dashboard texts and the
    // open form are retexted once each, with no message.
    core->presentation.languageChanged();
    EXPECT_EQ(lang.text("Settings"), "Einstellungen");
    EXPECT_EQ(dashboardTexts, 1);
    EXPECT_EQ(selection.retexts, 1);
    EXPECT_TRUE(messages.empty());

    // The unreadable file sends the setting back to English, where a key is shown as itself, and
    // gives one message saying so.
    core->settings.sts.Language = "Broken";
    core->presentation.languageChanged();
    EXPECT_EQ(core->settings.sts.Language, "English");
    EXPECT_EQ(lang.text("Settings"), "Settings");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains("English is shown"));
}

TEST_F(PresentationTest, AChoiceThatEndsTheListClosesTheSelectionForm100msLater)
{
    using M = SelectionModel;
    // A choice that ends the list refreshes the dashboard and refonts the form at once, but closes
    // the form only on the 100 ms timer: at 99 ms it is still open, at 100 ms it is closed.
    core->presentation.carryOut(M::Outcome{M::ColoursChanged, true});
    EXPECT_EQ(dashboardRefreshes, 1);
    EXPECT_EQ(selection.refonts, 1); // the font colour again
    clock.advance(99);
    EXPECT_TRUE(selection.open);
    clock.advance(1);
    EXPECT_FALSE(selection.open);

    selection.open = true;
    // A font or size choice that does not end the list leaves the form open, here even after 500
    // ms.
    core->presentation.carryOut(M::Outcome{M::FontChanged | M::Resized, false});
    clock.advance(500);
    EXPECT_TRUE(selection.open); // the font lists stay open
}

TEST_F(PresentationTest, ChosenDeviceIsConnectedAtOnce)
{
    // With CON_Type true the link goes over Bluetooth to CON_Addr; one device is created for that
    // address, the host's wait indicator starts once, and the connection made within three seconds
    // closes the form too.
    bluetooth.paired = {{"QN ECU", "00:11:22:33:44:55"}};
    int waits = 0;
    struct Host : ConnectionHost {
        int *waits;
        void startWaitIndicator() override { ++*waits; }
    } host;
    host.waits = &waits;
    core->window.host = &host;
    core->settings.sts.CON_Type = true;
    core->settings.sts.CON_Addr = "00:11:22:33:44:55";
    core->presentation.carryOut(SelectionModel::Outcome{SelectionModel::DeviceChosen, true});
    EXPECT_EQ(waits, 1);
    EXPECT_TRUE(shown("Connecting to device"));
    clock.advance(3000);
    EXPECT_TRUE(core->link.connected);
    EXPECT_EQ(bluetooth.created, std::vector<QString>{"00:11:22:33:44:55"});
    EXPECT_FALSE(selection.open); // closed by the connection as well
    // host lives on this test's stack, so the core must not keep its address afterwards.
    core->window.host = nullptr;
}

TEST_F(PresentationTest, SetToAllRecoloursTheDashboardTexts)
{
    // The font colour is copied to every dashboard text (the white element becomes 0xFFFFFF00) and
    // to the general error colour, then the dashboard is retexted and refreshed and the open form
    // retexted, once each.
    core->settings.sts.FNT_Color = 0xFFFFFF00;
    const int a = core->board.addObject(1, 1, {});
    const int t = core->board.addElement(a, ElementInit{1, {}, 0xFFFFFFFF});
    core->presentation.setAllColours();
    EXPECT_EQ(core->board.texts[size_t(t)]->colour(), 0xFFFFFF00u);
    EXPECT_EQ(core->settings.colours.general[Msg_Error], 0xFFFFFF00u);
    EXPECT_EQ(dashboardTexts, 1);
    EXPECT_EQ(dashboardRefreshes, 1);
    EXPECT_EQ(selection.retexts, 1);
}

} // namespace
} // namespace qn
