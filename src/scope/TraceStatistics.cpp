/*
 * StatisticsAccumulator gathers per-channel statistics as records arrive: each channel's running
 * minimum, maximum, sum and the times of its extremes. result() turns them into statistics that
 * carry the parameter's decimals. Records come either from an oscilloscope window already in
 * memory (windowStatistics, through add) or from a file read in blocks (fileStatistics, through
 * addFileRecords and addAt). Times are milliseconds from the start of the file, derived from
 * record positions and the format's period.
 */
#include "scope/TraceStatistics.h"

#include "records/LiveValues.h"
#include "scope/ScopeFile.h"
#include "scope/TraceGeometry.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace qn {

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

QString ChannelStatistics::meanText() const
{
    // The fixed-point mean is rounded to a whole unit: 123.5 with one decimal becomes 124 and
    // reads 12.4, and -2.5 becomes -3.
    const double rounded = std::round(mean); // halves away from zero
    return fixedText(int64_t(rounded), decimals);
}

// A first record of 10 with a period of 20 places the first add() at 200 ms. There is one Running
// per channel, and a negative channel count gives none.
StatisticsAccumulator::StatisticsAccumulator(const TraceFormat &format, int64_t firstRecord)
    : m_format(format), m_first(firstRecord), m_nextMs(firstRecord * format.period),
      m_running(size_t(std::max(0, format.channels)))
{
}

void StatisticsAccumulator::add(const int16_t *words, int64_t count)
{
    addAt(words, count, m_nextMs, m_format.period);
}

void StatisticsAccumulator::addAt(const int16_t *words, int64_t count, int64_t startMs, int64_t periodMs)
{
    const int N = m_format.channels;
    // m_records counts every record ever added, so its zero tests below hold only for the
    // accumulator's very first record, not the first of each call.
    for (int64_t r = 0; r < count; ++r, ++m_records) {
        const int16_t *record = words + r * N;
        const int64_t ms = startMs + r * periodMs;
        // Seeding start and end from the first record keeps the zero defaults out of the min/max
        // below; a later call with earlier times still lowers m_startMs.
        if (m_records == 0)
            m_startMs = m_endMs = ms;
        m_startMs = std::min(m_startMs, ms);
        m_endMs = std::max(m_endMs, ms);
        for (int c = 0; c < N; ++c) {
            const int64_t v = m_format.valueOf(c + 1, record[c]);
            Running &s = m_running[size_t(c)];
            if (m_records == 0) {
                // The Running fields are minimum, maximum, minimumMs, maximumMs, sum, so the first
                // value seeds both extremes and the sum.
                s = Running{v, v, ms, ms, v};
                continue;
            }
            s.sum += v;
            // Strict comparisons keep the time of the first occurrence when an extreme repeats.
            if (v < s.minimum) {
                s.minimum = v;
                s.minimumMs = ms;
            }
            if (v > s.maximum) {
                s.maximum = v;
                s.maximumMs = ms;
            }
        }
    }
    m_nextMs = startMs + count * periodMs;
}

TraceStatistics StatisticsAccumulator::result() const
{
    TraceStatistics out;
    out.firstRecord = m_first;
    out.records = m_records;
    // Without records the start is where the first record would lie, and channels stays empty.
    out.startMs = m_records > 0 ? m_startMs : m_first * m_format.period;
    out.durationMs = m_records > 0 ? m_endMs - m_startMs : 0;
    if (m_records == 0)
        return out;
    const LiveTable table; // decimals of every parameter
    for (int c = 1; c <= m_format.channels; ++c) {
        const Running &s = m_running[size_t(c - 1)];
        ChannelStatistics ch;
        ch.channel = c;
        ch.parameter = m_format.parameterOf(c);
        // A parameter outside the live table is shown with no decimals.
        ch.decimals = LiveTable::inRange(ch.parameter) ? table[ch.parameter].decimals : 0;
        ch.minimum = s.minimum;
        ch.maximum = s.maximum;
        ch.mean = double(s.sum) / double(m_records);
        ch.minimumMs = s.minimumMs;
        ch.maximumMs = s.maximumMs;
        out.channels.push_back(ch);
    }
    return out;
}

