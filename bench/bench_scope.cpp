// What: the oscilloscope under the offscreen platform.
// Figures (medians):
//   - one diagram redraw with 24 channels at Exp 100 on a 600 x 300 diagram, 100 samples of the
//     simulated ECU's drive (target < 1 ms), and for information a stress case in which every
//     segment of every channel swings across 90 % of the height;
//   - the whole per-sample path: take one sample from the live values of the simulated ECU and
//     redraw every recording oscilloscope of the default dashboard (target < 2 ms);
//   - a 24-hour recording (345 600 records, 16.6 MB): load and first window shown (target < 5 ms),
//     one scroll step shown (target < 1 ms), resident memory against a 1-minute file (target: the
//     same within 2 MB);
//   - --export of the 24-hour file: rows per second (target > 1 million);
//   - the statistics of every channel over the whole 24-hour file (target < 50 ms) and the one-page
//     drive report of it, read, drawn and written as PDF (target < 1 s);
//   - a vehicle's log of 30 days of one-second records (30 data files, 2.6 million records)
//     exported as one table: rows per second (target > 1 million), resident memory (flat); and its
//     drive report as PDF (target < 3 s), resident memory (flat).

#include "BenchWindow.h"
#include "EcuModel.h"
#include "EcuResponder.h"
#include "config/FuelCalc.h"
#include "dashboard/DashboardWidget.h"
#include "dashboard/DefaultLayout.h"
#include "dashboard/LayoutFile.h"
#include "dashboard/ScopeWidget.h"
#include "link/AnswerDecoder.h"
#include "platform/Clock.h"
#include "platform/TTimer.h"
#include "records/Config_Record.h"
#include "records/DashboardModel.h"
#include "records/EcuState.h"
#include "records/LiveValues.h"
#include "scope/Oscilloscopes.h"
#include "scope/QtTraceDrawing.h"
#include "scope/DriveReport.h"
#include "scope/QtDriveReport.h"
#include "scope/Recorder.h"
#include "scope/ScopeFile.h"
#include "scope/TraceStatistics.h"
#include "scope/VehicleLog.h"
#include "ui/Folders.h"
#include "ui/Language.h"
#include "ui/Settings.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Sorts a copy, so the caller's vector keeps its order, and returns the element at size/2. For an
// even count that is the upper of the two middle values: {3, 1, 2, 4} sorts to 1, 2, 3, 4 and
// yields 3. An empty vector yields 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Resident set size in KiB, read from the Linux proc status file. It returns -1 when that file
// cannot be opened or has no VmRSS line, and then the differences printed further down mean
// nothing.
long residentKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // A line such as "VmRSS:   12345 kB" loses its six-character label, is trimmed to "12345 kB",
    // and its first space-separated word is converted.
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// A recording of n records that look like a drive: every channel a slow wave of its own.
void writeRecording(const QString &path, int64_t n, int period = 250,
                    const QDateTime &begun = QDateTime(QDate(2021, 3, 5), QTime(14, 7)))
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    qn::Config_Record c;
    c.ECU_Name = QStringLiteral("QN-Sim ECU");
    c.ECU_Date = QStringLiteral("2026-11-01");
    c.ECU_Version = QStringLiteral("4.35");
    // The header comes first, then the records. Each record is 24 little-endian 16-bit samples, 48
    // bytes. So 345 600 records give 16 588 800 bytes after the header, the 16.6 MB of the
    // figures.
    f.write(qn::recordingHeader(period, begun, c));
    QByteArray block;
    // Records are collected in blocks of 4096 (48 × 4096 bytes), so the file is written in large
    // chunks rather than 48 bytes at a time.
    block.reserve(48 * 4096);
    for (int64_t r = 0; r < n; ++r) {
        for (int ch = 1; ch <= 24; ++ch) {
            char w[2];
            // Each value lies between 100 and 1900. Channel ch repeats every 2π(20 + ch) records,
            // so no two channels move alike; at record 0 every channel starts at 1000.
            qToLittleEndian<qint16>(int16_t(1000 + 900 * std::sin(double(r) / (20 + ch))), w);
            block.append(w, 2);
        }
        if (block.size() >= 48 * 4096) {
            f.write(block);
            block.clear();
        }
    }
    // Writes the last, partial block. When n is a multiple of 4096 it is empty.
    f.write(block);
}

} // namespace

