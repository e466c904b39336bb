// The headless monitor against the simulated ECU over a real pseudo-terminal: the serial
// transport, the poll cycle and the decoders end to end.

#include "SimProcess.h"

#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

using namespace qn::test;

namespace {

// Keeps only the lines that begin with a digit, which are the CSV data rows with their millisecond
// time first. The header "ms,...", the "connected ..." line and empty lines all drop out. For
// example, "1250,812,..." is kept and "ms,R.P.M.,..." is not.
QList<QByteArray> csvRows(const QByteArray &out)
{
    QList<QByteArray> rows;
    for (const QByteArray &line : out.split('\n'))
        if (!line.isEmpty() && (line[0] >= '0' && line[0] <= '9'))
            rows << line;
    return rows;
}

// An index past the row's last cell gives an empty value, which reads as 0.0 rather than failing.
double column(const QByteArray &row, int index) { return row.split(',').value(index).toDouble(); }

} // namespace

TEST(CliSim, ConnectsPollsAndWritesCsv)
{
    SimProcess sim;
    ASSERT_FALSE(sim.path().isEmpty());
    // Counted in answers, not in seconds: a busy machine makes a run slower, never shorter.
    const CliRun r = runCli({"--port", sim.path(), "--answers", "10", "--seconds", "120", "--csv", "-"});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_TRUE(r.out.contains("connected name=QN-Sim ECU version=4.35 date=2026-11-01 car=QN 2026 firmware=435"))
        << r.out.constData();
    const QList<QByteArray> lines = r.out.split('\n');
    // The index of the last line starting with "ms," is kept, so the header is found wherever the
    // status lines put it.
    int header = -1;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith("ms,"))
            header = i;
    ASSERT_GE(header, 0);
    // Twenty-five columns are the time in milliseconds plus one for each of the 24 channels.
    EXPECT_EQ(lines[header].split(',').size(), 25);
    EXPECT_TRUE(lines[header].startsWith("ms,R.P.M.,TPS 1,TPS 2,TPS 3,Gas,")) << lines[header].constData();
    const QList<QByteArray> rows = csvRows(r.out);
    // Exactly ten rows are expected because the answer count ends the run, while 120 seconds is
    // only an upper bound.
    EXPECT_EQ(rows.size(), 10) << r.out.constData();
    for (const QByteArray &row : rows) {
        ASSERT_EQ(row.split(',').size(), 25) << row.constData();
        EXPECT_GE(column(row, 1), 500) << row.constData();     // engine running
        EXPECT_LE(column(row, 1), 7000) << row.constData();
        EXPECT_GE(column(row, 13), 11.0) << row.constData();   // battery volts
        EXPECT_LE(column(row, 13), 15.5) << row.constData();
        EXPECT_GE(column(row, 6), -40.0) << row.constData();   // vaporizer temperature from the table
        EXPECT_LE(column(row, 6), 150.0) << row.constData();
    }
    // Milliseconds since the link came up grow row by row.
    EXPECT_LT(column(rows.first(), 0), column(rows.last(), 0));
}

TEST(CliSim, TheDieselConsumptionIsTheFuelCalculatorsEstimate)
{
    // The monitor hands the fuel calculator to its decoder: with the default calibration and the
    // simulated ECU's calculator signal the estimate is above zero, on diesel or on gas.
    SimProcess sim;
    ASSERT_FALSE(sim.path().isEmpty());
    const CliRun r = runCli({"--port", sim.path(), "--answers", "3", "--seconds", "120", "--csv", "-"});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    const QList<QByteArray> lines = r.out.split('\n');
    const auto header = std::find_if(lines.begin(), lines.end(), [](const QByteArray &l) { return l.startsWith("ms,"); });
    ASSERT_NE(header, lines.end()) << r.out.constData();
    const QList<QByteArray> names = header->split(',');
    // indexOf gives -1 for a missing name, and the checks below also rule out 0, the time column.
    const int onDiesel = int(names.indexOf("Diesel on diesel"));
    const int onGas = int(names.indexOf("Diesel on gas"));
    ASSERT_GT(onDiesel, 0) << header->constData();
    ASSERT_GT(onGas, 0) << header->constData();
    const QList<QByteArray> rows = csvRows(r.out);
    ASSERT_EQ(rows.size(), 3) << r.out.constData();
    for (const QByteArray &row : rows)
        EXPECT_GT(column(row, onDiesel) + column(row, onGas), 0.0) << row.constData();
}

TEST(CliSim, CsvGoesToAFileAndAnUnwritableOneIsRefused)
{
    SimProcess sim;
    ASSERT_FALSE(sim.path().isEmpty());
    QTemporaryDir dir;
    const QString csv = dir.filePath("live.csv");
    const CliRun r = runCli({"--port", sim.path(), "--answers", "4", "--seconds", "120", "--csv", csv});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.startsWith("ms,R.P.M.,"));
    EXPECT_EQ(csvRows(text).size(), 4);

    // A CSV that cannot be written is a file error, as the help says (not wrong usage).
    const CliRun bad = runCli({"--port", sim.path(), "--seconds", "2", "--csv", dir.filePath("no/such/dir.csv")});
    EXPECT_EQ(bad.exitCode, 5);
    EXPECT_TRUE(bad.err.contains("cannot write")) << bad.err.constData();

    // Zero, negative and non-numeric answer counts are each refused as wrong usage, with exit code
    // 2.
    for (const char *count : {"0", "-3", "many"}) {
        const CliRun wrong = runCli({"--port", sim.path(), "--answers", count});
        EXPECT_EQ(wrong.exitCode, 2) << count;
    }
}

