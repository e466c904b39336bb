// Any bytes as an oscilloscope recording, standard or legacy (with a tag file made of part of the
// input): recognising it, exporting it, and showing it in an oscilloscope with the pointer, the
// wheel, the track bar and the yardstick at places the input chooses. Windows stay inside the
// file's whole records and the samples on display never leave the record's buffer.
#include "platform/Clock.h"
#include "platform/TTimer.h"
#include "records/Config_Record.h"
#include "records/DashboardModel.h"
#include "records/LiveValues.h"
#include "scope/Oscilloscopes.h"
#include "scope/ScopeFile.h"
#include "ui/Folders.h"
#include "ui/Language.h"
#include "ui/STS_Record.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

// Kept static across runs; the tag path sits beside the recording, so a legacy recording finds its
// tags there.
struct Fixture {
    QTemporaryDir dir;
    QString data = dir.filePath("run.osc");
    QString tags = dir.filePath("run.cp");
};

// If the file cannot be opened, nothing is written and nothing is reported.
void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

// The oscilloscope of the default dashboard's shape: diagram, load, start, track, two scales.
int buildScope(qn::DashboardModel &board)
{
    using namespace qn;
    const int a = board.addObject(ObjectKind::Oscilloscope, 4, {Geometry{430, 260, 2, 2}, Geometry{430, 260, 2, 2}});
    auto el = [&](int kind, QRect r, int scale = 0) {
        board.addElement(a, ElementInit{kind, {Geometry::of(r), Geometry::of(r)}, 0xFFFFFFFF, scale});
    };
    // The two scales take scale numbers 1 and 3. The track is laid over the top 20 units of the
    // diagram.
    el(ElementKind::OscScale, QRect(2, 2, 25, 220), 1);
    el(ElementKind::OscButton, QRect(2, 220, 25, 40));
    el(ElementKind::OscScale, QRect(32, 2, 25, 220), 3);
    el(ElementKind::OscDiagram, QRect(57, 2, 316, 220));
    el(ElementKind::OscTrack, QRect(57, 2, 316, 20));
    el(ElementKind::OscLoad, QRect(105, 220, 75, 40));
    el(ElementKind::OscStart, QRect(184, 220, 62, 40));
    return a;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace qn;
    // Static, because QCoreApplication needs argc and argv to stay valid for as long as it lives;
    // it is made only once, on the first run.
    static int argc = 1;
    static char name[] = "fuzz_recording";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static Fixture fx;
    // The first 8 bytes steer the run: mode, split, zoom and track, step and drag, window start,
    // pointer x and y, and flags. The body starts after them.
    if (size < 8)
        return 0;
    const uint8_t mode = data[0];
    // 0 to 63 bytes of the body become the tag file when bit 0 of the mode is set.
    const int split = data[1] % 64;
    const QByteArray body(reinterpret_cast<const char *>(data) + 8, qsizetype(size - 8));
    // Removed on every run, so a tag file left by an earlier input never pairs with this one.
    QFile::remove(fx.tags);
    if (mode & 1) {
        write(fx.tags, body.left(split));
        write(fx.data, body.mid(split));
    } else {
        write(fx.data, body);
    }

    TraceFileInfo info;
    if (inspectTraceFile(fx.data, info)) {
        const TraceFormat &f = info.format;
        // exp is 1 to 120, and step runs from -128·37 = -4736 to 127·37 = 4699.
        const int exp = 1 + data[2] % 120;
        const int64_t step = int64_t(int8_t(data[3])) * 37;
        std::array<int16_t, TraceWords> words{};
        WindowPlan plan;
        // The window starts 0 to 255 records past the header, which can lie beyond the end of the
        // file.
        if (readWindow(fx.data, f.headerSize + int64_t(data[4]) * f.recordSize, step, exp, f, words.data(), plan)) {
            // A window must start on a record boundary after the header and hold whole records, no
            // more than the word buffer's bytes. It must also end inside the file.
            if (plan.index < f.headerSize || (plan.index - f.headerSize) % f.recordSize != 0 || plan.bytes < 0 ||
                plan.bytes > int64_t(TraceWords) * 2 || plan.bytes % f.recordSize != 0 ||
                plan.index + plan.bytes > info.size)
                __builtin_trap();
            (void)windowEndTime(plan, f);
        }
        STS_Record sts;
        sts.Run_App = true;
        sts.Language = QStringLiteral("English");
        Language lang(sts, fx.dir.path());
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        // The export must write exactly as many records as the inspection counted.
        if (exportCsv(fx.data, out, lang) != info.records)
            __builtin_trap();
    }

    // Shown in an oscilloscope and worked with the pointer.
    DashboardModel board;
    buildScope(board);
    LiveTable live;
    Config_Record config;
    STS_Record sts;
    sts.Run_App = true;
    sts.Language = QStringLiteral("English");
    sts.OSC_Meter = true;
    Language lang(sts, fx.dir.path());
    Paths paths;
    paths.oscilloscopeFolder = fx.dir.path();
    VirtualClock timers;
    TimerClock clock(timers, QDateTime(QDate(2021, 3, 5), QTime(14, 7, 9)));
    // Never connected; messages and posted events are dropped.
    Oscilloscopes scopes(Oscilloscopes::Deps{board, live, config, sts, paths, lang, timers, clock, nullptr,
                                             [] { return false; }, [](bool, int, const QString &, MsgColour) {},
                                             [](int, int) {}});
    scopes.boardRebuilt();
    // Filled by boardRebuilt from the one oscilloscope object.
    OSC_Record &rec = board.scopes[0];
    scopes.selected = 0;
    if (!scopes.loadFile(fx.data))
        return 0;
    // x runs from -10 to 321.5 and y from -20 to 235, so presses can land just outside the 316×220
    // diagram.
    const double x = double(data[5]) * 1.3 - 10, y = double(data[6]) - 20;
    if (data[7] & 1)
        scopes.buttonClick(rec.Start, true); // the yardstick
    // Track positions 0 to 765, which can go past the recording's length.
    scopes.trackChange(rec.Track, int(data[2]) * 3);
    scopes.pointerPress(rec.Osc, QPointF(x, y));
    scopes.pointerMove(rec.Osc, QPointF(x - data[3], y));
    scopes.pointerRelease(rec.Osc);
    // The swapped coordinates move the pointer after release, with no button held.
    scopes.pointerMove(rec.Osc, QPointF(y, x));
    scopes.wheel(rec.Osc, (data[7] & 2) ? 120 : -120);
    scopes.wheel(rec.Img[0], (data[7] & 4) ? 120 : -120);
    // After all the input, the display position must stay within 0 and TraceWords.
    if (rec.Seek < 0 || rec.Seek > TraceWords)
        __builtin_trap();
    for (int p = 1; p <= 24; ++p)
        (void)live.value(p);
    return 0;
}
