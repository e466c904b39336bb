// The data log against exact files: the first start of a vehicle, continuing within LOG_Range, a
// new file after it, a frequency change, a month change, "Noname", unsafe car numbers, damaged
// side files and files that cannot be written. The date comes from a fixed clock, the periods from
// the virtual clock.

#include "FileSizeLimit.h"
#include "config/DataLog.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "records/Config_Record.h"
#include "records/LiveValues.h"
#include "ui/Language.h"
#include "ui/STS_Record.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace qn {
namespace {

// Returns the whole file, or an empty array when it cannot be opened, so a missing file compares
// equal to empty content.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the file with the given bytes. ASSERT_TRUE inside a void helper only returns from the
// helper, so the calling test goes on after a failed open.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Builds the little-endian 16-bit bytes a record holds. Masking keeps only the low 16 bits, so
// 70000 becomes 4464 and -2 becomes the bytes 0xFE 0xFF.
QByteArray le16(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values) {
        b.append(char(v & 0xFF));
        b.append(char((v >> 8) & 0xFF));
    }
    return b;
}

// The 48-byte header for AB123 at 14:05 holds the frequency right-aligned in 3 characters, then
// the date in 10, hour and minute in 5, the ECU name padded to 16, the ECU date in 10 and the
// version in 4. These are the same widths the description file lists under [CAP].
const QByteArray AB123Header = "  12021.06.1014_05QN-Sim ECU      2026-11-014.35";

// Members are built in declaration order, so dir exists before language and logFolder take paths
// in it. log is declared last, so it is destroyed first, before the marker and errors vectors that
// its callbacks push into.
struct DataLogTest : ::testing::Test {
    QTemporaryDir dir;
    // timers drives the logging periods, and clock gives the dates used in names and DateTime
    // keys. Tests move them separately to tell a period apart from a gap in wall time.
    VirtualClock timers;
    FixedClock clock{QDateTime(QDate(2021, 6, 10), QTime(14, 5, 0))};
    STS_Record sts;
    Config_Record config;
    LiveTable live;
    Language language{sts, dir.filePath("Language"), QStringLiteral("en")};
    QString logFolder = dir.filePath("Log");
    // Holds each onRecording call in order: true when recording starts, false when it stops.
    std::vector<bool> marker;
    std::vector<QString> errors;
    std::unique_ptr<DataLog> log;

    DataLogTest()
    {
        sts.Run_App = true;
        sts.LOG_Active = true;
        config.CAR_Numder = QStringLiteral("AB123");
        config.ECU_Name = QStringLiteral("QN-Sim ECU");
        config.ECU_Date = QStringLiteral("2026-11-01");
        config.ECU_Version = QStringLiteral("4.35");
        config.GLS_Type = 3;
        config.Cut_Off_Flags = 0x20;
        // Live values 1 to 22 hold their own number, so the first 22 fields of a record read 1, 2,
        // ..., 22.
        for (int i = 1; i <= 22; ++i)
            live.setValue(i, i);
        // Operating times are written divided by 100 with the fraction dropped toward zero: 12345
        // becomes 123 and -250 becomes -2.
        live.setValue(LV_WorkOnGas, 12345);
        live.setValue(LV_WorkOnDiesel, -250);
        log = make();
    }
    // A logger as the program makes one at start-up.
    std::unique_ptr<DataLog> make()
    {
        // The last two arguments name the catalogue and description files in the log folder,
        // "scope v2.11.log" and "scope v2.11.cfg".
        auto l = std::make_unique<DataLog>(DataLog::Deps{timers, clock, sts, config, live, language, logFolder,
                                                         QStringLiteral("scope"), QStringLiteral("2.11")});
        l->onRecording = [this](bool on) { marker.push_back(on); };
        l->onError = [this](const QString &text) { errors.push_back(text); };
        return l;
    }
    // One second passes and an answer arrives.
    void second()
    {
        // 1000 ms is one whole period at frequency 1, the frequency the first files record. The
        // wall clock moves with it, so no gap appears.
        timers.advance(1000);
        clock.addSecs(1);
        log->LogStep();
    }
    // The program stops and starts logging again after s seconds.
    void restartAfter(int s)
    {
        // The old logger is gone before the new one is made, so two loggers never hold the folder
        // at once, which the second-logger test shows blocks logging.
        log.reset();
        clock.addSecs(s);
        log = make();
        log->LogStep();
    }
    QString path(const QString &relative) const { return logFolder + QLatin1Char('/') + relative; }
    QStringList files() const
    {
        QStringList out;
        // Walks the whole temporary directory, not just Log, so a file written outside the log
        // folder shows up with another prefix.
        QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(dir.path()).relativeFilePath(it.next());
        out.sort();
        return out;
    }
    // Counts the whole records after the header, or returns -1 when the file is missing or shorter
    // than a header. A tail shorter than a record is not counted.
    int records(const QString &relative) const
    {
        const qint64 size = QFileInfo(path(relative)).size();
        return size < DataLog::HeaderLength ? -1 : int((size - DataLog::HeaderLength) / DataLog::RecordLength);
    }
    // Gives the configuration section the vehicle's index is expected to end with, built by
    // writeConfigSection from the current config.
    QByteArray configSection() const
    {
        IniFile ini;
        writeConfigSection(ini, config);
        return ini.serialize();
    }
};

