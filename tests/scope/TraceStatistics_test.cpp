// Statistics of a recording's traces, checked against an independent reading of the same records:
// the CSV export, parsed back and summed up here in doubles.

#include "ScopeTestSupport.h"
#include "scope/TraceGeometry.h"
#include "scope/TraceStatistics.h"
#include "ui/Language.h"
#include "ui/STS_Record.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

using namespace qn;
using namespace qn::test;

namespace {

// Reference figures for one channel, taken from the CSV: the extremes with the time of their first
// occurrence, and the mean.
struct Expected {
    double minimum = 0, maximum = 0, mean = 0;
    int64_t minimumMs = 0, maximumMs = 0;
};

// Per channel (1-based), over the CSV rows [first, first + count).
std::map<int, Expected> fromCsv(const QString &path, int64_t first, int64_t count)
{
    // exportCsv needs a Language. Its first output line holds the names and is dropped below, so
    // only the numeric rows count here.
    STS_Record settings;
    settings.Run_App = true;
    settings.Language = QStringLiteral("English");
    Language lang(settings, QStringLiteral(QN_RESOURCES "/Language"), QStringLiteral("en"));
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    // A negative result counts as a failed export. The check does not stop the helper: an empty
    // export gives an empty map, and expectAgree then fails on the size.
    EXPECT_GE(exportCsv(path, out, lang), 0);
    QList<QByteArray> lines = out.data().split('\n');
    lines.removeFirst(); // the names
    std::map<int, Expected> e;
    std::map<int, double> sums;
    int64_t n = 0;
    // The loop is bounded by both count and the rows present, so a range past the end is clipped.
    // The empty piece after the final newline has one cell and ends the loop.
    for (int64_t r = first; r < first + count && r < lines.size(); ++r) {
        const QList<QByteArray> cells = lines[qsizetype(r)].split(',');
        if (cells.size() < 2)
            break;
        // Cell 0 holds the record's time in milliseconds; cells 1 and on are channels 1 and on, so
        // the map key is the channel number.
        const int64_t ms = cells[0].toLongLong();
        for (int c = 1; c < cells.size(); ++c) {
            const double v = cells[c].toDouble();
            Expected &x = e[c];
            // Strict comparisons keep the first record that reaches an extreme, not a later
            // repeat.
            if (n == 0 || v < x.minimum)
                x.minimum = v, x.minimumMs = ms;
            if (n == 0 || v > x.maximum)
                x.maximum = v, x.maximumMs = ms;
            sums[c] += v;
        }
        ++n;
    }
    // When no row was read the map is empty, so n is never zero here.
    for (auto &[c, x] : e)
        x.mean = sums[c] / double(n);
    return e;
}

// Extremes must match exactly once their text is parsed back. The mean may differ by half a unit
// of its last decimal: with 2 decimals the unit is 0.01 and the tolerance is 0.005.
void expectAgree(const TraceStatistics &s, const std::map<int, Expected> &csv, const char *what)
{
    ASSERT_EQ(s.channels.size(), csv.size()) << what;
    for (const ChannelStatistics &c : s.channels) {
        // at() finds every channel because the sizes were compared first.
        const Expected &x = csv.at(c.channel);
        const double unit = std::pow(10.0, -c.decimals);
        EXPECT_DOUBLE_EQ(c.minimumText().toDouble(), x.minimum) << what << " channel " << c.channel;
        EXPECT_DOUBLE_EQ(c.maximumText().toDouble(), x.maximum) << what << " channel " << c.channel;
        EXPECT_LE(std::abs(c.meanText().toDouble() - x.mean), unit / 2 + 1e-9) << what << " channel " << c.channel;
        EXPECT_EQ(c.minimumMs, x.minimumMs) << what << " channel " << c.channel;
        EXPECT_EQ(c.maximumMs, x.maximumMs) << what << " channel " << c.channel;
    }
}

// Values that rise and fall, cross zero on some channels, and repeat their extremes (the first
// time counts).
int16_t wave(int r, int c)
{
    // A sine of amplitude 1000 shifted by the channel number. Channels not divisible by 3 are
    // raised by 400, giving -600..1400. Channels 23 and 24 are folded into 0..299.
    const int v = int(std::lround(1000 * std::sin(0.37 * r + c))) + (c % 3 == 0 ? 0 : 400);
    return int16_t(c == 23 || c == 24 ? std::abs(v) % 300 : v);
}

} // namespace

