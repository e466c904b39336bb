#pragma once
// A program core (AppCore) for tests, in virtual time, with the simulated ECU behind a serial port
// (/dev/ttySIM) and a fake Bluetooth layer whose sockets lead to the same ECU.

#include "EcuModel.h"
#include "EcuResponder.h"
#include "FakeBluetooth.h"
#include "InProcessEcu.h"
#include "SimLoopback.h"
#include "app/AppCore.h"
#include "ui/Folders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace qn::test {


struct AppHarness {
    QTemporaryDir dir;
    VirtualClock clock;
    sim::EcuModel model{5};
    sim::EcuResponder ecu{model};
    SimPorts ports{clock, ecu};
    FakeBluetooth bluetooth{clock};
    Paths paths;
    std::unique_ptr<AppCore> core;
    std::vector<QString> messages; // every message shown, in order

    AppHarness()
    {
        paths = computeDevelopmentPaths(dir.filePath("qndiag"), dir.path(), QLatin1Char('/'));
        QDir(dir.path()).mkpath(QStringLiteral("Language"));
        QDir(dir.path()).mkpath(QStringLiteral("Styles"));
        QFile::copy(QStringLiteral(QN_RESOURCES "/qndiag.dat"), paths.temperatureFile);
        bluetooth.line = [this] { return std::make_unique<sim::SimLoopback>(clock, ecu); };
    }
    void write(const QString &relative, const QByteArray &bytes)
    {
        QFile f(dir.filePath(relative));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    // The core as the program builds it, before the window shows.
    AppCore &start()
    {
        core = std::make_unique<AppCore>(AppCore::Deps{clock, paths, ports, bluetooth, QStringLiteral("en"), 1280, 800, {}});
        core->settings.sts.Run_App = true;
        uint64_t last = 0;
        core->messages.onChanged = [this, last]() mutable {
            if (core->messages.visible() && core->messages.serial() != last) {
                last = core->messages.serial();
                messages.push_back(core->messages.text());
            }
        };
        return *core;
    }
    bool shown(const QString &text) const { return std::find(messages.begin(), messages.end(), text) != messages.end(); }
};

} // namespace qn::test
