#pragma once
// The one-page drive report of a recording or data log file, or of a vehicle's whole log, as data:
// the identity of the (first) file (ECU name, version and date, the date and time of its first
// record, the sample period, the car of a data log file), the statistics of every channel over the
// chosen time range, and the chosen channels' traces brought down to what one oscilloscope diagram
// shows, each sample pair a stretch's lowest and highest value, so that no spike of a day-long file
// is lost in the picture. A vehicle's drives are drawn each on its own, at their times, so that a
// pause between two stays a gap. QtDriveReport draws it on a PDF or PNG page.

#include "records/OSC_Record.h"
#include "scope/TraceStatistics.h"
#include "scope/VehicleLog.h"

#include <QDateTime>
#include <QString>
#include <vector>

namespace qn {

class Language;

// Seconds from the start of the file; of a vehicle's log, from the start of its first file.
struct ReportRange {
    double fromSeconds = 0;
    double toSeconds = -1; // negative: to the end
};

// The records of one file in the range, as a diagram shows them.
struct TracePiece {
    int64_t startMs = 0, endMs = 0; // times of its first and last record, as the statistics' times
    OSC_Record trace;               // the drawn channels' samples, ranges fitted to every piece
};

struct DriveReport {
    QString path;                         // the file, or the vehicle's index
    TraceFormat format;                   // of the (first) file
    QString ecuName, ecuVersion, ecuDate; // from the header; empty for a legacy file
    QDateTime started;                    // date and time of the first record; invalid when unknown
    QString car;                          // the car of a data log file or a vehicle; empty otherwise
    int64_t fileRecords = 0;              // of every file
    int files = 1;
    TraceStatistics statistics;           // over the range
    std::vector<int> channels;            // drawn, in channel order
    std::vector<TracePiece> pieces;       // one per file with records in the range, in time order
};

// The records [first, end) a range takes of a file of `records` records that begins offsetMs after
// the start the range is measured from; false when it takes none.
bool reportRecords(const TraceFormat &format, int64_t records, const ReportRange &range, int64_t &first,
                   int64_t &end, int64_t offsetMs = 0);
// Whether the range takes a record of any of a vehicle's files.
bool reportRecords(const std::vector<VehiclePart> &parts, const ReportRange &range);

// Reads what the report of a file shows. False with error set when the file is refused or cannot be
// read, the range holds no record, or a channel is not in the file.
bool buildDriveReport(const QString &path, const ReportRange &range, const std::vector<int> &channels,
                      DriveReport &out, QString *error = nullptr);
// The same of a vehicle's files (readVehicleLog of indexPath), read one after the other.
bool buildVehicleReport(const QString &indexPath, const std::vector<VehiclePart> &parts, const ReportRange &range,
                        const std::vector<int> &channels, DriveReport &out, QString *error = nullptr);

// "1,5,R.P.M.": channel numbers or the English short names of their parameters, comma-separated.
// Empty text: the channels an oscilloscope shows by default. False with error set for a name or
// number the format does not carry.
bool parseReportChannels(const QString &text, const TraceFormat &format, Language &english, std::vector<int> &out,
                         QString *error = nullptr);

// The car of a data log file from its place in the log folder ("<car>/yyyy.mm/<car> yyyy.mm.dd
// hh_nn.osc"); empty for any other file.
QString carOfDataFile(const QString &path);

} // namespace qn
