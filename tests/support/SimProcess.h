#pragma once
// Starts qndiag-sim on a pseudo-terminal for an end-to-end test and stops it afterwards.

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

namespace qn::test {

class SimProcess {
public:
    explicit SimProcess(const QStringList &args = {})
    {
        m_proc.setProgram(QStringLiteral(QN_SIM_EXE));
        m_proc.setArguments(args);
        m_proc.start();
        m_proc.waitForStarted(5000);
        QElapsedTimer t;
        t.start();
        while (m_path.isEmpty() && t.elapsed() < 10000 && m_proc.state() == QProcess::Running) {
            m_proc.waitForReadyRead(100);
            m_out += m_proc.readAllStandardOutput();
            for (const QByteArray &line : m_out.split('\n'))
                if (line.startsWith("pty "))
                    m_path = QString::fromUtf8(line.mid(4)).trimmed();
        }
    }
    ~SimProcess()
    {
        if (m_proc.state() == QProcess::Running) {
            command("quit");
            if (!m_proc.waitForFinished(3000)) {
                m_proc.kill();
                m_proc.waitForFinished(3000);
            }
        }
    }
    QString path() const { return m_path; }
    void command(const QByteArray &line)
    {
        m_proc.write(line + '\n');
        m_proc.waitForBytesWritten(1000);
    }
    // Sends a command and returns the first line on standard error that starts with reply after
    // it (empty when none came within timeoutMs).
    QByteArray query(const QByteArray &line, const QByteArray &reply, int timeoutMs = 30000)
    {
        m_err += m_proc.readAllStandardError();
        m_err.clear();
        command(line);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs && m_proc.state() == QProcess::Running) {
            m_proc.waitForReadyRead(50);
            m_err += m_proc.readAllStandardError();
            for (const QByteArray &l : m_err.split('\n'))
                if (l.startsWith(reply) && m_err.contains(l + '\n'))
                    return l;
        }
        return {};
    }
    // The values of the simulator's "state" line by name ("gls", "swl", "etalon", ...); -1 for a
    // name that is missing.
    long long state(const QByteArray &name)
    {
        const QByteArray line = query("state", "state ");
        for (const QByteArray &field : line.split(' ')) {
            const qsizetype eq = field.indexOf('=');
            if (eq > 0 && field.left(eq) == name)
                return field.mid(eq + 1).toLongLong();
        }
        return -1;
    }

private:
    QProcess m_proc;
    QByteArray m_out;
    QByteArray m_err;
    QString m_path;
};

#ifdef QN_CLI_EXE
struct CliRun {
    int exitCode = -1;
    QByteArray out, err;
};

// Runs qndiag-cli to its end (bounded by timeoutMs).
inline CliRun runCli(const QStringList &args, int timeoutMs = 60000)
{
    QProcess p;
    p.start(QStringLiteral(QN_CLI_EXE), args);
    CliRun r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}
#endif

} // namespace qn::test
