#include "app/DemoEcu.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>

namespace qn {

namespace {

// The private folders of the demo ECUs alive in this process. The toolkit ends the process with
// exit() when the display goes away, which runs no destructor of main's: an exit handler removes
// what is left.
std::set<std::string> &liveFolders()
{
    static std::set<std::string> *folders = new std::set<std::string>; // never destroyed: exit handlers use it
    return *folders;
}

void removeLiveFolders()
{
    for (const std::string &folder : liveFolders()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    liveFolders().clear();
}

void registerFolder(const QString &path)
{
    static const bool handlerInstalled = std::atexit(removeLiveFolders) == 0;
    (void)handlerInstalled;
    liveFolders().insert(QFile::encodeName(path).toStdString());
}

void unregisterFolder(const QString &path)
{
    liveFolders().erase(QFile::encodeName(path).toStdString());
}

} // namespace

DemoOverride applyDemoPort(STS_Record &sts, const QString &demoPort)
{
    DemoOverride saved{true, demoPort, sts.CON_Type, sts.CON_Port, sts.CON_Auto};
    sts.CON_Type = false;
    sts.CON_Port = demoPort;
    sts.CON_Auto = true;
    return saved;
}

void restoreUserConnection(STS_Record &sts, const DemoOverride &saved)
{
    if (!saved.active || sts.CON_Type || sts.CON_Port != saved.demoPort)
        return;
    sts.CON_Type = saved.type;
    sts.CON_Port = saved.port;
    sts.CON_Auto = saved.autoConnect;
}

DemoEcu::DemoEcu()
{
    if (m_dir.isValid())
        registerFolder(m_dir.path());
}

DemoEcu::~DemoEcu()
{
    stop();
    if (m_dir.isValid())
        unregisterFolder(m_dir.path()); // QTemporaryDir removes it now
}

bool DemoEcu::start(const QString &simulatorExe, QString *error, int timeoutMs)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        stop();
        return false;
    };
    if (!QFileInfo(simulatorExe).isExecutable())
        return fail(QStringLiteral("%1 is missing or not executable").arg(simulatorExe));
    if (!m_dir.isValid())
        return fail(QStringLiteral("no temporary folder: %1").arg(m_dir.errorString()));
    const QString link = m_dir.filePath(QStringLiteral("demo-ecu"));
    m_proc.setProgram(simulatorExe);
    m_proc.setArguments({QStringLiteral("--link"), link});
    m_proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // In the child, before the simulator runs: the kernel sends it SIGTERM when the window's
    // process ends, whatever ends it; the simulator then removes its link and quits. A window
    // that is already gone by then leaves no simulator behind either.
    const pid_t window = ::getpid();
    m_proc.setChildProcessModifier([window] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != window)
            ::_exit(1);
    });
    m_proc.start();
    if (!m_proc.waitForStarted(timeoutMs))
        return fail(m_proc.errorString());
    // The simulator prints "pty <path>" once the line is up and the link is in place.
    const QDeadlineTimer deadline(timeoutMs);
    QByteArray out;
    while (!out.contains('\n')) {
        if (deadline.hasExpired() || m_proc.state() != QProcess::Running)
            return fail(QStringLiteral("the simulator did not start its pseudo-terminal"));
        m_proc.waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 200)));
        out += m_proc.readAllStandardOutput();
    }
    if (!out.startsWith("pty "))
        return fail(QStringLiteral("unexpected answer of the simulator: %1").arg(QString::fromUtf8(out).trimmed()));
    m_link = link;
    return true;
}

void DemoEcu::stop()
{
    if (m_proc.state() == QProcess::NotRunning)
        return;
    m_proc.write("quit\n");
    m_proc.closeWriteChannel();
    if (!m_proc.waitForFinished(3000)) {
        m_proc.kill();
        m_proc.waitForFinished(3000);
    }
}

} // namespace qn
