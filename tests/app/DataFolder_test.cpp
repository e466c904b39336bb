// The data folder at start-up and at close: a settings or layout file that cannot be read is kept
// aside, said once and replaced by a sound one; an empty dashboard never replaces a layout that
// holds objects; a second program core on the same folder says so and writes nothing there; a lock
// left by a process that died is taken over.

#include "AppTestSupport.h"
#include "dashboard/DefaultLayout.h"
#include "dashboard/LayoutFile.h"

#include <QDirIterator>
#include <QLockFile>
#include <QMap>
#include <QProcess>
#include <functional>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qn;

namespace {

constexpr const char *Kept = "A file that cannot be read has been set aside as ";
constexpr const char *InUse =
    "Another window of the program uses this data folder: settings and layout changes made in this window are not saved.";

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// What a file is, without reading anything that is no regular file.
QByteArray describe(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink())
        return "link to " + info.symLinkTarget().toUtf8();
    if (!info.exists())
        return "missing";
    if (!info.isFile())
        return "not a file";
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("unreadable");
}

// Every file of the data folder with what it is (and when it was last written).
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(folder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        out.insert(QDir(folder).relativeFilePath(path),
                   describe(path) + ' ' + QByteArray::number(info.lastModified().toMSecsSinceEpoch()));
    }
    return out;
}

// The user's own layout: the default one without its first object.
QByteArray userLayout()
{
    DashboardModel board;
    readLayout(board, defaultLayoutIni());
    board.deleteObject(0);
    return layoutBytes(board);
}

int objectsIn(const QString &layoutFile)
{
    DashboardModel board;
    return loadLayoutFile(board, layoutFile) ? board.objectCount() : -1;
}

} // namespace

TEST(DataFolder, AFileThatCannotBeReadIsKeptAsideSaidOnceAndReplacedBySoundOne)
{
    const struct Damage {
        const char *what;
        std::function<bool(const QString &)> make;
        QByteArray kept; // what the backup is
    } damages[] = {
        {"garbage", [](const QString &f) { return writeBytes(f, QByteArray(700, '\xA5')); }, QByteArray(700, '\xA5')},
        {"too large",
         [](const QString &f) { return writeBytes(f, "[SET]\nRun_App=1\n[GEN_1]\nTag=1\n" + QByteArray(17 << 20, ';')); },
         QByteArray()},
        {"a FIFO", [](const QString &f) { return ::mkfifo(QFile::encodeName(f).constData(), 0600) == 0; }, "not a file"},
        {"a link to /dev/zero", [](const QString &f) { return QFile::link(QStringLiteral("/dev/zero"), f); },
         "link to /dev/zero"},
    };
    for (const bool layout : {false, true}) {
        for (const Damage &d : damages) {
            SCOPED_TRACE(testing::Message() << (layout ? "layout: " : "settings: ") << d.what);
            test::AppHarness h;
            const QString damaged = layout ? h.paths.layoutFile : h.paths.settingsFile;
            const QString sound = layout ? h.paths.settingsFile : h.paths.layoutFile;
            ASSERT_TRUE(writeBytes(sound, layout ? QByteArray("[SET]\nRun_App=1\nRun_Loc_1=1\nStyle=Dark\n") : userLayout()));
            ASSERT_TRUE(writeBytes(damaged + ".bak", "an older backup"));
            ASSERT_TRUE(d.make(damaged));
            const QByteArray kept = d.kept.isEmpty() ? describe(damaged) : d.kept;

            AppCore &core = h.start();
            core.startupDashboard();
            const QString backup = damaged + ".1.bak";
            ASSERT_EQ(h.messages.size(), 1u);
            EXPECT_EQ(h.messages.front(), QString::fromLatin1(Kept) + backup);
            EXPECT_EQ(describe(backup), kept);
            EXPECT_EQ(describe(damaged + ".bak"), "an older backup");
            // The default dashboard for a layout that could not be read; the user's own when only
            // the settings were damaged.
            EXPECT_EQ(core.board.objectCount(), layout ? 29 : 28);
            if (!layout) {
                EXPECT_EQ(describe(h.paths.layoutFile), userLayout());
            }

            ASSERT_TRUE(core.formClose(WindowValues::fromRecord(core.settings.sts)).ok);
            EXPECT_EQ(describe(backup), kept);
            Settings reloaded;
            const SettingsRead read = ApplySettingsDefaults(reloaded, h.paths, 1280, 800);
            EXPECT_EQ(read.status, ReadStatus::Read);
            EXPECT_FALSE(read.damaged);
            EXPECT_TRUE(reloaded.sts.Run_App);
            EXPECT_FALSE(readLayoutIni(h.paths.layoutFile).damaged());
            EXPECT_EQ(objectsIn(h.paths.layoutFile), layout ? 29 : 28);
        }
    }
}

