#pragma once
// Oscilloscope files (".osc"): a 48-byte text header (sample period, date and time of the first
// block, ECU name, date and version) and then fixed-size records of little-endian 16-bit samples.
// The data log writes the same layout, with its frequency in seconds as the period. A file with a
// tag file beside it (same path, last four characters replaced by ".cp") is a legacy recording:
// no header, 8 channels whose parameters the tag file names, 250 ms per record.
//
// A shown file is never read whole: each view reads only the window of records on display, so a
// day-long recording opens as fast as a minute-long one.

#include "platform/FileChecks.h"
#include "records/TraceFormat.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

class QIODevice;

namespace qn {

class IniFile;
class Language;
struct Config_Record;

// ---- header ----

// The 3-character period field: the number right-aligned, padded with blanks, cut to its first
// three characters when longer.
QByteArray periodField(int64_t value);
// The whole 48-byte header: period field, "yyyy.mm.dd", "hh_nn", ECU name (16, blank padded),
// ECU date (10) and version (4). Fields the identity does not fill are blanks, longer ones are
// cut, so the header is always 48 single-byte characters.
QByteArray recordingHeader(int64_t period, const QDateTime &at, const Config_Record &config);
// The date and time of the first record a header gives ("yyyy.mm.dd" and "hh_nn"); invalid when
// they are not there.
QDateTime headerDateTime(const QByteArray &header);
// The sample period a header's first three bytes give: blanks and then digits; 60 or less counts
// as seconds and is multiplied by 1000 (16-bit). Empty when the field is not such a number.
bool periodFromField(const QByteArray &bytes, uint16_t &period);

// ---- legacy tag file ----

// The tag file of a data file: its full path with the last four characters replaced by ".cp".
QString tagFilePath(const QString &dataPath);
// The tag file that lies beside a data file: the name above, or, for a pair copied from a system
// whose names ignore letter case ("RUN.OSC" and "RUN.CP"), the same name with ".CP", ".Cp" or
// ".cP". Empty when there is none.
QString findTagFile(const QString &dataPath);
// Tag codes of channels 1..8 from section "Tag", keys "1".."8" (missing or unreadable: 0).
std::array<int, 9> readTags(const IniFile &ini);
// A tag file holds eight short lines; one larger than this is no tag file.
inline constexpr qint64 MaxTagFileBytes = 1024 * 1024;
// The tag file at path as readTags needs it: its section "Tag" only, of at most MaxTagFileBytes.
IniFile loadTagFile(const QString &path);

// ---- reading ----

struct TraceFileInfo {
    TraceFormat format;
    int64_t size = 0;    // bytes
    int64_t records = 0; // whole records after the header; a partial last record is not counted
};

// Recognises the file's format and reads its sample period. False, with error set, when the file
// is not a regular file (a pipe or a device is refused without being opened), cannot be opened,
// is shorter than its header, has a period field that is not a number, or has a tag file that
// cannot be read. readWindow and exportCsv refuse the same files.
bool inspectTraceFile(const QString &path, TraceFileInfo &info, QString *error = nullptr);

// The records an oscilloscope shows, worked out from the file's size.
struct WindowPlan {
    int64_t index = 0; // byte offset of the first record shown
    int64_t bytes = 0; // bytes shown (whole records)
    bool shortWindow = false; // the whole file fits: no scrolling
    int trackMax = 0;
    int trackPos = 0;
};
// Index moved by step records and held inside the file's whole records (a partial record at the
// end is left out), exp records wide or the whole file when it is shorter.
WindowPlan planWindow(int64_t index, int64_t step, int exp, int64_t fileSize, const TraceFormat &format);
// Reads a window into words (at least plan.bytes / 2 of them). The size used is the file's size
// now. False with error set when the file cannot be opened or read.
bool readWindow(const QString &path, int64_t index, int64_t step, int exp, const TraceFormat &format,
                int16_t *words, WindowPlan &plan, QString *error = nullptr);
// Time from the start of the file to the end of the window, "hh:nn:ss" with whole days dropped.
QString windowEndTime(const WindowPlan &plan, const TraceFormat &format);

// ---- writing ----

// Appends words (little-endian) to the file at path. With a header the file is created anew and
// must not exist yet; without one it must exist. False with error set on any failure (a full disk
// said as such); a header written without its words is taken back so that no half-made file is
// left. With stamp, an append writes only into the file of the stamp stored there (another file
// under that name is left untouched), and the file's stamp after a successful write is stored.
bool appendBlock(const QString &path, const int16_t *words, size_t count, const QByteArray &header,
                 QString *error = nullptr, std::optional<FileStamp> *stamp = nullptr);

// ---- export ----

// Writes a recording or data log file as CSV: a header "ms" and the English short names of the
// channels' parameters, then one row per record: the time from the start in milliseconds and each
// channel's value in real units (channels 23 and 24 times 100, as recording divided them). lang
// gives the names. Returns the number of rows, or -1 with error set.
int64_t exportCsv(const QString &path, QIODevice &out, Language &lang, QString *error = nullptr);
// The parts of it: the header line of a format, and the rows of a file with offsetMs added to
// their times (a vehicle's files one after the other).
QByteArray csvHeader(const TraceFormat &format, Language &lang);
int64_t exportCsvRows(const QString &path, QIODevice &out, int64_t offsetMs, QString *error = nullptr);

} // namespace qn
