// qndiag-cli --report: the one-page drive report as PDF and PNG. The PDF's table is read back with
// pdftotext and compared with the statistics of the same range; the page is rendered with pdftoppm
// and the picture's traces are looked for in their colours. Outputs follow the CSV's rules.

#include "SimProcess.h"
#include "scope/TraceStatistics.h"
#include "ui/Settings.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cmath>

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
    };
    for (const auto &c : cases) {
        const CliRun r = runCli(c.args);
        EXPECT_EQ(r.exitCode, 2) << qPrintable(c.args.join(' '));
        EXPECT_TRUE(r.err.contains(c.says)) << qPrintable(c.args.join(' ')) << ": " << r.err.constData();
        EXPECT_FALSE(QFile::exists(out)) << qPrintable(c.args.join(' '));
    }
    EXPECT_EQ(fileBytes(dir.filePath("kept.pdf")), "mine");
    EXPECT_EQ(fileBytes(rec), drive(4000));
    // What is no recording is a file error.
    ASSERT_TRUE(writeFile(dir.filePath("bad.osc"), "no"));
    EXPECT_EQ(runCli({"--report", dir.filePath("bad.osc"), "--pdf", out}).exitCode, 5);
}
