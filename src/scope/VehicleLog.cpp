/*
 * Reads a vehicle index into its data files, skipping with a reason each file that is listed
 * again, unreadable, of the legacy format or undated. It sorts the rest by the date and time in
 * their headers and gives each its offset from the earliest. exportVehicleCsv then writes them as
 * one CSV, using those offsets as times.
 */
#include "scope/VehicleLog.h"

#include "config/DataLog.h"
#include "platform/OutsideFile.h"
#include "scope/ScopeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace qn {

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

bool isVehicleIndex(const QString &path)
{
    QStringList files;
    // The list is read only to check that the index parses; its contents are dropped.
    return path.endsWith(QLatin1String(".log"), Qt::CaseInsensitive) && QFileInfo(path).isFile() &&
           DataLog::indexedDataFiles(path, files);
}

bool readVehicleLog(const QString &indexPath, std::vector<VehiclePart> &parts, QStringList *skipped, QString *error)
{
    // Cleared first, so parts is empty on every false return.
    parts.clear();
    QStringList files;
    if (!DataLog::indexedDataFiles(indexPath, files)) {
        setError(error, QStringLiteral("%1 is no vehicle index").arg(indexPath));
        return false;
    }
    struct Found {
        VehiclePart part;
        QDateTime begun;
    };
    std::vector<Found> found;
    QSet<QString> seen;
    for (const QString &path : files) {
        // A file listed again (by another spelling too) is one drive, not two.
        const QFileInfo where(path);
        // A file that exists is keyed by its canonical path, so two spellings of it meet; a
        // missing file falls back to its absolute path.
        const QString key = where.exists() ? where.canonicalFilePath() : where.absoluteFilePath();
        if (seen.contains(key)) {
            if (skipped)
                *skipped << path + QStringLiteral(": listed again");
            continue;
        }
        seen.insert(key);
        TraceFileInfo info;
        QString why;
        // Files of the legacy format are left out even when they can be read.
        if (!inspectTraceFile(path, info, &why) || info.format.legacy) {
            if (skipped)
                *skipped << path + QStringLiteral(": ") + (why.isEmpty() ? QStringLiteral("no data log file") : why);
            continue;
        }
        QFile f(path);
        QDateTime begun;
        // If the file cannot be opened, begun stays invalid and the file is skipped as undated.
        if (openRegularFile(f, path, &why) == ReadStatus::Read)
            begun = headerDateTime(f.read(HeaderSize));
        if (!begun.isValid()) {
            if (skipped)
                *skipped << path + QStringLiteral(": the header holds no date and time");
            continue;
        }
        found.push_back({VehiclePart{path, info.format, info.records, 0}, begun});
    }
    if (found.empty()) {
        setError(error, QStringLiteral("no data file of %1 can be read").arg(indexPath));
        return false;
    }
    // stable_sort keeps the index's order for files begun at the same moment.
    std::stable_sort(found.begin(), found.end(), [](const Found &a, const Found &b) { return a.begun < b.begun; });
    const QDateTime first = found.front().begun;
    for (Found &f : found) {
        // The earliest file gets offset 0; one begun 90 seconds later gets 90000.
        f.part.offsetMs = first.msecsTo(f.begun);
        parts.push_back(f.part);
    }
    return true;
}

int64_t exportVehicleCsv(const std::vector<VehiclePart> &parts, QIODevice &out, Language &lang, QString *error)
{
    // With no parts nothing is written, not even the header.
    if (parts.empty())
        return 0;
    // The header comes from the first part's format alone.
    const QByteArray header = csvHeader(parts.front().format, lang);
    if (out.write(header) != header.size()) {
        setError(error, out.errorString());
        return -1;
    }
    int64_t rows = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        // An empty row marks the pause between two files.
        if (i > 0 && out.write("\n", 1) != 1) {
            setError(error, out.errorString());
            return -1;
        }
        const int64_t n = exportCsvRows(parts[i].path, out, parts[i].offsetMs, error);
        if (n < 0)
            return -1;
        // rows counts only data rows, not the header or the empty separator rows.
        rows += n;
    }
    return rows;
}

} // namespace qn
