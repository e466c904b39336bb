#pragma once
// A Bluetooth layer for tests, in the timer host's time: a radio that may be missing, paired
// devices, a discovery in which devices appear at given times and which the platform ends (or
// never ends), pairing that the device accepts, refuses or never answers, and sockets whose line
// the test provides (a loopback to the simulated ECU, for example).

#include "link/Connection.h"
#include "platform/TTimer.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace qn::test {

struct FakeSocket : BluetoothSocket {
    FakeSocket(QString a, std::unique_ptr<Transport> l, bool fails) : addr(std::move(a)), line(std::move(l)), failConnect(fails)
    {
        // Without a line, nothing can be read and connectSocket never succeeds.
        if (line)
            line->onRead = [this](const QByteArray &b) { buffer += b; };
    }
    QString address() const override { return addr; }
    void connectSocket(std::function<void(bool)> done) override
    {
        // The result is reported at once, inside the call, so no connecting state is ever visible.
        connected = !failConnect && line;
        if (done)
            done(connected);
    }
    bool isConnected() const override { return connected; }
    bool isConnecting() const override { return false; }
    bool write(const QByteArray &b) override { return connected && line->write(b); }
    bool inError() const override { return false; }
    bool poll(QByteArray &out) override
    {
        // Hands over every byte read since the last poll. The return value says whether the socket
        // is still connected, not whether any bytes came.
        out = buffer;
        buffer.clear();
        return connected;
    }
    void close() override
    {
        connected = false;
        if (line)
            line->close();
    }

    QString addr;
    std::unique_ptr<Transport> line;
    bool failConnect;
    bool connected = false;
    QByteArray buffer;
};

struct FakeBluetooth : BluetoothAccess {
    enum class Answer { Accept, Refuse, Silent, RequestFails };
    struct Nearby {
        int atMs; // after the discovery started
        BluetoothDevice device;
    };

    explicit FakeBluetooth(TimerHost &host) : clock(host), discoveryEnd(host), pairingDone(host)
    {
        discoveryEnd.onTimer = [this] {
            // One-shot: the timer turns itself off so the discovery finishes only once.
            discoveryEnd.setEnabled(false);
            discovering = false;
            if (onDiscoveryFinished)
                onDiscoveryFinished();
        };
        pairingDone.onTimer = [this] {
            pairingDone.setEnabled(false);
            const QString a = pairingAddress;
            // With a Silent answer, the timer stops without pairing or calling back, so the caller
            // waits with no answer.
            if (answer == Answer::Silent)
                return;
            if (answer == Answer::Accept)
                paired.push_back(BluetoothDevice{nameOf(a), a});
            if (onPairingFinished)
                onPairingFinished(a, answer == Answer::Accept);
        };
    }

    bool available() override { return radio; }
    bool isPaired(const QString &a) override
    {
        // Addresses match here whatever their case, while nameOf compares them exactly.
        if (!radio)
            return false;
        for (const BluetoothDevice &d : paired)
            if (d.address.compare(a, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }
    std::unique_ptr<BluetoothSocket> createSocket(const QString &a) override
    {
        if (!radio || !isPaired(a))
            return nullptr;
        // Records each address a socket was made for, so a test can count the connection attempts.
        created.push_back(a);
        return std::make_unique<FakeSocket>(a, line ? line() : nullptr, connectFails);
    }
    std::vector<BluetoothDevice> pairedDevices() override { return radio ? paired : std::vector<BluetoothDevice>{}; }
    bool startDiscovery(int timeoutMs) override
    {
        if (!radio || discoveryFails)
            return false;
        ++discoveries;
        discovering = true;
        startedAt = clock.nowMs();
        // The platform ends the discovery at the earlier of its own end and the caller's timeout:
        // with 15000 and 10000, after 10000 ms. With -1, no timer is armed and only stopDiscovery
        // ends it.
        const int end = endsAfterMs < 0 ? -1 : std::min(endsAfterMs, timeoutMs);
        if (end >= 0) {
            discoveryEnd.setInterval(end);
            discoveryEnd.setEnabled(true);
        }
        return true;
    }
    void stopDiscovery() override
    {
        // Counted even when no discovery runs; onDiscoveryFinished fires only for one that does.
        ++stops;
        if (!discovering)
            return;
        discoveryEnd.setEnabled(false);
        discovering = false;
        if (onDiscoveryFinished)
            onDiscoveryFinished();
    }
    std::vector<BluetoothDevice> discoveredDevices() override
    {
        std::vector<BluetoothDevice> out;
        // Lists the devices whose time has come. For a start at 1000 and now at 4000, since is
        // 3000: a device at 2500 is listed, one at 5000 is not. Before any start, startedAt is -1
        // and nothing is listed.
        const int64_t since = clock.nowMs() - startedAt;
        for (const Nearby &n : nearby)
            if (startedAt >= 0 && n.atMs <= since)
                out.push_back(n.device);
        return out;
    }
    bool requestPairing(const QString &a) override
    {
        // Recorded even when the request then fails.
        pairingRequests.push_back(a);
        if (!radio || answer == Answer::RequestFails)
            return false;
        // A second request before the answer replaces the address, so only the latest one is
        // answered.
        pairingAddress = a;
        pairingDone.setInterval(pairingMs);
        pairingDone.setEnabled(true);
        return true;
    }

    QString nameOf(const QString &a) const
    {
        for (const Nearby &n : nearby)
            if (n.device.address == a)
                return n.device.name;
        return QString();
    }

    TimerHost &clock;
    bool radio = true;
    std::vector<BluetoothDevice> paired;
    std::vector<Nearby> nearby;
    int endsAfterMs = 15000; // -1: the platform never ends the discovery
    bool discoveryFails = false;
    bool discovering = false;
    int discoveries = 0;
    int stops = 0;
    int64_t startedAt = -1;
    Answer answer = Answer::Accept;
    int pairingMs = 3000;
    QString pairingAddress;
    std::vector<QString> pairingRequests;
    std::function<std::unique_ptr<Transport>()> line;
    bool connectFails = false;
    std::vector<QString> created;
    TTimer discoveryEnd;
    TTimer pairingDone;
};

} // namespace qn::test
