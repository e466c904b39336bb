#pragma once
// A vehicle's whole data log as one recording: the data files its index (<car>.log in the data log
// folder) names, in the time order of their first records, each placed at its distance from the
// first file's start, so that the pauses between drives stay visible instead of being joined.

#include "records/TraceFormat.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class QIODevice;

namespace qn {

class Language;

struct VehiclePart {
    QString path;
    TraceFormat format;
    int64_t records = 0;
    int64_t offsetMs = 0; // from the start of the first file
};

// Whether path is a vehicle index (a ".log" file with a list of data files).
bool isVehicleIndex(const QString &path);
// The vehicle's data files that can be read, in time order. A listed file that is gone or cannot be
// read is left out and named in skipped with its reason. False with error set when the index
// cannot be read or no listed file can.
bool readVehicleLog(const QString &indexPath, std::vector<VehiclePart> &parts, QStringList *skipped = nullptr,
                    QString *error = nullptr);
// The whole log as CSV: the header once, then every file's rows with their times from the first
// file's start, and an empty row between two files. Rows written, or -1 with error set.
int64_t exportVehicleCsv(const std::vector<VehiclePart> &parts, QIODevice &out, Language &lang,
                         QString *error = nullptr);

} // namespace qn
