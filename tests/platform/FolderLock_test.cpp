// One writer per folder: a lock held by a running program keeps a second one out, with its
// process named; the lock of a program that died is taken over; a lock given back frees the
// folder.

#include "platform/FolderLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using namespace qn;

namespace {
constexpr const char *Name = ".test.lock";
}

TEST(FolderLock, ASecondWriterIsRefusedWithTheHoldersProcess)
{
    QTemporaryDir dir;
    {
        FolderLock first(dir.path(), QLatin1String(Name));
        ASSERT_TRUE(first.locked()) << first.reason().toStdString();
        EXPECT_TRUE(first.reason().isEmpty());
        FolderLock second(dir.path(), QLatin1String(Name));
        EXPECT_FALSE(second.locked());
        EXPECT_EQ(second.holderPid(), QCoreApplication::applicationPid());
        EXPECT_TRUE(second.reason().contains(QDir::toNativeSeparators(dir.path()))) << second.reason().toStdString();
        EXPECT_TRUE(second.reason().contains(QString::number(QCoreApplication::applicationPid())))
            << second.reason().toStdString();
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(Name)));
    EXPECT_TRUE(FolderLock(dir.path(), QLatin1String(Name)).locked());
}

TEST(FolderLock, TheLockOfAProgramThatDiedIsTakenOver)
{
    QTemporaryDir dir;
    // A lock file as a process leaves it when it is killed: our own lock's content with the
    // process id of a program that has ended.
    QByteArray content;
    {
        QLockFile own(dir.filePath("own.lock"));
        ASSERT_TRUE(own.tryLock(0));
        QFile f(dir.filePath("own.lock"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        content = f.readAll();
    }
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 deadPid = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    const QByteArray ownPid = QByteArray::number(QCoreApplication::applicationPid());
    ASSERT_TRUE(content.startsWith(ownPid + '\n'));
    content.replace(0, ownPid.size(), QByteArray::number(deadPid));
    QFile stale(dir.filePath(Name));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write(content);
    stale.close();

    FolderLock lock(dir.path(), QLatin1String(Name));
    EXPECT_TRUE(lock.locked()) << lock.reason().toStdString();
}

TEST(FolderLock, AFolderThatIsNotThereIsAReasonNotACrash)
{
    QTemporaryDir dir;
    FolderLock lock(dir.filePath("none"), QLatin1String(Name));
    EXPECT_FALSE(lock.locked());
    EXPECT_FALSE(lock.reason().isEmpty());
    EXPECT_EQ(lock.holderPid(), 0);
}

TEST(FolderLock, ALockThatWentWithItsFolderNeverRemovesAnotherWritersLock)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("rec");
    ASSERT_TRUE(QDir().mkpath(folder));
    auto first = std::make_unique<FolderLock>(folder, QLatin1String(Name));
    ASSERT_TRUE(first->locked());
    // The folder is removed and made again, and another writer locks it.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(folder));
    QLockFile other(QDir(folder).filePath(QLatin1String(Name)));
    ASSERT_TRUE(other.tryLock(0));
    first.reset();
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath(QLatin1String(Name))));
    EXPECT_FALSE(FolderLock(folder, QLatin1String(Name)).locked());
}
