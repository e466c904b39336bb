// qndiag-cli --report: the one-page drive report as PDF and PNG. The PDF's table is read back with
// pdftotext and compared with the statistics of the same range; the page is rendered with pdftoppm
// and the picture's traces are looked for in their colours. Outputs follow the CSV's rules.

#include "SimProcess.h"
#include "scope/TraceStatistics.h"
#include "ui/Settings.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace qn;
using namespace qn::test;

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A drive of `records` records of 125 ms: values that rise and fall, some below zero.
QByteArray drive(int records)
{
    QByteArray b("1252021.03.0514_07QN-Sim ECU      2026-11-014.35"); // the 48-byte header
    for (int r = 0; r < records; ++r)
        for (int c = 1; c <= 24; ++c) {
            const int v = int(std::lround(40 * std::sin(0.05 * r + c))) + (c % 4 == 0 ? 0 : 50);
            char w[2];
            qToLittleEndian<qint16>(int16_t(v), w);
            b.append(w, 2);
        }
    return b;
}

QByteArray run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        p.kill();
    return p.readAllStandardOutput();
}

// Pixels of a picture within a small distance of a colour.
int pixelsOf(const QImage &img, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            if (std::abs(qRed(p) - qRed(colour)) + std::abs(qGreen(p) - qGreen(colour)) +
                    std::abs(qBlue(p) - qBlue(colour)) < 40)
                ++n;
        }
    return n;
}

struct CliReport : ::testing::Test {
    QTemporaryDir dir;
    QString rec = dir.filePath("drive.osc");
    void SetUp() override
    {
        ASSERT_TRUE(writeFile(rec, drive(4000)));
        ASSERT_FALSE(QStandardPaths::findExecutable("pdftotext").isEmpty()) << "poppler-utils (scripts/deps.sh)";
    }
};

} // namespace

TEST_F(CliReport, ThePdfTableReadsBackAsTheStatisticsOfTheRange)
{
    const QString pdf = dir.filePath("report.pdf");
    const QString png = dir.filePath("report.png");
    const CliRun r = runCli({"--report", rec, "--pdf", pdf, "--png", png, "--from", "10", "--to", "300.5",
                             "--channels", "1,Gas,13"});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_TRUE(r.out.contains("report " + pdf.toUtf8())) << r.out.constData();

    // Records 80 to 2404 (10 s and 300.5 s at 125 ms).
    TraceStatistics s;
    ASSERT_TRUE(fileStatistics(rec, 80, 2325, s));
    const QString text = QString::fromUtf8(run("pdftotext", {"-layout", pdf, "-"}));
    ASSERT_FALSE(text.isEmpty());
    EXPECT_TRUE(text.contains("QN-Sim ECU")) << qPrintable(text);
    EXPECT_TRUE(text.contains("2021-03-05 14:07"));
    EXPECT_TRUE(text.contains("00:00:10.000 - 00:05:00.500")) << qPrintable(text);
    int rows = 0;
    for (const QString &line : text.split('\n')) {
        const QStringList cells = line.simplified().split(' ');
        if (cells.size() < 6)
            continue;
        bool isChannel = false;
        const int c = cells.first().toInt(&isChannel);
        if (!isChannel || c < 1 || c > 24)
            continue;
        const ChannelStatistics &x = s.channels[size_t(c - 1)];
        // The row ends with minimum, mean, maximum and the two times.
        const QStringList tail = cells.mid(cells.size() - 5);
        EXPECT_EQ(tail, QStringList({x.minimumText(), x.meanText(), x.maximumText(), elapsedText(x.minimumMs),
                                     elapsedText(x.maximumMs)}))
            << qPrintable(line);
        ++rows;
    }
    EXPECT_EQ(rows, 24);

    // The page rendered: the drawn channels' traces in their colours (a trace crosses the page, far
    // more than a label or a mark in the table), the others nowhere.
    ASSERT_FALSE(QStandardPaths::findExecutable("pdftoppm").isEmpty());
    run("pdftoppm", {"-png", "-r", "100", "-singlefile", pdf, dir.filePath("page")});
    const ColourTables colours = defaultColourTables(QString());
    for (const QString &picture : {dir.filePath("page.png"), png}) {
        const QImage page(picture);
        ASSERT_FALSE(page.isNull()) << qPrintable(picture);
        for (int drawn : {1, 13})
            EXPECT_GT(pixelsOf(page, colours.trace[size_t(drawn)]), page.width() / 4) << qPrintable(picture) << drawn;
        for (int left : {4, 7})
            EXPECT_EQ(pixelsOf(page, colours.trace[size_t(left)]), 0) << qPrintable(picture) << left;
    }
    EXPECT_EQ(QImage(png).size(), QSize(1240, 1754));
}

