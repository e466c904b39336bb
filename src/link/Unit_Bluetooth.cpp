/*
 * Connects to the serial-port service over RFCOMM and manages the local adapter for availability,
 * paired-device listing, discovery and pairing. In RfcommSocket, connectSocket stores the done
 * callback and links three socket signals that all lead to finish, which reports the outcome once;
 * close cuts those links before aborting. PlatformBluetooth creates the adapter at first use with
 * Bluetooth warnings muted, and reports only the outcome for the address stored by requestPairing.
 * It reads paired devices from BlueZ over the system bus and runs one classic discovery at a time,
 * bounded by a single-shot timer. discoveryEnded reports each discovery's end once.
 */
#include "link/Unit_Bluetooth.h"

#include <QBluetoothAddress>
#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QBluetoothLocalDevice>
#include <QBluetoothSocket>
#include <QBluetoothUuid>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QLoggingCategory>
#include <QTimer>

namespace qn {

// ---- RfcommSocket ----

RfcommSocket::RfcommSocket(const QString &address)
    : m_address(address), m_socket(std::make_unique<QBluetoothSocket>(QBluetoothServiceInfo::RfcommProtocol))
{
    // The serial-port service of the module is opened without link security.
    m_socket->setPreferredSecurityFlags(QBluetooth::Security::NoSecurity);
}

// close runs here, so the done callback is dropped and the links are cut before the socket goes.
RfcommSocket::~RfcommSocket() { close(); }

bool RfcommSocket::isConnected() const
{
    return m_socket && m_socket->state() == QBluetoothSocket::SocketState::ConnectedState;
}

void RfcommSocket::connectSocket(std::function<void(bool connected)> done)
{
    if (!m_socket) {
        if (done)
            done(false);
        return;
    }
    const QBluetoothAddress device(m_address);
    // An address that does not parse, or a missing socket, reports failure synchronously, before
    // connectSocket returns.
    if (device.isNull()) {
        if (done)
            done(false);
        return;
    }
    m_done = std::move(done);
    m_connecting = true;
    QBluetoothSocket *s = m_socket.get();
    // One failed attempt can raise several of these signals, for example an error followed by a
    // change to UnconnectedState. The m_connecting guard in finish lets only the first one
    // through. The links are kept so close can cut them.
    m_links.push_back(QObject::connect(s, &QBluetoothSocket::connected, s, [this] { finish(true); }));
    m_links.push_back(QObject::connect(s, &QBluetoothSocket::errorOccurred, s,
                                       [this](QBluetoothSocket::SocketError) { finish(false); }));
    m_links.push_back(QObject::connect(s, &QBluetoothSocket::stateChanged, s, [this](QBluetoothSocket::SocketState st) {
        if (st == QBluetoothSocket::SocketState::UnconnectedState)
            finish(false);
    }));
    s->connectToService(device, QBluetoothUuid(QString::fromLatin1(SppServiceUuid)), QIODevice::ReadWrite);
}

void RfcommSocket::finish(bool connected)
{
    // Signals that come after the first outcome, or after close, stop here.
    if (!m_connecting)
        return;
    m_connecting = false;
    // The callback may release this socket; nothing of it is touched afterwards.
    std::function<void(bool)> done = std::move(m_done);
    // The state of a moved-from std::function is unspecified, so it is cleared explicitly.
    m_done = nullptr;
    if (done)
        done(connected);
}

bool RfcommSocket::write(const QByteArray &bytes)
{
    if (!isConnected())
        return false;
    // A write the socket only partly accepts counts as a failure.
    return m_socket->write(bytes) == bytes.size();
}

bool RfcommSocket::poll(QByteArray &out)
{
    // Cleared first, so a false result never carries old bytes.
    out.clear();
    if (!m_socket)
        return false;
    // Bytes that arrived before the connection dropped still count.
    if (m_socket->bytesAvailable() > 0) {
        out = m_socket->readAll();
        return true;
    }
    // True with empty out means the socket is still connected but nothing has arrived.
    return isConnected();
}

void RfcommSocket::close()
{
    onRead = nullptr;
    m_done = nullptr;
    m_connecting = false;
    for (const QMetaObject::Connection &c : m_links)
        QObject::disconnect(c);
    m_links.clear();
    // The abort comes after the links are cut, so the UnconnectedState it causes calls no lambda
    // and no done callback.
    if (m_socket && m_socket->state() != QBluetoothSocket::SocketState::UnconnectedState)
        m_socket->abort();
}

// ---- PlatformBluetooth ----

namespace {

// Holds the filter that was installed before quietLocalDevice. It is chained so that filter still
// runs, and it is non-null only while the adapter is being built.
QLoggingCategory::CategoryFilter g_filterBefore = nullptr;

// While the adapter is looked for: QtBluetooth's warnings (and the one it gives without a
// category) are not printed. A machine without BlueZ or without an adapter would otherwise say so
// on standard error at every start; the connection form says it where the user looks for it.
void quietBluetooth(QLoggingCategory *category)
{
    if (g_filterBefore)
        g_filterBefore(category);
    // By name: the filter runs under the registry's lock, which asking for the default category
    // could take again.
    if (qstrncmp(category->categoryName(), "qt.bluetooth", 12) == 0 || qstrcmp(category->categoryName(), "default") == 0)
        category->setEnabled(QtWarningMsg, false);
}

std::unique_ptr<QBluetoothLocalDevice> quietLocalDevice()
{
    // installFilter returns the previous filter, which is restored right after the adapter is
    // built, so only that construction is muted.
    g_filterBefore = QLoggingCategory::installFilter(quietBluetooth);
    auto device = std::make_unique<QBluetoothLocalDevice>();
    QLoggingCategory::installFilter(g_filterBefore);
    g_filterBefore = nullptr;
    return device;
}

} // namespace

PlatformBluetooth::PlatformBluetooth() = default;
PlatformBluetooth::~PlatformBluetooth() = default;

QBluetoothLocalDevice &PlatformBluetooth::local()
{
    // Built once, so the two signal connections below are made only once.
    if (!m_local) {
        m_local = quietLocalDevice();
        QBluetoothLocalDevice *dev = m_local.get();
        // The outcome of a pairing request: paired (or, for a device that pairs without a bond,
        // authorised), refused by the device or the user, or failed.
        QObject::connect(dev, &QBluetoothLocalDevice::pairingFinished, dev,
                         [this](const QBluetoothAddress &address, QBluetoothLocalDevice::Pairing pairing) {
                             const QString a = address.toString();
                             // Only the outcome for the address stored by requestPairing is
                             // reported. Clearing m_pairing makes that happen once.
                             if (a.compare(m_pairing, Qt::CaseInsensitive) != 0)
                                 return;
                             m_pairing.clear();
                             if (onPairingFinished)
                                 onPairingFinished(a, pairing != QBluetoothLocalDevice::Unpaired);
                         });
        QObject::connect(dev, &QBluetoothLocalDevice::errorOccurred, dev,
                         [this](QBluetoothLocalDevice::Error error) {
                             // Only a pairing error while a pairing is pending counts as that
                             // pairing failing. Other adapter errors are ignored.
                             if (error != QBluetoothLocalDevice::PairingError || m_pairing.isEmpty())
                                 return;
                             const QString a = m_pairing;
                             m_pairing.clear();
                             if (onPairingFinished)
                                 onPairingFinished(a, false);
                         });
    }
    return *m_local;
}

bool PlatformBluetooth::available()
{
    QBluetoothLocalDevice &dev = local();
    // Every other query here is gated on this check.
    return dev.isValid() && dev.hostMode() != QBluetoothLocalDevice::HostPoweredOff;
}

bool PlatformBluetooth::isPaired(const QString &address)
{
    const QBluetoothAddress device(address);
    if (device.isNull() || !available())
        return false;
    // Any status other than Unpaired counts, including an authorised pairing.
    return local().pairingStatus(device) != QBluetoothLocalDevice::Unpaired;
}

std::unique_ptr<BluetoothSocket> PlatformBluetooth::createSocket(const QString &address)
{
    // Null when the address is invalid or the adapter is unavailable, so the caller must check the
    // result.
    if (QBluetoothAddress(address).isNull() || !available())
        return nullptr;
    return std::make_unique<RfcommSocket>(address);
}

namespace {

constexpr char BluezService[] = "org.bluez";
constexpr char BluezDevice[] = "org.bluez.Device1";
// The bus call below blocks the calling thread for up to this long.
constexpr int BusTimeoutMs = 1000;

} // namespace

std::vector<BluetoothDevice> PlatformBluetooth::pairedDevices()
{
    std::vector<BluetoothDevice> out;
    if (!available())
        return out;
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return out;
    const QDBusMessage call =
        QDBusMessage::createMethodCall(QLatin1String(BluezService), QStringLiteral("/"),
                                       QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                                       QStringLiteral("GetManagedObjects"));
    const QDBusMessage reply = bus.call(call, QDBus::Block, BusTimeoutMs);
    // An error reply, an empty reply or a reply of another shape yields an empty list.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty() ||
        reply.signature() != QLatin1String("a{oa{sa{sv}}}"))
        return out;
    // object path -> interface -> property -> value
    const QDBusArgument tree = reply.arguments().constFirst().value<QDBusArgument>();
    tree.beginMap();
    while (!tree.atEnd()) {
        QDBusObjectPath path;
        tree.beginMapEntry();
        tree >> path;
        tree.beginMap();
        while (!tree.atEnd()) {
            QString interface;
            QVariantMap props;
            tree.beginMapEntry();
            tree >> interface >> props;
            // The entry is closed before the filters below, so skipping an interface with continue
            // leaves the reader at the next entry.
            tree.endMapEntry();
            if (interface != QLatin1String(BluezDevice) || !props.value(QStringLiteral("Paired")).toBool())
                continue;
            const QString address = props.value(QStringLiteral("Address")).toString();
            if (QBluetoothAddress(address).isNull())
                continue;
            // The alias is preferred and the name is the fallback. The name can still end up
            // empty.
            QString name = props.value(QStringLiteral("Alias")).toString();
            if (name.isEmpty())
                name = props.value(QStringLiteral("Name")).toString();
            out.push_back(BluetoothDevice{name, address});
        }
        tree.endMap();
        tree.endMapEntry();
    }
    tree.endMap();
    return out;
}

