#pragma once
// What qndiag-cli prints and where its CSV goes. Every line with outside text (an ECU's name or
// car number, a path, a system's error text) is printed through here, escaped, so that nothing
// from a car or a file can move the terminal's cursor or forge a line.

#include "ui/Language.h"
#include "ui/STS_Record.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace qn {
class LiveTable;
struct VehiclePart;
} // namespace qn

namespace qn::cli {

// Exit codes of the monitor.
enum Exit { Ok = 0, Usage = 2, ConnectFailed = 3, LinkLost = 4, FileError = 5 };

// The English texts of the monitor's outputs (the CSV's names, the report), whatever language the
// window uses; the Language folder lies in programDir.
struct EnglishTexts {
    explicit EnglishTexts(const QString &programDir);
    STS_Record settings;
    Language language;
};

// "qndiag-cli: text" on standard error.
void printErr(const QString &text);
// One line on standard output.
void printOut(const QString &line);

// The 24 live values as a row of the CSV writes them, in real units; the telemetry sends the same.
QStringList liveValueTexts(const LiveTable &live);
// Their English short names, as the CSV's header and the telemetry name them.
QStringList liveValueNames(const Language &english);

// Where a CSV (--csv OUT) or a report (--pdf, --png) goes. A device or a pipe is written as it is
// and never removed; a new file is made only where none is; an existing file is replaced only with
// --force; the file that is read or recorded (input) is never the output, whatever the spelling or
// link that names it.
enum class OutputKind { StandardOutput, Stream, NewFile, Replace, Refused };
struct OutputPlan {
    OutputKind kind = OutputKind::Refused;
    QString error; // why it is refused
};
OutputPlan planOutput(const QString &out, const QString &input, bool force);
// The same with several inputs (a vehicle's index and its data files): refused when any of them is OUT.
OutputPlan planOutput(const QString &out, const QStringList &inputs, bool force);

// A vehicle's index as --export and --report read it: each listed file that cannot be read is named
// on standard error ("left out FILE: why"); false after "cannot VERB INDEX: why" when none can.
bool readVehicleFiles(const QString &index, const QString &verb, std::vector<VehiclePart> &parts);
// The index and the data files of a vehicle, for planOutput.
QStringList vehicleInputs(const QString &index, const std::vector<VehiclePart> &parts);

} // namespace qn::cli
