// Every text follows a language change at once, and every text is whole and readable in every
// language: the window offscreen in virtual time, connected to the simulated ECU in-process, with
// its shipped languages and styles. A word on screen must be a word of the language shown (of its
// table of texts) or a name the program shows as it is (the ECU's, the port's, a font's, a colour's,
// the program's own); so a text left from the language before, a text key shown raw and a sentence
// written into the code all show up.

#include "WindowUnderTest.h"
#include "app/ConfigFormsWidget.h"
#include "app/TForm_COL.h"
#include "app/TForm_FNT.h"
#include "config/TForm_CFG.h"
#include "data/OptimalModeRange.h"
#include "dashboard/ScopeWidget.h"
#include "data/TForm_OMR.h"
#include "scope/OscForm.h"
#include "scope/TForm_OSC.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>

using namespace qn;
using qn::test::click;

namespace {

constexpr int CycleSeconds = 20; // the simulated drive cycle: preheating, cruise and cut-off come soon

struct LanguageSwitch : ::testing::Test, test::WindowUnderTest {
    QString language = QStringLiteral("English");
    int fontSize = 2; // the size's place in the list: Medium, the size of a first start

    // A start with the simulator's port, automatic connection and the given language and style.
    void start(int width, int height, const QString &style = QStringLiteral("Transparent"))
    {
        model.setCycleSeconds(CycleSeconds);
        writeSettings("Language=" + language.toUtf8() + "\nStyle=" + style.toUtf8() + "\n[FNT]\nSize=" +
                      QByteArray::number(fontSize) + "\n");
        startWindow(QRect(0, 0, 1920, 1080), QSize(width, height));
        core->events.post(Event::RefitWindow, 100);
        settle(1000);
        ASSERT_TRUE(core->link.connected);
    }
    // The language list of the settings menu, as the user picks a language.
    void pickLanguage(const QString &name)
    {
        if (!forms().selection()->isOpen())
            menuRow(1);
        QRadioButton *button = nullptr;
        for (QRadioButton *b : forms().selection()->radioButtons())
            if (b->text() == name)
                button = b;
        ASSERT_NE(button, nullptr) << name.toStdString();
        button->click();
        settle();
        ASSERT_EQ(core->settings.sts.Language, name);
        language = name;
    }

    // Every text on screen is in the language shown, whole and readable.
    void expectShownIn(const QString &where)
    {
        expectTextsIn(where.toStdString());
        window->grab().save(QStringLiteral(QN_BUILD_DIR "/language-%1-%2.png").arg(language).arg(++m_shots, 2, 10, QLatin1Char('0')));
    }
    int m_shots = 0;
    void expectEveryPageShownIn(const QString &where)
    {
        for (int page = 0; page < window->TabControl->count(); ++page) {
            window->TabControl->setCurrentIndex(page);
            settle(0);
            expectShownIn(QStringLiteral("%1, page %2").arg(where).arg(page + 1));
        }
    }
    // The status strip through a whole drive cycle: every event text it shows is in the language.
    void expectStripShownInForACycle(const QString &where)
    {
        const QSet<QString> words = test::vocabulary(language);
        const QSet<QString> allowed = names();
        int shown = 0;
        for (int s = 0; s < CycleSeconds; ++s) {
            settle(1000);
            if (!core->status.view().visible)
                continue;
            ++shown;
            for (const QString &w : test::wordsOf(core->status.view().text))
                EXPECT_TRUE(words.contains(w) || allowed.contains(w))
                    << where.toStdString() << ", after " << s << " s: \"" << core->status.view().text.toStdString()
                    << "\" is not " << language.toStdString();
        }
        EXPECT_GT(shown, 0) << "the strip showed no event in a drive cycle";
    }
};

} // namespace

TEST_F(LanguageSwitch, EveryTextFollowsEachLanguageChangeAtOnce)
{
    start(1366, 768);
    window->TabControl->setCurrentIndex(3); // the oscilloscope page
    settle();
    // Forms open while the language changes: the oscilloscope form, the About box, the settings
    // menu and its language list over them; on the bar, a question waiting for its answer.
    menuRow(8);
    menuRow(9);
    settle(CycleSeconds * 500); // events are listed in the strip
    expectShownIn(QStringLiteral("English at the start"));
    for (const char *name : {"Deutsch", "Russian", "English"}) {
        core->messages.show(true, 26, QStringLiteral("MSG_GEN_Cleaning"),
                            messageColour(MsgColour::Warning, core->settings.colours));
        settle();
        pickLanguage(QLatin1String(name));
        const QString now = QStringLiteral("after the change to %1").arg(QLatin1String(name));
        // At once: the strip, the message bar, the open forms, the page shown...
        expectShownIn(now);
        core->messages.close();
        // ...every other page, and everything the strip shows through a drive cycle.
        expectEveryPageShownIn(now);
        expectStripShownInForACycle(now);
        window->TabControl->setCurrentIndex(3);
    }
}

