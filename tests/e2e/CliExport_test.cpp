// qndiag-cli --export and its --csv OUT: OUT gets the table only when it is whole, the recording
// is never its own output, an existing file is replaced only with --force, a device or pipe is
// written as it is and never removed, and a pipe given as the recording is refused at once.

#include "SimProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qn::test;

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A recording of `records` records of 125 ms, every sample 7.
QByteArray recording(int records)
{
    QByteArray b = QByteArray("125 2021.03.0514_07QN-Sim ECU      2026-11-014.35").leftJustified(48, ' ');
    for (int i = 0; i < records * 24; ++i)
        b.append("\x07\x00", 2);
    return b;
}

struct CliExport : ::testing::Test {
    QTemporaryDir dir;
    QString rec = dir.filePath("rec.osc");
    QByteArray bytes = recording(3);
    void SetUp() override { ASSERT_TRUE(writeFile(rec, bytes)); }
};

} // namespace

TEST_F(CliExport, TheRecordingIsNeverItsOwnOutputWhateverNamesIt)
{
    ASSERT_TRUE(QFile::link(rec, dir.filePath("soft.osc")));
    ASSERT_EQ(::link(QFile::encodeName(rec).constData(), QFile::encodeName(dir.filePath("hard.osc")).constData()), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    for (const QString &out : {rec, dir.filePath("sub/../rec.osc"), dir.filePath("soft.osc"), dir.filePath("hard.osc")}) {
        for (const char *force : {"", "--force"}) {
            QStringList args{"--export", rec, "--csv", out};
            if (*force)
                args << force;
            const CliRun r = runCli(args);
            EXPECT_EQ(r.exitCode, 2) << out.toStdString() << force;
            EXPECT_TRUE(r.err.contains("is the file being read")) << r.err.constData();
            ASSERT_EQ(fileBytes(rec), bytes) << out.toStdString() << force;
        }
    }
}

TEST_F(CliExport, ALegacyRecordingsTagFileIsNeverTheOutputEither)
{
    const QString legacy = dir.filePath("RUN.OSC");
    const QString tag = dir.filePath("RUN.CP");
    ASSERT_TRUE(writeFile(legacy, QByteArray(16 * 4, '\x02')));
    ASSERT_TRUE(writeFile(tag, "[Tag]\n1=2\n"));
    const CliRun r = runCli({"--export", legacy, "--csv", tag, "--force"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("tag file")) << r.err.constData();
    EXPECT_EQ(fileBytes(tag), QByteArray("[Tag]\n1=2\n"));
}

TEST_F(CliExport, AnExistingFileIsReplacedOnlyWithForceAndOnlyByAWholeTable)
{
    const QString out = dir.filePath("table.csv");
    ASSERT_TRUE(writeFile(out, "mine"));
    const CliRun refused = runCli({"--export", rec, "--csv", out});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.err.contains("--force")) << refused.err.constData();
    EXPECT_EQ(fileBytes(out), QByteArray("mine"));

    // A file that is no recording: the export fails and OUT stays as it was.
    const QString bad = dir.filePath("bad.osc");
    ASSERT_TRUE(writeFile(bad, "no header"));
    const CliRun failed = runCli({"--export", bad, "--csv", out, "--force"});
    EXPECT_EQ(failed.exitCode, 5);
    EXPECT_EQ(fileBytes(out), QByteArray("mine"));

    const CliRun forced = runCli({"--export", rec, "--csv", out, "--force"});
    EXPECT_EQ(forced.exitCode, 0) << forced.err.constData();
    EXPECT_TRUE(fileBytes(out).startsWith("ms,R.P.M.,")) << fileBytes(out).constData();
    EXPECT_EQ(fileBytes(out).count('\n'), 4);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3); // no leftover
}

TEST_F(CliExport, APipeAsOutputIsWrittenAndNeverRemoved)
{
    const QString pipe = dir.filePath("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // The test reads the pipe (holding it open, so that opening it does not wait).
    const int reader = ::open(QFile::encodeName(pipe).constData(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const QString bad = dir.filePath("bad.osc");
    ASSERT_TRUE(writeFile(bad, "no header"));
    EXPECT_EQ(runCli({"--export", bad, "--csv", pipe}).exitCode, 5);
    EXPECT_TRUE(QFileInfo(pipe).exists());

    const CliRun r = runCli({"--export", rec, "--csv", pipe});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    QByteArray table(4096, '\0');
    const ssize_t n = ::read(reader, table.data(), size_t(table.size()));
    ASSERT_GT(n, 0);
    EXPECT_TRUE(table.left(n).startsWith("ms,R.P.M.,"));
    ::close(reader);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(pipe).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(CliExport, APipeAsTheRecordingIsRefusedAtOnce)
{
    const QString pipe = dir.filePath("pipe.osc");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const CliRun r = runCli({"--export", pipe}, 20000);
    EXPECT_EQ(r.exitCode, 5);
    EXPECT_TRUE(r.err.contains("not a regular file")) << r.err.constData();
}

TEST_F(CliExport, AVehiclesIndexExportsItsFilesInTimeOrderAndNeverBecomesTheirOutput)
{
    // Log/AB1.log lists two drives of the car, the later one first.
    const QString log = dir.filePath("Log");
    ASSERT_TRUE(QDir().mkpath(log + "/AB1/2026.12"));
    const QString morning = log + "/AB1/2026.12/AB1 2026.12.01 09_00.osc";
    const QString noon = log + "/AB1/2026.12/AB1 2026.12.01 12_30.osc";
    const auto dataFile = [](const char *time, int records) {
        QByteArray b = QByteArray("  12026.12.01") + time + "QN-Sim ECU      2026-11-014.35";
        for (int i = 0; i < records * 24; ++i)
            b.append("\x05\x00", 2);
        return b;
    };
    ASSERT_TRUE(writeFile(morning, dataFile("09_00", 2)));
    ASSERT_TRUE(writeFile(noon, dataFile("12_30", 3)));
    const QString index = log + "/AB1.log";
    ASSERT_TRUE(writeFile(index, "[FILE]\nCountner=2\nName_1=AB1 2026.12.01 12_30.osc\n"
                                 "Name_2=AB1 2026.12.01 09_00.osc\n"));

    const QString out = dir.filePath("car.csv");
    const CliRun r = runCli({"--export", index, "--csv", out});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QList<QByteArray> lines = fileBytes(out).split('\n');
    ASSERT_EQ(lines.size(), 8); // header, 2 rows, the pause, 3 rows, the end
    EXPECT_TRUE(lines[1].startsWith("0,5,"));
    EXPECT_TRUE(lines[2].startsWith("1000,5,"));
    EXPECT_EQ(lines[3], "");
    EXPECT_TRUE(lines[4].startsWith("12600000,5,")) << lines[4].constData(); // three and a half hours on

    // None of the car's data files is ever the output.
    const QByteArray kept = fileBytes(noon);
    const CliRun refused = runCli({"--export", index, "--csv", noon, "--force"});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(fileBytes(noon), kept);
}
