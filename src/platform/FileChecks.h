#pragma once
// What a program needs to know about a path before it writes there or after a write failed: whether
// two paths name the same file (links and other spellings included), and the reason of a failed
// write in words a user acts on.

#include <QString>
#include <optional>

class QFileDevice;

namespace qn {

// A file as the file system knows it: the device and the inode. Two paths with the same
// identity are the same file.
struct FileIdentity {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    bool operator==(const FileIdentity &) const = default;
};

// The identity of the file at path (links followed); empty when there is no file there.
std::optional<FileIdentity> identityOf(const QString &path);
// The identity of an open file; empty when it is not open.
std::optional<FileIdentity> identityOf(const QFileDevice &file);

// A file as this program last left it: its identity, size and the time of its last change. A file
// that another program made after ours was deleted may get the same inode, but not the same stamp.
struct FileStamp {
    FileIdentity identity;
    long long size = 0;
    long long changedNs = 0;
    bool operator==(const FileStamp &) const = default;
};
std::optional<FileStamp> stampOf(const QString &path);
std::optional<FileStamp> stampOf(const QFileDevice &file);

// True when a and b are the same file: when both exist, by identity; otherwise by their clean
// absolute paths (a file that is yet to be made).
bool sameFile(const QString &a, const QString &b);

// The reason of a failed write to path. errorNumber is errno taken right after the failing call:
// a full disk or an exhausted quota is said as such with the folder, a file that reached the
// largest size allowed too; other numbers give the system's text, and 0 gives fallback (the Qt
// error string) or, when that is empty, a plain "write failed". Qt's own string is not enough:
// after a short write (the disk filled up during it) it says "Unknown error".
QString writeFailure(int errorNumber, const QString &path, const QString &fallback);

} // namespace qn
