#pragma once
// The font form: family, size, style and colour of every text, each row opening its list.

#include "app/FontColourForms.h"
#include "ui/TForm_Shell.h"

namespace qn {

class TForm_FNT final : public TForm_Shell {
    Q_OBJECT
public:
    TForm_FNT(QWidget *mainWindow, const STS_Record &settings, FontForm &form);
    void setTexts() override;

private:
    FontForm &m_form;
};

} // namespace qn
