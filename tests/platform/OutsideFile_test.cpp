/*
 * Checks keepAside, backupPath, moveWithoutReplacing and readWholeFile against real files in a
 * temporary directory. keepAside is expected to rename a file of any kind, whether regular, a FIFO
 * or a link to a device, to a free backup name and return that name, or return an empty string and
 * fill the error. backupPath picks the next unused name after ".bak" and ".1.bak".
 * moveWithoutReplacing refuses a target that is already taken. readWholeFile reads up to a byte
 * bound and reports TooLarge past it.
 */
#include "platform/OutsideFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace qn;

namespace {

// Writes the bytes to a fresh file; true only when the open and the whole write both succeed.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Returns the text "<unreadable>" when the open fails, so a comparison with expected content fails
// visibly instead of matching an empty file.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

} // namespace

TEST(OutsideFile, KeepAsideMovesAnyKindOfFileWithoutReadingIt)
{
    QTemporaryDir dir;
    const QString regular = dir.filePath("a.loc");
    ASSERT_TRUE(writeBytes(regular, "layout"));
    const QString fifo = dir.filePath("b.loc");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = dir.filePath("c.loc");
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));

    QString error;
    EXPECT_EQ(keepAside(regular, &error), regular + ".bak") << qPrintable(error);
    EXPECT_EQ(readBytes(regular + ".bak"), "layout");
    // A FIFO would block a copy until a writer came; the link would copy /dev/zero for ever.
    EXPECT_EQ(keepAside(fifo, &error), fifo + ".bak") << qPrintable(error);
    // The backup of the FIFO is still a FIFO: it exists but is no regular file, so it was renamed
    // and not copied.
    EXPECT_FALSE(QFileInfo(fifo + ".bak").isFile());
    EXPECT_TRUE(QFileInfo(fifo + ".bak").exists());
    EXPECT_EQ(keepAside(zero, &error), zero + ".bak") << qPrintable(error);
    // The backup is still a link to the device, so the link itself moved and nothing was read
    // through it.
    EXPECT_EQ(QFileInfo(zero + ".bak").symLinkTarget(), QStringLiteral("/dev/zero"));
    // Both checks are needed because exists() follows a link and would be false for a link that
    // leads nowhere.
    for (const QString &moved : {regular, fifo, zero})
        EXPECT_FALSE(QFileInfo(moved).exists() || QFileInfo(moved).isSymLink()) << qPrintable(moved);

    // A missing source gives an empty path and an error text.
    EXPECT_TRUE(keepAside(dir.filePath("missing.loc"), &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

TEST(OutsideFile, AnOlderBackupIsNeverOverwritten)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("qndiag.ini");
    ASSERT_TRUE(writeBytes(file + ".bak", "oldest"));
    // Even a link that leads nowhere holds its name.
    ASSERT_TRUE(QFile::link(dir.filePath("nowhere"), file + ".1.bak"));
    ASSERT_TRUE(writeBytes(file, "newest"));

    // ".bak" and ".1.bak" are taken, the second only by a dangling link, so the next free name is
    // ".2.bak".
    EXPECT_EQ(backupPath(file), file + ".2.bak");
    EXPECT_EQ(keepAside(file), file + ".2.bak");
    EXPECT_EQ(readBytes(file + ".bak"), "oldest");
    EXPECT_EQ(QFileInfo(file + ".1.bak").symLinkTarget(), dir.filePath("nowhere"));
    EXPECT_EQ(readBytes(file + ".2.bak"), "newest");

    // Moving back never replaces what stands at the target either.
    ASSERT_TRUE(writeBytes(file, "meanwhile"));
    QString error;
    // The target already holds "meanwhile", so the move fails and the target keeps its content.
    EXPECT_FALSE(moveWithoutReplacing(file + ".2.bak", file, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readBytes(file), "meanwhile");
    ASSERT_TRUE(QFile::remove(file));
    EXPECT_TRUE(moveWithoutReplacing(file + ".2.bak", file));
    EXPECT_EQ(readBytes(file), "newest");
}

TEST(OutsideFile, ReadWholeFileReadsUpToItsBound)
{
    QTemporaryDir dir;
    const QByteArray bytes(200 * 1024 + 3, 'x'); // more than one read step
    ASSERT_TRUE(writeBytes(dir.filePath("f"), bytes));
    QByteArray read;
    QString error;
    EXPECT_EQ(readWholeFile(dir.filePath("f"), bytes.size(), read, &error), ReadStatus::Read);
    EXPECT_EQ(read, bytes);
    // A bound one byte below the size gives TooLarge, and the output buffer is left empty, not
    // holding a partial read.
    EXPECT_EQ(readWholeFile(dir.filePath("f"), bytes.size() - 1, read, &error), ReadStatus::TooLarge);
    EXPECT_TRUE(read.isEmpty());
    EXPECT_FALSE(error.isEmpty());
}
