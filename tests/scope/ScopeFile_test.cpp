// The oscilloscope file: header fields, the period field's forms, the legacy tag file, the window
// arithmetic of a shown file (short window, last full window, a partial last record), writing
// blocks and the CSV export.

#include "FileSizeLimit.h"
#include "ScopeTestSupport.h"
#include "platform/IniFile.h"
#include "records/Config_Record.h"
#include "scope/ScopeFile.h"
#include "ui/Language.h"
#include "ui/STS_Record.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qn;
using namespace qn::test;

// The header is the period field, then the date (10 characters) and the time of day (5), then 30
// identity characters: the ECU name cut to 16, a 10-character date and a 4-character version.
// Example: "QN-Sim ECU with a long name" keeps "QN-Sim ECU with " and the period 8 becomes "  8",
// so 3 + 15 + 30 = 48. An empty identity leaves 30 spaces.
TEST(ScopeHeader, IsFortyEightBytesWhateverTheIdentityHolds)
{
    Config_Record c;
    const QDateTime at(QDate(2021, 3, 5), QTime(14, 7, 9));
    EXPECT_EQ(recordingHeader(125, at, c), QByteArray("1252021.03.0514_07") + QByteArray(30, ' '));
    c.ECU_Name = QStringLiteral("QN-Sim ECU with a long name");
    c.ECU_Date = QStringLiteral("2026-11-01");
    c.ECU_Version = QStringLiteral("4.35");
    const QByteArray h = recordingHeader(8, at, c);
    EXPECT_EQ(h, QByteArray("  82021.03.0514_07QN-Sim ECU with 2026-11-014.35"));
    EXPECT_EQ(h.size(), HeaderSize);
}

TEST(ScopeHeader, PeriodFieldForms)
{
    const struct {
        // Period values are written right-aligned in three characters. A longer value keeps only
        // its first three digits, so 1234 is written as "123".
        int64_t value;
        const char *field;
    } writes[] = {{8, "  8"}, {125, "125"}, {1234, "123"}, {0, "  0"}, {60, " 60"}};
    for (const auto &w : writes)
        EXPECT_EQ(periodField(w.value), QByteArray(w.field)) << w.value;

    const struct {
        const char *field;
        bool ok;
        uint16_t period;
    } reads[] = {
        {"  8", true, 8000}, // up to 60 counts as seconds (the data log's frequency)
        {"125", true, 125},  {"  0", true, 0},    {" 60", true, 60000}, {" 61", true, 61},
        {"abc", false, 0},   {"1 2", false, 0},   {"   ", false, 0},    {"-5 ", false, 0}, {"12", false, 0},
    };
    for (const auto &r : reads) {
        uint16_t period = 7;
        EXPECT_EQ(periodFromField(QByteArray(r.field), period), r.ok) << r.field;
        if (r.ok) {
            EXPECT_EQ(period, r.period) << r.field;
        }
    }
}

TEST(ScopeLegacy, TagFileNameCutsTheLastFourCharacters)
{
    // The tag path drops the last four characters whatever they are and appends ".cp". A name
    // shorter than that, such as "ab", leaves only ".cp".
    EXPECT_EQ(tagFilePath(QStringLiteral("/data/run.osc")), QStringLiteral("/data/run.cp"));
    EXPECT_EQ(tagFilePath(QStringLiteral("/d/a.osc")), QStringLiteral("/d/a.cp"));
    EXPECT_EQ(tagFilePath(QStringLiteral("ab")), QStringLiteral(".cp"));
}

TEST(ScopeLegacy, ARecordingWithATagFileIsReadInEightChannels)
{
    QTemporaryDir dir;
    const QString data = dir.filePath("run.osc");
    // The data file has no header: 16 * 30 bytes of 8 two-byte channels gives 30 records. The
    // format's period is 250 because the file carries no period field.
    ASSERT_TRUE(writeFile(data, QByteArray(16 * 30, '\x01')));
    ASSERT_TRUE(writeFile(dir.filePath("run.cp"), "[Tag]\n1=1\n2=3\n3=17\n4=99\n5=garbage\n"));
    TraceFileInfo info;
    ASSERT_TRUE(inspectTraceFile(data, info));
    EXPECT_TRUE(info.format.legacy);
    EXPECT_EQ(info.format.channels, 8);
    EXPECT_EQ(info.format.recordSize, 16);
    EXPECT_EQ(info.format.headerSize, 0);
    EXPECT_EQ(info.format.period, 250);
    EXPECT_EQ(info.records, 30);
    // Tag codes name parameters; unknown, missing and unreadable codes name parameter 1.
    const int expected[] = {0, 1, 2, 13, 1, 1, 1, 1, 1};
    for (int c = 1; c <= 8; ++c)
        EXPECT_EQ(info.format.parameterOf(c), expected[c]) << c;
}

