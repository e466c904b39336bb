#pragma once
// The numbers a fitter writes on the job card: for every channel of a recording or data log file,
// over a range of its records, the minimum, mean and maximum in the live-value table's units and the
// times of the minimum and maximum, and the time the range spans. Computed from the words of an
// oscilloscope's window in memory, or streamed from the file in blocks, so that a day-long file is
// never held whole.

#include "records/OSC_Record.h"
#include "records/TraceFormat.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace qn {

struct ChannelStatistics {
    int channel = 0;   // 1-based
    int parameter = 0; // the live value the channel carries
    int decimals = 0;  // of the parameter: minimum 1234 with 1 decimal reads 123.4
    int64_t minimum = 0;
    int64_t maximum = 0;
    double mean = 0;        // in the same fixed point as minimum and maximum
    int64_t minimumMs = 0;  // first time the minimum occurs, from the start of the file
    int64_t maximumMs = 0;

    QString minimumText() const { return fixedText(minimum, decimals); }
    QString maximumText() const { return fixedText(maximum, decimals); }
    // Rounded to the value's decimals, halves away from zero.
    QString meanText() const;
};

struct TraceStatistics {
    int64_t firstRecord = 0; // counted from the start of the file
    int64_t records = 0;
    int64_t startMs = 0;    // time of the first record from the start of the file
    int64_t durationMs = 0; // from the first record to the last
    std::vector<ChannelStatistics> channels; // every channel of the format in order; empty without records
};

// Adds records block by block, in time order.
class StatisticsAccumulator {
public:
    StatisticsAccumulator(const TraceFormat &format, int64_t firstRecord);
    // count whole records of format.channels words each, following those added before one period
    // of the format apart.
    void add(const int16_t *words, int64_t count);
    // count whole records whose first lies startMs from the start, periodMs apart: the next drive
    // of a vehicle after its pause. A pause holds no record, so it counts in nothing.
    void addAt(const int16_t *words, int64_t count, int64_t startMs, int64_t periodMs);
    TraceStatistics result() const;

private:
    struct Running {
        int64_t minimum = 0, maximum = 0, minimumMs = 0, maximumMs = 0;
        int64_t sum = 0;
    };
    TraceFormat m_format;
    int64_t m_first;
    int64_t m_records = 0;
    int64_t m_nextMs = 0;              // where add() places its first record
    int64_t m_startMs = 0, m_endMs = 0; // the earliest and latest record added
    std::vector<Running> m_running;
};

// Streams records [first, first + count) of a file of format into acc in blocks, record first at
// startMs. False with error set when they cannot be read.
bool addFileRecords(StatisticsAccumulator &acc, const QString &path, const TraceFormat &format, int64_t first,
                    int64_t count, int64_t startMs, QString *error = nullptr);

// Over records of a file: count records from firstRecord, held to the whole records the file holds
// (a torn last record is left out); a negative count reads to the end. False with error set when
// the file is refused or cannot be read.
bool fileStatistics(const QString &path, int64_t firstRecord, int64_t count, TraceStatistics &out,
                    QString *error = nullptr);

// Over the window an oscilloscope shows from its file: between the two yardstick lines when both
// are set (both ends included, as the yardstick measures), otherwise the whole window. g is the
// diagram's sample spacing.
TraceStatistics windowStatistics(const OSC_Record &rec, double g);

// "hh:mm:ss.zzz" from the start of the file.
QString elapsedText(int64_t ms);

} // namespace qn
