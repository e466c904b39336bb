// The window and its data folder, end to end on the offscreen platform: a damaged settings file is
// kept aside and said on the message bar, and the window's close leaves the backup as it was and
// writes sound settings; a second window on the same folder says so and its close writes nothing.

#include "WindowTestSupport.h"
#include "app/AppCore.h"
#include "app/TForm_GEN.h"
#include "link/Unit_Bluetooth.h"
#include "link/Unit_SerialAccess.h"
#include "ui/FittedTextWidget.h"

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMap>
#include <gtest/gtest.h>

using namespace qn;

namespace {

bool waitFor(const std::function<bool()> &pred, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return pred();
}

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Every entry of the folder with its bytes and the time it was last written.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        out.insert(QDir(folder).relativeFilePath(path),
                   (info.isFile() ? readBytes(path) : QByteArray("folder")) + ' ' +
                       QByteArray::number(info.lastModified().toMSecsSinceEpoch()));
    }
    return out;
}

// The message bar of the window shows text.
bool barShows(const TForm_GEN &window, const QString &text)
{
    for (const FittedTextWidget *t : window.findChildren<FittedTextWidget *>())
        if (t->isVisible() && t->text() == text)
            return true;
    return false;
}

struct WindowDataFolder : ::testing::Test {
    QTemporaryDir dir;
    Paths paths = test::shippedPaths(dir);
    QtTimerHost timers;
    SerialPortAccess ports;
    PlatformBluetooth bluetooth;

    std::unique_ptr<AppCore> makeCore()
    {
        return std::make_unique<AppCore>(AppCore::Deps{timers, paths, ports, bluetooth, QStringLiteral("en"), 1280, 800, {}});
    }
};

} // namespace

TEST_F(WindowDataFolder, ADamagedSettingsFileIsKeptAsideSaidAndReplacedAtClose)
{
    const QByteArray damaged = QByteArray(300, '\x7F') + "\n\x01\x02 not settings \xFF\n";
    {
        QFile f(paths.settingsFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(damaged);
    }
    const QString backup = paths.settingsFile + QStringLiteral(".bak");
    auto core = makeCore();
    {
        TForm_GEN window(*core, timers);
        window.show();
        ASSERT_TRUE(waitFor([&] { return window.startupComplete(); }, 30000));
        EXPECT_TRUE(barShows(window, QStringLiteral("A file that cannot be read has been set aside as ") + backup));
        EXPECT_EQ(readBytes(backup), damaged);
        window.close();
    }
    EXPECT_EQ(readBytes(backup), damaged);
    Settings reloaded;
    const SettingsRead read = ApplySettingsDefaults(reloaded, paths, 1280, 800);
    EXPECT_EQ(read.status, ReadStatus::Read);
    EXPECT_FALSE(read.damaged);
    EXPECT_TRUE(reloaded.sts.Run_App);
    EXPECT_EQ(reloaded.sts.GEN_Width, core->settings.sts.GEN_Width);
}

TEST_F(WindowDataFolder, ASecondWindowOnTheFolderSaysSoAndItsCloseWritesNothing)
{
    auto first = makeCore();
    TForm_GEN firstWindow(*first, timers);
    firstWindow.show();
    ASSERT_TRUE(waitFor([&] { return firstWindow.startupComplete(); }, 30000));
    ASSERT_TRUE(first->ownsDataFolder());
    const QMap<QString, QByteArray> before = snapshot(dir.path());

    auto second = makeCore();
    {
        TForm_GEN window(*second, timers);
        window.show();
        // Its first start fits the dashboard to the window and writes the layout: into its own copy.
        ASSERT_TRUE(waitFor([&] { return window.startupComplete(); }, 30000));
        EXPECT_TRUE(barShows(window, QStringLiteral("Another window of the program uses this data folder: settings "
                                                    "and layout changes made in this window are not saved.")));
        second->settings.sts.Style = QStringLiteral("Dark");
        window.close();
    }
    second.reset();
    EXPECT_EQ(snapshot(dir.path()), before);

    firstWindow.close();
    EXPECT_TRUE(QFileInfo::exists(paths.settingsFile));
    EXPECT_NE(snapshot(dir.path()), before);
}
