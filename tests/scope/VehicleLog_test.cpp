// A vehicle's whole data log as one recording: the data files the logger listed in the vehicle's
// index, in time order, each at its distance from the first, an empty CSV row between two files;
// a name in the index that would leave the vehicle's folder is never read, a file that is gone is
// left out and named.

#include "config/DataLog.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/TTimer.h"
#include "records/Config_Record.h"
#include "records/LiveValues.h"
#include "scope/VehicleLog.h"
#include "ui/Language.h"
#include "ui/STS_Record.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qn;

namespace {

struct VehicleLogTest : ::testing::Test {
    QTemporaryDir dir;
    VirtualClock timers;
    FixedClock clock{QDateTime(QDate(2021, 6, 10), QTime(14, 5, 0))};
    STS_Record sts;
    Config_Record config;
    LiveTable live;
    Language language{sts, QStringLiteral(QN_RESOURCES "/Language"), QStringLiteral("en")};
    QString logFolder = dir.filePath("Log");

    VehicleLogTest()
    {
        sts.Run_App = true;
        sts.Language = QStringLiteral("English");
        sts.LOG_Active = true;
        config.CAR_Numder = QStringLiteral("AB123");
    }
    // Logs `records` records a second apart, the first right away, then the program stops.
    void drive(int records, int firstRpm)
    {
        DataLog log(DataLog::Deps{timers, clock, sts, config, live, language, logFolder, QStringLiteral("qndiag"),
                                  QStringLiteral("2.11")});
        for (int r = 0; r < records; ++r) {
            live.setValue(1, firstRpm + r);
            if (r > 0) {
                timers.advance(1000);
                clock.addSecs(1);
            }
            log.LogStep();
        }
    }
};

} // namespace

TEST_F(VehicleLogTest, TheFilesFollowEachOtherInTimeWithTheirPausesKept)
{
    drive(3, 800);
    clock.addSecs(200); // longer than the log range: the next drive is a file of its own
    drive(2, 900);
    const QString index = logFolder + QStringLiteral("/AB123.log");
    ASSERT_TRUE(isVehicleIndex(index));
    EXPECT_FALSE(isVehicleIndex(logFolder + QStringLiteral("/qndiag v2.11.log"))); // the catalogue

    // The index as a hand or another program left it: the files listed the other way round, a
    // name that leaves the folder, a file that is gone, a file listed again.
    IniFile ini = IniFile::load(index);
    const QString first = ini.readString("FILE", "Name_1", "");
    const QString second = ini.readString("FILE", "Name_2", "");
    ini.writeString("FILE", "Name_1", second);
    ini.writeString("FILE", "Name_2", first);
    ini.writeString("FILE", "Name_3", "../../secret.osc");
    ini.writeString("FILE", "Name_4", "AB123 2021.06.11 08_00.osc");
    ini.writeString("FILE", "Name_5", first);
    ini.writeInteger("FILE", "Countner", 5);
    ASSERT_TRUE(ini.save(index));

    std::vector<VehiclePart> parts;
    QStringList skipped;
    QString error;
    ASSERT_TRUE(readVehicleLog(index, parts, &skipped, &error)) << qPrintable(error);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_TRUE(parts[0].path.endsWith(first));
    EXPECT_EQ(parts[0].offsetMs, 0);
    EXPECT_EQ(parts[1].offsetMs, 3 * 60 * 1000); // begun 14:05 and 14:08, as their headers say
    ASSERT_EQ(skipped.size(), 2);
    EXPECT_TRUE(skipped[0].contains("2021.06.11 08_00")) << qPrintable(skipped[0]);
    EXPECT_TRUE(skipped[1].endsWith(first + ": listed again")) << qPrintable(skipped[1]);

    QBuffer out;
    out.open(QIODevice::WriteOnly);
    EXPECT_EQ(exportVehicleCsv(parts, out, language), 5);
    const QList<QByteArray> lines = out.data().split('\n');
    ASSERT_GE(lines.size(), 7);
    EXPECT_TRUE(lines[0].startsWith("ms,R.P.M.,"));
    EXPECT_TRUE(lines[1].startsWith("0,800,"));
    EXPECT_TRUE(lines[3].startsWith("2000,802,"));
    EXPECT_EQ(lines[4], "");
    EXPECT_TRUE(lines[5].startsWith("180000,900,"));
    EXPECT_TRUE(lines[6].startsWith("181000,901,"));
}

TEST_F(VehicleLogTest, WhatIsNoIndexOrHasNoReadableFileIsSaidSo)
{
    QDir().mkpath(logFolder);
    const QString notIndex = logFolder + QStringLiteral("/notes.log");
    QFile f(notIndex);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[GEN]\nName=x\n");
    f.close();
    EXPECT_FALSE(isVehicleIndex(notIndex));
    std::vector<VehiclePart> parts;
    QString error;
    EXPECT_FALSE(readVehicleLog(notIndex, parts, nullptr, &error));
    EXPECT_FALSE(error.isEmpty());

    const QString gone = logFolder + QStringLiteral("/CD9.log");
    QFile g(gone);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write("[FILE]\nCountner=1\nName_1=CD9 2021.06.10 14_05.osc\n");
    g.close();
    EXPECT_TRUE(isVehicleIndex(gone));
    EXPECT_FALSE(readVehicleLog(gone, parts, nullptr, &error));
    EXPECT_TRUE(error.contains("no data file")) << qPrintable(error);
}
