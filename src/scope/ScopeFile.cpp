/*
 * Reads and writes oscilloscope recordings: a 48-byte Latin-1 header (3-character period,
 * 10-character date, 5-character time, then ECU name, date and version in 16, 10 and 4) followed
 * by fixed-size records of little-endian 16-bit samples. inspectTraceFile picks the format, from a
 * tag file beside the data when one exists and otherwise from the header's period. The window,
 * time and CSV functions all work from that format. Every reader opens through openRecording, and
 * writers go through appendBlock, which writes a block whole or takes it back.
 */
#include "scope/ScopeFile.h"

#include "platform/IniFile.h"
#include "records/Config_Record.h"
#include "records/LiveValues.h"
#include "records/ScaleGroups.h"
#include "ui/Language.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <vector>

namespace qn {

namespace {

// A header field: Latin-1 text, blank padded on the right, cut to its width.
QByteArray field(const QString &text, int width)
{
    // The text is cut first, then blanks fill it to the width: "AB" in 4 gives "AB  ", so each
    // field keeps its offset.
    QByteArray b = text.toLatin1().left(width);
    if (b.size() < width)
        b.append(QByteArray(width - b.size(), ' '));
    return b;
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Every reader of a recording opens it here. Only a regular file is opened: opening a pipe
// waits for a writer and reading a device may never end, so such a path is refused before it is
// touched.
bool openRecording(QFile &f, const QString &path, QString *error)
{
    QString why;
    if (openRegularFile(f, path, &why) == ReadStatus::Read)
        return true;
    setError(error, why);
    return false;
}

} // namespace

QByteArray periodField(int64_t value)
{
    // Right-aligned in three characters and cut to the first three when longer: 50 gives " 50",
    // 1234 gives "123".
    QByteArray b = QByteArray::number(static_cast<qlonglong>(value));
    if (b.size() > 3)
        return b.left(3);
    return QByteArray(3 - b.size(), ' ') + b;
}

QByteArray recordingHeader(int64_t period, const QDateTime &at, const Config_Record &config)
{
    QByteArray h = periodField(period);
    // The date starts at byte 3 and the time at byte 13, which headerDateTime reads back as one
    // 15-character string; seconds are not stored.
    h += field(at.toString(QStringLiteral("yyyy.MM.dd")), 10);
    h += field(at.toString(QStringLiteral("hh_mm")), 5);
    h += field(config.ECU_Name, 16);
    h += field(config.ECU_Date, 10);
    h += field(config.ECU_Version, 4);
    return h;
}

QDateTime headerDateTime(const QByteArray &header)
{
    return QDateTime::fromString(QString::fromLatin1(header.mid(3, 15)), QStringLiteral("yyyy.MM.ddhh_mm"));
}

bool periodFromField(const QByteArray &bytes, uint16_t &period)
{
    // Leading blanks are skipped; a field of blanks only, or any other non-digit including a
    // trailing blank, gives false.
    if (bytes.size() < 3)
        return false;
    int i = 0;
    while (i < 3 && bytes[i] == ' ')
        ++i;
    if (i == 3)
        return false;
    int value = 0;
    for (; i < 3; ++i) {
        if (bytes[i] < '0' || bytes[i] > '9')
            return false;
        value = value * 10 + (bytes[i] - '0');
    }
    // Small values are seconds: the data log writes its frequency here.
    uint16_t p = uint16_t(value);
    // Traced: "  2" gives 2000 and " 80" gives 80; the largest result is 60 * 1000 = 60000, which
    // still fits 16 bits.
    if (p <= 60)
        p = uint16_t(p * 1000);
    period = p;
    return true;
}

QString tagFilePath(const QString &dataPath)
{
    // The last four characters become ".cp": "run.osc" gives "run.cp"; a path shorter than four
    // characters gives just ".cp".
    return dataPath.left(std::max<qsizetype>(0, dataPath.size() - 4)) + QStringLiteral(".cp");
}

QString findTagFile(const QString &dataPath)
{
    const QString exact = tagFilePath(dataPath);
    const QString base = exact.chopped(3);
    // The four case spellings are tried in this order and the first regular file wins; an empty
    // string means none was found.
    for (const char *ext : {".cp", ".CP", ".Cp", ".cP"}) {
        const QString candidate = base + QLatin1String(ext);
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return QString();
}

std::array<int, 9> readTags(const IniFile &ini)
{
    std::array<int, 9> tags{};
    // Index 0 stays 0, and a channel without a key reads 0.
    for (int c = 1; c <= LegacyChannels; ++c)
        tags[size_t(c)] = ini.readInteger(QStringLiteral("Tag"), QString::number(c), 0);
    return tags;
}

IniFile loadTagFile(const QString &path)
{
    return IniFile::load(path, MaxTagFileBytes,
                         [](const QString &name) { return name.compare(QLatin1String("Tag"), Qt::CaseInsensitive) == 0; });
}

bool inspectTraceFile(const QString &path, TraceFileInfo &info, QString *error)
{
    QFile f;
    if (!openRecording(f, path, error))
        return false;
    // A tag file found beside the data selects the legacy format, and the header is then not read
    // at all.
    const QString tagPath = findTagFile(path);
    if (!tagPath.isEmpty()) {
        const IniFile tags = loadTagFile(tagPath);
        // Channels guessed from a tag file that was never read would show wrong values.
        if (!tags.exists()) {
            setError(error, QStringLiteral("the tag file %1: %2").arg(tagPath, readStatusText(tags.status())));
            return false;
        }
        info.format = TraceFormat::legacyFormat(readTags(tags));
    } else {
        const QByteArray head = f.read(HeaderSize);
        if (head.size() < HeaderSize) {
            setError(error, QStringLiteral("shorter than the 48-byte header of a recording"));
            return false;
        }
        uint16_t period = 0;
        if (!periodFromField(head, period)) {
            setError(error, QStringLiteral("the header holds no sample period"));
            return false;
        }
        info.format = TraceFormat::standard(period);
    }
    info.size = f.size();
    // Only whole records count; a file shorter than its header has 0.
    info.records = std::max<int64_t>(0, (info.size - info.format.headerSize) / info.format.recordSize);
    return true;
}

WindowPlan planWindow(int64_t index, int64_t step, int exp, int64_t fileSize, const TraceFormat &format)
{
    // Traced with 48-byte records, a 48-byte header and 100 records (L = 4848): index 48, step 10
    // and exp 20 (if within bounds) give index 528, 960 bytes, trackMax 80 and trackPos 10. With
    // only 10 records (L = 528), the start falls before the data, so the window starts at the
    // header with 480 bytes and shortWindow set.
    const int64_t B = format.recordSize;
    const int64_t H = format.headerSize;
    // Whole records only: a partial record at the end (a recording cut short) is not shown.
    const int64_t records = std::max<int64_t>(0, (fileSize - H) / B);
    const int64_t L = H + records * B;
    WindowPlan p;
    p.index = index + step * B;
    if (p.index <= H)
        p.index = H;
    p.bytes = int64_t(std::clamp(exp, ExpMinimum, ExpMaximum)) * B;
    if (p.index + p.bytes > L) {
        p.index = L - p.bytes;
        if (p.index <= H) {
            p.index = H;
            p.bytes = L - H;
            p.shortWindow = true;
        }
    }
    p.trackMax = int(std::clamp<int64_t>((L - p.bytes - H) / B, 0, INT32_MAX));
    p.trackPos = int(std::clamp<int64_t>((p.index - H) / B, 0, INT32_MAX));
    return p;
}

bool readWindow(const QString &path, int64_t index, int64_t step, int exp, const TraceFormat &format,
                int16_t *words, WindowPlan &plan, QString *error)
{
    QFile f;
    if (!openRecording(f, path, error))
        return false;
    plan = planWindow(index, step, exp, f.size(), format);
    // With no whole record, the plan is set and words are left untouched.
    if (plan.bytes == 0)
        return true;
    QByteArray bytes(qsizetype(plan.bytes), Qt::Uninitialized);
    // words must hold plan.bytes / 2 samples, which is at most the clamped exp times half a
    // record.
    if (!f.seek(plan.index) || f.read(bytes.data(), plan.bytes) != plan.bytes) {
        setError(error, f.errorString());
        return false;
    }
    const auto *src = reinterpret_cast<const uchar *>(bytes.constData());
    for (int64_t i = 0; i < plan.bytes / 2; ++i)
        words[i] = qFromLittleEndian<qint16>(src + 2 * i);
    return true;
}

QString windowEndTime(const WindowPlan &plan, const TraceFormat &format)
{
    // This is a byte count past the header, not records: 4800 bytes at 48 per record and a period
    // of 50 give 4800 * 50 / 48000 = 5 seconds, "00:00:05"; whole days wrap around.
    const int64_t records = (plan.index - format.headerSize + plan.bytes);
    const int64_t seconds = records * int64_t(format.period) / (int64_t(format.recordSize) * 1000);
    const int64_t s = seconds % 86400;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

bool appendBlock(const QString &path, const int16_t *words, size_t count, const QByteArray &header,
                 QString *error, std::optional<FileStamp> *stamp)
{
    QFile f(path);
    // A header means a new file, and NewOnly refuses a taken name, so nothing is overwritten;
    // without a header, it only appends to an existing file.
    const bool create = !header.isEmpty();
    // Unbuffered: a block that did not fit must not linger in a buffer, where it would stop the
    // partial block from being taken back.
    const QIODevice::OpenMode mode =
        QIODevice::Unbuffered | (create ? (QIODevice::WriteOnly | QIODevice::NewOnly)
                                        : (QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly));
    errno = 0;
    if (!f.open(mode)) {
        setError(error, writeFailure(errno, path, f.errorString()));
        return false;
    }
    // The stamp from the last write must still match; otherwise another file has the path and
    // nothing is written to it.
    if (stamp && !create && *stamp && stampOf(f) != *stamp) {
        setError(error, QStringLiteral("%1 is another file now").arg(path));
        return false;
    }
    // The length to truncate back to if the write fails.
    const qint64 before = f.size();
    QByteArray bytes = header;
    const qsizetype at = bytes.size();
    bytes.resize(at + qsizetype(count * 2));
    auto *dst = reinterpret_cast<uchar *>(bytes.data() + at);
    for (size_t i = 0; i < count; ++i)
        qToLittleEndian<qint16>(words[i], dst + 2 * i);
    errno = 0;
    const bool ok = f.write(bytes) == bytes.size() && f.flush();
    if (!ok) {
        // errno first: after a short write (the disk filled up during it) Qt has no reason.
        setError(error, writeFailure(errno, path, f.errorString()));
        // Take the partial block back so that the records stay whole; a new file goes entirely.
        if (create) {
            f.close();
            QFile::remove(path);
        } else {
            // Truncating restores the last whole record; the stamp is read again because the file
            // was just changed.
            f.resize(before);
            if (stamp)
                *stamp = stampOf(f); // still the same file, as it was before this block
        }
        return false;
    }
    if (stamp)
        *stamp = stampOf(f);
    return true;
}

QByteArray csvHeader(const TraceFormat &format, Language &lang)
{
    QByteArray header = "ms";
    Language::Session session(lang);
    for (int c = 1; c <= format.channels; ++c)
        header += ',' + shortName(format.parameterOf(c), lang).toUtf8();
    return header + '\n';
}

int64_t exportCsvRows(const QString &path, QIODevice &out, int64_t offsetMs, QString *error)
{
    TraceFileInfo info;
    if (!inspectTraceFile(path, info, error))
        return -1;
    const TraceFormat &fmt = info.format;
    QFile f;
    if (!openRecording(f, path, error))
        return -1;
    if (!f.seek(fmt.headerSize)) {
        setError(error, f.errorString());
        return -1;
    }
    // Only each parameter's decimal count is taken from the table, indexed by channel with 0
    // unused.
    const LiveTable table; // decimals of every parameter
    std::vector<int> decimals(size_t(fmt.channels) + 1);
    for (int c = 1; c <= fmt.channels; ++c)
        decimals[size_t(c)] = table[fmt.parameterOf(c)].decimals;

    // Records are read, converted and written 4096 at a time, so memory stays bounded for long
    // recordings.
    constexpr int64_t ChunkRecords = 4096;
    const int64_t B = fmt.recordSize;
    std::vector<char> text;
    text.reserve(size_t(ChunkRecords) * size_t(fmt.channels) * 8);
    QByteArray chunk;
    int64_t row = 0;
    for (int64_t left = info.records; left > 0;) {
        const int64_t n = std::min(left, ChunkRecords);
        chunk.resize(qsizetype(n * B));
        if (f.read(chunk.data(), n * B) != n * B) {
            setError(error, f.errorString());
            return -1;
        }
        text.clear();
        const auto *src = reinterpret_cast<const uchar *>(chunk.constData());
        for (int64_t r = 0; r < n; ++r, ++row) {
            char buf[24];
            // Times count from offsetMs by the period: offset 1000 and period 50 give 1000, 1050,
            // 1100.
            char *p = std::to_chars(buf, buf + sizeof buf, offsetMs + row * int64_t(fmt.period)).ptr;
            text.insert(text.end(), buf, p);
            for (int c = 1; c <= fmt.channels; ++c) {
                const int16_t sample = qFromLittleEndian<qint16>(src + r * B + 2 * (c - 1));
                text.push_back(',');
                appendFixed(text, fmt.valueOf(c, sample), decimals[size_t(c)]);
            }
            text.push_back('\n');
        }
        if (out.write(text.data(), qint64(text.size())) != qint64(text.size())) {
            setError(error, out.errorString());
            return -1;
        }
        left -= n;
    }
    // The number of rows written; on -1, out may already hold some rows.
    return row;
}

int64_t exportCsv(const QString &path, QIODevice &out, Language &lang, QString *error)
{
    TraceFileInfo info;
    if (!inspectTraceFile(path, info, error))
        return -1;
    const QByteArray header = csvHeader(info.format, lang);
    if (out.write(header) != header.size()) {
        setError(error, out.errorString());
        return -1;
    }
    // The header goes first, then rows whose times start at 0.
    return exportCsvRows(path, out, 0, error);
}

} // namespace qn
