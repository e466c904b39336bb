#pragma once
// Finding and pairing Bluetooth devices from the connection form. A scan runs the platform's
// discovery for at most 20 s and lists every device found that is not paired already; a click on a
// found device asks the platform to pair it and then watches the paired devices for up to 20 s.
// A device that pairs becomes the link's device and is connected at once (or at the next answer
// while a link is up). The scan row of the connection form shows the state: its text, and a busy
// indicator while a scan or pairing runs.

#include "link/Connection.h"
#include "platform/TTimer.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace qn {

class Language;
struct STS_Record;

class BluetoothScan {
public:
    static constexpr int TickMs = 100;
    static constexpr int DiscoveryTimeoutMs = 20000;
    // The on-screen countdown starts 12 % short of the 20 s, as the platform ends the discovery
    // somewhat before its limit.
    static constexpr int ScanCountdown = 200 - 24;
    static constexpr int PairingCountdown = 200;
    // A discovery that the platform does not end by itself is ended this long after its limit, so
    // that the form never stays busy.
    static constexpr int DiscoveryGraceMs = 2000;

    struct Deps {
        TimerHost &timers;
        BluetoothAccess &bluetooth;
        STS_Record &settings;     // CON_Type, CON_Name, CON_Addr of a newly paired device
        const Language &language; // the ready strings of the status texts
        Connection &connection;   // a paired device is connected at once
    };

    explicit BluetoothScan(Deps deps);
    ~BluetoothScan();
    BluetoothScan(const BluetoothScan &) = delete;
    BluetoothScan &operator=(const BluetoothScan &) = delete;

    // Event 9. Nothing without a radio; nothing while a scan runs (one scan at a time). A pairing
    // that is being watched is given up.
    void start();
    // A click on a found device (by address).
    void pair(const QString &address);
    // The connection form is shown again: the devices of an earlier scan go, and an idle status
    // returns to "Start scanning".
    void clearFound();

    bool scanning() const { return Timer_Discovery.enabled(); }
    bool pairing() const { return Timer_Pairing.enabled(); }
    // The indicator spins while busy; the scan row shows no arrow then.
    bool busy() const { return m_busy; }
    // The scan row's text; empty while nothing has happened since the form was shown.
    const QString &statusText() const { return m_status; }
    // Devices found by this scan that were not paired or seen before, in the order found.
    const std::vector<BluetoothDevice> &found() const { return m_found; }

    // After every change of the status or the found devices.
    std::function<void()> onChanged;

    TTimer Timer_Discovery;
    TTimer Timer_Pairing;

private:
    void discoveryTick();
    void pairingTick();
    void endOfDiscovery();
    void pairingFinished(const QString &address, bool paired);
    void refreshFound();
    void paired(const BluetoothDevice &device);
    void stopTimers();
    void setStatus(bool busy, const QString &text);
    QString countdownText(const QString &what, int counter) const;
    QString nameOf(const QString &address) const;

    Deps m_deps;
    bool m_busy = false;
    QString m_status;
    std::vector<BluetoothDevice> m_found;
    QStringList m_seen; // addresses already listed (upper case)
    int m_scanCounter = 0;
    int m_scanTicks = 0;
    int m_pairCounter = 0;
    QString m_pairAddress;
};

} // namespace qn