TEST(DataFolder, AnEmptyDashboardNeverReplacesALayoutThatHoldsObjects)
{
    test::AppHarness h;
    AppCore &core = h.start();
    core.startupDashboard();
    ASSERT_TRUE(core.formClose(WindowValues::fromRecord(core.settings.sts)).ok);
    ASSERT_EQ(objectsIn(h.paths.layoutFile), 29);

    // A dashboard that is empty without the user having emptied it: the file stays.
    h.core.reset();
    AppCore &again = h.start();
    again.startupDashboard();
    again.board.clear();
    again.formClose(WindowValues::fromRecord(again.settings.sts));
    EXPECT_EQ(objectsIn(h.paths.layoutFile), 29);

    // Emptied by the user ("Clear"): it stays empty.
    h.core.reset();
    AppCore &cleared = h.start();
    cleared.startupDashboard();
    cleared.editing.clearLayout();
    ASSERT_TRUE(cleared.formClose(WindowValues::fromRecord(cleared.settings.sts)).ok);
    EXPECT_EQ(objectsIn(h.paths.layoutFile), 0);
}

TEST(DataFolder, ASecondCoreOnTheFolderSaysSoAndWritesNothingThere)
{
    test::AppHarness h;
    AppCore &first = h.start();
    first.startupDashboard();
    ASSERT_TRUE(first.ownsDataFolder());
    EXPECT_TRUE(h.messages.empty());
    // However long the first one has held its lock, the lock is not stale while it runs.
    {
        QFile lock(h.paths.dataFolder + QStringLiteral("qndiag.lock"));
        ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
        ASSERT_TRUE(lock.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
    }
    const QMap<QString, QByteArray> before = snapshot(h.dir.path());

    AppCore::Deps deps{h.clock, h.paths, h.ports, h.bluetooth, QStringLiteral("en"), 1280, 800, {}};
    auto second = std::make_unique<AppCore>(deps);
    EXPECT_FALSE(second->ownsDataFolder());
    second->startupDashboard();
    EXPECT_TRUE(second->messages.visible());
    EXPECT_EQ(second->messages.text(), QString::fromLatin1(InUse));
    EXPECT_EQ(second->board.objectCount(), 29);
    // It works as usual: a connection with the data log on, a changed setting, a new layout.
    STS_Record &sts = second->settings.sts;
    sts.CON_Type = false;
    sts.CON_Port = h.ports.name;
    sts.LOG_Active = true;
    sts.Style = QStringLiteral("Dark");
    second->connection.start(false);
    for (int t = 0; t < 10000 && !second->link.connected; t += 100)
        h.clock.advance(100);
    ASSERT_TRUE(second->link.connected);
    h.clock.advance(5000);
    second->editing.clearLayout();
    EXPECT_TRUE(second->formClose(WindowValues::fromRecord(sts)).ok);
    second.reset();
    EXPECT_EQ(snapshot(h.dir.path()), before);

    // The first one still owns the folder and saves into it; after it, the folder is free again.
    first.settings.sts.Style = QStringLiteral("Light");
    ASSERT_TRUE(first.formClose(WindowValues::fromRecord(first.settings.sts)).ok);
    h.core.reset();
    EXPECT_EQ(IniFile::load(h.paths.settingsFile).readString("SET", "Style", {}), "Light");
    AppCore &third = h.start();
    EXPECT_TRUE(third.ownsDataFolder());
}

TEST(DataFolder, ALockLeftByAProcessThatDiedIsTakenOver)
{
    test::AppHarness h;
    const QString lockFile = h.paths.dataFolder + QStringLiteral("qndiag.lock");
    // A process that takes the lock and dies without letting it go.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        QLockFile lock(lockFile);
        ::_exit(lock.tryLock(0) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(QFileInfo::exists(lockFile));

    AppCore &core = h.start();
    EXPECT_TRUE(core.ownsDataFolder());
    core.startupDashboard();
    EXPECT_TRUE(h.messages.empty());
    ASSERT_TRUE(core.formClose(WindowValues::fromRecord(core.settings.sts)).ok);
    EXPECT_TRUE(QFileInfo::exists(h.paths.settingsFile));
}
