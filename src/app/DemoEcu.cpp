#include "app/DemoEcu.h"

#include <QDeadlineTimer>
#include <QFileInfo>

namespace qn {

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

DemoEcu::~DemoEcu() { stop(); }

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
