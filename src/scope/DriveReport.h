#pragma once
// The one-page drive report of a recording or data log file, as data: the file's identity (ECU
// name, version and date, the date and time of its first record, the sample period, the car of a
// data log file), the statistics of every channel over the chosen time range, and the chosen
// channels' traces brought down to what one oscilloscope diagram shows, each sample pair a
// stretch's lowest and highest value, so that no spike of a day-long file is lost in the picture.
// QtDriveReport draws it on a PDF or PNG page.

#include "records/OSC_Record.h"
#include "scope/TraceStatistics.h"

#include <QDateTime>
#include <QString>
#include <vector>

namespace qn {

class Language;

struct ReportRange {
    double fromSeconds = 0;
    double toSeconds = -1; // negative: to the end of the file
};

struct DriveReport {
    QString path;
    TraceFormat format;
    QString ecuName, ecuVersion, ecuDate; // from the header; empty for a legacy file
    QDateTime started;                    // date and time of the first record; invalid when unknown
    QString car;                          // the car of a data log file; empty otherwise
    int64_t fileRecords = 0;
    TraceStatistics statistics;           // over the range
    std::vector<int> channels;            // drawn, in channel order
    OSC_Record trace;                     // the drawn channels' samples, ranges fitted to them
};

// The records [first, end) a range takes of a file of `records` records; false when it takes none.
bool reportRecords(const TraceFormat &format, int64_t records, const ReportRange &range, int64_t &first,
                   int64_t &end);

// Reads what the report shows. False with error set when the file is refused or cannot be read, the
// range holds no record, or a channel is not in the file.
bool buildDriveReport(const QString &path, const ReportRange &range, const std::vector<int> &channels,
                      DriveReport &out, QString *error = nullptr);

// "1,5,R.P.M.": channel numbers or the English short names of their parameters, comma-separated.
// Empty text: the channels an oscilloscope shows by default. False with error set for a name or
// number the format does not carry.
bool parseReportChannels(const QString &text, const TraceFormat &format, Language &english, std::vector<int> &out,
                         QString *error = nullptr);

// The car of a data log file from its place in the log folder ("<car>/yyyy.mm/<car> yyyy.mm.dd
// hh_nn.osc"); empty for any other file.
QString carOfDataFile(const QString &path);

} // namespace qn
