// A user's first half hour with the window, in one journey: the first start, the languages
// Deutsch, Russian and English, the styles Dark, Light and Transparent, a close and a new start,
// and the window made 640 x 480, 1100 x 700 and 1920 x 1080. After every step each page is looked
// at: every text whole, readable and in the language shown (none left from the one before), the
// oscilloscopes with their scales and their buttons' units, every object inside its page; and every
// form of the settings menu opens with its title and its rows' texts. Runs on the offscreen
// platform and, under Xvfb, on the X11 one (tests/support/xvfb-run.sh); the pictures of every step go
// to the build folder as journey-<platform>-<step>-<page>.png.

#include "WindowUnderTest.h"

#include <QGuiApplication>

using namespace qn;

namespace {

struct Journey : ::testing::Test, test::WindowUnderTest {
    int step = 0;

    void shot(const QString &name)
    {
        window->grab().save(QStringLiteral(QN_BUILD_DIR "/journey-%1-%2-%3.png")
                                .arg(QGuiApplication::platformName())
                                .arg(step, 2, 10, QLatin1Char('0'))
                                .arg(name));
    }

    // Every page, then every form of the settings menu (the language and style lists open over
    // the menu), as the user would look at them after the step.
    void lookAtEverything(const std::string &what)
    {
        ++step;
        const std::string where = "step " + std::to_string(step) + ": " + what;
        SCOPED_TRACE(where);
        expectScalesShown(where);
        expectFitted(where);
        for (int page = 1; page <= 5; ++page) {
            window->TabControl->setCurrentIndex(page - 1);
            settle(100);
            expectTextsIn(where + ", page " + std::to_string(page));
            shot(QStringLiteral("page%1").arg(page));
        }
        for (int row = 0; row <= 9; ++row) {
            menuRow(row);
            const std::string form = where + ", the settings menu's row " + std::to_string(row);
            expectFormsTitled(form);
            expectTextsIn(form);
            shot(QStringLiteral("menu%1").arg(row));
            closeForms();
        }
        window->TabControl->setCurrentIndex(3);
        settle();
    }
};

} // namespace

TEST_F(Journey, FirstStartLanguagesStylesRestartAndSizes)
{
    // The first start: no settings yet. The user then chooses the port and connects.
    startWindow();
    STS_Record &sts = core->settings.sts;
    sts.CON_Type = false;
    sts.CON_Port = ports.name;
    sts.CON_Auto = true;
    core->connection.start(true);
    settle(3000);
    ASSERT_TRUE(core->link.connected);
    lookAtEverything("the first start");

    for (const char *language : {"Deutsch", "Russian", "English"}) {
        choose(1, QLatin1String(language));
        ASSERT_EQ(sts.Language, QLatin1String(language));
        lookAtEverything(std::string("language ") + language);
    }
    for (const char *style : {"Dark", "Light", "Transparent"}) {
        choose(2, QLatin1String(style));
        ASSERT_EQ(sts.Style, QLatin1String(style));
        lookAtEverything(std::string("style ") + style);
    }

    closeWindow();
    startWindow();
    ASSERT_TRUE(core->link.connected);
    lookAtEverything("a new start");

    for (const QSize size : {QSize(640, 480), QSize(1100, 700), QSize(1920, 1080)}) {
        resizeTo(size);
        ASSERT_EQ(window->size(), size);
        lookAtEverything(std::to_string(size.width()) + " x " + std::to_string(size.height()));
    }
    EXPECT_TRUE(core->link.connected);
}
