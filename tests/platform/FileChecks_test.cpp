// Whether two paths are one file, and the reason of a failed write in words a user acts on.

#include "platform/FileChecks.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <unistd.h>

using namespace qn;

TEST(FileChecks, SameFileWhateverTheLinkOrSpellingThatNamesIt)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("rec.osc");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ASSERT_TRUE(QFile::link(file, dir.filePath("soft.osc")));
    ASSERT_TRUE(QFile(dir.filePath("other.osc")).open(QIODevice::WriteOnly));
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    // Same path, a path through .., a symbolic link, another existing file, and a file not yet
    // made.
    const struct {
        QString other;
        bool same;
    } cases[] = {
        {file, true},
        {dir.filePath("sub/../rec.osc"), true},
        {dir.filePath("soft.osc"), true},
        {dir.filePath("other.osc"), false},
        {dir.filePath("new.osc"), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sameFile(c.other, file), c.same) << c.other.toStdString();
    // A hard link is the same file under another name.
    const QString hard = dir.filePath("hard.osc");
    // QFile::link makes a symbolic link, so the hard link comes from POSIX ::link with paths in
    // the file-system encoding.
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(hard).constData()), 0);
    EXPECT_TRUE(sameFile(hard, file));
    // A file yet to be made is compared by its path.
    EXPECT_TRUE(sameFile(dir.filePath("new.osc"), dir.filePath("sub/../new.osc")));
    // A missing file has no identity, so sameFile compares normalised paths, as the line above
    // shows.
    EXPECT_FALSE(identityOf(dir.filePath("new.osc")).has_value());
}

TEST(FileChecks, AFullDiskIsSaidWithItsFolder)
{
    // Disk-full, quota and size errors name the path's folder, /rec/run; errno 0 gives the
    // fallback text, or "write failed" when empty.
    const struct {
        int error;
        const char *fallback;
        const char *expected;
    } cases[] = {
        {ENOSPC, "Unknown error", "the disk is full (folder /rec/run)"},
        {EDQUOT, "", "the disk quota is used up (folder /rec/run)"},
        {EFBIG, "", "the file has reached the largest size allowed (folder /rec/run)"},
        {0, "Permission denied", "Permission denied"},
        {0, "", "write failed"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(writeFailure(c.error, QStringLiteral("/rec/run/a.osc"), QString::fromUtf8(c.fallback)),
                  QString::fromUtf8(c.expected))
            << c.error;
    // An unlisted errno with an empty fallback still yields a non-empty reason.
    EXPECT_FALSE(writeFailure(EACCES, QStringLiteral("/a.osc"), QString()).isEmpty());
}
