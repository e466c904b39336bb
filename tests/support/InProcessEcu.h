#pragma once
// The simulated ECU in-process for tests of the program's rules: one named serial port that leads
// to the simulator through a loopback in virtual time, and no Bluetooth adapter.

#include "SimLoopback.h"
#include "link/Connection.h"
#include "link/DeviceLink.h"

#include <memory>

namespace qn::test {

struct SimPorts : PortAccess {
    VirtualClock &clock;
    sim::EcuResponder &ecu;
    QString name = QStringLiteral("/dev/ttySIM");
    SimPorts(VirtualClock &c, sim::EcuResponder &e) : clock(c), ecu(e) {}
    QStringList ports() override { return {name}; }
    bool present(const QString &p) override { return p == name; }
    std::unique_ptr<Transport> open(const QString &, MessageSink *) override
    {
        return std::make_unique<sim::SimLoopback>(clock, ecu);
    }
    QString nameOf(const Transport &) const override { return name; }
};

struct NoBluetooth : BluetoothAccess {
    bool available() override { return false; }
    bool isPaired(const QString &) override { return false; }
    std::unique_ptr<BluetoothSocket> createSocket(const QString &) override { return nullptr; }
    std::vector<BluetoothDevice> pairedDevices() override { return {}; }
    bool startDiscovery(int) override { return false; }
    void stopDiscovery() override {}
    std::vector<BluetoothDevice> discoveredDevices() override { return {}; }
    bool requestPairing(const QString &) override { return false; }
};

} // namespace qn::test