TEST_F(DataLogTest, FirstStartWritesTheFourFiles)
{
    // One step makes four files: the catalogue, the description, the vehicle's index, and the data
    // file inside a year.month folder, named after the car and the start minute.
    log->LogStep();
    EXPECT_EQ(files(), (QStringList{"Log/AB123.log", "Log/AB123/2021.06/AB123 2021.06.10 14_05.osc",
                                    "Log/scope v2.11.cfg", "Log/scope v2.11.log"}));

    const QByteArray description = readAll(path("scope v2.11.cfg"));
    EXPECT_TRUE(description.startsWith("[LOG]\nType=SmallInt\nRange_Min=-32767\nRange_Max=32767\nQuantity_Byte=2\n"
                                       "Quantity_GEN=24\n\n[CAP]\nLength=48\nFrequency=3\nFile_Date=10\n"
                                       "File_Time=5\nECU_Name=16\nECU_Date=10\nECU_Version=4\n\n[GEN]\n1_Name="))
        << description.constData();
    const IniFile d = IniFile::parse(description);
    // 24 values with Name, Dim and Prec each give 72 keys, grouped per value in that order.
    EXPECT_EQ(d.keys("GEN").size(), 72);
    EXPECT_EQ(d.keys("GEN").mid(0, 4), (QStringList{"1_Name", "1_Dim", "1_Prec", "2_Name"}));
    {
        Language::Session session(language);
        EXPECT_EQ(d.readString("GEN", "1_Name", ""), longName(1, language));
        EXPECT_EQ(d.readString("GEN", "17_Name", ""), longName(17, language));
    }
    EXPECT_EQ(d.readString("GEN", "2_Dim", ""), language.ready().DIM_Volt);
    EXPECT_EQ(d.readString("GEN", "18_Dim", ""), language.ready().DIM_L_m3_100km); // bit 0x20
    EXPECT_EQ(d.readString("GEN", "2_Prec", ""), "2");
    EXPECT_EQ(d.readString("GEN", "1_Prec", ""), "0");
    EXPECT_EQ(d.readString("GEN", "23_Prec", ""), "0");
    EXPECT_EQ(d.readString("GEN", "24_Prec", ""), "0");

    EXPECT_EQ(readAll(path("scope v2.11.log")), QByteArray("[CFG]\nCountner=1\nName_1=AB123\n\n"
                                                           "[AB123]\nCountner=1\nName_1=AB123 2021.06.10 14_05.osc\n"));
    EXPECT_EQ(readAll(path("AB123.log")), QByteArray("[LOG]\nFrequency=1\nDateTime=2021.06.10 14_05_00\n\n"
                                                     "[ECU]\nName=QN-Sim ECU\nVersion=4.35\nDate=2026-11-01\n\n"
                                                     "[FILE]\nCountner=1\nFrequency_1=1\n"
                                                     "Name_1=AB123 2021.06.10 14_05.osc\n\n") +
                                              configSection());
    // The single record is 24 two-byte values, 48 bytes, right after the header.
    const QByteArray record = le16({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                                    123, -2});
    EXPECT_EQ(readAll(path("AB123/2021.06/AB123 2021.06.10 14_05.osc")), AB123Header + record);
    EXPECT_EQ(log->recordsWritten(), 1);
    EXPECT_EQ(marker, std::vector<bool>{true});
    EXPECT_TRUE(errors.empty());
}

TEST_F(DataLogTest, OneRecordPerPeriodAndNoneBetween)
{
    // The first step writes at once. The three answers 300 ms apart stay inside the first 1000 ms
    // period and add nothing.
    log->LogStep();
    for (int i = 0; i < 3; ++i) {
        timers.advance(300);
        log->LogStep(); // answers within the period
    }
    EXPECT_EQ(log->recordsWritten(), 1);
    for (int i = 0; i < 4; ++i)
        second();
    // Each second() closes a period, so 1 + 4 = 5 records.
    EXPECT_EQ(log->recordsWritten(), 5);
    EXPECT_EQ(records("AB123/2021.06/AB123 2021.06.10 14_05.osc"), 5);

    // The values: their low 16 bits; the operating times in whole hours.
    live.setValue(LV_RPM, 70000);
    // -12399 becomes -123, because the fraction is dropped toward zero rather than rounded to
    // -124.
    live.setValue(LV_WorkOnGas, -12399);
    second();
    const QByteArray data = readAll(path("AB123/2021.06/AB123 2021.06.10 14_05.osc"));
    const QByteArray last = data.right(DataLog::RecordLength);
    // The first field, LV_RPM, keeps only its low 16 bits.
    EXPECT_EQ(last.left(2), le16({70000 & 0xFFFF}));
    // Offset 44 is field 23, the gas operating time, after 22 two-byte values.
    EXPECT_EQ(last.mid(44, 2), le16({-123}));

    // With LOG_Active off, the next step stops recording and sends false to onRecording.
    sts.LOG_Active = false;
    log->LogStep();
    EXPECT_FALSE(log->running());
    EXPECT_EQ(marker, (std::vector<bool>{true, false}));
}