bool addFileRecords(StatisticsAccumulator &acc, const QString &path, const TraceFormat &fmt, int64_t first,
                    int64_t count, int64_t startMs, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(fmt.headerSize + first * fmt.recordSize)) {
        setError(error, f.errorString());
        return false;
    }
    // Blocks of a few hundred kilobytes: read whole, converted from little-endian in place.
    constexpr int64_t BlockRecords = 8192;
    // The buffer holds at most 8192 records; a count of zero or less gives an empty buffer, and
    // the loop does not run.
    std::vector<int16_t> words(size_t(std::clamp<int64_t>(count, 0, BlockRecords) * fmt.channels));
    for (int64_t left = count, at = startMs; left > 0;) {
        const int64_t k = std::min(left, BlockRecords);
        const qint64 bytes = k * fmt.recordSize;
        if (f.read(reinterpret_cast<char *>(words.data()), bytes) != bytes) {
            // A short read with no device error means the file lost bytes after it was inspected.
            setError(error, f.error() != QFileDevice::NoError ? f.errorString()
                                                              : QStringLiteral("the file became shorter"));
            return false;
        }
        // Words are swapped only on big-endian hosts; on little-endian hosts the branch is
        // discarded at compile time.
        if constexpr (QSysInfo::ByteOrder != QSysInfo::LittleEndian)
            for (int64_t i = 0; i < k * fmt.channels; ++i)
                words[size_t(i)] = qFromLittleEndian(words[size_t(i)]);
        acc.addAt(words.data(), k, at, fmt.period);
        left -= k;
        // at advances by the block's span, so the next block's first record continues the timing
        // without a gap.
        at += k * fmt.period;
    }
    return true;
}

bool fileStatistics(const QString &path, int64_t firstRecord, int64_t count, TraceStatistics &out, QString *error)
{
    TraceFileInfo info;
    if (!inspectTraceFile(path, info, error))
        return false;
    const TraceFormat &fmt = info.format;
    // With 100 records and a firstRecord of 150, first becomes 100 and n becomes 0, which gives a
    // result without channels.
    const int64_t first = std::clamp<int64_t>(firstRecord, 0, info.records);
    const int64_t n = count < 0 ? info.records - first : std::min(count, info.records - first);
    StatisticsAccumulator acc(fmt, first);
    if (!addFileRecords(acc, path, fmt, first, n, first * fmt.period, error))
        return false;
    out = acc.result();
    return true;
}

TraceStatistics windowStatistics(const OSC_Record &rec, double g)
{
    const TraceFormat &f = rec.file;
    const int present = samplesPresent(rec, f);
    // The window's first record number is derived from rec.Index taken as a byte offset past the
    // header.
    const int64_t windowFirst = f.recordSize > 0 ? (rec.Index - f.headerSize) / f.recordSize : 0;
    int from = 0, to = present - 1; // samples of the window, 0-based, both included
    if (rec.Line_1 >= 0 && rec.Line_2 >= 0 && g > 0) {
        // The sample under a yardstick line, as its time is measured.
        const auto sampleOf = [&](int line) { return std::clamp(int(std::trunc(line / g - 1)), 0, std::max(0, present - 1)); };
        // The lines may be in either order. For example, g of 2 and a line at 10 give 10/2 - 1 =
        // 4, so sample 4, clamped into the samples present.
        from = std::min(sampleOf(rec.Line_1), sampleOf(rec.Line_2));
        to = std::max(sampleOf(rec.Line_1), sampleOf(rec.Line_2));
    }
    StatisticsAccumulator acc(f, windowFirst + from);
    if (present > 0)
        acc.add(rec.Data.data() + size_t(from) * size_t(f.channels), to - from + 1);
    return acc.result();
}

QString elapsedText(int64_t ms)
{
    // Hours do not wrap: 90061000 ms gives "25:01:01.000".
    const int64_t s = ms / 1000;
    return QStringLiteral("%1:%2:%3.%4")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

} // namespace qn
