#include "platform/FolderLock.h"

#include "platform/FileChecks.h"

#include <QDir>
#include <QLockFile>
#include <QSysInfo>

#include <vector>

namespace qn {

FolderLock::FolderLock(const QString &folder, const QString &name)
    : m_path(QDir(folder).filePath(name)), m_lock(std::make_unique<QLockFile>(m_path))
{
    // A writer holds its folder for hours: the lock must never go stale by its age, only when its
    // process is gone (QLockFile checks that process). Where the file system keeps no native lock
    // on the file, the age alone would let a second writer in after 30 seconds.
    m_lock->setStaleLockTime(0);
    m_locked = m_lock->tryLock(0);
    if (m_locked) {
        m_stamp = stampOf(m_path);
        return;
    }
    const QString where = QDir::toNativeSeparators(QDir(folder).absolutePath());
    switch (m_lock->error()) {
    case QLockFile::LockFailedError: {
        QString host, app;
        if (m_lock->getLockInfo(&m_holderPid, &host, &app)) {
            const bool here = host.isEmpty() || host == QSysInfo::machineHostName();
            const QString pid = QString::number(m_holderPid);
            m_reason = here ? QStringLiteral("%1 is in use by process %2").arg(where, pid)
                            : QStringLiteral("%1 is in use by process %2 on %3").arg(where, pid, host);
            if (!app.isEmpty())
                m_reason += QStringLiteral(" (%1)").arg(app);
        } else {
            m_holderPid = 0;
            m_reason = QStringLiteral("%1 is in use by another program (lock file %2)")
                           .arg(where, QDir::toNativeSeparators(m_path));
        }
        break;
    }
    case QLockFile::PermissionError:
        m_reason = QStringLiteral("cannot make the lock file %1: no permission").arg(QDir::toNativeSeparators(m_path));
        break;
    default:
        m_reason = QStringLiteral("cannot make the lock file %1").arg(QDir::toNativeSeparators(m_path));
        break;
    }
}

FolderLock::~FolderLock()
{
    if (!m_locked)
        return;
    if (stampOf(m_path) == m_stamp)
        return; // still the file this lock made: QLockFile removes it
    // The lock file went with its folder (removed while this writer ran), or another writer has
    // locked the folder made again since. QLockFile would remove whatever file has the name, and
    // so let a third writer in: it is kept, unreleased, until the program ends.
    static auto *const orphans = new std::vector<std::unique_ptr<QLockFile>>;
    orphans->push_back(std::move(m_lock));
}

} // namespace qn