TEST(ScopeLegacy, ThePairIsFoundWhateverTheCaseOfEitherExtension)
{
    // Pairs copied from systems whose file names ignore letter case.
    const struct {
        const char *data;
        const char *tag;
    } pairs[] = {{"RUN.OSC", "RUN.CP"}, {"drive.osc", "drive.CP"}, {"Mix.Osc", "Mix.cP"}, {"a.OSC", "a.cp"}};
    for (const auto &p : pairs) {
        QTemporaryDir dir;
        const QString data = dir.filePath(QString::fromLatin1(p.data));
        ASSERT_TRUE(writeFile(data, QByteArray(16 * 4, '\0')));
        ASSERT_TRUE(writeFile(dir.filePath(QString::fromLatin1(p.tag)), "[Tag]\n1=3\n"));
        TraceFileInfo info;
        QString error;
        ASSERT_TRUE(inspectTraceFile(data, info, &error)) << p.data << ": " << qPrintable(error);
        EXPECT_TRUE(info.format.legacy) << p.data;
        EXPECT_EQ(info.format.parameterOf(1), 2) << p.data; // tag 3 names parameter 2
    }
    // The exact name wins over another case of it.
    QTemporaryDir dir;
    const QString data = dir.filePath("run.osc");
    ASSERT_TRUE(writeFile(data, QByteArray(16, '\0')));
    ASSERT_TRUE(writeFile(dir.filePath("run.CP"), "[Tag]\n1=3\n"));
    ASSERT_TRUE(writeFile(dir.filePath("run.cp"), "[Tag]\n1=4\n"));
    EXPECT_EQ(findTagFile(data), dir.filePath("run.cp"));
    EXPECT_TRUE(findTagFile(dir.filePath("none.osc")).isEmpty());
}

TEST(ScopeLegacy, TagCodesMapToParameters)
{
    // The table is indexed by tag code 0 to 17. Codes 18 and above and negative codes name
    // parameter 1.
    const int map[] = {1, 1, 5, 2, 6, 7, 12, 14, 11, 9, 8, 10, 3, 4, 2, 3, 4, 13};
    for (int code = 0; code <= 17; ++code)
        EXPECT_EQ(parameterOfTag(code), code == 0 ? 1 : map[code]) << code;
    EXPECT_EQ(parameterOfTag(18), 1);
    EXPECT_EQ(parameterOfTag(-4), 1);
}