TEST_F(DataLogTest, RestartWithinTheRangeContinuesTheFile)
{
    log->LogStep();
    second();
    // The first record is at 14:05:00, second() writes at 14:05:01, and the restart comes at
    // 14:06:59.
    restartAfter(118); // 118 s after the last record
    EXPECT_EQ(files().size(), 4);
    // The two earlier records and the one made on restart share one file, whose header stays as
    // first written.
    EXPECT_EQ(records("AB123/2021.06/AB123 2021.06.10 14_05.osc"), 3);
    EXPECT_EQ(readAll(path("AB123/2021.06/AB123 2021.06.10 14_05.osc")).left(48), AB123Header);
    const IniFile index = IniFile::load(path("AB123.log"));
    // DateTime follows the latest record's wall time: 14:05:01 plus 118 s.
    EXPECT_EQ(index.readString("LOG", "DateTime", ""), "2021.06.10 14_06_59");
    EXPECT_EQ(index.readString("FILE", "Countner", ""), "1");
}

TEST_F(DataLogTest, RestartAfterTheRangeBeginsANewFileListedEverywhere)
{
    log->LogStep();
    // 14:05:00 plus 121 s is 14:07:01. Unlike the 118 s of the test above, this begins a file
    // named for 14:07, and the old file keeps its single record.
    restartAfter(121);
    EXPECT_EQ(records("AB123/2021.06/AB123 2021.06.10 14_05.osc"), 1);
    EXPECT_EQ(readAll(path("AB123/2021.06/AB123 2021.06.10 14_07.osc")),
              QByteArray("  12021.06.1014_07QN-Sim ECU      2026-11-014.35") +
                  le16({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 123, -2}));
    // The car is listed once under [CFG], while its own section lists both files in order.
    EXPECT_EQ(readAll(path("scope v2.11.log")),
              QByteArray("[CFG]\nCountner=1\nName_1=AB123\n\n[AB123]\nCountner=2\nName_1=AB123 2021.06.10 14_05.osc\n"
                         "Name_2=AB123 2021.06.10 14_07.osc\n"));
    const IniFile index = IniFile::load(path("AB123.log"));
    EXPECT_EQ(index.readString("FILE", "Countner", ""), "2");
    EXPECT_EQ(index.readString("FILE", "Name_2", ""), "AB123 2021.06.10 14_07.osc");
    EXPECT_EQ(index.readString("FILE", "Frequency_2", ""), "1");
    EXPECT_EQ(index.readString("LOG", "DateTime", ""), "2021.06.10 14_07_01");
}

TEST_F(DataLogTest, FrequencyChangeBeginsANewFileWithoutOverwritingTheMinutesFile)
{
    log->LogStep();
    // The new frequency is read at the next period's check, not at once.
    sts.LOG_Frequency = 5;
    second(); // the check after the period sees the new frequency
    EXPECT_EQ(log->timerTag(), 5);
    // The timer interval is the frequency in seconds times 1000.
    EXPECT_EQ(log->timer()->interval(), 5000);
    EXPECT_EQ(records("AB123/2021.06/AB123 2021.06.10 14_05.osc"), 1);
    // The new file would take the same minute name, so the "-2" suffix keeps the first file from
    // being overwritten.
    const QByteArray newer = readAll(path("AB123/2021.06/AB123 2021.06.10 14_05-2.osc"));
    EXPECT_TRUE(newer.startsWith("  52021.06.1014_05QN-Sim ECU")) << newer.left(48).constData();
    // 96 bytes: the 48-byte header, now starting "  5", plus one record.
    EXPECT_EQ(newer.size(), 96);
    const IniFile index = IniFile::load(path("AB123.log"));
    EXPECT_EQ(index.readString("LOG", "Frequency", ""), "5");
    EXPECT_EQ(index.readString("FILE", "Frequency_2", ""), "5");
    EXPECT_EQ(index.readString("FILE", "Name_2", ""), "AB123 2021.06.10 14_05-2.osc");
    EXPECT_EQ(IniFile::load(path("scope v2.11.log")).readString("AB123", "Name_2", ""),
              "AB123 2021.06.10 14_05-2.osc");
    // The next records go to the new file, every five seconds.
    for (int i = 0; i < 4; ++i)
        second();
    // At 5000 ms a period, four more seconds add nothing; the fifth writes the second record.
    EXPECT_EQ(records("AB123/2021.06/AB123 2021.06.10 14_05-2.osc"), 1);
    second();
    EXPECT_EQ(records("AB123/2021.06/AB123 2021.06.10 14_05-2.osc"), 2);
}

