// What: the settings forms on the window as qndiag builds it (AppCore + TForm_GEN with the default
// dashboard), under the offscreen platform, with the shipped languages and styles.
// Figures, each from the click to the window painted again (median and worst of N runs):
//   - opening the settings menu (target under 50 ms);
//   - opening the selection form with the longest list, the font families: the families of this
//     machine, and a list of 1000 families as on a desktop with many fonts (target under 50 ms);
//   - a language change with the menu and the language list open: every open form and the
//     dashboard retexted (target under 100 ms).
// The final fit of a form follows 50 ms later through the event queue, by design; it is not counted.
// Usage: bench_settings [RUNS]

#include "BenchWindow.h"
#include "app/AppCore.h"
#include "app/SecondaryFormsWidget.h"
#include "app/TForm_FNT.h"
#include "app/TForm_GEN.h"
#include "app/TForm_SEL.h"
#include "app/TForm_SET.h"
#include "link/Unit_Bluetooth.h"
#include "link/Unit_SerialAccess.h"
#include "ui/Folders.h"
#include "ui/Language.h"
#include "ui/Settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>


using namespace qn::bench;

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(3, atoi(argv[1])) : 20;

    qn::bench::Window w;
    qn::AppCore &core = *w.core;
    qn::TForm_GEN &window = *w.window;
    const qn::Paths &paths = w.paths;
    qn::SecondaryForms &forms = *window.forms();
    std::printf("dashboard objects: %d, font families on this machine: %d\n", core.board.objectCount(),
                int(QFontDatabase::families().size()));

    std::vector<double> menu, families, manyFamilies, language;
    for (int i = 0; i < runs; ++i) {
        menu.push_back(timed(window, [&] { window.Button_Settings->click(); }));
        settle(80);
        click(forms.settingsMenu()->item(3)); // the font form
        settle(80);
        families.push_back(timed(window, [&] { click(forms.fontForm()->item(0)); }));
        settle(80);
        forms.selection()->closeForm();
        forms.fontForm()->closeForm();
    }

    // The same list with 1000 families, through the form itself.
    QStringList thousand;
    for (int i = 0; i < 1000; ++i)
        thousand << QStringLiteral("Font Family %1").arg(i, 4, 10, QLatin1Char('0'));
    qn::SelectionModel big{qn::SelectionModel::Deps{core.language, core.settings, paths.languageFolder,
                                                    paths.stylesFolder, nullptr, nullptr, [&] { return thousand; },
                                                    nullptr, nullptr, nullptr}};
    qn::TForm_SEL bigForm(&window, core.settings.sts, big);
    for (int i = 0; i < runs; ++i) {
        manyFamilies.push_back(timed(window, [&] { bigForm.showSelection(qn::Selector::FontFamily); }));
        bigForm.closeForm();
        settle(20);
    }

    window.Button_Settings->click();
    settle(80);
    click(forms.settingsMenu()->item(1)); // the language list, over the menu
    settle(80);
    // An even number of changes, so that the last brings English back.
    for (int i = 0; i < runs + runs % 2; ++i) {
        const QString next = i % 2 == 0 ? QStringLiteral("Deutsch") : QStringLiteral("English");
        QRadioButton *button = nullptr;
        for (QRadioButton *b : forms.selection()->radioButtons())
            if (b->text() == next)
                button = b;
        if (!button) {
            std::fprintf(stderr, "no %s in the language list\n", qPrintable(next));
            return 1;
        }
        language.push_back(timed(window, [&] { button->click(); }));
        settle(80);
    }
    if (core.settings.sts.Language != QLatin1String("English")) {
        std::fprintf(stderr, "the language did not change back\n");
        return 1;
    }

    report("open the settings menu", menu, 50);
    report("open the font family list (this machine's families)", families, 50);
    report("open the font family list (1000 families)", manyFamilies, 50);
    report("language change: menu, list and dashboard retexted", language, 100);
    window.close();
    return 0;
}
