/*
 * Shows the font form; each text update takes the header and rows from the FontForm.
 */
#include "app/TForm_FNT.h"

namespace qn {

TForm_FNT::TForm_FNT(QWidget *mainWindow, const STS_Record &settings, FontForm &form)
    : TForm_Shell(subform::KindFNT, mainWindow, settings), m_form(form)
{
    setObjectName(QStringLiteral("TForm_FNT"));
}

void TForm_FNT::setTexts()
{
    setHeader(m_form.header());
    setRows(m_form.rows());
}

} // namespace qn
