#pragma once
// The look of the program and the choices that change it: loading the style (with the platform
// look as the fall-back of an unusable style file), applying the program font to every form and the
// dashboard, a new language reaching every open form, and the program-wide part of every choice
// made in the selection form. The window does the toolkit's part through View; tests leave it
// empty or record the calls.
// In app/, not ui/: a choice reaches the connection, the event queue and the dashboard.

#include "app/Selection.h"
#include "ui/FormRegistry.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace qn {

class Connection;
class DashboardModel;
class EventQueue;
class Language;
class MessageBar;
struct Paths;
struct Settings;

class Presentation {
public:
    // Event 13 closes the selection form, 100 ms after a choice that ends it.
    static constexpr uint8_t CloseSelectionEvent = 13;
    static constexpr int CloseSelectionDelayMs = 100;

    struct Deps {
        Language &language;
        Settings &settings;
        const Paths &paths;
        MessageBar &messages;
        EventQueue &events;
        DashboardModel &board;
        Connection &connection;
    };

    // The toolkit's part; every member may be left empty.
    struct View {
        // Gives a style sheet (empty: the platform look) to every window; returns the toolkit's
        // complaint when it cannot read the sheet, empty when it took it.
        std::function<QString(const QString &sheet)> setStyleSheet;
        // The installed font families, and the family the platform uses when none is asked for.
        std::function<QStringList()> installedFamilies;
        std::function<QString()> platformFamily;
        std::function<void()> refreshDashboard;
        // The style has been applied (the remote-control panel takes its colours by style name).
        std::function<void(const QString &style)> styleApplied;
        // Choices whose forms come with other parts of the program.
        std::function<void(int page)> openConfigurationPage;
        std::function<void(uint32_t colour)> elementColour;
        std::function<void(int subIndex)> traceColourChanged;
        std::function<void(int subIndex)> scaleColourChanged;
    } view;

    explicit Presentation(Deps deps);
    Presentation(const Presentation &) = delete;
    Presentation &operator=(const Presentation &) = delete;

    FormRegistry forms;

    // Loads the style named in the settings and gives it to every window. A style file that is
    // missing, empty or not a style sheet gives the platform look and one message saying why
    // (shown at once when report is set; at start-up it waits for reportStartupProblems). Returns
    // the message, empty when the style was applied as asked.
    QString ApplyStyle(bool report = true);
    // The program font on the main window, the dashboard and every form. A family that is not
    // installed, or a size that is not offered, is replaced first, value by value.
    void ApplyFonts();
    // The language texts anew: ready strings, the dashboard's texts and every open form. A language
    // whose file cannot be used falls back to English with one message.
    void languageChanged();
    // The program-wide part of a choice in the selection form.
    void carryOut(const SelectionModel::Outcome &outcome, int subIndex = 0);
    // The colour form's "Set to all".
    void setAllColours();

    // At start-up, once the window exists: what fell back (style, language), in one message.
    void reportStartupProblems();
    // The same text without showing it (empty when nothing fell back), for a caller that has more
    // to say at start-up in the same message.
    QString takeStartupProblems();

private:
    void showProblem(const QString &text);

    Deps m_deps;
    QString m_startupStyleProblem;
};

} // namespace qn
