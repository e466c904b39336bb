/*
 * Builds one drive report from a recording or a vehicle's index and writes it as a PDF, a PNG or
 * both. writeReport first checks the options, returning Usage for any that make no sense, then
 * reads the input, parses the channels, and checks that the time range holds records. Only then
 * does it build the report, once for both pages. Each page then goes through writeOne, which
 * applies planOutput's rules against every input. A whole file is written through QSaveFile, while
 * standard output or a device is streamed. The result is one of the Exit codes, and the first
 * failing step decides which.
 */
#include "Report.h"

#include "Output.h"
#include "platform/FileChecks.h"
#include "scope/DriveReport.h"
#include "scope/QtDriveReport.h"
#include "scope/ScopeFile.h"
#include "scope/VehicleLog.h"
#include "ui/Language.h"
#include "ui/STS_Record.h"
#include "ui/Settings.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cmath>
#include <functional>

namespace qn::cli {

namespace {

// Only a finite, non-negative number passes: "12.5" gives 12.5, while "-1", "abc" and "nan" are
// refused, and "nan" fails because it is not >= 0.
bool seconds(const QString &text, double &out)
{
    bool ok = false;
    out = text.toDouble(&ok);
    return ok && out >= 0 && std::isfinite(out);
}

// Writes one output through the same rules as the CSV: a new file, or an existing one with
// --force, never an input; taken as its name only when whole.
int writeOne(const QString &out, const QStringList &inputs, bool force,
             const std::function<bool(QIODevice &, QString *)> &write)
{
    const OutputPlan plan = planOutput(out, inputs, force);
    if (plan.kind == OutputKind::Refused) {
        printErr(plan.error);
        return Usage;
    }
    // QSaveFile writes to a temporary file and replaces out only on commit(), so a failed write
    // leaves an existing file as it was.
    QSaveFile whole(out);
    QFile stream;
    QFileDevice *target = &whole;
    bool ok;
    if (plan.kind == OutputKind::StandardOutput) {
        target = &stream;
        // Standard output is opened from the C stream stdout, not by a name.
        ok = stream.open(stdout, QIODevice::WriteOnly);
    } else if (plan.kind == OutputKind::Stream) {
        target = &stream;
        stream.setFileName(out);
        ok = stream.open(QIODevice::WriteOnly);
    } else {
        ok = whole.open(QIODevice::WriteOnly);
    }
    QString error;
    // The steps run in order and stop at the first failure: open, then the writer, then commit or
    // flush. The writer's own error text is preferred, and the device's errorString is used when
    // the writer gave none.
    if (!ok || !write(*target, &error) || (target == &whole ? !whole.commit() : !stream.flush())) {
        printErr(QStringLiteral("cannot write %1: %2").arg(out, error.isEmpty() ? target->errorString() : error));
        return FileError;
    }
    // Standard output holds the page itself: a line after it would break it.
    if (plan.kind != OutputKind::StandardOutput)
        printOut(QStringLiteral("report %1").arg(out));
    return Ok;
}

} // namespace

int writeReport(const ReportRequest &request)
{
    if (request.pdf.isEmpty() && request.png.isEmpty()) {
        printErr(QStringLiteral("--report wants --pdf OUT or --png OUT"));
        return Usage;
    }
    // The two pages are compared both as absolute paths and with sameFile, and a match on either
    // refuses them, so two spellings or a link naming the same place cannot both be written.
    if (!request.pdf.isEmpty() && !request.png.isEmpty() &&
        (QFileInfo(request.pdf).absoluteFilePath() == QFileInfo(request.png).absoluteFilePath() ||
         sameFile(request.pdf, request.png))) {
        printErr(QStringLiteral("--pdf and --png name the same place; each page wants its own"));
        return Usage;
    }
    ReportRange range;
    if (!request.from.isEmpty() && !seconds(request.from, range.fromSeconds)) {
        printErr(QStringLiteral("--from wants seconds from the start of the file"));
        return Usage;
    }
    if (!request.to.isEmpty() && !seconds(request.to, range.toSeconds)) {
        printErr(QStringLiteral("--to wants seconds from the start of the file"));
        return Usage;
    }
    // Only a --to that has been set (not negative) is compared, so --from 60 --to 30 is refused
    // while --from 60 alone is allowed.
    if (range.toSeconds >= 0 && range.toSeconds < range.fromSeconds) {
        printErr(QStringLiteral("--to comes before --from"));
        return Usage;
    }
    // A vehicle's index stands for all its data files, read as one recording.
    std::vector<VehiclePart> parts;
    const bool vehicle = isVehicleIndex(request.file);
    QString error;
    TraceFormat format;
    if (vehicle) {
        if (!readVehicleFiles(request.file, QStringLiteral("report"), parts))
            return FileError;
        // The first part's format stands for the whole vehicle when the channel names are parsed.
        format = parts.front().format;
    } else {
        TraceFileInfo info;
        if (!inspectTraceFile(request.file, info, &error)) {
            printErr(QStringLiteral("cannot report %1: %2").arg(request.file, error));
            return FileError;
        }
        format = info.format;
        // A single recording is read as a vehicle of one part, starting at 0, so both paths share
        // the range and build steps below.
        parts.push_back(VehiclePart{request.file, info.format, info.records, 0});
    }
    EnglishTexts english(request.programDir);
    Language &language = english.language;
    std::vector<int> channels;
    if (!parseReportChannels(request.channels, format, language, channels, &error)) {
        printErr(QStringLiteral("--channels: %1").arg(error));
        return Usage;
    }
    // An empty range is a usage error, found before the report is built.
    if (!reportRecords(parts, range)) {
        printErr(QStringLiteral("the time range holds no record of %1").arg(request.file));
        return Usage;
    }
    DriveReport report;
    if (!(vehicle ? buildVehicleReport(request.file, parts, range, channels, report, &error)
                  : buildDriveReport(request.file, range, channels, report, &error))) {
        printErr(QStringLiteral("cannot report %1: %2").arg(request.file, error));
        return FileError;
    }
    // For a single recording, no parts are passed, so the list begins with the file itself and
    // carries no data files of a vehicle.
    const QStringList inputs = vehicleInputs(request.file, vehicle ? parts : std::vector<VehiclePart>{});
    const ColourTables colours = defaultColourTables(QString());
    // The PDF is written before the PNG. If the PDF fails, the PNG is never tried. If the PNG
    // fails, the finished PDF stays where it was written.
    if (!request.pdf.isEmpty()) {
        const int code = writeOne(request.pdf, inputs, request.force, [&](QIODevice &out, QString *e) {
            return QtDriveReport::writePdf(out, report, colours, language, e);
        });
        if (code != Ok)
            return code;
    }
    if (!request.png.isEmpty()) {
        const int code = writeOne(request.png, inputs, request.force, [&](QIODevice &out, QString *e) {
            return QtDriveReport::writePng(out, report, colours, language, e);
        });
        if (code != Ok)
            return code;
    }
    return Ok;
}

} // namespace qn::cli
