// qndiag-cli --record against the simulated ECU and --export of what it recorded: the file holds
// every sample taken, whether the run ends after its answers, on a termination signal or when the
// link is lost.

#include "FileSizeLimit.h"
#include "SimProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <optional>

using namespace qn::test;

namespace {

// Returns the whole file, or an empty array when it cannot be opened, so a missing recording
// compares as zero bytes instead of stopping the test.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Takes the first standard-output line that starts with "recording " and returns what follows
// those 10 characters as the path. It returns an empty string when the run printed no such line.
QString recordedPath(const QByteArray &out)
{
    for (const QByteArray &line : out.split('\n'))
        if (line.startsWith("recording "))
            return QString::fromUtf8(line.mid(10));
    return QString();
}

// Reads the second space-separated field of the "recorded " line, so "recorded 30 …" gives 30. It
// returns -1 when no such line was printed, which fails every count check below.
long long recordedSamples(const QByteArray &out)
{
    for (const QByteArray &line : out.split('\n'))
        if (line.startsWith("recorded "))
            return line.split(' ').value(1).toLongLong();
    return -1;
}

// A run that is ended from outside: started, waited for until it has written `rows` CSV rows
// (one per live-data answer, as many as samples recorded), then ended by `end`.
struct LiveRun {
    QProcess p;
    // Standard output gathered across waitForRows and finish, so the "recording" and "recorded"
    // lines can be searched after the process ends.
    QByteArray out;
    void start(const QStringList &args)
    {
        p.start(QStringLiteral(QN_CLI_EXE), args);
        p.waitForStarted(5000);
    }
    // Re-splits everything read so far on each 100 ms pass and counts lines starting with a digit.
    // CSV rows start with their ms value; the "ms," header and the "recording" line do not. It
    // gives up after 60 s or as soon as the process stops running.
    bool waitForRows(int rows)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 60000 && p.state() == QProcess::Running) {
            p.waitForReadyRead(100);
            out += p.readAllStandardOutput();
            int n = 0;
            for (const QByteArray &line : out.split('\n'))
                n += !line.isEmpty() && line[0] >= '0' && line[0] <= '9';
            if (n >= rows)
                return true;
        }
        return false;
    }
    // A crash or kill maps to -1, so a killed run can never pass as exit code 0.
    int finish()
    {
        p.waitForFinished(60000);
        out += p.readAllStandardOutput();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
};

} // namespace

TEST(CliRecord, IntoAFolderUnderTheWindowsNameThenExported)
{
    SimProcess sim;
    ASSERT_FALSE(sim.path().isEmpty());
    QTemporaryDir dir;
    const CliRun r = runCli({"--port", sim.path(), "--answers", "30", "--seconds", "120", "--record", dir.path()});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QString path = recordedPath(r.out);
    ASSERT_FALSE(path.isEmpty()) << r.out.constData();
    // With a folder given, the file is created directly in it, not in a subfolder.
    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(dir.path()).absolutePath());
    // Car number, date, time: "QN 2026 yyyy.mm.dd hh_nn_ss.osc".
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^QN 2026 \\d{4}\\.\\d{2}\\.\\d{2} \\d{2}_\\d{2}_\\d{2}\\.osc$"))
                    .match(QFileInfo(path).fileName())
                    .hasMatch())
        << path.toStdString();
    EXPECT_EQ(recordedSamples(r.out), 30);
    const QByteArray bytes = fileBytes(path);
    // A 48-byte header plus 48 bytes per sample: 48 + 30 * 48 = 1488.
    ASSERT_EQ(bytes.size(), 48 + 30 * 48);
    // Bytes 18 to 33 of the header hold the ECU name padded with spaces to 16.
    EXPECT_EQ(bytes.mid(18, 16), QByteArray("QN-Sim ECU      "));

    const QString csv = dir.filePath("out.csv");
    const CliRun e = runCli({"--export", path, "--csv", csv});
    ASSERT_EQ(e.exitCode, 0) << e.err.constData();
    const QList<QByteArray> lines = fileBytes(csv).split('\n');
    // The file ends with a newline, so split yields the header, 30 rows and one empty trailing
    // element, 32 in all.
    ASSERT_EQ(lines.size(), 32); // header, 30 rows, the empty end
    EXPECT_TRUE(lines[0].startsWith("ms,R.P.M.,TPS 1,")) << lines[0].constData();
    const QList<QByteArray> first = lines[1].split(',');
    // ms followed by 24 channel values.
    ASSERT_EQ(first.size(), 25);
    EXPECT_EQ(first[0], "0");
    EXPECT_GE(first[1].toInt(), 500); // the engine runs
    // lines[30] is the last row; its time must have advanced past the first row's 0.
    EXPECT_GT(lines[30].split(',')[0].toInt(), 0);

    // The same export on standard output.
    const CliRun o = runCli({"--export", path});
    EXPECT_EQ(o.exitCode, 0);
    // Without --csv the export goes to standard output, byte for byte the same as the file.
    EXPECT_EQ(o.out, fileBytes(csv));
}