TEST_F(DataLogTest, MonthChangeBeginsAFileInTheNewMonthsFolder)
{
    // 23:59:30 plus 40 s is 00:00:10 on 1 July. That is well inside the time that would continue a
    // file, but the new month gives a new file in 2021.07, and the index lists 2.
    clock.set(QDateTime(QDate(2021, 6, 30), QTime(23, 59, 30)));
    log->LogStep();
    restartAfter(40);
    EXPECT_EQ(records("AB123/2021.06/AB123 2021.06.30 23_59.osc"), 1);
    EXPECT_EQ(records("AB123/2021.07/AB123 2021.07.01 00_00.osc"), 1);
    const IniFile index = IniFile::load(path("AB123.log"));
    EXPECT_EQ(index.readString("FILE", "Countner", ""), "2");
    EXPECT_EQ(index.readString("LOG", "Frequency", ""), "1");
}

TEST_F(DataLogTest, APauseWhileLoggingStaysOnRestartsIntoTheSameFile)
{
    log->LogStep();
    timers.advance(1000);
    clock.addSecs(300); // the link was down for five minutes
    // The virtual timer moved only one period while wall time jumped 300 s. Recording stops and
    // starts again, as the markers show, but the second record still goes into the first file and
    // no file is added to the index.
    log->LogStep();
    EXPECT_EQ(files().size(), 4);
    EXPECT_EQ(records("AB123/2021.06/AB123 2021.06.10 14_05.osc"), 2);
    EXPECT_EQ(IniFile::load(path("AB123.log")).readString("FILE", "Countner", ""), "1");
    EXPECT_EQ(marker, (std::vector<bool>{true, false, true}));
}

TEST_F(DataLogTest, AReconnectToAnotherCarLogsIntoThatCarsOwnFiles)
{
    log->LogStep();
    second();
    // Snapshots of the first car's files, to show they are left byte for byte.
    const QByteArray firstIndex = readAll(path("AB123.log"));
    const QByteArray firstData = readAll(path("AB123/2021.06/AB123 2021.06.10 14_05.osc"));
    // The link drops and, well within the log range, comes back to an ECU with another car number
    // (and, once more, to one with none).
    clock.addSecs(20);
    // A new car number switches to that car's own index, data file and catalogue entries, and
    // nothing is written for the first car.
    config.CAR_Numder = QStringLiteral("XY789");
    for (int i = 0; i < 3; ++i)
        second();
    EXPECT_EQ(readAll(path("AB123/2021.06/AB123 2021.06.10 14_05.osc")), firstData);
    EXPECT_EQ(readAll(path("AB123.log")), firstIndex); // not even a fresh DateTime
    EXPECT_EQ(records("XY789/2021.06/XY789 2021.06.10 14_05.osc"), 3);
    const IniFile index = IniFile::load(path("XY789.log"));
    EXPECT_EQ(index.readString("FILE", "Name_1", ""), "XY789 2021.06.10 14_05.osc");
    const IniFile cat = IniFile::load(path("scope v2.11.log"));
    // The catalogue's car list grows to 2, with XY789 appended.
    EXPECT_EQ(cat.readString("CFG", "Countner", ""), "2");
    EXPECT_EQ(cat.readString("CFG", "Name_2", ""), "XY789");
    EXPECT_EQ(cat.readString("XY789", "Name_1", ""), "XY789 2021.06.10 14_05.osc");

    // An empty car number is replaced by "Noname" in config itself, and the files use that name.
    config.CAR_Numder.clear();
    second();
    EXPECT_EQ(config.CAR_Numder, "Noname");
    EXPECT_EQ(records("Noname/2021.06/Noname 2021.06.10 14_05.osc"), 1);
    EXPECT_EQ(records("XY789/2021.06/XY789 2021.06.10 14_05.osc"), 3);
    // Back to the first car within its range: its file goes on.
    config.CAR_Numder = QStringLiteral("AB123");
    // The first car's file gains its third record, and its index still lists one file.
    second();
    EXPECT_EQ(records("AB123/2021.06/AB123 2021.06.10 14_05.osc"), 3);
    EXPECT_EQ(IniFile::load(path("AB123.log")).readString("FILE", "Countner", ""), "1");
}

