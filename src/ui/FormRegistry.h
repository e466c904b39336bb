#pragma once
// The secondary forms kept together, so that a change of language, style, font or window size, or
// a new connection, reaches every one that is open. Forms are known by their sub-form kind.

#include <functional>
#include <vector>

namespace qn {

// What the registry asks of a form.
class RegisteredForm {
public:
    virtual ~RegisteredForm() = default;
    virtual int formKind() const = 0;
    virtual bool isOpen() const = 0;
    // The form's text routine again (the one its showing runs).
    virtual void retext() = 0;
    // The current style (the form's colours follow the style's ground).
    virtual void restyle() = 0;
    // The current font on every text of the form.
    virtual void refont() = 0;
    virtual void closeForm() = 0;
    // Glued to the main window's top right again after it moved or changed size.
    virtual void followMainWindow() = 0;
};

class FormRegistry {
public:
    void add(RegisteredForm *form);
    void remove(RegisteredForm *form);
    RegisteredForm *form(int kind) const;
    bool isOpen(int kind) const;
    const std::vector<RegisteredForm *> &forms() const { return m_forms; }

    // The dashboard's own texts first, then the text routine of every open form.
    void RetextOpenForms();
    // The text routine of every open form, for a change that the dashboard does not show.
    void RefreshOpenForms();
    void RestyleOpenForms();
    // The main window's font first, then every form, open or not.
    void RefontAllForms();
    // A connection has been established.
    void CloseOpenForms();
    void closeForm(int kind);
    void FollowMainWindow();

    std::function<void()> retextDashboard;
    std::function<void()> refontMainWindow;

private:
    template <class F>
    void eachOpen(F f) const;
    std::vector<RegisteredForm *> m_forms;
};

} // namespace qn
