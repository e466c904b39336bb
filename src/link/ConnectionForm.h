#pragma once
// The connection form's rows and what a click on them does: the automatic-connection and
// background switches, the serial port and the Bluetooth device (each opening its picker), the
// scan row with its status, and the devices a scan found (a click pairs one). TForm_CON shows the
// rows and forwards the clicks.

#include "ui/FormRow.h"

#include <QString>
#include <vector>

namespace qn {

class BluetoothAccess;
class BluetoothScan;
class DeviceLink;
class EventQueue;
class Language;
struct STS_Record;

class ConnectionForm {
public:
    enum Row { RowAuto, RowBGnd, RowPort, RowBluetooth, RowScan, FixedRows };

    struct Deps {
        Language &language;
        STS_Record &settings;
        BluetoothAccess &bluetooth;
        BluetoothScan &scan;
        DeviceLink &link;   // connected flag, pending scan flag
        EventQueue &events; // event 9 starts the scan
    };

    explicit ConnectionForm(Deps deps);

    // The header: the text of the settings menu's first row.
    QString header() const;
    // Showing the form: the devices of an earlier scan go, the rows are built anew.
    void fill();
    // The rows again from the settings and the scan (after a choice or a scan step).
    void refresh();
    const std::vector<FormRow> &rows() const { return m_rows; }
    // Without a radio the Bluetooth and scan rows stay, disabled, and say so.
    bool bluetoothAvailable() const { return m_available; }

    enum class Click {
        None,         // nothing to do (disabled row, or out of range)
        Toggled,      // a switch changed; the rows show it
        PortPicker,   // open the selection form with the serial ports
        DevicePicker, // open the selection form with the paired devices
        ScanQueued,   // the scan starts in 100 ms, or after the next answer while connected
        Pairing,      // a found device is being paired
    };
    Click click(int row);

    // The detail of the Bluetooth row (also the settings menu's connection summary uses the same
    // pairing test): name and address of a paired device, else the text of "Not_Paired".
    static QString deviceDetail(const STS_Record &s, const Language &language, BluetoothAccess &bluetooth);
    // What a Bluetooth row says when there is no radio.
    static QString notAvailableText(const Language &language);

private:
    FormRow switchRow(const QString &key, bool on) const;

    Deps m_deps;
    std::vector<FormRow> m_rows;
    bool m_available = false;
};

} // namespace qn
