/*
 * Shows the general data form; each text update refills GeneralData before taking its header and
 * rows.
 */
#include "app/TForm_GDS.h"

namespace qn {

TForm_GDS::TForm_GDS(QWidget *mainWindow, const STS_Record &settings, GeneralData &general)
    : TForm_Shell(subform::KindGDS, mainWindow, settings), m_data(general)
{
    setObjectName(QStringLiteral("TForm_GDS"));
}

void TForm_GDS::setTexts()
{
    m_data.fill();
    setHeader(m_data.header());
    setRows(m_data.rows());
}

} // namespace qn
