/*
 * Shows OptimalModeList's header and rows in the shell form and reports a row click to onEditRange
 * as a 1-based parameter. After editing, refreshDetails updates the row details in place.
 */
#include "data/TForm_OMR.h"

namespace qn {

TForm_OMR::TForm_OMR(OptimalModeList &list, QWidget *mainWindow, const STS_Record &settings)
    : TForm_Shell(subform::KindOMR, mainWindow, settings), m_list(list)
{
    setObjectName(QStringLiteral("TForm_OMR"));
    onItemClick = [this](int row) {
        // Clicks are ignored while showForm runs. Row 0 becomes parameter 1.
        if (m_busy || row < 0 || row >= RangeCount)
            return;
        if (onEditRange)
            onEditRange(row + 1);
    };
}

void TForm_OMR::showForm()
{
    m_busy = true;
    TForm_Shell::showForm();
    m_busy = false;
}

void TForm_OMR::setTexts()
{
    setHeader(m_list.header());
    setRows(m_list.rows());
}

void TForm_OMR::refreshDetails()
{
    if (!isOpen())
        return;
    const std::vector<FormRow> rows = m_list.rows();
    // Only rows present both in the form and in the list are updated.
    for (int i = 0; i < itemCount() && i < int(rows.size()); ++i)
        item(i)->setDetail(rows[size_t(i)].detail);
}

} // namespace qn
