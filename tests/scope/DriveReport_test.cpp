// The drive report's data: the records a time range takes, also for times far past any file, and
// the drawn trace of a legacy recording, whose few channels leave room for more samples than the
// trace's sample count can hold.

#include "scope/DriveReport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace qn;

TEST(DriveReport, ARangeTakesTheRecordsWithinItWhateverItsNumbers)
{
    TraceFormat fmt;
    fmt.period = 125;
    struct Case {
        double from, to;
        bool takes;
        int64_t first, end;
    } cases[] = {
        {0, -1, true, 0, 4000},
        {10, 300.5, true, 80, 2405},
        {0, 1e20, true, 0, 4000},
        {0, 1e300, true, 0, 4000},
        {1e20, -1, false, 0, 0},
        {1e20, 1e21, false, 0, 0},
        {499.875, -1, true, 3999, 4000},
        {500, -1, false, 0, 0},
    };
    for (const Case &c : cases) {
        int64_t first = -1, end = -1;
        EXPECT_EQ(reportRecords(fmt, 4000, ReportRange{c.from, c.to}, first, end), c.takes) << c.from << " " << c.to;
        if (c.takes) {
            EXPECT_EQ(first, c.first) << c.from << " " << c.to;
            EXPECT_EQ(end, c.end) << c.from << " " << c.to;
        }
    }
}

TEST(DriveReport, ALegacyRecordingIsDrawnToItsEnd)
{
    // 1000 records of 8 rising channels, no header, the channels' parameters in the tag file beside
    // it: the drawing must reach the last record.
    QTemporaryDir dir;
    const QString path = dir.filePath("old.osc");
    QByteArray bytes;
    for (int r = 0; r < 1000; ++r)
        for (int c = 0; c < 8; ++c) {
            char w[2];
            qToLittleEndian<qint16>(int16_t(r), w);
            bytes.append(w, 2);
        }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    QFile tags(dir.filePath("old.cp"));
    ASSERT_TRUE(tags.open(QIODevice::WriteOnly));
    tags.write("[Tag]\n1=1\n2=2\n");
    tags.close();

    DriveReport report;
    QString error;
    ASSERT_TRUE(buildDriveReport(path, ReportRange{}, {1, 2}, report, &error)) << qPrintable(error);
    ASSERT_TRUE(report.format.legacy);
    ASSERT_EQ(report.pieces.size(), 1u);
    const OSC_Record &trace = report.pieces[0].trace;
    const int n = report.format.channels;
    const int samples = trace.Seek / n;
    EXPECT_EQ(int(trace.Exp), samples);
    ASSERT_GT(samples, 0);
    EXPECT_EQ(trace.Data[size_t((samples - 1) * n)], 999);
    EXPECT_EQ(trace.Data[0], 0);
}
