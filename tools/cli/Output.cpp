/*
 * Prints the monitor's lines through escapeControls, turns the live table into the texts and
 * English names the CSV and the telemetry share, and decides where an output may go. planOutput
 * settles the target before anything is opened: standard output, a device or pipe, a new file, a
 * replaced file, or a refusal with its reason. The list form runs the single check once per input
 * and stops at the first refusal. readVehicleFiles and vehicleInputs turn a vehicle's index into
 * the parts to read and the inputs that check must guard.
 */
#include "Output.h"

#include "config/DataLog.h"
#include "platform/FileChecks.h"
#include "platform/OutsideText.h"
#include "records/LiveValues.h"
#include "ui/Language.h"
#include "scope/ScopeFile.h"
#include "scope/VehicleLog.h"

#include <QFileInfo>
#include <cstdio>

namespace qn::cli {

EnglishTexts::EnglishTexts(const QString &programDir)
    : settings([] {
          // These settings ask Language for English, so the texts do not depend on the settings
          // the window uses.
          STS_Record s;
          s.Run_App = true;
          s.Language = QStringLiteral("English");
          return s;
      }()),
      language(settings, programDir + QStringLiteral("/Language"), QStringLiteral("en"))
{
}

void printErr(const QString &text)
{
    // Flushed after each line, so a line reaches a terminal or a pipe at once and in order with
    // the lines on standard output.
    std::fprintf(stderr, "qndiag-cli: %s\n", escapeControls(text).toUtf8().constData());
    std::fflush(stderr);
}

void printOut(const QString &line)
{
    std::printf("%s\n", escapeControls(line).toUtf8().constData());
    std::fflush(stdout);
}

QStringList liveValueTexts(const LiveTable &live)
{
    QStringList texts;
    texts.reserve(LiveCount);
    // The live table is read from index 1 through LiveCount inclusive.
    for (int i = 1; i <= LiveCount; ++i)
        texts << formatValue(live[i].value, 1, live[i].decimals);
    return texts;
}

QStringList liveValueNames(const Language &english)
{
    QStringList names;
    names.reserve(LiveCount);
    for (int i = 1; i <= LiveCount; ++i)
        names << shortName(i, english);
    return names;
}

OutputPlan planOutput(const QString &out, const QString &input, bool force)
{
    // No name, or "-", means standard output; nothing there is checked against the inputs.
    if (out.isEmpty() || out == QLatin1String("-"))
        return {OutputKind::StandardOutput, {}};
    if (!input.isEmpty() && sameFile(out, input))
        return {OutputKind::Refused, QStringLiteral("%1 is the file being read or recorded; the output needs another file").arg(out)};
    // A legacy recording is read with its tag file: that is input as well.
    if (const QString tag = input.isEmpty() ? QString() : findTagFile(input); !tag.isEmpty() && sameFile(out, tag))
        return {OutputKind::Refused, QStringLiteral("%1 is the tag file of the recording being read; the output needs another file").arg(out)};
    const QFileInfo target(out);
    // exists() follows a link, so a link to nothing reads as absent; it is refused rather than
    // treated as a new file.
    if (!target.exists())
        return {target.isSymLink() ? OutputKind::Refused : OutputKind::NewFile,
                target.isSymLink() ? QStringLiteral("%1 is a link to nothing; name the file itself").arg(out) : QString()};
    if (target.isDir())
        return {OutputKind::Refused, QStringLiteral("%1 is a folder").arg(out)};
    // It exists and is neither a folder nor a regular file, such as a device or a pipe: it is
    // written as a stream, and no --force is needed.
    if (!target.isFile())
        return {OutputKind::Stream, {}};
    if (!force)
        return {OutputKind::Refused, QStringLiteral("%1 exists; --force replaces it").arg(out)};
    return {OutputKind::Replace, {}};
}

OutputPlan planOutput(const QString &out, const QStringList &inputs, bool force)
{
    // value(0) gives an empty string for an empty list, which skips the input checks. Once no
    // input refuses, the kind depends only on out and force, so the last plan stands for all of
    // them.
    OutputPlan plan = planOutput(out, inputs.value(0), force);
    for (qsizetype i = 1; i < inputs.size() && plan.kind != OutputKind::Refused; ++i)
        plan = planOutput(out, inputs[i], force);
    return plan;
}

bool readVehicleFiles(const QString &index, const QString &verb, std::vector<VehiclePart> &parts)
{
    QStringList skipped;
    QString error;
    const bool ok = readVehicleLog(index, parts, &skipped, &error);
    // Skipped files are named even when the read succeeds overall.
    for (const QString &why : skipped)
        printErr(QStringLiteral("left out %1").arg(why));
    if (!ok)
        printErr(QStringLiteral("cannot %1 %2: %3").arg(verb, index, error));
    return ok;
}

QStringList vehicleInputs(const QString &index, const std::vector<VehiclePart> &parts)
{
    // Every file the index lists, also one that cannot be read now: it is still the car's data.
    QStringList inputs{index};
    QStringList listed;
    // The listed files are added only when the index can be listed; the parts' paths are added as
    // well, so a path may appear twice, which only repeats a comparison.
    if (DataLog::indexedDataFiles(index, listed))
        inputs << listed;
    for (const VehiclePart &part : parts)
        inputs << part.path;
    return inputs;
}

} // namespace qn::cli
