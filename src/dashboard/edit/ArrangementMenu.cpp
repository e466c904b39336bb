/*
 * Builds the arrangement menu's five rows from language texts and turns a row click into either a
 * question or a direct action. Questions go out through the message callback, tagged with a kind.
 * answer later gets that kind with the user's yes or no and runs the matching callback or file
 * dialog. Any callback may be unset and is then skipped. answer returns false only for a kind
 * outside its four.
 */
#include "dashboard/edit/ArrangementMenu.h"

#include "records/DashboardModel.h"
#include "ui/FileDialog.h"
#include "ui/Language.h"

namespace qn {

ArrangementMenu::ArrangementMenu(Deps deps) : m_deps(std::move(deps)) {}

QString ArrangementMenu::header() const
{
    return m_deps.language.text(QStringLiteral("Arrangement"));
}

std::vector<FormRow> ArrangementMenu::rows() const
{
    Language::Session texts(m_deps.language);
    std::vector<FormRow> out;
    // Listed in the same order as the cases that click switches on.
    for (const char *key : {"Full_Screen", "Clear", "Default", "Save", "Load"})
        out.push_back(FormRow{m_deps.language.text(QString::fromLatin1(key)), QString(), Accessory::More, true});
    return out;
}

void ArrangementMenu::ask(int kind, const char *key)
{
    // Without a message callback the question is dropped, and no action follows for that row.
    if (m_deps.message)
        m_deps.message(true, kind, QString::fromLatin1(key), MsgColour::Warning);
}

void ArrangementMenu::click(int row)
{
    switch (row) {
    case FitScreen:
        ask(FitScreenKind, "MSG_GEN_FitScreen");
        break;
    case Clear:
        ask(ClearKind, "MSG_GEN_Cleaning");
        break;
    case Default:
        // An empty dashboard has nothing to keep: it is replaced at once.
        if (m_deps.board.objectCount() > 0)
            ask(DefaultKind, "MSG_GEN_Save_Location");
        else if (resetToDefault)
            resetToDefault();
        break;
    case Save:
        if (openDialog)
            openDialog(FileDialog::SaveLayout);
        break;
    case Load:
        ask(LoadKind, "MSG_GEN_Save_Location");
        break;
    default:
        break;
    }
}

bool ArrangementMenu::answer(int kind, bool yes)
{
    switch (kind) {
    case FitScreenKind:
        if (yes && fitScreen)
            fitScreen();
        return true;
    case ClearKind:
        if (yes && clearDashboard)
            clearDashboard();
        return true;
    case DefaultKind:
        // Yes opens the save dialog before the reset; no resets without saving.
        if (yes) {
            if (openDialog)
                openDialog(FileDialog::SaveBeforeDefault);
        } else if (resetToDefault) {
            resetToDefault();
        }
        return true;
    case LoadKind:
        // Load always opens a dialog: yes picks SaveThenLoad, no goes straight to LoadLayout.
        if (openDialog)
            openDialog(yes ? FileDialog::SaveThenLoad : FileDialog::LoadLayout);
        return true;
    default:
        return false;
    }
}

} // namespace qn
