#include "platform/OutsideFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qn {

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

QString systemError(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

// A name is taken by anything, a dangling symbolic link included.
bool nameTaken(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// rename(2) that never replaces what is at `to`: errno EEXIST when something is.
bool renameNoReplace(const QByteArray &from, const QByteArray &to)
{
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
#endif
    // A file system without the flag: a second name, then the first one removed. link(2) fails
    // when the new name is taken, and it does not follow a symbolic link.
    if (::link(from.constData(), to.constData()) != 0)
        return false;
    ::unlink(from.constData());
    return true;
}

} // namespace

QString readStatusText(ReadStatus status)
{
    switch (status) {
    case ReadStatus::Read:
        return QString();
    case ReadStatus::Missing:
        return QStringLiteral("no such file");
    case ReadStatus::NotAFile:
        return QStringLiteral("not a regular file");
    case ReadStatus::TooLarge:
        return QStringLiteral("too large");
    case ReadStatus::Unreadable:
        return QStringLiteral("cannot be read");
    }
    return QString();
}

ReadStatus openRegularFile(QFile &file, const QString &path, QString *error)
{
    const QFileInfo info(path); // follows symbolic links
    if (!info.exists()) {
        setError(error, readStatusText(ReadStatus::Missing));
        return ReadStatus::Missing;
    }
    if (!info.isFile()) {
        setError(error, readStatusText(ReadStatus::NotAFile));
        return ReadStatus::NotAFile;
    }
    // Without waiting even if the name now leads to a FIFO; then what was opened is checked again.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int code = errno;
        setError(error, systemError(code));
        return code == ENOENT ? ReadStatus::Missing : ReadStatus::Unreadable;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        setError(error, readStatusText(ReadStatus::NotAFile));
        return ReadStatus::NotAFile;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        setError(error, file.errorString());
        return ReadStatus::Unreadable;
    }
    return ReadStatus::Read;
}

ReadStatus readWholeFile(const QString &path, qint64 maxBytes, QByteArray &bytes, QString *error)
{
    bytes.clear();
    QFile f;
    const ReadStatus opened = openRegularFile(f, path, error);
    if (opened != ReadStatus::Read)
        return opened;
    const QString tooLarge = QStringLiteral("larger than %1 bytes").arg(maxBytes);
    if (f.size() > maxBytes) {
        setError(error, tooLarge);
        return ReadStatus::TooLarge;
    }
    // In steps, up to one byte past the bound: what the size promised is not trusted.
    constexpr qint64 Step = 64 * 1024;
    QByteArray out;
    out.reserve(qsizetype(f.size()) + 1);
    while (out.size() <= maxBytes) {
        const QByteArray chunk = f.read(std::min<qint64>(Step, maxBytes + 1 - out.size()));
        if (chunk.isEmpty())
            break;
        out += chunk;
    }
    if (f.error() != QFileDevice::NoError) {
        setError(error, f.errorString());
        return ReadStatus::Unreadable;
    }
    if (out.size() > maxBytes) {
        setError(error, tooLarge);
        return ReadStatus::TooLarge;
    }
    bytes = std::move(out);
    return ReadStatus::Read;
}

QString backupPath(const QString &file)
{
    const QString first = file + QStringLiteral(".bak");
    if (!nameTaken(first))
        return first;
    for (int n = 1; n < 1000; ++n) {
        const QString candidate = file + QStringLiteral(".%1.bak").arg(n);
        if (!nameTaken(candidate))
            return candidate;
    }
    return QString();
}

bool moveWithoutReplacing(const QString &from, const QString &to, QString *error)
{
    if (renameNoReplace(QFile::encodeName(from), QFile::encodeName(to)))
        return true;
    setError(error, QStringLiteral("cannot move %1 to %2: %3").arg(from, to, systemError(errno)));
    return false;
}

QString keepAside(const QString &file, QString *error)
{
    const QByteArray from = QFile::encodeName(file);
    // A name taken between the look and the move is passed over for the next free one.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QString backup = backupPath(file);
        if (backup.isEmpty()) {
            setError(error, QStringLiteral("no free backup name beside %1").arg(file));
            return QString();
        }
        if (renameNoReplace(from, QFile::encodeName(backup)))
            return backup;
        const int code = errno;
        if (code != EEXIST) {
            setError(error, QStringLiteral("cannot move %1 to %2: %3").arg(file, backup, systemError(code)));
            return QString();
        }
    }
    setError(error, QStringLiteral("cannot move %1 aside").arg(file));
    return QString();
}

} // namespace qn
