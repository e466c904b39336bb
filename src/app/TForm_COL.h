#pragma once
// The colour form: the font colour and the thirteen general colours, each row opening the colour
// list, and "Set to all" on the first row.

#include "app/FontColourForms.h"
#include "ui/TForm_Shell.h"

class QPushButton;

namespace qn {

class TForm_COL final : public TForm_Shell {
    Q_OBJECT
public:
    TForm_COL(QWidget *mainWindow, const STS_Record &settings, ColourForm &form);
    void setTexts() override;

    QPushButton *Button_SetAll;
    std::function<void()> onSetAll;

protected:
    void applyFont() override;
    // The button sits in row 0, 60 pixels from the list's right edge, 3 from the row's top.
    void afterFinalFit() override;

private:
    void placeButton();
    ColourForm &m_form;
};

} // namespace qn
