#include "dashboard/edit/TForm_GDP.h"

namespace qn {

TForm_GDP::TForm_GDP(QWidget *mainWindow, const STS_Record &settings, ArrangementMenu &menu)
    : TForm_Shell(subform::KindGDP, mainWindow, settings), m_menu(menu)
{
    setObjectName(QStringLiteral("TForm_GDP"));
    // Every row closes the menu after its action.
    onItemClick = [this](int row) {
        m_menu.click(row);
        closeForm();
    };
}

void TForm_GDP::setTexts()
{
    setHeader(m_menu.header());
    setRows(m_menu.rows());
}

} // namespace qn
