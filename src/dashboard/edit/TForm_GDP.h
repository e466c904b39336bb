#pragma once
// The arrangement menu: fit to the screen, clear, default, save and load layout files.

#include "dashboard/edit/ArrangementMenu.h"
#include "ui/TForm_Shell.h"

namespace qn {

class TForm_GDP final : public TForm_Shell {
    Q_OBJECT
public:
    TForm_GDP(QWidget *mainWindow, const STS_Record &settings, ArrangementMenu &menu);
    void setTexts() override;

private:
    ArrangementMenu &m_menu;
};

} // namespace qn