// Every form, in each language, in the smallest window the program is made for and in the font of
// a first start: whole, readable and in the language shown.
TEST_F(LanguageSwitch, EveryFormIsWholeAndInTheLanguageShownInEachLanguage)
{
    for (const char *name : {"English", "Deutsch", "Russian"}) {
        SCOPED_TRACE(name);
        closeWindow();
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        paths = test::shippedPaths(dir);
        QFile::copy(QStringLiteral(QN_RESOURCES "/qndiag.jpg"), paths.splashPicture);
        language = QLatin1String(name);
        model.setConfigByte(sim::Cfg::GlsType, 5); // the software level sensor page
        start(800, 600);
        expectEveryPageShownIn(QStringLiteral("the dashboard"));
        const auto shown = [this](const QString &form) { expectShownIn(form); };
        for (int row : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}) {
            if (row == 1 || row == 2) { // the language and style lists open over the menu
                menuRow(row);
                shown(QStringLiteral("the settings menu with the list of row %1").arg(row));
                forms().selection()->closeForm();
                continue;
            }
            window->Button_Settings->click();
            settle();
            shown(QStringLiteral("the settings menu"));
            click(forms().settingsMenu()->item(row));
            settle();
            shown(QStringLiteral("the form of the settings menu's row %1").arg(row));
            closeForms();
        }
        // The font form and its lists, the colour form.
        menuRow(3);
        for (int row : {1, 2}) {
            click(forms().fontForm()->item(row));
            settle();
            shown(QStringLiteral("the font form's list of row %1").arg(row));
        }
        forms().selection()->closeForm();
        click(forms().fontForm()->item(3));
        settle();
        shown(QStringLiteral("the colour form"));
        forms().colourForm()->closeForm();
        // Every configuration page, and the oscilloscope form's pages.
        for (int page : {CfgPage::Log, CfgPage::Fuel, CfgPage::SoftwareLevel, CfgPage::GasLevel}) {
            window->configForms()->openPage(page);
            settle();
            shown(QStringLiteral("configuration page %1").arg(page));
        }
        window->configForms()->configurationForm()->closeForm();
        window->configForms()->openRangeList();
        settle();
        shown(QStringLiteral("the optimal-mode ranges"));
        click(window->configForms()->rangeList()->item(0));
        settle();
        shown(QStringLiteral("an optimal-mode range"));
        window->configForms()->configurationForm()->closeForm();
        for (int page : {OscForm::Menu, OscForm::Traces, OscForm::TraceColours, OscForm::ScaleColours}) {
            window->oscilloscopeForm()->showPage(page);
            settle();
            shown(QStringLiteral("the oscilloscope form's page %1").arg(page));
        }
        window->oscilloscopeForm()->closeForm();
    }
}

// The statistics of a shown file stay open through the language changes: every row in the
// language shown and whole, in a small window.
TEST_F(LanguageSwitch, TheStatisticsOfAShownFileFollowTheLanguageWhole)
{
    start(1024, 600);
    window->TabControl->setCurrentIndex(3);
    settle();
    QByteArray file("2502021.03.0514_07QN-Sim ECU      2026-11-014.35");
    for (int r = 0; r < 300; ++r)
        for (int c = 1; c <= 24; ++c) {
            const int16_t v = int16_t(c == 1 ? 800 + r : r % 50 - 20);
            file.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
        }
    const QString path = dir.filePath(QStringLiteral("drive.osc"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(file);
    f.close();
    core->scope.selected = 0;
    ASSERT_TRUE(core->scope.loadFile(path));
    settle();
    ASSERT_TRUE(window->scopes()->openStatistics);
    window->scopes()->openStatistics(0);
    settle();
    TForm_OSC *form = window->oscilloscopeForm();
    ASSERT_TRUE(form->isOpen());
    for (const char *name : {"Deutsch", "Russian", "English"}) {
        pickLanguage(QLatin1String(name));
        // The user closes the language list and the menu: the statistics are on top again.
        forms().selection()->closeForm();
        forms().settingsMenu()->closeForm();
        settle();
        const QString now = QStringLiteral("statistics after the change to %1").arg(QLatin1String(name));
        ASSERT_TRUE(form->isOpen()) << qPrintable(now);
        EXPECT_EQ(form->Label_Header->text(), core->language.text(QStringLiteral("OSC_Statistics"))) << qPrintable(now);
        EXPECT_GT(form->itemCount(), 1) << qPrintable(now);
        expectShownIn(now);

        // The diagram's menu over them, its entries in the language shown and whole.
        DashImageWidget *d = dash().image(core->board.scopes[0].Osc);
        ASSERT_NE(d, nullptr);
        const QPoint at(d->width() / 4, d->height() / 2);
        QContextMenuEvent right(QContextMenuEvent::Mouse, at, d->mapToGlobal(at));
        QApplication::sendEvent(d, &right);
        settle();
        QMenu *menu = window->scopes()->contextMenu();
        ASSERT_NE(menu, nullptr) << qPrintable(now);
        QStringList entries;
        for (QAction *a : menu->actions()) {
            entries << a->text();
            EXPECT_LE(menu->fontMetrics().horizontalAdvance(a->text()), menu->actionGeometry(a).width())
                << qPrintable(now) << ": " << qPrintable(a->text());
        }
        EXPECT_EQ(entries, QStringList({core->language.text(QStringLiteral("OSC_Statistics")),
                                        core->language.text(QStringLiteral("OSC_Save_Picture")),
                                        core->language.text(QStringLiteral("OSC_Save_Picture_Large"))}))
            << qPrintable(now);
        menu->grab().save(QStringLiteral(QN_BUILD_DIR "/language-%1-diagram-menu.png").arg(language));
        menu->hide();
        settle();
    }
}
