#pragma once
// One writer per folder: a lock file in the folder, held for as long as this object lives. Two
// programs that record (or log) into the same folder would otherwise pick the same new file name
// in the same second and write into each other's file. A lock left by a program that died (kill
// -9, a crash, a power cut) is taken over; a lock of a program that runs is never taken, however
// long it has been held.

#include "platform/FileChecks.h"

#include <QString>
#include <memory>
#include <optional>

class QLockFile;

namespace qn {

class FolderLock {
public:
    // Takes the lock file `name` in folder at once (without waiting). The folder must exist.
    FolderLock(const QString &folder, const QString &name);
    ~FolderLock(); // gives the lock back
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    bool locked() const { return m_locked; }
    // Why the lock was not taken, readable: the folder is in use by process N (on host H), or
    // the lock file cannot be made. Empty when locked.
    const QString &reason() const { return m_reason; }
    // The process that holds the lock when another one does; 0 when not known.
    qint64 holderPid() const { return m_holderPid; }
    const QString &lockFilePath() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    std::optional<FileStamp> m_stamp; // of the lock file made, to know it is still ours
    bool m_locked = false;
    QString m_reason;
    qint64 m_holderPid = 0;
};

} // namespace qn