TEST_F(DataLogTest, ANearlyFullDiskIsReportedOnceWhileRecordsStillFit)
{
    // A record still fits where a rewritten index no longer does, as on a disk with a few bytes
    // left in a data file's last block: the index is made larger than the disk's room.
    log->LogStep();
    // 6000 characters of padding push the index past the 4096-byte limit set below. The data file,
    // a 48-byte header plus 48 bytes per record, stays well under it.
    IniFile index = IniFile::load(path("AB123.log"));
    index.writeString("PAD", "Text", QString(6000, QLatin1Char('x')));
    ASSERT_TRUE(index.save(path("AB123.log")));
    {
        // The size limit holds only inside this block.
        test::FileSizeLimit full(4096);
        ASSERT_TRUE(full.active());
        for (int i = 0; i < 10; ++i)
            second();
    }
    // Ten failed index writes give one error, while all 11 records still reach the data file.
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(records("AB123/2021.06/AB123 2021.06.10 14_05.osc"), 11);
    // Room again: a whole period is written, and a later failure is reported anew.
    second();
    // 14:05:00 plus 11 seconds: the index is written again once there is room.
    EXPECT_EQ(IniFile::load(path("AB123.log")).readString("LOG", "DateTime", ""), "2021.06.10 14_05_11");
    {
        test::FileSizeLimit full(4096);
        second();
    }
    // After a successful write, the next failure is reported again.
    EXPECT_EQ(errors.size(), 2u);
}

TEST_F(DataLogTest, ARecordThatDoesNotFitSaysWhyAndTheFileStaysWhole)
{
    log->LogStep();
    second();
    const QString data = path("AB123/2021.06/AB123 2021.06.10 14_05.osc");
    const qint64 size = QFileInfo(data).size();
    {
        // The data file may grow by a few bytes only: the record does not fit.
        test::FileSizeLimit full(size + 10);
        ASSERT_TRUE(full.active());
        second();
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("largest size allowed"))) << errors[0].toStdString();
    // The error names the size limit, and the partial record is cut back to the earlier size.
    EXPECT_EQ(QFileInfo(data).size(), size); // the torn record taken back
}

TEST_F(DataLogTest, ASecondLoggerOnTheFolderWaitsUntilTheFirstIsSwitchedOff)
{
    log->LogStep();
    // Another program logs the same car into the same folder.
    STS_Record otherSettings = sts;
    std::vector<QString> otherErrors;
    DataLog other(DataLog::Deps{timers, clock, otherSettings, config, live, language, logFolder,
                                QStringLiteral("scope"), QStringLiteral("2.11")});
    other.onError = [&](const QString &text) { otherErrors.push_back(text); };
    QString reason;
    // claimFolder fails while the first logger holds the folder. The reason names the holder's
    // process id, which here is this same process.
    EXPECT_FALSE(other.claimFolder(&reason));
    EXPECT_TRUE(reason.contains(QString::number(QCoreApplication::applicationPid()))) << reason.toStdString();
    for (int i = 0; i < 3; ++i) {
        second();
        // Each step the first logger writes while the other writes nothing and reports once in
        // all.
        other.LogStep();
    }
    EXPECT_EQ(other.recordsWritten(), 0);
    ASSERT_EQ(otherErrors.size(), 1u);
    EXPECT_TRUE(otherErrors[0].startsWith(language.text(QStringLiteral("MSG_Log_Folder_In_Use")) + " " + logFolder))
        << otherErrors[0].toStdString();
    // 1 + 3 records, all from the first logger.
    EXPECT_EQ(records("AB123/2021.06/AB123 2021.06.10 14_05.osc"), 4);

    sts.LOG_Active = false; // the first one is switched off and lets the folder go
    log->LogStep();
    timers.advance(1000);
    clock.addSecs(1);
    // Once the first logger lets the folder go, the other's next step continues the same data file
    // rather than starting one.
    other.LogStep();
    EXPECT_EQ(other.recordsWritten(), 1);
    EXPECT_EQ(records("AB123/2021.06/AB123 2021.06.10 14_05.osc"), 5);
}

