/*
 * Finds and pairs Bluetooth devices for the connection form, driven by two 100 ms timers whose
 * enabled state is what scanning() and pairing() report. start() seeds the seen addresses with the
 * paired devices and starts the platform's discovery; each discovery tick counts down the status
 * and lists new devices, until the platform's finish callback or the grace limit calls
 * endOfDiscovery(). pair() asks the platform to pair, then the pairing tick polls the paired
 * devices while pairingFinished() takes the platform's answer. Either path ends in paired(), which
 * writes the device into the settings and asks the connection to connect it.
 */
#include "link/BluetoothScan.h"

#include "ui/Language.h"
#include "ui/STS_Record.h"

namespace qn {

namespace {

// Addresses are compared as trimmed upper case, so " aa:bb" and "AA:BB" count as one device.
QString key(const QString &address) { return address.trimmed().toUpper(); }

} // namespace

BluetoothScan::BluetoothScan(Deps deps)
    : Timer_Discovery(deps.timers, TickMs), Timer_Pairing(deps.timers, TickMs), m_deps(deps)
{
    Timer_Discovery.onTimer = [this] { discoveryTick(); };
    Timer_Pairing.onTimer = [this] { pairingTick(); };
    m_deps.bluetooth.onDiscoveryFinished = [this] { endOfDiscovery(); };
    m_deps.bluetooth.onPairingFinished = [this](const QString &a, bool ok) { pairingFinished(a, ok); };
}

BluetoothScan::~BluetoothScan()
{
    // Cleared so that a late platform callback never reaches a destroyed scan.
    m_deps.bluetooth.onDiscoveryFinished = nullptr;
    m_deps.bluetooth.onPairingFinished = nullptr;
}

void BluetoothScan::stopTimers()
{
    Timer_Discovery.setEnabled(false);
    Timer_Pairing.setEnabled(false);
}

void BluetoothScan::setStatus(bool busy, const QString &text)
{
    m_busy = busy;
    m_status = text;
    if (onChanged)
        onChanged();
}

QString BluetoothScan::countdownText(const QString &what, int counter) const
{
    // The counter is in 100 ms ticks: 176 shows as "17.6".
    return what + QLatin1Char(' ') + QString::number(counter / 10.0, 'f', 1) + QLatin1Char(' ') +
           m_deps.language.ready().DIM_sec;
}

void BluetoothScan::start()
{
    BluetoothAccess &bt = m_deps.bluetooth;
    if (!bt.available() || scanning())
        return;
    // Stopping the pairing timer and clearing the address gives up a watched pairing.
    stopTimers();
    m_pairAddress.clear();
    m_found.clear();
    m_seen.clear();
    // Paired devices are marked seen first, so they never appear among the found ones.
    for (const BluetoothDevice &d : bt.pairedDevices())
        m_seen << key(d.address);
    if (!bt.startDiscovery(DiscoveryTimeoutMs)) {
        // Most often the user may not search for devices on this computer.
        setStatus(false, m_deps.language.text(QStringLiteral("MSG_RequestPermissions")));
        return;
    }
    m_scanCounter = ScanCountdown;
    m_scanTicks = 0;
    Timer_Discovery.setEnabled(true);
    setStatus(true, m_deps.language.ready().Progress_Scanning);
}

void BluetoothScan::discoveryTick()
{
    // Off during the tick and on again only when the scan goes on; on the grace path scanning() is
    // already false, so m_busy decides.
    Timer_Discovery.setEnabled(false);
    ++m_scanTicks;
    // 220 ticks of 100 ms reach 20000 + 2000 ms.
    if (m_scanTicks * TickMs >= DiscoveryTimeoutMs + DiscoveryGraceMs) {
        // The platform has not ended its discovery: end it here.
        m_deps.bluetooth.stopDiscovery();
        if (scanning() || m_busy)
            endOfDiscovery();
        return;
    }
    Timer_Discovery.setEnabled(true);
    // At 0 the countdown stops, but the scan runs on until it ends.
    if (m_scanCounter > 0) {
        --m_scanCounter;
        m_status = countdownText(m_deps.language.ready().Progress_Scanning, m_scanCounter);
    }
    refreshFound();
    if (onChanged)
        onChanged();
}

void BluetoothScan::refreshFound()
{
    for (const BluetoothDevice &d : m_deps.bluetooth.discoveredDevices()) {
        const QString k = key(d.address);
        if (k.isEmpty() || m_seen.contains(k))
            continue;
        m_seen << k;
        m_found.push_back(d);
    }
}

void BluetoothScan::endOfDiscovery()
{
    // A discovery that ends while a pairing is watched leaves the pairing's status alone.
    if (pairing())
        return;
    // Busy with no pair address is the grace path; a second call after stopDiscovery finds m_busy
    // false and does nothing.
    const bool wasScanning = scanning() || (m_busy && m_pairAddress.isEmpty());
    if (!wasScanning)
        return;
    Timer_Discovery.setEnabled(false);
    refreshFound();
    m_seen.clear();
    setStatus(false, m_deps.language.ready().Complete_Scanning);
}

void BluetoothScan::pair(const QString &address)
{
    stopTimers();
    m_pairAddress = address;
    if (!m_deps.bluetooth.requestPairing(address)) {
        m_pairAddress.clear();
        setStatus(false, m_deps.language.ready().Error_Pairing);
        return;
    }
    m_pairCounter = PairingCountdown;
    Timer_Pairing.setEnabled(true);
    setStatus(true, m_deps.language.ready().Progress_Pairing);
}

QString BluetoothScan::nameOf(const QString &address) const
{
    for (const BluetoothDevice &d : m_found)
        if (key(d.address) == key(address))
            return d.name;
    return QString();
}

void BluetoothScan::pairingTick()
{
    Timer_Pairing.setEnabled(false);
    // Each tick checks whether the device has become paired, taking the found device's name when
    // the platform gives none.
    for (const BluetoothDevice &d : m_deps.bluetooth.pairedDevices()) {
        if (key(d.address) == key(m_pairAddress)) {
            paired(BluetoothDevice{d.name.isEmpty() ? nameOf(d.address) : d.name, d.address});
            return;
        }
    }
    // Starting at 200, the counter reaches 0 after 200 ticks; the 201st tick gives up, about 20 s
    // in.
    if (m_pairCounter <= 0) {
        m_pairAddress.clear();
        setStatus(false, m_deps.language.ready().Error_Pairing);
        return;
    }
    --m_pairCounter;
    Timer_Pairing.setEnabled(true);
    setStatus(true, countdownText(m_deps.language.ready().Progress_Pairing, m_pairCounter));
}

void BluetoothScan::pairingFinished(const QString &address, bool ok)
{
    // An answer for another address, or after the watch ended, is ignored.
    if (!pairing() || key(address) != key(m_pairAddress))
        return;
    Timer_Pairing.setEnabled(false);
    if (!ok) {
        // Refused by the device or the user, or failed: said at once, not after the 20 s.
        m_pairAddress.clear();
        setStatus(false, m_deps.language.ready().Error_Pairing);
        return;
    }
    QString name = nameOf(address);
    // A name the platform gives for the paired device wins over the found one's.
    for (const BluetoothDevice &d : m_deps.bluetooth.pairedDevices())
        if (key(d.address) == key(address) && !d.name.isEmpty())
            name = d.name;
    paired(BluetoothDevice{name, m_pairAddress});
}

void BluetoothScan::paired(const BluetoothDevice &device)
{
    m_pairAddress.clear();
    STS_Record &s = m_deps.settings;
    // The address stands in as the name when no name is known.
    s.CON_Name = device.name.isEmpty() ? device.address : device.name;
    s.CON_Addr = device.address;
    s.CON_Type = true;
    // The device is paired now: it is no longer a found one.
    std::erase_if(m_found, [&](const BluetoothDevice &d) { return key(d.address) == key(device.address); });
    setStatus(false, m_deps.language.ready().Complete_Pairing);
    // Last, because the connection reads CON_Addr just written.
    m_deps.connection.deviceChosen();
}

void BluetoothScan::clearFound()
{
    m_found.clear();
    // A running scan or pairing keeps its text.
    if (!m_busy)
        m_status.clear();
    if (onChanged)
        onChanged();
}

} // namespace qn
