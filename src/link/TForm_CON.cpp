#include "link/TForm_CON.h"

#include "link/BluetoothScan.h"

#include <QProgressBar>

namespace qn {

TForm_CON::TForm_CON(QWidget *mainWindow, const STS_Record &settings, ConnectionForm &form, BluetoothScan &scan)
    : TForm_Shell(subform::KindCON, mainWindow, settings), m_form(form), m_scan(scan)
{
    setObjectName(QStringLiteral("TForm_CON"));
    onItemClick = [this](int row) {
        if (m_filling)
            return;
        const ConnectionForm::Click click = m_form.click(row);
        switch (click) {
        case ConnectionForm::Click::Toggled:
            showRows();
            break;
        case ConnectionForm::Click::PortPicker:
        case ConnectionForm::Click::DevicePicker:
            if (onPicker)
                onPicker(click);
            break;
        default:
            break;
        }
    };
    // Every scan step and pairing step shows at once while the form is open.
    m_scan.onChanged = [this] {
        if (!isOpen())
            return;
        const size_t before = size_t(itemCount());
        m_form.refresh();
        showRows();
        if (m_form.rows().size() != before)
            sizeForm(); // found devices make the list longer
    };
}

TForm_CON::~TForm_CON() { m_scan.onChanged = nullptr; }

void TForm_CON::showForm()
{
    m_filling = true;
    m_form.fill();
    TForm_Shell::showForm();
    m_filling = false;
}

void TForm_CON::setTexts()
{
    setHeader(m_form.header());
    m_form.refresh();
    showRows();
}

void TForm_CON::showRows()
{
    setRows(m_form.rows());
    placeIndicator();
}

void TForm_CON::placeIndicator()
{
    ShellRow *scanRow = item(ConnectionForm::RowScan);
    if (!scanRow)
        return;
    // The rows are rebuilt when their number changes; the indicator lives in the scan row.
    if (!AniIndicator_CON_Scan || AniIndicator_CON_Scan->parentWidget() != scanRow) {
        AniIndicator_CON_Scan = new QProgressBar(scanRow);
        AniIndicator_CON_Scan->setObjectName(QStringLiteral("AniIndicator_CON_Scan"));
        AniIndicator_CON_Scan->setRange(0, 0); // busy: the bar runs to and fro
        AniIndicator_CON_Scan->setTextVisible(false);
        AniIndicator_CON_Scan->setFixedSize(56, 8);
        scanRow->addSideWidget(AniIndicator_CON_Scan);
    }
    AniIndicator_CON_Scan->setVisible(m_scan.busy());
}

} // namespace qn
