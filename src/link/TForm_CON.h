#pragma once
// The connection form: the automatic-connection and background switches, the serial port, the
// Bluetooth device, the scan row with its busy indicator, and the devices a scan found.

#include "link/ConnectionForm.h"
#include "ui/TForm_Shell.h"

#include <QPointer>

class QProgressBar;

namespace qn {

class BluetoothScan;

class TForm_CON final : public TForm_Shell {
    Q_OBJECT
public:
    TForm_CON(QWidget *mainWindow, const STS_Record &settings, ConnectionForm &form, BluetoothScan &scan);
    ~TForm_CON() override;

    void showForm() override;
    void setTexts() override;
    ConnectionForm &model() const { return m_form; }

    // The scan indicator, shown and running while a scan or pairing runs.
    QPointer<QProgressBar> AniIndicator_CON_Scan;

    // A row asked for a picker: ConnectionForm::Click::PortPicker or DevicePicker.
    std::function<void(ConnectionForm::Click picker)> onPicker;

private:
    void showRows();
    void placeIndicator();

    ConnectionForm &m_form;
    BluetoothScan &m_scan;
    bool m_filling = false;
};

} // namespace qn