TEST_F(CliReport, WrongRequestsAreRefusedAndNothingIsWritten)
{
    const QString out = dir.filePath("r.pdf");
    ASSERT_TRUE(writeFile(dir.filePath("kept.pdf"), "mine"));
    const struct {
        QStringList args;
        const char *says;
    } cases[] = {
        {{"--report", rec}, "--pdf"},
        {{"--report", rec, "--pdf", out, "--from", "20", "--to", "10"}, "before"},
        {{"--report", rec, "--pdf", out, "--from", "9000"}, "no record"},
        {{"--report", rec, "--pdf", out, "--channels", "1,Warp"}, "Warp"},
        {{"--report", rec, "--pdf", out, "--channels", "25"}, "25"},
        {{"--report", rec, "--pdf", rec, "--force"}, "being read"},
        {{"--report", rec, "--pdf", dir.filePath("kept.pdf")}, "--force"},
        {{"--report", rec, "--pdf", out, "--port", "/dev/null"}, "--port"},
        {{"--pdf", out}, "--report"},
        {{"--report", rec, "--pdf", out, "--from", "1e20"}, "no record"},
        {{"--report", rec, "--pdf", out, "--png", dir.filePath("./r.pdf")}, "same place"},
        {{"--report", rec, "--pdf", "-", "--png", "-"}, "same place"},
    };
    for (const auto &c : cases) {
        const CliRun r = runCli(c.args);
        EXPECT_EQ(r.exitCode, 2) << qPrintable(c.args.join(' '));
        EXPECT_TRUE(r.err.contains(c.says)) << qPrintable(c.args.join(' ')) << ": " << r.err.constData();
        EXPECT_FALSE(QFile::exists(out)) << qPrintable(c.args.join(' '));
    }
    EXPECT_EQ(fileBytes(dir.filePath("kept.pdf")), "mine");
    EXPECT_EQ(fileBytes(rec), drive(4000));
    // On standard output the page alone, and a range that ends far past the file takes it all.
    const CliRun page = runCli({"--report", rec, "--pdf", "-", "--to", "1e20"});
    EXPECT_EQ(page.exitCode, 0) << page.err.constData();
    EXPECT_TRUE(page.out.startsWith("%PDF"));
    EXPECT_TRUE(page.out.trimmed().endsWith("%%EOF")) << page.out.right(40).constData();
    // What is no recording is a file error.
    ASSERT_TRUE(writeFile(dir.filePath("bad.osc"), "no"));
    EXPECT_EQ(runCli({"--report", dir.filePath("bad.osc"), "--pdf", out}).exitCode, 5);
}

