#pragma once
// The arrangement menu (TForm_GDP): five rows that fit the dashboard to the screen, clear it,
// restore the default layout, and save or load layout files. The rows that change or replace the
// dashboard ask first on the message bar (kinds 25, 26, 27 and 29); the answers come back here and
// lead to the action or to the file dialog in the right mode. TForm_GDP shows the rows and forwards
// the clicks.

#include "ui/FormRow.h"
#include "ui/MessageSink.h"

#include <QString>
#include <functional>
#include <vector>

namespace qn {

class DashboardModel;
class Language;

class ArrangementMenu {
public:
    enum Row { FitScreen, Clear, Default, Save, Load, RowCount };
    static constexpr int FitScreenKind = 25;
    static constexpr int ClearKind = 26;
    static constexpr int DefaultKind = 27;
    static constexpr int LoadKind = 29;

    struct Deps {
        Language &language;
        const DashboardModel &board;
        std::function<void(bool translate, int kind, const QString &text, MsgColour colour)> message;
    };

    explicit ArrangementMenu(Deps deps);

    // What the rows lead to (each may be left empty).
    std::function<void()> fitScreen;
    std::function<void()> clearDashboard;
    std::function<void()> resetToDefault;
    std::function<void(int mode)> openDialog; // the file dialog in mode 2..5

    QString header() const;
    std::vector<FormRow> rows() const;
    // A click on a row; the menu closes afterwards in every case.
    void click(int row);
    // The answer to one of the menu's questions; other kinds are not the menu's.
    bool answer(int kind, bool yes);

private:
    void ask(int kind, const char *key);

    Deps m_deps;
};

} // namespace qn
