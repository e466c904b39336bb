/*
 * Fills the settings menu form's header and rows from its SettingsMenu each time its texts are
 * set.
 */
#include "app/TForm_SET.h"

namespace qn {

TForm_SET::TForm_SET(QWidget *mainWindow, const STS_Record &settings, SettingsMenu &menu)
    : TForm_Shell(subform::KindSET, mainWindow, settings), m_menu(menu)
{
    setObjectName(QStringLiteral("TForm_SET"));
}

void TForm_SET::setTexts()
{
    setHeader(m_menu.header());
    setRows(m_menu.rows());
}

} // namespace qn
