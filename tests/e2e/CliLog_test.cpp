// qndiag-cli --log against qndiag-sim over a real pseudo-terminal: the headless monitor writes the
// same per-vehicle data log as the window, continues it on the next run, and reports a folder it
// cannot write on standard error while the link goes on.

#include "SimProcess.h"
#include "config/DataLog.h"
#include "platform/FolderLock.h"
#include "platform/IniFile.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

using namespace qn;
using namespace qn::test;

namespace {

QStringList dataFiles(const QString &folder)
{
    QStringList out;
    QDirIterator it(folder, {QStringLiteral("*.osc")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    return out;
}

int records(const QString &file) { return int((QFileInfo(file).size() - 48) / 48); }

} // namespace

TEST(CliLog, WritesTheVehiclesLogAndContinuesItOnTheNextRun)
{
    SimProcess sim;
    ASSERT_FALSE(sim.path().isEmpty());
    QTemporaryDir dir;
    const QString log = dir.filePath("Log");
    const CliRun r = runCli({"--port", sim.path(), "--answers", "20", "--seconds", "120", "--log", log});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    QStringList files = dataFiles(log);
    ASSERT_EQ(files.size(), 1) << r.out.constData();
    EXPECT_TRUE(r.out.contains("log " + files[0].toUtf8())) << r.out.constData();
    EXPECT_TRUE(files[0].startsWith(log + "/QN 2026/")) << files[0].toStdString();
    const int first = records(files[0]);
    EXPECT_GE(first, 2);
    QFile data(files[0]);
    ASSERT_TRUE(data.open(QIODevice::ReadOnly));
    const QByteArray header = data.read(48);
    EXPECT_TRUE(header.startsWith("  1")) << header.constData();
    EXPECT_EQ(header.mid(18, 30), "QN-Sim ECU      2026-11-014.35");
    EXPECT_TRUE(QFileInfo::exists(log + "/qndiag v2.11.cfg"));
    EXPECT_EQ(IniFile::load(log + "/qndiag v2.11.log").readString("QN 2026", "Name_1", ""),
              QFileInfo(files[0]).fileName());
    const IniFile index = IniFile::load(log + "/QN 2026.log");
    EXPECT_EQ(index.readString("ECU", "Version", ""), "4.35");
    EXPECT_EQ(index.readString("CFG", "GLS_Pos_5", ""), "680");

    // Within the two minutes of LOG_Range the next run goes on in the same file.
    const CliRun again = runCli({"--port", sim.path(), "--answers", "12", "--seconds", "120", "--log=" + log});
    EXPECT_EQ(again.exitCode, 0) << again.err.constData();
    EXPECT_EQ(dataFiles(log), files);
    EXPECT_GT(records(files[0]), first);
}

TEST(CliLog, AFolderThatCannotBeWrittenIsReportedAndTheLinkGoesOn)
{
    SimProcess sim;
    ASSERT_FALSE(sim.path().isEmpty());
    QTemporaryDir dir;
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const CliRun r = runCli({"--port", sim.path(), "--answers", "10", "--seconds", "120", "--log",
                             dir.filePath("file/Log")});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(r.err.count("Cannot save file"), 1) << r.err.constData();
    EXPECT_TRUE(r.out.contains("connected name=QN-Sim ECU")) << r.out.constData();

    for (const char *every : {"0", "61", "x"}) {
        const CliRun wrong = runCli({"--port", sim.path(), "--log", dir.path(), "--log-every", every});
        EXPECT_EQ(wrong.exitCode, 2) << every;
    }
}

TEST(CliLog, ASecondLoggerOnTheFolderIsRefusedBeforeThePortIsOpened)
{
    SimProcess sim;
    ASSERT_FALSE(sim.path().isEmpty());
    QTemporaryDir dir;
    const QString log = dir.filePath("Log");
    ASSERT_TRUE(QDir().mkpath(log));
    {
        // This test stands in for a window or another qndiag-cli that logs there.
        FolderLock other(log, QLatin1String(DataLog::FolderLockName));
        ASSERT_TRUE(other.locked());
        const CliRun r = runCli({"--port", "/dev/null", "--log", log});
        EXPECT_EQ(r.exitCode, 5) << r.err.constData();
        EXPECT_TRUE(r.err.contains(QByteArray::number(QCoreApplication::applicationPid()))) << r.err.constData();
        EXPECT_TRUE(dataFiles(log).isEmpty());
    }
    const CliRun r = runCli({"--port", sim.path(), "--answers", "3", "--seconds", "120", "--log", log});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(dataFiles(log).size(), 1);
}


TEST(CliLog, ALoggerWhereNoEcuAnswersLeavesTheFolderToTheCarsLogger)
{
    // A car PC with a modem beside the ECU's adapter: a logger starts on each. The modem never
    // answers; its logger waits for an ECU, and the car's logger logs meanwhile.
    const int modem = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(modem, 0);
    ASSERT_EQ(::grantpt(modem), 0);
    ASSERT_EQ(::unlockpt(modem), 0);
    const QString modemPath = QString::fromLocal8Bit(::ptsname(modem));
    SimProcess sim;
    ASSERT_FALSE(sim.path().isEmpty());
    QTemporaryDir dir;
    const QString log = dir.filePath("Log");

    QProcess waiting;
    waiting.start(QStringLiteral(QN_CLI_EXE), {"--port", modemPath, "--seconds", "120", "--log", log});
    ASSERT_TRUE(waiting.waitForStarted(10000));
    // Its first request to the ECU: it has passed its start.
    pollfd p{modem, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 30000), 1) << waiting.readAllStandardError().constData();

    const CliRun car = runCli({"--port", sim.path(), "--answers", "3", "--seconds", "120", "--log", log});
    EXPECT_EQ(car.exitCode, 0) << car.err.constData();
    EXPECT_EQ(dataFiles(log).size(), 1);

    waiting.terminate();
    EXPECT_TRUE(waiting.waitForFinished(15000));
    ::close(modem);
}