TEST_F(DataLogTest, NonameAndUnsafeCarNumbersStayInsideTheLogFolder)
{
    // Each case pairs a car number with the vehicle name expected for its folder, index, data file
    // and catalogue section. Blank numbers become "Noname", separators and dots cannot climb out
    // of Log, and names matching "CFG" or the catalogue's own name get a trailing '_'.
    const struct {
        const char *car;
        const char *vehicle;
    } cases[] = {{"", "Noname"}, {"../x", "__x"}, {"A/B", "A_B"}, {"..", "_"}, {" ", "Noname"}, {"[Q]\n", "_Q__"},
                   // The catalogue's own list and file.
                   {"CFG", "CFG_"}, {"cfg", "cfg_"}, {"scope v2.11", "scope v2.11_"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.car);
        config.CAR_Numder = QString::fromLatin1(c.car);
        // A fresh logger per case, each starting files for a new vehicle.
        log = make();
        log->LogStep();
        const QString v = QString::fromLatin1(c.vehicle);
        // The data file is named after the vehicle name and the clock's current minute.
        EXPECT_EQ(records(v + "/2021.06/" + v + clock.now().toString(" yyyy.MM.dd HH_mm") + ".osc"), 1);
        EXPECT_TRUE(QFileInfo::exists(path(v + ".log")));
        const IniFile cat = IniFile::load(path("scope v2.11.log"));
        EXPECT_TRUE(cat.hasSection(v));
        // The list of cars names cars only.
        for (int n = 1; n <= cat.readInteger("CFG", "Countner", 0); ++n)
            EXPECT_FALSE(cat.readString("CFG", QStringLiteral("Name_%1").arg(n), "").endsWith(".osc"));
        // The clock moves on 200 s between cases.
        clock.addSecs(200);
    }
    // The last case's car number is left as given in config; the altered name is used only for
    // files and sections.
    EXPECT_EQ(config.CAR_Numder, QStringLiteral("scope v2.11"));
    // Whatever the car number, every file lies under Log/.
    for (const QString &f : files())
        EXPECT_TRUE(f.startsWith("Log/")) << f.toStdString();
    // The empty car number became "Noname" in the record itself.
    config.CAR_Numder.clear();
    log = make();
    log->LogStep();
    EXPECT_EQ(config.CAR_Numder, QStringLiteral("Noname"));
}

TEST_F(DataLogTest, AMissingGarbledOrFutureDateTimeBeginsANewFile)
{
    // nullptr stands for a missing key. The rest are text that is not a date, an impossible
    // minute, and a time ten years after the clock.
    const char *values[] = {nullptr, "yesterday", "2021.06.10 14_99_00", "2031.06.10 14_05_00"};
    log->LogStep();
    int expectedFiles = 1;
    for (const char *value : values) {
        SCOPED_TRACE(value ? value : "missing");
        IniFile index = IniFile::load(path("AB123.log"));
        if (value)
            index.writeString("LOG", "DateTime", QString::fromLatin1(value));
        else
            index.deleteKey("LOG", "DateTime");
        ASSERT_TRUE(index.save(path("AB123.log")));
        // 61 s after the last record would otherwise continue the file, so each new file comes
        // from the DateTime value alone.
        restartAfter(61); // a new minute, so that the new file's name is plain
        ++expectedFiles;
        EXPECT_EQ(IniFile::load(path("AB123.log")).readString("FILE", "Countner", ""), QString::number(expectedFiles));
    }
}

TEST_F(DataLogTest, AbsurdCountsLoseNoEntryAndCostNoLongLoop)
{
    // The catalogue's count is negative and its ZZ9 section claims 999999 files. The index claims
    // 999999 but lists only one 14:04 file, which does not exist.
    QDir().mkpath(logFolder);
    writeFile(path("scope v2.11.log"), "[CFG]\nCountner=-5\nName_1=ZZ9\n\n[ZZ9]\nCountner=999999\nName_1=z.osc\n");
    writeFile(path("AB123.log"), "[LOG]\nFrequency=1\nDateTime=2021.06.10 14_04_00\n[FILE]\nCountner=999999\n"
                                 "Frequency_1=1\nName_1=AB123 2021.06.10 14_04.osc\n");
    log->LogStep(); // the listed file is missing: a new one
    const IniFile cat = IniFile::load(path("scope v2.11.log"));
    // The count is rebuilt from the names actually present: ZZ9 stays first and AB123 is appended
    // as 2.
    EXPECT_EQ(cat.readString("CFG", "Countner", ""), "2");
    EXPECT_EQ(cat.readString("CFG", "Name_1", ""), "ZZ9");
    EXPECT_EQ(cat.readString("CFG", "Name_2", ""), "AB123");
    EXPECT_EQ(cat.readString("ZZ9", "Countner", ""), "999999"); // another vehicle's section is left alone
    const IniFile index = IniFile::load(path("AB123.log"));
    // The index likewise keeps the old name first and adds the new file second.
    EXPECT_EQ(index.readString("FILE", "Countner", ""), "2");
    EXPECT_EQ(index.readString("FILE", "Name_1", ""), "AB123 2021.06.10 14_04.osc");
    EXPECT_EQ(index.readString("FILE", "Name_2", ""), "AB123 2021.06.10 14_05.osc");
    // A name listed in the index never leads out of the month folder.
    IniFile bad = index;
    // The restart is 30 s later, which would continue the last listed file. That name leads out of
    // the month folder, so a third file is begun instead.
    bad.writeString("FILE", "Name_2", "../../../../escape.osc");
    ASSERT_TRUE(bad.save(path("AB123.log")));
    restartAfter(30);
    EXPECT_EQ(IniFile::load(path("AB123.log")).readString("FILE", "Countner", ""), "3");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("escape.osc")));
}