TEST(TraceStatistics, AgreeWithTheCsvOfTheSameRecords)
{
    QTemporaryDir dir;
    const QString standard = dir.filePath("drive.osc");
    ASSERT_TRUE(writeFile(standard, standardFile("125", 500, wave)));
    // A recorder killed mid-block leaves a torn last record: it is no record.
    const QString torn = dir.filePath("torn.osc");
    // The twenty trailing bytes are fewer than a whole record, so 40 records are expected, not 41.
    ASSERT_TRUE(writeFile(torn, standardFile("100", 40, wave) + QByteArray(20, '\x7f')));
    // A legacy pair: eight channels, no header, 250 ms, names from the tags.
    const QString legacy = dir.filePath("old.osc");
    QByteArray bytes;
    // Each legacy record is LegacyChannels little-endian 16-bit words, with nothing before the
    // first record.
    for (int r = 0; r < 60; ++r)
        for (int c = 1; c <= LegacyChannels; ++c) {
            char w[2];
            qToLittleEndian<qint16>(wave(r, c), w);
            bytes.append(w, 2);
        }
    ASSERT_TRUE(writeFile(legacy, bytes));
    ASSERT_TRUE(writeFile(dir.filePath("old.cp"), "[Tag]\n1=2\n2=17\n3=4\n"));

    // A count of -1 asks for the whole file, and records is the expected result. 480 plus 100 over
    // a 500-record file clips to 20.
    const struct {
        const char *what;
        QString path;
        int64_t first, count, records;
    } cases[] = {
        {"whole standard file", standard, 0, -1, 500},
        {"a range inside it", standard, 123, 77, 77},
        {"a range past its end", standard, 480, 100, 20},
        {"a torn last record", torn, 0, -1, 40},
        {"a legacy file", legacy, 5, 50, 50},
    };
    for (const auto &c : cases) {
        TraceStatistics s;
        QString error;
        ASSERT_TRUE(fileStatistics(c.path, c.first, c.count, s, &error)) << c.what << ": " << qPrintable(error);
        EXPECT_EQ(s.records, c.records) << c.what;
        EXPECT_EQ(s.firstRecord, c.first) << c.what;
        // The CSV is read over the expected records, not the requested count, so both sides cover
        // the same span.
        expectAgree(s, fromCsv(c.path, c.first, c.records), c.what);
    }
}

TEST(TraceStatistics, ValuesInRealUnitsWithTheirDecimalsAndTheRangesTime)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("known.osc");
    // R.P.M. 800..809, TPS 1 from -0.05 up by 0.01, gas hours recorded divided by 100.
    ASSERT_TRUE(writeFile(path, standardFile("125", 10, [](int r, int c) {
        // Channel 1 is 800+r, channel 2 is -5+r, channel 23 is a constant 12, and the rest are
        // zero.
        return int16_t(c == 1 ? 800 + r : c == 2 ? -5 + r : c == 23 ? 12 : 0);
    })));
    TraceStatistics s;
    // Records 2..6 at 125 ms start at 2·125 = 250 ms. Channel 1's maximum, 806, is at record 6,
    // that is 750 ms. Channel 2's raw -3..1 gives -0.03..0.01 with a mean of -0.01.
    ASSERT_TRUE(fileStatistics(path, 2, 5, s));
    EXPECT_EQ(s.startMs, 250);
    EXPECT_EQ(s.durationMs, 500); // records 2..6, four periods apart
    ASSERT_EQ(s.channels.size(), 24u);
    EXPECT_EQ(s.channels[0].minimumText(), "802");
    EXPECT_EQ(s.channels[0].meanText(), "804");
    EXPECT_EQ(s.channels[0].maximumText(), "806");
    EXPECT_EQ(s.channels[0].maximumMs, 750);
    EXPECT_EQ(s.channels[1].minimumText(), "-0.03");
    EXPECT_EQ(s.channels[1].maximumText(), "0.01");
    EXPECT_EQ(s.channels[1].meanText(), "-0.01");
    EXPECT_EQ(s.channels[22].meanText(), "12.00"); // 1200 hundredths of an hour
    EXPECT_EQ(elapsedText(s.channels[0].maximumMs), "00:00:00.750");
    // 90061001 ms is 25 h, 1 min, 1 s and 1 ms; the hours do not wrap at 24.
    EXPECT_EQ(elapsedText(90061001), "25:01:01.001");
}

