// The real Bluetooth layer on a machine without an adapter (the build machines have none): every
// operation answers at once that nothing is there, and nothing waits or crashes.

#include "link/Unit_Bluetooth.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace qn;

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