namespace {

// A vehicle's three drives of one-second records after pauses, listed out of order beside a file
// that is gone: at 09:00 (120 records), 09:05 (180, another ECU name) and 09:12 (120). Each drive
// has values of its own level; every fifth channel lies below zero.
struct Vehicle {
    QString log, index, missing;
    static int16_t value(int drive, int r, int c)
    {
        static const int level[] = {100, 300, 200};
        return int16_t(level[drive] + (r * (c + 3)) % 41 - (c % 5 == 0 ? 250 : 0));
    }
    explicit Vehicle(const QTemporaryDir &dir)
        : log(dir.filePath("Log")), index(log + "/AB1.log"), missing(log + "/AB1/2026.12/AB1 2026.12.01 08_00.osc")
    {
        QDir().mkpath(log + "/AB1/2026.12");
        const struct {
            const char *time;
            const char *ecu;
            int records;
        } drives[] = {{"09_00", "QN-Sim ECU      ", 120}, {"09_05", "QN-Other        ", 180}, {"09_12", "QN-Sim ECU      ", 120}};
        for (int d = 0; d < 3; ++d) {
            QByteArray b = QByteArray("  12026.12.01") + drives[d].time + drives[d].ecu + "2026-11-014.35";
            for (int r = 0; r < drives[d].records; ++r)
                for (int c = 1; c <= 24; ++c) {
                    char w[2];
                    qToLittleEndian<qint16>(value(d, r, c), w);
                    b.append(w, 2);
                }
            writeFile(log + "/AB1/2026.12/AB1 2026.12.01 " + drives[d].time + ".osc", b);
        }
        writeFile(index, "[FILE]\nCountner=4\nName_1=AB1 2026.12.01 09_12.osc\nName_2=AB1 2026.12.01 09_00.osc\n"
                         "Name_3=AB1 2026.12.01 08_00.osc\nName_4=AB1 2026.12.01 09_05.osc\n");
    }
};

// v / 10^decimals with its decimals, as a table prints fixed-point values.
QString fixed(int64_t v, int decimals)
{
    QString digits = QString::number(std::abs(v)).rightJustified(decimals + 1, '0');
    if (decimals > 0)
        digits.insert(digits.size() - decimals, '.');
    return (v < 0 ? "-" : "") + digits;
}

// The table's rows worked out from the CSV rows between fromMs and toMs: per channel the minimum,
// the mean (halves away from zero), the maximum and the times at which they first occur.
std::map<int, QStringList> tableFromCsv(const QByteArray &csv, int64_t fromMs, int64_t toMs, int64_t &rows)
{
    struct Column {
        int decimals = 0;
        int64_t minimum = 0, maximum = 0, minimumMs = 0, maximumMs = 0, sum = 0;
    };
    std::map<int, Column> columns;
    rows = 0;
    QList<QByteArray> lines = csv.split('\n');
    lines.removeFirst(); // the names
    for (const QByteArray &line : lines) {
        if (line.isEmpty())
            continue; // a pause
        const QList<QByteArray> cells = line.split(',');
        const int64_t ms = cells[0].toLongLong();
        if (ms < fromMs || ms > toMs)
            continue;
        for (int c = 1; c < cells.size(); ++c) {
            const int dot = int(cells[c].indexOf('.'));
            const int decimals = dot < 0 ? 0 : int(cells[c].size()) - dot - 1;
            const int64_t v = QByteArray(cells[c]).replace(".", "").toLongLong();
            Column &x = columns[c];
            if (rows == 0)
                x = Column{decimals, v, v, ms, ms, 0};
            if (v < x.minimum)
                x.minimum = v, x.minimumMs = ms;
            if (v > x.maximum)
                x.maximum = v, x.maximumMs = ms;
            x.sum += v;
        }
        ++rows;
    }
    std::map<int, QStringList> table;
    for (const auto &[c, x] : columns) {
        const double mean = double(x.sum) / double(rows);
        table[c] = {fixed(x.minimum, x.decimals), fixed(int64_t(std::round(mean)), x.decimals),
                    fixed(x.maximum, x.decimals), elapsedText(x.minimumMs), elapsedText(x.maximumMs)};
    }
    return table;
}

// Whether each column of a picture has a pixel near colour within the diagram: the longest run of
// the diagram's ground down the left edge of the page's text area gives the diagram's rows.
std::vector<bool> columnsWith(const QImage &page, QRgb colour)
{
    const auto near = [](QRgb p, QRgb c, int by) {
        return std::abs(qRed(p) - qRed(c)) + std::abs(qGreen(p) - qGreen(c)) + std::abs(qBlue(p) - qBlue(c)) < by;
    };
    const int x = int(page.width() * 0.06) + 3;
    int top = 0, bottom = 0;
    for (int y = 0, runTop = -1; y <= page.height(); ++y) {
        const bool ground = y < page.height() && near(page.pixel(x, y), qRgb(0x20, 0x20, 0x20), 12);
        if (ground && runTop < 0)
            runTop = y;
        if (!ground && runTop >= 0) {
            if (y - runTop > bottom - top)
                top = runTop, bottom = y;
            runTop = -1;
        }
    }
    std::vector<bool> with(size_t(page.width()), false);
    for (int cx = 0; cx < page.width(); ++cx)
        for (int y = top; y < bottom && !with[size_t(cx)]; ++y)
            with[size_t(cx)] = near(page.pixel(cx, y), colour, 40);
    return with;
}

} // namespace

