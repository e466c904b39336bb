/*
 * Builds the editing parts and links them through callbacks: the selection holds page switching
 * while it drags and writes an object's geometry through writeObjectGeometry, a long tap on the
 * pages enters the editor, and the arrangement menu's rows lead to clearLayout, resetToDefault,
 * the window's fit or the file dialog. Reloading and resetting to the default use the window's
 * hook when one is set and otherwise work on the model and the working file directly. Failures are
 * said on the message bar as an error with OK.
 */
#include "dashboard/edit/DashboardEditing.h"

#include "dashboard/DefaultLayout.h"
#include "dashboard/LayoutFile.h"
#include "records/DashboardModel.h"
#include "ui/Language.h"
#include "ui/STS_Record.h"

#include <QFileInfo>

namespace qn {

// The parts read from deps before it is moved into m_deps, which holds because m_deps is declared
// after them; the area lambdas test area on each call, so the window can set it after construction
// and an empty one gives a default EditArea.
DashboardEditing::DashboardEditing(Deps deps)
    : pages(deps.timers, deps.sts),
      selection(DragSelection::Deps{deps.board, deps.sts, deps.timers, [this] { return area ? area() : EditArea{}; }}),
      objects(ObjectEditor::Deps{deps.board, deps.sts}),
      editor(DashboardEditor::Deps{deps.board, deps.sts, deps.language, selection, objects, pages, deps.layoutFile,
                                   [this] { return area ? area() : EditArea{}; }, deps.scopeActive, deps.message,
                                   deps.postEvent}),
      arrangement(ArrangementMenu::Deps{deps.language, deps.board, deps.message}), m_deps(std::move(deps))
{
    selection.hold = [this](bool on) { pages.hold(on); };
    selection.releaseHoldLater = [this] { pages.releaseLater(); };
    selection.writeGeometry = [this](int object) { return writeObjectGeometry(object); };
    selection.refused = [this](const QString &key) {
        if (m_deps.message)
            m_deps.message(true, MsgKind::ErrorWithOk, key, MsgColour::Warning);
    };
    pages.longTapped = [this] { editor.longTap(); };
    // The editor's reload prefers the window's; without one the model is emptied and read again
    // from the working file with the settings' font colour.
    editor.view.reload = [this] {
        if (view.reload) {
            view.reload();
            return;
        }
        m_deps.board.clear();
        LayoutReadOptions options;
        options.fontColour = m_deps.sts.FNT_Color;
        loadLayoutFile(m_deps.board, m_deps.layoutFile, options);
    };
    // Without a window hook the fit only deselects.
    arrangement.fitScreen = [this] {
        selection.deselect();
        if (view.fitScreen)
            view.fitScreen();
    };
    arrangement.clearDashboard = [this] { clearLayout(); };
    arrangement.resetToDefault = [this] { resetToDefault(); };
    arrangement.openDialog = [this](int mode) {
        if (m_deps.openDialog)
            m_deps.openDialog(mode);
    };
}

void DashboardEditing::say(const QString &text, MsgColour colour)
{
    if (m_deps.message)
        m_deps.message(false, MsgKind::ErrorWithOk, text, colour);
}

// Kind 30 is always claimed, even with no question pending; every other kind goes to the
// arrangement menu, which decides whether it is its own.
bool DashboardEditing::answer(int kind, bool yes)
{
    if (kind == DashboardEditor::QuestionKind) {
        editor.answer(kind, yes);
        return true;
    }
    return arrangement.answer(kind, yes);
}

// Only a Saved result counts; any other result is said with the translated cannot-save key and
// gives false.
bool DashboardEditing::writeObjectGeometry(int object)
{
    if (saveObject(m_deps.board, object, m_deps.layoutFile) == LayoutSaveResult::Saved)
        return true;
    if (m_deps.message)
        m_deps.message(true, MsgKind::ErrorWithOk, QStringLiteral("MSG_Cannot_Save_File"), MsgColour::Error);
    return false;
}

bool DashboardEditing::saveLayoutAs(const QString &path)
{
    return qn::saveLayout(m_deps.board, path) == LayoutSaveResult::Saved;
}

bool DashboardEditing::loadLayout(const QString &path)
{
    // Read first into a dashboard of its own: a damaged file builds what it can, and one from which
    // nothing at all can be built does not replace the user's dashboard.
    DashboardModel trial;
    // The trial takes the board's active set, so the file is read as the board would read it.
    trial.activeSet = m_deps.board.activeSet;
    LayoutReadOptions options;
    options.fontColour = m_deps.sts.FNT_Color;
    if (!loadLayoutFile(trial, path, options) || trial.objectCount() == 0) {
        // The text is already translated here, so it is sent untranslated with the file's name,
        // without its folder, after a space.
        say(m_deps.language.text(QStringLiteral("MSG_GEN_Load_Nothing")) + QLatin1Char(' ') + QFileInfo(path).fileName(),
            MsgColour::Error);
        return false;
    }
    QString error;
    // Only a file that built at least one object is copied into the working file; the dashboard is
    // then rebuilt from that working file, not from the trial.
    if (!importLayout(path, m_deps.layoutFile, &error)) {
        if (m_deps.message)
            m_deps.message(true, MsgKind::ErrorWithOk, QStringLiteral("MSG_Cannot_Save_File"), MsgColour::Error);
        return false;
    }
    selection.deselect();
    editor.view.reload();
    if (m_deps.postEvent)
        m_deps.postEvent(ReloadConfigurationEvent, ReloadConfigurationDelayMs);
    return true;
}

// The selection is dropped before the window frees the controls, and deleteLayout then removes the
// working file; a failed removal is said but the controls stay freed.
void DashboardEditing::clearLayout()
{
    selection.deselect();
    if (view.clearDashboard)
        view.clearDashboard();
    if (!deleteLayout(m_deps.board, m_deps.layoutFile) && m_deps.message)
        m_deps.message(true, MsgKind::ErrorWithOk, QStringLiteral("MSG_Cannot_Save_File"), MsgColour::Error);
}

void DashboardEditing::resetToDefault()
{
    selection.deselect();
    // The window's hook does the whole reset; the fallback writes the default layout into the
    // working file and rebuilds through the editor's reload, which itself may fall back to reading
    // the model directly.
    if (view.resetToDefault) {
        view.resetToDefault();
        return;
    }
    QString error;
    if (!writeDefaultLayout(m_deps.layoutFile, m_deps.sts, &error)) {
        if (m_deps.message)
            m_deps.message(true, MsgKind::ErrorWithOk, QStringLiteral("MSG_Cannot_Save_File"), MsgColour::Error);
        return;
    }
    editor.view.reload();
}

} // namespace qn