int main(int argc, char **argv)
{
    // Must be set before the QApplication is constructed, since the platform plugin is chosen
    // there.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QElapsedTimer t;

    qn::Settings settings;
    qn::Paths paths;
    qn::ApplySettingsDefaults(settings, paths, 1280, 800);
    settings.sts.Run_App = true;
    settings.sts.OSC_Grid = true;
    // Recordings saved by the oscilloscopes go into the temporary directory, which is removed when
    // main returns.
    paths.oscilloscopeFolder = dir.path();
    qn::Language language(settings.sts, dir.path(), QStringLiteral("en"));
    language.RefreshReadyStrings();

    // ---- one diagram redraw ----
    // The window holds 100 samples of the simulated ECU's drive cycle, every channel shown; a second
    // figure draws a stress case in which every segment swings across most of the diagram.
    {
        qn::sim::EcuModel ecu;
        qn::sim::EcuResponder responder(ecu);
        qn::LiveTable live;
        qn::Config_Record config;
        // The low config byte is ORed with the high byte shifted left by 8, since << binds tighter
        // than |, and the result is scaled by 1000. Bytes 0x34 and 0x12 give 4660, so 4 660 000.
        config.RPM_Source = int32_t(ecu.configByte(qn::sim::Cfg::RpmSource) |
                                    ecu.configByte(qn::sim::Cfg::RpmSource + 1) << 8) * 1000;
        qn::EcuState state;
        state.firmware = 435;
        qn::AnswerDecoder decoder(config, live, settings.sts, state, [](uint16_t r) { return int16_t(r); }, nullptr,
                                  nullptr, qn::dieselEstimate(settings.sts));
        const QByteArray request = QByteArray::fromHex("69262626DB");
        qn::OSC_Record rec = qn::OSC_Record::defaults();
        // Every channel is switched on for drawing.
        rec.View.fill(true);
        rec.Meter = 300;
        // Each of the 100 samples advances the model, asks it with the same request, decodes the
        // answer into the live table and stores the 24 live values through Recorder::sampleOf.
        // Sample k of channel c sits at k*24 + c - 1, so k = 2, c = 3 is index 50.
        for (int k = 0; k < 100; ++k) {
            ecu.advance(250);
            const QByteArray answer = responder.feed(request);
            decoder.dispatch(reinterpret_cast<const uint8_t *>(answer.constData()), int(answer.size()), true);
            for (int c = 1; c <= 24; ++c)
                rec.Data[size_t(k * 24 + c - 1)] = qn::Recorder::sampleOf(c, live.value(c));
        }
        rec.Seek = qn::TraceWords;
        qn::QtTraceDrawing::DiagramLook look;
        look.grid = true;
        // Captures rec by reference, so the second call draws the stress data written below. Each
        // call does 1000 draws and returns the median in milliseconds.
        const auto timeRedraws = [&] {
            std::vector<double> times;
            for (int i = 0; i < 1000; ++i) {
                t.restart();
                const QImage img = qn::QtTraceDrawing::diagram(QSize(600, 300), rec, qn::TraceFormat::standard(),
                                                               look, settings.colours);
                times.push_back(t.nsecsElapsed() / 1e6);
            }
            return median(times);
        };
        std::printf("one diagram redraw, 24 channels at Exp 100, 600 x 300, a drive of the simulated ECU: "
                    "median %.3f ms (target < 1 ms)\n",
                    timeRedraws());
        // Sets each sample to 95 % or 5 % of the channel's full range, chosen by the parity of k +
        // c. Channel 1 goes 95 %, 5 %, 95 % …, and neighbouring channels run in opposite phase, so
        // every segment spans nearly the whole height.
        for (int k = 0; k < 100; ++k)
            for (int c = 1; c <= 24; ++c) {
                const double full = rec.range(qn::scaleGroupOfParameter(c)) / qn::drawFactor(c);
                rec.Data[size_t(k * 24 + c - 1)] = int16_t(full * ((k + c) % 2 ? 0.95 : 0.05));
            }
        std::printf("  stress case, every segment of every channel swings between 5 %% and 95 %% of the height: "
                    "median %.3f ms\n",
                    timeRedraws());
    }

    // ---- the default dashboard with its two oscilloscopes ----
    const QString layout = dir.filePath("qndiag.loc");
    // The default layout is written to a file and loaded back, so the dashboard comes from the
    // same file path as in the program.
    qn::writeDefaultLayout(layout, settings.sts);
    QWidget window;
    window.resize(800, 600);
    const qn::bench::PageHolders holders(window, 4);
    const qn::DashboardWidget::Pages &pages = holders.pages;
    window.show();
    qn::LiveTable live;
    qn::Config_Record config;
    qn::DashboardModel model;
    qn::loadLayoutFile(model, layout);
    qn::DashboardWidget board(model, live, settings.sts, language, pages);
    qn::QtTimerHost timers;
    qn::SystemClock clock;
    // The message callback and the last callback ignore their arguments, so nothing is printed
    // while recording.
    qn::Oscilloscopes scopes(qn::Oscilloscopes::Deps{
        model, live, config, settings.sts, paths, language, timers, clock, nullptr, [] { return true; },
        [](bool, int, const QString &, qn::MsgColour) {}, [](int, int) {}});
    qn::ScopeWidget scopeWidget(scopes, model, board, settings.sts, settings.colours);
    // Built after the ScopeWidget has been constructed on the same board.
    board.build();

    // ---- the per-sample path while recording ----
    {
        qn::sim::EcuModel ecu;
        qn::sim::EcuResponder responder(ecu);
        config.RPM_Source = int32_t(ecu.configByte(qn::sim::Cfg::RpmSource) |
                                    ecu.configByte(qn::sim::Cfg::RpmSource + 1) << 8) * 1000;
        config.CAR_Numder = QStringLiteral("BENCH");
        qn::EcuState state;
        state.firmware = 435;
        qn::AnswerDecoder decoder(config, live, settings.sts, state, [](uint16_t r) { return int16_t(r); }, nullptr,
                                  nullptr, qn::dieselEstimate(settings.sts));
        const QByteArray request = QByteArray::fromHex("69262626DB");
        // Recording is switched on for the first oscilloscope. Only takeSample is timed; the
        // simulation and decoding before it are outside the measured span.
        scopes.buttonClick(model.scopes[0].Start, true);
        std::vector<double> times;
        for (int i = 0; i < 1000; ++i) {
            ecu.advance(250);
            const QByteArray answer = responder.feed(request);
            decoder.dispatch(reinterpret_cast<const uint8_t *>(answer.constData()), int(answer.size()), true);
            t.restart();
            scopes.takeSample();
            times.push_back(t.nsecsElapsed() / 1e6);
            // Runs queued events after the measurement has been taken, so they do not count toward
            // the sample's time.
            QApplication::processEvents();
        }
        scopes.buttonClick(model.scopes[0].Start, false);
        scopes.saveAnswered(false);
        std::printf("take a sample and redraw both recording oscilloscopes of the default dashboard: median %.3f ms, "
                    "90th percentile %.3f ms (target < 2 ms)\n",
                    median(times), [&] {
                        std::sort(times.begin(), times.end());
                        // Index size × 9 / 10, which is 900 of the 1000 sorted times.
                        return times[times.size() * 9 / 10];
                    }());
    }

    // ---- a 1-minute and a 24-hour recording ----
    const QString minute = dir.filePath("minute.osc");
    const QString day = dir.filePath("day.osc");
    writeRecording(minute, 240);
    writeRecording(day, 345600);
    std::printf("24-hour recording: %lld bytes\n", static_cast<long long>(QFile(day).size()));

    // Moves the first scope's track position to i × 7919 modulo (trackMax + 1). With trackMax =
    // 99, steps 1 and 2 land on 19 and 38. std::max keeps the divisor at least 1 when trackMax is
    // 0 or below.
    const auto scrollAround = [&](int steps) {
        qn::OSC_Record &rec = model.scopes[0];
        for (int i = 0; i < steps; ++i)
            scopes.trackChange(rec.Track, int((int64_t(i) * 7919) % std::max(1, rec.ui.trackMax + 1)));
    };
    // Scope 0 is selected before each load, so the file opens there.
    scopes.selected = 0;
    scopes.loadFile(minute);
    scrollAround(200);
    QApplication::processEvents();
    // The baseline taken after the 1-minute file has been loaded and scrolled. The 24-hour file
    // gets the same treatment before its own reading, so the two are comparable.
    const long rssMinute = residentKiB();

    std::vector<double> loads, steps;
    // Each of the 50 loads starts from a closed scope, so every one is a full load.
    for (int i = 0; i < 50; ++i) {
        scopes.closeFile(0);
        scopes.selected = 0;
        t.restart();
        scopes.loadFile(day);
        loads.push_back(t.nsecsElapsed() / 1e6);
    }
    for (int i = 0; i < 2000; ++i) {
        t.restart();
        // The direction flips every 500 steps: +1 for steps 0–499, -1 for 500–999, and so on. Two
        // passes forward and two back end where they started.
        scopes.showWindow(0, (i / 500) % 2 ? -1 : 1);
        steps.push_back(t.nsecsElapsed() / 1e6);
    }
    scrollAround(200);
    QApplication::processEvents();
    const long rssDay = residentKiB();
    std::printf("load the 24-hour recording and show its first window: median %.3f ms (target < 5 ms)\n", median(loads));
    std::printf("one scroll step through it: median %.3f ms (target < 1 ms)\n", median(steps));
    std::printf("resident memory showing the 1-minute file %ld KiB, the 24-hour file %ld KiB: %+ld KiB "
                "(target within 2048 KiB)\n",
                rssMinute, rssDay, rssDay - rssMinute);

    // ---- export ----
    {
        // Writing to the null device leaves only reading and formatting in the measured time.
        QFile sink(QStringLiteral("/dev/null"));
        sink.open(QIODevice::WriteOnly);
        t.restart();
        const int64_t rows = qn::exportCsv(day, sink, language);
        const double seconds = t.nsecsElapsed() / 1e9;
        std::printf("--export of the 24-hour recording: %lld rows in %.3f s, %.2f million rows per second "
                    "(target > 1 million)\n",
                    static_cast<long long>(rows), seconds, rows / seconds / 1e6);
    }

    // ---- statistics and the drive report ----
    {
        std::vector<double> times;
        qn::TraceStatistics stats;
        for (int i = 0; i < 20; ++i) {
            t.restart();
            // stats is overwritten on each run; the record count printed is the one from the last
            // run.
            qn::fileStatistics(day, 0, -1, stats);
            times.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("statistics of 24 channels over the whole 24-hour recording (%lld records): median %.2f ms "
                    "(target < 50 ms)\n",
                    static_cast<long long>(stats.records), median(times));
        times.clear();
        std::vector<int> channels;
        // The period of 250 matches the one writeRecording uses by default.
        qn::parseReportChannels(QString(), qn::TraceFormat::standard(250), language, channels);
        qint64 bytes = 0;
        for (int i = 0; i < 5; ++i) {
            t.restart();
            qn::DriveReport report;
            // Each timed run builds the report from the file, lays it out and writes the PDF into
            // memory. bytes keeps the size from the last run.
            qn::buildDriveReport(day, qn::ReportRange{}, channels, report);
            QBuffer pdf;
            pdf.open(QIODevice::WriteOnly);
            qn::QtDriveReport::writePdf(pdf, report, settings.colours, language);
            bytes = pdf.size();
            times.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("drive report of the 24-hour recording as PDF (%lld bytes): median %.1f ms (target < 1000 ms)\n",
                    static_cast<long long>(bytes), median(times));
    }

    // ---- a vehicle's month ----
    {
        // One folder of 30 daily files with a period of 1. 86 400 records make one day each, 2 592
        // 000 records in all, 4 147 200 data bytes per file.
        const QString log = dir.filePath(QStringLiteral("Log"));
        QDir().mkpath(log + QStringLiteral("/AB1/2021.03"));
        // The index gives the file count in the [FILE] section and one Name_<d> entry per day. Day
        // 1 is named "AB1 2021.03.01 00_00.osc".
        QByteArray index = "[FILE]\nCountner=30\n";
        for (int d = 1; d <= 30; ++d) {
            const QDateTime begun(QDate(2021, 3, d), QTime(0, 0));
            const QString name = QStringLiteral("AB1 ") + begun.toString(QStringLiteral("yyyy.MM.dd HH_mm")) +
                                 QStringLiteral(".osc");
            writeRecording(log + QStringLiteral("/AB1/2021.03/") + name, 86400, 1, begun);
            index += "Name_" + QByteArray::number(d) + '=' + name.toUtf8() + '\n';
        }
        QFile indexFile(log + QStringLiteral("/AB1.log"));
        indexFile.open(QIODevice::WriteOnly);
        indexFile.write(index);
        indexFile.close();
        // Resident memory is measured before the index is read, so the printed difference covers
        // reading, export and their buffers.
        const long before = residentKiB();
        std::vector<qn::VehiclePart> parts;
        qn::readVehicleLog(log + QStringLiteral("/AB1.log"), parts);
        QFile sink(QStringLiteral("/dev/null"));
        sink.open(QIODevice::WriteOnly);
        t.restart();
        const int64_t rows = qn::exportVehicleCsv(parts, sink, language);
        const double seconds = t.nsecsElapsed() / 1e9;
        std::printf("--export of a vehicle's 30 days of one-second records (%zu files): %lld rows in %.3f s, %.2f "
                    "million rows per second (target > 1 million); resident memory %+ld KiB\n",
                    parts.size(), static_cast<long long>(rows), seconds, rows / seconds / 1e6, residentKiB() - before);

        // The same month as one drive report: its files read one after the other.
        std::vector<int> channels;
        // parts.front() requires the index to have yielded at least one part; the first part's
        // format decides the channel list.
        qn::parseReportChannels(QString(), parts.front().format, language, channels);
        std::vector<double> times;
        qint64 bytes = 0;
        int64_t records = 0;
        // A fresh baseline, so the report's figure excludes what the export left resident.
        const long beforeReport = residentKiB();
        for (int i = 0; i < 3; ++i) {
            t.restart();
            qn::DriveReport report;
            qn::buildVehicleReport(log + QStringLiteral("/AB1.log"), parts, qn::ReportRange{}, channels, report);
            QBuffer pdf;
            pdf.open(QIODevice::WriteOnly);
            qn::QtDriveReport::writePdf(pdf, report, settings.colours, language);
            bytes = pdf.size();
            // The record count of the last report, printed to show that all 30 files were read.
            records = report.statistics.records;
            times.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("drive report of the vehicle's 30 days (%lld records) as PDF (%lld bytes): median %.0f ms "
                    "(target < 3000 ms); resident memory %+ld KiB\n",
                    static_cast<long long>(records), static_cast<long long>(bytes), median(times),
                    residentKiB() - beforeReport);
    }
    return 0;
}