TEST_F(DataLogTest, AFullOrUnreadableIndexOrCatalogueIsSetAsideAndNoFileIsOrphaned)
{
    // DateTime is 30 s before the fixed clock, close enough that a readable index with a present
    // file would be continued.
    const QByteArray recent = "[LOG]\nFrequency=1\nDateTime=2021.06.10 14_04_30\n[FILE]\n";
    const struct {
        const char *name;
        bool index; // the vehicle's index, else the catalogue
        QByteArray bytes; // empty: a FIFO
        bool setAside;
        const char *kept; // what the file set aside still holds
    } cases[] = {
        {"index at the list's end", true, recent + "Countner=50000\nName_50000=AB123 2021.06.10 14_04.osc\n", true,
         "Name_50000=AB123 2021.06.10 14_04.osc"},
        {"index far past it", true, recent + "Countner=1000000\nName_1000000=AB123 2021.06.10 14_04.osc\n", false,
         nullptr},
        {"index of garbage", true, QByteArray("\x01\x02\xff\x00garbage", 11), true, "garbage"},
        {"index that is a FIFO", true, QByteArray(), true, nullptr},
        {"catalogue at the list's end", false, "[CFG]\nCountner=50000\nName_50000=ZZ9\n", true, "Name_50000=ZZ9"},
        {"catalogue that is a FIFO", false, QByteArray(), true, nullptr},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own log folder. make() reads logFolder, so the change reaches the new
        // logger.
        logFolder = dir.filePath(QStringLiteral("Log%1").arg(++n));
        ASSERT_TRUE(QDir().mkpath(logFolder));
        const QString side = c.index ? path("AB123.log") : path("scope v2.11.log");
        // An empty byte array means a FIFO is made with mkfifo in place of the side file.
        if (c.bytes.isEmpty())
            ASSERT_EQ(::mkfifo(QFile::encodeName(side).constData(), 0600), 0);
        else
            writeFile(side, c.bytes);
        errors.clear();
        log = make();
        log->LogStep();
        for (int i = 0; i < 4; ++i)
            second();
        // One data file with every record: no period began a file that no list names.
        const QStringList data = QDir(path("AB123/2021.06")).entryList(QDir::Files);
        // However the side file was damaged, five steps give one data file with all five records.
        // Both the index and the catalogue name it as their last entry.
        ASSERT_EQ(data.size(), 1) << data.join(", ").toStdString();
        EXPECT_EQ(records("AB123/2021.06/" + data[0]), 5);
        const IniFile index = IniFile::load(path("AB123.log"));
        // Name_ followed by the count is the last listed name.
        EXPECT_EQ(index.readString("FILE", "Name_" + index.readString("FILE", "Countner", ""), ""), data[0]);
        const IniFile cat = IniFile::load(path("scope v2.11.log"));
        EXPECT_EQ(cat.readString("AB123", "Name_" + cat.readString("AB123", "Countner", ""), ""), data[0]);
        if (c.setAside) {
            // Kept as it was, beside the new one, and said once.
            const QFileInfo kept(side + ".bak");
            if (c.kept)
                EXPECT_TRUE(readAll(side + ".bak").contains(c.kept));
            else
                EXPECT_TRUE(kept.exists() && !kept.isFile()); // the FIFO itself, never opened
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_TRUE(errors[0].startsWith(language.text(QStringLiteral("MSG_File_Damaged_Kept")))) << errors[0].toStdString();
        } else {
            // The far-past case is read as a list of no entries, so it is neither set aside nor
            // reported.
            EXPECT_FALSE(QFileInfo::exists(side + ".bak"));
            EXPECT_TRUE(errors.empty());
        }
    }
}

TEST_F(DataLogTest, HeaderFieldWidths)
{
    const QDateTime t(QDate(2021, 6, 10), QTime(14, 5, 33));
    // The frequency is right-aligned in three characters, and 1234 is cut to its first three,
    // "123".
    EXPECT_EQ(DataLog::header(5, t, config).left(3), "  5");
    EXPECT_EQ(DataLog::header(120, t, config).left(3), "120");
    EXPECT_EQ(DataLog::header(1234, t, config).left(3), "123");
    Config_Record odd = config;
    odd.ECU_Name = QStringLiteral("A name longer than sixteen");
    odd.ECU_Date = QStringLiteral("short");
    odd.ECU_Version = QString::fromUtf8("\u0434.35x");
    // The name is cut to 16, "short" is padded to 10, the non-Latin-1 letter becomes '?', and the
    // version is cut to 4, dropping the "x".
    EXPECT_EQ(DataLog::header(1, t, odd), QByteArray("  12021.06.1014_05A name longer thshort     ?.35"));
}

