// What: the per-answer work of the vehicle's units.
//  - LogStep when no record is due (the log timer still runs): the call made at the start of every
//    dashboard refresh. Target: under 2 us, and no file access.
//  - A record that is due: the index's check (read, DateTime rewritten atomically and synced) and
//    the 48 bytes appended and synced, in a folder under /tmp. Reported in us; no target.
//  - The remote-control panel's refresh after a live-data answer on gas with a level sender whose
//    reading moves across a level mark, so that the pattern changes every answer. Target: under
//    0.1 ms.
//  - Painting the panel's 130-pixel picture after a change (done at the next repaint).
// Input: the default settings, car number AB123, a fixed date.

#include "config/DataLog.h"
#include "data/QtRemoteControlPainter.h"
#include "data/RemoteControl.h"
#include "link/ScriptEngine.h"
#include "platform/Clock.h"
#include "records/Config_Record.h"
#include "records/EcuState.h"
#include "records/LiveValues.h"
#include "ui/Language.h"
#include "ui/STS_Record.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

struct LogBench {
    QTemporaryDir dir;
    qn::VirtualClock timers;
    qn::FixedClock clock;
    qn::STS_Record sts;
    qn::Config_Record config;
    qn::LiveTable live;
    qn::Language language{sts, dir.filePath("Language"), QStringLiteral("en")};
    qn::DataLog log{qn::DataLog::Deps{timers, clock, sts, config, live, language, dir.filePath("Log"),
                                      QStringLiteral("qndiag"), QStringLiteral("2.11")}};
    LogBench()
    {
        sts.Run_App = true;
        sts.LOG_Active = true;
        config.CAR_Numder = QStringLiteral("AB123");
        config.ECU_Name = QStringLiteral("QN-Sim ECU");
        log.LogStep();
    }
};

void BM_LogStepNoRecordDue(benchmark::State &state)
{
    LogBench b;
    const int before = b.log.recordsWritten();
    for (auto _ : state)
        b.log.LogStep();
    if (b.log.recordsWritten() != before || !b.log.timer()->enabled())
        state.SkipWithError("a record was written although none was due");
}
BENCHMARK(BM_LogStepNoRecordDue);

void BM_LogRecordDue(benchmark::State &state)
{
    LogBench b;
    int written = b.log.recordsWritten();
    for (auto _ : state) {
        state.PauseTiming();
        b.timers.advance(1000); // the period has passed
        b.clock.addSecs(1);
        b.live.setValue(qn::LV_RPM, int32_t(written));
        state.ResumeTiming();
        b.log.LogStep();
    }
    written = b.log.recordsWritten() - 1;
    if (written != int(state.iterations()) || b.log.paused())
        state.SkipWithError("not every due record was written");
}
BENCHMARK(BM_LogRecordDue)->Unit(benchmark::kMicrosecond);

struct RemoteBench {
    qn::VirtualClock timers;
    qn::Config_Record config;
    qn::STS_Record sts;
    qn::LiveTable live;
    qn::EcuState ecu;
    qn::KeyQueue keys;
    qn::RemoteControl rc{qn::RemoteControl::Deps{timers, config, sts, live, ecu, keys, {}}};
    RemoteBench()
    {
        config.GLS_Type = 3;
        for (int i = 1; i <= 5; ++i)
            config.GLS_Position[size_t(i)] = uint16_t(100 * i);
        ecu.modeByte = 4;
        rc.build(130);
    }
};

void BM_RemoteControlRefresh(benchmark::State &state)
{
    RemoteBench b;
    int changes = 0;
    b.rc.onChanged = [&changes] { ++changes; };
    int32_t reading = 250;
    for (auto _ : state) {
        reading = reading == 250 ? 350 : 250;
        b.ecu.levelRaw = reading;
        b.rc.Refresh();
    }
    if (changes < int(state.iterations()))
        state.SkipWithError("the pattern did not change every answer");
}
BENCHMARK(BM_RemoteControlRefresh);

void BM_RemoteControlPaint(benchmark::State &state)
{
    qn::ColourTables colours;
    qn::RemotePicture pic;
    pic.geometry = qn::remoteGeometry(130);
    pic.scheme = qn::remoteScheme(QStringLiteral("Transparent"));
    pic.marker = true;
    int i = 0;
    for (auto _ : state) {
        const qn::LedPattern leds = qn::Leds::runningFrame(i++);
        for (int led = 0; led < qn::LedCount; ++led)
            pic.leds[size_t(led)] = qn::ledColour(led, leds[size_t(led)], colours);
        benchmark::DoNotOptimize(qn::QtRemoteControlPainter::paint(pic));
    }
}
BENCHMARK(BM_RemoteControlPaint)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
