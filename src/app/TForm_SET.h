#pragma once
// The settings menu: the shell with the menu's ten rows and their summaries.

#include "app/SettingsMenu.h"
#include "ui/TForm_Shell.h"

namespace qn {

class TForm_SET final : public TForm_Shell {
    Q_OBJECT
public:
    TForm_SET(QWidget *mainWindow, const STS_Record &settings, SettingsMenu &menu);
    void setTexts() override;
    SettingsMenu &model() const { return m_menu; }

private:
    SettingsMenu &m_menu;
};

} // namespace qn