TEST_F(DataLogTest, UnwritableFilesPauseLoggingAndItResumesByItself)
{
    // Something that is not a folder where the vehicle's folder belongs.
    QDir().mkpath(logFolder);
    // A plain file named like the vehicle folder keeps that folder from being made.
    writeFile(path("AB123"), "in the way");
    log->LogStep();
    EXPECT_EQ(log->recordsWritten(), 0);
    EXPECT_TRUE(log->paused());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].startsWith(language.text(QStringLiteral("MSG_Cannot_Save_File")))) << errors[0].toStdString();
    // The error text names the path that could not be written.
    EXPECT_TRUE(errors[0].contains(path("AB123"))) << errors[0].toStdString();
    for (int i = 0; i < 3; ++i)
        second();
    // While paused, later steps neither report again nor record, and no true marker is sent.
    EXPECT_EQ(errors.size(), 1u); // shown once
    EXPECT_EQ(log->recordsWritten(), 0);
    EXPECT_TRUE(std::none_of(marker.begin(), marker.end(), [](bool on) { return on; }));

    // Removing the obstacle is enough: the next step resumes with no call from outside.
    QFile::remove(path("AB123"));
    second();
    EXPECT_FALSE(log->paused());
    EXPECT_EQ(log->recordsWritten(), 1);
    EXPECT_EQ(marker.back(), true);
    const QString data = "AB123/2021.06/AB123 2021.06.10 14_05.osc";
    EXPECT_EQ(records(data), 1);

    // The data file turns into a folder: a new data file is begun beside it, without a fuss.
    QFile::remove(path(data));
    // With the data file's path now a folder, the next record starts a "-2" file beside it, and no
    // error is added.
    QDir().mkpath(path(data));
    second();
    EXPECT_EQ(log->recordsWritten(), 2);
    EXPECT_EQ(records("AB123/2021.06/AB123 2021.06.10 14_05-2.osc"), 1);
    EXPECT_EQ(errors.size(), 1u);

    // The index cannot be written: paused, reported again, and resumed once it can.
    QFile::remove(path("AB123.log"));
    // An index that cannot be written pauses logging, gives a second error and sends false.
    QDir().mkpath(path("AB123.log"));
    second();
    EXPECT_EQ(log->recordsWritten(), 2);
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_EQ(marker.back(), false);
    second();
    // The following step stays paused without reporting again.
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_EQ(log->recordsWritten(), 2);
    QDir(path("AB123.log")).removeRecursively();
    // Once the folder is gone, logging resumes with the third record, a true marker and no further
    // error.
    second();
    EXPECT_EQ(log->recordsWritten(), 3);
    EXPECT_FALSE(log->paused());
    EXPECT_EQ(marker.back(), true);
    EXPECT_EQ(errors.size(), 2u);
}

TEST_F(DataLogTest, ATornRecordIsDroppedBeforeTheNextOne)
{
    log->LogStep();
    const QString data = path("AB123/2021.06/AB123 2021.06.10 14_05.osc");
    {
        QFile f(data);
        ASSERT_TRUE(f.open(QIODevice::Append));
        // Appends 11 bytes, less than one record.
        f.write("torn record");
    }
    second();
    // Header plus two records: the torn bytes are cut away before the second record is appended.
    EXPECT_EQ(QFileInfo(data).size(), 48 + 2 * 48);
    // Both records carry the same live values, so the last equals the first.
    EXPECT_EQ(readAll(data).right(48), readAll(data).mid(48, 48));
}

TEST(DataLogNames, DateTimeTextAndListLength)
{
    const QDateTime t(QDate(2021, 6, 10), QTime(14, 5, 33));
    // dateTimeText uses the form "yyyy.MM.dd HH_mm_ss", and parseDateTime accepts only that form.
    EXPECT_EQ(DataLog::dateTimeText(t), "2021.06.10 14_05_33");
    EXPECT_EQ(DataLog::parseDateTime("2021.06.10 14_05_33"), t);
    EXPECT_FALSE(DataLog::parseDateTime("2021-06-10 14:05:33").isValid());
    EXPECT_FALSE(DataLog::parseDateTime("").isValid());
    // listLength gives the highest plain-numbered Name key, 3, not Countner's 7. Name_x, Name_01
    // and Name_2000000 are not counted.
    const IniFile ini = IniFile::parse("[S]\nCountner=7\nName_1=a\nName_3=c\nName_x=no\nName_01=no\nName_2000000=far\n");
    EXPECT_EQ(DataLog::listLength(ini, "S"), 3);
    // A missing section has length 0.
    EXPECT_EQ(DataLog::listLength(ini, "missing"), 0);
}

} // namespace
} // namespace qn
