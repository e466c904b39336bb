// The window's demo (qndiag --demo) on a real X server: when the X server goes away under the
// window, the window ends, and its simulated ECU and the demo's private folder go with it. The
// programs run from a folder of their own, as installed, with a home and a temporary folder of the
// test's.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The parent process id of pid, -1 when it is gone.
qint64 parentOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // "pid (comm) state ppid ...": the name may hold blanks, so read after its closing bracket.
    const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return rest.size() > 1 ? rest[1].toLongLong() : -1;
}

// The simulator the window started: its child called qndiag-sim.
qint64 simulatorOf(qint64 window)
{
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number || parentOf(pid) != window)
            continue;
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "qndiag-sim")
            return pid;
    }
    return -1;
}

// The window has opened a pseudo-terminal: it is up and connecting to its simulator.
bool opensTerminal(qint64 pid)
{
    for (const QFileInfo &fd : QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryInfoList(QDir::System))
        if (fd.symLinkTarget().startsWith(QLatin1String("/dev/pts/")))
            return true;
    return false;
}

// Waits for a process that is not this one's child to end (a zombie counts as ended).
bool waitForEnd(qint64 pid, int ms)
{
    const int fd = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
    if (fd < 0)
        return true; // already gone
    pollfd p{fd, POLLIN, 0};
    const bool ended = ::poll(&p, 1, ms) == 1;
    ::close(fd);
    return ended;
}

QStringList demoFolders(const QString &tmp)
{
    return QDir(tmp).entryList({QStringLiteral("qndiag-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
}

} // namespace

TEST(DemoEnds, WhenTheXServerGoesTheSimulatorAndItsFolderGoWithTheWindow)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    ASSERT_FALSE(xvfb.isEmpty()) << "Xvfb is missing (scripts/deps.sh installs it)";

    // The programs in a folder of their own, so that they run as installed, not as a build.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString prog = root.filePath(QStringLiteral("prog"));
    const QString tmp = root.filePath(QStringLiteral("tmp"));
    const QString run = root.filePath(QStringLiteral("run"));
    for (const QString &d : {prog, tmp, run, root.filePath(QStringLiteral("home"))})
        ASSERT_TRUE(QDir().mkpath(d));
    QFile::setPermissions(run, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(QFile::copy(QStringLiteral(QN_QNDIAG_EXE), prog + QStringLiteral("/qndiag")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QN_SIM_EXE), prog + QStringLiteral("/qndiag-sim")));

    // An X server on a display it chooses itself, which it says on its standard output.
    QProcess server;
    server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    ASSERT_TRUE(server.waitForStarted(10000));
    QByteArray display;
    QElapsedTimer t;
    t.start();
    while (!display.endsWith('\n') && server.state() == QProcess::Running && t.elapsed() < 30000) {
        server.waitForReadyRead(100);
        display += server.readAllStandardOutput();
    }
    ASSERT_TRUE(display.endsWith('\n')) << server.readAllStandardError().constData();

    QProcess window;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + QString::fromLatin1(display.trimmed()));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("TMPDIR"), tmp);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), run);
    // The toolkit ends the program with exit() when its display goes: what main() held is not freed.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    window.setProcessEnvironment(env);
    window.setProcessChannelMode(QProcess::ForwardedChannels);
    window.start(prog + QStringLiteral("/qndiag"), {QStringLiteral("--demo")});
    ASSERT_TRUE(window.waitForStarted(10000));

    qint64 simulator = -1;
    t.restart();
    while (window.state() == QProcess::Running && t.elapsed() < 120000 &&
           (simulator < 0 || !opensTerminal(window.processId()))) {
        window.waitForFinished(100);
        if (simulator < 0)
            simulator = simulatorOf(window.processId());
    }
    ASSERT_EQ(window.state(), QProcess::Running);
    ASSERT_GT(simulator, 0);
    ASSERT_TRUE(opensTerminal(window.processId()));
    EXPECT_EQ(demoFolders(tmp).size(), 1);

    // The X server goes away under the window.
    server.kill();
    server.waitForFinished(30000);
    EXPECT_TRUE(window.waitForFinished(60000));

    const bool simulatorEnded = waitForEnd(simulator, 30000);
    EXPECT_TRUE(simulatorEnded) << "the simulator runs on without its window";
    if (!simulatorEnded)
        ::kill(pid_t(simulator), SIGKILL); // this test's own orphan
    EXPECT_TRUE(demoFolders(tmp).isEmpty()) << demoFolders(tmp).join(QLatin1Char(' ')).toStdString();
}
