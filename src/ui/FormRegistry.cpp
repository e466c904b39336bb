/*
 * Keeps a list of secondary forms as RegisteredForm pointers, with no ownership, and sends
 * program-wide changes to them.
 */
#include "ui/FormRegistry.h"

#include <algorithm>

namespace qn {

void FormRegistry::add(RegisteredForm *form)
{
    // Null pointers and forms already listed are ignored, so adding the same form twice leaves a
    // single entry.
    if (form && std::find(m_forms.begin(), m_forms.end(), form) == m_forms.end())
        m_forms.push_back(form);
}

void FormRegistry::remove(RegisteredForm *form) { std::erase(m_forms, form); }

// Returns the first listed form of that kind, or nullptr if none is listed.
RegisteredForm *FormRegistry::form(int kind) const
{
    for (RegisteredForm *f : m_forms)
        if (f->formKind() == kind)
            return f;
    return nullptr;
}

bool FormRegistry::isOpen(int kind) const
{
    const RegisteredForm *f = form(kind);
    return f && f->isOpen();
}

template <class F>
void FormRegistry::eachOpen(F f) const
{
    // A copy: an action may close (or open) other forms.
    const std::vector<RegisteredForm *> forms = m_forms;
    for (RegisteredForm *form : forms)
        if (std::find(m_forms.begin(), m_forms.end(), form) != m_forms.end() && form->isOpen())
            f(*form);
}

void FormRegistry::RetextOpenForms()
{
    if (retextDashboard)
        retextDashboard();
    RefreshOpenForms();
}

void FormRegistry::RefreshOpenForms()
{
    eachOpen([](RegisteredForm &f) { f.retext(); });
}

void FormRegistry::RestyleOpenForms()
{
    eachOpen([](RegisteredForm &f) { f.restyle(); });
}

void FormRegistry::RefontAllForms()
{
    if (refontMainWindow)
        refontMainWindow();
    const std::vector<RegisteredForm *> forms = m_forms;
    // Every form is refonted, including closed ones; the copy keeps the loop valid if a refont
    // adds or removes forms.
    for (RegisteredForm *f : forms)
        f->refont();
}

void FormRegistry::CloseOpenForms()
{
    eachOpen([](RegisteredForm &f) { f.closeForm(); });
}

void FormRegistry::closeForm(int kind)
{
    // Does nothing when no form of that kind is listed or when it is already closed.
    if (RegisteredForm *f = form(kind); f && f->isOpen())
        f->closeForm();
}

void FormRegistry::FollowMainWindow()
{
    eachOpen([](RegisteredForm &f) { f.followMainWindow(); });
}

} // namespace qn
