// The data folder at start-up and at close: a settings or layout file that cannot be read is kept
// aside, said once and replaced by a sound one; an empty dashboard never replaces a layout that
// holds objects.

#include "AppTestSupport.h"
#include "dashboard/DefaultLayout.h"
#include "dashboard/LayoutFile.h"

#include <functional>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace qn;

namespace {

constexpr const char *Kept = "A file that cannot be read has been set aside as ";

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