TEST_F(CliReport, AVehiclesIndexIsOneDriveWithAGapAtEachPause)
{
    const Vehicle car(dir);
    const QString pdf = dir.filePath("car.pdf");
    const QString png = dir.filePath("car.png");
    const CliRun r = runCli({"--report", car.index, "--pdf", pdf, "--png", png, "--from", "60", "--to", "780",
                             "--channels", "13"});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    // The file that is gone is named as the export names it.
    EXPECT_TRUE(r.err.contains("left out " + car.missing.toUtf8())) << r.err.constData();

    // The table equals the same figures worked out here from the export's rows of the range, whose
    // times count from the first file's start: the pauses are no rows.
    const CliRun csv = runCli({"--export", car.index});
    ASSERT_EQ(csv.exitCode, 0) << csv.err.constData();
    int64_t records = 0;
    const std::map<int, QStringList> expected = tableFromCsv(csv.out, 60000, 780000, records);
    EXPECT_EQ(records, 60 + 180 + 61);
    const QString text = QString::fromUtf8(run("pdftotext", {"-layout", pdf, "-"}));
    ASSERT_FALSE(text.isEmpty());
    // The identity is the first drive's; the car is the index's.
    EXPECT_TRUE(text.contains("QN-Sim ECU")) << qPrintable(text);
    EXPECT_FALSE(text.contains("QN-Other")) << qPrintable(text);
    EXPECT_TRUE(text.contains("2026-12-01 09:00")) << qPrintable(text);
    EXPECT_TRUE(QRegularExpression("Car\\s+AB1\\b").match(text).hasMatch()) << qPrintable(text);
    EXPECT_TRUE(text.contains("00:01:00.000 - 00:13:00.000")) << qPrintable(text);
    EXPECT_TRUE(text.contains(QString("%1 records").arg(records))) << qPrintable(text);
    EXPECT_TRUE(QRegularExpression("Drives\\s+3 of 3\\b").match(text).hasMatch()) << qPrintable(text);
    int rows = 0;
    for (const QString &line : text.split('\n')) {
        const QStringList cells = line.simplified().split(' ');
        bool isChannel = false;
        const int c = cells.first().toInt(&isChannel);
        if (cells.size() < 6 || !isChannel || c < 1 || c > 24)
            continue;
        EXPECT_EQ(cells.mid(cells.size() - 5), expected.at(c)) << qPrintable(line);
        ++rows;
    }
    EXPECT_EQ(rows, 24);
    // Below zero on every fifth channel, the highest values in the middle drive.
    EXPECT_TRUE(expected.at(5)[0].startsWith('-'));
    EXPECT_EQ(expected.at(13)[4].toStdString(), "00:05:23.000");

    // The drawing spans 60 s to 780 s; the first drive ends at 119 s, the second runs from 300 s to
    // 479 s, the third begins at 720 s. The pauses' columns hold no trace, the drives' do.
    run("pdftoppm", {"-png", "-r", "100", "-singlefile", pdf, dir.filePath("car-page")});
    const ColourTables colours = defaultColourTables(QString());
    for (const QString &picture : {dir.filePath("car-page.png"), png}) {
        const QImage page(picture);
        ASSERT_FALSE(page.isNull()) << qPrintable(picture);
        const std::vector<bool> traced = columnsWith(page, colours.trace[13]);
        const auto first = std::find(traced.begin(), traced.end(), true);
        const auto last = std::find(traced.rbegin(), traced.rend(), true);
        ASSERT_NE(first, traced.end()) << qPrintable(picture);
        const double left = double(first - traced.begin());
        const double width = double(traced.rend() - last - 1) - left;
        ASSERT_GT(width, page.width() / 2) << qPrintable(picture);
        const auto columns = [&](double fromS, double toS) {
            return std::pair{int(left + width * (fromS - 60) / 720), int(left + width * (toS - 60) / 720)};
        };
        const int slack = 4; // the pen and the page's rounding
        for (const auto &[from, to] : {columns(119, 300), columns(479, 720)})
            for (int x = from + slack; x <= to - slack; ++x)
                EXPECT_FALSE(traced[size_t(x)]) << qPrintable(picture) << " column " << x << " in a pause";
        for (const auto &[from, to] : {columns(60, 119), columns(300, 479), columns(720, 780)}) {
            int drawn = 0;
            for (int x = from + slack; x <= to - slack; ++x)
                drawn += traced[size_t(x)];
            EXPECT_GT(drawn, (to - from - 2 * slack) / 2) << qPrintable(picture) << " columns " << from << "-" << to;
        }
    }
}

