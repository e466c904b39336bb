#pragma once
// Everything that changes the dashboard's layout, wired together: the pages and their gestures,
// the selection and its drag, the object editor, the editor with its toolbars, the arrangement
// menu, and the layout file operations they lead to (writing one object's geometry, saving the
// layout under a name, loading one, clearing the dashboard). The program owns one; the window
// attaches its view and feeds it the pointer and the clicks.

#include "dashboard/ObjectEditor.h"
#include "dashboard/edit/ArrangementMenu.h"
#include "dashboard/edit/DashboardEditor.h"
#include "dashboard/edit/DragSelection.h"
#include "dashboard/edit/PageSwitcher.h"

#include <QString>
#include <functional>

namespace qn {

class DashboardModel;
class Language;
class TimerHost;
struct STS_Record;

class DashboardEditing {
public:
    static constexpr int ReloadConfigurationEvent = 14; // the names follow the ECU after a load
    static constexpr int ReloadConfigurationDelayMs = 200;

    struct Deps {
        DashboardModel &board;
        STS_Record &sts;
        Language &language;
        TimerHost &timers;
        QString layoutFile; // the working layout file
        std::function<bool()> scopeActive;
        std::function<void(bool translate, int kind, const QString &text, MsgColour colour)> message;
        std::function<void(int code, int delayMs)> postEvent;
        std::function<void(int mode)> openDialog; // the file dialog
    };

    explicit DashboardEditing(Deps deps);
    DashboardEditing(const DashboardEditing &) = delete;
    DashboardEditing &operator=(const DashboardEditing &) = delete;

    // The window's areas (set by the window; a test sets its own).
    std::function<EditArea()> area;

    // What the window does for the layout operations (each may be left empty).
    struct View {
        std::function<void()> reload;         // the dashboard built again from the working file
        std::function<void()> clearDashboard; // every control freed (the model is emptied here)
        std::function<void()> fitScreen;      // the page and the bottom panel fitted to the window
        std::function<void()> resetToDefault; // the default layout written, built and fitted
    } view;

    PageSwitcher pages;
    DragSelection selection;
    ObjectEditor objects;
    DashboardEditor editor;
    ArrangementMenu arrangement;

    // The answers to the questions of kinds 25 to 30; false for any other kind.
    bool answer(int kind, bool yes);

    // ---- layout files ----
    // Writes one object's geometry into the working file; a failure is said.
    bool writeObjectGeometry(int object);
    // The file dialog's save (modes 2, 3, 5): the whole layout under that name.
    bool saveLayoutAs(const QString &path);
    // The file dialog's load (mode 4): the file becomes the working layout and the dashboard is
    // built from it. A file in which no object can be read is refused and the dashboard stays.
    bool loadLayout(const QString &path);
    // The arrangement menu's "Clear": the working file removed, the dashboard emptied.
    void clearLayout();
    // "Default", without or after the save question.
    void resetToDefault();

private:
    void say(const QString &text, MsgColour colour);

    Deps m_deps;
};

} // namespace qn
