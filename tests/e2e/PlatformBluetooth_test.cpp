// The real Bluetooth layer on a machine without an adapter (the build machines have none): every
// operation answers at once that nothing is there, and nothing waits or crashes.

#include "link/Unit_Bluetooth.h"

#include <QCoreApplication>
#include <QStringList>
#include <gtest/gtest.h>

using namespace qn;

namespace {
QStringList g_printed;
void collect(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type != QtDebugMsg)
        g_printed << text;
}
} // namespace

// Looking for an adapter that is not there prints nothing on standard error, at this start or any
// other: the connection form says it where the user looks. (QtBluetooth says it once a process,
// so this runs before anything else here asks for the adapter.)
TEST(PlatformBluetooth, NoAdapterIsNotReportedOnStandardError)
{
    g_printed.clear();
    const QtMessageHandler before = qInstallMessageHandler(collect);
    PlatformBluetooth bt;
    const bool available = bt.available();
    qWarning("the program's own warnings still come through");
    qInstallMessageHandler(before);
    if (available)
        GTEST_SKIP() << "this machine has a Bluetooth adapter";
    EXPECT_EQ(g_printed, QStringList{QStringLiteral("the program's own warnings still come through")});
}

TEST(PlatformBluetooth, WithoutAnAdapterEveryOperationSaysNoAtOnce)
{
    PlatformBluetooth bt;
    if (bt.available())
        GTEST_SKIP() << "this machine has a Bluetooth adapter";
    bool finished = false;
    bt.onDiscoveryFinished = [&] { finished = true; };
    EXPECT_FALSE(bt.isPaired(QStringLiteral("00:11:22:33:44:55")));
    EXPECT_TRUE(bt.pairedDevices().empty());
    EXPECT_FALSE(bt.startDiscovery(20000));
    bt.stopDiscovery();
    EXPECT_TRUE(bt.discoveredDevices().empty());
    EXPECT_FALSE(bt.requestPairing(QStringLiteral("00:11:22:33:44:55")));
    EXPECT_EQ(bt.createSocket(QStringLiteral("00:11:22:33:44:55")), nullptr);
    EXPECT_EQ(bt.createSocket(QStringLiteral("not an address")), nullptr);
    QCoreApplication::processEvents();
    EXPECT_FALSE(finished); // no discovery ran, none ends
}