TEST_F(CliReport, AVehicleReportIsRefusedWhereItsExportIs)
{
    const Vehicle car(dir);
    const QString out = dir.filePath("car.pdf");
    const QString drive = car.log + "/AB1/2026.12/AB1 2026.12.01 09_05.osc";
    const QByteArray kept = fileBytes(drive);
    const QString empty = car.log + "/XY9.log";
    ASSERT_TRUE(writeFile(empty, "[FILE]\nCountner=1\nName_1=XY9 2026.12.01 08_00.osc\n"));
    // A listed file that cannot be read is left out of the report, and is still the car's data.
    ASSERT_TRUE(writeFile(car.missing, "damaged"));
    const struct {
        QStringList args;
        int exitCode;
        const char *says;
    } cases[] = {
        {{"--report", car.index, "--pdf", out, "--from", "841"}, 2, "no record"},
        {{"--report", car.index, "--pdf", out, "--from", "130", "--to", "290"}, 2, "no record"},
        {{"--report", car.index, "--pdf", drive, "--force"}, 2, "being read"},
        {{"--report", car.index, "--png", car.missing, "--force"}, 2, "being read"},
        {{"--report", car.index, "--pdf", out, "--channels", "Warp"}, 2, "Warp"},
        {{"--report", empty, "--pdf", out}, 5, "no data file"},
    };
    for (const auto &c : cases) {
        const CliRun r = runCli(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << qPrintable(c.args.join(' '));
        EXPECT_TRUE(r.err.contains(c.says)) << qPrintable(c.args.join(' ')) << ": " << r.err.constData();
        EXPECT_FALSE(QFile::exists(out)) << qPrintable(c.args.join(' '));
    }
    EXPECT_EQ(fileBytes(drive), kept);
    EXPECT_EQ(fileBytes(car.missing), "damaged");
    // A range within one drive is that drive alone, its times still counted from the first file.
    const CliRun r = runCli({"--report", car.index, "--pdf", out, "--from", "300", "--to", "310"});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QString text = QString::fromUtf8(run("pdftotext", {"-layout", out, "-"}));
    EXPECT_TRUE(text.contains("00:05:00.000 - 00:05:10.000")) << qPrintable(text);
    EXPECT_TRUE(text.contains("11 records")) << qPrintable(text);
    EXPECT_TRUE(QRegularExpression("Drives\\s+1 of 3\\b").match(text).hasMatch()) << qPrintable(text);
}