TEST(TraceStatistics, TheShownWindowBetweenTheYardstickLinesOrWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("drive.osc");
    ASSERT_TRUE(writeFile(path, standardFile("125", 300, wave)));
    TraceFileInfo info;
    ASSERT_TRUE(inspectTraceFile(path, info));
    OSC_Record rec = OSC_Record::defaults();
    rec.file = info.format;
    rec.Exp = 100;
    WindowPlan plan;
    std::array<int16_t, TraceWords> words{};
    // The window from record 50 on.
    ASSERT_TRUE(readWindow(path, info.format.headerSize + 50 * info.format.recordSize, 0, rec.Exp, info.format,
                           words.data(), plan));
    rec.Index = plan.index;
    std::copy(words.begin(), words.end(), rec.Data.begin());
    rec.Seek = int(plan.bytes / 2);
    const double g = sampleSpacing(400, rec.Exp); // 4 pixels a sample

    TraceStatistics whole = windowStatistics(rec, g);
    EXPECT_EQ(whole.firstRecord, 50);
    EXPECT_EQ(whole.records, 100);
    TraceStatistics fromFile;
    ASSERT_TRUE(fileStatistics(path, 50, 100, fromFile));
    expectAgree(whole, fromCsv(path, 50, 100), "whole window");
    EXPECT_EQ(whole.channels[4].meanText(), fromFile.channels[4].meanText());

    // Lines at samples 10 and 30 of the window, set in either order: the yardstick's 2.5 s.
    rec.Line_2 = yardstickSnap(10 * g - 1, g);
    rec.Line_1 = yardstickSnap(30 * g - 1, g);
    const TraceStatistics marked = windowStatistics(rec, g);
    EXPECT_EQ(marked.durationMs, yardstickTime(rec, rec.file, rec.Line_1, g) - yardstickTime(rec, rec.file, rec.Line_2, g));
    EXPECT_EQ(marked.durationMs, 2500);
    EXPECT_EQ(marked.startMs, yardstickTime(rec, rec.file, rec.Line_2, g));
    expectAgree(marked, fromCsv(path, marked.firstRecord, marked.records), "between the lines");

    // An empty window has no channels to show.
    rec.Seek = 0;
    EXPECT_TRUE(windowStatistics(rec, g).channels.empty());
}

TEST(TraceStatistics, AFileThatCannotBeReadSaysWhy)
{
    QTemporaryDir dir;
    TraceStatistics s;
    QString error;
    // A missing file fails and fills in the error text.
    EXPECT_FALSE(fileStatistics(dir.filePath("missing.osc"), 0, -1, s, &error));
    EXPECT_FALSE(error.isEmpty());
    // Two bytes are too short to read, so this also fails.
    ASSERT_TRUE(writeFile(dir.filePath("short.osc"), "12"));
    EXPECT_FALSE(fileStatistics(dir.filePath("short.osc"), 0, -1, s, &error));
}