TEST(CliSim, SilentEcuEndsInLinkLoss)
{
    // The simulator answers three times and then stays silent, so the three rows are kept and the
    // run ends with exit code 4.
    SimProcess sim({"--silent-after", "3"});
    ASSERT_FALSE(sim.path().isEmpty());
    const CliRun r = runCli({"--port", sim.path(), "--seconds", "120", "--csv", "-"});
    EXPECT_EQ(r.exitCode, 4) << r.err.constData();
    EXPECT_TRUE(r.err.contains("Connection interrupted")) << r.err.constData();
    EXPECT_EQ(csvRows(r.out).size(), 3);
}

TEST(CliSim, CorruptAnswersAreRetriedNotDecoded)
{
    SimProcess sim({"--corrupt", "4"});
    ASSERT_FALSE(sim.path().isEmpty());
    // Five clean rows are still expected while the simulator corrupts answers, so a corrupted
    // answer must add no row and must not end the run.
    const CliRun r = runCli({"--port", sim.path(), "--answers", "5", "--seconds", "120", "--csv", "-"});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_TRUE(r.out.contains("connected name=")) << r.out.constData();
    EXPECT_EQ(csvRows(r.out).size(), 5);
}

TEST(CliSim, FailuresToConnect)
{
    {
        // A port that cannot be opened and a device that answers with an unsupported protocol both
        // end with exit code 3; only the message tells them apart.
        const CliRun r = runCli({"--port", "/dev/qndiag-no-such-port", "--seconds", "120"});
        EXPECT_EQ(r.exitCode, 3);
        EXPECT_TRUE(r.err.contains("Failed to connect to device")) << r.err.constData();
    }
    {
        SimProcess sim({"--protocol", "9"});
        ASSERT_FALSE(sim.path().isEmpty());
        const CliRun r = runCli({"--port", sim.path(), "--seconds", "120"});
        EXPECT_EQ(r.exitCode, 3);
        EXPECT_TRUE(r.err.contains("This program does not support this device")) << r.err.constData();
    }
}

TEST(CliSim, ALiveCsvReplacesAFileOnlyWithForceAndNeverTheRecording)
{
    SimProcess sim;
    ASSERT_FALSE(sim.path().isEmpty());
    QTemporaryDir dir;
    const QString csv = dir.filePath("live.csv");
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("mine");
    }
    // Without --force an existing file is refused with exit code 2, and the checks below confirm
    // its bytes are left as they were.
    const CliRun refused = runCli({"--port", sim.path(), "--answers", "2", "--seconds", "120", "--csv", csv});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.err.contains("--force")) << refused.err.constData();
    QFile kept(csv);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("mine"));
    // The file is closed so that reopening it after the forced run reads the replaced contents
    // from the start.
    kept.close();

    const CliRun forced = runCli({"--port", sim.path(), "--answers", "2", "--seconds", "120", "--csv", csv, "--force"});
    EXPECT_EQ(forced.exitCode, 0) << forced.err.constData();
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(csvRows(kept.readAll()).size(), 2);

    // The file being recorded is no CSV's output.
    const QString rec = dir.filePath("run.osc");
    // Naming the same path for --record and --csv is refused with exit code 2, and the recording
    // file is never created.
    const CliRun same = runCli({"--port", sim.path(), "--answers", "2", "--record", rec, "--csv", rec});
    EXPECT_EQ(same.exitCode, 2);
    EXPECT_FALSE(QFileInfo::exists(rec));
}

TEST(CliSim, ControlCodesFromTheEcuArePrintedEscaped)
{
    // A name that clears the screen and forges a line of its own, a car number that paints red.
    SimProcess sim({"--name", "A\x1b[2J\nrecorded 9", "--car", "A\x1b[31mB"});
    ASSERT_FALSE(sim.path().isEmpty());
    QTemporaryDir dir;
    const QString folder = dir.filePath("rec\x1b]0;x\x07");
    ASSERT_TRUE(QDir().mkpath(folder));
    const CliRun r = runCli({"--port", sim.path(), "--answers", "2", "--seconds", "120", "--record", folder});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_FALSE(r.out.contains('\x1b')) << r.out.constData();
    EXPECT_FALSE(r.out.contains('\x07')) << r.out.constData();
    EXPECT_TRUE(r.out.contains("connected name=A\\x1b[2J\\x0arecorded 9 version=4.35")) << r.out.constData();
    EXPECT_TRUE(r.out.contains(" car=A\\x1b[31mB firmware=")) << r.out.constData();
    EXPECT_TRUE(r.out.contains("recording " + dir.path().toUtf8() + "/rec\\x1b]0;x\\x07/")) << r.out.constData();
    // If the name's newline were printed raw, its forged "recorded 9" would start a line of its
    // own. Counting lines that start with "recorded " must therefore give exactly one.
    int recorded = 0;
    for (const QByteArray &line : r.out.split('\n'))
        recorded += line.startsWith("recorded ");
    EXPECT_EQ(recorded, 1);
}
