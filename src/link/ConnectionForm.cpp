/*
 * Builds the connection form's rows from the settings, the Bluetooth adapter state and the latest
 * scan, and turns a click on a row into a settings change or an action for the caller. The fixed
 * rows are pushed in the order of the Row enum, so a clicked index maps straight to RowAuto
 * through RowScan, and found devices follow from FixedRows on. click() checks the index and the
 * enabled flag against m_rows, so refresh() must have built the rows first.
 */
#include "link/ConnectionForm.h"

#include "link/BluetoothScan.h"
#include "link/Connection.h"
#include "link/DeviceLink.h"
#include "records/EventQueue.h"
#include "ui/Language.h"
#include "ui/STS_Record.h"

namespace qn {

ConnectionForm::ConnectionForm(Deps deps) : m_deps(deps) {}

QString ConnectionForm::header() const { return m_deps.language.text(QStringLiteral("Connect_Type")); }

QString ConnectionForm::notAvailableText(const Language &language)
{
    return language.text(QStringLiteral("BT_No_Adapter"));
}

QString ConnectionForm::deviceDetail(const STS_Record &s, const Language &language, BluetoothAccess &bluetooth)
{
    // An empty address counts as not paired without asking the adapter.
    if (!s.CON_Addr.isEmpty() && bluetooth.isPaired(s.CON_Addr))
        return s.CON_Name + QLatin1Char(' ') + s.CON_Addr;
    return language.text(QStringLiteral("Not_Paired"));
}

FormRow ConnectionForm::switchRow(const QString &key, bool on) const
{
    const Language &l = m_deps.language;
    return FormRow{l.text(key), l.text(on ? QStringLiteral("Turned_On") : QStringLiteral("Turned_Off")),
                   on ? Accessory::Check : Accessory::None, true};
}

void ConnectionForm::fill()
{
    // Clearing the found devices before building means a reopened form lists only what a new scan
    // finds.
    m_deps.scan.clearFound();
    refresh();
}

void ConnectionForm::refresh()
{
    const Language &l = m_deps.language;
    const STS_Record &s = m_deps.settings;
    m_available = m_deps.bluetooth.available();
    Language::Session texts(m_deps.language);
    m_rows.clear();
    m_rows.push_back(switchRow(QStringLiteral("Connect_Auto"), s.CON_Auto));
    m_rows.push_back(switchRow(QStringLiteral("Connect_BGnd"), s.CON_BGnd));
    m_rows.push_back(FormRow{l.text(QStringLiteral("ComPort")), s.CON_Port, Accessory::More, true});
    const BluetoothScan &scan = m_deps.scan;
    // Without an adapter the two Bluetooth rows are still pushed, disabled, so the fixed row
    // indices never shift and clicks on them return None.
    if (m_available) {
        m_rows.push_back(FormRow{l.text(QStringLiteral("Bluetooth")), deviceDetail(s, l, m_deps.bluetooth),
                                 Accessory::More, true});
        const QString scanText = scan.statusText().isEmpty() ? l.text(QStringLiteral("Start_Scanning"))
                                                             : scan.statusText();
        // While the scan is busy the row loses its More accessory but stays enabled, so a click
        // still queues a scan.
        m_rows.push_back(FormRow{scanText, QString(), scan.busy() ? Accessory::None : Accessory::More, true});
        for (const BluetoothDevice &d : scan.found())
            m_rows.push_back(FormRow{d.name.isEmpty() ? d.address : d.name, d.address, Accessory::More, true});
    } else {
        m_rows.push_back(FormRow{l.text(QStringLiteral("Bluetooth")), notAvailableText(l), Accessory::None, false});
        m_rows.push_back(FormRow{l.text(QStringLiteral("Start_Scanning")), notAvailableText(l), Accessory::None, false});
    }
}

ConnectionForm::Click ConnectionForm::click(int row)
{
    if (row < 0 || row >= int(m_rows.size()) || !m_rows[size_t(row)].enabled)
        return Click::None;
    STS_Record &s = m_deps.settings;
    switch (row) {
    case RowAuto:
    case RowBGnd: {
        bool &setting = row == RowAuto ? s.CON_Auto : s.CON_BGnd;
        // The switch follows what the row shows, as the user sees it.
        setting = m_rows[size_t(row)].accessory != Accessory::Check;
        // Rebuilding the rows turns the Check accessory on or off, so the next click toggles from
        // the new state.
        refresh();
        return Click::Toggled;
    }
    case RowPort:
        return Click::PortPicker;
    case RowBluetooth:
        return Click::DevicePicker;
    case RowScan:
        // Otherwise the scan event is posted to run 100 ms later.
        if (m_deps.link.connected)
            m_deps.link.pendingScan = true; // the scan starts once the link is stopped at the next answer
        else
            m_deps.events.post(Connection::EvScan, 100);
        return Click::ScanQueued;
    default: {
        // Found devices start right after the fixed rows: row 5 is found()[0], row 6 is
        // found()[1].
        const size_t i = size_t(row - FixedRows);
        if (i >= m_deps.scan.found().size())
            return Click::None;
        m_deps.scan.pair(m_deps.scan.found()[i].address);
        return Click::Pairing;
    }
    }
}

} // namespace qn