TEST(CliRecord, ANamedFileIsNeverWrittenOverAndBadFilesAreRefused)
{
    QTemporaryDir dir;
    const QString taken = dir.filePath("taken.osc");
    QFile f(taken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("mine");
    f.close();
    // A file that already exists is refused with exit code 2, and its four bytes stay as they
    // were.
    const CliRun r = runCli({"--port", "/dev/null", "--record", taken});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(fileBytes(taken), QByteArray("mine"));
    EXPECT_EQ(runCli({"--port", "/dev/null", "--record", dir.filePath("no/folder.osc")}).exitCode, 2);
    // Exporting something that is no recording, or a file that is not there.
    const CliRun e = runCli({"--export", taken});
    // A file without a recording header ends the export with code 5 and a message on standard
    // error.
    EXPECT_EQ(e.exitCode, 5);
    EXPECT_FALSE(e.err.isEmpty());
    EXPECT_EQ(runCli({"--export", dir.filePath("none.osc")}).exitCode, 5);
}

TEST(CliRecord, ATerminationSignalKeepsEverySample)
{
    SimProcess sim;
    ASSERT_FALSE(sim.path().isEmpty());
    QTemporaryDir dir;
    const QString path = dir.filePath("run.osc");
    LiveRun run;
    run.start({"--port", sim.path(), "--record", path, "--csv", "-"});
    // Five rows mean at least five samples exist before SIGINT arrives.
    ASSERT_TRUE(run.waitForRows(5)) << run.out.constData();
    ::kill(pid_t(run.p.processId()), SIGINT);
    EXPECT_EQ(run.finish(), 0);
    const long long samples = recordedSamples(run.out);
    EXPECT_GE(samples, 5) << run.out.constData();
    // The size must match the reported count exactly, so every sample counted at the signal
    // reached the file.
    EXPECT_EQ(fileBytes(path).size(), 48 + samples * 48);
}

TEST(CliRecord, ALostLinkKeepsEverySample)
{
    SimProcess sim;
    ASSERT_FALSE(sim.path().isEmpty());
    QTemporaryDir dir;
    LiveRun run;
    run.start({"--port", sim.path(), "--record", dir.path(), "--csv", "-"});
    ASSERT_TRUE(run.waitForRows(3)) << run.out.constData();
    // The simulator stops answering; the run ends with code 4 and must still report and keep what
    // it recorded.
    sim.command("silent");
    EXPECT_EQ(run.finish(), 4);
    const long long samples = recordedSamples(run.out);
    EXPECT_GE(samples, 3);
    EXPECT_EQ(fileBytes(recordedPath(run.out)).size(), 48 + samples * 48);
}

TEST(CliRecord, ASecondRecorderIntoTheSameFolderIsRefusedAndADeadOnesLockTakenOver)
{
    SimProcess sim;
    ASSERT_FALSE(sim.path().isEmpty());
    QTemporaryDir dir;
    LiveRun first;
    first.start({"--port", sim.path(), "--record", dir.path(), "--csv", "-"});
    ASSERT_TRUE(first.waitForRows(2)) << first.out.constData();
    // The refusal must name the process that holds the folder.
    const QByteArray pid = QByteArray::number(first.p.processId());
    // Into the folder, or into a file of it: the port is not even tried.
    for (const QString &dest : {dir.path(), dir.filePath("mine.osc")}) {
        // /dev/null as port shows that the refusal with code 5 comes from the folder lock before
        // any link is attempted.
        const CliRun second = runCli({"--port", "/dev/null", "--record", dest});
        EXPECT_EQ(second.exitCode, 5) << second.err.constData();
        EXPECT_TRUE(second.err.contains(QDir(dir.path()).absolutePath().toUtf8())) << second.err.constData();
        EXPECT_TRUE(second.err.contains(pid)) << second.err.constData();
    }
    // Killed: its lock stays behind, and the next recorder takes it over.
    ::kill(pid_t(first.p.processId()), SIGKILL);
    first.finish();
    SimProcess sim2;
    ASSERT_FALSE(sim2.path().isEmpty());
    const CliRun next = runCli({"--port", sim2.path(), "--answers", "3", "--seconds", "120", "--record", dir.path()});
    EXPECT_EQ(next.exitCode, 0) << next.err.constData();
    EXPECT_EQ(recordedSamples(next.out), 3);
}

TEST(CliRecord, SamplesThatCannotBeWrittenAreCountedAtTheEnd)
{
    enum class Fault { FolderRemoved, DiskFull };
    for (const Fault fault : {Fault::FolderRemoved, Fault::DiskFull}) {
        // Labels each failure with 0 for a removed folder or 1 for a full disk.
        SCOPED_TRACE(int(fault));
        SimProcess sim;
        ASSERT_FALSE(sim.path().isEmpty());
        QTemporaryDir dir;
        const QString folder = dir.filePath("rec");
        ASSERT_TRUE(QDir().mkpath(folder));
        LiveRun run;
        {
            // The recorder's files may hold a few hundred bytes: less than its samples need.
            std::optional<FileSizeLimit> full;
            if (fault == Fault::DiskFull)
                full.emplace(400);
            run.start({"--port", sim.path(), "--answers", "20", "--seconds", "120", "--record", folder, "--csv", "-"});
        }
        // One row means recording has begun before the folder is taken away.
        ASSERT_TRUE(run.waitForRows(1)) << run.out.constData();
        if (fault == Fault::FolderRemoved) {
            ASSERT_TRUE(QDir(folder).removeRecursively());
        }
        // Both faults end the run with code 5 once its 20 answers are done.
        EXPECT_EQ(run.finish(), 5);
        const QByteArray err = run.p.readAllStandardError();
        EXPECT_TRUE(err.contains(fault == Fault::DiskFull ? "largest size allowed" : "is not there")) << err.constData();
        // The count covers all 20 samples requested by --answers.
        EXPECT_TRUE(err.contains("20 of the 20 samples taken could not be written")) << err.constData();
    }
}
