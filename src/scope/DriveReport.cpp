/*
 * Builds a drive report, from one trace file or from a vehicle's list of files placed at time
 * offsets. For each part it works out which records the time range takes, adds those records to
 * one shared statistics accumulator and reads a trace piece reduced to what one diagram holds.
 * Once every piece is read, it fits the scale ranges across all of them, and for a non-legacy
 * first file it copies the identity fields from that file's header. The same file also parses the
 * channel list a report asks for, and works out a car's name from where a data log file sits in
 * the folder tree.
 */
#include "scope/DriveReport.h"

#include "records/LiveValues.h"
#include "records/ScaleGroups.h"
#include "scope/ScopeFile.h"
#include "ui/Language.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <limits>

namespace qn {

namespace {

// A null error pointer is allowed, since the public functions default it to nullptr; every failure
// message passes through here.
void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Latin-1 text of a fixed slice of the header, trimmed. QByteArray::mid clips at the end, so a
// header that is too short gives a short or empty field.
QString field(const QByteArray &header, int from, int length)
{
    return QString::fromLatin1(header.mid(from, length)).trimmed();
}

// The samples a diagram shows of records [first, first + count): every record when they fit,
// otherwise per stretch of records the lowest and the highest value of each channel, in the order
// they occur.
bool readTrace(QFile &f, const TraceFormat &fmt, int64_t first, int64_t count, OSC_Record &rec, QString *error)
{
    const int N = fmt.channels;
    // A legacy file's few channels would fit more samples than the record's count can say.
    const int capacity = std::min(TraceWords / N, int(std::numeric_limits<uint8_t>::max()));
    // The count of stretches in the reduced case. Each stretch yields two samples, so the sample
    // count stays even and never exceeds capacity. Example: a capacity of 255 gives 127 stretches
    // and 254 samples.
    const int pairs = capacity / 2;
    const bool whole = count <= capacity;
    // Whole: every record becomes one sample. Otherwise each stretch gives its lowest and highest
    // value per channel.
    const int samples = whole ? int(count) : 2 * pairs;
    std::vector<int16_t> block;
    int k = 0;
    const int stretches = whole ? 1 : pairs;
    for (int s = 0; s < stretches; ++s) {
        // Integer division spreads the remainder over the stretches. Example: count 1000 and 127
        // pairs make stretch 0 cover records first+0 to first+7, and stretch 1 cover first+7 to
        // first+15. Because count exceeds capacity, which is at least 2·pairs, every stretch holds
        // at least two records.
        const int64_t from = whole ? first : first + count * s / pairs;
        const int64_t to = whole ? first + count : first + count * (s + 1) / pairs;
        const int64_t n = to - from;
        block.resize(size_t(n * N));
        const qint64 bytes = n * fmt.recordSize;
        // A failed seek or a short read ends the report. When the device reports no error, the
        // only explanation left is that the file shrank after it was inspected.
        if (!f.seek(fmt.headerSize + from * fmt.recordSize) ||
            f.read(reinterpret_cast<char *>(block.data()), bytes) != bytes) {
            setError(error, f.error() != QFileDevice::NoError ? f.errorString()
                                                              : QStringLiteral("the file became shorter"));
            return false;
        }
        // The file's words are little-endian, so they are swapped only on big-endian hosts.
        if constexpr (QSysInfo::ByteOrder != QSysInfo::LittleEndian)
            for (int16_t &w : block)
                w = qFromLittleEndian(w);
        // The whole range fits, so it is copied as it is and the single pass ends the loop.
        if (whole) {
            std::copy(block.begin(), block.end(), rec.Data.begin());
            k = int(n);
            break;
        }
        // Strict comparisons keep the first occurrence of each extreme. The two values are stored
        // in the order they occurred, so the drawn line follows the signal. Example: values 5, 9,
        // 2 give lo = 2 and hi = 1, and 9 is stored before 2.
        for (int c = 0; c < N; ++c) {
            int64_t lo = 0, hi = 0;
            for (int64_t r = 1; r < n; ++r) {
                if (block[size_t(r * N + c)] < block[size_t(lo * N + c)])
                    lo = r;
                if (block[size_t(r * N + c)] > block[size_t(hi * N + c)])
                    hi = r;
            }
            rec.Data[size_t(k * N + c)] = block[size_t(std::min(lo, hi) * N + c)];
            rec.Data[size_t((k + 1) * N + c)] = block[size_t(std::max(lo, hi) * N + c)];
        }
        k += 2;
    }
    // Seek counts words, not samples. Exp is the sample count, at least 1 even for an empty read,
    // and it fits a uint8_t because capacity was capped at 255.
    rec.Seek = samples * N;
    rec.Exp = uint8_t(std::max(1, samples));
    return true;
}

// Each drawn group's full scale: the smallest of its steps that holds every drawn sample of every
// piece, the same in all of them.
void fitRanges(std::vector<TracePiece> &pieces, const TraceFormat &fmt, const std::vector<int> &channels)
{
    // Only groups 1..ScaleGroupCount are fitted. Channels are numbered from 1, so channel c sits
    // at word c−1 of each sample. Since need starts at 0, only positive drawn values raise it.
    for (int g = 1; g <= ScaleGroupCount; ++g) {
        double need = 0;
        bool drawn = false;
        for (int c : channels) {
            if (scaleGroupOfParameter(fmt.parameterOf(c)) != g)
                continue;
            drawn = true;
            for (const TracePiece &piece : pieces) {
                // The samples a piece actually holds, taken from its word count.
                const int present = piece.trace.Seek / fmt.channels;
                for (int k = 0; k < present; ++k)
                    need = std::max(need, piece.trace.Data[size_t(k * fmt.channels + c - 1)] * drawFactor(c));
            }
        }
        // A group with no drawn channel keeps the ranges OSC_Record::defaults gave each piece.
        if (!drawn)
            continue;
        // Steps up from the group's smallest range until the range covers need. The loop also
        // stops when steppedRange returns the same value, which is the top of the scale, or after
        // 10000 steps. Every piece then gets the same range, so the pieces draw to one scale.
        int range = scaleBounds(g).minimum;
        for (int guard = 0; range < need && guard < 10000; ++guard) {
            const int next = steppedRange(g, range, true);
            if (next == range)
                break;
            range = next;
        }
        for (TracePiece &piece : pieces)
            piece.trace.Range[size_t(g)] = range;
    }
}

// The report of files placed at their offsets from the first one's start: the statistics across
// all of them and a piece of the drawing per file, read one file at a time.
bool buildFromParts(const std::vector<VehiclePart> &parts, const ReportRange &range, const std::vector<int> &channels,
                    DriveReport &out, QString *error)
{
    // The report is reset first, so that a failure leaves a default report rather than part of an
    // earlier one.
    out = DriveReport{};
    if (parts.empty()) {
        setError(error, QStringLiteral("no file to report"));
        return false;
    }
    // The first part's format serves for the channel check, for the statistics accumulator and for
    // fitRanges. The channel check is made against this format only.
    const TraceFormat &fmt = parts.front().format;
    out.path = parts.front().path;
    out.format = fmt;
    out.files = int(parts.size());
    out.channels = channels;
    for (const VehiclePart &part : parts)
        out.fileRecords += part.records;
    for (int c : channels)
        if (c < 1 || c > fmt.channels) {
            setError(error, QStringLiteral("no channel %1 in this file").arg(c));
            return false;
        }

    // The records [first, end) each part contributes. Parts that take none are left out, so pieces
    // holds one entry per contributing file.
    struct Taken {
        const VehiclePart *part;
        int64_t first, end;
    };
    std::vector<Taken> taken;
    int64_t spanMs = 0;
    for (const VehiclePart &part : parts) {
        // The time of the latest last record over all parts, used only in the error message.
        // Example: offset 60000 ms, 1001 records at a 20 ms period gives 60000 + 1000·20 = 80000,
        // shown as "80.000 s".
        spanMs = std::max(spanMs, part.offsetMs + std::max<int64_t>(0, part.records - 1) * part.format.period);
        int64_t first = 0, end = 0;
        if (reportRecords(part.format, part.records, range, first, end, part.offsetMs))
            taken.push_back({&part, first, end});
    }
    if (taken.empty()) {
        setError(error, QStringLiteral("the time range holds no record (%1 %2 s)")
                            .arg(parts.size() == 1 ? QStringLiteral("the file spans") : QStringLiteral("the files span"))
                            .arg(double(spanMs) / 1000, 0, 'f', 3));
        return false;
    }

    StatisticsAccumulator acc(fmt, taken.front().first);
    for (const Taken &t : taken) {
        const VehiclePart &part = *t.part;
        // The time passed here is that of the part's first taken record, measured from the start
        // of the first file, so statistic times from every file share one clock.
        if (!addFileRecords(acc, part.path, part.format, t.first, t.end - t.first,
                            part.offsetMs + t.first * part.format.period, error))
            return false;
        QFile f(part.path);
        if (!f.open(QIODevice::ReadOnly)) {
            setError(error, f.errorString());
            return false;
        }
        TracePiece piece;
        // Example: offset 60000, records 5..9 taken (end 10) at a 20 ms period give startMs 60100
        // and endMs 60180.
        piece.startMs = part.offsetMs + t.first * part.format.period;
        piece.endMs = part.offsetMs + (t.end - 1) * part.format.period;
        piece.trace = OSC_Record::defaults();
        piece.trace.file = part.format;
        // All views are cleared first so that the piece shows only the requested channels,
        // whatever the defaults turn on.
        piece.trace.View.fill(false);
        for (int c : channels)
            piece.trace.View[size_t(part.format.parameterOf(c))] = true;
        // The byte position of the piece's first record: the header followed by the skipped
        // records.
        piece.trace.Index = part.format.headerSize + t.first * part.format.recordSize;
        if (!readTrace(f, part.format, t.first, t.end - t.first, piece.trace, error))
            return false;
        out.pieces.push_back(std::move(piece));
    }
    out.statistics = acc.result();
    fitRanges(out.pieces, fmt, channels);

    // A legacy file has no header fields to read. The header always comes from the first part,
    // even when that part took no record.
    if (!fmt.legacy) {
        QFile f(parts.front().path);
        if (!f.open(QIODevice::ReadOnly)) {
            setError(error, f.errorString());
            return false;
        }
        // If fewer than HeaderSize bytes come back, the fixed-offset fields past the end read as
        // empty text.
        const QByteArray header = f.read(HeaderSize);
        out.started = headerDateTime(header);
        out.ecuName = field(header, 18, 16);
        out.ecuDate = field(header, 34, 10);
        out.ecuVersion = field(header, 44, 4);
    }
    return true;
}

} // namespace

// Empty text gives the channels a default record views, in channel order. Otherwise each
// comma-separated item is matched either as a channel number or as the English short name,
// compared case-insensitively. Repeats are dropped and the result is sorted. Example: "5, rpm, 5"
// gives {c, 5} in ascending order if rpm is channel c. An item that parses as a number is matched
// only by number, so "0" and out-of-range numbers fail.
bool parseReportChannels(const QString &text, const TraceFormat &format, Language &english, std::vector<int> &out,
                         QString *error)
{
    out.clear();
    if (text.trimmed().isEmpty()) {
        const OSC_Record usual = OSC_Record::defaults();
        for (int c = 1; c <= format.channels; ++c)
            if (usual.view(format.parameterOf(c)))
                out.push_back(c);
        return true;
    }
    Language::Session session(english);
    for (const QString &item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString want = item.trimmed();
        bool isNumber = false;
        const int number = want.toInt(&isNumber);
        int found = 0;
        for (int c = 1; c <= format.channels && !found; ++c)
            if (isNumber ? c == number : shortName(format.parameterOf(c), english).compare(want, Qt::CaseInsensitive) == 0)
                found = c;
        if (!found) {
            setError(error, QStringLiteral("no channel %1 in this file").arg(want));
            return false;
        }
        if (std::find(out.begin(), out.end(), found) == out.end())
            out.push_back(found);
    }
    std::sort(out.begin(), out.end());
    return true;
}

// The file must sit in a folder named four digits, a dot and two digits. That folder's parent
// gives the car's name, and the file name must begin with that name and a blank. Example:
// "Blue/1234.56/Blue x.osc" gives "Blue", while "Blue/1234.56/Red x.osc" gives an empty string.
QString carOfDataFile(const QString &path)
{
    const QFileInfo file(path);
    const QDir month = file.dir();
    const QString car = QFileInfo(month.absolutePath()).dir().dirName();
    static const QRegularExpression monthName(QStringLiteral("^\\d{4}\\.\\d{2}$"));
    if (!monthName.match(month.dirName()).hasMatch() || car.isEmpty() ||
        !file.fileName().startsWith(car + QLatin1Char(' ')))
        return QString();
    return car;
}

bool reportRecords(const TraceFormat &format, int64_t records, const ReportRange &range, int64_t &first,
                   int64_t &end, int64_t offsetMs)
{
    first = end = 0;
    // The range in the file's own seconds; a range that ends before the file begins takes nothing.
    const double shift = double(offsetMs) / 1000;
    // The small tolerance keeps a range that ends exactly at the file's start, within rounding,
    // from being refused.
    if (range.toSeconds >= 0 && range.toSeconds * 1000 < double(offsetMs) - 1e-6)
        return false;
    const double from = range.fromSeconds - shift;
    // A negative toSeconds stays negative and means "to the end". A range that ends before this
    // file's own zero was refused above, so clamping to 0 only absorbs rounding.
    const double to = range.toSeconds < 0 ? -1 : std::max(0.0, range.toSeconds - shift);
    // A period of zero or less is treated as 1 ms so that the divisions below stay finite.
    const double period = std::max<double>(1, format.period);
    // Clamped as doubles: a time far past any file must not overflow the record number.
    const auto clampRecord = [&](double index) { return int64_t(std::clamp(index, 0.0, double(records))); };
    // The first record at or after a time.
    first = clampRecord(std::ceil(std::max(0.0, from) * 1000 / period - 1e-9));
    // The last record at or before the end time is included.
    end = to < 0 ? records : clampRecord(std::floor(to * 1000 / period + 1e-9) + 1);
    // Example: offset 10000 ms, range 12 to 15 s, period 20 ms. The range becomes 2 to 5 s in file
    // time, first = ceil(2000/20) = 100 and end = floor(5000/20) + 1 = 251, so records 100..250
    // are taken, provided the file holds at least 251 records.
    return end > first;
}

// True as soon as any part takes a record. The bounds computed for each part are thrown away.
bool reportRecords(const std::vector<VehiclePart> &parts, const ReportRange &range)
{
    int64_t first = 0, end = 0;
    return std::any_of(parts.begin(), parts.end(), [&](const VehiclePart &part) {
        return reportRecords(part.format, part.records, range, first, end, part.offsetMs);
    });
}

// A single file is a vehicle log of one part at offset 0. The car's name comes from the file's
// place in the folder tree.
bool buildDriveReport(const QString &path, const ReportRange &range, const std::vector<int> &channels,
                      DriveReport &out, QString *error)
{
    TraceFileInfo info;
    if (!inspectTraceFile(path, info, error))
        return false;
    if (!buildFromParts({VehiclePart{path, info.format, info.records, 0}}, range, channels, out, error))
        return false;
    out.car = carOfDataFile(path);
    return true;
}

// The report's path becomes the index path instead of the first file's, and the car's name is the
// index file's base name.
bool buildVehicleReport(const QString &indexPath, const std::vector<VehiclePart> &parts, const ReportRange &range,
                        const std::vector<int> &channels, DriveReport &out, QString *error)
{
    if (!buildFromParts(parts, range, channels, out, error))
        return false;
    out.path = indexPath;
    // The index is <car>.log beside the car's folder.
    out.car = QFileInfo(indexPath).completeBaseName();
    return true;
}

} // namespace qn
