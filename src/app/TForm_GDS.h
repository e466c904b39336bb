#pragma once
// The general data form: the 24 parameters with their counts on the dashboard.

#include "app/GeneralData.h"
#include "ui/TForm_Shell.h"

namespace qn {

class TForm_GDS final : public TForm_Shell {
    Q_OBJECT
public:
    TForm_GDS(QWidget *mainWindow, const STS_Record &settings, GeneralData &general);
    void setTexts() override;

private:
    GeneralData &m_data;
};

} // namespace qn
