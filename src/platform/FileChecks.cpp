/*
 * On Unix, stat or fstat results become a device and inode identity, or a stamp that adds the size
 * and the change time in nanoseconds; elsewhere both give nothing. sameFile compares identities
 * when both paths have one, then canonical paths when both files exist, then cleaned absolute
 * paths. writeFailure turns an errno value into a reason a user can act on, naming the folder for
 * space errors.
 */
#include "platform/FileChecks.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace qn {

#ifdef Q_OS_UNIX
namespace {
std::optional<struct stat> statOf(const QString &path)
{
    struct stat st {};
    // An empty path gives no result without asking the system.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return st;
}

std::optional<struct stat> statOf(const QFileDevice &file)
{
    struct stat st {};
    // handle() is negative when the device is not open, so a closed file gives no result.
    const int fd = file.handle();
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return std::nullopt;
    return st;
}

std::optional<FileIdentity> identityFrom(const std::optional<struct stat> &st)
{
    if (!st)
        return std::nullopt;
    return FileIdentity{static_cast<unsigned long long>(st->st_dev), static_cast<unsigned long long>(st->st_ino)};
}

std::optional<FileStamp> stampFrom(const std::optional<struct stat> &st)
{
    if (!st)
        return std::nullopt;
#ifdef Q_OS_DARWIN
    const timespec &changed = st->st_ctimespec;
#else
    const timespec &changed = st->st_ctim;
#endif
    // st holds a value here, so identityFrom gives one too. Example: 5 s and 200 ns give
    // 5000000200 ns.
    return FileStamp{*identityFrom(st), static_cast<long long>(st->st_size),
                     static_cast<long long>(changed.tv_sec) * 1000000000LL + changed.tv_nsec};
}
} // namespace

std::optional<FileIdentity> identityOf(const QString &path) { return identityFrom(statOf(path)); }
std::optional<FileIdentity> identityOf(const QFileDevice &file) { return identityFrom(statOf(file)); }
std::optional<FileStamp> stampOf(const QString &path) { return stampFrom(statOf(path)); }
std::optional<FileStamp> stampOf(const QFileDevice &file) { return stampFrom(statOf(file)); }
#else
// Elsewhere files are told apart by their canonical paths only.
std::optional<FileIdentity> identityOf(const QString &) { return std::nullopt; }
std::optional<FileIdentity> identityOf(const QFileDevice &) { return std::nullopt; }
std::optional<FileStamp> stampOf(const QString &) { return std::nullopt; }
std::optional<FileStamp> stampOf(const QFileDevice &) { return std::nullopt; }
#endif

bool sameFile(const QString &a, const QString &b)
{
    const std::optional<FileIdentity> ia = identityOf(a);
    const std::optional<FileIdentity> ib = identityOf(b);
    // Identity decides only when both paths resolve; a missing file on either side falls through
    // to comparing paths.
    if (ia && ib)
        return *ia == *ib;
    const QFileInfo fa(a), fb(b);
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    // Reached when at most one file exists, e.g. "logs/./a.log" and "logs/a.log" compare equal
    // once cleaned.
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

QString writeFailure(int errorNumber, const QString &path, const QString &fallback)
{
    const QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    switch (errorNumber) {
    case ENOSPC:
        return QStringLiteral("the disk is full (folder %1)").arg(folder);
#ifdef EDQUOT
    case EDQUOT:
        return QStringLiteral("the disk quota is used up (folder %1)").arg(folder);
#endif
    case EFBIG:
        return QStringLiteral("the file has reached the largest size allowed (folder %1)").arg(folder);
    // 0 means errno held no reason, so the fallback text is used instead.
    case 0:
        break;
    default:
        return QString::fromLocal8Bit(std::strerror(errorNumber));
    }
    return fallback.isEmpty() ? QStringLiteral("write failed") : fallback;
}

} // namespace qn
