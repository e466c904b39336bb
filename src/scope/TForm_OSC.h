#pragma once
// The oscilloscope settings form: the shell's list with the rows of one of its four pages, a check
// mark on the switch rows. The pages and what a click does are OscForm's.

#include "scope/OscForm.h"
#include "ui/TForm_Shell.h"

#include <vector>

class QLabel;

namespace qn {

class TForm_OSC final : public TForm_Shell {
    Q_OBJECT
public:
    TForm_OSC(OscForm &model, QWidget *mainWindow, const STS_Record &settings);
    ~TForm_OSC() override;

    // Shows the form on page tag; an open form is closed and shown again.
    void showPage(int tag, int scope = -1);
    void closeForm() override;
    // The form's text routine, at every showing and after a language change: the rows of the
    // page in the current language.
    void setTexts() override;

    OscForm &model() { return m_model; }
    // The check mark of row i (nullptr for rows without one).
    QLabel *checkMark(int i) const;

private:
    // The shell's rows for the model's rows, each with its check mark.
    void makeRows();
    void fillRows();
    // The model built its page anew (the statistics followed their file).
    void rowsRebuilt();

    OscForm &m_model;
    std::vector<QLabel *> m_checks;
};

} // namespace qn