bool PlatformBluetooth::startDiscovery(int timeoutMs)
{
    if (!available())
        return false;
    // The agent, its links and the timer are created on the first discovery and reused afterwards.
    if (!m_agent) {
        m_agent = std::make_unique<QBluetoothDeviceDiscoveryAgent>();
        QBluetoothDeviceDiscoveryAgent *agent = m_agent.get();
        // Finishing, cancelling and failing all end in discoveryEnded, whose m_discovering guard
        // reports each discovery once.
        QObject::connect(agent, &QBluetoothDeviceDiscoveryAgent::finished, agent, [this] { discoveryEnded(); });
        QObject::connect(agent, &QBluetoothDeviceDiscoveryAgent::canceled, agent, [this] { discoveryEnded(); });
        QObject::connect(agent, &QBluetoothDeviceDiscoveryAgent::errorOccurred, agent,
                         [this](QBluetoothDeviceDiscoveryAgent::Error) { discoveryEnded(); });
        m_discoveryLimit = std::make_unique<QTimer>();
        m_discoveryLimit->setSingleShot(true);
        QObject::connect(m_discoveryLimit.get(), &QTimer::timeout, agent, [this] {
            // The platform's own limit applies to low-energy searches only on some stacks.
            if (m_agent && m_agent->isActive())
                m_agent->stop();
        });
    }
    // A second call during a discovery returns true without restarting the timer.
    if (m_agent->isActive())
        return true; // one discovery at a time
    m_agent->setLowEnergyDiscoveryTimeout(timeoutMs);
    m_discovering = true;
    m_agent->start(QBluetoothDeviceDiscoveryAgent::ClassicMethod);
    // A start that fails at once is seen here, with an error set and the agent not active.
    if (m_agent->error() != QBluetoothDeviceDiscoveryAgent::NoError && !m_agent->isActive()) {
        m_discovering = false;
        return false;
    }
    // Example: startDiscovery(10000) stops the agent after 10 s. The stop emits canceled, which
    // ends in discoveryEnded.
    m_discoveryLimit->start(timeoutMs);
    return true;
}

