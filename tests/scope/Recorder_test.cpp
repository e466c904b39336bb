// Recording: the samples of the channels, the block flush with the header's period, the file name
// rule, and what happens when the file cannot be written or the recording is declined.

#include "platform/Clock.h"
#include "platform/TTimer.h"
#include "records/Config_Record.h"
#include "records/LiveValues.h"
#include "scope/Recorder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace qn;

TEST(RecorderSample, LowSixteenBitsAndTheOperatingTimesInHours)
{
    const struct {
        int channel;
        int32_t value;
        int16_t sample;
    } cases[] = {
        {1, 70000, 4464}, {1, -3, -3}, {5, 32768, -32768}, {23, 123456, 1234},
        {24, -250, -2},   {24, 99, 0}, {22, 250, 250},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Recorder::sampleOf(c.channel, c.value), c.sample) << c.channel << " " << c.value;
}

TEST(RecorderName, CarNumberDateAndTime)
{
    const QDateTime at(QDate(2021, 3, 5), QTime(14, 7, 9));
    EXPECT_EQ(Recorder::fileNameFor(QStringLiteral("/o"), QStringLiteral("AB12"), at),
              QStringLiteral("/o/AB12 2021.03.05 14_07_09.osc"));
    // A car number from the device never leaves the folder.
    EXPECT_EQ(Recorder::fileNameFor(QStringLiteral("/o"), QStringLiteral("../x"), at),
              QStringLiteral("/o/__x 2021.03.05 14_07_09.osc"));
    EXPECT_EQ(Recorder::fileNameFor(QStringLiteral("/o"), QStringLiteral("  "), at),
              QStringLiteral("/o/Noname 2021.03.05 14_07_09.osc"));
}

namespace {

struct RecorderTest : ::testing::Test {
    QTemporaryDir dir;
    VirtualClock timers;
    TimerClock clock{timers, QDateTime(QDate(2021, 3, 5), QTime(14, 7, 9))};
    Config_Record config;
    LiveTable live;
    Recorder recorder{Recorder::Deps{clock, config, live}};
    QStringList errors;