TEST(ScopeFileRead, FilesThatAreNoRecordingAreRefusedWithAReason)
{
    QTemporaryDir dir;
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"short.osc", QByteArray("125 2021.03.05")},
        {"period.osc", standardFile("x12", 3, recordNumber)},
        {"empty.osc", QByteArray()},
    };
    for (const auto &c : cases) {
        const QString path = dir.filePath(c.name);
        ASSERT_TRUE(writeFile(path, c.bytes));
        TraceFileInfo info;
        QString error;
        EXPECT_FALSE(inspectTraceFile(path, info, &error)) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
    TraceFileInfo info;
    QString error;
    EXPECT_FALSE(inspectTraceFile(dir.filePath("missing.osc"), info, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(ScopeFileRead, APipeOrAFolderIsRefusedWithoutBeingOpened)
{
    QTemporaryDir dir;
    const QString pipe = dir.filePath("pipe.osc");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // A writer holds a recording in the pipe (more than a reader's buffer takes at once), so that
    // a reader that opens it does not block at once: it takes the pipe's bytes for a recording.
    const int writer = ::open(QFile::encodeName(pipe).constData(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    const QByteArray recording = standardFile("125", 1000, recordNumber);
    ASSERT_EQ(::write(writer, recording.constData(), size_t(recording.size())), recording.size());
    STS_Record sts;
    Language lang{sts, QStringLiteral(QN_RESOURCES "/Language"), QStringLiteral("en")};
    // The pipe and the folder are each tried with all three entry points. inspectTraceFile,
    // readWindow and exportCsv must each refuse and give a reason, and exportCsv signals the
    // refusal by returning -1.
    for (const QString &path : {pipe, dir.path()}) {
        TraceFileInfo info;
        QString error;
        EXPECT_FALSE(inspectTraceFile(path, info, &error)) << path.toStdString();
        EXPECT_FALSE(error.isEmpty());
        std::array<int16_t, 480> words{};
        WindowPlan plan;
        error.clear();
        EXPECT_FALSE(readWindow(path, HeaderSize, 0, 10, TraceFormat::standard(125), words.data(), plan, &error));
        EXPECT_FALSE(error.isEmpty());
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        error.clear();
        EXPECT_EQ(exportCsv(path, out, lang, &error), -1);
        EXPECT_FALSE(error.isEmpty());
    }
    // Nothing was taken out of the pipe.
    QByteArray left(recording.size() + 1, '\0');
    EXPECT_EQ(::read(writer, left.data(), size_t(left.size())), recording.size());
    ::close(writer);
}

TEST(ScopeFileRead, AFifoOrATagFileTooLargeIsRefusedUnread)
{
    QTemporaryDir dir;
    // Opening a FIFO for reading would wait for a writer for ever.
    const QString fifo = dir.filePath("pipe.osc");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A legacy recording whose tag file is far larger than the eight lines it holds.
    const QString data = dir.filePath("run.osc");
    ASSERT_TRUE(writeFile(data, QByteArray(16 * 4, '\x01')));
    // The semicolons alone are MaxTagFileBytes long, so with the two leading lines the file is
    // strictly over the limit. The limit applies even though the file has only one tag line.
    ASSERT_TRUE(writeFile(dir.filePath("run.cp"), "[Tag]\n1=3\n" + QByteArray(int(MaxTagFileBytes), ';')));
    for (const QString &path : {fifo, data}) {
        TraceFileInfo info;
        QString error;
        EXPECT_FALSE(inspectTraceFile(path, info, &error)) << qPrintable(path);
        EXPECT_FALSE(error.isEmpty()) << qPrintable(path);
    }
    EXPECT_EQ(loadTagFile(dir.filePath("run.cp")).status(), ReadStatus::TooLarge);
}

TEST(ScopeWindow, ShortWindowLastFullWindowAndAPartialRecord)
{
    const TraceFormat f = TraceFormat::standard(125);
    // 50 records with Exp 100: the whole file fits.
    WindowPlan p = planWindow(48, 0, 100, 48 + 2400, f);
    EXPECT_EQ(p.index, 48);
    EXPECT_EQ(p.bytes, 2400);
    EXPECT_TRUE(p.shortWindow);

    // 1000 records, a step of 950 from the start: the last full window.
    p = planWindow(48, 950, 100, 48 + 48000, f);
    EXPECT_EQ(p.index, 48 + 900 * 48);
    EXPECT_EQ(p.bytes, 4800);
    EXPECT_FALSE(p.shortWindow);
    EXPECT_EQ(p.trackMax, 900);
    EXPECT_EQ(p.trackPos, 900);

    // Backwards past the start stops at the first record.
    p = planWindow(48 + 10 * 48, -500, 100, 48 + 48000, f);
    EXPECT_EQ(p.index, 48);
    EXPECT_EQ(p.trackPos, 0);

    // A recording cut inside its last record: only whole records are shown, so every window
    // starts on a record.
    p = planWindow(48, 950, 100, 48 + 48000 + 30, f);
    EXPECT_EQ(p.index, 48 + 900 * 48);
    EXPECT_EQ((p.index - 48) % 48, 0);

    // A file with a header and nothing else: an empty window, no negative byte count.
    p = planWindow(48, 0, 100, 48 + 20, f);
    EXPECT_EQ(p.bytes, 0);
    EXPECT_TRUE(p.shortWindow);
}

TEST(ScopeWindow, TimeLabelDropsWholeDays)
{
    TraceFormat f = TraceFormat::standard(1000);
    WindowPlan p;
    // The end time is (start record + window records) * period. Here (89900 + 100) * 1000 ms is
    // 90000 s; the whole day is dropped and 3600 s remain, shown as "01:00:00". The second case is
    // (0 + 61) * 1 s.
    p.index = 48 + (90000 - 100) * 48;
    p.bytes = 100 * 48;
    EXPECT_EQ(windowEndTime(p, f), QStringLiteral("01:00:00")); // 90 000 s = 25 h
    p.index = 48;
    p.bytes = 61 * 48;
    EXPECT_EQ(windowEndTime(p, f), QStringLiteral("00:01:01"));
}

TEST(ScopeWindow, ReadsTheRecordsOfTheWindow)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("r.osc");
    ASSERT_TRUE(writeFile(path, standardFile("125", 300, recordNumber)));
    std::array<int16_t, 2400> words{};
    WindowPlan plan;
    // recordNumber writes the record's index into every channel. The window starting at record 120
    // therefore reads 120 in words 0 to 23 and 121 at word 24, and word 19 * 24 is the window's
    // last record, 139.
    ASSERT_TRUE(readWindow(path, 48, 120, 20, TraceFormat::standard(125), words.data(), plan));
    EXPECT_EQ(plan.index, 48 + 120 * 48);
    EXPECT_EQ(plan.bytes, 20 * 48);
    EXPECT_EQ(words[0], 120);
    EXPECT_EQ(words[23], 120);
    EXPECT_EQ(words[24], 121);
    EXPECT_EQ(words[19 * 24], 139);
    QString error;
    EXPECT_FALSE(readWindow(dir.filePath("gone.osc"), 48, 0, 20, TraceFormat::standard(), words.data(), plan, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(ScopeAppend, CreatesOnlyNewFilesAndAppendsOnlyToExistingOnes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.osc");
    const int16_t words[] = {1, -2, 0x1234};
    // A non-empty header means create a new file; an empty one means append to an existing file.
    // Words are stored little-endian, so -2 becomes FE FF and 0x1234 becomes 34 12. The file holds
    // 48 + 3 * 2 + 2 * 2 bytes.
    ASSERT_TRUE(appendBlock(path, words, 3, QByteArray(48, 'h')));
    ASSERT_TRUE(appendBlock(path, words, 2, {}));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    EXPECT_EQ(b.size(), 48 + 6 + 4);
    EXPECT_EQ(b.mid(48, 6), QByteArray("\x01\x00\xFE\xFF\x34\x12", 6));
    // A header means a new file: an existing one is never written over.
    EXPECT_FALSE(appendBlock(path, words, 3, QByteArray(48, 'h')));
    EXPECT_FALSE(appendBlock(dir.filePath("none.osc"), words, 3, {}));
    EXPECT_FALSE(QFile::exists(dir.filePath("none.osc")));
    QString error;
    EXPECT_FALSE(appendBlock(dir.filePath("no/such/folder.osc"), words, 3, QByteArray(48, 'h'), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(ScopeAppend, AFullDiskIsSaidSoAndLeavesWholeRecords)
{
    const int16_t words[] = {1, 2, 3};
    QString error;
    // A disk with no room left at all.
    EXPECT_FALSE(appendBlock(QStringLiteral("/dev/full"), words, 3, {}, &error));
    EXPECT_EQ(error, QStringLiteral("the disk is full (folder /dev)"));

    // Room for part of a block: the write stops short, and the part written is taken back.
    QTemporaryDir dir;
    const QString path = dir.filePath("a.osc");
    ASSERT_TRUE(appendBlock(path, words, 3, QByteArray(48, 'h')));
    std::vector<int16_t> block(2400, 7);
    error.clear();
    {
        FileSizeLimit limit(48 + 6 + 100);
        ASSERT_TRUE(limit.active());
        EXPECT_FALSE(appendBlock(path, block.data(), block.size(), {}, &error));
    }
    EXPECT_EQ(error, QStringLiteral("the file has reached the largest size allowed (folder %1)")
                         .arg(QDir::toNativeSeparators(dir.path())));
    EXPECT_EQ(QFileInfo(path).size(), 48 + 6);
}

namespace {

struct ExportTest : ::testing::Test {
    QTemporaryDir dir;
    STS_Record sts;
    Language lang{sts, QStringLiteral(QN_RESOURCES "/Language"), QStringLiteral("en")};
    ExportTest()
    {
        sts.Run_App = true;
        sts.Language = QStringLiteral("English");
    }
    // Exports into memory. rows receives exportCsv's return value: the number of data rows, or -1
    // when the file is refused.
    QByteArray run(const QString &path, int64_t *rows = nullptr)
    {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        const int64_t n = exportCsv(path, out, lang);
        if (rows)
            *rows = n;
        return out.data();
    }
};

} // namespace

TEST_F(ExportTest, StandardRowsInRealUnits)
{
    const QString path = dir.filePath("e.osc");
    ASSERT_TRUE(writeFile(path, standardFile("125", 3, [](int r, int c) {
        if (c == 1)
            return int16_t(800 + r);
        if (c == 2)
            return int16_t(-5); // TPS 1, two decimals
        if (c == 23)
            return int16_t(1234); // hours, recorded divided by 100
        return int16_t(r);
    })));
    int64_t rows = 0;
    // lines[0] is the column header: "ms" and the 24 channels, which makes 25 fields. lines[1] is
    // record 0, so lines[3] is record 2.
    const QList<QByteArray> lines = run(path, &rows).split('\n');
    EXPECT_EQ(rows, 3);
    ASSERT_GE(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith("ms,R.P.M.,TPS 1,TPS 2,TPS 3,Gas,")) << lines[0].constData();
    EXPECT_EQ(lines[0].split(',').size(), 25);
    const QList<QByteArray> row2 = lines[3].split(',');
    ASSERT_EQ(row2.size(), 25);
    // The time is the record index times the period, 2 * 125 = 250. TPS 1's -5 shows as -0.05,
    // column 5's value 2 as 0.02, and the hours value 1234 as 1234.00.
    EXPECT_EQ(row2[0], "250");   // record 2 at 125 ms per record
    EXPECT_EQ(row2[1], "802");
    EXPECT_EQ(row2[2], "-0.05");
    EXPECT_EQ(row2[5], "0.02");  // gas time, two decimals
    EXPECT_EQ(row2[23], "1234.00"); // 1234 h again
}

TEST_F(ExportTest, LegacyNamesAndDecimalsFollowTheTags)
{
    const QString path = dir.filePath("old.osc");
    QByteArray bytes;
    // Two headerless legacy records of 8 channels each, where channel c of record r holds 100 * c
    // + r.
    for (int r = 0; r < 2; ++r)
        for (int c = 1; c <= 8; ++c) {
            char w[2];
            qToLittleEndian<qint16>(int16_t(100 * c + r), w);
            bytes.append(w, 2);
        }
    ASSERT_TRUE(writeFile(path, bytes));
    // Tag 2 names "Gas" (parameter 5) and tag 17 names "Power" (parameter 13); both take two
    // decimals. Channels 3 to 8 have no tag and become R.P.M.
    ASSERT_TRUE(writeFile(dir.filePath("old.cp"), "[Tag]\n1=2\n2=17\n"));
    const QList<QByteArray> lines = run(path).split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith("ms,Gas,Power,R.P.M.,")) << lines[0].constData();
    // Record 1 at the legacy period of 250 ms: 101 becomes 1.01 and 201 becomes 2.01, while the
    // rest stay whole numbers.
    EXPECT_EQ(lines[2], "250,1.01,2.01,301,401,501,601,701,801");
}

TEST_F(ExportTest, AFileThatIsNoRecordingExportsNothing)
{
    const QString path = dir.filePath("bad.osc");
    // These 15 bytes are shorter than a header, and the file has no tag file beside it.
    ASSERT_TRUE(writeFile(path, "not a recording"));
    int64_t rows = 0;
    EXPECT_TRUE(run(path, &rows).isEmpty());
    EXPECT_EQ(rows, -1);
}