void PlatformBluetooth::discoveryEnded()
{
    if (!m_discovering)
        return;
    m_discovering = false;
    // Stops the timer when the discovery ended before it.
    if (m_discoveryLimit)
        m_discoveryLimit->stop();
    if (onDiscoveryFinished)
        onDiscoveryFinished();
}

void PlatformBluetooth::stopDiscovery()
{
    // When no agent is running, discoveryEnded is called directly. It reports only if a discovery
    // is still marked as running.
    if (m_agent && m_agent->isActive())
        m_agent->stop();
    else
        discoveryEnded();
}

std::vector<BluetoothDevice> PlatformBluetooth::discoveredDevices()
{
    std::vector<BluetoothDevice> out;
    if (!m_agent)
        return out;
    // Called before any discovery, this returns an empty list.
    for (const QBluetoothDeviceInfo &info : m_agent->discoveredDevices()) {
        // The serial link is classic Bluetooth: low-energy-only devices cannot carry it.
        if (!(info.coreConfigurations() & QBluetoothDeviceInfo::BaseRateCoreConfiguration) &&
            info.coreConfigurations() != QBluetoothDeviceInfo::UnknownCoreConfiguration)
            continue;
        out.push_back(BluetoothDevice{info.name(), info.address().toString()});
    }
    return out;
}

bool PlatformBluetooth::requestPairing(const QString &address)
{
    const QBluetoothAddress device(address);
    if (device.isNull() || !available())
        return false;
    // Stored as QBluetoothAddress formats it, for the pairingFinished comparison. This replaces
    // any pairing still pending.
    m_pairing = device.toString();
    local().requestPairing(device, QBluetoothLocalDevice::Paired);
    // True only means the request was sent. The outcome arrives through onPairingFinished.
    return true;
}

} // namespace qn