    RecorderTest()
    {
        config.CAR_Numder = QStringLiteral("AB12");
        recorder.onWriteError = [this](const QString &e) { errors << e; };
    }
    // n samples, one every 120 ms, channel 1 counting from first.
    void samples(int n, int first = 0)
    {
        for (int i = 0; i < n; ++i) {
            timers.advance(120);
            live.setValue(1, first + i);
            recorder.takeSample();
        }
    }
    QByteArray file() const
    {
        QFile f(recorder.fileName());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(RecorderTest, TheHundredAndFirstSampleFlushesTheFirstBlock)
{
    recorder.startInFolder(dir.path());
    EXPECT_EQ(recorder.fileName(), dir.filePath("AB12 2021.03.05 14_07_09.osc"));
    samples(100);
    EXPECT_FALSE(QFileInfo::exists(recorder.fileName())); // only a full block is written
    EXPECT_EQ(recorder.bufferedWords(), 2400u);
    samples(1, 100);
    EXPECT_EQ(recorder.bufferedWords(), 24u);
    const QByteArray bytes = file();
    ASSERT_EQ(bytes.size(), 48 + 2400 * 2);
    // 101 samples of 120 ms have passed at the first write: a mean of 121 ms per record.
    EXPECT_EQ(bytes.left(3), QByteArray("121"));
    EXPECT_EQ(bytes.mid(3, 15), QByteArray("2021.03.0514_07"));
    EXPECT_EQ(bytes.mid(48 + 99 * 48, 2), QByteArray("\x63\x00", 2)); // record 100 holds 99
}

TEST_F(RecorderTest, ASaveBeforeTheFirstBlockGetsTheMeanPeriodOfWhatWasTaken)
{
    recorder.startInFolder(dir.path());
    samples(10);
    recorder.stop();
    ASSERT_TRUE(recorder.flush());
    const QByteArray bytes = file();
    ASSERT_EQ(bytes.size(), 48 + 10 * 48);
    // 1200 ms over 10 records: 120 ms, not the 1200 / 100 = 12 that would read as 12 seconds.
    EXPECT_EQ(bytes.left(3), QByteArray("120"));
}

TEST_F(RecorderTest, ADeclinedRecordingLeavesNoFileAndWritesNothingMore)
{
    recorder.startInFolder(dir.path());
    samples(150);
    ASSERT_TRUE(QFileInfo::exists(recorder.fileName()));
    recorder.discard();
    EXPECT_FALSE(QFileInfo::exists(recorder.fileName()));
    // The recording runs on while the program closes: nothing reaches the disk again.
    samples(250);
    EXPECT_TRUE(recorder.flush());
    EXPECT_FALSE(QFileInfo::exists(recorder.fileName()));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(RecorderTest, AFileAlreadyThereIsNeitherWrittenIntoNorDeleted)
{
    const QString taken = dir.filePath("AB12 2021.03.05 14_07_09.osc");
    QFile user(taken);
    ASSERT_TRUE(user.open(QIODevice::WriteOnly));
    user.write("the user's own file");
    user.close();
    recorder.startInFolder(dir.path());
    EXPECT_EQ(recorder.fileName(), dir.filePath("AB12 2021.03.05 14_07_09 (2).osc"));
    samples(101);
    recorder.discard();
    ASSERT_TRUE(user.open(QIODevice::ReadOnly));
    EXPECT_EQ(user.readAll(), QByteArray("the user's own file"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("AB12 2021.03.05 14_07_09 (2).osc")));
}

TEST_F(RecorderTest, EmptyCarNumberBecomesNoname)
{
    config.CAR_Numder.clear();
    recorder.startInFolder(dir.path());
    EXPECT_EQ(config.CAR_Numder, QStringLiteral("Noname"));
    EXPECT_TRUE(QFileInfo(recorder.fileName()).fileName().startsWith(QStringLiteral("Noname ")));
}

TEST_F(RecorderTest, AWriteFailureIsReportedOnceAndNoSampleIsLost)
{
    const QString folder = dir.filePath("later");
    recorder.startInFolder(folder); // the folder is not there yet: every write fails
    samples(350);
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(recorder.bufferedWords(), 350u * 24);
    ASSERT_TRUE(QDir().mkpath(folder));
    samples(1, 350);
    EXPECT_EQ(recorder.bufferedWords(), 24u);
    const QByteArray bytes = file();
    ASSERT_EQ(bytes.size(), 48 + 350 * 48);
    EXPECT_EQ(bytes.mid(48 + 349 * 48, 2), QByteArray("\x5d\x01", 2)); // sample 349 is there
    EXPECT_EQ(errors.size(), 1);
}

namespace {

// Channel 1 of every record of a recording file, in order.
QList<int> channelOne(const QString &path)
{
    QFile f(path);
    QList<int> values;
    if (!f.open(QIODevice::ReadOnly))
        return values;
    const QByteArray b = f.readAll();
    for (qsizetype at = 48; at + 48 <= b.size(); at += 48)
        values << qFromLittleEndian<qint16>(b.constData() + at);
    return values;
}

} // namespace

TEST_F(RecorderTest, AVanishedFileOrFolderLosesNoKeptSample)
{
    enum class Gone { File, Folder, FolderMadeAgain };
    for (const Gone gone : {Gone::File, Gone::Folder, Gone::FolderMadeAgain}) {
        SCOPED_TRACE(int(gone));
        QTemporaryDir root;
        const QString folder = root.filePath("rec");
        ASSERT_TRUE(QDir().mkpath(folder));
        errors.clear();
        QList<Recorder::FileChange> changes;
        recorder.onFileChanged = [&](const Recorder::FileChange &c) { changes << c; };
        live.setValue(2, 0);
        recorder.startInFolder(folder);
        samples(150); // the first block is in the file
        const QString first = recorder.fileName();
        ASSERT_EQ(channelOne(first).size(), 100);
        if (gone == Gone::File) {
            ASSERT_TRUE(QFile::remove(first));
        } else {
            ASSERT_TRUE(QDir(folder).removeRecursively());
        }
        if (gone == Gone::FolderMadeAgain) {
            ASSERT_TRUE(QDir().mkpath(folder));
        }
        samples(100, 150);
        if (gone == Gone::Folder) {
            // Nowhere to write: the samples wait, and the reason names the folder.
            ASSERT_EQ(errors.size(), 1);
            EXPECT_TRUE(errors[0].contains(QDir::toNativeSeparators(folder))) << errors[0].toStdString();
            EXPECT_EQ(recorder.bufferedSamples(), 150);
            ASSERT_TRUE(QDir().mkpath(folder));
            samples(1, 250);
        }
        // The recording goes on in a new file, named by the rule at that moment, with every
        // sample that was not in the vanished file.
        ASSERT_EQ(changes.size(), 1);
        EXPECT_EQ(changes[0].previous, first);
        EXPECT_EQ(changes[0].samplesInPrevious, 100);
        EXPECT_EQ(changes[0].current, recorder.fileName());
        EXPECT_NE(recorder.fileName(), first);
        EXPECT_EQ(QFileInfo(recorder.fileName()).absolutePath(), QFileInfo(folder).absoluteFilePath());
        recorder.stop();
        ASSERT_TRUE(recorder.flush());
        const QList<int> rest = channelOne(recorder.fileName());
        ASSERT_EQ(rest.size(), int(recorder.samplesTaken()) - 100);
        for (int i = 0; i < rest.size(); ++i)
            ASSERT_EQ(rest[i], 100 + i) << i;
        // The new file keeps the period of the recording.
        QFile f(recorder.fileName());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.read(3), QByteArray("121"));
    }
}

TEST_F(RecorderTest, AnotherFileInTheVanishedOnesPlaceIsNeitherWrittenIntoNorDeleted)
{
    recorder.startInFile(dir.filePath("run.osc"));
    samples(150);
    const QString first = recorder.fileName();
    ASSERT_TRUE(QFile::remove(first));
    QFile user(first);
    ASSERT_TRUE(user.open(QIODevice::WriteOnly));
    user.write("the user's own file");
    user.close();
    samples(100, 150);
    EXPECT_EQ(recorder.fileName(), dir.filePath("run (2).osc"));
    ASSERT_TRUE(user.open(QIODevice::ReadOnly));
    EXPECT_EQ(user.readAll(), QByteArray("the user's own file"));
    user.close();
    // A declined save takes away what this recording made, and only that.
    recorder.discard();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("run (2).osc")));
    EXPECT_TRUE(QFileInfo::exists(first));
}
