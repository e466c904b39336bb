// qndiag itself: SIGTERM closes the window through its normal path, which writes the settings.

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <csignal>

namespace {
// The process has installed its own SIGTERM handler (read from /proc, not guessed by a delay).
bool catchesSigterm(qint64 pid)
{
    // Reads the SigCgt line of /proc/<pid>/status, a hex mask of caught signals where signal n is
    // bit n − 1; for SIGTERM, 15 on Linux, that is bit 14, 0x4000.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    // A process that has ended gives no file and counts as not catching; the caller's loop checks
    // the process state as well.
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
}
} // namespace

TEST(Program, TerminationSignalClosesTheWindowAndSavesTheSettings)
{
    // A run from the build tree keeps its settings there.
    const QString ini = QFileInfo(QStringLiteral(QN_QNDIAG_EXE)).absolutePath() + QStringLiteral("/qndiag.ini");
    // A settings file left by an earlier run would pass the checks below, so only what this run
    // writes gets read.
    QFile::remove(ini);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the window start without any display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(QN_QNDIAG_EXE), {});
    ASSERT_TRUE(p.waitForStarted(5000));
    QElapsedTimer t;
    t.start();
    // SIGTERM sent before the handler is installed takes the default action and kills the process,
    // which then writes no settings and reports a crash, so the loop polls every 20 ms until the
    // mask bit is set.
    while (!catchesSigterm(p.processId()) && p.state() == QProcess::Running && t.elapsed() < 30000)
        p.waitForFinished(20);
    // A window that ends during start-up shows why on its standard error.
    ASSERT_EQ(p.state(), QProcess::Running) << p.readAllStandardError().constData();
    ASSERT_TRUE(catchesSigterm(p.processId()));
    ::kill(pid_t(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(30000));
    // A normal exit with code 0 shows that the signal went through the program's own path rather
    // than ending it.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.startsWith("[SET]\nRun_App=1\n")) << text.left(200).constData();
    EXPECT_TRUE(text.contains("[OSC]"));
}

// The three programs explain themselves alike: the usage line, one paragraph, the options, the exit
// codes; and a wrong option is wrong usage, exit code 2, in each.
TEST(Program, EveryProgramsHelpHasTheSameShape)
{
    const struct {
        const char *exe;
        const char *name;
    } programs[] = {{QN_QNDIAG_EXE, "qndiag"}, {QN_CLI_EXE, "qndiag-cli"}, {QN_SIM_EXE, "qndiag-sim"}};
    for (const auto &program : programs) {
        SCOPED_TRACE(program.name);
        const QString name = QLatin1String(program.name);
        for (const char *option : {"--help", "-h"}) {
            QProcess p;
            p.start(QLatin1String(program.exe), {QLatin1String(option)});
            ASSERT_TRUE(p.waitForFinished(30000));
            EXPECT_EQ(p.exitCode(), 0);
            const QString help = QString::fromUtf8(p.readAllStandardOutput());
            const QStringList paragraphs = help.trimmed().split(QStringLiteral("\n\n"));
            ASSERT_GE(paragraphs.size(), 4) << help.toStdString();
            // Continuation lines of the usage paragraph are indented by seven spaces, the width of
            // "Usage: ", and must also name the program.
            for (const QString &line : paragraphs[0].split('\n'))
                EXPECT_TRUE(line.startsWith(QStringLiteral("Usage: ") + name + ' ') ||
                            line.startsWith(QString(7, ' ') + name + ' '))
                    << line.toStdString();
            EXPECT_FALSE(paragraphs[1].startsWith(' ')) << "one paragraph of description";
            EXPECT_TRUE(paragraphs[2].startsWith(QStringLiteral("Options:\n  -h, --help ")));
            EXPECT_TRUE(paragraphs[2].contains(QStringLiteral("\n  -v, --version ")));
            EXPECT_TRUE(paragraphs.last().startsWith(QStringLiteral("Exit codes: 0 ")));
            EXPECT_TRUE(paragraphs.last().simplified().contains(QStringLiteral("2 wrong usage")));
            // No placeholder in angle brackets may be left in the text.
            EXPECT_FALSE(help.contains('<' + QStringLiteral("executable_name>")));
            for (const QString &line : help.split('\n'))
                EXPECT_LE(line.size(), 100) << line.toStdString();
        }
        QProcess wrong;
        wrong.start(QLatin1String(program.exe), {QStringLiteral("--no-such-option")});
        ASSERT_TRUE(wrong.waitForFinished(30000));
        // Code 2 is the wrong-usage code that the help itself lists, and the error text must point
        // the user to --help.
        EXPECT_EQ(wrong.exitCode(), 2);
        EXPECT_TRUE(wrong.readAllStandardError().contains("--help"));
    }
}
